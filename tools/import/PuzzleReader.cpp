/*
 * Tells whether a file is a puzzle and, if so, adds its clues to the records. ReadPuzzleFile()
 * looks at the file's status, reads its start, has PuzzleFormatOf() judge the format by content
 * before name, then loads the whole file for ParsePuzzle(), which picks the parser. Two ways of
 * failing are kept apart: false means the file is not taken for a puzzle and the records are
 * untouched, while an EKwirdelError means it is one, or is named as one, but cannot be used.
 */
#include "tools/import/PuzzleReader.h"

#include "common/Errors.h"
#include "tools/import/IpuzReader.h"
#include "tools/import/JpzReader.h"
#include "tools/import/PuzReader.h"
#include "tools/import/TextDecoding.h"
#include "tools/import/XdReader.h"
#include "tools/import/ZipArchive.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Enough of a file's start to tell every format by.
constexpr qsizetype kSniffSize = 64 * 1024;
// A larger file is no puzzle anyone made.
constexpr qint64 kMaxPuzzleSize = 16 * 1024 * 1024;

bool HasExtension(QByteArrayView fileName, const char *extension)
{
    // Only the file name is lowered, so the extension must be passed in lower case.
    const QByteArray lower = fileName.toByteArray().toLower();
    return lower.endsWith(QByteArrayView(extension));
}

std::optional<PuzzleFormat> FormatByName(QByteArrayView fileName)
{
    if (HasExtension(fileName, ".puz"))
        return PuzzleFormat::Puz;
    if (HasExtension(fileName, ".xd"))
        return PuzzleFormat::Xd;
    if (HasExtension(fileName, ".ipuz"))
        return PuzzleFormat::Ipuz;
    if (HasExtension(fileName, ".jpz"))
        return PuzzleFormat::Jpz;
    return std::nullopt;
}

