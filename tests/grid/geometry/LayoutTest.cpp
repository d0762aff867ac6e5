// The grid's layout, hit testing, cell rectangles, sizing-line hits, width and
// height changes, count changes and the streamed width and height lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/geometry/LayoutTestSupport.h"
#include "grid/GridInternals_p.h"

using namespace tavo;
using geomtest::GeometryFixture;

namespace {

// The numbers below rest on the new grid: five columns of 80 and five rows of 40 pixels, titles
// included, with 1-pixel lines. Unscrolled, column c starts at 81 * c and row r at 41 * r.
class LayoutTest : public GeometryFixture {};

// ---------------------------------------------------------------- layout numbers

TEST_F(LayoutTest, NewGridLaysOutThreeColumnsInFullIn300Pixels) {
    TAxisLayout h = Grid().ComputeLayoutFor(300, 150).Horz;
    EXPECT_EQ(h.AxisLineWidth, 1);
    EXPECT_EQ(h.TitleEnd, 81);
    EXPECT_EQ(h.FixedEnd, 81);
    // Column 3 would end at 324, beyond 300 plus the line, so column 2 is the last full one and
    // CellsEnd is cut to the client edge.
    EXPECT_EQ(h.LastFullIndex, 2);
    EXPECT_EQ(h.LastFullEnd, 243);
    EXPECT_EQ(h.CellsEnd, 300);
    EXPECT_EQ(h.ClientExtent, 300);
    EXPECT_EQ(h.FirstIndex, 1);
    EXPECT_EQ(h.CellCount, 5);
    TAxisLayout v = Grid().ComputeLayoutFor(300, 1000).Vert;
    EXPECT_EQ(v.TitleEnd, 41);
    EXPECT_EQ(v.LastFullIndex, 4);
    EXPECT_EQ(v.CellsEnd, 41 + 4 * 41);  // every row fits: CellsEnd is the end of the last one
}

TEST_F(LayoutTest, CellAtPointGivesTheLineToTheCellBeforeIt) {
    TGridLayout L = Grid().ComputeLayoutFor(300, 150);
    struct Case {
        int32_t x, col;
    } cases[] = {{-5, 0}, {0, 0}, {80, 0}, {81, 1}, {161, 1}, {162, 2}, {242, 2}, {243, 3}, {290, 3}, {1000, 4}};
    // Column 1 covers 81 to 160 and its line is pixel 161. Points left of the grid give the title,
    // and points past the last column give column 4.
    for (const Case& c : cases) EXPECT_EQ(Grid().CellAtPoint(c.x, 50, L).X, c.col) << "X = " << c.x;
    EXPECT_EQ(Grid().CellAtPoint(81, 41, L).Y, 1);
    EXPECT_EQ(Grid().CellAtPoint(81, 40, L).Y, 0);
}

TEST_F(LayoutTest, CellRectanglesExcludeTheLineUnlessAsked) {
    TTavoGrid& g = Grid();
    TRect r = g.CellPixelRect(3, 1);
    EXPECT_EQ(r, (TRect{243, 41, 323, 81}));
    // The flag adds the trailing line on the right and at the bottom only; the left and top edges
    // stay the same.
    EXPECT_EQ(g.RangeToRect({3, 1, 3, 1}, true), (TRect{243, 41, 324, 82}));
    EXPECT_EQ(g.RangeToRect({1, 1, 4, 2}, false), (TRect{81, 41, 404, 122}));
    // Corners may come in any order. A range with its left beyond its right, or its top below its
    // bottom, is instead treated as empty and gives the zero rectangle.
    EXPECT_EQ(g.CornersToRect(4, 2, 1, 1), (TRect{81, 41, 404, 122}));
    EXPECT_EQ(g.RangeToRect({3, 1, 2, 1}, true), (TRect{0, 0, 0, 0}));
    EXPECT_EQ(g.RangeToRect({1, 3, 1, 2}, false), (TRect{0, 0, 0, 0}));
}

TEST_F(LayoutTest, CellsScrolledOutGetPositionsLeftOfTheDataBand) {
    TTavoGrid& g = Grid();
    g.SetTopLeftCell(3, 1);
    TGridLayout L = g.ComputeLayoutFor(300, 150);
    // Column 3 now starts at 81, right after the title, and each scrolled-out column lies 81
    // pixels further left: 0 for column 2, -81 for column 1. These positions are not clipped
    // against the title, which stays at 0.
    EXPECT_EQ(g.CellStartPos(L.Horz, 1, true), -81);
    EXPECT_EQ(g.CellStartPos(L.Horz, 2, true), 0);
    EXPECT_EQ(g.CellStartPos(L.Horz, 3, true), 81);
    EXPECT_EQ(g.CellStartPos(L.Horz, 0, true), 0);
    EXPECT_EQ(g.CellPixelRect(1, 1).Left, -81);
}

TEST_F(LayoutTest, TitleVisibilityAndLineOptionsShapeTheAxis) {
    TTavoGrid& g = Grid();
    // A hidden title takes no pixels and no line, so column 1 starts at 0. Column 0 still exists
    // as an index and is the answer for points left of the grid.
    g.SetShowRowTitle(false);
    EXPECT_EQ(g.ComputeLayout().Horz.TitleEnd, 0);
    EXPECT_EQ(g.CellPixelRect(1, 1).Left, 0);
    EXPECT_EQ(g.CellAtPoint(-3, 50, g.ComputeLayout()).X, 0);
    EXPECT_EQ(g.ComputeLayout().Vert.TitleEnd, 41);

    // One line width serves the whole axis, so both the fixed and the normal vertical option must
    // be off before it drops to 0. The other axis is unaffected.
    g.SetOptions(g.Options() & ~(OptionBit(goFixedVertLine) | OptionBit(goVertLine)));
    TGridLayout L = g.ComputeLayout();
    EXPECT_EQ(L.Horz.AxisLineWidth, 0);
    EXPECT_EQ(L.Vert.AxisLineWidth, 1);
    EXPECT_EQ(g.CellPixelRect(2, 1).Left, 80);  // columns touch
    g.SetOptions(g.Options() & ~OptionBit(goHorzLine));
    EXPECT_EQ(g.ComputeLayout().Vert.AxisLineWidth, 1);  // the fixed line option alone keeps it
}

TEST_F(LayoutTest, TopLeftToShowTheLastCellOf300By150Client) {
    TTavoGrid& g = Grid();
    TGridLayout L = g.ComputeLayoutFor(300, 150);
    // Two cells fit on each axis. Horizontally 301 leaves 220, then 139, then 58, which is below
    // the title end of 81; vertically 151 leaves 110, then 69, then 28, which is below 41. A title
    // cell is returned as it is.
    EXPECT_EQ(g.TopLeftToShow({4, 4}, L), (TCellCoord{3, 3}));
    EXPECT_EQ(g.TopLeftToShow({2, 2}, L), (TCellCoord{1, 1}));
    EXPECT_EQ(g.TopLeftToShow({0, 0}, L), (TCellCoord{0, 0}));
    // An empty column is never the first one shown, though column 4 would still fit after it.
    g.SetColWidth(1, 200);
    g.SetColWidth(2, 0);
    // Going back from column 4, 301 leaves 220, then 139, then 138 at the empty column 2, which
    // fits but is passed over; column 1 with 201 pixels no longer fits, so 3 stands.
    EXPECT_EQ(g.TopLeftToShow({4, 4}, g.ComputeLayoutFor(300, 150)).X, 3);
}

TEST_F(LayoutTest, VisibleCountsFollowTheClientArea) {
    TTavoGrid& g = Show(300, 150);
    // The title is not counted, and neither is column 3, which the client edge cuts.
    EXPECT_EQ(g.VisibleColCount(), 2);
    EXPECT_EQ(g.VisibleRowCount(), 2);
    g.SetBounds(0, 0, 1000, 1000);
    EXPECT_EQ(g.VisibleColCount(), 4);
}

// ---------------------------------------------------------------- sizing lines

struct SizingCase {
    const char* name;
    int32_t lineWidth;
    int32_t x;
    bool hit;
};

// Each case places the pointer at one x in the title row and states whether column 1's line should
// be gripped there.
class SizingZoneTest : public GeometryFixture, public ::testing::WithParamInterface<SizingCase> {};

TEST_P(SizingZoneTest, ColumnLineGripAroundTheRightEdgeOfColumnOne) {
    const SizingCase& c = GetParam();
    TTavoGrid& g = Grid();
    g.SetGridLineWidth(c.lineWidth);
    g.SetOptions(g.Options() | OptionBit(goColSizing));
    TGridLayout L = g.ComputeLayout();
    // The values of -1 are not valid results, so a hit has to write all four outputs to pass.
    int32_t state = -1, index = -1, pos = -1, ofs = -1;
    g.HitTestSizing(c.x, 10, state, index, pos, ofs, L);  // in the title row
    if (c.hit) {
        EXPECT_EQ(state, msColSizing);
        EXPECT_EQ(index, 1);
        // The title and column 1 take 160 pixels plus one line: 161 or 170. The thin line's zone
        // runs from 158 to 165, the wide one's from 170 to 180, both ends included.
        int32_t line = c.lineWidth == 1 ? 161 : 170;
        EXPECT_EQ(pos, line);
        // The offset is signed: x = 158 gives 3 and x = 165 gives -4.
        EXPECT_EQ(ofs, line - c.x);
    } else {
        EXPECT_EQ(state, msIdle);
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, SizingZoneTest,
                         ::testing::Values(SizingCase{"Thin157", 1, 157, false}, SizingCase{"Thin158", 1, 158, true},
                                           SizingCase{"Thin161", 1, 161, true}, SizingCase{"Thin165", 1, 165, true},
                                           SizingCase{"Thin166", 1, 166, false},
                                           SizingCase{"Wide169", 10, 169, false},
                                           SizingCase{"Wide170", 10, 170, true},
                                           SizingCase{"Wide180", 10, 180, true},
                                           SizingCase{"Wide181", 10, 181, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayoutTest, WideLinesMoveTheTitleEnd) {
    Grid().SetGridLineWidth(10);
    EXPECT_EQ(Grid().ComputeLayout().Horz.TitleEnd, 90);
}

TEST_F(LayoutTest, SizingNeedsAnOptionAndANonNegativePoint) {
    TTavoGrid& g = Grid();
    TGridLayout L = g.ComputeLayout();
    // Starting at 9 shows which outputs a call writes. Without a sizing option the index is reset
    // to -1, but a negative point returns with only the state set, so the index means nothing
    // unless the state is a sizing one.
    int32_t state = 9, index = 9, pos = 0, ofs = 0;
    g.HitTestSizing(161, 10, state, index, pos, ofs, L);
    EXPECT_EQ(state, msIdle);  // neither sizing option
    EXPECT_EQ(index, -1);
    g.SetOptions(g.Options() | OptionBit(goColSizing) | OptionBit(goRowSizing));
    index = 9;
    g.HitTestSizing(-1, 10, state, index, pos, ofs, L);
    EXPECT_EQ(state, msIdle);
    EXPECT_EQ(index, 9);  // stopped before anything else
    EXPECT_FALSE(g.IsOverSizingLine(-1, 10));
    EXPECT_TRUE(g.IsOverSizingLine(161, 10));
    // A row line in the title column: row 1 ends at 81.
    g.HitTestSizing(10, 81, state, index, pos, ofs, L);
    EXPECT_EQ(state, msRowSizing);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(pos, 81);
}

struct MergedSizingCase {
    const char* name;
    int32_t x;
    bool hit;
    int32_t index;
};

// The index of a case is compared only when a hit is expected; the 0 in the other cases is a
// filler.
class MergedAreaSizingTest : public GeometryFixture, public ::testing::WithParamInterface<MergedSizingCase> {};

TEST_P(MergedAreaSizingTest, InnerLinesAreNeverGripsAndOuterEdgesOnlyAtTheEdge) {
    // Columns 2 .. 4 of row 1 merged; row 2 holds the focus, so row 1 is not selected.
    const MergedSizingCase& c = GetParam();
    TTavoGrid& g = Grid();
    g.SetColCount(7);
    g.SetBounds(0, 0, 700, 300);
    // The probe at y = 60 lies in data row 1, where lines can be gripped only with this setting
    // on.
    g.SetClientSizeable(true);
    g.SetOptions(g.Options() | OptionBit(goColSizing));
    Merge({2, 1, 4, 1});
    g.SetCurrentCell(1, 2, true);
    TGridLayout L = g.ComputeLayout();
    int32_t state = 0, index = 0, pos = 0, ofs = 0;
    g.HitTestSizing(c.x, 60, state, index, pos, ofs, L);
    EXPECT_EQ(state, c.hit ? msColSizing : msIdle);
    if (c.hit) {
        EXPECT_EQ(index, c.index);
    }
}

// The area spans 162 to 403. Its left edge is column 1's line at 161, the lines at 242 and 323 lie
// inside it, and its right edge is column 4's line at 404. The plain zone of 404 would start at
// 401, but from inside the area the grip starts at 402.
INSTANTIATE_TEST_SUITE_P(
    Points, MergedAreaSizingTest,
    ::testing::Values(MergedSizingCase{"LeftEdgeFromOutside", 161, true, 1},
                      MergedSizingCase{"LeftEdgeFromInside", 165, true, 1},
                      MergedSizingCase{"FirstInnerLine", 242, false, 0},
                      MergedSizingCase{"FirstInnerLineRightSide", 245, false, 0},
                      MergedSizingCase{"SecondInnerLine", 323, false, 0},
                      MergedSizingCase{"RightEdgeTooFarInside", 401, false, 0},
                      MergedSizingCase{"RightEdgeLastBackPixels", 402, true, 4},
                      MergedSizingCase{"RightEdgeOnTheLine", 404, true, 4},
                      MergedSizingCase{"RightEdgeFromOutside", 407, true, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayoutTest, DataRowsSizeOnlyWithClientSizeableAndNeverInsideTheSelection) {
    TTavoGrid& g = Grid();
    g.SetOptions(g.Options() | OptionBit(goColSizing));
    TGridLayout L = g.ComputeLayout();
    int32_t state = 0, index = 0, pos = 0, ofs = 0;
    g.HitTestSizing(242, 100, state, index, pos, ofs, L);  // line after column 2, data row 2
    EXPECT_EQ(state, msIdle);
    g.SetClientSizeable(true);
    g.HitTestSizing(242, 100, state, index, pos, ofs, L);
    EXPECT_EQ(state, msColSizing);
    EXPECT_EQ(index, 2);
    // Both 160 and 163 are in the zone of column 1's line, 158 to 165. What differs is the cell
    // under the pointer: the selected cell blocks the grip, its neighbour does not.
    g.HitTestSizing(160, 60, state, index, pos, ofs, L);  // cell (1, 1) is the selection
    EXPECT_EQ(state, msIdle);
    g.HitTestSizing(163, 60, state, index, pos, ofs, L);  // the same line from cell (2, 1)
    EXPECT_EQ(state, msColSizing);
    EXPECT_EQ(index, 1);
}

TEST_F(LayoutTest, GripRightOfHiddenColumnsSizesTheLastHiddenOne) {
    TTavoGrid& g = Grid();
    g.SetColCount(8);
    g.SetBounds(0, 0, 800, 300);
    g.SetOptions(g.Options() | OptionBit(goColSizing));
    g.SetColWidth(2, -5);
    g.SetColWidth(3, -5);
    // Column 1 ends at 161; the hidden columns pull the next lines back by 4 each.
    TGridLayout L = g.ComputeLayout();
    int32_t state = 0, index = 0, pos = 0, ofs = 0;
    // The lines of columns 1, 2 and 3 fall at 161, 157 and 153. Right of the line at 161 the grip
    // goes to column 3, the last hidden one; left of it, at 159, column 1 itself is sized.
    g.HitTestSizing(163, 10, state, index, pos, ofs, L);
    EXPECT_EQ(state, msColSizing);
    EXPECT_EQ(index, 3);
    g.HitTestSizing(159, 10, state, index, pos, ofs, L);
    EXPECT_EQ(index, 1);
}

TEST_F(LayoutTest, CutOffLastCellCanBeSizedAtTheClientEdge) {
    TTavoGrid& g = Show(300, 150);
    g.SetOptions(g.Options() | OptionBit(goColSizing));
    TGridLayout L = g.ComputeLayout();
    int32_t state = 0, index = 0, pos = 0, ofs = 0;
    // Column 3 starts at 243 and its real line at 323 is out of view. The client edge at 300
    // stands in as the line position, so the offset from 299 is 1.
    g.HitTestSizing(299, 10, state, index, pos, ofs, L);
    EXPECT_EQ(state, msColSizing);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(pos, 300);
    EXPECT_EQ(ofs, 1);
}

// ---------------------------------------------------------------- widths and heights

TEST_F(LayoutTest, OutOfRangeWidthRaisesAfterCreatingTheArray) {
    TTavoGrid& g = Grid();
    try {
        g.SetColWidth(7, 10);
        FAIL() << "no exception";
    } catch (const EInvalidGridOperation& e) {
        EXPECT_STREQ(e.what(), "Grid index out of range");
    }
    // The array is created before the index is checked, so it remains after the exception, filled
    // for the five columns. Reading a width out of range does not raise and gives the default.
    EXPECT_TRUE(g.ColWidths().Exists());
    EXPECT_EQ(g.ColWidths().Count(), 5);
    EXPECT_EQ(g.GetColWidth(7), 80);
    EXPECT_EQ(g.GetColWidth(-1), 80);
    EXPECT_THROW(g.SetRowHeight(-1, 10), EInvalidGridOperation);
    EXPECT_THROW(g.SetRowHeight(5, 10), EInvalidGridOperation);
    EXPECT_FALSE(g.ColWidths().Exists() && g.ColWidths().Count() != 5);
}

TEST_F(LayoutTest, NewDefaultWidthOnlySeedsColumnsAddedLater) {
    TTavoGrid& g = Grid();
    // Setting one width creates the array and fills the other columns with the default of that
    // moment, 80. A later default therefore reaches only columns added afterwards.
    g.SetColWidth(2, 120);
    g.SetDefaultColWidth(100);
    for (int32_t c : {0, 1, 3, 4}) EXPECT_EQ(g.GetColWidth(c), 80) << c;
    EXPECT_EQ(g.GetColWidth(2), 120);
    g.SetColCount(6);
    EXPECT_EQ(g.GetColWidth(5), 100);
    // Without an array the default applies to every row at once.
    g.SetDefaultRowHeight(25);
    EXPECT_EQ(g.GetRowHeight(3), 25);
    EXPECT_FALSE(g.RowHeights().Exists());
}

TEST_F(LayoutTest, WidthChangeRepaintsFromTheColumnOrTheMergedAreaReachingIntoIt) {
    TTavoGrid& g = Show(600, 300);
    Merge({2, 3, 3, 3});
    // Clearing before each change makes front() the first rectangle of that change alone.
    Peer().ClearRecords();
    g.SetColWidth(4, 50);
    ASSERT_FALSE(Peer().Invalidated.empty());
    // Column 4 starts at 324, and everything from there to the right client edge moves, over the
    // full height.
    EXPECT_EQ(Peer().Invalidated.front(), (std::optional<TRect>{TRect{324, 0, 600, 300}}));
    EXPECT_EQ(Peer().UpdateCount, 1);
    Peer().ClearRecords();
    g.SetColWidth(3, 60);
    // Column 3 starts at 243, but the merged area reaching into it begins with column 2, so the
    // repaint has to start at 162.
    EXPECT_EQ(Peer().Invalidated.front(), (std::optional<TRect>{TRect{162, 0, 600, 300}}));
    Peer().ClearRecords();
    g.SetRowHeight(3, 20);
    // The merged area is one row high, so the repaint starts at row 3 itself, 3 * 41 = 123.
    EXPECT_EQ(Peer().Invalidated.front(), (std::optional<TRect>{TRect{0, 123, 600, 300}}));
    Peer().ClearRecords();
    g.SetRowHeight(3, 20);  // unchanged: nothing happens
    EXPECT_TRUE(Peer().Invalidated.empty());
    g.SetAutoUpdate(false);
    Peer().ClearRecords();
    g.SetColWidth(1, 70);
    EXPECT_EQ(Peer().Invalidated.size(), 1u);  // still invalidated, but not updated at once
    EXPECT_EQ(Peer().UpdateCount, 0);
}

TEST_F(LayoutTest, FlagArraysAnswerOneExceptForTheTitle) {
    TTavoGrid& g = Grid();
    g.SetColWidth(1, 90);
    g.SetColCount(6);  // the flag arrays come into being with the width array's next resize
    // The indices -1 and 9 are out of range on both axes, and 5 is so for the rows; they answer
    // true like ordinary cells. The tab stop flag has no exception for the title.
    for (int32_t i : {-1, 0, 1, 5, 9}) {
        EXPECT_EQ(g.IsColSizable(i), i != 0) << i;
        EXPECT_EQ(g.IsRowSizable(i), i != 0) << i;
        EXPECT_TRUE(g.IsTabStop(i)) << i;
    }
}

// ---------------------------------------------------------------- counts

TEST_F(LayoutTest, LoweringColCountToTwoLowersTheFixedColumns) {
    TTavoGrid& g = Grid();
    g.SetFixedCols(2);
    g.SetColCount(2);
    // With two columns only the title and column 1 are left. Column 1 has to stay scrollable, so
    // no fixed column can remain, and the focus sits on it.
    EXPECT_EQ(g.FixedCols(), 0);
    EXPECT_EQ(g.ColCount(), 2);
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{1, 1}));
}

TEST_F(LayoutTest, ShrinkingWhileScrolledToTheEndPullsTheTopLeftBackSilently) {
    TTavoGrid& g = Show(300, 150);
    g.SetColCount(10);
    // Two columns fit in the view, so showing column 9 at the end puts column 8 first.
    TCellCoord maxTL = g.TopLeftToShow({9, 4}, g.ComputeLayout());
    g.SetTopLeftCell(maxTL.X, 1);
    ASSERT_EQ(g.TopLeftCell().X, 8);
    int events = 0;
    // Attached only after the scroll above, so the counter sees nothing but the effect of the
    // shrink.
    g.OnTopLeftChanged = [&](TObject*) { ++events; };
    g.SetColCount(6);
    EXPECT_EQ(g.TopLeftCell().X, 4);  // columns 4 and 5 fill the view
    EXPECT_EQ(events, 0);
}

TEST_F(LayoutTest, ShrinkingPullsTheFocusAndSelectionBackIntoTheGrid) {
    TTavoGrid& g = Show(1000, 1000);
    g.SetColCount(8);
    g.SetRowCount(8);
    g.SetCurrentCell(6, 6, true);
    g.SetRowCount(4);
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{6, 3}));
    EXPECT_EQ(g.SelectionEnd(), (TCellCoord{6, 3}));
    EXPECT_EQ(g.SelectedRange(), (TCellRange{6, 3, 6, 3}));
    // With row selection the range runs from column 1 to the last column whatever the focus column
    // is, so it has to shrink with the column count too.
    g.SetOptions(g.Options() | OptionBit(goRowSelect));
    g.SetColCount(5);
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{4, 3}));
    EXPECT_EQ(g.SelectedRange(), (TCellRange{1, 3, 4, 3}));
}

