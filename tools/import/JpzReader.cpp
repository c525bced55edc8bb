/*
 * Reads a crossword's XML as a stream and builds a Puzzle from it. JpzParser makes a single pass
 * that collects the grid, the cells of each word and the clues. Answers are worked out only after
 * that pass, when all three are known, by going from a clue's word id to its cells and from those
 * to their letters. IsJpzXml walks the same XML only as far as the first crossword element, to
 * tell whether a file is of this kind.
 */
#include "tools/import/JpzReader.h"

#include "tools/import/ClueMarkup.h"

#include <QXmlStreamEntityResolver>
#include <QXmlStreamReader>

#include <map>
#include <utility>
#include <vector>

namespace {

// Limits the grid's sides and also the numbers in a range, so one range adds at most 1000 values.
constexpr int kMaxSide = 1000;

// HTML's entities, which the files use without declaring them.
class HtmlEntities : public QXmlStreamEntityResolver {
public:
    // XML itself predefines just five entities, and the reader stops with an error at an
    // undeclared name that nobody resolves.
    QString resolveUndeclaredEntity(const QString &name) override { return HtmlEntity(name); }
};

using Cells = std::vector<std::pair<int, int>>; // x, y from 0

// "3" or "1-5" (either way round), from 1, as the values from 0 they cover.
bool Range(QStringView text, std::vector<int> &out)
{
    const qsizetype dash = text.indexOf(u'-');
    bool okFirst = false;
    // Starts as true because a single number has no second part to convert.
    bool okLast = true;
    const int first = (dash < 0 ? text : text.first(dash)).trimmed().toInt(&okFirst);
    const int last = dash < 0 ? first : text.sliced(dash + 1).trimmed().toInt(&okLast);
    if (!okFirst || !okLast || first < 1 || last < 1 || first > kMaxSide || last > kMaxSide)
        return false;
    // The written direction is kept: "3-5" gives 2, 3, 4 and "5-3" gives 4, 3, 2, so a word that
    // runs backwards is also read backwards.
    const int step = last >= first ? 1 : -1;
    for (int v = first;; v += step) {
        out.push_back(v - 1);
        // Tested after the value is added, so the last one is included and "3" alone gives just 2.
        if (v == last)
            break;
    }
    return true;
}

class JpzParser {
public:
    JpzParser(QByteArrayView xml, const QString &shownName) : name_(shownName)
    {
        reader_.addData(xml.toByteArray());
        reader_.setEntityResolver(&entities_);
    }
    // The reader holds the address of this object's entities_, so a parser has to stay where it
    // was built.
    JpzParser(const JpzParser &) = delete;
    JpzParser &operator=(const JpzParser &) = delete;

    Puzzle parse()
    {
        bool inCrossword = false;
        while (!reader_.atEnd()) {
            reader_.readNext();
            // Ends at the first crossword, so the clues and cells of a later one are not mixed in.
            if (reader_.isEndElement() && reader_.name() == u"crossword")
                break;
            if (!reader_.isStartElement())
                continue;
            const QStringView element = reader_.name();
            if (element == u"crossword")
                inCrossword = true;
            else if (!inCrossword)
                continue;
            else if (element == u"grid")
                grid();
            else if (element == u"cell")
                cell();
            else if (element == u"word")
                word();
            else if (element == u"clues")
                clues();
        }
        // Broken XML also ends the loop, so the error is asked for first; otherwise the refusal
        // would blame a missing crossword or missing clues.
        if (reader_.hasError())
            RefusePuzzle(name_, QStringLiteral("its XML is broken at line %1: %2")
                                    .arg(reader_.lineNumber())
                                    .arg(reader_.errorString()));
        if (!inCrossword)
            RefusePuzzle(name_, QStringLiteral("its XML holds no <crossword>"));
        if (clues_.empty())
            RefusePuzzle(name_, QStringLiteral("it has no clues"));
        for (PuzzleClue &clue : clues_) {
            // The pointer difference is the clue's index, under which clueWords_ holds its word
            // id. A clue whose id matches no word is left without an answer and not refused. This
            // has to run before clues_ and grid_ are moved out below.
            const auto found = words_.find(clueWords_[&clue - clues_.data()]);
            if (found != words_.end())
                clue.answer = answer(found->second, clue);
        }
        return Puzzle{std::move(grid_), std::move(clues_)};
    }

private:
    int number(QLatin1String attribute, int low, int high)
    {
        bool ok = false;
        // A missing attribute reads as empty text, fails the conversion and is refused like a
        // value out of range. Both bounds are allowed values.
        const int n = reader_.attributes().value(attribute).trimmed().toInt(&ok);
        if (!ok || n < low || n > high)
            RefusePuzzle(name_, QStringLiteral("its <%1> at line %2 has %3=\"%4\"")
                                    .arg(reader_.name())
                                    .arg(reader_.lineNumber())
                                    .arg(attribute)
                                    .arg(reader_.attributes().value(attribute)));
        return n;
    }

    void grid()
    {
        grid_ = PuzzleGrid(number(QLatin1String("width"), 1, kMaxSide),
                           number(QLatin1String("height"), 1, kMaxSide));
        gridSeen_ = true;
    }

