#pragma once

#include "store/TTableDBF.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
namespace Sql {
class Error;
}

// Texts of one file, packed into large blocks that never move, so a view may keep reading a
// record's text after the record was changed or deleted through another table object.
struct TextRef {
    quint32 off = 0;
    quint32 len = 0; // top bit: the text lives in the list of long texts, off is its index
};

class TextArena {
public:
    TextRef add(const char16_t *text, qsizetype size);
    TextRef add(QStringView text)
    {
        return add(reinterpret_cast<const char16_t *>(text.data()), text.size());
    }
    const char16_t *data(TextRef ref) const
    {
        if (ref.len == 0)
            return u"";
        if (ref.len & LongBit)
            return reinterpret_cast<const char16_t *>(long_[ref.off].constData());
        return chunks_[ref.off >> ChunkBits].get() + (ref.off & (ChunkSize - 1));
    }
    static qsizetype size(TextRef ref) { return ref.len & ~LongBit; }
    QStringView view(TextRef ref) const { return QStringView(data(ref), size(ref)); }
    size_t bytes() const;

private:
    static constexpr quint32 ChunkBits = 20;
    static constexpr quint32 ChunkSize = 1u << ChunkBits;
    static constexpr quint32 LongBit = 0x80000000u;
    static constexpr qsizetype LongText = 4096;
    std::vector<std::unique_ptr<char16_t[]>> chunks_;
    quint32 used_ = ChunkSize; // in the last block
    std::vector<QString> long_;
};

// One index of the loaded records: the live record slots in the index's order.
struct IndexOrder {
    TIndexDef def;
    std::vector<int> fields;
    bool caseInsensitive = false;
    bool byKey = false; // on the key field alone: the order of the records themselves
    std::vector<quint32> order;
};

// The records of one file as loaded at one moment. A record changed through a table object gets
// a new slot; the old slot keeps its text, marked dead, until the store is dropped.
struct RecordStore {
    QList<TFieldDef> fields;
    int keyField = -1; // the auto-increment field numbered by the engine, -1 when there is none
    std::vector<qint64> ids;
    std::vector<quint8> dead;
    std::vector<TextRef> refs; // slot * fieldCount + field
    TextArena arena;
    std::vector<quint32> byId; // live slots in key order
    std::optional<IndexOrder> primary;
    std::vector<IndexOrder> secondary;
    qint64 generation = 0;
    // Moves on with every change to the slots or the orders, so a copy made from them can tell
    // it is still right without comparing.
    quint64 revision = 0;
    std::vector<std::vector<quint64>> signatures; // per field and slot, filled on first use
    std::vector<std::vector<quint64>> details;    // the same for ClueDetailSignature
    std::vector<std::vector<quint64>> shapes;     // the same for ShapeOf
    // The revision and number of lists the filter cache file holds as they are, if any.
    quint64 cachedRevision = ~quint64(0);
    size_t cachedLists = 0;
    // The clue signature of a slot's field text, kept for every slot once asked for.
    quint64 signature(quint32 slot, int field) { return signaturesOf(field)[slot]; }
    const quint64 *signaturesOf(int field);
    quint64 detail(quint32 slot, int field) { return detailsOf(field)[slot]; }
    const quint64 *detailsOf(int field);
    // A text's length (255 for any longer) in the low byte, its TTableDBF::HeadOf above it.
    static quint64 ShapeOf(QStringView text);
    const quint64 *shapesOf(int field);

