#include "common/ExtendedAnagram.h"
#include "common/ExtendedClue.h"
#include "common/ExtendedPattern.h"
#include "common/LetterFold.h"
#include "common/Matchers.h"
#include "common/PatternError.h"
#include "common/TextUtils.h"
#include "query/Query.h"
#include "query/QuestionKinds.h"
#include "query/RunQuery.h"
#include "search/RecordFilter.h"
#include "store/Collation.h"
#include "store/QueryResult.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"
#include "support/CoreTestSupport.h"
#include "tools/import/WordNetReader.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

namespace {

struct Record {
    QString word;
    QString clue;
};

// Words whose raw length is not their number of letters, accents, letters beyond 16 bits and
// words without letters: where a pre-check made from the stored texts could go wrong.
const QList<Record> kAwkward = {
    {"ICE CREAM", "frozen dessert"},
    {"ICE-CREAM", "frozen dessert, hyphenated"},
    {"ice cream", "small frozen treat"},
    {"10000", "ten thousand"},
    {"20/20", "normal vision"},
    {"O'CLOCK", "of the clock"},
    {"ÉTÉ", "summer in French"},
    {"été", "café au lait summer"},
    {"STRAßE", "German street"},
    {"STRASSE", "street, written out"},
    {"ÆON", "an age"},
    {"ØRE", "Danish coin"},
    {"LEVEL", "flat and even"},
    {"RADAR", "detection system"},
    {"ABBA", "father"},
    {"AAAA", "screams"},
    {"\U0001D538BC", "a letter beyond sixteen bits"},
    {"-", "only a hyphen"},
    {" TEAL ", "blue-green duck, blanks around"},
    {"", "no word at all"},
    {"1st", "first"},
};

// The WordNet sample's adverbs and the first adjectives: real words and clues, with blanks,
// hyphens, apostrophes and digits among them.
std::vector<Record> SampleRecords()
{
    std::vector<Record> out;
    for (const Record &r : kAwkward)
        out.push_back(r);
    std::vector<WordEntry> entries;
    ImportTally tally;
    for (const QString &file : WordNetDataFiles(QStringLiteral("/usr/share/wordnet"))) {
        if (!file.endsWith(QLatin1String("data.adv")))
            continue;
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            ParseWordNetData(QString::fromUtf8(f.readAll()), file, entries, tally);
    }
    // Enough of them to hold every construct's matches, few enough for many questions.
    entries.resize(std::min<size_t>(entries.size(), 3000));
    for (const WordEntry &e : entries)
        out.push_back({e.word.left(WordTable::WordSize), e.clue.left(WordTable::DescriptionSize)});
    return out;
}

class QueryEngine : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        records_ = new std::vector<Record>(SampleRecords());
        TTableDBF t;
        QList<QVariantList> rows;
        for (const Record &r : *records_)
            rows.append({QVariant(), r.word, r.clue});
        MakeWordTable(t, dir_->filePath(WordTable::FileName), rows);
    }
    static void TearDownTestSuite()
    {
        delete records_;
        delete dir_;
    }

    void SetUp() override
    {
        table_.setTableName(dir_->filePath(WordTable::FileName));
        table_.open();
        table_.setOnFilterHint([this](const TTableDBF &t) { return query_.hint(t); });
        table_.setOnFilterRecord([this](TTableDBF &t, bool &accept) { accept = query_.accept(t); });
        table_.setFiltered(true);
        // The sample is there: the awkward records alone would prove little.
        ASSERT_GT(records_->size(), 1000u);
    }

    using Oracle = std::function<bool(const Record &)>;

    // Asks in every order its filled inputs take part in, with the pre-checks on and off, and
    // compares the rows with the oracles applied to every record. Returns how many records the
    // last order shows.
    int compare(const QString &word, const QString &clue, const Oracle &wordFits, const Oracle &clueFits)
    {
        query_.setWord(word);
        query_.setClue(clue);
        int found = 0;
        for (const QString &index :
             {WordTable::ByWord, WordTable::ByDescription, WordTable::ByWordDescription}) {
            const bool byWord = index != WordTable::ByDescription;
            const bool byClue = index != WordTable::ByWord;
            if ((byWord && word.isEmpty()) || (byClue && clue.isEmpty()))
                continue;
            std::multiset<std::string> expected;
            for (const Record &r : *records_) {
                if ((!byWord || wordFits(r)) && (!byClue || clueFits(r)))
                    expected.insert((r.word + QLatin1Char('|') + r.clue).toStdString());
            }
            found = int(expected.size());
            for (const bool prechecks : {true, false}) {
                query_.setPrechecks(prechecks);
                table_.setIndexName(QString());
                table_.setIndexName(index);
                std::multiset<std::string> shown;
                for (int row = 0; row < table_.recordCount(); ++row)
                    shown.insert(
                        (table_.rowFieldText(row, 1) + QLatin1Char('|') + table_.rowFieldText(row, 2))
                            .toStdString());
                EXPECT_EQ(shown, expected) << qPrintable(index) << " '" << qPrintable(word) << "' '"
                                           << qPrintable(clue) << "' pre-checks " << prechecks;
            }
        }
        query_.setPrechecks(true);
        return found;
    }

    void modes(bool anagram, bool extended, bool accents)
    {
        query_.setAnagram(anagram);
        query_.setExtended(extended);
        query_.setIgnoreAccents(accents);
    }

    static QTemporaryDir *dir_;
    static std::vector<Record> *records_;
    TTableDBF table_;
    WordQuery query_;
};

