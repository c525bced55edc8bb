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

QStringView StoredText::view(QString &scratch) const
{
    if (wide)
        return QStringView(utf16(), size);
    NarrowText::DecodeInto(bytes(), size, page, scratch);
    return scratch;
}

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

void SlotKeys::push_back(qint64 key)
{
    if (!wide_ && key >= 0 && key <= qint64(std::numeric_limits<quint32>::max())) {
        small_.push_back(quint32(key));
        return;
    }
    if (!wide_) {
        all_.reserve(std::max(small_.capacity(), small_.size() + 1));
        all_.assign(small_.begin(), small_.end());
        std::vector<quint32>().swap(small_);
        wide_ = true;
    }
    all_.push_back(key);
}

// ---------------------------------------------------------------------------------------------
// RecordStore

quint32 RecordStore::addSlot(qint64 id, const QStringList &values)
{
    const quint32 slot = quint32(ids.size());
    ++revision;
    ids.push_back(id);
    dead.push_back(0);
    // Kept from record to record: an import adds millions.
    thread_local std::vector<NewText> texts;
    thread_local std::vector<std::vector<char>> bytes;
    texts.clear();
    if (bytes.size() < stored())
        bytes.resize(stored());
    for (int f = 0; f < fieldCount(); ++f) {
        if (f == keyField)
            continue;
        NewText t;
        if (f < values.size()) {
            const QString &v = values.at(f);
            const auto *chars = reinterpret_cast<const char16_t *>(v.constData());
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
    pushTexts(texts.data());
    const auto value = [&](size_t f) {
        return int(f) != keyField && f < size_t(values.size()) ? QStringView(values.at(qsizetype(f)))
                                                               : QStringView();
    };
    for (size_t f = 0; f < signatures.size(); ++f) {
        if (!signatures[f].empty())
            signatures[f].push_back(ClueSignature(value(f)));
    }
    for (size_t f = 0; f < details.size(); ++f) {
        if (!details[f].empty())
            details[f].push_back(ClueDetailSignature(value(f)));
    }
    for (size_t f = 0; f < shapes.size(); ++f) {
        if (!shapes[f].empty())
            shapes[f].push_back(ShapeOf(value(f)));
    }
    for (size_t f = 0; f < anagramKeys.size(); ++f) {
        if (!anagramKeys[f].empty())
            anagramKeys[f].push_back(AnagramKey(value(f)));
    }
    for (size_t f = 0; f < letterFacts.size(); ++f) {
        if (!letterFacts[f].empty())
            letterFacts[f].push_back(LetterFactsOf(value(f)));
    }
    return slot;
}

namespace {

// A field's list of bits per slot, made for every slot on first use.
const quint64 *KeptBits(const RecordStore &st, std::vector<KeptList> &lists, int field,
                        quint64 (*bitsOf)(QStringView))
{
    if (lists.size() < size_t(st.fieldCount()))
        lists.resize(size_t(st.fieldCount()));
    KeptList &list = lists[size_t(field)];
    if (list.empty() && !st.ids.empty()) {
        std::vector<quint64> values;
        ResizeLarge(values, st.ids.size());
        InHalves(values.size(), [&](size_t from, size_t to) {
            QString scratch;
            for (size_t s = from; s < to; ++s)
                values[s] = bitsOf(st.text(quint32(s), field).view(scratch));
        });
        list = KeptList(std::move(values));
    }
    return list.data();
}

} // namespace

const quint64 *RecordStore::signaturesOf(int field)
{
    return KeptBits(*this, signatures, field, ClueSignature);
}

const quint64 *RecordStore::detailsOf(int field)
{
    return KeptBits(*this, details, field, ClueDetailSignature);
}

quint64 RecordStore::ShapeOf(QStringView text)
{
    return quint64(std::min<qsizetype>(text.size(), 255)) | quint64(TextHead(text)) << 8;
}

const quint64 *RecordStore::shapesOf(int field)
{
    return KeptBits(*this, shapes, field, ShapeOf);
}

const quint64 *RecordStore::anagramKeysOf(int field)
{
    return KeptBits(*this, anagramKeys, field, AnagramKey);
}

quint64 RecordStore::LetterFactsOf(QStringView text)
{
    return quint64(TextLetters(text)) | quint64(TextLastLetter(text)) << 16;
}

const quint64 *RecordStore::letterFactsOf(int field)
{
    return KeptBits(*this, letterFacts, field, LetterFactsOf);
}

const KeptList *RecordStore::keptAt(const quint64 *list) const
{
    for (const auto *kind : {&signatures, &details, &shapes, &anagramKeys, &letterFacts}) {
        for (const KeptList &kept : *kind) {
            if (list != nullptr && kept.data() == list)
                return &kept;
        }
    }
    return nullptr;
}

void RecordStore::releaseKept(const quint64 *list) const
{
    if (const KeptList *kept = keptAt(list))
        kept->release();
}

void RecordStore::releaseReachedKept(std::span<const quint64 *const> keep) const
{
    for (const auto *kind : {&signatures, &details, &shapes, &anagramKeys, &letterFacts}) {
        for (const KeptList &kept : *kind) {
            if (std::find(keep.begin(), keep.end(), kept.data()) == keep.end())
                kept.releaseReached();
        }
    }
}

void RecordStore::readInKept(const quint64 *list) const
{
    if (const KeptList *kept = keptAt(list))
        kept->readIn();
}

const IndexOrder *RecordStore::findIndex(const QString &name) const
{
    if (name.isEmpty())
        return primary ? &*primary : nullptr;
    for (const IndexOrder &ix : secondary) {
        if (ix.def.name.compare(name, Qt::CaseInsensitive) == 0)
            return &ix;
    }
    return nullptr;
}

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
            if (fields.at(f).name.compare(name, Qt::CaseInsensitive) == 0)
                found = f;
        }
        if (found < 0)
            throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
        ix.fields.push_back(found);
    }
    if (ix.fields.empty())
        throw EDatabaseError(QStringLiteral("Index '%1' has no fields").arg(def.name));
    ix.byKey = ix.fields.size() == 1 && ix.fields.front() == keyField;
    return ix;
}

