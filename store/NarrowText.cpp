/*
 * Turns UTF-16 or UTF-8 text into one byte a character on one of two pages, and back. Encode tries
 * the usual page and starts over on the second at the first character the usual one lacks;
 * FromUtf8 widens its input and goes through Encode. The page handed back must be kept with the
 * bytes, as DecodeInto chooses its table by it.
 */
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
    // U+2026 stands at index 5 and gives 0x85; U+0080 is not in the table and gives -1.
    const auto *at = std::find(High.begin(), High.end(), c);
    return at == High.end() ? -1 : int(0x80 + (at - High.begin()));
}

// The second page's byte of each character up to the last it holds, 0 for none.
constexpr char16_t CentralLast = 0x02DD;
constexpr std::array<quint8, CentralLast + 1> CentralBytes = [] {
    std::array<quint8, CentralLast + 1> bytes{};
    for (int b = 0x80; b < 0xA0; ++b)
        bytes[size_t(b)] = quint8(b);
    // Central[1] is U+0104, so its entry becomes 0xA1.
    for (size_t i = 0; i < Central.size(); ++i)
        bytes[Central[i]] = quint8(0xA0 + i);
    return bytes;
}();

int CentralByteOf(char16_t c)
{
    if (c < 0x80)
        return c;
    // The range test comes first, as it keeps the index inside the table.
    return c <= CentralLast && CentralBytes[c] != 0 ? CentralBytes[c] : -1;
}

bool EncodeCentral(const char16_t *text, qsizetype size, char *out)
{
    for (qsizetype i = 0; i < size; ++i) {
        const int b = CentralByteOf(text[i]);
        if (b < 0)
            return false;
        out[i] = char(b);
    }
    return true;
}

} // namespace

bool Encode(const char16_t *text, qsizetype size, char *out, Page &page)
{
    bool remapped = false;
    for (qsizetype i = 0; i < size; ++i) {
        const int b = ByteOf(text[i]);
        if (b < 0) {
            page = Page::Central;
            // Bytes already written are overwritten from the start: 0xB3 is U+00B3 on the usual
            // page but U+0142 on the second.
            return EncodeCentral(text, size, out);
        }
        out[i] = char(b);
        // U+0081 keeps its own value and leaves the text Latin, which spares DecodeInto its second
        // pass.
        remapped = remapped || b != text[i];
    }
    page = remapped ? Page::Windows : Page::Latin;
    return true;
}

qsizetype FromUtf8(const char *utf8, qsizetype size, char *out, Page &page)
{
    // Never more UTF-16 code units than UTF-8 bytes.
    QVarLengthArray<QChar, 512> wide(size);
    // A leading U+FEFF is kept, and having no byte on either page it makes the result -1.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QChar *end = decoder.appendToBuffer(wide.data(), QByteArrayView(utf8, size));
    const qsizetype n = end - wide.data();
    return Encode(reinterpret_cast<const char16_t *>(wide.constData()), n, out, page) ? n : -1;
}

QString Utf8Text(const char *utf8, qsizetype size)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(utf8, size));
}

void DecodeInto(const char *bytes, qsizetype size, Page page, QString &scratch)
{
    // Assigning keeps the scratch's room, so reading record after record does not allocate.
    scratch = QLatin1StringView(bytes, size);
    if (page == Page::Latin)
        return;
    char16_t *out = reinterpret_cast<char16_t *>(scratch.data());
    if (page == Page::Central) {
        for (qsizetype i = 0; i < size; ++i)
            out[i] = DecodeCentral(static_cast<unsigned char>(bytes[i]));
        return;
    }
    for (qsizetype i = 0; i < size; ++i)
        out[i] = Decode(bytes[i]);
}

} // namespace NarrowText
