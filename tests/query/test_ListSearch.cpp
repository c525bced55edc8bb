#include "common/Errors.h"
#include "query/ListSearch.h"
#include "query/Query.h"
#include "query/Question.h"
#include "query/RunQuery.h"
#include "store/QueryResult.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"
#include "store/bdeunit.h"
#include "support/CoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using Rec = ListRecord;

struct Shown {
    QString word;
    QString clue;
    QString list;
    QString score;
    bool operator==(const Shown &) const = default;
};

void PrintTo(const Shown &s, std::ostream *out)
{
    *out << s.word.toStdString() << " | " << s.clue.toStdString() << " | " << s.list.toStdString() << " | "
         << s.score.toStdString();
}

QList<Shown> RowsOf(const MergedResult &r)
{
    QList<Shown> rows;
    for (int i = 0; i < r.count(); ++i)
        rows << Shown{r.text(i, MergedResult::Column::Word), r.text(i, MergedResult::Column::Clue),
                      r.text(i, MergedResult::Column::List), r.text(i, MergedResult::Column::Score)};
    return rows;
}

// The own table and two lists, one scored, sharing some records with the own table and with each
// other: the cases of the once-only rule.
const QList<Rec> kOwn = {
    {"CAT", "Small domestic animal", {}},
    {"OAK", "A tree", {}},
    {"ELM", "Shade tree", {}},
};
const QList<Rec> kScored = {
    {"CAT", "Small domestic animal", "40"}, // the own table has it
    {"cat", "Small domestic animal", "90"}, // not the same word: the case differs
    {"ASH", "A tree", "70"},
    {"OAK", "A tree", "55"}, // the own table has it
    {"YEW", "Evergreen", "20"},
    {"BOX", "Hedge shrub", {}},
};
const QList<Rec> kClues = {
    {"ASH", "A tree", {}}, // the scored list has it
    {"ASH", "Cinder", {}},
    {"ELM", "Shade tree ", {}}, // a blank more than the own table's
    {"BEE", "Honey maker", {}},
};

class ListSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeListTable(path("kwirdel.db"), kOwn, false);
        MakeListTable(path("scored.db"), kScored, true);
        MakeListTable(path("clues.db"), kClues, false);
        own.setTableName(path("kwirdel.db"));
        own.setFiltered(true);
        own.open();
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    // Asks the own table, then the lists the same, as the search window does; the rows stay until
    // the next question.
    const MergedResult &ask(Question q, bool byScore = false)
    {
        RunQuery(own, BuildQuery(q, own.fieldIndex(WordTable::WordField),
                                 own.fieldIndex(WordTable::DescriptionField)));
        asked = lists.follow(own, byScore);
        return *asked;
    }
    std::shared_ptr<const MergedResult> asked;

    static Question Every(Question::Order order)
    {
        Question q;
        q.order = order;
        return q;
    }

    QTemporaryDir dir;
    TTableDBF own;
    QStringList told;
    ListSearch lists{[this](const QString &m) { told << m; }};
};

TEST_F(ListSearchTest, RowsMergeInTheOrderAskedAndARecordHeldEarlierShowsOnce)
{
    lists.setLists({{path("scored.db"), "Scored", 0}, {path("clues.db"), "Clues", 0}});
    ASSERT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
    Question trees;
    trees.clue = QStringLiteral("tree");
    trees.order = Question::Order::Clue;
    // By clue: A tree (ASH from the scored list, OAK from the own table), Shade tree twice (the
    // clue list's differs by its blank).
    EXPECT_EQ(RowsOf(ask(trees)), (QList<Shown>{{"OAK", "A tree", "", ""},
                                                {"ASH", "A tree", "Scored", "70"},
                                                {"ELM", "Shade tree", "", ""},
                                                {"ELM", "Shade tree ", "Clues", ""}}));
    Question three;
    three.word = QStringLiteral("***");
    three.order = Question::Order::Word;
    EXPECT_EQ(RowsOf(ask(three)), (QList<Shown>{{"ASH", "A tree", "Scored", "70"},
                                                {"ASH", "Cinder", "Clues", ""},
                                                {"BEE", "Honey maker", "Clues", ""},
                                                {"BOX", "Hedge shrub", "Scored", ""},
                                                {"CAT", "Small domestic animal", "", ""},
                                                {"cat", "Small domestic animal", "Scored", "90"},
                                                {"ELM", "Shade tree", "", ""},
                                                {"ELM", "Shade tree ", "Clues", ""},
                                                {"OAK", "A tree", "", ""},
                                                {"YEW", "Evergreen", "Scored", "20"}}));
    // Best score first, then the rows without one by word.
    EXPECT_EQ(RowsOf(ask(three, true)), (QList<Shown>{{"cat", "Small domestic animal", "Scored", "90"},
                                                      {"ASH", "A tree", "Scored", "70"},
                                                      {"YEW", "Evergreen", "Scored", "20"},
                                                      {"ASH", "Cinder", "Clues", ""},
                                                      {"BEE", "Honey maker", "Clues", ""},
                                                      {"BOX", "Hedge shrub", "Scored", ""},
                                                      {"CAT", "Small domestic animal", "", ""},
                                                      {"ELM", "Shade tree", "", ""},
                                                      {"ELM", "Shade tree ", "Clues", ""},
                                                      {"OAK", "A tree", "", ""}}));
}

