// The in-place editor on the headless platform: the number rule, loading by data
// style, the editor's key table, Esc, the merged-area rectangle, storing (also into a
// grid that shrank), read-only cells, refused texts keeping the editor open, focus
// hand-over, moving with the view, and random key, paste and mask sequences.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "grid/geometry/LayoutTestSupport.h"
#include "grid/interaction/InplaceEditor.h"
#include "platform/runtime/RunTime.h"

using namespace tavo;
using namespace tavo::vk;
using geomtest::GeometryFixture;

namespace {

// ---------------------------------------------------------------- the number rule

struct NumberCase {
    const char* name;
    const char* text;
    int32_t intLength, decLength;
    bool allowNegative;
    bool accepted;
    // The text and the caret are checked together because accepting may change both: "." becomes
    // "0." and the caret goes from 1 to 2.
    const char* after;  // S afterwards
    int32_t caret;      // CaretPos afterwards (passed in as the text's length)
};

class NumberRule : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberRule, AcceptsOrRefuses) {
    const NumberCase& c = GetParam();
    std::string s = c.text;
    int32_t caret = static_cast<int32_t>(s.size());
    // The first rule is the limit on the whole text. At 255 it is far above these examples, so the
    // digit, sign and point rules decide each case.
    const TNumberEntryRules rules{255, c.intLength, c.decLength, c.allowNegative};
    // The text and the caret are passed as variables because the call may rewrite them. The
    // refused examples expect both back unchanged.
    EXPECT_EQ(AcceptNumberText(s, caret, rules), c.accepted);
    EXPECT_EQ(s, c.after);
    EXPECT_EQ(caret, c.caret);
}

// The two kinds of number count differently. With two decimals, three whole digits are the limit
// and "1234" is refused. With decLength 0 the limit is intLength + 1 characters whether or not
// there is a sign, so "-123" and "1234" both pass and "12345" fails. Unfinished entries such as
// "-" and "0." must pass, or the user could not type on to a full number.
INSTANTIATE_TEST_SUITE_P(
    Examples, NumberRule,
    ::testing::Values(NumberCase{"Decimal", "123.45", 3, 2, true, true, "123.45", 6},
                      NumberCase{"NegativeDecimal", "-12.5", 3, 2, true, true, "-12.5", 5},
                      NumberCase{"TooManyDigits", "1234", 3, 2, true, false, "1234", 4},
                      NumberCase{"TooManyDecimals", "1.234", 3, 2, true, false, "1.234", 5},
                      NumberCase{"LeadingZeros", "00", 3, 2, true, false, "00", 2},
                      NumberCase{"TwoPoints", "1.2.3", 3, 2, true, false, "1.2.3", 5},
                      NumberCase{"MinusAfterDigit", "1-", 3, 2, true, false, "1-", 2},
                      NumberCase{"TwoMinus", "--1", 3, 2, true, false, "--1", 3},
                      NumberCase{"PointGetsAZero", ".", 3, 2, true, true, "0.", 2},
                      NumberCase{"MinusPointGetsAZero", "-.", 3, 2, true, true, "-0.", 3},
                      NumberCase{"ZeroThenPoint", "0.", 3, 2, true, true, "0.", 2},
                      NumberCase{"LoneMinus", "-", 3, 2, true, true, "-", 1},
                      NumberCase{"Letter", "1a", 3, 2, true, false, "1a", 2},
                      NumberCase{"Empty", "", 3, 2, true, true, "", 0},
                      NumberCase{"WholePointRefused", "1.", 3, 0, false, false, "1.", 2},
                      NumberCase{"WholeMinusRefused", "-1", 3, 0, false, false, "-1", 2},
                      NumberCase{"WholeNegativeFirstOnly", "-123", 3, 0, true, true, "-123", 4},
                      NumberCase{"WholeMinusInside", "1-2", 3, 0, true, false, "1-2", 3},
                      NumberCase{"WholeLimitIsIntLengthPlusOne", "1234", 3, 0, true, true, "1234", 4},
                      NumberCase{"WholeBeyondLimit", "12345", 3, 0, true, false, "12345", 5},
                      NumberCase{"WholeLeadingZeros", "007", 3, 0, true, false, "007", 3}),
    [](const auto& Info) { return Info.param.name; });

