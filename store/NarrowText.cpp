#include "store/NarrowText.h"

#include <algorithm>

namespace NarrowText {

namespace {

int ByteOf(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    const auto *at = std::find(High.begin(), High.end(), c);
    return at == High.end() ? -1 : int(0x80 + (at - High.begin()));
}

} // namespace

bool Encode(const char16_t *text, qsizetype size, char *out)
{
    for (qsizetype i = 0; i < size; ++i) {
        const int b = ByteOf(text[i]);
        if (b < 0)
            return false;
        out[i] = char(b);
    }
    return true;
}

qsizetype FromUtf8(const char *utf8, qsizetype size, char *out, bool &remapped)
{
    const auto *p = reinterpret_cast<const unsigned char *>(utf8);
    const auto *end = p + size;
    const char *start = out;
    remapped = false;
    const auto follows = [&](int n) {
        for (int i = 1; i <= n; ++i) {
            if (p + i >= end || (p[i] & 0xC0) != 0x80)
                return false;
        }
        return true;
    };
    while (p < end) {
        char32_t c = *p;
        if (c < 0x80) {
            ++p;
        } else if (c >= 0xC2 && c <= 0xDF && follows(1)) {
            c = (c & 0x1F) << 6 | (p[1] & 0x3F);
            p += 2;
        } else if (c >= 0xE0 && c <= 0xEF && follows(2)) {
            c = (c & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F);
            p += 3;
            if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))
                return -1;
        } else {
            return -1; // beyond the first plane, or not UTF-8
        }
        const int b = ByteOf(char16_t(c));
        if (b < 0)
            return -1;
        *out++ = char(b);
        remapped = remapped || b != int(c);
    }
    return out - start;
}

void DecodeInto(const char *bytes, qsizetype size, bool remapped, QString &scratch)
{
    // Assigning keeps the scratch's room, so reading record after record does not allocate.
    scratch = QLatin1StringView(bytes, size);
    if (!remapped)
        return;
    char16_t *out = reinterpret_cast<char16_t *>(scratch.data());
    for (qsizetype i = 0; i < size; ++i)
        out[i] = Decode(bytes[i]);
}

} // namespace NarrowText
