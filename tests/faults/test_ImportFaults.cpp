// Runs the import tool into the faults a user meets: a file system that fills up, stop requests in
// every phase of a run, lists whose second field is a number. After each run the table must pass
// the engine's integrity check, hold exactly the records the run acknowledged, and the exit status
// must be the one the help gives.
#include "support/ImportTool.h"
#include "support/SignalCaught.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <iostream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

// The table as any other reader of its file sees it.
class TableReader {
public:
    explicit TableReader(const QString &path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READONLY, nullptr);
    }
    ~TableReader() { sqlite3_close(db_); }
    TableReader(const TableReader &) = delete;
    TableReader &operator=(const TableReader &) = delete;

    QString integrity() const
    {
        const QStringList rows = query("PRAGMA integrity_check");
        return rows.join(u'\n');
    }
    // "word|clue" in the order the records were added.
    QStringList records() const
    {
        return query("SELECT coalesce(Word, '') || '|' || coalesce(Description, '') FROM records ORDER BY "
                     "Counter");
    }

private:
    QStringList query(const char *sql) const
    {
        QStringList out;
        sqlite3_stmt *q = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &q, nullptr) != SQLITE_OK)
            return {QStringLiteral("cannot read: %1").arg(QString::fromUtf8(sqlite3_errmsg(db_)))};
        while (sqlite3_step(q) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 0)));
        sqlite3_finalize(q);
        return out;
    }

    sqlite3 *db_ = nullptr;
};

// "word<N>\tclue ..." lines and the records they make.
struct List {
    QByteArray bytes;
    QStringList records;
};

List Numbered(int from, int count)
{
    List l;
    for (int i = from; i < from + count; ++i) {
        l.bytes +=
            "word" + QByteArray::number(i) + "\tclue number " + QByteArray::number(i) + " for a test\n";
        l.records << QStringLiteral("word%1|clue number %1 for a test").arg(i);
    }
    return l;
}

// A small tmpfs of its own. Mounting needs the right to mount (root outside a locked-down
// container); where that is missing, the tests that need one are skipped.
class SmallFileSystem {
public:
    explicit SmallFileSystem(qint64 bytes)
    {
        static const bool ownNamespace = [] {
            // Mounts made in a namespace of this process vanish with it, even when it crashes.
            return ::unshare(CLONE_NEWNS) == 0 &&
                   ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        }();
        (void)ownNamespace;
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, options.constData()) ==
            0)
            mounted_ = true;
        else
            reason_ = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallFileSystem()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool mounted() const { return mounted_; }
    QString reason() const { return reason_; }
    QString path(const QString &name) const { return dir_.filePath(name); }

    // Fills the file system until about free bytes are left.
    void leaveFree(qint64 free) const
    {
        struct statvfs st {};
        ASSERT_EQ(::statvfs(QFile::encodeName(dir_.path()).constData(), &st), 0);
        const qint64 available = qint64(st.f_bavail) * qint64(st.f_frsize);
        ASSERT_GT(available, free);
        WriteFile(path(QStringLiteral("filler")), QByteArray(available - free, 'x'));
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString reason_;
};

#define REQUIRE_MOUNT(fs)                                                                                    \
    if (!(fs).mounted())                                                                                     \
    GTEST_SKIP() << "cannot mount a small file system here: " << (fs).reason().toStdString()

} // namespace