TEST(NumberRuleLimits, MaxLengthCountsEveryCharacter) {
    std::string s = "12.5";
    int32_t caret = 4;
    // "12.5" has three digits but four characters. The point counts, so a limit of 3 refuses it
    // and 4 is just enough.
    EXPECT_FALSE(AcceptNumberText(s, caret, {3, 3, 2, true}));
    EXPECT_TRUE(AcceptNumberText(s, caret, {4, 3, 2, true}));
}

// ---------------------------------------------------------------- the editor in a grid

class InplaceEditorTest : public GeometryFixture {
protected:
    // Gives the tests an 8 x 8 grid that is shown, editable and focused. The handler records each
    // stored text as "(col, row) text", so a test can check what was written, in which order, and
    // that nothing was written at all.
    TTavoGrid& Edited() {
        TTavoGrid& g = Grid();
        g.SetColCount(8);
        g.SetRowCount(8);
        Show(1000, 1000);
        g.SetOptions(g.Options() | OptionBit(goEditing));
        g.SetFocus();
        g.OnSetEditText = [this](TObject*, int32_t c, int32_t r, const std::string& v) {
            stored.push_back(geomtest::Str({c, r}) + " " + v);
        };
        return g;
    }
    // The pointer is null until the grid has created its editor, so call this only after an editor
    // has been opened, or test InplaceEditor() first.
    TInplaceEdit& Ed() { return *Grid().InplaceEditor(); }
    void Press(uint16_t Key, TShiftState Shift = 0) { Ed().KeyDown(Key, Shift); }
    void Type(std::u32string_view S) {
        for (char32_t c : S) Ed().WMChar(c);
    }
    // Typing into the grid: the characters are posted to the editor.
    void TypeIntoGrid(std::u32string_view S) {
        for (char32_t c : S) Grid().WMChar(c);
        // Posted characters reach the box only when the messages are processed. Without this call,
        // a check right after typing would still see the old text.
        platform->ProcessMessages();
    }
    // Writes straight into the cell's record. Leaving out Fore empties the cell, because the text
    // is assigned in any case.
    void Style(int32_t Col, int32_t Row, TDataStyle S, std::string_view Fore = {}) {
        TCellInfo& c = Grid().GetCellInfo(Col, Row);
        c.DataStyle = S;
        c.ForeText = Fore;
    }
    // An open editor means three things at once: the grid is in edit mode, a cell is bound and the
    // box shows. The grid is asked first, so the editor pointer is not followed when no session is
    // open.
    bool Editing() { return Grid().EditorActive() && Grid().EditCol() != -1 && Ed().Showing(); }
    std::vector<std::string> Messages() {
        std::vector<std::string> out;
        for (const auto& m : platform->Messages) out.push_back(m.Text);
        return out;
    }

    std::vector<std::string> stored;
};

TEST_F(InplaceEditorTest, F2OnADateCellLoadsTheMaskAndTheEditText) {
    TTavoGrid& g = Edited();
    Style(1, 1, dsDate, "2024-01-05");
    uint16_t f2 = VK_F2;
    g.KeyDown(f2, 0);
    ASSERT_TRUE(Editing());
    // The mask brings its own slashes, so the stored 2024-01-05 is edited as 2024/01/05. That text
    // has ten characters, which is why the caret is expected at 10.
    EXPECT_EQ(Ed().EditMask(), "9999/99/99;1; ");
    EXPECT_EQ(Ed().EditText(), "2024/01/05");
    EXPECT_EQ(Ed().TextAtLoad(), "2024/01/05");
    EXPECT_EQ(Ed().SelStart(), 10);  // after the last character, nothing selected
    EXPECT_TRUE(Ed().Focused());
    EXPECT_TRUE(g.HasGridFocus());
    // Esc puts back the text shown at opening, closes and stores that text.
    Press(VK_END, ssShift | ssCtrl);
    Type(U"\b");
    Press(VK_ESCAPE);
    EXPECT_FALSE(g.EditorActive());
    EXPECT_EQ(g.EditCol(), -1);
    EXPECT_FALSE(Ed().Showing());
    EXPECT_TRUE(g.Focused());
    EXPECT_EQ(stored, (std::vector<std::string>{"(1, 1) 2024/01/05"}));
    // The handler above received the editor's form with slashes, while the cell holds the form
    // with dashes. The two must not be compared with each other.
    EXPECT_EQ(g.GetCellInfo(1, 1).ForeText, "2024-01-05");
    EXPECT_TRUE(platform->Messages.empty());
}

