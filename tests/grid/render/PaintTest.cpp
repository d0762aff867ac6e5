// Paint: which cells are painted in which region, rectangle, clip, state and
// colour; the grid lines of every region (widths 1 and 3, option colours, breaks
// around merged areas); the selection frame, handle and focus rectangle; the fills
// beyond the last cell.
//
// Unless a test says otherwise the grid is the default 5 x 5 grid (cells 80 x 40,
// 1-pixel lines, both titles, no fixed cells) in a 400 x 300 client area:
// column c >= 1 starts at 81 + 81 (c - 1), row r >= 1 at 41 + 41 (r - 1); the
// columns end at the client's edge (400, column 4 is cut), the rows at 205.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>

#include "grid/render/PaintTestSupport.h"

using namespace tavo;
using namespace painttest;

namespace {

constexpr TTavoGridDrawState Selected = DrawStateBit(gdSelected);
constexpr TTavoGridDrawState Focused = DrawStateBit(gdFocused);
constexpr TTavoGridDrawState FixedState = DrawStateBit(gdFixed);
constexpr TTavoGridDrawState Titled = DrawStateBit(gdTitled);

const TCanvasOp* FillOf(const RecordingCanvas& Canvas, const TRect& R) {
    for (const auto& op : Canvas.Ops)
        if (op.kind == TCanvasOp::FillRect && op.rect == R) return &op;
    return nullptr;
}

int CountFills(const RecordingCanvas& Canvas) { return static_cast<int>(OpsOf(Canvas, TCanvasOp::FillRect).size()); }

struct DrawCall {
    TRect rect;
    TTavoGridDrawState state;
};

}  // namespace

class Paint : public PaintFixture {
protected:
    // Records OnDrawCell per cell; a cell painted twice would show as a count of 2.
    void RecordDrawCalls() {
        Grid().OnDrawCell = [this](TObject*, int32_t ACol, int32_t ARow, TRect Rect, TTavoGridDrawState State) {
            CallsAt(ACol, ARow).push_back({Rect, State});
        };
    }
    std::vector<DrawCall>& CallsAt(int32_t ACol, int32_t ARow) { return calls[{ACol, ARow}]; }
    size_t CellsDrawn() const {
        size_t n = 0;
        for (const auto& entry : calls) n += entry.second.empty() ? 0 : 1;
        return n;
    }
    std::map<std::pair<int32_t, int32_t>, std::vector<DrawCall>> calls;
};

TEST_F(Paint, NewGridFillsTitlesWithTitleColorAndDataCellsWithTheirOwn) {
    Show(400, 300);
    RecordingCanvas canvas = PaintNow();
    const struct {
        const char* name;
        TRect rect;
        TColor colour;
    } cases[] = {
        {"corner", {0, 0, 80, 40}, clBtnFace},
        {"title A", {81, 0, 161, 40}, clBtnFace},
        {"title D, cut by the client edge", {324, 0, 404, 40}, clBtnFace},
        {"title 1", {0, 41, 80, 81}, clBtnFace},
        {"title 4", {0, 164, 80, 204}, clBtnFace},
        {"current cell (1, 1)", {81, 41, 161, 81}, clBlack},
        {"cell (2, 1)", {162, 41, 242, 81}, clWhite},
        {"cell (4, 4)", {324, 164, 404, 204}, clWhite},
        {"below the last row", {0, 205, 400, 300}, clWindow},
    };
    for (const auto& c : cases) {
        const TCanvasOp* fill = FillOf(canvas, c.rect);
        ASSERT_NE(fill, nullptr) << c.name;
        EXPECT_EQ(fill->brush.Color, c.colour) << c.name;
        EXPECT_EQ(fill->brush.Style, bsSolid) << c.name;
    }
    // 1 corner, 4 + 4 titles, 16 data cells, and the area below the last row.
    EXPECT_EQ(CountFills(canvas), 26);
}

TEST_F(Paint, NewGridLinesAreBlackAroundTitlesAndSilverBetweenDataCells) {
    Show(400, 300);
    RecordingCanvas canvas = PaintNow();
    auto ops = OpsOf(canvas, TCanvasOp::PolyPolyline);
    const struct {
        const char* name;
        std::vector<TRect> segments;
        TColor colour;
    } expected[] = {
        {"corner, column line", {{80, 0, 80, 41}}, clBlack},
        {"corner, row line", {{0, 40, 81, 40}}, clBlack},
        {"title row, column lines", {{161, 0, 161, 41}, {242, 0, 242, 41}, {323, 0, 323, 41}}, clBlack},
        {"title row, row line", {{81, 40, 400, 40}}, clBlack},
        {"title column, column line", {{80, 41, 80, 205}}, clBlack},
        {"title column, row lines", {{0, 81, 81, 81}, {0, 122, 81, 122}, {0, 163, 81, 163}, {0, 204, 81, 204}}, clBlack},
        {"data, column lines", {{161, 41, 161, 205}, {242, 41, 242, 205}, {323, 41, 323, 205}}, clSilver},
        {"data, row lines",
         {{81, 81, 400, 81}, {81, 122, 400, 122}, {81, 163, 400, 163}, {81, 204, 400, 204}},
         clSilver},
    };
    ASSERT_EQ(ops.size(), std::size(expected));
    for (size_t i = 0; i < ops.size(); ++i) {
        EXPECT_EQ(Segments(ops[i]), expected[i].segments) << expected[i].name;
        EXPECT_EQ(ops[i].pen.Color, expected[i].colour) << expected[i].name;
        EXPECT_EQ(ops[i].pen.Width, 1) << expected[i].name;
        EXPECT_FALSE(ops[i].pen.Geometric) << expected[i].name;
        EXPECT_EQ(ops[i].pen.Mode, pmCopy) << expected[i].name;
    }
    // Lines come before every cell fill.
    size_t lastLine = 0, firstFill = canvas.Ops.size();
    for (size_t i = 0; i < canvas.Ops.size(); ++i) {
        if (canvas.Ops[i].kind == TCanvasOp::PolyPolyline) lastLine = i;
        if (canvas.Ops[i].kind == TCanvasOp::FillRect) firstFill = std::min(firstFill, i);
    }
    EXPECT_LT(lastLine, firstFill);
}

