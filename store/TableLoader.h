#pragma once

#include "store/RecordStore.h"
#include "store/Sqlite.h"
#include "store/TableSchema.h"

#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <vector>

// Reading a table's records into a record store: the engine reads the next rows on one
// processor while the last ones are stored on the other, and the kept search data is read
// beside the orders.
namespace TableLoader {

// On a second processor when there is one and work on `records` records is worth a thread.
std::launch SideBySide(size_t records);

// The engine's number for the file's content, which moves on when another connection commits.
qint64 DataVersion(Sql::Connection &db);

// Fills the orders of freshly loaded records, given each slot's FilterCache::RecordHash (empty
// when nothing kept beside the table could be checked with them).
using IndexAdopter = std::function<void(RecordStore::Builder &built, const std::vector<quint64> &hashes)>;

struct Loaded {
    std::shared_ptr<RecordStore> store;
    qint64 dataVersion = 0; // DataVersion() as the records were read
};

// Every record the file at `path` holds now, read in one transaction, with its kept search data
// (beside `base`, the path without ".db") and its orders. Throws the engine's errors.
// Runs on the thread that owns `db`, which adoptIndexes runs on too. The second threads touch
// only what they are handed, and are done before Load returns: the engine's reader steps the rows
// query while this thread stores the rows before it, and FilterCache::Load fills the store's search
// lists while adoptIndexes fills its orders through the builder.
Loaded Load(Sql::Connection &db, const TableSchema &schema, const QString &path, const QString &base,
            const IndexAdopter &adoptIndexes);

} // namespace TableLoader