TEST_F(InplaceEditorTest, MasksByDataStyleAndFromOnGetEditMask) {
    TTavoGrid& g = Edited();
    Style(1, 1, dsTime);
    Style(2, 1, dsNumber, "1,234.5");
    g.GetCellInfo(2, 1).ThousandSep = true;
    Style(3, 1, dsFormula, "=1+2");
    g.OnGetEditMask = [](TObject*, int32_t c, int32_t, std::string& v) {
        // Only column 4 is given a mask here. For the other columns the handler leaves v alone,
        // and the mask that follows from the data style stays in force.
        if (c == 4) v = ">LL-00;1;_";
    };
    struct Case {
        int32_t col;
        const char* mask;
        const char* editText;
    } cases[] = {{1, "00:00:00;1; ", "  :  :  "}, {2, "", "1234.5"}, {3, "", "=1+2"}, {4, ">LL-00;1;_", "__-__"}, {5, "", ""}};
    // Loading turns the stored text into an editable one: "1,234.5" loses its thousand separator,
    // and an empty time shows the mask's colons with blanks between them. The last part of a mask
    // is its blank character, so the mask ending in "_" shows "__-__".
    for (const Case& c : cases) {
        g.MoveCurrentCell(c.col, 1, true);
        g.ShowInplaceEditor();
        ASSERT_TRUE(Editing()) << c.col;
        EXPECT_EQ(Ed().EditMask(), c.mask) << c.col;
        EXPECT_EQ(Ed().EditText(), c.editText) << c.col;
        g.HideInplaceEditor();
    }
    // Back text cells edit their back text without a mask.
    g.GetCellInfo(1, 2).ShowForeText = false;
    // A date style would normally bring the date mask. With ShowForeText off the style must not
    // count, or "raw" could not be loaded as it stands.
    g.GetCellInfo(1, 2).DataStyle = dsDate;
    g.GetCellInfo(1, 2).BackText = "raw";
    g.MoveCurrentCell(1, 2, true);
    g.ShowInplaceEditor();
    EXPECT_EQ(Ed().EditMask(), "");
    EXPECT_EQ(Ed().Text(), "raw");
}

TEST_F(InplaceEditorTest, TypingFiveOnANumberCellAppendsIt) {
    TTavoGrid& g = Edited();
    Style(2, 2, dsNumber, "12");
    g.MoveCurrentCell(2, 2, true);
    // The loaded text is not selected and the caret stands after it, so the first typed character
    // extends "12" to "125" instead of replacing it.
    TypeIntoGrid(U"5");
    ASSERT_TRUE(Editing());
    EXPECT_EQ(Ed().Text(), "125");
    EXPECT_EQ(Ed().SelStart(), 3);
    TypeIntoGrid(U"9");  // the rule refuses a fourth digit, silently
    EXPECT_EQ(Ed().Text(), "125");
    EXPECT_EQ(platform->Beeps, 0);
    Ed().WMChar(U'\r');
    EXPECT_FALSE(g.EditorActive());
    EXPECT_EQ(g.GetCellInfo(2, 2).ForeText, "125");
}

TEST_F(InplaceEditorTest, NumberFilterByTheCellsRules) {
    TTavoGrid& g = Edited();
    Style(2, 2, dsNumber);
    TCellInfo& c = g.GetCellInfo(2, 2);
    c.DecLength = 0;
    c.AllowNegative = false;
    g.MoveCurrentCell(2, 2, true);
    g.ShowInplaceEditor();
    // With no decimals and no negative numbers allowed, the point, the minus and the letter are
    // dropped one by one, and only the 7 reaches the box.
    Type(U".-7x.");
    EXPECT_EQ(Ed().Text(), "7");
    Type(U"\b");  // Backspace reaches the box unchanged
    EXPECT_EQ(Ed().Text(), "");
    g.HideInplaceEditor();
    c.AllowNegative = true;
    c.DecLength = 2;
    g.ShowInplaceEditor();
    // The steps are "-", then "-0." as the point gets its zero, then "-0.5". The second minus is
    // refused. The caret ends at 4 because it also counts the zero that was put in.
    Type(U"-.5-");
    EXPECT_EQ(Ed().Text(), "-0.5");
    EXPECT_EQ(Ed().SelStart(), 4);
    // A selection is not replaced: the character goes in at its start, and the
    // number rule judges the text that would give.
    Ed().SelectAll();
    Type(U"8");
    EXPECT_EQ(Ed().Text(), "-0.5") << "8-0.5 is not a number";
    // The selection covers ".5", and the 1 goes in before it without removing it: "-0" + "1" +
    // ".5" gives "-01.5", which the number rule lets through.
    Ed().SetSelStart(2);
    Ed().SetSelLength(2);
    Type(U"1");
    EXPECT_EQ(Ed().Text(), "-01.5");
}

