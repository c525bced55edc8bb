#pragma once

#include <QString>
#include <QStringView>

// Letters of a word for the extended searches: a word is compared by its letters alone (blanks,
// hyphens, apostrophes, dots, digits and other non-letters are skipped), each upper-cased one by one
// as the plain pattern test does. With accents ignored each letter is folded to its base letter(s):
// É→E, Ł→L, Ø→O, Ç→C; ß→SS, Æ→AE, Œ→OE, Þ→TH, and the Latin ligatures Ĳ→IJ, ﬁ→FI, ﬂ→FL, Ǆ→DZ
// give two letters each, ﬃ→FFI and ﬄ→FFL three.

// The most letters one character folds to.
constexpr int MaxFoldedLetters = 3;

// Whether c counts as a letter (QChar::isLetter; digits do not).
bool IsWordLetter(char32_t c);

// Appends the word's letters, upper-cased and, with ignoreAccents, folded. Allocates nothing when
// `out` has the capacity.
void AppendLetters(QStringView word, bool ignoreAccents, QString &out);

// Writes the word's letters as AppendLetters forms them into out[0..capacity) and returns how many
// there are; when that is more than capacity only the first capacity are written. Never allocates.
qsizetype WriteLetters(QStringView word, bool ignoreAccents, char16_t *out, qsizetype capacity);

// The letters one character stands for, upper-cased and (with ignoreAccents) folded, in
// out[0..MaxFoldedLetters); returns 0 for a non-letter, else how many.
int FoldLetter(char16_t c, bool ignoreAccents, char16_t out[MaxFoldedLetters]);

// The text with every letter folded to its base letter(s), keeping its case; combining accents are
// dropped and every other character is kept as it is.
[[nodiscard]] QString FoldAccents(QStringView text);

// The vowels of the scripts whose letters fall into vowels and consonants: in Latin A, E, I, O, U
// and their accented forms (Æ and Œ too; Y is a consonant), in Greek Α, Ε, Η, Ι, Ο, Υ, Ω, in
// Cyrillic А, Е, Ё, И, І, Ї, О, У, Ы, Э, Є, Ю, Я, each with its accented forms. Takes an
// upper-cased letter.
bool IsVowelLetter(char16_t upperLetter);
// The other letters of those three scripts (Й and Ў among them), but for the Cyrillic hard and
// soft signs and the ligatures beyond U+2000. Letters of other scripts are neither.
bool IsConsonantLetter(char16_t upperLetter);
