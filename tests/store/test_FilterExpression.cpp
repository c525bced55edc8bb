/*
 * Tests the filter language from two sides: which rows of a small fixed table an expression keeps,
 * and what message and position a malformed one reports. Cases flow through kept(), which parses
 * the text once against wordFields() and then asks matches() about each row in turn. RowRecord
 * adapts a plain Row to the FilterRecord interface; its field numbers are positions in
 * wordFields(), so the two must change together. Separate tests cover letters outside ASCII, empty
 * numeric values, deep nesting and very long chains.
 */
#include "store/FilterExpression.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct Row {
    int counter;
    std::optional<QString> word;
    std::optional<QString> description;
};

// Holds a reference, not a copy, so the Row must outlive it. The uses below wrap rows from the
// static table behind rows().
class RowRecord : public FilterRecord {
public:
    explicit RowRecord(const Row &row) : row_(row) {}
    // A missing optional becomes an empty QString, so text() alone cannot tell null from empty;
    // isNull() does that. Field 2 is served by the default branch.
    QString text(int field) const override
    {
        switch (field) {
        case 0:
            return QString::number(row_.counter);
        case 1:
            return row_.word.value_or(QString());
        default:
            return row_.description.value_or(QString());
        }
    }
    bool isNull(int field) const override
    {
        return (field == 1 && !row_.word) || (field == 2 && !row_.description);
    }

private:
    const Row &row_;
};

// The true flag makes Counter compare as a number, so 9 is below 10, where as text "9" would come
// after "10".
const std::vector<FilterField> &wordFields()
{
    static const std::vector<FilterField> fields{{"Counter", true}, {"Word", false}, {"Description", false}};
    return fields;
}

// Row 10 has no word and row 11 no description, which feeds the null tests. Counter 20 stands
// after 100, so an expected list such as {11, 100, 20} follows table order, not counter order.
const std::vector<Row> &rows()
{
    static const std::vector<Row> r{
        {1, "APPLE", "A fruit"},       {2, "apricot", "another fruit"},
        {3, "BANANA", "yellow fruit"}, {9, "O'BRIEN", "Irish name"},
        {10, std::nullopt, "no word"}, {11, "Abc", std::nullopt},
        {100, "ZEBRA", "Animal"},      {20, "echo", "ECHO"},
    };
    return r;
}

std::vector<int> kept(const QString &expression)
{
    const auto filter = FilterExpression::parse(expression, wordFields());
    std::vector<int> out;
    for (const Row &row : rows())
        if (filter->matches(RowRecord(row)))
            out.push_back(row.counter);
    return out;
}

std::vector<int> allCounters()
{
    std::vector<int> out;
    for (const Row &row : rows())
        out.push_back(row.counter);
    return out;
}

struct KeepCase {
    const char *expression;
    std::vector<int> counters;
};

class FilterKeeps : public ::testing::TestWithParam<KeepCase> {};

// Order counts as well as content, since kept() appends in table order.
TEST_P(FilterKeeps, KeepsExactlyTheseRecords)
{
    const KeepCase &c = GetParam();
    EXPECT_EQ(kept(QString::fromUtf8(c.expression)), c.counters) << c.expression;
}

