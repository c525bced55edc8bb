/*
 * Checks the extended clue matcher in four ways: fixed queries with known answers, error texts
 * with their positions, the limit of eighty words, and random text. Two tables drive the first two
 * tests, so a new case there is one more row. The random tests draw from Generator with fixed
 * seeds. One compares answers and required bits with the plain ClueMatcher on queries that IsPlain
 * lets through; the other checks that a matching clue carries the bits its query demands. Both
 * also fail when too few matches turn up, since a loop that compares nothing would otherwise pass.
 */
#include "common/ExtendedClue.h"
#include "common/Matchers.h"
#include "common/PatternError.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace {

struct Case {
    // Zero-ended UTF-16, because QString::fromUtf16 is called on it without a length.
    const char16_t *query;
    const char16_t *clue;
    bool match;
    // Defaults to accents counting, so that just the rows about accents need a fourth value.
    bool ignoreAccents = false;
};

const Case cases[] = {
    // today's whole words in any order, and "+" prefixes
    {u"CAT DOG", u"a dog and a cat", true},
    {u"CAT DOG", u"a dog and a cats", false},
    {u"+CAT DOG", u"catalogue of dogmas", true},
    {u"cat", u"The cat, asleep.", true},
    {u"ICE-CREAM", u"icecream van", true},
    // must not hold a word
    {u"CAT -DOG", u"a cat", true},
    {u"CAT -DOG", u"a cat and a dog", false},
    {u"CAT -DOG", u"a cat and a dogma", true},
    {u"-DOG", u"a cat", true},
    {u"-DOG", u"", false},
    {u"-DOG", u"Dog!", false},
    {u"CAT -+DOG", u"a cat and a dogma", false},
    {u"CAT -+DOG", u"a cat and a hotdog", true},
    {u"+CAT -DOG", u"cats and dogs", false}, // every word a prefix
    {u"CAT -DOG -MOUSE", u"cat, mouse", false},
    {u"CAT-DOG", u"catdog", true}, // a hyphen inside a term stays what it is
    // words next to each other in this order
    {u"\"ICE CREAM\"", u"an ice cream van", true},
    {u"\"ICE CREAM\"", u"cream ice", false},
    {u"\"ICE CREAM\"", u"ice, cream", true},
    {u"\"ICE CREAM\"", u"ice - cream", true}, // punctuation between them is ignored
    {u"\"ICE CREAM\"", u"ice and cream", false},
    {u"\"ICE CREAM\"", u"icecream", false},
    {u"\"ICE CREAM\" VAN", u"van selling ice cream", true},
    {u"-\"ICE CREAM\"", u"ice and cream", true},
    {u"-\"ICE CREAM\"", u"ice cream", false},
    {u"+\"ICE CRE\"", u"iced creamy drink", true},
    {u"\"A B C\"", u"x a b c", true},
    {u"\"A B C\"", u"a b x c", false},
    // either word
    {u"CAT|DOG", u"a dog", true},
    {u"CAT|DOG", u"a cat", true},
    {u"CAT|DOG", u"a cow", false},
    {u"CAT|DOG BIG", u"a big dog", true},
    {u"CAT|DOG BIG", u"a dog", false},
    {u"-CAT|DOG", u"a cow", true},
    {u"-CAT|DOG", u"a dog", false},
    {u"\"BIG CAT\"|DOG", u"a big dog", true},
    {u"\"BIG CAT\"|DOG", u"a big cat", true},
    {u"\"BIG CAT\"|DOG", u"a cat big", false},
    {u"+CAT|DOG", u"dogs", true},
    // today's oddities stay: a repeated word, or one that cleans to nothing, is never found
    {u"CAT CAT", u"cat cat", false},
    {u"CAT ,", u"cat ,", false},
    {u"CAT DOG|CAT", u"cat", true}, // not plain words, so not repeated
    {u"+", u"anything", true},
    {u"+", u"", false},
    {u"", u"anything", false},
    // accents
    {u"CAFE", u"un café", false},
    {u"CAFE", u"un café", true, true},
    {u"CAFÉ", u"un cafe", true, true},
    {u"STRASSE", u"Straße", true, true},
    {u"-CAFE", u"un café", false, true},
    {u"\"CAFE AU\"", u"Café au lait", true, true},
};