// The file's first bytes, read once by its bytes' name.
QByteArray StartOf(const SystemPath &path)
{
    const FileDescriptor fd = OpenFile(path, O_RDONLY);
    if (!fd.valid())
        throw EKwirdelError(QStringLiteral("Cannot read %1: %2").arg(path.shown(), SystemReason(errno)));
    QByteArray start(kSniffSize, Qt::Uninitialized);
    qsizetype got = 0;
    // read() may return fewer bytes than asked for, so the loop goes on until the buffer is full
    // or 0 marks the end of the file.
    while (got < start.size()) {
        const ssize_t n = ::read(fd.get(), start.data() + got, size_t(start.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EKwirdelError(QStringLiteral("Cannot read %1: %2").arg(path.shown(), SystemReason(errno)));
        if (n == 0)
            break;
        got += n;
    }
    // Cuts off the part of the buffer that was never written.
    start.truncate(got);
    return start;
}

QByteArray WholeOf(const SystemPath &path)
{
    QByteArray bytes;
    ReadFileInChunks(path, [&](QByteArrayView chunk, bool, qint64, qint64) {
        // Tested before the chunk is added, so the limit also holds for a file that has grown
        // since its size was looked up.
        if (bytes.size() + chunk.size() > kMaxPuzzleSize)
            throw EKwirdelError(QStringLiteral("%1 is larger than %2 bytes, too large for a puzzle.")
                                    .arg(path.shown())
                                    .arg(kMaxPuzzleSize));
        bytes += chunk;
    });
    return bytes;
}

} // namespace

// The formats with clear marks are tried first and .xd, being plain text, last. Content outweighs
// the name: a zip archive is a JpzArchive even when it is named ".puz".
std::optional<PuzzleFormat> PuzzleFormatOf(QByteArrayView start, QByteArrayView fileName)
{
    if (IsPuzFile(start))
        return PuzzleFormat::Puz;
    if (ZipArchive::LooksLikeZip(start))
        return PuzzleFormat::JpzArchive;
    if (IsJpzXml(start))
        return PuzzleFormat::Jpz;
    if (IsIpuzFile(start))
        return PuzzleFormat::Ipuz;
    // Binary bytes are no text a grid and clues are written in.
    if (!NotTextReason(start).isEmpty())
        return FormatByName(fileName);
    const std::optional<PuzzleFormat> named = FormatByName(fileName);
    if (IsXdText(DecodeUtf8OrWindows1252(start), named == PuzzleFormat::Xd))
        return PuzzleFormat::Xd;
    // Named as a puzzle but reading as none: refused as the puzzle it claims to be.
    return named;
}

void ParsePuzzle(QByteArrayView bytes, PuzzleFormat format, const QString &shownName,
                 const ReadOptions &options, std::vector<WordEntry> &records, ImportTally &tally)
{
    switch (format) {
    case PuzzleFormat::Puz:
        AddPuzzleRecords(ParsePuz(bytes, shownName), shownName, options, records, tally);
        return;
    case PuzzleFormat::Xd:
        AddPuzzleRecords(ParseXd(DecodeUtf8OrWindows1252(bytes), shownName), shownName, options, records,
                         tally);
        return;
    case PuzzleFormat::Ipuz:
        AddPuzzleRecords(ParseIpuz(bytes, shownName), shownName, options, records, tally);
        return;
    case PuzzleFormat::Jpz:
        // A .jpz may be bare XML or a zip archive around it; zipped bytes leave the switch for the
        // unpacking below, as JpzArchive does.
        if (ZipArchive::LooksLikeZip(bytes))
            break;
        AddPuzzleRecords(ParseJpz(bytes, shownName), shownName, options, records, tally);
        return;
    case PuzzleFormat::JpzArchive:
        break;
    }
    QByteArray xml;
    try {
        xml = ZipArchive(bytes.toByteArray()).onlyFile(kMaxPuzzleSize);
    } catch (const EKwirdelError &e) {
        // The archive's own error becomes the reason, so the message also names the puzzle file.
        RefusePuzzle(shownName, QStringLiteral("its zip archive cannot be read: %1").arg(e.message()));
    }
    // first() needs a length within the data, hence the smaller of the two sizes.
    if (!IsJpzXml(xml.first(std::min<qsizetype>(xml.size(), kSniffSize))))
        RefusePuzzle(shownName, QStringLiteral("its zip archive holds no crossword"));
    AddPuzzleRecords(ParseJpz(xml, shownName), shownName, options, records, tally);
}

bool ReadPuzzleFile(const SystemPath &path, const ReadOptions &options, std::vector<WordEntry> &records,
                    ImportTally &tally, const ProgressFunction &progress)
{
    // A pipe's bytes, once looked at, are gone from the list they start.
    const std::optional<struct stat> status = StatusOf(path);
    // A file without a status, a pipe or a directory stops here, before anything is opened.
    if (!status || !S_ISREG(status->st_mode))
        return false;
    const QByteArray start = StartOf(path);
    const std::optional<PuzzleFormat> format = PuzzleFormatOf(start, path.fileName());
    if (!format)
        return false;
    const QString shown = path.shown();
    // An archive is a puzzle only when its file is one, or when it is named as one.
    const bool mayBeNone =
        *format == PuzzleFormat::JpzArchive && FormatByName(path.fileName()) != PuzzleFormat::Jpz;
    // Decided by the status, before the file is read whole. Exactly 16 MiB still passes.
    if (status->st_size > kMaxPuzzleSize) {
        if (mayBeNone)
            return false;
        throw EKwirdelError(QStringLiteral("%1 is larger than %2 bytes, too large for a puzzle.")
                                .arg(shown)
                                .arg(kMaxPuzzleSize));
    }
    // A start shorter than 64 KiB met the end of the file, so it is the whole file. One of exactly
    // 64 KiB cannot be told from a longer one and is read again.
    const QByteArray bytes = start.size() < kSniffSize ? start : WholeOf(path);
    // A trial unpacking: for an archive not named .jpz, an error or other content means no puzzle
    // rather than a bad one. ParsePuzzle() then unpacks the same bytes once more.
    if (mayBeNone) {
        try {
            const QByteArray xml = ZipArchive(bytes).onlyFile(kMaxPuzzleSize);
            if (!IsJpzXml(xml.first(std::min<qsizetype>(xml.size(), kSniffSize))))
                return false;
        } catch (const EKwirdelError &) {
            return false;
        }
    }
    // Comes after the trial, so that an archive that is no puzzle returns false instead of being
    // refused over its scores.
    if (options.minScore)
        throw EKwirdelError(
            QStringLiteral("%1 is a puzzle, which has no scores for --min-score.").arg(shown));
    ParsePuzzle(bytes, *format, shown, options, records, tally);
    // Reached only when parsing did not throw; a single call reports the work as complete.
    if (progress)
        progress(bytes.size(), bytes.size());
    return true;
}
