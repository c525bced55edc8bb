/*
 * Keeps a table's records in memory. A record gets a slot, the number under which its key, its
 * deleted mark and the places of its texts are kept, while the texts themselves lie in an arena,
 * as single bytes where they can be encoded so. byId_ lists the live slots in key order, and an
 * index holds its own sorted list of slots. A new record goes through addSlot and pushSlot before
 * it enters those lists, by insertion or by a full sort. The Builder fills slots first and makes
 * byId_ only at the end.
 */
#include "store/RecordStore.h"

#include "store/Collation.h"
#include "store/FilterHint.h"
#include "store/LargePages.h"
#include "store/NarrowText.h"
#include "store/PrefixSort.h"
#include "store/SideBySide.h"

#include "common/Errors.h"
#include "common/Matchers.h"

#include <algorithm>
#include <cstring>
#include <limits>

// ---------------------------------------------------------------------------------------------
// StoredText and TextArena

QString StoredText::toString() const
{
    if (wide)
        return QString(reinterpret_cast<const QChar *>(utf16()), size);
    QString out;
    NarrowText::DecodeInto(bytes(), size, page, out);
    return out;
}

// The view points into the stored characters or into scratch, so scratch must outlive it, and two
// texts viewed at once need two of them.
QStringView StoredText::view(QString &scratch) const
{
    if (wide)
        return QStringView(utf16(), size);
    NarrowText::DecodeInto(bytes(), size, page, scratch);
    return scratch;
}

// Gives room for size characters in the last block, or in a new one when they do not fit; the rest
// of the old block then stays unused, so a text never crosses blocks. size must not exceed
// ChunkSize. off holds the block number above ChunkBits and the position below: position 5 of
// block 2 is (2 << ChunkBits) | 5.
template <typename Char> Char *TextArena::Blocks<Char>::take(quint32 size, quint32 &off)
{
    if (used + size > ChunkSize) {
        // Left unfilled: every character is written before it is read. Aligned, so that a big
        // table's blocks (not a small one's first) may lie in large pages.
        constexpr size_t bytes = ChunkSize * sizeof(Char);
        chunks.emplace_back(static_cast<Char *>(::operator new(bytes, std::align_val_t(LargePageBytes))));
        if (chunks.size() > 1)
            PreferLargePages(chunks.back().get(), bytes);
        used = 0;
    }
    off = (quint32(chunks.size() - 1) << ChunkBits) | used;
    Char *at = chunks.back().get() + used;
    used += size;
    return at;
}

TextRef TextArena::addNarrow(const char *text, qsizetype size, NarrowText::Page page)
{
    TextRef ref;
    if (size == 0)
        return ref;
    // A long text becomes a QString of its own, decoded here, so its page need not be recorded.
    // off is then an index into long_, taken before the element is added, and LongBit tells it
    // from a position in a block.
    if (size >= LongText) {
        ref.off = quint32(long_.size());
        ref.len = quint32(size) | LongBit;
        long_.emplace_back();
        NarrowText::DecodeInto(text, size, page, long_.back());
        return ref;
    }
    std::memcpy(narrow_.take(quint32(size), ref.off), text, size_t(size));
    ref.len = quint32(size) | NarrowText::PageBits<quint32>(page, PageShift);
    return ref;
}

TextRef TextArena::addWide(QStringView text)
{
    TextRef ref;
    const qsizetype size = text.size();
    if (size == 0)
        return ref;
    if (size >= LongText) {
        ref.off = quint32(long_.size());
        ref.len = quint32(size) | LongBit;
        long_.push_back(text.toString());
        return ref;
    }
    std::memcpy(wide_.take(quint32(size), ref.off), text.data(), size_t(size) * sizeof(char16_t));
    ref.len = quint32(size) | WideBit;
    return ref;
}

// ---------------------------------------------------------------------------------------------
// SlotKeys

void SlotKeys::reserve(size_t count)
{
    if (wide_)
        ReserveLarge(all_, count);
    else
        ReserveLarge(small_, count);
}

// Keys stay in 32 bits until the first one that is negative or above 4294967295; then all move to
// 64 bits for good. After 5 and 7, pushing -1 copies both into all_, empties small_ and appends
// -1.
void SlotKeys::push_back(qint64 key)
{
    if (!wide_ && key >= 0 && key <= qint64(std::numeric_limits<quint32>::max())) {
        small_.push_back(quint32(key));
        return;
    }
    if (!wide_) {
        // Takes over the room reserved for the short keys, so that a reserve made before the
        // change still serves.
        all_.reserve(std::max(small_.capacity(), small_.size() + 1));
        all_.assign(small_.begin(), small_.end());
        // Swapped with an empty vector because clear() would keep the memory.
        std::vector<quint32>().swap(small_);
        wide_ = true;
    }
    all_.push_back(key);
}

