/*
 * Keeps the word lists in memory in step with the settings file. A change checks its row through
 * entry(), alters a copy of entries_ and gives it to save(), which writes the file before it takes
 * the copy over and emits changed(). Rows count from the own table at 0, so row n is entries_[n -
 * 1]. Only add() and remove() touch table files: add() fills the table before the list is saved,
 * remove() deletes it afterwards, so a failed save costs no list its table. Record counts are kept
 * from the last reload or from when the list was added.
 */
#include "search/WordListsModel.h"

#include "common/Errors.h"
#include "store/RecordCount.h"
#include "tools/import/WordImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Long enough for any name a list is known by, short enough for every file system.
constexpr qsizetype MaxBaseLength = 60;
// Beyond this many lists of one name something else is wrong.
constexpr int MaxSameName = 10000;

// exists() follows links and says no for one whose target is gone; such a link still occupies the
// name, so it is asked for separately.
bool Present(const QString &path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// Letters, digits and "_" kept; every run of anything else, a path's separators among them, one "-".
QString SafeBaseName(const QString &text)
{
    // "/a  b!!" becomes "a-b": the leading slash adds nothing while out is empty, the two spaces
    // give one dash, and the dash from "!!" is chopped at the end.
    QString out;
    bool dash = false;
    // Read as whole code points, since QString keeps some letters as two units that would each
    // fail the letter test.
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isLetterOrNumber(c) || c == U'_') {
            out += QString::fromUcs4(&c, 1);
            dash = false;
        } else if (!out.isEmpty() && !dash) {
            out += QLatin1Char('-');
            dash = true;
        }
    }
    // Cut first, trimmed after, as the cut itself can leave a dash at the end.
    out.truncate(MaxBaseLength);
    while (out.endsWith(QLatin1Char('-')))
        out.chop(1);
    return out.isEmpty() ? QStringLiteral("list") : out;
}

// What an input is called: a file by its name without extension, a folder by its name.
QString InputBaseName(const QString &input)
{
    // cleanPath drops a trailing slash, with which fileName() would be empty: "a/b/" gives "b". A
    // file "words.2.txt" gives "words.2", as only the last extension goes.
    const QFileInfo info(QDir::cleanPath(input));
    return info.isDir() ? info.fileName() : info.completeBaseName();
}

// The table files a new list's fill may leave, removed unless the list was taken in.
class NewTable {
public:
    NewTable(QString table, QString folderMade) : table_(std::move(table)), folderMade_(std::move(folderMade))
    {
    }
    // Runs on an early return as well as on an exception. The files go before the folder, because
    // rmdir removes only an empty one.
    ~NewTable()
    {
        if (kept_)
            return;
        for (const QString &file : ResolveTable(table_).all())
            QFile::remove(file);
        // Only when nothing else went into it meanwhile.
        if (!folderMade_.isEmpty())
            QDir().rmdir(folderMade_);
    }
    // A copy without kept_ set would delete the files of a list that was taken in.
    NewTable(const NewTable &) = delete;
    NewTable &operator=(const NewTable &) = delete;
    void keep() { kept_ = true; }

private:
    QString table_;
    QString folderMade_;
    bool kept_ = false;
};

} // namespace

TWordListsModel::TWordListsModel(QString dataFolder, QString ownTable, QString settingsFile, QObject *parent)
    : QObject(parent), dataFolder_(std::move(dataFolder)), ownTable_(std::move(ownTable)),
      settingsFile_(std::move(settingsFile))
{
    reload();
}

// Emits nothing, so whoever calls it must show the rows again.
void TWordListsModel::reload()
{
    own_ = counted({StoredWordListFile(dataFolder_, ownTable_), OwnName, true, 0});
    entries_.clear();
    for (const WordList &list : ReadWordLists(settingsFile_))
        entries_.append(counted(list));
}

// A table that cannot be counted is no failure here: its row carries the reason, and the other
// lists still load.
TWordListsModel::Entry TWordListsModel::counted(const WordList &list) const
{
    Entry entry{list, QString(), QString()};
    try {
        entry.records = QString::number(CountWordRecords(tablePath(list)));
    } catch (const std::exception &error) {
        entry.records = CannotBeOpened;
        entry.why = QString::fromStdString(error.what());
    }
    return entry;
}

QString TWordListsModel::tablePath(const WordList &list) const
{
    return ResolveTable(ResolveWordListFile(dataFolder_, list.file)).db;
}

