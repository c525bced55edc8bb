// Two table objects and two processes on one table file: what one commits, the other sees and
// does not undo; what is reported stored is stored.
#include "store/TTableDBF.h"
#include "store/WordTable.h"
#include "support/CoreTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>

namespace {

// A file layer over the system's that remembers which files hold writes not yet synced: what a
// power cut would take away.
namespace unsynced {

// SQLite allocates szOsFile bytes per open file and passes them around as sqlite3_file *, so base
// has to stay the first member: the casts in the methods below depend on both having the same
// address.
struct File {
    sqlite3_file base;
    sqlite3_file *real;
    // Set by Write and Truncate, cleared only by a Sync that succeeded.
    bool dirty;
    char name[512];
};

// The default layer as it was before Install; Open forwards to it and Remove makes it the default
// again.
sqlite3_vfs *system = nullptr;
sqlite3_vfs layer;
sqlite3_io_methods methods;
// The elements point into memory that SQLite owns, so Close has to erase a file before SQLite
// frees it.
std::set<File *> open;

sqlite3_file *real(sqlite3_file *f)
{
    return reinterpret_cast<File *>(f)->real;
}

// The entry leaves the set whatever the real close returns, so Dirty() speaks only of files open
// at that moment: it has to be asked while the table is still open.
int Close(sqlite3_file *f)
{
    File *file = reinterpret_cast<File *>(f);
    const int rc = file->real->pMethods->xClose(file->real);
    open.erase(file);
    sqlite3_free(file->real);
    return rc;
}
int Read(sqlite3_file *f, void *p, int n, sqlite3_int64 off)
{
    return real(f)->pMethods->xRead(real(f), p, n, off);
}
int Write(sqlite3_file *f, const void *p, int n, sqlite3_int64 off)
{
    // Marked before the call, so a write that fails or stores only part of its bytes counts as
    // unsynced too.
    reinterpret_cast<File *>(f)->dirty = true;
    return real(f)->pMethods->xWrite(real(f), p, n, off);
}
int Truncate(sqlite3_file *f, sqlite3_int64 size)
{
    reinterpret_cast<File *>(f)->dirty = true;
    return real(f)->pMethods->xTruncate(real(f), size);
}
int Sync(sqlite3_file *f, int flags)
{
    const int rc = real(f)->pMethods->xSync(real(f), flags);
    // A failed sync leaves the mark, since nothing is then known to have reached the disk.
    if (rc == SQLITE_OK)
        reinterpret_cast<File *>(f)->dirty = false;
    return rc;
}
int FileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return real(f)->pMethods->xFileSize(real(f), size);
}
int Lock(sqlite3_file *f, int l)
{
    return real(f)->pMethods->xLock(real(f), l);
}
int Unlock(sqlite3_file *f, int l)
{
    return real(f)->pMethods->xUnlock(real(f), l);
}
int CheckReserved(sqlite3_file *f, int *out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int FileControl(sqlite3_file *f, int op, void *arg)
{
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int SectorSize(sqlite3_file *f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int Device(sqlite3_file *f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
// The shared memory calls leave dirty alone. In WAL mode this memory holds only an index of the
// log, which SQLite rebuilds from the log after a crash, so it needs no sync.
int ShmMap(sqlite3_file *f, int page, int size, int extend, void volatile **p)
{
    return real(f)->pMethods->xShmMap(real(f), page, size, extend, p);
}
int ShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file *f)
{
    real(f)->pMethods->xShmBarrier(real(f));
}
int ShmUnmap(sqlite3_file *f, int del)
{
    return real(f)->pMethods->xShmUnmap(real(f), del);
}
int Fetch(sqlite3_file *f, sqlite3_int64 off, int n, void **p)
{
    return real(f)->pMethods->xFetch(real(f), off, n, p);
}
int Unfetch(sqlite3_file *f, sqlite3_int64 off, void *p)
{
    return real(f)->pMethods->xUnfetch(real(f), off, p);
}

int Open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    File *file = reinterpret_cast<File *>(f);
    // SQLite calls xClose after a failed xOpen too if pMethods is set. Keeping it null until the
    // open has succeeded stops Close from using a file->real already freed below.
    file->base.pMethods = nullptr;
    // The real handle gets its own block of the size the system layer asks for, because SQLite's
    // allocation covers only our File.
    file->real = static_cast<sqlite3_file *>(sqlite3_malloc(system->szOsFile));
    std::memset(file->real, 0, size_t(system->szOsFile));
    const int rc = system->xOpen(system, name, file->real, flags, outFlags);
    if (rc != SQLITE_OK || file->real->pMethods == nullptr) {
        sqlite3_free(file->real);
        return rc;
    }
    file->dirty = false;
    // SQLite passes a null name for temporary files, which are then listed under an empty name. A
    // longer name is cut at 511 bytes.
    std::snprintf(file->name, sizeof file->name, "%s", name ? name : "");
    file->base.pMethods = &methods;
    open.insert(file);
    return rc;
}

// Only connections opened after this call go through the layer, so it comes before the first open.
// The copy keeps the system's functions for deleting, finding and naming files; just the opening
// and the handle size differ.
void Install()
{
    system = sqlite3_vfs_find(nullptr);
    layer = *system;
    layer.szOsFile = int(sizeof(File));
    layer.zName = "unsynced";
    layer.xOpen = Open;
    // Filled by position, so the order has to follow sqlite3_io_methods. The leading 3 is the
    // interface version: 2 brought the Shm calls and 3 Fetch and Unfetch, and SQLite uses them
    // only if the version says they exist.
    methods = {3,       Close,      Read,          Write,       Truncate,   Sync,   FileSize,
               Lock,    Unlock,     CheckReserved, FileControl, SectorSize, Device, ShmMap,
               ShmLock, ShmBarrier, ShmUnmap,      Fetch,       Unfetch};
    // The 1 makes this the default layer, so code that opens a database without naming a layer
    // gets it too.
    sqlite3_vfs_register(&layer, 1);
}

void Remove()
{
    // The system layer becomes the default first, then ours goes. The test closes its connections
    // in an inner scope before this, so no open file still depends on the layer.
    sqlite3_vfs_register(system, 1);
    sqlite3_vfs_unregister(&layer);
}

QStringList Dirty()
{
    QStringList out;
    for (const File *file : open) {
        if (file->dirty)
            out << QString::fromUtf8(file->name);
    }
    return out;
}

} // namespace unsynced

// Each test gets a new folder with a table of two records: ZED is record 1 and BEE is record 2.
// Record order and word order therefore differ, and a list of words shows which of them was used.
class TableSharing : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString &suffix = QStringLiteral(".db")) const
    {
        return dir.filePath(QStringLiteral("kwirdel") + suffix);
    }
    // Error messages are compared with this form of the path. It is empty when the file does not
    // exist, so the table has to be there when this is called.
    QString canonical() const { return QFileInfo(path()).canonicalFilePath(); }

