#include "store/TableLoader.h"

#include "store/FilterCache.h"
#include "store/NarrowText.h"
#include "store/RowStream.h"
#include "store/SideBySide.h"

#include <QFileInfo>

#include <algorithm>

namespace TableLoader {

namespace {

// One batch of the records' rows into the store: ASCII texts, the most, are copied as they are,
// the rest decoded from UTF-8.
void StoreRows(const RowStream::Batch &batch, RecordStore::Builder &built,
               std::vector<std::vector<char>> &buffers, std::vector<QString> &wide)
{
    const size_t k = built.records().stored();
    buffers.resize(k);
    wide.resize(k);
    std::vector<RecordStore::NewText> texts(k);
    const char *bytes = batch.bytes.data();
    const qint32 *size = batch.sizes.data();
    for (const qint64 key : batch.keys) {
        for (size_t i = 0; i < k; ++i) {
            const qint32 n = std::max(*size++, 0);
            const char *text = bytes;
            bytes += n;
            RecordStore::NewText &t = texts[i];
            t = {text, nullptr, n, NarrowText::Page::Latin};
            unsigned char high = 0;
            for (qint32 c = 0; c < n; ++c)
                high |= static_cast<unsigned char>(text[c]);
            if (high < 0x80)
                continue;
            std::vector<char> &buffer = buffers[i];
            if (buffer.size() < size_t(n))
                buffer.resize(size_t(n));
            t.size = NarrowText::FromUtf8(text, n, buffer.data(), t.page);
            t.bytes = buffer.data();
            if (t.size < 0) {
                wide[i] = NarrowText::Utf8Text(text, n);
                t = {nullptr, reinterpret_cast<const char16_t *>(wide[i].constData()), wide[i].size(),
                     NarrowText::Page::Latin};
            }
        }
        built.add(key, texts.data());
    }
}

// FilterCache::RecordHash of every slot, in slot order.
std::vector<quint64> HashRecords(const RecordStore &st)
{
    std::vector<quint64> hashes;
    ResizeLarge(hashes, st.slotCount());
    InHalves(hashes.size(), [&](size_t from, size_t to) {
        for (size_t s = from; s < to; ++s)
            hashes[s] = FilterCache::RecordHash(st, quint32(s));
    });
    return hashes;
}

// The key first, then every other field, in key order.
QString RowsQuery(const TableSchema &schema, int keyField)
{
    QString sql = QStringLiteral("SELECT ") + Sql::QuotedName(schema.keyColumn);
    for (int f = 0; f < schema.fields.size(); ++f) {
        if (f != keyField)
            sql += QStringLiteral(", ") + Sql::QuotedName(schema.fields.at(f).name);
    }
    return sql + QStringLiteral(" FROM records ORDER BY ") + Sql::QuotedName(schema.keyColumn);
}

// No record takes fewer bytes of the file than this (its cell, the cell's pointer, its header),
// so the file's size bounds how many records it holds.
constexpr qint64 LeastRecordBytes = 8;

void ReadRows(Sql::Connection &db, const TableSchema &schema, const QString &path,
              RecordStore::Builder &built)
{
    Sql::Statement q(db, RowsQuery(schema, built.records().keyField()));
    size_t room = 0;
    {
        // Room for the records up to the highest key, so that loading never moves them; room not
        // used is never touched and costs no memory. A far higher key than the file can hold
        // records for reserves only what it can hold.
        Sql::Statement top(
            db, QStringLiteral("SELECT max(%1) FROM records").arg(Sql::QuotedName(schema.keyColumn)));
        if (top.step()) {
            const qint64 bytes = QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
            room = size_t(
                std::clamp<qint64>(top.integer(0), 0, std::max<qint64>(bytes / LeastRecordBytes, 1 << 16)));
            built.reserve(room);
        }
    }
    // The engine reads the next rows on another processor while these are stored.
    RowStream rows(q, int(built.records().stored()), SideBySide(room) == std::launch::async);
    std::vector<std::vector<char>> buffers;
    std::vector<QString> wide;
    while (const RowStream::Batch *batch = rows.next())
        StoreRows(*batch, built, buffers, wide);
}

} // namespace

std::launch SideBySide(size_t records)
{
    return PartsFor(records) > 1 ? std::launch::async : std::launch::deferred;
}

qint64 DataVersion(Sql::Connection &db)
{
    Sql::Statement q(db, QStringLiteral("PRAGMA data_version"));
    q.step();
    return q.integer(0);
}

Loaded Load(Sql::Connection &db, const TableSchema &schema, const QString &path, const QString &base,
            const IndexAdopter &adoptIndexes)
{
    Loaded loaded;
    Sql::Transaction read(db, Sql::Transaction::Read);
    RecordStore::Builder built(schema.fields, schema.keyField(), TableSchema::Generation(db, path));
    ReadRows(db, schema, path, built);
    built.endSlots();
    const RecordStore &st = built.records();
    loaded.dataVersion = DataVersion(db);
    // Hashed when there are kept signatures or orders to check them with.
    const bool cached = QFileInfo::exists(FilterCache::FileName(base)) ||
                        QFileInfo::exists(base + QStringLiteral(".xg0")) ||
                        QFileInfo::exists(base + QStringLiteral(".px"));
    const std::vector<quint64> hashes = cached ? HashRecords(st) : std::vector<quint64>();
    // The kept search data is read beside the index files: each fills its own part of the store.
    auto kept = std::async(SideBySide(st.slotCount()), [&] { FilterCache::Load(base, st, hashes); });
    adoptIndexes(built, hashes);
    kept.get();
    loaded.store = built.build();
    return loaded;
}

} // namespace TableLoader