TEST_F(LayoutTest, RefusedPullBackStillLeavesFocusInsideTheGrid) {
    TTavoGrid& g = Grid();
    g.SetRowCount(8);
    g.SetCurrentCell(2, 7, true);
    // The handler refuses every cell. A lowered count cannot honour that, because row 7 no longer
    // exists, so the focus still goes to the last row, 4.
    g.OnSelectCell = [](TObject*, int32_t, int32_t, bool& can) { can = false; };
    g.SetRowCount(5);
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{2, 4}));
    EXPECT_LT(g.SelectionEnd().Y, 5);
    EXPECT_LT(g.SelectedRange().Bottom, 5);
}

// Makes the resize hook fail a chosen number of times. The counter drops before the throw, so with
// throwsLeft at 1 only the next hook call fails and later resizes succeed.
class ThrowingGrid : public TTavoGrid {
public:
    ThrowingGrid() : TTavoGrid(nullptr) {}
    int throwsLeft = 0;
    void AfterGridResized(int32_t, int32_t) override {
        if (throwsLeft > 0) {
            --throwsLeft;
            throw Exception("resize hook failed");
        }
    }
};

TEST_F(LayoutTest, FailedResizeRestoresCountsStoreAndArrays) {
    ThrowingGrid g;
    // Creates the width array, so that the rollback has an array to restore as well as the counts
    // and the store.
    g.SetColWidth(1, 33);
    g.throwsLeft = 1;
    EXPECT_THROW(g.SetColCount(8), Exception);
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_EQ(TGridInternals::Store(g).Count(), 5);
    EXPECT_EQ(g.ColWidths().Count(), 5);
    EXPECT_EQ(g.GetColWidth(1), 33);
    g.throwsLeft = 1;
    EXPECT_THROW(g.SetRowCount(3), Exception);
    EXPECT_EQ(g.RowCount(), 5);
    // The store holds one item per column, and each item counts the rows; the last column is
    // checked to show that the rollback reached all the way.
    EXPECT_EQ(TGridInternals::Store(g).Items(4).Count(), 5);
    g.SetRowCount(7);  // and the grid goes on working
    EXPECT_EQ(TGridInternals::Store(g).Items(4).Count(), 7);
}

