// Scrolling: scroll-bar requests, pixel moves, single-column pixel scrolling, the
// bars' ranges and thumbs, and scrolling a cell into view.
#include <gtest/gtest.h>

#include <string>

#include "grid/geometry/LayoutTestSupport.h"

using namespace tavo;
using geomtest::GeometryFixture;

namespace {

// A 10 x 20 grid (columns 1 .. 9, rows 1 .. 19 scroll) whose client area is
// 300 x 260 with both bars shown: three columns and five rows fit in full, and
// the last top-left (MaxTL) is (8, 15).
class ScrollingTest : public GeometryFixture {
protected:
    // Lays out the grid for most of the tests here: each bar takes 17 pixels, so 317 x 277 leaves
    // 300 x 260. A column takes 81 pixels and a row 41, line included, and the title column and
    // row take the first of each. That leaves 219 pixels both ways for scrolling cells. RowCount
    // includes the title row. The two size checks guard the numbers that the tests work from.
    TTavoGrid& Tall(int32_t RowCount = 20) {
        TTavoGrid& g = Grid();
        g.SetColCount(10);
        g.SetRowCount(RowCount);
        Show(317, 277, ssBoth);
        EXPECT_EQ(g.ClientWidth(), 300);
        EXPECT_EQ(g.ClientHeight(), 260);
        return g;
    }
};

// Counts back from the last cell: 219 pixels hold columns 8 and 9 (162) but not a third, and rows
// 15 to 19 (205) but not a sixth.
TEST_F(ScrollingTest, TheLastTopLeftShowsTheLastCellInFull) {
    TTavoGrid& g = Tall();
    EXPECT_EQ(g.TopLeftToShow({9, 19}, g.ComputeLayout()), (TCellCoord{8, 15}));
    EXPECT_TRUE(g.IsScrollBarShown(SB_HORZ));
    EXPECT_TRUE(g.IsScrollBarShown(SB_VERT));
}

// One request to the vertical bar: the top row goes from startY to expectedY. The position pos
// matters for the thumb codes and is 0 in the other cases; rowCount includes the title row.
struct BarCase {
    const char* name;
    int32_t rowCount;
    bool thumbTracking;
    int32_t startY;
    int code, pos;
    int32_t expectedY;
};

// Derives from ScrollingTest so that each case starts from Tall and its known last top-left.
class ScrollCodeTest : public ScrollingTest, public ::testing::WithParamInterface<BarCase> {};

// The column is part of the comparison, so a vertical request that also moved the view sideways
// would fail.
TEST_P(ScrollCodeTest, VerticalBarRequestMovesTheTopRow) {
    const BarCase& c = GetParam();
    TTavoGrid& g = Tall(c.rowCount);
    if (c.thumbTracking) g.SetOptions(g.Options() | OptionBit(goThumbTracking));
    g.SetTopLeftCell(1, c.startY);
    g.WMVScroll(c.code, c.pos);
    EXPECT_EQ(g.TopLeftCell(), (TCellCoord{1, c.expectedY}));
}

// Paging keeps one row in common: from 2 the rows 2 to 6 are full, so page down starts at 6, and
// page up from 10 starts at 6, where 10 is the last full row. With 9 rows the last top row is 4
// (rows 4 to 8 fit), which cuts the page from 2 short. Thumb positions run 0 .. 127 over top rows
// 1 .. 15: 64 gives 1 + 64 * 14 / 127, about 8.05, so row 8.
INSTANTIATE_TEST_SUITE_P(
    Codes, ScrollCodeTest,
    ::testing::Values(BarCase{"LineDown", 20, false, 1, SB_LINEDOWN, 0, 2},
                      BarCase{"LineUp", 20, false, 5, SB_LINEUP, 0, 4},
                      BarCase{"LineUpAtTheTop", 20, false, 1, SB_LINEUP, 0, 1},
                      BarCase{"LineDownAtTheEnd", 20, false, 15, SB_LINEDOWN, 0, 15},
                      BarCase{"PageDownToTheLastFullRow", 20, false, 2, SB_PAGEDOWN, 0, 6},
                      BarCase{"PageDownStopsAtMaxTL", 9, false, 2, SB_PAGEDOWN, 0, 4},
                      BarCase{"PageUpByAViewful", 20, false, 10, SB_PAGEUP, 0, 6},
                      BarCase{"PageUpAtLeastOne", 20, false, 2, SB_PAGEUP, 0, 1},
                      BarCase{"ThumbAtTheEnd", 20, false, 1, SB_THUMBPOSITION, 127, 15},
                      BarCase{"ThumbAtTheStart", 20, false, 9, SB_THUMBPOSITION, 0, 1},
                      BarCase{"ThumbInTheMiddle", 20, false, 1, SB_THUMBPOSITION, 64, 8},
                      BarCase{"ThumbTrackIgnored", 20, false, 3, SB_THUMBTRACK, 127, 3},
                      BarCase{"ThumbTrackFollowed", 20, true, 3, SB_THUMBTRACK, 127, 15},
                      BarCase{"Top", 20, false, 9, SB_TOP, 0, 1},
                      BarCase{"Bottom", 20, false, 2, SB_BOTTOM, 0, 15},
                      BarCase{"EndScrollChangesNothing", 20, false, 4, SB_ENDSCROLL, 0, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// The column stops at 8 as the last top-left does, and the row stays at 1 throughout. An unknown
// bar number must leave both axes alone.
TEST_F(ScrollingTest, HorizontalBarMovesTheFirstColumn) {
    TTavoGrid& g = Tall();
    g.WMHScroll(SB_LINEDOWN, 0);
    EXPECT_EQ(g.TopLeftCell(), (TCellCoord{2, 1}));
    g.WMHScroll(SB_BOTTOM, 0);
    EXPECT_EQ(g.TopLeftCell(), (TCellCoord{8, 1}));
    g.ScrollByBar(7, SB_TOP, 0);  // no such bar
    EXPECT_EQ(g.TopLeftCell(), (TCellCoord{8, 1}));
}

// A height of -1 and a height of 0 both count as hidden, so one step from row 2 passes 3 and 4 and
// lands on 5, and one step up returns to 2.
TEST_F(ScrollingTest, LineStepsSkipHiddenRowsUnlessTheEndIsReached) {
    TTavoGrid& g = Tall();
    g.SetRowHeight(3, -1);
    g.SetRowHeight(4, 0);
    g.SetTopLeftCell(1, 2);
    g.WMVScroll(SB_LINEDOWN, 0);
    EXPECT_EQ(g.TopLeftCell().Y, 5);
    g.WMVScroll(SB_LINEUP, 0);
    EXPECT_EQ(g.TopLeftCell().Y, 2);
    // Row 14, just before MaxTL, hidden: the step from 13 ends on MaxTL.
    g.SetRowHeight(14, -1);
    // Hiding row 14 must not shift the last top row, since rows 15 to 19 still fill the view;
    // otherwise the step below would test something else.
    ASSERT_EQ(g.TopLeftToShow({9, 19}, g.ComputeLayout()).Y, 15);
    g.SetTopLeftCell(1, 13);
    g.WMVScroll(SB_LINEDOWN, 0);
    EXPECT_EQ(g.TopLeftCell().Y, 15);
}

// The editor has to be open first, or the check that it closed would prove nothing. Focus must
// then be on the grid itself.
TEST_F(ScrollingTest, ScrollRequestHidesTheEditorAndTakesTheFocus) {
    TTavoGrid& g = Tall();
    g.ShowInplaceEditor();
    ASSERT_TRUE(g.EditorActive());
    g.WMVScroll(SB_LINEDOWN, 0);
    EXPECT_FALSE(g.EditorActive());
    EXPECT_TRUE(g.Focused());
}

// ---------------------------------------------------------------- pixel moves

TEST_F(ScrollingTest, NearScrollsMoveThePixelsOfTheScrollingBands) {
    TTavoGrid& g = Tall();
    // Drops what the set-up recorded, so the counts below cover just the one move.
    Peer().ClearRecords();
    g.SetTopLeftCell(1, 2);  // rows only: the title column moves with the data
    ASSERT_EQ(Peer().Scrolls.size(), 1u);
    EXPECT_EQ(Peer().Scrolls[0].DX, 0);
    EXPECT_EQ(Peer().Scrolls[0].DY, -41);
    EXPECT_EQ(Peer().Scrolls[0].Area, (TRect{0, 41, 300, 260}));
    EXPECT_EQ(Peer().Scrolls[0].Flags, SW_INVALIDATE);

    // Clearing again makes Scrolls[0] the call of this move. A move to the right shifts pixels
    // left by one column, 81, and leaves the title column out of the area.
    Peer().ClearRecords();
    g.SetTopLeftCell(2, 2);  // columns only: the column titles move with the data
    ASSERT_EQ(Peer().Scrolls.size(), 1u);
    EXPECT_EQ(Peer().Scrolls[0].DX, -81);
    EXPECT_EQ(Peer().Scrolls[0].Area, (TRect{81, 0, 300, 260}));

    // With default drawing off the moves also ask for SW_ERASE, which the two moves above did not.
    g.SetDefaultDrawing(false);
    Peer().ClearRecords();
    g.SetTopLeftCell(1, 1);  // both ways: title row, title column and data separately
    ASSERT_EQ(Peer().Scrolls.size(), 3u);
    // Going back from (2, 2) to (1, 1) shifts pixels right and down, hence the positive distances.
    // The title row moves sideways only, the title column downwards only, and the data both ways.
    // The order of the calls is part of the check. The two lower areas start at 42, one pixel
    // below the area of a rows-only move.
    const headless::TScrollCall expected[] = {
        {81, 0, {81, 0, 300, 41}, SW_INVALIDATE | SW_ERASE},
        {0, 41, {0, 42, 81, 260}, SW_INVALIDATE | SW_ERASE},
        {81, 41, {81, 42, 300, 260}, SW_INVALIDATE | SW_ERASE},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Peer().Scrolls[i].DX, expected[i].DX) << i;
        EXPECT_EQ(Peer().Scrolls[i].DY, expected[i].DY) << i;
        EXPECT_EQ(Peer().Scrolls[i].Area, expected[i].Area) << i;
        EXPECT_EQ(Peer().Scrolls[i].Flags, expected[i].Flags) << i;
    }
}

TEST_F(ScrollingTest, ATwoWayScrollRepaintsThePixelRowNoAreaMoves) {
    // The frame stood on the first scrolling row; its top edge lies on the pixel row
    // at FixedEnd, which none of the three moved areas covers.
    TTavoGrid& g = Tall();
    // The move from (1, 1) to (2, 2) changes both axes, which is what splits the scroll into three
    // areas.
    Peer().ClearRecords();
    g.SetTopLeftCell(2, 2);
    ASSERT_EQ(Peer().Scrolls.size(), 3u);
    bool repainted = false;
    // An entry without a rectangle stands for the whole client area. Otherwise one rectangle must
    // cover pixel row 41 from x = 81 to 300; bottom and right are exclusive, so Bottom has to be
    // above 41.
    for (const auto& r : Peer().Invalidated)
        if (!r || (r->Top <= 41 && r->Bottom > 41 && r->Left <= 81 && r->Right >= 300)) repainted = true;
    EXPECT_TRUE(repainted);
}

TEST_F(ScrollingTest, FarScrollRepaintsInsteadOfMovingPixels) {
    TTavoGrid& g = Tall();
    Peer().ClearRecords();
    g.SetTopLeftCell(1, 7);  // 6 rows of 41 pixels > the 219-pixel band
    EXPECT_TRUE(Peer().Scrolls.empty());
    // The last invalidation must be the one without a rectangle, that is, a repaint of everything.
    ASSERT_FALSE(Peer().Invalidated.empty());
    EXPECT_EQ(Peer().Invalidated.back(), std::nullopt);
    Peer().ClearRecords();
    g.SetTopLeftCell(1, 2);  // 5 rows = 205 pixels still move
    EXPECT_EQ(Peer().Scrolls.size(), 1u);
}

// Setting the cell that is already top-left raises no event. A real change raises one event and
// one immediate update, and with AutoUpdate off the update count stays where it was.
TEST_F(ScrollingTest, TopLeftChangeNotifiesAndUpdatesOnlyWhenItChanges) {
    TTavoGrid& g = Tall();
    int events = 0;
    g.OnTopLeftChanged = [&](TObject* sender) {
        EXPECT_EQ(sender, &g);
        ++events;
    };
    Peer().ClearRecords();
    g.SetTopLeftCell(1, 1);
    EXPECT_EQ(events, 0);
    g.SetTopLeftCell(1, 3);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(Peer().UpdateCount, 1);
    g.SetAutoUpdate(false);
    g.SetTopLeftCell(1, 4);
    EXPECT_EQ(Peer().UpdateCount, 1);
}

// ---------------------------------------------------------------- one data column

class SingleColumnTest : public ScrollingTest {
protected:
    // Column 1 is 500 wide; 300 - 81 = 219 pixels show it, so the offset runs 0 .. 281.
    TTavoGrid& Wide() {
        // Two columns leave column 1 as the only scrolling one, and the horizontal bar then moves
        // by pixels instead of whole columns. The client width stays 300 because no vertical bar
        // appears at this height.
        TTavoGrid& g = Grid();
        g.SetColCount(2);
        g.SetColWidth(1, 500);
        Show(300, 277, ssBoth);
        EXPECT_EQ(g.ClientWidth(), 300);
        return g;
    }
};

// An arrow moves 7 pixels and a page 219, the visible width. The second page down would reach 438
// and stops at 281; page up then gives 281 - 219 = 62. A thumb position is taken as the offset
// itself, so 100 gives 100 and 999 is cut to 281.
TEST_F(SingleColumnTest, ArrowsMoveByTheWidthOfZeroAndTheOffsetStaysInRange) {
    TTavoGrid& g = Wide();
    struct Step {
        int code, pos;
        bool tracking;
        int32_t offset;
    } steps[] = {
        {SB_LINEDOWN, 0, false, 7},      {SB_LINEDOWN, 0, false, 14},    {SB_LINEUP, 0, false, 7},
        {SB_LINEUP, 0, false, 0},        {SB_LINEUP, 0, false, 0},       {SB_PAGEDOWN, 0, false, 219},
        {SB_PAGEDOWN, 0, false, 281},    {SB_PAGEUP, 0, false, 62},      {SB_THUMBTRACK, 100, false, 62},
        {SB_THUMBTRACK, 100, true, 100}, {SB_THUMBPOSITION, 999, false, 281}, {SB_TOP, 0, false, 0},
        {SB_BOTTOM, 0, false, 281},
    };
    for (const Step& s : steps) {
        // The option stays set on the grid between steps, so each step sets or clears it
        // explicitly.
        g.SetOptions(s.tracking ? g.Options() | OptionBit(goThumbTracking)
                                : g.Options() & ~OptionBit(goThumbTracking));
        g.WMHScroll(s.code, s.pos);
        EXPECT_EQ(g.ColumnPixelOffset(), s.offset) << "code " << s.code;
        // The bar's range ends at 200 while the offset can reach 281, so beyond 200 the thumb
        // stays at its end.
        EXPECT_EQ(Peer().GetScrollPos(SB_HORZ), std::min(s.offset, 200)) << "code " << s.code;
        EXPECT_EQ(g.TopLeftCell(), (TCellCoord{1, 1}));
    }
}

// The moved area starts at 81, so the title column stands still while the cell's own rectangle
// slides 7 pixels under it.
TEST_F(SingleColumnTest, OffsetMovesPixelsAndShiftsTheColumn) {
    TTavoGrid& g = Wide();
    int32_t range[2];
    Peer().GetScrollRange(SB_HORZ, range[0], range[1]);
    EXPECT_EQ(range[1], 200);  // column width - whole client width
    Peer().ClearRecords();
    g.WMHScroll(SB_LINEDOWN, 0);
    ASSERT_EQ(Peer().Scrolls.size(), 1u);
    EXPECT_EQ(Peer().Scrolls[0].DX, -7);
    EXPECT_EQ(Peer().Scrolls[0].Area.Left, 81);
    EXPECT_EQ(g.CellPixelRect(1, 1).Left, 81 - 7);
    EXPECT_EQ(g.CellAtPoint(81, 50, g.ComputeLayout()).X, 1);  // hit testing ignores the offset
}

// The offset is limited again whenever the width changes. At 100 pixels the column fits into the
// 219 available, so no offset is left.
TEST_F(SingleColumnTest, NarrowingTheColumnUnderTheOffsetScrollsBack) {
    TTavoGrid& g = Wide();
    g.WMHScroll(SB_BOTTOM, 0);
    ASSERT_EQ(g.ColumnPixelOffset(), 281);
    g.SetColWidth(1, 400);  // 400 - 281 < 219: back to 400 - 219
    EXPECT_EQ(g.ColumnPixelOffset(), 181);
    g.SetColWidth(1, 100);
    EXPECT_EQ(g.ColumnPixelOffset(), 0);
}

// ---------------------------------------------------------------- bars

TEST_F(ScrollingTest, BarsAppearOnlyWhenCellsAreCutAndOneCanBringTheOther) {
    // The default grid just fits this size without bars, so either bar appearing later is due to
    // the widened column.
    TTavoGrid& g = Show(410, 210, ssBoth);
    EXPECT_FALSE(g.IsScrollBarShown(SB_HORZ));
    EXPECT_FALSE(g.IsScrollBarShown(SB_VERT));
    Peer().ClearRecords();
    g.SetColWidth(2, 500);
    EXPECT_TRUE(g.IsScrollBarShown(SB_HORZ));
    EXPECT_TRUE(g.IsScrollBarShown(SB_VERT));  // the horizontal bar took the last rows' pixels
    EXPECT_EQ(g.ClientWidth(), 393);
    EXPECT_EQ(g.ClientHeight(), 193);
    // Horizontal, vertical, horizontal again for the narrower client; the size
    // messages the bars sent in between found the bars switched off and did nothing.
    EXPECT_EQ(Peer().ScrollRangeCalls, 3);
    EXPECT_EQ(Peer().SizeMessages, 2);
    EXPECT_EQ(g.ScrollBars(), ssBoth);
    // The rows do not fit the 193 pixels left under a horizontal bar, so the need for bars must be
    // judged from the full size again; otherwise each bar could keep the other alive.
    g.SetColWidth(2, 80);
    EXPECT_FALSE(g.IsScrollBarShown(SB_HORZ));
    EXPECT_FALSE(g.IsScrollBarShown(SB_VERT));
}

// The columns are cut here too, but a bar that is not allowed is neither shown nor given space:
// the height stays 277.
TEST_F(ScrollingTest, AllowedBarsOnly) {
    TTavoGrid& g = Grid();
    g.SetColCount(10);
    g.SetRowCount(20);
    Show(317, 277, ssVertical);
    EXPECT_FALSE(g.IsScrollBarShown(SB_HORZ));
    EXPECT_TRUE(g.IsScrollBarShown(SB_VERT));
    EXPECT_EQ(g.ClientWidth(), 300);
    EXPECT_EQ(g.ClientHeight(), 277);
}

TEST_F(ScrollingTest, BarsComeBackWhenTheyAreAllowedAgain) {
    // Switching the bars off and on rebuilds the window with the same client
    // size; the new window must still set its bars up.
    TTavoGrid& g = Grid();
    g.SetColCount(10);
    g.SetRowCount(20);
    Show(317, 277, ssNone);
    EXPECT_FALSE(g.IsScrollBarShown(SB_HORZ));
    EXPECT_FALSE(g.IsScrollBarShown(SB_VERT));
    g.SetScrollBars(ssBoth);
    EXPECT_TRUE(g.IsScrollBarShown(SB_HORZ));
    EXPECT_TRUE(g.IsScrollBarShown(SB_VERT));
    EXPECT_EQ(g.ClientWidth(), 300);
    EXPECT_EQ(g.ClientHeight(), 260);
}

// The larger client has 419 pixels for cells each way: five columns (405) and ten rows (410), so
// the last top-left becomes (5, 10). Both axes change in one event, and both thumbs stay at the
// end, 127.
TEST_F(ScrollingTest, EnlargingAtTheEndPullsTheViewBackAndNotifies) {
    TTavoGrid& g = Tall();
    g.SetTopLeftCell(8, 15);
    int events = 0;
    g.OnTopLeftChanged = [&](TObject*) { ++events; };
    g.SetBounds(0, 0, 517, 477);  // client 500 x 460 with both bars
    EXPECT_EQ(g.TopLeftCell(), (TCellCoord{5, 10}));
    EXPECT_EQ(events, 1);
    EXPECT_EQ(Peer().GetScrollPos(SB_HORZ), 127);
    EXPECT_EQ(Peer().GetScrollPos(SB_VERT), 127);
}

// Thumbs are scaled to 0 .. 127 and rounded to the nearest: column 5 gives 4 * 127 / 7 = 72.57, so
// 73, and row 8 gives 7 * 127 / 14 = 63.5, so 64.
TEST_F(ScrollingTest, ThumbsFollowTheTopLeft) {
    TTavoGrid& g = Tall();
    struct Case {
        TCellCoord tl;
        int32_t h, v;
    } cases[] = {{{1, 1}, 0, 0}, {{8, 15}, 127, 127}, {{2, 8}, 18, 64}, {{5, 2}, 73, 9}};
    for (const Case& c : cases) {
        g.SetTopLeftCell(c.tl.X, c.tl.Y);
        EXPECT_EQ(Peer().GetScrollPos(SB_HORZ), c.h) << geomtest::Str(c.tl);
        EXPECT_EQ(Peer().GetScrollPos(SB_VERT), c.v) << geomtest::Str(c.tl);
    }
    Peer().ClearRecords();
    g.SyncScrollThumbs();
    EXPECT_EQ(Peer().ScrollPosCalls, 0);  // positions are written only when they change
}

// Growing the window at the last top-left pulls the view back, which calls the throwing handler
// while the bars are being set up. The ScrollBars setting must come out as ssBoth, and a later
// resize must still show a bar.
TEST_F(ScrollingTest, ScrollBarsSurviveAnExceptionDuringTheirSync) {
    TTavoGrid& g = Tall();
    g.SetTopLeftCell(8, 15);
    g.OnTopLeftChanged = [](TObject*) { throw Exception("handler failed"); };
    EXPECT_THROW(g.SetBounds(0, 0, 517, 477), Exception);
    EXPECT_EQ(g.ScrollBars(), ssBoth);
    g.OnTopLeftChanged = nullptr;
    g.SetBounds(0, 0, 317, 277);
    EXPECT_TRUE(g.IsScrollBarShown(SB_VERT));
}

// ---------------------------------------------------------------- into view

TEST_F(ScrollingTest, CellIntoViewEndsRightOfTheViewOrStartsLeftOfIt) {
    TTavoGrid& g = Tall();
    g.ScrollCellIntoView({6, 9});
    EXPECT_EQ(g.TopLeftCell(), (TCellCoord{5, 5}));  // (6, 9) is the last cell shown in full
    EXPECT_EQ(g.ComputeLayout().Horz.LastFullIndex, 6);
    EXPECT_EQ(g.ComputeLayout().Vert.LastFullIndex, 9);
    g.ScrollCellIntoView({3, 2});
    EXPECT_EQ(g.TopLeftCell(), (TCellCoord{3, 2}));
    g.ScrollCellIntoView({4, 4});  // already in full view
    EXPECT_EQ(g.TopLeftCell(), (TCellCoord{3, 2}));
    g.ScrollCellIntoView({0, 0});  // the title cell takes the view fully left and up, no further
    EXPECT_EQ(g.TopLeftCell(), (TCellCoord{1, 1}));
    g.ScrollCellIntoView({0, 0});
    EXPECT_EQ(g.TopLeftCell(), (TCellCoord{1, 1}));
}

// Show is not called, so there is no client area to measure. Scrolling into view must keep the
// top-left, and both sync calls must return without a window to write to.
TEST_F(ScrollingTest, NothingScrollsIntoViewWithoutAWindow) {
    TTavoGrid& g = Grid();
    g.SetColCount(10);
    g.ScrollCellIntoView({9, 4});
    EXPECT_EQ(g.TopLeftCell(), (TCellCoord{1, 1}));
    g.SyncScrollRanges();
    g.SyncScrollThumbs();
    EXPECT_FALSE(g.IsScrollBarShown(SB_HORZ));
}

}  // namespace
