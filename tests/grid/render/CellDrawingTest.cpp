// The default drawing of one cell: borders, title captions and their bold rule,
// text font, alignment and vertical placement, the clip it leaves, and OnDrawCell.
// The recording canvas measures 9-point text as 7 pixels a character, 14 a line.
#include <gtest/gtest.h>

#include "grid/render/PaintTestSupport.h"

using namespace tavo;
using namespace painttest;

// Paints single cells on a recording canvas and checks the operations it received: texts with
// their rectangle, flags and font, border lines, and clip changes. Two plain tests cover the
// column letters and the text measuring that placement rests on. The others share a fixture: they
// show the grid, set up a cell through GetCellInfo, call PaintOne and search the recording. Most
// expected numbers follow from an 80 by 40 cell whose text area is one pixel smaller on each side.
TEST(ColumnLetters, CaptionsRunFromAToIVAndAreEmptyOutside) {
    const struct {
        int32_t index;
        const char* letters;
    } cases[] = {{-1, ""}, {0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {52, "BA"}, {255, "IV"}, {256, ""}};
    for (const auto& c : cases) EXPECT_EQ(ColumnLetters(c.index), c.letters) << c.index;
}

TEST(MeasureCellText, HeightAndMiddleOffsetFollowTheLaidOutLines) {
    const struct {
        const char* name;
        const char* text;
        TRect rect;
        bool wordBreak;
        // The middle offset is half the space left over: (38 - 14) / 2 = 12 for one line and (38 -
        // 28) / 2 = 5 for two. The rectangle is 78 pixels wide and takes 11 characters of 7, so
        // the 14 characters of the wrapped case break into two lines.
        int32_t height, middle;
    } cases[] = {
        {"one line", "abc", {1, 1, 79, 39}, true, 14, 12},
        {"wrapped", "aaaa bbbb cccc", {1, 1, 79, 39}, true, 28, 5},
        {"no word break keeps one line", "aaaa bbbb cccc", {1, 1, 79, 39}, false, 14, 12},
        {"line breaks count without word break", "a\nb\nc", {1, 1, 79, 39}, false, 42, -2},
        // (38 - 56) / 2 rounds toward zero.
        {"taller than the cell", "a\nb\nc\nd", {1, 1, 79, 39}, true, 56, -9},
        {"odd remainder", "a", {0, 0, 10, 17}, true, 14, 1},
    };
    for (const auto& c : cases) {
        RecordingCanvas canvas;
        const TCellTextMetrics m = MeasureCellText(canvas, c.text, c.rect, c.wordBreak);
        EXPECT_EQ(m.TextHeight, c.height) << c.name;
        EXPECT_EQ(m.MiddleOffset, c.middle) << c.name;
        EXPECT_TRUE(canvas.Ops.empty()) << c.name << ": measuring draws nothing";
    }
}

class CellDrawing : public PaintFixture {
protected:
    // Paints the one cell (ACol, ARow) on Rect with the canvas clipped to Clip, as
    // Paint does, and returns what the canvas saw.
    RecordingCanvas PaintOne(int32_t ACol, int32_t ARow, TRect Rect, TRect Clip, TTavoGridDrawState State = 0) {
        TestGrid& g = Grid();
        // The body holds references to the arguments of this call, so it may run only while
        // PaintOne does.
        g.PaintBody = [&] {
            // The canvas gets the same region that PaintCell is told about, because the cell puts
            // the clip back to that region when it is done.
            g.Canvas().SetClipRect(Clip);
            g.PaintCell(ACol, ARow, Rect, Clip, State);
        };
        RecordingCanvas canvas = PaintNow();
        // Drops the body before the arguments it refers to go away; a later paint would otherwise
        // read dead variables.
        g.PaintBody = nullptr;
        return canvas;
    }
    // Shrunk by one pixel on each side this leaves {1, 1, 79, 39}, a text area of 78 by 38.
    static constexpr TRect Cell{0, 0, 80, 40};
    static constexpr TRect Band{0, 0, 400, 300};
};

TEST_F(CellDrawing, TextIsPlacedByTheCellsAlignment) {
    Show(400, 300);
    const struct {
        TAlignMode align;
        // One line is 14 high, so the centred rows start at 1 + (38 - 14) / 2 = 13 and the bottom
        // rows at 39 - 14 = 25. The other three sides stay put: the horizontal placement is left
        // to the DrawText flag.
        TRect textRect;  // the rectangle DrawText gets: shrunk by 1, top moved by the placement
        uint32_t flag;
    } cases[] = {
        {taTopLeft, {1, 1, 79, 39}, DT_LEFT},      {taTop, {1, 1, 79, 39}, DT_CENTER},
        {taTopRight, {1, 1, 79, 39}, DT_RIGHT},    {taLeft, {1, 13, 79, 39}, DT_LEFT},
        {taCenter, {1, 13, 79, 39}, DT_CENTER},    {taRight, {1, 13, 79, 39}, DT_RIGHT},
        {taBottomLeft, {1, 25, 79, 39}, DT_LEFT},  {taBottom, {1, 25, 79, 39}, DT_CENTER},
        {taBottomRight, {1, 25, 79, 39}, DT_RIGHT},
    };
    for (const auto& c : cases) {
        // The reference leads to the grid's own record, so what is set here is what PaintOne
        // draws.
        TCellInfo& info = Grid().GetCellInfo(1, 1);
        info.AlignMode = c.align;
        info.ForeText = "abc";
        RecordingCanvas canvas = PaintOne(1, 1, Cell, Band);
        const TCanvasOp* text = TextOp(canvas, "abc");
        // Ends the test when the text was not drawn, before the pointer is used below.
        ASSERT_NE(text, nullptr) << int(c.align);
        EXPECT_EQ(text->rect, c.textRect) << int(c.align);
        // Word break by the cell's flag; never single-line or vertically centred by DrawText.
        EXPECT_EQ(text->flags, c.flag | DT_WORDBREAK) << int(c.align);
    }
}

TEST_F(CellDrawing, TallTextStartsAboveTheCellAndIsCutByTheCellClip) {
    Show(400, 300);
    TCellInfo& info = Grid().GetCellInfo(1, 1);
    info.ForeText = "a\nb\nc\nd";  // 56 pixels in a 38-pixel inner rectangle
    // Centred, the offset is (38 - 56) / 2 = -9, so the text starts at -8; aligned to the bottom
    // it starts at 39 - 56 = -17.
    for (auto [align, top] : {std::pair{taCenter, 1 - 9}, std::pair{taBottomRight, 39 - 56}}) {
        info.AlignMode = align;
        RecordingCanvas canvas = PaintOne(1, 1, Cell, Band);
        const TCanvasOp* text = TextOp(canvas, "a\nb\nc\nd");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->rect.Top, top);
        ASSERT_TRUE(text->clip.has_value());
        // The text rectangle itself reaches above the cell, so this clip alone keeps the first
        // lines off the neighbours.
        EXPECT_EQ(*text->clip, (TRect{1, 1, 79, 39}));
    }
}