TEST_F(InplaceEditorTest, PasteIntoNumberCells) {
    TTavoGrid& g = Edited();
    Style(2, 2, dsNumber);
    g.MoveCurrentCell(2, 2, true);
    g.ShowInplaceEditor();
    platform->SetClipboardText("12.5");
    Ed().WMChar(22);
    EXPECT_EQ(Ed().Text(), "12.5");
    EXPECT_EQ(Ed().SelStart(), 4);
    // Each of these is refused as a whole, leaving the earlier text: letters, a zero byte in the
    // middle, bytes that are not UTF-8, and a number far too long. The length 3 keeps the string
    // from ending at the zero byte, and the split literal keeps "\0" and "2" from being read as
    // one octal escape.
    for (std::string bad : {std::string("abc"), std::string("1\0" "2", 3), std::string("\xFF\xFE"), std::string(100000, '9')}) {
        platform->SetClipboardText(bad);
        Ed().WMChar(22);
        EXPECT_EQ(Ed().Text(), "12.5");
    }
    platform->SetClipboardText("");
    // A paste does take the place of the selection, unlike a typed character, which is put in at
    // its start.
    Ed().SelectAll();
    Ed().WMPaste();  // an empty paste over everything leaves an empty number
    EXPECT_EQ(Ed().Text(), "");
}

struct EditorKeyCase {
    const char* name;
    const char* text;
    int32_t selStart, selEnd;
    uint16_t key;
    TShiftState shift;
    TCellCoord current;  // focus afterwards; (3, 3) means it stayed
    int32_t caret;       // the box's caret afterwards when it stayed open
};

class EditorKeys : public InplaceEditorTest, public ::testing::WithParamInterface<EditorKeyCase> {};

// Puts the text into cell (3, 3), sets the selection in the open editor and presses one key. The
// key either works inside the box or is handed to the grid, which then moves the focus.
TEST_P(EditorKeys, GoToTheGridAtTheEdges) {
    const EditorKeyCase& c = GetParam();
    TTavoGrid& g = Edited();
    // Tab moves between cells only with goTabs, so the Tab row of the table depends on this
    // option.
    g.SetOptions(g.Options() | OptionBit(goTabs));
    g.GetCellInfo(3, 3).ForeText = c.text;
    g.MoveCurrentCell(3, 3, true);
    g.ShowInplaceEditor();
    Ed().EMSetSel(c.selStart, c.selEnd);
    Press(c.key, c.shift);
    EXPECT_EQ(geomtest::Str(g.CurrentCell()), geomtest::Str(c.current));
    // The caret means something only while the editor is still open on its cell. For rows where
    // the focus moves away, the table's caret value is not looked at.
    if (c.current == TCellCoord{3, 3} && g.EditCol() != -1) {
        EXPECT_EQ(Ed().CaretPos(), c.caret);
    }
}

