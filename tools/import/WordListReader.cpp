#include "tools/import/WordListReader.h"

#include "common/Errors.h"
#include "common/TextUtils.h"
#include "store/LargePages.h"
#include "tools/import/ClueShortening.h"
#include "tools/import/CsvFields.h"
#include "tools/import/TextDecoding.h"

#include <algorithm>
#include <deque>
#include <optional>

namespace {

// The first control character other than a tab (C0, DEL or C1), or byte-order mark, or -1. A
// mark is one only at the very start of the input; inside a line it would be an invisible part
// of a word.
qsizetype ControlAt(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if ((c < 0x20 && c != u'\t') || (c >= 0x7F && c <= 0x9F) || c == 0xFEFF)
            return i;
    }
    return -1;
}

// Nothing but ";", "," and blanks, and at least one ";" or ",".
bool OnlySeparators(QStringView text)
{
    bool any = false;
    for (const QChar c : text) {
        if (c == u';' || c == u',')
            any = true;
        else if (c.unicode() > 0x20)
            return false;
    }
    return any;
}

// The word and the clue of the usual line of a word list, found in a few quick sweeps: two fields,
// no quote, no control character, nothing NFC could change, both texts there and fitting. False
// for any other line, which is then read the long way: the two always agree where this says true.
bool QuickFields(QStringView line, QChar sep, QStringView &word, QStringView &clue)
{
    const qsizetype at = line.indexOf(sep);
    if (at < 0 || line.indexOf(sep, at + 1) >= 0)
        return false;
    // Quotes, control characters but the tab, and from the combining marks on (the byte-order
    // mark too) what NFC might change, looked for without a branch per character.
    bool odd = false;
    for (const QChar ch : line) {
        const char16_t c = ch.unicode();
        odd |= (c < 0x20 && c != u'\t') | (c >= 0x7F && c <= 0x9F) | (c >= 0x300) | (c == u'"');
    }
    if (odd)
        return false;
    // Trimmed as CleanText trims; NFC would change nothing.
    word = TrimText(line.first(at));
    clue = TrimText(line.sliced(at + 1));
    if (word.isEmpty() || clue.isEmpty() || word.size() > kWordSize || clue.size() > kClueSize)
        return false;
    // A line of separators and blanks alone is no record.
    return !OnlySeparators(word) || !OnlySeparators(clue);
}

// The word and the clue of a record in one allocation rather than two, which on a big list cost
// more than all the reading. Each holds a reference to it and ends with a NUL, as any QString's
// data does. The word comes first, so that changing either (which copies it, as for any shared
// QString) sets aside no more room than the word took.
void MakePair(WordEntry &entry, QStringView word, QStringView clue, bool upper)
{
    using Data = QTypedArrayData<char16_t>;
    auto [header, data] = Data::allocate(word.size() + 1 + clue.size() + 1);
    if (!header)
        qBadAlloc();
    char16_t *const w = data;
    if (upper) {
        for (qsizetype i = 0; i < word.size(); ++i)
            w[i] = TextChars::Upper(word[i].unicode());
    } else {
        std::copy(word.utf16(), word.utf16() + word.size(), w);
    }
    w[word.size()] = 0;
    char16_t *const c = w + word.size() + 1;
    std::copy(clue.utf16(), clue.utf16() + clue.size(), c);
    c[clue.size()] = 0;
    header->ref(); // one reference each
    entry.word = QString(QString::DataPointer(header, w, word.size()));
    entry.clue = QString(QString::DataPointer(header, c, clue.size()));
}

// Reads the lines of one list in order. The first lines are kept until the separator and the
// kind of list are known; a quoted text that runs over lines is gathered, up to its limits.
class ListParser {
public:
    ListParser(const QString &fileName, const ReadOptions &options, std::vector<WordEntry> &records,
               ImportTally &tally)
        : fileName_(fileName), name_(ListNameOf(fileName)), options_(options), records_(records),
          tally_(tally)
    {
    }

    void line(QStringView text, bool tooLong)
    {
        ++lineNo_;
        if (!decided_) {
            if (sample_.add(lineNo_, text, tooLong))
                decide();
            return;
        }
        take(lineNo_, text, tooLong);
    }

