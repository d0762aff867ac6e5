// The Cell* properties and the bulk application of one numbered attribute.
#include <gtest/gtest.h>

#include <functional>

#include "grid/model/CellStoreTestSupport.h"

namespace tavo {
namespace {

using testing::GridFixture;
using testing::MergeForTest;

// Checks how one attribute is written to many cells at once. The SetCell* setters write every
// existing data cell and keep a value that can be read back, while ApplyCellPropToRange and
// ApplyCellPropToAll take a numbered code and an integer or a text. Most tests build a fresh grid
// of 5 columns and 5 rows, where column 0 and row 0 are fixed and stay out of these writes, then
// apply a value and compare the cell records. ForEachCell does that comparison over the whole
// grid, so a write that strays outside the range is caught too. Later tests cover text handlers
// that run during the walk, refused values, repainting and the bounds on sizes.
class CellDefaultsTest : public GridFixture {};

// Calls Check for every cell of the grid, telling whether it lies in the data
// cells of Range.
void ForEachCell(const TTavoGrid& Grid, TCellRange Range,
                 const std::function<void(const TCellInfo&, bool Inside)>& Check) {
    // Starts at 0 so that the fixed cells are visited as well. The test for c and r of at least 1
    // reports them as outside even when Range itself begins at 0.
    for (int32_t c = 0; c < Grid.ColCount(); ++c)
        for (int32_t r = 0; r < Grid.RowCount(); ++r) {
            // The expectations sit in the caller's lambda, so a failure there would not say which
            // cell it was about without this trace.
            SCOPED_TRACE(::testing::Message() << "cell " << c << "," << r);
            Check(Grid.GetCellInfo(c, r), c >= 1 && r >= 1 && CellInRange(c, r, Range));
        }
}

TEST_F(CellDefaultsTest, CellColorRecoloursEveryDataCellAndTheRowsAddedLater) {
    TTavoGrid grid(nullptr);
    // Written straight into the record, so the grid holds one cell that differs from the rest
    // before the setter has to overwrite it.
    grid.GetCellInfo(2, 2).Color = clYellow;  // as the format dialog would have
    grid.SetCellColor(clRed);
    EXPECT_EQ(grid.CellColor(), clRed);
    ForEachCell(grid, {1, 1, 4, 4}, [](const TCellInfo& i, bool inside) {
        EXPECT_EQ(i.Color, inside ? clRed : clBtnFace);
    });
    // Growing from 5 to 7 rows creates rows 5 and 6. Cell (3, 6) takes the new colour, while (0,
    // 6) lies in the fixed column and keeps clBtnFace.
    grid.SetRowCount(7);
    EXPECT_EQ(grid.GetCellColor(3, 6), clRed);
    EXPECT_EQ(grid.GetCellColor(0, 6), clBtnFace);
}

TEST_F(CellDefaultsTest, PropertiesThatInitCellInfoDoesNotCopyReachOnlyExistingCells) {
    TTavoGrid grid(nullptr);
    grid.SetCellThousandSep(true);  // its current value: the cells are rewritten all the same
    EXPECT_TRUE(grid.GetCellInfo(4, 4).ThousandSep);
    EXPECT_FALSE(grid.GetCellInfo(0, 4).ThousandSep);
    // Underline is set first so that combining the styles would give underline plus bold; only a
    // full replacement leaves bold alone.
    grid.GetCellInfo(2, 2).FontStyle = FontStyleBit(fsUnderline);
    grid.SetCellFontStyle(FontStyleBit(fsBold));
    EXPECT_EQ(grid.GetCellInfo(2, 2).FontStyle, FontStyleBit(fsBold)) << "the whole style is replaced";
    // Row 5 is created after both setters ran, yet its cells start without the separator and
    // without bold. The property still reads back bold, so the kept value and what a new cell
    // receives are separate for these attributes.
    grid.SetRowCount(6);
    EXPECT_FALSE(grid.GetCellInfo(4, 5).ThousandSep);
    EXPECT_EQ(grid.GetCellInfo(4, 5).FontStyle, 0);
    EXPECT_EQ(grid.CellFontStyle(), FontStyleBit(fsBold));
}

TEST_F(CellDefaultsTest, CellDataStyleChangesTheTypeWithoutTouchingTheTexts) {
    TTavoGrid grid(nullptr);
    grid.SetForeText(1, 1, "abc");
    // "abc" is no number, but changing the type does not check the text already stored, so no
    // message appears. Writing such a text after the change is what gets refused.
    grid.SetCellDataStyle(dsNumber);
    EXPECT_EQ(grid.GetCellInfo(1, 1).DataStyle, dsNumber);
    EXPECT_EQ(grid.GetCellInfo(1, 1).ForeText, "abc");
    EXPECT_TRUE(Platform().Messages.empty());
}

TEST_F(CellDefaultsTest, EveryCodeWritesItsOwnFieldInsideTheClampedRangeOnly) {
    struct Case {
        TCellPropCode Code;
        int32_t Value;
        // Tells whether a cell holds the expected result of the write. The predicates for the four
        // border sides also require the other three to be clear, so two swapped codes would fail.
        std::function<bool(const TCellInfo&)> Written;
    };
    // In the low-byte cases 0x100 has a low byte of 0 and must give false, where a plain non-zero
    // test would give true; 0x104 has a low byte of 4, which is taCenter.
    const Case cases[] = {
        {cpDataStyle, dsTime, [](const TCellInfo& i) { return i.DataStyle == dsTime; }},
        {cpAlignMode, taBottomRight, [](const TCellInfo& i) { return i.AlignMode == taBottomRight; }},
        {cpReadOnly, 1, [](const TCellInfo& i) { return i.ReadOnly; }},
        {cpAutoWordBreak, 0, [](const TCellInfo& i) { return !i.AutoWordBreak; }},
        {cpShowForeText, 0, [](const TCellInfo& i) { return !i.ShowForeText; }},
        {cpDrawTop, 1, [](const TCellInfo& i) { return i.DrawTop && !i.DrawLeft && !i.DrawRight && !i.DrawBottom; }},
        {cpDrawLeft, 1, [](const TCellInfo& i) { return i.DrawLeft && !i.DrawTop && !i.DrawRight && !i.DrawBottom; }},
        {cpDrawRight, 1, [](const TCellInfo& i) { return i.DrawRight && !i.DrawTop && !i.DrawLeft && !i.DrawBottom; }},
        {cpDrawBottom, 1, [](const TCellInfo& i) { return i.DrawBottom && !i.DrawTop && !i.DrawLeft && !i.DrawRight; }},
        {cpAllowNegative, 0, [](const TCellInfo& i) { return !i.AllowNegative; }},
        {cpTrailingZero, 1, [](const TCellInfo& i) { return i.TrailingZero; }},
        {cpZeroNull, 1, [](const TCellInfo& i) { return i.ZeroNull; }},
        {cpThousandSep, 1, [](const TCellInfo& i) { return i.ThousandSep; }},
        {cpMaxLength, 20, [](const TCellInfo& i) { return i.MaxLength == 20; }},
        {cpIntLength, 6, [](const TCellInfo& i) { return i.IntLength == 6; }},
        {cpDecLength, 4, [](const TCellInfo& i) { return i.DecLength == 4; }},
        {cpLineWidth, 3, [](const TCellInfo& i) { return i.LineWidth == 3; }},
        {cpPenStyle, psDashDot, [](const TCellInfo& i) { return i.PenStyle == psDashDot; }},
        {cpReserved, -5, [](const TCellInfo& i) { return i.Reserved == -5; }},
        {cpColor, clYellow, [](const TCellInfo& i) { return i.Color == clYellow; }},
        {cpFontSize, 12, [](const TCellInfo& i) { return i.FontSize == 12; }},
        {cpFontColor, clNavy, [](const TCellInfo& i) { return i.FontColor == clNavy; }},
        {cpFontStyle, FontStyleBit(fsItalic) | FontStyleBit(fsStrikeOut),
         [](const TCellInfo& i) { return i.FontStyle == (FontStyleBit(fsItalic) | FontStyleBit(fsStrikeOut)); }},
        // Booleans and one-byte enumerations take the low byte.
        {cpReadOnly, 0x100, [](const TCellInfo& i) { return !i.ReadOnly; }},
        {cpAlignMode, 0x104, [](const TCellInfo& i) { return i.AlignMode == taCenter; }},
    };
    // Each case gets its own grid, so a value written by one code cannot satisfy or upset the
    // check of the next.
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << k.Code << " value " << k.Value);
        TTavoGrid grid(nullptr);
        TTavoGrid pristine(nullptr);
        // The left edge 0 is raised to 1 and the bottom edge 100 lowered to 4, which gives the {1,
        // 2, 2, 4} expected below: two columns by three rows.
        grid.ApplyCellPropToRange({0, 2, 2, 100}, k.Code, k.Value);
        ForEachCell(grid, {1, 2, 2, 4}, [&](const TCellInfo& i, bool inside) {
            if (inside) {
                EXPECT_TRUE(k.Written(i));
            } else {
                // Whole encoded images are compared, so a change to any encoded field of an
                // outside cell shows, not just to the one the code names.
                TCellImage a, b;
                EncodeCellImage(i, a);
                // The callback receives no coordinates. Nothing is merged here, so the top left
                // corner of a cell's MergeArea is the cell's own position.
                EncodeCellImage(pristine.GetCellInfo(i.MergeArea.Left, i.MergeArea.Top), b);
                EXPECT_EQ(a, b) << "untouched";
            }
        });
    }
}

