#pragma once

#include "common/WordFiles.h"

#include <QString>

// The clue at most max characters long. A longer one loses a parenthetical aside or its last
// clauses first, else words from its end, and ends with "…" when anything was dropped, never on
// a word that leads on ("of", "the", "and", "which"); it is cut mid-word only when its first
// word alone is too long.
QString ShortenClue(const QString &clue, int max = WordFiles::ClueSize);