// Every record shows: in the records' own order the tables come one after the other, in any order
// the same records are left out, and a pair the own table gains leaves the list's row out when
// every record is asked again.
TEST_F(ListSearchTest, EveryRecordShowsEachTableInTurnAndLeavesOutTheSameRecords)
{
    lists.setLists({{path("scored.db"), "Scored", 0}, {path("clues.db"), "Clues", 0}});
    ShowEveryRecord(own, QString());
    const QList<Shown> every = RowsOf(*lists.follow(own, false));
    EXPECT_EQ(every, (QList<Shown>{{"CAT", "Small domestic animal", "", ""},
                                   {"OAK", "A tree", "", ""},
                                   {"ELM", "Shade tree", "", ""},
                                   {"cat", "Small domestic animal", "Scored", "90"},
                                   {"ASH", "A tree", "Scored", "70"},
                                   {"YEW", "Evergreen", "Scored", "20"},
                                   {"BOX", "Hedge shrub", "Scored", ""},
                                   {"ASH", "Cinder", "Clues", ""},
                                   {"ELM", "Shade tree ", "Clues", ""},
                                   {"BEE", "Honey maker", "Clues", ""}}));
    ShowEveryRecord(own, WordTable::ByWord);
    const std::shared_ptr<const MergedResult> byWord = lists.follow(own, false);
    EXPECT_EQ(byWord->count(), every.size());
    EXPECT_EQ(byWord->text(0, MergedResult::Column::Word), "ASH");
    own.appendRecord({QVariant(), QStringLiteral("BEE"), QStringLiteral("Honey maker")});
    own.flushBuffers();
    ShowEveryRecord(own, WordTable::ByWord);
    const QList<Shown> again = RowsOf(*lists.follow(own, false));
    EXPECT_EQ(again.size(), every.size());
    EXPECT_TRUE(again.contains(Shown{"BEE", "Honey maker", "", ""}));
    EXPECT_FALSE(again.contains(Shown{"BEE", "Honey maker", "Clues", ""}));
}

TEST_F(ListSearchTest, AMinimumScoreLeavesOutTheListsRecordsUnderItAndTheyHideNothing)
{
    const struct {
        int minScore;
        QStringList words;
    } cases[] = {
        {0, {"ASH", "BOX", "cat", "YEW"}},
        {21, {"ASH", "cat"}}, // no score is under every minimum
        {90, {"cat"}},
        {91, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.minScore);
        lists.setLists({{path("scored.db"), "Scored", c.minScore}});
        ShowEveryRecord(own, WordTable::ByWord);
        const std::shared_ptr<const MergedResult> r = lists.follow(own, false);
        QStringList words;
        for (int i = 0; i < r->count(); ++i) {
            if (!r->text(i, MergedResult::Column::List).isEmpty())
                words << r->text(i, MergedResult::Column::Word);
        }
        EXPECT_EQ(words, c.words);
    }
    // A record under a list's minimum hides nothing: a list after it that holds it too shows it.
    lists.setLists({{path("scored.db"), "Scored", 71}, {path("clues.db"), "Clues", 0}});
    ShowEveryRecord(own, WordTable::ByWord);
    const QList<Shown> rows = RowsOf(*lists.follow(own, false));
    EXPECT_TRUE(rows.contains(Shown{"ASH", "A tree", "Clues", ""}));
    EXPECT_FALSE(rows.contains(Shown{"ASH", "A tree", "Scored", "70"}));
}