// Left, Right, Home and End leave the cell only from the matching edge, or for Right also when all
// the text is selected. Up, Down and Tab leave from inside the text. Ctrl+Right at the end and
// Alt+Tab stay in the cell.
INSTANTIATE_TEST_SUITE_P(
    Table, EditorKeys,
    ::testing::Values(EditorKeyCase{"RightAtTheEnd", "abc", 3, 3, VK_RIGHT, 0, {4, 3}, 0},
                      EditorKeyCase{"RightInside", "abc", 1, 1, VK_RIGHT, 0, {3, 3}, 2},
                      EditorKeyCase{"RightAllSelected", "abc", 0, 3, VK_RIGHT, 0, {4, 3}, 0},
                      EditorKeyCase{"CtrlRightStays", "abc", 3, 3, VK_RIGHT, ssCtrl, {3, 3}, 3},
                      EditorKeyCase{"LeftAtTheStart", "abc", 0, 0, VK_LEFT, 0, {2, 3}, 0},
                      EditorKeyCase{"LeftInside", "abc", 2, 2, VK_LEFT, 0, {3, 3}, 1},
                      EditorKeyCase{"HomeAtTheStart", "abc", 0, 0, VK_HOME, 0, {2, 3}, 0},
                      EditorKeyCase{"HomeInside", "abc", 2, 2, VK_HOME, 0, {3, 3}, 0},
                      EditorKeyCase{"EndAtTheEnd", "abc", 3, 3, VK_END, 0, {4, 3}, 0},
                      EditorKeyCase{"EndInside", "abc", 1, 1, VK_END, 0, {3, 3}, 3},
                      EditorKeyCase{"EmptyTextRight", "", 0, 0, VK_RIGHT, 0, {4, 3}, 0},
                      EditorKeyCase{"Up", "abc", 1, 1, VK_UP, 0, {3, 2}, 0},
                      EditorKeyCase{"Down", "abc", 1, 1, VK_DOWN, 0, {3, 4}, 0},
                      EditorKeyCase{"Tab", "abc", 1, 1, VK_TAB, 0, {4, 3}, 0},
                      EditorKeyCase{"AltTabStays", "abc", 1, 1, VK_TAB, ssAlt, {3, 3}, 1},
                      EditorKeyCase{"F2CaretToEnd", "abc", 0, 1, VK_F2, 0, {3, 3}, 3}),
    [](const auto& Info) { return Info.param.name; });

TEST_F(InplaceEditorTest, RightAtTheEndStoresTheTextAndMoves) {
    TTavoGrid& g = Edited();
    g.MoveCurrentCell(3, 3, true);
    TypeIntoGrid(U"hi");
    // After "hi" the caret is at 2, the end of the text, so Right belongs to the grid. The move
    // stores the text into (3, 3) before the focus reaches (4, 3).
    Press(VK_RIGHT);
    EXPECT_EQ(geomtest::Str(g.CurrentCell()), "(4, 3)");
    EXPECT_EQ(g.GetCellInfo(3, 3).ForeText, "hi");
    EXPECT_FALSE(g.EditorActive());
}

TEST_F(InplaceEditorTest, TheEditorCoversTheWholeMergedAreaTwoPixelsInside) {
    TTavoGrid& g = Edited();
    Merge({2, 2, 4, 3});
    g.MoveCurrentCell(2, 2, true);
    g.ShowInplaceEditor();
    const TRect outline = g.RangeToRect({2, 2, 4, 3}, false);
    const TRect a = g.CellPixelRect(2, 2), b = g.CellPixelRect(4, 3);
    ASSERT_EQ(outline, (TRect{a.Left, a.Top, b.Right, b.Bottom}));
    EXPECT_EQ(Ed().Left(), a.Left + 2);
    EXPECT_EQ(Ed().Top(), a.Top + 2);
    EXPECT_EQ(Ed().Left() + Ed().Width(), b.Right - 2);
    EXPECT_EQ(Ed().Top() + Ed().Height(), b.Bottom - 2);
    // This rectangle is in the box's own coordinates. It leaves two pixels free at the left, top
    // and right, but reaches down to the full height.
    EXPECT_EQ(Ed().FormatRect(), (TRect{2, 2, Ed().Width() - 2, Ed().Height()}));
    // It moves with the view to the current cell's own rectangle, without the inset.
    g.SetTopLeftCell(2, 2);
    const TRect moved = g.CellPixelRect(2, 2);
    EXPECT_EQ(Ed().Left(), moved.Left);
    EXPECT_EQ(Ed().Width(), moved.Right - moved.Left);
    // A width change covers the merged area again, and follows the wider column.
    g.SetColWidth(3, 200);
    // The 4 is the two-pixel inset on both sides, and 120 is what column 3 gains when set to 200.
    // The rectangles were taken before the scrolling, but a difference of two edges does not
    // change with the view.
    EXPECT_EQ(Ed().Width(), b.Right - a.Left - 4 + 120);
}

TEST_F(InplaceEditorTest, ACellThatLeftTheGridIsNotWritten) {
    TTavoGrid& g = Edited();
    g.MoveCurrentCell(5, 6, true);
    TypeIntoGrid(U"lost");
    // The count change ends the editor first: the text goes to its own cell, which
    // then leaves the grid; nothing is written afterwards.
    g.SetRowCount(4);
    EXPECT_EQ(stored, (std::vector<std::string>{"(5, 6) lost"}));
    // No cell is bound any more, so hiding again must not store a second time. The handler's list
    // stays at one entry.
    g.HideInplaceEditor();
    EXPECT_EQ(stored.size(), 1u);
    EXPECT_EQ(g.EditCol(), -1);
    EXPECT_FALSE(g.EditorActive());
}

