#include "common/ExtendedPattern.h"
#include "common/PatternError.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

struct Case {
    const char16_t *pattern;
    const char16_t *word;
    bool match;
    bool ignoreAccents = false;
};

const Case cases[] = {
    // one letter each
    {u"C*T", u"CAT", true},
    {u"C?T", u"cot", true},
    {u"C?T", u"COAT", false},
    {u"C?T", u"CT", false},
    {u"cat", u"CAT", true},
    // vowels and consonants; Y is a consonant
    {u"C@T", u"CUT", true},
    {u"C@T", u"CYT", false},
    {u"C#T", u"CYT", true},
    {u"C#T", u"CAT", false},
    {u"C@F@", u"CAFÉ", true},
    {u"@#", u"ÆB", true},
    // sets, ranges and their negation
    {u"[BC]AT", u"CAT", true},
    {u"[BC]AT", u"HAT", false},
    {u"[A-F]AT", u"EAT", true},
    {u"[A-F]AT", u"OAT", false},
    {u"[^BC]AT", u"HAT", true},
    {u"[^BC]AT", u"CAT", false},
    {u"[!BC]AT", u"BAT", false},
    {u"[!BC]AT", u"RAT", true},
    {u"[a-cx]", u"X", true},
    {u"[A-C X]", u"B", true},
    {u"[E]T[E]", u"ÉTÉ", false},
    {u"[E]T[E]", u"ÉTÉ", true, true},
    {u"[À-E]", u"C", true, true}, // the range ends fold too
    // letter variables: same digit same letter, different digits different letters
    {u"12321", u"LEVEL", true},
    {u"12321", u"RADAR", true},
    {u"12321", u"LEVER", false},
    {u"12321", u"AAAAA", false},
    {u"1221", u"ABBA", true},
    {u"1221", u"ANNA", true},
    {u"1221", u"AAAA", false},
    {u"1221", u"ABCA", false},
    {u"11", u"AA", true},
    {u"1X1", u"AXA", true},
    {u"1X1", u"XXX", true},
    {u"12X", u"XAX", true}, // a variable may stand for a letter the pattern spells out
    {u"12X", u"XXX", false},
    {u"1@1", u"NON", true},
    {u"%11%", u"BALLOON", true},
    {u"%11%", u"BALOON", true},
    {u"%11%", u"BALON", false},
    {u"%1%1%", u"ABCB", true},
    {u"%1%1%", u"ABCD", false},
    {u"1%1", u"ABBA", true},
    {u"1%1", u"A", false},
    {u"1%2%1%2", u"ABAB", true},
    {u"1%2%1%2", u"AXBYAZB", true},
    {u"1%2%1%2", u"AAAA", false},
    {u"%12%21%", u"XABYBAZ", true},
    {u"%12%21%", u"XABYABZ", false},
    // numbered in any order, variables differ from every other, not only from lower numbers
    {u"21", u"AA", false},
    {u"21", u"AB", true},
    {u"2%1", u"ABA", false},
    {u"2%1", u"ABC", true},
    {u"312", u"ABC", true},
    {u"312", u"AAB", false},
    {u"312", u"ABB", false},
    {u"%93%1%", u"XYXYX", false},
    {u"%93%1%", u"XYZW", true},
    // any number of letters
    {u"%IST", u"ARTIST", true},
    {u"%IST", u"IST", true},
    {u"%IST", u"LIST", true},
    {u"%IST", u"ISTS", false},
    {u"C%T", u"CT", true},
    {u"C%T", u"COMFORT", true},
    {u"C%T", u"COMFORTS", false},
    {u"%", u"ANYTHING", true},
    {u"%", u"20/20", true},
    {u"%%", u"", true},
    {u"%A%", u"BANANA", true},
    {u"%A%", u"BOB", false},
    {u"%A%A%A%", u"BANANA", true},
    {u"%A%A%A%A%", u"BANANA", false},
    {u"?%?", u"A", false},
    {u"?%?", u"AB", true},
    {u"%[XYZ]%[XYZ]", u"AXBY", true},
    {u"%[XYZ]%[XYZ]", u"AXBYC", false},
    // letters only: the stored word's other characters are skipped
    {u"********", u"ICE CREAM", true},
    {u"********", u"ICE-CREAM", true},
    {u"ICE%", u"ice-cream", true},
    {u"ICECREAM", u"ICE CREAM", true},
    {u"ICE CREAM", u"ICECREAM", true}, // and so are blanks and hyphens in the pattern
    {u"ICE-CREAM", u"ICE CREAM", true},
    {u"OCLOCK", u"O'CLOCK", true},
    {u"O'CLOCK", u"OCLOCK", true},
    {u"(ICE), CREAM!", u"ICE CREAM", true},
    {u"HCLUB", u"4-H CLUB", true},
    {u"*", u"20/20", false},
    {u"*", u"", false},
    {u"", u"", false},
    {u"  ", u"A", false},
    // accents
    {u"ETE", u"ÉTÉ", false},
    {u"ETE", u"ÉTÉ", true, true},
    {u"ÉTÉ", u"ete", true, true},
    {u"STRASSE", u"STRAßE", true, true},
    {u"STRASSE", u"STRAßE", false},
    {u"STRAßE", u"strasse", true, true},
    {u"STRA?E", u"STRAßE", true},
    {u"STRA?E", u"STRAßE", false, true}, // ß is two letters then
    {u"L@DZ", u"ŁÓDŹ", true, true},
    {u"*****", u"ÆSIR", true, true},
    {u"****", u"ÆSIR", true},
    {u"1221", u"ÉTTE", true, true},
    {u"1221", u"ÉTTE", false},
};