struct ShiftCase {
    const char* name;
    bool rows;
    int32_t index, amount;
    std::vector<int32_t> extents;  // after the shift
    TCellCoord current;            // after the shift, from (2, 2)
    int32_t move;                  // pixel move on the axis
};

// A positive amount inserts cells at the index, a negative one removes cells from it on. The focus
// starts at (2, 2) each time.
class ShiftAxisCellsTest : public GeometryFixture, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(ShiftAxisCellsTest, ExtentsShiftWithTheCellsAndThePixelsFollow) {
    const ShiftCase& c = GetParam();
    TTavoGrid& g = Show(1000, 1000);
    // Extents of 10 to 14 differ for every cell, so the list after the shift shows exactly which
    // cells moved or went away.
    for (int32_t i = 0; i < 5; ++i) {
        if (c.rows)
            g.SetRowHeight(i, 10 + i);
        else
            g.SetColWidth(i, 10 + i);
    }
    g.SetCurrentCell(2, 2, true);
    Peer().ClearRecords();
    g.ShiftAxisCells(c.index, c.amount, c.rows);
    EXPECT_EQ((c.rows ? g.RowHeights() : g.ColWidths()).Values(), c.extents);
    EXPECT_EQ(c.rows ? g.RowCount() : g.ColCount(), static_cast<int32_t>(c.extents.size()));
    EXPECT_EQ(g.CurrentCell(), c.current);
    // The shift must reach the window as a single scroll along its own axis, with no movement on
    // the other.
    ASSERT_EQ(Peer().Scrolls.size(), 1u);
    EXPECT_EQ(c.rows ? Peer().Scrolls[0].DY : Peer().Scrolls[0].DX, c.move);
    EXPECT_EQ(c.rows ? Peer().Scrolls[0].DX : Peer().Scrolls[0].DY, 0);
}

