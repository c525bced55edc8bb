/*
 * Builds the errors of table files, each pairing a failure kind with its message, and returns them
 * for the caller to throw. FromEngine routes engine errors through the other builders, and
 * FailureOf recovers the kind from a caught exception.
 */
#include "store/TableError.h"

namespace TableError {

ETableError Busy(const QString &path)
{
    return ETableError(Sql::Failure::Busy, QStringLiteral("Table is busy: %1").arg(path));
}

ETableError Damaged(const QString &path, const QString &why)
{
    return ETableError(Sql::Failure::Damaged,
                       QStringLiteral("Table file is damaged or not a table: %1 (%2)").arg(path, why));
}

ETableError ReadOnly(const QString &path, const QString &why)
{
    return ETableError(Sql::Failure::ReadOnly,
                       QStringLiteral("Table cannot be written: %1 (%2)").arg(path, why));
}

namespace {

ETableError Failed(Sql::Failure failure, const QString &step, const QString &path, const QString &why)
{
    // One arg call fills all three places in a single pass, so a "%2" inside a path stays as it
    // is.
    return ETableError(failure, QStringLiteral("%1: %2 (%3)").arg(step, path, why));
}

} // namespace

ETableError Failed(const QString &step, const QString &path, const QString &why)
{
    return Failed(Sql::Failure::Other, step, path, why);
}

ETableError FromEngine(const Sql::Error &e, const QString &step, const QString &path)
{
    switch (e.failure()) {
    case Sql::Failure::Busy:
        return Busy(path);
    case Sql::Failure::Damaged:
        return Damaged(path, e.message());
    // Only the wording is generic here: the kind passed on below is still the engine's, so
    // FailureOf gives ReadOnly for a refused write.
    case Sql::Failure::ReadOnly:
    case Sql::Failure::Other:
        break;
    }
    // The engine refusing a write keeps the step's words; ReadOnly's are for a table that opened
    // read-only and knows why.
    return Failed(e.failure(), step, path, e.message());
}

Sql::Failure FailureOf(const std::exception &e)
{
    // A pointer cast gives null on a mismatch, so unrelated exceptions fall through to Other.
    if (const auto *table = dynamic_cast<const ETableError *>(&e))
        return table->failure();
    if (const auto *engine = dynamic_cast<const Sql::Error *>(&e))
        return engine->failure();
    return Sql::Failure::Other;
}

} // namespace TableError
