/*
 * Wraps the SQLite C interface in owning objects: a Connection closes its handle, a Statement
 * finalizes its query, and a Transaction rolls back unless commit() succeeded. Failures to open,
 * execute, prepare, step or bind are thrown as Error, with the code and message the connection
 * holds at that moment. Statements, transactions and timeout guards refer to their Connection, so
 * it must outlive them and stay where it is.
 */
#include "store/Sqlite.h"

#include "store/NarrowText.h"

#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <utility>

namespace Sql {

Failure Classify(int code)
{
    // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, or 2 *
    // 256 + 5, and is classed by the 5, SQLITE_BUSY.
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

QString QuotedName(const QString &name)
{
    QString q = name;
    // A quote inside the name is doubled so that it does not end the identifier: a"b becomes
    // "a""b".
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

namespace {

int OpenFlags(Connection::Mode mode)
{
    switch (mode) {
    case Connection::Mode::ReadOnly:
        return SQLITE_OPEN_READONLY;
    case Connection::Mode::ReadWrite:
        return SQLITE_OPEN_READWRITE;
    case Connection::Mode::Create:
        break;
    }
    return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
}

QByteArray FileUri(const QString &path, const QByteArray &options)
{
    // Encoding turns a ? or # in the file name into %3F or %23; left bare, it would end the path
    // and begin the options or a fragment.
    QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    if (!options.isEmpty())
        uri += '?' + options;
    return uri;
}

} // namespace

Connection::Connection(const QString &path, Mode mode, const QByteArray &options)
    : Connection(FileUri(path, options), OpenFlags(mode))
{
}

Connection Connection::InMemory()
{
    return Connection(QByteArrayLiteral("file::memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

Connection::Connection(const QByteArray &uri, int flags)
{
    // Each connection is used by one thread at a time: the engine's own mutexes are not needed.
    const int rc =
        sqlite3_open_v2(uri.constData(), &db_, flags | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // The engine usually hands out a handle even when opening fails, and the message lives in
        // it, so the error is built before the close. The close is needed here because no
        // destructor runs after a constructor throws.
        const Error e(db_ ? sqlite3_extended_errcode(db_) : rc, errorMessage());
        sqlite3_close_v2(db_);
        throw e;
    }
    sqlite3_extended_result_codes(db_, 1);
}

Connection::~Connection()
{
    // Statements and transactions end before their connection, so nothing is left to close it.
    sqlite3_close_v2(db_);
}

// The source is left with a null handle, which the engine's close accepts and ignores, so only one
// object closes the connection.
Connection::Connection(Connection &&other) noexcept
    : db_(std::exchange(other.db_, nullptr)), busyTimeout_(other.busyTimeout_)
{
}

Connection &Connection::operator=(Connection &&other) noexcept
{
    if (this != &other) {
        sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
        busyTimeout_ = other.busyTimeout_;
    }
    return *this;
}

void Connection::exec(const char *sql)
{
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        raise();
}

void Connection::exec(const QString &sql)
{
    exec(sql.toUtf8().constData());
}

bool Connection::execBestEffort(const char *sql) noexcept
{
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void Connection::setBusyTimeout(int milliseconds) noexcept
{
    sqlite3_busy_timeout(db_, milliseconds);
    // The engine takes zero or less as no waiting, so -1 is kept as 0. BusyTimeout reads this
    // value to restore it later.
    busyTimeout_ = std::max(milliseconds, 0);
}

qint64 Connection::changes() const
{
    return sqlite3_changes64(db_);
}

qint64 Connection::lastInsertRowid() const
{
    return sqlite3_last_insert_rowid(db_);
}

int Connection::errorCode() const
{
    return db_ ? sqlite3_extended_errcode(db_) : SQLITE_NOMEM;
}

QString Connection::errorMessage() const
{
    return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
}

void Connection::raise() const
{
    throw Error(errorCode(), errorMessage());
}

// The old timeout is read before the body sets the new one, so guards nest: from 5000, an outer 0
// and an inner 100 unwind to 0, then 5000.
BusyTimeout::BusyTimeout(Connection &db, int milliseconds) : db_(db), previous_(db.busyTimeout())
{
    db_.setBusyTimeout(milliseconds);
}

BusyTimeout::~BusyTimeout()
{
    db_.setBusyTimeout(previous_);
}

Statement::Statement(Connection &db, const QString &sql) : db_(db)
{
    const QByteArray text = sql.toUtf8();
    // Only the first statement in the text is compiled. On failure the engine leaves stmt_ null,
    // so nothing is left to finalize when this throws.
    if (sqlite3_prepare_v2(db.db_, text.constData(), int(text.size()), &stmt_, nullptr) != SQLITE_OK)
        db.raise();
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
    db_.raise();
}

// Bindings survive a reset, so only the values that change need binding before the next run.
void Statement::reset()
{
    // Its result repeats the last step's failure, which that step already threw.
    sqlite3_reset(stmt_);
}

namespace {

void Bound(const Connection &db, int rc)
{
    if (rc != SQLITE_OK)
        db.raise();
}

} // namespace

// Parameters are numbered from 1 in all the bind calls, while the column calls count from 0.
void Statement::bindNull(int index)
{
    Bound(db_, sqlite3_bind_null(stmt_, index));
}

void Statement::bindInt(int index, qint64 value)
{
    Bound(db_, sqlite3_bind_int64(stmt_, index, value));
}

void Statement::bindDouble(int index, double value)
{
    Bound(db_, sqlite3_bind_double(stmt_, index, value));
}

// The engine copies the bytes during the call (SQLITE_TRANSIENT), so the caller may drop them at
// once. An empty array is stored as an empty blob; NULL takes bindNull().
void Statement::bindBlob(int index, QByteArrayView bytes)
{
    // The engine takes a blob without a pointer for NULL.
    Bound(db_, bytes.isEmpty() ? sqlite3_bind_zeroblob(stmt_, index, 0)
                               : sqlite3_bind_blob64(stmt_, index, bytes.data(), sqlite3_uint64(bytes.size()),
                                                     SQLITE_TRANSIENT));
}

void Statement::bindText(int index, QStringView text)
{
    // A text without a pointer would be NULL to the engine.
    static const char16_t none = 0;
    const void *chars = text.isNull() ? &none : text.utf16();
    // The engine wants the size in bytes: three UTF-16 units are passed as 6.
    Bound(db_,
          sqlite3_bind_text16(stmt_, index, chars, int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT));
}

int Statement::columnCount() const
{
    return sqlite3_column_count(stmt_);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(stmt_, column);
}

QString Statement::text(int column) const
{
    return NarrowText::Utf8Text(reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column)),
                                sqlite3_column_bytes(stmt_, column));
}

QByteArray Statement::blob(int column) const
{
    // NULL and an empty blob both come without a pointer and give the same null array; isNull()
    // tells them apart.
    const void *bytes = sqlite3_column_blob(stmt_, column);
    return QByteArray(static_cast<const char *>(bytes), sqlite3_column_bytes(stmt_, column));
}

// The view reads the engine's own memory: it ends with the next step or reset, or when the same
// column is asked for in another encoding.
QStringView Statement::text16(int column) const
{
    const auto *chars = static_cast<const char16_t *>(sqlite3_column_text16(stmt_, column));
    return chars ? QStringView(chars, sqlite3_column_bytes16(stmt_, column) / qsizetype(sizeof(char16_t)))
                 : QStringView();
}

QByteArrayView Statement::utf8(int column) const
{
    // Asking for the text first may convert the value to UTF-8, so the size read after it is that
    // of the converted bytes.
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
    return bytes ? QByteArrayView(bytes, sqlite3_column_bytes(stmt_, column)) : QByteArrayView();
}

Transaction::Transaction(Connection &db, Kind kind) : db_(db)
{
    // A plain BEGIN takes no lock until the first statement that needs one. BEGIN IMMEDIATE claims
    // the write lock now, so a busy file fails here and not halfway through the changes.
    db.exec(kind == Read ? "BEGIN" : (kind == Write ? "BEGIN IMMEDIATE" : "BEGIN EXCLUSIVE"));
}

Transaction::~Transaction()
{
    // A failed rollback leaves the transaction to the engine, which rolls it back when the
    // connection closes: nothing of it was committed either way.
    if (open_)
        db_.execBestEffort("ROLLBACK");
}

void Transaction::commit()
{
    db_.exec("COMMIT");
    // Reached only when COMMIT succeeded. If it throws, for instance on a busy file, the
    // transaction still counts as open, and the destructor rolls it back unless a later commit()
    // succeeds.
    open_ = false;
}

} // namespace Sql
