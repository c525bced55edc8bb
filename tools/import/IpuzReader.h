#pragma once

#include "tools/import/Puzzle.h"

#include <QByteArrayView>
#include <QString>

// The .ipuz file: a JSON object (or one wrapped as "ipuz({…})") whose "kind" names a crossword.
// Its "clues" hold "Across" and "Down" lists of [number, "text"] or {"number", "clue", "answer",
// "cells"}; the "solution" grid holds a cell's text as a string or as an object's "value", and the
// "puzzle" grid numbers or objects with a "cell"; "block" (by default "#") marks a block, and a
// null in the puzzle grid a place without a cell. Clue texts may hold inline HTML.

// True when the bytes start as such a file, with its crossword kind among the first bytes.
bool IsIpuzFile(QByteArrayView start);

// The puzzle the file holds; one that is no JSON, names no crossword or has no clues is refused
// with the reason.
Puzzle ParseIpuz(QByteArrayView bytes, const QString &shownName);
