// The focused cell and the selection: moves, vetoes, ranges grown to merged
// areas, hidden-cell stepping, and the selection step that drags and Shift+keys run.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "grid/geometry/LayoutTestSupport.h"

using namespace tavo;
using geomtest::GeometryFixture;
using geomtest::Str;

namespace {

// Drives a small grid through the calls that move the focus and stretch the selection, then reads
// back the focused cell, the selection end and the selected range. Index 0 is the title row or
// column and data cells start one past the fixed count, so with no fixed rows the first data row
// is 1. Range select is on unless a test clears it, and several tests rely on that. Later tests
// compare visible-index stepping with a plain walk over random row heights, and check merged areas
// that reach into the fixed rows.
class SelectionTest : public GeometryFixture {
protected:
    // 8 x 8 with every cell in view.
    TTavoGrid& Big() {
        TTavoGrid& g = Grid();
        g.SetColCount(8);
        g.SetRowCount(8);
        Show(1000, 1000);
        return g;
    }
};

TEST_F(SelectionTest, CurrentCellOutsideTheGridRaises) {
    TTavoGrid& g = Grid();
    // The default grid is 5 x 5, so 5 is the first index past the end on either axis. Each entry
    // breaks one coordinate only, which shows that both are checked.
    const TCellCoord bad[] = {{-1, 1}, {1, -1}, {5, 1}, {1, 5}, {INT32_MAX, 1}};
    for (TCellCoord c : bad) {
        try {
            g.SetCurrentCell(c.X, c.Y, true);
            ADD_FAILURE() << "no exception for " << Str(c);
        } catch (const EInvalidGridOperation& e) {
            EXPECT_STREQ(e.what(), "Grid index out of range");
        }
    }
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{1, 1}));
}

TEST_F(SelectionTest, RefusedCellChangesNothingButTheMoveStillClicks) {
    TTavoGrid& g = Big();
    g.SetCurrentCell(2, 2, true);
    std::vector<std::string> calls;
    // Records the cell the grid proposes, not the one it ends on. The question must come before
    // the click in calls.
    g.OnSelectCell = [&](TObject*, int32_t c, int32_t r, bool& can) {
        calls.push_back(Str(TCellCoord{c, r}));
        can = false;
    };
    g.OnClick = [&](TObject*) { calls.push_back("click"); };
    g.MoveCurrentCell(4, 4, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"(4, 4)", "click"}));
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{2, 2}));
    EXPECT_EQ(g.SelectionEnd(), (TCellCoord{2, 2}));
    EXPECT_EQ(g.SelectedRange(), (TCellRange{2, 2, 2, 2}));
    calls.clear();
    g.MoveCurrentCell(2, 2, true);  // the same cell: nothing at all
    EXPECT_TRUE(calls.empty());
}

TEST_F(SelectionTest, FocusOnAMergedAreaSelectsTheWholeArea) {
    TTavoGrid& g = Big();
    Merge({3, 2, 5, 3});
    g.SetCurrentCell(3, 2, true);
    EXPECT_EQ(g.SelectionEnd(), (TCellCoord{5, 3}));
    EXPECT_EQ(g.SelectedRange(), (TCellRange{3, 2, 5, 3}));
    // Row select widens the columns to the full data width, 1 to 7, but the rows still come from
    // the merged area, 2 to 3.
    g.SetOptions(g.Options() | OptionBit(goRowSelect));
    EXPECT_EQ(g.SelectionEnd(), (TCellCoord{7, 3}));
    EXPECT_EQ(g.SelectedRange(), (TCellRange{1, 2, 7, 3}));
}

