// Enumerations as a kind of question: "(6)", "(3,5)", "(3-5)" and their mixtures, read over a stored
// word's runs of letters.

#include "common/PatternError.h"
#include "query/EnumerationPredicate.h"
#include "query/QuestionKinds.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

struct Case {
    const char16_t *enumeration;
    const char16_t *word;
    bool match;
    bool ignoreAccents = false;
};

const Case cases[] = {
    // one word
    {u"(6)", u"CARPET", true},
    {u"(6)", u"carpet", true},
    {u"(6)", u"CARPETS", false},
    {u"(6)", u"ICE AGE", false}, // a blank makes two words
    {u"(6)", u"ICE-AGE", false},
    {u"(6)", u"O'CLOCK", true}, // apostrophes and dots are not letters, and no separators
    {u"(4)", u"U.S.A.", false},
    {u"(3)", u"U.S.A.", true},
    {u"(3)", u"  CAT ", true}, // blanks at the ends stand between no words
    // words apart and joined
    {u"(3,5)", u"ICE CREAM", true},
    {u"(3,5)", u"ICE-CREAM", false},
    {u"(3-5)", u"ICE-CREAM", true},
    {u"(3-5)", u"ICE CREAM", false},
    {u"(3,5)", u"ICE  CREAM", true},  // several blanks stand for one
    {u"(3-5)", u"ICE - CREAM", true}, // a hyphen among them for a hyphen
    {u"(3,5)", u"ICE CREAMS", false},
    {u"(3,5)", u"ICECREAM", false},
    {u"(2,3,4)", u"UP THE WALL", true},
    {u"(2,3,4)", u"UP THE WALLS", false},
    {u"(4-2,3)", u"COME-ON ART", true},
    {u"(4-2,3)", u"COME ON ART", false},
    {u"(4-2,3)", u"COME-ON-ART", false},
    {u"( 3 , 5 )", u"ICE CREAM", true}, // blanks inside the enumeration are nothing
    {u"(1)", u"4-H", false},            // a run without letters is no word
    {u"(1-1)", u"4-H", false},
    // letters count as in the extended pattern: accents, and ß twice with accents ignored
    {u"(6)", u"STRAßE", true},
    {u"(7)", u"STRAßE", false},
    {u"(7)", u"STRAßE", true, true},
    {u"(3)", u"ÉTÉ", true},
    {u"(5)", u"ÆSIR", false},
    {u"(5)", u"ÆSIR", true, true},
    {u"(4)", u"Ŀ", false},
};

TEST(Enumeration, RunsOfLettersHaveTheLengthsAndTheSeparatorsAsked)
{
    for (const Case &c : cases) {
        const EnumerationPredicate p(0, QString::fromUtf16(c.enumeration), c.ignoreAccents);
        EXPECT_EQ(p.matchesWord(QString::fromUtf16(c.word)), c.match)
            << QString::fromUtf16(c.enumeration).toStdString() << " / "
            << QString::fromUtf16(c.word).toStdString() << (c.ignoreAccents ? " (accents ignored)" : "");
    }
}

TEST(Enumeration, AMalformedOneNamesWhatAndWhere)
{
    const struct {
        const char16_t *text;
        const char16_t *message;
    } errors[] = {
        {u"(3,)", u"Pattern not understood: ',' needs a length after it at 3."},
        {u"(3, )", u"Pattern not understood: ',' needs a length after it at 3."},
        {u"(3-", u"Pattern not understood: '-' needs a length after it at 3."},
        {u"(0)", u"Pattern not understood: '0' is no length of a word at 2."},
        {u"(3,00)", u"Pattern not understood: '00' is no length of a word at 4."},
        {u"(3,5", u"Pattern not understood: '(' is not closed at 1."},
        {u"(", u"Pattern not understood: '(' is not closed at 1."},
        {u"()", u"Pattern not understood: '()' holds no length at 1."},
        {u"(,3)", u"Pattern not understood: ',' needs a length before it at 2."},
        {u"(3 5)", u"Pattern not understood: ',' or '-' must stand between two lengths at 4."},
        {u"(3X)", u"Pattern not understood: 'X' is not a length at 3."},
        {u"(3)A", u"Pattern not understood: 'A' stands after the enumeration at 4."},
        {u"  (300)", u"Pattern not understood: more than 255 letters at 4."},
    };
    for (const auto &e : errors) {
        QString message = QStringLiteral("<no error>");
        try {
            EnumerationPredicate(0, QString::fromUtf16(e.text), false);
        } catch (const EPatternError &error) {
            message = error.message();
        }
        EXPECT_EQ(message, QString::fromUtf16(e.message)) << QString::fromUtf16(e.text).toStdString();
    }
}

// The word input asks an enumeration only in the extended language, and only a text that reads as
// one; a pattern with parentheses around letters stays a pattern.
TEST(Enumeration, IsTheKindOfAnExtendedWordTextThatOpensWithALength)
{
    const struct {
        const char16_t *text;
        bool anagram;
        bool extended;
        QuestionKind kind;
    } kinds[] = {
        {u"(3,5)", false, true, QuestionKind::Enumeration},
        {u" (6) ", false, true, QuestionKind::Enumeration},
        {u"(3,", false, true, QuestionKind::Enumeration},
        {u"()", false, true, QuestionKind::Enumeration},
        {u"(ABC)", false, true, QuestionKind::ExtendedPattern},
        {u"A(3)", false, true, QuestionKind::ExtendedPattern},
        {u"(3,5)", false, false, QuestionKind::Pattern},
        {u"(3,5)", true, true, QuestionKind::ExtendedAnagram},
    };
    for (const auto &k : kinds)
        EXPECT_EQ(WordKind(QString::fromUtf16(k.text), k.anagram, k.extended, false), k.kind)
            << QString::fromUtf16(k.text).toStdString();
}

// Its pre-check asks the letters lane for the sum of the lengths, and nothing with accents ignored,
// where the lane's count of characters is not the count of folded letters.
TEST(Enumeration, PrecheckAsksForTheNumberOfLetters)
{
    const FilterHint hint = EnumerationPredicate(1, u"(4-2,3)", false).precheck();
    const LettersCheck *letters = hint.find<LettersCheck>();
    ASSERT_NE(letters, nullptr);
    EXPECT_EQ(letters->field, 1);
    EXPECT_EQ(letters->min, 9);
    EXPECT_EQ(letters->max, 9);
    EXPECT_TRUE(EnumerationPredicate(1, u"(4-2,3)", true).precheck().isEmpty());
}

} // namespace
