#include "common/Matchers.h"
#include "common/TextUtils.h"
#include "support/AnagramOracle.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

struct Case {
    const char16_t *query;
    const char16_t *value;
    bool match;
};

const Case cases[] = {
    {u"TEALS", u"STEAL", true},
    {u"TEALS", u"STALE", true},
    {u"TEALS", u"SLATE", true},
    {u"TEALS", u"STEALS", false}, // one letter too many
    {u"TEALS", u"STEL", false},
    {u"TEALS", u"STELL", false}, // same length, L twice for one A
    // repeated letters count
    {u"LEVEL", u"LEVEL", true},
    {u"LEVEL", u"LEVEE", false},
    {u"AAB", u"ABA", true},
    {u"AAB", u"ABB", false},
    // "*" is any one letter, never none and never two
    {u"T*ALS", u"STEAL", true},
    {u"T*ALS", u"SALTS", true},
    {u"T*ALS", u"SLAT", false},
    {u"T*ALS", u"STEALS", false},
    {u"T*ALS", u"SPELL", false}, // T and A missing
    {u"**", u"OX", true},
    {u"**", u"O-X", true},
    {u"**", u"OXO", false},
    // an input of only "*"
    {u"*", u"A", true},
    {u"*", u"Ä", true},
    {u"*", u"AB", false},
    {u"*", u"-", false},
    {u"*", u"", false},
    {u"***", u"ICE AGE", false},
    {u"******", u"ICE AGE", true},
    // blanks and hyphens in the word, and in the input, do not count
    {u"ICEAGE", u"ICE AGE", true},
    {u"ice age", u"AGE-ICE", true},
    {u"ICE-AGE", u"ice age", true},
    {u"  TEALS ", u"STEAL", true},
    {u"OCLOCK", u"O'CLOCK", true},
    {u"ROCKNROLL", u"ROCK 'N' ROLL", true},
    {u"AB", u"A.B.", true},
    // letters only: digits and other signs in the word are skipped, as in the extended search
    {u"AB", u"A$B", true},
    {u"AB", u"4A4B", true},
    {u"*", u"4X4", true},
    {u"*", u"N\u0308", true}, // a mark belongs to its letter
    {u"**", u"N\u0308", false},
    // "?" is "*"
    {u"?", u"4X4", true},
    {u"T?ALS", u"STEAL", true},
    {u"??", u"A", false},
    // mixed case
    {u"tEaLs", u"Steal", true},
    {u"teals", u"STEAL", true},
    // letters beyond Latin-1 compare as upper-cased characters
    {u"ŻÓŁW", u"WŁÓŻ", true},
    {u"żółw", u"WŁÓŻ", true},
    {u"ŻOŁW", u"WŁÓŻ", false},
    {u"ΩΜΕΓΑ", u"ωμεγα", true},
    {u"ДОМ", u"мод", true},
    {u"ДОМ", u"мот", false},
    {u"ſ", u"S", true}, // upper-cases to S, as in the pattern test
    // É is not E
    {u"ÉTÉ", u"ETE", false},
    {u"ÉTÉ", u"été", true},
    {u"ÉTÉ", u"TÉÉ", true},
    {u"E*E", u"ÉTÉ", false},
    {u"**É", u"ÉTÉ", true},
    // nothing left to match
    {u"", u"", false},
    {u"", u"A", false},
    {u"   ", u"", false},
    {u"---", u"", false},
    {u"-", u"-", false},
    {u"A", u"", false},
    {u"A", u"   ", false},
    // control characters count as blanks; "*" in the value is dropped punctuation
    {u"AB", u"A\tB", true},
    {u"AB", u"A*B", true},
};

TEST(AnagramMatcher, TableOfCases)
{
    for (const Case &c : cases) {
        const QString query = QString::fromUtf16(c.query);
        const QString value = QString::fromUtf16(c.value);
        const AnagramMatcher matcher(query);
        EXPECT_EQ(matcher.matches(value), c.match) << query.toStdString() << " / " << value.toStdString();
        EXPECT_EQ(AnagramOracle::Matches(query, value), c.match)
            << "oracle: " << query.toStdString() << " / " << value.toStdString();
        if (c.match) {
            EXPECT_TRUE(AnagramKeyFits(AnagramKey(value), matcher.requiredKey())) << value.toStdString();
        }
    }
}

