#pragma once

#include "store/Sqlite.h"
#include "store/TableDefs.h"
#include "store/TablePassword.h"

#include <QList>
#include <QString>

// How a word table lies in its file: kw_meta (format, generation, key column, password),
// kw_fields (the fields in order) and records, one column per field.
struct TableSchema {
    QString keyColumn;
    QList<TFieldDef> fields;
    TablePassword password;
    bool wal = false; // the file is in WAL mode already

    int keyField() const; // -1 when the key column is not one of the fields

    // Throws the damaged-table error for a file that is not a word table of ours, before anything
    // is written to it.
    static TableSchema Read(Sql::Connection &db, const QString &path);
    // The tables of an empty word table, in the caller's transaction. Its generation goes on from
    // `generation`, so that no one's cached orders can match the new records.
    static void Create(Sql::Connection &db, const QList<TFieldDef> &fields, qint64 generation);
    // Moves on at every change; throws the damaged-table error when the file has none.
    static qint64 Generation(Sql::Connection &db, const QString &path);
};
