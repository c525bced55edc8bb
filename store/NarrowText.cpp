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