// ---------------------------------------------------------------------------------------------
// RecordStore

namespace {

// Asserts in a debug build that no other change of the same store runs meanwhile.
class OneChange {
public:
    explicit OneChange(std::atomic<bool> &changing) : changing_(changing)
    {
        // This only detects a second change, it does not hold it back. The exchange runs in a
        // release build too, where the assert is gone and other is unused.
        const bool other = changing_.exchange(true, std::memory_order_acquire);
        Q_ASSERT_X(!other, "RecordStore", "changed from two threads at once");
        Q_UNUSED(other);
    }
    ~OneChange() { changing_.store(false, std::memory_order_release); }
    OneChange(const OneChange &) = delete;
    OneChange &operator=(const OneChange &) = delete;

private:
    std::atomic<bool> &changing_;
};

} // namespace

RecordStore::RecordStore(Key, QList<TFieldDef> fields, int keyField)
    : fields_(std::move(fields)), keyField_(keyField), search_(std::make_unique<SearchLists>(texts_))
{
}

RecordStore::~RecordStore() = default;

// Encodes the values and stores them as a new slot, without entering it in byId_ or any index: the
// caller does that. values is indexed by field, the key's place included but skipped; fields
// beyond its end are stored as empty texts.
quint32 RecordStore::addSlot(qint64 id, const QStringList &values)
{
    const quint32 slot = quint32(ids_.size());
    // Kept from record to record: an import adds millions.
    thread_local std::vector<NewText> texts;
    thread_local std::vector<std::vector<char>> bytes;
    texts.clear();
    if (bytes.size() < stored())
        bytes.resize(stored());
    for (int f = 0; f < fieldCount(); ++f) {
        if (f == keyField_)
            continue;
        NewText t;
        if (f < values.size()) {
            const QString &v = values.at(f);
            const auto *chars = reinterpret_cast<const char16_t *>(v.constData());
            // A buffer for each stored field, since the texts gathered here point into the
            // buffers, or into values, until pushSlot copies them.
            std::vector<char> &narrow = bytes[texts.size()];
            narrow.resize(size_t(v.size()));
            t.size = v.size();
            if (NarrowText::Encode(chars, v.size(), narrow.data(), t.page))
                t.bytes = narrow.data();
            else
                t.chars = chars;
        }
        texts.push_back(t);
    }
    pushSlot(id, texts.data());
    search_->added(values, keyField_);
    return slot;
}

// Returns the slot of the last record added, or 0 for an empty batch.
quint32 RecordStore::add(std::span<const qint64> ids, const QList<QStringList> &values)
{
    const OneChange one(changing_);
    Q_ASSERT(ids.size() == size_t(values.size()));
    ++revision_;
    quint32 slot = 0;
    if (values.size() < 256) {
        for (qsizetype i = 0; i < values.size(); ++i) {
            slot = addSlot(ids[size_t(i)], values.at(i));
            insertSlot(slot);
        }
        return slot;
    }
    // A large batch: one sort beats many insertions.
    const size_t room = ids_.size() + size_t(values.size());
    // Grows by at least half, so that a run of batches does not reallocate each time: with a
    // capacity of 1000, a need of 1001 reserves 1500, a need of 5000 reserves 5000.
    if (room > dead_.capacity())
        reserveSlots(std::max(room, dead_.capacity() + dead_.capacity() / 2));
    for (qsizetype i = 0; i < values.size(); ++i) {
        slot = addSlot(ids[size_t(i)], values.at(i));
        byId_.push_back(slot);
    }
    // Must come before the index sorts, which start from a copy of byId_ and rely on its key order
    // for equal texts.
    sortByKey();
    if (primary_)
        sort(*primary_);
    for (IndexOrder &ix : secondary_)
        sort(ix);
    return slot;
}

void RecordStore::putIndex(IndexOrder index)
{
    const OneChange one(changing_);
    ++revision_;
    placeIndex(std::move(index));
}

