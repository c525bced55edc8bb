#pragma once

#include "common/Errors.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QVariantList>

#include <gtest/gtest.h>

#include <functional>

// The message of the EDatabaseError that f raises, or "<no error>".
inline QString ErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EDatabaseError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// Makes a folder readable by everyone and writable by its owner only when on; a folder's
// permission bits are what the program goes by, for the superuser too.
inline void SetWritable(const QString &dir, bool on)
{
    QFile::Permissions p = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                           QFile::ReadOther | QFile::ExeOther;
    if (on)
        p |= QFile::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(dir, p));
}

// Makes a word table with every index at `path`, holding `rows` ({QVariant(), word, clue} each), and
// leaves `table` open on it.
inline void MakeWordTable(TTableDBF &table, const QString &path, const QList<QVariantList> &rows)
{
    table.setTableName(path);
    table.fieldDefs() = WordTable::Fields();
    table.indexDefs() = {WordTable::Indexes().first()};
    table.createTable();
    AddSecondaryIndexes(table);
    table.open();
    table.appendRecords(rows);
    table.flushBuffers();
}