TEST(ExtendedClue, MatchesTheCleanWordsOfTheClue)
{
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it; the streamed
    // text says which row it was.
    for (const Case &c : cases) {
        const ExtendedClueMatcher m(QString::fromUtf16(c.query), c.ignoreAccents);
        EXPECT_EQ(m.matches(QString::fromUtf16(c.clue)), c.match)
            << QString::fromUtf16(c.query).toStdString() << " / " << QString::fromUtf16(c.clue).toStdString()
            << (c.ignoreAccents ? " (accents ignored)" : "");
    }
}

// Positions count from 1 in the query as typed, blanks included: two blanks before the quote put
// it at 3. For "CAT||DOG" the second bar is the one named, at 5, and for a closing quote with a
// letter behind it the position is that of the closing quote, 11 in the last row.
const struct {
    const char16_t *query;
    const char16_t *message;
} errors[] = {
    {u"CAT \"ICE CREAM", u"Clue not understood: '\"' is not closed at 5."},
    {u"  \"ICE", u"Clue not understood: '\"' is not closed at 3."},
    {u"+ \"ICE", u"Clue not understood: '\"' is not closed at 3."},
    {u"CAT \"\"", u"Clue not understood: '\"\"' holds no word at 5."},
    {u"\", ,\"", u"Clue not understood: '\", ,\"' holds no word at 1."},
    {u"CAT -", u"Clue not understood: '-' has no word after it at 5."},
    {u"CAT -+ DOG", u"Clue not understood: '-+' has no word after it at 5."},
    {u"-,", u"Clue not understood: '-' has no word after it at 1."},
    {u"CAT|", u"Clue not understood: '|' needs a word on each side at 4."},
    {u"|CAT", u"Clue not understood: '|' needs a word on each side at 1."},
    {u"CAT||DOG", u"Clue not understood: '|' needs a word on each side at 5."},
    {u"CAT|,|DOG", u"Clue not understood: '|' needs a word on each side at 6."},
    {u"\"ICE CREAM\"S", u"Clue not understood: '\"' must stand apart from the word after it at 11."},
};

TEST(ExtendedClue, AQueryThatCannotBeReadNamesWhatAndWhere)
{
    for (const auto &c : errors) {
        // Stays in place when the constructor throws nothing, so a query that is wrongly accepted
        // fails the comparison below instead of passing unnoticed.
        QString message = QStringLiteral("<no error>");
        try {
            ExtendedClueMatcher(QString::fromUtf16(c.query), false);
        } catch (const EPatternError &e) {
            message = e.message();
        }
        // Compared as std::string, which gtest prints as readable text when the two differ.
        EXPECT_EQ(message.toStdString(), QString::fromUtf16(c.message).toStdString());
    }
}

TEST(ExtendedClue, OnlyTheFirstEightyWordsCount)
{
    QString clue;
    // Adds 79 words, not 80, so that "last" becomes word 80 in one clue, just inside the limit,
    // and word 81 in the other, just outside.
    for (int i = 1; i < 80; ++i)
        clue += QStringLiteral("w ");
    const QString eighty = clue + QStringLiteral("last");
    const QString past = clue + QStringLiteral("w last");
    // A plain word, a phrase and an either-word term each have to respect the limit. In the longer
    // clue the phrase would need words 80 and 81, so it must fail although its first word is still
    // inside. In the third query "w" satisfies the first term, which leaves the answer to the
    // plain LAST.
    for (const QString &query : {u"LAST"_qs, u"\"W LAST\""_qs, u"W|LAST LAST"_qs}) {
        EXPECT_TRUE(ExtendedClueMatcher(query, false).matches(eighty)) << query.toStdString();
        EXPECT_FALSE(ExtendedClueMatcher(query, false).matches(past)) << query.toStdString();
    }
    EXPECT_FALSE(ExtendedClueMatcher(QStringLiteral("-LAST"), false).matches(eighty));
    // A word past the limit counts as absent, so here the negated term holds.
    EXPECT_TRUE(ExtendedClueMatcher(QStringLiteral("-LAST"), false).matches(past));
    // and of the question
    QString query;
    // The words are numbered because a repeated plain word is never found; eighty equal ones would
    // fail for that reason and prove nothing about the limit.
    for (int i = 1; i <= 80; ++i)
        query += QStringLiteral("w%1 ").arg(i);
    const QString value = query;
    // These become terms 81 and 82. Reading either would turn the answer round: NOWHERE is not in
    // the clue, and -W1 forbids a word that is.
    query += QStringLiteral("NOWHERE -W1");
    EXPECT_TRUE(ExtendedClueMatcher(query, false).matches(value));
    EXPECT_TRUE(ClueMatcher(query, true).matches(value));
}

