// The keyboard: the plain and Ctrl key tables, the Tab step, Shift extension
// through the selection step, Enter and typing, the dialog-code answers, and a
// property test of random keys, scrolls, width and count changes.
#include <gtest/gtest.h>

#include <algorithm>

#include <random>
#include <string>
#include <vector>

#include "grid/geometry/LayoutTestSupport.h"

using namespace tavo;
using namespace tavo::vk;
using geomtest::GeometryFixture;
using geomtest::Str;

namespace {

// The counts include title column 0 and title row 0, so 8 x 8 leaves data cells (1, 1) to (7, 7).
// Cells are 80 x 40 with a 1-pixel line, so columns repeat at 81 pixels and rows at 41. In 300 x
// 260, column 3 would end at 323 and row 6 at 286, which leaves two full columns and five full
// rows. The last scroll position follows from that: (8, 15) shows columns 8 to 9 and rows 15 to
// 19.
enum Scenario {
    // 8 x 8, every cell in view, cells (3,2)-(5,3) merged.
    kMerged,
    // 8 x 8, every cell in view, columns 1, 3 and 7 hidden, row 4 hidden.
    kHidden,
    // 10 x 20 in a 300 x 260 client: columns 1 .. 2 and rows 1 .. 5 in full view; MaxTL (8, 15).
    kScroll,
    // kScroll with whole rows selected.
    kRowSelect,
};

// One row of the key table. Coordinates are column first, then row, and a merged area is named by
// its master, the top-left cell, so a focus expected inside (3,2)-(5,3) is written as {3, 2}.
struct KeyCase {
    // Becomes the suffix of the gtest case name, so it must be unique within the table and hold
    // only letters, digits and underscores; a space or a duplicate would stop the suite from
    // registering.
    const char* name;
    Scenario scenario;
    TCellCoord start;  // focus before the key (the view scrolls to it)
    TCellCoord startTopLeft;
    uint16_t key;
    TShiftState shift;
    TCellCoord current;  // after the key
    TCellCoord topLeft;
};

// Builds a fresh grid for each table row from its scenario, then sends a single key, so a row
// never depends on what an earlier one did to the focus or the view.
class KeyTableTest : public GeometryFixture, public ::testing::WithParamInterface<KeyCase> {
protected:
    // Counts come before the merge, the hiding and the options, because those steps name cells
    // that must already exist. The two in-view scenarios get a 1000 x 1000 client so that
    // scrolling cannot blur what a key did to the focus.
    TTavoGrid& Setup(Scenario s) {
        TTavoGrid& g = Grid();
        if (s == kMerged || s == kHidden) {
            g.SetColCount(8);
            g.SetRowCount(8);
            Show(1000, 1000);
        } else {
            g.SetColCount(10);
            g.SetRowCount(20);
            Show(300, 260);
        }
        // The rectangle is left, top, right, bottom with both ends included: three columns by two
        // rows.
        if (s == kMerged) Merge({3, 2, 5, 3});
        if (s == kHidden) {
            // A size of -1 hides a column or row but keeps its index, so the neighbours are not
            // renumbered and the keys have to step over the gap: Right from column 2 gives 4, not
            // 3.
            for (int32_t c : {1, 3, 7}) g.SetColWidth(c, -1);
            g.SetRowHeight(4, -1);
        }
        if (s == kRowSelect) g.SetOptions(g.Options() | OptionBit(goRowSelect));
        return g;
    }
};

TEST_P(KeyTableTest, KeyMovesFocusAndView) {
    const KeyCase& c = GetParam();
    TTavoGrid& g = Setup(c.scenario);
    // The focus goes first because moving it scrolls the view to the cell; the explicit top-left
    // then sets the view the case starts from. In the opposite order the focus move could scroll
    // away from startTopLeft.
    g.SetCurrentCell(c.start.X, c.start.Y, true);
    g.SetTopLeftCell(c.startTopLeft.X, c.startTopLeft.Y);
    // The case is const, while the key handed to KeyDown has to be a variable that a key handler
    // may rewrite.
    uint16_t key = c.key;
    g.KeyDown(key, c.shift);
    EXPECT_EQ(g.CurrentCell(), c.current) << Str(g.CurrentCell());
    EXPECT_EQ(g.TopLeftCell(), c.topLeft) << Str(g.TopLeftCell());
    // With whole rows selected the range spans all data columns, 1 to 9 of 10, wherever the focus
    // column is. A key that moved the focus but let the range shrink to one cell would fail here.
    if (c.scenario == kRowSelect) {
        EXPECT_EQ(g.SelectedRange().Left, 1);
        EXPECT_EQ(g.SelectedRange().Right, 9);
    }
}

// A page is four rows with five in full view, so the old edge row stays visible: from row 1 the
// focus and the view both go to 5. Near the end both clamp separately: 17 + 4 gives 19 and the top
// row stays at 15. Ctrl with an arrow scrolls the view and leaves the focus, even when the focus
// goes out of sight, while Ctrl with a page key moves the focus within the rows shown. In
// row-select mode Right from a view of columns 1 to 2 focuses column 3, which brings the view to
// 2.
INSTANTIATE_TEST_SUITE_P(
    Plain, KeyTableTest,
    ::testing::Values(
        KeyCase{"RightIntoMergedArea", kMerged, {2, 2}, {1, 1}, VK_RIGHT, 0, {3, 2}, {1, 1}},
        KeyCase{"RightPastMergedArea", kMerged, {3, 2}, {1, 1}, VK_RIGHT, 0, {6, 2}, {1, 1}},
        KeyCase{"LeftFromBesideMergedAreaLandsOnMaster", kMerged, {6, 3}, {1, 1}, VK_LEFT, 0, {3, 2}, {1, 1}},
        KeyCase{"LeftOutOfMergedArea", kMerged, {3, 2}, {1, 1}, VK_LEFT, 0, {2, 2}, {1, 1}},
        KeyCase{"DownPastMergedArea", kMerged, {3, 2}, {1, 1}, VK_DOWN, 0, {3, 4}, {1, 1}},
        KeyCase{"UpIntoMergedArea", kMerged, {4, 4}, {1, 1}, VK_UP, 0, {3, 2}, {1, 1}},
        KeyCase{"LeftAtFirstColumn", kMerged, {1, 1}, {1, 1}, VK_LEFT, 0, {1, 1}, {1, 1}},
        KeyCase{"UpAtFirstRow", kMerged, {1, 1}, {1, 1}, VK_UP, 0, {1, 1}, {1, 1}},
        KeyCase{"RightAtLastColumn", kMerged, {7, 1}, {1, 1}, VK_RIGHT, 0, {7, 1}, {1, 1}},
        KeyCase{"DownAtLastRow", kMerged, {1, 7}, {1, 1}, VK_DOWN, 0, {1, 7}, {1, 1}},
        KeyCase{"Home", kMerged, {6, 5}, {1, 1}, VK_HOME, 0, {1, 5}, {1, 1}},
        KeyCase{"EndGoesToTheLastColumn", kMerged, {1, 3}, {1, 1}, VK_END, 0, {7, 3}, {1, 1}},
        KeyCase{"TabSteps", kMerged, {1, 1}, {1, 1}, VK_TAB, 0, {2, 1}, {1, 1}},
        KeyCase{"TabOnLastColumn", kMerged, {7, 1}, {1, 1}, VK_TAB, 0, {7, 1}, {1, 1}},
        KeyCase{"ShiftTabOnFirstColumn", kMerged, {1, 4}, {1, 1}, VK_TAB, ssShift, {1, 4}, {1, 1}},
        KeyCase{"AltTabIgnored", kMerged, {1, 1}, {1, 1}, VK_TAB, ssAlt, {1, 1}, {1, 1}},
        KeyCase{"TabIntoMergedAreaLandsOnMaster", kMerged, {2, 3}, {1, 1}, VK_TAB, 0, {3, 2}, {1, 1}},
        KeyCase{"OtherKeyLeavesFocus", kMerged, {2, 2}, {1, 1}, 'A', 0, {2, 2}, {1, 1}},
        KeyCase{"ModifierKeyDoesNothing", kMerged, {2, 2}, {1, 1}, VK_SHIFT, ssShift, {2, 2}, {1, 1}},
        // Hidden columns 1, 3, 7 and row 4.
        KeyCase{"RightSkipsHidden", kHidden, {2, 1}, {1, 1}, VK_RIGHT, 0, {4, 1}, {1, 1}},
        KeyCase{"LeftSkipsHidden", kHidden, {4, 1}, {1, 1}, VK_LEFT, 0, {2, 1}, {1, 1}},
        KeyCase{"LeftBeforeHiddenFirstStays", kHidden, {2, 1}, {1, 1}, VK_LEFT, 0, {2, 1}, {1, 1}},
        KeyCase{"RightBeforeHiddenLastStays", kHidden, {6, 1}, {1, 1}, VK_RIGHT, 0, {6, 1}, {1, 1}},
        KeyCase{"HomeSkipsHidden", kHidden, {5, 1}, {1, 1}, VK_HOME, 0, {2, 1}, {1, 1}},
        KeyCase{"EndSkipsHidden", kHidden, {2, 1}, {1, 1}, VK_END, 0, {6, 1}, {1, 1}},
        KeyCase{"TabSkipsHidden", kHidden, {2, 1}, {1, 1}, VK_TAB, 0, {4, 1}, {1, 1}},
        KeyCase{"ShiftTabSkipsHidden", kHidden, {4, 1}, {1, 1}, VK_TAB, ssShift, {2, 1}, {1, 1}},
        KeyCase{"DownSkipsHiddenRow", kHidden, {2, 3}, {1, 1}, VK_DOWN, 0, {2, 5}, {1, 1}},
        KeyCase{"CtrlHomeFirstVisible", kHidden, {5, 5}, {1, 1}, VK_HOME, ssCtrl, {2, 1}, {1, 1}},
        KeyCase{"CtrlEndLastVisible", kHidden, {2, 1}, {1, 1}, VK_END, ssCtrl, {6, 7}, {1, 1}},
        // Scrolling: client 300 x 260.
        KeyCase{"DownPastTheViewScrollsOneRow", kScroll, {1, 5}, {1, 1}, VK_DOWN, 0, {1, 6}, {1, 2}},
        KeyCase{"PageDownMovesFocusAndView", kScroll, {1, 1}, {1, 1}, VK_NEXT, 0, {1, 5}, {1, 5}},
        KeyCase{"PageUpMovesFocusAndView", kScroll, {1, 9}, {1, 5}, VK_PRIOR, 0, {1, 5}, {1, 1}},
        KeyCase{"PageDownNearTheEnd", kScroll, {1, 17}, {1, 15}, VK_NEXT, 0, {1, 19}, {1, 15}},
        KeyCase{"CtrlDownScrollsAndLeavesFocus", kScroll, {1, 1}, {1, 1}, VK_DOWN, ssCtrl, {1, 1}, {1, 2}},
        KeyCase{"CtrlRightScrollsOneColumn", kScroll, {1, 1}, {1, 1}, VK_RIGHT, ssCtrl, {1, 1}, {2, 1}},
        KeyCase{"CtrlLeftAtTheStart", kScroll, {1, 1}, {1, 1}, VK_LEFT, ssCtrl, {1, 1}, {1, 1}},
        KeyCase{"CtrlUpScrollsBack", kScroll, {1, 9}, {1, 5}, VK_UP, ssCtrl, {1, 9}, {1, 4}},
        KeyCase{"CtrlDownStopsAtMaxTL", kScroll, {1, 19}, {1, 15}, VK_DOWN, ssCtrl, {1, 19}, {1, 15}},
        KeyCase{"CtrlPageDownToLastFullRow", kScroll, {1, 1}, {1, 1}, VK_NEXT, ssCtrl, {1, 5}, {1, 1}},
        KeyCase{"CtrlPageUpToFirstRowShown", kScroll, {1, 9}, {1, 5}, VK_PRIOR, ssCtrl, {1, 5}, {1, 5}},
        KeyCase{"CtrlEndScrollsToTheLastCell", kScroll, {1, 1}, {1, 1}, VK_END, ssCtrl, {9, 19}, {8, 15}},
        KeyCase{"CtrlHomeScrollsBack", kScroll, {9, 19}, {8, 15}, VK_HOME, ssCtrl, {1, 1}, {1, 1}},
        // Whole rows: Left and Right scroll by moving the focus just outside the columns shown.
        KeyCase{"RowSelectRightScrolls", kRowSelect, {1, 1}, {1, 1}, VK_RIGHT, 0, {3, 1}, {2, 1}},
        KeyCase{"RowSelectLeftScrollsBack", kRowSelect, {3, 1}, {2, 1}, VK_LEFT, 0, {1, 1}, {1, 1}},
        KeyCase{"RowSelectEndGoesToTheLastRow", kRowSelect, {2, 1}, {1, 1}, VK_END, 0, {2, 19}, {1, 15}},
        KeyCase{"RowSelectHomeGoesToTheFirstRow", kRowSelect, {2, 9}, {1, 5}, VK_HOME, 0, {2, 1}, {1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- Shift and the selection step

class KeyboardTest : public GeometryFixture {
protected:
    // Every cell is in view here, so the tests built on it see selection changes with no scrolling
    // mixed in. The area (3, 2) to (5, 3) is the obstacle that the steps have to enter, cross or
    // take whole.
    TTavoGrid& Merged() {
        TTavoGrid& g = Grid();
        g.SetColCount(8);
        g.SetRowCount(8);
        Show(1000, 1000);
        Merge({3, 2, 5, 3});
        return g;
    }
    // Sends the key through a copy and drops whatever the grid or a handler writes back; a test
    // that cares about the rewritten key has to call KeyDown itself.
    void Press(uint16_t Key, TShiftState Shift = 0) {
        uint16_t k = Key;
        Grid().KeyDown(k, Shift);
    }
};

TEST_F(KeyboardTest, ShiftRightMovesOnlyTheSelectionEndAndTakesWholeAreas) {
    TTavoGrid& g = Merged();
    // Starts on the lower row of the merged area's two rows, so that taking the area whole also
    // has to pull the range's top up from 3 to 2.
    g.SetCurrentCell(2, 3, true);
    std::vector<std::string> moves;
    // The step reaches the selection by way of a mouse move, so this event shows how often it ran
    // and where it aimed. The list is compared after the first press, before the later ones add to
    // it.
    g.OnMouseMove = [&](TObject*, TShiftState s, int32_t x, int32_t y) {
        moves.push_back(std::to_string(s) + ":" + std::to_string(x) + "," + std::to_string(y));
    };
    Press(VK_RIGHT, ssShift);
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{2, 3}));
    EXPECT_EQ(g.SelectionEnd(), (TCellCoord{3, 3}));
    // The corners (2, 3) and (3, 3) alone would give one row; touching the area grows the range to
    // rows 2 to 3 and columns 2 to 5. The selection end itself stays at the raw cell (3, 3), not
    // at the master.
    EXPECT_EQ(g.SelectedRange(), (TCellRange{2, 2, 5, 3}));
    // The borrowed mouse path must not leave a drag-selection behind, or the next real mouse move
    // would go on extending the range with no button down.
    EXPECT_EQ(g.MouseState(), msIdle);
    // One event, with no Shift, at the centre of cell (3, 3): (243 + 40, 123 + 20).
    EXPECT_EQ(moves, (std::vector<std::string>{"0:283,143"}));
    // The end lies inside the area, so one step to the right has to leave it altogether: from
    // column 3 to 6, not to 4.
    Press(VK_RIGHT, ssShift);  // from the selection end, past the area
    EXPECT_EQ(g.SelectionEnd(), (TCellCoord{6, 3}));
    EXPECT_EQ(g.SelectedRange(), (TCellRange{2, 2, 6, 3}));
    Press(VK_DOWN, ssShift);
    EXPECT_EQ(g.SelectedRange(), (TCellRange{2, 2, 6, 4}));
    // The plain key counts from the focus (2, 3), not from the selection end (6, 4). Its target
    // (3, 3) belongs to the area, so the focus lands on the master and the new range is the whole
    // area.
    Press(VK_RIGHT);  // a plain key collapses the selection
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{3, 2}));
    EXPECT_EQ(g.SelectedRange(), (TCellRange{3, 2, 5, 3}));
}

// The start cell matters here: a plain Right or Down from the master (3, 2) gives (6, 2) or (3,
// 4), as the key table shows. With Shift the step counts from the far corner (5, 3) and gives (6,
// 3) and (5, 4), and the range collapses to the new cell because ranges are off.
TEST_F(KeyboardTest, ShiftKeysWithoutRangeSelectMoveTheFocusFromTheSelectionEnd) {
    TTavoGrid& g = Merged();
    g.SetOptions(g.Options() & ~OptionBit(goRangeSelect));
    g.SetCurrentCell(3, 2, true);  // selection end (5, 3)
    Press(VK_RIGHT, ssShift);
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{6, 3}));
    EXPECT_EQ(g.SelectedRange(), (TCellRange{6, 3, 6, 3}));
    g.SetCurrentCell(3, 2, true);
    Press(VK_DOWN, ssShift);
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{5, 4}));
}

