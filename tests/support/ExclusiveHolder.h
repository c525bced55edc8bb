#pragma once

#include <QFile>
#include <QString>

#include <sqlite3.h>

// Another program holding a table file for itself, with the engine's exclusive lock, until this
// object goes.
class ExclusiveHolder {
public:
    explicit ExclusiveHolder(const QString &dbPath)
    {
        sqlite3_open_v2(QFile::encodeName(dbPath).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        held_ = sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr,
                             nullptr) == SQLITE_OK;
    }
    ~ExclusiveHolder() { sqlite3_close(db_); }
    ExclusiveHolder(const ExclusiveHolder &) = delete;
    ExclusiveHolder &operator=(const ExclusiveHolder &) = delete;
    bool held() const { return held_; }

private:
    sqlite3 *db_ = nullptr;
    bool held_ = false;
};