// An append meets a full disk at every point of its run: before its commit, inside it, or at the
// checkpoint after it. Whatever the run says is what the table holds.
TEST(ImportFaults, AFullDiskNeverMakesTheRunLieAboutTheRecords)
{
    const List first{"oak\ttree\n", {QStringLiteral("oak|tree")}};
    const List piece = Numbered(0, 3000);
    bool failedWhole = false, addedUncheckpointed = false, addedClean = false;
    for (qint64 free = 40 * 1024; free <= 1000 * 1024; free += 40 * 1024) {
        SmallFileSystem fs(2 * 1024 * 1024);
        REQUIRE_MOUNT(fs);
        const QString table = fs.path(QStringLiteral("kwirdel.db"));
        const QString firstList = fs.path(QStringLiteral("first.txt"));
        const QString pieceList = fs.path(QStringLiteral("piece.txt"));
        WriteFile(firstList, first.bytes);
        WriteFile(pieceList, piece.bytes);
        ASSERT_EQ(Exec({QStringLiteral("-q"), table, firstList}).exitCode, 0);
        fs.leaveFree(free);

        const Outcome r = Exec({table, pieceList});
        const TableReader reader(table);
        EXPECT_EQ(reader.integrity(), QStringLiteral("ok")) << free;
        const QStringList records = reader.records();
        if (r.exitCode == 0) {
            EXPECT_EQ(records, first.records + piece.records) << free;
            EXPECT_TRUE(r.out.contains(QStringLiteral("Added 3000 records"))) << r.out.toStdString();
            if (r.err.contains(QLatin1String("could not be checkpointed"))) {
                addedUncheckpointed = true;
                EXPECT_TRUE(r.err.contains(QLatin1String("added 3000 records"))) << r.err.toStdString();
            } else {
                addedClean = true;
            }
        } else {
            // The help: 1 failed, nothing changed.
            EXPECT_EQ(r.exitCode, 1) << free << r.err.toStdString();
            EXPECT_EQ(records, first.records) << free << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(QLatin1String("full"))) << r.err.toStdString();
            failedWhole = true;
        }
    }
    // The sweep reached each kind of outcome.
    EXPECT_TRUE(failedWhole);
    EXPECT_TRUE(addedUncheckpointed);
    EXPECT_TRUE(addedClean);
}

// The same without a file system of its own: a limit on the size of the files the run may write
// lets the commit land in the log but stops the checkpoint from growing the data file.
TEST(ImportFaults, ACheckpointThatFailsAfterTheCommitReportsTheRecordsAdded)
{
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("kwirdel.db"));
    const List base = Numbered(0, 30000);
    const List piece = Numbered(30000, 2000);
    WriteFile(dir.filePath(QStringLiteral("base.txt")), base.bytes);
    WriteFile(dir.filePath(QStringLiteral("piece.txt")), piece.bytes);
    ASSERT_EQ(Exec({QStringLiteral("-q"), table, dir.filePath(QStringLiteral("base.txt"))}).exitCode, 0);
    // Room for the log of the piece, not for the data file to take it in.
    const rlim_t limit = rlim_t(QFileInfo(table).size() + 16 * 1024);

    QProcess p;
    p.setChildProcessModifier([limit] {
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead
        const rlimit size{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &size);
    });
    p.start(QStringLiteral(KWIRDEL_IMPORT_EXE), {table, dir.filePath(QStringLiteral("piece.txt"))});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("added 2000 records; the table could not be checkpointed")))
        << err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QLatin1String("Added 2000 records")));
    {
        const TableReader reader(table);
        EXPECT_EQ(reader.integrity(), QStringLiteral("ok"));
        EXPECT_TRUE(reader.records() == base.records + piece.records);
    }
    // Without the limit the next run takes them in and adds its own once.
    const List more = Numbered(40000, 10);
    WriteFile(dir.filePath(QStringLiteral("more.txt")), more.bytes);
    const Outcome next = Exec({table, dir.filePath(QStringLiteral("more.txt"))});
    EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
    EXPECT_FALSE(next.err.contains(QLatin1String("checkpointed"))) << next.err.toStdString();
    const TableReader reader(table);
    EXPECT_EQ(reader.integrity(), QStringLiteral("ok"));
    EXPECT_TRUE(reader.records() == base.records + piece.records + more.records);
}

