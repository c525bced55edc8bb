#include "tools/import/WordImport.h"

#include "common/Errors.h"
#include "store/SideBySide.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"
#include "tools/import/ListShape.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QIODevice>
#include <QLockFile>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_set>
#include <utility>

namespace {

using namespace WordTable;

bool Cancelled(const ImportOptions &options)
{
    return options.cancel && options.cancel->load(std::memory_order_relaxed);
}

// What FirstOfEachPair left out, and why.
struct LeftOut {
    qint64 stored = 0;   // a stored record holds the pair
    qint64 repeated = 0; // only an earlier row does
};

// Keeps the rows whose word and clue no stored record and no earlier row holds. A hash of the
// rows' pairs is made once and the stored records are looked up in it as they are read. Every
// row of a pair that a stored record holds counts as stored, its repeats too.
std::vector<bool> FirstOfEachPair(const QList<QStringList> &rows, int word, int clue,
                                  const std::function<void(const TRecordVisitor &)> &visitStored,
                                  LeftOut &leftOut)
{
    // Row -1 stands for the stored record being looked up.
    QStringView probeWord, probeClue;
    auto pairOf = [&](qsizetype row) {
        return row < 0 ? std::pair(probeWord, probeClue)
                       : std::pair(QStringView(rows[row][word]), QStringView(rows[row][clue]));
    };
    auto hash = [&](qsizetype row) {
        const auto [w, c] = pairOf(row);
        return qHashMulti(0, w, c);
    };
    auto equal = [&](qsizetype a, qsizetype b) { return pairOf(a) == pairOf(b); };
    std::unordered_set<qsizetype, decltype(hash), decltype(equal)> first(size_t(rows.size()), hash, equal);
    std::vector<bool> keep(size_t(rows.size()), true);
    // The first row of each pair, and how many rows repeat it.
    std::vector<qsizetype> repeats(size_t(rows.size()), 0);
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const auto [at, inserted] = first.insert(row);
        if (!inserted) {
            keep[size_t(row)] = false;
            ++repeats[size_t(*at)];
        }
    }
    std::vector<bool> stored(size_t(rows.size()), false);
    visitStored([&](const QList<QStringView> &texts) {
        probeWord = texts[word];
        probeClue = texts[clue];
        const auto found = first.find(-1);
        if (found != first.end())
            stored[size_t(*found)] = true;
    });
    leftOut = {};
    for (size_t row = 0; row < keep.size(); ++row) {
        if (stored[row]) {
            keep[row] = false;
            leftOut.stored += 1 + repeats[row];
        } else {
            leftOut.repeated += repeats[row];
        }
    }
    return keep;
}

// The integer field Score of a word list's table, or -1.
int ScoreFieldIn(TTableDBF &table)
{
    const int field = table.fieldIndex(ScoreField);
    return field >= 0 && table.fieldDefs().at(field).type == TFieldType::ftInteger ? field : -1;
}

// A word list's table: the word table's fields, then its integer Score, and no other.
bool IsListTable(TTableDBF &table)
{
    return table.fieldCount() == 4 && HoldsWordFields(table) && ScoreFieldIn(table) == 3;
}

// The field holds 32 bits; the engine would refuse the commit for one score beyond, naming no word.
void RequireScoresFit(const std::vector<WordEntry> &records)
{
    const auto beyond = std::find_if(records.begin(), records.end(), [](const WordEntry &e) {
        return e.hasScore() &&
               (e.score < std::numeric_limits<qint32>::min() || e.score > std::numeric_limits<qint32>::max());
    });
    if (beyond != records.end())
        throw EKwirdelError(QStringLiteral("The score %1 of \"%2\" is beyond what a word list's table keeps "
                                           "(%3 to %4); nothing was added.")
                                .arg(beyond->score)
                                .arg(beyond->word)
                                .arg(std::numeric_limits<qint32>::min())
                                .arg(std::numeric_limits<qint32>::max()));
}

