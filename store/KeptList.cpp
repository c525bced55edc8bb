#include "store/KeptList.h"

#include "store/LargePages.h"

void KeptList::push_back(quint64 value)
{
    if (file_) {
        // Checked before and after the copy: of a file changed since, no value is trusted.
        bool trusted = !file_->changed();
        UnsetList<quint64> copy;
        if (trusted) {
            // With room to grow: a table that gets one record is likely to get more.
            ReserveLarge(copy, mappedCount_ + mappedCount_ / 8 + 1);
            copy.assign(mapped_, mapped_ + mappedCount_);
            trusted = !file_->changed();
        }
        file_.reset();
        mapped_ = nullptr;
        mappedCount_ = 0;
        resident_ = false;
        if (!trusted)
            return;
        own_ = std::move(copy);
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
