/*
 * Checks the extended anagram matcher in two ways: against tables with known answers, and against
 * the plain matcher on random queries that both can read. The tables cover the match itself, the
 * message of a refused query, the length bounds and letter bits, and the test that tells plain
 * syntax from extended. A query is parsed when its matcher is built, so a refusal shows as an
 * exception from the constructor, and one matcher then serves many words. The tests share only
 * constant data. The random comparison must ask UsesExtendedAnagramSyntax first, since the two
 * matchers are held to equal answers only where it returns false.
 */
#include "common/ExtendedAnagram.h"
#include "common/Matchers.h"
#include "common/PatternError.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <random>

namespace {

struct Case {
    const char16_t *query;
    const char16_t *word;
    bool match;
    // Rows with three values take this default and count accents; a row must give a fourth value
    // of true to have them ignored.
    bool ignoreAccents = false;
};

// Where two slots want the same letter, taking the first that fits is not enough: for "[AB][A]" on
// "AB" the A must be kept for the second slot and B given to the first. Lengths are counted after
// folding: "STRASE" has six letters, but "STRAßE" with accents ignored has seven, because ß
// becomes SS.
const Case cases[] = {
    // today's letters and "*"
    {u"TEALS", u"STEAL", true},
    {u"TEALS", u"STEALS", false},
    {u"T*ALS", u"SALTS", true},
    {u"MACERICE", u"ICE CREAM", true},
    {u"ICE-AGE", u"age ice", true},
    // one any letter, a vowel, a consonant, one of a set
    {u"T?ALS", u"SALTS", true},
    {u"TAL@", u"TALE", true},
    {u"TAL@", u"TALL", false},
    {u"TAL#", u"TALL", true},
    {u"TAL#", u"TALE", false},
    {u"#@#", u"TRY", false}, // Y is a consonant
    {u"#@#", u"TOY", true},
    {u"##@", u"TOY", true},
    {u"CAT[SH]", u"CHAT", true},
    {u"CAT[SH]", u"CATS", true},
    {u"CAT[SH]", u"CART", false},
    {u"CAT[^S]", u"CATS", false},
    {u"CAT[!S]", u"CART", true},
    {u"[A-C][A-C]", u"CB", true},
    {u"[A-C][A-C]", u"CD", false},
    // classes compete for the same letters
    {u"[AB][A]", u"AB", true},
    {u"[AB][A]", u"BB", false},
    {u"@[AE]", u"EA", true},
    {u"@[AE]", u"OA", true},
    {u"@[AE]", u"OU", false},
    {u"[AB][BC][CA]", u"ABC", true},
    {u"[AB][AB][C]", u"ABB", false},
    {u"@@#", u"EAT", true},
    {u"@@#", u"EAA", false},
    // optional letters: a sub-anagram, each used at most once
    {u"(TEALS)", u"TEA", true},
    {u"(TEALS)", u"STEAL", true},
    {u"(TEALS)", u"TEAT", false},
    {u"(TEALS)", u"STEALS", false},
    {u"(TEALS)", u"TEAM", false},
    {u"ST(EAL)", u"SAT", true},
    {u"ST(EAL)", u"ST", true},
    {u"ST(EAL)", u"SEAL", false}, // T is needed
    {u"ST(EAL)", u"STALE", true},
    {u"ST(EAL)", u"STALL", false},
    {u"(AB)?", u"C", true},
    {u"(AB)?", u"CAB", true},
    {u"(AB)?", u"CADB", false},
    {u"(AB)@", u"BE", true},
    {u"(AB)@", u"BB", false},
    {u"(AB)@", u"AB", true}, // A as the vowel, B optional
    {u"(AB)@", u"AA", true}, // one A as the vowel, one optional
    {u"(A)@@", u"AAA", true},
    {u"(A)#", u"AA", false},
    // any number of further letters
    {u"TEALS%", u"STEALS", true},
    {u"TEALS%", u"SLATED", true},
    {u"TEALS%", u"SLATER", true},
    {u"TEALS%", u"PLATES", true},
    {u"TEALS%", u"PLATE", false},
    {u"TEALS%", u"TEALS", true},
    {u"TEALS%", u"STEAL", true},
    {u"TEALS%", u"TALES", true},
    {u"TEALS%", u"TALE", false},
    {u"Q%", u"QUEEN", true},
    {u"Q%", u"KING", false},
    {u"%", u"A", true},
    {u"%", u"20/20", false}, // no letter at all
    {u"@%", u"RHYTHM", false},
    {u"@%", u"RHYME", true},
    {u"[XZ]%", u"ZOO", true},
    // letters only
    {u"HCLUB", u"4-H CLUB", true},
    {u"O'CLOCK!", u"CLOCK 'O'", true},
    {u"*", u"-", false},
    {u"", u"", false},
    {u"", u"A", false},
    // accents
    {u"ETE", u"ÉTÉ", false},
    {u"ETE", u"ÉTÉ", true, true},
    {u"STRASSE", u"STRAßE", true, true},
    {u"STRASE", u"STRAßE", false, true},
    {u"AESIR", u"ÆSIR", true, true},
    {u"??E", u"ÉTÉ", false, false},
    {u"?T@", u"ÉTÉ", true, false},
};

TEST(ExtendedAnagram, MatchesTheLettersOfTheStoredWord)
{
    for (const Case &c : cases) {
        const ExtendedAnagramMatcher m(QString::fromUtf16(c.query), c.ignoreAccents);
        EXPECT_EQ(m.matches(QString::fromUtf16(c.word)), c.match)
            << QString::fromUtf16(c.query).toStdString() << " / " << QString::fromUtf16(c.word).toStdString()
            << (c.ignoreAccents ? " (accents ignored)" : "");
    }
}

// Positions in the messages count from 1 and point at the sign that is at fault: in "AB[CD" the
// open bracket is the third character. A backwards range is placed at its first letter, so "[D-A]"
// reports 2 and not the bracket at 1.
const struct {
    const char16_t *query;
    const char16_t *message;
} errors[] = {
    {u"AB[CD", u"Anagram not understood: '[' is not closed at 3."},
    {u"[]", u"Anagram not understood: '[]' is an empty set at 1."},
    {u"[D-A]", u"Anagram not understood: 'D-A' is a range backwards at 2."},
    {u"AB]", u"Anagram not understood: ']' has no '[' before it at 3."},
    {u"(ABC", u"Anagram not understood: '(' is not closed at 1."},
    {u"AB)", u"Anagram not understood: ')' has no '(' before it at 3."},
    {u"A(B(C))", u"Anagram not understood: '(' inside parentheses at 4."},
    {u"A( )", u"Anagram not understood: '( )' holds no letter at 2."},
    {u"()", u"Anagram not understood: '()' holds no letter at 1."},
    {u"(A?)", u"Anagram not understood: '?' cannot stand in parentheses at 3."},
    {u"A1", u"Anagram not understood: '1' is not a letter at 2."},
    {u"A$", u"Anagram not understood: '$' is not a letter at 2."},
};

TEST(ExtendedAnagram, AQueryThatCannotBeReadNamesWhatAndWhere)
{
    for (const auto &c : errors) {
        // Set before the try, so that a query which is wrongly accepted fails with this text
        // beside the expected message. An exception of another type is not caught here and fails
        // the test by itself.
        QString message = QStringLiteral("<no error>");
        try {
            ExtendedAnagramMatcher(QString::fromUtf16(c.query), false);
        } catch (const EPatternError &e) {
            message = e.message();
        }
        EXPECT_EQ(message, QString::fromUtf16(c.message)) << QString::fromUtf16(c.query).toStdString();
    }
    // The two sides of the length limit: 255 letters are accepted and 256 are refused, with the
    // same exception type as a syntax error.
    EXPECT_THROW(ExtendedAnagramMatcher(QString(256, QLatin1Char('A')), false), EPatternError);
    EXPECT_NO_THROW(ExtendedAnagramMatcher(QString(255, QLatin1Char('A')), false));
}

TEST(ExtendedAnagram, LengthsAndRequiredLetters)
{
    // Bit 0 is A and bit 25 is Z, set only for letters that a match cannot do without. In
    // "A?@[BC]" four letters are needed but only A is certain, so the bits are 1. Optional letters
    // raise the maximum alone: "ST(EAL)" runs from 2 to 5. A maximum of -1 means no upper limit.
    // "ß" with accents ignored is two letters but one bit, as both are S.
    const struct {
        const char16_t *query;
        bool ignoreAccents;
        int min;
        int max;
        quint32 bits;
    } cases[] = {
        {u"TEALS", false, 5, 5,
         (1u << ('T' - 'A')) | (1u << ('E' - 'A')) | (1u << 0) | (1u << ('L' - 'A')) | (1u << ('S' - 'A'))},
        {u"A?@[BC]", false, 4, 4, 1u},
        {u"ST(EAL)", false, 2, 5, (1u << ('S' - 'A')) | (1u << ('T' - 'A'))},
        {u"É%", false, 1, -1, 0u},
        {u"É%", true, 1, -1, 1u << ('E' - 'A')},
        {u"ß", true, 2, 2, 1u << ('S' - 'A')},
    };
    for (const auto &c : cases) {
        const ExtendedAnagramMatcher m(QString::fromUtf16(c.query), c.ignoreAccents);
        EXPECT_EQ(m.minLetters(), c.min) << QString::fromUtf16(c.query).toStdString();
        EXPECT_EQ(m.maxLetters(), c.max) << QString::fromUtf16(c.query).toStdString();
        EXPECT_EQ(m.requiredLetterBits(), c.bits) << QString::fromUtf16(c.query).toStdString();
    }
    // A is bit 0 and b is bit 1, which gives 3; the hyphen, the blank and the digit add nothing.
    // Letters outside A to Z have no bit unless folding turns them into some, as the next two
    // lines show.
    EXPECT_EQ(WordLetterBits(QStringLiteral("a-b 1"), false), 3u);
    EXPECT_EQ(WordLetterBits(QStringLiteral("Éß"), false), 0u);
    EXPECT_EQ(WordLetterBits(QStringLiteral("Éß"), true), (1u << ('E' - 'A')) | (1u << ('S' - 'A')));
}

TEST(ExtendedAnagram, TellsAPlainQueryFromAnExtendedOne)
{
    // "?" keeps a query plain because the plain matcher reads it as "*". Blanks, hyphens, accented
    // letters and an empty query are plain as well.
    for (const char16_t *plain : {u"TEALS", u"T*A LS", u"T?ALS", u"ice-age", u"ÉTÉ", u""})
        EXPECT_FALSE(UsesExtendedAnagramSyntax(QString::fromUtf16(plain)))
            << QString::fromUtf16(plain).toStdString();
    // The signs, and what only the extended test reports: a digit is no letter, alone or beside "?".
    for (const char16_t *extended :
         {u"@B", u"#B", u"[AB]", u"]", u"(AB)", u"AB)", u"AB%", u"44X", u"4?X", u"A1$", u"A\u0301"})
        EXPECT_TRUE(UsesExtendedAnagramSyntax(QString::fromUtf16(extended)))
            << QString::fromUtf16(extended).toStdString();
}

// With only letters, "*" and "?", and accents counted, the extended test gives what the plain one
// gives, on every word: both count letters only.
TEST(ExtendedAnagram, PlainQueriesGiveWhatThePlainMatcherGives)
{
    // Chosen for what the two matchers must count alike: case, several anagrams of one word,
    // separators, digits, a combining mark, a character outside the basic plane, and words with no
    // letters at all.
    const QStringList words = {u"STEAL"_qs, u"steal"_qs,   u"LEAST"_qs,     u"SLATE"_qs,      u"TALES"_qs,
                               u"TEALS"_qs, u"STEALS"_qs,  u"ICE CREAM"_qs, u"ice-age"_qs,    u"O'CLOCK"_qs,
                               u"ÉTÉ"_qs,   u"été"_qs,     u"ETE"_qs,       u"TEE"_qs,        u"STRAßE"_qs,
                               u"ŻÓŁW"_qs,  u"ſun"_qs,     u"ΩΜΕΓΑ"_qs,     u"A"_qs,          u""_qs,
                               u"-"_qs,     u"AB.C"_qs,    u"CAB"_qs,       u"BAC K"_qs,      u"4X4"_qs,
                               u"A1B"_qs,   u"N\u0308"_qs, u"US$"_qs,       u"\U0001D538A"_qs};
    std::mt19937 rng(23);
    const QString letters = QStringLiteral("ACEKLSTÉßΩNX*?  -'!,/");
    int matched = 0;
    for (int q = 0; q < 4000; ++q) {
        QString query;
        // From 0 to 6 characters, so empty queries occur too. It is drawn ahead of the branch, so
        // a number is used up even when the query comes from a word.
        const int n = int(rng() % 7);
        if (q % 3 == 0) {
            // a word's letters shuffled, some turned into "*"
            query = words[int(rng() % words.size())];
            std::shuffle(query.begin(), query.end(), rng);
            for (QChar &c : query) {
                // Any unit can become a star, even a hyphen or a blank, which makes the query ask
                // for more letters than the word has. That is no harm, since only agreement is
                // tested.
                if (rng() % 4 == 0)
                    c = QLatin1Char('*');
            }
        } else {
            for (int i = 0; i < n; ++i)
                query += letters[int(rng() % letters.size())];
        }
        if (UsesExtendedAnagramSyntax(query))
            continue; // a mark of its own (from N̈): only the extended test reads it, and refuses it
        const AnagramMatcher plain(query);
        const ExtendedAnagramMatcher extended(query, false);
        for (const QString &w : words) {
            const bool expected = plain.matches(w);
            matched += expected ? 1 : 0;
            EXPECT_EQ(extended.matches(w), expected) << query.toStdString() << " / " << w.toStdString();
        }
    }
    // Two matchers that said no to everything would agree as well, so a floor on the number of
    // matches is needed for the comparison to say anything.
    EXPECT_GT(matched, 100) << "the queries should find words";
}

} // namespace
