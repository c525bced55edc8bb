/*
 * Turns the bytes of a .puz file into a Puzzle in one forward pass. PuzParser::parse() takes the
 * sizes and counts from the header, fills the grid from the solution board, then pairs the clue
 * texts with the grid's own entries, as it reads no clue numbers from the file. The offset at_ is
 * shared: nextString() and rebus() go on where the last read stopped, so their calls must keep the
 * file's order. Bytes that do not fit end in RefusePuzzle(), which throws, so no half-read puzzle
 * is returned.
 */
#include "tools/import/PuzReader.h"

#include "common/Errors.h"
#include "tools/import/TextDecoding.h"

#include <QList>

#include <map>

namespace {

constexpr QByteArrayView kMagic("ACROSS&DOWN\0", 12);
constexpr qsizetype kMagicAt = 0x02;
constexpr qsizetype kVersionAt = 0x18;
constexpr qsizetype kWidthAt = 0x2C;
constexpr qsizetype kHeightAt = 0x2D;
constexpr qsizetype kClueCountAt = 0x2E;
constexpr qsizetype kScrambledAt = 0x32;
constexpr qsizetype kHeaderSize = 0x34;

// The cast keeps bytes from 0x80 up positive where char is signed: 0xFF reads as 255, not -1. The
// caller checks the range.
unsigned Byte(QByteArrayView bytes, qsizetype at)
{
    return static_cast<unsigned char>(bytes[at]);
}

// Low byte first: the bytes 4E 00 give 78, and 01 02 give 513.
unsigned Word16(QByteArrayView bytes, qsizetype at)
{
    return Byte(bytes, at) | (Byte(bytes, at + 1) << 8);
}

// Reads the file's parts in order, each checked against its end.
class PuzParser {
public:
    PuzParser(QByteArrayView bytes, const QString &shownName) : bytes_(bytes), name_(shownName) {}

    Puzzle parse()
    {
        // A file under 14 bytes cannot hold the magic; it skips this test and is refused below as
        // cut short.
        if (bytes_.size() >= kMagicAt + kMagic.size() && !IsPuzFile(bytes_))
            RefusePuzzle(name_, QStringLiteral("it does not start as a .puz file does"));
        if (bytes_.size() < kHeaderSize)
            RefusePuzzle(name_, QStringLiteral("it ends inside its header"));
        if (Word16(bytes_, kScrambledAt) != 0)
            throw EKwirdelError(QStringLiteral("%1 is locked; its answers cannot be read.").arg(name_));
        // Only the version's first character counts: "1.3" gives Windows-1252, "2.0" UTF-8. Must
        // be set before the first call of text().
        utf8_ = bytes_[kVersionAt] >= '2' && bytes_[kVersionAt] <= '9';
        const int width = int(Byte(bytes_, kWidthAt));
        const int height = int(Byte(bytes_, kHeightAt));
        const int clueCount = int(Word16(bytes_, kClueCountAt));
        if (width == 0 || height == 0)
            RefusePuzzle(name_, QStringLiteral("its grid is %1 by %2 cells").arg(width).arg(height));
        const qsizetype cells = qsizetype(width) * height;
        if (bytes_.size() < kHeaderSize + 2 * cells)
            RefusePuzzle(name_, QStringLiteral("it ends inside its boards"));
        const QByteArrayView solution = bytes_.sliced(kHeaderSize, cells);
        // Steps over the second board unread: for 15 by 15 cells the texts start at 52 + 2 * 225 =
        // 502.
        at_ = kHeaderSize + 2 * cells;

        Puzzle puzzle{PuzzleGrid(width, height), {}};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const char c = solution[qsizetype(y) * width + x];
                if (c != '.')
                    puzzle.grid.setCell(x, y, text(QByteArrayView(&c, 1)));
            }
        }
        // Needs the finished grid. Clues are paired with entries by position alone, so a count
        // that differs is refused before a clue can land on the wrong entry.
        const std::vector<GridEntry> entries = puzzle.grid.entries();
        if (qsizetype(entries.size()) != clueCount)
            RefusePuzzle(name_, QStringLiteral("it has %1 clues for the %2 entries of its grid")
                                    .arg(clueCount)
                                    .arg(entries.size()));
        for (int k = 0; k < 3; ++k) // title, author, copyright
            nextString(QStringLiteral("its title, author and copyright"));
        // The answer is left empty, so AddPuzzleRecords() takes it from the grid, with the rebus
        // texts set below.
        for (const GridEntry &entry : entries)
            puzzle.clues.push_back(
                {entry.number, entry.across, text(nextString(ClueName(entry.number, entry.across))), {}});
        if (at_ < bytes_.size())
            nextString(QStringLiteral("its notes"));
        rebus(puzzle.grid);
        return puzzle;
    }

