/*
 * Runs the import command from its arguments to its end and checks the exit code, the two output
 * texts and the table left on disk. Plain runs go through Exec, while tests that signal a running
 * import, look into it or change its user start the executable with QProcess. Those first wait for
 * a sign of how far the run has come, such as its working folder, the size of the log, a committed
 * record or a signal handler, and then act. RunIn calls the command inside this process instead,
 * for arguments that are raw bytes. Tests share nothing but the fixture's helpers, as each has a
 * temporary folder of its own.
 */
#include "KwirdelVersion.h"
#include "store/TTableDBF.h"
#include "support/ImportTool.h"
#include "support/SignalCaught.h"
#include "tools/import/HeapPages.h"
#include "tools/import/ImportCommand.h"
#include "tools/import/WordImport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// GoogleTest makes a new object of this class for each test, so each one starts with an empty
// folder and without a table. The table's path is only a name until a run makes the file.
class ImportCommand : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString table() const { return dir.filePath(QStringLiteral("kwirdel.db")); }
    // Waits up to 30 s for the running import to start building a new table in its working
    // folder; false when it ended first.
    bool BuildingAside(const QProcess &p) const
    {
        for (int i = 0; i < 3000 && p.state() == QProcess::Running; ++i) {
            // The working folder's name starts with a dot, so it is listed only with QDir::Hidden.
            if (!QDir(dir.path())
                     .entryList({QStringLiteral(".kwirdel-import-*")}, QDir::Dirs | QDir::Hidden)
                     .isEmpty())
                return true;
            QThread::msleep(10);
        }
        return false;
    }

    // Returns the path so that a call can stand inside a list of arguments. A file of the same
    // name is replaced, and the file is closed on return, before a run reads it. The check is an
    // EXPECT because an ASSERT cannot be used in a function that returns a value.
    QString Write(const QString &name, const QByteArray &bytes) const
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Goes through the table layer and not through the command, so the count does not rest on the
    // code under test reporting its own work.
    static int Count(const QString &path)
    {
        TTableDBF t;
        t.setTableName(path);
        t.open();
        return t.recordCount();
    }

    // A list long enough that a run can be stopped part way.
    QString LongList(int lines) const
    {
        // Every line differs by its number, as in "word7" and "clue number 7", so no record is
        // left out as a repeat within the list. The name is fixed: a second call in the same test
        // replaces the first list.
        QByteArray bytes;
        for (int i = 0; i < lines; ++i)
            bytes += "word" + QByteArray::number(i) + "\tclue number " + QByteArray::number(i) + "\n";
        return Write(QStringLiteral("long.txt"), bytes);
    }
};

} // namespace

TEST_F(ImportCommand, HelpDescribesTheUsage)
{
    const Outcome r = Exec({QStringLiteral("--help")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains(QLatin1String("Usage: kwirdel-import")));
    EXPECT_TRUE(r.out.contains(QLatin1String("--skip-bad")));
    // Help ends the run before any table is made.
    EXPECT_FALSE(QFileInfo::exists(table()));
}

TEST_F(ImportCommand, BadLinesFailTheRunUnlessTheyAreToBeSkipped)
{
    // Three lines with three fates: the first is good, the second has no word and is bad, and the
    // third has a word of 45 letters, which is cut to 40 and not counted as bad.
    const QString list =
        Write(QStringLiteral("list.txt"), "oak;A tree\n;no word\n" + QByteArray(45, 'w') + ";long\n");
    const Outcome failed = Exec({table(), list});
    EXPECT_EQ(failed.exitCode, 1) << failed.err.toStdString();
    EXPECT_TRUE(failed.err.contains(list + QStringLiteral(":2: "))) << failed.err.toStdString();
    EXPECT_TRUE(failed.err.contains(QLatin1String("nothing was added"))) << failed.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(table()));
    // The failure is tried again on a table that exists, since appending and making a new table
    // could fail in different ways. The one record here must be the only one afterwards.
    ASSERT_EQ(Exec({table(), Write(QStringLiteral("one.txt"), "ash\tfirst\n")}).exitCode, 0);
    EXPECT_EQ(Exec({table(), list}).exitCode, 1);
    EXPECT_EQ(Count(table()), 1) << "a failed append adds nothing";

    // The same list now adds two records, the good line and the cut word, which makes 3 with the
    // one already there. The bad line is still reported by its place, although the run succeeds.
    const Outcome r = Exec({QStringLiteral("--skip-bad"), table(), list});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(list + QStringLiteral(":2: "))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String("line skipped"))) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("Added 2 records"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("Skipped 1 bad line.")));
    EXPECT_TRUE(r.out.contains(QLatin1String("Cut 1 word to 40")));
    EXPECT_EQ(Count(table()), 3);

    // The text is matched with its line break and indentation, so a new layout of the help needs a
    // change here too.
    const Outcome help = Exec({QStringLiteral("--help")});
    EXPECT_TRUE(help.out.contains(
        QLatin1String("without it, a bad\n                         line fails the run and nothing is added")))
        << help.out.toStdString();
}

TEST_F(ImportCommand, FailuresChangeNothing)
{
    const QString list = Write(QStringLiteral("list.txt"), "oak\tA tree\n");
    // Wrong usage ends with 64 and a run that could not be carried out with 1. The names matter as
    // well: those that begin with "folder" are also checked for the message about a folder.
    struct Case {
        const char *name;
        QStringList args;
        int exitCode;
    } cases[] = {
        {"missing input", {table(), dir.filePath(QStringLiteral("none.txt"))}, 1},
        {"no input", {table()}, 64},
        {"unknown option", {QStringLiteral("--frobnicate"), table(), list}, 64},
        {"bad separator", {QStringLiteral("--separator"), QStringLiteral("pipe"), table(), list}, 64},
        {"export without a table", {QStringLiteral("--export")}, 64},
        {"export with two outputs", {QStringLiteral("--export"), table(), list, list}, 64},
        {"folder as the table", {dir.path(), list}, 1},
        {"folder as the table, export", {QStringLiteral("--export"), dir.path()}, 1},
    };
    for (const auto &c : cases) {
        const Outcome r = Exec(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name;
        EXPECT_TRUE(r.err.startsWith(QLatin1String("kwirdel-import: "))) << c.name;
        if (QByteArray(c.name).startsWith("folder")) {
            EXPECT_TRUE(r.err.contains(QLatin1String("is a folder"))) << r.err.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(table())) << c.name;
    }
    // From here on the table exists with one record, which --create must refuse to touch.
    ASSERT_EQ(Exec({table(), list}).exitCode, 0);
    const Outcome create = Exec({QStringLiteral("--create"), table(), list});
    EXPECT_EQ(create.exitCode, 1);
    EXPECT_TRUE(create.err.contains(QLatin1String("exists already"))) << create.err.toStdString();
    // The table is refused before any input is looked at.
    const Outcome early =
        Exec({QStringLiteral("--create"), table(), dir.filePath(QStringLiteral("none.txt"))});
    EXPECT_EQ(early.exitCode, 1);
    EXPECT_TRUE(early.err.contains(QLatin1String("exists already"))) << early.err.toStdString();
    // Neither refused run added to the record or took it away.
    EXPECT_EQ(Count(table()), 1);
}

TEST_F(ImportCommand, ExportWritesTextTheImportReadsBack)
{
    // The csv quotes a comma and doubled quotes, and its last line has a word without a clue. The
    // export writes tabs, so the comma and the inner quotes need no quoting there, and "ash" keeps
    // its tab before an empty clue.
    const QString list =
        Write(QStringLiteral("list.csv"), "oak,\"A tree, tall\"\nelm,\"say \"\"hi\"\"\"\nash\n");
    ASSERT_EQ(Exec({table(), list}).exitCode, 0);
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    const Outcome r = Exec({QStringLiteral("--export"), table(), out});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("oak\tA tree, tall\nelm\tsay \"hi\"\nash\t\n"));
    // Without an output the same text goes to standard output.
    const Outcome toStdout = Exec({QStringLiteral("--export"), table()});
    EXPECT_EQ(toStdout.out, QStringLiteral("oak\tA tree, tall\nelm\tsay \"hi\"\nash\t\n"));
}

