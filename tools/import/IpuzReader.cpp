/*
 * Turns the bytes of an ipuz crossword into a Puzzle. ParseIpuz strips the wrapping, parses the
 * JSON and hands the root object to an IpuzParser. That settles the block mark first, since the
 * grid compares cells with it, and builds the grid before the clues, since a clue that lists cells
 * takes its answer from them. Input that cannot be used is refused through RefusePuzzle under the
 * file's shown name.
 */
#include "tools/import/IpuzReader.h"

#include "tools/import/ClueMarkup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

// Checked before the grid is built, so a file cannot ask for more than 1000 by 1000 cells.
constexpr int kMaxSide = 1000;

// The JSON itself: without a byte-order mark, the wrapping a script loads it through, or blanks.
QByteArrayView JsonPart(QByteArrayView bytes)
{
    // The mark has to go before the blanks: trimmed() takes off only ASCII whitespace and would
    // stop at it.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    bytes = bytes.trimmed();
    // Both closing characters are optional, so the beginning of a file passes through here as well
    // as a whole one. "ipuz({} ) ;" loses "ipuz(", then ";", then the blank, then ")", and "{} "
    // is left.
    if (bytes.startsWith("ipuz(")) {
        bytes = bytes.sliced(5);
        if (bytes.endsWith(';'))
            bytes.chop(1);
        bytes = bytes.trimmed();
        if (bytes.endsWith(')'))
            bytes.chop(1);
    }
    return bytes;
}

bool NamesCrossword(const QJsonValue &kind)
{
    // A kind that is missing or a plain string gives an empty array here and so names nothing.
    // Only the beginning of each name is compared, so a version or variant after "crossword"
    // passes.
    for (const QJsonValue &k : kind.toArray()) {
        const QString name = k.toString();
        if (name.startsWith(QLatin1String("http://ipuz.org/crossword")) ||
            name.startsWith(QLatin1String("https://ipuz.org/crossword")))
            return true;
    }
    return false;
}