QTemporaryDir *QueryEngine::dir_ = nullptr;
std::vector<Record> *QueryEngine::records_ = nullptr;

const QStringList kClues = {"",
                            "small",
                            "-the",
                            "\"of the\"",
                            "manner|way",
                            "+quick -quickly",
                            "café",
                            "\"small tree\"|shrub",
                            "plant tree|shrub|\"of the\"",
                            "+sma|tre +of|the",
                            "tree|bush -small|large",
                            "a|an|the|in",
                            "a|an|the|in|of|to"};
const QStringList kPatterns = {"C%T",   "%IST", "12321",    "1221", "@#@#@", "[A-C]*[^AEIOU]",
                               "[!S]%", "ICE%", "********", "%",    "?*?",   "C@T",
                               "%LY",   "ST%E", "1%1",      "#@##", "ETE",   "STRASSE",
                               "%ERE%", "A%",   "*",        "%ÉE",  "%ß",    "C%T%S",
                               "%@T",   "%1T",  "%É",       "%É%"};
const QStringList kAnagrams = {
    "TEALS",  "(TEALS)",  "ST(EAL)", "TEALS%",   "@@##",    "[AEIOU]%", "?????",   "T*ALS",
    "LY%",    "(OWN)%",   "ETE",     "ICECREAM", "STRASSE", "%",        "T(EALS)", "(ABCDEFGHIJKLMNO)",
    "(ÉTÉS)", "(EEEEDTR)"};

// Every construct of the extended pattern and the extended clue words, with and without the
// accents, agrees with the plain matchers record for record.
TEST_F(QueryEngine, ExtendedPatternAndClueAgreeWithThePlainMatchers)
{
    int found = 0;
    for (const bool accents : {false, true}) {
        modes(false, true, accents);
        for (qsizetype i = 0; i < kPatterns.size(); ++i) {
            const QString &p = kPatterns[i];
            const ExtendedPatternMatcher pm(p, accents);
            // Each pattern alone and beside a clue question; each clue question alone too.
            for (const QString &c : {QString(), kClues[i % kClues.size()]}) {
                const ExtendedClueMatcher cm(c, accents);
                found += compare(
                             p, c, [&](const Record &r) { return pm.matches(r.word); },
                             [&](const Record &r) { return cm.matches(r.clue); }) > 0;
            }
        }
        for (const QString &c : kClues) {
            const ExtendedClueMatcher cm(c, accents);
            found += compare(
                         QString(), c, [](const Record &) { return true; },
                         [&](const Record &r) { return cm.matches(r.clue); }) > 0;
        }
    }
    // Most questions find something, so the comparison is not between two empty lists.
    EXPECT_GT(found, int(kPatterns.size() + kClues.size()));
}

