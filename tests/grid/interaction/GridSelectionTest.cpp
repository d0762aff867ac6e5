// The selection's own rules, without a grid: pinning into the data cells, the focus
// of a merged area, the row-select widening, and the invariant check that the
// randomised tests run after every step.
#include <gtest/gtest.h>

#include "grid/interaction/GridSelection.h"

using namespace tavo;

namespace {

// 10 columns, 8 rows, one fixed column and row: data cells (2, 2) .. (9, 7).
constexpr TSelectionBounds kBounds{1, 1, 10, 8, false};
// The last field switches row selection on. The same grid then gives an end column of 9 and ranges
// over columns 2 .. 9, while the rows are treated as before.
constexpr TSelectionBounds kRowBounds{1, 1, 10, 8, true};

TEST(GridSelectionRules, ClampPinsEachCoordinateIntoTheDataCells) {
    struct Case {
        const char* Name;
        TCellCoord In, Out;
    } cases[] = {
        {"inside", {4, 5}, {4, 5}},           {"title corner", {0, 0}, {2, 2}},
        {"fixed column", {1, 5}, {2, 5}},     {"past the end", {99, 99}, {9, 7}},
        {"negative", {-5, 3}, {2, 3}},        {"last cell", {9, 7}, {9, 7}},
    };
    // Column and row are pinned separately: {1, 5} only has its column raised to 2, and {99, 99}
    // drops to the last data cell, one below each count.
    for (const Case& c : cases) EXPECT_EQ(ClampToDataCells(c.In, kBounds), c.Out) << c.Name;
    EXPECT_EQ(ClampToDataCells(TCellRange{0, 0, 20, 20}, kBounds), (TCellRange{2, 2, 9, 7}));
}

TEST(GridSelectionRules, FocusOfAMergedAreaIsItsMasterKeptAmongTheDataCells) {
    EXPECT_EQ(FocusCellOf({3, 4, 5, 6}, kBounds), (TCellCoord{3, 4}));
    // A host merged an area that reaches into the fixed band and the titles.
    EXPECT_EQ(FocusCellOf({1, 0, 5, 6}, kBounds), (TCellCoord{2, 2}));
}

TEST(GridSelectionRules, RowSelectWidensEndAndRangeToEveryDataColumn) {
    EXPECT_EQ(RowSelectEnd({3, 4}, kBounds), (TCellCoord{3, 4}));
    EXPECT_EQ(RowSelectEnd({3, 4}, kRowBounds), (TCellCoord{9, 4}));
    EXPECT_EQ(RowSelectRange({3, 4, 5, 6}, kRowBounds), (TCellRange{2, 4, 9, 6}));
    // The second argument is the merged area around the cell, and the range takes its size, not
    // one cell's. With row selection on, only the columns widen to 2 .. 9; rows 4 .. 5 of the area
    // stay.
    EXPECT_EQ(SingleCellRange({3, 4}, {3, 4, 4, 5}, kBounds), (TCellRange{3, 4, 4, 5}));
    EXPECT_EQ(SingleCellRange({3, 4}, {3, 4, 4, 5}, kRowBounds), (TCellRange{2, 4, 9, 5}));
}

TEST(GridSelectionState, ResetPutsTheFocusOnTheFirstDataCell) {
    TGridSelection s;
    s.Reset(kBounds);
    EXPECT_EQ(s.Current(), (TCellCoord{2, 2}));
    EXPECT_EQ(s.Range(), (TCellRange{2, 2, 2, 2}));
    EXPECT_TRUE(s.Holds(kBounds));
    s.Reset(kRowBounds);
    EXPECT_EQ(s.End(), (TCellCoord{9, 2}));
    EXPECT_EQ(s.Range(), (TCellRange{2, 2, 9, 2}));
    EXPECT_TRUE(s.Holds(kRowBounds));
}

TEST(GridSelectionState, HoldsRejectsEachBrokenInvariant) {
    struct Case {
        const char* Name;
        TCellCoord Current, End;
        TCellRange Range;
        // Holds is judged against the bounds, Agrees only on whether focus, end and range fit each
        // other, so each can fail while the other passes. An end of {10, 3} with a range up to
        // column 9 fails both.
        bool Holds, Agrees;
    } cases[] = {
        {"one cell", {3, 3}, {3, 3}, {3, 3, 3, 3}, true, true},
        {"a drag", {3, 3}, {5, 6}, {3, 3, 5, 6}, true, true},
        {"focus in the fixed band", {1, 3}, {3, 3}, {1, 3, 3, 3}, false, true},
        {"end past the grid", {3, 3}, {10, 3}, {3, 3, 9, 3}, false, false},
        {"range past the grid", {3, 3}, {3, 3}, {3, 3, 3, 8}, false, true},
        {"focus outside the range", {3, 3}, {5, 5}, {4, 4, 5, 5}, true, false},
        {"end outside the range", {3, 3}, {6, 6}, {3, 3, 5, 5}, true, false},
        {"range upside down", {3, 3}, {3, 3}, {3, 5, 3, 3}, false, false},
    };
    for (const Case& c : cases) {
        TGridSelection s;
        s.Assign(c.Current, c.End, c.Range);
        EXPECT_EQ(s.Holds(kBounds), c.Holds) << c.Name;
        EXPECT_EQ(s.Agrees(), c.Agrees) << c.Name;
    }
    TGridSelection narrow;
    // These values lie inside the data cells, but the range starts at column 3, and a row
    // selection has to start at column 2.
    narrow.Assign({3, 3}, {9, 3}, {3, 3, 9, 3});
    EXPECT_FALSE(narrow.Holds(kRowBounds)) << "a row selection must start at the first data column";
}

TEST(GridSelectionState, KeepInsideBringsBackWhatASmallerGridLost) {
    TGridSelection s;
    s.Assign({8, 7}, {9, 7}, {8, 6, 9, 7});
    const TSelectionBounds smaller{1, 1, 6, 5, false};
    // Six columns and five rows leave data cells up to (5, 4). The end (9, 7) and both corners of
    // the range are pinned there, so the selection shrinks to one cell.
    s.KeepInside({5, 4}, smaller);
    EXPECT_EQ(s.Current(), (TCellCoord{5, 4}));
    EXPECT_EQ(s.End(), (TCellCoord{5, 4}));
    EXPECT_EQ(s.Range(), (TCellRange{5, 4, 5, 4}));
    EXPECT_TRUE(s.Holds(smaller));

    // A row selection follows a grid that grew wider.
    TGridSelection r;
    r.Assign({3, 3}, {9, 3}, {2, 3, 9, 3});
    const TSelectionBounds wider{1, 1, 12, 8, true};
    // Twelve columns make 11 the last data column. Pinning alone would leave the end at 9, so the
    // row widening has to be applied again.
    r.KeepInside({3, 3}, wider);
    EXPECT_EQ(r.End(), (TCellCoord{11, 3}));
    EXPECT_EQ(r.Range(), (TCellRange{2, 3, 11, 3}));
}

}  // namespace