TEST_F(Paint, WideLinesAreFlatEndedAndCentredOnePixelAfterEachCell) {
    Grid().SetGridLineWidth(3);
    Show(400, 300);
    RecordingCanvas canvas = PaintNow();
    auto ops = OpsOf(canvas, TCanvasOp::PolyPolyline);
    ASSERT_EQ(ops.size(), 8u);
    for (const auto& op : ops) {
        EXPECT_EQ(op.pen.Width, 3);
        EXPECT_TRUE(op.pen.Geometric);
    }
    // Title line after the corner: pixels 80 .. 82, centre 81.
    EXPECT_EQ(Segments(ops[0]), (std::vector<TRect>{{81, 0, 81, 43}}));
    EXPECT_EQ(Segments(ops[1]), (std::vector<TRect>{{0, 41, 83, 41}}));
    // Column 1 spans 83 .. 162, its line 163 .. 165.
    EXPECT_EQ(Segments(ops[6]), (std::vector<TRect>{{164, 43, 164, 215}, {247, 43, 247, 215}, {330, 43, 330, 215}}));
    EXPECT_EQ(Segments(ops[7]),
              (std::vector<TRect>{{83, 84, 400, 84}, {83, 127, 400, 127}, {83, 170, 400, 170}, {83, 213, 400, 213}}));
    EXPECT_NE(FillOf(canvas, {83, 43, 163, 83}), nullptr);
}

TEST_F(Paint, WithoutLineOptionsCellsTouchAndAreStillPainted) {
    Grid().SetOptions(OptionBit(goRangeSelect));
    Show(400, 300);
    RecordingCanvas canvas = PaintNow();
    EXPECT_TRUE(OpsOf(canvas, TCanvasOp::PolyPolyline).empty());
    for (TRect r : {TRect{0, 0, 80, 40}, TRect{80, 0, 160, 40}, TRect{0, 40, 80, 80}, TRect{80, 40, 160, 80},
                    TRect{160, 40, 240, 80}})
        EXPECT_NE(FillOf(canvas, r), nullptr) << r.Left << "," << r.Top;
}

TEST_F(Paint, FixedBandLinesTakeTheBackgroundColourWhenTheirOptionsAreOff) {
    Grid().SetOptions(OptionBit(goVertLine) | OptionBit(goHorzLine) | OptionBit(goRangeSelect));
    Grid().SetFixedCols(1);
    Show(400, 300);
    RecordingCanvas canvas = PaintNow();
    auto ops = OpsOf(canvas, TCanvasOp::PolyPolyline);
    // Corner, title row over the fixed column, title row, title column: two each;
    // then the scrolling rows beside the fixed column, then the data area.
    ASSERT_EQ(ops.size(), 12u);
    // Row lines first when the horizontal option is off, so the "on" lines stay whole.
    EXPECT_EQ(Segments(ops[8]),
              (std::vector<TRect>{{81, 81, 162, 81}, {81, 122, 162, 122}, {81, 163, 162, 163}, {81, 204, 162, 204}}));
    EXPECT_EQ(Segments(ops[9]), (std::vector<TRect>{{161, 41, 161, 205}}));
    for (size_t i : {8u, 9u}) {
        EXPECT_EQ(ops[i].pen.Color, clWindow);
        EXPECT_EQ(ops[i].pen.Width, 1);
    }
    // The title row over the fixed column keeps its black lines.
    EXPECT_EQ(Segments(ops[2]), (std::vector<TRect>{{161, 0, 161, 41}}));
    EXPECT_EQ(ops[2].pen.Color, clBlack);
    // The data area draws its lines in ClientLineColor.
    EXPECT_EQ(ops[10].pen.Color, clSilver);
    EXPECT_EQ(ops[11].pen.Color, clSilver);
}