// The pixel move is the sum of the extents without their lines: two new columns of 80 give 160,
// and removing 13 and 14 gives -27. When the focused row is removed, the focus keeps its index if
// a row is still there; otherwise it goes to the last row, here the title row 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShiftAxisCellsTest,
    ::testing::Values(ShiftCase{"InsertColumnsBeforeFocus", false, 1, 2, {10, 80, 80, 11, 12, 13, 14}, {4, 2}, 160},
                      ShiftCase{"RemoveColumnsAfterFocus", false, 3, -2, {10, 11, 12}, {2, 2}, -27},
                      ShiftCase{"RemoveRowsHoldingFocus", true, 2, -2, {10, 11, 14}, {2, 2}, -25},
                      ShiftCase{"RemoveLastRowsWithFocus", true, 1, -4, {10}, {2, 0}, -50},
                      ShiftCase{"InsertRowsAfterFocus", true, 4, 1, {10, 11, 12, 13, 40, 14}, {2, 2}, 40}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayoutTest, ShiftAxisCellsRejectsBadIndicesAndDeletions) {
    TTavoGrid& g = Grid();
    // An amount of 0 returns before the index is checked, so even 9 does not raise.
    g.ShiftAxisCells(9, 0, false);  // nothing at all
    try {
        // Only column 4 is left from index 4 on, so two cannot be removed.
        g.ShiftAxisCells(4, -2, false);
        FAIL() << "no exception";
    } catch (const EInvalidGridOperation& e) {
        EXPECT_STREQ(e.what(), "Too many rows or columns deleted");
    }
    EXPECT_THROW(g.ShiftAxisCells(6, 1, true), EInvalidGridOperation);
    EXPECT_THROW(g.ShiftAxisCells(-1, 1, true), EInvalidGridOperation);
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_EQ(g.RowCount(), 5);
}