TEST_F(ImportCommand, AKilledImportOfANewTableLeavesNoTable)
{
    // The list is long so that building the table takes long enough to be caught in the middle.
    const QString list = LongList(50000);
    QProcess p;
    p.start(QStringLiteral(KWIRDEL_IMPORT_EXE), {table(), list});
    ASSERT_TRUE(p.waitForStarted());
    // Killed while the table is being built aside.
    ASSERT_TRUE(BuildingAside(p)) << "the import ended before it could be stopped";
    // At once: an optimized build makes these records in a fraction of a second.
    p.kill();
    p.waitForFinished();
    // A crash exit shows that the kill ended the run. Had the import finished first, the checks
    // below would say nothing about a killed one.
    ASSERT_EQ(p.exitStatus(), QProcess::CrashExit) << "the import ended before it was killed";
    // A killed process cannot tidy up, so the table's own name must stay unused until the new
    // table is complete.
    EXPECT_FALSE(QFileInfo::exists(table()));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("kwirdel.xg0"))));
}

TEST_F(ImportCommand, AnAppendStoppedInsideItsCommitAddsNothing)
{
    const QString small = Write(QStringLiteral("small.txt"), "oak\tA tree\nelm\tAnother\n");
    ASSERT_EQ(Exec({table(), small}).exitCode, 0);
    const QString list = LongList(200000);
    // SQLite keeps its write-ahead log beside the database under this name.
    const QString log = table() + QStringLiteral("-wal");
    // The first round kills the run, which gives it no chance to react. The second asks it to
    // stop, which it can answer. The second round relies on the first leaving the table at its 2
    // records.
    for (const bool kill : {true, false}) {
        QProcess p;
        p.start(QStringLiteral(KWIRDEL_IMPORT_EXE), {table(), list});
        ASSERT_TRUE(p.waitForStarted());
        // Records the commit has not finished spill into the log once the cache is full; a log
        // this large means the commit is under way.
        bool writing = false;
        for (int i = 0; i < 60000 && !writing && p.state() == QProcess::Running; ++i) {
            // A log that does not exist yet has size 0, so the loop goes on waiting. The file
            // information is made anew each time, as a kept one could go on giving an old size.
            writing = QFileInfo(log).size() > 512 * 1024;
            if (!writing)
                QThread::msleep(1);
        }
        // If the log never grew this large, stopping the run would test something other than a
        // commit.
        ASSERT_TRUE(writing) << "the import ended before it could be stopped";
        if (kill)
            p.kill();
        else
            p.terminate();
        ASSERT_TRUE(p.waitForFinished(60000));
        if (kill) {
            EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        } else {
            // A stop request ends the run with the status the help gives.
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            // terminate() sends SIGTERM, and the code is 130 for it just as it is for SIGINT in
            // the other tests.
            EXPECT_EQ(p.exitCode(), 130);
            EXPECT_TRUE(p.readAllStandardError().contains("interrupted; nothing was added."));
        }
        // Opening the table makes SQLite go through the log that was left, where records without a
        // finished commit do not count.
        EXPECT_EQ(Count(table()), 2) << "kill " << kill;
    }
    // The table is fit for the next import.
    EXPECT_EQ(Exec({table(), Write(QStringLiteral("more.txt"), "ash\tA third\nyew\tA fourth\n")}).exitCode,
              0);
    // The 2 records from the start and the 2 new ones: nothing of the stopped runs comes back with
    // a later commit.
    EXPECT_EQ(Count(table()), 4);
}

TEST_F(ImportCommand, AnyNameOfTheTableAppendsAndNothingElseIsReplaced)
{
    const QString words = dir.filePath(QStringLiteral("Words.db"));
    const QString two = Write(QStringLiteral("two.txt"), "oak\tA tree\nelm\tAnother\n");
    const QString more = Write(QStringLiteral("more.txt"), "ash\tA third\n");
    ASSERT_EQ(Exec({words, two}).exitCode, 0);
    // The table layer always uses "<base>.db": these all name the same table.
    int expected = 2;
    // Each name adds the same record to the one table, so the count goes to 3, 4 and 5. That needs
    // --keep-duplicates, without which the second and third runs would leave the record out.
    for (const QString &name :
         {dir.filePath(QStringLiteral("Words.DB")), dir.filePath(QStringLiteral("Words")),
          dir.filePath(QStringLiteral("Words.Db"))}) {
        const Outcome r = Exec({QStringLiteral("--keep-duplicates"), name, more});
        EXPECT_EQ(r.exitCode, 0) << name.toStdString() << r.err.toStdString();
        EXPECT_EQ(Count(words), ++expected) << name.toStdString();
        // --create must also see the table under each of these names. If it took one of them for a
        // free name, it would build a new table over the records.
        const Outcome create = Exec({QStringLiteral("--create"), name, more});
        EXPECT_EQ(create.exitCode, 1) << name.toStdString();
        EXPECT_TRUE(create.err.contains(QLatin1String("exists already"))) << create.err.toStdString();
        EXPECT_EQ(Count(words), expected) << name.toStdString();
    }

    // Files of the table's name that are no table are never replaced by a new one.
    const QByteArray notes = "my notes, not a table\n";
    // Each case puts one file of notes where the typed name would lead. The side files count too:
    // "lone.px", "lone.xg0" and "lone.db-wal" each stop a table called "lone". "Memo.DB" and
    // "memo" are files under the very name typed, though the table itself would be called
    // "Memo.db" or "memo.db".
    struct Case {
        const char *typed;
        const char *file;
    } cases[] = {{"notes", "notes.db"},   {"notes.DB", "notes.db"}, {"lone", "lone.px"},
                 {"lone.db", "lone.xg0"}, {"lone", "lone.db-wal"},  {"Memo.DB", "Memo.DB"},
                 {"memo", "memo"}};
    for (const auto &c : cases) {
        const QString file = Write(QLatin1String(c.file), notes);
        const Outcome r = Exec({dir.filePath(QLatin1String(c.typed)), more});
        EXPECT_EQ(r.exitCode, 1) << c.typed << " " << c.file;
        // The message names the file that stands in the way, which may differ from the name typed.
        EXPECT_TRUE(r.err.contains(QLatin1String(c.file))) << r.err.toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), notes) << c.file;
        f.close();
        // The listing would also show a table or a side file made before the refusal, not just
        // damage to the notes.
        const QStringList left =
            QDir(dir.path())
                .entryList({QStringLiteral("notes*"), QStringLiteral("lone*"), QStringLiteral("[Mm]emo*")},
                           QDir::Files | QDir::Hidden);
        EXPECT_EQ(left, QStringList{QLatin1String(c.file)}) << c.typed;
        // Several cases share a base name, so a file left here would stand in the way of the next
        // case and break its listing.
        QFile::remove(file);
    }
}

