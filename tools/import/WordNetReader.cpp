/*
 * Turns a WordNet folder, or the text of one data file, into word and clue records appended to the
 * caller's list. Both readers pass their text through a line splitter, which calls a lambda that
 * counts the lines, notes those that are too long and gives the others to one shared line parser.
 * The folder reader decodes its files chunk by chunk, while the text reader feeds its input in one
 * go. In both, the splitter's finish has to follow the last feed.
 */
#include "tools/import/WordNetReader.h"

#include "common/Errors.h"
#include "tools/import/TextDecoding.h"

#include <optional>
#include <utility>

namespace {

// Adjectives may carry a syntactic marker glued to the word: "(a)", "(p)" or "(ip)".
QStringView WithoutMarker(QStringView word)
{
    // At most one marker comes off. Their order is free, since "(ip)" does not end in "(p)".
    for (const auto marker : {QStringView(u"(a)"), QStringView(u"(p)"), QStringView(u"(ip)")}) {
        if (word.endsWith(marker))
            return word.chopped(marker.size());
    }
    return word;
}

// Accepts ASCII digits only, where QChar::isDigit would also take those of other scripts; an empty
// text is not a number.
bool IsDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

std::vector<SystemPath> WordNetDataPaths(const SystemPath &folder)
{
    std::vector<SystemPath> files;
    // This order is also the order of the records. A name that is absent or not a regular file is
    // left out, so a folder with only some of the four still works.
    for (const char *name : {"data.noun", "data.verb", "data.adj", "data.adv"}) {
        SystemPath path = folder.child(name);
        const std::optional<struct stat> status = StatusOf(path);
        if (status && S_ISREG(status->st_mode))
            files.push_back(std::move(path));
    }
    return files;
}

QStringList WordNetDataFiles(const QString &folder)
{
    QStringList files;
    for (const SystemPath &path : WordNetDataPaths(folder))
        files << path.text();
    return files;
}

namespace {

// In "00001740 03 n 02 big_cat 0 cat 0 000 | a feline; it purrs" the fourth token counts the
// words, and each word is followed by its own number. That gives "big cat" and "cat", both with
// the clue "a feline".
void ParseWordNetLine(QStringView line, int lineNo, const QString &fileName, bool upper, bool shorten,
                      std::vector<WordEntry> &records, ImportTally &tally)
{
    if (line.isEmpty() || line.startsWith(u' '))
        return;
    auto bad = [&](const QString &reason) { tally.badLines.push_back({fileName, lineNo, reason}); };

    const qsizetype bar = line.indexOf(u" | ");
    const QStringView head = bar < 0 ? line : line.first(bar);
    const QList<QStringView> tokens = head.split(u' ', Qt::SkipEmptyParts);
    if (tokens.size() < 4 || !IsDigits(tokens[0])) {
        bad(QStringLiteral("not a synset line"));
        return;
    }
    bool ok = false;
    // The count is hexadecimal: "0a" means ten words and so asks for at least 24 tokens. The size
    // check keeps the word loop within the list.
    const int wordCount = tokens[3].toInt(&ok, 16);
    if (!ok || wordCount < 1 || tokens.size() < 4 + 2 * wordCount) {
        bad(QStringLiteral("the word count \"%1\" does not match the words").arg(tokens[3]));
        return;
    }
    QString clue;
    if (bar >= 0) {
        QStringView gloss = line.sliced(bar + 3);
        const qsizetype semicolon = gloss.indexOf(u';');
        if (semicolon >= 0)
            gloss = gloss.first(semicolon);
        clue = CleanText(gloss);
    }
    for (int w = 0; w < wordCount; ++w) {
        WordEntry entry;
        // The marker must go before the clean-up, and a word left empty by it is dropped without a
        // bad line.
        entry.word = CleanText(WithoutMarker(tokens[4 + 2 * w]).toString().replace(u'_', u' '));
        if (entry.word.isEmpty())
            continue;
        // Each record gets its own clue, because FitEntry changes the entry it is given.
        entry.clue = clue;
        FitEntry(entry, tally, upper, shorten);
        records.push_back(std::move(entry));
    }
}

// Auto counts as Shorten here, so only an explicit Cut turns shortening off.
bool ShortenFor(const ReadOptions &options)
{
    return options.clueFit != ClueFit::Cut;
}

} // namespace

void ParseWordNetData(QStringView text, const QString &fileName, std::vector<WordEntry> &records,
                      ImportTally &tally, const ReadOptions &options)
{
    LineSplitter splitter(kMaxLineLength);
    int lineNo = 0;
    auto take = [&](QStringView line, bool tooLong) {
        // Lines that are too long count as well, so the numbers in the tally match the file.
        ++lineNo;
        if (tooLong)
            tally.badLines.push_back({fileName, lineNo, QStringLiteral("the line is too long")});
        else
            ParseWordNetLine(line, lineNo, fileName, options.upper, ShortenFor(options), records, tally);
    };
    splitter.feed(text, take);
    splitter.finish(take);
}

void ReadWordNet(const SystemPath &folder, std::vector<WordEntry> &records, ImportTally &tally,
                 const ProgressFunction &progress, const ReadOptions &options)
{
    const std::vector<SystemPath> files = WordNetDataPaths(folder);
    if (files.empty())
        throw EKwirdelError(
            QStringLiteral("%1 is not a WordNet database folder: it holds none of data.noun, data.verb, "
                           "data.adj and data.adv.")
                .arg(folder.shown()));
    // Checked before any file is read, so a refusal leaves records and tally as they were.
    if (options.minScore)
        throw EKwirdelError(QStringLiteral("%1 is a WordNet folder, which has no scores for --min-score.")
                                .arg(folder.shown()));
    qint64 total = 0;
    for (const SystemPath &path : files) {
        if (const std::optional<struct stat> status = StatusOf(path))
            total += qint64(status->st_size);
    }
    qint64 before = 0;
    for (const SystemPath &path : files) {
        const QString shown = path.shown();
        // A new splitter, decoder and line count for each file keep an unfinished line or
        // character at the end of one from running into the next.
        LineSplitter splitter(kMaxLineLength);
        ChunkDecoder decoder;
        int lineNo = 0;
        auto take = [&](QStringView line, bool tooLong) {
            ++lineNo;
            if (tooLong)
                tally.badLines.push_back({shown, lineNo, QStringLiteral("the line is too long")});
            else
                ParseWordNetLine(line, lineNo, shown, options.upper, ShortenFor(options), records, tally);
        };
        qint64 read = 0;
        ReadFileInChunks(path, [&](QByteArrayView chunk, bool last, qint64 done, qint64) {
            splitter.feed(decoder.decode(chunk, last), take);
            read = done;
            // Progress runs over all files together: 20 into the second file, after a first of
            // 100, is reported as 120.
            if (progress)
                progress(before + done, total);
        });
        splitter.finish(take);
        before += read;
    }
}
