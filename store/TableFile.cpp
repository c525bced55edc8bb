#include "store/TableFile.h"

#include "store/FilterCache.h"
#include "store/Sqlite.h"
#include "store/TableError.h"
#include "store/TableLoader.h"
#include "store/TableOpening.h"
#include "store/TableReplacement.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

QHash<QString, std::weak_ptr<TableFile>> &registry()
{
    static QHash<QString, std::weak_ptr<TableFile>> files;
    return files;
}

QString basePath(const QString &dbPath)
{
    return dbPath.endsWith(QLatin1String(".db"), Qt::CaseInsensitive) ? dbPath.chopped(3) : dbPath;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TableFile

QString TableFile::canonical(const QString &dbPath)
{
    const QFileInfo fi(dbPath);
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : c;
}

bool TableFile::inUse(const QString &dbPath)
{
    return !registry().value(canonical(dbPath)).expired();
}

std::shared_ptr<TableFile> TableFile::acquire(const QString &dbPath, bool exclusive,
                                              const QStringList &passwords)
{
    const QString path = canonical(dbPath);
    std::shared_ptr<TableFile> file = registry().value(path).lock();
    if (file) {
        // The table objects of this process share what it holds; other processes are shut out.
        if (exclusive && !file->exclusive_)
            file->takeExclusive();
        file->syncWithDisk();
    } else {
        if (!QFileInfo(path).isFile())
            throw EDatabaseError(QStringLiteral("Table does not exist: %1").arg(path));
        file.reset(new TableFile(path, exclusive));
    }
    if (!file->acceptsAny(passwords))
        throw EDatabaseError(
            QStringLiteral("Table is protected by a password this session does not know: %1").arg(path));
    if (!file->store_) {
        try {
            file->store_ = file->loadRecords();
        } catch (const Sql::Error &e) {
            throw TableError::FromEngine(e, QStringLiteral("Cannot read table"), file->path_);
        }
        registry().insert(path, file);
    }
    return file;
}

TableFile::TableFile(const QString &path, bool exclusive)
    : path_(path), base_(basePath(path)), indexes_(path_, base_)
{
    TableOpening::Opened opened = TableOpening::Open(path_);
    db_.emplace(std::move(opened.db));
    readOnlyReason_ = std::move(opened.readOnlyReason);
    readSchema();
    if (exclusive)
        takeExclusive();
}

TableFile::TableFile(const QString &path, Sql::Connection db)
    : path_(path), base_(basePath(path)), exclusive_(true), db_(std::move(db)), indexes_(path_, base_)
{
    readSchema();
}

TableFile::~TableFile()
{
    // What is written here is a cache the next open checks before it trusts it: a failure cannot
    // be reported from a destructor and costs only time.
    try {
        saveIndexFiles(false);
    } catch (...) {
        // A stale index file is rebuilt at the next open; nothing is lost.
    }
    try {
        if (store_ && readOnlyReason_.isEmpty())
            FilterCache::Save(base_, *store_);
    } catch (...) {
        // Without it the first clue question computes what it needs.
    }
    auto &files = registry();
    auto it = files.find(path_);
    if (it != files.end() && it->expired())
        files.erase(it);
}

void TableFile::requireWritable() const
{
    if (!readOnlyReason_.isEmpty())
        throw TableError::ReadOnly(path_, readOnlyReason_);
}

void TableFile::takeExclusive()
{
    if (!readOnlyReason_.isEmpty()) {
        exclusive_ = true; // nothing else can write it either
        return;
    }
    TableOpening::TakeExclusive(*db_, path_);
    exclusive_ = true;
}

void TableFile::readSchema()
{
    try {
        schema_ = TableSchema::Read(*db_, path_);
        // Every commit reaches the disk before it is reported: a power cut keeps what was acknowledged.
        db_->exec("PRAGMA synchronous=FULL; PRAGMA cache_size=-2048;");
    } catch (const Sql::Error &e) {
        throw TableError::FromEngine(e, QStringLiteral("Cannot open table"), path_);
    }
    db_->setBusyTimeout(5000);
}

qint64 TableFile::dataVersion()
{
    try {
        return TableLoader::DataVersion(*db_);
    } catch (const Sql::Error &e) {
        throw TableError::FromEngine(e, QStringLiteral("Cannot read table"), path_);
    }
}

std::shared_ptr<RecordStore> TableFile::loadRecords()
{
    TableLoader::Loaded loaded = TableLoader::Load(
        *db_, schema_, path_, base_, [this](RecordStore::Builder &built, const std::vector<quint64> &hashes) {
            indexes_.adopt(built, store_.get(), hashes);
        });
    dataVersion_ = loaded.dataVersion;
    return std::move(loaded.store);
}

void TableFile::saveIndexFiles(bool mustStore)
{
    if (store_ && db_ && readOnlyReason_.isEmpty())
        indexes_.save(*db_, *store_, mustStore);
}

bool TableFile::syncWithDisk()
{
    owner_.check("TableFile::syncWithDisk");
    if (dataVersion() == dataVersion_)
        return false;
    try {
        store_ = loadRecords();
    } catch (const Sql::Error &e) {
        throw TableError::FromEngine(e, QStringLiteral("Cannot read table"), path_);
    }
    return true;
}

QString TableFile::storedValue(int field, const QString &value) const
{
    return TableWriter::StoredValue(schema_.fields.at(field), value);
}

TableWriter::Parts TableFile::parts()
{
    return {*db_, schema_, *store_, indexes_, path_, readOnlyReason_};
}

quint32 TableFile::append(const QStringList &values)
{
    return appendMany({values});
}

quint32 TableFile::appendMany(QList<QStringList> rows)
{
    quint32 slot = 0;
    appendChosen(std::move(rows), {}, slot);
    return slot;
}

qsizetype TableFile::appendChosen(QList<QStringList> rows, const TAppendChoice &choose, quint32 &lastSlot)
{
    owner_.check("TableFile::appendChosen");
    const quint64 revision = store_->revision();
    try {
        return TableWriter(parts()).appendChosen(std::move(rows), choose, lastSlot);
    } catch (...) {
        // A large batch went into the records alongside a change that then failed: they are read
        // again as the table holds them. Failing that too, the first failure is the one told.
        if (store_->revision() != revision) {
            try {
                store_ = loadRecords();
            } catch (...) {
            }
        }
        throw;
    }
}

quint32 TableFile::update(qint64 id, const QStringList &values, const QStringList &expected)
{
    owner_.check("TableFile::update");
    return TableWriter(parts()).update(id, values, expected);
}

void TableFile::remove(qint64 id)
{
    owner_.check("TableFile::remove");
    TableWriter(parts()).remove(id);
}

void TableFile::flush()
{
    owner_.check("TableFile::flush");
    TableWriter(parts()).flush();
}

void TableFile::keepSearchData(int clueField, int wordField)
{
    owner_.check("TableFile::keepSearchData");
    if (!readOnlyReason_.isEmpty())
        return;
    try {
        // Made from the records as they are now, so that what is written belongs to them.
        syncWithDisk();
    } catch (const Sql::Error &e) {
        throw TableError::FromEngine(e, QStringLiteral("Cannot read table"), path_);
    }
    indexes_.keepSearchData(*db_, *store_, clueField, wordField);
}

void TableFile::addIndex(const TIndexDef &def)
{
    owner_.check("TableFile::addIndex");
    // Built from the records as they are now, so that the orders stored belong to them.
    syncWithDisk();
    indexes_.add(*db_, *store_, def, readOnlyReason_.isEmpty());
}

void TableFile::pack()
{
    owner_.check("TableFile::pack");
    requireWritable();
    // A pack runs while the user waits: give up on a locked file soon.
    const Sql::BusyTimeout shortWait(*db_, 1000);
    try {
        db_->exec("VACUUM");
        db_->exec("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const Sql::Error &e) {
        throw EPackEngineError(e.code(), e.message());
    }
    // Rebuild every order from the rewritten file.
    try {
        store_ = loadRecords();
    } catch (const Sql::Error &e) {
        throw TableError::FromEngine(e, QStringLiteral("Cannot read table"), path_);
    }
    indexes_.markChanged();
    saveIndexFiles(true);
}

bool TableFile::isProtected() const
{
    return schema_.password.isSet();
}

bool TableFile::acceptsAny(const QStringList &passwords)
{
    return schema_.password.acceptsAny(passwords);
}

void TableFile::protect(const QString &password)
{
    owner_.check("TableFile::protect");
    const TablePassword protection = TablePassword::Make(password, path_);
    requireWritable(); // its own message, not a failed change
    try {
        TableWriter::Change change(parts());
        protection.store(*db_);
        change.commit();
    } catch (const Sql::Error &e) {
        throw TableError::FromEngine(e, QStringLiteral("Cannot change table"), path_);
    }
    schema_.password = protection;
}

void TableFile::create(const QString &dbPath, const QList<TFieldDef> &fields, const QList<TIndexDef> &indexes)
{
    const QString path = canonical(dbPath);
    if (inUse(path))
        throw TableError::Busy(path);
    TableReplacement::CheckDefinitions(path, fields, indexes);
    Sql::Connection db = TableReplacement::Replace(path, basePath(path), fields);
    TableIndexes::Forget(path);
    std::shared_ptr<TableFile> file(new TableFile(path, std::move(db)));
    try {
        file->store_ = file->loadRecords();
    } catch (const Sql::Error &e) {
        throw TableError::FromEngine(e, QStringLiteral("Cannot read table"), path);
    }
    registry().insert(path, file);
    for (const TIndexDef &def : indexes)
        file->addIndex(def);
}