TEST(AnagramMatcher, LetterCount)
{
    const struct {
        const char16_t *query;
        int count;
    } counts[] = {{u"", 0},        {u"  ", 0},    {u"TEALS", 5}, {u"T*A*S", 5},
                  {u"ICE-AGE", 6}, {u" A B ", 2}, {u"***", 3},   {u"ÉTÉ", 3},
                  {u"O'K", 2},     {u"A$1", 1},   {u"??*", 3},   {u"\U0001D538", 0}};
    // beyond the basic plane nothing counts, as in the extended search
    for (const auto &c : counts)
        EXPECT_EQ(AnagramMatcher(QString::fromUtf16(c.query)).letterCount(), c.count)
            << QString::fromUtf16(c.query).toStdString();
}

TEST(AnagramMatcher, KeyRulesOutOnlyWhatCannotMatch)
{
    const AnagramMatcher teals(u"TEALS");
    EXPECT_FALSE(AnagramKeyFits(AnagramKey(u"STEALS"), teals.requiredKey())); // count
    EXPECT_FALSE(AnagramKeyFits(AnagramKey(u"STEEL"), teals.requiredKey()));  // no A
    EXPECT_TRUE(AnagramKeyFits(AnagramKey(u"S-T-E-A-L"), teals.requiredKey()));
    const AnagramMatcher wild(u"**Ó");
    EXPECT_TRUE(AnagramKeyFits(AnagramKey(u"żół"), wild.requiredKey()));
}

TEST(AnagramMatcher, LongQueries)
{
    const QString many(AnagramMatcher::MaxLetters, QLatin1Char('A'));
    EXPECT_TRUE(AnagramMatcher(many).matches(many));
    const QString tooMany = many + QLatin1Char('A');
    EXPECT_FALSE(AnagramMatcher(tooMany).matches(tooMany));
    EXPECT_EQ(AnagramMatcher(tooMany).letterCount(), AnagramMatcher::MaxLetters + 1);
    // Many distinct letters beyond ASCII, in and out of order.
    QString distinct;
    for (int i = 0; i < 200; ++i)
        distinct += QChar(char16_t(0x4E00 + (i * 37) % 200));
    QString reversed = distinct;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_TRUE(AnagramMatcher(distinct).matches(reversed));
    reversed[5] = QChar(char16_t(0x4E00 + 201));
    EXPECT_FALSE(AnagramMatcher(distinct).matches(reversed));
}

TEST(AnagramMatcher, AgreesWithSortedLetters)
{
    static const char16_t alphabet[] = u"aAbBeEéÉsStTłŁ*?-' .$4\u0301\t";
    const int size = int(std::size(alphabet)) - 1;
    std::mt19937 rng(17);
    const auto text = [&](int maxLength) {
        QString t;
        for (int n = std::uniform_int_distribution<int>(0, maxLength)(rng); n > 0; --n)
            t += QChar(alphabet[std::uniform_int_distribution<int>(0, size - 1)(rng)]);
        return t;
    };
    int matched = 0;
    for (int i = 0; i < 20000; ++i) {
        const QString query = text(6);
        QString value = text(7);
        // A shuffled copy of the query, its stars replaced, makes many pairs that should match.
        if (i % 2 == 0) {
            value = query;
            for (QChar &c : value) {
                if (c == QLatin1Char('*'))
                    c = QChar(alphabet[std::uniform_int_distribution<int>(0, 13)(rng)]);
            }
            std::shuffle(value.begin(), value.end(), rng);
        }
        const AnagramMatcher matcher(query);
        const bool expected = AnagramOracle::Matches(query, value);
        ASSERT_EQ(matcher.matches(value), expected) << query.toStdString() << " / " << value.toStdString();
        if (expected) {
            ++matched;
            ASSERT_TRUE(AnagramKeyFits(AnagramKey(value), matcher.requiredKey()));
        }
    }
    // The generator must reach both answers for the comparison to mean anything.
    EXPECT_GT(matched, 2000);
    EXPECT_LT(matched, 18000);
}

} // namespace
