#include "store/NarrowText.h"

#include <QStringDecoder>
#include <QVarLengthArray>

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

bool Encode(const char16_t *text, qsizetype size, char *out, bool &remapped)
{
    remapped = false;
    for (qsizetype i = 0; i < size; ++i) {
        const int b = ByteOf(text[i]);
        if (b < 0)
            return false;
        out[i] = char(b);
        remapped = remapped || b != text[i];
    }
    return true;
}

qsizetype FromUtf8(const char *utf8, qsizetype size, char *out, bool &remapped)
{
    // Never more UTF-16 code units than UTF-8 bytes.
    QVarLengthArray<QChar, 512> wide(size);
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QChar *end = decoder.appendToBuffer(wide.data(), QByteArrayView(utf8, size));
    const qsizetype n = end - wide.data();
    return Encode(reinterpret_cast<const char16_t *>(wide.constData()), n, out, remapped) ? n : -1;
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
