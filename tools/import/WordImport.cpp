#include "tools/import/WordImport.h"

#include "common/Errors.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>

namespace {

using namespace WordTable;

bool Cancelled(const ImportOptions &options)
{
    return options.cancel && options.cancel->load(std::memory_order_relaxed);
}

// Appends every record in one commit: a run stopped before the commit adds nothing, one stopped
// inside it is rolled back by the engine. The rows are made first, which is where a stop request
// is honoured; the commit itself cannot be stopped part way.
qint64 AppendAll(TTableDBF &table, const std::vector<WordEntry> &records, const ImportOptions &options)
{
    const qint64 total = static_cast<qint64>(records.size());
    QList<QVariantList> rows;
    rows.reserve(qsizetype(records.size()));
    for (const WordEntry &e : records) {
        if (rows.size() % 1024 == 0) {
            if (Cancelled(options))
                throw EAbort(QStringLiteral("Import cancelled"));
            // Making the rows counts for half the bar, the commit for the other half.
            if (options.progress && !rows.isEmpty())
                options.progress(rows.size() / 2, total);
        }
        // The engine numbers the records: the counter stays empty.
        rows.append(QVariantList{QVariant(), e.word, e.clue});
    }
    if (options.committing)
        options.committing(true);
    // Asked again once the caller knows the commit is under way, so that no request is lost.
    if (Cancelled(options)) {
        if (options.committing)
            options.committing(false);
        throw EAbort(QStringLiteral("Import cancelled"));
    }
    try {
        table.appendRecords(rows);
    } catch (...) {
        if (options.committing)
            options.committing(false);
        throw;
    }
    if (options.committing)
        options.committing(false);
    if (options.progress)
        options.progress(total, total);
    return total;
}

QString CannotUse(const QString &path, const EKwirdelError &e)
{
    return QStringLiteral("Cannot use the word table %1: %2").arg(path, e.message());
}

// Opens the table at path and makes sure it is a word table.
void OpenWordTable(TTableDBF &table, const QString &path)
{
    table.setTableName(path);
    table.setTableType(TTableType::ttParadox);
    try {
        table.open();
    } catch (const EKwirdelError &e) {
        throw EKwirdelError(CannotUse(path, e));
    }
    if (!IsWordTable(table))
        throw EKwirdelError(
            QStringLiteral("%1 is not a word table: it lacks the fields Counter, Word and Description.")
                .arg(path));
}

bool IsWorkFile(const QString &name)
{
    return name.endsWith(QLatin1String(".lck"));
}

ImportResult CreateNew(const QString &tablePath, const std::vector<WordEntry> &records,
                       const ImportOptions &options)
{
    const QFileInfo target(tablePath);
    const QDir dir = target.absoluteDir();
    if (!dir.exists())
        throw EKwirdelError(QStringLiteral("The folder %1 does not exist.").arg(dir.path()));
    // Built aside under the same file name, then moved in, so that no half-filled table can be
    // taken for a finished one.
    QTemporaryDir work(dir.filePath(QStringLiteral(".kwirdel-import-XXXXXX")));
    if (!work.isValid())
        throw EKwirdelError(
            QStringLiteral("Cannot make a working folder in %1: %2").arg(dir.path(), work.errorString()));
    const QDir workDir(work.path());
    const QString building = workDir.filePath(target.fileName());

    ImportResult result;
    {
        TTableDBF table;
        table.setTableName(building);
        table.setTableType(TTableType::ttParadox);
        table.fieldDefs() = Fields();
        // All four orders from the start: the engine sorts each once after the batch, in this
        // process, where adding them afterwards would load and save the records once per order.
        table.indexDefs() = Indexes();
        table.createTable();
        table.setIndexName(ByWordDescription); // the finished table must open with its orders
        table.open();
        // A stop request while the aside table fills is honoured once it is done: nothing of it
        // is moved in then, and the working folder goes with it.
        ImportOptions aside = options;
        aside.committing = nullptr;
        result.added = AppendAll(table, records, aside);
        table.flushBuffers();
        table.close();
    }
    if (Cancelled(options))
        throw EAbort(QStringLiteral("Import cancelled"));

    QStringList files = workDir.entryList(QDir::Files | QDir::Hidden);
    files.removeIf(IsWorkFile);
    // The table file comes last: its appearance is the sign that the table is complete.
    std::stable_partition(files.begin(), files.end(),
                          [&](const QString &f) { return f != target.fileName(); });
    for (const QString &f : files) {
        const QString destination = dir.filePath(f);
        if (QFileInfo::exists(destination)) {
            if (f == target.fileName())
                throw EKwirdelError(
                    QStringLiteral("%1 appeared while it was being built; it was left as it is.")
                        .arg(tablePath));
            // Files of a table whose table file is missing belong to nothing.
            QFile::remove(destination);
        }
        if (!QFile::rename(workDir.filePath(f), destination))
            throw EKwirdelError(QStringLiteral("Cannot move %1 into %2.").arg(f, dir.path()));
    }
    result.created = true;
    return result;
}

} // namespace

bool IsWordTable(const TTableDBF &table)
{
    using namespace WordTable;
    return table.fieldCount() == 3 && table.fieldName(0).compare(CounterField, Qt::CaseInsensitive) == 0 &&
           table.fieldName(1).compare(WordField, Qt::CaseInsensitive) == 0 &&
           table.fieldName(2).compare(DescriptionField, Qt::CaseInsensitive) == 0;
}

ImportResult ImportRecords(const QString &tablePath, const std::vector<WordEntry> &records,
                           const ImportOptions &options)
{
    const QString path = QFileInfo(tablePath).absoluteFilePath();
    if (!QFileInfo::exists(path))
        return CreateNew(path, records, options);
    if (options.createOnly)
        throw EKwirdelError(QStringLiteral("%1 exists already; it was left as it is.").arg(path));

    TTableDBF table;
    OpenWordTable(table, path);
    ImportResult result;
    result.added = AppendAll(table, records, options);
    table.flushBuffers();
    return result;
}

QByteArray ExportLine(const QString &word, const QString &clue)
{
    auto field = [](QString text) {
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const bool quote = text.contains(QLatin1Char('\t')) || text.trimmed().startsWith(QLatin1Char('"'));
        if (quote)
            text = QLatin1Char('"') + text.replace(QLatin1String("\""), QLatin1String("\"\"")) +
                   QLatin1Char('"');
        return text.toUtf8();
    };
    return field(word) + '\t' + field(clue);
}

qint64 ExportTable(const QString &tablePath, QIODevice &out, const ProgressFunction &progress)
{
    const QString path = QFileInfo(tablePath).absoluteFilePath();
    if (!QFileInfo::exists(path))
        throw EKwirdelError(QStringLiteral("There is no word table %1.").arg(path));
    TTableDBF table;
    OpenWordTable(table, path);
    table.setFiltered(false);
    table.setIndexName(QString());
    const int word = table.fieldIndex(WordField);
    const int clue = table.fieldIndex(DescriptionField);
    const int rows = table.recordCount();
    QByteArray chunk;
    for (int row = 0; row < rows; ++row) {
        chunk += ExportLine(table.rowFieldText(row, word), table.rowFieldText(row, clue));
        chunk += '\n';
        if (chunk.size() >= (1 << 16) || row + 1 == rows) {
            if (out.write(chunk) != chunk.size())
                throw EKwirdelError(QStringLiteral("Cannot write the export: %1").arg(out.errorString()));
            chunk.clear();
            if (progress)
                progress(row + 1, rows);
        }
    }
    return rows;
}
