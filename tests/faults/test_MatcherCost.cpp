// Questions a hostile user can type, or pick from a history: their work per record is bounded, the
// answers stay the ones a plain search over every placement gives, and a long one is cut where
// it reads right.

#include "common/ExtendedClue.h"
#include "common/ExtendedPattern.h"
#include "common/PatternError.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// "%1%2...%{n-1}%nn": n-1 letters of their own anywhere, then one letter twice at the end.
QString SingletonsThenPair(int n)
{
    QString p;
    for (int v = 1; v < n; ++v)
        p += QStringLiteral("%%1").arg(v);
    return p + QStringLiteral("%%1%1").arg(n);
}

// Forty letters, as many distinct ones as the alphabet gives, ending as asked.
QString LongWord(int alphabet, const QString &ending)
{
    QString w;
    for (int i = 0; w.size() + ending.size() < 40; ++i)
        w += QChar(u'A' + i % alphabet);
    return w + ending;
}

TEST(MatcherCost, LettersOfTheirOwnThenAPairTakeStepsInProportionToTheWord)
{
    const QStringList words = {
        LongWord(26, QStringLiteral("ZZ")), // matches while there are letters enough
        LongWord(26, QStringLiteral("YZ")), // the pair is not there
        LongWord(8, QStringLiteral("AA")),  // too few letters apart from the pair's
        LongWord(9, QStringLiteral("AA")),  // just enough
        QStringLiteral("basal body temperature method of family"),
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMM"),
    };
    for (int n = 2; n <= 9; ++n) {
        const QString pattern = SingletonsThenPair(n);
        const ExtendedPatternMatcher m(pattern, false);
        for (const QString &w : words) {
            int letters = 0;
            for (const QChar c : w)
                letters += c.isLetter() ? 1 : 0;
            int steps = 0;
            m.matches(w, &steps);
            // A handful of looks at each letter for each segment: nothing grows with the ways
            // of choosing the letters.
            EXPECT_LE(steps, 4 * letters * (n + 1)) << pattern.toStdString() << " / " << w.toStdString();
        }
    }
    const ExtendedPatternMatcher nine(SingletonsThenPair(9), false);
    EXPECT_TRUE(nine.matches(LongWord(26, QStringLiteral("ZZ"))));
    EXPECT_FALSE(nine.matches(LongWord(26, QStringLiteral("YZ"))));
    EXPECT_FALSE(nine.matches(LongWord(8, QStringLiteral("AA"))));
    EXPECT_TRUE(nine.matches(LongWord(9, QStringLiteral("AA")))); // B to I are eight others
    EXPECT_TRUE(nine.matches(LongWord(9, QStringLiteral("JJ"))));
}

// Every placement of every element tried: the meaning of the language, at a cost no record may pay.
bool Exhaustive(const std::u16string &p, size_t i, const std::u16string &w, size_t j, char16_t *bound)
{
    if (i == p.size())
        return j == w.size();
    const char16_t c = p[i];
    if (c == u'%') {
        for (size_t k = j; k <= w.size(); ++k) {
            if (Exhaustive(p, i + 1, w, k, bound))
                return true;
        }
        return false;
    }
    if (j == w.size())
        return false;
    if (c == u'*')
        return Exhaustive(p, i + 1, w, j + 1, bound);
    if (c >= u'1' && c <= u'9') {
        const int v = c - u'1';
        if (bound[v] != 0)
            return bound[v] == w[j] && Exhaustive(p, i + 1, w, j + 1, bound);
        for (int u = 0; u < 9; ++u) {
            if (bound[u] == w[j])
                return false;
        }
        bound[v] = w[j];
        const bool found = Exhaustive(p, i + 1, w, j + 1, bound);
        bound[v] = 0;
        return found;
    }
    return c == w[j] && Exhaustive(p, i + 1, w, j + 1, bound);
}

TEST(MatcherCost, AnswersAreTheOnesEveryPlacementGives)
{
    std::mt19937 rng(36);
    int matched = 0;
    for (int round = 0; round < 40000; ++round) {
        const int alphabet = 2 + int(rng() % 6);
        // The variables numbered in any order, so that no rule may rest on their order.
        std::u16string digits = u"123456789";
        std::shuffle(digits.begin(), digits.end(), rng);
        const int variables = 1 + int(rng() % 9);
        std::u16string p;
        for (int k = 1 + int(rng() % 12); k > 0; --k) {
            const unsigned r = rng() % 10;
            p += r < 3   ? u'%'
                 : r < 7 ? digits[rng() % unsigned(variables)]
                 : r < 8 ? u'*'
                         : char16_t(u'A' + rng() % unsigned(alphabet));
        }
        std::u16string w;
        for (int k = int(rng() % 11); k > 0; --k)
            w += char16_t(u'A' + rng() % unsigned(alphabet));
        char16_t bound[9] = {};
        const bool expected = Exhaustive(p, 0, w, 0, bound);
        const ExtendedPatternMatcher m(QStringView(p), false);
        ASSERT_EQ(m.matches(QStringView(w)), expected) << QString::fromStdU16String(p).toStdString() << " / "
                                                       << QString::fromStdU16String(w).toStdString();
        matched += expected ? 1 : 0;
    }
    EXPECT_GT(matched, 2000);
}