// Queries and clues drawn from a small vocabulary, so that matches are frequent, with the characters
// the clue rules treat specially.
class Generator {
public:
    // std::mt19937 gives the same numbers for a seed on every platform, so a failing query can be
    // produced again.
    explicit Generator(unsigned seed) : m_rng(seed) {}
    // Gives 0 to n - 1; n must be above 0, or the remainder divides by zero. Each call moves the
    // sequence on, so an added or removed draw changes all text generated after it.
    int below(int n) { return int(m_rng() % unsigned(n)); }

    QString word()
    {
        // Holds words that begin with one another, such as "cat" and "cats" or "big" and "bigger",
        // so that whole-word and prefix matching give different answers. The last entry contains a
        // no-break space, which is not the blank that text() puts between words.
        static const QStringList vocabulary = {
            u"cat"_qs, u"Cat"_qs,    u"cats"_qs, u"dog"_qs, u"dogma"_qs, u"a"_qs,
            u"A1"_qs,  u"café"_qs,   u"CAFE"_qs, u"ice"_qs, u"cream"_qs, u"ice-cream"_qs,
            u"$5"_qs,  u"straße"_qs, u"ſun"_qs,  u"ω"_qs,   u"+"_qs,     u","_qs,
            u"big"_qs, u"bigger"_qs, u"x"_qs,    u"c*t"_qs, u"~a"_qs,    u"a\u00a0b"_qs};
        static const QStringList decoration = {u"!"_qs, u"\""_qs, u"'"_qs, u"."_qs, u","_qs, u"("_qs,
                                               u")"_qs, u"-"_qs,  u"+"_qs, u"_"_qs, u"?"_qs, u"\t"_qs};
        QString w = vocabulary[below(int(vocabulary.size()))];
        if (below(5) == 0)
            w.append(decoration[below(int(decoration.size()))]);
        if (below(8) == 0)
            w.prepend(decoration[below(int(decoration.size()))]);
        return w;
    }

    // Returns up to the given number of words, and sometimes none, so empty queries and clues are
    // tried too. Gaps are one or two blanks wide, and about a quarter of the non-empty texts start
    // with blanks.
    QString text(int most)
    {
        QString t;
        const int n = below(most + 1);
        for (int i = 0; i < n; ++i) {
            if (i > 0 || below(4) == 0)
                t += QString(1 + below(2), QLatin1Char(' '));
            t += word();
        }
        return t;
    }

private:
    std::mt19937 m_rng;
};

// The plain syntax only: no term begins with '-' or '"' (but for a leading "+"), and no '|'.
bool IsPlain(const QString &query)
{
    const QStringList terms = query.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < terms.size(); ++i) {
        QString t = terms[i];
        // A leading "+" belongs to the whole query, so it comes off before the first term is
        // judged: "+-CAT" is not plain, while "CAT-DOG" is, its hyphen being inside the term.
        if (i == 0 && t.startsWith(QLatin1Char('+')))
            t = t.mid(1);
        if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('"')) || t.contains(QLatin1Char('|')))
            return false;
        if (i == 0 && t.isEmpty() && terms.size() > 1 &&
            (terms[1].startsWith(QLatin1Char('-')) || terms[1].startsWith(QLatin1Char('"'))))
            return false;
    }
    return true;
}