// Appends the records in one commit: a run stopped before the commit adds nothing, one stopped
// inside it is rolled back by the engine. The rows are made first, which is where a stop request
// is honoured; the commit itself cannot be stopped part way.
ImportResult AppendAll(TTableDBF &table, const std::vector<WordEntry> &records, const ImportOptions &options,
                       const QString &databaseFile = {})
{
    const qint64 total = static_cast<qint64>(records.size());
    // A table without the field drops the scores: its rows stay as they always were.
    const bool scores = ScoreFieldIn(table) >= 0;
    if (scores)
        RequireScoresFit(records);
    QList<QStringList> rows(qsizetype(records.size()));
    QStringList *row = rows.data();
    // In two halves at once where that pays: millions of rows take seconds. This thread's half
    // answers stop requests and moves the bar.
    const size_t parts = PartsFor(records.size());
    RunParts(records.size(), parts, [&](size_t part, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            if (part == 0 && (i - from) % 1024 == 0) {
                if (Cancelled(options))
                    throw EAbort(QStringLiteral("Import cancelled"));
                // Making the rows counts for half the bar, the commit for the other half.
                if (options.progress && i > from)
                    options.progress(qint64((i - from) * parts) / 2, total);
            }
            // The engine numbers the records: the counter stays empty, and so does a missing score.
            const WordEntry &e = records[i];
            row[i] = scores && e.hasScore() ? QStringList{QString(), e.word, e.clue, QString::number(e.score)}
                                            : QStringList{QString(), e.word, e.clue};
        }
    });
    if (options.committing)
        options.committing(true);
    if (options.stage)
        options.stage(ImportStage::Committing, {databaseFile});
    // Asked again once the caller knows the commit is under way, so that no request is lost.
    if (Cancelled(options)) {
        if (options.committing)
            options.committing(false);
        throw EAbort(QStringLiteral("Import cancelled"));
    }
    ImportResult result;
    LeftOut leftOut;
    TAppendChoice choose;
    if (options.leaveOutDuplicates) {
        choose = [word = table.fieldIndex(WordField), clue = table.fieldIndex(DescriptionField),
                  &leftOut](const QList<QStringList> &stored, const auto &visitStored) {
            return FirstOfEachPair(stored, word, clue, visitStored, leftOut);
        };
    }
    try {
        result.added = table.appendTexts(std::move(rows), choose);
    } catch (...) {
        if (options.committing)
            options.committing(false);
        throw;
    }
    if (options.stage)
        options.stage(ImportStage::Committed, {});
    if (options.committing)
        options.committing(false);
    if (options.progress)
        options.progress(total, total);
    result.duplicates = leftOut.stored;
    result.repeated = leftOut.repeated;
    return result;
}

// Writes what the first question after the import would otherwise make. The records are in
// whatever happens here: a file that cannot be written costs that question time, nothing more.
void MakeReady(TTableDBF &table, ImportResult &result)
{
    try {
        table.keepSearchData(table.fieldIndex(DescriptionField), table.fieldIndex(WordField));
    } catch (const EKwirdelError &e) {
        result.readyError = e.message();
    }
}

QString CannotUse(const QString &path, const EKwirdelError &e)
{
    return QStringLiteral("Cannot use the word table %1: %2").arg(path, e.message());
}

// Fields after the word table's: an import takes a word list's Score alone, an export reads past
// any.
enum class ExtraFields { ListScore, Allowed };

// Opens the table at path and makes sure it is a word table.
void OpenWordTable(TTableDBF &table, const QString &path, ExtraFields extra = ExtraFields::ListScore)
{
    // A foreign file is refused before the engine opens it, which would put its lock file beside it.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && !file.read(16).startsWith(QByteArrayView("SQLite format 3\0", 16)))
        throw EKwirdelError(QStringLiteral("%1 is not a word table: it is no SQLite database. It was left as "
                                           "it is.")
                                .arg(path));
    file.close();
    table.setTableName(path);
    table.setTableType(TTableType::ttParadox);
    try {
        table.open();
    } catch (const EKwirdelError &e) {
        throw EKwirdelError(CannotUse(path, e));
    }
    if (!HoldsWordFields(table))
        throw EKwirdelError(
            QStringLiteral("%1 is not a word table: it lacks the fields Counter, Word and Description.")
                .arg(path));
    if (extra == ExtraFields::ListScore && !IsWordTable(table) && !IsListTable(table))
        throw EKwirdelError(QStringLiteral("%1 is not a word table that can be added to: after Counter, Word "
                                           "and Description it has fields other than the integer field "
                                           "Score. It was left as it is.")
                                .arg(path));
}