// Takes no OneChange itself, as putIndex already holds one and a second would trip the assert. A
// primary index replaces the present one; another replaces the secondary index that SameIndex
// matches, or is added.
void RecordStore::placeIndex(IndexOrder index)
{
    if (index.def.options & ixPrimary) {
        primary_ = std::move(index);
        return;
    }
    auto same = std::find_if(secondary_.begin(), secondary_.end(),
                             [&](const IndexOrder &o) { return SameIndex(o.def, index.def); });
    if (same != secondary_.end())
        *same = std::move(index);
    else
        secondary_.push_back(std::move(index));
}

const IndexOrder *RecordStore::findIndex(const QString &name) const
{
    // The empty name asks for the primary index, null when there is none.
    if (name.isEmpty())
        return primary_ ? &*primary_ : nullptr;
    for (const IndexOrder &ix : secondary_) {
        if (ix.def.name.compare(name, Qt::CaseInsensitive) == 0)
            return &ix;
    }
    return nullptr;
}

// Resolves the field names, split at semicolons and trimmed, to field numbers: "Name; Kind;" gives
// two fields. The order list stays empty until sort fills it. Throws for an unknown field or when
// no field is named.
IndexOrder RecordStore::makeIndex(const TIndexDef &def) const
{
    IndexOrder ix;
    ix.def = def;
    ix.caseInsensitive = (def.options & ixCaseInsensitive) != 0;
    const QStringList names = def.fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &raw : names) {
        const QString name = raw.trimmed();
        int found = -1;
        for (int f = 0; f < fieldCount(); ++f) {
            if (fields_.at(f).name.compare(name, Qt::CaseInsensitive) == 0)
                found = f;
        }
        if (found < 0)
            throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
        ix.fields.push_back(found);
    }
    if (ix.fields.empty())
        throw EDatabaseError(QStringLiteral("Index '%1' has no fields").arg(def.name));
    ix.byKey = ix.fields.size() == 1 && ix.fields.front() == keyField_;
    return ix;
}