TEST_F(Paint, CellsArePaintedInTheirRegionWithItsClipAndState) {
    Grid().SetFixedCols(1);
    Grid().SetFixedRows(1);
    Show(400, 300);
    RecordDrawCalls();
    RecordingCanvas canvas = PaintNow();
    // Columns: title 0 .. 80, fixed 1 at 81 .. 161, scrolling from 162.
    // Rows: title 0 .. 40, fixed 1 at 41 .. 81, scrolling from 82.
    const struct {
        const char* name;
        int32_t col, row;
        TRect rect, clip;
        TTavoGridDrawState state;
        TColor fill;
    } cases[] = {
        {"1 title corner", 0, 0, {0, 0, 80, 40}, {0, 0, 81, 41}, Titled, clBtnFace},
        {"2 title over fixed", 1, 0, {81, 0, 161, 40}, {81, 0, 162, 41}, Titled, clBtnFace},
        {"3 title beside fixed", 0, 1, {0, 41, 80, 81}, {0, 41, 81, 82}, Titled, clBtnFace},
        {"4 title over scrolling", 2, 0, {162, 0, 242, 40}, {162, 0, 400, 41}, Titled, clBtnFace},
        {"5 title beside scrolling", 0, 2, {0, 82, 80, 122}, {0, 82, 81, 205}, Titled, clBtnFace},
        {"6 fixed x fixed", 1, 1, {81, 41, 161, 81}, {81, 41, 162, 82}, FixedState, clWhite},
        {"7 fixed rows x scrolling", 3, 1, {243, 41, 323, 81}, {162, 41, 400, 82}, FixedState, clWhite},
        {"8 scrolling rows x fixed", 1, 3, {81, 123, 161, 163}, {81, 82, 162, 205}, FixedState, clWhite},
        {"9 data, current cell", 2, 2, {162, 82, 242, 122}, {162, 82, 400, 205}, Selected, clBlack},
        {"9 data", 3, 4, {243, 164, 323, 204}, {162, 82, 400, 205}, 0, clWhite},
    };
    for (const auto& c : cases) {
        const auto& got = CallsAt(c.col, c.row);
        ASSERT_EQ(got.size(), 1u) << c.name;
        EXPECT_EQ(got[0].state, c.state) << c.name;
        const TCanvasOp* fill = FillOf(canvas, c.rect);
        ASSERT_NE(fill, nullptr) << c.name;
        ASSERT_TRUE(fill->clip.has_value()) << c.name;
        EXPECT_EQ(*fill->clip, c.clip) << c.name;
        EXPECT_EQ(fill->brush.Color, c.fill) << c.name;
    }
    // Every cell shown is painted once: 5 x 5 cells, all visible.
    EXPECT_EQ(CellsDrawn(), 25u);
}

TEST_F(Paint, CurrentCellIsFocusedOnlyWhileTheGridHasTheFocus) {
    TestGrid& g = Show(400, 300);
    RecordDrawCalls();
    PaintNow();
    EXPECT_EQ(CallsAt(1, 1).at(0).state, Selected);
    calls.clear();
    g.SetFocus();
    PaintNow();
    EXPECT_EQ(CallsAt(1, 1).at(0).state, Selected | Focused);
    EXPECT_EQ(CallsAt(2, 1).at(0).state, 0);
}

TEST_F(Paint, OnDrawCellFiresForEveryCellAlsoWithoutDefaultDrawing) {
    Grid().SetDefaultDrawing(false);
    Show(400, 300);
    RecordDrawCalls();
    RecordingCanvas canvas = PaintNow();
    EXPECT_EQ(CellsDrawn(), 25u);
    // No background fills, no 3-D edges, no selection frame; only the area below the rows.
    EXPECT_EQ(CountFills(canvas), 1);
    EXPECT_TRUE(OpsOf(canvas, TCanvasOp::Edge).empty());
    EXPECT_TRUE(OpsOf(canvas, TCanvasOp::FocusRect).empty());
    // The data cell's event rectangle is the cell shrunk by one pixel.
    EXPECT_EQ(CallsAt(2, 2).at(0).rect, (TRect{163, 83, 241, 121}));
}

TEST_F(Paint, TitleCellsGetRaisedEdgesWithCtl3D) {
    for (bool ctl3d : {true, false}) {
        Grid().SetCtl3D(ctl3d);
        Show(400, 300);
        RecordingCanvas canvas = PaintNow();
        auto edges = OpsOf(canvas, TCanvasOp::Edge);
        if (!ctl3d) {
            EXPECT_TRUE(edges.empty());
            continue;
        }
        // Nine title cells, two edges each: bottom-right, then top-left.
        ASSERT_EQ(edges.size(), 18u);
        EXPECT_EQ(edges[0].rect, (TRect{0, 0, 80, 40}));
        EXPECT_EQ(edges[0].flags, BDR_RAISEDINNER | (BF_BOTTOMRIGHT << 16));
        EXPECT_EQ(edges[1].rect, (TRect{0, 0, 80, 40}));
        EXPECT_EQ(edges[1].flags, BDR_RAISEDINNER | (BF_TOPLEFT << 16));
        for (const auto& e : edges) EXPECT_TRUE(e.rect.Left == 0 || e.rect.Top == 0);
    }
}

TEST_F(Paint, ClientAreaBeyondTheLastCellIsFilledWithTheControlColour) {
    Grid().SetColor(clYellow);
    Show(600, 300);
    RecordingCanvas canvas = PaintNow();
    auto fills = OpsOf(canvas, TCanvasOp::FillRect);
    ASSERT_GE(fills.size(), 2u);
    // The columns end at 405, the rows at 205; the two fills come last and unclipped.
    EXPECT_EQ(fills[fills.size() - 2].rect, (TRect{405, 0, 600, 205}));
    EXPECT_EQ(fills[fills.size() - 1].rect, (TRect{0, 205, 600, 300}));
    for (size_t i = fills.size() - 2; i < fills.size(); ++i) {
        EXPECT_EQ(fills[i].brush.Color, clYellow);
        EXPECT_FALSE(fills[i].clip.has_value());
    }
    EXPECT_FALSE(canvas.GetClipRect().has_value());
}

