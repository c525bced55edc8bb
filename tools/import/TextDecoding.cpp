#include "tools/import/TextDecoding.h"

#include "common/Errors.h"
#include "common/TextUtils.h"
#include "tools/import/Utf8.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>

char16_t Windows1252(unsigned char byte)
{
    // 0x80..0x9F hold punctuation and signs there; the five bytes it leaves undefined stay the C1
    // controls of the same number, which a list then reports as bad.
    static constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return byte >= 0x80 && byte <= 0x9F ? kHigh[byte - 0x80] : char16_t(byte);
}

namespace {

// Decodes n bytes into out, which has room for n units (no byte gives more than one, and the four
// that give a surrogate pair give two); returns the units written.
qsizetype DecodeInto(const unsigned char *p, qsizetype n, char16_t *out)
{
    qsizetype i = 0;
    char16_t *o = out;
    while (i < n) {
        // Runs of ASCII, eight bytes at a time, then one by one.
        qsizetype run = i;
        for (quint64 eight; run + 8 <= n; run += 8) {
            std::memcpy(&eight, p + run, 8);
            if (eight & 0x8080808080808080u)
                break;
        }
        while (run < n && p[run] < 0x80)
            ++run;
        for (qsizetype k = i; k < run; ++k)
            *o++ = p[k];
        i = run;
        if (i == n)
            break;
        const int len = Utf8SequenceLength(p + i, n - i);
        if (len <= 1) {
            *o++ = Windows1252(p[i]);
            ++i;
            continue;
        }
        // Decoded here rather than by a library call, which would drop a byte-order mark.
        char32_t code = len == 2 ? p[i] & 0x1F : len == 3 ? p[i] & 0x0F : p[i] & 0x07;
        for (int k = 1; k < len; ++k)
            code = code << 6 | (p[i + k] & 0x3F);
        if (code >= 0x10000) {
            *o++ = QChar::highSurrogate(code);
            *o++ = QChar::lowSurrogate(code);
        } else {
            *o++ = char16_t(code);
        }
        i += len;
    }
    return o - out;
}

// Decodes bytes into text, reusing its room when nothing else shares it.
void DecodeUtf8OrWindows1252Into(QByteArrayView bytes, QString &text)
{
    text.resize(bytes.size());
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    text.resize(DecodeInto(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), out));
}

} // namespace

QString DecodeUtf8OrWindows1252(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QString::fromLatin1(bytes);
    QString text;
    DecodeUtf8OrWindows1252Into(bytes, text);
    return text;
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

namespace {

QStringView Trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.sliced(begin, end - begin);
}

// Nothing below the combining marks at U+0300 changes under NFC, so Latin-1 text skips it.
bool MayChangeUnderNfc(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x300)
            return true;
    }
    return false;
}

} // namespace

QString CleanText(QStringView text)
{
    const QStringView core = Trimmed(text);
    if (MayChangeUnderNfc(core))
        return core.toString().normalized(QString::NormalizationForm_C);
    return core.toString();
}

std::optional<QStringView> CleanView(QStringView text)
{
    const QStringView core = Trimmed(text);
    if (core.isEmpty() || MayChangeUnderNfc(core))
        return std::nullopt;
    return core;
}

bool CutText(QString &text, int max)
{
    if (text.size() <= max)
        return false;
    int keep = max;
    if (keep > 0 && text[keep - 1].isHighSurrogate())
        --keep;
    // What the reader trims from a line's texts it trims from a cut one too, so that the record
    // reads back from an export as it was made.
    while (keep > 0 && TextChars::IsTrimmed(text[keep - 1].unicode()))
        --keep;
    text.truncate(keep);
    return true;
}

namespace {

// Bytes at the end of the chunk that start a UTF-8 sequence the chunk does not complete.
qsizetype IncompleteTail(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const unsigned char b = p[n - back];
        if ((b & 0xC0) == 0x80)
            continue; // a continuation byte: look further back
        const int need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 1;
        return need > back ? back : 0;
    }
    return 0;
}

} // namespace

QString ChunkDecoder::decode(QByteArrayView chunk, bool last)
{
    QByteArrayView bytes = chunk;
    if (!carry_.isEmpty()) {
        joined_.resize(0); // keeps its room
        joined_ += carry_;
        joined_ += chunk;
        bytes = joined_;
        carry_.clear();
    }
    if (!started_) {
        // Three bytes settle the byte-order mark.
        if (bytes.size() < 3 && !last) {
            carry_ = bytes.toByteArray();
            return {};
        }
        started_ = true;
        bom_ = DetectBom(bytes);
        bytes = bytes.sliced(BomLength(bom_));
    }
    if (bom_ == TextBom::Utf16LE || bom_ == TextBom::Utf16BE) {
        const qsizetype whole = last ? bytes.size() : bytes.size() & ~qsizetype(1);
        // A surrogate pair split between chunks waits for its second half.
        qsizetype keep = whole;
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
        if (!last && whole >= 2) {
            const char16_t unit = bom_ == TextBom::Utf16LE ? char16_t(p[whole - 2] | p[whole - 1] << 8)
                                                           : char16_t(p[whole - 1] | p[whole - 2] << 8);
            if (QChar::isHighSurrogate(unit))
                keep -= 2;
        }
        QString text(keep / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < keep / 2; ++i)
            text[i] = QChar(bom_ == TextBom::Utf16LE ? char16_t(p[2 * i] | p[2 * i + 1] << 8)
                                                     : char16_t(p[2 * i + 1] | p[2 * i] << 8));
        if (last && (keep & 1))
            text += QChar(QChar::ReplacementCharacter);
        carry_ = bytes.sliced(keep).toByteArray();
        return text;
    }
    const qsizetype tail = last ? 0 : IncompleteTail(bytes);
    const QByteArrayView whole = bytes.first(bytes.size() - tail);
    if (whole.isEmpty()) {
        text_ = QString::fromLatin1(whole);
    } else {
        // Into the last chunk's room once the caller has let go of its text, else into new room.
        DecodeUtf8OrWindows1252Into(whole, text_);
    }
    carry_ = bytes.last(tail).toByteArray();
    return text_;
}

