#pragma once

#include "store/LargePages.h"

#include <QtGlobal>

#include <cstddef>
#include <future>
#include <thread>
#include <vector>

// How many parts work over `count` items is split into: two, one a processor, when there is a
// second processor and the items are many enough to pay for a thread; else one.
inline size_t PartsFor(size_t count)
{
    constexpr size_t Worth = size_t(1) << 16;
    return count >= Worth && std::thread::hardware_concurrency() > 1 ? 2 : 1;
}

// Runs work(part, from, to) over `parts` (at least one) equal parts of [0, count) at once, the
// first on this thread, and returns when all are done. The parts may share only what none of them
// writes.
template <typename Work> void RunParts(size_t count, size_t parts, const Work &work)
{
    std::vector<std::future<void>> others;
    for (size_t p = 1; p < parts; ++p)
        others.push_back(std::async(std::launch::async, [&work, count, parts, p] {
            work(p, count * p / parts, count * (p + 1) / parts);
        }));
    work(size_t(0), size_t(0), count / parts);
    for (std::future<void> &other : others)
        other.get();
}

// Runs work(from, to) over [0, count), in two halves at once where that pays (PartsFor).
template <typename Work> void InHalves(size_t count, const Work &work)
{
    RunParts(count, PartsFor(count), [&work](size_t, size_t from, size_t to) { work(from, to); });
}

// A list of `count` items that fill(items, from, to) sets over [from, to), in two halves at once
// where that pays: each half's worker is the first to write its pages (see UnsetList).
template <typename T, typename Fill> UnsetList<T> MadeInHalves(size_t count, const Fill &fill)
{
    UnsetList<T> list;
    ResizeLarge(list, count);
    InHalves(count, [&](size_t from, size_t to) { fill(list.data(), from, to); });
    return list;
}

// Sets `into` to the positions in [0, count) where holds(i) is true, in order, looked for in
// `parts` (at least one) parts at once as RunParts splits them.
template <typename Holds>
void PositionsWhere(size_t count, size_t parts, const Holds &holds, std::vector<quint32> &into)
{
    std::vector<std::vector<quint32>> later(parts - 1);
    RunParts(count, parts, [&](size_t part, size_t from, size_t to) {
        std::vector<quint32> &found = part == 0 ? into : later[part - 1];
        found.clear();
        for (size_t i = from; i < to; ++i) {
            if (holds(i))
                found.push_back(quint32(i));
        }
    });
    for (const std::vector<quint32> &found : later)
        into.insert(into.end(), found.begin(), found.end());
}
