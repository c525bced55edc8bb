#include "store/PrefixSort.h"

#include <utility>

namespace PrefixSort {

namespace {

// Stable: entries of equal keys keep their order. A pass for each byte of the key that differs
// among the entries; `scratch` holds as many entries.
void RadixByChars(Entry *begin, Entry *end, Entry *scratch)
{
    const size_t n = size_t(end - begin);
    std::array<std::array<size_t, 256>, 8> counts{};
    for (const Entry *e = begin; e != end; ++e) {
        for (int byte = 0; byte < 8; ++byte)
            ++counts[byte][(e->chars >> (8 * byte)) & 0xFF];
    }
    Entry *from = begin;
    Entry *to = scratch;
    for (int byte = 0; byte < 8; ++byte) {
        std::array<size_t, 256> &count = counts[byte];
        if (count[(begin->chars >> (8 * byte)) & 0xFF] == n)
            continue; // the same in every entry
        size_t at = 0;
        for (size_t &c : count)
            at += std::exchange(c, at);
        for (const Entry *e = from; e != from + n; ++e)
            to[count[(e->chars >> (8 * byte)) & 0xFF]++] = *e;
        std::swap(from, to);
    }
    if (from != begin)
        std::copy(from, from + n, begin);
}

} // namespace

void SortByChars(Entry *begin, Entry *end, Entry *scratch)
{
    // Below this many entries a comparison sort is quicker than the passes of a radix sort.
    constexpr ptrdiff_t Radix = 2048;
    if (end - begin >= Radix) {
        RadixByChars(begin, end, scratch);
        return;
    }
    std::sort(begin, end, [](const Entry &a, const Entry &b) {
        return a.chars != b.chars ? a.chars < b.chars : a.place < b.place;
    });
}

std::array<std::vector<Range>, 2> SplitBySize(const std::vector<Range> &ranges)
{
    size_t total = 0;
    for (const Range &r : ranges)
        total += r.to - r.from;
    std::array<std::vector<Range>, 2> parts;
    size_t first = 0;
    for (const Range &r : ranges) {
        const bool toFirst = first < total / 2;
        if (toFirst)
            first += r.to - r.from;
        parts[toFirst ? 0 : 1].push_back(r);
    }
    return parts;
}

} // namespace PrefixSort