WordListRow TWordListsModel::row(int row) const
{
    if (row < 0 || row >= rowCount())
        throw EKwirdelError(QStringLiteral("There is no word list %1").arg(row));
    const Entry &e = row == 0 ? own_ : entries_.at(row - 1);
    return {e.list.name, e.list.file, e.records, e.why, row == 0, e.list.on, e.list.minScore};
}

QList<WordList> TWordListsModel::lists() const
{
    QList<WordList> out;
    for (const Entry &e : entries_)
        out.append(e.list);
    return out;
}

// The gate for every change to a list. The word in change ends the message, as in "it cannot be
// removed". The reference points into entries_ and must not be used after save() has replaced
// them.
const TWordListsModel::Entry &TWordListsModel::entry(int row, const char *change) const
{
    if (row == 0)
        throw EKwirdelError(QStringLiteral("%1 is always searched first: it cannot be %2.")
                                .arg(OwnName, QLatin1String(change)));
    if (!isList(row))
        throw EKwirdelError(QStringLiteral("There is no word list %1").arg(row));
    return entries_.at(row - 1);
}

bool TWordListsModel::isOwnTable(const QString &table) const
{
    const QString own = ResolveTable(ownTable_).db;
    if (table == own)
        return true;
    // canonicalFilePath is empty for a file that does not exist; without the test for that, two
    // missing tables would count as the same one.
    const QString real = QFileInfo(table).canonicalFilePath();
    return !real.isEmpty() && real == QFileInfo(own).canonicalFilePath();
}

bool TWordListsModel::deletesTable(int row) const
{
    if (!isList(row))
        return false;
    const QString table = tablePath(entries_.at(row - 1).list);
    // The own table is kept even when a list points at it. The slash after the folder's name stops
    // another folder whose name merely begins the same from matching.
    if (isOwnTable(table) ||
        !StoredWordListFile(dataFolder_, table).startsWith(WordListsFolderName + QLatin1Char('/')))
        return false;
    // A folder of the lists folder may be a link to tables kept elsewhere: those are the user's.
    const QString realLists =
        QFileInfo(QDir(dataFolder_).absoluteFilePath(WordListsFolderName)).canonicalFilePath();
    // The folder is resolved, not the table file, so a table that is itself a link still counts by
    // where the link lies.
    const QString realFolder = QFileInfo(QFileInfo(table).absolutePath()).canonicalFilePath();
    if (realLists.isEmpty() || realFolder.isEmpty())
        return true; // nothing there to delete
    return realFolder == realLists || realFolder.startsWith(realLists + QLatin1Char('/'));
}

// Asks the same deletesTable() as remove(), so the question tells what the removal will do.
QString TWordListsModel::removeQuestion(int row) const
{
    const WordList &list = entry(row, "removed").list;
    const QString question =
        QStringLiteral("Remove the word list %1? Its table %2 ").arg(list.name, list.file);
    if (deletesTable(row))
        return question + QStringLiteral("is deleted.");
    if (isOwnTable(tablePath(list)))
        return question + QStringLiteral("is kept: it is %1.").arg(OwnName);
    return question + QStringLiteral("is kept: it lies outside the folder of word lists.");
}

void TWordListsModel::save(const QList<Entry> &entries)
{
    QList<WordList> lists;
    for (const Entry &e : entries)
        lists.append(e.list);
    // Throws when the file cannot be written, before entries_ changes, so memory and file still
    // agree.
    SaveWordLists(settingsFile_, lists);
    entries_ = entries;
    emit changed();
}

void TWordListsModel::remove(int row)
{
    // Called only to throw for a row that is no list.
    entry(row, "removed");
    // Worked out before save(), after which the same row stands for another list or none.
    const bool deletes = deletesTable(row);
    const QString table = tablePath(entries_.at(row - 1).list);
    QList<Entry> next = entries_;
    next.removeAt(row - 1);
    save(next);
    if (!deletes)
        return;
    QStringList left;
    for (const QString &file : ResolveTable(table).all()) {
        QFile f(file);
        // A file that is already absent is no failure. The loop goes on after one that cannot be
        // deleted, so the message names them all.
        if (Present(file) && !f.remove())
            left << QStringLiteral("%1 (%2)").arg(file, f.errorString());
    }
    if (!left.isEmpty())
        throw EKwirdelError(
            QStringLiteral("The word list is removed, but its files could not all be deleted: %1")
                .arg(left.join(QStringLiteral(", "))));
}

