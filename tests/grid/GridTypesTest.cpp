// The small helpers over cell ranges that the grid's operations share, and the
// AutoUpdate guard of batch operations.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "grid/AutoUpdateOff.h"
#include "grid/GridTypes.h"
#include "platform/headless/HeadlessPlatform.h"

namespace tavo {
namespace {

// Checks the range helpers with plain values, then the guard that switches a grid's AutoUpdate off
// for the length of a scope. Ranges are written left, top, right, bottom, with both ends included.
// The guard tests build a real grid, so their fixture resets the headless platform around each
// one, and they read AutoUpdate both while the guard lives and after it is gone.
struct TClampCase {
    const char* Name;
    TCellRange Range;
    TCellRange Expected;
};

// A 6 x 5 grid: data cells are columns 1 .. 5 and rows 1 .. 4.
TEST(ClampToDataCellsTest, ClampsEachCornerIntoTheDataCells) {
    // Each corner is clamped on its own, columns to 1 .. 5 and rows to 1 .. 4. So {7, 2, 9, 3}
    // collapses onto column 5 instead of becoming empty, and a crossed range is not put in order.
    const TClampCase cases[] = {
        {"inside", {2, 2, 4, 3}, {2, 2, 4, 3}},
        {"over the titles", {0, 0, 3, 3}, {1, 1, 3, 3}},
        {"past the far edges", {2, 3, 9, 99}, {2, 3, 5, 4}},
        {"the whole plane", {-50, -50, 1000, 1000}, {1, 1, 5, 4}},
        {"wholly right of the grid", {7, 2, 9, 3}, {5, 2, 5, 3}},
        {"crossed stays crossed", {4, 3, 2, 1}, {4, 3, 2, 1}},
    };
    for (const TClampCase& c : cases) EXPECT_EQ(ClampPastTitles(c.Range, 6, 5), c.Expected) << c.Name;
}

TEST(RangeHullTest, JoinsTwoRangesIntoTheSmallestHoldingBoth) {
    EXPECT_EQ(RangeHull({2, 3, 4, 5}, {2, 3, 4, 5}), (TCellRange{2, 3, 4, 5}));
    EXPECT_EQ(RangeHull({2, 3, 4, 5}, {3, 4, 3, 4}), (TCellRange{2, 3, 4, 5})) << "one inside the other";
    // Least left and top, greatest right and bottom: min(2, 7) = 2, min(3, 1) = 1, max(4, 8) = 8,
    // max(5, 2) = 5.
    EXPECT_EQ(RangeHull({2, 3, 4, 5}, {7, 1, 8, 2}), (TCellRange{2, 1, 8, 5})) << "apart";
    EXPECT_EQ(RangeHull({7, 1, 8, 2}, {2, 3, 4, 5}), (TCellRange{2, 1, 8, 5})) << "either order";
}

TEST(RangeContainsTest, TellsWhetherEveryCellLiesInside) {
    const TCellRange outer{2, 2, 5, 6};
    EXPECT_TRUE(RangeContains(outer, outer));
    EXPECT_TRUE(RangeContains(outer, {3, 3, 3, 3}));
    EXPECT_TRUE(RangeContains(outer, {2, 6, 5, 6})) << "the bottom row";
    EXPECT_FALSE(RangeContains(outer, {1, 3, 3, 3})) << "one column left of it";
    EXPECT_FALSE(RangeContains(outer, {3, 3, 3, 7})) << "one row below it";
    EXPECT_FALSE(RangeContains({3, 3, 3, 3}, outer));
}

// ---------------------------------------------------------------- TAutoUpdateOff

class AutoUpdateOffTest : public ::testing::Test {
protected:
    void SetUp() override { headless::Reset(); }
    void TearDown() override { headless::Reset(); }
};

TEST_F(AutoUpdateOffTest, IsOffForTheBatchAndEndsAtTheValueAsked) {
    struct TCase {
        const char* Name;
        bool Before;
        int After;  // -1: the guard's default (the value found)
        bool Expected;
    };
    const TCase cases[] = {
        {"on, given back", true, -1, true},
        {"off, given back: the host's batch stays quiet", false, -1, false},
        {"off, asked to end on", false, 1, true},
        {"on, asked to end off", true, 0, false},
    };
    for (const TCase& c : cases) {
        TTavoGrid grid(nullptr);
        grid.SetAutoUpdate(c.Before);
        {
            // The constructor is chosen at run time, so the guard sits behind a unique_ptr; the
            // inner block destroys it before the final value is read.
            auto guard = c.After < 0 ? std::make_unique<TAutoUpdateOff>(grid)
                                     : std::make_unique<TAutoUpdateOff>(grid, c.After == 1);
            EXPECT_FALSE(grid.AutoUpdate()) << c.Name;
        }
        EXPECT_EQ(grid.AutoUpdate(), c.Expected) << c.Name;
    }
}

TEST_F(AutoUpdateOffTest, EndsAtTheValueAskedWhenTheBatchFails) {
    TTavoGrid grid(nullptr);
    // Starting from off means that only the guard's requested value can leave AutoUpdate on.
    grid.SetAutoUpdate(false);
    // Unwinding destroys the guard before the exception is caught, so its destructor has already
    // run when AutoUpdate is checked.
    EXPECT_THROW(
        {
            TAutoUpdateOff guard(grid, true);
            throw std::runtime_error("a write failed");
        },
        std::runtime_error);
    EXPECT_TRUE(grid.AutoUpdate());
}

}  // namespace
}  // namespace tavo