TEST_F(KeyboardTest, ShiftExtensionScrollsTheViewTowardTheTarget) {
    TTavoGrid& g = Grid();
    g.SetColCount(10);
    g.SetRowCount(20);
    Show(300, 260);
    // Four presses bring the end to row 5, the last one in full view; the fifth needs row 6 and so
    // scrolls by one, to top row 2.
    for (int i = 0; i < 5; ++i) Press(VK_DOWN, ssShift);
    EXPECT_EQ(g.SelectionEnd(), (TCellCoord{1, 6}));
    EXPECT_EQ(g.SelectedRange(), (TCellRange{1, 1, 1, 6}));
    EXPECT_EQ(g.TopLeftCell(), (TCellCoord{1, 2}));
    // The page is again four rows: the end goes from 6 to 10 and the view from 2 to 6, while the
    // range keeps its fixed corner at (1, 1).
    Press(VK_NEXT, ssShift);
    EXPECT_EQ(g.SelectionEnd(), (TCellCoord{1, 10}));
    EXPECT_EQ(g.TopLeftCell(), (TCellCoord{1, 6}));
}

// Shift adds nothing to a key that moves nothing: the key acts as it does alone, and
// the focus does not jump to the selection's far corner.
TEST_F(KeyboardTest, ShiftWithAKeyThatMovesNothingKeepsFocusAndSelection) {
    struct Case {
        const char* Name;
        uint16_t Key;
        TShiftState Shift;
    } cases[] = {
        {"Shift+Delete", VK_DELETE, ssShift}, {"Shift+F2", VK_F2, ssShift},
        {"Shift+Esc", VK_ESCAPE, ssShift},    {"Ctrl+Shift+Down", VK_DOWN, ssShift | ssCtrl},
        {"Ctrl+Shift+Left", VK_LEFT, ssShift | ssCtrl},
    };
    // Each case restarts the fixture, since Delete changes the text, F2 opens the editor and the
    // Ctrl keys scroll; left over, any of these would colour the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Restart();
        TTavoGrid& g = Grid();
        g.SetColCount(10);
        g.SetRowCount(20);
        Show(300, 260);
        g.SetOptions(g.Options() | goEditing);
        g.SetCurrentCell(2, 3, true);
        // Gives Delete something to remove; on an empty cell the check further down would pass
        // without the key having worked.
        g.SetForeText(2, 3, "a");
        // Down and then Left put the end at (1, 4), diagonal to the focus at (2, 3). Both
        // coordinates differ, so a focus that jumped to the end would show in the column and in
        // the row.
        Press(VK_DOWN, ssShift);
        Press(VK_LEFT, ssShift);
        ASSERT_EQ(g.SelectedRange(), (TCellRange{1, 3, 2, 4}));
        Press(c.Key, c.Shift);
        EXPECT_EQ(g.CurrentCell(), (TCellCoord{2, 3}));
        EXPECT_EQ(g.SelectionEnd(), (TCellCoord{1, 4}));
        EXPECT_EQ(g.SelectedRange(), (TCellRange{1, 3, 2, 4}));
        // The key's own effect is the one it has without Shift.
        if (c.Key == VK_DELETE) {
            EXPECT_EQ(g.ForeText(2, 3), "");
        }
        if (c.Key == VK_F2) {
            EXPECT_TRUE(g.EditorActive());
        }
    }
}

