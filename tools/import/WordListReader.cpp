#include "tools/import/WordListReader.h"

#include "common/Errors.h"
#include "tools/import/TextDecoding.h"

#include <QFile>
#include <QStringDecoder>

#include <array>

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

struct LineResult {
    std::vector<QString> fields;
    QString error;
};

// Splits one line into fields. A field that starts with a quote (after blanks) runs to the next
// lone quote; a doubled quote inside stands for one quote.
LineResult SplitLine(QStringView line, QChar sep)
{
    LineResult result;
    qsizetype i = 0;
    const qsizetype n = line.size();
    for (;;) {
        qsizetype j = i;
        while (j < n && line[j] == QLatin1Char(' ') && line[j] != sep)
            ++j;
        if (j < n && line[j] == QLatin1Char('"')) {
            QString field;
            ++j;
            bool closed = false;
            while (j < n) {
                if (line[j] == QLatin1Char('"')) {
                    if (j + 1 < n && line[j + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                field += line[j++];
            }
            if (!closed) {
                result.error = QStringLiteral("a quoted text is not closed on its line");
                return result;
            }
            while (j < n && line[j] != sep && line[j].unicode() <= 0x20)
                ++j;
            if (j < n && line[j] != sep) {
                result.error = QStringLiteral("text after the closing quote at column %1").arg(j + 1);
                return result;
            }
            result.fields.push_back(std::move(field));
            if (j >= n)
                return result;
            i = j + 1;
        } else {
            qsizetype end = i;
            while (end < n && line[end] != sep)
                ++end;
            result.fields.push_back(line.sliced(i, end - i).toString());
            if (end >= n)
                return result;
            i = end + 1;
        }
    }
}

bool HasText(const QString &s)
{
    for (const QChar c : s) {
        if (c.unicode() > 0x20)
            return true;
    }
    return false;
}

} // namespace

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

void FitEntry(WordEntry &entry, ImportTally &tally)
{
    if (CutText(entry.word, kWordSize))
        ++tally.wordsCut;
    if (CutText(entry.clue, kClueSize))
        ++tally.cluesCut;
}

void ParseWordList(QStringView text, const QString &fileName, Separator separator,
                   std::vector<WordEntry> &records, ImportTally &tally, const ProgressFunction &progress)
{
    if (separator == Separator::Auto)
        separator = DetectSeparator(text);
    const QChar sep = SeparatorChar(separator);
    auto bad = [&](int line, const QString &reason) { tally.badLines.push_back({fileName, line, reason}); };

    qsizetype i = 0;
    int lineNo = 0;
    qint64 nextReport = 0;
    while (i < text.size()) {
        ++lineNo;
        const qsizetype start = i;
        while (i < text.size() && !IsLineBreak(text[i]))
            ++i;
        const QStringView line = text.sliced(start, i - start);
        i = SkipLineBreak(text, i);
        if (progress && i >= nextReport) {
            progress(i, text.size());
            nextReport = i + 256 * 1024;
        }

        LineResult split = SplitLine(line, sep);
        if (!split.error.isEmpty()) {
            bad(lineNo, split.error);
            continue;
        }
        std::vector<QString> &f = split.fields;
        while (f.size() > 2 && !HasText(f.back()))
            f.pop_back();
        if (f.size() > 2) {
            bad(lineNo, QStringLiteral("%1 fields where a word and a clue are expected").arg(f.size()));
            continue;
        }
        WordEntry entry;
        entry.word = CleanText(f[0]);
        if (f.size() > 1)
            entry.clue = CleanText(f[1]);
        if (entry.word.isEmpty()) {
            if (entry.clue.isEmpty())
                ++tally.blankLines;
            else
                bad(lineNo, QStringLiteral("the word is empty"));
            continue;
        }
        FitEntry(entry, tally);
        records.push_back(std::move(entry));
    }
    if (progress)
        progress(text.size(), text.size());
}

void ReadWordListFile(const QString &path, Separator separator, std::vector<WordEntry> &records,
                      ImportTally &tally, const ProgressFunction &progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EKwirdelError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EKwirdelError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));

    const TextBom bom = DetectBom(bytes);
    const QByteArrayView body = QByteArrayView(bytes).sliced(BomLength(bom));
    QString text;
    if (bom == TextBom::Utf16LE || bom == TextBom::Utf16BE) {
        QStringDecoder decode(bom == TextBom::Utf16LE ? QStringConverter::Utf16LE
                                                      : QStringConverter::Utf16BE);
        text = decode(body);
    } else {
        text = DecodeUtf8OrLatin1(body);
    }
    ParseWordList(text, path, separator, records, tally, progress);
}