TEST_F(CellDefaultsTest, TextCodesWriteFontNameAndBothTextsThroughTheSetters) {
    TTavoGrid grid(nullptr);
    int fore = 0, back = 0;
    grid.OnSetForeText = [&](TObject*, int32_t, int32_t, TText&) { ++fore; };
    grid.OnSetBackText = [&](TObject*, int32_t, int32_t, TText&) { ++back; };
    grid.ApplyCellPropToRange({1, 1, 2, 2}, cpFontName, "黑体");
    grid.ApplyCellPropToRange({1, 1, 2, 2}, cpForeText, "front");
    grid.ApplyCellPropToRange({1, 1, 2, 2}, cpBackText, "back");
    // The range has 2 by 2 cells and the handler runs once for each. The font name written before
    // touches neither counter.
    EXPECT_EQ(fore, 4);
    EXPECT_EQ(back, 4);
    ForEachCell(grid, {1, 1, 2, 2}, [](const TCellInfo& i, bool inside) {
        EXPECT_EQ(i.FontName, inside ? "黑体" : "宋体");
        EXPECT_EQ(i.ForeText, inside ? "front" : "");
        EXPECT_EQ(i.BackText, inside ? "back" : "");
    });
    // A separate copy of the text for each cell would give a count of 1. Exactly 4 also means that
    // nothing besides the four cells still holds it.
    EXPECT_EQ(grid.GetCellInfo(1, 1).FontName.ShareCount(), 4u) << "the cells share one font name";
}