TEST_F(CellDrawing, WordBreakFollowsTheCellFlag) {
    Show(400, 300);
    TCellInfo& info = Grid().GetCellInfo(1, 1);
    // 19 characters need 133 pixels and only 78 are there, so the text wraps to two lines of nine
    // characters.
    info.ForeText = "aaaa bbbb cccc dddd";
    info.AlignMode = taLeft;
    info.AutoWordBreak = true;
    RecordingCanvas wrapped = PaintOne(1, 1, Cell, Band);
    ASSERT_NE(TextOp(wrapped, "aaaa bbbb cccc dddd"), nullptr);
    // Two lines of 14 centred in 38.
    EXPECT_EQ(TextOp(wrapped, "aaaa bbbb cccc dddd")->rect.Top, 1 + 5);
    EXPECT_EQ(TextOp(wrapped, "aaaa bbbb cccc dddd")->flags, DT_LEFT | DT_WORDBREAK);

    // Without the flag the measuring and the drawing must both change: one line of 14 gives the
    // offset 12, and DT_WORDBREAK is gone from the flags. Were only one of them to follow, the
    // text would sit at the wrong height.
    info.AutoWordBreak = false;
    RecordingCanvas oneLine = PaintOne(1, 1, Cell, Band);
    EXPECT_EQ(TextOp(oneLine, "aaaa bbbb cccc dddd")->rect.Top, 1 + 12);
    EXPECT_EQ(TextOp(oneLine, "aaaa bbbb cccc dddd")->flags, DT_LEFT);
}