    void SetUp() override
    {
        TTableDBF t;
        t.setTableName(path());
        t.fieldDefs() = WordTable::Fields();
        // Only the first index is made with the table and ByWord is added afterwards;
        // ByDescription is left out, so a test can add it itself.
        t.indexDefs() = {WordTable::Indexes().first()};
        t.createTable();
        t.addIndex(WordTable::ByWord, WordTable::WordField, ixCaseInsensitive);
        t.open();
        // The empty first value leaves the counter to the table, which numbers the records from 1.
        t.appendRecord({QVariant(), QStringLiteral("ZED"), QStringLiteral("last letter")});
        t.appendRecord({QVariant(), QStringLiteral("BEE"), QStringLiteral("insect")});
    }

    // Blocks until the child ends, for at most 30 seconds. A child that does not start fails the
    // expectation and gives an empty text, so the callers' comparison with "done" fails as well.
    // Its error output goes to ours and stays out of the result.
    QString run(const QStringList &args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(KW_TABLE_CHILD), args);
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // An unreadable file gives the same result as an empty one, so a caller comparing two contents
    // has to check that the first is not empty.
    QByteArray contentOf(const QString &name) const
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Hidden files are included, so a side file starting with a dot is noticed too. The list is
    // sorted by name and two of them can be compared directly.
    QStringList filesBeside() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    // Follows the index the table was opened with and leaves the table at its end.
    static QStringList words(TTableDBF &t)
    {
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.fieldAsString(WordTable::WordField);
        return out;
    }

