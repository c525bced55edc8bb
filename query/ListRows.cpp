#include "query/ListRows.h"

#include "store/QueryResult.h"
#include "store/RecordStore.h"

#include <algorithm>
#include <cstring>

namespace {

bool SamePair(const SearchedTable &a, quint32 sa, const SearchedTable &b, quint32 sb)
{
    return CompareTexts(a.store->text(sa, a.wordField), b.store->text(sb, b.wordField), false) == 0 &&
           CompareTexts(a.store->text(sa, a.clueField), b.store->text(sb, b.clueField), false) == 0;
}

// Over a text's bytes as held: a text is held one way only, whichever way it came in, so equal
// texts hash alike.
quint64 TextHash(const StoredText &t, quint64 h)
{
    constexpr quint64 K = 0x9E3779B97F4A7C15ull;
    const auto *p = static_cast<const unsigned char *>(t.data);
    size_t bytes = size_t(t.size) * (t.wide ? sizeof(char16_t) : 1);
    h = (h ^ (quint64(bytes) << 2 ^ (t.wide ? 1 : 0) ^ (t.page == NarrowText::Page::Central ? 2 : 0))) * K;
    for (; bytes >= 8; bytes -= 8, p += 8) {
        quint64 v;
        std::memcpy(&v, p, 8);
        h = (h ^ v) * K;
        h ^= h >> 29;
    }
    if (bytes != 0) {
        quint64 v = 0;
        std::memcpy(&v, p, bytes);
        h = (h ^ v) * K;
        h ^= h >> 29;
    }
    return h;
}

quint64 PairHash(const SearchedTable &t, quint32 slot)
{
    const quint64 h =
        TextHash(t.store->text(slot, t.clueField), TextHash(t.store->text(slot, t.wordField), 0));
    const quint64 mixed = (h ^ (h >> 31)) * 0xBF58476D1CE4E5B9ull;
    return (mixed ^ (mixed >> 32)) | 1; // never 0, which marks a free entry
}

// The same rows of the same records: a question asked again gives equal rows in a new result.
bool SameRows(const EarlierPairs::Source &a, const EarlierPairs::Source &b)
{
    return a.table.store == b.table.store && a.revision == b.revision &&
           a.table.wordField == b.table.wordField && a.table.clueField == b.table.clueField &&
           (a.rows == b.rows || (a.rows && b.rows && a.rows->rowSlots() == b.rows->rowSlots()));
}

} // namespace

EarlierPairs::EarlierPairs() = default;

EarlierPairs::~EarlierPairs() = default;

void EarlierPairs::add(const SearchedTable &table, std::shared_ptr<const QueryResult> rows)
{
    if (!table.store || !rows || table.wordField < 0 || table.clueField < 0)
        return;
    const quint64 revision = table.store->revision();
    sources_.push_back({table, std::move(rows), revision});
}

void EarlierPairs::grow(size_t rows) const
{
    size_t size = 16;
    while (size < 2 * rows)
        size *= 2;
    if (size <= entries_.size())
        return;
    std::vector<Entry> old(size);
    std::swap(old, entries_);
    const size_t mask = entries_.size() - 1;
    for (const Entry &e : old) {
        if (e.hash == 0)
            continue;
        size_t at = size_t(e.hash) & mask;
        while (entries_[at].hash != 0)
            at = (at + 1) & mask;
        entries_[at] = e;
    }
}

void EarlierPairs::insertFrom(size_t source) const
{
    const Source &s = sources_[source];
    const std::vector<quint32> &rowSlots = s.rows->rowSlots();
    grow(filled_ + rowSlots.size());
    const size_t mask = entries_.size() - 1;
    for (const quint32 slot : rowSlots) {
        const quint64 h = PairHash(s.table, slot);
        size_t at = size_t(h) & mask;
        while (entries_[at].hash != 0)
            at = (at + 1) & mask;
        entries_[at] = {h, slot, quint32(source)};
    }
    filled_ += rowSlots.size();
}

bool EarlierPairs::holds(const SearchedTable &table, quint32 slot) const
{
    for (; inserted_ < sources_.size(); ++inserted_)
        insertFrom(inserted_);
    if (entries_.empty())
        return false;
    const quint64 h = PairHash(table, slot);
    const size_t mask = entries_.size() - 1;
    for (size_t at = size_t(h) & mask; entries_[at].hash != 0; at = (at + 1) & mask) {
        const Entry &e = entries_[at];
        if (e.hash == h && SamePair(sources_[e.source].table, e.slot, table, slot))
            return true;
    }
    return false;
}

ListFilter::ListFilter(int wordField, int clueField, int scoreField, int minScore)
    : table_{nullptr, wordField, clueField, scoreField}, minScore_(minScore)
{
}

ListFilter::~ListFilter() = default;

namespace {

std::vector<quint64> RevisionOf(const RecordStore &store)
{
    return {quint64(quintptr(&store)), store.revision()};
}

} // namespace

bool ListFilter::underMinimum(quint32 slot)
{
    // Without scores a minimum leaves nothing out: nothing says those records are poor.
    if (minScore_ <= 0 || table_.scoreField < 0)
        return false;
    const std::vector<quint64> at = RevisionOf(*table_.store);
    if (at != scoresAt_) {
        scores_.assign(table_.store->slotCount(), -1);
        QString scratch;
        for (quint32 s = 0; s < quint32(scores_.size()); ++s) {
            bool ok = false;
            const int v = table_.store->text(s, table_.scoreField).view(scratch).toInt(&ok);
            scores_[s] = ok ? qint16(std::clamp(v, -1, 32767)) : qint16(-1);
        }
        scoresAt_ = at;
    }
    // A record without a score is under every minimum.
    return scores_[slot] < minScore_;
}

std::shared_ptr<const QueryResult> ListFilter::rowsOf(std::shared_ptr<const QueryResult> rows,
                                                      const EarlierPairs &earlier)
{
    if (!rows || rows->isEmpty() || (earlier.empty() && minScore_ <= 0))
        return rows;
    table_.store = rows->store();
    std::vector<EarlierPairs::Source> from = earlier.sources();
    from.push_back({table_, rows, table_.store->revision()});
    if (lastKept_ && from.size() == lastFrom_.size() &&
        std::equal(from.begin(), from.end(), lastFrom_.begin(), SameRows))
        return lastKept_;
    const std::vector<quint32> &rowSlots = rows->rowSlots();
    std::vector<quint32> kept;
    kept.reserve(rowSlots.size());
    for (const quint32 slot : rowSlots) {
        if (underMinimum(slot) || (!earlier.empty() && earlier.holds(table_, slot)))
            continue;
        kept.push_back(slot);
    }
    lastKept_ = kept.size() == rowSlots.size()
                    ? rows
                    : std::make_shared<const QueryResult>(rows->store(), std::move(kept));
    lastFrom_ = std::move(from);
    return lastKept_;
}