    void cell()
    {
        // Before a grid there are no sides to check x and y against, so such a cell is passed
        // over.
        if (!gridSeen_)
            return;
        const int x = number(QLatin1String("x"), 1, grid_.width()) - 1;
        const int y = number(QLatin1String("y"), 1, grid_.height()) - 1;
        const QXmlStreamAttributes a = reader_.attributes();
        const QStringView type = a.value(QLatin1String("type"));
        // A void place counts as a block, so a word that covers one is refused in answer().
        if (type == u"block" || type == u"void")
            grid_.setBlock(x, y);
        else
            grid_.setCell(x, y, a.value(QLatin1String("solution")).toString());
    }

    void word()
    {
        const QString id = reader_.attributes().value(QLatin1String("id")).toString();
        // Cells may stand on the word itself, in child elements or both, and are joined in that
        // order. The word's own attributes must be read before the loop moves the reader on.
        Cells cells = cellsOf();
        while (reader_.readNextStartElement()) {
            if (reader_.name() == u"cells") {
                const Cells more = cellsOf();
                cells.insert(cells.end(), more.begin(), more.end());
            }
            // Moves to the child's end. Without it the next readNextStartElement() could meet that
            // end tag, return false and finish the loop before the remaining children.
            reader_.skipCurrentElement();
        }
        // A repeated id replaces the cells stored earlier.
        words_[id] = std::move(cells);
    }

    // The cells an element's x and y cover: a range along one with the other a single place.
    Cells cellsOf()
    {
        const QXmlStreamAttributes a = reader_.attributes();
        // Not an error, since a word may leave its cells to its children.
        if (!a.hasAttribute(QLatin1String("x")) || !a.hasAttribute(QLatin1String("y")))
            return {};
        std::vector<int> xs, ys;
        // x "1-3" with y "2" gives (0,1), (1,1), (2,1). Ranges along both would cover a rectangle,
        // which has no single reading order, so they are refused.
        if (!Range(a.value(QLatin1String("x")), xs) || !Range(a.value(QLatin1String("y")), ys) ||
            (xs.size() > 1 && ys.size() > 1))
            RefusePuzzle(name_, QStringLiteral("its <%1> at line %2 covers x=\"%3\" y=\"%4\"")
                                    .arg(reader_.name())
                                    .arg(reader_.lineNumber())
                                    .arg(a.value(QLatin1String("x")), a.value(QLatin1String("y"))));
        Cells cells;
        for (const int x : xs) {
            for (const int y : ys)
                cells.emplace_back(x, y);
        }
        return cells;
    }

    void clues()
    {
        // The title names the direction; a title in another language leaves it to the order.
        bool across = cluesSeen_++ == 0;
        // Each clue takes the direction as it stands when it is met, so a title counts only for
        // the clues after it. Until then the first list is Across and every later one Down.
        while (reader_.readNextStartElement()) {
            if (reader_.name() == u"title") {
                // Child elements are included because a title or clue may hold formatting, which
                // readElementText() would otherwise report as an error.
                const QString title = reader_.readElementText(QXmlStreamReader::IncludeChildElements);
                if (title.contains(QLatin1String("across"), Qt::CaseInsensitive))
                    across = true;
                else if (title.contains(QLatin1String("down"), Qt::CaseInsensitive))
                    across = false;
            } else if (reader_.name() == u"clue") {
                // Taken before readElementText(), which moves the reader to the clue's end tag,
                // where there are no attributes.
                const QXmlStreamAttributes a = reader_.attributes();
                PuzzleClue clue;
                clue.across = across;
                // Anything that is no number gives 0 here instead of a refusal.
                clue.number = a.value(QLatin1String("number")).trimmed().toInt();
                // Added for every clue, even when the id is empty, because parse() pairs the two
                // lists by index.
                clueWords_.push_back(a.value(QLatin1String("word")).toString());
                clue.text = reader_.readElementText(QXmlStreamReader::IncludeChildElements);
                clues_.push_back(std::move(clue));
            } else {
                reader_.skipCurrentElement();
            }
        }
    }

    QString answer(const Cells &cells, const PuzzleClue &clue) const
    {
        QString text;
        // Follows the order of the word's cells; cells holding "A", "ST" and "R" give "ASTR".
        for (const auto &[x, y] : cells) {
            if (grid_.isBlock(x, y) || grid_.cell(x, y).isEmpty())
                RefusePuzzle(name_,
                             QStringLiteral("the word of %1 covers a block or a cell without its solution")
                                 .arg(ClueName(clue.number, clue.across)));
            text += grid_.cell(x, y);
        }
        return text;
    }

    const QString &name_;
    HtmlEntities entities_; // before the reader, which holds it
    QXmlStreamReader reader_;
    PuzzleGrid grid_;
    bool gridSeen_ = false;
    int cluesSeen_ = 0;
    std::map<QString, Cells> words_;
    std::vector<PuzzleClue> clues_;
    std::vector<QString> clueWords_; // the word id of each clue, in step
};

} // namespace

bool IsJpzXml(QByteArrayView start)
{
    QByteArrayView text = start;
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    // A cheap test that turns away plain text before an XML reader is set up.
    if (!text.trimmed().startsWith('<'))
        return false;
    // Declared before the reader so that it is destroyed after it.
    HtmlEntities entities;
    QXmlStreamReader reader(text.toByteArray());
    reader.setEntityResolver(&entities);
    // The crossword lies under a root or two, after the applet's settings and the metadata.
    while (!reader.atEnd()) {
        // Bytes that break off midway put the reader in error, which makes atEnd() true; the
        // answer is then false unless the crossword began before the break.
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"crossword")
            return true;
    }
    return false;
}

Puzzle ParseJpz(QByteArrayView xml, const QString &shownName)
{
    return JpzParser(xml, shownName).parse();
}
