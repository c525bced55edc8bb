/*
 * Drops from a list's rows those below its minimum score and those whose word and clue pair an
 * earlier table already gave. ListFilter::rowsOf() applies the score first, then asks
 * EarlierPairs::held(), which hashes the pairs, sorts them by hash and walks them beside the
 * sorted hashes of the rows added so far. Both classes keep results between calls, so a repeated
 * question is answered without the work. Tables must be added in their priority, and a list's own
 * rows only after its rowsOf().
 */
#include "query/ListRows.h"

#include "store/QueryResult.h"
#include "store/RecordStore.h"

#include <algorithm>
#include <cstring>

namespace {

// Settles what the hash only suggests: two different pairs may share a hash, and a row must not be
// dropped for that.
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
    // Length and form go in first, so the zero padding of the tail below cannot pass for text: two
    // bytes and the same two followed by a zero byte differ here.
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
    // The last mixing carries low bits up to the top ones, which SortByHash() takes as the bucket
    // number.
    const quint64 mixed = (h ^ (h >> 31)) * 0xBF58476D1CE4E5B9ull;
    return mixed ^ (mixed >> 32);
}

// The same rows of the same records: a question asked again gives equal rows in a new result.
bool SameRows(const EarlierPairs::Source &a, const EarlierPairs::Source &b)
{
    return a.table.store == b.table.store && a.revision == b.revision &&
           a.table.wordField == b.table.wordField && a.table.clueField == b.table.clueField &&
           (a.rows == b.rows || (a.rows && b.rows && a.rows->rowSlots() == b.rows->rowSlots()));
}

using Hashed = EarlierPairs::Hashed;

bool ByHash(const Hashed &x, const Hashed &y)
{
    return x.hash < y.hash;
}

// Spread by the hash's top bits, then each small bucket sorted: hashes spread evenly, so the
// buckets stay small, and every step reads and writes in order.
void SortByHash(std::vector<Hashed> &v, std::vector<Hashed> &scratch)
{
    if (v.size() < 4096) {
        std::sort(v.begin(), v.end(), ByHash);
        return;
    }
    int bits = 1;
    // Aims at about 64 rows or fewer a bucket: 4096 rows take 6 bits, so 64 buckets, and a million
    // take 14 bits, about 61 rows each. Past 2^26 rows the cap of 20 bits lets the buckets grow.
    while (bits < 20 && (size_t(1) << (bits + 6)) < v.size())
        ++bits;
    const int shift = 64 - bits;
    std::vector<size_t> starts((size_t(1) << bits) + 1, 0);
    // Counted one place further on, so that the running sum turns counts 3, 0, 2 into starts 0, 3,
    // 3, 5: bucket b runs from starts[b] up to starts[b + 1].
    for (const Hashed &h : v)
        ++starts[size_t(h.hash >> shift) + 1];
    for (size_t i = 1; i < starts.size(); ++i)
        starts[i] += starts[i - 1];
    scratch.resize(v.size());
    std::vector<size_t> next(starts.begin(), starts.end() - 1);
    for (const Hashed &h : v)
        scratch[next[size_t(h.hash >> shift)]++] = h;
    for (size_t b = 0; b + 1 < starts.size(); ++b)
        std::sort(scratch.begin() + std::ptrdiff_t(starts[b]),
                  scratch.begin() + std::ptrdiff_t(starts[b + 1]), ByHash);
    std::swap(v, scratch);
}

// The rows' hashes in order of hash, each with its source, or with its place among the rows.
void HashesInto(std::vector<Hashed> &v, std::vector<Hashed> &scratch, const SearchedTable &t,
                const std::vector<quint32> &rowSlots, bool placesAsSource, quint32 source)
{
    v.resize(rowSlots.size());
    for (size_t i = 0; i < rowSlots.size(); ++i)
        v[i] = {PairHash(t, rowSlots[i]), rowSlots[i], placesAsSource ? source : quint32(i)};
    SortByHash(v, scratch);
}

// A buffer kept for the next question up to this many rows; a larger one is given back.
constexpr size_t KeptRows = size_t(1) << 20;

void Trim(std::vector<Hashed> &v)
{
    v.clear();
    if (v.capacity() > KeptRows)
        std::vector<Hashed>().swap(v);
}

} // namespace

EarlierPairs::EarlierPairs() = default;

EarlierPairs::~EarlierPairs() = default;

void EarlierPairs::add(const SearchedTable &table, std::shared_ptr<const QueryResult> rows)
{
    // A table without both fields has no pairs and is skipped, so it hides nothing in later lists.
    if (!table.store || !rows || table.wordField < 0 || table.clueField < 0)
        return;
    const quint64 revision = table.store->revision();
    sources_.push_back({table, std::move(rows), revision});
}

void EarlierPairs::clear()
{
    sources_.clear();
    merged_ = 0;
    lastAskedStore_ = nullptr;
    lastAskedSlots_.clear();
    for (std::vector<Hashed> *v : {&sorted_, &scratch_, &more_, &lastAsked_})
        Trim(*v);
}