TEST_F(Paint, HiddenTitleRowIsNeitherPaintedNorLined) {
    Grid().SetShowColTitle(false);
    Show(400, 300);
    RecordDrawCalls();
    RecordingCanvas canvas = PaintNow();
    for (int32_t c = 0; c < 5; ++c) EXPECT_EQ(CallsAt(c, 0).size(), 0u) << c;
    // Row 1 starts at the top of the client area.
    EXPECT_EQ(CallsAt(1, 1).at(0).rect, (TRect{82, 1, 160, 39}));
    EXPECT_NE(FillOf(canvas, {0, 0, 80, 40}), nullptr);  // the row title of row 1
    // Only the title column and the data area draw lines.
    EXPECT_EQ(OpsOf(canvas, TCanvasOp::PolyPolyline).size(), 4u);
}

TEST_F(Paint, MergedAreaIsFilledAsOneRectangleAndItsTextDrawnOnce) {
    Show(400, 300);
    Merge({2, 2, 4, 3});
    Grid().GetCellInfo(2, 2).ForeText = "merged";
    RecordDrawCalls();
    RecordingCanvas canvas = PaintNow();
    // Columns 2 .. 4 (162 .. 404) and rows 2 .. 3 (82 .. 163), inner lines included.
    const TCanvasOp* fill = FillOf(canvas, {162, 82, 404, 163});
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->brush.Color, clWhite);
    auto texts = OpsOf(canvas, TCanvasOp::Text);
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const TCanvasOp& op) { return op.text == "merged"; }), 1);
    ASSERT_EQ(CallsAt(2, 2).size(), 1u);
    for (auto [c, r] : {std::pair{3, 2}, std::pair{4, 2}, std::pair{2, 3}, std::pair{4, 3}})
        EXPECT_TRUE(CallsAt(c, r).empty()) << c << "," << r;
    // Six cells make one fill: 25 cell fills less 5, plus the area below the rows.
    EXPECT_EQ(CountFills(canvas), 20 + 1);
}

TEST_F(Paint, LinesBreakAroundAMergedAreaBelowAndRightOfFixedBands) {
    Grid().SetFixedCols(1);
    Grid().SetFixedRows(1);
    Show(400, 300);
    Merge({3, 3, 4, 4});
    RecordingCanvas canvas = PaintNow();
    auto ops = OpsOf(canvas, TCanvasOp::PolyPolyline);
    ASSERT_GE(ops.size(), 2u);
    // Data area (162, 82, 400, 205): column 3 spans 243 .. 323, column 4 324 .. 404;
    // row 3 spans 123 .. 163, row 4 164 .. 204.
    EXPECT_EQ(Segments(ops[ops.size() - 2]),
              (std::vector<TRect>{{242, 82, 242, 205}, {323, 82, 323, 123}, {323, 204, 323, 205}}));
    // The row line after row 3 stops at the area and resumes past the client's edge.
    EXPECT_EQ(Segments(ops[ops.size() - 1]),
              (std::vector<TRect>{{162, 122, 400, 122}, {162, 163, 243, 163}, {162, 204, 400, 204}}));
}

TEST_F(Paint, LinesBreakAroundAnAreaThatStartsAboveTheBandWithoutRunningBackOverIt) {
    Grid().SetRowCount(8);
    Grid().SetFixedCols(1);
    Grid().SetFixedRows(1);
    Show(400, 300);
    Merge({3, 2, 4, 4});
    Grid().SetTopLeftCell(2, 3);
    ASSERT_EQ(Grid().TopLeftCell(), (TCellCoord{2, 3}));
    RecordingCanvas canvas = PaintNow();
    auto ops = OpsOf(canvas, TCanvasOp::PolyPolyline);
    ASSERT_GE(ops.size(), 2u);
    // Data area (162, 82, 400, 287), rows from 3: row 3 at 82 .. 122, row 4 at
    // 123 .. 163. The area's top, row 2, lies above the band (at 41): the column line
    // after column 3 starts below the area, not at 82 running back up to 41.
    EXPECT_EQ(Segments(ops[ops.size() - 2]), (std::vector<TRect>{{242, 82, 242, 287}, {323, 163, 323, 287}}));
    // The area itself is painted from its master above the band and cut by the clip.
    const TCanvasOp* fill = FillOf(canvas, {243, 41, 404, 163});
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(*fill->clip, (TRect{162, 82, 400, 287}));
    // The row line after row 3 stops at the area (column 3 at 243); past the area
    // (404) nothing is left of the band.
    const auto rows = Segments(ops[ops.size() - 1]);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (TRect{162, 122, 243, 122}));
    EXPECT_EQ(rows[1], (TRect{162, 163, 400, 163}));
    for (const auto& op : {ops[ops.size() - 2], ops[ops.size() - 1]})
        for (const TRect& seg : Segments(op)) {
            EXPECT_LE(seg.Top, seg.Bottom);
            EXPECT_LE(seg.Left, seg.Right);
            EXPECT_GE(seg.Top, 82);
            EXPECT_GE(seg.Left, 162);
        }
}

