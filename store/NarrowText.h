#pragma once

#include <QString>
#include <QStringView>

#include <array>

// Most texts are held a byte a character: Latin-1, except that the bytes 0x80-0x9F stand for the
// punctuation Windows-1252 puts there ("…", "’", "—", "€"...), which real texts hold far more
// often than those control characters. A character with no byte keeps its text in UTF-16.
namespace NarrowText {

inline constexpr std::array<char16_t, 32> High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The character a byte stands for.
inline char16_t Decode(char byte)
{
    const auto b = static_cast<unsigned char>(byte);
    return b - 0x80u < 0x20u ? High[b - 0x80u] : char16_t(b);
}

// Whether a byte stands for another character than its Latin-1 one.
inline bool Remapped(char byte)
{
    const auto b = static_cast<unsigned char>(byte);
    return b - 0x80u < 0x20u && High[b - 0x80u] != b;
}

// Writes the bytes of [text, text + size) to out; false, with out unfinished, when a character
// has none. remapped says whether any byte written is.
bool Encode(const char16_t *text, qsizetype size, char *out, bool &remapped);

// Decodes UTF-8 into bytes at out (room for size of them); the number written, or -1 when a
// character has no byte or the UTF-8 is not well formed (its replacement character has none).
qsizetype FromUtf8(const char *utf8, qsizetype size, char *out, bool &remapped);

// The text of size bytes as UTF-16 into scratch, keeping its room.
void DecodeInto(const char *bytes, qsizetype size, bool remapped, QString &scratch);

} // namespace NarrowText
