#pragma once

#include "store/RecordStore.h"

#include <QList>
#include <QString>

#include <vector>

// The index files beside a table (<name>.px, <name>.xg0): the definitions of its indexes and,
// as a cache, their orders as of one generation of the records.
namespace IndexFile {

struct Content {
    QList<TIndexDef> defs;
    bool ordersValid = false;
    // The file was written from records with exactly the texts given to Read, and its orders
    // are whole: they need no check against the records.
    bool ordersTrusted = false;
    std::vector<std::vector<quint32>> orders; // by definition; empty where none was stored
};

// Reads the definitions; the orders only when they belong to exactly these records at this
// generation. false when there is no readable index file. recordHashes, when given, holds
// FilterCache::RecordHash of every slot of st in key order; orders written from records with the
// same texts come back trusted.
bool Read(const QString &name, qint64 generation, const RecordStore &st, Content &out,
          const std::vector<quint64> *recordHashes = nullptr);

// One digest of the records' hashes, in key order.
quint64 RecordsDigest(const std::vector<quint64> &recordHashes);

// Writes the indexes of `list` with their orders, stamped with `generation` (-1: stale, to be
// sorted when loaded), keeping the definitions of indexes the file names and the list lacks. The
// file takes the permission bits of the table beside it (the name with ".db" for its extension);
// a link in its place is replaced, never written through. Throws EDatabaseError when the file
// cannot be written.
void Write(const QString &name, std::vector<const IndexOrder *> list, const RecordStore &st,
           qint64 generation);

// Whether an index's order is that of the records, strictly.
bool InOrder(const RecordStore &st, const IndexOrder &ix);

} // namespace IndexFile