void TWordListsModel::swap(int row, int other)
{
    // Rows become indexes here: rows 3 and 2 swap entries 2 and 1.
    QList<Entry> next = entries_;
    next.swapItemsAt(row - 1, other - 1);
    save(next);
}

void TWordListsModel::moveUp(int row)
{
    entry(row, "moved");
    // entry() has already refused the own table and unknown rows, so only row 1 fails here.
    if (!canMoveUp(row))
        throw EKwirdelError(QStringLiteral("The first word list cannot go above %1.").arg(OwnName));
    swap(row, row - 1);
}

void TWordListsModel::moveDown(int row)
{
    entry(row, "moved");
    if (!canMoveDown(row))
        throw EKwirdelError(QStringLiteral("The last word list cannot go further down."));
    swap(row, row + 1);
}

void TWordListsModel::rename(int row, const QString &name)
{
    entry(row, "renamed");
    // One line: the settings file keeps a value a line.
    const QString simple = name.simplified();
    if (simple.isEmpty())
        throw EKwirdelError(QStringLiteral("A word list needs a name."));
    // Compared after simplifying, so "  My   list " given to a list named "My list" saves nothing
    // and emits nothing.
    if (simple == entries_.at(row - 1).list.name)
        return;
    QList<Entry> next = entries_;
    next[row - 1].list.name = simple;
    save(next);
}

void TWordListsModel::setOn(int row, bool on)
{
    if (entry(row, "turned off").list.on == on)
        return;
    QList<Entry> next = entries_;
    next[row - 1].list.on = on;
    save(next);
}

void TWordListsModel::setMinScore(int row, int score)
{
    // Only the lower bound is kept here; the upper one is the spin box's.
    if (score < 0)
        throw EKwirdelError(QStringLiteral("A minimum score is 0 or more."));
    if (entry(row, "given a minimum score").list.minScore == score)
        return;
    QList<Entry> next = entries_;
    next[row - 1].list.minScore = score;
    save(next);
}

// Chooses a path and creates nothing. If "words" is taken the next tries are "words-2" and
// "words-3", up to MaxSameName. One file present of those a table may have is enough to pass a
// name over.
QString TWordListsModel::newListTable(const QString &firstInput) const
{
    const QDir folder(QDir(dataFolder_).absoluteFilePath(WordListsFolderName));
    const QString base = SafeBaseName(InputBaseName(firstInput));
    QStringList used;
    for (const Entry &e : entries_)
        used << tablePath(e.list);
    for (int n = 1; n <= MaxSameName; ++n) {
        const QString name = n == 1 ? base : QStringLiteral("%1-%2").arg(base).arg(n);
        const TableFiles files = ResolveTable(folder.filePath(name + QStringLiteral(".db")));
        const QStringList all = files.all();
        // A list whose table is missing still holds its name: the user may bring the table back.
        if (std::none_of(all.begin(), all.end(), Present) && !used.contains(files.db))
            return files.db;
    }
    throw EKwirdelError(
        QStringLiteral("There are too many word lists named %1 in %2").arg(base, folder.path()));
}

std::optional<WordList> TWordListsModel::add(const QStringList &inputs,
                                             const std::function<bool(const QString &)> &fill)
{
    if (inputs.isEmpty())
        return std::nullopt;
    const QString table = newListTable(inputs.first());
    const QString folder = QFileInfo(table).absolutePath();
    // Asked before mkpath, as afterwards the folder would always exist and never be removed again.
    const bool makesFolder = !QFileInfo::exists(folder);
    if (makesFolder && !QDir().mkpath(folder))
        throw EWriteError(QStringLiteral("Cannot make the folder %1").arg(folder));
    // From here on, every way out before keep() removes the table's files, and the folder if it
    // was made here.
    NewTable made(table, makesFolder ? folder : QString());
    if (!fill(table))
        return std::nullopt;
    const WordList list{StoredWordListFile(dataFolder_, table), QFileInfo(table).completeBaseName(), true, 0};
    // Copied after the fill, so a change made to the lists while it ran is not lost.
    QList<Entry> next = entries_;
    next.append(counted(list));
    save(next);
    // Comes after save(): when saving throws, the filled table is removed along with the list that
    // was not stored.
    made.keep();
    return list;
}