TEST_F(InplaceEditorTest, ReadOnlyCellsNeverGetAnEditor) {
    TTavoGrid& g = Edited();
    g.GetCellInfo(3, 3).ReadOnly = true;
    g.GetCellInfo(3, 3).ForeText = "keep";
    g.MoveCurrentCell(3, 3, true);
    uint16_t f2 = VK_F2;
    g.KeyDown(f2, 0);
    TypeIntoGrid(U"x");
    char32_t enter = U'\r';
    g.KeyPress(enter);
    EXPECT_EQ(g.EditCol(), -1);
    // F2, a typed character and Enter are all turned away, so the editor may never have been
    // created. The null test has to come first.
    EXPECT_TRUE(g.InplaceEditor() == nullptr || !Ed().Showing());
    EXPECT_EQ(g.GetCellInfo(3, 3).ForeText, "keep");
    EXPECT_TRUE(stored.empty());
}

TEST_F(InplaceEditorTest, AnIncompleteTimeKeepsTheEditorOpenWithTheMessage) {
    TTavoGrid& g = Edited();
    Style(2, 2, dsTime, "08:30:00");
    g.MoveCurrentCell(2, 2, true);
    g.ShowInplaceEditor();
    Ed().SelectAll();
    Type(U"093");
    // The 0 and 9 fill the hours, the caret passes the colon, and the 3 takes the first minute
    // place. The old digits are gone, so the remaining places are blank and the time is
    // incomplete.
    ASSERT_EQ(Ed().EditText(), "09:3 :  ");
    Ed().WMChar(U'\r');
    EXPECT_EQ(Messages(), (std::vector<std::string>{"请输入正确格式的数据。"}));
    EXPECT_EQ(platform->Messages[0].Caption, "提示");
    EXPECT_TRUE(Editing());
    EXPECT_EQ(Ed().SelStart(), 4);
    Press(VK_DOWN);  // a move is refused as well
    EXPECT_EQ(geomtest::Str(g.CurrentCell()), "(2, 2)");
    EXPECT_EQ(Ed().EditText(), "09:3 :  ");
    EXPECT_TRUE(stored.empty());
    // Typing goes on at the first blank place, position 4, where the refusal left the caret. Three
    // zeros complete "09:3 :  " to "09:30:00", which is then stored.
    Type(U"000");
    Ed().WMChar(U'\r');
    EXPECT_FALSE(g.EditorActive());
    EXPECT_EQ(g.GetCellInfo(2, 2).ForeText, "09:30:00");
}

TEST_F(InplaceEditorTest, ADateTheTextRulesRefuseKeepsTheEditorOpenWithTheText) {
    TTavoGrid& g = Edited();
    Style(2, 3, dsDate);
    g.MoveCurrentCell(2, 3, true);
    // All eight digits are there, so the mask is satisfied. It is the date rule that refuses the
    // text, since February 2026 has no 30th day. The message names the cell as column, then row.
    TypeIntoGrid(U"20260230");
    ASSERT_EQ(Ed().Text(), "2026/02/30");
    Ed().WMChar(U'\r');
    EXPECT_EQ(Messages(), (std::vector<std::string>{"单元格[2,3]内容不合法,请写入正确的日期。"}));
    EXPECT_TRUE(Editing());
    EXPECT_EQ(Ed().Text(), "2026/02/30");
    EXPECT_TRUE(stored.empty());
    // An emptied date is a valid entry.
    Ed().SelectAll();
    Press(VK_DELETE);
    Ed().WMChar(U'\r');
    EXPECT_FALSE(g.EditorActive());
    EXPECT_EQ(g.GetCellInfo(2, 3).ForeText, "");
}

TEST_F(InplaceEditorTest, OnHideEditFollowsTheStoreWithTheEditorsText) {
    TTavoGrid& g = Edited();
    std::vector<std::string> events;
    g.onBeforeSetEditText = [&](TObject*, int32_t, int32_t, TText& v) { events.push_back("before " + v.str()); };
    g.OnHideEdit = [&](TObject*, int32_t c, int32_t r, const std::string& v) {
        events.push_back("hide " + geomtest::Str({c, r}) + " " + v);
    };
    g.OnGetEditText = [](TObject*, int32_t, int32_t, std::string& v) { v = "from handler"; };
    g.MoveCurrentCell(2, 2, true);
    g.ShowInplaceEditor();
    EXPECT_EQ(Ed().Text(), "from handler");
    Type(U"!");
    g.HideInplaceEditor();
    // The handler's text is loaded in place of the cell's, so the "!" is added to that. OnHideEdit
    // comes after the store step and still gets the editor's text and cell, although the session
    // is ending.
    EXPECT_EQ(events, (std::vector<std::string>{"before from handler!", "hide (2, 2) from handler!"}));
}

