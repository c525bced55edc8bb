/*
 * Holds kept values either in place in a mapped file or in memory, moving them to memory at the
 * first append, and gives the system hints about the mapped pages.
 */
#include "store/KeptList.h"

#include "store/LargePages.h"

void KeptList::push_back(quint64 value)
{
    if (file_) {
        // With room to grow: a table that gets one record is likely to get more.
        UnsetList<quint64> copy;
        ReserveLarge(copy, mappedCount_ + mappedCount_ / 8 + 1);
        copy.assign(mapped_, mapped_ + mappedCount_);
        own_ = std::move(copy);
        // Let go only after the copy, since mapped_ is readable only while file_ is held.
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

void KeptList::releaseReached() const
{
    if (!resident_)
        release();
}

void KeptList::release() const
{
    if (!file_)
        return;
    resident_ = false;
    LetGoOfMappedPages(mapped_, mappedCount_ * sizeof(quint64));
}
