#include "store/LargePages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__linux__)
// Gives the system `advice` on the whole units of `unit` bytes in [data, data + bytes); with
// `touching`, on every unit the range touches instead. Only a hint: a system without it ignores it.
void Advise(const void *data, size_t bytes, std::uintptr_t unit, int advice, bool touching)
{
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const auto from = touching ? start & ~(unit - 1) : (start + unit - 1) & ~(unit - 1);
    const auto to = touching ? start + bytes : (start + bytes) & ~(unit - 1);
    if (data != nullptr && to > from)
        madvise(reinterpret_cast<void *>(from), to - from, advice);
}

constexpr std::uintptr_t Page = 4096;
#endif

} // namespace

void PreferLargePages(void *data, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    Advise(data, bytes, LargePageBytes, MADV_HUGEPAGE, false);
#else
    (void)data;
    (void)bytes;
#endif
}

void ReadInWhole(const void *data, size_t bytes)
{
#if defined(__linux__) && defined(MADV_POPULATE_READ)
    // An older system refuses it, and the pages are then read as they are reached.
    Advise(data, bytes, Page, MADV_POPULATE_READ, true);
#else
    (void)data;
    (void)bytes;
#endif
}

void GiveBackFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void LetGoOfMappedPages(const void *data, size_t bytes)
{
#if defined(__linux__)
    // Whole pages only: those the range shares with its neighbours stay.
    Advise(data, bytes, Page, MADV_DONTNEED, false);
#else
    (void)data;
    (void)bytes;
#endif
}
