#include "store/LargePages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

void PreferLargePages(void *data, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t Large = LargePageBytes;
    const auto from = (reinterpret_cast<std::uintptr_t>(data) + Large - 1) & ~(Large - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(Large - 1);
    if (data != nullptr && to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void ReadInWhole(const void *data, size_t bytes)
{
#if defined(__linux__) && defined(MADV_POPULATE_READ)
    constexpr std::uintptr_t Page = 4096;
    const auto from = reinterpret_cast<std::uintptr_t>(data) & ~(Page - 1);
    const auto to = reinterpret_cast<std::uintptr_t>(data) + bytes;
    // Only a hint: an older system refuses it, and the pages are then read as they are reached.
    if (data != nullptr && to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_READ);
#else
    (void)data;
    (void)bytes;
#endif
}