// An OnTopLeftChanged handler that removes the columns the step was heading for:
// the step goes to what is left, and the selection stays in the grid.
TEST_F(KeyboardTest, ShiftRightSurvivesATopLeftHandlerThatDeletesColumns) {
    TTavoGrid& g = Grid();
    g.SetColCount(10);
    g.SetRowCount(20);
    Show(300, 260);  // columns 1 .. 2 in full view
    // Installed after Show, so the first layout cannot trigger it. The first press only reaches
    // column 2, which is in view; the second aims at column 3, scrolls, and finds columns 0 to 2
    // left. The count test keeps the handler from cutting again if the cut itself moves the view.
    g.OnTopLeftChanged = [&](TObject*) {
        if (g.ColCount() > 3) g.SetColCount(3);
    };
    for (int i = 0; i < 3; ++i) {
        Press(VK_RIGHT, ssShift);
        // Checked after each press rather than once at the end, because a selection that points at
        // a deleted column could be repaired by the following step and go unnoticed.
        EXPECT_TRUE(g.Selection().Holds(g.SelectionBounds()) && g.Selection().Agrees()) << "step " << i;
    }
    EXPECT_EQ(g.ColCount(), 3);
    // Column 2 is the last one left, so the second step falls back to it and the third has nowhere
    // further to go.
    EXPECT_EQ(g.SelectionEnd(), (TCellCoord{2, 1}));
    EXPECT_EQ(g.SelectedRange(), (TCellRange{1, 1, 2, 1}));
    EXPECT_EQ(g.MouseState(), msIdle);
}