TEST_F(ImportCommand, TheTableIsNeitherItsOwnInputNorTheExportsOutput)
{
    const QString ex = dir.filePath(QStringLiteral("ex.db"));
    ASSERT_EQ(Exec({ex, Write(QStringLiteral("three.txt"), "oak\ta\nelm\tb\nash\tc\n")}).exitCode, 0);
    QFile f(ex);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole file is kept for comparison, since a count alone would miss a change that leaves
    // the number of records the same.
    const QByteArray before = f.readAll();
    f.close();
    // The names cover another spelling of the suffix, the side files and a roundabout path. The
    // command must refuse a name that belongs to the table whether or not such a file exists at
    // that moment.
    for (const char *name : {"ex.db", "ex.DB", "ex.px", "ex.xg0", "ex.db-wal", "./ex.db"}) {
        const QString output = dir.path() + u'/' + QLatin1String(name);
        const Outcome r = Exec({QStringLiteral("--export"), ex, output});
        EXPECT_EQ(r.exitCode, 1) << name;
        EXPECT_TRUE(r.err.contains(QLatin1String("the table or one of its files"))) << r.err.toStdString();
        // The same name is then tried as an input, where the table would be read as a word list
        // while being written.
        const Outcome in = Exec({ex, output});
        EXPECT_EQ(in.exitCode, 1) << name;
        EXPECT_TRUE(in.err.contains(QLatin1String("the table or one of its files"))) << in.err.toStdString();
        EXPECT_EQ(Count(ex), 3) << name;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // Through a link to the table too.
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    // The link has an innocent name, so comparing names is not enough: the command has to see
    // which file it leads to.
    ASSERT_TRUE(QFile::link(ex, link));
    EXPECT_EQ(Exec({QStringLiteral("--export"), ex, link}).exitCode, 1);
    EXPECT_EQ(Exec({ex, link}).exitCode, 1);
    EXPECT_EQ(Count(ex), 3);
}

TEST_F(ImportCommand, AWorkingFolderLeftByAKilledRunGoesWithTheNextRun)
{
    const QString list = LongList(50000);
    QProcess p;
    p.start(QStringLiteral(KWIRDEL_IMPORT_EXE), {table(), list});
    ASSERT_TRUE(p.waitForStarted());
    QStringList work;
    // The name of the working folder is kept here, because the test must later know that this very
    // folder outlived the kill.
    for (int i = 0; i < 3000 && work.isEmpty() && p.state() == QProcess::Running; ++i) {
        work = QDir(dir.path()).entryList({QStringLiteral(".kwirdel-import-*")}, QDir::Dirs | QDir::Hidden);
        if (work.isEmpty())
            QThread::msleep(10);
    }
    ASSERT_FALSE(work.isEmpty()) << "the import ended before it could be stopped";
    p.kill();
    p.waitForFinished();
    ASSERT_EQ(p.exitStatus(), QProcess::CrashExit) << "the import ended before it was killed";
    // Without a folder left behind the test would pass even if the next run cleared nothing.
    ASSERT_TRUE(QFileInfo::exists(dir.filePath(work.first()))) << "nothing was left to clear";

    const Outcome r = Exec({table(), Write(QStringLiteral("one.txt"), "oak\tA tree\n")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The table holds the new run's record and nothing of the 50000 from the killed one.
    EXPECT_EQ(Count(table()), 1);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".kwirdel-import-*")}, QDir::Dirs | QDir::Hidden),
              QStringList());
}

namespace {

// Reads the table's commits as any other reader of the file would. One connection for all reads:
// opening one every few milliseconds beside a long commit is not what readers do.
class CommitWatch {
public:
    // Opened read-only, so that watching cannot change the table the import is writing.
    explicit CommitWatch(const QString &path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READONLY, nullptr);
    }
    // SQLite refuses to close a connection that still has statements, so top() finishes its own
    // before it returns.
    ~CommitWatch() { sqlite3_close(db_); }
    // A copy would hold the same connection and close it a second time.
    CommitWatch(const CommitWatch &) = delete;
    CommitWatch &operator=(const CommitWatch &) = delete;

    // The highest record number committed.
    qint64 top() const
    {
        // The answer is -1 when the query cannot be run, for instance because the file is locked,
        // and 0 for an empty table, where max() is null. The caller waits for a number above the
        // one it knows, so both simply mean "not yet". Each call prepares and ends its own
        // statement, which lets it see commits made since the last one.
        sqlite3_stmt *q = nullptr;
        qint64 top = -1;
        if (sqlite3_prepare_v2(db_, "SELECT max(rowid) FROM records", -1, &q, nullptr) == SQLITE_OK &&
            sqlite3_step(q) == SQLITE_ROW)
            top = sqlite3_column_int64(q, 0);
        // Also right when preparing failed: q is then null, and SQLite takes that as nothing to
        // do.
        sqlite3_finalize(q);
        return top;
    }

private:
    sqlite3 *db_ = nullptr;
};

} // namespace

TEST_F(ImportCommand, OnceTheRecordsAreInAnInterruptLetsTheRunFinish)
{
    const QString small = Write(QStringLiteral("small.txt"), "oak\tA tree\nelm\tAnother\n");
    ASSERT_EQ(Exec({table(), small}).exitCode, 0);
    const QString list = LongList(100000);
    // Counts the records across both rounds: 2 at first, then 100002 after SIGINT and 200002 after
    // SIGTERM.
    int expected = 2;
    for (const int signal : {SIGINT, SIGTERM}) {
        QProcess p;
        // The second round adds the same list again, and without --keep-duplicates it would have
        // nothing to commit and nothing to wait for.
        p.start(QStringLiteral(KWIRDEL_IMPORT_EXE), {QStringLiteral("--keep-duplicates"), table(), list});
        ASSERT_TRUE(p.waitForStarted());
        // The engine still sorts and stores its orders after the commit.
        const CommitWatch watch(table());
        bool committed = false;
        for (int i = 0; i < 30000 && !committed && p.state() == QProcess::Running; ++i) {
            // The highest record number passes the old count once the commit is visible to other
            // readers.
            committed = watch.top() > expected;
            // Waiting through the process and not by sleeping lets QProcess notice an end, so the
            // state tested by the loop is up to date.
            if (!committed)
                p.waitForFinished(5);
        }
        // Both halves are needed: the records must be in, and the run must still have work left
        // for the signal to interrupt.
        ASSERT_TRUE(committed && p.state() == QProcess::Running)
            << "the import ended before it could be stopped";
        ::kill(pid_t(p.processId()), signal);
        ASSERT_TRUE(p.waitForFinished(120000));
        expected += 100000;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << signal;
        // The code is 0 and not 130, because the records are already in the table and calling the
        // run interrupted would be untrue.
        EXPECT_EQ(p.exitCode(), 0) << signal << p.readAllStandardError().toStdString();
        EXPECT_TRUE(
            QString::fromUtf8(p.readAllStandardOutput()).contains(QLatin1String("Added 100000 records")));
        EXPECT_EQ(Count(table()), expected) << signal;
    }
}