TEST_F(QueryEngine, AnagramFamilyAgreesWithThePlainMatchers)
{
    int found = 0;
    for (const bool extended : {false, true}) {
        for (const bool accents : {false, true}) {
            modes(true, extended, accents);
            for (const QString &a : kAnagrams) {
                const ExtendedAnagramMatcher am(a, accents);
                const AnagramMatcher plain(a);
                const bool today = WordKind(a, true, extended, accents) == QuestionKind::Anagram;
                for (const QString &c : {QString(), QStringLiteral("small"), QStringLiteral("-the")}) {
                    const auto clueFits = [&](const Record &r) {
                        return extended  ? ExtendedClueMatcher(c, accents).matches(r.clue)
                               : accents ? MatchClue(FoldAccents(c), FoldAccents(r.clue), true)
                                         : MatchClue(c, r.clue, true);
                    };
                    found += compare(
                                 a, c,
                                 [&](const Record &r) {
                                     return today ? plain.matches(r.word) : am.matches(r.word);
                                 },
                                 clueFits) > 0;
                }
            }
        }
    }
    EXPECT_GT(found, int(kAnagrams.size()));
}

// An enumeration against the word split at its blanks and hyphens, the letters of each part
// counted: alone and beside clue words, in every order, pre-checks on and off, accents either way.
TEST_F(QueryEngine, EnumerationsAgreeWithTheWordsSplitAtTheirSeparators)
{
    const auto fits = [](const QString &enumeration, const QString &word, bool accents) {
        // "(3,5)" as lengths and the separator after each.
        QList<int> lengths;
        QString separators;
        for (const QString &part :
             enumeration.mid(1, enumeration.size() - 2).split(QRegularExpression("[,-]"))) {
            lengths << part.toInt();
        }
        for (const QChar c : enumeration) {
            if (c == QLatin1Char(',') || c == QLatin1Char('-'))
                separators += c == QLatin1Char(',') ? QLatin1Char(' ') : QLatin1Char('-');
        }
        const QString trimmed = word.trimmed();
        const QStringList runs = trimmed.split(QRegularExpression("[ -]+"));
        const QList<QRegularExpressionMatch> gaps = [&] {
            QList<QRegularExpressionMatch> all;
            auto it = QRegularExpression("[ -]+").globalMatch(trimmed);
            while (it.hasNext())
                all << it.next();
            return all;
        }();
        if (trimmed.isEmpty() || runs.size() != lengths.size())
            return false;
        for (qsizetype i = 0; i < runs.size(); ++i) {
            const QString letters = accents ? FoldAccents(runs[i]) : runs[i];
            const auto count =
                std::count_if(letters.begin(), letters.end(), [](QChar c) { return c.isLetter(); });
            if (count != lengths[i])
                return false;
            if (i > 0 &&
                (gaps[i - 1].captured().contains(QLatin1Char('-')) ? u'-' : u' ') != separators[i - 1])
                return false;
        }
        return true;
    };
    int found = 0;
    for (const bool accents : {false, true}) {
        modes(false, true, accents);
        for (const QString &e : {QStringLiteral("(6)"), QStringLiteral("(3,5)"), QStringLiteral("(4-2)"),
                                 QStringLiteral("(2,3,4)"), QStringLiteral("(4-2,3)"), QStringLiteral("(1)"),
                                 QStringLiteral("(7)"), QStringLiteral("(5,2)")}) {
            for (const QString &c : {QString(), QStringLiteral("manner|way")}) {
                const ExtendedClueMatcher cm(c, accents);
                found += compare(
                             e, c, [&](const Record &r) { return fits(e, r.word, accents); },
                             [&](const Record &r) { return cm.matches(r.clue); }) > 0;
            }
        }
    }
    EXPECT_GT(found, 8);
}

// The plain pattern and clue words with the accents ignored compare folded texts; with them
// counted, today's matchers.
TEST_F(QueryEngine, PlainModesAgreeWithThePlainMatchersWithAndWithoutAccents)
{
    const QStringList patterns = {"C*T**", "ETE", "STRASSE", "ÉTÉ", "*****", "ICE CREAM", "AEON"};
    const QStringList clues = {"", "cafe", "+quick"};
    for (const bool accents : {false, true}) {
        modes(false, false, accents);
        const auto fold = [&](const QString &s) { return accents ? FoldAccents(s) : s; };
        for (const QString &p : patterns) {
            for (const QString &c : clues)
                compare(
                    p, c, [&](const Record &r) { return MatchPattern(fold(p), fold(r.word)); },
                    [&](const Record &r) { return MatchClue(fold(c), fold(r.clue), true); });
        }
    }
    // The accents make a difference where the table holds them.
    modes(false, false, true);
    EXPECT_EQ(compare(
                  "STRASSE", "", [](const Record &r) { return FoldAccents(r.word).toUpper() == "STRASSE"; },
                  [](const Record &) { return true; }),
              2);
    EXPECT_EQ(compare(
                  "", "cafe", [](const Record &) { return true; },
                  [](const Record &r) { return r.clue.startsWith("café"); }),
              1);
}