void LineSplitter::feed(QStringView text, const LineFunction &take)
{
    qsizetype i = 0;
    if (skipLineFeed_ && !text.isEmpty()) {
        if (text[0] == u'\n')
            i = 1;
        skipLineFeed_ = false;
    }
    // The next CR and the next LF are each looked for again only once passed (-1: none left, -2:
    // not looked for yet): a text with only one of them is not read to its end for every line.
    qsizetype nextCr = -2;
    qsizetype nextLf = -2;
    while (i < text.size()) {
        if (nextCr == -2 || (nextCr >= 0 && nextCr < i))
            nextCr = text.indexOf(u'\r', i);
        if (nextLf == -2 || (nextLf >= 0 && nextLf < i))
            nextLf = text.indexOf(u'\n', i);
        qsizetype j = nextCr >= 0 ? nextCr : text.size();
        if (nextLf >= 0 && nextLf < j)
            j = nextLf;
        const QStringView piece = text.sliced(i, j - i);
        if (!carryTooLong_) {
            if (carry_.size() + piece.size() > maxLength_) {
                carryTooLong_ = true;
                carry_.clear();
            } else if (j < text.size() && carry_.isEmpty()) {
                take(piece, false); // the usual case: no copy
            } else {
                carry_ += piece;
            }
        }
        if (j == text.size())
            return;
        if (!carry_.isEmpty() || carryTooLong_)
            take(carry_, carryTooLong_);
        carry_.clear();
        carryTooLong_ = false;
        if (text[j] == u'\r') {
            if (j + 1 < text.size())
                j += text[j + 1] == u'\n' ? 1 : 0;
            else
                skipLineFeed_ = true;
        }
        i = j + 1;
    }
}

void LineSplitter::finish(const LineFunction &take)
{
    if (!carry_.isEmpty() || carryTooLong_)
        take(carry_, carryTooLong_);
    carry_.clear();
    carryTooLong_ = false;
    skipLineFeed_ = false;
}

void ReadFileInChunks(
    const SystemPath &path,
    const std::function<void(QByteArrayView chunk, bool last, qint64 done, qint64 total)> &take)
{
    constexpr qint64 kChunk = 1 << 20;
    // Opened by its bytes: a name that is not UTF-8 would not reach the file as text.
    const FileDescriptor fd = OpenFile(path, O_RDONLY);
    if (!fd.valid())
        throw EKwirdelError(QStringLiteral("Cannot read %1: %2").arg(path.shown(), SystemReason(errno)));
    QFile file;
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        throw EKwirdelError(QStringLiteral("Cannot read %1: %2").arg(path.shown(), file.errorString()));
    const qint64 total = file.isSequential() ? 0 : file.size();
    QByteArray chunk(kChunk, Qt::Uninitialized);
    QByteArray ahead(kChunk, Qt::Uninitialized);
    qint64 done = 0;
    qint64 aheadSize = -1; // none yet
    // One chunk is read ahead, so that the last one is known as the last. The two buffers take
    // turns rather than a chunk being copied.
    for (;;) {
        const qint64 got = file.read(chunk.data(), kChunk);
        if (got < 0 || file.error() != QFileDevice::NoError)
            throw EKwirdelError(QStringLiteral("Cannot read %1: %2").arg(path.shown(), file.errorString()));
        if (got == 0)
            break;
        if (aheadSize >= 0) {
            done += aheadSize;
            take(QByteArrayView(ahead).first(aheadSize), false, done, total);
        }
        chunk.swap(ahead);
        aheadSize = got;
    }
    const QByteArrayView last = aheadSize < 0 ? QByteArrayView() : QByteArrayView(ahead).first(aheadSize);
    done += last.size();
    take(last, true, done, total);
}

QString NotTextReason(QByteArrayView start)
{
    const auto *p = reinterpret_cast<const unsigned char *>(start.data());
    const qsizetype n = std::min<qsizetype>(start.size(), 64 * 1024);
    if (n < 2)
        return {};
    qsizetype evenNul = 0, oddNul = 0, controls = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char b = p[i];
        if (b == 0)
            (i % 2 ? oddNul : evenNul) += 1;
        else if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F)
            ++controls;
    }
    const qsizetype half = n / 2;
    // ASCII text in UTF-16 has a zero byte beside nearly every letter, all on one side.
    if (oddNul > half / 3 && evenNul < oddNul / 8)
        return QStringLiteral("is UTF-16 text (little-endian) without a byte-order mark; save it as UTF-8, "
                              "or as UTF-16 with its mark");
    if (evenNul > half / 3 && oddNul < evenNul / 8)
        return QStringLiteral("is UTF-16 text (big-endian) without a byte-order mark; save it as UTF-8, or "
                              "as UTF-16 with its mark");
    // Text has hardly any control characters; compressed or machine data has them everywhere.
    const qsizetype nul = evenNul + oddNul;
    if (nul * 100 > n || (nul + controls) * 20 > n)
        return QStringLiteral("looks like a binary file, not a word list");
    return {};
}
