#pragma once

#include "tools/import/SystemFiles.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// Bytes of a word list or WordNet file to text. UTF-8 is the norm; a byte that does not start a
// valid UTF-8 sequence is taken as the Windows-1252 character of that byte (Latin-1 but for
// 0x80..0x9F, which hold its quotes, dashes, ellipsis and euro sign), so old 8-bit lists load
// without losing a character. A byte-order mark inside the text is kept.
QString DecodeUtf8OrWindows1252(QByteArrayView bytes);

// The character a byte stands for in Windows-1252; its five undefined bytes give the C1 control
// of the same number.
char16_t Windows1252(unsigned char byte);

// The byte-order mark a file starts with.
enum class TextBom { None, Utf8, Utf16LE, Utf16BE };
TextBom DetectBom(QByteArrayView bytes);
int BomLength(TextBom bom);

// Trims U+0000..U+0020 from both ends (and nothing else), then normalises to NFC.
QString CleanText(QStringView text);
// What CleanText gives, as a view into text, when that is text merely trimmed and not empty (NFC
// has nothing to change); nothing when CleanText has more to do.
std::optional<QStringView> CleanView(QStringView text);

// Cuts a text to at most max characters without splitting a surrogate pair, and trims what the
// cut leaves at its end (U+0000..U+0020); true when cut.
bool CutText(QString &text, int max);

// Decodes a file's bytes chunk by chunk: a byte-order mark at the start picks UTF-8 or UTF-16;
// without one the bytes are UTF-8 with the Windows-1252 fallback above. A character split between
// two chunks is decoded whole.
class ChunkDecoder {
public:
    QString decode(QByteArrayView chunk, bool last);
    TextBom bom() const { return bom_; }

private:
    bool started_ = false;
    TextBom bom_ = TextBom::None;
    QByteArray carry_;  // bytes of a character the next chunk completes
    QByteArray joined_; // the carried bytes and the next chunk
    QString text_;      // the last chunk's text, whose room the next one reuses
};

// Cuts text that arrives in pieces into lines at LF, CR LF or CR. A line longer than maxLength
// is not kept: it is passed on empty with tooLong set, so that a huge line costs no memory.
class LineSplitter {
public:
    using LineFunction = std::function<void(QStringView line, bool tooLong)>;
    explicit LineSplitter(qsizetype maxLength) : maxLength_(maxLength) {}
    void feed(QStringView text, const LineFunction &take);
    void finish(const LineFunction &take); // the last line when it has no line break

private:
    qsizetype maxLength_;
    QString carry_;
    bool carryTooLong_ = false;
    bool skipLineFeed_ = false; // a CR ended the last piece
};

// Opens and reads the file in chunks, in order; take gets each chunk with the bytes read so far
// and the file's size (0 when unknown, as for a pipe). A file that cannot be opened or read
// throws EKwirdelError naming it.
void ReadFileInChunks(
    const SystemPath &path,
    const std::function<void(QByteArrayView chunk, bool last, qint64 done, qint64 total)> &take);

// Why the start of a file (after any byte-order mark) shows it is no text a list can be read
// from: "binary" or UTF-16 without its byte-order mark; empty when it may be text.
QString NotTextReason(QByteArrayView start);