int CompareNumbers(QStringView a, QStringView b)
{
    // An empty value sorts before every number.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? -1 : 1);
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
    if (t.page == NarrowText::Page::Central)
        return f(static_cast<const char8_t *>(t.data));
    return f(t.bytes());
}

int CompareTexts(const StoredText &a, const StoredText &b, bool caseInsensitive)
{
    return WithChars(a, [&](const auto *ca) {
        return WithChars(b, [&](const auto *cb) {
            return caseInsensitive ? Collation::compareFolded(ca, a.size, cb, b.size)
                                   : Collation::compareExact(ca, a.size, cb, b.size);
        });
    });
}

} // namespace

int RecordStore::compare(const IndexOrder &index, quint32 a, quint32 b) const
{
    for (const int f : index.fields) {
        int c;
        if (f == keyField) {
            c = ids[a] < ids[b] ? -1 : (ids[a] > ids[b] ? 1 : 0);
        } else {
            const StoredText ta = text(a, f);
            const StoredText tb = text(b, f);
            if (IsNumeric(fields.at(f).type)) {
                // Kept, so that sorting a numeric index does not allocate at every comparison.
                thread_local QString sa, sb;
                c = CompareNumbers(ta.view(sa), tb.view(sb));
            } else {
                c = CompareTexts(ta, tb, index.caseInsensitive);
            }
        }
        if (c != 0)
            return c;
    }
    return ids[a] < ids[b] ? -1 : (ids[a] > ids[b] ? 1 : 0);
}

int RecordStore::compareKey(const IndexOrder &index, quint32 slot, const QStringList &key) const
{
    const size_t n = std::min(index.fields.size(), size_t(key.size()));
    for (size_t i = 0; i < n; ++i) {
        const int f = index.fields[i];
        const QString &k = key.at(qsizetype(i));
        int c;
        if (f == keyField) {
            c = CompareNumbers(QString::number(ids[slot]), k);
        } else if (IsNumeric(fields.at(f).type)) {
            QString scratch;
            c = CompareNumbers(text(slot, f).view(scratch), k);
        } else {
            const StoredText key{k.constData(), k.size(), true};
            c = CompareTexts(text(slot, f), key, index.caseInsensitive);
        }
        if (c != 0)
            return c;
    }
    return 0;
}