// ---------------------------------------------------------------- messages

TEST_F(LayoutTest, ThreeDLookChangeRecreatesTheWindow) {
    TTavoGrid& g = Show(300, 200);
    // Drops what showing the window recorded, leaving only the effect of the look change to be
    // counted.
    Peer().ClearRecords();
    g.SetCtl3D(false);
    EXPECT_EQ(Peer().RecreateCount, 1);
}

// ---------------------------------------------------------------- streaming

class CapturingFiler : public TFiler {
public:
    struct Definition {
        std::string Name;
        TReaderProc Read;
        TWriterProc Write;
        bool HasData;
    };
    std::vector<Definition> Definitions;
    // The name is copied because a string_view does not own its characters.
    void DefineProperty(std::string_view Name, TReaderProc ReadProc, TWriterProc WriteProc, bool HasData) override {
        Definitions.push_back({std::string(Name), std::move(ReadProc), std::move(WriteProc), HasData});
    }
    // The reference points into the vector, so a further DefineProperty call may invalidate it. An
    // unknown name throws and thus fails the test.
    const Definition& Get(const std::string& Name) const {
        for (const auto& d : Definitions)
            if (d.Name == Name) return d;
        throw std::runtime_error("not defined: " + Name);
    }
};

TEST_F(LayoutTest, ExtentListsAreStreamedOnlyOnceAnExtentWasSet) {
    TTavoGrid& g = Grid();
    CapturingFiler before;
    g.DefineProperties(before);
    EXPECT_FALSE(before.Get("ColWidths").HasData);
    EXPECT_FALSE(before.Get("RowHeights").HasData);
    g.SetColWidth(3, 120);
    // HasData is a plain bool taken when the property is defined, so a second filer is needed to
    // see the state after the change.
    CapturingFiler after;
    g.DefineProperties(after);
    EXPECT_TRUE(after.Get("ColWidths").HasData);
    EXPECT_FALSE(after.Get("RowHeights").HasData);
}