TEST_F(KeyboardTest, KeyDownHandlerCanChangeTheKey) {
    TTavoGrid& g = Merged();
    // The handler gets the key by reference and runs before the grid acts on it, so the grid sees
    // Right: the focus goes from (1, 1) to (2, 1) and not to (1, 2).
    g.OnKeyDown = [](TObject*, uint16_t& key, TShiftState) {
        if (key == VK_DOWN) key = VK_RIGHT;
    };
    uint16_t key = VK_DOWN;
    g.KeyDown(key, 0);
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{2, 1}));
}

TEST_F(KeyboardTest, DeleteClearsTheSelectionOnlyWhenEditing) {
    TTavoGrid& g = Merged();
    g.SetCurrentCell(2, 2, true);
    g.MoveSelectionEnd({3, 3}, true);
    // Setting up the selection repaints too. With the records emptied here, any rectangle found
    // afterwards comes from the Delete.
    Peer().ClearRecords();
    Press(VK_DELETE);
    EXPECT_TRUE(Peer().Invalidated.empty());
    g.SetOptions(g.Options() | OptionBit(goEditing));
    g.SetForeText(2, 2, "plain");
    g.SetBackText(3, 2, "master");
    g.SetForeText(2, 4, "outside");
    Peer().ClearRecords();
    Press(VK_DELETE);
    EXPECT_EQ(g.ForeText(2, 2), "");
    EXPECT_EQ(g.BackText(3, 2), "") << "the area's master is cleared";
    EXPECT_EQ(g.ForeText(2, 4), "outside");
    // The cleared range grown to the whole merged area (3, 2, 5, 3) is repainted.
    const auto& inv = Peer().Invalidated;
    // The repaint is looked for among all recorded rectangles, since the clearing may cause others
    // as well. The expected one is the range's rectangle grown by 3 pixels on each side.
    EXPECT_NE(std::find(inv.begin(), inv.end(), InflateRect(g.RangeToRect({2, 2, 5, 3}, true), 3, 3)), inv.end());
}

