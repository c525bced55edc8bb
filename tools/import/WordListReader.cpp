#include "tools/import/WordListReader.h"

#include "common/Errors.h"
#include "common/TextUtils.h"
#include "store/LargePages.h"
#include "tools/import/TextDecoding.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <deque>
#include <optional>

namespace {

bool IsLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Index just past the line break at i (CR LF, LF or CR).
qsizetype SkipLineBreak(QStringView text, qsizetype i)
{
    if (i < text.size() && text[i] == QLatin1Char('\r')) {
        ++i;
        if (i < text.size() && text[i] == QLatin1Char('\n'))
            ++i;
    } else if (i < text.size() && text[i] == QLatin1Char('\n')) {
        ++i;
    }
    return i;
}

// One field of a record: a view into its line, or into its own text when a doubled quote had to
// be undone. Moving a QString keeps its characters where they are, so the view survives the
// field's move within the vector.
struct Field {
    QStringView text;
    QString unquoted;
};

struct LineResult {
    std::vector<Field> fields;
    QString error;
    bool openQuote = false; // a quoted text runs on past the end
};

// Splits one record into fields, reusing result's room. A field that starts with a quote (after
// blanks) runs to the next lone quote; a doubled quote inside stands for one quote.
void SplitLine(QStringView line, QChar sep, LineResult &result)
{
    result.fields.clear();
    result.error.clear();
    result.openQuote = false;
    qsizetype i = 0;
    const qsizetype n = line.size();
    for (;;) {
        qsizetype j = i;
        while (j < n && line[j] == QLatin1Char(' ') && line[j] != sep)
            ++j;
        if (j < n && line[j] == QLatin1Char('"')) {
            const qsizetype start = ++j;
            bool closed = false;
            bool doubled = false;
            while (j < n) {
                if (line[j] == QLatin1Char('"')) {
                    if (j + 1 < n && line[j + 1] == QLatin1Char('"')) {
                        doubled = true;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                ++j;
            }
            if (!closed) {
                result.openQuote = true;
                result.error = QStringLiteral("a quoted text is not closed");
                return;
            }
            Field field;
            if (doubled) {
                field.unquoted = line.sliced(start, j - start).toString();
                field.unquoted.replace(QLatin1String("\"\""), QLatin1String("\""));
                field.text = field.unquoted;
            } else if (j > start) {
                field.text = line.sliced(start, j - start);
            } // else empty: a null text, as an empty quoted field always read
            ++j;
            while (j < n && line[j] != sep && line[j].unicode() <= 0x20)
                ++j;
            if (j < n && line[j] != sep) {
                result.error = QStringLiteral("text after the closing quote at column %1").arg(j + 1);
                return;
            }
            result.fields.push_back(std::move(field));
            if (j >= n)
                return;
            i = j + 1;
        } else {
            qsizetype end = i;
            while (end < n && line[end] != sep)
                ++end;
            result.fields.push_back({line.sliced(i, end - i), QString()});
            if (end >= n)
                return;
            i = end + 1;
        }
    }
}

LineResult SplitLine(QStringView line, QChar sep)
{
    LineResult result;
    SplitLine(line, sep, result);
    return result;
}

bool HasText(QStringView s)
{
    for (const QChar c : s) {
        if (c.unicode() > 0x20)
            return true;
    }
    return false;
}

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

// Fields but for empty ones at the end.
size_t FieldCount(const std::vector<Field> &fields)
{
    size_t n = fields.size();
    while (n > 1 && !HasText(fields[n - 1].text))
        --n;
    return n;
}

bool IsWholeNumber(QStringView text)
{
    const QStringView t = text.trimmed();
    qsizetype i = t.startsWith(u'-') || t.startsWith(u'+') ? 1 : 0;
    if (i >= t.size() || t.size() - i > 12)
        return false;
    for (; i < t.size(); ++i) {
        if (t[i] < u'0' || t[i] > u'9')
            return false;
    }
    return true;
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
        : fileName_(fileName), options_(options), records_(records), tally_(tally)
    {
        if (options.separator != Separator::Auto)
            sep_ = SeparatorChar(options.separator);
    }

    void line(QStringView text, bool tooLong)
    {
        ++lineNo_;
        if (!decided_) {
            sample_.push_back({lineNo_, tooLong ? QString() : text.toString(), tooLong});
            if (HasText(sample_.back().text))
                ++sampled_;
            if (sampled_ >= kSampleLines)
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
    static constexpr int kSampleLines = 200;

    struct Line {
        int number;
        QString text;
        bool tooLong;
    };

    void bad(int line, const QString &reason) { tally_.badLines.push_back({fileName_, line, reason}); }

    // CleanText of a field, upper-cased (as UpperText does) when asked, in one string.
    static QString cleaned(QStringView field, bool upper = false)
    {
        const std::optional<QStringView> clean = CleanView(field);
        if (!clean)
            return upper ? UpperText(CleanText(field)) : CleanText(field);
        return upper ? UpperText(*clean) : clean->toString();
    }

    void decide()
    {
        decided_ = true;
        QString joined;
        for (const Line &l : sample_) {
            joined += l.text;
            joined += u'\n';
        }
        if (options_.separator == Separator::Auto)
            sep_ = SeparatorChar(DetectSeparator(joined));
        scored_ = options_.scored == Scored::Yes;
        if (options_.scored == Scored::Auto) {
            int lines = 0, numbered = 0, withClue = 0;
            bool scoreHeader = false;
            bool first = true;
            for (const Line &l : sample_) {
                if (!HasText(l.text))
                    continue;
                if (first && IsHeaderLine(l.text)) {
                    scoreHeader = l.text.contains(QLatin1String("score"), Qt::CaseInsensitive);
                    first = false;
                    continue;
                }
                first = false;
                ++lines;
                const LineResult split = SplitLine(l.text, sep_);
                if (split.error.isEmpty() && split.fields.size() >= 2 &&
                    IsWholeNumber(split.fields[1].text)) {
                    ++numbered;
                    if (FieldCount(split.fields) >= 3)
                        ++withClue;
                }
            }
            // "Almost every line": a stray line does not turn a scored list into word;clue pairs.
            const bool numeric = lines > 0 && numbered * 10 >= lines * 9;
            // A number may as well be a clue (a year, a count): only a shape that allows no other
            // reading, or a wish for scores, makes it a score, so that no text is lost to a guess.
            scored_ = scoreHeader || (numeric && (withClue > 0 || options_.minScore));
            numericClues_ = numeric && !scored_;
        }
        std::deque<Line> sample;
        sample.swap(sample_);
        for (const Line &l : sample)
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
            const LineResult split = SplitLine(pendingText_, sep_);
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
        SplitLine(text, sep_, split_);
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

    void record(int number, QStringView text, const LineResult &split)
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
        const std::vector<Field> &f = split.fields;
        size_t count = f.size();
        while (count > (scored_ ? 3u : 2u) && !HasText(f[count - 1].text))
            --count;
        WordEntry entry;
        // Upper-cased as it is cleaned, which changes no length: FitEntry need not do it again.
        entry.word = cleaned(f[0].text, options_.upper);
        if (scored_) {
            if (count > 3) {
                bad(number,
                    QStringLiteral("%1 fields where a word, a score and a clue are expected").arg(count));
                return;
            }
            const QString score = count > 1 ? CleanText(f[1].text) : QString();
            if (!IsWholeNumber(score)) {
                if (!entry.word.isEmpty() || HasText(score))
                    bad(number, score.isEmpty()
                                    ? QStringLiteral("the score is missing")
                                    : QStringLiteral("the score \"%1\" is not a whole number").arg(score));
                else
                    ++tally_.blankLines;
                return;
            }
            if (count > 2)
                entry.clue = cleaned(f[2].text);
            if (entry.word.isEmpty()) {
                bad(number, QStringLiteral("the word is empty"));
                return;
            }
            if (options_.minScore && score.toLongLong() < *options_.minScore) {
                ++tally_.scoredBelow;
                return;
            }
        } else {
            if (count > 2) {
                bad(number, QStringLiteral("%1 fields where a word and a clue are expected").arg(count));
                return;
            }
            if (count > 1)
                entry.clue = cleaned(f[1].text);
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
    const ReadOptions &options_;
    std::vector<WordEntry> &records_;
    ImportTally &tally_;
    QChar sep_ = u'\t';
    bool decided_ = false;
    bool scored_ = false;
    bool numericClues_ = false;
    bool seenRecord_ = false;
    int lineNo_ = 0;
    int sampled_ = 0;
    std::deque<Line> sample_;
    std::deque<Line> pending_;
    QString pendingText_;
    LineResult split_; // the room every line read the long way is split into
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

} // namespace

bool IsHeaderLine(QStringView line)
{
    static const QRegularExpression header(
        QStringLiteral(
            "^\\s*\"?word\"?\\s*[\\t;,]\\s*\"?(clue|score)\"?\\s*([\\t;,]\\s*\"?clue\"?\\s*)?[\\t;,]*\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return line.size() < 200 && header.match(line.toString()).hasMatch();
}

Separator SeparatorFromName(const QString &name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("tab") || n == QLatin1String("\t") || n == QLatin1String("\\t"))
        return Separator::Tab;
    if (n == QLatin1String("semicolon") || n == QLatin1String(";"))
        return Separator::Semicolon;
    if (n == QLatin1String("comma") || n == QLatin1String(","))
        return Separator::Comma;
    if (n == QLatin1String("auto"))
        return Separator::Auto;
    throw EKwirdelError(
        QStringLiteral("Unknown separator \"%1\": use tab, semicolon, comma or auto.").arg(name));
}

QChar SeparatorChar(Separator separator)
{
    switch (separator) {
    case Separator::Semicolon:
        return QLatin1Char(';');
    case Separator::Comma:
        return QLatin1Char(',');
    case Separator::Tab:
    case Separator::Auto:
        break;
    }
    return QLatin1Char('\t');
}

Separator DetectSeparator(QStringView text)
{
    constexpr int kSampleLines = 200;
    // Lines that hold a tab, a ";" or a "," outside quotes.
    std::array<int, 3> lines{0, 0, 0};
    int sampled = 0;
    qsizetype i = 0;
    while (i < text.size() && sampled < kSampleLines) {
        std::array<bool, 3> seen{false, false, false};
        bool inQuotes = false;
        bool any = false;
        while (i < text.size() && !IsLineBreak(text[i])) {
            const QChar c = text[i++];
            if (c == QLatin1Char('"'))
                inQuotes = !inQuotes;
            else if (c == QLatin1Char('\t'))
                seen[0] = true; // a tab is never a clue's character
            else if (!inQuotes && c == QLatin1Char(';'))
                seen[1] = true;
            else if (!inQuotes && c == QLatin1Char(','))
                seen[2] = true;
            if (c.unicode() > 0x20)
                any = true;
        }
        i = SkipLineBreak(text, i);
        if (!any)
            continue;
        ++sampled;
        for (int k = 0; k < 3; ++k)
            lines[k] += seen[k] ? 1 : 0;
    }
    if (lines[0] > 0)
        return Separator::Tab;
    if (lines[1] > 0 && lines[1] >= lines[2])
        return Separator::Semicolon;
    if (lines[2] > 0)
        return Separator::Comma;
    return Separator::Tab;
}

namespace {

// Words that lead on to what follows: articles, prepositions, conjunctions, relative pronouns and
// a few more. A shortened clue never ends on one.
bool LeadsOn(QStringView word)
{
    static const QSet<QString> words{
        // articles and the like
        "a", "an", "the", "its", "their", "it", "is", "are", "be",
        // prepositions
        "about", "above", "across", "after", "against", "along", "alongside", "amid", "amidst", "among",
        "amongst", "around", "as", "at", "before", "behind", "below", "beneath", "beside", "besides",
        "between", "beyond", "by", "concerning", "despite", "down", "during", "except", "for", "from", "in",
        "inside", "into", "like", "near", "of", "off", "on", "onto", "out", "outside", "over", "past", "per",
        "regarding", "round", "since", "through", "throughout", "till", "to", "toward", "towards", "under",
        "underneath", "unlike", "until", "unto", "up", "upon", "versus", "via", "with", "within", "without",
        // conjunctions
        "and", "but", "or", "nor", "so", "yet", "although", "though", "because", "if", "unless", "whereas",
        "while", "whilst", "whether", "once", "lest", "both", "either", "neither", "than", "when", "whenever",
        "where", "wherever", "whereby", "wherein",
        // relative pronouns
        "that", "who", "whom", "whose", "which", "what", "whatever", "whoever", "whomever", "whichever"};
    return words.contains(word.toString().toLower());
}

// Text without trailing blanks and punctuation that would lead on.
void ChopLoose(QString &text)
{
    while (!text.isEmpty() && (text.back().unicode() <= 0x20 || QStringView(u",;:-(").contains(text.back())))
        text.chop(1);
}

// The kept start of a clue with the ellipsis, dropping the words at its end that lead on; empty
// when nothing is left.
QString EndShortened(QString kept)
{
    for (;;) {
        ChopLoose(kept);
        const qsizetype blank = kept.lastIndexOf(u' ');
        QStringView last = QStringView(kept).sliced(blank + 1);
        while (!last.isEmpty() && !last.front().isLetter())
            last = last.sliced(1);
        while (!last.isEmpty() && !last.back().isLetter())
            last.chop(1);
        if (last.isEmpty() || !LeadsOn(last))
            break;
        kept.truncate(blank < 0 ? 0 : blank);
    }
    return HasText(kept) ? kept + QStringLiteral("\u2026") : QString();
}

} // namespace

QString ShortenClue(const QString &clue, int max)
{
    if (clue.size() <= max)
        return clue;
    // Parenthetical asides go first, the last one first.
    QString text = clue;
    for (;;) {
        const qsizetype close = text.lastIndexOf(u')');
        const qsizetype open = close < 0 ? -1 : text.lastIndexOf(u'(', close);
        if (open < 0)
            break;
        qsizetype from = open;
        while (from > 0 && text[from - 1] == u' ')
            --from;
        text.remove(from, close + 1 - from);
        text = text.simplified();
        if (text.size() + 1 <= max) {
            const QString kept = EndShortened(text);
            if (!kept.isEmpty())
                return kept;
        }
    }
    const qsizetype room = max - 1; // for the ellipsis
    // Then trailing clauses, as long as a fair part of the clue is kept.
    for (qsizetype i = std::min(room, text.size() - 1); i >= max / 3; --i) {
        if (QStringView(u",;:").contains(text[i]) || (text[i] == u'-' && i > 0 && text[i - 1] == u' ')) {
            const QString kept = EndShortened(text.left(i));
            if (!kept.isEmpty() && kept.size() <= max)
                return kept;
        }
    }
    // Then words from the end.
    for (qsizetype i = std::min(room, text.size() - 1); i > 0; --i) {
        if (text[i] == u' ') {
            const QString kept = EndShortened(text.left(i));
            if (!kept.isEmpty())
                return kept;
        }
    }
    QString cut = text;
    CutText(cut, int(room));
    return cut + QStringLiteral("\u2026");
}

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
    if (parser.numericClues())
        tally.numericClueLists.push_back(fileName);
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
        if (parser.numericClues())
            tally.numericClueLists.push_back(shown);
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
