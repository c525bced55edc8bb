#pragma once

#include "common/Errors.h"

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// Small helpers over the SQLite C API: every failure becomes an exception with the engine's
// message, and every statement and transaction ends when its owner goes out of scope.
namespace Sql {

// What a failure means to the user of a table.
enum class Failure { Busy, Damaged, ReadOnly, Other };
Failure Classify(int code);

class Error : public EDatabaseError {
public:
    Error(int code, const QString &message) : EDatabaseError(message), code_(code) {}
    int code() const { return code_; }
    Failure failure() const { return Classify(code_); }

private:
    int code_;
};

QString EngineMessage(sqlite3 *db);
// Throws the connection's last error.
[[noreturn]] void Raise(sqlite3 *db);
void Exec(sqlite3 *db, const char *sql);
void Exec(sqlite3 *db, const QString &sql);

class Statement {
public:
    Statement(sqlite3 *db, const QString &sql); // throws when the engine refuses the text
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // true while there is a row; throws the engine's error.
    bool step();
    void reset();
    sqlite3_stmt *get() const { return stmt_; }
    void bindText(int index, const QString &text);
    void bindInt(int index, qint64 value);
    QString text(int column) const; // a copy: the engine's buffer lasts only to the next step
    qint64 integer(int column) const;

private:
    sqlite3 *db_;
    sqlite3_stmt *stmt_ = nullptr;
};

// Rolls back unless committed.
class Transaction {
public:
    enum Kind { Read, Write, Exclusive };
    Transaction(sqlite3 *db, Kind kind);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    sqlite3 *db_;
    bool open_ = true;
};

} // namespace Sql
