/*
 * Stores the grid row by row in two parallel vectors, the texts and whether a cell is open, and
 * derives entries and answers from them on request. Nothing is cached, so entries taken before a
 * block changes may no longer fit.
 */
#include "tools/import/PuzzleGrid.h"

PuzzleGrid::PuzzleGrid(int width, int height)
    : width_(width), height_(height), cells_(size_t(width) * size_t(height)),
      open_(size_t(width) * size_t(height), false)
{
}

bool PuzzleGrid::isBlock(int x, int y) const
{
    // contains() is asked first, so entries() may probe x - 1 or y + 1 at the edge without
    // indexing outside the vectors.
    return !contains(x, y) || !open_[size_t(y) * size_t(width_) + size_t(x)];
}

const QString &PuzzleGrid::cell(int x, int y) const
{
    return cells_[size_t(y) * size_t(width_) + size_t(x)];
}

// An empty text opens the cell too. The position is not checked and must lie inside the grid.
void PuzzleGrid::setCell(int x, int y, const QString &text)
{
    const size_t at = size_t(y) * size_t(width_) + size_t(x);
    cells_[at] = text;
    open_[at] = true;
}

void PuzzleGrid::setBlock(int x, int y)
{
    const size_t at = size_t(y) * size_t(width_) + size_t(x);
    cells_[at].clear();
    open_[at] = false;
}

// An open 3 by 3 grid gives 1 Across, 1 Down, 2 Down, 3 Down, 4 Across, 5 Across.
std::vector<GridEntry> PuzzleGrid::entries() const
{
    std::vector<GridEntry> out;
    int number = 0;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (isBlock(x, y))
                continue;
            const bool across = isBlock(x - 1, y) && !isBlock(x + 1, y);
            const bool down = isBlock(x, y - 1) && !isBlock(x, y + 1);
            if (!across && !down)
                continue;
            ++number;
            if (across) {
                int length = 0;
                while (!isBlock(x + length, y))
                    ++length;
                out.push_back({number, true, x, y, length});
            }
            if (down) {
                int length = 0;
                while (!isBlock(x, y + length))
                    ++length;
                out.push_back({number, false, x, y, length});
            }
        }
    }
    return out;
}

QString PuzzleGrid::answer(const GridEntry &entry) const
{
    QString text;
    for (int k = 0; k < entry.length; ++k) {
        const QString &c = entry.across ? cell(entry.x + k, entry.y) : cell(entry.x, entry.y + k);
        if (c.isEmpty())
            return QString();
        text += c;
    }
    return text;
}