// The pre-checks spare the tests records: with them on the record filter is asked about fewer
// records than with them off, and about every record that matches.
TEST_F(QueryEngine, PrechecksSpareTheTestsWhereTheyAreSafe)
{
    struct Case {
        bool anagram;
        bool extended;
        bool accents;
        QString word;
        QString clue;
        bool spares;
    };
    const QList<Case> cases = {
        {false, true, false, "C%T", "", true},
        {false, true, false, "12321", "", true},
        {true, true, false, "TEALS%", "", true},
        {true, false, false, "(TEALS)", "", true},
        {false, true, false, "", "\"of the\"", true},
        {false, false, false, "****LY", "", true},
        {false, true, true, "C%T", "", false},
        {true, true, true, "TEALS%", "", false},
        {false, true, false, "%ING", "", true},
        {false, true, false, "", "quickly|rapidly", true},
        {false, true, false, "", "quickly|slowly \"in a\"|degree", true},
        {true, true, false, "(TEALS)", "", true},
        {false, true, false, "1%1", "", true},
        {false, true, false, "", "quickly|slowly|rapidly|gently|loudly", true},
    };
    for (const Case &c : cases) {
        modes(c.anagram, c.extended, c.accents);
        query_.setWord(c.word);
        query_.setClue(c.clue);
        const QString index = c.word.isEmpty() ? WordTable::ByDescription : WordTable::ByWord;
        int asked[2] = {0, 0};
        int rows[2] = {0, 0};
        bool counting = false;
        table_.setOnFilterRecord([&](TTableDBF &t, bool &accept) {
            accept = query_.accept(t);
            if (counting)
                ++asked[query_.prechecks()];
        });
        for (const bool prechecks : {false, true}) {
            query_.setPrechecks(prechecks);
            table_.setIndexName(QString());
            counting = true;
            table_.setIndexName(index);
            counting = false;
            rows[prechecks] = table_.recordCount();
        }
        EXPECT_EQ(rows[0], rows[1]) << qPrintable(c.word) << qPrintable(c.clue);
        EXPECT_GT(rows[1], 0) << qPrintable(c.word) << qPrintable(c.clue);
        if (c.spares)
            EXPECT_LT(asked[1], asked[0] / 4) << qPrintable(c.word) << qPrintable(c.clue);
        else
            EXPECT_EQ(asked[1], asked[0]) << qPrintable(c.word) << qPrintable(c.clue);
    }
}

// A text the current mode cannot read throws the matcher's message, from the check and from the
// table's pass alike; the same text in a mode that reads it is no error.
TEST_F(QueryEngine, UnreadableTextsNameTheirFault)
{
    modes(false, true, false);
    query_.setWord("AB[CD");
    EXPECT_THROW(query_.check(), EPatternError);
    table_.setIndexName(QString());
    EXPECT_THROW(table_.setIndexName(WordTable::ByWord), EPatternError);
    EXPECT_EQ(table_.recordCount(), 0);
    try {
        query_.check();
    } catch (const EPatternError &e) {
        EXPECT_TRUE(e.message().startsWith("Pattern not understood:")) << qPrintable(e.message());
    }
    modes(false, false, false);
    EXPECT_NO_THROW(query_.check());
    modes(false, true, false);
    query_.setWord(QString());
    query_.setClue("\"small tree");
    EXPECT_THROW(query_.check(), EPatternError);
    modes(false, false, false);
    EXPECT_NO_THROW(query_.check());
}