// A null word compares as empty text, so row 10 passes "word <> 'A*'" and "word < 'b'" but fails
// "word = 'A*'". In the 'zebra' pair the parentheses decide row 100: without them its word is
// enough, with them its description "Animal" would also have to begin with "another".
INSTANTIATE_TEST_SUITE_P(
    Expressions, FilterKeeps,
    ::testing::Values(
        // the input box's own example: both fields begin with "A", in any case
        KeepCase{"word='A*' and description='A*'", {1, 2}},
        KeepCase{"Word='a*' AND DESCRIPTION='a*'", {1, 2}}, KeepCase{"word='A*'", {1, 2, 11}},
        KeepCase{"word = 'apple'", {1}}, KeepCase{"word = 'APPL'", {}}, // no star: the whole text must match
        KeepCase{"word = 'APPLE*'", {1}}, // the star also stands for no ending at all
        KeepCase{"word = '*'", {1, 2, 3, 9, 10, 11, 100, 20}},
        KeepCase{"word = 'O''BRIEN'", {9}}, // doubled quote inside a quoted text
        KeepCase{"word = \"o'brien\"", {9}}, KeepCase{"word = 'B*' or word = 'Z*'", {3, 100}},
        KeepCase{"not word = 'A*'", {3, 9, 10, 100, 20}}, KeepCase{"word <> 'A*'", {3, 9, 10, 100, 20}},
        KeepCase{"not not word = 'apple'", {1}},
        // "and" binds tighter than "or"
        KeepCase{"word = 'zebra' or word = 'A*' and description = 'another*'", {2, 100}},
        KeepCase{"(word = 'zebra' or word = 'A*') and description = 'another*'", {2}},
        KeepCase{"(word='A*' or word='B*') and not description='y*'", {1, 2, 11}},
        KeepCase{"word is null", {10}}, KeepCase{"description IS NOT NULL", {1, 2, 3, 9, 10, 100, 20}},
        KeepCase{"word = ''", {10}}, // an empty field compares as the empty text
        // a numeric field compares as a number, not as text ("100" < "9" as text)
        KeepCase{"counter < 10", {1, 2, 3, 9}}, KeepCase{"counter >= 11", {11, 100, 20}},
        KeepCase{"counter = '10'", {10}}, KeepCase{"counter <> 9.0", {1, 2, 3, 10, 11, 100, 20}},
        KeepCase{"counter > -1 and counter <= 2", {1, 2}},
        KeepCase{"counter = '1*'", {1, 10, 11, 100}}, // a starred text compares as text
        KeepCase{"word < 'b'", {1, 2, 10, 11}},
        KeepCase{"word >= 'B*'", {3, 9, 100, 20}},   // begins with "B" or comes after
        KeepCase{"word <= 'B*'", {1, 2, 3, 10, 11}}, // begins with "B" or comes before
        KeepCase{"word > 'B*'", {9, 100, 20}},
        KeepCase{"'A*' = word", {1, 2, 11}}, // operands either way round
        KeepCase{"'b' < word", {3, 9, 100, 20}}, KeepCase{"word = description", {20}},
        KeepCase{"word = 10", {}}, KeepCase{"  (\tword='E*')  ", {20}}));

// Blank text still yields a filter object, one that accepts each row, so kept() can use the result
// without a check.
TEST(FilterExpression, BlankTextKeepsEveryRecord)
{
    EXPECT_EQ(kept(""), allCounters());
    EXPECT_EQ(kept(" \t "), allCounters());
}

// Case folding reaches accented letters, so 'écl*' finds "ÉCLAIR", but the accent itself still
// counts and 'ecl*' does not match.
TEST(FilterExpression, ComparesCharactersBeyondAscii)
{
    const std::vector<FilterField> fields{{"Word", false}};
    struct One : FilterRecord {
        QString value;
        QString text(int) const override { return value; }
        bool isNull(int) const override { return value.isEmpty(); }
    } record;
    record.value = QStringLiteral("ÉCLAIR");
    EXPECT_TRUE(FilterExpression::parse(QStringLiteral("word='écl*'"), fields)->matches(record));
    EXPECT_FALSE(FilterExpression::parse(QStringLiteral("word='ecl*'"), fields)->matches(record));
}

// An empty value fails both "< 5" and ">= 5", so on a numeric field a comparison is not the same
// as the negation of its opposite.
TEST(FilterExpression, NumericFieldThatIsNotANumberFailsTheComparison)
{
    const std::vector<FilterField> fields{{"Amount", true}};
    struct One : FilterRecord {
        QString value;
        QString text(int) const override { return value; }
        bool isNull(int) const override { return value.isEmpty(); }
    } record;
    const auto lessThan = FilterExpression::parse(QStringLiteral("amount < 5"), fields);
    const auto notLess = FilterExpression::parse(QStringLiteral("amount >= 5"), fields);
    record.value = QStringLiteral("2.50");
    EXPECT_TRUE(lessThan->matches(record));
    record.value = QString();
    EXPECT_FALSE(lessThan->matches(record));
    EXPECT_FALSE(notLess->matches(record));
}

struct ErrorCase {
    const char *expression;
    const char *message;
};

class FilterRejects : public ::testing::TestWithParam<ErrorCase> {};

// Getting past parse() is itself a failure. Another exception type is not caught here, so it
// leaves the test body and fails the case.
TEST_P(FilterRejects, WithAMessageThatSaysWhatAndWhere)
{
    const ErrorCase &c = GetParam();
    try {
        FilterExpression::parse(QString::fromUtf8(c.expression), wordFields());
        ADD_FAILURE() << "accepted: " << c.expression;
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.expression;
    }
}