// Ctrl+C, Ctrl+X and Ctrl+V follow the context menu: copy always, cut and paste
// only with goEditing, none over a selection that cuts a merged area.
TEST_F(KeyboardTest, CtrlCXVCopyCutAndPasteTheSelection) {
    TTavoGrid& g = Merged();
    g.SetForeText(1, 1, "a");
    g.SetForeText(2, 1, "b");
    g.SetCurrentCell(1, 1, true);
    g.MoveSelectionEnd({2, 1}, true);
    Press('X', ssCtrl);
    EXPECT_EQ(g.ForeText(1, 1), "a") << "no cut without goEditing";
    // The copy is allowed without goEditing, but that shows only later: the paste at (1, 5) that
    // succeeds after the option is set delivers what was copied here.
    Press('C', ssCtrl);
    g.SetCurrentCell(1, 5, true);
    Press('V', ssCtrl);
    EXPECT_EQ(g.ForeText(1, 5), "") << "no paste without goEditing";

    g.SetOptions(g.Options() | OptionBit(goEditing));
    Press('V', ssCtrl | ssShift);
    EXPECT_EQ(g.ForeText(1, 5), "") << "Shift makes it another key";
    Press('V', ssCtrl);
    EXPECT_EQ(g.ForeText(1, 5), "a");
    EXPECT_EQ(g.ForeText(2, 5), "b");
    // Only (1, 5) was selected before the paste. The block is two cells wide, so the selection
    // grows to cover what was written.
    EXPECT_EQ(g.SelectedRange(), (TCellRange{1, 5, 2, 5}));
    g.SetCurrentCell(1, 1, true);
    Press('X', ssCtrl);
    EXPECT_EQ(g.ForeText(1, 1), "");
    // A cut also fills the clipboard: the text removed from (1, 1) comes back at (1, 6).
    g.SetCurrentCell(1, 6, true);
    Press('V', ssCtrl);
    EXPECT_EQ(g.ForeText(1, 6), "a");

    // A selection that cuts the merged area (3, 2, 5, 3) is neither cut nor pasted over.
    g.SetForeText(3, 2, "m");
    // Set directly, a range is not grown to whole areas as a keyboard extension is. Columns 2 to 4
    // of row 2 leave out column 5 and row 3 of the area, which the assertion confirms before the
    // keys are tried.
    g.SetSelectedRange({2, 2, 4, 2});
    ASSERT_FALSE(g.IsRangeMergeAligned(g.SelectedRange()));
    Press('X', ssCtrl);
    Press('V', ssCtrl);
    EXPECT_EQ(g.ForeText(3, 2), "m");
    // Text alone would not show a broken merge, so the span is asked from a covered cell, (4, 3),
    // which must still answer with the full area.
    EXPECT_EQ(g.CellSpan(4, 3), (TCellRange{3, 2, 5, 3}));
}

