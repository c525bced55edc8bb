// Several processes change one table at once while this one reads it; some of them are killed.
// Bounded by rounds and steps, not by time.
#include "store/TTableDBF.h"
#include "store/WordTable.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// Runs rounds of child processes that change one table, kills at most one child per round, and
// compares the table with what the children reported. Each child prints a line per change; the
// test collects the lines while its own reader keeps refreshing, and then passes them to a ledger.
// At the end the ledger is checked against rows read directly through SQLite, and those rows
// against a fresh open under each index. A killed child may have made a change it never reported,
// so the checks leave room for that.
constexpr int Rounds = 4;
constexpr int ChildrenPerRound = 3;
constexpr int StepsPerChild = 25;

// The QProcess is owned here, so a Child can be moved but not copied, and the process object ends
// with its round.
struct Child {
    std::unique_ptr<QProcess> process;
    quint32 seed = 0;
    QStringList lines;
    bool killed = false;
};

// What the children said, and what may have happened without being said.
struct Ledger {
    std::map<qint64, QString> appended;
    // The order holds only within one child, since reports of different children arrive through
    // separate pipes.
    std::map<qint64, std::vector<std::pair<quint32, QString>>> edits; // by child seed, in order
    std::set<qint64> deleted;
    std::set<quint32> killedSeeds;

    // Lines with another first word or word count, such as "finished", are passed over.
    void take(const Child &child)
    {
        for (const QString &line : child.lines) {
            const QStringList w = line.split(u' ');
            if (w.first() == QLatin1String("append") && w.size() == 3) {
                appended[w.at(1).toLongLong()] = w.at(2);
            } else if (w.first() == QLatin1String("many") && w.size() == 4) {
                // Only the last id is reported, and the ids before it are taken as consecutive.
                // "many 12 3 p5s7" stands for 10, 11 and 12 with the words p5s7m0, p5s7m1 and
                // p5s7m2.
                const qint64 last = w.at(1).toLongLong();
                const int n = w.at(2).toInt();
                for (int i = 0; i < n; ++i)
                    appended[last - n + 1 + i] = w.at(3) + QStringLiteral("m%1").arg(i);
            } else if (w.first() == QLatin1String("edit") && w.size() == 3) {
                edits[w.at(1).toLongLong()].emplace_back(child.seed, w.at(2));
            } else if (w.first() == QLatin1String("delete") && w.size() == 2) {
                deleted.insert(w.at(1).toLongLong());
            }
        }
        if (child.killed)
            killedSeeds.insert(child.seed);
    }

    // A text the last, unsaid step of a killed child may have written.
    bool unsaid(const QString &word) const
    {
        for (const quint32 seed : killedSeeds) {
            // The closing s keeps seed 1 from claiming the texts of seed 11: "p11s4" does not
            // start with "p1s".
            if (word.startsWith(QStringLiteral("p%1s").arg(seed)))
                return true;
        }
        return false;
    }
};

class TableSoak : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("kwirdel.db")); }

    void SetUp() override
    {
        TTableDBF t;
        t.setTableName(path());
        t.fieldDefs() = WordTable::Fields();
        t.indexDefs() = WordTable::Indexes();
        t.createTable();
    }

    std::map<qint64, QString> stored(QString *integrity) const
    {
        std::map<qint64, QString> out;
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path()).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *q = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &q, nullptr);
        if (sqlite3_step(q) == SQLITE_ROW)
            *integrity = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 0)));
        sqlite3_finalize(q);
        sqlite3_prepare_v2(db, "SELECT Counter, Word FROM records", -1, &q, nullptr);
        while (sqlite3_step(q) == SQLITE_ROW)
            out[sqlite3_column_int64(q, 0)] =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 1)));
        sqlite3_finalize(q);
        sqlite3_close(db);
        return out;
    }

    // The reader's rows in word order, with the check that they are in that order.
    static void expectInWordOrder(TTableDBF &t, const char *when)
    {
        // Equal neighbours pass, and so does a table of one row or none. A failed assertion leaves
        // only this function, not the calling test.
        for (int r = 1; r < t.recordCount(); ++r) {
            const QString a = t.rowFieldText(r - 1, 1), b = t.rowFieldText(r, 1);
            ASSERT_LE(a.compare(b, Qt::CaseInsensitive), 0)
                << when << ": " << a.toStdString() << " before " << b.toStdString();
        }
    }
};

