#pragma once

#include "tools/import/Puzzle.h"

#include <QByteArrayView>
#include <QString>

// The .jpz file's XML: a <crossword> holding a <grid width height> of <cell x y solution type
// number> (from 1; type "block" or "void" for no letter), <word id x="a-b" y="c"> or words of
// <cells x y> children, and <clues> under a <title> (Across, Down) of <clue word number> whose text
// may hold markup (its text is kept) and HTML's named entities. Element names are matched without
// their namespaces.

// True when the bytes start as XML whose elements soon reach a <crossword>.
bool IsJpzXml(QByteArrayView start);

// The puzzle the XML holds; XML that is not well formed, or holds no crossword or no clues, is
// refused with the reason.
Puzzle ParseJpz(QByteArrayView xml, const QString &shownName);