std::vector<bool> EarlierPairs::held(const SearchedTable &table, const std::vector<quint32> &rowSlots) const
{
    for (; merged_ < sources_.size(); ++merged_) {
        const Source &s = sources_[merged_];
        // A list's rows are added right after held() was asked about the same slots, so those
        // sorted hashes are taken over. Their `at` is still a place among the slots and has to
        // become the source's number.
        if (s.table.store.get() == lastAskedStore_ && s.rows->rowSlots() == lastAskedSlots_) {
            std::swap(more_, lastAsked_);
            for (Hashed &h : more_)
                h.at = quint32(merged_);
        } else {
            HashesInto(more_, scratch_, s.table, s.rows->rowSlots(), true, quint32(merged_));
        }
        // The swap may have left other hashes in lastAsked_, so it must not be recognised again
        // until held() refills it.
        lastAskedStore_ = nullptr;
        scratch_.resize(sorted_.size() + more_.size());
        std::merge(sorted_.begin(), sorted_.end(), more_.begin(), more_.end(), scratch_.begin(), ByHash);
        std::swap(sorted_, scratch_);
    }
    std::vector<bool> held(rowSlots.size(), false);
    if (sorted_.empty())
        return held;
    HashesInto(lastAsked_, scratch_, table, rowSlots, false, 0);
    const std::vector<Hashed> &mine = lastAsked_;
    // Both in order of hash: one walk along the two.
    size_t j = 0;
    for (const Hashed &m : mine) {
        while (j < sorted_.size() && sorted_[j].hash < m.hash)
            ++j;
        // j stays at the start of the run of equal hashes, because the next row may have the same
        // hash: against 3, 5, 5, 9 two rows with hash 5 both begin at the first 5.
        for (size_t k = j; k < sorted_.size() && sorted_[k].hash == m.hash; ++k) {
            if (SamePair(sources_[sorted_[k].at].table, sorted_[k].slot, table, m.slot)) {
                held[m.at] = true;
                break;
            }
        }
    }
    lastAskedSlots_ = rowSlots;
    lastAskedStore_ = table.store.get();
    return held;
}

ListFilter::ListFilter(int wordField, int clueField, int scoreField, int minScore)
    : table_{nullptr, wordField, clueField, scoreField}, minScore_(minScore)
{
}

ListFilter::~ListFilter() = default;

void ListFilter::readScores()
{
    // Without scores a minimum leaves nothing out: nothing says those records are poor.
    if (minScore_ <= 0 || table_.scoreField < 0)
        return;
    const RecordStore &store = *table_.store;
    if (&store == scoresStore_ && store.revision() == scoresRevision_)
        return;
    scores_.assign(store.slotCount(), -1);
    QString scratch;
    for (quint32 s = 0; s < quint32(scores_.size()); ++s) {
        bool ok = false;
        const int v = store.text(s, table_.scoreField).view(scratch).toInt(&ok);
        // Clamped to fit qint16: 40000 is kept as 32767 and -5 as -1, the value that also marks
        // text that is no number.
        scores_[s] = ok ? qint16(std::clamp(v, -1, 32767)) : qint16(-1);
    }
    scoresStore_ = &store;
    scoresRevision_ = store.revision();
}

std::shared_ptr<const QueryResult> ListFilter::rowsOf(std::shared_ptr<const QueryResult> rows,
                                                      const EarlierPairs &earlier)
{
    if (!rows || rows->isEmpty() || (earlier.empty() && minScore_ <= 0)) {
        // Nothing to work out; what was kept for the last rows no longer goes with scoredRows().
        lastScored_ = rows;
        lastKept_.reset();
        lastFrom_.clear();
        return rows;
    }
    table_.store = rows->store();
    std::vector<EarlierPairs::Source> from = earlier.sources();
    from.push_back({table_, rows, table_.store->revision()});
    // The minimum needs no comparing, since it is fixed for this filter. lastScored_ dates from
    // the same run and still goes with the answer.
    if (lastKept_ && from.size() == lastFrom_.size() &&
        std::equal(from.begin(), from.end(), lastFrom_.begin(), SameRows))
        return lastKept_;
    const std::vector<quint32> &rowSlots = rows->rowSlots();
    std::vector<quint32> kept;
    readScores();
    if (scores_.empty()) {
        kept = rowSlots;
    } else {
        // A record without a score is under every minimum.
        kept.reserve(rowSlots.size());
        for (const quint32 slot : rowSlots) {
            if (scores_[slot] >= minScore_)
                kept.push_back(slot);
        }
    }
    // Rows are only ever removed, so an equal count means the same rows and the given result can
    // be shared. Set before the earlier pairs are taken out, as scoredRows() has to include them.
    lastScored_ =
        kept.size() == rowSlots.size() ? rows : std::make_shared<const QueryResult>(rows->store(), kept);
    if (!earlier.empty()) {
        const std::vector<bool> held = earlier.held(table_, kept);
        size_t to = 0;
        for (size_t i = 0; i < kept.size(); ++i) {
            if (!held[i])
                kept[to++] = kept[i];
        }
        kept.resize(to);
    }
    lastKept_ = kept.size() == rowSlots.size()
                    ? rows
                    : std::make_shared<const QueryResult>(rows->store(), std::move(kept));
    lastFrom_ = std::move(from);
    return lastKept_;
}
