/*
 * Checks how a table behaves when several processes use it: appends that survive a kill, exclusive
 * opening, records added from outside, and changes under a long write lock. A helper program plays
 * the other process; it takes a command as arguments, reports in lines on its output, and in some
 * tests waits on its input. start() leaves it running after its first line, while run() waits for
 * its end and returns all it said. Tests wait for such a line or an exit before going on, so that
 * the processes meet in a known state.
 */
#include "store/Sqlite.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"

#include "support/CoreTestSupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <set>

namespace {

// The table is created and closed again in SetUp, so no handle of this process is in the way when
// a test begins.
class TableProcess : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("kwirdel.db")); }

    void SetUp() override
    {
        TTableDBF t;
        t.setTableName(path());
        t.fieldDefs() = WordTable::Fields();
        t.indexDefs() = {{QString(), QStringLiteral("Counter"), ixPrimary}};
        t.createTable();
        t.addIndex(QStringLiteral("byWord"), QStringLiteral("Word"), ixCaseInsensitive);
    }

    // Starts the child and waits for its first line.
    std::unique_ptr<QProcess> start(const QStringList &args, QString *firstLine = nullptr)
    {
        // The caller owns the process and decides when it ends, by closing its input or by killing
        // it.
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(KW_TABLE_CHILD), args);
        EXPECT_TRUE(p->waitForStarted(10000));
        // Output can arrive in pieces, so the loop waits for a complete line. It also stops when
        // the child exits, and the line may then be empty, which the callers' comparison reports.
        while (!p->canReadLine() && p->state() == QProcess::Running)
            p->waitForReadyRead(100);
        const QString line = QString::fromUtf8(p->readLine()).trimmed();
        if (firstLine)
            *firstLine = line;
        return p;
    }

    // For commands that end by themselves. The output is trimmed so that it can be compared with a
    // single message.
    QString run(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral(KW_TABLE_CHILD), args);
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // The message names the file by its canonical path, which can differ from path() where the
    // temporary directory is reached through a symbolic link.
    QString busy() const
    {
        return QStringLiteral("error: Table is busy: ") + QFileInfo(path()).canonicalFilePath();
    }
};

// SIGKILL gives the child no chance to flush or clean up, so a record it reported must already
// have been stored. The fixed seed repeats the same delays on each run.
TEST_F(TableProcess, EveryReportedAppendSurvivesSigkill)
{
    std::set<int> reported;
    int next = 1;
    QRandomGenerator rng(20261215);
    for (int round = 0; round < 6; ++round) {
        auto child = start({QStringLiteral("append"), path(), QString::number(next)});
        QThread::msleep(rng.bounded(50, 400));
        ::kill(pid_t(child->processId()), SIGKILL);
        child->waitForFinished(10000);
        const QStringList lines = QString::fromUtf8(child->readAllStandardOutput()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            // The number starts after the seven characters of the prefix, so "posted 12" gives 12.
            // The set keeps growing, and each round checks the records of all earlier ones too.
            if (line.startsWith(QLatin1String("posted ")))
                reported.insert(line.mid(7).toInt());
        }
        // The table must read, in both orders, with every reported record whole.
        TTableDBF t;
        t.setTableName(path());
        ASSERT_NO_THROW(t.open()) << "round " << round;
        // May hold more than was reported, as the child can be killed after storing a record and
        // before saying so. The reverse is a lost record.
        std::set<int> found;
        int highest = 0;
        for (t.first(); !t.eof(); t.next()) {
            const QString word = t.fieldAsString(QStringLiteral("Word"));
            ASSERT_TRUE(word.startsWith(QLatin1Char('W'))) << word.toStdString();
            const int n = word.mid(1).toInt();
            // The clue is derived from the word's number, so a half-written record shows up. For 7
            // it is "clue 7 " four times.
            EXPECT_EQ(t.fieldAsString(QStringLiteral("Description")),
                      QStringLiteral("clue %1 ").arg(n).repeated(4).left(80));
            found.insert(n);
            highest = std::max(highest, n);
        }
        for (const int n : reported)
            ASSERT_TRUE(found.count(n)) << "record " << n << " was reported posted but is missing";
        // The same number of records must show in the word order. As found is a set, a number
        // stored twice would also break this equality.
        t.setIndexName(QStringLiteral("byWord"));
        EXPECT_EQ(size_t(t.recordCount()), found.size());
        // The next child starts past the highest number found, reported or not, so no number is
        // used twice.
        next = highest + 1;
    }
    // More than one report per round on average shows that the kills struck children that were at
    // work.
    EXPECT_GT(reported.size(), 6u);
}