TEST_F(ImportCommand, AnInterruptWhileReadingEndsTheRunAtOnce)
{
    // Opening a named pipe to read blocks until someone opens it to write. Nobody does here, so
    // the import hangs waiting for input, and the signal has to break that wait.
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray big;
    const QByteArray line = "anticipation\tthe act of looking forward to something to come\n";
    // Some 690,000 lines of 61 bytes each, so that the signal arrives while the import is busy
    // with a file and not waiting.
    while (big.size() < 40 * 1024 * 1024)
        big += line;
    const QString large = Write(QStringLiteral("large.txt"), big);
    // Gives the 40 MB back before the imports start.
    big.clear();
    // The pipe tests a run that is blocked and the large file one that is working. SIGHUP must end
    // a run in the same way as the other two signals.
    struct Case {
        QString input;
        int signal;
    } cases[] = {{fifo, SIGINT}, {fifo, SIGTERM}, {large, SIGINT}, {large, SIGHUP}};
    for (const auto &c : cases) {
        QProcess p;
        p.start(QStringLiteral(KWIRDEL_IMPORT_EXE), {table(), c.input});
        ASSERT_TRUE(p.waitForStarted());
        // Before the import has set its handler, the signal's default action would end it, and the
        // run would show as a crash and not as an orderly exit.
        ASSERT_TRUE(WaitUntilCaught(p.processId(), c.signal)) << "the import never took over " << c.signal;
        // A handler may be set before any reading begins, so this pause gives the run time to
        // reach its input.
        QThread::msleep(150);
        ASSERT_EQ(p.state(), QProcess::Running) << "the reading ended before it could be stopped";
        QElapsedTimer timer;
        timer.start();
        ::kill(pid_t(p.processId()), c.signal);
        // The limit of 5 s keeps an import that ignores the signal from holding up the test, while
        // the check after it asks for less than 1 s.
        ASSERT_TRUE(p.waitForFinished(5000));
        EXPECT_LT(timer.elapsed(), 1000) << c.signal;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 130);
        EXPECT_TRUE(p.readAllStandardError().contains("interrupted; nothing was added"));
        EXPECT_FALSE(QFileInfo::exists(table()));
    }
}

TEST(HeapPages, TheLargePagesSettingJoinsTheOthersAndAnExplicitChoiceStays)
{
    // An unset variable, given as null, and an empty one lead to the same setting. Other settings
    // stay and the new one is joined with a colon. A hugetlb setting of any value, 0 as well as 2,
    // gives an empty result, which means there is nothing to change. The name has to match whole:
    // "hugetlbx" does not count as a choice already made.
    const struct {
        const char *current;
        QByteArray expected;
    } cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1"},
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", ""},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", ""},
        {"glibc.malloc.hugetlbx=1", "glibc.malloc.hugetlbx=1:glibc.malloc.hugetlb=1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HeapPages::TunablesWithLargePages(c.current), c.expected)
            << (c.current ? c.current : "unset");
}

TEST_F(ImportCommand, TheImportRunsAfreshOnLargeHeapPagesWithItsArguments)
{
    // The pipe holds the import at its input, so it is still there when its environment is read.
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess p;
    // Alone: the C library may cut a list of settings short where the system shows it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A value taken over from the environment of the test run could count as a choice already
    // made, and the import would then not set its own.
    env.remove(QStringLiteral("GLIBC_TUNABLES"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KWIRDEL_IMPORT_EXE), {table(), fifo});
    ASSERT_TRUE(p.waitForStarted());
    // Its handlers are set once it runs afresh.
    ASSERT_TRUE(WaitUntilCaught(p.processId(), SIGINT));
    // On Linux this file shows the environment a program was started with, and later calls to
    // setenv do not add to it. Finding the setting here under the same process id therefore means
    // that the program was started a second time in the same process.
    QFile environ(QStringLiteral("/proc/%1/environ").arg(p.processId()));
    ASSERT_TRUE(environ.open(QIODevice::ReadOnly));
    // The entries are separated by zero bytes, and splitting there compares a whole entry and not
    // part of one.
    EXPECT_TRUE(environ.readAll().split('\0').contains("GLIBC_TUNABLES=glibc.malloc.hugetlb=1"));
    QFile input(fifo);
    // Opening the pipe to write releases the waiting import, and closing it below gives the import
    // its end of input.
    ASSERT_TRUE(input.open(QIODevice::WriteOnly));
    input.write("oak\tA tree\n");
    input.close();
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The record arrived in the right table, so both file arguments came through the fresh start.
    EXPECT_EQ(Count(table()), 1);
}

TEST_F(ImportCommand, AnInterruptWhileANewTableIsBuiltLeavesNothing)
{
    const QString list = LongList(50000);
    // Both rounds use the same table name, which works because the first must leave nothing that
    // the second would append to.
    for (const int signal : {SIGINT, SIGTERM}) {
        QProcess p;
        p.start(QStringLiteral(KWIRDEL_IMPORT_EXE), {table(), list});
        ASSERT_TRUE(p.waitForStarted());
        ASSERT_TRUE(BuildingAside(p)) << "the import ended before it could be stopped";
        QElapsedTimer timer;
        timer.start();
        ::kill(pid_t(p.processId()), signal);
        ASSERT_TRUE(p.waitForFinished(5000));
        EXPECT_LT(timer.elapsed(), 1000);
        EXPECT_EQ(p.exitCode(), 130) << signal;
        // Hidden entries are listed too, so a working folder left behind would show. The list of
        // words is all that may remain.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("long.txt")})
            << signal;
    }
}