// Positions count from 1 and name the start of the offending token: in "word = 'abc" that is the
// opening quote at 8. Running out of input gives the length plus one, so the 13 characters of
// "word='A*' and" report 14.
INSTANTIATE_TEST_SUITE_P(
    Malformed, FilterRejects,
    ::testing::Values(
        ErrorCase{"word='A*' and",
                  "Filter expression incorrectly formed: unexpected end of expression at 14"},
        ErrorCase{"word='A*' and and word='B'",
                  "Filter expression incorrectly formed: unexpected 'and' at 15"},
        ErrorCase{"foo = 'x'", "Field 'foo' not found at 1"},
        ErrorCase{"word='A*' and wrd='B*'", "Field 'wrd' not found at 15"},
        ErrorCase{"word = 'abc", "Filter expression incorrectly formed: unterminated quoted text at 8"},
        ErrorCase{"word = 'it''s", "Filter expression incorrectly formed: unterminated quoted text at 8"},
        ErrorCase{"word == 'a'", "Filter expression incorrectly formed: unexpected '=' at 7"},
        ErrorCase{"word 'a'", "Filter expression incorrectly formed: unexpected 'a' at 6"},
        ErrorCase{"word", "Filter expression incorrectly formed: unexpected end of expression at 5"},
        ErrorCase{"(word = 'a'", "Filter expression incorrectly formed: unexpected end of expression at 12"},
        ErrorCase{"word = 'a')", "Filter expression incorrectly formed: unexpected ')' at 11"},
        ErrorCase{"()", "Filter expression incorrectly formed: unexpected ')' at 2"},
        ErrorCase{"counter = 'abc'", "Filter expression incorrectly formed: 'abc' is not a number at 11"},
        ErrorCase{"word # 'a'", "Filter expression incorrectly formed: unexpected character '#' at 6"},
        ErrorCase{"12abc = word", "Filter expression incorrectly formed: unexpected character 'a' at 3"},
        ErrorCase{"'a' is null", "Filter expression incorrectly formed: unexpected 'is' at 5"},
        ErrorCase{"word is 'x'", "Filter expression incorrectly formed: unexpected 'x' at 9"},
        ErrorCase{"word is not", "Filter expression incorrectly formed: unexpected end of expression at 12"},
        ErrorCase{"not", "Filter expression incorrectly formed: unexpected end of expression at 4"},
        ErrorCase{"and = 'x'", "Filter expression incorrectly formed: unexpected 'and' at 1"},
        ErrorCase{"word = 'a' word = 'b'", "Filter expression incorrectly formed: unexpected 'word' at 12"}));

TEST(FilterExpression, ShowsControlCharactersReadablyInMessages)
{
    // The zero character is joined in as a QChar, because a const char* text like those in
    // ErrorCase would end at it. Seven characters precede it, hence position 8.
    const QString text = QStringLiteral("word = ") + QChar(0) + QStringLiteral("'a'");
    try {
        FilterExpression::parse(text, wordFields());
        ADD_FAILURE() << "accepted";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Filter expression incorrectly formed: unexpected character 'U+0000' at 8"));
    }
}

// Position 201 means that 200 opening parentheses were taken and the next one refused. The second
// half makes sure that 50 levels still work.
TEST(FilterExpression, RejectsNestingBeyondTheBoundWithoutExhaustingTheStack)
{
    const QString deep = QString(100000, u'(') + QStringLiteral("word='a'") + QString(100000, u')');
    try {
        FilterExpression::parse(deep, wordFields());
        ADD_FAILURE() << "accepted";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Filter expression incorrectly formed: nested too deeply at 201"));
    }
    const QString fine = QString(50, u'(') + QStringLiteral("word='apple'") + QString(50, u')');
    EXPECT_TRUE(FilterExpression::parse(fine, wordFields())->matches(RowRecord(rows()[0])));
}

// A long "and" chain is not nesting, so the depth bound must not reject it. "APPLE" differs from
// each text 'x0' to 'x49999', so no term is false and evaluation cannot stop early; the term added
// last is the single false one and must turn the result.
TEST(FilterExpression, LongChainsEvaluateWithoutDeepRecursion)
{
    QStringList terms;
    for (int i = 0; i < 50000; ++i)
        terms << QStringLiteral("word<>'x%1'").arg(i);
    const auto all = FilterExpression::parse(terms.join(QStringLiteral(" and ")), wordFields());
    EXPECT_TRUE(all->matches(RowRecord(rows()[0])));
    terms << QStringLiteral("word='nothing'");
    const auto none = FilterExpression::parse(terms.join(QStringLiteral(" and ")), wordFields());
    EXPECT_FALSE(none->matches(RowRecord(rows()[0])));
}

} // namespace
