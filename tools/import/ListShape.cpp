#include "tools/import/ListShape.h"

#include "common/Errors.h"
#include "tools/import/CsvFields.h"

#include <QRegularExpression>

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

} // namespace

ListName ListNameOf(QStringView fileName)
{
    if (fileName.endsWith(QLatin1String(".dict"), Qt::CaseInsensitive))
        return ListName::Dict;
    if (fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return ListName::Csv;
    return ListName::Plain;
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

bool IsHeaderLine(QStringView line)
{
    static const QRegularExpression header(
        QStringLiteral(
            "^\\s*\"?word\"?\\s*[\\t;,]\\s*\"?(clue|score)\"?\\s*([\\t;,]\\s*\"?clue\"?\\s*)?[\\t;,]*\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return line.size() < 200 && header.match(line.toString()).hasMatch();
}

bool ShapeSample::add(int number, QStringView text, bool tooLong)
{
    lines_.push_back({number, tooLong ? QString() : text.toString(), tooLong});
    if (HasText(lines_.back().text))
        ++withText_;
    return withText_ >= kLines;
}

Separator ShapeSample::separator(ListName name) const
{
    // Lists of these names quote every text that holds a quote, so their quotes pair up. A
    // tab-separated list quotes only a text that starts with one: a quote inside a word may seem
    // to open a quote that hides the tab after it, so there a tab counts anywhere.
    const bool tabInQuotesIsText = name != ListName::Plain;
    // Lines that hold a tab, a ";" or a "," outside quotes.
    std::array<int, 3> lines{0, 0, 0};
    for (const Line &l : lines_) {
        if (!HasText(l.text))
            continue;
        std::array<bool, 3> seen{false, false, false};
        bool inQuotes = false;
        for (const QChar c : l.text) {
            if (c == QLatin1Char('"'))
                inQuotes = !inQuotes;
            else if (c == QLatin1Char('\t') && !(inQuotes && tabInQuotesIsText))
                seen[0] = true; // a tab is never a clue's character
            else if (!inQuotes && c == QLatin1Char(';'))
                seen[1] = true;
            else if (!inQuotes && c == QLatin1Char(','))
                seen[2] = true;
        }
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

ListShape ShapeSample::judge(Separator given, Scored scored, bool scoresWanted, ListName name) const
{
    ListShape shape;
    shape.separator = SeparatorChar(given == Separator::Auto ? separator(name) : given);
    if (scored == Scored::Auto && name == ListName::Dict)
        scored = Scored::Yes;
    shape.scored = scored == Scored::Yes;
    if (scored != Scored::Auto)
        return shape;
    int lines = 0, numbered = 0, withClue = 0;
    bool scoreHeader = false;
    bool first = true;
    for (const Line &l : lines_) {
        if (!HasText(l.text))
            continue;
        if (first && IsHeaderLine(l.text)) {
            scoreHeader = l.text.contains(QLatin1String("score"), Qt::CaseInsensitive);
            first = false;
            continue;
        }
        first = false;
        ++lines;
        const CsvLine split = SplitCsvLine(l.text, shape.separator);
        if (split.error.isEmpty() && split.fields.size() >= 2 && IsWholeNumber(split.fields[1].text)) {
            ++numbered;
            if (FieldCount(split.fields) >= 3)
                ++withClue;
        }
    }
    // "Almost every line": a stray line does not turn a scored list into word;clue pairs.
    const bool numeric = lines > 0 && numbered * 10 >= lines * 9;
    // A number may as well be a clue (a year, a count): only a shape that allows no other
    // reading, or a wish for scores, makes it a score, so that no text is lost to a guess.
    shape.scored = scoreHeader || (numeric && (withClue > 0 || scoresWanted));
    shape.numericClues = numeric && !shape.scored;
    return shape;
}

std::deque<ShapeSample::Line> ShapeSample::take()
{
    std::deque<Line> lines;
    lines.swap(lines_);
    withText_ = 0;
    return lines;
}

Separator DetectSeparator(QStringView text)
{
    ShapeSample sample;
    int number = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype start = i;
        while (i < text.size() && !IsLineBreak(text[i]))
            ++i;
        if (sample.add(++number, text.sliced(start, i - start), false))
            break;
        i = SkipLineBreak(text, i);
    }
    return sample.separator();
}
