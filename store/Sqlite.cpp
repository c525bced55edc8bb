#include "store/Sqlite.h"

#include <sqlite3.h>

namespace Sql {

Failure Classify(int code)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Failure::Busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Failure::Damaged;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return Failure::ReadOnly;
    default:
        return Failure::Other;
    }
}

QString EngineMessage(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

void Raise(sqlite3 *db)
{
    throw Error(db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM, EngineMessage(db));
}

void Exec(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        Raise(db);
}

void Exec(sqlite3 *db, const QString &sql)
{
    Exec(db, sql.toUtf8().constData());
}

Statement::Statement(sqlite3 *db, const QString &sql) : db_(db)
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt_, nullptr) != SQLITE_OK)
        Raise(db);
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    Raise(db_);
}

void Statement::reset()
{
    sqlite3_reset(stmt_);
}

void Statement::bindText(int index, const QString &text)
{
    sqlite3_bind_text16(stmt_, index, text.constData(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
}

void Statement::bindInt(int index, qint64 value)
{
    sqlite3_bind_int64(stmt_, index, value);
}

QString Statement::text(int column) const
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column)),
                             sqlite3_column_bytes(stmt_, column));
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

Transaction::Transaction(sqlite3 *db, Kind kind) : db_(db)
{
    Exec(db, kind == Read ? "BEGIN" : (kind == Write ? "BEGIN IMMEDIATE" : "BEGIN EXCLUSIVE"));
}

Transaction::~Transaction()
{
    if (open_)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    Exec(db_, "COMMIT");
    open_ = false;
}

} // namespace Sql
