#pragma once

#include "tools/import/WordListReader.h"

#include <QString>

#include <atomic>
#include <functional>
#include <vector>

class QIODevice;
class TTableDBF;

// Word tables in and out, through the table engine only.

struct ImportOptions {
    bool createOnly = false;                   // refuse a target that exists
    const std::atomic<bool> *cancel = nullptr; // set from outside to stop the import
    ProgressFunction progress;                 // records written of all
    // Called with true just before the records go into the table in their one commit, and with
    // false when it is over. A stop request in between cannot be honoured by the import; a caller
    // may end the process instead, which leaves the table as it was.
    std::function<void(bool)> committing;
};

struct ImportResult {
    qint64 added = 0;
    bool created = false; // the table did not exist and was made
};

// Makes a new word table (the record and its four indexes) at path, or appends to the one there.
// Nothing changes when the target exists but is no word table, is held exclusively or cannot be
// opened; each of these throws EKwirdelError with a message that names the file. A new table is
// built aside and moved into place when complete, so a stopped run leaves no table behind; an
// append is one commit, so a stopped one adds nothing. Cancelling throws EAbort.
ImportResult ImportRecords(const QString &tablePath, const std::vector<WordEntry> &records,
                           const ImportOptions &options = {});

// Writes every record of the word table at path, in the order of appending, one per line as
// "word<TAB>clue" (the form the reader takes back). Returns the number of records written.
qint64 ExportTable(const QString &tablePath, QIODevice &out, const ProgressFunction &progress = {});

// One exported line, without its line end. A text holding a tab or starting with a quote is
// quoted; a line break inside a text becomes a blank.
QByteArray ExportLine(const QString &word, const QString &clue);

// True when the open table has the word table's fields, in order.
bool IsWordTable(const TTableDBF &table);