TEST_F(Paint, WithoutFixedBandsAndDefaultDrawingDataLinesRunThroughMergedAreas) {
    Grid().SetDefaultDrawing(false);
    Show(400, 300);
    Merge({2, 2, 4, 3});
    RecordingCanvas canvas = PaintNow();
    auto ops = OpsOf(canvas, TCanvasOp::PolyPolyline);
    ASSERT_EQ(ops.size(), 8u);
    EXPECT_EQ(Segments(ops[6]), (std::vector<TRect>{{161, 41, 161, 205}, {242, 41, 242, 205}, {323, 41, 323, 205}}));
}

TEST_F(Paint, MergedAreaScrolledPartlyOutIsPaintedFromItsMasterLeftOfTheBand) {
    Grid().SetColCount(8);
    Show(400, 300);
    Merge({2, 1, 5, 1});
    Grid().GetCellInfo(2, 1).ForeText = "wide";
    Grid().SetTopLeftCell(4, 1);
    ASSERT_EQ(Grid().TopLeftCell().X, 4);
    RecordDrawCalls();
    RecordingCanvas canvas = PaintNow();
    // Columns 2 and 3 are scrolled out: column 2 starts at 81 - 2 * 81 = -81 and the
    // area ends with column 5 at 242.
    const TCanvasOp* fill = FillOf(canvas, {-81, 41, 242, 81});
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(*fill->clip, (TRect{81, 41, 400, 205}));
    ASSERT_NE(TextOp(canvas, "wide"), nullptr);
    EXPECT_EQ(TextOp(canvas, "wide")->rect, (TRect{-80, 42, 241, 80}));
    // Title cells of the scrolled-out columns are not painted; column 4's is, at 81.
    EXPECT_EQ(CallsAt(2, 0).size(), 0u);
    EXPECT_EQ(CallsAt(3, 0).size(), 0u);
    EXPECT_EQ(CallsAt(4, 0).at(0).rect, (TRect{81, 0, 161, 40}));
}

TEST_F(Paint, BorderAboveTheFirstScrollingRowIsCutByTheRegionClip) {
    Show(400, 300);
    TCellInfo& info = Grid().GetCellInfo(2, 1);
    info.DrawTop = true;
    info.LineWidth = 1;
    RecordingCanvas canvas = PaintNow();
    auto lines = OpsOf(canvas, TCanvasOp::LineTo);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(Lines({lines[0]}), (std::vector<TRect>{{161, 40, 242, 40}}));
    ASSERT_TRUE(lines[0].clip.has_value());
    EXPECT_EQ(lines[0].clip->Top, 41);  // the line at 40 lies outside
}

TEST_F(Paint, SelectionBackgroundsFollowTheOptions) {
    const struct {
        const char* name;
        TTavoGridOptions extra;
        TCellRange selection;
        TRect cell;
        TColor fill;
    } cases[] = {
        {"default: current cell", 0, {1, 1, 2, 2}, {81, 41, 161, 81}, clBlack},
        {"default: other selected cells keep their colour", 0, {1, 1, 2, 2}, {162, 82, 242, 122}, clWhite},
        {"goDrawFocusSelected: every selected cell", OptionBit(goDrawFocusSelected), {1, 1, 2, 2},
         {162, 82, 242, 122}, clBlack},
        {"goDrawFocusSelected: unselected cell", OptionBit(goDrawFocusSelected), {1, 1, 2, 2},
         {243, 82, 323, 122}, clWhite},
        {"goRowSelect: the whole row", OptionBit(goRowSelect), {1, 1, 4, 1}, {243, 41, 323, 81}, clBlack},
    };
    for (const auto& c : cases) {
        SetUp();
        Grid().SetOptions(Grid().Options() | c.extra);
        Show(400, 300);
        Grid().SetSelectedRange(c.selection);
        RecordingCanvas canvas = PaintNow();
        const TCanvasOp* fill = FillOf(canvas, c.cell);
        ASSERT_NE(fill, nullptr) << c.name;
        EXPECT_EQ(fill->brush.Color, c.fill) << c.name;
        grid.reset();
    }
}

TEST_F(Paint, RowSelectDrawsNoFrameAndHighlightTextOnSelectedCells) {
    Grid().SetOptions(Grid().Options() | OptionBit(goRowSelect));
    Grid().SetAlwaysDrawFocus(true);
    Show(400, 300);
    Grid().SetSelectedRange({1, 1, 4, 1});
    Grid().GetCellInfo(3, 1).ForeText = "row";
    RecordingCanvas canvas = PaintNow();
    EXPECT_TRUE(OpsOf(canvas, TCanvasOp::FocusRect).empty());
    EXPECT_TRUE(OpsOf(canvas, TCanvasOp::LineTo).empty());
    EXPECT_TRUE(OpsOf(canvas, TCanvasOp::Rectangle).empty());
    ASSERT_NE(TextOp(canvas, "row"), nullptr);
    EXPECT_EQ(TextOp(canvas, "row")->font.Color, clWhite);
}

TEST_F(Paint, CurrentCellUnderAnActiveEditorIsNotPainted) {
    Grid().SetOptions(Grid().Options() | OptionBit(goEditing));
    TestGrid& g = Show(400, 300);
    g.SetFocus();
    g.ShowInplaceEditor();
    ASSERT_TRUE(g.EditorActive());
    RecordDrawCalls();
    RecordingCanvas canvas = PaintNow();
    EXPECT_EQ(CallsAt(1, 1).size(), 0u);
    EXPECT_EQ(FillOf(canvas, {81, 41, 161, 81}), nullptr);
    EXPECT_EQ(CallsAt(2, 1).size(), 1u);
}

