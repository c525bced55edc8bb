#pragma once

#include "tools/import/PuzzleGrid.h"
#include "tools/import/WordListReader.h"

#include <QString>

#include <vector>

// A crossword as the puzzle readers leave it: its grid and its clues, each clue with its answer
// when the file spells it out.

struct PuzzleClue {
    int number = 0;
    bool across = true;
    QString text;   // as the file gives it, markup already reduced to its text
    QString answer; // empty: the grid's entry of that number and direction gives it
};

struct Puzzle {
    PuzzleGrid grid;
    std::vector<PuzzleClue> clues;
};

// Throws the EKwirdelError that refuses the file for the reason: "<file> is not a readable puzzle:
// <reason>."
[[noreturn]] void RefusePuzzle(const QString &shownName, const QString &reason);

// "3 Across", "12 Down".
QString ClueName(int number, bool across);

// One record a clue: the answer upper-cased, the clue text with every control character read as a
// blank, both fitted as every record is. Across clues come first, each direction in number order,
// so that one puzzle gives the same records in every format. A clue whose answer neither the file
// nor the grid gives refuses the file, and then nothing is added.
void AddPuzzleRecords(const Puzzle &puzzle, const QString &shownName, const ReadOptions &options,
                      std::vector<WordEntry> &records, ImportTally &tally);