const QString kWorkPrefix = QStringLiteral(".kwirdel-import-");
const QString kOwnerLock = QStringLiteral("owner.lock");

bool IsWorkFile(const QString &name)
{
    return name.endsWith(QLatin1String(".lck")) || name.endsWith(QLatin1String(".lock")) ||
           name.endsWith(QLatin1String(".rmlock"));
}

// The path a file has or would have, with its folder's links resolved.
QString Canonical(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

ImportResult CreateNew(const TableFiles &files, const std::vector<WordEntry> &records,
                       const ImportOptions &options)
{
    const QFileInfo target(files.db);
    const QDir dir = target.absoluteDir();
    if (!dir.exists())
        throw EKwirdelError(QStringLiteral("The folder %1 does not exist.").arg(dir.path()));
    // Built aside under the same file name, then moved in, so that no half-filled table can be
    // taken for a finished one.
    if (options.stage)
        options.stage(ImportStage::Preparing, {});
    QTemporaryDir work(dir.filePath(kWorkPrefix + QStringLiteral("XXXXXX")));
    if (!work.isValid())
        throw EKwirdelError(
            QStringLiteral("Cannot make a working folder in %1: %2").arg(dir.path(), work.errorString()));
    const QDir workDir(work.path());
    // Held for the whole run: a later run sees that this folder is in use.
    QLockFile owner(workDir.filePath(kOwnerLock));
    owner.setStaleLockTime(0);
    if (!owner.tryLock(0))
        throw EKwirdelError(QStringLiteral("Cannot lock the working folder %1.").arg(work.path()));
    const QString building = workDir.filePath(target.fileName());
    const TableFiles aside = ResolveTable(building);

    if (options.stage) {
        QStringList leftovers = aside.all();
        leftovers << workDir.filePath(kOwnerLock) << work.path();
        options.stage(ImportStage::Building, leftovers);
    }
    ImportResult result;
    {
        TTableDBF table;
        table.setTableName(building);
        table.setTableType(TTableType::ttParadox);
        // The user's own table stays as every version of the program reads it.
        const bool ownTable = target.fileName().compare(FileName, Qt::CaseInsensitive) == 0;
        table.fieldDefs() = options.keepScores && !ownTable ? ListFields() : Fields();
        // All four orders from the start: the engine sorts each once after the batch, in this
        // process, where adding them afterwards would load and save the records once per order.
        table.indexDefs() = Indexes();
        table.createTable();
        table.setIndexName(ByWordDescription); // the finished table must open with its orders
        table.open();
        // A stop request while the aside table fills is honoured once it is done: nothing of it
        // is moved in then, and the working folder goes with it.
        ImportOptions quiet = options;
        quiet.committing = nullptr;
        quiet.stage = nullptr;
        result = AppendAll(table, records, quiet);
        table.flushBuffers();
        // Made aside with the table, so that it moves in with it.
        if (!Cancelled(options))
            MakeReady(table, result);
        table.close();
    }
    if (Cancelled(options))
        throw EAbort(QStringLiteral("Import cancelled"));

    QStringList moving = workDir.entryList(QDir::Files | QDir::Hidden);
    moving.removeIf(IsWorkFile);
    // The table file comes last: its appearance is the sign that the table is complete.
    std::stable_partition(moving.begin(), moving.end(),
                          [&](const QString &f) { return f != target.fileName(); });
    // Nothing is replaced: a file that took a place meanwhile stops the run before any move.
    for (const QString &f : moving) {
        if (QFileInfo::exists(dir.filePath(f)))
            throw EKwirdelError(QStringLiteral("%1 appeared while the table was being built; it was left "
                                               "as it is and no table was made.")
                                    .arg(dir.filePath(f)));
    }
    if (options.stage)
        options.stage(ImportStage::Moving, {});
    QStringList moved;
    for (const QString &f : moving) {
        // QFile::rename never replaces an existing file.
        if (!QFile::rename(workDir.filePath(f), dir.filePath(f))) {
            for (const QString &m : moved)
                QFile::remove(dir.filePath(m));
            throw EKwirdelError(QStringLiteral("Cannot move %1 into %2.").arg(f, dir.path()));
        }
        moved << f;
    }
    if (options.stage)
        options.stage(ImportStage::Committed, {});
    result.created = true;
    return result;
}

} // namespace