// A new table built on a full disk appears whole or not at all.
TEST(ImportFaults, ANewTableOnAFullDiskAppearsWholeOrNotAtAll)
{
    const List piece = Numbered(0, 3000);
    bool made = false, refused = false;
    for (qint64 free = 40 * 1024; free <= 1000 * 1024; free += 80 * 1024) {
        SmallFileSystem fs(2 * 1024 * 1024);
        REQUIRE_MOUNT(fs);
        const QString table = fs.path(QStringLiteral("kwirdel.db"));
        const QString list = fs.path(QStringLiteral("piece.txt"));
        WriteFile(list, piece.bytes);
        fs.leaveFree(free);
        const Outcome r = Exec({table, list});
        if (r.exitCode == 0) {
            made = true;
            const TableReader reader(table);
            EXPECT_EQ(reader.integrity(), QStringLiteral("ok")) << free;
            EXPECT_EQ(reader.records(), piece.records) << free;
        } else {
            refused = true;
            EXPECT_EQ(r.exitCode, 1) << free << r.err.toStdString();
            EXPECT_FALSE(QFileInfo::exists(table)) << free;
            EXPECT_EQ(
                QDir(fs.path(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                (QStringList{QStringLiteral("filler"), QStringLiteral("piece.txt")}))
                << free;
        }
    }
    EXPECT_TRUE(made);
    EXPECT_TRUE(refused);
}

// An export that runs out of room says why, whether it goes to a file or to the standard output,
// and leaves no partial file.
TEST(ImportFaults, AnExportOnAFullDiskNamesTheReason)
{
    QTemporaryDir home;
    const QString table = home.filePath(QStringLiteral("kwirdel.db"));
    const QString list = home.filePath(QStringLiteral("piece.txt"));
    WriteFile(list, Numbered(0, 20000).bytes);
    ASSERT_EQ(Exec({QStringLiteral("-q"), table, list}).exitCode, 0);
    SmallFileSystem fs(256 * 1024);
    REQUIRE_MOUNT(fs);
    const QString out = fs.path(QStringLiteral("out.txt"));
    const Outcome named = Exec({QStringLiteral("--export"), table, out});
    EXPECT_EQ(named.exitCode, 1);
    EXPECT_TRUE(named.err.contains(QLatin1String("No space left on device"))) << named.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));

    QProcess p;
    p.setStandardOutputFile(fs.path(QStringLiteral("out2.txt")));
    p.start(QStringLiteral(KWIRDEL_IMPORT_EXE), {QStringLiteral("--export"), table});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QLatin1String("No space left on device"))) << err.toStdString();
}