// A query run on the table gives its rows in its order; the result stays as it was while the
// table runs other queries and records change, and an order the table lacks changes nothing.
TEST_F(QueryEngine, ARunQueryGivesAResultThatNothingLaterChanges)
{
    const int wordField = table_.fieldIndex(WordTable::WordField);
    const int clueField = table_.fieldIndex(WordTable::DescriptionField);
    const auto ask = [&](const QString &order, const QString &word, const QString &clue) {
        std::vector<PredicatePtr> predicates;
        if (!word.isEmpty())
            predicates.push_back(MakePredicate(QuestionKind::ExtendedPattern, wordField, word, false));
        if (!clue.isEmpty())
            predicates.push_back(MakePredicate(QuestionKind::ExtendedClueWords, clueField, clue, false));
        return std::make_shared<const Query>(order, std::move(predicates));
    };
    const auto rowsOf = [](const QueryResult &r) {
        std::vector<QString> rows;
        for (int row = 0; row < r.count(); ++row)
            rows.push_back(r.fieldText(row, 1) + QLatin1Char('|') + r.fieldText(row, 2));
        return rows;
    };
    const ExtendedPatternMatcher fits(u"%LY", false);
    std::vector<QString> expected;
    for (const Record &r : *records_) {
        if (fits.matches(r.word))
            expected.push_back(r.word + QLatin1Char('|') + r.clue);
    }
    ASSERT_GT(expected.size(), 10u);

    const std::shared_ptr<const QueryResult> words = RunQuery(table_, ask(WordTable::ByWord, "%LY", ""));
    std::vector<QString> shown = rowsOf(*words);
    std::vector<QString> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    std::vector<QString> sortedShown = shown;
    std::sort(sortedShown.begin(), sortedShown.end());
    EXPECT_EQ(sortedShown, sorted);
    EXPECT_EQ(table_.indexName(), WordTable::ByWord);
    EXPECT_EQ(table_.recordCount(), words->count());
    // In the word order: each row's word sorts no later than the next one's under the order.
    for (int row = 1; row < words->count(); ++row)
        EXPECT_LE(Collation::compareFolded(words->fieldText(row - 1, 1), words->fieldText(row, 1)), 0) << row;

    const ExtendedClueMatcher clueFits(u"manner|way -the", false);
    const auto clueRows = std::count_if(records_->begin(), records_->end(),
                                        [&](const Record &r) { return clueFits.matches(r.clue); });
    ASSERT_GT(clueRows, 10);
    const std::shared_ptr<const QueryResult> clues =
        RunQuery(table_, ask(WordTable::ByDescription, "", "manner|way -the"));
    EXPECT_EQ(clues->count(), clueRows);
    EXPECT_EQ(table_.recordCount(), clues->count());
    table_.appendRecord({QVariant(), QStringLiteral("QUIETLY"), QStringLiteral("small tree")});
    EXPECT_THROW(RunQuery(table_, ask(QStringLiteral("NoSuchOrder"), "%LY", "")), EDatabaseError);
    EXPECT_EQ(table_.indexName(), WordTable::ByDescription);
    EXPECT_EQ(rowsOf(*words), shown);
    // The other tests read the same table: the added record goes again, found by its word (the
    // clue question on show does not hold it, so the cursor is elsewhere).
    table_.setFiltered(false);
    for (table_.first(); !table_.eof(); table_.next()) {
        if (table_.fieldText(wordField) == QLatin1String("QUIETLY")) {
            table_.deleteRecord();
            break;
        }
    }
    EXPECT_EQ(size_t(table_.recordCount()), records_->size());
}

