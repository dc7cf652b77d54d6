/*
 * Tests ParallelRows, which takes a row count and a work figure and calls the callback with
 * half-open bands [first, last) of rows. One test counts each row's visits and expects exactly
 * one, for small and large work figures, and expects no call at all for zero rows. The other
 * checks that an exception thrown in a band reaches the caller.
 */
#include "imaging/effects/ParallelRows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace vz {
namespace {

TEST(ParallelRows, EveryRowExactlyOnce) {
    for (auto [rows, work] : {std::pair{1, 1LL}, std::pair{7, 1LL << 20},
                              std::pair{1000, 1LL << 12}, std::pair{3, 10LL}}) {
        // Atomic counters keep the counts exact if bands run at the same time.
        std::vector<std::atomic<int>> seen(rows);
        ParallelRows(rows, work, [&](int first, int last) {
            for (int r = first; r < last; ++r)
                seen[r]++;
        });
        for (int r = 0; r < rows; ++r)
            EXPECT_EQ(seen[r].load(), 1) << rows << " rows, row " << r;
    }
    bool called = false;
    ParallelRows(0, 100, [&](int, int) { called = true; });
    EXPECT_FALSE(called);
}

TEST(ParallelRows, ErrorsReachTheCaller) {
    EXPECT_THROW(ParallelRows(1000, 1 << 20,
                              [](int, int last) {
                                  if (last == 1000) throw std::runtime_error("band failed");
                              }),
                 std::runtime_error);
    EXPECT_THROW(
        ParallelRows(5, 1, [](int, int) { throw std::runtime_error("inline band failed"); }),
        std::runtime_error);
}

} // namespace
} // namespace vz