TEST(ExtendedPattern, MatchesTheLettersOfTheStoredWord)
{
    for (const Case &c : cases) {
        const ExtendedPatternMatcher m(QString::fromUtf16(c.pattern), c.ignoreAccents);
        EXPECT_EQ(m.matches(QString::fromUtf16(c.word)), c.match)
            << QString::fromUtf16(c.pattern).toStdString() << " / "
            << QString::fromUtf16(c.word).toStdString() << (c.ignoreAccents ? " (accents ignored)" : "");
    }
}

struct ErrorCase {
    const char16_t *pattern;
    const char16_t *message;
    bool ignoreAccents = false;
};

const ErrorCase errors[] = {
    {u"ABC[DE", u"Pattern not understood: '[' is not closed at 4."},
    {u"[", u"Pattern not understood: '[' is not closed at 1."},
    {u"A[]B", u"Pattern not understood: '[]' is an empty set at 2."},
    {u"[^]", u"Pattern not understood: '[^]' is an empty set at 1."},
    {u"[! ]", u"Pattern not understood: '[! ]' is an empty set at 1."},
    {u"[Z-A]", u"Pattern not understood: 'Z-A' is a range backwards at 2."},
    {u"AB[C-AX]", u"Pattern not understood: 'C-A' is a range backwards at 4."},
    {u"[A-]", u"Pattern not understood: '-' has no letter after it in a set at 3."},
    {u"[-A]", u"Pattern not understood: '-' has no letter before it in a set at 2."},
    {u"[A1]", u"Pattern not understood: '1' is not a letter in a set at 3."},
    {u"[ß]", u"Pattern not understood: 'ß' is two letters in a set at 2.", true},
    {u"AB]", u"Pattern not understood: ']' has no '[' before it at 3."},
    {u"A0B", u"Pattern not understood: '0' is not a letter at 2."},
    {u"A$", u"Pattern not understood: '$' is not a letter at 2."},
    {u"12345678901234567890123456789012345678901", u"Pattern not understood: '0' is not a letter at 10."},
    {u"*****************************************", u"Pattern not understood: more than 40 positions at 41."},
    {u"%*****************************************%",
     u"Pattern not understood: more than 40 positions at 42."},
    {u"***************************************ß", u"Pattern not understood: more than 40 positions at 40.",
     true},
};

TEST(ExtendedPattern, APatternThatCannotBeReadNamesWhatAndWhere)
{
    for (const ErrorCase &c : errors) {
        QString message = QStringLiteral("<no error>");
        try {
            ExtendedPatternMatcher(QString::fromUtf16(c.pattern), c.ignoreAccents);
        } catch (const EPatternError &e) {
            message = e.message();
        }
        EXPECT_EQ(message, QString::fromUtf16(c.message)) << QString::fromUtf16(c.pattern).toStdString();
    }
}