TEST_F(CellDefaultsTest, ValuesOfTheWrongKindOrUnknownCodesWriteNothingButStillRepaint) {
    struct Case {
        const char* Name;
        std::function<void(TTavoGrid&)> Apply;
    };
    // Three kinds of refusal are covered: a value of the wrong type for its code, a code outside
    // the known ones, and a number outside the enumeration the code writes.
    const Case cases[] = {
        {"text code with an integer", [](TTavoGrid& g) { g.ApplyCellPropToRange({1, 1, 4, 4}, cpForeText, 5); }},
        {"integer code with a text", [](TTavoGrid& g) { g.ApplyCellPropToRange({1, 1, 4, 4}, cpColor, "red"); }},
        {"code 26", [](TTavoGrid& g) { g.ApplyCellPropToRange({1, 1, 4, 4}, static_cast<TCellPropCode>(26), 1); }},
        {"code -1", [](TTavoGrid& g) { g.ApplyCellPropToRange({1, 1, 4, 4}, static_cast<TCellPropCode>(-1), 1); }},
        {"data style 5", [](TTavoGrid& g) { g.ApplyCellPropToRange({1, 1, 4, 4}, cpDataStyle, 5); }},
        {"pen style 7", [](TTavoGrid& g) { g.ApplyCellPropToRange({1, 1, 4, 4}, cpPenStyle, 7); }},
        {"align mode 9", [](TTavoGrid& g) { g.ApplyCellPropToAll(cpAlignMode, 9); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TTavoGrid grid(nullptr), pristine(nullptr);
        // Taken before the call so that the repaint it causes is recorded.
        auto& window = Window(grid);
        k.Apply(grid);
        EXPECT_FALSE(window.Invalidated.empty());
        for (int32_t c = 0; c < 5; ++c)
            for (int32_t r = 0; r < 5; ++r) {
                TCellImage a, b;
                EncodeCellImage(grid.GetCellInfo(c, r), a);
                EncodeCellImage(pristine.GetCellInfo(c, r), b);
                EXPECT_EQ(a, b);
                // An integer given to a text code must not end up as its digits, such as "5".
                EXPECT_TRUE(grid.GetCellInfo(c, r).ForeText.empty());
            }
    }
}

TEST_F(CellDefaultsTest, AnInvalidEnumerationLeavesTheCellPropertyAlone) {
    TTavoGrid grid(nullptr);
    grid.SetCellDataStyle(static_cast<TDataStyle>(9));
    grid.SetCellAlignMode(static_cast<TAlignMode>(9));
    grid.SetCellPenStyle(static_cast<TPenStyle>(7));
    EXPECT_EQ(grid.CellDataStyle(), dsText);
    EXPECT_EQ(grid.CellAlignMode(), taTopLeft);
    EXPECT_EQ(grid.CellPenStyle(), psSolid);
    // Row 5 is created after the refused calls, so it shows that the invalid 9 did not reach new
    // cells either.
    grid.SetRowCount(6);
    EXPECT_EQ(grid.GetCellInfo(1, 5).DataStyle, dsText);
}

TEST_F(CellDefaultsTest, ARangeBeyondTheGridColoursOnlyTheDataCells) {
    TTavoGrid grid(nullptr);
    grid.ApplyCellPropToRange({0, 0, 100, 100}, cpColor, clYellow);
    ForEachCell(grid, {1, 1, 4, 4}, [](const TCellInfo& i, bool inside) {
        EXPECT_EQ(i.Color, inside ? clYellow : clBtnFace);
    });
    // Corners clamped separately: a range entirely left of the data cells shrinks to column 1.
    grid.ApplyCellPropToRange({-5, 3, -1, 3}, cpColor, clLime);
    EXPECT_EQ(grid.GetCellColor(1, 3), clLime);
    // Still yellow from the first call: both corners, -5 and -1, became 1, so the second range
    // covered column 1 alone.
    EXPECT_EQ(grid.GetCellColor(2, 3), clYellow);
}

TEST_F(CellDefaultsTest, InvalidFrontTextOverARangeShowsOneMessagePerCellAndStoresNothing) {
    TTavoGrid grid(nullptr);
    // The type has to be set first, since it is what makes "abc" an invalid text for these cells.
    grid.SetCellDataStyle(dsNumber);
    grid.ApplyCellPropToRange({1, 1, 2, 3}, cpForeText, "abc");
    // Two columns by three rows give six messages. This is an ASSERT because the lines below index
    // entries 0 and 5, which must exist.
    ASSERT_EQ(Platform().Messages.size(), 6u);
    EXPECT_EQ(Platform().Messages[0].Text, "单元格[1,1]内容不合法,请写入正确的数值。");
    EXPECT_EQ(Platform().Messages[5].Text, "单元格[2,3]内容不合法,请写入正确的数值。");
    for (int32_t c = 1; c <= 2; ++c)
        for (int32_t r = 1; r <= 3; ++r) EXPECT_TRUE(grid.GetCellInfo(c, r).ForeText.empty());
}

TEST_F(CellDefaultsTest, FrontTextTakenFromACellItselfIsAppliedToTheWholeGrid) {
    TTavoGrid grid(nullptr);
    grid.GetCellInfo(1, 1).ForeText = "from (1, 1)";
    // The value views the text of the first cell the loop replaces.
    grid.ApplyCellPropToAll(cpForeText, grid.GetCellInfo(1, 1).ForeText.view());
    // Here the loop writes FontName while the value views ForeText, so the source text itself is
    // not replaced.
    grid.ApplyCellPropToAll(cpFontName, grid.GetCellInfo(1, 1).ForeText.view());
    // The last cell is checked because it is written long after (1, 1). A view that lost its text
    // when that cell was replaced would show up here.
    EXPECT_EQ(grid.GetCellInfo(4, 4).ForeText, "from (1, 1)");
    EXPECT_EQ(grid.GetCellInfo(4, 4).FontName, "from (1, 1)");
}

TEST_F(CellDefaultsTest, MergedAreasAreNotExpandedByARange) {
    TTavoGrid grid(nullptr);
    MergeForTest(grid, {2, 2, 3, 3});
    // Only the last cell of the merged area is in the range. It alone turns red, and the area's
    // first cell (2, 2) keeps its white.
    grid.ApplyCellPropToRange({3, 3, 3, 3}, cpColor, clRed);
    EXPECT_EQ(grid.GetCellColor(3, 3), clRed);
    EXPECT_EQ(grid.GetCellColor(2, 2), clWhite);
}

TEST_F(CellDefaultsTest, WithoutAutoUpdateACellPropertyChangesCellsButRepaintsNothing) {
    TTavoGrid grid(nullptr);
    auto& window = Window(grid);
    grid.SetAutoUpdate(false);
    // Cleared after switching updates off, so any invalidation found later comes from the two cell
    // changes.
    window.ClearRecords();
    grid.SetCellFontColor(clRed);
    grid.ApplyCellPropToAll(cpColor, clAqua);
    EXPECT_EQ(grid.GetCellInfo(3, 3).FontColor, clRed);
    EXPECT_EQ(grid.GetCellColor(3, 3), clAqua);
    EXPECT_TRUE(window.Invalidated.empty());
    // Switching updates back on has to repaint, or the changes made meanwhile would stay unseen.
    grid.SetAutoUpdate(true);
    EXPECT_FALSE(window.Invalidated.empty());
}

TEST_F(CellDefaultsTest, EveryCellPropertyReadsBackWhatWasAssigned) {
    TTavoGrid grid(nullptr);
    grid.SetCellDataStyle(dsDate);
    grid.SetCellAlignMode(taRight);
    grid.SetCellShowForeText(false);
    grid.SetCellReadOnly(true);
    grid.SetCellAutoWordBreak(false);
    grid.SetCellLineWidth(2);
    grid.SetCellPenStyle(psDash);
    grid.SetCellAllowNegative(false);
    grid.SetCellTrailingZero(true);
    grid.SetCellZeroNull(true);
    grid.SetCellThousandSep(false);
    grid.SetCellMaxLength(10);
    grid.SetCellIntLength(5);
    grid.SetCellDecLength(1);
    grid.SetCellColor(clGray);
    grid.SetCellFontSize(11);
    grid.SetCellFontColor(clMaroon);
    // All eight bits are given, but only the four that stand for styles are kept: 0xFF becomes
    // 0x0F.
    grid.SetCellFontStyle(0xFF);
    EXPECT_EQ(grid.CellDataStyle(), dsDate);
    EXPECT_EQ(grid.CellAlignMode(), taRight);
    EXPECT_FALSE(grid.CellShowForeText());
    EXPECT_TRUE(grid.CellReadOnly());
    EXPECT_FALSE(grid.CellAutoWordBreak());
    EXPECT_EQ(grid.CellLineWidth(), 2);
    EXPECT_EQ(grid.CellPenStyle(), psDash);
    EXPECT_FALSE(grid.CellAllowNegative());
    EXPECT_TRUE(grid.CellTrailingZero());
    EXPECT_TRUE(grid.CellZeroNull());
    EXPECT_FALSE(grid.CellThousandSep());
    EXPECT_EQ(grid.CellMaxLength(), 10);
    EXPECT_EQ(grid.CellIntLength(), 5);
    EXPECT_EQ(grid.CellDecLength(), 1);
    EXPECT_EQ(grid.CellColor(), clGray);
    EXPECT_EQ(grid.CellFontSize(), 11);
    EXPECT_EQ(grid.CellFontColor(), clMaroon);
    EXPECT_EQ(grid.CellFontStyle(), 0x0F) << "a set of the four font styles";
    // This cell existed before the setters ran, so it shows that they wrote the records besides
    // keeping the values, and that the style was masked there too.
    const TCellInfo& cell = grid.GetCellInfo(4, 4);
    EXPECT_EQ(cell.AlignMode, taRight);
    EXPECT_TRUE(cell.ZeroNull);
    EXPECT_EQ(cell.FontStyle, 0x0F);
}

}  // namespace
}  // namespace tavo

