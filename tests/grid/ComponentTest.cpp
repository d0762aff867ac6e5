// The component frame: construction, the published property setters and their
// limits, window creation parameters, the clipboard format and the cursors.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <vector>

#include "grid/model/CellStoreTestSupport.h"
#include "grid/Cursors.h"
#include "platform/headless/HeadlessPlatform.h"
#include "printsettings/PageInfo.h"

namespace tavo {
namespace {

using testing::GridFixture;
using testing::MergeForTest;
using testing::StoreInvariantHolds;

class ComponentTest : public GridFixture {};

// Many values are written as plain numbers instead of constants, so a change to a constant or to
// the constructor is noticed here. Other tests rely on these values when they pass an unchanged
// value to a setter or count cells from the 5 x 5 start.
TEST_F(ComponentTest, ANewGridHoldsEveryInitialValue) {
    TTavoGrid grid(nullptr);
    EXPECT_EQ(grid.ColCount(), 5);
    EXPECT_EQ(grid.RowCount(), 5);
    // 31 is the five lowest option bits switched on.
    EXPECT_EQ(grid.Options(), 31);
    EXPECT_EQ(grid.DefaultColWidth(), 80);
    EXPECT_EQ(grid.DefaultRowHeight(), 40);
    // Five columns of 80 and five rows of 40 fill the initial 400 x 200 exactly.
    EXPECT_EQ(grid.Width(), 400);
    EXPECT_EQ(grid.Height(), 200);
    EXPECT_EQ(grid.CurrentCell(), (TCellCoord{1, 1}));
    EXPECT_EQ(grid.TopLeftCell(), (TCellCoord{1, 1}));
    EXPECT_EQ(grid.SelectionEnd(), (TCellCoord{1, 1}));
    EXPECT_EQ(grid.SelectedRange(), (TCellRange{1, 1, 1, 1}));
    EXPECT_EQ(grid.CurrentCol(), 1);
    EXPECT_EQ(grid.CurrentRow(), 1);

    EXPECT_FALSE(grid.AlwaysDrawFocus());
    EXPECT_TRUE(grid.AutoUpdate());
    EXPECT_EQ(grid.BorderStyle(), bsSingle);
    EXPECT_FALSE(grid.ClearForeTextOnly());
    EXPECT_FALSE(grid.clickToEdit());
    // 12632256 is hexadecimal C0C0C0, the colour called clSilver.
    EXPECT_EQ(grid.ClientLineColor(), 12632256);
    EXPECT_FALSE(grid.ClientSizeable());
    EXPECT_TRUE(grid.DefaultDrawing());
    EXPECT_EQ(grid.FixedCols(), 0);
    EXPECT_EQ(grid.FixedRows(), 0);
    EXPECT_EQ(grid.FixedLineColor(), 0);
    EXPECT_EQ(grid.FocusedTitleColor(), 0);
    EXPECT_TRUE(grid.GridCanCopyMove());
    EXPECT_TRUE(grid.GridCanFill());
    EXPECT_EQ(grid.GridLineWidth(), 1);
    EXPECT_EQ(grid.HighLightColor(), 0);
    EXPECT_EQ(grid.HighLightTextColor(), 16777215);
    EXPECT_EQ(grid.ScrollBars(), ssBoth);
    EXPECT_TRUE(grid.ShowColTitle());
    EXPECT_TRUE(grid.ShowPopup());
    EXPECT_TRUE(grid.ShowRowTitle());
    EXPECT_EQ(grid.TitleColor(), -16777201);

    EXPECT_EQ(grid.CellDataStyle(), dsText);
    EXPECT_EQ(grid.CellAlignMode(), taTopLeft);
    EXPECT_TRUE(grid.CellShowForeText());
    EXPECT_FALSE(grid.CellReadOnly());
    EXPECT_TRUE(grid.CellAutoWordBreak());
    EXPECT_EQ(grid.CellLineWidth(), 1);
    EXPECT_EQ(grid.CellPenStyle(), psSolid);
    EXPECT_TRUE(grid.CellAllowNegative());
    EXPECT_FALSE(grid.CellTrailingZero());
    EXPECT_FALSE(grid.CellZeroNull());
    EXPECT_TRUE(grid.CellThousandSep());
    EXPECT_EQ(grid.CellMaxLength(), 255);
    EXPECT_EQ(grid.CellIntLength(), 3);
    EXPECT_EQ(grid.CellDecLength(), 2);
    EXPECT_EQ(grid.CellColor(), clWhite);
    EXPECT_EQ(grid.CellFontName(), "宋体");
    EXPECT_EQ(grid.CellFontSize(), 9);
    EXPECT_EQ(grid.CellFontColor(), clBlack);
    EXPECT_EQ(grid.CellFontStyle(), 0);

    EXPECT_EQ(grid.Color(), clWindow);
    EXPECT_FALSE(grid.ParentColor());
    EXPECT_TRUE(grid.TabStop());
    EXPECT_TRUE(grid.DoubleBuffered());
    EXPECT_EQ(grid.CellFormatPage(), 0);
    EXPECT_EQ(grid.DesignSizingOptions(), 192);
    EXPECT_TRUE(grid.StoreExtents());
    EXPECT_FALSE(grid.EditorActive());
    EXPECT_TRUE(grid.EditorCanModify());
    EXPECT_EQ(grid.InplaceEditor(), nullptr);
    EXPECT_EQ(grid.PageDrawInfos().size(), 1u);
    // This pins the memory layout of the record; adding, removing or resizing a field makes it
    // fail.
    EXPECT_EQ(sizeof(TPageDrawInfo), 408u);
    EXPECT_EQ(grid.PageInfo().CommonPageInfo->Scale, 100);
    EXPECT_TRUE(grid.BlockBuffer().empty());
    EXPECT_EQ(grid.MouseState(), msIdle);
}

TEST_F(ComponentTest, ColCountIsClampedBetweenTwoAnd256WithoutAMessage) {
    struct Case {
        int32_t Value, Result;
    };
    // Values outside the range move to the nearest limit: 300 becomes 256, while 1 and -7 become
    // 2. The lower limit leaves the title column and one data column.
    const Case cases[] = {{300, 256}, {256, 256}, {1, 2}, {-7, 2}, {5, 5}, {9, 9}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Value);
        TTavoGrid grid(nullptr);
        grid.SetColCount(k.Value);
        EXPECT_EQ(grid.ColCount(), k.Result);
        EXPECT_TRUE(StoreInvariantHolds(grid));
    }
    // The headless platform records the messages shown, so an empty list proves that clamping is
    // silent.
    EXPECT_TRUE(Platform().Messages.empty());
}

TEST_F(ComponentTest, RowCountHasALowerLimitOnly) {
    TTavoGrid grid(nullptr);
    grid.SetRowCount(1);
    EXPECT_EQ(grid.RowCount(), 2);
    // 70000 is above both the column limit of 256 and the 65535 that fits in 16 bits, so row
    // numbers must not be narrowed.
    grid.SetRowCount(70000);
    EXPECT_EQ(grid.RowCount(), 70000);
    EXPECT_TRUE(StoreInvariantHolds(grid));
}

TEST_F(ComponentTest, ShrinkingAcrossAMergedAreaIsRefusedSilently) {
    struct Case {
        const char* Name;
        TCellRange Area;
        bool Rows;
        int32_t Value, Result;
    };
    const Case cases[] = {
        {"ColCount 3 over (3,1)-(4,1)", {3, 1, 4, 1}, false, 3, 5},
        {"ColCount 4 over (3,1)-(4,1)", {3, 1, 4, 1}, false, 4, 5},
        {"ColCount 3 beside (1,1)-(2,1)", {1, 1, 2, 1}, false, 3, 3},
        {"RowCount 4 over (1,3)-(1,4)", {1, 3, 1, 4}, true, 4, 5},
        {"RowCount 1 over (2,1)-(2,2)", {2, 1, 2, 2}, true, 1, 5},
        {"RowCount 3 beside (1,1)-(1,2)", {1, 1, 1, 2}, true, 3, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TTavoGrid grid(nullptr);
        MergeForTest(grid, k.Area);
        if (k.Rows) grid.SetRowCount(k.Value);
        else grid.SetColCount(k.Value);
        EXPECT_EQ(k.Rows ? grid.RowCount() : grid.ColCount(), k.Result);
        EXPECT_TRUE(StoreInvariantHolds(grid));
    }
    EXPECT_TRUE(Platform().Messages.empty());
}

// FixedCols and FixedRows behave alike on their own axis.
TEST_F(ComponentTest, FixedCountsIgnoreTooLargeValuesAndRefuseNegativeOnes) {
    for (bool rows : {false, true}) {
        SCOPED_TRACE(rows ? "FixedRows" : "FixedCols");
        TTavoGrid grid(nullptr);
        // Both axes run through the same steps, with these two helpers choosing the setter and
        // getter.
        auto set = [&](int32_t v) { rows ? grid.SetFixedRows(v) : grid.SetFixedCols(v); };
        auto get = [&] { return rows ? grid.FixedRows() : grid.FixedCols(); };
        set(4);
        EXPECT_EQ(get(), 0) << "no scrolling cell would remain";
        set(3);
        EXPECT_EQ(get(), 3);
        // The first scrolling line is 1 + 3 = 4, and both the focus and the top left cell move
        // there because neither may stay in the fixed band.
        EXPECT_EQ(grid.CurrentCell(), rows ? (TCellCoord{1, 4}) : (TCellCoord{4, 1}));
        EXPECT_EQ(grid.TopLeftCell(), grid.CurrentCell());
        try {
            set(-1);
            ADD_FAILURE() << "no exception";
        } catch (const EInvalidGridOperation& e) {
            EXPECT_EQ(e.Message(), "Grid index out of range");
        }
        // The refused -1 must leave the band as it was.
        EXPECT_EQ(get(), 3);
        // Lowering the count first lowers the fixed band through its setter.
        rows ? grid.SetRowCount(4) : grid.SetColCount(4);
        // Four lines less the title line and one scrolling line leave room for two fixed lines, so
        // the band drops from 3 to 2.
        EXPECT_EQ(get(), 2);
        EXPECT_EQ(rows ? grid.RowCount() : grid.ColCount(), 4);
    }
}

TEST_F(ComponentTest, RowSelectDropsAlwaysShowEditorFromTheOptions) {
    TTavoGrid grid(nullptr);
    // Both options are requested together; row selection wins and the other bit is cleared.
    grid.SetOptions(grid.Options() | OptionBit(goRowSelect) | OptionBit(goAlwaysShowEditor));
    EXPECT_TRUE(HasOption(grid.Options(), goRowSelect));
    EXPECT_FALSE(HasOption(grid.Options(), goAlwaysShowEditor));
    // The row selection runs from column 1 to 4, leaving out title column 0.
    EXPECT_EQ(grid.SelectedRange(), (TCellRange{1, 1, 4, 1})) << "the selection widens to the row";
}

TEST_F(ComponentTest, RepaintingSettersRespectAutoUpdateAndSkipUnchangedValues) {
    struct Case {
        const char* Name;
        std::function<void(TTavoGrid&)> Change;
        std::function<void(TTavoGrid&)> Same;
    };
    // Same assigns the value the constructor already set, such as clSilver for ClientLineColor,
    // and Change assigns a different one. If a constructor default changes, the matching Same has
    // to change with it.
    const Case cases[] = {
        {"ClientLineColor", [](TTavoGrid& g) { g.SetClientLineColor(clRed); }, [](TTavoGrid& g) { g.SetClientLineColor(clSilver); }},
        {"FixedLineColor", [](TTavoGrid& g) { g.SetFixedLineColor(clRed); }, [](TTavoGrid& g) { g.SetFixedLineColor(clBlack); }},
        {"FocusedTitleColor", [](TTavoGrid& g) { g.SetFocusedTitleColor(clRed); }, [](TTavoGrid& g) { g.SetFocusedTitleColor(clBlack); }},
        {"GridLineWidth", [](TTavoGrid& g) { g.SetGridLineWidth(2); }, [](TTavoGrid& g) { g.SetGridLineWidth(1); }},
        {"HighLightColor", [](TTavoGrid& g) { g.SetHighLightColor(clBlue); }, [](TTavoGrid& g) { g.SetHighLightColor(clBlack); }},
        {"HighLightTextColor", [](TTavoGrid& g) { g.SetHighLightTextColor(clRed); }, [](TTavoGrid& g) { g.SetHighLightTextColor(clWhite); }},
        {"TitleColor", [](TTavoGrid& g) { g.SetTitleColor(clRed); }, [](TTavoGrid& g) { g.SetTitleColor(clBtnFace); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TTavoGrid grid(nullptr);
        auto& window = Window(grid);
        k.Same(grid);
        EXPECT_TRUE(window.Invalidated.empty()) << "an unchanged value repaints nothing";
        grid.SetAutoUpdate(false);
        // Clearing after AutoUpdate is switched off makes sure that only the setter under test is
        // counted.
        window.ClearRecords();
        k.Change(grid);
        EXPECT_TRUE(window.Invalidated.empty()) << "AutoUpdate False holds the repaint back";
        grid.SetAutoUpdate(true);
        EXPECT_FALSE(window.Invalidated.empty()) << "AutoUpdate True repaints at once";
        window.ClearRecords();
        // After Change, the constructor's value is a real change again, so the same call that
        // repainted nothing at first must repaint now.
        k.Same(grid);
        EXPECT_FALSE(window.Invalidated.empty());
    }
}

// The title setters differ from the colour setters above in that switching AutoUpdate off does not
// hold their repaint back. Setting the same value a second time still repaints nothing.
TEST_F(ComponentTest, TitleBandsInvalidateEvenWithoutAutoUpdate) {
    for (bool columnTitle : {true, false}) {
        TTavoGrid grid(nullptr);
        grid.SetAutoUpdate(false);
        auto& window = Window(grid);
        columnTitle ? grid.SetShowColTitle(false) : grid.SetShowRowTitle(false);
        EXPECT_FALSE(window.Invalidated.empty());
        EXPECT_FALSE(columnTitle ? grid.ShowColTitle() : grid.ShowRowTitle());
        window.ClearRecords();
        columnTitle ? grid.SetShowColTitle(false) : grid.SetShowRowTitle(false);
        EXPECT_TRUE(window.Invalidated.empty());
    }
}

TEST_F(ComponentTest, BorderAndScrollBarChangesRebuildTheWindow) {
    TTavoGrid grid(nullptr);
    auto& window = Window(grid);
    // The first two calls pass the values a new grid already has and must not rebuild the window.
    // The two real changes that follow rebuild it once each, which gives the count of 2.
    grid.SetBorderStyle(bsSingle);
    grid.SetScrollBars(ssBoth);
    EXPECT_EQ(window.RecreateCount, 0);
    grid.SetBorderStyle(bsNone);
    grid.SetScrollBars(ssVertical);
    EXPECT_EQ(window.RecreateCount, 2);
    EXPECT_EQ(grid.BorderStyle(), bsNone);
    EXPECT_EQ(grid.ScrollBars(), ssVertical);
}

TEST_F(ComponentTest, CreateParamsFollowScrollBarsBorderAndThreeDLook) {
    struct Case {
        TScrollStyle Bars;
        TBorderStyle Border;
        bool Ctl3D;
        uint32_t Style, ExStyle;
    };
    // A single border becomes the sunken client edge with the 3D look and a plain WS_BORDER
    // without it; bsNone gives neither. WS_TABSTOP is in all rows because TabStop is on in a new
    // grid. The styles are compared for equality, so an extra bit fails as well.
    const Case cases[] = {
        {ssBoth, bsSingle, true, WS_TABSTOP | WS_HSCROLL | WS_VSCROLL, WS_EX_CLIENTEDGE},
        {ssNone, bsSingle, false, WS_TABSTOP | WS_BORDER, 0},
        {ssHorizontal, bsNone, true, WS_TABSTOP | WS_HSCROLL, 0},
        {ssVertical, bsNone, false, WS_TABSTOP | WS_VSCROLL, 0},
    };
    for (const Case& k : cases) {
        TTavoGrid grid(nullptr);
        grid.SetScrollBars(k.Bars);
        grid.SetBorderStyle(k.Border);
        grid.SetCtl3D(k.Ctl3D);
        TCreateParams params;
        grid.CreateParams(params);
        EXPECT_EQ(params.Style, k.Style);
        EXPECT_EQ(params.ExStyle, k.ExStyle);
        // CS_DBLCLKS is what makes Windows send double-click messages to the window.
        EXPECT_EQ(params.WindowClassStyle, CS_DBLCLKS);
    }
}

TEST_F(ComponentTest, CurrentColAndRowMoveTheFocus) {
    TTavoGrid grid(nullptr);
    // Each setter changes one coordinate and keeps the other, so column 2 is still current after
    // the row moves to 3.
    grid.SetCurrentCol(2);
    EXPECT_EQ(grid.CurrentCell(), (TCellCoord{2, 1}));
    grid.SetCurrentRow(3);
    EXPECT_EQ(grid.CurrentCell(), (TCellCoord{2, 3}));
}

TEST_F(ComponentTest, TheGridExceptionCarriesItsThreeMessages) {
    EXPECT_STREQ(SIndexOutOfRange, "Grid index out of range");
    EXPECT_STREQ(STooManyDeleted, "Too many rows or columns deleted");
    EXPECT_STREQ(SGridTooLarge, "Grid too large for operation");
    EInvalidGridOperation e(SGridTooLarge);
    EXPECT_STREQ(e.ClassName(), "EInvalidGridOperation");
    // Handlers that catch the library's base Exception must also catch this one.
    EXPECT_NE(dynamic_cast<const Exception*>(&e), nullptr);
}

TEST_F(ComponentTest, TheClipboardFormatIsRegisteredOnceUnderItsName) {
    // Windows gives registered clipboard formats numbers from hexadecimal C000 up, apart from the
    // predefined ones.
    EXPECT_GE(GridClipboardFormat, 0xC000);
    EXPECT_EQ(ClipboardFormatName(GridClipboardFormat), "Caldervon TavoGrid");
    // Registering a known name returns the number it already has. That is how separate programs
    // come to share the format, so the name must not change.
    EXPECT_EQ(RegisterClipboardFormat("Caldervon TavoGrid"), GridClipboardFormat);
}

TEST_F(ComponentTest, EveryGridRegistersTheThreeCursors) {
    TTavoGrid grid(nullptr);
    for (int id : {CellCursor, ZoomInCursor, ZoomOutCursor}) {
        SCOPED_TRACE(id);
        // This must be asserted before the lookup by index, since operator[] on a map would insert
        // an empty image for a missing cursor.
        ASSERT_EQ(Platform().Cursors.count(id), 1u);
        const TCursorImage& image = Platform().Cursors[id];
        EXPECT_EQ(image.Width, 32);
        EXPECT_EQ(image.Height, 32);
        // One value for each pixel: 32 x 32 = 1024.
        EXPECT_EQ(image.Pixels.size(), 1024u);
        ASSERT_NE(Screen().Cursor(id), nullptr);
        EXPECT_EQ(Screen().Cursor(id)->Pixels, image.Pixels);
    }
    EXPECT_EQ(CellCursor, 1001);
    EXPECT_EQ(ZoomInCursor, 1002);
    EXPECT_EQ(ZoomOutCursor, 1003);
}

TEST_F(ComponentTest, EachGridOwnsItsPageSettingsWithTheDeviceDefaults) {
    TTavoGrid a(nullptr), b(nullptr);
    // Different addresses show that the settings are not one shared object, so changing the page
    // setup of one grid leaves the other alone.
    EXPECT_NE(&a.PageInfo(), &b.PageInfo());
    // The margin is held in pixels, computed from the screen's resolution, so the expected value
    // is computed in the same way.
    EXPECT_EQ(a.PageInfo().CommonPageInfo->LeftMargin, 19 * ScreenPixelsPerMMX);
    // The spaces on both sides are part of the default text.
    EXPECT_EQ(a.PageInfo().TopConjunction, "  承前页  ");
}

}  // namespace
}  // namespace tavo

namespace tavo {
namespace {

// Combining the enumerators as plain integers would mix their ordinals: 1 | 2 gives 3, where the
// set needs bits 1 and 2, which is 6. The operators therefore have to turn each option into its
// bit first.
TEST(HostConveniences, OptionSetsAreBuiltFromOptionsNotFromTheirOrdinals) {
    EXPECT_EQ(goEditing | goTabs, OptionBit(goEditing) | OptionBit(goTabs));
    TTavoGridOptions set = goRangeSelect | goEditing;
    set |= goRowSelect;
    set -= goRangeSelect;
    EXPECT_EQ(set, OptionBit(goEditing) | OptionBit(goRowSelect));
    // Taking out an option that is not in the set leaves the set unchanged.
    EXPECT_EQ(set - goThumbTracking, set);
}

TEST(HostConveniences, ValuesPrintReadably) {
    std::ostringstream out;
    out << TRect{1, 2, 3, 4} << ' ' << TCellCoord{5, 6} << ' ' << TCellRange{7, 8, 9, 10} << ' ' << TText("单元格")
        << ' ' << TPoint{-1, 0};
    EXPECT_EQ(out.str(), "(1, 2, 3, 4) (5, 6) (7, 8, 9, 10) 单元格 (-1, 0)");
    // GoogleTest prints through the stream operator when it finds one, so failed comparisons show
    // coordinates instead of raw bytes.
    EXPECT_EQ(::testing::PrintToString(TCellRange{1, 1, 2, 2}), "(1, 1, 2, 2)");
}

TEST(HostConveniences, TextsAsValuesAndWhatAGridRepainted) {
    // These tests do not use GridFixture, so this one resets the shared headless platform itself.
    headless::Reset();
    TTavoGrid grid(nullptr);
    grid.HandleNeeded();
    grid.SetBounds(0, 0, 400, 300);
    grid.SetBackText(2, 3, "=A1");
    // GetCellInfo gives access to the stored cell, so the text is written there directly and
    // ForeText must read it back without a setter having run.
    grid.GetCellInfo(2, 3).ForeText = "shown";
    EXPECT_EQ(grid.ForeText(2, 3), "shown");
    EXPECT_EQ(grid.BackText(2, 3), "=A1");
    // The grid is still 5 x 5, so (9, 9) lies outside it and raises an exception instead of giving
    // an empty text.
    EXPECT_THROW(grid.ForeText(9, 9), EListError);

    std::vector<std::optional<TRect>> repainted;
    // The handler receives a rectangle for a partial repaint and no value when the whole grid is
    // repainted.
    grid.OnInvalidate = [&](TObject* Sender, const std::optional<TRect>& R) {
        EXPECT_EQ(Sender, &grid);
        repainted.push_back(R);
    };
    grid.RepaintRange({2, 3, 2, 3});
    ASSERT_EQ(repainted.size(), 1u);
    ASSERT_TRUE(repainted[0].has_value());
    TRect cell = grid.CellPixelRect(2, 3), shown;
    // An intersection equal to the cell means the repainted rectangle contains all of it. The
    // rectangle may be larger, so equality with the cell is not required.
    EXPECT_TRUE(IntersectRect(shown, *repainted[0], cell) && shown == cell) << *repainted[0] << " covers " << cell;
    repainted.clear();
    grid.RepaintGrid();
    ASSERT_EQ(repainted.size(), 1u);
    EXPECT_FALSE(repainted[0].has_value());
}

}  // namespace
}  // namespace tavo