// However small the export, a write that fails fails the run: to a device that is always full
// and to a full file system, named as the output or given as the standard output.
TEST(ImportFaults, AnExportThatCannotBeWrittenSaysSoHoweverSmall)
{
    QTemporaryDir home;
    SmallFileSystem fs(256 * 1024);
    if (fs.mounted())
        fs.leaveFree(0);
    QStringList targets{QStringLiteral("/dev/full")};
    if (fs.mounted())
        targets << fs.path(QStringLiteral("out.txt"));
    else
        std::cout << "only /dev/full: cannot mount a small file system here: " << fs.reason().toStdString()
                  << "\n";
    for (const int count : {1, 3, 300}) {
        const QString table = home.filePath(QStringLiteral("t%1.db").arg(count));
        const QString list = home.filePath(QStringLiteral("t%1.txt").arg(count));
        WriteFile(list, Numbered(0, count).bytes);
        ASSERT_EQ(Exec({QStringLiteral("-q"), table, list}).exitCode, 0);
        for (const QString &target : targets) {
            for (const bool asStandardOutput : {false, true}) {
                const std::string what = std::to_string(count) + " records to " + target.toStdString() +
                                         (asStandardOutput ? " as the standard output" : " named");
                QProcess p;
                if (asStandardOutput) {
                    p.setStandardOutputFile(target);
                    p.start(QStringLiteral(KWIRDEL_IMPORT_EXE), {QStringLiteral("--export"), table});
                } else {
                    p.start(QStringLiteral(KWIRDEL_IMPORT_EXE), {QStringLiteral("--export"), table, target});
                }
                ASSERT_TRUE(p.waitForFinished(120000)) << what;
                const QString err = QString::fromUtf8(p.readAllStandardError());
                EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << what;
                EXPECT_EQ(p.exitCode(), 1) << what << ": " << err.toStdString();
                EXPECT_EQ(
                    err, QStringLiteral("kwirdel-import: Cannot write the export: No space left on device\n"))
                    << what;
                EXPECT_FALSE(QString::fromUtf8(p.readAllStandardOutput()).contains(QLatin1String("Wrote")))
                    << what;
                if (target != QLatin1String("/dev/full")) {
                    // Nothing of a named output is left, not even an empty file or a temporary one.
                    const QStringList left =
                        QDir(fs.path(QString()))
                            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
                    EXPECT_EQ(left, asStandardOutput
                                        ? (QStringList{QStringLiteral("filler"), QStringLiteral("out.txt")})
                                        : QStringList{QStringLiteral("filler")})
                        << what;
                    QFile::remove(target);
                }
            }
        }
    }
    // /dev/full is still the device it was.
    struct stat st {};
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

namespace {

// Where a run stands, as another process can tell from the outside.
enum class Phase { Reading, Building, Committing, Committed };

const char *Name(Phase phase)
{
    switch (phase) {
    case Phase::Reading:
        return "reading";
    case Phase::Building:
        return "building a new table";
    case Phase::Committing:
        return "inside an append's commit";
    case Phase::Committed:
        return "after an append's commit";
    }
    return "";
}

// The highest record number committed, or -1.
qint64 TopCommitted(sqlite3 *db)
{
    sqlite3_stmt *q = nullptr;
    qint64 top = -1;
    if (sqlite3_prepare_v2(db, "SELECT max(rowid) FROM records", -1, &q, nullptr) == SQLITE_OK &&
        sqlite3_step(q) == SQLITE_ROW)
        top = sqlite3_column_int64(q, 0);
    sqlite3_finalize(q);
    return top;
}

// Waits up to a minute for the run to reach the phase; false when it ended first.
bool Reached(QProcess &p, Phase phase, const QString &folder, const QString &table, qint64 before)
{
    sqlite3 *db = nullptr;
    if (phase == Phase::Committed)
        sqlite3_open_v2(QFile::encodeName(table).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    bool reached = false;
    for (int i = 0; i < 60000 && !reached && p.state() == QProcess::Running; ++i) {
        switch (phase) {
        case Phase::Reading:
            reached = i >= 150 && CatchesSignal(p.processId(), SIGINT);
            break;
        case Phase::Building:
            reached = !QDir(folder)
                           .entryList({QStringLiteral(".kwirdel-import-*")}, QDir::Dirs | QDir::Hidden)
                           .isEmpty();
            break;
        case Phase::Committing:
            // Records the commit has not finished spill into the log once the cache is full.
            reached = QFileInfo(table + QStringLiteral("-wal")).size() > 512 * 1024;
            break;
        case Phase::Committed:
            // The engine still sorts and stores its orders after the commit.
            reached = TopCommitted(db) > before;
            break;
        }
        if (!reached)
            p.waitForFinished(1);
    }
    if (db)
        sqlite3_close(db);
    return reached && p.state() == QProcess::Running;
}

} // namespace

// SIGINT, SIGTERM and SIGHUP in every phase of a run end it as the help says: 130 and nothing
// added before the records are in, 0 and every record once they are.
TEST(ImportFaults, AStopRequestInEveryPhaseEndsAsTheHelpSays)
{
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("kwirdel.db"));
    const List first{"oak\ttree\n", {QStringLiteral("oak|tree")}};
    WriteFile(dir.filePath(QStringLiteral("first.txt")), first.bytes);
    // Long enough for each phase to be caught: the commit of this many records spills into the log.
    const List big = Numbered(0, 100000);
    WriteFile(dir.filePath(QStringLiteral("big.txt")), big.bytes);
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    for (const Phase phase : {Phase::Reading, Phase::Building, Phase::Committing, Phase::Committed}) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            const std::string what = std::string(Name(phase)) + ", signal " + std::to_string(signal);
            for (const QString &f : QDir(dir.path()).entryList({QStringLiteral("kwirdel.*")}, QDir::Files))
                QFile::remove(dir.filePath(f));
            const bool append = phase == Phase::Committing || phase == Phase::Committed;
            QStringList before;
            if (append) {
                ASSERT_EQ(
                    Exec({QStringLiteral("-q"), table, dir.filePath(QStringLiteral("first.txt"))}).exitCode,
                    0);
                before = first.records;
            }
            QProcess p;
            p.start(QStringLiteral(KWIRDEL_IMPORT_EXE),
                    {table, phase == Phase::Reading ? fifo : dir.filePath(QStringLiteral("big.txt"))});
            ASSERT_TRUE(p.waitForStarted());
            ASSERT_TRUE(Reached(p, phase, dir.path(), table, before.size()))
                << what << ": the import ended before it could be stopped";
            ::kill(pid_t(p.processId()), signal);
            ASSERT_TRUE(p.waitForFinished(120000)) << what;
            const QString err = QString::fromUtf8(p.readAllStandardError());
            const QString out = QString::fromUtf8(p.readAllStandardOutput());
            ASSERT_EQ(p.exitStatus(), QProcess::NormalExit) << what << ": ended by the signal";
            if (phase == Phase::Committed) {
                EXPECT_EQ(p.exitCode(), 0) << what << err.toStdString();
                EXPECT_TRUE(out.contains(QLatin1String("Added 100000 records"))) << what;
            } else {
                EXPECT_EQ(p.exitCode(), 130) << what << err.toStdString();
                EXPECT_TRUE(err.contains(QLatin1String("interrupted; nothing was added."))) << what;
                EXPECT_FALSE(out.contains(QLatin1String("Added"))) << what;
            }
            if (!append) {
                EXPECT_FALSE(QFileInfo::exists(table)) << what;
                const QStringList work =
                    QDir(dir.path())
                        .entryList({QStringLiteral(".kwirdel-import-*")}, QDir::Dirs | QDir::Hidden);
                EXPECT_EQ(work, QStringList()) << what;
                // Gone before the next run, which must be seen making its own.
                for (const QString &w : work)
                    QDir(dir.filePath(w)).removeRecursively();
                continue;
            }
            const TableReader reader(table);
            EXPECT_EQ(reader.integrity(), QStringLiteral("ok")) << what;
            const QStringList records = reader.records();
            const QStringList expected = phase == Phase::Committed ? before + big.records : before;
            EXPECT_EQ(records.size(), expected.size()) << what;
            EXPECT_TRUE(records == expected) << what;
        }
    }
}

