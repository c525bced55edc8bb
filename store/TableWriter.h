#pragma once

#include "store/RecordStore.h"
#include "store/Sqlite.h"
#include "store/TableDefs.h"
#include "store/TableSchema.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class TableIndexes;

// The changes to one table file's records: each goes to the file in a write transaction of its
// own, committed at once, and then to the record store. A writer borrows the table file's parts
// for one call, on the thread that owns them.
class TableWriter {
public:
    // What a change works on. readOnlyReason is empty when the table can be written.
    struct Parts {
        Sql::Connection &db;
        TableSchema &schema;
        RecordStore &store;
        TableIndexes &indexes; // behind after every commit
        const QString &path;
        const QString &readOnlyReason;
    };

    // One change to the records: a write transaction that waits for another writer's lock, rolled
    // back unless commit() is reached, which moves the table's generation on. Its engine errors
    // are the caller's to report.
    class Change {
    public:
        explicit Change(const Parts &parts);
        void commit();

    private:
        static Sql::Connection &ready(const Parts &parts);
        const Parts parts_;
        Sql::Transaction write_;
    };

    explicit TableWriter(const Parts &parts) : parts_(parts) {}

    // A value cut and normalised the way a field of `def` stores it (a text cut to its size loses
    // the blanks the cut left at its end); throws for a value a number field cannot hold.
    static QString StoredValue(const TFieldDef &def, const QString &value);
    // Throws the read-only error when the table cannot be written.
    static void RequireWritable(const Parts &parts);

    // The rows choose keeps (all without it), in one commit; returns how many went in, the last
    // one's slot in lastSlot.
    qsizetype appendChosen(QList<QStringList> rows, const TAppendChoice &choose, quint32 &lastSlot);
    // Refused when the stored record no longer holds `expected` (unless that is empty).
    quint32 update(qint64 id, const QStringList &values, const QStringList &expected);
    void remove(qint64 id);
    // Keeps the write-ahead log short; every commit is on the disk already.
    void flush();

private:
    QStringList storedRecord(QStringList values) const;
    void keepChosen(QList<QStringList> &stored, const TAppendChoice &choose);
    qint64 lastKey();
    std::vector<qint64> number(QList<QStringList> &stored);
    quint32 insertAndStore(const QList<QStringList> &stored, const std::vector<qint64> &ids, Change &change);
    void insertRows(const QList<QStringList> &stored, const std::vector<qint64> &ids);
    void visitStored(const TRecordVisitor &visit);
    void writeUpdate(qint64 id, const QStringList &stored, const QStringList &expected);
    bool sameAs(qint64 id, const QStringList &expected);

    const Parts parts_;
};
