#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <utility>
#include <vector>

// Puzzle files made by the tests: one grid and its clues laid out in each format the import reads.

struct FixtureClue {
    int number = 0;
    bool across = true;
    QString text;   // the clue as a reader sees it, written so in .puz and .xd files
    QString markup; // the same as inline HTML, for .ipuz and .jpz; empty: the text, escaped
};

struct FixturePuzzle {
    QStringList rows;                             // a row a text, "#" a block, a letter a cell
    std::map<std::pair<int, int>, QString> rebus; // (x, y) from 0: the cell's whole text
    std::vector<FixtureClue> clues;
};

// An entry of the grid, numbered as crosswords are.
struct FixtureEntry {
    int number = 0;
    bool across = true;
    int x = 0;
    int y = 0;
    QString answer;
};
std::vector<FixtureEntry> FixtureEntries(const FixturePuzzle &puzzle);

struct PuzLayout {
    bool utf8 = false; // version 2.0 and UTF-8 texts, else 1.3 and Windows-1252
    bool locked = false;
};
QByteArray PuzFile(const FixturePuzzle &puzzle, const PuzLayout &layout = {});
QByteArray XdFile(const FixturePuzzle &puzzle);
// withAnswers: clue objects with their answers and plain grids; else [number, text] clues, and grids
// of cell objects whose letters only the solution holds.
QByteArray IpuzFile(const FixturePuzzle &puzzle, bool withAnswers);
// withWords: <word> elements the clues name (across as ranges, down as <cells>); else clues by
// number alone.
QByteArray JpzFile(const FixturePuzzle &puzzle, bool withWords = true);
// A zip archive at path holding the files, each a name and its bytes.
void WriteZip(const QString &path, const std::vector<std::pair<QString, QByteArray>> &members);