TEST_F(KeyboardTest, EditorKeysAndEnter) {
    TTavoGrid& g = Merged();
    Press(VK_F2);
    EXPECT_TRUE(g.EditorActive());
    Press(VK_ESCAPE);
    EXPECT_FALSE(g.EditorActive());
    std::vector<char32_t> seen;
    // Records the character as the handler receives it. Enter is listed twice as a carriage return
    // although the grid zeroes the first one, so the handler runs before the grid consumes it.
    g.OnKeyPress = [&](TObject*, char32_t& k) { seen.push_back(k); };
    char32_t key = U'\r';
    g.KeyPress(key);
    EXPECT_TRUE(g.EditorActive());
    // Zero marks the character as used up, which keeps the Enter that opened the editor from being
    // processed a second time.
    EXPECT_EQ(key, 0u);
    key = U'\r';
    g.KeyPress(key);
    EXPECT_FALSE(g.EditorActive());
    key = U'x';
    g.KeyPress(key);
    // KeyPress passes an ordinary character through unchanged; starting the editor by typing
    // belongs to WMChar.
    EXPECT_EQ(key, U'x');
    EXPECT_EQ(seen, (std::vector<char32_t>{U'\r', U'\r', U'x'}));
    g.SetOptions(g.Options() | OptionBit(goAlwaysShowEditor));
    // Setting the option opens the editor at once. From then on Enter has nothing to toggle: the
    // editor stays and the character comes back unconsumed.
    ASSERT_TRUE(g.EditorActive());
    key = U'\r';
    g.KeyPress(key);
    EXPECT_TRUE(g.EditorActive());
    EXPECT_EQ(key, U'\r');
}