    // Straight from SQLite, past every cache of ours.
    std::map<qint64, QString> stored() const
    {
        std::map<qint64, QString> out;
        sqlite3 *db = nullptr;
        // A connection of its own for each call sees only what has been committed, and holds no
        // lock on the file between calls.
        sqlite3_open_v2(QFile::encodeName(path()).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *q = nullptr;
        sqlite3_prepare_v2(db, "SELECT Counter, Word FROM records", -1, &q, nullptr);
        while (sqlite3_step(q) == SQLITE_ROW)
            out[sqlite3_column_int64(q, 0)] =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 1)));
        sqlite3_finalize(q);
        sqlite3_close(db);
        return out;
    }
};

// The reader stays open with its two old records while a second object builds the index. An index
// built from those would lack ANT, so the final list has to show all three words.
TEST_F(TableSharing, AnIndexAddedAfterAnotherProcessWroteIsStored)
{
    TTableDBF reader;
    reader.setTableName(path());
    reader.open(); // its records fall behind the file with the other process's append
    ASSERT_EQ(run({QStringLiteral("append-one"), path(), QStringLiteral("ANT")}), QStringLiteral("done"));

    TTableDBF builder;
    builder.setTableName(path());
    ASSERT_NO_THROW(
        builder.addIndex(WordTable::ByDescription, WordTable::DescriptionField, ixCaseInsensitive));
    reader.close();

    TTableDBF later;
    later.setTableName(path());
    later.setIndexName(WordTable::ByDescription);
    ASSERT_NO_THROW(later.open());
    EXPECT_EQ(words(later), QStringList({"ANT", "BEE", "ZED"})); // from another process, insect, last
}

// The first object has loaded the table before the child appends MID. The second one, opened in
// the same process, must not be served that older state.
TEST_F(TableSharing, OpeningASecondObjectSeesAnotherProcessesCommit)
{
    TTableDBF main;
    main.setTableName(path());
    main.open();
    ASSERT_EQ(run({QStringLiteral("append-one"), path(), QStringLiteral("MID")}), QStringLiteral("done"));

    TTableDBF editor;
    editor.setTableName(path());
    editor.setIndexName(WordTable::ByWord);
    editor.open();
    EXPECT_EQ(words(editor), QStringList({"BEE", "MID", "ZED"}));
    // No word equals M, so the search stops at the first word after it: BEE sorts before M, and
    // MID is next.
    editor.findNearest(QStringLiteral("M"));
    EXPECT_EQ(editor.fieldAsString(WordTable::WordField), QStringLiteral("MID"));
}

// The editor holds ZED while the child stores THEIRS over it. Posting has to notice that the
// stored text is no longer the one the edit started from, and give an error instead of writing
// MINE.
TEST_F(TableSharing, AnEditFromAnOlderTextDoesNotUndoANewerChange)
{
    TTableDBF editor;
    editor.setTableName(path());
    editor.open();
    editor.first(); // ZED, record 1
    ASSERT_EQ(run({QStringLiteral("edit"), path(), QStringLiteral("1"), QStringLiteral("THEIRS")}),
              QStringLiteral("done"));

    editor.edit();
    editor.setFieldAsString(WordTable::WordField, QStringLiteral("MINE"));
    const QString message = ErrorOf([&] { editor.post(); });
    EXPECT_TRUE(message.startsWith("Record was changed by another user: " + canonical()))
        << message.toStdString();
    // at() throws if record 1 is gone, where the [] operator would quietly add an empty text.
    EXPECT_EQ(stored().at(1), QStringLiteral("THEIRS"));
    // The object shows the newer text, and a change made from it goes through.
    editor.first();
    EXPECT_EQ(editor.fieldAsString(WordTable::WordField), QStringLiteral("THEIRS"));
    editor.edit();
    editor.setFieldAsString(WordTable::WordField, QStringLiteral("MINE"));
    EXPECT_NO_THROW(editor.post());
    EXPECT_EQ(stored().at(1), QStringLiteral("MINE"));
}

