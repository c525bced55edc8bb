#pragma once

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// The size of a large page where the system has them, and the alignment that lets a block use them.
inline constexpr size_t LargePageBytes = size_t(2) << 20;

// Asks the system to back [data, data + bytes) with large pages where it can: the big lists filled
// once at opening then cost a page fault every two megabytes instead of every four kilobytes.
// Only a hint; without such pages it does nothing.
void PreferLargePages(void *data, size_t bytes);

// Brings [data, data + bytes) into this process's memory in one step where the system can, before
// a pass that reads all of it: pages of a mapped file then cost no fault each.
void ReadInWhole(const void *data, size_t bytes);

// Lets the system take back the pages of a read-only file mapping in [data, data + bytes); a later
// read finds them in the file again. Never for memory of the process's own, which it would clear.
void LetGoOfMappedPages(const void *data, size_t bytes);

// Hands the system the free pages the allocator holds: a pass that builds large lists frees
// larger ones still, which the allocator would otherwise keep for itself. Costs tens of
// microseconds when there is nothing to hand back.
void GiveBackFreedMemory();

// Room for count items in list, backed by large pages where the system has them.
template <typename T, typename A> void ReserveLarge(std::vector<T, A> &list, size_t count)
{
    list.reserve(count);
    PreferLargePages(list.data(), list.capacity() * sizeof(T));
}

// The list count items long, backed by large pages where the system has them.
template <typename T, typename A> void ResizeLarge(std::vector<T, A> &list, size_t count)
{
    ReserveLarge(list, count);
    list.resize(count);
}

// Hands out items of a trivial type without setting them: a list that its workers fill whole is
// then first written by them, side by side, not cleared on one processor before.
template <typename T> struct UnsetAllocator : std::allocator<T> {
    template <typename U> struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <typename U> UnsetAllocator(const UnsetAllocator<U> &) noexcept {}
    template <typename U> void construct(U *p) noexcept { ::new (static_cast<void *>(p)) U; }
    template <typename U, typename... Args> void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};
// A list whose items a resize leaves unset.
template <typename T> using UnsetList = std::vector<T, UnsetAllocator<T>>;

// Asks the processor to bring the memory at `address` near before it is read: far reads a few
// records ahead overlap instead of waiting one by one.
inline void Prefetch(const void *address)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    Q_UNUSED(address);
#endif
}
