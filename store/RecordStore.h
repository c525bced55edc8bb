#pragma once

#include "store/TableDefs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

// The records of one file in memory: their texts, their slots and their orders. Knows nothing of
// where they are stored.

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

// Orders the texts of a numeric field: an empty one before every number.
int CompareNumbers(QStringView a, QStringView b);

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
    TextArena arena;
    std::vector<quint32> byId; // live slots in key order
    std::optional<IndexOrder> primary;
    std::vector<IndexOrder> secondary;
    qint64 generation = 0;
    // Moves on with every change to the slots or the orders, so a copy made from them can tell
    // it is still right without comparing.
    quint64 revision = 0;
    std::vector<std::vector<quint64>> signatures;  // per field and slot, filled on first use
    std::vector<std::vector<quint64>> details;     // the same for ClueDetailSignature
    std::vector<std::vector<quint64>> shapes;      // the same for ShapeOf
    std::vector<std::vector<quint64>> anagramKeys; // the same for AnagramKey
    // The revision and number of lists the filter cache file holds as they are, if any.
    quint64 cachedRevision = ~quint64(0);
    size_t cachedLists = 0;
    // The clue signature of a slot's field text, kept for every slot once asked for.
    quint64 signature(quint32 slot, int field) { return signaturesOf(field)[slot]; }
    const quint64 *signaturesOf(int field);
    quint64 detail(quint32 slot, int field) { return detailsOf(field)[slot]; }
    const quint64 *detailsOf(int field);
    // A text's length (255 for any longer) in the low byte, its TextHead above it.
    static quint64 ShapeOf(QStringView text);
    const quint64 *shapesOf(int field);
    const quint64 *anagramKeysOf(int field);

    int fieldCount() const { return int(fields.size()); }
    QStringView text(quint32 slot, int field) const { return arena.view(ref(slot, field)); }
    // Where a slot's field text lies; the place itself may be fetched ahead.
    TextRef ref(quint32 slot, int field) const { return refs_[at(slot, field)]; }
    const TextRef *refPlace(quint32 slot, int field) const { return &refs_[at(slot, field)]; }
    // Loading: the texts of the next slot, one field after another.
    void reserveSlots(size_t count);
    void pushRef(TextRef ref) { refs_.push_back(ref); }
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

private:
    size_t at(quint32 slot, int field) const { return size_t(slot) * fields.size() + size_t(field); }
    std::vector<TextRef> refs_; // by slot, then field
};