TEST_F(LayoutTest, WidthsTravelAsOneListTitleFirstAndComeBackThroughTheSetters) {
    TTavoGrid& g = Grid();
    EXPECT_EQ(g.WriteComponent().find("ColWidths"), std::string::npos);
    g.SetColCount(7);
    g.SetColWidth(2, 120);
    g.SetColWidth(0, 30);
    const std::string text = g.WriteComponent();
    EXPECT_EQ(text.find("RowHeights"), std::string::npos);
    const TReader reader(text);
    // Points into the reader's properties and is valid only while the reader lives.
    const TReader::Property* list = nullptr;
    for (const auto& p : reader.Properties())
        if (p.Name == "ColWidths") list = &p;
    ASSERT_NE(list, nullptr) << text;
    EXPECT_EQ(list->Items, (std::vector<int64_t>{30, 80, 120, 80, 80, 80, 80}));

    TTavoGrid copy(nullptr);
    // The copy starts with five columns, and a list of the wrong length is refused, so the column
    // count of 7 must be in effect before the widths are applied.
    copy.ReadComponent(text);
    EXPECT_EQ(copy.ColCount(), 7);
    EXPECT_EQ(copy.ColWidths().Values(), g.ColWidths().Values());
    EXPECT_FALSE(copy.RowHeights().Exists());
}

