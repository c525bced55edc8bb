#pragma once

#include "store/KeptList.h"
#include "store/LargePages.h"
#include "store/NarrowText.h"
#include "store/SearchLists.h"
#include "store/TableDefs.h"
#include "store/ThreadOwner.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <atomic>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <vector>

// The records of one file in memory: their texts, their slots and their orders. Knows nothing of
// where they are stored.

// A stored text: a byte a character when every character has one (see NarrowText), else UTF-16.
struct StoredText {
    const void *data = nullptr;
    qsizetype size = 0;
    bool wide = false;
    NarrowText::Page page = NarrowText::Page::Latin; // of a narrow text

    bool isEmpty() const { return size == 0; }
    const char *bytes() const { return static_cast<const char *>(data); }
    const char16_t *utf16() const { return static_cast<const char16_t *>(data); }
    QString toString() const;
    // The text as UTF-16: where it lies when stored so, else decoded into scratch (which the view
    // then reads).
    QStringView view(QString &scratch) const;
};

// Texts of one file, packed into large blocks that never move, so a view may keep reading a
// record's text after the record was changed or deleted through another table object.
struct TextRef {
    quint32 off = 0;
    quint32 len = 0; // top bits: a long text (off is its index in the list of them), a wide text,
                     // then two for a narrow text's page
};

class TextArena {
public:
    // A text with a character that has no byte in NarrowText (any text holds right so, but the
    // bytes take half the room, and RecordHash needs each text held one way only).
    TextRef addWide(QStringView text);
    // Bytes of NarrowText on their page.
    TextRef addNarrow(const char *text, qsizetype size, NarrowText::Page page);
    StoredText text(TextRef ref) const
    {
        if (ref.len == 0)
            return {};
        return {address(ref), size(ref), (ref.len & (LongBit | WideBit)) != 0,
                NarrowText::PageIn(ref.len, PageShift)};
    }
    // Where a text's characters lie, for fetching them ahead.
    const void *address(TextRef ref) const
    {
        if (ref.len & LongBit)
            return long_[ref.off].constData();
        if (ref.len & WideBit)
            return wide_.chunks[ref.off >> ChunkBits].get() + (ref.off & (ChunkSize - 1));
        return narrow_.chunks[ref.off >> ChunkBits].get() + (ref.off & (ChunkSize - 1));
    }
    static qsizetype size(TextRef ref) { return ref.len & ~(LongBit | WideBit | PageMask); }
    // Room for size bytes of narrow texts, in one block; off is where it starts.
    char *takeNarrow(qsizetype size, quint32 &off) { return narrow_.take(quint32(size), off); }
    // The narrow text of size bytes at off.
    static TextRef Narrow(quint32 off, qsizetype size, NarrowText::Page page)
    {
        return {off, quint32(size) | NarrowText::PageBits<quint32>(page, PageShift)};
    }
    // Texts this long are kept apart, each in a string of its own.
    static constexpr qsizetype LongText = 4096;

private:
    static constexpr quint32 ChunkBits = 22;
    static constexpr quint32 ChunkSize = 1u << ChunkBits;
    static constexpr quint32 LongBit = 0x80000000u;
    static constexpr quint32 WideBit = 0x40000000u;
    static constexpr int PageShift = 28;
    static constexpr quint32 PageMask = 3u << PageShift;
    template <typename Char> struct Blocks {
        struct Free {
            void operator()(Char *block) const { ::operator delete(block, std::align_val_t(LargePageBytes)); }
        };
        std::vector<std::unique_ptr<Char[], Free>> chunks;
        quint32 used = ChunkSize; // in the last block
        // Room for size characters; off is where they are.
        Char *take(quint32 size, quint32 &off);
    };
    Blocks<char> narrow_;
    Blocks<char16_t> wide_;
    std::vector<QString> long_;
};

// The keys of a store's slots: four bytes each while every key fits in them, as nearly all do.
class SlotKeys {
public:
    qint64 operator[](size_t slot) const { return wide_ ? all_[slot] : qint64(small_[slot]); }
    size_t size() const { return wide_ ? all_.size() : small_.size(); }
    bool empty() const { return size() == 0; }
    qint64 back() const { return (*this)[size() - 1]; }
    void reserve(size_t count);
    void push_back(qint64 key);

private:
    bool wide_ = false;
    std::vector<quint32> small_;
    std::vector<qint64> all_; // every key, once one does not fit in four bytes
};