    void finish()
    {
        if (!decided_)
            decide();
        if (!pending_.empty())
            failPending();
    }

    bool scored() const { return scored_; }
    // Read as word;clue although nearly every second field is a whole number.
    bool numericClues() const { return numericClues_; }

private:
    using Line = ShapeSample::Line;

    void bad(int line, const QString &reason) { tally_.badLines.push_back({fileName_, line, reason}); }

    // CleanText of a field, upper-cased (as UpperText does) when asked, in one string.
    static QString cleaned(QStringView field, bool upper = false)
    {
        const std::optional<QStringView> clean = CleanView(field);
        if (!clean)
            return upper ? UpperText(CleanText(field)) : CleanText(field);
        return upper ? UpperText(*clean) : clean->toString();
    }

    // A quoted text keeps the blanks at its ends, which the writer quoted to keep; one of blanks
    // alone is empty, as it is unquoted.
    static QString fieldText(const CsvField &field, bool upper = false)
    {
        const QStringView text = field.text;
        const bool blankEnd =
            !text.isEmpty() && (text.front().unicode() <= 0x20 || text.back().unicode() <= 0x20);
        if (!field.quoted || !blankEnd || !HasText(text))
            return cleaned(text, upper);
        const QString kept = text.toString().normalized(QString::NormalizationForm_C);
        return upper ? UpperText(kept) : kept;
    }

    void decide()
    {
        decided_ = true;
        const ListShape shape =
            sample_.judge(options_.separator, options_.scored, options_.minScore.has_value(), name_);
        sep_ = shape.separator;
        scored_ = shape.scored;
        numericClues_ = shape.numericClues;
        for (const Line &l : sample_.take())
            take(l.number, l.text, l.tooLong);
    }

    void take(int number, QStringView text, bool tooLong)
    {
        if (!pending_.empty()) {
            if (tooLong) {
                failPending();
                bad(number, QStringLiteral("the line is longer than %1 characters").arg(kMaxLineLength));
                return;
            }
            pending_.push_back({number, text.toString(), false});
            pendingText_ += u' '; // a line break inside a quoted text reads as a blank
            pendingText_ += text;
            const CsvLine split = SplitCsvLine(pendingText_, sep_);
            if (split.openQuote) {
                if (int(pending_.size()) >= kMaxQuotedLines || pendingText_.size() > kMaxLineLength)
                    failPending();
                return;
            }
            // Lines that only make a broken record together are read one by one.
            if (!split.error.isEmpty() || FieldCount(split.fields) > (scored_ ? 3u : 2u)) {
                failPending();
                return;
            }
            const int first = pending_.front().number;
            pending_.clear();
            // The fields view the gathered text: it is let go only once the record is made.
            record(first, pendingText_, split);
            pendingText_.clear();
            return;
        }
        if (tooLong) {
            bad(number, QStringLiteral("the line is longer than %1 characters").arg(kMaxLineLength));
            seenRecord_ = true;
            return;
        }
        // The usual line the quick way; never the first record, which may name the columns.
        QStringView word, clue;
        if (seenRecord_ && !scored_ && QuickFields(text, sep_, word, clue)) {
            WordEntry entry;
            MakePair(entry, word, clue, options_.upper);
            records_.push_back(std::move(entry));
            return;
        }
        SplitCsvLine(text, sep_, split_);
        if (split_.openQuote) {
            pending_.push_back({number, text.toString(), false});
            pendingText_ = text.toString();
            return;
        }
        record(number, text, split_);
    }

    // The quoted text never closed: its first line is bad, and the lines after it are read again.
    void failPending()
    {
        std::deque<Line> lines;
        lines.swap(pending_);
        pendingText_.clear();
        bad(lines.front().number, QStringLiteral("a quoted text is not closed on its line, nor as a record "
                                                 "over the next %1 lines")
                                      .arg(lines.size() - 1));
        seenRecord_ = true;
        lines.pop_front();
        for (const Line &l : lines)
            take(l.number, l.text, l.tooLong);
    }

