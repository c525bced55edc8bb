#include "store/TableFile.h"

#include "store/FilterCache.h"
#include "store/IndexFile.h"
#include "store/Sqlite.h"
#include "store/TableError.h"
#include "store/TableLoader.h"
#include "store/TableOpening.h"
#include "store/TableReplacement.h"

#include "common/Matchers.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <future>

namespace {

using Sql::Statement;
using Sql::Transaction;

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
    TableOpening::Opened opened = TableOpening::Open(path_);
    db_.emplace(std::move(opened.db));
    readOnlyReason_ = std::move(opened.readOnlyReason);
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
        *db_, schema_, path_, base_,
        [this](RecordStore &st, const std::vector<quint64> &hashes) { adoptIndexes(st, hashes); });
    dataVersion_ = loaded.dataVersion;
    return std::move(loaded.store);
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
        current = st.generation >= 0 && st.generation == TableSchema::Generation(*db_, path_);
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
    const TFieldDef &def = schema_.fields.at(field);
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
    if (!file.schema_.wal) {
        // Switched on the first change, not at opening, so that a file only read, or one refused
        // after opening, keeps every byte.
        try {
            file.db_->exec("PRAGMA journal_mode=WAL");
        } catch (const Sql::Error &e) {
            throw TableError::FromEngine(e, QStringLiteral("Cannot change table"), file.path_);
        }
        file.schema_.wal = true;
    }
    return *file.db_;
}

TableFile::Change::Change(TableFile &file) : file_(file), write_(ready(file), Sql::Transaction::Write) {}

void TableFile::Change::commit()
{
    Statement bump(*file_.db_,
                   QStringLiteral("UPDATE kw_meta SET value = value + 1 WHERE key = 'generation'"));
    bump.step();
    const qint64 gen = TableSchema::Generation(*file_.db_, file_.path_);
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
    for (int f = 0; f < schema_.fields.size(); ++f) {
        if (f == keyField)
            continue;
        cols +=
            (cols.isEmpty() ? QString() : QStringLiteral(", ")) + Sql::QuotedName(schema_.fields.at(f).name);
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
    }
    const QString sql = cols.isEmpty()
                            ? QStringLiteral("INSERT INTO records DEFAULT VALUES")
                            : QStringLiteral("INSERT INTO records (%1) VALUES (%2)").arg(cols, marks);
    Statement ins(*db_, sql);
    for (QStringList &one : stored) {
        ins.reset();
        int b = 1;
        for (int f = 0; f < schema_.fields.size(); ++f) {
            if (f != keyField)
                bindValue(ins, b++, schema_.fields.at(f), one.at(f));
        }
        ins.step();
        const qint64 id = db_->lastInsertRowid();
        ids.push_back(id);
        // Further auto-increment fields carry the record's number too.
        for (int f = 0; f < schema_.fields.size(); ++f) {
            if (f != keyField && schema_.fields.at(f).type == TFieldType::ftAutoInc) {
                Statement up(*db_, QStringLiteral("UPDATE records SET %1 = ?1 WHERE %2 = ?1")
                                       .arg(Sql::QuotedName(schema_.fields.at(f).name),
                                            Sql::QuotedName(schema_.keyColumn)));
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
    for (int f = 0; f < schema_.fields.size(); ++f) {
        if (f == keyField)
            continue;
        cols +=
            (cols.isEmpty() ? QString() : QStringLiteral(", ")) + Sql::QuotedName(schema_.fields.at(f).name);
        columnField << f;
    }
    if (cols.isEmpty())
        return;
    Statement q(*db_, QStringLiteral("SELECT %1 FROM records").arg(cols));
    QList<QStringView> texts(schema_.fields.size());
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
        for (int f = 0; f < schema_.fields.size(); ++f)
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
    Statement q(*db_,
                QStringLiteral("SELECT * FROM records WHERE %1 = ?").arg(Sql::QuotedName(schema_.keyColumn)));
    q.bindInt(1, id);
    if (!q.step())
        return true; // deleted: said by the update itself
    for (int c = 0; c < q.columnCount(); ++c) {
        const QString name = q.columnName(c);
        for (int f = 0; f < schema_.fields.size() && f < expected.size(); ++f) {
            if (schema_.fields.at(f).name != name || f == store_->keyField)
                continue;
            const QString now = q.text(c);
            const bool same = IsNumeric(schema_.fields.at(f).type) ? CompareNumbers(now, expected.at(f)) == 0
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
    for (int f = 0; f < schema_.fields.size(); ++f)
        stored << (f == keyField || f >= values.size() ? QString() : storedValue(f, values.at(f)));
    requireWritable(); // its own message, not a failed change
    try {
        Change change(*this);
        QString sets;
        for (int f = 0; f < schema_.fields.size(); ++f) {
            if (f != keyField && schema_.fields.at(f).type != TFieldType::ftAutoInc)
                sets += (sets.isEmpty() ? QString() : QStringLiteral(", ")) +
                        Sql::QuotedName(schema_.fields.at(f).name) + QStringLiteral(" = ?");
        }
        if (!sets.isEmpty()) {
            // An edit made from an older text must not undo another user's newer change.
            if (!expected.isEmpty() && !sameAs(id, expected))
                throw EDatabaseError(
                    QStringLiteral("Record was changed by another user: %1. The table was read again; "
                                   "make the change again.")
                        .arg(path_));
            Statement up(*db_, QStringLiteral("UPDATE records SET %1 WHERE %2 = ?")
                                   .arg(sets, Sql::QuotedName(schema_.keyColumn)));
            int b = 1;
            for (int f = 0; f < schema_.fields.size(); ++f) {
                if (f != keyField && schema_.fields.at(f).type != TFieldType::ftAutoInc)
                    bindValue(up, b++, schema_.fields.at(f), stored.at(f));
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
        for (int f = 0; f < schema_.fields.size(); ++f) {
            if (f != keyField && schema_.fields.at(f).type == TFieldType::ftAutoInc)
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
        Statement del(
            *db_, QStringLiteral("DELETE FROM records WHERE %1 = ?").arg(Sql::QuotedName(schema_.keyColumn)));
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
    if (!readOnlyReason_.isEmpty() || !schema_.wal)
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
    auto clue = std::async(TableLoader::SideBySide(st.ids.size()), [&] {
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
    return schema_.password.isSet();
}

bool TableFile::acceptsAny(const QStringList &passwords)
{
    return schema_.password.acceptsAny(passwords);
}

void TableFile::protect(const QString &password)
{
    const TablePassword protection = TablePassword::Make(password, path_);
    requireWritable(); // its own message, not a failed change
    try {
        Change change(*this);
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