TEST_F(SelectionTest, WithoutMoveEndTheSelectionEndStaysUnderRangeSelect) {
    TTavoGrid& g = Big();
    g.SetCurrentCell(2, 2, true);
    // False leaves the selection end at (2, 2), so the range spans from there to the new focus.
    // With range select off, the same argument no longer holds the end back and it follows the
    // focus to (6, 6).
    g.SetCurrentCell(4, 5, false);
    EXPECT_EQ(g.SelectionEnd(), (TCellCoord{2, 2}));
    EXPECT_EQ(g.SelectedRange(), (TCellRange{2, 2, 4, 5}));
    g.SetOptions(g.Options() & ~OptionBit(goRangeSelect));
    g.SetCurrentCell(6, 6, false);
    EXPECT_EQ(g.SelectionEnd(), (TCellCoord{6, 6}));
}

TEST_F(SelectionTest, MovingTheFocusClosesTheEditorUnlessItAlwaysShows) {
    TTavoGrid& g = Big();
    g.ShowInplaceEditor();
    g.SetCurrentCell(2, 2, true);
    EXPECT_FALSE(g.EditorActive());
    g.SetOptions(g.Options() | OptionBit(goAlwaysShowEditor));
    // Setting the option opens the editor at once, with no ShowInplaceEditor call. A failure stops
    // the test here, since the check after the next move needs an open editor to start from.
    ASSERT_TRUE(g.EditorActive());
    g.SetCurrentCell(3, 3, true);
    EXPECT_TRUE(g.EditorActive());
}

TEST_F(SelectionTest, SelectedRangeCornersAreClampedIntoTheDataCells) {
    TTavoGrid& g = Big();
    g.SetFixedCols(1);
    // One fixed column makes 2 the first data column: -4 rises to 2 and 99 drops to 7. Row 0 rises
    // only to 1, as no rows are fixed.
    g.SetSelectedRange({-4, 0, 99, 3});
    EXPECT_EQ(g.SelectedRange(), (TCellRange{2, 1, 7, 3}));
    g.SetSelectedRange({5, 6, 1, 99});  // corners are clamped one by one, not sorted
    EXPECT_EQ(g.SelectedRange(), (TCellRange{5, 6, 2, 7}));
}

TEST_F(SelectionTest, SelectionEndMovesAloneOnlyUnderRangeSelect) {
    TTavoGrid& g = Big();
    g.SetCurrentCell(2, 2, true);
    // With false only the end moves and the selected range keeps its old value. The next call
    // passes true, which rebuilds the range from the focus (2, 2) and the new end (1, 1), sorted.
    g.MoveSelectionEnd({4, 3}, false);
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{2, 2}));
    EXPECT_EQ(g.SelectionEnd(), (TCellCoord{4, 3}));
    EXPECT_EQ(g.SelectedRange(), (TCellRange{2, 2, 2, 2}));
    g.MoveSelectionEnd({1, 1}, true);
    EXPECT_EQ(g.SelectedRange(), (TCellRange{1, 1, 2, 2}));
    g.SetOptions(g.Options() & ~OptionBit(goRangeSelect));
    g.MoveSelectionEnd({5, 5}, true);
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{5, 5}));
    EXPECT_EQ(g.SelectedRange(), (TCellRange{5, 5, 5, 5}));
}

// ---------------------------------------------------------------- merged areas

struct ExpandCase {
    // Becomes the suffix of the generated test name, so it must be unique and made of letters and
    // digits.
    const char* name;
    TCellCoord a, b;
    TCellRange expected;
    bool alignedBefore;  // whether NormalizeRange(a, b) was already aligned
};

class ExpandRangeTest : public GeometryFixture, public ::testing::WithParamInterface<ExpandCase> {};

TEST_P(ExpandRangeTest, GrowsUntilNoMergedAreaCrossesAnEdge) {
    // Areas: A (3,2)-(4,3); B (5,1)-(6,2) beside A's top row; C (2,6)-(3,6).
    const ExpandCase& c = GetParam();
    TTavoGrid& g = Grid();
    g.SetColCount(9);
    g.SetRowCount(9);
    Merge({3, 2, 4, 3});
    Merge({5, 1, 6, 2});
    Merge({2, 6, 3, 6});
    TCellRange r = g.ExpandRangeToMerges(c.a, c.b);
    EXPECT_EQ(r, c.expected) << Str(r);
    EXPECT_TRUE(g.IsRangeMergeAligned(r));
    // Tests the corners before growth too, so the check above cannot pass merely because
    // IsRangeMergeAligned accepts everything.
    EXPECT_EQ(g.IsRangeMergeAligned(NormalizeRange(c.a, c.b)), c.alignedBefore);
}

