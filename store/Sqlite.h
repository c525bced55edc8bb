#pragma once

#include "common/Errors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

struct sqlite3;
struct sqlite3_stmt;

// Small helpers over the SQLite C API: every failure becomes an exception with the engine's
// message, and every connection, statement and transaction ends when its owner goes out of scope.
namespace Sql {

// What a failure means to the user of a table.
enum class Failure { Busy, Damaged, ReadOnly, Other };
Failure Classify(int code);

// A table or column name as SQL text, whatever characters it holds.
QString QuotedName(const QString &name);

class Error : public EDatabaseError {
public:
    Error(int code, const QString &message) : EDatabaseError(message), code_(code) {}
    int code() const { return code_; }
    Failure failure() const { return Classify(code_); }

private:
    int code_;
};

// One open database: closed when its owner goes.
class Connection {
public:
    enum class Mode { ReadOnly, ReadWrite, Create };
    // `options` is the query part of the file's URI ("mode=ro&immutable=1"), if any. Throws the
    // engine's error.
    Connection(const QString &path, Mode mode, const QByteArray &options = {});
    // A private database in memory.
    static Connection InMemory();
    ~Connection();
    Connection(Connection &&other) noexcept;
    Connection &operator=(Connection &&other) noexcept;
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Runs one or more statements; throws the engine's error.
    void exec(const char *sql);
    void exec(const QString &sql);
    // For cleanup paths, where a failure leaves nothing the caller could act on: false on failure.
    bool execBestEffort(const char *sql) noexcept;

    // How long a statement waits for another connection's lock, in milliseconds; 0: not at all.
    int busyTimeout() const { return busyTimeout_; }
    void setBusyTimeout(int milliseconds) noexcept;

    qint64 changes() const;
    qint64 lastInsertRowid() const;
    // The engine's extended code and message of the last failure.
    int errorCode() const;
    QString errorMessage() const;
    [[noreturn]] void raise() const;

private:
    friend class Statement;
    Connection(const QByteArray &uri, int flags);

    sqlite3 *db_ = nullptr;
    int busyTimeout_ = 0;
};

// Sets a connection's busy timeout for a scope; the one before comes back when it ends.
class BusyTimeout {
public:
    BusyTimeout(Connection &db, int milliseconds);
    ~BusyTimeout();
    BusyTimeout(const BusyTimeout &) = delete;
    BusyTimeout &operator=(const BusyTimeout &) = delete;

private:
    Connection &db_;
    const int previous_;
};

class Statement {
public:
    Statement(Connection &db, const QString &sql); // throws when the engine refuses the text
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // true while there is a row; throws the engine's error.
    bool step();
    // Ready to step again from the start; the bindings stay.
    void reset();

    // Parameters count from 1; each throws the engine's error (an index out of range).
    void bindNull(int index);
    void bindInt(int index, qint64 value);
    void bindDouble(int index, double value);
    void bindBlob(int index, QByteArrayView bytes); // empty: a blob of no bytes, not NULL
    void bindText(int index, QStringView text);

    // Columns count from 0.
    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QString text(int column) const; // a copy: the engine's buffer lasts only to the next step
    QByteArray blob(int column) const;
    // The engine's own buffers, valid until the next step or reset: null for NULL.
    QStringView text16(int column) const;
    QByteArrayView utf8(int column) const;

private:
    Connection &db_;
    sqlite3_stmt *stmt_ = nullptr;
};

// Rolls back unless committed.
class Transaction {
public:
    enum Kind { Read, Write, Exclusive };
    Transaction(Connection &db, Kind kind);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Connection &db_;
    bool open_ = true;
};

} // namespace Sql
