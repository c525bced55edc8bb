#include "store/KeptList.h"

#include "store/LargePages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

void KeptList::push_back(quint64 value)
{
    if (file_) {
        // With room to grow: a table that gets one record is likely to get more.
        std::vector<quint64> copy;
        ReserveLarge(copy, mappedCount_ + mappedCount_ / 8 + 1);
        copy.assign(mapped_, mapped_ + mappedCount_);
        own_ = std::move(copy);
        file_.reset();
        mapped_ = nullptr;
        mappedCount_ = 0;
    }
    own_.push_back(value);
}

void KeptList::readIn() const
{
    if (!file_ || resident_)
        return;
    ReadInWhole(mapped_, mappedCount_ * sizeof(quint64));
    resident_ = true;
}

void KeptList::release() const
{
#if defined(__linux__)
    if (!file_)
        return;
    resident_ = false;
    // Whole pages of the list only; those it shares with its neighbours stay.
    constexpr std::uintptr_t Page = 4096;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped_);
    const auto from = (start + Page - 1) & ~(Page - 1);
    const auto to = (start + mappedCount_ * sizeof(quint64)) & ~(Page - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
#endif
}