// In CutsAreaA the corners (1, 1) and (3, 2) take in only part of A, so the range grows to A's far
// corner (4, 3). B starts at column 5 and stays out.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandRangeTest,
    ::testing::Values(ExpandCase{"PlainCells", {1, 1}, {2, 2}, {1, 1, 2, 2}, true},
                      ExpandCase{"ReversedCorners", {2, 2}, {1, 1}, {1, 1, 2, 2}, true},
                      ExpandCase{"InsideOneArea", {4, 3}, {4, 3}, {3, 2, 4, 3}, false},
                      ExpandCase{"CutsAreaA", {1, 1}, {3, 2}, {1, 1, 4, 3}, false},
                      // Row 3 cuts A; taking A's row 2 then cuts B, which brings row 1 and column 6.
                      ExpandCase{"RowThreeBringsAThenB", {1, 3}, {5, 3}, {1, 1, 6, 3}, false},
                      ExpandCase{"AreaAtTheEdgeOnly", {3, 5}, {3, 6}, {2, 5, 3, 6}, false},
                      ExpandCase{"AlreadyAligned", {3, 1}, {6, 3}, {3, 1, 6, 3}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- hidden cells

TEST_F(SelectionTest, VisibleIndexStepsOverHiddenCellsOrStays) {
    TTavoGrid& g = Grid();
    g.SetColCount(8);
    g.SetFixedCols(1);
    // A negative width hides a column, which leaves 3 and 6 as the visible data columns.
    for (int32_t c : {2, 4, 5, 7}) g.SetColWidth(c, -1);
    g.SetColWidth(6, 0);  // empty is not hidden
    // When no visible cell is found the answer is one step back from the start: prev of 2 meets
    // only the fixed column and gives 3, next of 7 passes the end and gives 6. A caller that
    // passes its own position moved by one thus gets that position back.
    struct Case {
        int32_t index, prev, next;
    } cases[] = {{3, 3, 3}, {5, 3, 6}, {4, 3, 6}, {2, 3, 3}, {7, 6, 6}, {1, 2, 1}, {8, 8, 7}, {0, 1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(g.PrevVisibleIndex(c.index, false), c.prev) << "prev " << c.index;
        EXPECT_EQ(g.NextVisibleIndex(c.index, false), c.next) << "next " << c.index;
    }
    // The extreme indexes take the same one-step fallback, and the result still fits in 32 bits.
    EXPECT_EQ(g.NextVisibleIndex(INT32_MAX, true), INT32_MAX - 1);
    EXPECT_EQ(g.PrevVisibleIndex(INT32_MIN, true), INT32_MIN + 1);
}

// ---------------------------------------------------------------- the selection step

TEST_F(SelectionTest, SelectionStepGrowsToMergedAreasAndScrollsTowardThePointer) {
    TTavoGrid& g = Grid();
    g.SetColCount(10);
    g.SetRowCount(20);
    Show(300, 260);
    Merge({2, 3, 3, 4});
    g.SetCurrentCell(1, 1, true);
    // The focus stays as the anchor and the end keeps the cell asked for, while the range grows to
    // the area's far corner (3, 4).
    g.ExtendSelectionTo({2, 3});
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{1, 1}));
    EXPECT_EQ(g.SelectionEnd(), (TCellCoord{2, 3}));
    EXPECT_EQ(g.SelectedRange(), (TCellRange{1, 1, 3, 4}));
    EXPECT_EQ(g.TopLeftCell(), (TCellCoord{1, 1}));
    // Beyond the last full row: the view follows so that the row is the last one shown.
    g.ExtendSelectionTo({2, 7});
    // Column 3 comes from the merged area crossed on the way, though the step asked for column 2.
    // Five data rows fit in the view, so ending on row 7 puts row 3 on top.
    EXPECT_EQ(g.SelectedRange(), (TCellRange{1, 1, 3, 7}));
    EXPECT_EQ(g.TopLeftCell(), (TCellCoord{1, 3}));
    // Above the view: one visible row out of it, skipping hidden ones.
    g.SetRowHeight(2, -1);
    // Row 3 is on top and row 2 is hidden, so the step stops at row 1 instead of row 0. The range
    // no longer touches the merged area and shrinks back to column 2.
    g.ExtendSelectionTo({2, 0});
    EXPECT_EQ(g.SelectionEnd(), (TCellCoord{2, 1}));
    EXPECT_EQ(g.SelectedRange(), (TCellRange{1, 1, 2, 1}));
}

TEST_F(SelectionTest, SelectionStepWithoutRangeSelectMovesTheFocus) {
    TTavoGrid& g = Big();
    g.SetOptions(g.Options() & ~OptionBit(goRangeSelect));
    Merge({3, 2, 5, 3});
    // The focus lands on the top left cell of the merged area, so (4, 3) becomes (3, 2).
    g.ExtendSelectionTo({4, 3});
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{3, 2}));
    EXPECT_EQ(g.SelectedRange(), (TCellRange{3, 2, 5, 3}));
    int clicks = 0;
    // Attached only now, so that it counts the second step alone.
    g.OnClick = [&](TObject*) { ++clicks; };
    g.ExtendSelectionTo({5, 2});  // the same area as the selection end: nothing
    EXPECT_EQ(clicks, 0);
}

