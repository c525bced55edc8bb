#pragma once

#include "tools/import/Puzzle.h"

#include <QByteArrayView>
#include <QString>

// The binary .puz file: a 52-byte header, the solution and the fill boards a byte a cell ("." a
// block), NUL-ended texts (title, author, copyright, the clues in number order with across before
// down for one number, notes), then sections of a four-letter name, a length, a checksum, the
// data and a NUL. Texts are Windows-1252 up to version 1.x, UTF-8 from 2.0 on. Rebus cells
// take their whole text from the GRBS and RTBL sections.

// True when the bytes start as such a file does (its magic at offset 2).
bool IsPuzFile(QByteArrayView start);

// The puzzle the file holds. A locked file (its answers scrambled) is refused as such; one cut
// short, or whose counts do not fit its grid, is refused with the reason. Checksums are not read.
Puzzle ParsePuz(QByteArrayView bytes, const QString &shownName);
