#pragma once

#include "tools/import/Puzzle.h"

#include <QString>
#include <QStringView>

// The .xd text file (UTF-8): "Key: value" header lines, a blank line, the grid a row a line ("#" a
// block, "_" no cell, any other character a cell, a rebus's key standing for the text the
// "Rebus: 1=TEXT" header gives it), a blank line, then clue lines "A1. Clue text ~ ANSWER" and
// "D1. …", the answer after the last " ~ ". {/italic/}, {*bold*}, {_underlined_} and {-struck-}
// read as their text.

// True when the text starts as such a file: a grid followed by clue lines, and header lines
// before them unless the file is named as one (byName), since a word list could hardly take that
// shape.
bool IsXdText(QStringView start, bool byName);

// The puzzle the text holds; a text without grid or clues is refused with the reason.
Puzzle ParseXd(QStringView text, const QString &shownName);
