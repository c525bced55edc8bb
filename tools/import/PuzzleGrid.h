#pragma once

#include <QString>

#include <vector>

// One entry of a grid: where it starts, which way it runs and how many cells it takes.
struct GridEntry {
    int number = 0;
    bool across = true;
    int x = 0; // from 0, left to right
    int y = 0; // from 0, top to bottom
    int length = 0;
};

// A crossword's solution grid. A cell is a block or holds its answer text: a letter, or the whole
// text of a rebus; an open cell whose text no file gave is empty.
class PuzzleGrid {
public:
    PuzzleGrid() = default;
    // Every cell a block at first.
    PuzzleGrid(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    // Outside the grid counts as a block, as the edge ends an entry.
    bool isBlock(int x, int y) const;
    const QString &cell(int x, int y) const;
    void setCell(int x, int y, const QString &text);
    void setBlock(int x, int y);

    // The entries by the usual numbering: a cell starts an across entry when it is no block, the cell
    // on its left is a block or the edge and the one on its right is not, a down entry likewise
    // upwards and downwards; numbers go left to right, top to bottom, one a starting cell. In number
    // order, across before down for one number.
    std::vector<GridEntry> entries() const;
    // The entry's cells' texts in order; empty when a cell has none.
    QString answer(const GridEntry &entry) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<QString> cells_;
    std::vector<bool> open_;
};