TEST_F(TableSharing, TextsAreCutAtWholeCharacters)
{
    // One character outside the basic plane, which takes two UTF-16 units in a QString.
    const QString face = QString::fromUcs4(U"\U0001F600");
    // Word keeps 40 units. In the first case 39 + 2 = 41, and a cut at 40 would halve the pair, so
    // it goes entirely and 39 remain. In the second 38 + 2 = 40 fits exactly and only the B is
    // lost. In the third 45 becomes 40.
    const struct {
        const char *name;
        QString given;
        QString kept;
    } cases[] = {
        {"pair across the end", QString(39, u'A') + face, QString(39, u'A')},
        {"pair just inside", QString(38, u'A') + face + u'B', QString(38, u'A') + face},
        {"plain", QString(45, u'C'), QString(40, u'C')},
    };
    for (const auto &c : cases) {
        {
            TTableDBF t;
            t.setTableName(path());
            t.open();
            t.appendRecord({QVariant(), c.given, QString()});
            // The writing object has to show the cut text at once, not the longer one it was
            // given; the second object below then checks the file.
            EXPECT_EQ(t.fieldAsString(WordTable::WordField), c.kept) << c.name;
        }
        TTableDBF again; // read back from the file
        again.setTableName(path());
        again.open();
        // No index name is set, so the records come in record order and the newest is last.
        again.last();
        EXPECT_EQ(again.fieldAsString(WordTable::WordField), c.kept) << c.name;
    }
}

TEST_F(TableSharing, AFailedCreateLeavesTheOldTable)
{
    const auto createWith = [&](const QList<TIndexDef> &indexes) {
        TTableDBF t;
        t.setTableName(path());
        t.fieldDefs() = WordTable::Fields();
        t.indexDefs() = indexes;
        t.createTable();
    };
    // The index names a field that is not among the field definitions, so creation has to fail,
    // and the two old records must still be there afterwards. ErrorOf returns a text starting with
    // "<no error>" when nothing was thrown.
    EXPECT_FALSE(ErrorOf([&] {
                     createWith({{QString(), QStringLiteral("Nothing"), ixPrimary}});
                 }).startsWith(QLatin1String("<no error>")));
    EXPECT_EQ(stored().size(), 2u);

    // Another program reading the table: nothing is replaced under it.
    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QStringLiteral(KW_TABLE_CHILD), {QStringLiteral("hold"), path(), QStringLiteral("0")});
    // The child's first output tells that it has the table open; creating before that could find
    // the table free.
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    EXPECT_EQ(ErrorOf([&] { createWith(WordTable::Indexes()); }), "Table is busy: " + canonical());
    // The end of its input lets the child finish. Waiting for its exit makes sure the table is
    // released before the next create.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(stored().size(), 2u);

    createWith(WordTable::Indexes());
    EXPECT_TRUE(stored().empty());
    TTableDBF t;
    t.setTableName(path());
    t.setIndexName(WordTable::ByWordDescription);
    ASSERT_NO_THROW(t.open());
    t.appendRecord({QVariant(), QStringLiteral("NEW"), QString()});
    // The counter starts again at 1. Had the old table only been emptied and its counter kept,
    // this record would be number 3.
    EXPECT_EQ(t.fieldAsString(WordTable::CounterField), QStringLiteral("1"));
}