TEST_F(CellDrawing, TextComesFromTheShownTextWithTheCellsFont) {
    Show(400, 300);
    TCellInfo& info = Grid().GetCellInfo(2, 2);
    info.ForeText = "front";
    // Both texts are filled, so the test can tell which one was drawn and that the other was not.
    info.BackText = "back";
    info.FontName = "Tahoma";
    info.FontSize = 12;
    info.FontColor = clRed;
    info.FontStyle = FontStyleBit(fsItalic);

    RecordingCanvas front = PaintOne(2, 2, Cell, Band);
    ASSERT_NE(TextOp(front, "front"), nullptr);
    EXPECT_EQ(TextOp(front, "back"), nullptr);
    // Refers into the recording held by front, which lives to the end of the test.
    const TFont& font = TextOp(front, "front")->font;
    EXPECT_EQ(font.Name, "Tahoma");
    EXPECT_EQ(font.Size, 12);
    EXPECT_EQ(font.Color, clRed);
    EXPECT_EQ(font.Style, FontStyleBit(fsItalic));

    // Turning the flag off switches to BackText with nothing else changed in the cell.
    info.ShowForeText = false;
    RecordingCanvas back = PaintOne(2, 2, Cell, Band);
    EXPECT_NE(TextOp(back, "back"), nullptr);
    EXPECT_EQ(TextOp(back, "front"), nullptr);
}

TEST_F(CellDrawing, AmpersandIsLeftToThePrefixRuleOfDrawText) {
    Show(400, 300);
    Grid().GetCellInfo(1, 1).ForeText = "a&b";
    Grid().GetCellInfo(1, 1).AlignMode = taCenter;
    RecordingCanvas canvas = PaintOne(1, 1, Cell, Band);
    const TCanvasOp* text = TextOp(canvas, "a&b");
    ASSERT_NE(text, nullptr);
    // DT_NOPREFIX would make DrawText show the ampersand as a character instead of taking it as
    // the underline mark.
    EXPECT_EQ(text->flags & DT_NOPREFIX, 0u);
    // The measured line is "ab": no ampersand is shown, the b is underlined.
    EXPECT_EQ(canvas.LayoutLines("a&b", 78, text->flags), std::vector<std::string>{"ab"});
}

TEST_F(CellDrawing, EmptyTextDrawsNothingButNarrowsAndRestoresTheClip) {
    Show(400, 300);
    // The region differs from the cell on purpose of the last check: a clip left at the cell's
    // size could not pass for the restored one.
    const TRect clip{81, 41, 300, 200};
    RecordingCanvas canvas = PaintOne(1, 1, {81, 41, 161, 81}, clip);
    EXPECT_TRUE(OpsOf(canvas, TCanvasOp::Text).empty());
    auto narrowed = OpsOf(canvas, TCanvasOp::IntersectClip);
    ASSERT_EQ(narrowed.size(), 1u);
    // The cell's rectangle less one pixel on each side, as for a cell with text: the narrowing
    // doesn't depend on there being something to draw.
    EXPECT_EQ(narrowed[0].rect, (TRect{82, 42, 160, 80}));
    // The cell leaves the canvas clipped to its region again.
    ASSERT_TRUE(canvas.GetClipRect().has_value());
    EXPECT_EQ(*canvas.GetClipRect(), clip);
}