TEST_F(LayoutTest, ReadingAListSetsEveryExtentThroughTheSetter) {
    TTavoGrid& g = Show(600, 300);
    CapturingFiler filer;
    g.DefineProperties(filer);
    TReader::Property list;
    list.Name = "RowHeights";
    list.IsList = true;
    list.Items = {30, 31, 32, 33, 34};
    Peer().ClearRecords();
    // Calls the captured reader directly, without any streamed text around it.
    filer.Get("RowHeights").Read(list);
    for (int32_t r = 0; r < 5; ++r) EXPECT_EQ(g.GetRowHeight(r), 30 + r);
    EXPECT_FALSE(Peer().Invalidated.empty());  // loading repaints
    struct Bad {
        std::vector<int64_t> items;
        bool isList;
    } bad[] = {{{1, 2, 3, 4}, true}, {{1, 2, 3, 4, 5, 6}, true}, {{1, 2, 3, 4, int64_t{1} << 40}, true}, {{}, false}};
    // The grid has five columns, so lists of four and six items are refused, as are a value too
    // large for 32 bits and a property that is not a list.
    for (const Bad& b : bad) {
        TReader::Property p;
        p.Name = "ColWidths";
        p.IsList = b.isList;
        p.Items = b.items;
        EXPECT_THROW(filer.Get("ColWidths").Read(p), EReadError) << b.items.size();
    }
}

}  // namespace
