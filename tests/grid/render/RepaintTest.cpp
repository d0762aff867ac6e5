// Repaint requests (whole grid, a range, a selection change with its pixel
// difference), the range and rectangle arithmetic behind them, and the gesture
// outlines drawn on the screen canvas.
//
// Geometry of the default grid (5 x 5 cells of 80 x 40, 1-pixel lines, both titles):
// column c >= 1 starts at 81 + 81 (c - 1), row r >= 1 at 41 + 41 (r - 1).
#include <gtest/gtest.h>

#include <set>

#include "grid/render/PaintTestSupport.h"

using namespace tavo;
using namespace painttest;

TEST(RangesOverlap, SomeCellOfTheFirstRangeLiesInTheSecond) {
    const struct {
        const char* name;
        TCellRange a, b;
        bool overlap;
    } cases[] = {
        {"inside", {2, 2, 3, 3}, {1, 1, 4, 4}, true},
        {"around", {1, 1, 4, 4}, {2, 2, 2, 2}, true},
        {"sharing one corner cell", {1, 1, 2, 2}, {2, 2, 3, 3}, true},
        {"side by side", {1, 1, 2, 2}, {3, 1, 4, 2}, false},
        {"one above the other", {1, 1, 2, 2}, {1, 3, 2, 4}, false},
        {"first range empty", {3, 1, 2, 2}, {1, 1, 4, 4}, false},
        {"second range empty", {1, 1, 2, 2}, {2, 2, 1, 1}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(RangesOverlap(c.a, c.b), c.overlap) << c.name;
}

TEST(RectXorParts, PartsFollowTheSidesOfTheUnion) {
    const TRect none{};
    const struct {
        const char* name;
        TRect r1, r2;
        std::array<TRect, 4> parts;
    } cases[] = {
        {"apart", {0, 0, 10, 10}, {20, 0, 30, 10}, {TRect{0, 0, 10, 10}, TRect{20, 0, 30, 10}, none, none}},
        {"touching edges do not meet", {0, 0, 10, 10}, {10, 0, 20, 10},
         {TRect{0, 0, 10, 10}, TRect{10, 0, 20, 10}, none, none}},
        {"shifted right", {0, 0, 10, 10}, {5, 0, 15, 10},
         {TRect{0, 0, 5, 10}, TRect{5, 0, 15, 0}, TRect{10, 0, 15, 10}, TRect{0, 10, 10, 10}}},
        {"shifted down right", {0, 0, 10, 10}, {5, 5, 15, 15},
         {TRect{0, 0, 5, 10}, TRect{5, 0, 10, 5}, TRect{10, 5, 15, 15}, TRect{5, 10, 10, 15}}},
        {"one inside the other", {0, 0, 30, 30}, {10, 10, 20, 20},
         {TRect{0, 0, 10, 20}, TRect{10, 0, 30, 10}, TRect{20, 10, 30, 30}, TRect{0, 20, 20, 30}}},
        {"a cross", {0, 10, 30, 20}, {10, 0, 20, 30},
         {TRect{0, 10, 10, 20}, TRect{10, 0, 20, 10}, TRect{20, 10, 30, 20}, TRect{10, 20, 20, 30}}},
    };
    for (const auto& c : cases) EXPECT_EQ(RectXorParts(c.r1, c.r2), c.parts) << c.name;
}

// Whatever two rectangles are given, the parts cover exactly the pixels that lie in
// one of them only: a selection change repaints everything that changed and nothing else.
TEST(RectXorParts, PartsCoverExactlyThePixelDifference) {
    std::vector<TRect> rects;
    for (int32_t l = 0; l < 5; ++l)
        for (int32_t r = l + 1; r <= 5; ++r)
            for (int32_t t = 0; t < 5; ++t)
                for (int32_t b = t + 1; b <= 5; ++b) rects.push_back({l, t, r, b});
    auto pixels = [](const TRect& R, std::set<std::pair<int, int>>& out) {
        for (int32_t x = R.Left; x < R.Right; ++x)
            for (int32_t y = R.Top; y < R.Bottom; ++y) out.insert({x, y});
    };
    int failures = 0;
    for (const TRect& a : rects) {
        for (const TRect& b : rects) {
            std::set<std::pair<int, int>> pa, pb, covered, difference;
            pixels(a, pa);
            pixels(b, pb);
            for (const auto& p : pa)
                if (!pb.count(p)) difference.insert(p);
            for (const auto& p : pb)
                if (!pa.count(p)) difference.insert(p);
            for (const TRect& part : RectXorParts(a, b)) pixels(part, covered);
            if (covered != difference && ++failures <= 3)
                ADD_FAILURE() << "(" << a.Left << "," << a.Top << "," << a.Right << "," << a.Bottom << ") xor (" << b.Left
                              << "," << b.Top << "," << b.Right << "," << b.Bottom << ")";
        }
    }
    EXPECT_EQ(failures, 0);
}

class Repaint : public PaintFixture {};

TEST_F(Repaint, NothingIsRequestedWithoutAWindow) {
    TestGrid& g = Grid();
    g.RepaintGrid();
    g.RepaintRange({1, 1, 2, 2});
    g.RepaintSelectionChange({1, 1, 3, 3});
    EXPECT_TRUE(Peer().Invalidated.empty());
    EXPECT_EQ(Peer().UpdateCount, 0);
}

TEST_F(Repaint, RepaintGridInvalidatesEverythingOnlyWithAutoUpdate) {
    TestGrid& g = Show(400, 300);
    Peer().ClearRecords();
    g.RepaintGrid();
    ASSERT_EQ(Peer().Invalidated.size(), 1u);
    EXPECT_FALSE(Peer().Invalidated[0].has_value());

    g.SetAutoUpdate(false);
    Peer().ClearRecords();
    g.RepaintGrid();
    EXPECT_TRUE(Peer().Invalidated.empty());
}

TEST_F(Repaint, RangeIsInvalidatedWithItsLinesAndThreePixelsAround) {
    TestGrid& g = Show(400, 300);
    for (bool autoUpdate : {true, false}) {
        g.SetAutoUpdate(autoUpdate);
        Peer().ClearRecords();
        g.RepaintRange({1, 1, 2, 2});
        ASSERT_EQ(Peer().Invalidated.size(), 1u);
        ASSERT_TRUE(Peer().Invalidated[0].has_value());
        // Cells (1, 1) .. (2, 2) with their lines: (81, 41, 243, 123).
        EXPECT_EQ(*Peer().Invalidated[0], (TRect{78, 38, 246, 126}));
        // AutoUpdate False delays the repaint but never drops it.
        EXPECT_EQ(Peer().UpdateCount, autoUpdate ? 1 : 0);
    }
}

TEST_F(Repaint, SelectionChangeRepaintsTitlesAndThePixelDifference) {
    TestGrid& g = Show(400, 300);
    g.SetSelectedRange({1, 1, 2, 2});
    Peer().ClearRecords();
    g.RepaintSelectionChange({1, 1, 1, 1});
    std::vector<std::optional<TRect>> expected = {
        TRect{81, 0, 162, 41},   // old column titles
        TRect{81, 0, 243, 41},   // new column titles
        TRect{0, 41, 81, 82},    // old row titles
        TRect{0, 41, 81, 123},   // new row titles
        // The difference of (81, 41, 162, 82) and (81, 41, 243, 123), each grown by 4.
        TRect{77, 37, 85, 86},
        TRect{77, 37, 247, 45},
        TRect{158, 37, 247, 127},
        TRect{77, 78, 166, 127},
    };
    EXPECT_EQ(Peer().Invalidated, expected);
    EXPECT_EQ(Peer().UpdateCount, 0);
}

TEST_F(Repaint, DisjointSelectionsRepaintBothAndTheOriginSquare) {
    TestGrid& g = Show(400, 300);
    g.SetSelectedRange({3, 3, 3, 3});
    Peer().ClearRecords();
    g.RepaintSelectionChange({1, 1, 1, 1});
    ASSERT_EQ(Peer().Invalidated.size(), 8u);
    EXPECT_EQ(Peer().Invalidated[4], (TRect{77, 37, 166, 86}));    // the old cell (1, 1)
    EXPECT_EQ(Peer().Invalidated[5], (TRect{239, 119, 328, 168})); // the new cell (3, 3)
    // The two empty parts, grown by 4, land on the client origin.
    EXPECT_EQ(Peer().Invalidated[6], (TRect{-4, -4, 4, 4}));
    EXPECT_EQ(Peer().Invalidated[7], (TRect{-4, -4, 4, 4}));
}

TEST_F(Repaint, SelectionThatCutsAMergedAreaAlsoRepaintsTheWholeArea) {
    TestGrid& g = Show(400, 300);
    Merge({2, 1, 3, 1});
    // The old selection (1, 1) .. (2, 1) cuts the area (2, 1) .. (3, 1).
    g.SetSelectedRange({1, 1, 1, 1});
    Peer().ClearRecords();
    g.RepaintSelectionChange({1, 1, 2, 1});
    ASSERT_EQ(Peer().Invalidated.size(), 4u + 4u + 4u);
    // The difference of the old range (81, 41, 243, 82) and its expansion to the
    // area (81, 41, 324, 82): the cell (3, 1), grown by 4.
    EXPECT_EQ(Peer().Invalidated[4], (TRect{77, 37, 85, 86}));
    EXPECT_EQ(Peer().Invalidated[6], (TRect{239, 37, 328, 86}));
}

TEST_F(Repaint, SizingLineIsADottedXorLineOnTheScreenAndKeepsThePen) {
    TestGrid& g = Show(400, 300);
    TCanvas& screen = Peer().Screen;
    TPen before;
    before.Color = clRed;
    before.Width = 5;
    screen.Pen = before;
    const TGridLayout L = g.ComputeLayout();
    g.DrawSizingLine(L);
    auto lines = OpsOf(Peer().Screen, TCanvasOp::LineTo);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].pen.Style, psDot);
    EXPECT_EQ(lines[0].pen.Mode, pmXor);
    EXPECT_EQ(lines[0].pen.Width, 1);
    EXPECT_EQ(lines[0].pen.Color, clBlack);
    // Idle mouse: a column line at the sizing position 0, down to the last row's end.
    EXPECT_EQ(Lines(lines), (std::vector<TRect>{{0, 0, 0, L.Vert.CellsEnd}}));
    EXPECT_EQ(screen.Pen, before);
}

TEST_F(Repaint, GestureOutlinesAreClippedToTheScrollingBandsAndLeaveNoClip) {
    TestGrid& g = Show(400, 300);
    const TGridLayout L = g.ComputeLayout();
    for (int which = 0; which < 2; ++which) {
        Peer().ClearRecords();
        if (which == 0)
            g.DrawMoveOutline(L);
        else
            g.DrawFillOutline(L);
        auto rects = OpsOf(Peer().Screen, TCanvasOp::FocusRect);
        ASSERT_EQ(rects.size(), 1u);
        ASSERT_TRUE(rects[0].clip.has_value());
        EXPECT_EQ(*rects[0].clip, (TRect{L.Horz.FixedEnd, L.Vert.FixedEnd, g.Width(), g.Height()}));
        EXPECT_FALSE(Peer().Screen.GetClipRect().has_value());
    }
}