TEST_F(ImportCommand, ExportingFromAReadOnlyFolderWorks)
{
    const QString folder = dir.filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString ro = folder + QStringLiteral("/t.db");
    ASSERT_EQ(Exec({ro, Write(QStringLiteral("one.txt"), "oak\tA tree\n")}).exitCode, 0);
    // The temporary folder is made for its owner alone, so other users need leave to pass through
    // it before someone else can reach the table.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther);
    // Without the right to write, not even the owner can put a log or any other new file beside
    // the table.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                      QFileDevice::ExeOther);
    // The owner of every file may write anywhere: the export runs as someone else then.
    QString program = QStringLiteral(KWIRDEL_IMPORT_EXE);
    QStringList args{QStringLiteral("--export"), ro};
    // Permission bits do not hold root back, so the test would prove nothing when run as root. The
    // command then becomes "runuser -u nobody -- <program> --export <table>".
    if (::geteuid() == 0) {
        args.prepend(program);
        args = QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")} + args;
        program = QStringLiteral("runuser");
    }
    QProcess p;
    p.start(program, args);
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // The table opens read-only, and reading is all an export needs.
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    // An empty output with exit code 0 would also look like success, so the record itself is
    // checked.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), QStringLiteral("oak\tA tree\n"));
    EXPECT_FALSE(err.contains(QLatin1String("Not a word table"))) << err.toStdString();

    // An append to the same table says why it cannot be made.
    const QString more = Write(QStringLiteral("more.txt"), "elm\tA tree\n");
    // The other user must be able to read the input, or the append would fail for that reason and
    // not because of the table.
    QFile::setPermissions(more, QFileDevice::ReadOwner | QFileDevice::ReadOther);
    // Without --export the same arguments, with the input added at the end, mean an append, still
    // run as the same user.
    args.removeOne(QStringLiteral("--export"));
    args.append(more);
    QProcess append;
    append.start(program, args);
    ASSERT_TRUE(append.waitForFinished(60000));
    const QString appendErr = QString::fromUtf8(append.readAllStandardError());
    EXPECT_EQ(append.exitCode(), 1) << appendErr.toStdString();
    EXPECT_TRUE(appendErr.contains(QLatin1String("cannot be written"))) << appendErr.toStdString();
    // The folder has to be writable again, or the files in it could not be deleted with the
    // temporary folder.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(ImportCommand, RefusesInputsThatAreNoText)
{
    // The bytes follow a fixed rule, so each run of the test sees the same ones: i = 1 gives 131,
    // and i = 3 gives 393 + 1 = 394, of which the low byte is 138.
    QByteArray binary;
    for (int i = 0; i < 100 * 1024; ++i)
        binary += char((i * 131 + i / 3) & 0xFF);
    // Each letter is followed by a zero byte, as in little-endian UTF-16. No byte order mark is
    // put in front, so the import has to tell the encoding from the text itself.
    QByteArray utf16;
    for (const char c : QByteArray("oak\tA tree\r\nelm\tAnother tree\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    struct Case {
        const char *file;
        QByteArray bytes;
        const char *says;
    } cases[] = {{"piece.bin", binary, "binary"}, {"list16.txt", utf16, "UTF-16"}};
    for (const auto &c : cases) {
        const QString input = Write(QLatin1String(c.file), c.bytes);
        // --skip-bad covers single lines. It must not turn a file that is no text into a long row
        // of skipped lines and a successful run.
        for (const QStringList &options : {QStringList(), QStringList{QStringLiteral("--skip-bad")}}) {
            const Outcome r = Exec(options + QStringList{table(), input});
            EXPECT_EQ(r.exitCode, 1) << c.file;
            EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
            EXPECT_FALSE(QFileInfo::exists(table())) << c.file;
        }
    }
}

TEST_F(ImportCommand, ScoredListsKeepTheirWordsAndLeaveOutLowScores)
{
    // Two lines have a word and a score, the third a clue as well. Read as plain pairs, the scores
    // would end up as clues.
    const QString list =
        Write(QStringLiteral("scored.txt"), "AARDVARK;50\nABACUS;30\nABBEY;70;a monastery\n");
    // The limit itself is kept: 50 stays, 30 goes and 70 stays. AARDVARK gets an empty clue and
    // not "50".
    const Outcome r = Exec({QStringLiteral("--min-score"), QStringLiteral("50"), table(), list});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("Left out 1 word scored below 50."))) << r.out.toStdString();
    EXPECT_EQ(TableRecords(table()),
              (QStringList{QStringLiteral("AARDVARK|"), QStringLiteral("ABBEY|a monastery")}));

    // Without a limit all three lines are added to the 2 records there, which makes 5. The scores
    // must be recognized without --min-score as well.
    const Outcome all = Exec({QStringLiteral("--keep-duplicates"), table(), list});
    EXPECT_EQ(all.exitCode, 0) << all.err.toStdString();
    EXPECT_EQ(TableRecords(table()).size(), 5);
    EXPECT_FALSE(TableRecords(table()).contains(QStringLiteral("AARDVARK|50")));

    // A limit makes no sense for a list without scores, so the run fails as a whole and does not
    // let every line through.
    const Outcome notScored = Exec({QStringLiteral("--min-score=10"), table(),
                                    Write(QStringLiteral("pairs.txt"), "oak;A tree\nelm;Another\n")});
    EXPECT_EQ(notScored.exitCode, 1);
    EXPECT_TRUE(notScored.err.contains(QLatin1String("not a scored list"))) << notScored.err.toStdString();
    EXPECT_EQ(Exec({QStringLiteral("--min-score"), QStringLiteral("high"), table(), list}).exitCode, 64);
    // Neither of the last two runs added anything.
    EXPECT_EQ(TableRecords(table()).size(), 5);
}