TEST_F(TableProcess, ExclusiveIsRefusedToAndByAnotherProcess)
{
    {
        TTableDBF t;
        t.setTableName(path());
        t.setExclusive(true);
        t.open();
        EXPECT_EQ(run({QStringLiteral("try"), path(), QStringLiteral("0")}), busy());
    }
    // The scope above closed the exclusive table, so the same command gets through now.
    EXPECT_EQ(run({QStringLiteral("try"), path(), QStringLiteral("1")}), QStringLiteral("open"));

    QString first;
    auto holder = start({QStringLiteral("hold"), path(), QStringLiteral("0")}, &first);
    ASSERT_EQ(first, QStringLiteral("open"));
    TTableDBF shared, exclusive;
    shared.setTableName(path());
    EXPECT_NO_THROW(shared.open());
    // This object's own hold on the table must be gone, so that only the other process can be the
    // reason for the refusal.
    shared.close();
    exclusive.setTableName(path());
    exclusive.setExclusive(true);
    try {
        exclusive.open();
        ADD_FAILURE() << "exclusive open succeeded while another process had the table";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(QStringLiteral("error: ") + e.message(), busy());
    }
    holder->closeWriteChannel();
    ASSERT_TRUE(holder->waitForFinished(10000));
    // The object whose open was refused is used again, which shows that the failure left it fit
    // for another try.
    EXPECT_NO_THROW(exclusive.open());
}

TEST_F(TableProcess, AnotherProcessesAppendIsSeenAtTheNextReRead)
{
    TTableDBF t;
    t.setTableName(path());
    t.setIndexName(QStringLiteral("byWord"));
    t.open();
    t.appendRecord({QVariant(), QStringLiteral("ZED"), QStringLiteral("mine")});
    EXPECT_EQ(run({QStringLiteral("append-one"), path(), QStringLiteral("ALPHA")}), QStringLiteral("done"));
    // The other process's record is in the file but not yet in this view, which changes only when
    // it is read again.
    EXPECT_EQ(t.recordCount(), 1);
    t.refresh();
    ASSERT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.rowFieldText(0, 1), QStringLiteral("ALPHA"));
    EXPECT_EQ(t.rowFieldText(1, 1), QStringLiteral("ZED"));
    // Our own next append lands after the other process's record.
    t.appendRecord({QVariant(), QStringLiteral("MID"), QString()});
    // In primary order the records are ZED with 1, ALPHA with 2 and MID with 3, so the third row
    // must show 3. Numbering from this process's own appends alone would have given 2 again.
    t.setIndexName(QString());
    EXPECT_EQ(t.rowFieldText(2, 0), QStringLiteral("3"));
}

// Another program holds the write lock for longer than a change waits for it: every change is
// refused in the same words, whichever way it writes, and none of it goes in.
TEST_F(TableProcess, EveryChangeUnderAnotherProgramsLongWriteLockIsBusy)
{
    {
        TTableDBF t;
        t.setTableName(path());
        t.open();
        t.appendRecord({QVariant(), QStringLiteral("KEPT"), QStringLiteral("as it was")});
    }
    const struct {
        const char *change;
        QString said;
    } cases[] = {
        {"append", busy()},
        {"append-many", busy()},
        {"append-chosen", busy()},
        {"edit", busy()},
        {"delete", busy()},
        // A pack's failures are the engine's, in the pack's own words.
        {"pack", QStringLiteral("error: Table Pack Error: 5.  database is locked")},
    };
    // Kept in step with cases, so that one index finds both a child and its expected words. Every
    // child opens the table before the lock is taken, so only its change can be refused.
    std::vector<std::unique_ptr<QProcess>> children;
    for (const auto &c : cases) {
        QString first;
        children.push_back(start({QStringLiteral("change"), path(), QString::fromLatin1(c.change)}, &first));
        ASSERT_EQ(first, QStringLiteral("open")) << c.change;
    }
    // A bare connection stands in for the other program. Its write lock is held until the
    // connection is dropped below.
    auto other = std::make_unique<Sql::Connection>(path(), Sql::Connection::Mode::ReadWrite);
    other->exec("BEGIN IMMEDIATE");
    for (const auto &child : children) {
        // Sent now: all of them wait at once.
        child->write("\n");
        ASSERT_TRUE(child->waitForBytesWritten(10000));
        child->closeWriteChannel();
    }
    // Replacing the table, and taking it for this process alone (as protecting it needs), are
    // refused the same way.
    {
        TTableDBF t;
        t.setTableName(path());
        t.fieldDefs() = WordTable::Fields();
        t.indexDefs() = {WordTable::Indexes().front()};
        EXPECT_EQ(QStringLiteral("error: ") + ErrorOf([&] { t.createTable(); }), busy()) << "create";
        t.setExclusive(true);
        EXPECT_EQ(QStringLiteral("error: ") + ErrorOf([&] { t.open(); }), busy()) << "exclusive open";
    }
    // The answers are collected while the lock is still held, so no change can slip through late.
    // The long limit allows for the time each child waits before it gives up.
    for (size_t i = 0; i < children.size(); ++i) {
        ASSERT_TRUE(children[i]->waitForFinished(60000)) << cases[i].change;
        EXPECT_EQ(QString::fromUtf8(children[i]->readAllStandardOutput()).trimmed(), cases[i].said)
            << cases[i].change;
    }
    // Dropping the connection ends its transaction and frees the lock, which the exclusive open
    // below needs.
    other.reset();

    TTableDBF t;
    t.setTableName(path());
    t.setExclusive(true);
    ASSERT_NO_THROW(t.open()) << "opened without a password";
    // One record means that no append and no delete went in.
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.fieldAsString(WordTable::WordField), QStringLiteral("KEPT"));
}

} // namespace
