// What the shared records must keep true while they change under kept search data, a writer
// that holds the lock for a while, and batches of every size.
#include "common/ExtendedClue.h"
#include "common/Matchers.h"
#include "common/TextUtils.h"
#include "query/Query.h"
#include "query/QuestionKinds.h"
#include "store/Collation.h"
#include "store/RecordView.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Tests a table of records in three ways: clue questions asked while records change through two
// objects, changes made while another connection holds the write lock, and index orders after
// batches of several sizes. Helpers build the table in a temporary directory and reread it through
// a separate object, so the expected clue answers come from plain text matching over freshly read
// rows. The tests address records by Counter and count on it starting at 1 and rising by one per
// record, so the order of the appends matters.
constexpr int WordField = 1;
constexpr int ClueField = 2;

// Holds copies of the values, so it stays usable after the table object that read it has moved on
// or closed.
struct Row {
    qint64 id;
    QString word;
    QString clue;
};

// Creates the table with the first index definition alone, then adds the secondary indexes through
// the same object. That object ends with the function, so each test opens the table anew.
void MakeTable(const QString &path)
{
    TTableDBF t;
    t.setTableName(path);
    t.fieldDefs() = WordTable::Fields();
    t.indexDefs() = {WordTable::Indexes().front()};
    t.createTable();
    AddSecondaryIndexes(t);
}

// Without an index argument the name is empty, which selects the primary order.
void OpenOn(TTableDBF &t, const QString &path, const QString &index = QString())
{
    t.setTableName(path);
    t.setIndexName(index);
    t.open();
}

// Every live record, read without a filter in the primary order.
QList<Row> LiveRows(const QString &path)
{
    // A separate object leaves the cursor, index and filter of the object under test untouched.
    TTableDBF t;
    OpenOn(t, path);
    t.refresh();
    QList<Row> rows;
    for (t.first(); !t.eof(); t.next())
        rows.push_back({t.fieldAsString(WordTable::CounterField).toLongLong(), t.fieldText(WordField),
                        t.fieldText(ClueField)});
    return rows;
}

struct ClueQuestion {
    QuestionKind kind;
    QString text;
};

// The plain matcher of the question, blind to kept data.
bool PlainMatch(const ClueQuestion &q, const QString &clue)
{
    // Every kind other than ClueWords goes to the extended matcher, so a third kind in
    // ClueQuestions would need its own branch here.
    return q.kind == QuestionKind::ClueWords ? MatchClue(q.text, clue, true)
                                             : ExtendedClueMatcher(q.text, false).matches(clue);
}

