#include "store/TableFile.h"

#include "store/Collation.h"
#include "store/FilterCache.h"
#include "store/FilterHint.h"
#include "store/IndexFile.h"
#include "store/NarrowText.h"
#include "store/RowStream.h"
#include "store/Sqlite.h"
#include "store/TableError.h"

#include "common/DataFolder.h"
#include "common/Matchers.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QUrl>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <thread>

namespace {

constexpr int PasswordIterations = 100000;

using Sql::Statement;
using Sql::Transaction;

QString quoted(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString columnType(TFieldType t)
{
    switch (t) {
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
        return QStringLiteral("INTEGER");
    case TFieldType::ftCurrency:
        return QStringLiteral("REAL");
    default:
        return QStringLiteral("TEXT");
    }
}

QHash<QString, std::weak_ptr<TableFile>> &registry()
{
    static QHash<QString, std::weak_ptr<TableFile>> files;
    return files;
}

// The indexes added to tables whose index files cannot be written: kept for as long as the
// process runs, so that a table object opened again finds them.
QHash<QString, QList<TIndexDef>> &memoryIndexes()
{
    static QHash<QString, QList<TIndexDef>> defs;
    return defs;
}

bool SameIndex(const TIndexDef &a, const TIndexDef &b)
{
    if ((a.options & ixPrimary) || (b.options & ixPrimary))
        return (a.options & ixPrimary) && (b.options & ixPrimary);
    return a.name.compare(b.name, Qt::CaseInsensitive) == 0;
}

QString basePath(const QString &dbPath)
{
    return dbPath.endsWith(QLatin1String(".db"), Qt::CaseInsensitive) ? dbPath.chopped(3) : dbPath;
}

QByteArray pbkdf2(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray pw = password.toUtf8();
    QByteArray out(32, '\0');
    if (PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), int(out.size()),
                          reinterpret_cast<unsigned char *>(out.data())) != 1)
        throw EDatabaseError(QStringLiteral("Password hashing failed"));
    return out;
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

TableFile::TableFile(const QString &path, bool exclusive) : path_(path), base_(basePath(path))
{
    openDatabase();
    readSchema();
    if (exclusive)
        takeExclusive();
}

TableFile::TableFile(const QString &path, Sql::Connection db)
    : path_(path), base_(basePath(path)), exclusive_(true), db_(std::move(db))
{
    readSchema();
}

TableFile::~TableFile()
{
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

namespace {

// Whether the connection can read the file's first page; the engine's error otherwise.
void ProbeRead(Sql::Connection &db)
{
    Statement q(db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
    q.step();
}

} // namespace

void TableFile::openDatabase()
{
    const QFileInfo file(path_);
    // Permission bits that forbid writing are kept by the superuser too, who could ignore them.
    const bool folderWritable = FolderIsWritable(file.absolutePath());
    const bool fileWritable =
        file.isWritable() &&
        (file.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    if (folderWritable && fileWritable) {
        db_.emplace(path_, Sql::Connection::Mode::ReadWrite);
        // Opening waits only briefly for a holder of the whole table.
        db_->setBusyTimeout(250);
        try {
            ProbeRead(*db_);
            return;
        } catch (const Sql::Error &e) {
            if (e.failure() != Sql::Failure::ReadOnly)
                throw TableError::FromEngine(e, QStringLiteral("Cannot open table"), path_);
        }
    }
    readOnlyReason_ = !folderWritable ? QStringLiteral("its folder cannot be written")
                      : fileWritable  ? QStringLiteral("its lock files cannot be made")
                                      : QStringLiteral("the file cannot be written");
    // A folder that cannot be written holds no lock or log files: the table is read as it lies.
    // The engine would make its log there for the superuser, so it reads through one only where
    // a log is left with its shared memory, and that memory only read.
    const QByteArray shared = folderWritable ? QByteArrayLiteral("mode=ro")
                              : QFileInfo::exists(path_ + QStringLiteral("-wal")) &&
                                      QFileInfo::exists(path_ + QStringLiteral("-shm"))
                                  ? QByteArrayLiteral("mode=ro&readonly_shm=1")
                                  : QByteArray();
    if (!shared.isEmpty()) {
        try {
            db_.emplace(path_, Sql::Connection::Mode::ReadOnly, shared);
            db_->setBusyTimeout(250);
            ProbeRead(*db_);
            return;
        } catch (const Sql::Error &) {
            db_.reset();
        }
    }
    try {
        db_.emplace(path_, Sql::Connection::Mode::ReadOnly, QByteArrayLiteral("mode=ro&immutable=1"));
        ProbeRead(*db_);
    } catch (const Sql::Error &e) {
        throw TableError::FromEngine(e, QStringLiteral("Cannot open table"), path_);
    }
}

void TableFile::takeExclusive()
{
    if (!readOnlyReason_.isEmpty()) {
        exclusive_ = true; // nothing else can write it either
        return;
    }
    // The engine's own lock, held until the connection closes: other processes are refused at
    // their first read, and a crashed holder's lock goes with its process.
    // Asked for while the user waits: another holder is not waited out for long.
    const Sql::BusyTimeout shortWait(*db_, 1000);
    try {
        db_->exec("PRAGMA locking_mode=EXCLUSIVE");
        Transaction take(*db_, Transaction::Exclusive);
        take.commit();
    } catch (const Sql::Error &e) {
        // Back to sharing the file; should that fail too, the refusal below is still the news.
        db_->execBestEffort("PRAGMA locking_mode=NORMAL");
        // In NORMAL mode the next read lets go of the lock the failed attempt may hold.
        db_->execBestEffort("SELECT 1 FROM sqlite_master LIMIT 1");
        throw TableError::FromEngine(e, QStringLiteral("Cannot lock table"), path_);
    }
    exclusive_ = true;
}

void TableFile::readSchema()
{
    // Read before anything is written, so a file that is not ours is left exactly as it was.
    try {
        Transaction read(*db_, Transaction::Read);
        {
            Statement q(*db_, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                             "AND name IN ('kw_meta', 'kw_fields', 'records')"));
            if (!q.step() || q.integer(0) != 3)
                throw TableError::Damaged(path_, QStringLiteral("not a word table"));
        }
        {
            Statement q(*db_, QStringLiteral("SELECT value FROM kw_meta WHERE key = 'key_column'"));
            if (!q.step())
                throw TableError::Damaged(path_, QStringLiteral("no key column"));
            keyColumn_ = q.text(0);
        }
        {
            Statement q(*db_,
                        QStringLiteral("SELECT name, type, size, required FROM kw_fields ORDER BY pos"));
            while (q.step()) {
                TFieldDef def;
                def.name = q.text(0);
                def.type = TFieldType(q.integer(1));
                def.size = int(q.integer(2));
                def.required = q.integer(3) != 0;
                fields_.append(def);
            }
            if (fields_.isEmpty())
                throw TableError::Damaged(path_, QStringLiteral("no fields"));
        }
        {
            Statement q(*db_, QStringLiteral("SELECT key, value FROM kw_meta WHERE key LIKE 'pw_%'"));
            while (q.step()) {
                const QByteArray key = q.text(0).toUtf8();
                const QByteArray value = q.blob(1);
                if (key == "pw_salt")
                    pwSalt_ = value;
                else if (key == "pw_hash")
                    pwHash_ = value;
                else if (key == "pw_iter")
                    pwIterations_ = int(q.integer(1));
            }
        }
        {
            Statement q(*db_, QStringLiteral("PRAGMA journal_mode"));
            walReady_ = q.step() && q.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
        }
        read.commit();
        // Every commit reaches the disk before it is reported: a power cut keeps what was acknowledged.
        db_->exec("PRAGMA synchronous=FULL; PRAGMA cache_size=-2048;");
    } catch (const Sql::Error &e) {
        throw TableError::FromEngine(e, QStringLiteral("Cannot open table"), path_);
    }
    db_->setBusyTimeout(5000);
}

qint64 TableFile::readGeneration()
{
    Statement q(*db_, QStringLiteral("SELECT value FROM kw_meta WHERE key = 'generation'"));
    if (!q.step())
        throw TableError::Damaged(path_, QStringLiteral("no generation"));
    return q.integer(0);
}

qint64 TableFile::dataVersion()
{
    try {
        Statement q(*db_, QStringLiteral("PRAGMA data_version"));
        q.step();
        return q.integer(0);
    } catch (const Sql::Error &e) {
        throw TableError::FromEngine(e, QStringLiteral("Cannot read table"), path_);
    }
}

namespace {

// One batch of the records' rows into the store: ASCII texts, the most, are copied as they are,
// the rest decoded from UTF-8.
void StoreRows(const RowStream::Batch &batch, RecordStore &st, std::vector<std::vector<char>> &buffers,
               std::vector<QString> &wide)
{
    const size_t k = st.stored();
    buffers.resize(k);
    wide.resize(k);
    std::vector<RecordStore::NewText> texts(k);
    const char *bytes = batch.bytes.data();
    const qint32 *size = batch.sizes.data();
    for (const qint64 key : batch.keys) {
        st.ids.push_back(key);
        st.dead.push_back(0);
        for (size_t i = 0; i < k; ++i) {
            const qint32 n = std::max(*size++, 0);
            const char *text = bytes;
            bytes += n;
            RecordStore::NewText &t = texts[i];
            t = {text, nullptr, n, false};
            unsigned char high = 0;
            for (qint32 c = 0; c < n; ++c)
                high |= static_cast<unsigned char>(text[c]);
            if (high < 0x80)
                continue;
            std::vector<char> &buffer = buffers[i];
            if (buffer.size() < size_t(n))
                buffer.resize(size_t(n));
            t.size = NarrowText::FromUtf8(text, n, buffer.data(), t.remapped);
            t.bytes = buffer.data();
            if (t.size < 0) {
                wide[i] = QString::fromUtf8(text, n);
                t = {nullptr, reinterpret_cast<const char16_t *>(wide[i].constData()), wide[i].size(), false};
            }
        }
        st.pushTexts(texts.data());
    }
}

// On a second processor when there is one and the work is worth a thread.
std::launch SideBySide(size_t records)
{
    return records >= 65536 && std::thread::hardware_concurrency() > 1 ? std::launch::async
                                                                       : std::launch::deferred;
}

// FilterCache::RecordHash of every slot, in slot order.
std::vector<quint64> HashRecords(const RecordStore &st)
{
    std::vector<quint64> hashes(st.ids.size());
    const auto hash = [&](size_t from, size_t to) {
        for (size_t s = from; s < to; ++s)
            hashes[s] = FilterCache::RecordHash(st, quint32(s));
    };
    const size_t half = hashes.size() / 2;
    auto second = std::async(SideBySide(hashes.size()), hash, half, hashes.size());
    hash(0, half);
    second.get();
    return hashes;
}

} // namespace

std::shared_ptr<RecordStore> TableFile::loadRecords()
{
    auto st = std::make_shared<RecordStore>();
    st->fields = fields_;
    for (int f = 0; f < fields_.size(); ++f) {
        if (fields_.at(f).name == keyColumn_)
            st->keyField = f;
    }
    QString sql = QStringLiteral("SELECT ") + quoted(keyColumn_);
    for (int f = 0; f < fields_.size(); ++f) {
        if (f != st->keyField)
            sql += QStringLiteral(", ") + quoted(fields_.at(f).name);
    }
    sql += QStringLiteral(" FROM records ORDER BY ") + quoted(keyColumn_);

    Transaction read(*db_, Transaction::Read);

    st->generation = readGeneration();
    Statement q(*db_, sql);
    size_t room = 0;
    {
        // Room for the records up to the highest key, so that loading never moves them; room not
        // used is never touched and costs no memory.
        Statement top(*db_, QStringLiteral("SELECT max(%1) FROM records").arg(quoted(keyColumn_)));
        if (top.step()) {
            room = size_t(std::clamp<qint64>(top.integer(0), 0, 1 << 22));
            st->reserveSlots(room);
        }
    }
    {
        // The engine reads the next rows on another processor while these are stored.
        RowStream rows(q, int(st->stored()), SideBySide(room) == std::launch::async);
        std::vector<std::vector<char>> buffers;
        std::vector<QString> wide;
        while (const RowStream::Batch *batch = rows.next())
            StoreRows(*batch, *st, buffers, wide);
    }
    st->byId.resize(st->ids.size());
    for (quint32 i = 0; i < st->byId.size(); ++i)
        st->byId[i] = i;
    dataVersion_ = dataVersion();
    // Hashed when there are kept signatures or orders to check them with.
    const bool cached = QFileInfo::exists(FilterCache::FileName(base_)) ||
                        QFileInfo::exists(base_ + QStringLiteral(".xg0")) ||
                        QFileInfo::exists(base_ + QStringLiteral(".px"));
    const std::vector<quint64> hashes = cached ? HashRecords(*st) : std::vector<quint64>();
    // The kept search data is read beside the index files: each fills its own part of the store.
    auto kept = std::async(SideBySide(st->ids.size()), [&] { FilterCache::Load(base_, *st, hashes); });
    adoptIndexes(*st, hashes);
    kept.get();
    return st;
}

// The indexes of freshly loaded records: on a reload the definitions stay as they were and are
// sorted afresh; on a first load they come from the index files.
void TableFile::adoptIndexes(RecordStore &st, const std::vector<quint64> &hashes)
{
    if (!store_) {
        loadIndexFiles(st, hashes);
        return;
    }
    if (store_->primary) {
        st.primary = st.makeIndex(store_->primary->def);
        st.sort(*st.primary);
    }
    for (const IndexOrder &ix : store_->secondary) {
        st.secondary.push_back(st.makeIndex(ix.def));
        st.sort(st.secondary.back());
    }
    indexesDirty_ = true;
}

void TableFile::loadIndexFiles(RecordStore &st, const std::vector<quint64> &hashes)
{
    const struct {
        QString suffix;
        bool primary;
    } kinds[] = {{QStringLiteral(".px"), true}, {QStringLiteral(".xg0"), false}};
    for (const auto &kind : kinds) {
        IndexFile::Content content;
        if (!IndexFile::Read(base_ + kind.suffix, st.generation, st, content, &hashes))
            continue;
        for (qsizetype i = 0; i < content.defs.size(); ++i) {
            IndexOrder ix;
            try {
                ix = st.makeIndex(content.defs.at(i));
            } catch (const EDatabaseError &) {
                continue; // names a field the table lacks: not usable
            }
            if (!ix.byKey) {
                if (content.ordersValid && !content.orders[size_t(i)].empty())
                    ix.order = std::move(content.orders[size_t(i)]);
                // The file is a cache: an order is used only when it is these records' order,
                // which a file written from the same texts vouches for.
                if (!content.ordersTrusted) {
                    if (!IndexFile::InOrder(st, ix))
                        st.sort(ix);
                    indexesDirty_ = true;
                }
            }
            if (kind.primary)
                st.primary = std::move(ix);
            else
                st.secondary.push_back(std::move(ix));
        }
    }
    // Indexes added while the files could not be written are newer than what the files say.
    for (const TIndexDef &def : memoryIndexes().value(path_)) {
        IndexOrder ix;
        try {
            ix = st.makeIndex(def);
        } catch (const EDatabaseError &) {
            continue;
        }
        st.sort(ix);
        if (def.options & ixPrimary) {
            st.primary = std::move(ix);
        } else {
            std::erase_if(st.secondary, [&](const IndexOrder &o) { return SameIndex(o.def, def); });
            st.secondary.push_back(std::move(ix));
        }
        indexesDirty_ = true;
    }
}

void TableFile::saveIndexFiles(bool mustStore)
{
    if (!store_ || (!indexesDirty_ && !mustStore) || !db_ || !readOnlyReason_.isEmpty())
        return;
    const RecordStore &st = *store_;
    // Orders made from records another process has changed since are written as stale, so the
    // next load sorts afresh; their definitions are written all the same when they must be stored.
    bool current = false;
    try {
        current = st.generation >= 0 && st.generation == readGeneration();
    } catch (const Sql::Error &e) {
        throw TableError::FromEngine(e, QStringLiteral("Cannot read table"), path_);
    }
    if (!current && !mustStore)
        return;
    if (st.primary)
        IndexFile::Write(base_ + QStringLiteral(".px"), {&*st.primary}, st, current ? st.generation : -1);
    if (!st.secondary.empty()) {
        std::vector<const IndexOrder *> list;
        for (const IndexOrder &ix : st.secondary)
            list.push_back(&ix);
        IndexFile::Write(base_ + QStringLiteral(".xg0"), list, st, current ? st.generation : -1);
    }
    indexesDirty_ = false;
}

bool TableFile::syncWithDisk()
{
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
    const TFieldDef &def = fields_.at(field);
    switch (def.type) {
    case TFieldType::ftString:
        if (def.size <= 0 || value.size() <= def.size)
            return value;
        // Whole characters only: half a surrogate pair would be stored as something else.
        return value.left(value.at(def.size - 1).isHighSurrogate() ? def.size - 1 : def.size);
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
    case TFieldType::ftCurrency: {
        const QString t = value.trimmed();
        if (t.isEmpty())
            return QString();
        bool ok = false;
        if (def.type == TFieldType::ftCurrency) {
            const double v = t.toDouble(&ok);
            if (ok)
                return QString::number(v, 'g', 17);
        } else {
            const qint64 v = t.toLongLong(&ok);
            if (ok && (def.type != TFieldType::ftInteger || (v >= INT32_MIN && v <= INT32_MAX)))
                return QString::number(v);
        }
        throw EDatabaseError(QStringLiteral("'%1' is not a valid value for field '%2'").arg(value, def.name));
    }
    default:
        return value;
    }
}

Sql::Connection &TableFile::Change::ready(TableFile &file)
{
    file.requireWritable();
    if (!file.walReady_) {
        // Switched on the first change, not at opening, so that a file only read, or one refused
        // after opening, keeps every byte.
        try {
            file.db_->exec("PRAGMA journal_mode=WAL");
        } catch (const Sql::Error &e) {
            throw TableError::FromEngine(e, QStringLiteral("Cannot change table"), file.path_);
        }
        file.walReady_ = true;
    }
    return *file.db_;
}

TableFile::Change::Change(TableFile &file) : file_(file), write_(ready(file), Sql::Transaction::Write) {}

void TableFile::Change::commit()
{
    Statement bump(*file_.db_,
                   QStringLiteral("UPDATE kw_meta SET value = value + 1 WHERE key = 'generation'"));
    bump.step();
    const qint64 gen = file_.readGeneration();
    write_.commit();
    RecordStore &st = *file_.store_;
    // Another process wrote in between: our records are behind until the next re-read.
    st.generation = gen == st.generation + 1 ? gen : -1;
    file_.indexesDirty_ = true;
}

namespace {

void bindValue(Statement &stmt, int index, const TFieldDef &def, const QString &value)
{
    if (value.isEmpty()) {
        stmt.bindNull(index);
        return;
    }
    switch (def.type) {
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
        stmt.bindInt(index, value.toLongLong());
        break;
    case TFieldType::ftCurrency:
        stmt.bindDouble(index, value.toDouble());
        break;
    default:
        stmt.bindText(index, value);
    }
}

} // namespace

quint32 TableFile::append(const QStringList &values)
{
    return appendMany({values});
}

// Inserts the records within the running change; the engine's numbers go to `ids`, and into
// the texts of further auto-increment fields.
void TableFile::insertRows(QList<QStringList> &stored, std::vector<qint64> &ids)
{
    const int keyField = store_->keyField;
    QString cols, marks;
    for (int f = 0; f < fields_.size(); ++f) {
        if (f == keyField)
            continue;
        cols += (cols.isEmpty() ? QString() : QStringLiteral(", ")) + quoted(fields_.at(f).name);
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
    }
    const QString sql = cols.isEmpty()
                            ? QStringLiteral("INSERT INTO records DEFAULT VALUES")
                            : QStringLiteral("INSERT INTO records (%1) VALUES (%2)").arg(cols, marks);
    Statement ins(*db_, sql);
    for (QStringList &one : stored) {
        ins.reset();
        int b = 1;
        for (int f = 0; f < fields_.size(); ++f) {
            if (f != keyField)
                bindValue(ins, b++, fields_.at(f), one.at(f));
        }
        ins.step();
        const qint64 id = db_->lastInsertRowid();
        ids.push_back(id);
        // Further auto-increment fields carry the record's number too.
        for (int f = 0; f < fields_.size(); ++f) {
            if (f != keyField && fields_.at(f).type == TFieldType::ftAutoInc) {
                Statement up(*db_, QStringLiteral("UPDATE records SET %1 = ?1 WHERE %2 = ?1")
                                       .arg(quoted(fields_.at(f).name), quoted(keyColumn_)));
                up.bindInt(1, id);
                up.step();
                one[f] = QString::number(id);
            }
        }
    }
}

// Reads the records as the running change sees them.
void TableFile::visitStored(const TRecordVisitor &visit)
{
    const int keyField = store_->keyField;
    QString cols;
    QList<int> columnField;
    for (int f = 0; f < fields_.size(); ++f) {
        if (f == keyField)
            continue;
        cols += (cols.isEmpty() ? QString() : QStringLiteral(", ")) + quoted(fields_.at(f).name);
        columnField << f;
    }
    if (cols.isEmpty())
        return;
    Statement q(*db_, QStringLiteral("SELECT %1 FROM records").arg(cols));
    QList<QStringView> texts(fields_.size());
    while (q.step()) {
        for (int c = 0; c < columnField.size(); ++c) {
            // The engine's UTF-16 copy, read in place: it lasts until the next step.
            texts[columnField.at(c)] = q.text16(c);
        }
        visit(texts);
    }
}

quint32 TableFile::appendMany(const QList<QStringList> &rows)
{
    quint32 slot = 0;
    appendChosen(rows, {}, slot);
    return slot;
}

qsizetype TableFile::appendChosen(const QList<QStringList> &rows, const TAppendChoice &choose,
                                  quint32 &lastSlot)
{
    const int keyField = store_->keyField;
    QList<QStringList> stored;
    stored.reserve(rows.size());
    for (const QStringList &values : rows) {
        QStringList one;
        for (int f = 0; f < fields_.size(); ++f)
            one << (f == keyField || f >= values.size() ? QString() : storedValue(f, values.at(f)));
        stored.append(one);
    }
    std::vector<qint64> ids;
    ids.reserve(size_t(rows.size()));
    requireWritable(); // its own message, not a failed change
    try {
        Change change(*this);
        if (choose) {
            // Chosen against the records as this change sees them: no other writer comes between.
            const std::vector<bool> keep =
                choose(stored, [this](const TRecordVisitor &visit) { visitStored(visit); });
            QList<QStringList> kept;
            kept.reserve(stored.size());
            for (qsizetype row = 0; row < stored.size(); ++row) {
                if (size_t(row) >= keep.size() || keep[size_t(row)])
                    kept.append(std::move(stored[row]));
            }
            stored = std::move(kept);
        }
        if (stored.isEmpty())
            return 0; // nothing to commit: the change is rolled back
        insertRows(stored, ids);
        change.commit();
    } catch (const Sql::Error &e) {
        throw TableError::FromEngine(e, QStringLiteral("Cannot change table"), path_);
    }
    RecordStore &st = *store_;
    quint32 slot = 0;
    if (stored.size() < 256) {
        for (qsizetype i = 0; i < stored.size(); ++i) {
            slot = st.addSlot(ids[size_t(i)], stored.at(i));
            st.insertSlot(slot);
        }
        lastSlot = slot;
        return stored.size();
    }
    // A large batch: one sort beats many insertions.
    for (qsizetype i = 0; i < stored.size(); ++i) {
        slot = st.addSlot(ids[size_t(i)], stored.at(i));
        st.byId.push_back(slot);
    }
    std::sort(st.byId.begin(), st.byId.end(), [&](quint32 a, quint32 b) { return st.ids[a] < st.ids[b]; });
    if (st.primary)
        st.sort(*st.primary);
    for (IndexOrder &ix : st.secondary)
        st.sort(ix);
    lastSlot = slot;
    return stored.size();
}

bool TableFile::sameAs(qint64 id, const QStringList &expected)
{
    Statement q(*db_, QStringLiteral("SELECT * FROM records WHERE %1 = ?").arg(quoted(keyColumn_)));
    q.bindInt(1, id);
    if (!q.step())
        return true; // deleted: said by the update itself
    for (int c = 0; c < q.columnCount(); ++c) {
        const QString name = q.columnName(c);
        for (int f = 0; f < fields_.size() && f < expected.size(); ++f) {
            if (fields_.at(f).name != name || f == store_->keyField)
                continue;
            const QString now = q.text(c);
            const bool same = IsNumeric(fields_.at(f).type) ? CompareNumbers(now, expected.at(f)) == 0
                                                            : now == expected.at(f);
            if (!same)
                return false;
        }
    }
    return true;
}

quint32 TableFile::update(qint64 id, const QStringList &values, const QStringList &expected)
{
    const int keyField = store_->keyField;
    QStringList stored;
    for (int f = 0; f < fields_.size(); ++f)
        stored << (f == keyField || f >= values.size() ? QString() : storedValue(f, values.at(f)));
    requireWritable(); // its own message, not a failed change
    try {
        Change change(*this);
        QString sets;
        for (int f = 0; f < fields_.size(); ++f) {
            if (f != keyField && fields_.at(f).type != TFieldType::ftAutoInc)
                sets += (sets.isEmpty() ? QString() : QStringLiteral(", ")) + quoted(fields_.at(f).name) +
                        QStringLiteral(" = ?");
        }
        if (!sets.isEmpty()) {
            // An edit made from an older text must not undo another user's newer change.
            if (!expected.isEmpty() && !sameAs(id, expected))
                throw EDatabaseError(
                    QStringLiteral("Record was changed by another user: %1. The table was read again; "
                                   "make the change again.")
                        .arg(path_));
            Statement up(*db_,
                         QStringLiteral("UPDATE records SET %1 WHERE %2 = ?").arg(sets, quoted(keyColumn_)));
            int b = 1;
            for (int f = 0; f < fields_.size(); ++f) {
                if (f != keyField && fields_.at(f).type != TFieldType::ftAutoInc)
                    bindValue(up, b++, fields_.at(f), stored.at(f));
            }
            up.bindInt(b, id);
            up.step();
            if (db_->changes() == 0)
                throw EDatabaseError(QStringLiteral("Record was deleted by another user: %1").arg(path_));
        }
        change.commit();
    } catch (const Sql::Error &e) {
        throw TableError::FromEngine(e, QStringLiteral("Cannot change table"), path_);
    }
    const qint64 old = store_->slotOfId(id);
    if (old >= 0) {
        for (int f = 0; f < fields_.size(); ++f) {
            if (f != keyField && fields_.at(f).type == TFieldType::ftAutoInc)
                stored[f] = store_->text(quint32(old), f).toString();
        }
        store_->removeSlot(quint32(old));
    }
    const quint32 slot = store_->addSlot(id, stored);
    store_->insertSlot(slot);
    return slot;
}

void TableFile::remove(qint64 id)
{
    requireWritable(); // its own message, not a failed change
    try {
        Change change(*this);
        Statement del(*db_, QStringLiteral("DELETE FROM records WHERE %1 = ?").arg(quoted(keyColumn_)));
        del.bindInt(1, id);
        del.step();
        change.commit();
    } catch (const Sql::Error &e) {
        throw TableError::FromEngine(e, QStringLiteral("Cannot change table"), path_);
    }
    const qint64 slot = store_->slotOfId(id);
    if (slot >= 0)
        store_->removeSlot(quint32(slot));
}

void TableFile::flush()
{
    // Every commit already reached the disk (synchronous=FULL); the checkpoint only keeps the
    // log short, and may be left for later while another connection reads.
    if (!readOnlyReason_.isEmpty() || !walReady_)
        return;
    try {
        Statement q(*db_, QStringLiteral("PRAGMA synchronous"));
        if (!q.step() || q.integer(0) < 2)
            throw TableError::Failed(QStringLiteral("Cannot flush table"), path_,
                                     QStringLiteral("commits are not synced"));
        Statement checkpoint(*db_, QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
        while (checkpoint.step()) {
        }
    } catch (const Sql::Error &e) {
        throw TableError::FromEngine(e, QStringLiteral("Cannot flush table"), path_);
    }
}

void TableFile::keepSearchData(int clueField, int wordField)
{
    if (!readOnlyReason_.isEmpty())
        return;
    try {
        // Made from the records as they are now, so that what is written belongs to them.
        syncWithDisk();
    } catch (const Sql::Error &e) {
        throw TableError::FromEngine(e, QStringLiteral("Cannot read table"), path_);
    }
    RecordStore &st = *store_;
    const auto kept = [&](int f) { return f >= 0 && f < st.fieldCount() && f != st.keyField; };
    // The clue lists on one processor and the word lists on the other: each fills lists of its own.
    auto clue = std::async(SideBySide(st.ids.size()), [&] {
        if (kept(clueField)) {
            st.signaturesOf(clueField);
            st.detailsOf(clueField);
        }
    });
    if (kept(wordField)) {
        st.shapesOf(wordField);
        st.anagramKeysOf(wordField);
        st.letterFactsOf(wordField);
    }
    clue.get();
    saveIndexFiles(false);
    FilterCache::SaveHeld(base_, st);
}

void TableFile::addIndex(const TIndexDef &def)
{
    // Built from the records as they are now, so that the orders stored belong to them.
    syncWithDisk();
    RecordStore &st = *store_;
    IndexOrder ix = st.makeIndex(def);
    // The index files are a cache: where they cannot be written, the order is kept in memory for
    // as long as the process runs.
    if (!readOnlyReason_.isEmpty()) {
        QList<TIndexDef> &kept = memoryIndexes()[path_];
        kept.removeIf([&](const TIndexDef &d) { return SameIndex(d, def); });
        kept.append(def);
    }
    st.sort(ix);
    ++st.revision;
    if (def.options & ixPrimary) {
        st.primary = std::move(ix);
    } else {
        auto same = std::find_if(st.secondary.begin(), st.secondary.end(), [&](const IndexOrder &o) {
            return o.def.name.compare(def.name, Qt::CaseInsensitive) == 0;
        });
        if (same != st.secondary.end())
            *same = std::move(ix);
        else
            st.secondary.push_back(std::move(ix));
    }
    indexesDirty_ = true;
    saveIndexFiles(true);
}

void TableFile::pack()
{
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
    indexesDirty_ = true;
    saveIndexFiles(true);
}

bool TableFile::isProtected() const
{
    return !pwHash_.isEmpty();
}

bool TableFile::acceptsAny(const QStringList &passwords)
{
    if (!isProtected())
        return true;
    for (const QString &p : passwords) {
        const QByteArray h = pbkdf2(p, pwSalt_, pwIterations_);
        if (h.size() == pwHash_.size() &&
            CRYPTO_memcmp(h.constData(), pwHash_.constData(), size_t(h.size())) == 0)
            return true;
    }
    return false;
}

void TableFile::protect(const QString &password)
{
    // An access check only: the records themselves stay readable to anyone with the file.
    QByteArray salt(16, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), int(salt.size())) != 1)
        throw EDatabaseError(QStringLiteral("Cannot protect table: %1").arg(path_));
    const QByteArray hash = pbkdf2(password, salt, PasswordIterations);
    requireWritable(); // its own message, not a failed change
    try {
        Change change(*this);
        Statement put(*db_, QStringLiteral("INSERT OR REPLACE INTO kw_meta (key, value) VALUES (?, ?)"));
        const struct {
            const char *key;
            QByteArray blob;
            int number;
        } rows[] = {
            {"pw_salt", salt, 0}, {"pw_hash", hash, 0}, {"pw_iter", QByteArray(), PasswordIterations}};
        for (const auto &row : rows) {
            put.reset();
            put.bindText(1, QString::fromLatin1(row.key));
            if (row.blob.isEmpty())
                put.bindInt(2, row.number);
            else
                put.bindBlob(2, row.blob);
            put.step();
        }
        change.commit();
    } catch (const Sql::Error &e) {
        throw TableError::FromEngine(e, QStringLiteral("Cannot change table"), path_);
    }
    pwSalt_ = salt;
    pwHash_ = hash;
    pwIterations_ = PasswordIterations;
}

void TableFile::create(const QString &dbPath, const QList<TFieldDef> &fields, const QList<TIndexDef> &indexes)
{
    const QString path = canonical(dbPath);
    if (inUse(path))
        throw TableError::Busy(path);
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
    // Checked before the old table goes, so that a refusal leaves it as it was.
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
    // Permission bits that forbid writing are kept by the superuser too.
    if (!FolderIsWritable(QFileInfo(path).absolutePath()))
        throw EDatabaseError(
            QStringLiteral("Cannot create table: %1 (its folder cannot be written)").arg(path));
    Sql::Connection db = takeForCreate(path);
    try {
        // The old table goes and the new one comes in one transaction under the engine's
        // exclusive lock: a failure leaves the old table whole, and no other process sees
        // anything between the two.
        Transaction replace(db, Transaction::Exclusive);
        qint64 generation = 0;
        std::vector<std::pair<QString, QString>> old;
        {
            Statement q(db, QStringLiteral("SELECT type, name FROM sqlite_master WHERE name NOT LIKE "
                                           "'sqlite_%' AND type IN ('table', 'view')"));
            while (q.step())
                old.emplace_back(q.text(0), q.text(1));
        }
        for (const auto &[type, name] : old) {
            if (name == QLatin1String("kw_meta")) {
                // Numbers go on rising, so no one's cached orders can match the new records.
                Statement q(db, QStringLiteral("SELECT value FROM kw_meta WHERE key = 'generation'"));
                if (q.step())
                    generation = q.integer(0) + 1;
            }
            db.exec(QStringLiteral("DROP %1 %2").arg(type.toUpper(), quoted(name)));
        }
        createSchema(db, fields, generation);
        replace.commit();
    } catch (const Sql::Error &e) {
        throw TableError::FromEngine(e, QStringLiteral("Cannot create table"), path);
    }
    // Gives back the room of the old records; the table is complete without it.
    db.execBestEffort("VACUUM");
    // Still under the lock: the old orders go before anyone can read them with the new records.
    const QString base = basePath(path);
    for (const char *suffix : {".px", ".xg0"}) {
        if (QFileInfo::exists(base + QLatin1String(suffix)) && !QFile::remove(base + QLatin1String(suffix)))
            throw EDatabaseError(
                QStringLiteral("The table was emptied, but its old index file %1 cannot be removed")
                    .arg(base + QLatin1String(suffix)));
    }
    memoryIndexes().remove(path);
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

Sql::Connection TableFile::takeForCreate(const QString &path)
{
    const QString base = basePath(path);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!QFileInfo::exists(path) && QFileInfo::exists(base + QStringLiteral(".db-wal")))
            throw EDatabaseError(QStringLiteral("Cannot create table: %1 (a log of it is left)").arg(path));
        try {
            Sql::Connection db(path, Sql::Connection::Mode::Create);
            db.setBusyTimeout(1000);
            db.exec("PRAGMA locking_mode=EXCLUSIVE");
            {
                Transaction take(db, Transaction::Exclusive);
                take.commit();
            }
            db.exec("PRAGMA journal_mode=WAL");
            db.exec("PRAGMA synchronous=FULL");
            return db;
        } catch (const Sql::Error &e) {
            // A file that is not a database at all is replaced whole, once.
            if (e.failure() != Sql::Failure::Damaged || attempt > 0)
                throw TableError::FromEngine(e, QStringLiteral("Cannot create table"), path);
        }
        // Not a database at all: nothing in it can be read, so it is replaced whole.
        for (const char *suffix : {".db-wal", ".db-shm", ".db-journal"})
            QFile::remove(base + QLatin1String(suffix));
        if (!QFile::remove(path))
            throw EDatabaseError(QStringLiteral("Cannot replace table: %1").arg(path));
    }
    throw EDatabaseError(QStringLiteral("Cannot create table: %1").arg(path));
}

void TableFile::createSchema(Sql::Connection &db, const QList<TFieldDef> &fields, qint64 generation)
{
    QString key;
    for (const TFieldDef &f : fields) {
        if (key.isEmpty() && f.type == TFieldType::ftAutoInc)
            key = f.name;
    }
    QString columns;
    if (key.isEmpty()) {
        key = QStringLiteral("kw_rid");
        while (std::any_of(fields.begin(), fields.end(),
                           [&](const TFieldDef &f) { return f.name.compare(key, Qt::CaseInsensitive) == 0; }))
            key += QLatin1Char('_');
        columns = quoted(key) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    for (const TFieldDef &f : fields) {
        if (!columns.isEmpty())
            columns += QStringLiteral(", ");
        columns += quoted(f.name) + QLatin1Char(' ') +
                   (f.name == key ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT") : columnType(f.type));
    }
    db.exec(QStringLiteral("CREATE TABLE kw_meta (key TEXT PRIMARY KEY, value);"
                           "CREATE TABLE kw_fields (pos INTEGER PRIMARY KEY, name TEXT NOT NULL, type "
                           "INTEGER NOT NULL, size INTEGER NOT NULL, required INTEGER NOT NULL);"
                           "CREATE TABLE records (%1);")
                .arg(columns));
    // Numbering starts afresh in the new table.
    db.exec("DELETE FROM sqlite_sequence");
    Statement meta(db, QStringLiteral("INSERT INTO kw_meta VALUES ('format', 1), ('generation', ?), "
                                      "('key_column', ?)"));
    meta.bindInt(1, generation);
    meta.bindText(2, key);
    meta.step();
    Statement put(db, QStringLiteral("INSERT INTO kw_fields VALUES (?, ?, ?, ?, ?)"));
    for (qsizetype i = 0; i < fields.size(); ++i) {
        put.reset();
        put.bindInt(1, i);
        put.bindText(2, fields.at(i).name);
        put.bindInt(3, int(fields.at(i).type));
        put.bindInt(4, fields.at(i).size);
        put.bindInt(5, fields.at(i).required ? 1 : 0);
        put.step();
    }
}