void RecordStore::sort(IndexOrder &index) const
{
    index.order.clear();
    if (index.byKey)
        return;
    index.order = byId;
    const auto less = [&](quint32 a, quint32 b) { return compare(index, a, b) < 0; };
    const int lead = index.fields.empty() ? keyField : index.fields.front();
    if (lead == keyField || IsNumeric(fields.at(lead).type)) {
        std::sort(index.order.begin(), index.order.end(), less);
        return;
    }
    const bool folded = index.caseInsensitive;
    const auto keyAt = [&](quint32 slot, qsizetype from) {
        const StoredText t = text(slot, lead);
        const quint64 chars = WithChars(t, [&](const auto *c) {
            return folded ? Collation::foldedKey(c, t.size, from) : Collation::exactKey(c, t.size, from);
        });
        return PrefixSort::Key{chars, t.size > from + Collation::KeyChars};
    };
    // Slots come in key order, which settles texts that are the same throughout.
    const auto same = [&](quint32 a, quint32 b) {
        return std::all_of(index.fields.begin(), index.fields.end(), [&](int f) {
            return f != keyField && CompareTexts(text(a, f), text(b, f), false) == 0;
        });
    };
    PrefixSort::Sort(index.order, keyAt, less, same);
}

void RecordStore::insertSlot(quint32 slot)
{
    ++revision;
    const qint64 id = ids[slot];
    auto at = std::upper_bound(byId.begin(), byId.end(), id, [&](qint64 v, quint32 s) { return v < ids[s]; });
    byId.insert(at, slot);
    auto insertInto = [&](IndexOrder &ix) {
        if (ix.byKey)
            return;
        auto pos = std::lower_bound(ix.order.begin(), ix.order.end(), slot,
                                    [&](quint32 s, quint32 x) { return compare(ix, s, x) < 0; });
        ix.order.insert(pos, slot);
    };
    if (primary)
        insertInto(*primary);
    for (IndexOrder &ix : secondary)
        insertInto(ix);
}

void RecordStore::removeSlot(quint32 slot)
{
    ++revision;
    dead[slot] = 1;
    const qint64 id = ids[slot];
    auto at = std::lower_bound(byId.begin(), byId.end(), id, [&](quint32 s, qint64 v) { return ids[s] < v; });
    if (at != byId.end() && *at == slot)
        byId.erase(at);
    auto removeFrom = [&](IndexOrder &ix) {
        if (ix.byKey)
            return;
        auto pos = std::lower_bound(ix.order.begin(), ix.order.end(), slot,
                                    [&](quint32 s, quint32 x) { return compare(ix, s, x) < 0; });
        if (pos == ix.order.end() || *pos != slot)
            pos = std::find(ix.order.begin(), ix.order.end(), slot);
        if (pos != ix.order.end())
            ix.order.erase(pos);
    };
    if (primary)
        removeFrom(*primary);
    for (IndexOrder &ix : secondary)
        removeFrom(ix);
}

qint64 RecordStore::slotOfId(qint64 id) const
{
    auto at = std::lower_bound(byId.begin(), byId.end(), id, [&](quint32 s, qint64 v) { return ids[s] < v; });
    if (at != byId.end() && ids[*at] == id)
        return *at;
    return -1;
}

void RecordStore::pushTexts(const NewText *texts)
{
    const size_t k = stored();
    qsizetype total = 0;
    bool together = true;
    for (size_t i = 0; i < k; ++i) {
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
        char *to = total != 0 ? arena.takeNarrow(total, start) : nullptr;
        for (size_t i = 0; i < k; ++i) {
            if (texts[i].size != 0)
                std::memcpy(to, texts[i].bytes, size_t(texts[i].size));
            to += texts[i].size;
            p[2 + i] = quint16(texts[i].size) | NarrowText::PageBits<quint16>(texts[i].page, PageShift);
        }
    } else {
        start = quint32(apart_.size());
        for (size_t i = 0; i < k; ++i) {
            const NewText &t = texts[i];
            apart_.push_back(t.bytes ? arena.addNarrow(t.bytes, t.size, t.page)
                                     : arena.addWide(QStringView(t.chars, t.size)));
        }
        p[2] = Apart;
    }
    p[0] = quint16(start);
    p[1] = quint16(start >> 16);
}

void RecordStore::reserveSlots(size_t count)
{
    ids.reserve(count);
    ReserveLarge(dead, count);
    ReserveLarge(places_, count * stride());
}
