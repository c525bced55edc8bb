#pragma once

#include "store/RecordStore.h"
#include "store/Sqlite.h"
#include "store/TableDefs.h"

#include <QString>

#include <vector>

// The orders of one table file's records, the index files that keep them beside the table (.px
// for the primary, .xg0 for the others) and the kept search data. The files are a cache: each is
// checked against the records before it is trusted, and is rebuilt when it is stale.
class TableIndexes {
public:
    // `path` is the table's canonical path, `base` the same without ".db".
    TableIndexes(const QString &path, const QString &base);

    // The records changed: the index files are behind until the next save.
    void markChanged() { dirty_ = true; }

    // Fills the orders of freshly loaded records, given each slot's FilterCache::RecordHash: on a
    // reload (`previous` holds the records before) the definitions stay as they were and are
    // sorted afresh; on a first load they come from the index files.
    void adopt(RecordStore::Builder &built, const RecordStore *previous, const std::vector<quint64> &hashes);
    // Adds the order `def`, or puts it in place of the one of that name, and stores it. Where the
    // index files cannot be written (`writable` false) it is kept in memory for as long as the
    // process runs, so that a table object opened again finds it.
    void add(Sql::Connection &db, RecordStore &st, const TIndexDef &def, bool writable);
    // Writes the index files of a table that can be written: when they are behind, or whenever
    // `mustStore`. Throws EDatabaseError when the generation cannot be read or a file written.
    void save(Sql::Connection &db, const RecordStore &st, bool mustStore);
    // Makes every search list that clue questions on clueField and word questions on wordField read
    // (-1 leaves a kind out), and writes them and the orders; for a table that can be written. Two
    // of the clue lists are made on a second thread, which touches nothing else.
    void keepSearchData(Sql::Connection &db, const RecordStore &st, int clueField, int wordField);

    // Forgets the orders kept in memory for the table at `path`: it was replaced.
    static void Forget(const QString &path);

private:
    void loadFiles(RecordStore::Builder &built, const std::vector<quint64> &hashes);
    void addKeptInMemory(RecordStore::Builder &built);

    const QString path_;
    const QString base_;
    bool dirty_ = false;
};
