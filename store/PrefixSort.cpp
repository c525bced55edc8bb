#include "store/PrefixSort.h"

namespace PrefixSort {

void SortByChars(Entry *begin, Entry *end)
{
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