// Orders the texts of a numeric field: an empty one before every number.
int CompareNumbers(QStringView a, QStringView b);
// Orders two stored texts, of one store or of two, as the indexes do (Collation): folded when
// caseInsensitive, else by their characters; equal only for the same characters when exact.
int CompareTexts(const StoredText &a, const StoredText &b, bool caseInsensitive);
// Collation::foldedKey of a stored text: four characters from `from` as one number.
quint64 FoldedKey(const StoredText &t, qsizetype from);

// One index of the loaded records: the live record slots in the index's order.
struct IndexOrder {
    TIndexDef def;
    std::vector<int> fields;
    bool caseInsensitive = false;
    bool byKey = false; // on the key field alone: the order of the records themselves
    std::vector<quint32> order;
};

// The records of one file as loaded at one moment: made by a Builder, then read through const
// views. A record changed through a table object gets a new slot; the old slot keeps its text,
// marked dead, until the store is dropped. Every change goes through the few members below that
// move the revision on. What searches compute from the texts is held apart, in search().
//
// A store belongs to the thread of the table objects that share it. Changes come one at a time
// (asserted in a debug build): from that thread, or from the one a large append hands them to
// while that thread waits on the engine. Search lists may be filled from a second thread (see
// SearchLists::of).
class RecordStore {
    struct Key {}; // only a Builder makes a store
public:
    class Builder;
    RecordStore(Key, QList<TFieldDef> fields, int keyField);
    ~RecordStore();
    RecordStore(const RecordStore &) = delete;
    RecordStore &operator=(const RecordStore &) = delete;

    const QList<TFieldDef> &fields() const { return fields_; }
    int fieldCount() const { return int(fields_.size()); }
    // The auto-increment field the engine numbers; -1 when there is none.
    int keyField() const { return keyField_; }
    // The fields that hold texts: all but the key field.
    size_t stored() const { return size_t(fields_.size()) - (keyField_ >= 0 ? 1 : 0); }
    size_t slotCount() const { return ids_.size(); }
    const SlotKeys &ids() const { return ids_; }
    bool isDead(quint32 slot) const { return dead_[slot] != 0; }
    const std::vector<quint32> &byId() const { return byId_; } // live slots in key order
    const IndexOrder *primary() const { return primary_ ? &*primary_ : nullptr; }
    const std::vector<IndexOrder> &secondary() const { return secondary_; }
    // The file's generation the records were read or last written at; -1 when unknown.
    qint64 generation() const { return generation_; }
    // Moves on with every change to the slots or the orders, so a copy made from them can tell
    // it is still right without comparing.
    quint64 revision() const { return revision_; }
    // The search data of these records. A search fills it through a const view of the records.
    SearchLists &search() const { return *search_; }

    // The key field's text is empty: its value is the slot's id.
    StoredText text(quint32 slot, int field) const { return arena_.text(ref(slot, field)); }
    // Where a slot's field text lies.
    TextRef ref(quint32 slot, int field) const
    {
        if (field == keyField_)
            return {};
        const quint16 *p = &places_[size_t(slot) * stride()];
        const quint32 start = quint32(p[0]) | quint32(p[1]) << 16;
        const size_t column = size_t(field) - (keyField_ >= 0 && field > keyField_ ? 1 : 0);
        if (p[2] == Apart)
            return apart_[start + column];
        quint32 off = start;
        for (size_t i = 0; i < column; ++i)
            off += p[2 + i] & SizeMask;
        const quint16 length = p[2 + column];
        return TextArena::Narrow(off, length & SizeMask, NarrowText::PageIn(length, PageShift));
    }
    // Where a text's characters lie, for fetching them ahead.
    const void *textAddress(TextRef ref) const { return arena_.address(ref); }
    // Where a slot's places lie, for fetching them ahead.
    const void *refPlace(quint32 slot) const { return &places_[size_t(slot) * stride()]; }
    const std::vector<quint32> &orderOf(const IndexOrder *index) const
    {
        return (index == nullptr || index->byKey) ? byId_ : index->order;
    }
    const IndexOrder *findIndex(const QString &name) const; // "" gives the primary index or none
    IndexOrder makeIndex(const TIndexDef &def) const;       // throws for an unknown field
    void sort(IndexOrder &index) const;
    // Compares two slots in the index's order; ties by key.
    int compare(const IndexOrder &index, quint32 a, quint32 b) const;
    // Compares a slot's leading index fields with the given key texts.
    int compareKey(const IndexOrder &index, quint32 slot, const QStringList &key) const;
    qint64 slotOfId(qint64 id) const; // live slot or -1

