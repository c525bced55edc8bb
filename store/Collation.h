#pragma once

#include <QChar>
#include <QStringView>

// The order of the case-insensitive indexes: letters compare by their base letter regardless of
// case first (so "é" sorts beside "e", not after "z"), then by the accented letter regardless of
// case. Both levels come from per-character tables built once, so a comparison costs two table
// reads per character and never allocates.
namespace Collation {

// Weight of a character at the first level: its base letter, upper-cased.
quint16 primary(char16_t c);
// Weight at the second level: the character upper-cased, accents kept.
quint16 secondary(char16_t c);

// <0, 0 or >0; equal only when both levels agree over the whole text. Each text is UTF-16
// (char16_t) or NarrowText bytes: char on the usual page, char8_t on the second.
template <typename A, typename B> int compareFolded(const A *a, qsizetype na, const B *b, qsizetype nb);
inline int compareFolded(QStringView a, QStringView b)
{
    return compareFolded(reinterpret_cast<const char16_t *>(a.data()), a.size(),
                         reinterpret_cast<const char16_t *>(b.data()), b.size());
}

// Plain character order, for indexes that respect case.
template <typename A, typename B> int compareExact(const A *a, qsizetype na, const B *b, qsizetype nb);

// Four characters of a text from `from` as one number, the first in the high bits and 0 past the
// end: among texts that agree before `from`, a smaller key is an earlier text (equal keys settle
// nothing). foldedKey takes the first-level weights, exactKey the characters.
constexpr int KeyChars = 4;
template <typename A> quint64 foldedKey(const A *a, qsizetype n, qsizetype from);
template <typename A> quint64 exactKey(const A *a, qsizetype n, qsizetype from);

} // namespace Collation
