#pragma once

#include "store/Sqlite.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The password of a protected table: a salted hash kept in the file. An access check only: the
// records themselves stay readable to anyone with the file.
class TablePassword {
public:
    // The one the file holds; none when the table is not protected.
    static TablePassword Read(Sql::Connection &db);
    // A fresh salt and the hash of `password`; throws when no salt can be made for the table at `path`.
    static TablePassword Make(const QString &password, const QString &path);

    bool isSet() const { return !hash_.isEmpty(); }
    bool acceptsAny(const QStringList &passwords) const;
    // Into the file, within the caller's write transaction.
    void store(Sql::Connection &db) const;

private:
    QByteArray salt_;
    QByteArray hash_;
    int iterations_ = 0;
};