// The selection (1, 1) .. (2, 2) lies at (81, 41) .. (243, 123) with its lines.
TEST_F(Paint, FocusedSelectionGetsTheThickFrameWithTheFillHandle) {
    for (int how = 0; how < 2; ++how) {
        SetUp();
        TestGrid& g = Show(400, 300);
        if (how == 0)
            g.SetFocus();
        else
            g.SetAlwaysDrawFocus(true);
        g.SetSelectedRange({1, 1, 2, 2});
        RecordingCanvas canvas = PaintNow();
        auto lineOps = OpsOf(canvas, TCanvasOp::LineTo);
        const std::vector<TRect> expected = {
            // black, 3 wide
            {81, 41, 240, 41}, {81, 41, 81, 120}, {81, 121, 236, 121}, {241, 41, 241, 117},
            // white, 1 wide
            {83, 43, 239, 43}, {83, 43, 83, 119}, {83, 119, 244, 119}, {239, 43, 239, 124}};
        EXPECT_EQ(Lines(lineOps), expected) << how;
        for (size_t i = 0; i < lineOps.size(); ++i) {
            EXPECT_EQ(lineOps[i].pen.Width, i < 4 ? 3 : 1) << i;
            EXPECT_EQ(lineOps[i].pen.Color, i < 4 ? clBlack : clWhite) << i;
            EXPECT_EQ(*lineOps[i].clip, (TRect{81, 41, 400, 205})) << i;
        }
        auto handle = OpsOf(canvas, TCanvasOp::Rectangle);
        ASSERT_EQ(handle.size(), 1u);
        EXPECT_EQ(handle[0].rect, (TRect{240, 120, 243, 123}));
        EXPECT_EQ(handle[0].pen.Width, 3);
        EXPECT_EQ(handle[0].pen.Color, clBlack);
        EXPECT_EQ(handle[0].brush.Color, clBlack);
        EXPECT_TRUE(OpsOf(canvas, TCanvasOp::FocusRect).empty());
        grid.reset();
    }
}

TEST_F(Paint, SmallSelectionFrameLeavesOutTheShortSides) {
    TestGrid& g = Show(400, 300);
    g.SetColWidth(1, 5);
    g.SetRowHeight(1, 5);
    g.SetFocus();
    RecordingCanvas canvas = PaintNow();
    // Cell (1, 1) with its lines is (81, 41, 87, 47): too small for the lines along
    // the bottom and right edge beside the handle.
    EXPECT_EQ(Lines(OpsOf(canvas, TCanvasOp::LineTo)).size(), 2u + 4u);
    EXPECT_EQ(OpsOf(canvas, TCanvasOp::Rectangle).at(0).rect, (TRect{84, 44, 87, 47}));
}

TEST_F(Paint, SelectionIsAFocusRectangleWhenUnfocusedOrWhenNoGestureIsAllowed) {
    const struct {
        const char* name;
        bool focus, copyMove, fill;
        TCellRange selection;
        TRect rect;
    } cases[] = {
        {"unfocused, one cell", false, true, true, {1, 1, 1, 1}, {81, 41, 161, 81}},
        {"unfocused, a range", false, true, true, {1, 1, 2, 2}, {81, 41, 242, 122}},
        {"focused, no move and no fill", true, false, false, {1, 1, 2, 2}, {81, 41, 242, 122}},
    };
    for (const auto& c : cases) {
        SetUp();
        TestGrid& g = Show(400, 300);
        g.SetGridCanCopyMove(c.copyMove);
        g.SetGridCanFill(c.fill);
        if (c.focus) g.SetFocus();
        g.SetSelectedRange(c.selection);
        RecordingCanvas canvas = PaintNow();
        auto focus = OpsOf(canvas, TCanvasOp::FocusRect);
        ASSERT_EQ(focus.size(), 1u) << c.name;
        EXPECT_EQ(focus[0].rect, c.rect) << c.name;
        EXPECT_EQ(*focus[0].clip, (TRect{81, 41, 400, 205})) << c.name;
        EXPECT_TRUE(OpsOf(canvas, TCanvasOp::LineTo).empty()) << c.name;
        grid.reset();
    }
}

TEST_F(Paint, SelectionCuttingAMergedAreaOutlinesOnlyTheCurrentCellsArea) {
    for (bool focus : {true, false}) {
        SetUp();
        TestGrid& g = Show(400, 300);
        Merge({2, 1, 3, 1});
        if (focus) g.SetFocus();
        g.SetSelectedRange({1, 1, 2, 1});
        RecordingCanvas canvas = PaintNow();
        auto lineOps = OpsOf(canvas, TCanvasOp::LineTo);
        if (focus) {
            // Cell (1, 1) with its lines, less 2 on the right and bottom: (81, 41, 160, 80).
            EXPECT_EQ(Lines(lineOps),
                      (std::vector<TRect>{{81, 41, 160, 41}, {81, 41, 81, 80}, {81, 80, 160, 80}, {160, 41, 160, 80}}));
            for (const auto& op : lineOps) {
                EXPECT_EQ(op.pen.Width, 1);
                EXPECT_EQ(op.pen.Color, clBlack);
            }
            EXPECT_TRUE(OpsOf(canvas, TCanvasOp::Rectangle).empty());
        } else {
            // Unfocused, a range that cuts an area gets no mark at all.
            EXPECT_TRUE(lineOps.empty());
        }
        EXPECT_TRUE(OpsOf(canvas, TCanvasOp::FocusRect).empty());
        grid.reset();
    }
}