TEST_F(TableSoak, ChangesFromManyProcessesAllArriveAndNoneComesBack)
{
    // The fixed seed picks the same victims and line counts on every run, though the step in which
    // a kill lands still depends on timing.
    QRandomGenerator rng(20261216);
    Ledger ledger;
    TTableDBF reader;
    reader.setTableName(path());
    reader.setIndexName(WordTable::ByWord);
    reader.open();

    for (int round = 0; round < Rounds; ++round) {
        std::vector<Child> children(ChildrenPerRound);
        for (int c = 0; c < ChildrenPerRound; ++c) {
            Child &child = children[size_t(c)];
            // Gives 1 to 3 in the first round and 31 to 33 in the last. Seeds stay unique while a
            // round has at most ten children, and the ledger relies on that.
            child.seed = quint32(round * 10 + c + 1);
            child.process = std::make_unique<QProcess>();
            // Errors go to the test's own error output, which keeps the reports on standard output
            // free of them.
            child.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.process->start(QStringLiteral(KW_TABLE_CHILD),
                                 {QStringLiteral("soak"), path(), QString::number(child.seed),
                                  QString::number(StepsPerChild)});
            ASSERT_TRUE(child.process->waitForStarted(10000));
        }
        const size_t victim = rng.bounded(ChildrenPerRound);
        // The upper bound is exclusive, so this is 3 to 24 lines. A victim that ends before its
        // lines are read is not killed.
        const int killAfter = int(rng.bounded(3, StepsPerChild));
        for (bool running = true; running;) {
            running = false;
            for (size_t c = 0; c < children.size(); ++c) {
                Child &child = children[c];
                // With no event loop running, this wait is what takes in output and notices an
                // exit. It is kept short so that every child gets its turn.
                child.process->waitForReadyRead(5);
                while (child.process->canReadLine())
                    child.lines << QString::fromUtf8(child.process->readLine()).trimmed();
                if (c == victim && !child.killed && child.lines.size() >= killAfter &&
                    child.process->state() == QProcess::Running) {
                    ::kill(pid_t(child.process->processId()), SIGKILL);
                    // Prevents a second signal, waives the "finished" line and marks the seed in
                    // the ledger.
                    child.killed = true;
                }
                if (child.process->state() != QProcess::NotRunning)
                    running = true;
            }
            // The parent keeps reading while they write.
            ASSERT_NO_THROW(reader.refresh());
            expectInWordOrder(reader, "while the children ran");
        }
        for (Child &child : children) {
            child.process->waitForFinished(30000);
            // Picks up lines that arrived after a child's last turn in the loop. A report cut
            // short by the kill has no line end and is not read.
            while (child.process->canReadLine())
                child.lines << QString::fromUtf8(child.process->readLine()).trimmed();
            if (!child.killed) {
                // value() yields an empty string for index -1, so a child that printed nothing
                // fails here without an invalid access.
                EXPECT_EQ(child.lines.value(child.lines.size() - 1), QStringLiteral("finished"))
                    << "child " << child.seed;
            }
            ledger.take(child);
        }
    }
    reader.close();

    QString integrity;
    const std::map<qint64, QString> db = stored(&integrity);
    EXPECT_EQ(integrity, QStringLiteral("ok"));
    // Keeps the checks below from passing merely because hardly anything was appended.
    ASSERT_GT(ledger.appended.size(), 40u);

    // This also requires that the Counter of a deleted record is not given to a new one.
    for (const qint64 id : ledger.deleted)
        EXPECT_EQ(db.count(id), 0u) << "deleted record " << id << " came back";
    size_t missing = 0;
    for (const auto &[id, word] : ledger.appended) {
        if (!ledger.deleted.count(id) && !db.count(id))
            ++missing;
    }
    // Only the unsaid last step of a killed child can have deleted a record without saying so.
    EXPECT_LE(missing, ledger.killedSeeds.size());

    std::set<QString> seen;
    for (const auto &[id, word] : db) {
        EXPECT_TRUE(seen.insert(word).second) << word.toStdString() << " is there twice";
        const auto edits = ledger.edits.find(id);
        // Skips every text of a killed child, reported or not, because its last write may be
        // unknown.
        if (ledger.unsaid(word))
            continue;
        if (edits == ledger.edits.end()) {
            // An id that no child reported is compared with an empty text, so an unexplained
            // record fails.
            EXPECT_EQ(ledger.appended.count(id) ? ledger.appended.at(id) : QString(), word)
                << "record " << id;
            continue;
        }
        std::set<quint32> editors;
        std::set<QString> said;
        for (const auto &[seed, text] : edits->second) {
            editors.insert(seed);
            said.insert(text);
        }
        // A single editor's last report must be the final text. With editors 11 and 12 the ledger
        // cannot tell who wrote last, so any reported text is accepted.
        if (editors.size() == 1)
            EXPECT_EQ(word, edits->second.back().second) << "record " << id; // its last said text
        else
            EXPECT_TRUE(said.count(word)) << "record " << id << " holds " << word.toStdString();
    }

    // A fresh open sees what SQLite holds, and the index files name every index in the right order.
    for (const QString &index :
         {QString(), WordTable::ByWord, WordTable::ByDescription, WordTable::ByWordDescription}) {
        TTableDBF fresh;
        fresh.setTableName(path());
        fresh.setIndexName(index);
        ASSERT_NO_THROW(fresh.open()) << index.toStdString();
        std::map<qint64, QString> seenByIt;
        for (fresh.first(); !fresh.eof(); fresh.next())
            seenByIt[fresh.fieldAsString(WordTable::CounterField).toLongLong()] =
                fresh.fieldAsString(WordTable::WordField);
        // Every index must lead to the same ids and words that SQLite returned.
        EXPECT_EQ(seenByIt, db) << index.toStdString();
        if (index == WordTable::ByWord)
            expectInWordOrder(fresh, "after a fresh open");
    }
}

} // namespace
