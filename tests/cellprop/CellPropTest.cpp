// The cell format dialog's logic on the headless platform: what it shows over a
// selection (determined and undetermined controls), what OK writes and in which
// order, Cancel, BeforeSetCellProp refusing, the integer check before OK writes,
// and the grid's entry point with scripted modal answers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cellprop/CellProp.h"
#include "grid/TavoGrid.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/runtime/RunTime.h"

namespace tavo {
namespace {

// Drives the cell format dialog without a real window: a test prepares cells of a fresh 6 x 6
// grid, selects a range, builds the dialog over the grid and calls Show to load the controls, then
// acts on the controls and presses OK or Cancel. Results are read from the controls, the grid's
// cells and the messages and modal forms the headless platform records. The fixture owns the grid
// and only borrows the platform, which SetUp fetches anew. Helper functions list the undetermined
// controls, change many controls at once and turn the grid into a string for comparison.
class CellPropTest : public ::testing::Test {
protected:
    // Also called again by table tests for a fresh grid: the old grid goes before
    // the platform its window lives on.
    void SetUp() override {
        grid_.reset();
        platform_ = &headless::Reset();
        // The format settings are shared by the whole program, so they go back to their defaults
        // lest one test's number or date formats reach the next.
        FormatSettings() = TFormatSettings{};
        grid_ = std::make_unique<TTavoGrid>(nullptr);
        grid_->SetColCount(6);
        grid_->SetRowCount(6);
    }
    TTavoGrid& Grid() { return *grid_; }
    // Writes Area into every cell of it, as merging does.
    void MergeArea(TCellRange Area) {
        // Both ends are inclusive. The area is written through the reference GetMergeArea returns,
        // so the grid's own merging does not run and the cells' other attributes stay as they are.
        for (int32_t c = Area.Left; c <= Area.Right; ++c)
            for (int32_t r = Area.Top; r <= Area.Bottom; ++r) Grid().GetMergeArea(c, r) = Area;
    }
    // Selects Range with its top-left cell current.
    void Select(TCellRange Range) {
        // The range is set last, so that it is the selection the dialog finds.
        Grid().SetCurrentCell(Range.Left, Range.Top, true);
        Grid().SetSelectedRange(Range);
    }
    headless::HeadlessPlatform* platform_ = nullptr;
    std::unique_ptr<TTavoGrid> grid_;
};

// Every undetermined control of the dialog, by name.
std::vector<std::string> Undetermined(const TFormCellProp& D) {
    // Names come out in the order of the calls below, and tests compare whole vectors, so an
    // expected list must follow that order, for example ChkBoxMerge before LbxFontName before
    // PanelBackColor.
    std::vector<std::string> out;
    auto list = [&](const char* n, const TListControl& L) { if (!L.Determined()) out.push_back(n); };
    // An edit shows disagreement by an empty text, so one that was emptied by typing would be
    // listed too.
    auto edit = [&](const char* n, const TEditControl& E) { if (E.Text.empty()) out.push_back(n); };
    auto check = [&](const char* n, const TCheckBoxControl& B) {
        EXPECT_EQ(B.AllowGrayed, !B.Determined()) << n;  // grey allowed exactly while undetermined
        if (!B.Determined()) out.push_back(n);
    };
    // A colour panel is hidden while the selected cells have different colours; its visibility is
    // the state to read.
    auto panel = [&](const char* n, const TColorPanel& P) { if (!P.Visible) out.push_back(n); };
    list("LbxCellType", D.LbxCellType);
    edit("EditMaxLength", D.EditMaxLength);
    edit("EditIntLength", D.EditIntLength);
    edit("EditDecLength", D.EditDecLength);
    check("ChkBoxAllowNeg", D.ChkBoxAllowNeg);
    check("ChkBoxThousandSep", D.ChkBoxThousandSep);
    check("ChkBoxTrailingZero", D.ChkBoxTrailingZero);
    check("ChkBoxZeroNull", D.ChkBoxZeroNull);
    list("CbxHAlign", D.CbxHAlign);
    list("CbxVAlign", D.CbxVAlign);
    check("ChkBoxAutoWordBreak", D.ChkBoxAutoWordBreak);
    check("ChkBoxMerge", D.ChkBoxMerge);
    list("LbxFontName", D.LbxFontName);
    list("LbxFontStyle", D.LbxFontStyle);
    edit("EditFontSize", D.EditFontSize);
    list("LbxFontSize", D.LbxFontSize);
    check("ChkBoxUnderLine", D.ChkBoxUnderLine);
    panel("PanelFontColor", D.PanelFontColor);
    check("ChkBoxDrawLeft", D.ChkBoxDrawLeft);
    check("ChkBoxDrawTop", D.ChkBoxDrawTop);
    check("ChkBoxDrawRight", D.ChkBoxDrawRight);
    check("ChkBoxDrawBottom", D.ChkBoxDrawBottom);
    edit("EditFrameSize", D.EditFrameSize);
    list("CbxPenStyle", D.CbxPenStyle);
    panel("PanelBackColor", D.PanelBackColor);
    check("ChkBoxReadOnly", D.ChkBoxReadOnly);
    return out;
}
using Names = std::vector<std::string>;

TEST_F(CellPropTest, OneCellShowsItsValuesAndNothingIsUndetermined) {
    TCellInfo& c = Grid().GetCellInfo(2, 3);
    c.DataStyle = dsNumber;
    c.MaxLength = 12;
    c.IntLength = 7;
    c.DecLength = 3;
    c.AllowNegative = false;
    // Alignments count along the rows, three to a row: 5 / 3 = 1 is the middle item of CbxVAlign
    // and 5 % 3 = 2 the right item of CbxHAlign, as expected below.
    c.AlignMode = static_cast<TAlignMode>(5);  // middle right
    c.FontName = "Tahoma";
    c.FontSize = 14;
    c.FontStyle = FontStyleBit(fsBold);
    c.FontColor = clBlue;
    c.DrawLeft = true;
    c.LineWidth = 2;
    c.PenStyle = psDot;
    c.Color = clYellow;
    c.ReadOnly = true;
    Select({2, 3, 2, 3});
    TFormCellProp d(Grid());
    d.Show();
    EXPECT_EQ(Undetermined(d), Names{});
    EXPECT_EQ(d.Range, (TCellRange{2, 3, 2, 3}));
    EXPECT_EQ(d.LbxCellType.ItemIndex, 1);
    EXPECT_EQ(d.MemoExample1, (Names{"123", "12345.6789", "-98765.4321", "0.0005"}));
    EXPECT_EQ(d.LabelIntro1.Caption, "数值类型的单元格用于一般数字的显示和输入。");
    EXPECT_TRUE(d.NumberControlsVisible());
    EXPECT_EQ(d.EditMaxLength.Text, "12");
    EXPECT_EQ(d.EditIntLength.Text, "7");
    EXPECT_EQ(d.EditDecLength.Text, "3");
    EXPECT_EQ(d.ChkBoxAllowNeg.State, cbUnchecked);
    EXPECT_EQ(d.CbxHAlign.ItemIndex, 2);
    EXPECT_EQ(d.CbxVAlign.ItemIndex, 1);
    EXPECT_EQ(d.ChkBoxMerge.State, cbUnchecked);
    EXPECT_EQ(d.LbxFontName.Selected(), "Tahoma");
    // The list's items are combinations of bold and italic: bold alone is item 2, both together
    // item 3.
    EXPECT_EQ(d.LbxFontStyle.ItemIndex, 2);
    EXPECT_EQ(d.EditFontSize.Text, "14");
    // The size is shown twice; 14 is also one of the list's sizes, so the list can select it. A
    // size the list lacks appears in the edit alone.
    EXPECT_EQ(d.LbxFontSize.Selected(), "14");
    EXPECT_EQ(d.ChkBoxUnderLine.State, cbUnchecked);
    EXPECT_EQ(d.PanelFontColor.Color, clBlue);
    EXPECT_EQ(d.PreviewFont.Size, 14);
    EXPECT_EQ(d.PreviewFont.Name, "Tahoma");
    EXPECT_EQ(d.ChkBoxDrawLeft.State, cbChecked);
    EXPECT_EQ(d.EditFrameSize.Text, "2");
    // The box holds the pen styles in the order of their enum, so the item index can be compared
    // with the style itself.
    EXPECT_EQ(d.CbxPenStyle.ItemIndex, psDot);
    EXPECT_EQ(d.PanelBackColor.Color, clYellow);
    EXPECT_EQ(d.ChkBoxReadOnly.State, cbChecked);
}

TEST_F(CellPropTest, CellTypesFillTheSamplesAndShowTheNumberControlsOnlyForNumbers) {
    TFormCellProp d(Grid());
    // Nothing was selected by the test, so the dialog works on the selection a fresh grid starts
    // with.
    d.Show();  // a text cell
    EXPECT_EQ(d.MemoExample1, (Names{"中文字符", "12345678", "ABCDEFG HIJKLMN", ",.<>!@#$%^&*()"}));
    EXPECT_FALSE(d.NumberControlsVisible());
    EXPECT_FALSE(d.ChkBoxZeroNull.Visible);
    // The argument is the item index: 1 is the number type, 2 the date type and 3 the time type.
    d.LbxCellTypeClick(2);
    EXPECT_EQ(d.MemoExample1, Names{"1999-01-01"});
    EXPECT_EQ(d.LabelIntro1.Caption, "日期类型的单元格允许按日期格式显示和输入内容。");
    d.LbxCellTypeClick(3);
    EXPECT_EQ(d.MemoExample1, (Names{"8:30", "00:00:01", "12:00:00", "23:59:59"}));
    d.LbxCellTypeClick(1);
    EXPECT_TRUE(d.ChkBoxZeroNull.Visible && d.LabelDecLength.Visible && d.EditMaxLength.Visible);
    d.LbxCellTypeClick(-1);  // no item: nothing else changes
    EXPECT_EQ(d.LbxCellType.ItemIndex, -1);
    EXPECT_TRUE(d.NumberControlsVisible());
}

// One cell of a 3 x 2 selection that is one merged area (so the merge box agrees)
// differs from the current cell in one attribute: exactly the controls showing that
// attribute become undetermined.
struct TMixedCase {
    const char* Name;
    // Receives the last cell after the shared merge area has been written, so a case may overwrite
    // that area too.
    std::function<void(TCellInfo&)> Differ;
    // In the order Undetermined reports: the underline case needs LbxFontStyle before
    // ChkBoxUnderLine.
    Names Expected;
};

TEST_F(CellPropTest, EachKindOfControlBecomesUndeterminedWhereTheSelectionDisagrees) {
    // Flags are negated, so they differ from the other cells whatever the default is; other values
    // must be chosen unlike the default. Alignment 2 is row 0, column 2, and 6 is row 2, column 0,
    // so against top left (0) each changes one direction only. Underline is shown by the style
    // list and by its own box, so both are expected; strike-out shows in the list alone.
    const TMixedCase cases[] = {
        {"type", [](TCellInfo& c) { c.DataStyle = dsDate; }, {"LbxCellType"}},
        {"formula against text", [](TCellInfo& c) { c.DataStyle = dsFormula; }, {"LbxCellType"}},
        {"max length", [](TCellInfo& c) { c.MaxLength = 9; }, {"EditMaxLength"}},
        {"int length", [](TCellInfo& c) { c.IntLength = 9; }, {"EditIntLength"}},
        {"dec length", [](TCellInfo& c) { c.DecLength = 9; }, {"EditDecLength"}},
        {"allow negative", [](TCellInfo& c) { c.AllowNegative = !c.AllowNegative; }, {"ChkBoxAllowNeg"}},
        {"thousand sep", [](TCellInfo& c) { c.ThousandSep = !c.ThousandSep; }, {"ChkBoxThousandSep"}},
        {"trailing zero", [](TCellInfo& c) { c.TrailingZero = !c.TrailingZero; }, {"ChkBoxTrailingZero"}},
        {"zero null", [](TCellInfo& c) { c.ZeroNull = !c.ZeroNull; }, {"ChkBoxZeroNull"}},
        {"horizontal only", [](TCellInfo& c) { c.AlignMode = static_cast<TAlignMode>(2); }, {"CbxHAlign"}},
        {"vertical only", [](TCellInfo& c) { c.AlignMode = static_cast<TAlignMode>(6); }, {"CbxVAlign"}},
        {"word break", [](TCellInfo& c) { c.AutoWordBreak = !c.AutoWordBreak; }, {"ChkBoxAutoWordBreak"}},
        {"font name", [](TCellInfo& c) { c.FontName = "Tahoma"; }, {"LbxFontName"}},
        {"font style", [](TCellInfo& c) { c.FontStyle = FontStyleBit(fsItalic); }, {"LbxFontStyle"}},
        {"underline alone",
         [](TCellInfo& c) { c.FontStyle = FontStyleBit(fsUnderline); },
         {"LbxFontStyle", "ChkBoxUnderLine"}},
        {"strike-out", [](TCellInfo& c) { c.FontStyle = FontStyleBit(fsStrikeOut); }, {"LbxFontStyle"}},
        {"font size", [](TCellInfo& c) { c.FontSize = 11; }, {"EditFontSize", "LbxFontSize"}},
        {"font colour", [](TCellInfo& c) { c.FontColor = clRed; }, {"PanelFontColor"}},
        {"left border", [](TCellInfo& c) { c.DrawLeft = !c.DrawLeft; }, {"ChkBoxDrawLeft"}},
        {"top border", [](TCellInfo& c) { c.DrawTop = !c.DrawTop; }, {"ChkBoxDrawTop"}},
        {"right border", [](TCellInfo& c) { c.DrawRight = !c.DrawRight; }, {"ChkBoxDrawRight"}},
        {"bottom border", [](TCellInfo& c) { c.DrawBottom = !c.DrawBottom; }, {"ChkBoxDrawBottom"}},
        {"line width", [](TCellInfo& c) { c.LineWidth = 3; }, {"EditFrameSize"}},
        {"pen style", [](TCellInfo& c) { c.PenStyle = psDashDot; }, {"CbxPenStyle"}},
        {"background", [](TCellInfo& c) { c.Color = clRed; }, {"PanelBackColor"}},
        {"read-only", [](TCellInfo& c) { c.ReadOnly = !c.ReadOnly; }, {"ChkBoxReadOnly"}},
        {"merged elsewhere", [](TCellInfo& c) { c.MergeArea = {9, 9, 10, 10}; }, {"ChkBoxMerge"}},
    };
    for (const TMixedCase& k : cases) {
        SCOPED_TRACE(k.Name);
        // Each case needs unchanged cells, so SetUp is called by hand. The dialog of the case
        // before has ended with its loop body, so none is left holding the grid that is destroyed
        // here.
        SetUp();
        Select({1, 1, 3, 2});
        MergeArea({1, 1, 3, 2});
        // This is the corner farthest from the current cell (1, 1): a scan that stopped early
        // would miss the difference, and the case would fail.
        k.Differ(Grid().GetCellInfo(3, 2));  // the last cell of the scan
        TFormCellProp d(Grid());
        d.Show();
        EXPECT_EQ(Undetermined(d), k.Expected);
    }
}

TEST_F(CellPropTest, FontsMissingFromTheListAgreeAndSelectNothing) {
    Select({1, 1, 2, 1});
    MergeArea({1, 1, 2, 1});
    Grid().GetCellInfo(1, 1).FontName = "Missing One";
    Grid().GetCellInfo(2, 1).FontName = "Missing Two";
    TFormCellProp d(Grid());
    d.Show();
    // Neither name is in the list, so no item can be selected. Undetermined reports the list for
    // that reason, just as it would for fonts that disagree.
    EXPECT_EQ(d.LbxFontName.ItemIndex, -1);
    EXPECT_EQ(Undetermined(d), Names{"LbxFontName"});
    // The preview takes the name from the current cell (1, 1), so it keeps a font the list cannot
    // show.
    EXPECT_EQ(d.PreviewFont.Name, "Missing One");
}

// The merge box compares merged areas: cells that are not merged each hold their
// own, so a selection of several of them leaves the box grey (OK neither merges nor
// splits); a selection that is one merged area shows it checked.
TEST_F(CellPropTest, TheMergeBoxIsDeterminedForOneCellOrOneMergedArea) {
    // Merged {4, 4, 4, 4} is just that cell's own area, so those cases run on a grid without
    // merging. In the last case columns 1 and 2 share {1, 1, 2, 3} while each cell of column 3
    // holds its own area, so the selection disagrees.
    struct {
        const char* Name;
        TCellRange Selection;
        TCellRange Merged;
        TCheckBoxState Expected;
    } const cases[] = {
        {"one cell", {2, 2, 2, 2}, {4, 4, 4, 4}, cbUnchecked},
        {"one merged area", {1, 1, 2, 3}, {1, 1, 2, 3}, cbChecked},
        {"two unmerged cells", {1, 1, 2, 1}, {4, 4, 4, 4}, cbGrayed},
        {"an area and a cell beside it", {1, 1, 3, 3}, {1, 1, 2, 3}, cbGrayed},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Name);
        SetUp();
        MergeArea(k.Merged);
        Select(k.Selection);
        TFormCellProp d(Grid());
        d.Show();
        EXPECT_EQ(d.ChkBoxMerge.State, k.Expected);
    }
}

TEST_F(CellPropTest, UnderlinedBoldSelectsNoStyleButChecksUnderline) {
    Grid().GetCellInfo(1, 1).FontStyle = FontStyleBit(fsBold) | FontStyleBit(fsUnderline);
    Grid().GetCellInfo(1, 1).FontSize = 7;
    Grid().GetCellInfo(1, 2).FontStyle = FontStyleBit(fsBold) | FontStyleBit(fsUnderline);
    Grid().GetCellInfo(1, 2).FontSize = 7;
    Select({1, 1, 1, 2});
    TFormCellProp d(Grid());
    d.Show();
    // No item means bold with underline, so the list selects nothing although both cells agree.
    // The box looks at the underline bit alone and is therefore determined.
    EXPECT_EQ(d.LbxFontStyle.ItemIndex, -1);
    EXPECT_EQ(d.ChkBoxUnderLine.State, cbChecked);
    EXPECT_FALSE(d.ChkBoxUnderLine.AllowGrayed);
    EXPECT_EQ(d.EditFontSize.Text, "7");  // determined, though not among the list's sizes
    EXPECT_EQ(d.LbxFontSize.ItemIndex, -1);
}

// The edits' character filter and limits while typing.
TEST_F(CellPropTest, NumericEditsFilterCharactersAndKeepTheirLimits) {
    // Typed is the edit's whole new text, Shown what is left of it. Letters are dropped ("1a2b"
    // gives "12"), while "-", "#" and "$" pass. A number above the limit becomes the limit: 255
    // for the lengths, 5 for the line width, 409 for the font size; 99999999999, too big for 32
    // bits, also gives 255. A negative number and a text that is no number stay as typed.
    struct {
        TCellPropEdit Edit;
        const char* Typed;
        const char* Shown;
    } const cases[] = {
        {edMaxLength, "300", "255"},   {edMaxLength, "255", "255"},  {edIntLength, "256", "255"},
        {edDecLength, "256", "255"},   {edDecLength, "99", "99"},    {edFrameSize, "6", "5"},
        {edFrameSize, "5", "5"},       {edFontSize, "500", "409"},   {edFontSize, "410", "409"},
        {edFontSize, "409", "409"},    {edMaxLength, "1a2b", "12"},  {edMaxLength, "-", "-"},
        {edMaxLength, "#$", "#$"},     {edMaxLength, "99999999999", "255"}, {edFrameSize, "-7", "-7"},
        {edMaxLength, "", ""},
    };
    TFormCellProp d(Grid());
    d.Show();
    for (const auto& k : cases) {
        // One dialog serves all the rows; each call replaces the text the row before left in the
        // same edit.
        d.EditChange(k.Edit, k.Typed);
        EXPECT_EQ(d.Edit(k.Edit).Text, k.Shown) << k.Typed;
    }
    // Without a number in the edit the preview falls back to size 1, and the next valid size
    // brings it back.
    d.EditChange(edFontSize, "");
    EXPECT_EQ(d.PreviewFont.Size, 1);
    d.EditChange(edFontSize, "36");
    EXPECT_EQ(d.PreviewFont.Size, 36);
    // Item 0 is size 6; choosing it fills the edit as well, which keeps edit, list and preview in
    // step.
    d.LbxFontSizeClick(0);
    EXPECT_EQ(d.EditFontSize.Text, "6");
    EXPECT_EQ(d.PreviewFont.Size, 6);
}

TEST_F(CellPropTest, ChoosingOneAlignmentSelectsTheFirstItemOfTheOther) {
    // Bottom right against the other cell's top left differs in both directions, so both boxes
    // start without an item.
    Grid().GetCellInfo(2, 1).AlignMode = taBottomRight;
    Select({1, 1, 2, 1});
    TFormCellProp d(Grid());
    d.Show();
    ASSERT_EQ(d.CbxHAlign.ItemIndex, -1);
    ASSERT_EQ(d.CbxVAlign.ItemIndex, -1);
    // A cell stores both directions in one AlignMode, so a choice in one box needs a value in the
    // other; the first item is filled in.
    d.CbxHAlignChange(1);
    EXPECT_EQ(d.CbxVAlign.ItemIndex, 0);
    // The first choice has given both boxes an item, so they are emptied by hand before the
    // opposite direction is tried.
    d.CbxVAlign.ItemIndex = -1;
    d.CbxHAlign.ItemIndex = -1;
    d.CbxVAlignChange(2);
    EXPECT_EQ(d.CbxHAlign.ItemIndex, 0);
}

TEST_F(CellPropTest, CheckBoxesCycleThroughGreyOnlyWhileUndetermined) {
    Grid().GetCellInfo(2, 1).ReadOnly = true;
    Select({1, 1, 2, 1});
    TFormCellProp d(Grid());
    d.Show();
    ASSERT_EQ(d.ChkBoxReadOnly.State, cbGrayed);
    // The clicks go from grey to unchecked, to checked and to grey again, so a user can return to
    // leaving the cells as they are.
    d.CheckBoxClick(d.ChkBoxReadOnly);
    EXPECT_EQ(d.ChkBoxReadOnly.State, cbUnchecked);
    d.CheckBoxClick(d.ChkBoxReadOnly);
    EXPECT_EQ(d.ChkBoxReadOnly.State, cbChecked);
    d.CheckBoxClick(d.ChkBoxReadOnly);
    EXPECT_EQ(d.ChkBoxReadOnly.State, cbGrayed);
    d.CheckBoxClick(d.ChkBoxDrawLeft);  // determined: two states only
    d.CheckBoxClick(d.ChkBoxDrawLeft);
    EXPECT_EQ(d.ChkBoxDrawLeft.State, cbUnchecked);
    // Setting grey from code has no effect either on a box that is determined: it stays unchecked.
    d.SetCheckBox(d.ChkBoxDrawLeft, cbGrayed);
    EXPECT_EQ(d.ChkBoxDrawLeft.State, cbUnchecked);
}

// ---------------------------------------------------------------- OK

TEST_F(CellPropTest, OkWritesTheDeterminedAttributesInTheDialogsOrder) {
    // The order of writing is observed from outside: the callbacks below add to calls, and those
    // for texts and merging also check which attributes have reached the cells by then and which
    // have not.
    Select({1, 1, 2, 2});
    Grid().GetCellInfo(1, 1).ForeText = "1234.5";
    Grid().GetCellInfo(2, 2).Color = clRed;  // background undetermined: left alone
    std::vector<std::string> calls;
    Grid().BeforeSetCellProp = [&](TObject* Sender, TCellRange R, bool&) {
        EXPECT_EQ(Sender, &Grid());
        EXPECT_EQ(R, (TCellRange{1, 1, 2, 2}));
        // Updating is still on while the event asks for permission; it is off by the time the
        // texts are written, and on again after OK.
        EXPECT_TRUE(Grid().AutoUpdate());
        calls.push_back("BeforeSetCellProp");
    };
    // Step 5 (type, then the texts again): the number rules of steps 3 and 4 are in,
    // the alignment of step 6 is not yet.
    Grid().OnSetForeText = [&](TObject*, int32_t c, int32_t r, TText& v) {
        const TCellInfo& i = Grid().GetCellInfo(c, r);
        EXPECT_FALSE(Grid().AutoUpdate());
        EXPECT_EQ(i.DataStyle, dsNumber);
        EXPECT_EQ(i.DecLength, 3);
        EXPECT_TRUE(i.ThousandSep);
        EXPECT_EQ(i.AlignMode, taTopLeft);
        calls.push_back("SetForeText " + std::to_string(c) + "," + std::to_string(r) + " " + v.str());
    };
    TFormCellProp d(Grid());
    // The dialog merges through this function, so replacing it records the request and leaves the
    // cells unmerged.
    d.MergeCells = [&](TCellRange R, bool Ask) {
        // Step 8: alignment and word break are in, the font name of step 9 is not.
        EXPECT_EQ(Grid().GetCellInfo(2, 2).AlignMode, taBottomRight);
        EXPECT_FALSE(Grid().GetCellInfo(2, 2).AutoWordBreak);
        EXPECT_EQ(Grid().GetCellInfo(2, 2).FontName, "宋体");
        calls.push_back("MergeCells " + std::to_string(R.Right) + (Ask ? " ask" : ""));
    };
    d.SplitCells = [&](TCellRange) { calls.push_back("SplitCells"); };
    d.Show();
    d.LbxCellTypeClick(1);
    d.EditChange(edDecLength, "3");
    d.SetCheckBox(d.ChkBoxThousandSep, cbChecked);
    d.CbxHAlignChange(2);
    d.CbxVAlignChange(2);
    d.SetCheckBox(d.ChkBoxAutoWordBreak, cbUnchecked);
    d.SetCheckBox(d.ChkBoxMerge, cbChecked);
    d.LbxFontNameClick(2);  // Tahoma
    // Item 3 is bold with italic, as the cells' FontStyle below confirms.
    d.LbxFontStyleClick(3);
    d.EditChange(edFontSize, "12");
    d.FontColorChosen(clNavy);
    d.SetCheckBox(d.ChkBoxDrawBottom, cbChecked);
    d.EditChange(edFrameSize, "3");
    // OK reads this box's item index directly, so the test can set it without a click method.
    d.CbxPenStyle.ItemIndex = psDash;
    d.SetCheckBox(d.ChkBoxReadOnly, cbChecked);
    ASSERT_TRUE(d.BtnOkClick());
    EXPECT_EQ(d.ModalResult, mrOk);
    EXPECT_TRUE(Grid().AutoUpdate());
    // Cells are visited down each column, then on to the next, and empty ones are written too. The
    // first text gains its thousands separator, while three allowed decimals do not pad 1234.5 to
    // 1,234.500. SplitCells is absent because the merge box is checked.
    EXPECT_EQ(calls, (Names{"BeforeSetCellProp", "SetForeText 1,1 1,234.5", "SetForeText 1,2 ",
                            "SetForeText 2,1 ", "SetForeText 2,2 ", "MergeCells 2 ask"}));
    for (int32_t c = 1; c <= 2; ++c)
        for (int32_t r = 1; r <= 2; ++r) {
            SCOPED_TRACE(::testing::Message() << c << "," << r);
            const TCellInfo& i = Grid().GetCellInfo(c, r);
            EXPECT_EQ(i.DataStyle, dsNumber);
            EXPECT_EQ(i.AlignMode, taBottomRight);
            EXPECT_EQ(i.FontName, "Tahoma");
            EXPECT_EQ(i.FontStyle, FontStyleBit(fsBold) | FontStyleBit(fsItalic));
            EXPECT_EQ(i.FontSize, 12);
            EXPECT_EQ(i.FontColor, clNavy);
            EXPECT_TRUE(i.DrawBottom);
            EXPECT_EQ(i.LineWidth, 3);
            EXPECT_EQ(i.PenStyle, psDash);
            EXPECT_TRUE(i.ReadOnly);
            EXPECT_EQ(i.Color, c == 2 && r == 2 ? clRed : clWhite);
        }
    // Outside the selection nothing changed.
    EXPECT_EQ(Grid().GetCellInfo(3, 1).DataStyle, dsText);
    EXPECT_EQ(Grid().GetCellInfo(1, 3).FontSize, 9);
}

TEST_F(CellPropTest, UnderlineIsAddedToAndRemovedFromEachCellsOwnStyle) {
    Select({1, 1, 1, 3});
    Grid().GetCellInfo(1, 1).FontStyle = FontStyleBit(fsBold);
    Grid().GetCellInfo(1, 2).FontStyle = FontStyleBit(fsItalic) | FontStyleBit(fsUnderline);
    TFormCellProp d(Grid());
    d.Show();
    d.SplitCells = [](TCellRange) {};
    // Three different styles leave the list without an item, so OK must not write a style from it;
    // the underline box then changes just its own bit. Cell (1, 1) goes from bold to bold with
    // underline and back to bold.
    ASSERT_EQ(d.LbxFontStyle.ItemIndex, -1);
    d.SetCheckBox(d.ChkBoxUnderLine, cbChecked);
    ASSERT_TRUE(d.BtnOkClick());
    const TFontStyles u = FontStyleBit(fsUnderline);
    EXPECT_EQ(Grid().GetCellInfo(1, 1).FontStyle, FontStyleBit(fsBold) | u);
    EXPECT_EQ(Grid().GetCellInfo(1, 2).FontStyle, FontStyleBit(fsItalic) | u);
    EXPECT_EQ(Grid().GetCellInfo(1, 3).FontStyle, u);
    // The dialog is not shown again: the second OK works with the same controls on the cells as
    // the first one left them.
    d.SetCheckBox(d.ChkBoxUnderLine, cbUnchecked);
    ASSERT_TRUE(d.BtnOkClick());
    EXPECT_EQ(Grid().GetCellInfo(1, 1).FontStyle, FontStyleBit(fsBold));
    EXPECT_EQ(Grid().GetCellInfo(1, 2).FontStyle, FontStyleBit(fsItalic));
    // This cell had no style at the start, so nothing remains once underline is removed.
    EXPECT_EQ(Grid().GetCellInfo(1, 3).FontStyle, 0);
}

TEST_F(CellPropTest, ATypeThatRefusesATextShowsOneErrorPerCellAndEmptiesIt) {
    Select({1, 1, 1, 3});
    // The text is put straight into the cell, so no type check sees it until OK changes the type.
    Grid().GetCellInfo(1, 1).ForeText = "abc";
    Grid().GetCellInfo(1, 2).ForeText = "1234.567";
    Grid().GetCellInfo(1, 3).ForeText = "x";
    TFormCellProp d(Grid());
    d.Show();
    d.SplitCells = [](TCellRange) {};
    d.LbxCellTypeClick(1);
    ASSERT_TRUE(d.BtnOkClick());
    // "abc" and "x" are refused and "1234.567" is accepted, hence two messages, in row order. A
    // refused cell does not stop OK: the cells after it are still converted. The assertion ends
    // the test before the indexing below could run past the end.
    ASSERT_EQ(platform_->Messages.size(), 2u);
    EXPECT_EQ(platform_->Messages[0].Text, "单元格[1,1]内容不合法,请写入正确的数值。");
    EXPECT_EQ(platform_->Messages[1].Text, "单元格[1,3]内容不合法,请写入正确的数值。");
    EXPECT_EQ(Grid().ForeText(1, 1), "");
    EXPECT_EQ(Grid().ForeText(1, 2), "1234.57");  // the cell's two decimals
    EXPECT_EQ(Grid().ForeText(1, 3), "");
}

// Every cell's attributes as text, to compare whole grids before and after.
std::string Snapshot(const TTavoGrid& G) {
    std::string s;
    // Starts at column and row 0, so a stray write outside the selectable cells would show as
    // well.
    for (int32_t c = 0; c < G.ColCount(); ++c)
        for (int32_t r = 0; r < G.RowCount(); ++r) {
            TCellImage image;
            EncodeCellImage(G.GetCellInfo(c, r), image);
            // The image is binary; appending by iterators keeps zero bytes that a C string would
            // be cut at.
            s.append(image.begin(), image.end());
            // The name and the text are added as they are, so a change in either shows whatever
            // the image holds of them.
            s += G.GetCellInfo(c, r).FontName.str() + "|" + G.GetCellInfo(c, r).ForeText.str() + "|";
        }
    return s;
}

// Changes every control of a shown dialog, so that OK would write everything.
void ChangeEverything(TFormCellProp& D) {
    // The numbers stay within the edits' limits (20 of 255, 16 of 409, 4 of 5), so OK's integer
    // check passes unless the caller spoils an edit afterwards.
    D.LbxCellTypeClick(1);
    D.EditChange(edMaxLength, "20");
    D.SetCheckBox(D.ChkBoxZeroNull, cbChecked);
    D.CbxHAlignChange(1);
    D.LbxFontNameClick(2);
    D.EditChange(edFontSize, "16");
    D.FontColorChosen(clRed);
    D.BackColorChosen(clLime);
    D.EditChange(edFrameSize, "4");
    D.SetCheckBox(D.ChkBoxReadOnly, cbChecked);
}

TEST_F(CellPropTest, BeforeSetCellPropCanRefuseAndNothingChanges) {
    Select({1, 1, 3, 3});
    Grid().GetCellInfo(1, 1).ForeText = "12";
    const std::string before = Snapshot(Grid());
    // Counts the calls of OnSetForeText: 0 at the end means OK did not get as far as writing a
    // text.
    int autoUpdateChanges = 0;
    // The handler answers through the reference; false refuses the whole change, not single
    // attributes.
    Grid().BeforeSetCellProp = [&](TObject*, TCellRange, bool& Can) { Can = false; };
    Grid().OnSetForeText = [&](TObject*, int32_t, int32_t, TText&) { ++autoUpdateChanges; };
    TFormCellProp d(Grid());
    d.Show();
    ChangeEverything(d);
    EXPECT_TRUE(d.BtnOkClick());
    EXPECT_EQ(d.ModalResult, mrOk);  // the dialog still closes with OK
    EXPECT_EQ(Snapshot(Grid()), before);
    EXPECT_EQ(autoUpdateChanges, 0);
    EXPECT_TRUE(Grid().AutoUpdate());
}

TEST_F(CellPropTest, AnEditThatIsNoIntegerIsNamedAndOkChangesNothing) {
    // These texts consist of characters the typing filter lets through, so they do reach OK, where
    // the integer check must catch them. Message quotes the caption of the edit at fault.
    struct {
        TCellPropEdit Edit;
        const char* Text;
        const char* Message;
    } const cases[] = {
        {edMaxLength, "-", "“最大长度(包含小数点在内)”内容不合法,请输入正确的整数。"},
        {edIntLength, "#3", "“整数部分长度”内容不合法,请输入正确的整数。"},
        {edDecLength, "$1", "“小数部分长度”内容不合法,请输入正确的整数。"},
        {edFontSize, "1-2", "“字号”内容不合法,请输入正确的整数。"},
        {edFrameSize, "--", "“边框线宽”内容不合法,请输入正确的整数。"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Text);
        // A new platform starts with no messages, which the count of one below relies on.
        SetUp();
        Select({1, 1, 2, 2});
        const std::string before = Snapshot(Grid());
        bool asked = false;
        Grid().BeforeSetCellProp = [&](TObject*, TCellRange, bool&) { asked = true; };
        TFormCellProp d(Grid());
        d.Show();
        ChangeEverything(d);
        // Comes after ChangeEverything, which fills some of the same edits and would replace the
        // bad text with a valid number.
        d.EditChange(k.Edit, k.Text);
        EXPECT_FALSE(d.BtnOkClick());
        EXPECT_EQ(d.ModalResult, mrNone);  // the dialog stays open
        ASSERT_EQ(platform_->Messages.size(), 1u);
        EXPECT_EQ(platform_->Messages[0].Text, k.Message);
        EXPECT_EQ(platform_->Messages[0].Caption, "提示");
        // The integer check precedes the event, so a handler is not asked about a change that
        // cannot be made.
        EXPECT_FALSE(asked);
        EXPECT_EQ(Snapshot(Grid()), before);
        EXPECT_TRUE(Grid().AutoUpdate());
    }
}

TEST_F(CellPropTest, AFailureHalfWayThroughOkStillRepaintsTheGrid) {
    Select({1, 1, 2, 2});
    TFormCellProp d(Grid());
    d.SplitCells = [](TCellRange) { throw EInvalidGridOperation("split refused"); };  // fails half-way
    d.Show();
    // The four unmerged cells leave the box grey, and grey neither merges nor splits. Unchecking
    // it makes OK call SplitCells, which throws.
    d.SetCheckBox(d.ChkBoxMerge, cbUnchecked);
    d.EditChange(edFrameSize, "4");
    d.EditChange(edMaxLength, "30");
    auto& peer = *headless::PeerOf(Grid());
    // The window is created first and its records are cleared, so the invalidations checked below
    // come from OK alone.
    Grid().HandleNeeded();
    peer.ClearRecords();
    EXPECT_THROW(d.BtnOkClick(), EInvalidGridOperation);
    // The exception leaves BtnOkClick, yet updating is on again; otherwise the grid would no
    // longer repaint after a failed OK.
    EXPECT_TRUE(Grid().AutoUpdate());
    ASSERT_FALSE(peer.Invalidated.empty());
    EXPECT_FALSE(peer.Invalidated.back().has_value());  // the whole grid, once AutoUpdate is back
    EXPECT_EQ(Grid().GetCellInfo(2, 2).MaxLength, 30);  // written before the merge step
    EXPECT_EQ(Grid().GetCellInfo(2, 2).LineWidth, 1);   // after it: not reached
}

// ---------------------------------------------------------------- the grid's entry point

TEST_F(CellPropTest, ShowCellFormatDialogRunsTheScriptedFormAndRemembersThePage) {
    Select({1, 1, 2, 2});
    std::vector<TCellRange> after;
    Grid().AfterSetCellProp = [&](TObject* Sender, TCellRange R) {
        EXPECT_EQ(Sender, &Grid());
        after.push_back(R);
    };
    // Cancel writes nothing and fires nothing; the page it closed on is remembered.
    const std::string before = Snapshot(Grid());
    // Declared outside the scripts because each page is checked after its dialog has closed.
    int shownPage = -1;
    // Each opening takes one script from the queue, which plays the user while the form is shown,
    // so scripts are pushed before the call that needs them.
    platform_->ModalScripts.push_back([&](TModalForm& F) {
        // The cast to a reference throws if another kind of form was opened, so a wrong form
        // cannot pass unnoticed.
        auto& d = dynamic_cast<TFormCellProp&>(F);
        shownPage = d.ActivePage;
        ChangeEverything(d);
        d.ActivePage = cpgOthers;
        d.BtnCancelClick();
    });
    // -1 asks for the remembered page; on a fresh grid that is the cell type page.
    Grid().ShowCellFormatDialog(-1);
    EXPECT_EQ(shownPage, cpgCellType);
    EXPECT_EQ(Snapshot(Grid()), before);
    EXPECT_TRUE(after.empty());
    EXPECT_EQ(Grid().CellFormatPage(), cpgOthers);
    EXPECT_EQ(platform_->ModalForms, Names{"TFormCellProp"});

    // The second opening shows that page; OK writes and fires AfterSetCellProp.
    platform_->ModalScripts.push_back([&](TModalForm& F) {
        auto& d = dynamic_cast<TFormCellProp&>(F);
        shownPage = d.ActivePage;
        d.SplitCells = [](TCellRange) {};
        d.BackColorChosen(clAqua);
        d.ActivePage = cpgFont;
        d.BtnOkClick();
    });
    Grid().ShowCellFormatDialog(-1);
    EXPECT_EQ(shownPage, cpgOthers);
    EXPECT_EQ(Grid().GetCellInfo(2, 2).Color, clAqua);
    // One entry only: the cancelled run before added none.
    EXPECT_EQ(after, (std::vector<TCellRange>{{1, 1, 2, 2}}));
    EXPECT_EQ(Grid().CellFormatPage(), cpgFont);

    // No script: closed with Cancel at once. A page past the last shows the last.
    platform_->ModalScripts.push_back([&](TModalForm& F) { shownPage = dynamic_cast<TFormCellProp&>(F).ActivePage; });
    // This script presses neither button, so the form closes as cancelled.
    Grid().ShowCellFormatDialog(7);
    EXPECT_EQ(shownPage, cpgOthers);
    Grid().ShowCellFormatDialog(1);
    EXPECT_EQ(Grid().CellFormatPage(), 1);
    // The last two openings ended without OK, so the count is still that of the second one.
    EXPECT_EQ(after.size(), 1u);
}

TEST_F(CellPropTest, ALargeSelectionIsScannedWholeInOnePass) {
    // Column 0 and row 0 lie outside the selection, so 27 x 1001 leaves columns 1 to 26 and rows 1
    // to 1000, which is 26,000 cells.
    Grid().SetColCount(27);
    Grid().SetRowCount(1001);
    Select({1, 1, 26, 1000});
    Grid().GetCellInfo(26, 1000).Color = clRed;  // the very last cell
    // A single cell in the middle differs while the cells after it agree with the current cell
    // again; the difference must not be lost by the end of the scan.
    Grid().GetCellInfo(13, 500).FontName = "Tahoma";
    TFormCellProp d(Grid());
    d.Show();
    // The merge box is listed because unmerged cells each hold their own area. The remaining
    // controls must stay determined over the whole range.
    EXPECT_EQ(Undetermined(d), (Names{"ChkBoxMerge", "LbxFontName", "PanelBackColor"}));
}

}  // namespace
}  // namespace tavo