namespace tavo {
namespace {

TEST(CellDefaultsFault, ATextHandlerThatShrinksTheGridEndsTheRangeWalkQuietly) {
    for (TCellPropCode code : {cpForeText, cpBackText}) {
        TTavoGrid grid(nullptr);
        grid.SetRowCount(8);
        // Declared inside the loop, so counting starts again for each code.
        int calls = 0;
        auto shrink = [&](TObject*, int32_t, int32_t, TText&) {
            // Shrinks just once, in the second call. Rows 3 to 7 vanish while the walk, asked to
            // go down to row 7, is still running.
            if (++calls == 2) grid.SetRowCount(3);
        };
        grid.OnSetForeText = shrink;
        grid.OnSetBackText = shrink;
        EXPECT_NO_THROW(grid.ApplyCellPropToRange({1, 1, 4, 7}, code, "x"));
        EXPECT_EQ(grid.RowCount(), 3);
        // Every data cell that is left must hold the text, in all four columns. The walk therefore
        // has to skip the rows that are gone and still finish the remaining cells.
        for (int32_t c = 1; c <= 4; ++c)
            for (int32_t r = 1; r < 3; ++r)
                EXPECT_EQ(code == cpForeText ? grid.ForeText(c, r) : grid.BackText(c, r), "x") << c << ", " << r;
    }
}

}  // namespace
}  // namespace tavo