    void record(int number, QStringView text, const CsvLine &split)
    {
        const bool firstRecord = !seenRecord_ && HasText(text);
        if (firstRecord)
            seenRecord_ = true;
        if (firstRecord && IsHeaderLine(text)) {
            ++tally_.headerLines;
            return;
        }
        const qsizetype control = ControlAt(text);
        if (control >= 0) {
            const char16_t c = text[control].unicode();
            bad(number, c == 0 ? QStringLiteral("a NUL character at column %1").arg(control + 1)
                        : c == 0xFEFF
                            ? QStringLiteral("a byte-order mark (U+FEFF) inside the text at column %1")
                                  .arg(control + 1)
                            : QStringLiteral("the control character U+%1 at column %2")
                                  .arg(c, 4, 16, QLatin1Char('0'))
                                  .arg(control + 1));
            return;
        }
        if (!split.error.isEmpty()) {
            bad(number, split.error);
            return;
        }
        if (OnlySeparators(text)) {
            bad(number, QStringLiteral("only separators, no word"));
            return;
        }
        const std::vector<CsvField> &f = split.fields;
        size_t count = f.size();
        while (count > (scored_ ? 3u : 2u) && !HasText(f[count - 1].text))
            --count;
        WordEntry entry;
        // Upper-cased as it is cleaned, which changes no length: FitEntry need not do it again.
        entry.word = fieldText(f[0], options_.upper);
        if (scored_) {
            if (count > 3) {
                bad(number,
                    QStringLiteral("%1 fields where a word, a score and a clue are expected").arg(count));
                return;
            }
            const QString score = count > 1 ? CleanText(f[1].text) : QString();
            // "word;;clue": a word without a score, as an export writes one.
            const bool unscored = count > 2 && score.isEmpty() && !entry.word.isEmpty();
            if (!unscored && !IsWholeNumber(score)) {
                if (!entry.word.isEmpty() || HasText(score))
                    bad(number, score.isEmpty()
                                    ? QStringLiteral("the score is missing")
                                    : QStringLiteral("the score \"%1\" is not a whole number").arg(score));
                else
                    ++tally_.blankLines;
                return;
            }
            if (count > 2)
                entry.clue = fieldText(f[2]);
            if (entry.word.isEmpty()) {
                bad(number, QStringLiteral("the word is empty"));
                return;
            }
            if (options_.minScore && unscored) {
                ++tally_.withoutScore;
                return;
            }
            if (!unscored)
                entry.score = score.toLongLong();
            if (options_.minScore && entry.score < *options_.minScore) {
                ++tally_.scoredBelow;
                return;
            }
        } else {
            if (count > 2) {
                bad(number, QStringLiteral("%1 fields where a word and a clue are expected").arg(count));
                return;
            }
            if (count > 1)
                entry.clue = fieldText(f[1]);
            if (entry.word.isEmpty()) {
                if (entry.clue.isEmpty())
                    ++tally_.blankLines;
                else
                    bad(number, QStringLiteral("the word is empty"));
                return;
            }
        }
        FitEntry(entry, tally_, false, options_.clueFit == ClueFit::Shorten);
        records_.push_back(std::move(entry));
    }

    QString fileName_;
    ListName name_;
    const ReadOptions &options_;
    std::vector<WordEntry> &records_;
    ImportTally &tally_;
    QChar sep_ = u'\t'; // known from the sample on, as is scored_
    bool decided_ = false;
    bool scored_ = false;
    bool numericClues_ = false;
    bool seenRecord_ = false;
    int lineNo_ = 0;
    ShapeSample sample_;
    std::deque<Line> pending_;
    QString pendingText_;
    CsvLine split_; // the room every line read the long way is split into
};

// Room for the records the rest of the file likely holds, judged by the part read so far: a vector
// left to double copies every record again and touches fresh memory each time; large pages, where
// the system has them, spare most first touches of the rest. Room only set aside costs little, so
// the guess is generous; a guess the system refuses is no error.
void MakeRoom(std::vector<WordEntry> &records, size_t before, qint64 done, qint64 total)
{
    if (done <= 0 || total <= done)
        return;
    const double perByte = double(records.size() - before) / double(done);
    const size_t likely = before + size_t(perByte * double(total));
    if (records.capacity() >= likely)
        return;
    try {
        ReserveLarge(records, likely + likely / 4);
    } catch (const std::bad_alloc &) {
    }
}