TEST_F(KeyboardTest, TypingStartsTheEditorOnlyWithEditing) {
    TTavoGrid& g = Merged();
    std::vector<char32_t> pressed;
    g.OnKeyPress = [&](TObject*, char32_t& k) { pressed.push_back(k); };
    g.WMChar(U'a');
    EXPECT_FALSE(g.EditorActive());
    EXPECT_EQ(pressed, (std::vector<char32_t>{U'a'}));
    g.SetOptions(g.Options() | OptionBit(goEditing));
    struct Case {
        char32_t ch;
        bool edits;
    } cases[] = {{U'a', true}, {8, true}, {U' ', true}, {U'\u4E2D', true}, {27, false}, {9, false}, {1, false}};
    for (const Case& c : cases) {
        // The editor of the previous character has to go first, or a character that starts nothing
        // would still find it active.
        g.HideInplaceEditor();
        pressed.clear();
        g.WMChar(c.ch);
        EXPECT_EQ(g.EditorActive(), c.edits) << static_cast<uint32_t>(c.ch);
        // The two outcomes exclude each other: a character that starts the editor does not reach
        // the grid's OnKeyPress, and one that does not start it is reported there.
        EXPECT_EQ(pressed.empty(), c.edits) << static_cast<uint32_t>(c.ch);
    }
}

TEST_F(KeyboardTest, DialogCodesAndTheEnterClaim) {
    TTavoGrid& g = Grid();
    // The expected codes show which option asks for what: goTabs adds Tab, goEditing adds
    // characters and the claim on Enter. Row selection takes Tab and characters away again and
    // leaves the arrows, yet Enter is still claimed, so the two answers cannot be derived from
    // each other.
    struct Case {
        TTavoGridOptions add;
        int code;
        int wantsEnter;
    } cases[] = {
        {0, DLGC_WANTARROWS, 0},
        {OptionBit(goTabs), DLGC_WANTARROWS | DLGC_WANTTAB, 0},
        {OptionBit(goEditing), DLGC_WANTARROWS | DLGC_WANTCHARS, 1},
        {static_cast<TTavoGridOptions>(OptionBit(goEditing) | OptionBit(goTabs)),
         DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS, 1},
        {static_cast<TTavoGridOptions>(OptionBit(goEditing) | OptionBit(goTabs) | OptionBit(goRowSelect)),
         DLGC_WANTARROWS, 1},
    };
    const TTavoGridOptions base = g.Options();
    for (const Case& c : cases) {
        // Each case adds to the options the grid began with, not to those of the case before, so
        // no bit carries over.
        g.SetOptions(base | c.add);
        EXPECT_EQ(g.WMGetDlgCode(), c.code) << c.add;
        EXPECT_EQ(g.CMWantSpecialKey(VK_RETURN), c.wantsEnter) << c.add;
        EXPECT_EQ(g.CMWantSpecialKey(VK_ESCAPE), 0) << c.add;
    }
}

// ---------------------------------------------------------------- property test

// Random keys, scroll requests, width, height and count changes, and option
// flips never break the interaction invariants: focus and selection end in the
// data cells, the scroll position among the scrolling cells, the selection in
// the data cells, and after every key that changed the selection (without whole
// rows) a selection that cuts no merged area, with the focus on a master cell.
class InvariantTest : public GeometryFixture, public ::testing::WithParamInterface<int> {};