TEST_F(CellDrawing, BorderSidesLieOnTheGridLinesAroundTheCell) {
    Show(400, 300);
    const TRect rect{81, 41, 161, 81};
    const struct {
        const char* name;
        int32_t width;
        bool top, left, bottom, right;
        // The order counts as well, since whole vectors are compared: top, left, bottom, right,
        // with the sides switched off left out.
        std::vector<TRect> lines;  // from.X, from.Y, to.X, to.Y
    } cases[] = {
        {"width 1, all sides", 1, true, true, true, true,
         {{80, 40, 161, 40}, {80, 40, 80, 81}, {80, 81, 161, 81}, {161, 40, 161, 81}}},
        {"width 1, bottom only", 1, false, false, true, false, {{80, 81, 161, 81}}},
        // Width 3: centred one pixel inside, on R.Bottom - 1 and R.Right - 1.
        {"width 3, bottom and right", 3, false, false, true, true, {{81, 80, 160, 80}, {160, 41, 160, 80}}},
        {"width 4, top and left", 4, true, true, false, false, {{82, 42, 159, 42}, {82, 42, 82, 79}}},
    };
    for (const auto& c : cases) {
        // One cell serves all the cases, so each pass sets the width and all four sides again and
        // nothing of the case before remains.
        TCellInfo& info = Grid().GetCellInfo(1, 1);
        info.LineWidth = c.width;
        info.PenStyle = psDash;
        info.DrawTop = c.top;
        info.DrawLeft = c.left;
        info.DrawBottom = c.bottom;
        info.DrawRight = c.right;
        RecordingCanvas canvas = PaintOne(1, 1, rect, Band);
        auto lineOps = OpsOf(canvas, TCanvasOp::LineTo);
        EXPECT_EQ(Lines(lineOps), c.lines) << c.name;
        for (const auto& op : lineOps) {
            EXPECT_EQ(op.pen.Color, clBlack) << c.name;
            EXPECT_EQ(op.pen.Width, c.width) << c.name;
            EXPECT_EQ(op.pen.Style, psDash) << c.name;
            EXPECT_EQ(op.pen.Mode, pmCopy) << c.name;
            EXPECT_FALSE(op.pen.Geometric) << c.name;
        }
    }
}

