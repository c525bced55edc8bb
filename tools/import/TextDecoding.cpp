#include "tools/import/TextDecoding.h"

namespace {

// Length of the valid UTF-8 sequence at p (1..4), or 0 when the bytes there are not one.
// Overlong forms, surrogates and code points above U+10FFFF are invalid.
int ValidSequenceLength(const unsigned char *p, qsizetype left)
{
    const unsigned char b0 = p[0];
    if (b0 < 0x80)
        return 1;
    auto cont = [&](qsizetype i) { return i < left && (p[i] & 0xC0) == 0x80; };
    if (b0 >= 0xC2 && b0 <= 0xDF)
        return cont(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (!cont(1) || !cont(2))
            return 0;
        if (b0 == 0xE0 && p[1] < 0xA0)
            return 0; // overlong
        if (b0 == 0xED && p[1] >= 0xA0)
            return 0; // surrogate
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3))
            return 0;
        if (b0 == 0xF0 && p[1] < 0x90)
            return 0; // overlong
        if (b0 == 0xF4 && p[1] >= 0x90)
            return 0; // above U+10FFFF
        return 4;
    }
    return 0;
}

} // namespace

QString DecodeUtf8OrLatin1(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    // Most lines are plain ASCII: no work beyond the scan.
    while (i < n && p[i] < 0x80)
        ++i;
    if (i == n)
        return QString::fromLatin1(bytes);

    QString out;
    out.reserve(n);
    out.append(QLatin1StringView(bytes.data(), i));
    while (i < n) {
        const int len = ValidSequenceLength(p + i, n - i);
        if (len == 0) {
            out.append(QChar(char16_t(p[i])));
            ++i;
        } else if (len == 1) {
            out.append(QChar(char16_t(p[i])));
            ++i;
        } else {
            out.append(QString::fromUtf8(bytes.data() + i, len));
            i += len;
        }
    }
    return out;
}

TextBom DetectBom(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return TextBom::Utf8;
    if (bytes.startsWith("\xFF\xFE"))
        return TextBom::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return TextBom::Utf16BE;
    return TextBom::None;
}

int BomLength(TextBom bom)
{
    switch (bom) {
    case TextBom::Utf8:
        return 3;
    case TextBom::Utf16LE:
    case TextBom::Utf16BE:
        return 2;
    case TextBom::None:
        break;
    }
    return 0;
}

QString CleanText(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    const QStringView core = text.sliced(begin, end - begin);
    // Nothing below the combining marks at U+0300 changes under NFC, so Latin-1 text skips it.
    for (const QChar c : core) {
        if (c.unicode() >= 0x300)
            return core.toString().normalized(QString::NormalizationForm_C);
    }
    return core.toString();
}

bool CutText(QString &text, int max)
{
    if (text.size() <= max)
        return false;
    int keep = max;
    if (keep > 0 && text[keep - 1].isHighSurrogate())
        --keep;
    text.truncate(keep);
    return true;
}