// Lists whose second field is a whole number: read as the user said, or as the only reading
// their shape allows; a guess never drops the numbers.
TEST(ImportFaults, ListsWithNumbersAsSecondFieldKeepEveryText)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QStringList options;
        int exitCode;
        QStringList records;
        bool note; // the tool tells how to read the numbers as scores
    } cases[] = {
        {"years",
         "HASTINGS;1066\nAGINCOURT;1415\nBOSWORTH;1485\nWATERLOO;1815\nTRAFALGAR;1805\n",
         {},
         0,
         {"HASTINGS|1066", "AGINCOURT|1415", "BOSWORTH|1485", "WATERLOO|1815", "TRAFALGAR|1805"},
         true},
        {"numbers as words",
         "ONE;1\nTWO;2\nTHREE;3\nFOUR;4\nFIVE;5\nSIX;6\nSEVEN;7\nEIGHT;8\nNINE;9\nTEN;10\nELEVEN;11\nTWELVE;"
         "12\n",
         {},
         0,
         {"ONE|1", "TWO|2", "THREE|3", "FOUR|4", "FIVE|5", "SIX|6", "SEVEN|7", "EIGHT|8", "NINE|9", "TEN|10",
          "ELEVEN|11", "TWELVE|12"},
         true},
        {"tab separated years",
         "HASTINGS\t1066\nAGINCOURT\t1415\n",
         {},
         0,
         {"HASTINGS|1066", "AGINCOURT|1415"},
         true},
        {"said not scored",
         "HASTINGS;1066\nAGINCOURT;1415\n",
         {"--not-scored"},
         0,
         {"HASTINGS|1066", "AGINCOURT|1415"},
         false},
        {"said scored", "AARDVARK;50\nABACUS;30\n", {"--scored"}, 0, {"AARDVARK|", "ABACUS|"}, false},
        {"a third field after the number",
         "AARDVARK;50;an animal\nABACUS;30\n",
         {},
         0,
         {"AARDVARK|an animal", "ABACUS|"},
         false},
        {"a header naming the score",
         "word;score\nAARDVARK;50\nABACUS;30\n",
         {},
         0,
         {"AARDVARK|", "ABACUS|"},
         false},
        {"a minimum score asked for",
         "AARDVARK;50\nABACUS;30\n",
         {"--min-score", "40"},
         0,
         {"AARDVARK|"},
         false},
        {"not scored yet three fields", "AARDVARK;50;an animal\n", {"--not-scored"}, 1, {}, false},
        {"both told", "OAK;1\n", {"--scored", "--not-scored"}, 64, {}, false},
        {"no scores but a minimum", "OAK;1\n", {"--not-scored", "--min-score=1"}, 64, {}, false},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto &c : cases) {
        const QString table = dir.filePath(QStringLiteral("t%1.db").arg(++n));
        const QString list = dir.filePath(QStringLiteral("l%1.txt").arg(n));
        WriteFile(list, c.bytes);
        const Outcome r = Exec(c.options + QStringList{table, list});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.err.toStdString();
        if (c.exitCode != 0) {
            EXPECT_FALSE(QFileInfo::exists(table)) << c.name;
            continue;
        }
        EXPECT_EQ(r.err.contains(QLatin1String("--scored")), c.note) << c.name << ": " << r.err.toStdString();
        const TableReader reader(table);
        EXPECT_EQ(reader.integrity(), QStringLiteral("ok")) << c.name;
        EXPECT_EQ(reader.records(), c.records) << c.name;
    }
}