    // Changes, each moving the revision on.
    // New records with these keys and field texts, in every order; returns the last one's slot.
    quint32 add(std::span<const qint64> ids, const QList<QStringList> &values);
    // The record in a live slot leaves every order; its texts stay.
    void remove(quint32 slot);
    // An order made with makeIndex and sorted, in place of the primary one or of the secondary
    // one of the same name, or beside them.
    void putIndex(IndexOrder index);
    // Not a change of the records: it may run beside one, as a large append commits.
    void setGeneration(qint64 generation) { generation_ = generation; }

    // A text of a new slot: bytes of NarrowText, or, when bytes is null, the UTF-16 characters
    // of a text with a character that has no byte.
    struct NewText {
        const char *bytes = nullptr;
        const char16_t *chars = nullptr;
        qsizetype size = 0;
        NarrowText::Page page = NarrowText::Page::Latin;
    };

private:
    static constexpr quint16 Apart = 0xFFFF;    // as the first length: the slot's texts are in apart_
    static constexpr int PageShift = 14;        // a length's top two bits: its text's page
    static constexpr quint16 SizeMask = 0x3FFF; // texts kept together are shorter than LongText
    size_t stride() const { return 2 + stored(); }
    void reserveSlots(size_t count);
    // A new slot, in no order until it is inserted or the key order is laid out.
    void pushSlot(qint64 id, const NewText *texts);
    quint32 addSlot(qint64 id, const QStringList &values);
    void insertSlot(quint32 slot);
    // byId_ into key order; keys are unique.
    void sortByKey();
    void placeIndex(IndexOrder index);
    // Per slot: where its texts start (two halves), then each stored field's length. The narrow
    // texts of a slot lie one after another, so one start serves them all; a slot with a wide or
    // long text has its own references in apart_, from the start.
    std::vector<quint16> places_;
    std::vector<TextRef> apart_;

    QList<TFieldDef> fields_;
    int keyField_ = -1;
    SlotKeys ids_;
    std::vector<quint8> dead_;
    TextArena arena_;
    std::vector<quint32> byId_;
    std::optional<IndexOrder> primary_;
    std::vector<IndexOrder> secondary_;
    qint64 generation_ = 0;
    quint64 revision_ = 0;
    // The slots' texts as the search lists read them.
    class SlotTexts final : public SearchLists::Texts {
    public:
        explicit SlotTexts(const RecordStore &store) : store_(store) {}
        int fieldCount() const override { return store_.fieldCount(); }
        size_t slotCount() const override { return store_.slotCount(); }
        QStringView text(quint32 slot, int field, QString &scratch) const override
        {
            return store_.text(slot, field).view(scratch);
        }

    private:
        const RecordStore &store_;
    };
    const SlotTexts texts_{*this};
    const std::unique_ptr<SearchLists> search_;
    std::atomic<bool> changing_{false}; // a change is running
};

// Makes a store: the loaded slots, then their orders. Belongs to the thread that loads; while
// it fills the orders, a second thread may fill the store's search lists.
class RecordStore::Builder {
public:
    Builder(QList<TFieldDef> fields, int keyField, qint64 generation = 0);
    void reserve(size_t count);
    // The next slot: its key and its texts in field order without the key field.
    void add(qint64 id, const NewText *texts);
    quint32 add(qint64 id, const QStringList &values);
    // No slot comes after: the key order is laid out.
    void endSlots();
    // The records so far, to check, sort and hash against.
    const RecordStore &records() const { return *store_; }
    // The revision stays: the search lists, which a second thread may be filling, are of it.
    void putIndex(IndexOrder index)
    {
        owner_.check("RecordStore::Builder::putIndex");
        store_->placeIndex(std::move(index));
    }
    std::shared_ptr<RecordStore> build();

private:
    ThreadOwner owner_;
    std::shared_ptr<RecordStore> store_;
    bool slotsEnded_ = false;
};