TEST(ExtendedClue, PlainQueriesGiveWhatThePlainMatcherGives)
{
    Generator g(23);
    int compared = 0;
    int matched = 0;
    for (int q = 0; q < 3000; ++q) {
        QString query = g.text(3);
        if (g.below(4) == 0)
            query.prepend(QLatin1Char('+'));
        if (!IsPlain(query))
            continue;
        const ClueMatcher plain(query, true);
        const ExtendedClueMatcher extended(query, false);
        // The required bits must agree as well as the answers, or the two matchers could differ in
        // a pre-check without any clue below showing it.
        EXPECT_EQ(extended.requiredSignature(), plain.requiredSignature()) << query.toStdString();
        EXPECT_EQ(extended.requiredDetail(), plain.requiredDetail()) << query.toStdString();
        for (int v = 0; v < 20; ++v) {
            const QString clue = g.text(6);
            const bool expected = plain.matches(clue);
            ++compared;
            matched += expected ? 1 : 0;
            EXPECT_EQ(extended.matches(clue), expected) << query.toStdString() << " / " << clue.toStdString();
        }
    }
    // With 20 clues to a query, this needs more than 1000 of the 3000 queries to get past IsPlain.
    EXPECT_GT(compared, 20000);
    EXPECT_GT(matched, 500);
}

// The kept signatures of a clue never rule out one that matches.
TEST(ExtendedClue, EveryMatchHoldsTheRequiredSignature)
{
    Generator g(7);
    const QStringList shapes = {u"%1 -%2"_qs,     u"\"%1 %2\""_qs, u"%1|%2 %3"_qs,      u"+%1 \"%2 %3\""_qs,
                                u"%1 -+%2 %3"_qs, u"%1 %2|%3"_qs,  u"-\"%1 %2\" %3"_qs, u"+%1 %2"_qs};
    int matched = 0;
    for (int q = 0; q < 3000; ++q) {
        QString query = shapes[g.below(int(shapes.size()))];
        // Fills the placeholders by replacing text, as some shapes have no %3. No generated word
        // contains '%', so a word put in earlier cannot be mistaken for a later placeholder.
        // Quotes and blanks are taken out of the words, because they would break up the phrases of
        // the shapes.
        for (int k = 1; k <= 3; ++k)
            query.replace(QStringLiteral("%%1").arg(k),
                          g.word().remove(QLatin1Char('"')).remove(QLatin1Char(' ')));
        // Optional, because the matcher is built inside the try block but used after it.
        std::optional<ExtendedClueMatcher> m;
        try {
            m.emplace(query, false);
        } catch (const EPatternError &) {
            continue; // a word that cleaned to nothing where one is needed
        }
        for (int v = 0; v < 20; ++v) {
            const QString clue = g.text(6);
            if (!m->matches(clue))
                continue;
            ++matched;
            // Tests one direction: a matching clue has every required bit. A clue with all the
            // bits need not match.
            EXPECT_EQ(ClueSignature(clue) & m->requiredSignature(), m->requiredSignature())
                << query.toStdString();
            EXPECT_EQ(ClueDetailSignature(clue) & m->requiredDetail(), m->requiredDetail())
                << query.toStdString();
        }
    }
    EXPECT_GT(matched, 500);
    // The clue's signature is computed without knowing that accents are ignored, so "café" may
    // lack the bits of CAFE; demanding them would lose that match. Nothing can be demanded for
    // either-word or negated terms, whose words may be absent from a matching clue.
    EXPECT_EQ(ExtendedClueMatcher(QStringLiteral("CAFE"), true).requiredSignature(), 0u);
    EXPECT_NE(ExtendedClueMatcher(QStringLiteral("CAFE"), false).requiredSignature(), 0u);
    EXPECT_EQ(ExtendedClueMatcher(QStringLiteral("CAFE|TEA"), false).requiredSignature(), 0u);
    EXPECT_EQ(ExtendedClueMatcher(QStringLiteral("-CAFE"), false).requiredSignature(), 0u);
}

} // namespace