// A query's pre-checks join lane by lane, the first asking for a lane keeping it; off, none.
TEST(Query, PrecheckJoinsTheLanesOfItsPredicates)
{
    const PredicatePtr word = MakePredicate(QuestionKind::Pattern, 1, u"C*T", false);
    const PredicatePtr clue = MakePredicate(QuestionKind::ClueWords, 2, u"small", false);
    const PredicatePtr other = MakePredicate(QuestionKind::Pattern, 2, u"XY", false);
    const FilterHint h = Query(WordTable::ByWordDescription, {word, clue, other}).precheck();
    ASSERT_NE(h.find<LengthCheck>(), nullptr);
    EXPECT_EQ(h.find<LengthCheck>()->field, 1);
    EXPECT_EQ(h.find<LengthCheck>()->length, 3);
    ASSERT_NE(h.find<ClueBitsCheck>(), nullptr);
    EXPECT_EQ(h.find<ClueBitsCheck>()->field, 2);
    EXPECT_NE(h.find<ClueBitsCheck>()->signature, 0u);
    const FilterHint off = Query(WordTable::ByWordDescription, {word, clue}, false).precheck();
    EXPECT_EQ(off.find<LengthCheck>(), nullptr);
    EXPECT_EQ(off.find<ClueBitsCheck>(), nullptr);
    EXPECT_EQ(off.find<LettersCheck>(), nullptr);
    const FilterHint folded =
        Query(WordTable::ByWord, {MakePredicate(QuestionKind::Pattern, 1, u"C*T", true)}).precheck();
    EXPECT_EQ(folded.find<LengthCheck>(), nullptr);
    EXPECT_EQ(folded.find<HeadCheck>(), nullptr);

    // Only a pattern without fixed characters, asked alone, settles its records by their length.
    const PredicatePtr stars = MakePredicate(QuestionKind::Pattern, 1, u"***", false);
    const struct {
        std::vector<PredicatePtr> predicates;
        bool decides;
    } cases[] = {
        {{stars}, true},
        {{word}, false},
        {{stars, clue}, false},
        {{clue, stars}, false},
        {{MakePredicate(QuestionKind::Pattern, 1, u"***", true)}, false},
        {{MakePredicate(QuestionKind::ExtendedPattern, 1, u"***", false)}, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Query(WordTable::ByWord, cases[i].predicates).precheck().decides, cases[i].decides) << i;
    EXPECT_FALSE(Query(WordTable::ByWord, {stars}, false).precheck().decides);
}

// Clues that hold only longer words beginning with the question's words ("shrubs", "smaller
// trees") have every prefix bit of an option: the kept whole words spare the test nearly all.
TEST(ExtendedClueQuestion, WholeWordsSpareTheTestTheLongerWords)
{
    const QString question = QStringLiteral("\"small tree\"|shrub");
    const QStringList leads = {"tall shrubs",   "shrubs of the hills", "shrubbery and smaller trees",
                               "smaller trees", "small treetops",      "a shrubby plant with small trees",
                               "shrubland"};
    const QStringList hits = {"a shrub", "a small tree", "evergreen shrub", "small tree or shrub"};
    const ExtendedClueMatcher matcher(question, false);
    for (const QString &lead : leads) {
        const quint64 signature = ClueSignature(lead);
        const quint64 detail = ClueDetailSignature(lead);
        const bool prefixesHold =
            std::all_of(matcher.requiredAlternatives().begin(), matcher.requiredAlternatives().end(),
                        [&](const auto &group) {
                            return std::any_of(group.begin(), group.end(),
                                               [&](const ExtendedClueMatcher::SignatureOption &o) {
                                                   return (signature & o.required) == o.required &&
                                                          (detail & o.detail) == o.detail;
                                               });
                        });
        ASSERT_TRUE(prefixesHold) << qPrintable(lead);
        ASSERT_FALSE(matcher.matches(lead)) << qPrintable(lead);
    }

    QTemporaryDir dir;
    TTableDBF t;
    constexpr int Copies = 20;
    QList<QVariantList> rows;
    for (int copy = 0; copy < Copies; ++copy) {
        for (const QString &clue : leads + hits)
            rows.append({QVariant(), QStringLiteral("W%1").arg(rows.size()), clue});
    }
    MakeWordTable(t, dir.filePath(WordTable::FileName), rows);

    const Query query(WordTable::ByDescription,
                      {MakePredicate(QuestionKind::ExtendedClueWords,
                                     t.fieldIndex(WordTable::DescriptionField), question, false)});
    t.setIndexName(WordTable::ByDescription);
    t.setFiltered(true);
    t.setOnFilterHint([&](const TTableDBF &) { return query.precheck(); });
    int asked = 0;
    // Attaching the test runs the pass.
    t.setOnFilterRecord([&](TTableDBF &table, bool &accept) {
        ++asked;
        accept = query.matches(table);
    });
    EXPECT_EQ(t.recordCount(), Copies * hits.size());
    // A lead whose whole words happen to share the question's bits gets through with its copies.
    EXPECT_LT(asked - t.recordCount(), Copies * leads.size() / 4);
}

// A group of 1 to 6 alternatives of long words, each alternative at each place of the group: a
// record that holds only the alternative at that place is shown, with the pre-checks on and off.
// Long words carry detail bits, so the sweep over the kept details decides on every one of them.
TEST(ExtendedClueQuestion, EveryAlternativeOfAGroupFindsItsRecords)
{
    const QStringList words = {"hydrangea",     "rhododendron", "chrysanthemum",
                               "bougainvillea", "forsythia",    "magnolia"};
    QList<QVariantList> rows;
    for (const QString &w : words) {
        rows.append({QVariant(), w.toUpper(), QStringLiteral("a %1 in the garden").arg(w)});
        // Records that share the word's first letters and nothing else.
        rows.append({QVariant(), w.left(4).toUpper(), QStringLiteral("a %1 in the yard").arg(w.left(5))});
    }
    for (int i = 0; i < 200; ++i)
        rows.append(
            {QVariant(), QStringLiteral("FILLER"), QStringLiteral("plain garden soil number %1").arg(i)});
    QTemporaryDir dir;
    TTableDBF t;
    MakeWordTable(t, dir.filePath(WordTable::FileName), rows);
    const int field = t.fieldIndex(WordTable::DescriptionField);
    const int wordField = t.fieldIndex(WordTable::WordField);
    t.setIndexName(WordTable::ByDescription);
    t.setFiltered(true);
    for (qsizetype size = 1; size <= words.size(); ++size) {
        for (qsizetype first = 0; first < words.size(); ++first) {
            // The group's words from `first` on, round, so that each word takes each place.
            QStringList group;
            for (qsizetype k = 0; k < size; ++k)
                group << words[(first + k) % words.size()];
            const Query query(WordTable::ByDescription, {MakePredicate(QuestionKind::ExtendedClueWords, field,
                                                                       group.join('|'), false)});
            for (const bool prechecks : {true, false}) {
                t.setOnFilterHint(
                    [&](const TTableDBF &) { return prechecks ? query.precheck() : FilterHint(); });
                t.setOnFilterRecord([&](TTableDBF &table, bool &accept) { accept = query.matches(table); });
                QStringList shown;
                for (int row = 0; row < t.recordCount(); ++row)
                    shown << t.rowFieldText(row, wordField).toLower();
                QStringList expected = group;
                shown.sort();
                expected.sort();
                EXPECT_EQ(shown, expected) << qPrintable(group.join('|')) << " pre-checks " << prechecks;
            }
        }
    }
}

// The last letter a lane keeps, as the pattern test reads it with accents counted: a Latin-1
// letter upper-cased, or nothing known.
TEST(TextLastLetter, IsTheLastLetterUpperCasedWithItsAccent)
{
    const struct {
        QString text;
        char16_t last;
    } cases[] = {
        {"été", u'\u00c9'}, {"café", u'\u00c9'}, {"ØRE", u'E'}, {"cat", u'T'},     {"ice-cream!", u'M'},
        {"O'CLOCK", u'K'},  {"20/20", 0},        {"", 0},       {"1st", u'T'},     {"dom", u'M'},
        {"дом", 0},         {"STRAßE", u'E'},    {"soß", 0},    {"\U0001D538", 0}, {"øre ø", u'\u00d8'},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextLastLetter(c.text), c.last) << qPrintable(c.text);
}

// The letters lane's value: how many letters and the first, or nothing known.
TEST(TextLetters, CountsLettersAndKeepsTheFirstUpperCased)
{
    struct Case {
        QString text;
        int count;
        char16_t first;
    };
    const QList<Case> cases = {
        {"ice cream", 8, u'I'},       {"20/20", 0, 0}, {"-x-", 1, u'X'},
        {"été", 3, u'\u00c9'},        {"дом", 3, 0},   {"\U0001D538", 255, 0},
        {QString(300, u'a'), 255, 0}, {"", 0, 0},
    };
    for (const Case &c : cases) {
        const quint16 v = TextLetters(c.text);
        EXPECT_EQ(v & 0xFF, c.count) << qPrintable(c.text);
        if (c.count != 255) {
            EXPECT_EQ(char16_t(v >> 8), c.first) << qPrintable(c.text);
        }
        // Unknown proves nothing; a known count outside the range rules out.
        EXPECT_FALSE(LettersRuleOut(v, c.count == 255 ? 0 : c.count, c.count == 255 ? 0 : c.count, 0));
        if (c.count != 255) {
            EXPECT_TRUE(LettersRuleOut(v, c.count + 1, -1, 0)) << qPrintable(c.text);
        }
    }
}

// The first and last letters compared only where both rules read them alike: A to Z.
TEST(EndsDiffer, RulesOutOnlyDifferentLettersAToZ)
{
    struct Case {
        QString text;
        bool differ;
    };
    const QList<Case> cases = {
        {"LEVEL", false}, {"level", false}, {"ABBA", false},   {"ABC", true},
        {"a-b", true},    {"'tis", true},   {"x", false},      {"ÉTÉ", false},
        {"ÉTE", false},   {"STRAßE", true}, {"SOß", false},    {"20/20", false},
        {"", false},      {"dom", true},    {"Ævum æ", false}, {"ice cream", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EndsDiffer(TextLetters(c.text), TextLastLetter(c.text)), c.differ) << qPrintable(c.text);
    }
}

} // namespace
