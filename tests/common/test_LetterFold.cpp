#include "common/LetterFold.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

struct LettersCase {
    const char16_t *word;
    bool ignoreAccents;
    const char16_t *letters;
};

const LettersCase lettersCases[] = {
    {u"ice cream", false, u"ICECREAM"},
    {u"ICE-CREAM", false, u"ICECREAM"},
    {u"O'Clock", false, u"OCLOCK"},
    {u"U.S.A.", false, u"USA"},
    {u"4-H club", false, u"HCLUB"}, // digits are not letters
    {u"20/20", false, u""},
    {u"", false, u""},
    {u"été", false, u"ÉTÉ"},
    {u"été", true, u"ETE"},
    {u"Łódź", true, u"LODZ"},
    {u"Øre", true, u"ORE"},
    {u"garçon", true, u"GARCON"},
    {u"Straße", true, u"STRASSE"},
    {u"Straße", false, u"STRAẞE"}, // ẞ is the capital of ß
    {u"STRAẞE", false, u"STRAẞE"},
    {u"STRAẞE", true, u"STRASSE"},
    // the Latin ligatures fold with the other letters of two
    {u"Ĳssel", true, u"IJSSEL"},
    {u"ĳs", true, u"IJS"},
    {u"ﬁne", true, u"FINE"},
    {u"ﬂow", true, u"FLOW"},
    {u"oﬃce", true, u"OFFICE"},
    {u"waﬄe", true, u"WAFFLE"},
    {u"ﬀ", true, u"FF"},
    {u"ﬅ", true, u"ST"},
    {u"ǅemal", true, u"DZEMAL"},
    {u"ǉubav", true, u"LJUBAV"},
    {u"ﬁne", false, u"ﬁNE"}, // with accents counted a ligature is a letter of its own
    {u"Æsir", true, u"AESIR"},
    {u"Œuvre", true, u"OEUVRE"},
    {u"þorn", true, u"THORN"},
    {u"Đakovo", true, u"DAKOVO"},
    {u"Ħamrun", true, u"HAMRUN"},
    {u"ǿ", true, u"O"},              // an accent on a letter whose base itself has none to decompose
    {u"cafe\u0301", false, u"CAFE"}, // the combining accent is no letter
    {u"ſun", false, u"SUN"},         // upper-cased one by one as the plain test does
    {u"żółw", false, u"ŻÓŁW"},
    {u"ΩΜΕΓΑ", true, u"ΩΜΕΓΑ"},
    {u"Ἀθῆναι", true, u"ΑΘΗΝΑΙ"},
    {u"ДОМ", true, u"ДОМ"},
    {u"й", true, u"И"},
    {u"a\U0001D538b", false, u"AB"}, // letters beyond the basic plane are skipped
};

TEST(LetterFold, AppendLettersKeepsLettersOnlyAndFoldsOnRequest)
{
    for (const LettersCase &c : lettersCases) {
        QString out = QStringLiteral(">");
        AppendLetters(QString::fromUtf16(c.word), c.ignoreAccents, out);
        EXPECT_EQ(out, QStringLiteral(">") + QString::fromUtf16(c.letters))
            << QString::fromUtf16(c.word).toStdString() << " accents ignored " << c.ignoreAccents;
    }
}

TEST(LetterFold, WriteLettersCountsBeyondItsCapacity)
{
    for (const LettersCase &c : lettersCases) {
        const QString expected = QString::fromUtf16(c.letters);
        char16_t buffer[4] = {u'#', u'#', u'#', u'#'};
        const qsizetype n = WriteLetters(QString::fromUtf16(c.word), c.ignoreAccents, buffer, 3);
        ASSERT_EQ(n, expected.size()) << expected.toStdString();
        for (qsizetype i = 0; i < std::min<qsizetype>(n, 3); ++i)
            EXPECT_EQ(buffer[i], expected.at(i).unicode());
        EXPECT_EQ(buffer[3], u'#') << "wrote past the capacity";
    }
}

TEST(LetterFold, FoldAccentsKeepsCaseAndNonLetters)
{
    const struct {
        const char16_t *text;
        const char16_t *folded;
    } cases[] = {
        {u"café au lait", u"cafe au lait"},
        {u"CAFÉ", u"CAFE"},
        {u"Straße", u"Strasse"},
        {u"STRAẞE", u"STRASSE"},
        {u"Ærø, Œuvre; œil", u"AEro, OEuvre; oeil"},
        {u"cafe\u0301!", u"cafe!"},
        {u"20/20 - ok", u"20/20 - ok"},
        {u"Łódź", u"Lodz"},
        {u"", u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FoldAccents(QString::fromUtf16(c.text)), QString::fromUtf16(c.folded))
            << QString::fromUtf16(c.text).toStdString();
}

TEST(LetterFold, VowelsAreAeiouAndTheirAccentedForms)
{
    for (const char16_t c : std::u16string_view(u"AEIOUÀÁÂÃÄÅÈÉÊËÌÍÎÏÒÓÔÕÖØÙÚÛÜĀĚŮÆŒ"))
        EXPECT_TRUE(IsVowelLetter(c)) << int(c);
    for (const char16_t c : std::u16string_view(u"BCDYÝŸÇÑŁßSTZ-1 "))
        EXPECT_FALSE(IsVowelLetter(c)) << int(c);
}

// "@" and "#" split the letters of the scripts they know; a letter of any other script is neither,
// and so are signs that are no letters.
TEST(LetterFold, VowelsAndConsonantsOfLatinGreekAndCyrillic)
{
    const struct {
        const char16_t *letters;
        bool vowel;
        bool consonant;
    } cases[] = {
        {u"AEIOUÉØÆŒƏ", true, false},
        {u"BCDYÇŁẞŊ", false, true},
        {u"ΑΕΗΙΟΥΩΆΈΉΊΌΎΏΪΫ", true, false}, // Greek, with their accents
        {u"ΒΓΔΖΘΚΛΜΝΞΠΡΣΤΦΧΨ", false, true},
        {u"АЕЁИІЇОУЫЭЄЮЯӘӨҮҰ", true, false}, // Cyrillic
        {u"БВГДЖЗЙКЛМНПРСТФХЦЧШЩЎЃЌЉЊЏҐ", false, true},
        {u"ЪЬ", false, false},             // the signs mark the letter before them
        {u"אבגدهو日本한ア", false, false}, // scripts without the split
        {u"1-' \u0301", false, false},
    };
    for (const auto &c : cases) {
        for (const char16_t letter : std::u16string_view(c.letters)) {
            EXPECT_EQ(IsVowelLetter(letter), c.vowel) << int(letter);
            EXPECT_EQ(IsConsonantLetter(letter), c.consonant) << int(letter);
        }
    }
}

TEST(LetterFold, LettersAreWhatQtCallsLetters)
{
    EXPECT_TRUE(IsWordLetter(U'a'));
    EXPECT_TRUE(IsWordLetter(U'ß'));
    EXPECT_TRUE(IsWordLetter(U'Ж'));
    EXPECT_FALSE(IsWordLetter(U'7'));
    EXPECT_FALSE(IsWordLetter(U'-'));
    EXPECT_FALSE(IsWordLetter(U'\u0301'));
}

} // namespace