TEST_F(CellDrawing, TitleCaptionsAreLettersAndNumbersNotTheStoredTexts) {
    // The cases need column 27, the first with two letters, and row 12, so the grid is made large
    // enough before cells are touched.
    Grid().SetColCount(30);
    Grid().SetRowCount(15);
    Show(400, 300);
    // These texts must not show up: the caption is worked out from the position even where the
    // record holds a text.
    Grid().GetCellInfo(2, 0).ForeText = "stored";
    Grid().GetCellInfo(0, 12).ForeText = "stored";
    const struct {
        int32_t col, row;
        const char* caption;
    } cases[] = {{1, 0, "A"}, {2, 0, "B"}, {26, 0, "Z"}, {27, 0, "AA"}, {0, 12, "12"}, {0, 1, "1"}};
    for (const auto& c : cases) {
        RecordingCanvas canvas = PaintOne(c.col, c.row, Cell, Band, DrawStateBit(gdTitled));
        auto texts = OpsOf(canvas, TCanvasOp::Text);
        // Exactly one text also rules out the stored one being drawn beside the caption.
        ASSERT_EQ(texts.size(), 1u) << c.caption;
        EXPECT_EQ(texts[0].text, c.caption);
        // The full cell rectangle, one centred line, transparent background.
        EXPECT_EQ(texts[0].rect, Cell);
        EXPECT_EQ(texts[0].flags, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        EXPECT_EQ(texts[0].brush.Style, bsClear);
        EXPECT_EQ(texts[0].font.Name, "宋体");
        EXPECT_EQ(texts[0].font.Size, 9);
        // Captions are not clipped to the cell's inside.
        EXPECT_TRUE(OpsOf(canvas, TCanvasOp::IntersectClip).empty());
    }
}

TEST_F(CellDrawing, CaptionsOfSelectedColumnsAndRowsAreBoldInFocusedTitleColor) {
    Grid().SetColCount(7);
    Grid().SetRowCount(8);
    Grid().SetFocusedTitleColor(clBlue);
    Show(600, 400);
    Grid().SetSelectedRange({2, 3, 4, 5});
    // Makes sure the range was taken over unchanged, since the bold columns and rows below are
    // worked out from it.
    ASSERT_EQ(Grid().SelectedRange(), (TCellRange{2, 3, 4, 5}));
    for (int32_t c = 1; c <= 6; ++c) {
        RecordingCanvas canvas = PaintOne(c, 0, Cell, Band, DrawStateBit(gdTitled));
        // Column c shows the letters of index c - 1, because the title column takes index 0.
        const TCanvasOp* t = TextOp(canvas, ColumnLetters(c - 1));
        ASSERT_NE(t, nullptr);
        // Both ends of the range count: columns 2 and 4 are bold, 1 and 5 are not. The colour
        // changes together with the weight.
        const bool bold = c >= 2 && c <= 4;  // B, C, D
        EXPECT_EQ(t->font.Style, bold ? FontStyleBit(fsBold) : 0) << "column " << c;
        EXPECT_EQ(t->font.Color, bold ? clBlue : clBlack) << "column " << c;
    }
    for (int32_t r = 1; r <= 7; ++r) {
        RecordingCanvas canvas = PaintOne(0, r, Cell, Band, DrawStateBit(gdTitled));
        const TCanvasOp* t = TextOp(canvas, std::to_string(r));
        ASSERT_NE(t, nullptr);
        // Rows go by the range's Top and Bottom, independently of the columns, so captions 3, 4
        // and 5 are bold.
        const bool bold = r >= 3 && r <= 5;
        EXPECT_EQ(t->font.Style, bold ? FontStyleBit(fsBold) : 0) << "row " << r;
        EXPECT_EQ(t->font.Color, bold ? clBlue : clBlack) << "row " << r;
    }
}

TEST_F(CellDrawing, CornerCellIsDrawnLikeADataCell) {
    Show(400, 300);
    TCellInfo& corner = Grid().GetCellInfo(0, 0);
    corner.ForeText = "corner";
    corner.AlignMode = taBottomRight;
    corner.FontColor = clGreen;
    // The state says title, yet cell (0, 0) has neither letter nor number, so its stored text is
    // drawn by the cell's own alignment, font colour and word break.
    RecordingCanvas canvas = PaintOne(0, 0, Cell, Band, DrawStateBit(gdTitled));
    const TCanvasOp* t = TextOp(canvas, "corner");
    ASSERT_NE(t, nullptr);
    // The bottom placement of a data cell, 39 - 14 = 25, where a caption would get the full
    // rectangle.
    EXPECT_EQ(t->rect, (TRect{1, 25, 79, 39}));
    EXPECT_EQ(t->flags, DT_RIGHT | DT_WORDBREAK);
    EXPECT_EQ(t->font.Color, clGreen);
}

// Selected text takes HighLightTextColor exactly where the background rule fills
// HighLightColor, so text never disappears into its background.
TEST_F(CellDrawing, SelectedTextColourFollowsTheHighlightFill) {
    Grid().SetColCount(6);
    Grid().SetRowCount(6);
    Show(600, 400);
    Grid().SetSelectedRange({1, 1, 3, 3});
    // Setting the range makes its top-left cell the current one, which the cases below depend on.
    ASSERT_EQ(Grid().CurrentCell(), (TCellCoord{1, 1}));
    // Kept so that each case adds its option to the same starting set; otherwise the option of one
    // case would still be on in the next.
    const TTavoGridOptions defaults = Grid().Options();
    const struct {
        const char* name;
        TTavoGridOptions extra;
        int32_t col, row;
        bool selected;
        // clRed is the cell's own font colour, set in the loop; clWhite is what the highlight
        // gives in its place.
        TColor expected;
    } cases[] = {
        {"current cell, filled with HighLightColor", 0, 1, 1, true, clWhite},
        {"selected cell away from the current one keeps its own colour", 0, 3, 3, true, clRed},
        {"selected cell in the current cell's row keeps its own colour", 0, 2, 1, true, clRed},
        {"unselected cell", 0, 4, 4, false, clRed},
        {"goDrawFocusSelected highlights every selected cell", OptionBit(goDrawFocusSelected), 3, 3, true, clWhite},
        {"goDrawFocusSelected leaves unselected cells", OptionBit(goDrawFocusSelected), 4, 4, false, clRed},
        {"goRowSelect highlights every selected cell", OptionBit(goRowSelect), 3, 1, true, clWhite},
    };
    for (const auto& c : cases) {
        Grid().SetOptions(defaults | c.extra);
        TCellInfo& info = Grid().GetCellInfo(c.col, c.row);
        info.ForeText = "x";
        info.FontColor = clRed;
        // The painted state comes from the table, not from the grid's selection, so the selected
        // column must agree with the range {1, 1, 3, 3}.
        RecordingCanvas canvas =
            PaintOne(c.col, c.row, Cell, Band, c.selected ? DrawStateBit(gdSelected) : TTavoGridDrawState{0});
        const TCanvasOp* t = TextOp(canvas, "x");
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(t->font.Color, c.expected) << c.name;
    }
}

TEST_F(CellDrawing, OnDrawCellGetsTheRectangleInItsFinalState) {
    Show(400, 300);
    struct Call {
        int32_t col, row;
        TRect rect;
        TTavoGridDrawState state;
    };
    std::vector<Call> calls;
    // Records the arguments by value, because the checks run after the four paints are over.
    Grid().OnDrawCell = [&](TObject* Sender, int32_t ACol, int32_t ARow, TRect Rect, TTavoGridDrawState State) {
        EXPECT_EQ(Sender, &Grid());
        calls.push_back({ACol, ARow, Rect, State});
    };
    TCellInfo& info = Grid().GetCellInfo(1, 1);
    info.ForeText = "abc";
    info.AlignMode = taCenter;
    // The returned recordings are dropped here and below; the test looks at the event's arguments
    // alone.
    PaintOne(1, 1, Cell, Band, DrawStateBit(gdSelected));
    // An empty text has no height to place, so the rectangle should reach the event without a
    // moved top.
    Grid().GetCellInfo(2, 2).ForeText = "";
    PaintOne(2, 2, Cell, Band);
    PaintOne(1, 0, Cell, Band, DrawStateBit(gdTitled));
    // Drawing without the default drawing still fires the event.
    Grid().SetDefaultDrawing(false);
    PaintOne(2, 2, Cell, Band);

    // One event for each paint, in the order of the calls, which the indexes below rely on.
    ASSERT_EQ(calls.size(), 4u);
    // The top is 1 + (38 - 14) / 2 = 13, the same rectangle the text was drawn in, so a handler
    // can draw in line with it.
    EXPECT_EQ(calls[0].rect, (TRect{1, 13, 79, 39}));  // shrunk, moved by the centring
    EXPECT_EQ(calls[0].state, DrawStateBit(gdSelected));
    EXPECT_EQ(calls[1].rect, (TRect{1, 1, 79, 39}));  // no text: only shrunk
    EXPECT_EQ(calls[2].rect, Cell);                   // title: the full rectangle
    EXPECT_EQ(calls[2].state, DrawStateBit(gdTitled));
    EXPECT_EQ(calls[3].col, 2);
}
