#pragma once

#include <QString>
#include <QStringView>

#include <array>

// Most texts are held a byte a character. The usual page is Latin-1, except that the bytes
// 0x80-0x9F stand for the punctuation Windows-1252 puts there ("…", "’", "—", "€"...), which real
// texts hold far more often than those control characters. A text with a letter of Central Europe
// ("ł", "ą", "ř", "ő"...) that the usual page lacks is held on the second page, ISO 8859-2. A text
// that fits neither keeps its UTF-16.
namespace NarrowText {

inline constexpr std::array<char16_t, 32> High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The characters of the second page's bytes 0xA0-0xFF; below them a byte is its own character.
inline constexpr std::array<char16_t, 96> Central = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E, 0x0164,
    0x0179, 0x00AD, 0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102,
    0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170,
    0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3,
    0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};

// How a text's bytes stand for its characters.
enum class Page : quint8 {
    Latin,   // the usual page, every byte its Latin-1 character
    Windows, // the usual page, with bytes that stand for another character than their Latin-1 one
    Central, // the second page
};

// A page kept in the two bits at `shift` of a text's length.
template <typename T> constexpr T PageBits(Page page, int shift)
{
    return T(T(page) << shift);
}
template <typename T> constexpr Page PageIn(T length, int shift)
{
    return Page((length >> shift) & 3u);
}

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

// The character a byte of the second page stands for.
inline char16_t DecodeCentral(unsigned char byte)
{
    return byte < 0xA0 ? char16_t(byte) : Central[byte - 0xA0u];
}

// Writes the bytes of [text, text + size) to out, on the usual page when every character has a
// byte there, else on the second; false, with out unfinished, when a character has none on either.
bool Encode(const char16_t *text, qsizetype size, char *out, Page &page);

// Decodes UTF-8 into bytes at out (room for size of them), as Encode; the number written, or -1
// when a character has no byte or the UTF-8 is not well formed (its replacement character has
// none).
qsizetype FromUtf8(const char *utf8, qsizetype size, char *out, Page &page);
// UTF-8 as a table stores it, every character kept: a U+FEFF at the start is a character of the
// text, not a byte-order mark to drop.
QString Utf8Text(const char *utf8, qsizetype size);

// The text of size bytes as UTF-16 into scratch, keeping its room.
void DecodeInto(const char *bytes, qsizetype size, Page page, QString &scratch);

} // namespace NarrowText