TEST_F(Paint, NoSelectionFrameWhileTheEditorIsAlwaysShown) {
    Grid().SetOptions(Grid().Options() | OptionBit(goEditing) | OptionBit(goAlwaysShowEditor));
    Show(400, 300);
    RecordingCanvas canvas = PaintNow();
    EXPECT_TRUE(OpsOf(canvas, TCanvasOp::FocusRect).empty());
    EXPECT_TRUE(OpsOf(canvas, TCanvasOp::Rectangle).empty());
}

TEST_F(Paint, PaintLeavesTheCanvasWithoutAClip) {
    Grid().SetFixedCols(1);
    Show(400, 300);
    Merge({2, 2, 3, 3});
    Grid().GetCellInfo(2, 2).ForeText = "x";
    RecordingCanvas canvas = PaintNow();
    EXPECT_FALSE(canvas.GetClipRect().has_value());
}

TEST_F(Paint, HiddenColumnGetsNoLineAndIsNotPainted) {
    TestGrid& g = Show(400, 300);
    g.SetColWidth(2, -1);
    RecordDrawCalls();
    RecordingCanvas canvas = PaintNow();
    for (int32_t r = 0; r < 5; ++r) EXPECT_TRUE(CallsAt(2, r).empty()) << r;
    // Column 3 starts where column 2 would: 162 + (-1 + 1).
    EXPECT_EQ(CallsAt(3, 1).at(0).rect, (TRect{163, 42, 241, 80}));
    auto ops = OpsOf(canvas, TCanvasOp::PolyPolyline);
    ASSERT_EQ(ops.size(), 8u);
    // The line after column 2 (at 161 too) is not drawn; all columns fit, so the
    // data lines end at the last cell (324) and the rest of the client is filled.
    EXPECT_EQ(Segments(ops[6]), (std::vector<TRect>{{161, 41, 161, 205}, {242, 41, 242, 205}, {323, 41, 323, 205}}));
    EXPECT_EQ(Segments(ops[7]).at(0), (TRect{81, 81, 324, 81}));
    EXPECT_NE(FillOf(canvas, {324, 0, 400, 205}), nullptr);
}

TEST_F(Paint, SingleDataColumnScrolledByPixelsStartsLeftOfTheBand) {
    Grid().SetColCount(2);
    TestGrid& g = Show(400, 300);
    g.SetColWidth(1, 350);
    g.WMHScroll(SB_THUMBPOSITION, 31);  // the most: 350 - (400 - 81)
    ASSERT_EQ(g.ColumnPixelOffset(), 31);
    RecordDrawCalls();
    RecordingCanvas canvas = PaintNow();
    // The cells move left by the offset and are cut at the band's edge (81).
    const TCanvasOp* title = FillOf(canvas, {50, 0, 400, 40});
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(*title->clip, (TRect{81, 0, 400, 41}));
    const TCanvasOp* cell = FillOf(canvas, {50, 41, 400, 81});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(*cell->clip, (TRect{81, 41, 400, 205}));
    // The lines stay where the layout has them: the row lines span the band.
    auto ops = OpsOf(canvas, TCanvasOp::PolyPolyline);
    EXPECT_EQ(Segments(ops.back()).at(0), (TRect{81, 81, 400, 81}));
}