namespace tavo {
namespace {

TEST(CellDefaultsBounds, FontSizesAndLineWidthsAreBoundedWhereTheyEnter) {
    struct Case {
        // One input has two expected results because the limits differ: a font size may be
        // negative down to -MaxFontSize, while a line width stops at 0. The value 12 lies within
        // both and passes unchanged.
        int32_t Given, FontSize, LineWidth;
    } cases[] = {{INT32_MIN + 1, -MaxFontSize, 0}, {INT32_MAX, MaxFontSize, MaxPenWidth}, {12, 12, 12}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Given);
        TTavoGrid grid(nullptr);
        grid.SetCellFontSize(k.Given);
        grid.SetCellLineWidth(k.Given);
        EXPECT_EQ(grid.CellFontSize(), k.FontSize);
        EXPECT_EQ(grid.CellAt(1, 1).FontSize, k.FontSize);
        EXPECT_EQ(grid.CellLineWidth(), k.LineWidth);
        // The coded path must apply the same bound. Writing the raw number would replace the
        // bounded size that the setter had already put in (2, 2).
        grid.ApplyCellPropToRange({2, 2, 2, 2}, cpFontSize, k.Given);
        EXPECT_EQ(grid.CellAt(2, 2).FontSize, k.FontSize);
        grid.SetRowCount(7);  // new rows take the bounded default
        EXPECT_EQ(grid.CellAt(1, 6).FontSize, k.FontSize);
    }
}

}  // namespace
}  // namespace tavo