// A number as ipuz writes one: a JSON number or its digits as a string; 0 for anything else.
int NumberOf(const QJsonValue &value)
{
    // toInt() gives 0 for a number that is not whole, such as 3.5, and clue() takes 0 as no
    // number.
    if (value.isDouble())
        return value.toInt();
    bool ok = false;
    const int n = value.toString().trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Keeps references to the root object and the shown name, so both must outlive the parser.
class IpuzParser {
public:
    IpuzParser(const QJsonObject &root, const QString &shownName) : root_(root), name_(shownName) {}

    Puzzle parse()
    {
        if (!NamesCrossword(root_.value(QLatin1String("kind"))))
            RefusePuzzle(name_, QStringLiteral("its kind names no crossword"));
        const QJsonValue blockValue = root_.value(QLatin1String("block"));
        // A mark written as a number goes through Text() like the cells do, so 0 becomes "0" on
        // both sides of the comparison in grid().
        block_ = blockValue.isUndefined() ? QStringLiteral("#") : Text(blockValue);
        Puzzle puzzle{grid(), {}};
        const QJsonObject clues = root_.value(QLatin1String("clues")).toObject();
        // QJsonObject walks its keys in sorted order, so "Across" comes before "Down" whatever
        // their order in the file.
        for (auto it = clues.begin(); it != clues.end(); ++it) {
            // "Across", or "Across:Label" with the name a puzzle shows for it.
            const QString direction = it.key().section(u':', 0, 0).trimmed();
            const bool across = direction.compare(QLatin1String("Across"), Qt::CaseInsensitive) == 0;
            // Lists in other directions are passed over; the puzzle is refused only when no clue
            // is left at all.
            if (!across && direction.compare(QLatin1String("Down"), Qt::CaseInsensitive) != 0)
                continue;
            for (const QJsonValue &item : it.value().toArray())
                puzzle.clues.push_back(clue(item, across, puzzle.grid));
        }
        if (puzzle.clues.empty())
            RefusePuzzle(name_, QStringLiteral("it has no Across or Down clues"));
        return puzzle;
    }

private:
    // A cell's text: a string, a number written as one, or an object's "value" (or "cell").
    static QString Text(const QJsonValue &value)
    {
        // Calls itself, so a value that is again an object is followed down to a plain one. An
        // object with neither key ends as an empty string.
        if (value.isObject()) {
            const QJsonObject cell = value.toObject();
            return Text(cell.contains(QLatin1String("value")) ? cell.value(QLatin1String("value"))
                                                              : cell.value(QLatin1String("cell")));
        }
        if (value.isDouble())
            return QString::number(value.toInt());
        return value.toString();
    }

    // Never fails on ragged rows: at() gives Undefined outside the array, and toArray() an empty
    // array for anything that is none.
    static QJsonValue At(const QJsonArray &rows, int x, int y) { return rows.at(y).toArray().at(x); }

    PuzzleGrid grid() const
    {
        const QJsonArray solution = root_.value(QLatin1String("solution")).toArray();
        const QJsonArray layout = root_.value(QLatin1String("puzzle")).toArray();
        const QJsonObject dimensions = root_.value(QLatin1String("dimensions")).toObject();
        const QJsonArray &rows = layout.isEmpty() ? solution : layout;
        // Each side falls back on its own to the rows: without dimensions, three rows of which the
        // first has five places make a grid of 5 by 3. With no rows either, the sides are 0 and
        // the check below refuses the file.
        const int width = dimensions.contains(QLatin1String("width"))
                              ? dimensions.value(QLatin1String("width")).toInt()
                              : int(rows.at(0).toArray().size());
        const int height = dimensions.contains(QLatin1String("height"))
                               ? dimensions.value(QLatin1String("height")).toInt()
                               : int(rows.size());
        if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
            RefusePuzzle(name_, QStringLiteral("its grid is %1 by %2 cells").arg(width).arg(height));
        PuzzleGrid grid(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (!layout.isEmpty()) {
                    const QJsonValue shown = At(layout, x, y);
                    // Only a null or the block mark takes a place out of the grid. An object
                    // without "cell" gives Undefined, which isNull() does not match, so that place
                    // goes on to its solution.
                    const QJsonValue place =
                        shown.isObject() ? shown.toObject().value(QLatin1String("cell")) : shown;
                    if (place.isNull() || Text(place) == block_)
                        continue;
                }
                const QJsonValue answer = At(solution, x, y);
                const QString text = answer.isNull() || answer.isUndefined() ? QString() : Text(answer);
                // With a layout, a null solution still makes a cell, only with empty text, since
                // the layout has already shown that the cell exists. Without one, the null itself
                // marks a place that has no cell.
                if (text == block_ || (layout.isEmpty() && answer.isNull()))
                    continue;
                grid.setCell(x, y, text);
            }
        }
        return grid;
    }

    PuzzleClue clue(const QJsonValue &item, bool across, const PuzzleGrid &grid) const
    {
        PuzzleClue clue;
        clue.across = across;
        if (item.isArray()) {
            const QJsonArray pair = item.toArray();
            clue.number = NumberOf(pair.at(0));
            clue.text = MarkupText(pair.at(1).toString());
        } else if (item.isObject()) {
            const QJsonObject o = item.toObject();
            clue.number = NumberOf(o.value(QLatin1String("number")));
            clue.text = MarkupText(o.value(QLatin1String("clue")).toString());
            clue.answer = o.value(QLatin1String("answer")).toString();
            // A written answer wins, and the cells are then not even looked at. Number and
            // direction must be set by now, because cellsAnswer() names the clue by them when it
            // refuses.
            if (clue.answer.isEmpty() && o.contains(QLatin1String("cells")))
                clue.answer = cellsAnswer(o.value(QLatin1String("cells")).toArray(), grid, clue);
        } else {
            clue.text = MarkupText(item.toString());
        }
        // Either one is enough: a clue with a number but no answer goes on with the answer left
        // empty.
        if (clue.number <= 0 && clue.answer.isEmpty())
            RefusePuzzle(name_,
                         QStringLiteral("the %1 clue \"%2\" has neither a number nor an answer")
                             .arg(across ? QStringLiteral("Across") : QStringLiteral("Down"), clue.text));
        return clue;
    }

    // The texts of the cells a clue lists, [column, row] from 1.
    QString cellsAnswer(const QJsonArray &cells, const PuzzleGrid &grid, const PuzzleClue &clue) const
    {
        QString answer;
        for (const QJsonValue &cell : cells) {
            const QJsonArray at = cell.toArray();
            // The pair [3, 1] becomes x 2 and y 0. Texts are joined in the order listed, and a
            // cell may add more than one letter.
            const int x = at.at(0).toInt() - 1;
            const int y = at.at(1).toInt() - 1;
            if (grid.isBlock(x, y) || grid.cell(x, y).isEmpty())
                RefusePuzzle(name_, QStringLiteral("the cells of %1 hold a block or no solution")
                                        .arg(ClueName(clue.number, clue.across)));
            answer += grid.cell(x, y);
        }
        return answer;
    }

    const QJsonObject &root_;
    const QString &name_;
    QString block_;
};

} // namespace

bool IsIpuzFile(QByteArrayView start)
{
    // Searches the text instead of parsing it, because a file's beginning may break off in the
    // middle of the JSON. The name may stand anywhere in these bytes; parse() makes the exact
    // check on "kind".
    const QByteArrayView json = JsonPart(start);
    return json.startsWith('{') && json.contains("ipuz.org/crossword");
}

Puzzle ParseIpuz(QByteArrayView bytes, const QString &shownName)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(JsonPart(bytes).toByteArray(), &error);
    if (document.isNull())
        RefusePuzzle(
            shownName,
            QStringLiteral("it is no JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset));
    // An array is valid JSON too. Without this check object() would give an empty object for it,
    // and the refusal would wrongly blame the kind.
    if (!document.isObject())
        RefusePuzzle(shownName, QStringLiteral("its JSON is no object"));
    const QJsonObject root = document.object();
    return IpuzParser(root, shownName).parse();
}