// What an export writes, an import reads back as the same records: numbers as clues, a first
// record that reads like a header line, quotes, tabs.
TEST(ImportFaults, AnExportReimportsToTheSameRecords)
{
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("a.db"));
    const QString list = dir.filePath(QStringLiteral("list.txt"));
    WriteFile(list, "\"word\";\"clue\"\nHASTINGS;1066\nAGINCOURT;1415\nONE;1\nELM;\"say \"\"hi\"\"\"\n"
                    "TAB;\"a\tb\"\nSCORE;score\n");
    // The first line is a header: "--not-scored" is not needed, the numbers are clues either way.
    ASSERT_EQ(Exec({table, list}).exitCode, 0);
    // Made as a user of the program could: the first record reads like a header line.
    const QString odd = dir.filePath(QStringLiteral("odd.txt"));
    WriteFile(odd, "word\tclue\nword\tclue\nWORD\t12\n");
    const QString oddTable = dir.filePath(QStringLiteral("odd.db"));
    ASSERT_EQ(Exec({oddTable, odd}).exitCode, 0);
    ASSERT_EQ(TableReader(oddTable).records(), (QStringList{"word|clue", "WORD|12"}));
    const QString years = dir.filePath(QStringLiteral("years.txt"));
    WriteFile(years, "HASTINGS;1066\nAGINCOURT;1415\nONE;1\n");
    const QString yearsTable = dir.filePath(QStringLiteral("years.db"));
    ASSERT_EQ(Exec({QStringLiteral("--not-scored"), yearsTable, years}).exitCode, 0);

    for (const QString &source : {table, oddTable, yearsTable}) {
        const QStringList original = TableReader(source).records();
        ASSERT_FALSE(original.isEmpty());
        const QString text = source + QStringLiteral(".txt");
        ASSERT_EQ(Exec({QStringLiteral("--export"), source, text}).exitCode, 0);
        const QString copy = source + QStringLiteral("-copy.db");
        const Outcome r = Exec({copy, text});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const TableReader reader(copy);
        EXPECT_EQ(reader.integrity(), QStringLiteral("ok"));
        EXPECT_EQ(reader.records(), original) << source.toStdString();
    }
}