int CompareNumbers(QStringView a, QStringView b)
{
    // An empty value sorts before every number.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? -1 : 1);
    // Compared as numbers, so "10" comes after "9", which a comparison of texts would turn round.
    // Text that is no number reads as 0.
    const double x = a.toDouble();
    const double y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

namespace {

// Hands f the characters of a text as they are stored.
template <typename F> auto WithChars(const StoredText &t, F f)
{
    if (t.wide)
        return f(t.utf16());
    // The pointer type is all that tells Collation which page the bytes belong to, so this page is
    // passed as char8_t and the other as char.
    if (t.page == NarrowText::Page::Central)
        return f(static_cast<const char8_t *>(t.data));
    return f(t.bytes());
}

} // namespace

int CompareTexts(const StoredText &a, const StoredText &b, bool caseInsensitive)
{
    // Nested so that each side keeps its own stored form: a wide text and a narrow one are
    // compared without decoding either first.
    return WithChars(a, [&](const auto *ca) {
        return WithChars(b, [&](const auto *cb) {
            return caseInsensitive ? Collation::compareFolded(ca, a.size, cb, b.size)
                                   : Collation::compareExact(ca, a.size, cb, b.size);
        });
    });
}

quint64 FoldedKey(const StoredText &t, qsizetype from)
{
    return WithChars(t, [&](const auto *c) { return Collation::foldedKey(c, t.size, from); });
}

// The first field that differs decides, and equal fields fall back to the record key. So records
// with different keys never compare equal, which lets a binary search find the exact place of a
// slot.
int RecordStore::compare(const IndexOrder &index, quint32 a, quint32 b) const
{
    for (const int f : index.fields) {
        int c;
        if (f == keyField_) {
            c = ids_[a] < ids_[b] ? -1 : (ids_[a] > ids_[b] ? 1 : 0);
        } else {
            const StoredText ta = text(a, f);
            const StoredText tb = text(b, f);
            if (IsNumeric(fields_.at(f).type)) {
                // Kept, so that sorting a numeric index does not allocate at every comparison.
                thread_local QString sa, sb;
                // Two strings, because both views are in use at once.
                c = CompareNumbers(ta.view(sa), tb.view(sb));
            } else {
                c = CompareTexts(ta, tb, index.caseInsensitive);
            }
        }
        if (c != 0)
            return c;
    }
    return ids_[a] < ids_[b] ? -1 : (ids_[a] > ids_[b] ? 1 : 0);
}

// Compares only as many fields as the key has values and, unlike compare, does not fall back to
// the record key. With the key {"a"} on an index of two fields, every record whose first field
// equals "a" gives 0, and an empty key gives 0 for all.
int RecordStore::compareKey(const IndexOrder &index, quint32 slot, const QStringList &key) const
{
    const size_t n = std::min(index.fields.size(), size_t(key.size()));
    for (size_t i = 0; i < n; ++i) {
        const int f = index.fields[i];
        const QString &k = key.at(qsizetype(i));
        int c;
        if (f == keyField_) {
            c = CompareNumbers(QString::number(ids_[slot]), k);
        } else if (IsNumeric(fields_.at(f).type)) {
            QString scratch;
            c = CompareNumbers(text(slot, f).view(scratch), k);
        } else {
            // Wraps the key's characters without copying them, as wide text.
            const StoredText key{k.constData(), k.size(), true};
            c = CompareTexts(text(slot, f), key, index.caseInsensitive);
        }
        if (c != 0)
            return c;
    }
    return 0;
}

// Rebuilds the order from byId_, so deleted slots drop out. An index on the key alone keeps an
// empty list, as byId_ already is its order. A numeric or key lead field is sorted by full
// comparisons, a text one by PrefixSort.
void RecordStore::sort(IndexOrder &index) const
{
    index.order.clear();
    if (index.byKey)
        return;
    index.order = byId_;
    const auto less = [&](quint32 a, quint32 b) { return compare(index, a, b) < 0; };
    const int lead = index.fields.empty() ? keyField_ : index.fields.front();
    if (lead == keyField_ || IsNumeric(fields_.at(lead).type)) {
        std::sort(index.order.begin(), index.order.end(), less);
        return;
    }
    const bool folded = index.caseInsensitive;
    const auto keyAt = [&](quint32 slot, qsizetype from) {
        const StoredText t = text(slot, lead);
        const quint64 chars = WithChars(t, [&](const auto *c) {
            return folded ? Collation::foldedKey(c, t.size, from) : Collation::exactKey(c, t.size, from);
        });
        // True when characters remain after this key; a text that ends exactly at from + KeyChars
        // has none.
        return PrefixSort::Key{chars, t.size > from + Collation::KeyChars};
    };
    // Slots come in key order, which settles texts that are the same throughout.
    const auto same = [&](quint32 a, quint32 b) {
        // Compared exactly even in a case-insensitive index. An index that contains the key field
        // never passes, so such slots go to the full comparison.
        return std::all_of(index.fields.begin(), index.fields.end(), [&](int f) {
            return f != keyField_ && CompareTexts(text(a, f), text(b, f), false) == 0;
        });
    };
    PrefixSort::Sort(index.order, keyAt, less, same);
}

// The slot's key and texts must be stored already, since the searches here read them.
void RecordStore::insertSlot(quint32 slot)
{
    const qint64 id = ids_[slot];
    auto at =
        std::upper_bound(byId_.begin(), byId_.end(), id, [&](qint64 v, quint32 s) { return v < ids_[s]; });
    byId_.insert(at, slot);
    auto insertInto = [&](IndexOrder &ix) {
        if (ix.byKey)
            return;
        auto pos = std::lower_bound(ix.order.begin(), ix.order.end(), slot,
                                    [&](quint32 s, quint32 x) { return compare(ix, s, x) < 0; });
        ix.order.insert(pos, slot);
    };
    if (primary_)
        insertInto(*primary_);
    for (IndexOrder &ix : secondary_)
        insertInto(ix);
}

// Takes the slot out of every order but leaves its key and texts stored, so other slots keep their
// numbers and compare can still find where it stood.
void RecordStore::remove(quint32 slot)
{
    const OneChange one(changing_);
    ++revision_;
    dead_[slot] = 1;
    const qint64 id = ids_[slot];
    auto at =
        std::lower_bound(byId_.begin(), byId_.end(), id, [&](quint32 s, qint64 v) { return ids_[s] < v; });
    if (at != byId_.end() && *at == slot)
        byId_.erase(at);
    auto removeFrom = [&](IndexOrder &ix) {
        if (ix.byKey)
            return;
        auto pos = std::lower_bound(ix.order.begin(), ix.order.end(), slot,
                                    [&](quint32 s, quint32 x) { return compare(ix, s, x) < 0; });
        // When the binary search does not land on the slot, a walk through the whole order looks
        // for it.
        if (pos == ix.order.end() || *pos != slot)
            pos = std::find(ix.order.begin(), ix.order.end(), slot);
        if (pos != ix.order.end())
            ix.order.erase(pos);
    };
    if (primary_)
        removeFrom(*primary_);
    for (IndexOrder &ix : secondary_)
        removeFrom(ix);
}

void RecordStore::sortByKey()
{
    const auto byKey = [&](quint32 a, quint32 b) { return ids_[a] < ids_[b]; };
    if (!std::is_sorted(byId_.begin(), byId_.end(), byKey))
        std::sort(byId_.begin(), byId_.end(), byKey);
}

// Gives -1 for an unknown key and for a deleted record, which byId_ no longer holds. The wider
// return type leaves room for -1 beside every slot number.
qint64 RecordStore::slotOfId(qint64 id) const
{
    auto at =
        std::lower_bound(byId_.begin(), byId_.end(), id, [&](quint32 s, qint64 v) { return ids_[s] < v; });
    if (at != byId_.end() && ids_[*at] == id)
        return *at;
    return -1;
}

// Appends one record; texts must hold stored() entries. Short narrow texts go into the arena as
// one run, so only its start and the lengths are kept: with a start of 70000 and lengths 3, 0 and
// 5, the third text begins at 70003. The start is split over two 16-bit places, here 4464 and 1.
void RecordStore::pushSlot(qint64 id, const NewText *texts)
{
    ids_.push_back(id);
    dead_.push_back(0);
    const size_t k = stored();
    qsizetype total = 0;
    bool together = true;
    for (size_t i = 0; i < k; ++i) {
        // One wide or long text sends the whole record the other way; empty texts fit either.
        together =
            together && (texts[i].size == 0 || (texts[i].bytes && texts[i].size < TextArena::LongText));
        total += texts[i].size;
    }
    together = together && total < TextArena::LongText * 16;
    const size_t at = places_.size();
    places_.resize(at + stride());
    quint16 *p = &places_[at];
    quint32 start = 0;
    if (together) {
        char *to = total != 0 ? arena_.takeNarrow(total, start) : nullptr;
        for (size_t i = 0; i < k; ++i) {
            if (texts[i].size != 0)
                std::memcpy(to, texts[i].bytes, size_t(texts[i].size));
            to += texts[i].size;
            p[2 + i] = quint16(texts[i].size) | NarrowText::PageBits<quint16>(texts[i].page, PageShift);
        }
    } else {
        // Each text gets a TextRef of its own here, and start is the index of the first one in
        // apart_. The Apart mark stands where the first length would be.
        start = quint32(apart_.size());
        for (size_t i = 0; i < k; ++i) {
            const NewText &t = texts[i];
            apart_.push_back(t.bytes ? arena_.addNarrow(t.bytes, t.size, t.page)
                                     : arena_.addWide(QStringView(t.chars, t.size)));
        }
        p[2] = Apart;
    }
    p[0] = quint16(start);
    p[1] = quint16(start >> 16);
}

void RecordStore::reserveSlots(size_t count)
{
    ids_.reserve(count);
    ReserveLarge(dead_, count);
    ReserveLarge(places_, count * stride());
}

// ---------------------------------------------------------------------------------------------
// RecordStore::Builder

RecordStore::Builder::Builder(QList<TFieldDef> fields, int keyField, qint64 generation)
    : store_(std::make_shared<RecordStore>(Key{}, std::move(fields), keyField))
{
    store_->generation_ = generation;
}

void RecordStore::Builder::reserve(size_t count)
{
    store_->reserveSlots(count);
}

// Takes texts already encoded, one for each stored field and none for the key field; they are
// copied before the call returns.
void RecordStore::Builder::add(qint64 id, const NewText *texts)
{
    owner_.check("RecordStore::Builder::add");
    Q_ASSERT(!slotsEnded_);
    store_->pushSlot(id, texts);
}

quint32 RecordStore::Builder::add(qint64 id, const QStringList &values)
{
    owner_.check("RecordStore::Builder::add");
    Q_ASSERT(!slotsEnded_);
    return store_->addSlot(id, values);
}

// Fills byId_ with every slot and puts it in key order, so no slot may be added afterwards. A
// second call does nothing, which lets build call it in any case.
void RecordStore::Builder::endSlots()
{
    owner_.check("RecordStore::Builder::endSlots");
    if (slotsEnded_)
        return;
    slotsEnded_ = true;
    RecordStore &st = *store_;
    ResizeLarge(st.byId_, st.ids_.size());
    for (quint32 i = 0; i < st.byId_.size(); ++i)
        st.byId_[i] = i;
    st.sortByKey(); // slots are loaded in key order, but a store built otherwise need not be
}

std::shared_ptr<RecordStore> RecordStore::Builder::build()
{
    owner_.check("RecordStore::Builder::build");
    endSlots();
    // The builder gives up its store here and has none afterwards.
    return std::move(store_);
}
