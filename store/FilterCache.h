#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

struct RecordStore;

// What the filter passes keep per record and take long to compute (the clue signatures of a text
// field, the lengths and first characters of a word field), saved beside the orders so that the
// first question after opening finds them ready.
//
// Every value is kept with its record's key and a hash of the record's texts: a record changed,
// added or deleted since the file was written gets its values computed afresh, and a file whose
// layout or own checksum does not match is ignored whole. A stale or damaged file costs time,
// never a result.
namespace FilterCache {

// The file of a table, from its path without ".db".
QString FileName(const QString &base);

// A hash of a record's key and texts.
quint64 RecordHash(const RecordStore &store, quint32 slot);

// Fills the store's kept lists from the file, for a store just loaded (slots in key order,
// none dead); the values of records the file does not hold as they are now are computed. The
// records' hashes are taken from `hashes` (by slot) when given. Returns the number of lists
// filled.
int Load(const QString &base, RecordStore &store, const std::vector<quint64> &hashes = {});

// Writes the kept lists of the store, unless the file holds exactly these already. Throws
// EDatabaseError when the file cannot be written.
void Save(const QString &base, const RecordStore &store);

} // namespace FilterCache