TEST_F(InplaceEditorTest, FocusGoingToTheEditorKeepsItAndLeavingTheGridHidesIt) {
    TTavoGrid& g = Edited();
    g.MoveCurrentCell(2, 2, true);
    TypeIntoGrid(U"ab");
    ASSERT_TRUE(Ed().Focused());
    EXPECT_TRUE(Editing());
    // The grid takes the focus back from its editor: the editor stays.
    g.SetFocus();
    EXPECT_TRUE(Editing());
    // Another window takes it: the text is stored and the editor hidden.
    TTavoGrid other(nullptr);
    other.HandleNeeded();
    other.SetFocus();
    EXPECT_FALSE(g.EditorActive());
    EXPECT_EQ(g.GetCellInfo(2, 2).ForeText, "ab");
    // With goAlwaysShowEditor the editor comes back when the grid gets the focus.
    g.SetOptions(g.Options() | OptionBit(goAlwaysShowEditor));
    g.SetFocus();
    EXPECT_TRUE(Editing());
    EXPECT_TRUE(Ed().Focused());
}

TEST_F(InplaceEditorTest, ShiftWithAnUnlistedKeyMovesNothing) {
    TTavoGrid& g = Edited();
    g.MoveCurrentCell(2, 2, true);
    g.MoveSelectionEnd({3, 3}, true);
    uint16_t a = 'A';
    // Typing a capital sends a key-down with Shift before the character. If that key-down moved
    // the focus or the selection, the "A" would open the editor on the wrong cell.
    g.KeyDown(a, ssShift);
    EXPECT_EQ(geomtest::Str(g.CurrentCell()), "(2, 2)");
    TypeIntoGrid(U"A");
    EXPECT_EQ(g.EditCol(), 2);
    EXPECT_EQ(g.EditRow(), 2);
    EXPECT_EQ(Ed().Text(), "A");
    // Listed keys with Shift still extend.
    g.HideInplaceEditor();
    uint16_t right = VK_RIGHT;
    g.KeyDown(right, ssShift);
    // The selection still ended at (3, 3) after the editing, so Shift+Right takes the end to (4,
    // 3) while the focus stays at (2, 2).
    EXPECT_EQ(geomtest::Str(g.SelectedRange()), "(2, 2, 4, 3)");
}

TEST_F(InplaceEditorTest, EnterSelectsAllThenPutsTheCaretAtTheEndWithAlwaysShowEditor) {
    TTavoGrid& g = Edited();
    g.GetCellInfo(1, 1).ForeText = "abc";
    g.SetOptions(g.Options() | OptionBit(goAlwaysShowEditor));
    ASSERT_TRUE(Editing());
    // With goAlwaysShowEditor, Enter does not close the editor. It switches between selecting the
    // whole text and putting the caret behind it.
    Ed().WMChar(U'\r');
    EXPECT_EQ(Ed().SelLength(), 3);
    Ed().WMChar(U'\r');
    EXPECT_EQ(Ed().SelLength(), 0);
    EXPECT_EQ(Ed().CaretPos(), 3);
    // Moving the focus stores the old cell and loads the new one.
    Type(U"d");
    uint16_t down = VK_DOWN;
    g.KeyDown(down, 0);
    EXPECT_EQ(g.GetCellInfo(1, 1).ForeText, "abcd");
    // The editor is bound to the new row at once, so the old text must be stored before the box is
    // loaded again, or "abcd" would be lost or land in row 2.
    EXPECT_EQ(g.EditRow(), 2);
    EXPECT_TRUE(Editing());
}

