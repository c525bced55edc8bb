/*
 * Checks PositionsWhere against a plain loop: for each predicate, count and number of parts, the
 * positions gathered must equal those that one pass from 0 to count - 1 collects, in rising order.
 */
#include "store/SideBySide.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every split of every count finds what one loop over the positions finds, in its order, and
// nothing that was in the list before.
TEST(PositionsWhere, FindsInPartsWhatOneLoopFindsInOrder)
{
    const std::vector<std::pair<const char *, std::function<bool(size_t, size_t)>>> tests = {
        {"all", [](size_t, size_t) { return true; }},
        {"none", [](size_t, size_t) { return false; }},
        {"every third", [](size_t i, size_t) { return i % 3 == 0; }},
        {"the last", [](size_t i, size_t n) { return i + 1 == n; }},
        {"the second half", [](size_t i, size_t n) { return i >= n / 2; }},
        {"the first half", [](size_t i, size_t n) { return i < n / 2; }},
    };
    // Counts 0, 1 and 2 include splits with more parts than positions.
    for (const size_t count : {size_t(0), size_t(1), size_t(2), size_t(7), size_t(100001)}) {
        for (const size_t parts : {size_t(1), size_t(2), size_t(3)}) {
            for (const auto &[name, holds] : tests) {
                std::vector<quint32> expected;
                for (size_t i = 0; i < count; ++i) {
                    if (holds(i, count))
                        expected.push_back(quint32(i));
                }
                // The list starts with two stale values: for the predicate that holds nowhere,
                // expected is empty, so a call that appended instead of replacing would leave 42
                // and 43 and fail.
                std::vector<quint32> found = {42, 43};
                PositionsWhere(
                    count, parts, [&](size_t i) { return holds(i, count); }, found);
                EXPECT_EQ(found, expected) << name << ", " << count << " in " << parts << " parts";
            }
        }
    }
}

} // namespace