TEST_F(SelectionTest, DragSelectionRunsOnMouseMoveOnlyWhileSelecting) {
    TTavoGrid& g = Big();
    std::vector<std::string> moves;
    g.OnMouseMove = [&](TObject*, TShiftState s, int32_t x, int32_t y) {
        moves.push_back(std::to_string(s) + ":" + std::to_string(x) + "," + std::to_string(y));
    };
    // No press came first, so the left-button flag alone must not start a selection. The 8 in the
    // expected text is the value of ssLeft.
    g.MouseMove(ssLeft, 250, 130);  // idle: only the event
    EXPECT_EQ(g.SelectedRange(), (TCellRange{1, 1, 1, 1}));
    EXPECT_EQ(moves, (std::vector<std::string>{"8:250,130"}));
}

}  // namespace

namespace tavo {
namespace {

// Prev/NextVisibleIndex answer from the extent tree; they must give what a step-by-step
// walk over the extents gives, for stored and default extents, inside and past the grid.
TEST(VisibleIndex, MatchesAStepByStepWalk) {
    // The fixed seed gives the same grids on every run, so a failing round can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        TTavoGrid grid(nullptr);
        const int32_t count = 2 + static_cast<int32_t>(rng() % 300);
        grid.SetRowCount(count);
        // The modulus is at least 1 because count is at least 2. The result is at most count - 2,
        // which leaves at least one data row.
        grid.SetFixedRows(static_cast<int32_t>(rng() % std::min(count - 1, 4)));
        if (rng() % 4 == 0) grid.SetDefaultRowHeight(rng() % 2 ? -1 : 12);
        // About a third of the rounds store no heights, so the default alone decides. In the
        // others about a third of the rows get -1 to -5, all hidden.
        if (rng() % 3 != 0)
            for (int32_t r = 0; r < count; ++r)
                if (rng() % 3 == 0) grid.SetRowHeight(r, -static_cast<int32_t>(rng() % 5) - 1);
        auto prevWalk = [&](int32_t Index) {
            int32_t i = Index;
            while (i > grid.FixedRows() && grid.GetRowHeight(i) < 0) --i;
            // Reaching the fixed band counts as finding nothing, also when the start already lies
            // in it.
            return i <= grid.FixedRows() ? Index + 1 : i;
        };
        auto nextWalk = [&](int32_t Index) {
            int32_t i = Index;
            while (i < count && grid.GetRowHeight(i) < 0) ++i;
            // A start at or past the count skips the loop, so count itself gives count - 1.
            return i >= count ? Index - 1 : i;
        };
        for (int32_t i = -2; i <= count + 2; ++i) {
            EXPECT_EQ(grid.PrevVisibleIndex(i, true), prevWalk(i)) << "prev of " << i;
            EXPECT_EQ(grid.NextVisibleIndex(i, true), nextWalk(i)) << "next of " << i;
        }
    }
}

}  // namespace
}  // namespace tavo