TEST_F(ImportCommand, TheSampleHasUpperCaseWordsAndWholeWordClues)
{
    const QString wordnet = dir.filePath(QStringLiteral("wordnet"));
    ASSERT_TRUE(QDir().mkpath(wordnet));
    QFile noun(wordnet + QStringLiteral("/data.noun"));
    ASSERT_TRUE(noun.open(QIODevice::WriteOnly));
    // These are lines in the layout of WordNet's noun file, with the words before the bar and the
    // gloss after it. The lines that begin with blanks are the licence text and give no record.
    // The second entry has two words for one gloss, so it gives two records, and the underscore in
    // "coffee_house" becomes a blank.
    noun.write(
        "  1 licence text\n"
        "00001740 03 n 01 self-direction 0 000 | the ability to act or function independently of the "
        "rules of others and without their help; \"an example\"\n"
        "00001741 03 n 02 caf\xC3\xA9 0 coffee_house 0 000 | a small restaurant (often with a terrace) "
        "where drinks and snacks are sold to the passing public\n"
        "00001742 03 n 01 20/20 0 000 | normal vision\n");
    noun.close();
    // As the program and scripts/run make the sample.
    const Outcome r = Exec({QStringLiteral("--sample"), table(), wordnet});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Three shortened clues come from two glosses, because café and coffee house are counted one
    // by one. "20/20" is left out for its digits.
    EXPECT_TRUE(r.out.contains(QLatin1String("Shortened 3 clues"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("Left out 1 word that holds a digit."))) << r.out.toStdString();
    // The part in brackets is gone and an ellipsis marks the clue as shortened, where the gloss
    // had "(often with a terrace)" after "restaurant".
    const QString cafe =
        QStringLiteral("a small restaurant where drinks and snacks are sold to the passing public\u2026");
    EXPECT_EQ(TableRecords(table()),
              (QStringList{
                  QStringLiteral("SELF-DIRECTION|the ability to act or function independently of the rules "
                                 "of others\u2026"),
                  QStringLiteral("CAF\u00C9|") + cafe, QStringLiteral("COFFEE HOUSE|") + cafe}));
    // WordNet's clues are shortened by default, and cut only when asked.
    const QString other = dir.filePath(QStringLiteral("other.db"));
    ASSERT_EQ(Exec({other, wordnet}).exitCode, 0);
    EXPECT_TRUE(TableRecords(other).first().endsWith(QStringLiteral("of others\u2026")));
    const QString cut = dir.filePath(QStringLiteral("cut.db"));
    // A cut clue gets no ellipsis. The word stays in lower case, as upper case belongs to --sample
    // and not to reading WordNet.
    ASSERT_EQ(Exec({QStringLiteral("--cut-clues"), cut, wordnet}).exitCode, 0);
    // Cut at 80 after "without ", and without the blank.
    EXPECT_EQ(TableRecords(cut).first(),
              QStringLiteral("self-direction|the ability to act or function independently "
                             "of the rules of others and without"));
}

TEST_F(ImportCommand, EveryOptionTheHelpNamesIsTaken)
{
    const QString help = Exec({QStringLiteral("--help")}).out;
    QStringList options;
    // Finds the options at the start of the help's lines, with a short form such as "-q, " before
    // them or not. The second group catches a value in angle brackets after the name.
    const QRegularExpression named(QStringLiteral("^\\s+(?:-\\w, )?(--[a-z-]+)( <\\w+>)?"),
                                   QRegularExpression::MultilineOption);
    for (auto it = named.globalMatch(help); it.hasNext();) {
        const auto m = it.next();
        // An option that takes a value is kept with "=" at its end, as a mark for the loop below.
        options << m.captured(1) + (m.captured(2).isEmpty() ? QString() : QStringLiteral("="));
    }
    // Makes sure that the pattern still fits the help. If it found nothing, the loop would have
    // nothing to try and the test would pass.
    ASSERT_TRUE(options.contains(QStringLiteral("--min-score="))) << help.toStdString();
    const QString list = Write(QStringLiteral("scored.txt"), "OAK;5\nELM;7\n");
    int n = 0;
    for (const QString &option : options) {
        // The export's own are taken in the export's tests.
        if (option == QLatin1String("--help") || option == QLatin1String("--export") ||
            option == QLatin1String("--format=") || option == QLatin1String("--version"))
            continue;
        // The mark is cut off again and a value is given as an argument of its own. The limit of 6
        // leaves ELM with its 7, so there is still a record to make a table from. The other
        // options with a value get "auto".
        QStringList args{option};
        if (option.endsWith(u'='))
            args = QStringList{option.chopped(1), option == QLatin1String("--min-score=")
                                                      ? QStringLiteral("6")
                                                      : QStringLiteral("auto")};
        // Each option gets a new table, because some, such as --create and --sample, refuse one
        // that exists.
        const QString target = dir.filePath(QStringLiteral("t%1.db").arg(++n));
        const Outcome r = Exec(args + QStringList{target, list});
        EXPECT_EQ(r.exitCode, 0) << option.toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(QFileInfo::exists(target)) << option.toStdString();
    }
}

TEST_F(ImportCommand, TheSamplePresetHasUpperCaseWordsWithoutDigits)
{
    // Ten lines, of which three become records. "Cat" repeats "cat" once both are in upper case,
    // and five words hold a digit, the Arabic-Indic one included. The line with a control
    // character is bad. A digit in a clue does no harm, so "one" stays.
    const QString list = Write(QStringLiteral("list.txt"), "cat\tSmall animal\n"
                                                           "Cat\tSmall animal\n"
                                                           "10000\tTen thousand\n"
                                                           "20/20\tNormal vision\n"
                                                           "16 PF\tA personality test\n"
                                                           "101st\tAn airborne division\n"
                                                           "b-\xd9\xa5\tArabic-Indic five\n"
                                                           "caf\xc3\xa9\tCoffee house\n"
                                                           "bad\x01line\tcontrol\n"
                                                           "one\tThe number 1\n");
    // --sample skips the bad line without being given --skip-bad.
    const Outcome r = Exec({QStringLiteral("--sample"), table(), list});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(TableRecords(table()),
              (QStringList{QStringLiteral("CAT|Small animal"), QStringLiteral("CAF\u00c9|Coffee house"),
                           QStringLiteral("ONE|The number 1")}));
    EXPECT_TRUE(r.out.contains(QLatin1String("Left out 5 words that hold a digit."))) << r.out.toStdString();
    // The table is new: the record left out was repeated in the list.
    EXPECT_TRUE(r.out.contains(QLatin1String("Left out 1 record repeated in the input.")))
        << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QLatin1String("already in the table"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("Skipped 1 bad line."))) << r.out.toStdString();
    // The sample never touches a table that exists.
    const Outcome again = Exec({QStringLiteral("--sample"), table(), list});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QLatin1String("exists already"))) << again.err.toStdString();
    EXPECT_EQ(TableRecords(table()).size(), 3);
}

TEST_F(ImportCommand, TheSampleOfTheShippedListHasUpperCaseWordsWithoutDigits)
{
    const QString source = QStringLiteral(KWIRDEL_SOURCE_DIR_DEFAULT "/resources/words/words.txt");
    const Outcome r = Exec({QStringLiteral("--sample"), QStringLiteral("-q"), table(), source});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList records = TableRecords(table());
    // Guards against a list that was read almost empty, for which the loop below would prove
    // little.
    EXPECT_GT(records.size(), 100);
    for (const QString &record : records) {
        // Takes the part before the first bar, which is the word: the clues may hold digits and
        // small letters.
        const QString word = record.section(u'|', 0, 0);
        ASSERT_EQ(word, word.toUpper());
        ASSERT_FALSE(word.contains(QRegularExpression(QStringLiteral("\\d")))) << word.toStdString();
    }
    // A set drops equal entries, so the same size means that no record occurs twice.
    EXPECT_EQ(QSet<QString>(records.begin(), records.end()).size(), records.size());
}

TEST_F(ImportCommand, RecordsAlreadyInTheTableAreLeftOut)
{
    // Five records that differ from each other by no more than case, a full stop or a missing
    // clue. A record counts as a repeat only when word and clue are both exactly the same.
    const QString first = Write(QStringLiteral("first.txt"),
                                "oak\tA tree\nelm\tAnother tree\nOAK\tA tree\noak\tA tree.\noak\n");
    const QString second =
        Write(QStringLiteral("second.txt"), "oak\tA tree\nash\tA third tree\nash\tA third tree\n");
    const QStringList all{QStringLiteral("oak|A tree"), QStringLiteral("elm|Another tree"),
                          QStringLiteral("OAK|A tree"), QStringLiteral("oak|A tree."),
                          QStringLiteral("oak|"),       QStringLiteral("ash|A third tree")};
    // The steps build on each other: apart from the one with both.db, each works on the table the
    // step before it left. Changing their order changes the numbers expected.
    struct Step {
        const char *what;
        QStringList args;
        QStringList messages; // lines of the summary
        QStringList records;  // the table after the step
    } steps[] = {
        {"a new table", {table(), first}, {QStringLiteral("Made the word table")}, all.mid(0, 5)},
        {"the same list again",
         {table(), first},
         {QStringLiteral("Left out 5 records already in the table.")},
         all.mid(0, 5)},
        {"a list sharing one record and repeating another",
         {table(), second},
         {QStringLiteral("Left out 1 record already in the table."),
          QStringLiteral("Left out 1 record repeated in the input.")},
         all},
        {"both lists in one run into a new table",
         {dir.filePath(QStringLiteral("both.db")), first, second},
         {QStringLiteral("Left out 2 records repeated in the input.")},
         all},
        {"kept when asked",
         {QStringLiteral("--keep-duplicates"), table(), second},
         {QStringLiteral("Added 3 records")},
         all + QStringList{QStringLiteral("oak|A tree"), QStringLiteral("ash|A third tree"),
                           QStringLiteral("ash|A third tree")}},
    };
    for (const Step &step : steps) {
        const Outcome r = Exec(step.args);
        EXPECT_EQ(r.exitCode, 0) << step.what << ": " << r.err.toStdString();
        for (const QString &message : step.messages)
            EXPECT_TRUE(r.out.contains(message)) << step.what << ": " << r.out.toStdString();
        // When repeats are kept, the summary must not speak of leaving any out. The table goes
        // from 6 records to 9.
        if (step.args.first() == QLatin1String("--keep-duplicates")) {
            EXPECT_FALSE(r.out.contains(QLatin1String("Left out"))) << r.out.toStdString();
        }
        // The table is the first argument unless an option stands before it, in which case it is
        // the second.
        const QString target = step.args.at(step.args.first().startsWith(u'-') ? 1 : 0);
        EXPECT_EQ(TableRecords(target), step.records) << step.what;
    }
    // All five records are in the table already, and with -q not even that is reported.
    const Outcome quiet = Exec({QStringLiteral("-q"), table(), first});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_TRUE(quiet.out.isEmpty()) << quiet.out.toStdString();
}