TEST(ExtendedPattern, FortyPositionsAreAllowed)
{
    const QString forty(40, QLatin1Char('?'));
    const ExtendedPatternMatcher m(forty + QStringLiteral("%"), false);
    EXPECT_TRUE(m.matches(QString(40, QLatin1Char('A'))));
    EXPECT_FALSE(m.matches(QString(39, QLatin1Char('A'))));
}

TEST(ExtendedPattern, LengthsHeadAndEnds)
{
    const struct {
        const char16_t *pattern;
        bool ignoreAccents;
        int min;
        int max;
        const char16_t *head;
        bool sameEnds;
    } cases[] = {
        {u"CAT", false, 3, 3, u"CAT", false},
        {u"ca?t", false, 4, 4, u"CA", false},
        {u"C%T", false, 2, -1, u"C", false},
        {u"%IST", false, 3, -1, u"", false},
        {u"[AB]CD", false, 3, 3, u"", false},
        {u"ÉT%", false, 2, -1, u"ÉT", false},
        {u"ÉT%", true, 2, -1, u"ET", false},
        {u"ßA", true, 3, 3, u"SSA", false},
        {u"ICE CREAM", false, 8, 8, u"ICECREAM", false},
        {u"1221", false, 4, 4, u"", true},
        {u"12321", false, 5, 5, u"", true},
        {u"1%1", false, 2, -1, u"", true},
        {u"1", false, 1, 1, u"", true},
        {u"12", false, 2, 2, u"", false},
        {u"1%", false, 1, -1, u"", false},
        {u"%1*1", false, 3, -1, u"", false},
        {u"1*1%", false, 3, -1, u"", false},
        {u"A1A", false, 3, 3, u"A", false},
        {u"%", false, 0, -1, u"", false},
    };
    for (const auto &c : cases) {
        const ExtendedPatternMatcher m(QString::fromUtf16(c.pattern), c.ignoreAccents);
        EXPECT_EQ(m.minLetters(), c.min) << QString::fromUtf16(c.pattern).toStdString();
        EXPECT_EQ(m.maxLetters(), c.max) << QString::fromUtf16(c.pattern).toStdString();
        EXPECT_EQ(m.fixedHead(), QString::fromUtf16(c.head)) << QString::fromUtf16(c.pattern).toStdString();
        EXPECT_EQ(m.sameEnds(), c.sameEnds) << QString::fromUtf16(c.pattern).toStdString();
    }
}

// Patterns with many gaps over the longest words a record holds: every answer is checked, and a search
// that tried every placement of every segment would not end in the life of the test.
TEST(ExtendedPattern, ManyGapsOverLongWords)
{
    const QString longWord = QString(39, QLatin1Char('A')) + QStringLiteral("B");
    const QString noB(40, QLatin1Char('A'));
    const ExtendedPatternMatcher plain(QStringLiteral("%A%A%A%A%A%A%A%A%A%A%A%A%B"), false);
    EXPECT_TRUE(plain.matches(longWord));
    EXPECT_FALSE(plain.matches(noB));
    const ExtendedPatternMatcher bound(QStringLiteral("%1%1%1%1%1%1%1%1%1%1%2%2"), false);
    EXPECT_FALSE(bound.matches(longWord)); // B only once
    EXPECT_TRUE(bound.matches(longWord + QStringLiteral("B")));
    // Nine variables each bound in a gap of its own, then needed again in the same order.
    const ExtendedPatternMatcher nine(QStringLiteral("%1%2%3%4%5%6%7%8%9%1%2%3%4%5%6%7%8%9"), false);
    const QString abc = QStringLiteral("ABCDEFGHI");
    const QString repeated = QStringLiteral("ABCDEFGHABCDEFGH");
    EXPECT_FALSE(nine.matches(repeated + repeated)); // eight letters only
    EXPECT_TRUE(nine.matches(repeated + abc + abc));
    EXPECT_FALSE(nine.matches(repeated + abc + QStringLiteral("ABCDEFGHJ")));
    EXPECT_FALSE(nine.matches(repeated + abc + QStringLiteral("ABCDEFGIH")));
}

} // namespace
