#pragma once

#include "store/RecordStore.h"
#include "store/Sqlite.h"
#include "store/TableDefs.h"
#include "store/TableIndexes.h"
#include "store/TableSchema.h"
#include "store/TableWriter.h"
#include "store/ThreadOwner.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

// A table file open in this process: the one SQLite connection and the one record store that
// every table object open on the file shares. Obtained through acquire(); released when the
// last table object lets go of it.
//
// It belongs to the thread that acquired it first, with its connection and its record store:
// every table object open on the file is used on that thread, and the changing methods assert
// so in a debug build. The second threads of a load (TableLoader), of keeping the search data
// (TableIndexes::keepSearchData), of a big sort (RecordStore::sort) and of laying out a filter
// pass's lanes (PassLanes) touch only the parts they are handed, and the owning thread waits for
// them before it goes on.
class TableFile {
public:
    // Throws "Table does not exist", "Table is busy", a damaged file, a protected file none of
    // `passwords` opens. A file
    // this process already has is shared, re-read when another process changed it; exclusive
    // mode shuts out other processes only.
    static std::shared_ptr<TableFile> acquire(const QString &dbPath, bool exclusive,
                                              const QStringList &passwords);
    // Whether any table object of this process has the file.
    static bool inUse(const QString &dbPath);
    // Replaces the table and its index files by an empty one.
    static void create(const QString &dbPath, const QList<TFieldDef> &fields,
                       const QList<TIndexDef> &indexes);
    static QString canonical(const QString &dbPath);

    ~TableFile();
    TableFile(const TableFile &) = delete;
    TableFile &operator=(const TableFile &) = delete;

    const QString &path() const { return path_; }
    bool exclusive() const { return exclusive_; }
    // Why the table cannot be written; empty when it can.
    const QString &readOnlyReason() const { return readOnlyReason_; }
    // The records as they are now, to read; they change only through the calls below.
    std::shared_ptr<const RecordStore> store() const { return store_; }
    // Picks up another process's committed changes; true when the records were reloaded.
    bool syncWithDisk();

    // Each is committed at once; the values are complete records, by field position.
    quint32 append(const QStringList &values);
    quint32 appendMany(QList<QStringList> rows); // the last one's slot
    // The rows choose keeps, in one commit; returns how many went in, the last one's slot in lastSlot.
    qsizetype appendChosen(QList<QStringList> rows, const TAppendChoice &choose, quint32 &lastSlot);
    // Refused when the stored record no longer holds `expected` (unless that is empty).
    quint32 update(qint64 id, const QStringList &values, const QStringList &expected = {});
    void remove(qint64 id);
    void flush();
    // Makes every kept list that clue questions on clueField and word questions (patterns,
    // anagrams) on wordField read, and writes them and the orders beside the table now, so that
    // the next open finds them ready; -1 leaves a kind out. Does nothing for a table that cannot
    // be written. Throws EDatabaseError when a file cannot be written.
    void keepSearchData(int clueField, int wordField);
    void addIndex(const TIndexDef &def);
    void pack();
    void protect(const QString &password);
    bool isProtected() const;
    bool acceptsAny(const QStringList &passwords);
    // Cuts and normalises a value the way the field stores it.
    QString storedValue(int field, const QString &value) const;

private:
    TableFile(const QString &path, bool exclusive);
    TableFile(const QString &path, Sql::Connection db); // db holds the lock
    void takeExclusive();
    void requireWritable() const;
    void readSchema();
    std::shared_ptr<RecordStore> loadRecords();
    void saveIndexFiles(bool mustStore);
    qint64 dataVersion();
    TableWriter::Parts parts(); // for one change

    QString path_;
    QString base_; // path without ".db"
    bool exclusive_ = false;
    std::optional<Sql::Connection> db_;
    QString readOnlyReason_;
    TableSchema schema_;
    std::shared_ptr<RecordStore> store_;
    qint64 dataVersion_ = 0;
    TableIndexes indexes_;
    const ThreadOwner owner_;
};