TEST_F(ListSearchTest, AListThatCannotBeOpenedIsNamedOnceAndTheOthersAnswer)
{
    QFile text(path("notes.db"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a table at all\n");
    text.close();
    lists.setLists(
        {{path("missing.db"), "Gone", 0}, {path("notes.db"), "Broken", 0}, {path("clues.db"), "Clues", 0}});
    ASSERT_EQ(told.size(), 2);
    EXPECT_TRUE(told[0].startsWith("The word list Gone (" + QDir::toNativeSeparators(path("missing.db")) +
                                   ") cannot be opened: "))
        << told[0].toStdString();
    EXPECT_TRUE(told[1].startsWith("The word list Broken (")) << told[1].toStdString();
    for (const QString &m : told) {
        EXPECT_TRUE(m.endsWith(". It is left out.")) << m.toStdString();
        EXPECT_FALSE(m.contains(".. ")) << m.toStdString();
    }
    Question bee;
    bee.word = QStringLiteral("BEE");
    bee.order = Question::Order::Word;
    EXPECT_EQ(RowsOf(ask(bee)), (QList<Shown>{{"BEE", "Honey maker", "Clues", ""}}));
    EXPECT_EQ(told.size(), 2);
    // Set again, as each change in the lists' window does: the broken list is not named again,
    // and the list kept open answers under its new name.
    lists.setLists({{path("clues.db"), "Mine", 0}, {path("notes.db"), "Broken", 0}});
    EXPECT_EQ(told.size(), 2);
    EXPECT_EQ(RowsOf(ask(bee)), (QList<Shown>{{"BEE", "Honey maker", "Mine", ""}}));
}

// With no list, the own table's rows alone, as they stand.
TEST_F(ListSearchTest, WithoutListsTheOwnRowsAreTheResult)
{
    lists.setLists({});
    EXPECT_FALSE(lists.active());
    Question three;
    three.word = QStringLiteral("***");
    three.order = Question::Order::Word;
    const MergedResult &r = ask(three);
    ASSERT_EQ(r.count(), own.recordCount());
    for (int i = 0; i < r.count(); ++i)
        EXPECT_EQ(r.text(i, MergedResult::Column::Word), own.rowFieldText(i, own.fieldIndex("Word")));
}

// Every kind of question over the own table and two lists gives the rows that one table holding
// all their records (each pair once, in the tables' priority) gives, in the same order.
TEST_F(ListSearchTest, EveryKindOverListsAgreesWithOneTableOfAllTheRecords)
{
    // Lists much longer than most answers, some of the filler in both lists.
    QList<Rec> scored = kScored;
    QList<Rec> clues = kClues;
    // Thousands of rows, so that the pairs are sorted the way large answers are.
    for (int i = 0; i < 6000; ++i) {
        // Few scores, so that many rows tie on theirs.
        scored << Rec{QStringLiteral("QQ%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("filler"),
                      QString::number(i % 7)};
        clues << Rec{
            QStringLiteral("QQ%1").arg(i + 3000, 4, 10, QLatin1Char('0')), QStringLiteral("filler"), {}};
    }
    MakeListTable(path("bigscored.db"), scored, true);
    MakeListTable(path("bigclues.db"), clues, false);
    QList<Rec> all;
    std::set<std::pair<QString, QString>> seen;
    for (const QList<Rec> *t :
         {&kOwn, static_cast<const QList<Rec> *>(&scored), static_cast<const QList<Rec> *>(&clues)}) {
        for (const Rec &r : *t) {
            if (seen.insert({r.word, r.clue}).second)
                all << Rec{r.word, r.clue, {}};
        }
    }
    MakeListTable(path("all.db"), all, false);
    TTableDBF one;
    one.setTableName(path("all.db"));
    one.setFiltered(true);
    one.open();
    lists.setLists({{path("bigscored.db"), "Scored", 0}, {path("bigclues.db"), "Clues", 0}});

    struct Asked {
        const char *word;
        const char *clue;
        bool anagram;
        bool extended;
        bool accents;
    };
    const Asked asked[] = {
        {"***", "", false, false, false},
        {"C*T", "", false, false, false},
        {"", "tree", false, false, false},
        {"", "+TRE", false, false, false},
        {"TAC", "", true, false, false},
        {"HAS", "tree", true, false, false},
        {"%1%", "", false, true, false},
        {"(3)", "", false, true, false},
        {"", "tree -shade", false, true, false},
        {"[A-C]**", "", false, true, false},
        {"?A?", "", true, true, false},
        {"CAT", "", false, false, true},
        {"QQ****", "", false, false, false},
        {"", "filler", false, false, false},
        {"******", "filler", false, false, false},
    };
    for (const Asked &a : asked) {
        for (const Question::Order order :
             {Question::Order::Word, Question::Order::Clue, Question::Order::WordAndClue}) {
            Question q;
            q.word = QString::fromUtf8(a.word);
            q.clue = QString::fromUtf8(a.clue);
            q.modes.anagram = a.anagram;
            q.modes.extended = a.extended;
            q.modes.ignoreAccents = a.accents;
            q.order = order;
            SCOPED_TRACE(
                QStringLiteral("%1 | %2 | order %3").arg(q.word, q.clue).arg(int(order)).toStdString());
            const std::shared_ptr<const QueryResult> expected =
                RunQuery(one, BuildQuery(q, one.fieldIndex("Word"), one.fieldIndex("Description")));
            const MergedResult &merged = ask(q);
            QList<std::pair<QString, QString>> want;
            QList<std::pair<QString, QString>> got;
            for (int i = 0; i < expected->count(); ++i)
                want << std::pair(expected->fieldText(i, 1), expected->fieldText(i, 2));
            for (int i = 0; i < merged.count(); ++i)
                got << std::pair(merged.text(i, MergedResult::Column::Word),
                                 merged.text(i, MergedResult::Column::Clue));
            EXPECT_EQ(got, want);
            if (order != Question::Order::Word)
                continue;
            // Best score first, no score last, and rows that tie as the word order has them.
            QList<Shown> byScore = RowsOf(merged);
            std::stable_sort(byScore.begin(), byScore.end(), [](const Shown &x, const Shown &y) {
                const int sx = x.score.isEmpty() ? -1 : x.score.toInt();
                const int sy = y.score.isEmpty() ? -1 : y.score.toInt();
                return sx > sy;
            });
            EXPECT_EQ(RowsOf(ask(q, true)), byScore);
        }
    }
}

} // namespace