    int fieldCount() const { return int(fields.size()); }
    QStringView text(quint32 slot, int field) const
    {
        return arena.view(refs[size_t(slot) * size_t(fields.size()) + size_t(field)]);
    }
    quint32 addSlot(qint64 id, const QStringList &values);
    const std::vector<quint32> &orderOf(const IndexOrder *index) const
    {
        return (index == nullptr || index->byKey) ? byId : index->order;
    }
    const IndexOrder *findIndex(const QString &name) const; // "" gives the primary index or none
    IndexOrder makeIndex(const TIndexDef &def) const;       // throws for an unknown field
    void sort(IndexOrder &index) const;
    // Compares two slots in the index's order; ties by key.
    int compare(const IndexOrder &index, quint32 a, quint32 b) const;
    // Compares a slot's leading index fields with the given key texts.
    int compareKey(const IndexOrder &index, quint32 slot, const QStringList &key) const;
    void insertSlot(quint32 slot);
    void removeSlot(quint32 slot);
    qint64 slotOfId(qint64 id) const; // live slot or -1
};

// A table file open in this process: the one SQLite connection and the one record store that
// every table object open on the file shares. Obtained through acquire(); released when the
// last table object lets go of it.
class TableFile {
public:
    // Throws "Table does not exist", "Table is busy", a damaged file, a missing password. A file
    // this process already has is shared, re-read when another process changed it; exclusive
    // mode shuts out other processes only.
    static std::shared_ptr<TableFile> acquire(const QString &dbPath, bool exclusive);
    // Whether any table object of this process has the file.
    static bool inUse(const QString &dbPath);
    // Replaces the table and its index files by an empty one.
    static void create(const QString &dbPath, const QList<TFieldDef> &fields,
                       const QList<TIndexDef> &indexes);
    static QString canonical(const QString &dbPath);

    ~TableFile();
    TableFile(const TableFile &) = delete;
    TableFile &operator=(const TableFile &) = delete;

    const QString &path() const { return path_; }
    bool exclusive() const { return exclusive_; }
    // Why the table cannot be written; empty when it can.
    const QString &readOnlyReason() const { return readOnlyReason_; }
    const std::shared_ptr<RecordStore> &store() const { return store_; }
    // Picks up another process's committed changes; true when the records were reloaded.
    bool syncWithDisk();

    // Each is committed at once; the values are complete records, by field position.
    quint32 append(const QStringList &values);
    quint32 appendMany(const QList<QStringList> &rows); // the last one's slot
    // Refused when the stored record no longer holds `expected` (unless that is empty).
    quint32 update(qint64 id, const QStringList &values, const QStringList &expected = {});
    void remove(qint64 id);
    void flush();
    void addIndex(const TIndexDef &def);
    void pack();
    void protect(const QString &password);
    bool isProtected() const;
    bool acceptsAny(const QStringList &passwords);
    // Cuts and normalises a value the way the field stores it.
    QString storedValue(int field, const QString &value) const;

private:
    struct DbCloser {
        void operator()(sqlite3 *db) const;
    };

    TableFile(const QString &path, bool exclusive);
    TableFile(const QString &path, std::unique_ptr<sqlite3, DbCloser> db); // db holds the lock
    static std::unique_ptr<sqlite3, DbCloser> takeForCreate(const QString &path);
    static void createSchema(sqlite3 *db, const QList<TFieldDef> &fields, qint64 generation);
    void openDatabase();
    void takeExclusive();
    void requireWritable() const;
    bool sameAs(qint64 id, const QStringList &expected);
    void readSchema();
    std::shared_ptr<RecordStore> loadRecords();
    void loadIndexFiles(RecordStore &store);
    void saveIndexFiles(bool mustStore);
    qint64 readGeneration();
    qint64 dataVersion();
    qint64 commitChange(const std::function<void()> &change);
    [[noreturn]] void fail(const QString &what) const;
    [[noreturn]] void rethrow(const QString &what, const Sql::Error &e) const;

    QString path_;
    QString base_; // path without ".db"
    bool exclusive_ = false;
    std::unique_ptr<sqlite3, DbCloser> db_;
    QString readOnlyReason_;
    bool walReady_ = false;
    QString keyColumn_;
    QList<TFieldDef> fields_;
    std::shared_ptr<RecordStore> store_;
    qint64 dataVersion_ = 0;
    bool indexesDirty_ = false;
    QByteArray pwSalt_, pwHash_;
    int pwIterations_ = 0;
};
