/*
 * Reads a crossword in the xd text format into a Puzzle, and tells whether a text looks like one.
 * Split goes through the lines once, taking header, grid and clues in that order, and both the
 * check and the parser work from its result. The parser then refuses a text without grid or clues,
 * puts rebus texts into the cells and parts each clue from its answer. The grid rows are views
 * into the caller's text, which must outlive them.
 */
#include "tools/import/XdReader.h"

#include <QRegularExpression>

#include <map>

namespace {

// A value needs a blank after the colon: "Title: X" and a bare "Title:" match, "Title:X" does not.
const QRegularExpression &HeaderLine()
{
    static const QRegularExpression re(QStringLiteral("^([A-Za-z][A-Za-z0-9 _-]*):(?: (.*))?$"));
    return re;
}

const QRegularExpression &ClueLine()
{
    static const QRegularExpression re(QStringLiteral("^\\s*([AD])(\\d+)\\s*\\.\\s?(.*)$"));
    return re;
}

bool IsBlank(QStringView line)
{
    return line.trimmed().isEmpty();
}

// The parts of the file, as found.
struct XdParts {
    std::map<QString, QString> header; // keys as written
    QList<QStringView> grid;
    QList<QRegularExpressionMatch> clues;
};

XdParts Split(QStringView text)
{
    if (text.startsWith(u'\uFEFF'))
        text = text.sliced(1);
    QList<QStringView> lines = text.split(u'\n');
    for (QStringView &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    XdParts parts;
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < lines.size() && IsBlank(lines[i]))
            ++i;
    };
    skipBlanks();
    // A line that is no header ends the loop without being consumed, so a text without headers
    // goes straight on to its grid. Of two equal keys the later wins.
    for (; i < lines.size() && !IsBlank(lines[i]); ++i) {
        const QRegularExpressionMatch m = HeaderLine().match(lines[i]);
        if (!m.hasMatch() || ClueLine().match(lines[i]).hasMatch())
            break;
        parts.header[m.captured(1)] = m.captured(2).trimmed();
    }
    skipBlanks();
    for (; i < lines.size() && !IsBlank(lines[i]); ++i) {
        const QStringView row = lines[i].trimmed();
        // Rows must all be as wide as the first, which lets the parser index every row by one
        // width. The line that breaks the rule is left for the clue loop: after "ABC" and "D#F", a
        // row "GH" ends the grid, and being no clue it also leaves the clues empty.
        if (row.contains(u' ') || ClueLine().match(row).hasMatch() ||
            (!parts.grid.isEmpty() && row.size() != parts.grid.front().size()))
            break;
        parts.grid.push_back(row);
    }
    if (parts.grid.isEmpty())
        return parts;
    // Clue lines right after the grid, in groups a blank line apart; what follows them is the notes.
    for (; i < lines.size(); ++i) {
        if (IsBlank(lines[i]))
            continue;
        QRegularExpressionMatch m = ClueLine().match(lines[i]);
        if (!m.hasMatch())
            break;
        parts.clues.push_back(std::move(m));
    }
    return parts;
}

QString WithoutMarkup(const QString &text)
{
    // The back-reference makes the closing sign equal the opening one, so "{/Hamlet/}" becomes
    // "Hamlet" while "{/Hamlet*}" stays. One pass takes off one level: "{*{/x/}*}" becomes
    // "{/x/}".
    static const QRegularExpression marked(QStringLiteral("\\{([/*_-])(.*?)\\1\\}"));
    if (!text.contains(u'{'))
        return text;
    QString plain = text;
    plain.replace(marked, QStringLiteral("\\2"));
    return plain;
}

} // namespace

bool IsXdText(QStringView start, bool byName)
{
    const XdParts parts = Split(start);
    // Without a fitting name a header line is required too, as a grid and clues alone say less
    // about the format.
    return !parts.grid.isEmpty() && !parts.clues.isEmpty() && (byName || !parts.header.empty());
}

Puzzle ParseXd(QStringView text, const QString &shownName)
{
    const XdParts parts = Split(text);
    if (parts.grid.isEmpty())
        RefusePuzzle(shownName, QStringLiteral("it has no grid"));
    if (parts.clues.isEmpty())
        RefusePuzzle(shownName, QStringLiteral("it has no clue lines"));
    std::map<QChar, QString> rebus;
    for (const auto &[key, value] : parts.header) {
        if (key.compare(QLatin1String("Rebus"), Qt::CaseInsensitive) != 0)
            continue;
        for (const QString &item : value.split(u' ', Qt::SkipEmptyParts)) {
            const qsizetype equals = item.indexOf(u'=');
            // A key is exactly one character and its text at least one: "1=ABC" passes, "12=AB"
            // and "1=" are refused.
            if (equals != 1 || item.size() < 3)
                RefusePuzzle(shownName, QStringLiteral("its rebus \"%1\" is not KEY=TEXT").arg(item));
            rebus[item[0]] = item.sliced(2);
        }
    }
    const int width = int(parts.grid.front().size());
    const int height = int(parts.grid.size());
    Puzzle puzzle{PuzzleGrid(width, height), {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QChar c = parts.grid[y][x];
            // These cells are never set and keep the state the new grid gave them. The test comes
            // before the rebus lookup, so a rebus key "#" or "_" has no effect.
            if (c == u'#' || c == u'_')
                continue;
            const auto found = rebus.find(c);
            // The rebus goes first, so even "." can stand for a text; otherwise "." gives a cell
            // with an empty text.
            puzzle.grid.setCell(x, y,
                                found != rebus.end() ? found->second
                                : c == u'.'          ? QString()
                                                     : QString(c));
        }
    }
    for (const QRegularExpressionMatch &m : parts.clues) {
        PuzzleClue clue;
        clue.across = m.captured(1) == QLatin1String("A");
        clue.number = m.captured(2).toInt();
        const QString rest = m.captured(3);
        // The last " ~ " parts clue and answer, so a clue may hold one itself: "Rock ~ roll link ~
        // AND" gives "Rock ~ roll link" and "AND". Without one the whole rest is the clue.
        const qsizetype tilde = rest.lastIndexOf(QLatin1String(" ~ "));
        clue.text = WithoutMarkup(tilde < 0 ? rest : rest.first(tilde));
        if (tilde >= 0)
            clue.answer = rest.sliced(tilde + 3).trimmed();
        puzzle.clues.push_back(std::move(clue));
    }
    return puzzle;
}
