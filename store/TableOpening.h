#pragma once

#include "store/Sqlite.h"

#include <QString>

// Opening a table file: read-write where the file and its folder allow it, read-only otherwise
// with the reason kept; and the engine's lock for a process that wants the file to itself.
namespace TableOpening {

struct Opened {
    Sql::Connection db;
    QString readOnlyReason; // empty when the table can be written
};

// Throws the table's error when the file cannot be read at all.
Opened Open(const QString &path);
// Held until the connection closes: other processes are refused at their first read, and a
// crashed holder's lock goes with its process. Throws "Table is busy" when another has the file.
void TakeExclusive(Sql::Connection &db, const QString &path);

} // namespace TableOpening
