#pragma once

#include "store/KeptList.h"
#include "store/LargePages.h"
#include "store/NarrowText.h"
#include "store/TableDefs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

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
    SlotKeys ids;
    std::vector<quint8> dead;
    TextArena arena;
    std::vector<quint32> byId; // live slots in key order
    std::optional<IndexOrder> primary;
    std::vector<IndexOrder> secondary;
    qint64 generation = 0;
    // Moves on with every change to the slots or the orders, so a copy made from them can tell
    // it is still right without comparing.
    quint64 revision = 0;
    std::vector<KeptList> signatures;  // per field, one a slot, filled on first use
    std::vector<KeptList> details;     // the same for ClueDetailSignature
    std::vector<KeptList> shapes;      // the same for ShapeOf
    std::vector<KeptList> anagramKeys; // the same for AnagramKey
    std::vector<KeptList> letterFacts; // the same for LetterFactsOf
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
    // A text's TextLetters in the low 16 bits, its TextLastLetter above them.
    static quint64 LetterFactsOf(QStringView text);
    const quint64 *letterFactsOf(int field);
    // After a pass that read the kept list at `list` whole (see KeptList::release).
    void releaseKept(const quint64 *list) const;
    // After a pass: the pages of lists read in place here and there (see KeptList::releaseReached),
    // but for the lists in `keep`, which the same kind of question asked again reads.
    void releaseReachedKept(std::span<const quint64 *const> keep) const;
    // Before a pass that reads much of the kept list at `list` (see KeptList::readIn).
    void readInKept(const quint64 *list) const;

    int fieldCount() const { return int(fields.size()); }
    // The fields that hold texts: all but the key field.
    size_t stored() const { return size_t(fields.size()) - (keyField >= 0 ? 1 : 0); }
    // The key field's text is empty: its value is the slot's id.
    StoredText text(quint32 slot, int field) const { return arena.text(ref(slot, field)); }
    // Where a slot's field text lies.
    TextRef ref(quint32 slot, int field) const
    {
        if (field == keyField)
            return {};
        const quint16 *p = &places_[size_t(slot) * stride()];
        const quint32 start = quint32(p[0]) | quint32(p[1]) << 16;
        const size_t column = size_t(field) - (keyField >= 0 && field > keyField ? 1 : 0);
        if (p[2] == Apart)
            return apart_[start + column];
        quint32 off = start;
        for (size_t i = 0; i < column; ++i)
            off += p[2 + i] & SizeMask;
        const quint16 length = p[2 + column];
        return TextArena::Narrow(off, length & SizeMask, NarrowText::PageIn(length, PageShift));
    }
    // Where a slot's places lie, for fetching them ahead.
    const void *refPlace(quint32 slot) const { return &places_[size_t(slot) * stride()]; }
    // A text of a new slot: bytes of NarrowText, or, when bytes is null, the UTF-16 characters
    // of a text with a character that has no byte.
    struct NewText {
        const char *bytes = nullptr;
        const char16_t *chars = nullptr;
        qsizetype size = 0;
        NarrowText::Page page = NarrowText::Page::Latin;
    };
    // Loading: the texts of the next slot, in field order without the key field.
    void reserveSlots(size_t count);
    void pushTexts(const NewText *texts);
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
    static constexpr quint16 Apart = 0xFFFF;    // as the first length: the slot's texts are in apart_
    static constexpr int PageShift = 14;        // a length's top two bits: its text's page
    static constexpr quint16 SizeMask = 0x3FFF; // texts kept together are shorter than LongText
    size_t stride() const { return 2 + stored(); }
    // The kept list whose values lie at `list`, if any.
    const KeptList *keptAt(const quint64 *list) const;
    // Per slot: where its texts start (two halves), then each stored field's length. The narrow
    // texts of a slot lie one after another, so one start serves them all; a slot with a wide or
    // long text has its own references in apart_, from the start.
    std::vector<quint16> places_;
    std::vector<TextRef> apart_;
};