// Another writer may add records after the import opened the table: the check reads the table
// inside the commit, so it sees them.
TEST_F(ImportCommand, RecordsAnotherProcessAddsMeanwhileAreLeftOut)
{
    ASSERT_EQ(Exec({table(), Write(QStringLiteral("one.txt"), "oak\tA tree\n")}).exitCode, 0);
    const QString two = Write(QStringLiteral("two.txt"), "elm\tAnother tree\n");
    ImportOptions options;
    options.leaveOutDuplicates = true;
    bool added = false;
    // Called by the import as it enters each stage. At the commit it runs a second import into the
    // same table, which puts "elm" there after this one has opened it. The flag keeps that to one
    // successful run even if the stage is reported again.
    options.stage = [&](ImportStage stage, const QStringList &) {
        if (stage == ImportStage::Committing && !added)
            added = Exec({table(), two}).exitCode == 0;
    };
    const ImportResult r = ImportRecords(
        table(),
        {{QStringLiteral("elm"), QStringLiteral("Another tree")}, {QStringLiteral("ash"), QString()}},
        options);
    // Had the other import failed, the counts below would be about something else.
    ASSERT_TRUE(added);
    // Of the two records given, "elm" is now in the table and is left out, while "ash" is added
    // after it.
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(r.duplicates, 1);
    EXPECT_EQ(TableRecords(table()),
              (QStringList{QStringLiteral("oak|A tree"), QStringLiteral("elm|Another tree"),
                           QStringLiteral("ash|")}));
}

TEST_F(ImportCommand, VersionNamesTheLicence)
{
    const Outcome r = Exec({QStringLiteral("--version")});
    EXPECT_EQ(r.exitCode, 0);
    const QStringList lines = r.out.split(u'\n');
    // The lines below are taken by their number, so a short output has to stop the test here.
    ASSERT_GE(lines.size(), 3) << r.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("kwirdel-import (Kwirdel) " KWIRDEL_VERSION));
    EXPECT_TRUE(r.out.contains(QLatin1String("MIT License"))) << r.out.toStdString();
    // The notice is the licence file's own.
    QFile licence(QStringLiteral(KWIRDEL_SOURCE_DIR_DEFAULT "/LICENSE"));
    // The notice is looked up in the licence file, so changing the year or the holder in one place
    // alone makes the test fail.
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    const QStringList text = QString::fromUtf8(licence.readAll()).split(u'\n');
    ASSERT_GE(text.size(), 3);
    EXPECT_EQ(text[0], QStringLiteral("MIT License"));
    EXPECT_TRUE(text.contains(lines[1])) << lines[1].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("Copyright (c) 2026 The Kwirdel developers"));
    EXPECT_TRUE(Exec({QStringLiteral("--help")}).out.contains(QLatin1String("--version")));
    // Asking for the version writes no file.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

namespace {

// Lets a unique_ptr close the file at the end of its scope. It is not called for a null pointer,
// so a file that could not be opened needs no extra care.
struct CloseFile {
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// The same stream was written to before, and C asks for a flush or a change of position between
// writing and reading. The rewind also goes back to the start, as the position stands at the end
// of what was written. Bytes that are no UTF-8 come out as replacement characters.
QString ReadBack(std::FILE *f)
{
    std::fflush(f);
    std::rewind(f);
    QByteArray all;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        all.append(buffer, qsizetype(got));
    return QString::fromUtf8(all);
}

// The command run in this process inside folder, with its arguments as bytes as the system passes
// them: a file name may start with "-" or hold bytes that are not UTF-8.
Outcome RunIn(const QString &folder, const QList<QByteArray> &args)
{
    // The working folder belongs to the whole process, so it must go back however this function is
    // left. Otherwise later tests would run inside a temporary folder that has been deleted. The
    // old folder is noted here, before the change below.
    struct Back {
        QString folder;
        ~Back() { QDir::setCurrent(folder); }
    } back{QDir::currentPath()};
    EXPECT_TRUE(QDir::setCurrent(folder));
    const File out(std::tmpfile());
    const File err(std::tmpfile());
    Outcome r;
    r.exitCode = RunImportCommand(args, out.get(), err.get());
    // The output is read back here because the temporary files vanish when they are closed at the
    // end of this function.
    r.out = ReadBack(out.get());
    r.err = ReadBack(err.get());
    return r;
}

// Files named by their bytes, removed by them too: the temporary folder's own clean-up goes by
// text, which cannot name them.
class NamedFiles {
public:
    explicit NamedFiles(const QString &folder) : folder_(QFile::encodeName(folder)) {}
    // An object of this class inside a test is destroyed before the fixture, so the files are gone
    // when the temporary folder is removed.
    ~NamedFiles()
    {
        for (const QByteArray &path : made_)
            ::unlink(path.constData());
    }
    NamedFiles(const NamedFiles &) = delete;
    NamedFiles &operator=(const NamedFiles &) = delete;

    void write(const QByteArray &name, const QByteArray &bytes)
    {
        const QByteArray path = folder_ + '/' + name;
        const File f(std::fopen(path.constData(), "wb"));
        ASSERT_TRUE(f) << name.toStdString();
        // Noted as soon as the file exists, so it is removed even when writing to it fails.
        made_ << path;
        ASSERT_EQ(std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f.get()), size_t(bytes.size()));
    }

private:
    QByteArray folder_;
    QList<QByteArray> made_;
};

} // namespace