// For each kind of file, its bytes and the list of files in the folder are taken before the open
// and compared after the table object is gone, so traces left by opening or by closing both show.
TEST_F(TableSharing, ARefusedFileIsLeftAsItWasWithNothingBesideIt)
{
    const auto foreign = [&](const char *sql) {
        QFile::remove(path());
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(path()).constData(), &db);
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        sqlite3_close(db);
    };
    const struct {
        const char *name;
        std::function<void()> make;
        bool opens; // ours, refused by its caller after opening
    } cases[] = {
        {"another program's database",
         [&] { foreign("CREATE TABLE notes (a, b); INSERT INTO notes VALUES (1, 2);"); }, false},
        {"a table of ours with other fields, no longer in WAL mode",
         [&] {
             QFile::remove(path());
             TTableDBF t;
             t.setTableName(path());
             t.fieldDefs() = {{QStringLiteral("Id"), TFieldType::ftAutoInc, 0, false},
                              {QStringLiteral("Name"), TFieldType::ftString, 12, false}};
             t.indexDefs() = {{QString(), QStringLiteral("Id"), ixPrimary}};
             t.createTable();
             t.open();
             t.appendRecord({QVariant(), QStringLiteral("x")});
             t.close();
             sqlite3 *db = nullptr;
             sqlite3_open(QFile::encodeName(path()).constData(), &db);
             // SQLite leaves WAL mode only when no other connection has the database open, so t is
             // closed first. The mode is recorded in the file header: an open that switched it
             // back would change the bytes compared below.
             sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         true},
    };
    for (const auto &c : cases) {
        // Clears what SetUp or the previous case left, side files included, so the list taken
        // after make() holds only this case's files.
        for (const QString &name : filesBeside())
            QFile::remove(dir.filePath(name));
        c.make();
        const QByteArray before = contentOf(path());
        const QStringList files = filesBeside();
        // Without this, two failed reads would compare as equal.
        ASSERT_FALSE(before.isEmpty()) << c.name;
        {
            // The scope ends before the comparison, so the destructor has run by then.
            TTableDBF t;
            t.setTableName(path());
            const QString message = ErrorOf([&] { t.open(); });
            if (c.opens)
                EXPECT_EQ(t.fieldIndex(WordTable::WordField), -1) << c.name;
            else
                EXPECT_TRUE(message.startsWith("Table file is damaged or not a table: " + canonical()))
                    << c.name << ": " << message.toStdString();
        }
        EXPECT_EQ(contentOf(path()), before) << c.name;
        EXPECT_EQ(filesBeside(), files) << c.name;
    }
}

TEST_F(TableSharing, AFolderThatCannotBeWrittenOpensReadOnly)
{
    {
        TTableDBF t;
        t.setTableName(path());
        t.open();
        t.flushBuffers();
    }
    const QByteArray before = contentOf(path());
    const QFile::Permissions was = QFile::permissions(dir.path());
    // Without write permission on the folder no side file can be created in it; the next line
    // takes it from the table file as well.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QStringList lines = run({QStringLiteral("read-only"), path(), QStringLiteral("C")}).split(u'\n');
    // Restored before the first check, because a failed ASSERT returns from the test and
    // QTemporaryDir could not empty a folder it may not write to.
    QFile::setPermissions(dir.path(), was);
    // Ends at the opening bracket: the reason that follows is left unchecked.
    const QString why = QStringLiteral("Table cannot be written: ") + canonical() + QStringLiteral(" (");
    ASSERT_EQ(lines.size(), 4) << lines.join(u'\n').toStdString();
    // The search was for C: BEE sorts before it, so the nearest word is ZED.
    EXPECT_EQ(lines.at(0), QStringLiteral("found ZED"));
    EXPECT_EQ(lines.at(1), QStringLiteral("count 2"));
    EXPECT_TRUE(lines.at(2).startsWith("append: " + why)) << lines.at(2).toStdString();
    EXPECT_TRUE(lines.at(3).startsWith("edit: " + why)) << lines.at(3).toStdString();
    EXPECT_EQ(contentOf(path()), before);
}