namespace tavo {
namespace {

class SelectionFaultTest : public GeometryFixture {};

// The area covers rows 2 to 4 and three rows are fixed, so only row 4 of it holds data. Its top
// left cell must not get the focus. The keys run on one grid, each starting where the last one
// left the focus.
TEST_F(SelectionFaultTest, AnAreaReachingIntoTheFixedRowsNeverTakesTheFocusThere) {
    TTavoGrid& g = Grid();
    g.SetColCount(8);
    g.SetRowCount(8);
    Show(1000, 1000);
    Merge({1, 2, 2, 4});
    g.SetFixedRows(3);
    for (uint16_t key : {uint16_t{vk::VK_DOWN}, uint16_t{vk::VK_UP}, uint16_t{vk::VK_LEFT}, uint16_t{vk::VK_RIGHT}}) {
        // KeyDown gets a copy, so the failure messages still name the key that was sent.
        uint16_t k = key;
        g.KeyDown(k, 0);
        EXPECT_GT(g.CurrentRow(), g.FixedRows()) << "key " << key;
        EXPECT_GT(g.SelectedRange().Top, g.FixedRows()) << "key " << key;
    }
}

// A merged area that reaches from the data rows into the fixed row: a selection step
// toward the title corner shows the area's data part and never scrolls the view
// into the fixed band.
TEST_F(SelectionFaultTest, AStepTowardTheCornerKeepsTheViewOutOfTheFixedRows) {
    struct Case {
        const char* Name;
        bool RangeSelect;
    } cases[] = {{"row select", false}, {"row and range select", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Options, merges and fixed rows from the previous case must not carry over.
        Restart();
        TTavoGrid& g = Grid();
        g.SetColCount(8);
        g.SetRowCount(8);
        Show(1000, 1000);
        Merge({1, 1, 2, 4});
        g.SetFixedRows(1);
        TTavoGridOptions o = g.Options() | goRowSelect;
        if (!c.RangeSelect) o -= goRangeSelect;
        g.SetOptions(o);
        g.SetCurrentCell(1, 6, true);
        g.ExtendSelectionTo({0, 0});
        EXPECT_EQ(g.TopLeftCell(), (TCellCoord{1, 2}));
        // With range select the focus stays as the anchor. Without it the focus moves to row 2,
        // the first data row of the area, not to its top left cell in fixed row 1.
        EXPECT_EQ(g.CurrentCell(), c.RangeSelect ? (TCellCoord{1, 6}) : (TCellCoord{1, 2}));
        EXPECT_EQ(g.SelectedRange().Top, 2);
        EXPECT_TRUE(g.Selection().Holds(g.SelectionBounds()) && g.Selection().Agrees());
    }
}

TEST_F(SelectionFaultTest, ARowSelectionReachesTheNewLastColumnAfterTheCountGrew) {
    TTavoGrid& g = Grid();
    g.SetOptions(g.Options() | OptionBit(goRowSelect));
    g.SetCurrentCell(4, 1, true);
    // The focus sat in column 4, the last of five. After the growth the row selection must end at
    // column 6, not at the old last column.
    g.SetColCount(7);
    g.SetCurrentCell(1, 1, false);
    EXPECT_EQ(g.SelectedRange(), (TCellRange{1, 1, 6, 1}));
    EXPECT_EQ(g.SelectionEnd().X, 6);
}

}  // namespace
}  // namespace tavo
