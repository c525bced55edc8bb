#include "query/ListRows.h"

#include "store/QueryResult.h"
#include "store/RecordStore.h"
#include "store/WordTable.h"

#include <algorithm>

namespace {

// Folded word, then folded clue: the order of the word-and-clue index, whatever the table.
int ComparePairs(const SearchedTable &a, quint32 sa, const SearchedTable &b, quint32 sb)
{
    const int c = CompareTexts(a.store->text(sa, a.wordField), b.store->text(sb, b.wordField), true);
    return c != 0 ? c : CompareTexts(a.store->text(sa, a.clueField), b.store->text(sb, b.clueField), true);
}

bool SamePair(const SearchedTable &a, quint32 sa, const SearchedTable &b, quint32 sb)
{
    return CompareTexts(a.store->text(sa, a.wordField), b.store->text(sb, b.wordField), false) == 0 &&
           CompareTexts(a.store->text(sa, a.clueField), b.store->text(sb, b.clueField), false) == 0;
}

// The store's word-and-clue index when it has one on those fields, else one made here.
const IndexOrder *PairIndexOf(const SearchedTable &t)
{
    const IndexOrder *ix = t.store->findIndex(WordTable::ByWordDescription);
    const bool fits = ix && ix->caseInsensitive && ix->fields.size() == 2 && ix->fields[0] == t.wordField &&
                      ix->fields[1] == t.clueField;
    return fits ? ix : nullptr;
}

std::vector<quint32> SortedByPair(const SearchedTable &t)
{
    std::vector<quint32> rowSlots;
    rowSlots.reserve(t.store->slotCount());
    for (quint32 s = 0; s < quint32(t.store->slotCount()); ++s) {
        if (!t.store->isDead(s))
            rowSlots.push_back(s);
    }
    std::stable_sort(rowSlots.begin(), rowSlots.end(),
                     [&](quint32 x, quint32 y) { return ComparePairs(t, x, t, y) < 0; });
    return rowSlots;
}

} // namespace

struct EarlierPairs::Ordered {
    std::vector<quint32> own; // when the table lacks the index
    const std::vector<quint32> *rowSlots = nullptr;
};

EarlierPairs::EarlierPairs(std::vector<SearchedTable> tables) : tables_(std::move(tables))
{
    for (const SearchedTable &t : tables_) {
        auto o = std::make_unique<Ordered>();
        if (const IndexOrder *ix = PairIndexOf(t)) {
            o->rowSlots = &t.store->orderOf(ix);
        } else {
            o->own = SortedByPair(t);
            o->rowSlots = &o->own;
        }
        orders_.push_back(std::move(o));
    }
}

EarlierPairs::~EarlierPairs() = default;

std::vector<quint64> EarlierPairs::revisions() const
{
    std::vector<quint64> r;
    for (const SearchedTable &t : tables_) {
        r.push_back(quint64(quintptr(t.store.get())));
        r.push_back(t.store->revision());
    }
    return r;
}

bool EarlierPairs::holds(const SearchedTable &table, quint32 slot) const
{
    for (size_t i = 0; i < tables_.size(); ++i) {
        const SearchedTable &e = tables_[i];
        const std::vector<quint32> &order = *orders_[i]->rowSlots;
        auto at = std::lower_bound(order.begin(), order.end(), slot, [&](quint32 mine, quint32) {
            return ComparePairs(e, mine, table, slot) < 0;
        });
        for (; at != order.end() && ComparePairs(e, *at, table, slot) == 0; ++at) {
            if (SamePair(e, *at, table, slot))
                return true;
        }
    }
    return false;
}

std::vector<bool> EarlierPairs::heldSlots(const SearchedTable &table) const
{
    std::vector<bool> held(table.store->slotCount(), false);
    if (tables_.empty())
        return held;
    std::vector<quint32> own;
    const std::vector<quint32> *mine = nullptr;
    if (const IndexOrder *ix = PairIndexOf(table)) {
        mine = &table.store->orderOf(ix);
    } else {
        own = SortedByPair(table);
        mine = &own;
    }
    for (size_t i = 0; i < tables_.size(); ++i) {
        const SearchedTable &e = tables_[i];
        const std::vector<quint32> &theirs = *orders_[i]->rowSlots;
        size_t j = 0;
        for (const quint32 slot : *mine) {
            while (j < theirs.size() && ComparePairs(e, theirs[j], table, slot) < 0)
                ++j;
            for (size_t k = j; k < theirs.size() && ComparePairs(e, theirs[k], table, slot) == 0; ++k) {
                if (SamePair(e, theirs[k], table, slot)) {
                    held[slot] = true;
                    break;
                }
            }
        }
    }
    return held;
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
    std::vector<quint64> at = earlier.revisions();
    const std::vector<quint64> mine = RevisionOf(*table_.store);
    at.insert(at.end(), mine.begin(), mine.end());
    const std::vector<quint32> &rowSlots = rows->rowSlots();
    // A search of each row costs about twenty comparisons a table; a walk over the whole list,
    // kept for the next questions, pays once a large part of the list is asked for.
    if (!earlier.empty() && !heldKnownAt(at) && rowSlots.size() * 32 > table_.store->slotCount()) {
        held_ = earlier.heldSlots(table_);
        heldAt_ = at;
        heldKnown_ = true;
    }
    const bool walked = heldKnownAt(at);
    std::vector<quint32> kept;
    kept.reserve(rowSlots.size());
    for (const quint32 slot : rowSlots) {
        if (underMinimum(slot))
            continue;
        if (walked ? bool(held_[slot]) : (!earlier.empty() && earlier.holds(table_, slot)))
            continue;
        kept.push_back(slot);
    }
    if (kept.size() == rowSlots.size())
        return rows;
    return std::make_shared<const QueryResult>(rows->store(), std::move(kept));
}