private:
    QString text(QByteArrayView raw) const
    {
        if (utf8_)
            return DecodeUtf8OrWindows1252(raw);
        QString out(raw.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < raw.size(); ++i)
            out[i] = QChar(Windows1252(static_cast<unsigned char>(raw[i])));
        return out;
    }

    QByteArrayView nextString(const QString &what)
    {
        // Two NULs in a row give an empty string, so a blank title or clue still takes its place
        // in the order.
        const qsizetype end = bytes_.indexOf('\0', at_);
        if (end < 0)
            RefusePuzzle(name_, QStringLiteral("the file ends inside %1, before its NUL").arg(what));
        const QByteArrayView s = bytes_.sliced(at_, end - at_);
        at_ = end + 1;
        return s;
    }

    // The sections after the texts; only the rebus ones are read, the others passed over.
    void rebus(PuzzleGrid &grid)
    {
        QByteArrayView cells;
        QByteArrayView table;
        bool hasCells = false;
        bool hasTable = false;
        // A section's head takes 8 bytes: name 4, length 2, checksum 2. A shorter rest is ignored.
        while (bytes_.size() - at_ >= 8) {
            const QByteArrayView name = bytes_.sliced(at_, 4);
            // Bytes that name no section end the file's sections; some writers pad the end.
            bool named = true;
            for (const char c : name)
                named = named && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
            if (!named)
                break;
            const qsizetype length = Word16(bytes_, at_ + 4);
            const qsizetype data = at_ + 8;
            // The 1 is for the closing NUL; this test keeps the read of bytes_[data + length]
            // below in range.
            if (data + length + 1 > bytes_.size())
                RefusePuzzle(name_, QStringLiteral("its %1 section runs past the end of the file")
                                        .arg(QString::fromLatin1(name)));
            if (bytes_[data + length] != '\0')
                RefusePuzzle(
                    name_,
                    QStringLiteral("its %1 section is not ended by a NUL").arg(QString::fromLatin1(name)));
            if (name == "GRBS") {
                cells = bytes_.sliced(data, length);
                hasCells = true;
            } else if (name == "RTBL") {
                table = bytes_.sliced(data, length);
                hasTable = true;
            }
            at_ = data + length + 1;
        }
        // Without GRBS the cells keep their letters, and an RTBL alone has no effect.
        if (!hasCells)
            return;
        const qsizetype count = qsizetype(grid.width()) * grid.height();
        if (cells.size() != count)
            RefusePuzzle(name_, QStringLiteral("its GRBS section has %1 cells for a grid of %2")
                                    .arg(cells.size())
                                    .arg(count));
        const std::map<int, QString> texts = hasTable ? rebusTable(table) : std::map<int, QString>();
        for (qsizetype i = 0; i < count; ++i) {
            // 0 marks a cell without a rebus; other bytes are one more than the table's key, so
            // byte 3 looks up key 2.
            const int key = int(Byte(cells, i)) - 1;
            if (key < 0)
                continue;
            const int x = int(i % grid.width());
            const int y = int(i / grid.width());
            const auto found = texts.find(key);
            if (found == texts.end())
                RefusePuzzle(name_, QStringLiteral("rebus %1 has no text in its RTBL section").arg(key));
            // setCell() would open a block and so change the numbering the clues were paired by.
            if (!grid.isBlock(x, y))
                grid.setCell(x, y, found->second);
        }
    }

    // "nn:TEXT;" entries, the number padded with a blank.
    std::map<int, QString> rebusTable(QByteArrayView table) const
    {
        std::map<int, QString> texts;
        // The split pieces own their bytes and the loop keeps their list alive, so the views hold.
        // A ";" after the last entry leaves an empty piece, which is skipped.
        for (const QByteArrayView entry : QByteArray(table.toByteArray()).split(';')) {
            if (entry.trimmed().isEmpty())
                continue;
            // Only the first colon divides: " 7:STAR" gives key 7 and STAR, and a later colon
            // stays in the text. Without a colon ok stays false and the entry is refused.
            const qsizetype colon = entry.indexOf(':');
            bool ok = false;
            const int key = colon < 0 ? -1 : entry.first(colon).trimmed().toInt(&ok);
            if (!ok || key < 0 || entry.sliced(colon + 1).isEmpty())
                RefusePuzzle(name_,
                             QStringLiteral("its RTBL section holds \"%1\", no rebus").arg(text(entry)));
            texts[key] = text(entry.sliced(colon + 1));
        }
        return texts;
    }

    QByteArrayView bytes_;
    // A reference, so the name must outlive the parser, as it does in ParsePuz().
    const QString &name_;
    bool utf8_ = false;
    qsizetype at_ = 0;
};

} // namespace

bool IsPuzFile(QByteArrayView start)
{
    return start.size() >= kMagicAt + kMagic.size() && start.sliced(kMagicAt, kMagic.size()) == kMagic;
}

Puzzle ParsePuz(QByteArrayView bytes, const QString &shownName)
{
    return PuzParser(bytes, shownName).parse();
}
