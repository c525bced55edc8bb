#pragma once

#include "store/Sqlite.h"
#include "store/TableDefs.h"

#include <QList>
#include <QString>

// Replacing a table by an empty one: the definitions are checked before the old table goes, and
// the old and the new change places in one transaction under the engine's exclusive lock, so a
// failure leaves the old table whole and no other process sees anything between the two.
namespace TableReplacement {

// Throws for definitions no table can have, naming the table at `path`.
void CheckDefinitions(const QString &path, const QList<TFieldDef> &fields, const QList<TIndexDef> &indexes);
// The file at `path` emptied down to `fields`, with the index files beside `base` (the path
// without ".db") gone; the connection returned holds the engine's exclusive lock.
Sql::Connection Replace(const QString &path, const QString &base, const QList<TFieldDef> &fields);

} // namespace TableReplacement