bool IsWordTable(const TTableDBF &table)
{
    return table.fieldCount() == 3 && HoldsWordFields(table);
}

bool HoldsWordFields(const TTableDBF &table)
{
    using namespace WordTable;
    return table.fieldCount() >= 3 && table.fieldName(0).compare(CounterField, Qt::CaseInsensitive) == 0 &&
           table.fieldName(1).compare(WordField, Qt::CaseInsensitive) == 0 &&
           table.fieldName(2).compare(DescriptionField, Qt::CaseInsensitive) == 0;
}

QStringList TableFiles::all() const
{
    QStringList out{db};
    for (const char *suffix : TableSideSuffixes)
        out << base + QLatin1String(suffix);
    out << base + QStringLiteral(".lck");
    return out;
}

TableFiles ResolveTable(const QString &name)
{
    TTableDBF table;
    table.setTableName(name);
    TableFiles files;
    files.db = table.filePath();
    files.base = files.db.chopped(3);
    return files;
}

void RefuseFolder(const QString &tableName, const TableFiles &files)
{
    for (const QString &path : {tableName, files.db}) {
        if (QFileInfo(path).isDir())
            throw EKwirdelError(QStringLiteral("%1 is a folder; name the table file in it, such as %2.")
                                    .arg(path, QDir(path).filePath(WordTable::FileName)));
    }
}

