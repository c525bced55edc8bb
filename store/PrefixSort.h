#pragma once

#include "store/Collation.h"
#include "store/LargePages.h"
#include "store/SideBySide.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

// Sorting record slots by a leading text read a few characters at a time as numbers (the keys
// of Collation): most slots are placed by comparing those, and the full comparison, which reads
// every field through the collation tables, only settles slots whose leading texts agree to
// their ends. Comparing texts that way made sorting a large table slow.
namespace PrefixSort {

struct Key {
    quint64 chars = 0; // Collation::foldedKey or exactKey
    bool more = false; // the text goes on past these characters
};

struct Entry {
    quint64 chars;
    quint32 slot;
    quint32 place : 31; // where it was before the sort: equal keys keep their order
    quint32 more : 1;
};

// Sorts entries by their keys, equal keys in the order they come; scratch has room for as many.
void SortByChars(Entry *begin, Entry *end, Entry *scratch);

struct Range {
    size_t from;
    size_t to;
    qsizetype depth; // the characters before it agree throughout the range
};

// The ranges in two lists that hold about as many slots each.
std::array<std::vector<Range>, 2> SplitBySize(const std::vector<Range> &ranges);

// Sorts the slots in `order` by `less`, a strict total order that compares first the text keyAt
// reads: keyAt(slot, from) gives its Key from character `from`. same(a, b) is true when only
// their places tell a and b apart in `less`; the slots come in the order of their places.
template <typename KeyAt, typename Less, typename Same>
void Sort(std::vector<quint32> &order, const KeyAt &keyAt, const Less &less, const Same &same);

namespace Detail {

// Ranges of this size or less are sorted by full comparisons.
constexpr size_t Few = 4;

template <typename KeyAt, typename Less, typename Same> class Sorter {
public:
    Sorter(std::vector<quint32> &order, const KeyAt &keyAt, const Less &less, const Same &same)
        : order_(order), keyAt_(keyAt), less_(less), same_(same),
          entries_(std::make_unique_for_overwrite<Entry[]>(order.size())),
          scratch_(std::make_unique_for_overwrite<Entry[]>(order.size()))
    {
        PreferLargePages(entries_.get(), order.size() * sizeof(Entry));
        PreferLargePages(scratch_.get(), order.size() * sizeof(Entry));
    }

    // The whole: keys read and sorted in two halves at once where that pays, then the ranges of
    // equal keys split between the halves by their sizes.
    void run()
    {
        const size_t n = order_.size();
        InHalves(n, [&](size_t from, size_t to) { readKeys({from, to, 0}, 0); });
        InHalves(n, [&](size_t from, size_t to) { sortByChars({from, to, 0}); });
        if (PartsFor(n) > 1) {
            const size_t mid = n / 2;
            std::merge(entries_.get(), entries_.get() + mid, entries_.get() + mid, entries_.get() + n,
                       scratch_.get(), ByChars);
            std::swap(entries_, scratch_);
        }
        std::vector<Range> deeper;
        writeBack({0, n, 0}, deeper);
        if (PartsFor(n) < 2) {
            finish(deeper);
            return;
        }
        std::array<std::vector<Range>, 2> parts = SplitBySize(deeper);
        RunParts(2, 2, [&](size_t part, size_t, size_t) { finish(parts[part]); });
    }

private:
    static bool ByChars(const Entry &a, const Entry &b)
    {
        return a.chars != b.chars ? a.chars < b.chars : a.place < b.place;
    }

    void sortByChars(const Range &r)
    {
        SortByChars(entries_.get() + r.from, entries_.get() + r.to, scratch_.get() + r.from);
    }

    // Places count from `base`.
    void readKeys(const Range &r, size_t base)
    {
        for (size_t i = r.from; i < r.to; ++i) {
            const Key k = keyAt_(order_[i], r.depth);
            entries_[i] = {k.chars, order_[i], quint32(i - base), k.more ? 1u : 0u};
        }
    }

    // The sorted entries back into the slots; runs of equal keys that go on are added to
    // `deeper`, the others settled.
    void writeBack(const Range &r, std::vector<Range> &deeper)
    {
        for (size_t i = r.from; i < r.to; ++i)
            order_[i] = entries_[i].slot;
        for (size_t a = r.from; a < r.to;) {
            size_t b = a + 1;
            bool more = entries_[a].more;
            for (; b < r.to && entries_[b].chars == entries_[a].chars; ++b)
                more = more || entries_[b].more;
            if (b - a > 1) {
                if (more)
                    deeper.push_back({a, b, r.depth + Collation::KeyChars});
                else
                    settle(a, b);
            }
            a = b;
        }
    }

    // Slots whose leading texts agree to their ends: in their places when nothing else tells them
    // apart, as is usual for a repeated text, else by full comparisons.
    void settle(size_t from, size_t to)
    {
        const quint32 first = order_[from];
        if (std::all_of(order_.begin() + std::ptrdiff_t(from) + 1, order_.begin() + std::ptrdiff_t(to),
                        [&](quint32 s) { return same_(first, s); }))
            return;
        std::sort(order_.begin() + std::ptrdiff_t(from), order_.begin() + std::ptrdiff_t(to), less_);
    }

    // Ranges worked off one at a time from a stack, so that a long text never deepens the call
    // stack.
    void finish(std::vector<Range> &work)
    {
        while (!work.empty()) {
            const Range r = work.back();
            work.pop_back();
            if (r.to - r.from <= Few) {
                std::sort(order_.begin() + std::ptrdiff_t(r.from), order_.begin() + std::ptrdiff_t(r.to),
                          less_);
                continue;
            }
            readKeys(r, r.from);
            sortByChars(r);
            writeBack(r, work);
        }
    }

    std::vector<quint32> &order_;
    const KeyAt &keyAt_;
    const Less &less_;
    const Same &same_;
    // Each range of slots has the same range of these to itself.
    std::unique_ptr<Entry[]> entries_;
    std::unique_ptr<Entry[]> scratch_;
};

} // namespace Detail

template <typename KeyAt, typename Less, typename Same>
void Sort(std::vector<quint32> &order, const KeyAt &keyAt, const Less &less, const Same &same)
{
    if (order.size() <= Detail::Few) {
        std::sort(order.begin(), order.end(), less);
        return;
    }
    Detail::Sorter<KeyAt, Less, Same>(order, keyAt, less, same).run();
}

} // namespace PrefixSort
