/*
 * Reduces a text to small values that the hint's checks compare in its place, coding whatever does
 * not fit as 0 or 255, which those checks take as unknown and let through.
 */
#include "store/FilterHint.h"

#include "common/LetterFold.h"
#include "common/TextUtils.h"

#include <algorithm>

quint32 TextHead(QStringView text)
{
    quint32 head = 0;
    for (qsizetype i = 0; i < std::min<qsizetype>(text.size(), 4); ++i) {
        const char16_t c = TextChars::Upper(text[i].unicode());
        // A character beyond Latin-1 leaves its byte 0 but keeps its place: "Ab" gives 0x4241.
        if (c < 0x100)
            head |= quint32(c) << (8 * i);
    }
    return head;
}

quint16 TextLetters(QStringView text)
{
    int count = 0;
    quint16 first = 0;
    for (const QChar c : text) {
        if (c.isSurrogate())
            return 0xFF;
        if (!c.isLetter())
            continue;
        if (count == 0) {
            const char16_t u = TextChars::Upper(c.unicode());
            first = u < 0x100 ? u : 0;
        }
        // The 255th letter ends the scan, and the first letter is dropped with the count.
        if (++count == 0xFF)
            return 0xFF;
    }
    // "7 up" gives 0x5502: two letters, the first "U".
    return quint16(count | first << 8);
}

quint8 TextLastLetter(QStringView text)
{
    char16_t f[MaxFoldedLetters];
    for (qsizetype i = text.size(); i-- > 0;) {
        if (FoldLetter(text[i].unicode(), false, f) > 0)
            return f[0] < 0x100 ? quint8(f[0]) : 0;
    }
    return 0;
}
