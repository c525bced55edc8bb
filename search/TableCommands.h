#pragma once

#include <QString>

class TTableDBF;

// The main window's commands on its word table, without the questions and boxes around them.

// Replaces the table at `path` by a new empty word table with all its indexes, and opens the
// table object on it again. A table object that cannot be closed or opened again is left as it
// is: the result tells whether the new table was made.
bool CreateNewWordTable(TTableDBF &table, const QString &path);

struct PackOutcome {
    bool engineFailed = false; // a step of the engine failed inside the pack
    QString refusal;           // why a table that could be opened still could not be packed
};

// Packs the table in exclusive mode and opens it again, kept exclusive for the rest of the run.
// An exclusive opening that another holder refuses stays silent, as the pack is then simply not
// done.
PackOutcome PackWordTable(TTableDBF &table);