TEST_F(ImportCommand, WrongUsageNamesTheFirstWrongArgumentAsTypedAndEndsWith64)
{
    // The input exists and is good, so each refusal comes from the arguments and not from a
    // missing file.
    Write(QStringLiteral("list.txt"), "oak;A, tree\n");
    // Arguments are judged from left to right: with "--separator pipe" before "--frobnicate" the
    // separator is reported, and the other way round the option. The byte \xe9 alone is no UTF-8,
    // so the message shows the replacement character in its place.
    struct Case {
        QList<QByteArray> args;
        QString message;
    } cases[] = {
        {{"--frobnicate", "t.db", "list.txt"}, QStringLiteral("Unknown option --frobnicate.")},
        {{"--frob=1", "t.db", "list.txt"}, QStringLiteral("Unknown option --frob=1.")},
        // Spellings a command-line parser may take but this command never did.
        {{"--skip-bad=yes", "t.db", "list.txt"}, QStringLiteral("Unknown option --skip-bad=yes.")},
        {{"-qh", "t.db", "list.txt"}, QStringLiteral("Unknown option -qh.")},
        {{"-stab", "t.db", "list.txt"}, QStringLiteral("Unknown option -stab.")},
        {{"-s=tab", "t.db", "list.txt"}, QStringLiteral("Unknown option -s=tab.")},
        {{"-help"}, QStringLiteral("Unknown option -help.")},
        {{"--q", "t.db", "list.txt"}, QStringLiteral("Unknown option --q.")},
        // A file that starts with "-" needs "--" before it.
        {{"t.db", "-list.txt"}, QStringLiteral("Unknown option -list.txt.")},
        {{"t.db", "-\xe9.txt"}, QStringLiteral("Unknown option -\uFFFD.txt.")},
        {{"t.db", "list.txt", "--separator"}, QStringLiteral("--separator needs a value.")},
        {{"t.db", "list.txt", "-s"}, QStringLiteral("-s needs a value.")},
        {{"t.db", "list.txt", "--min-score"}, QStringLiteral("--min-score needs a value.")},
        // Repeated options are each read, the first wrong one told.
        {{"-s", "pipe", "-s", "tab", "t.db", "list.txt"},
         QStringLiteral("Unknown separator \"pipe\": use tab, semicolon, comma or auto.")},
        {{"--scored", "--not-scored", "t.db", "list.txt"},
         QStringLiteral("--scored and --not-scored exclude each other.")},
        {{"--separator", "pipe", "--frobnicate", "t.db", "list.txt"},
         QStringLiteral("Unknown separator \"pipe\": use tab, semicolon, comma or auto.")},
        {{"--frobnicate", "--separator", "pipe", "t.db", "list.txt"},
         QStringLiteral("Unknown option --frobnicate.")},
        {{"--min-score=high", "t.db", "list.txt"},
         QStringLiteral("--min-score needs a whole number, not \"high\".")},
        {{"--separator=", "t.db", "list.txt"},
         QStringLiteral("Unknown separator \"\": use tab, semicolon, comma or auto.")},
        // The argument after an option that takes a value is its value, whatever it looks like.
        {{"--min-score", "-q", "t.db", "list.txt"},
         QStringLiteral("--min-score needs a whole number, not \"-q\".")},
        {{"--separator", "--", "t.db", "list.txt"},
         QStringLiteral("Unknown separator \"--\": use tab, semicolon, comma or auto.")},
        {{"--help", "--frobnicate"}, QStringLiteral("Unknown option --frobnicate.")},
        {{"--min-score=1", "--not-scored", "t.db", "list.txt"},
         QStringLiteral("--min-score needs scores, and --not-scored says there are none.")},
        {{"t.db", "--"}, QStringLiteral("Give the table and at least one input.")},
    };
    for (const Case &c : cases) {
        const QString what = QString::fromUtf8(c.args.join(' '));
        const Outcome r = RunIn(dir.path(), c.args);
        EXPECT_EQ(r.exitCode, 64) << what.toStdString();
        // The whole message is compared, so a second complaint or a missing hint at --help would
        // fail too.
        EXPECT_EQ(r.err.toStdString(),
                  QStringLiteral("kwirdel-import: %1 Try --help.\n").arg(c.message).toStdString())
            << what.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << what.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("t.db")))) << what.toStdString();
    }
}

TEST_F(ImportCommand, OptionsAreReadInOrderAndFileNamesKeepTheirBytes)
{
    // The line reads differently for each separator: a semicolon gives "oak" and "A, tree", a
    // comma "oak;A" and "tree". That shows which of two repeated options was followed.
    Write(QStringLiteral("list.txt"), "oak;A, tree\n");
    Write(QStringLiteral("scored.txt"), "AARDVARK;50\nABACUS;30\n");
    Write(QStringLiteral("-list.txt"), "elm\tx\n");
    NamedFiles named(dir.path());
    named.write("-\xe9.txt", "ash\tz\n");
    // Two names that are the same text once their bytes are decoded.
    named.write("\xff.txt", "fir\tq\n");
    named.write("\xfe.txt", "yew\tq\n");
    // A limit of -5 leaves out nothing, yet the summary still says so with a 0. In the case of
    // g.db the second "--" is a file name, and as there is no such file the run fails although
    // list.txt is good. A "-" as an input is a plain file name too and does not stand for standard
    // input.
    struct Case {
        QList<QByteArray> args;
        QString table;
        int exitCode;
        QString out; // %1 the table
        QString err;
        QStringList records;
    } cases[] = {
        // A repeated option: the last one counts.
        {{"-s", "comma", "--separator=semicolon", "a.db", "list.txt"},
         "a.db",
         0,
         "Made the word table %1 with 1 record.\n",
         {},
         {"oak|A, tree"}},
        {{"--separator=semicolon", "-s", "comma", "b.db", "list.txt"},
         "b.db",
         0,
         "Made the word table %1 with 1 record.\n",
         {},
         {"oak;A|tree"}},
        {{"--min-score", "-5", "c.db", "scored.txt"},
         "c.db",
         0,
         "Made the word table %1 with 2 records.\nLeft out 0 words scored below -5.\n",
         {},
         {"AARDVARK|", "ABACUS|"}},
        {{"--min-score=40", "d.db", "scored.txt"},
         "d.db",
         0,
         "Made the word table %1 with 1 record.\nLeft out 1 word scored below 40.\n",
         {},
         {"AARDVARK|"}},
        // After "--" every argument is a file, one named like an option or "--" too.
        {{"--", "e.db", "-list.txt"}, "e.db", 0, "Made the word table %1 with 1 record.\n", {}, {"elm|x"}},
        {{"f.db", "--", "-\xe9.txt", "-list.txt"},
         "f.db",
         0,
         "Made the word table %1 with 2 records.\n",
         {},
         {"ash|z", "elm|x"}},
        {{"g.db", "--", "list.txt", "--"}, "g.db", 1, {}, "kwirdel-import: There is no input --.\n", {}},
        {{"h.db", "-"}, "h.db", 1, {}, "kwirdel-import: There is no input -.\n", {}},
        {{"i.db", "\xff.txt", "\xfe.txt"},
         "i.db",
         0,
         "Made the word table %1 with 2 records.\n",
         {},
         {"fir|q", "yew|q"}},
    };
    for (const Case &c : cases) {
        const QString what = QString::fromUtf8(c.args.join(' '));
        const Outcome r = RunIn(dir.path(), c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << what.toStdString() << ": " << r.err.toStdString();
        // A failed case has no output, and arg() is called just for texts that have a place for
        // the table's name.
        EXPECT_EQ(r.out.toStdString(), (c.out.isEmpty() ? QString() : c.out.arg(c.table)).toStdString())
            << what.toStdString();
        EXPECT_EQ(r.err.toStdString(), c.err.toStdString()) << what.toStdString();
        const QString table = dir.filePath(c.table);
        if (c.exitCode == 0) {
            // The records also show the order of the inputs, since "-\xe9.txt" was given before
            // "-list.txt" and its record comes first.
            EXPECT_EQ(TableRecords(table), c.records) << what.toStdString();
        } else {
            EXPECT_FALSE(QFileInfo::exists(table)) << what.toStdString();
        }
    }
}
