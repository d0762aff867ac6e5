// Writing and reading a grid's published and defined properties.
#include <gtest/gtest.h>

#include "grid/model/CellStoreTestSupport.h"

namespace tavo {
namespace {

using testing::GridFixture;
using testing::StoreInvariantHolds;

class ComponentStreamingTest : public GridFixture {
protected:
    static std::vector<int32_t> ExtentsOf(const TCustomTavoGrid& Grid, bool Rows) {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < (Rows ? Grid.RowCount() : Grid.ColCount()); ++i)
            v.push_back(Rows ? Grid.GetRowHeight(i) : Grid.GetColWidth(i));
        return v;
    }
};

// The comparison is with the exact text, so it fixes the order of the properties as well as the
// selection. DefaultRowHeight appears although 40 is the constructor's value, because the declared
// default that the writer compares with is 30.
TEST_F(ComponentStreamingTest, ANewGridWritesOnlyWhatDiffersFromTheDeclaredDefaults) {
    TTavoGrid grid(nullptr);
    EXPECT_EQ(grid.WriteComponent(),
              "Left = 0\n"
              "Top = 0\n"
              "Width = 400\n"
              "Height = 200\n"
              "ClearForeTextOnly = False\n"
              "clickToEdit = False\n"
              "DefaultRowHeight = 40\n");
}

TEST_F(ComponentStreamingTest, ValuesAreWrittenInTheirReadableForms) {
    TTavoGrid grid(nullptr);
    grid.Name = "TavoGrid1";
    grid.SetCtl3D(false);
    grid.SetOptions(OptionBit(goFixedVertLine) | OptionBit(goFixedHorzLine) | OptionBit(goVertLine) |
                    OptionBit(goHorzLine) | OptionBit(goEditing));
    grid.SetHighLightColor(clBlue);
    // This colour has no named constant, so it is expected as a decimal number: hexadecimal 123456
    // is 1193046.
    grid.SetTitleColor(0x00123456);
    grid.SetCellDataStyle(dsNumber);
    grid.SetCellFontStyle(FontStyleBit(fsBold) | FontStyleBit(fsUnderline));
    TFont font = grid.Font();
    font.Name = "Tahoma";
    grid.SetFont(font);
    const std::string text = grid.WriteComponent();
    for (const char* line : {"Name = 'TavoGrid1'\n", "Ctl3D = False\n", "Font.Name = 'Tahoma'\n",
                             "Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing]\n",
                             "HighLightColor = clBlue\n", "TitleColor = 1193046\n", "CellDataStyle = dsNumber\n",
                             "CellFontStyle = [fsBold, fsUnderline]\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "in\n" << text;
    // The name comes ahead of the bounds and the other properties.
    EXPECT_LT(text.find("Name ="), text.find("Left ="));
}

// Each setter gets a value that differs from a new grid's, so that a property lost in writing or
// reading shows up as a difference.
TEST_F(ComponentStreamingTest, AGridRoundTripsEveryPublishedProperty) {
    TTavoGrid a(nullptr);
    // The quotes inside the name check that the writer escapes them and the reader undoes it.
    a.Name = "Sheet 'one'";
    a.SetBounds(10, 20, 505, 225);
    a.SetColor(SystemColor(24));
    a.SetCtl3D(false);
    a.SetTabStop(false);
    TFont font;
    font.Name = "Tahoma";
    font.Size = 8;
    font.Color = clNavy;
    font.Style = FontStyleBit(fsItalic);
    a.SetFont(font);
    a.SetAlwaysDrawFocus(true);
    a.SetBorderStyle(bsNone);
    a.SetCellDataStyle(dsDate);
    a.SetCellAlignMode(taBottomRight);
    a.SetCellShowForeText(false);
    a.SetCellReadOnly(true);
    a.SetCellAutoWordBreak(false);
    a.SetCellLineWidth(2);
    a.SetCellPenStyle(psDot);
    a.SetCellAllowNegative(false);
    a.SetCellTrailingZero(true);
    a.SetCellZeroNull(true);
    a.SetCellThousandSep(false);
    a.SetCellMaxLength(20);
    a.SetCellIntLength(6);
    a.SetCellDecLength(3);
    a.SetCellColor(clYellow);
    a.SetCellFontSize(12);
    a.SetCellFontColor(clRed);
    a.SetCellFontStyle(FontStyleBit(fsStrikeOut));
    a.SetClearForeTextOnly(true);
    a.SetclickToEdit(true);
    a.SetClientLineColor(clGray);
    a.SetClientSizeable(true);
    a.SetColCount(12);
    a.SetRowCount(30);
    a.SetDefaultColWidth(64);
    a.SetDefaultDrawing(false);
    a.SetDefaultRowHeight(22);
    a.SetFixedCols(2);
    a.SetFixedLineColor(clMaroon);
    // On a five-row grid SetFixedRows(9) is ignored, so this value comes back only if reading lets
    // it take effect together with the row count of 30.
    a.SetFixedRows(9);  // more than the constructor's RowCount allows
    a.SetFocusedTitleColor(clTeal);
    a.SetGridCanCopyMove(false);
    a.SetGridCanFill(false);
    a.SetGridLineWidth(2);
    a.SetHighLightColor(clBlue);
    a.SetHighLightTextColor(clYellow);
    a.SetOptions(OptionBit(goVertLine) | OptionBit(goEditing) | OptionBit(goThumbTracking));
    a.SetScrollBars(ssVertical);
    a.SetShowColTitle(false);
    a.SetShowPopup(false);
    a.SetShowRowTitle(false);
    a.SetTitleColor(clSilver);
    a.SetAutoUpdate(false);
    const std::string text = a.WriteComponent();

    TTavoGrid b(nullptr);
    b.ReadComponent(text);
    // Writing the copy again compares all streamed properties at once. The checks that follow are
    // still needed, because a property the writer leaves out would be missing from both texts and
    // go unnoticed here.
    EXPECT_EQ(b.WriteComponent(), text);
    EXPECT_EQ(b.Name, "Sheet 'one'");
    EXPECT_EQ(b.Left(), 10);
    EXPECT_EQ(b.Height(), 225);
    EXPECT_EQ(b.Font(), font);
    EXPECT_EQ(b.ColCount(), 12);
    EXPECT_EQ(b.RowCount(), 30);
    EXPECT_EQ(b.FixedCols(), 2);
    EXPECT_EQ(b.FixedRows(), 9);
    EXPECT_EQ(b.Options(), a.Options());
    EXPECT_EQ(b.CellFontStyle(), FontStyleBit(fsStrikeOut));
    EXPECT_FALSE(b.AutoUpdate());
    EXPECT_TRUE(StoreInvariantHolds(b));
}

// A value equal to the declared default of 30 is not written, so the reading grid keeps the 40 its
// constructor set. This is the one height that does not survive a round trip, and the test holds
// that behaviour in place.
TEST_F(ComponentStreamingTest, DefaultRowHeightOfThirtyComesBackAsForty) {
    TTavoGrid a(nullptr);
    a.SetDefaultRowHeight(30);
    const std::string text = a.WriteComponent();
    EXPECT_EQ(text.find("DefaultRowHeight"), std::string::npos);
    TTavoGrid b(nullptr);
    b.ReadComponent(text);
    EXPECT_EQ(b.DefaultRowHeight(), 40);
}

// Cell (4, 4) is one of the constructor's 5 x 5 cells, while (6, 4) exists only once ColCount = 8
// has been read. Streamed cell defaults are applied to the existing cells, but a new cell takes
// over just some of them: the colour is carried over, ZeroNull is not.
TEST_F(ComponentStreamingTest, StreamedCellDefaultsReachTheConstructorsCellsAndNewCellsTakeTheCopiedOnes) {
    TTavoGrid grid(nullptr);
    grid.ReadComponent(
        "CellZeroNull = True\n"
        "CellColor = clRed\n"
        "ColCount = 8\n");
    EXPECT_TRUE(grid.GetCellInfo(4, 4).ZeroNull);
    EXPECT_FALSE(grid.GetCellInfo(6, 4).ZeroNull) << "not copied into new cells";
    EXPECT_EQ(grid.GetCellColor(4, 4), clRed);
    EXPECT_EQ(grid.GetCellColor(6, 4), clRed) << "copied into new cells";
}

// Property names and identifiers are matched without regard to case, and sets and colours may also
// be given as numbers.
TEST_F(ComponentStreamingTest, ValuesAreReadInEveryWrittenSpelling) {
    TTavoGrid grid(nullptr);
    grid.ReadComponent(
        "options = 287\n"
        "CELLALIGNMODE = tacenter\n"
        "TitleColor = $FF00000F\n"
        "FixedLineColor = -16777211\n"
        "HighLightColor = clwindowtext\n"
        "CellFontStyle = 3\n"
        "ShowPopup = false\n");
    EXPECT_EQ(grid.Options(), 287);
    EXPECT_EQ(grid.CellAlignMode(), taCenter);
    // Hexadecimal FF00000F read as a signed 32-bit number is -16777201, the value of clBtnFace. In
    // the same way -16777211 is FF000005, which is clWindow.
    EXPECT_EQ(grid.TitleColor(), clBtnFace);
    EXPECT_EQ(grid.FixedLineColor(), clWindow);
    EXPECT_EQ(grid.HighLightColor(), clWindowText);
    // The number 3 stands for a set with its two lowest style bits on.
    EXPECT_EQ(grid.CellFontStyle(), 3);
    EXPECT_FALSE(grid.ShowPopup());
}

TEST_F(ComponentStreamingTest, BadTextIsAReadErrorAndChangesNothing) {
    struct Case {
        const char* Name;
        const char* Text;
    };
    // Most texts open with a valid ColCount = 9, so a reader that assigned lines as it went
    // without undoing them would leave nine columns. The value 4294967296 is 2 to the 32nd and
    // would become 0 if it were cut to 32 bits; 16 is the first number beyond the four style bits.
    const Case cases[] = {
        {"unknown property", "ColCount = 9\nColour = clRed\n"},
        {"malformed line", "ColCount = 9\nRowCount 7\n"},
        {"wrong kind", "ColCount = 9\nAutoUpdate = 1\n"},
        {"unknown identifier", "ColCount = 9\nCellDataStyle = dsMoney\n"},
        {"unknown colour", "ColCount = 9\nCellColor = clPink\n"},
        {"unknown set element", "ColCount = 9\nOptions = [goEditing, goFlying]\n"},
        {"set out of range", "ColCount = 9\nCellFontStyle = 16\n"},
        {"integer out of range", "ColCount = 4294967296\n"},
        {"string for an integer", "ColCount = '9'\n"},
        {"list for a published property", "ColCount = (9)\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TTavoGrid grid(nullptr);
        const std::string before = grid.WriteComponent();
        EXPECT_THROW(grid.ReadComponent(k.Text), EReadError);
        EXPECT_EQ(grid.WriteComponent(), before);
        EXPECT_EQ(grid.ColCount(), 5);
        grid.SetColCount(6);  // still usable
        EXPECT_TRUE(StoreInvariantHolds(grid));
    }
}

// A negative FixedCols is well-formed text, so the refusal comes from the setter while the values
// are being assigned. The reader turns that exception into an EReadError that keeps the original
// message and adds the line number.
TEST_F(ComponentStreamingTest, ASetterThatRefusesItsValueBecomesAReadError) {
    TTavoGrid grid(nullptr);
    try {
        grid.ReadComponent("ColCount = 7\nFixedCols = -1\nRowCount = 9\n");
        ADD_FAILURE() << "no exception";
    } catch (const EReadError& e) {
        EXPECT_NE(e.Message().find("Line 2"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("Grid index out of range"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(grid.ColCount(), 5) << "what came before is assigned back";
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_TRUE(StoreInvariantHolds(grid));
}

TEST_F(ComponentStreamingTest, ARefusedStreamLeavesTheGridExactlyAsItWas) {
    struct Case {
        const char* Name;
        const char* Text;
    };
    // The grid below has 6 columns and 8 rows, and the lists are chosen against those counts.
    // Eight heights would fit the grid as it stands, so the third case is refused only if the
    // streamed RowCount = 3 is the count that is checked. The fourth list has the right length,
    // which leaves its last value as the sole reason to refuse.
    const Case cases[] = {
        {"width list shorter than the columns", "ColWidths = (10, 20)\n"},
        {"width list longer than the columns", "ColWidths = (10, 20, 30, 40, 50, 60, 70, 80, 90)\n"},
        {"height list checked against the count streamed before it",
         "RowCount = 3\nRowHeights = (10, 20, 30, 40, 50, 60, 70, 80)\n"},
        {"height value beyond 32 bits", "RowHeights = (1, 2, 3, 4, 5, 6, 7, 4294967296)\n"},
        {"options, then a refused fixed row count", "Options = [goEditing]\nFixedRows = -1\n"},
        {"counts, fixed bands, then a refusal",
         "ColCount = 9\nRowCount = 12\nFixedCols = 3\nFixedRows = 4\nDefaultColWidth = 30\nFixedRows = -1\n"},
        {"lower counts, then a refusal", "ColCount = 3\nRowCount = 4\nFixedCols = -2\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TTavoGrid grid(nullptr);
        // The state is moved away from the constructor's so that a reset to defaults cannot pass
        // for a restore. With ColCount = 3 and RowCount = 4 the changed row 5 and the current cell
        // (4, 6) are cut off, and undoing that must bring back both the extent and the focus.
        grid.SetRowCount(8);
        grid.SetColCount(6);
        grid.SetFixedCols(1);
        grid.SetColWidth(2, 33);
        grid.SetRowHeight(5, -1);
        grid.SetCurrentCell(4, 6, true);
        const std::string before = grid.WriteComponent();
        // Extents, focus and selection are recorded separately, so the check does not rest on the
        // component text alone.
        const std::vector<int32_t> widths = ExtentsOf(grid, false), heights = ExtentsOf(grid, true);
        const TCellCoord current = grid.CurrentCell();
        const TCellRange range = grid.SelectedRange();
        EXPECT_THROW(grid.ReadComponent(k.Text), EReadError);
        EXPECT_EQ(grid.WriteComponent(), before);
        EXPECT_EQ(ExtentsOf(grid, false), widths);
        EXPECT_EQ(ExtentsOf(grid, true), heights);
        EXPECT_EQ(grid.CurrentCell().X, current.X);
        EXPECT_EQ(grid.CurrentCell().Y, current.Y);
        EXPECT_EQ(grid.SelectedRange().Left, range.Left);
        EXPECT_EQ(grid.SelectedRange().Bottom, range.Bottom);
        EXPECT_TRUE(StoreInvariantHolds(grid));
    }
}

// A grid that defines one more property, as a descendant would.
class ExtendedGrid : public TTavoGrid {
public:
    using TTavoGrid::TTavoGrid;
    std::vector<int64_t> Marks;
    void DefineProperties(TFiler& Filer) override {
        TTavoGrid::DefineProperties(Filer);
        // The inherited properties are defined first, which puts Marks after ColWidths in the
        // text. The final argument tells the filer whether there is anything to write, so an empty
        // list leaves no line. Reading replaces the whole list.
        Filer.DefineProperty(
            "Marks", [this](const TReader::Property& P) { Marks = P.Items; },
            [this](TWriter& W) {
                W.WriteListBegin("Marks");
                for (int64_t m : Marks) W.WriteListItem(m);
                W.WriteListEnd();
            },
            !Marks.empty());
    }
};

TEST_F(ComponentStreamingTest, DefinedPropertiesFollowThePublishedOnesAndReachTheirProcedures) {
    ExtendedGrid a(nullptr);
    a.SetColCount(7);
    a.Marks = {3, 1, 4};
    a.SetColWidth(2, 120);
    const std::string text = a.WriteComponent();
    EXPECT_NE(text.find("Marks = (\n  3\n  1\n  4)\n"), std::string::npos) << text;
    // The column count has to come before the width list, because the length of the list is
    // checked against the count in force when it is read.
    EXPECT_LT(text.find("ColCount"), text.find("ColWidths"));
    EXPECT_LT(text.find("ColWidths"), text.find("Marks"));

    ExtendedGrid b(nullptr);
    b.ReadComponent(text);
    EXPECT_EQ(b.Marks, a.Marks);
    EXPECT_EQ(b.GetColWidth(2), 120);
    // Column 6 exists only through the streamed ColCount = 7, and it keeps the default width
    // beside the changed column 2.
    EXPECT_EQ(b.GetColWidth(6), 80);

    TTavoGrid plain(nullptr);
    // The unknown property comes last in the text, after ColCount = 7 has been read, so the five
    // columns checked next show that the earlier values were undone.
    EXPECT_THROW(plain.ReadComponent(text), EReadError) << "a plain grid does not know Marks";
    EXPECT_EQ(plain.ColCount(), 5);
}

TEST_F(ComponentStreamingTest, TheDemonstrationGridsSettingsRoundTrip) {
    TTavoGrid a(nullptr);
    a.SetBounds(32, 8, 505, 225);
    a.SetclickToEdit(true);
    a.SetAlwaysDrawFocus(true);
    a.SetCtl3D(false);
    // Setting 40 changes nothing in a, but it differs from the declared default and is therefore
    // written out and read back.
    a.SetDefaultRowHeight(40);
    a.SetOptions(OptionBit(goFixedVertLine) | OptionBit(goFixedHorzLine) | OptionBit(goVertLine) |
                 OptionBit(goHorzLine) | OptionBit(goEditing));
    a.SetHighLightColor(clBlue);
    a.SetClearForeTextOnly(false);
    TTavoGrid b(nullptr);
    b.ReadComponent(a.WriteComponent());
    EXPECT_TRUE(b.clickToEdit());
    EXPECT_TRUE(b.AlwaysDrawFocus());
    EXPECT_FALSE(b.Ctl3D());
    EXPECT_EQ(b.DefaultRowHeight(), 40);
    EXPECT_EQ(b.Options(), a.Options());
    EXPECT_EQ(b.HighLightColor(), clBlue);
    EXPECT_EQ(b.Width(), 505);
}

}  // namespace
}  // namespace tavo
