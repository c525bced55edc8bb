#pragma once

#include "common/Errors.h"
#include "store/Sqlite.h"

#include <exception>

// A failure of a table file, with what it means decided once: every busy, damaged or read-only
// table is told in the same words, whichever step met it.
class ETableError : public EDatabaseError {
public:
    ETableError(Sql::Failure failure, const QString &message) : EDatabaseError(message), failure_(failure) {}
    Sql::Failure failure() const { return failure_; }

private:
    Sql::Failure failure_;
};

namespace TableError {

// "Table is busy: <path>"
ETableError Busy(const QString &path);
// "Table file is damaged or not a table: <path> (<why>)"
ETableError Damaged(const QString &path, const QString &why);
// "Table cannot be written: <path> (<why>)"
ETableError ReadOnly(const QString &path, const QString &why);
// "<step>: <path> (<why>)", for a failure that is none of the above.
ETableError Failed(const QString &step, const QString &path, const QString &why);
// The engine's failure in `step` ("Cannot read table", ...): a busy or damaged file in the words
// above, anything else as Failed with the engine's message.
ETableError FromEngine(const Sql::Error &e, const QString &step, const QString &path);

// What a caught error says of its table: Other for an error that is not a table file's.
Sql::Failure FailureOf(const std::exception &e);
inline bool IsBusy(const std::exception &e)
{
    return FailureOf(e) == Sql::Failure::Busy;
}

} // namespace TableError
