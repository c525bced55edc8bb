#include "store/TableReplacement.h"

#include "store/TableError.h"
#include "store/TableSchema.h"

#include "common/DataFolder.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>
#include <vector>

namespace TableReplacement {

namespace {

void CheckFields(const QString &path, const QList<TFieldDef> &fields)
{
    if (fields.isEmpty())
        throw EDatabaseError(QStringLiteral("Table needs at least one field: %1").arg(path));
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString &name = fields.at(i).name;
        if (name.isEmpty())
            throw EDatabaseError(QStringLiteral("A field has no name: %1").arg(path));
        for (qsizetype j = 0; j < i; ++j) {
            if (fields.at(j).name.compare(name, Qt::CaseInsensitive) == 0)
                throw EDatabaseError(QStringLiteral("Duplicate field name '%1': %2").arg(name, path));
        }
        if (fields.at(i).type == TFieldType::ftString && fields.at(i).size <= 0)
            throw EDatabaseError(QStringLiteral("Field '%1' needs a size: %2").arg(name, path));
    }
}

void CheckIndexes(const QList<TFieldDef> &fields, const QList<TIndexDef> &indexes)
{
    for (const TIndexDef &def : indexes) {
        const QStringList names = def.fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (names.isEmpty())
            throw EDatabaseError(QStringLiteral("Index '%1' has no fields").arg(def.name));
        for (const QString &name : names) {
            if (std::none_of(fields.begin(), fields.end(), [&](const TFieldDef &f) {
                    return f.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0;
                }))
                throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name.trimmed()));
        }
    }
}

// A connection holding the engine's exclusive lock on the file, in WAL mode. A file that is not
// a database at all is replaced whole: nothing in it can be read.
Sql::Connection TakeForReplacing(const QString &path, const QString &base)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!QFileInfo::exists(path) && QFileInfo::exists(base + QStringLiteral(".db-wal")))
            throw EDatabaseError(QStringLiteral("Cannot create table: %1 (a log of it is left)").arg(path));
        try {
            Sql::Connection db(path, Sql::Connection::Mode::Create);
            db.setBusyTimeout(1000);
            db.exec("PRAGMA locking_mode=EXCLUSIVE");
            {
                Sql::Transaction take(db, Sql::Transaction::Exclusive);
                take.commit();
            }
            db.exec("PRAGMA journal_mode=WAL");
            db.exec("PRAGMA synchronous=FULL");
            return db;
        } catch (const Sql::Error &e) {
            if (e.failure() != Sql::Failure::Damaged || attempt > 0)
                throw TableError::FromEngine(e, QStringLiteral("Cannot create table"), path);
        }
        for (const char *suffix : {".db-wal", ".db-shm", ".db-journal"})
            QFile::remove(base + QLatin1String(suffix));
        if (!QFile::remove(path))
            throw EDatabaseError(QStringLiteral("Cannot replace table: %1").arg(path));
    }
    throw EDatabaseError(QStringLiteral("Cannot create table: %1").arg(path));
}

// Drops every table and view of the old file and makes the new tables, in one transaction.
void ReplaceTables(Sql::Connection &db, const QList<TFieldDef> &fields)
{
    Sql::Transaction replace(db, Sql::Transaction::Exclusive);
    qint64 generation = 0;
    std::vector<std::pair<QString, QString>> old;
    {
        Sql::Statement q(db, QStringLiteral("SELECT type, name FROM sqlite_master WHERE name NOT LIKE "
                                            "'sqlite_%' AND type IN ('table', 'view')"));
        while (q.step())
            old.emplace_back(q.text(0), q.text(1));
    }
    for (const auto &[type, name] : old) {
        if (name == QLatin1String("kw_meta")) {
            // Numbers go on rising, so no one's cached orders can match the new records.
            Sql::Statement q(db, QStringLiteral("SELECT value FROM kw_meta WHERE key = 'generation'"));
            if (q.step())
                generation = q.integer(0) + 1;
        }
        db.exec(QStringLiteral("DROP %1 %2").arg(type.toUpper(), Sql::QuotedName(name)));
    }
    TableSchema::Create(db, fields, generation);
    replace.commit();
}

} // namespace

void CheckDefinitions(const QString &path, const QList<TFieldDef> &fields, const QList<TIndexDef> &indexes)
{
    CheckFields(path, fields);
    // Checked before the old table goes, so that a refusal leaves it as it was.
    CheckIndexes(fields, indexes);
}

Sql::Connection Replace(const QString &path, const QString &base, const QList<TFieldDef> &fields)
{
    // Permission bits that forbid writing are kept by the superuser too.
    if (!FolderIsWritable(QFileInfo(path).absolutePath()))
        throw EDatabaseError(
            QStringLiteral("Cannot create table: %1 (its folder cannot be written)").arg(path));
    Sql::Connection db = TakeForReplacing(path, base);
    try {
        ReplaceTables(db, fields);
    } catch (const Sql::Error &e) {
        throw TableError::FromEngine(e, QStringLiteral("Cannot create table"), path);
    }
    // Gives back the room of the old records; the table is complete without it.
    db.execBestEffort("VACUUM");
    // Still under the lock: the old orders go before anyone can read them with the new records.
    for (const char *suffix : {".px", ".xg0"}) {
        const QString file = base + QLatin1String(suffix);
        if (QFileInfo::exists(file) && !QFile::remove(file))
            throw EDatabaseError(
                QStringLiteral("The table was emptied, but its old index file %1 cannot be removed")
                    .arg(file));
    }
    return db;
}

} // namespace TableReplacement
