#include "store/TableOpening.h"

#include "store/TableError.h"

#include "common/DataFolder.h"

#include <QFile>
#include <QFileInfo>

namespace TableOpening {

namespace {

// A connection that has read the file's first page; the engine's error otherwise.
Sql::Connection Probed(const QString &path, Sql::Connection::Mode mode, const QByteArray &options, int wait)
{
    Sql::Connection db(path, mode, options);
    if (wait > 0)
        db.setBusyTimeout(wait);
    Sql::Statement q(db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
    q.step();
    return db;
}

} // namespace

Opened Open(const QString &path)
{
    const QFileInfo file(path);
    // Permission bits that forbid writing are kept by the superuser too, who could ignore them.
    const bool folderWritable = FolderIsWritable(file.absolutePath());
    const bool fileWritable =
        file.isWritable() &&
        (file.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    // Opening waits only briefly for a holder of the whole table.
    constexpr int OpeningWait = 250;
    if (folderWritable && fileWritable) {
        try {
            return {Probed(path, Sql::Connection::Mode::ReadWrite, {}, OpeningWait), QString()};
        } catch (const Sql::Error &e) {
            if (e.failure() != Sql::Failure::ReadOnly)
                throw TableError::FromEngine(e, QStringLiteral("Cannot open table"), path);
        }
    }
    const QString reason = !folderWritable ? QStringLiteral("its folder cannot be written")
                           : fileWritable  ? QStringLiteral("its lock files cannot be made")
                                           : QStringLiteral("the file cannot be written");
    // A folder that cannot be written holds no lock or log files: the table is read as it lies.
    // The engine would make its log there for the superuser, so it reads through one only where
    // a log is left with its shared memory, and that memory only read.
    const QByteArray shared =
        folderWritable ? QByteArrayLiteral("mode=ro")
        : QFileInfo::exists(path + QStringLiteral("-wal")) && QFileInfo::exists(path + QStringLiteral("-shm"))
            ? QByteArrayLiteral("mode=ro&readonly_shm=1")
            : QByteArray();
    if (!shared.isEmpty()) {
        try {
            return {Probed(path, Sql::Connection::Mode::ReadOnly, shared, OpeningWait), reason};
        } catch (const Sql::Error &) {
            // Read as it lies, below.
        }
    }
    try {
        return {Probed(path, Sql::Connection::Mode::ReadOnly, QByteArrayLiteral("mode=ro&immutable=1"), 0),
                reason};
    } catch (const Sql::Error &e) {
        throw TableError::FromEngine(e, QStringLiteral("Cannot open table"), path);
    }
}

void TakeExclusive(Sql::Connection &db, const QString &path)
{
    // Asked for while the user waits: another holder is not waited out for long.
    const Sql::BusyTimeout shortWait(db, 1000);
    try {
        db.exec("PRAGMA locking_mode=EXCLUSIVE");
        Sql::Transaction take(db, Sql::Transaction::Exclusive);
        take.commit();
    } catch (const Sql::Error &e) {
        // Back to sharing the file; should that fail too, the refusal below is still the news.
        db.execBestEffort("PRAGMA locking_mode=NORMAL");
        // In NORMAL mode the next read lets go of the lock the failed attempt may hold.
        db.execBestEffort("SELECT 1 FROM sqlite_master LIMIT 1");
        throw TableError::FromEngine(e, QStringLiteral("Cannot lock table"), path);
    }
}

} // namespace TableOpening