bool IsTableFile(const TableFiles &table, const SystemPath &path)
{
    // The same file under another name, through a link or a name that is not text.
    if (const std::optional<struct stat> status = StatusOf(path)) {
        for (const QString &file : table.all()) {
            const std::optional<struct stat> other = StatusOf(file);
            if (other && other->st_dev == status->st_dev && other->st_ino == status->st_ino)
                return true;
        }
    }
    // The same name in any case. The table's names are text: a name that is not, even with its
    // folder resolved, is none of them.
    const SystemPath folder = RealPath(path.folder());
    const SystemPath resolved = folder.isEmpty() ? path : folder.child(path.fileName());
    if (!resolved.isText())
        return false;
    const QString candidate = Canonical(resolved.text());
    for (const QString &file : table.all()) {
        if (Canonical(file).compare(candidate, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void CheckImportTarget(const QString &tableName, bool createOnly)
{
    const TableFiles files = ResolveTable(tableName);
    RefuseFolder(tableName, files);
    // A file named as typed that the table layer would not use: making a new table beside it
    // would leave the user thinking the records went into that file.
    if (QFileInfo::exists(tableName) && Canonical(tableName) != Canonical(files.db))
        throw EKwirdelError(
            QStringLiteral("%1 is not a word table's data file: the table of that name is always "
                           "%2. It was left as it is.")
                .arg(tableName, files.db));
    if (QFileInfo::exists(files.db)) {
        if (createOnly)
            throw EKwirdelError(QStringLiteral("%1 exists already; it was left as it is.").arg(files.db));
        return;
    }
    for (const char *suffix : TableSideSuffixes) {
        const QString side = files.base + QLatin1String(suffix);
        if (QFileInfo::exists(side))
            throw EKwirdelError(QStringLiteral("%1 is in the way of the new table %2: a new table would "
                                               "replace it. It was left as it is; move it away first.")
                                    .arg(side, files.db));
    }
}

void RemoveStaleWorkFolders(const QString &folder)
{
    const QDir dir(folder);
    const QStringList found =
        dir.entryList({kWorkPrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : found) {
        QDir work(dir.filePath(name));
        const QString lockPath = work.filePath(kOwnerLock);
        bool stale = false;
        if (QFileInfo::exists(lockPath)) {
            // A lock whose process has ended is taken over; a live one is refused.
            QLockFile lock(lockPath);
            lock.setStaleLockTime(0);
            stale = lock.tryLock(0);
        } else {
            // Between making the folder and locking it a run holds no lock yet: only an old
            // folder without one is left over.
            stale = QFileInfo(work.path()).lastModified().secsTo(QDateTime::currentDateTime()) > 600;
        }
        if (stale)
            work.removeRecursively();
    }
}

ImportResult ImportRecords(const QString &tablePath, const std::vector<WordEntry> &records,
                           const ImportOptions &options)
{
    CheckImportTarget(tablePath, options.createOnly);
    const TableFiles files = ResolveTable(tablePath);
    if (QFileInfo(files.db).absoluteDir().exists())
        RemoveStaleWorkFolders(QFileInfo(files.db).absolutePath());
    if (!QFileInfo::exists(files.db))
        return CreateNew(files, records, options);

    TTableDBF table;
    OpenWordTable(table, files.db);
    ImportResult result = AppendAll(table, records, options, files.db);
    // The commit has landed: a failed checkpoint leaves the records in the table's log, where
    // every reader finds them, and must not read as a failed import.
    try {
        table.flushBuffers();
    } catch (const EKwirdelError &e) {
        result.checkpointError = e.message();
    }
    // A stop asked for once the records are in ends the run without this.
    if (!Cancelled(options))
        MakeReady(table, result);
    return result;
}

QString WriteFailure(const QIODevice &device)
{
    const int systemError = errno; // before any call that may change it
    // A buffered file may fail without keeping the system's reason, and says only what a device
    // without any error says; errno still holds the reason then.
    static const QString unknown = QFile().errorString();
    const QString own = device.errorString();
    if ((own.isEmpty() || own == unknown) && systemError != 0)
        return QString::fromLocal8Bit(std::strerror(systemError));
    return own;
}

qint64 LeaveOutWordsWithDigits(std::vector<WordEntry> &records)
{
    const auto holdsDigit = [](const WordEntry &e) {
        const QString &w = e.word;
        for (qsizetype i = 0; i < w.size(); ++i) {
            char32_t c = w[i].unicode();
            if (w[i].isHighSurrogate() && i + 1 < w.size() && w[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(w[i], w[i + 1]);
                ++i;
            }
            if (QChar::isDigit(c))
                return true;
        }
        return false;
    };
    return qint64(std::erase_if(records, holdsDigit));
}

qint64 ExportTable(const QString &tablePath, QIODevice &out, const ProgressFunction &progress,
                   const std::atomic<bool> *cancel, const std::function<void()> &opened, ExportFormat format)
{
    const TableFiles files = ResolveTable(tablePath);
    RefuseFolder(tablePath, files);
    const QString path = files.db;
    if (!QFileInfo::exists(path))
        throw EKwirdelError(QStringLiteral("There is no word table %1.").arg(path));
    TTableDBF table;
    OpenWordTable(table, path, ExtraFields::Allowed);
    table.setFiltered(false);
    table.setIndexName(QString());
    const int word = table.fieldIndex(WordField);
    const int clue = table.fieldIndex(DescriptionField);
    const int score = format == ExportFormat::Dict ? ScoreFieldIn(table) : -1;
    auto line = [&](int row) {
        return ExportLine(format, table.rowFieldText(row, word), table.rowFieldText(row, clue),
                          score >= 0 ? table.rowFieldText(row, score) : QString());
    };
    const int rows = table.recordCount();
    if (opened)
        opened();
    QByteArray chunk;
    // A first record that reads like a line naming the columns would be skipped as one: a line
    // that does name them goes before it.
    if (rows > 0 && IsHeaderLine(QString::fromUtf8(line(0))))
        chunk += HeaderLine(format) + '\n';
    for (int row = 0; row < rows; ++row) {
        chunk += line(row);
        chunk += '\n';
        if (chunk.size() >= (1 << 16) || row + 1 == rows) {
            if (cancel && cancel->load(std::memory_order_relaxed))
                throw EAbort(QStringLiteral("Export cancelled"));
            if (out.write(chunk) != chunk.size())
                throw EKwirdelError(QStringLiteral("Cannot write the export: %1").arg(WriteFailure(out)));
            chunk.clear();
            if (progress)
                progress(row + 1, rows);
        }
    }
    return rows;
}
