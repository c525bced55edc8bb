#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

class RecordStore;

// What the filter passes keep per record and take long to compute (the clue signatures of a text
// field, the lengths and first characters of a word field), saved beside the orders so that the
// first question after opening finds them ready.
//
// Every record's values are kept with its key and a check over its texts and those values: a
// record changed, added or deleted since the file was written, or whose values are not the ones
// written from its texts, gets its values computed afresh, and a file whose layout, version or own
// checksum does not match is ignored whole. A stale, damaged or foreign file costs time, never a
// result. The checks are no seal: anyone who may write the table's folder can compute them, as he
// can change the table itself. A file that was not used whole is replaced by the next save.
//
// Lists read in place stay trusted only while their file stays as it was read (see KeptFile):
// Refresh lets go of them once another program has changed it.
namespace FilterCache {

// The file of a table, from its path without ".db".
QString FileName(const QString &base);

// A hash of a record's key and texts.
quint64 RecordHash(const RecordStore &store, quint32 slot);

// Fills the store's search lists from the file, for a store just loaded (slots in key order,
// none dead); the values of records the file does not hold as they are now are computed. The
// records' hashes are taken from `hashes` (by slot) when given. Returns the number of lists
// filled.
int Load(const QString &base, const RecordStore &store, const std::vector<quint64> &hashes = {});

// Lets go of the lists the store reads in place when their file changed or was cut short since
// it was read; they are made again from the texts when next asked for, and the next save writes
// the file afresh. Returns whether it let go of any. Costs a look at the file's state.
bool Refresh(const RecordStore &store);
// How many times Refresh let go of lists in this process: what was made from a list and names it
// by its place in memory is not to be taken for a list made since.
quint64 Refreshes();

// Writes the kept lists of the store, unless the file holds exactly these bytes already, with the
// permission bits of the table (base + ".db"); a link in the file's place is replaced, never
// written through. Throws EDatabaseError when the file cannot be written.
void Save(const QString &base, const RecordStore &store);

// Save, after which the store counts as held by the file: a later Save writes nothing until the
// store changes.
void SaveHeld(const QString &base, const RecordStore &store);

} // namespace FilterCache