TEST_F(InplaceEditorTest, RandomKeysPastesAndMasksKeepEditorAndCellsConsistent) {
    TTavoGrid& g = Edited();
    g.SetOptions(g.Options() | OptionBit(goTabs));
    // The fixed seed gives the same sequence on every run, so a failing step can be repeated. An
    // added or removed rng() call changes all that follows it.
    std::mt19937 rng(11);
    const std::string maskChars = "09#LlAaCc/:<>!\\;_ x";
    g.OnGetEditMask = [&](TObject*, int32_t, int32_t, std::string& v) {
        v.clear();
        // Up to nine characters are drawn without regard to mask grammar, so empty and senseless
        // masks turn up too, such as one that ends in a lone escape character.
        for (int i = static_cast<int>(rng() % 10); i > 0; --i) v += maskChars[rng() % maskChars.size()];
    };
    const TDataStyle styles[] = {dsText, dsNumber, dsDate, dsTime, dsFormula};
    for (int32_t c = 1; c < 8; ++c)
        for (int32_t r = 1; r < 8; ++r) {
            TCellInfo& info = g.GetCellInfo(c, r);
            info.DataStyle = styles[rng() % 5];
            info.ReadOnly = rng() % 7 == 0;
            info.ShowForeText = rng() % 5 != 0;
        }
    const uint16_t keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_TAB, VK_ESCAPE, VK_F2,
                             VK_DELETE, VK_INSERT, VK_PRIOR, VK_NEXT, 'A'};
    // The control characters at the end are those that Ctrl+V, Ctrl+X, Ctrl+C and Ctrl+A send, so
    // clipboard actions are mixed in with the typing.
    const std::u32string chars = U"0123456789.-/: a中\b\r\x16\x18\x03\x01";
    const std::string pastes[] = {"", "12.5", std::string("a\0b", 3), "\xFF", std::string(3000, '7'), "2024/1/5", "\r\n\t"};
    platform->MessageAnswers.clear();
    for (int step = 0; step < 4000; ++step) {
        const int what = static_cast<int>(rng() % 10);
        if (what < 4) {
            uint16_t k = keys[rng() % std::size(keys)];
            const TShiftState s = static_cast<TShiftState>(rng() % 8);
            // Keys go to the box when it has the focus and otherwise to the grid, as a real
            // keyboard would send them. The pointer is tested first because the editor may not
            // exist yet.
            if (g.InplaceEditor() && g.InplaceEditor()->Focused())
                Ed().KeyDown(k, s);
            else
                g.KeyDown(k, s);
        } else if (what < 8) {
            const char32_t c = chars[rng() % chars.size()];
            if (g.InplaceEditor() && g.InplaceEditor()->Focused())
                Ed().WMChar(c);
            else
                g.WMChar(c);
        } else if (what == 8) {
            platform->SetClipboardText(pastes[rng() % std::size(pastes)]);
            if (g.InplaceEditor()) Ed().WMChar(22);
        } else if (rng() % 20 == 0) {
            // Gives 3 to 8 rows, so the grid shrinks and grows while an editor may be open. At 1
            // step in 200 this happens about 20 times in the whole run.
            g.SetRowCount(static_cast<int32_t>(3 + rng() % 6));
        } else {
            g.SetFocus();
        }
        // Characters sent to the grid are only posted. They have to arrive before the checks
        // below, or the state would be judged halfway through a step.
        platform->ProcessMessages();
        // The editor holds a cell exactly while it shows.
        if (g.EditCol() != -1) {
            ASSERT_TRUE(g.InplaceEditor()->Showing());
            ASSERT_TRUE(g.EditorActive());
        } else if (g.InplaceEditor()) {
            ASSERT_FALSE(g.InplaceEditor()->Showing());
        }
        // A caret beyond the text would show that the box was loaded or shortened without its
        // selection being brought along.
        ASSERT_LE(g.InplaceEditor() ? g.InplaceEditor()->SelStart() : 0, g.InplaceEditor() ? g.InplaceEditor()->GetTextLen() : 0);
    }
    // Whatever was stored in a number cell keeps the number form.
    for (int32_t c = 1; c < g.ColCount(); ++c)
        for (int32_t r = 1; r < g.RowCount(); ++r) {
            const TCellInfo& info = g.GetCellInfo(c, r);
            if (info.DataStyle == dsNumber && !info.ForeText.empty()) {
                double v = 0;
                // A lone "-" is allowed while typing but is not a number, so it would fail here if
                // it had been stored. Thousand separators are taken out first because a stored
                // number may contain them.
                EXPECT_TRUE(TryStrToFloat(StripThousandSeparators(info.ForeText), v)) << info.ForeText.str();
            }
        }
}

}  // namespace