// Extents and line widths up to the 32-bit limit are valid input: positions are
// pinned to the pixel range, nothing overflows (the sanitizer build checks).
TEST_F(Paint, AbsurdExtentsAndLineWidthsPaintWithPinnedPositions) {
    constexpr int32_t Max = std::numeric_limits<int32_t>::max();
    const struct {
        const char* name;
        std::function<void(TestGrid&)> setUp;
        std::optional<TRect> currentCell;  // the fill of cell (1, 1), when it is on screen
    } cases[] = {
        {"widest column", [](TestGrid& g) { g.SetColWidth(1, Max); }, TRect{81, 41, Max, 81}},
        {"tallest row", [](TestGrid& g) { g.SetRowHeight(1, Max); }, TRect{81, 41, 161, Max}},
        {"widest lines", [](TestGrid& g) { g.SetGridLineWidth(Max); }, std::nullopt},
        {"widest cell border",
         [](TestGrid& g) {
             TCellInfo& info = g.GetCellInfo(1, 1);
             info.LineWidth = Max;
             info.DrawTop = info.DrawLeft = info.DrawBottom = info.DrawRight = true;
         },
         TRect{81, 41, 161, 81}},
        {"scrolled past huge columns",
         [](TestGrid& g) {
             g.SetColCount(8);
             g.SetColWidth(2, Max);
             g.SetColWidth(3, Max);
             g.SetColWidth(4, 80);
             for (int32_t c = 2; c <= 5; ++c) g.GetMergeArea(c, 1) = {2, 1, 5, 1};
             g.SetTopLeftCell(4, 1);
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SetUp();
        TestGrid& g = Show(400, 300);
        g.SetAlwaysDrawFocus(true);  // the thick frame's arithmetic too
        c.setUp(g);
        RecordingCanvas canvas = PaintNow();
        EXPECT_FALSE(canvas.GetClipRect().has_value()) << c.name;
        if (c.currentCell) {
            EXPECT_NE(FillOf(canvas, *c.currentCell), nullptr) << c.name;
        }
        grid.reset();
    }
}

TEST_F(Paint, ClientNarrowerThanTheFixedBandsPaintsNoScrollingCell) {
    // The title and fixed bands do not depend on the client size (the window clips
    // them); the scrolling bands would start at 162 across and 82 down, beyond the
    // client, so their clips are empty and nothing of them is painted or lined.
    const struct {
        const char* name;
        int32_t width, height;
    } cases[] = {{"no client area", 0, 0}, {"one pixel", 1, 1}, {"fixed bands only", 150, 60}};
    for (const auto& c : cases) {
        SetUp();
        Grid().SetFixedCols(1);
        Grid().SetFixedRows(1);
        Show(c.width, c.height);
        RecordDrawCalls();
        RecordingCanvas canvas = PaintNow();
        EXPECT_EQ(CellsDrawn(), 4u) << c.name;  // (0, 0), (1, 0), (0, 1), (1, 1)
        EXPECT_EQ(CallsAt(1, 1).size(), 1u) << c.name;
        // Corner, title over the fixed column, title beside the fixed row, fixed x fixed.
        EXPECT_EQ(OpsOf(canvas, TCanvasOp::PolyPolyline).size(), 8u) << c.name;
        calls.clear();
        grid.reset();
    }
}

namespace painttest {

// A run of hidden rows whose extent and line cancel out takes no pixels: the lines
// painted are exactly those of a grid without those rows, however long the run.
TEST_F(Paint, LinesLeapOverRunsOfHiddenRowsExactly) {
    struct Case {
        const char* Name;
        int32_t LineWidth, HiddenHeight, HiddenRows;
    };
    const Case cases[] = {
        {"thin lines, height -1", 1, -1, 60000},
        {"2-pixel lines, height -2", 2, -2, 5000},
        {"3-pixel lines, height -3", 3, -3, 5000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        auto linesOf = [&](bool WithHiddenRun) {
            grid.reset();
            TestGrid& g = Show(400, 300);
            g.SetGridLineWidth(k.LineWidth);
            g.SetRowCount(12 + (WithHiddenRun ? k.HiddenRows : 0));
            if (WithHiddenRun)
                for (int32_t r = 3; r < 3 + k.HiddenRows; ++r) g.SetRowHeight(r, k.HiddenHeight);
            std::vector<std::vector<TRect>> out;
            for (const auto& op : OpsOf(PaintNow(), TCanvasOp::PolyPolyline)) out.push_back(Segments(op));
            return out;
        };
        EXPECT_EQ(linesOf(true), linesOf(false));
    }
}

// Hidden rows that each push the lines down by a pixel end the walk inside the run:
// no line is drawn for rows after it, however far the run reaches.
TEST_F(Paint, LineWalkEndsInsideARunOfHiddenRowsThatPassesTheClient) {
    TestGrid& g = Show(400, 300);
    g.SetGridLineWidth(3);
    g.SetRowCount(3000);
    for (int32_t r = 2; r < 2990; ++r) g.SetRowHeight(r, -1);  // +2 pixels each
    int32_t lowest = 0;
    for (const auto& op : OpsOf(PaintNow(), TCanvasOp::PolyPolyline))
        for (const TRect& s : Segments(op))
            if (s.Top == s.Bottom) lowest = std::max(lowest, s.Top);
    const int32_t afterRowOne = g.CellPixelRect(0, 1).Bottom + 1;
    EXPECT_EQ(lowest, afterRowOne) << "the row-1 line is the last horizontal line";
}

}  // namespace painttest

namespace painttest {

// Inside a run of hidden rows only a merged area whose master is hidden but which
// reaches into shown rows is painted, over its whole shown extent.
TEST_F(Paint, AMergedAreaWhoseMasterRowIsHiddenIsStillPaintedFromIt) {
    TestGrid& g = Show(400, 300);
    g.SetRowCount(2000);
    for (int32_t r = 2; r < 1990; ++r) g.SetRowHeight(r, -1);
    Merge({2, 1500, 3, 1991});          // master hidden, reaches rows 1990 and 1991
    Merge({1, 100, 1, 200});            // wholly hidden: nothing to paint
    g.GetCellInfo(2, 1500).Color = tavo::clRed;
    g.GetCellInfo(1, 100).Color = tavo::clBlue;
    g.RepaintGrid();
    const RecordingCanvas canvas = PaintNow();
    const TRect want{g.CellPixelRect(2, 1990).Left, g.CellPixelRect(2, 1990).Top, g.CellPixelRect(3, 1991).Right,
                     g.CellPixelRect(3, 1991).Bottom};
    int red = 0, blue = 0;
    for (const auto& op : OpsOf(canvas, TCanvasOp::FillRect)) {
        if (op.brush.Color == tavo::clRed) {
            ++red;
            EXPECT_EQ(op.rect.Left, want.Left);
            EXPECT_EQ(op.rect.Right, want.Right);
            EXPECT_EQ(op.rect.Bottom, want.Bottom);
        }
        if (op.brush.Color == tavo::clBlue) ++blue;
    }
    EXPECT_EQ(red, 1);
    EXPECT_EQ(blue, 0);
}

}  // namespace painttest
