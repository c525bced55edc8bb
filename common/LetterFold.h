#pragma once

#include <QString>
#include <QStringView>

// Letters of a word for the extended searches: a word is compared by its letters alone (blanks,
// hyphens, apostrophes, dots, digits and other non-letters are skipped), each upper-cased one by one
// as the plain pattern test does. With accents ignored each letter is folded to its base letter(s):
// É→E, Ł→L, Ø→O, Ç→C; ß→SS, Æ→AE, Œ→OE, Þ→TH give two letters each.

// Whether c counts as a letter (QChar::isLetter; digits do not).
bool IsWordLetter(char32_t c);

// Appends the word's letters, upper-cased and, with ignoreAccents, folded. Allocates nothing when
// `out` has the capacity.
void AppendLetters(QStringView word, bool ignoreAccents, QString &out);

// Writes the word's letters as AppendLetters forms them into out[0..capacity) and returns how many
// there are; when that is more than capacity only the first capacity are written. Never allocates.
qsizetype WriteLetters(QStringView word, bool ignoreAccents, char16_t *out, qsizetype capacity);

// The letters one character stands for, upper-cased and (with ignoreAccents) folded, in out[0..2);
// returns 0 for a non-letter, else 1 or 2.
int FoldLetter(char16_t c, bool ignoreAccents, char16_t out[2]);

// The text with every letter folded to its base letter(s), keeping its case; combining accents are
// dropped and every other character is kept as it is.
[[nodiscard]] QString FoldAccents(QStringView text);

// A, E, I, O, U and their accented forms (Æ and Œ too); Y is a consonant. Takes an upper-cased letter.
bool IsVowelLetter(char16_t upperLetter);