// The records a clue question shows, with the hint the search window gives, in the clue order.
QList<qint64> ClueAnswer(TTableDBF &t, const ClueQuestion &q)
{
    // Both callbacks share this predicate: the hint runs its precheck, and the record filter asks
    // it about the current record.
    const PredicatePtr predicate = MakePredicate(q.kind, ClueField, q.text, false);
    t.setOnFilterHint([&](const TTableDBF &) { return predicate->precheck(); });
    t.setOnFilterRecord(
        [&](TTableDBF &table, bool &accept) { accept = predicate->matches(table.currentRecord()); });
    t.setFiltered(true);
    QList<qint64> ids;
    for (t.first(); !t.eof(); t.next())
        ids.push_back(t.fieldAsString(WordTable::CounterField).toLongLong());
    // The callbacks refer to the local predicate, so they come off the table before it goes out of
    // scope. Left in place, a later filtered walk would call through a dangling reference.
    t.setFiltered(false);
    t.setOnFilterRecord({});
    t.setOnFilterHint({});
    // The walk follows whichever index is set, so the ids are sorted before they are compared with
    // PlainAnswer. A record shown twice stays in the list twice and fails the comparison.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Judges each row by its text alone, with no table or hint involved, so an outdated kept list
// cannot leak into the expected answer.
QList<qint64> PlainAnswer(const QList<Row> &rows, const ClueQuestion &q)
{
    QList<qint64> ids;
    for (const Row &r : rows) {
        if (PlainMatch(q, r.clue))
            ids.push_back(r.id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The extended ones read every kept clue list: the whole words too, which tell "cat" from "cat's".
const std::vector<ClueQuestion> ClueQuestions = {
    {QuestionKind::ClueWords, QStringLiteral("cat")},
    {QuestionKind::ClueWords, QStringLiteral("small dog")},
    {QuestionKind::ClueWords, QStringLiteral("+anim")},
    {QuestionKind::ClueWords, QStringLiteral("+fe")},
    {QuestionKind::ClueWords, QStringLiteral("wolf")},
    {QuestionKind::ExtendedClueWords, QStringLiteral("\"small dog\"|wolf")},
    {QuestionKind::ExtendedClueWords, QStringLiteral("cat|feline -big")},
    {QuestionKind::ExtendedClueWords, QStringLiteral("small dog|wolf")},
    {QuestionKind::ExtendedClueWords, QStringLiteral("+anim|+fel")},
};

// Asks in whatever order t has at the moment. The refresh lets t pick up changes made through
// other objects, and state only labels the failure message.
void ExpectPlainClueAnswers(TTableDBF &t, const QString &path, const char *state)
{
    t.refresh();
    const QList<Row> rows = LiveRows(path);
    for (const ClueQuestion &q : ClueQuestions)
        EXPECT_EQ(ClueAnswer(t, q), PlainAnswer(rows, q)) << state << ": '" << qPrintable(q.text) << "'";
}

// A nearest hit need not be the wanted record, hence the check for the end and for the same id.
// The table is left in the primary order, so callers that need another index must set it again.
bool GoTo(TTableDBF &t, qint64 id)
{
    t.setIndexName(QString());
    t.findNearest(QString::number(id));
    return !t.eof() && t.fieldAsString(WordTable::CounterField).toLongLong() == id;
}

TEST(TableGuards, ClueAnswersFollowChangesMadeAfterTheKeptListsWereBuilt)
{
    // Declared before the table objects, so it is destroyed after them and the directory goes only
    // once they are gone.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kwirdel.db"));
    MakeTable(path);
    TTableDBF one;
    OpenOn(one, path, WordTable::ByDescription);
    // These become records 1, 2 and 3; FERRET and WOLF below become 4 and 5.
    one.appendRecords({{QVariant(), QStringLiteral("CAT"), QStringLiteral("a small cat")},
                       {QVariant(), QStringLiteral("DOG"), QStringLiteral("small dog of the farm")},
                       {QVariant(), QStringLiteral("ELK"), QStringLiteral("animal of the north")}});
    TTableDBF two;
    OpenOn(two, path, WordTable::ByDescription);
    // The first questions build the kept lists of every record.
    ExpectPlainClueAnswers(one, path, "at first");

    one.appendRecord(
        {QVariant(), QStringLiteral("FERRET"), QStringLiteral("animal that hunts, a cat's cousin")});
    ExpectPlainClueAnswers(one, path, "after an append through the asking object");
    two.appendRecord({QVariant(), QStringLiteral("WOLF"), QStringLiteral("wild dog, small wolf pack")});
    ExpectPlainClueAnswers(one, path, "after an append through another object");

    ASSERT_TRUE(GoTo(one, 1));
    one.edit();
    one.setFieldAsString(WordTable::DescriptionField, QStringLiteral("feline friend"));
    one.post();
    // GoTo left this object in the primary order, so these questions run without the clue index.
    ExpectPlainClueAnswers(one, path, "after an edit through the asking object");
    two.refresh();
    ASSERT_TRUE(GoTo(two, 3));
    two.edit();
    // Record 3 gains the word cat and also big, which one question excludes with a minus. A list
    // kept from its old text would hold neither.
    two.setFieldAsString(WordTable::DescriptionField, QStringLiteral("big cat of the north"));
    two.post();
    one.setIndexName(WordTable::ByDescription);
    ExpectPlainClueAnswers(one, path, "after an edit through another object");

    two.refresh();
    ASSERT_TRUE(GoTo(two, 2));
    two.deleteRecord();
    one.setIndexName(WordTable::ByDescription);
    ExpectPlainClueAnswers(one, path, "after a delete through another object");
    ASSERT_TRUE(GoTo(one, 4));
    one.deleteRecord();
    one.setIndexName(WordTable::ByDescription);
    ExpectPlainClueAnswers(one, path, "after a delete through the asking object");
}

// Another program writing to the table: it holds the engine's write lock for about half a second.
class WriteLockHolder {
public:
    // BEGIN IMMEDIATE takes the write lock at once instead of at the first write, so the lock is
    // already held when the constructor returns. If it fails, held() is false and no thread
    // starts.
    explicit WriteLockHolder(const QString &path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (held_)
            thread_ = std::thread([this] {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
            });
    }
    ~WriteLockHolder()
    {
        // The thread still uses db_, so it must end before the handle is closed. The join also
        // means that a block with a holder does not end before the COMMIT was tried.
        if (thread_.joinable())
            thread_.join();
        sqlite3_close(db_);
    }
    // The thread keeps a pointer to this object, and a copy would close the same handle a second
    // time.
    WriteLockHolder(const WriteLockHolder &) = delete;
    WriteLockHolder &operator=(const WriteLockHolder &) = delete;
    bool held() const { return held_; }

private:
    sqlite3 *db_ = nullptr;
    bool held_ = false;
    std::thread thread_;
};

TEST(TableGuards, ChangesWaitForAWriterThatHoldsTheLockForAWhile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kwirdel.db"));
    MakeTable(path);
    TTableDBF t;
    OpenOn(t, path);
    t.appendRecord({QVariant(), QStringLiteral("CAT"), QStringLiteral("a small cat")});
    t.appendRecord({QVariant(), QStringLiteral("DOG"), QStringLiteral("a dog")});

    {
        WriteLockHolder holder(path);
        ASSERT_TRUE(holder.held());
        EXPECT_NO_THROW(t.appendRecord({QVariant(), QStringLiteral("EMU"), QStringLiteral("a bird")}));
    }
    {
        // The cursor is placed before the lock is taken, so only the change itself meets the
        // waiting writer.
        ASSERT_TRUE(GoTo(t, 1));
        WriteLockHolder holder(path);
        ASSERT_TRUE(holder.held());
        // The edit re-reads its record before it writes.
        EXPECT_NO_THROW({
            t.edit();
            t.setFieldAsString(WordTable::DescriptionField, QStringLiteral("feline"));
            t.post();
        });
    }
    {
        ASSERT_TRUE(GoTo(t, 2));
        WriteLockHolder holder(path);
        ASSERT_TRUE(holder.held());
        EXPECT_NO_THROW(t.deleteRecord());
    }
    const QList<Row> rows = LiveRows(path);
    // CAT is record 1, DOG 2 and EMU 3. With 2 deleted, rows[0] is the edited record 1 and rows[1]
    // is EMU; the size is asserted first because both are indexed below.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].clue, QStringLiteral("feline"));
    EXPECT_EQ(rows[1].word, QStringLiteral("EMU"));
    t.close();

    t.setExclusive(true);
    t.open();
    {
        WriteLockHolder holder(path);
        // An exclusive table takes its lock at its first change, so the writer may get in
        // first: protecting then waits for it.
        EXPECT_NO_THROW(t.protectWithPassword(QStringLiteral("secret")));
    }
    t.close();
}

// The records of an order, by the fields of its index and then by Counter, as the order must be.
bool InOrder(const Row &a, const Row &b, const QString &index)
{
    const auto cmp = [](const QString &x, const QString &y) { return Collation::compareFolded(x, y); };
    // An empty index name matches no branch and leaves 0, so the primary order is judged by
    // Counter alone.
    int c = 0;
    if (index == WordTable::ByWord)
        c = cmp(a.word, b.word);
    else if (index == WordTable::ByDescription)
        c = cmp(a.clue, b.clue);
    else if (index == WordTable::ByWordDescription)
        c = cmp(a.word, b.word) != 0 ? cmp(a.word, b.word) : cmp(a.clue, b.clue);
    // Equal fields fall back to the lower Counter. The comparison is strict, so the same record
    // twice in a row counts as out of order.
    return c != 0 ? c < 0 : a.id < b.id;
}

TEST(TableGuards, EveryOrderHoldsEveryRecordInOrderAfterBatchesOfEverySize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kwirdel.db"));
    MakeTable(path);
    TTableDBF t;
    OpenOn(t, path, WordTable::ByWord);
    const QStringList indexes = {QString(), WordTable::ByWord, WordTable::ByDescription,
                                 WordTable::ByWordDescription};
    int total = 0;
    // Runs on across the batches, so a later batch continues the word pattern instead of repeating
    // it.
    int n = 0;
    // The table holds 1, 256, 512 and then 812 records after these batches.
    for (const int batch : {1, 255, 256, 300}) {
        QList<QVariantList> rows;
        for (int i = 0; i < batch; ++i, ++n) {
            // Words that sort far from the order they are added in, with ties and mixed case.
            const int k = (n * 7919) % 997;
            // For n = 1, k is 940, giving "w96" and "clue 268"; for n = 2, k is 883, giving "w39"
            // and "clue 105". The remainder by 211 makes the ties: k = 0 gives "W0" and k = 211
            // gives "w0".
            rows.push_back({QVariant(), (k % 3 ? QStringLiteral("w%1") : QStringLiteral("W%1")).arg(k % 211),
                            QStringLiteral("clue %1").arg((k * 31) % 401)});
        }
        t.appendRecords(rows);
        total += batch;
        for (const QString &index : indexes) {
            // The order changes on the open table. The last one stays set, so batches after the
            // first are appended under ByWordDescription.
            t.setIndexName(index);
            QList<Row> seen;
            for (t.first(); !t.eof(); t.next())
                seen.push_back({t.fieldAsString(WordTable::CounterField).toLongLong(), t.fieldText(WordField),
                                t.fieldText(ClueField)});
            // The count together with the strict order below shows that no record is lost or
            // repeated in this order.
            ASSERT_EQ(seen.size(), total) << "batch " << batch << ", index '" << qPrintable(index) << "'";
            for (qsizetype i = 1; i < seen.size(); ++i)
                ASSERT_TRUE(InOrder(seen[i - 1], seen[i], index))
                    << "batch " << batch << ", index '" << qPrintable(index) << "' at row " << i << ": "
                    << qPrintable(seen[i - 1].word) << " before " << qPrintable(seen[i].word);
        }
    }
}

} // namespace