TEST_F(TableSharing, StartingWhileAnotherProcessAppendsLeavesEveryIndexStored)
{
    // With this file gone, PrepareWordTable is expected to go the Long way; the second call
    // further down has to find everything in place and go the Short way.
    QFile::remove(path(QStringLiteral(".xg0")));
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QStringLiteral(KW_TABLE_CHILD), {QStringLiteral("append"), path(), QStringLiteral("1")});
    ASSERT_TRUE(writer.waitForReadyRead(10000)); // appending from now on
    const QString appDir = dir.path() + u'/';
    {
        // The writer is killed only after this scope, so records keep arriving during the whole
        // preparation and while main closes.
        TTableDBF main;
        EXPECT_EQ(PrepareWordTable(main, appDir), TPrepareWay::Long);
    }
    ::kill(pid_t(writer.processId()), SIGKILL);
    ASSERT_TRUE(writer.waitForFinished(10000));

    // Counted after the writer has ended, so the number no longer moves. More than the two from
    // SetUp proves that it really appended.
    const size_t records = stored().size();
    ASSERT_GT(records, 2u);
    for (const QString &index : {WordTable::ByWord, WordTable::ByDescription, WordTable::ByWordDescription}) {
        TTableDBF t;
        t.setTableName(path());
        t.setIndexName(index);
        ASSERT_NO_THROW(t.open()) << index.toStdString();
        // An index that missed records appended while it was being built would show fewer here.
        EXPECT_EQ(size_t(t.recordCount()), records) << index.toStdString();
    }
    TTableDBF next;
    EXPECT_EQ(PrepareWordTable(next, appDir), TPrepareWay::Short);
    next.setIndexName(WordTable::ByWord);
    next.findNearest(QStringLiteral("BEE"));
    EXPECT_EQ(next.fieldAsString(WordTable::WordField), QStringLiteral("BEE"));
}

// SIGKILL gives the child no chance to clean up, so its hold on the table has to end with the
// process itself.
TEST_F(TableSharing, AKilledExclusiveHolderLeavesNoLockBehind)
{
    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QStringLiteral(KW_TABLE_CHILD), {QStringLiteral("hold"), path(), QStringLiteral("1")});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    // Once this line has been read the child holds the table, so the open below has to be refused.
    ASSERT_EQ(QString::fromUtf8(holder.readLine()).trimmed(), QStringLiteral("open"));
    TTableDBF t;
    t.setTableName(path());
    EXPECT_EQ(ErrorOf([&] { t.open(); }), "Table is busy: " + canonical());
    ::kill(pid_t(holder.processId()), SIGKILL);
    ASSERT_TRUE(holder.waitForFinished(10000));
    // The object whose open was refused is used again, now in exclusive mode, which any lock still
    // held would prevent.
    t.setExclusive(true);
    EXPECT_NO_THROW(t.open());
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_EQ(filesBeside().filter(QStringLiteral(".lck")), QStringList());
}

TEST_F(TableSharing, FlushLeavesNothingAPowerCutCouldTake)
{
    // Comes before both connections are opened, so the reader's files and the table's are all
    // tracked.
    unsynced::Install();
    {
        // Another program in the middle of reading: a checkpoint cannot pass it.
        sqlite3 *reader = nullptr;
        sqlite3_open_v2(QFile::encodeName(path()).constData(), &reader, SQLITE_OPEN_READONLY, nullptr);
        // The SELECT fixes the reader's snapshot, which lasts until COMMIT. Later changes cannot
        // be fully moved from the log into the database meanwhile, so flushBuffers has to get the
        // log itself synced.
        ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM records;", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        TTableDBF t;
        t.setTableName(path());
        t.open();
        for (int i = 0; i < 3; ++i) {
            t.appendRecord({QVariant(), QStringLiteral("W%1").arg(i), QStringLiteral("kept")});
            t.flushBuffers();
            // Asked after each append, with the table still open: a file already closed would no
            // longer be listed.
            EXPECT_EQ(unsynced::Dirty(), QStringList()) << "after append " << i;
        }
        // One flush has to cover two changes here, an edit and the deletion that follows it.
        t.first();
        t.edit();
        t.setFieldAsString(WordTable::WordField, QStringLiteral("CHANGED"));
        t.post();
        t.deleteRecord();
        t.flushBuffers();
        EXPECT_EQ(unsynced::Dirty(), QStringList()) << "after edit and delete";
        sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(reader);
    }
    unsynced::Remove();
}

} // namespace