// A history item may hold far more than anyone types: a thousand alternatives in one term.
TEST(MatcherCost, ClueAlternativesAndExclusionsCostWhatTheClueHolds)
{
    QStringList many;
    for (int i = 0; i < 1000; ++i)
        many << QStringLiteral("word%1x").arg(i);
    const QString alternatives = many.join(QLatin1Char('|'));
    QStringList excluded;
    for (int i = 0; i < 79; ++i) // with the word before them, as many as a question reads
        excluded << QStringLiteral("-word%1x").arg(i);
    const struct {
        QString query;
        QString clue;
        bool match;
    } cases[] = {
        {alternatives, QStringLiteral("a long clue that holds word999x at its end"), true},
        {alternatives, QStringLiteral("a long clue that holds word0x at its start"), true},
        {alternatives, QStringLiteral("a long clue that holds word1000x and word99"), false},
        {QStringLiteral("+") + alternatives, QStringLiteral("the prefix of word500xyz counts"), true},
        {QStringLiteral("+") + alternatives, QStringLiteral("but wor5 does not"), false},
        {QStringLiteral("clue ") + excluded.join(QLatin1Char(' ')),
         QStringLiteral("a clue without any of them, word79x"), true},
        {QStringLiteral("clue ") + excluded.join(QLatin1Char(' ')),
         QStringLiteral("a clue with word78x in it"), false},
    };
    for (const auto &c : cases) {
        const ExtendedClueMatcher m(c.query, false);
        int steps = 0;
        EXPECT_EQ(m.matches(c.clue, &steps), c.match) << c.clue.toStdString();
        // A lookup for each of a word's prefixes that a term asks about and one for the word
        // itself, and a comparison for each phrase found: never one for each term.
        const int words = int(c.clue.count(QLatin1Char(' '))) + 1;
        EXPECT_LE(steps, words * 12) << c.clue.toStdString();
    }
    // So many alternatives are left to the full test: the kept bits cannot tell them apart.
    EXPECT_TRUE(ExtendedClueMatcher(alternatives, false).requiredAlternatives().empty());
    EXPECT_EQ(ExtendedClueMatcher(QStringLiteral("cat|dog|bird"), false).requiredAlternatives().size(), 1u);
}

// Only the first 80 words of a question count; a history item holds more. The cut falls between
// terms, so a phrase closed in the item is never read as an open quote.
TEST(MatcherCost, ALongQuestionIsCutBetweenItsTerms)
{
    QStringList words;
    for (int i = 0; i < 79; ++i)
        words << QStringLiteral("w%1").arg(i);
    const QString first79 = words.join(QLatin1Char(' '));
    const struct {
        QString query;
        QString clue;
        bool match;
    } cases[] = {
        // the phrase would cross the 80th word: it is left out whole, with what follows
        {first79 + QStringLiteral(" \"big cat\" w99"), first79, true},
        {first79 + QStringLiteral(" \"big cat\""), QStringLiteral("big cat"), false},
        // a phrase that fits is kept
        {QStringLiteral("w1 \"big cat\""), QStringLiteral("a w1 big cat"), true},
        {QStringLiteral("w1 \"big cat\""), QStringLiteral("a w1 cat big"), false},
        // plain words are cut at the 80th, as the plain clue test cuts them
        {first79 + QStringLiteral(" w79 w80"), first79 + QStringLiteral(" w79"), true},
        {first79 + QStringLiteral(" -w79|x"), first79 + QStringLiteral(" w79"), false},
    };
    for (const auto &c : cases) {
        bool matched = false;
        QString error;
        try {
            matched = ExtendedClueMatcher(c.query, false).matches(c.clue);
        } catch (const EPatternError &e) {
            error = e.message();
        }
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(matched, c.match) << c.query.right(30).toStdString() << " / "
                                    << c.clue.right(30).toStdString();
    }
    // A quote left open in the question itself is still named as such.
    EXPECT_THROW(ExtendedClueMatcher(QStringLiteral("w1 \"big cat"), false), EPatternError);
}

} // namespace
