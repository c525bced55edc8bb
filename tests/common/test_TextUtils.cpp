/*
 * Checks the helpers that trim, upper-case, match, pad and split text, chiefly through tables of
 * cases. The matching functions run as parameterized suites, in which a fixture class, a TEST_P
 * body and one or more INSTANTIATE lists work together, while the others loop over a local table
 * or call the helper directly. Case texts are UTF-16 literals, turned into QString by S() just
 * before the call, so the tables themselves hold plain pointers. The expected values spell out the
 * rules for blanks, control characters, letter case and limits, so a change of any of these shows
 * up as a failing row.
 */
#include "common/TextUtils.h"

#include <QString>

#include <climits>
#include <gtest/gtest.h>

namespace {

// The length comes from the terminating zero, so a text with U+0000 inside would be cut here; the
// TrimText test passes a view with an explicit length for that reason.
QString S(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// One row for a two-argument matcher: a is the pattern or prefix, b the value it is tried on,
// handed over in that order.
struct PairCase {
    const char16_t *a;
    const char16_t *b;
    bool expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PairCase. Without it a failing row would be printed as raw bytes, which for two pointers says
// nothing about the texts.
void PrintTo(const PairCase &c, std::ostream *os)
{
    *os << "('" << S(c.a).toStdString() << "', '" << S(c.b).toStdString() << "')";
}

} // namespace

TEST(TrimText, RemovesOnlyControlCharactersAndBlanksAtTheEnds)
{
    // Blanks and control characters may be mixed at either end, here tab, blank, U+0001 in front
    // and CR, LF, U+001F, blank behind; the blank between the words survives.
    EXPECT_EQ(TrimText(u"\t \u0001cat dog\r\n\u001f "), u"cat dog");
    EXPECT_EQ(TrimText(u"\u00a0cat\u00a0"), u"\u00a0cat\u00a0"); // no-break space stays
    // The explicit length of 5 counts both zero characters. Measured up to its terminator, the
    // view would end before the "c" and the test would see an empty text.
    EXPECT_EQ(TrimText(QStringView(u"\0cat\0", 5)), u"cat");
    EXPECT_TRUE(TrimText(u" \t\r\n ").isEmpty());
    EXPECT_TRUE(TrimText(u"").isEmpty());
    EXPECT_EQ(TrimText(u"a \t b"), u"a \t b");
}

TEST(UpperText, UpperCasesOneCharacterForOne)
{
    EXPECT_EQ(UpperText(u"big Cat 9!"), u"BIG CAT 9!");
    EXPECT_EQ(UpperText(u"żółć é"), u"ŻÓŁĆ É");
    EXPECT_EQ(UpperText(u"ω straße"), u"Ω STRAẞE"); // ẞ is the capital of ß: one for one
    EXPECT_EQ(UpperText(u"STRAẞE"), u"STRAẞE");
    EXPECT_EQ(UpperText(u"").size(), 0);
    // Control characters have no upper case but still count: "a", tab, "b" and U+0001 give 4
    // characters in and 4 out.
    EXPECT_EQ(UpperText(u"a\tb\x01").size(), 4);
    EXPECT_EQ(UpperText(u"a\tb\x01"), u"A\tB\x01");
}

// An empty fixture, needed only to tie the parameter type to a suite name that TEST_P and
// INSTANTIATE_TEST_SUITE_P can share.
class MatchPatternCases : public ::testing::TestWithParam<PairCase> {};

TEST_P(MatchPatternCases, FitsByTheMask)
{
    const PairCase &c = GetParam();
    EXPECT_EQ(MatchPattern(S(c.a), S(c.b)), c.expected);
}

// The lengths are compared first, untrimmed; then the trimmed pattern is laid over the trimmed
// value from its first character. "C*T " and "CATS" are both 4 long, and C*T fits CAT, so the S is
// not looked at; "COLT" fails because T meets L, and "CAT" fails on length alone. "*" needs a
// character that is not a blank, or a position past the trimmed value: "CA*" fits " CA", but "*CA"
// does not, as the value becomes "CA" and C meets A. An empty pattern or an all-blank value
// matches nothing.
INSTANTIATE_TEST_SUITE_P(
    TextUtils, MatchPatternCases,
    ::testing::Values(
        PairCase{u"C*T", u"CAT", true}, PairCase{u"C*T", u"COT", true}, PairCase{u"C*T", u"cot", true},
        PairCase{u"c*t", u"COT", true}, PairCase{u"C*T", u"C-T", true}, PairCase{u"C*T", u"CART", false},
        PairCase{u"C*T", u"CT", false}, PairCase{u"C*T", u"CAB", false}, PairCase{u"***", u"abc", true},
        PairCase{u"***", u"   ", false}, PairCase{u"*", u"x", true}, PairCase{u"*", u" ", false},
        PairCase{u"CAT", u"cat", true}, PairCase{u"CAT", u"CAB", false}, PairCase{u"", u"", false},
        PairCase{u"   ", u"CAT", false}, PairCase{u"CAT", u"   ", false},
        // Blanks around the pattern count in the length test only.
        PairCase{u"C*T ", u"CAT", false}, PairCase{u"C*T ", u"CATS", true}, PairCase{u"C*T ", u"COTE", true},
        PairCase{u"C*T ", u"CUTE", true}, PairCase{u"C*T ", u"COLT", false}, PairCase{u" C*T", u"CATS", true},
        PairCase{u" C*T", u"COLT", false}, PairCase{u" C*T", u"CAT", false},
        // A pattern position past the trimmed value: "*" is satisfied, a character is not.
        PairCase{u"CA*", u"CA ", true}, PairCase{u"CAT", u"CA ", false}, PairCase{u"CA*", u" CA", true},
        PairCase{u"*CA", u" CA", false},
        // "*" in the value is an ordinary character.
        PairCase{u"CAT", u"C*T", false}, PairCase{u"C*T", u"C*T", true},
        // Blanks and punctuation inside a pattern are pattern characters.
        PairCase{u"A B", u"a b", true}, PairCase{u"A B", u"a-b", false}, PairCase{u"A*B", u"a b", true},
        // Characters outside ASCII upper-case and compare as letters.
        PairCase{u"Ż*Ł", u"żół", true}, PairCase{u"ŻÓŁ", u"ZOL", false}, PairCase{u"É*", u"éa", true},
        // Control characters at the ends are trimmed like blanks.
        PairCase{u"C*T\t", u"CATS", true}, PairCase{u"CAT", u"\tAT", false}));

// The limit is 255 characters, counted after trimming. At 256 even a text compared with itself, or
// a pattern made of "*" alone, is refused.
TEST(MatchPattern, PatternLongerThanTheMaskMatchesNothing)
{
    const QString atLimit(255, QLatin1Char('A'));
    const QString pastLimit(256, QLatin1Char('A'));
    EXPECT_TRUE(MatchPattern(atLimit, atLimit.toLower()));
    EXPECT_FALSE(MatchPattern(pastLimit, pastLimit));
    QString wild(256, QLatin1Char('*'));
    EXPECT_FALSE(MatchPattern(wild, pastLimit));
    // Blanks around it do not count against the mask.
    const QString padded = QLatin1Char(' ') + atLimit + QLatin1Char(' ');
    // Padded is 257 long and so is the value, 255 + 2, which satisfies the length test; the
    // trimmed pattern is back at 255 and within the limit.
    EXPECT_TRUE(MatchPattern(padded, atLimit + QStringLiteral("XY")));
}

// A type of its own, although it takes the same PairCase rows, because the suite name is derived
// from the fixture.
class MatchPrefixCases : public ::testing::TestWithParam<PairCase> {};

TEST_P(MatchPrefixCases, BeginsTheText)
{
    const PairCase &c = GetParam();
    EXPECT_EQ(MatchPrefix(S(c.a), S(c.b)), c.expected);
}

// Unlike MatchPattern, nothing is trimmed, so " CA" does not begin "CAT". An empty prefix matches
// nothing, not even an empty text, and a prefix longer than the text fails. Letter case is
// ignored, also outside ASCII, but accents are not: "e" does not begin "é".
INSTANTIATE_TEST_SUITE_P(TextUtils, MatchPrefixCases,
                         ::testing::Values(PairCase{u"CA", u"CAT", true}, PairCase{u"ca", u"Cat", true},
                                           PairCase{u"CAT", u"CAT", true}, PairCase{u"CATS", u"CAT", false},
                                           PairCase{u"", u"CAT", false}, PairCase{u"CA", u"", false},
                                           PairCase{u"", u"", false}, PairCase{u" CA", u"CAT", false},
                                           PairCase{u"CT", u"CAT", false}, PairCase{u"AT", u"CAT", false},
                                           PairCase{u"ż", u"Żółw", true}, PairCase{u"e", u"é", false}));

// The width is a minimum, so longer numbers come out whole. The minus sign counts as a character
// and the zeros go in front of it: -5 at width 4 is "-5" plus two zeros, "00-5".
TEST(ZeroPad, FillsWithZerosInFrontAndNeverShortens)
{
    struct Case {
        int number;
        // The width has the range of an unsigned char, 0 to 255, and both ends are tested; the
        // failure message casts it to int, as the stream would otherwise print it as a character.
        unsigned char width;
        const char *expected;
    };
    const Case cases[] = {{7, 2, "07"},
                          {45, 2, "45"},
                          {0, 6, "000000"},
                          {1234, 6, "001234"},
                          {123, 2, "123"},
                          {1234567, 6, "1234567"},
                          {5, 0, "5"},
                          {0, 0, "0"},
                          {-5, 4, "00-5"},
                          {-12, 2, "-12"},
                          {INT_MIN, 2, "-2147483648"},
                          {INT_MAX, 12, "002147483647"}};
    for (const Case &c : cases)
        EXPECT_EQ(ZeroPad(c.number, c.width), QLatin1String(c.expected)) << c.number << " " << int(c.width);
    // The widest case: 255 places less the one digit leave 254 zeros.
    EXPECT_EQ(ZeroPad(3, 255), QString(254, QLatin1Char('0')) + QLatin1Char('3'));
}

// Only the blank U+0020 separates words. A tab or a no-break space is part of a word, so "a\tb" is
// one word and "\tx \ty" two, and punctuation standing alone counts as a word too.
TEST(WordCount, CountsRunsSeparatedByBlanksOnly)
{
    struct Case {
        const char16_t *text;
        int expected;
    };
    const Case cases[] = {{u"", 0},      {u"   ", 0},    {u"big  cat ", 2}, {u"a\tb", 1},   {u" big", 1},
                          {u"a b c", 3}, {u"-- , .", 3}, {u"a\u00a0b", 1},  {u"\tx \ty", 2}};
    for (const Case &c : cases)
        EXPECT_EQ(WordCount(S(c.text)), c.expected) << S(c.text).toStdString();
}

// Positions count from 1, and 0 means no such word. A start inside a word makes the rest of it
// word 1: from position 2 of "big wild" word 1 is "ig" and word 2 begins at 5. From the blank at
// 4, word 1 is "wild" at 5. A start below 1 or past the end, or an n below 1, gives 0.
TEST(WordPos, FindsTheBeginningOfTheNthWordFromTheStart)
{
    struct Case {
        int start;
        int n;
        const char16_t *text;
        int expected;
    };
    const Case cases[] = {
        {1, 2, u"big  wild", 6}, {7, 1, u"big  wild", 7}, {1, 3, u"big wild", 0}, {10, 1, u"big wild", 0},
        {1, 1, u"big wild", 1},  {1, 1, u"  big", 3},     {4, 1, u"big wild", 5}, {4, 2, u"big wild", 0},
        {1, 0, u"big", 0},       {1, -1, u"big", 0},      {1, 1, u"", 0},         {8, 1, u"big wild", 8},
        {9, 1, u"big wild", 0},  {0, 1, u"big wild", 0},  {-3, 1, u"big", 0},     {2, 2, u"big wild", 5}};
    for (const Case &c : cases)
        EXPECT_EQ(WordPos(c.start, c.n, S(c.text)), c.expected)
            << c.start << " " << c.n << " '" << S(c.text).toStdString() << "'";
}

// The result runs from the beginning of word first to the end of the last word asked for, with the
// blanks between kept as they are and those outside dropped. A count past the last word takes what
// there is. The INT_MAX row guards the arithmetic: first + count would overflow an int there.
TEST(ExtractWords, GivesTheWordsWithTheirInnerBlanks)
{
    struct Case {
        int first;
        int count;
        const char16_t *text;
        const char16_t *expected;
    };
    const Case cases[] = {
        {2, 1, u"big  wild cat", u"wild"}, {1, 2, u"big  wild cat", u"big  wild"},
        {3, 5, u"big wild cat", u"cat"},   {4, 1, u"big wild cat", u""},
        {1, 1, u"  big  ", u"big"},        {1, 3, u" a  b   c  ", u"a  b   c"},
        {2, 2, u"a\tb c\t d  ", u"c\t d"}, {1, 1, u"", u""},
        {1, 0, u"big wild", u""},          {1, -1, u"big wild", u""},
        {0, 1, u"big wild", u""},          {1, INT_MAX, u"big wild ", u"big wild"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExtractWords(c.first, c.count, S(c.text)), S(c.expected))
            << c.first << " " << c.count << " '" << S(c.text).toStdString() << "'";
}

TEST(CleanWord, UpperCasesAndDropsExactlyThePunctuationSet)
{
    EXPECT_EQ(CleanWord(u"(Cat),"), u"CAT");
    // Dropping a character does not split the word, so the two parts grow together; the MatchClue
    // cases with "big,cat" rest on this.
    EXPECT_EQ(CleanWord(u"big,cat"), u"BIGCAT");
    EXPECT_EQ(CleanWord(u"c*t"), u"CT");
    EXPECT_EQ(CleanWord(u"$5"), u"$5");
    EXPECT_EQ(CleanWord(u"-.-"), u"");
    EXPECT_EQ(CleanWord(u"é\u00bfż"), u"É\u00bfŻ"); // nothing outside ASCII is dropped

    QString dropped;
    QString kept;
    // Sends each ASCII character through on its own, zero included, and sorts it by whether
    // anything is left. The codes ascend, so dropped comes out in code order and can be compared
    // with one literal.
    for (char16_t c = 0; c < 128; ++c) {
        const QString one(QChar{c});
        const QString clean = CleanWord(one);
        if (clean.isEmpty())
            dropped += QChar(c);
        else
            kept += clean;
    }
    EXPECT_EQ(dropped, QLatin1String("!\"#%&'()*+,-./:;<=>?@[\\]_{}"));
    EXPECT_EQ(dropped.size(), 27);
    // 128 - 27 = 101 characters remain, which also shows that each kept character yields exactly
    // one. Letters arrive twice, as "a" and "A" both add "A".
    EXPECT_EQ(kept.size(), 128 - 27);
    EXPECT_TRUE(kept.contains(QLatin1String("$")));
    for (const char16_t c : {u'^', u'`', u'|', u'~', u'\u007f', u'0', u'Z'})
        EXPECT_TRUE(kept.contains(QChar(c))) << int(c);
    EXPECT_TRUE(kept.contains(QChar(u'\t')));
    EXPECT_TRUE(kept.contains(QChar(u' ')));
}

namespace {

// One MatchClue call. wholeWords chooses between comparing whole words and searching for parts of
// words, but a query that begins with "+" sets its own way of matching.
struct ClueCase {
    const char16_t *query;
    const char16_t *value;
    bool wholeWords;
    bool expected;
};

// Stands in the namespace of ClueCase for the same lookup as the other PrintTo.
void PrintTo(const ClueCase &c, std::ostream *os)
{
    *os << "('" << S(c.query).toStdString() << "', '" << S(c.value).toStdString() << "', "
        << (c.wholeWords ? "whole" : "off") << ")";
}

} // namespace

class MatchClueCases : public ::testing::TestWithParam<ClueCase> {};

TEST_P(MatchClueCases, FindsTheQueryWords)
{
    const ClueCase &c = GetParam();
    EXPECT_EQ(MatchClue(S(c.query), S(c.value), c.wholeWords), c.expected);
}

// Every query word has to equal some value word after both went through cleaning, in any order.
// "c*t" and "C.T." both become CT and match; "big,cat" becomes BIGCAT, which equals "Big-Cat!" but
// neither word of "big cat". A word that cleans to nothing, such as "-", makes the query fail. So
// does a word repeated in the query, even when the value repeats it as well: "cat cat," against
// "cat cat" is false.
INSTANTIATE_TEST_SUITE_P(
    WholeWords, MatchClueCases,
    ::testing::Values(
        ClueCase{u"big cat", u"A big wild cat", true, true},
        ClueCase{u"cat big", u"A big wild cat", true, true}, ClueCase{u"big cat", u"Big cats", true, false},
        ClueCase{u"big", u"Bigger", true, false}, ClueCase{u"cat", u"(Cat), dog.", true, true},
        ClueCase{u"dog", u"(Cat), dog.", true, true}, ClueCase{u"CAT", u"cat", true, true},
        ClueCase{u"c*t", u"C.T.", true, true}, ClueCase{u"c*t", u"cat", true, false},
        ClueCase{u"big,cat", u"big cat", true, false}, ClueCase{u"big,cat", u"Big-Cat!", true, true},
        ClueCase{u"$5", u"costs $5", true, true}, ClueCase{u"a1", u"A1!", true, true},
        ClueCase{u"cat cat", u"cat", true, false}, ClueCase{u"cat cat,", u"cat cat", true, false},
        ClueCase{u"big -", u"big - cat", true, false}, ClueCase{u"-", u"big - cat", true, false},
        ClueCase{u"", u"cat", true, false}, ClueCase{u"   ", u"cat", true, false},
        ClueCase{u"cat", u"", true, false}, ClueCase{u"cat", u" \t ", true, false},
        ClueCase{u"  big   cat  ", u"cat  big", true, true}, ClueCase{u"żółw", u"Wielki ŻÓŁW", true, true},
        ClueCase{u"cafe", u"café", true, false}, ClueCase{u"café", u"CAFÉ au lait", true, true},
        ClueCase{u"cat", u"\tcat\x01 dog", true, true}, ClueCase{u"a\tb", u"a b", true, false},
        ClueCase{u"a\tb", u"A\tB", true, true}, ClueCase{u"dog cat", u"cat", true, false}));

// A leading "+", blanks before it allowed, lets each query word match the beginning of a value
// word. It outranks wholeWords: "+ca" does not find "Vacation" even with false, where a plain part
// search would. Two different prefixes may share a value word, as in "+c ca" on "cat", but a
// repeated one fails. "+" alone accepts any value that has a word, even "--". A second "+" is
// dropped as punctuation, and one at the end has no special meaning.
INSTANTIATE_TEST_SUITE_P(
    Prefix, MatchClueCases,
    ::testing::Values(ClueCase{u"+big ca", u"Big cats", true, true},
                      ClueCase{u"+ca", u"Scary cat", true, true},
                      ClueCase{u"+ca", u"Vacation home", true, false},
                      ClueCase{u"+big", u"Bigger", true, true}, ClueCase{u"+ca ca", u"cat", true, false},
                      ClueCase{u"+c ca", u"cat", true, true}, ClueCase{u"+", u"anything", true, true},
                      ClueCase{u" + ", u"x", true, true}, ClueCase{u"+", u"  ", true, false},
                      ClueCase{u"+", u"", true, false}, ClueCase{u"+", u"--", true, true},
                      ClueCase{u"+ -", u"cat", true, false}, ClueCase{u"+ca", u"Vacation", false, false},
                      ClueCase{u"+ca", u"cat", false, true}, ClueCase{u"++ca", u"cat", true, true},
                      ClueCase{u"+cats", u"cat", true, false}, ClueCase{u"ca+", u"cat", true, false},
                      ClueCase{u"+ż", u"Żółw", true, true}));

// Here one query word found inside one value word is enough, so "big dog" finds "Big cats". Words
// that clean to nothing are no hit but do not spoil the others. The search never runs across a
// blank: "atv" is not found in "cat van". Cleaning comes first, so "c.t" looks for CT, found in
// ASCTA but not in SCAT.
INSTANTIATE_TEST_SUITE_P(
    Substring, MatchClueCases,
    ::testing::Values(ClueCase{u"cat", u"Vacation", false, true},
                      ClueCase{u"big dog", u"Big cats", false, true},
                      ClueCase{u"dog", u"Big cats", false, false}, ClueCase{u"cat cat", u"cat", false, true},
                      ClueCase{u"- cat", u"cat", false, true}, ClueCase{u"-", u"a - b", false, false},
                      ClueCase{u"c.t", u"scat", false, false}, ClueCase{u"c.t", u"a/ScTa", false, true},
                      ClueCase{u"ig ca", u"big", false, true}, ClueCase{u"", u"cat", false, false},
                      ClueCase{u"cat", u"", false, false}, ClueCase{u"atv", u"cat van", false, false}));

TEST(MatchClue, OnlyTheFirstEightyWordsTakePart)
{
    // 80 filler words, then "cat": the 81st word of the value is never looked at.
    QString words;
    // Gives w0 to w79, each followed by a blank, so whatever is appended becomes word 81 without a
    // separator of its own.
    for (int i = 0; i < 80; ++i)
        words += QStringLiteral("w%1 ").arg(i);
    EXPECT_FALSE(MatchClue(u"cat", words + QStringLiteral("cat"), true));
    // w79 is the 80th word and the last that counts, which pins the limit from the inside.
    EXPECT_TRUE(MatchClue(u"w79", words + QStringLiteral("cat"), true));
    EXPECT_TRUE(MatchClue(u"cat", QStringLiteral("cat ") + words, true));
    // The query's 81st word is ignored as well, so it need not be found.
    EXPECT_TRUE(MatchClue(words + QStringLiteral("absent"), words, true));
    // With part search one hit would do, but "cat" is query word 81 and none of the w words occurs
    // in the value. Put in front, in the next check, it is word 1 and is found.
    EXPECT_FALSE(MatchClue(words + QStringLiteral("cat"), u"cat", false));
    EXPECT_TRUE(MatchClue(QStringLiteral("cat ") + words, u"cat", false));
}