void RequireScored(const ReadOptions &options, const ListParser &parser, const QString &fileName)
{
    if (options.minScore && !parser.scored())
        throw EKwirdelError(
            QStringLiteral("%1 is not a scored list (word;score lines), so --min-score cannot "
                           "choose from it; give --scored to read it as one.")
                .arg(fileName));
}

void CountShape(const ListParser &parser, const QString &fileName, ImportTally &tally)
{
    if (parser.scored())
        ++tally.scoredLists;
    if (parser.numericClues())
        tally.numericClueLists.push_back(fileName);
}

} // namespace

void FitEntry(WordEntry &entry, ImportTally &tally, bool upper, bool shortenClue)
{
    if (upper)
        entry.word = UpperText(entry.word);
    if (CutText(entry.word, kWordSize))
        ++tally.wordsCut;
    if (shortenClue && entry.clue.size() > kClueSize) {
        entry.clue = ShortenClue(entry.clue);
        ++tally.cluesShortened;
    }
    if (CutText(entry.clue, kClueSize))
        ++tally.cluesCut;
}

void ParseWordList(QStringView text, const QString &fileName, const ReadOptions &options,
                   std::vector<WordEntry> &records, ImportTally &tally, const ProgressFunction &progress)
{
    ListParser parser(fileName, options, records, tally);
    LineSplitter splitter(kMaxLineLength);
    auto take = [&](QStringView line, bool tooLong) { parser.line(line, tooLong); };
    const size_t before = records.size();
    constexpr qsizetype kPiece = 256 * 1024;
    for (qsizetype at = 0; at < text.size(); at += kPiece) {
        splitter.feed(text.sliced(at, std::min(kPiece, text.size() - at)), take);
        MakeRoom(records, before, std::min(at + kPiece, text.size()), text.size());
        if (progress)
            progress(std::min(at + kPiece, text.size()), text.size());
    }
    splitter.finish(take);
    parser.finish();
    RequireScored(options, parser, fileName);
    CountShape(parser, fileName, tally);
    if (progress)
        progress(text.size(), text.size());
}

void ParseWordList(QStringView text, const QString &fileName, Separator separator,
                   std::vector<WordEntry> &records, ImportTally &tally, const ProgressFunction &progress)
{
    ReadOptions options;
    options.separator = separator;
    ParseWordList(text, fileName, options, records, tally, progress);
}

void ReadWordListFile(const SystemPath &path, const ReadOptions &options, std::vector<WordEntry> &records,
                      ImportTally &tally, const ProgressFunction &progress)
{
    const QString shown = path.shown();
    ListParser parser(shown, options, records, tally);
    LineSplitter splitter(kMaxLineLength);
    ChunkDecoder decoder;
    bool checked = false;
    auto take = [&](QStringView line, bool tooLong) { parser.line(line, tooLong); };
    // Records of the list are kept only if the whole file reads: a refused file adds none.
    const size_t before = records.size();
    try {
        ReadFileInChunks(path, [&](QByteArrayView chunk, bool last, qint64 done, qint64 total) {
            const QString text = decoder.decode(chunk, last);
            if (!checked && (decoder.bom() != TextBom::None || text.size() > 0 || last)) {
                checked = true;
                if (decoder.bom() != TextBom::Utf16LE && decoder.bom() != TextBom::Utf16BE) {
                    const QString reason = NotTextReason(
                        chunk.sliced(std::min<qsizetype>(chunk.size(), BomLength(decoder.bom()))));
                    if (!reason.isEmpty())
                        throw EKwirdelError(
                            QStringLiteral("%1 %2; nothing was read from it.").arg(shown, reason));
                }
            }
            splitter.feed(text, take);
            MakeRoom(records, before, done, total);
            if (progress)
                progress(done, total);
        });
        splitter.finish(take);
        parser.finish();
        RequireScored(options, parser, shown);
        CountShape(parser, shown, tally);
    } catch (...) {
        records.resize(before);
        throw;
    }
}

void ReadWordListFile(const SystemPath &path, Separator separator, std::vector<WordEntry> &records,
                      ImportTally &tally, const ProgressFunction &progress)
{
    ReadOptions options;
    options.separator = separator;
    ReadWordListFile(path, options, records, tally, progress);
}