TEST_P(InvariantTest, RandomSequencesKeepTheInvariants) {
    std::mt19937 rng(static_cast<unsigned>(GetParam()));
    // Both bounds are included. A seed repeats its sequence with the same standard library; the
    // generator's numbers are fixed by the standard, but how the distribution maps them is not.
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    TTavoGrid& g = Grid();
    g.SetColCount(10);
    g.SetRowCount(14);
    Show(320, 280, ssBoth);
    Merge({3, 2, 4, 4});
    Merge({6, 6, 8, 6});
    Merge({2, 9, 2, 11});
    // Of the seeds 1 to 8 this picks 4 and 8, so whole-row selection is exercised as well. The
    // alignment check below skips those runs.
    const bool rowSelect = GetParam() % 4 == 0;
    if (rowSelect) g.SetOptions(g.Options() | OptionBit(goRowSelect));
    const uint16_t keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_PRIOR, VK_NEXT, VK_TAB, VK_ESCAPE};
    // No shift is listed twice, which makes two draws in five a plain key. The bounds in the draws
    // below are the last index of these arrays and must follow any change in their length.
    const TShiftState shifts[] = {0, 0, ssShift, ssCtrl, ssShift | ssCtrl};
    const int32_t extents[] = {-30, -1, 0, 3, 40, 80, 250};

    for (int step = 0; step < 400; ++step) {
        std::string op;
        // Taken before the operation, so that afterwards a key that changed the selection can be
        // told from one that did not.
        const TCellRange before = g.SelectedRange();
        bool keyOp = false;
        // One draw in twenty decides the operation: 0 to 10 a key, 11 to 13 a scroll, 14 to 16 a
        // size, 17 to 18 a count and 19 the option flip.
        int what = uni(0, 19);
        if (what < 11) {
            uint16_t key = keys[uni(0, 9)];
            TShiftState shift = shifts[uni(0, 4)];
            op = "key " + std::to_string(key) + " shift " + std::to_string(shift);
            g.KeyDown(key, shift);
            keyOp = true;
        } else if (what < 14) {
            int bar = uni(0, 1), code = uni(0, 8), pos = uni(0, 127);
            op = "scroll " + std::to_string(bar) + " " + std::to_string(code) + " " + std::to_string(pos);
            g.ScrollByBar(bar, code, pos);
        } else if (what < 17) {
            bool rows = uni(0, 1) == 1;
            int32_t count = rows ? g.RowCount() : g.ColCount();
            // Index 0 is included, so the title column and row get resized and hidden too. The
            // extents mix negative values, zero, and 250, which takes most of a 320 x 280 client.
            int32_t index = uni(0, count - 1), value = extents[uni(0, 6)];
            op = std::string(rows ? "height " : "width ") + std::to_string(index) + " = " + std::to_string(value);
            if (rows)
                g.SetRowHeight(index, value);
            else
                g.SetColWidth(index, value);
        } else if (what < 19) {
            bool rows = uni(0, 1) == 1;
            // Two is the smallest count that leaves a data cell beside title 0. Small counts also
            // cut through the three merged areas, and large ones add cells after that.
            int32_t value = uni(2, 16);
            op = std::string(rows ? "RowCount " : "ColCount ") + std::to_string(value);
            if (rows)
                g.SetRowCount(value);
            else
                g.SetColCount(value);
        } else {
            op = "toggle range select";
            g.SetOptions(g.Options() ^ OptionBit(goRangeSelect));
        }
        SCOPED_TRACE("step " + std::to_string(step) + ": " + op);
        ASSERT_TRUE(geomtest::InDataCells(g, g.CurrentCell())) << Str(g.CurrentCell());
        ASSERT_TRUE(geomtest::InDataCells(g, g.SelectionEnd())) << Str(g.SelectionEnd());
        const TCellRange r = g.SelectedRange();
        // Testing two opposite corners is enough, because the data cells form a rectangle.
        ASSERT_TRUE(geomtest::InDataCells(g, {r.Left, r.Top}) && geomtest::InDataCells(g, {r.Right, r.Bottom}))
            << Str(r);
        const TCellCoord tl = g.TopLeftCell();
        ASSERT_TRUE(geomtest::InDataCells(g, tl)) << Str(tl);
        if (keyOp && !rowSelect && !(r == before)) {
            ASSERT_TRUE(g.IsRangeMergeAligned(r)) << Str(r);
            // For a cell outside any merge the area must be the cell itself, so one comparison
            // serves both merged and plain cells.
            const TCellRange& area = g.GetMergeArea(g.CurrentCell().X, g.CurrentCell().Y);
            ASSERT_EQ((TCellCoord{area.Left, area.Top}), g.CurrentCell());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, InvariantTest, ::testing::Values(1, 2, 3, 4, 5, 6, 7, 8));

}  // namespace
