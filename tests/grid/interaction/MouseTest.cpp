// Mouse gestures through the grid's handlers on the headless platform: the press
// zones (titles, data cells, sizing lines, the selection's border and fill
// handle), drags with their XOR feedback, releases, cancels, the timer, the
// wheel and the cursor at each hot zone; the pure gesture rules over plain
// values; and random sequences of input that must always end quiet.
#include <gtest/gtest.h>

#include <random>

#include "grid/interaction/InplaceEditor.h"
#include "grid/interaction/MouseTestSupport.h"
#include "grid/model/CellStoreTestSupport.h"
#include "grid/GridInternals_p.h"

using namespace tavo;
using geomtest::Str;
using mousetest::MouseFixture;

namespace {

// ---------------------------------------------------------------- pure rules

TEST(MoveFillZone, BandAroundTheRectangle) {
    // Zones are 4 for moving, 5 for copying, 6 for the fill handle and 0 for none. The band on the
    // left covers 98 to 102 and stops at 97 and 103. On the right and bottom, 197 and 147 still
    // count although they lie 3 pixels inside 200 and 150, so the band is not symmetric between
    // opposite edges.
    const TRect r{100, 50, 200, 150};
    struct Case {
        const char* name;
        int32_t x, y;
        bool ctrl;
        uint8_t zone;
    } cases[] = {
        {"2 inside the left edge", 102, 100, false, 4},
        {"2 outside the left edge", 98, 100, false, 4},
        {"3 outside the left edge", 97, 100, false, 0},
        {"3 inside the left edge", 103, 100, false, 0},
        {"3 inside the right edge", 197, 100, false, 4},
        {"top edge", 150, 52, false, 4},
        {"bottom edge", 150, 147, false, 4},
        {"middle", 150, 100, false, 0},
        {"with Ctrl", 102, 100, true, 5},
        {"fill handle", 197, 146, false, 6},
        {"fill handle corner", 202, 152, false, 6},
        {"Ctrl on the fill handle copies", 197, 146, true, 5},
        {"left of the client area", -1, 100, false, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(MoveFillZone(r, c.x, c.y, c.ctrl, true, true), c.zone) << c.name;
    // The last two arguments permit copy-move and fill separately. Without copy-move the border
    // answers 0 while the handle still answers 6.
    EXPECT_EQ(MoveFillZone(r, 102, 100, false, false, true), 0) << "no copy-move";
    // With fill off the corner does not fall back to the move border, although x = 197 is within
    // the right-hand band further up the edge.
    EXPECT_EQ(MoveFillZone(r, 197, 146, false, true, false), 0) << "no fill";
    EXPECT_EQ(MoveFillZone(r, 197, 146, false, false, true), 6);
    EXPECT_EQ(MoveFillZone(r, 102, 100, false, false, false), 0);
}

TEST(FillStepToward, DirectionAndDistance) {
    // Distance counts from the nearest edge of the source: column 6 is 6 - 4 = 2 to the right,
    // column 2 is 2 - 3 = -1. A diagonal goes along the row even when the other distance is
    // larger, as at (6, 7) with 2 against 3. With merges the distance is rounded away from zero to
    // whole periods of the block's size, here 2: 3 becomes 4 and -1 becomes -2, so that no merged
    // area is repeated in part.
    const TCellRange s{3, 3, 4, 4};  // 2 x 2
    struct Case {
        const char* name;
        TCellCoord cell;
        bool merges;
        uint8_t dir;
        TCellCoord offset;
    } cases[] = {
        {"inside", {4, 3}, false, 0, {0, 0}},
        {"two right", {6, 4}, false, 1, {2, 0}},
        {"one left", {2, 3}, false, 1, {-1, 0}},
        {"two below", {3, 6}, false, 2, {0, 2}},
        {"one above", {4, 2}, false, 2, {0, -1}},
        {"diagonal goes along the row", {6, 7}, false, 1, {2, 0}},
        {"three right with merges: two periods", {7, 3}, true, 1, {4, 0}},
        {"one right with merges: one period", {5, 3}, true, 1, {2, 0}},
        {"three left with merges", {0, 3}, true, 1, {-4, 0}},
        {"one above with merges", {3, 2}, true, 2, {0, -2}},
    };
    for (const Case& c : cases) {
        const TFillStep step = FillStepToward(s, c.cell, c.merges);
        EXPECT_EQ(step.Direction, c.dir) << c.name;
        EXPECT_EQ(step.Offset, c.offset) << c.name;
    }
    // The target includes the source and only the edge on the side of the offset moves: -2 takes
    // the left from 3 to 1, and 3 takes the bottom from 4 to 7.
    EXPECT_EQ(FillTargetRange(s, {-2, 0}), (TCellRange{1, 3, 4, 4}));
    EXPECT_EQ(FillTargetRange(s, {0, 3}), (TCellRange{3, 3, 4, 7}));
}

// ---------------------------------------------------------------- presses

class MouseTest : public MouseFixture {};

TEST_F(MouseTest, AClickSelectsTheCellAndFiresDownClickUp) {
    TTavoGrid& g = Big();
    Down(Centre(3, 2));
    EXPECT_EQ(g.MouseState(), msSelecting);
    EXPECT_TRUE(Peer().MouseCapture());
    // The timer has to be running from the press on, since a pointer held still outside the view
    // sends no moves that could drive the scrolling.
    EXPECT_EQ(Peer().Timers.count(GestureTimerId), 1u);
    Up(Centre(3, 2));
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{3, 2}));
    EXPECT_EQ(g.SelectedRange(), (TCellRange{3, 2, 3, 2}));
    const TPoint p = Centre(3, 2);
    // Moving the focus clicks; so does the release of a drag-selection.
    EXPECT_EQ(log, (std::vector<std::string>{"click", "down 0 " + std::to_string(p.X) + "," + std::to_string(p.Y),
                                             "click", "up 0"}));
    EXPECT_TRUE(Quiet());
}

TEST_F(MouseTest, DraggingGrowsTheRangeOverWholeMergedAreas) {
    TTavoGrid& g = Big();
    Merge({4, 4, 5, 5});
    Down(Centre(2, 2));
    Move(Centre(3, 3));
    EXPECT_EQ(g.SelectedRange(), (TCellRange{2, 2, 3, 3}));
    // The cell (4, 4) is the corner of the area nearest to the start, so the range has to grow
    // past the pointer, to (5, 5).
    Move(Centre(4, 4));
    EXPECT_EQ(g.SelectedRange(), (TCellRange{2, 2, 5, 5}));
    Up(Centre(4, 4));
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{2, 2}));
    EXPECT_TRUE(Quiet());
}

TEST_F(MouseTest, WithoutRangeSelectTheDragMovesTheFocus) {
    TTavoGrid& g = Big();
    g.SetOptions(g.Options() & ~OptionBit(goRangeSelect));
    Down(Centre(2, 2));
    // With ranges off the move carries the focus along: both the focus and the one-cell selection
    // end where the pointer is.
    Move(Centre(4, 3));
    Up(Centre(4, 3));
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{4, 3}));
    EXPECT_EQ(g.SelectedRange(), (TCellRange{4, 3, 4, 3}));
}

// The focus starts at (2, 3) so that the Shift cases have an anchor: a title at column 5 gives
// columns 2 to 5 and one at row 6 gives rows 3 to 6, and the focus stays put. Without Shift the
// focus goes to the first data cell of what was clicked, and with ranges off that single cell is
// all that gets selected.
TEST_F(MouseTest, TitleZonesSelectColumnsRowsAndEverything) {
    struct Case {
        const char* name;
        TCellCoord at;
        TShiftState shift;
        bool rangeSelect;
        TCellRange range;
        TCellCoord focus;
    } cases[] = {
        {"corner", {0, 0}, 0, true, {1, 1, 7, 7}, {1, 1}},
        {"corner without range select", {0, 0}, 0, false, {1, 1, 1, 1}, {1, 1}},
        {"column title", {4, 0}, 0, true, {4, 1, 4, 7}, {4, 1}},
        {"column title without range select", {4, 0}, 0, false, {4, 1, 4, 1}, {4, 1}},
        {"Shift+column title", {5, 0}, ssShift, true, {2, 1, 5, 7}, {2, 3}},
        {"row title", {0, 5}, 0, true, {1, 5, 7, 5}, {1, 5}},
        {"Shift+row title", {0, 6}, ssShift, true, {1, 3, 7, 6}, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTavoGrid& g = Big();
        g.SetOptions(c.rangeSelect ? g.Options() | OptionBit(goRangeSelect) : g.Options() & ~OptionBit(goRangeSelect));
        g.SetCurrentCell(2, 3, true);
        log.clear();
        Down(Centre(c.at.X, c.at.Y), c.shift);
        // A title press selects at once and starts no drag, unlike a press on a data cell.
        EXPECT_EQ(g.MouseState(), msIdle);
        Up(Centre(c.at.X, c.at.Y), c.shift);
        EXPECT_EQ(g.SelectedRange(), c.range) << Str(g.SelectedRange());
        EXPECT_EQ(g.CurrentCell(), c.focus) << Str(g.CurrentCell());
        // Guards the index two from the end. Focus clicks may come before the pair, so the log is
        // compared from its tail, and the six characters leave out the coordinates that follow.
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[log.size() - 2].substr(0, 6), "down 0");
        EXPECT_EQ(log.back(), "up 0");
        EXPECT_TRUE(Quiet());
        // Drops the grid so that the next case builds its own with default options and selection;
        // g must not be used after this.
        grid.reset();
    }
}

TEST_F(MouseTest, ASecondClickOnTheCornerFiresNoDown) {
    Big();
    Click(Centre(0, 0));
    log.clear();
    Click(Centre(0, 0));
    // The first click has already selected everything. The second changes nothing, so neither a
    // click nor a down is logged, only the release.
    EXPECT_EQ(log, (std::vector<std::string>{"up 0"}));
}

TEST_F(MouseTest, RowSelectWidensTheClickedRange) {
    TTavoGrid& g = Big();
    g.SetOptions(g.Options() | OptionBit(goRowSelect));
    Click(Centre(4, 3));
    EXPECT_EQ(g.SelectedRange(), (TCellRange{1, 3, 7, 3}));
}

TEST_F(MouseTest, AClickOpensTheEditorExceptOnAReadOnlyCell) {
    TTavoGrid& g = Big();
    g.SetOptions(g.Options() | OptionBit(goEditing));
    g.ApplyCellPropToRange({5, 5, 5, 5}, cpReadOnly, 1);
    Click(Centre(5, 5));
    EXPECT_FALSE(g.EditorActive());
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{5, 5}));
    Click(Centre(3, 3));
    EXPECT_TRUE(g.EditorActive());
    // The press's message time is handed to the editor once it exists.
    ASSERT_NE(g.InplaceEditor(), nullptr);
    // Cleared so that 4321 can only have come from the press below, which falls on the cell
    // already being edited.
    g.InplaceEditor()->ClickTime = 0;
    SetMessageTime(4321);
    Click(Centre(3, 3));
    EXPECT_EQ(g.InplaceEditor()->ClickTime, 4321u);
}

// With goEditing the press opens the editor, which takes the focus with the button
// still down. The grid's own editor is not another window: the drag goes on and
// selects the range, and the editor stays on the focused cell. Another window taking
// the focus mid-drag is the lost capture and ends the gesture.
TEST_F(MouseTest, ADragSelectsARangeWhileThePressOpenedEditorHasTheFocus) {
    TTavoGrid& g = Big();
    g.SetOptions(g.Options() | goEditing);
    Down(Centre(2, 2));
    // The rest of the test means something only if the editor really opened and took the focus
    // during the press, so both are asserted rather than expected.
    ASSERT_TRUE(g.EditorActive());
    ASSERT_TRUE(g.InplaceEditor()->Focused());
    Move(Centre(3, 3));
    Move(Centre(4, 5));
    EXPECT_EQ(g.MouseState(), msSelecting);
    Up(Centre(4, 5));
    EXPECT_EQ(g.SelectedRange(), (TCellRange{2, 2, 4, 5}));
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{2, 2}));
    // The drag moves the selection end, not the edited cell: the editor is still on (2, 2) when
    // the range reaches (4, 5).
    EXPECT_EQ(g.EditCol(), 2);
    EXPECT_EQ(g.EditRow(), 2);
    EXPECT_TRUE(Quiet());

    // The focus is lost from two places, from the editor with editing on and from the grid itself
    // with editing off, and both must end the drag in the same way.
    for (bool editing : {true, false}) {
        SCOPED_TRACE(editing ? "from the editor" : "from the grid");
        g.SetOptions(editing ? g.Options() | goEditing : g.Options() - goEditing);
        Down(Centre(3, 3));
        Move(Centre(4, 4));
        ASSERT_EQ(g.MouseState(), msSelecting);
        TTavoGrid other(nullptr);
        // The other grid needs a window before it can take the focus.
        other.HandleNeeded();
        other.SetFocus();
        EXPECT_TRUE(Quiet());
        // Losing the capture keeps the range reached so far and does not go back to the single
        // cell of the press.
        EXPECT_EQ(g.SelectedRange(), (TCellRange{3, 3, 4, 4}));
        EXPECT_TRUE(g.Selection().Agrees());
        // Returns the focus before the next round; the other grid is destroyed at the end of this
        // one.
        g.SetFocus();
    }
}

TEST_F(MouseTest, PressesOutsideTheCellsDoNothing) {
    TTavoGrid& g = Big(ssNone, 1000, 1000);
    g.SetCurrentCell(2, 2, true);
    // Two points lie before the client's origin, two lie inside the client but beyond the last
    // column or row, and one is far outside the window. The last cells end well before 990.
    const TPoint outside[] = {{-5, 100}, {100, -5}, {990, 100}, {100, 990}, {5000, 5000}};
    for (TPoint p : outside) {
        Down(p);
        Up(p);
        EXPECT_EQ(g.CurrentCell(), (TCellCoord{2, 2})) << p.X << "," << p.Y;
        EXPECT_TRUE(Quiet());
    }
}

TEST_F(MouseTest, APressThatCannotTakeTheFocusDoesNothing) {
    TTavoGrid& g = Grid();  // no window: the focus cannot come
    // Capture is set by hand so that the check after the press shows that the refused press
    // releases it, and not merely that it was never taken.
    Peer().SetMouseCapture(true);
    g.MouseDown(mbLeft, 0, 100, 60);
    EXPECT_FALSE(Peer().MouseCapture());
    EXPECT_EQ(g.MouseState(), msIdle);
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{1, 1}));
}

// ---------------------------------------------------------------- sizing

class SizingTest : public MouseFixture {
protected:
    void SetUp() override {
        MouseFixture::SetUp();
        TTavoGrid& g = Big();
        g.SetOptions(g.Options() | goColSizing | goRowSizing);
        // Keeps the selection's border and fill handle away from the lines the tests press, so
        // that a press near column 2 or 3 is not taken for the start of a block move.
        g.SetCurrentCell(6, 6, true);
    }
    // The line after column C in the title row, and after row R in the title column.
    TPoint ColLine(int32_t C) { return {Grid().CellPixelRect(C, 0).Right, Centre(C, 0).Y}; }
    TPoint RowLine(int32_t R) { return {Centre(0, R).X, Grid().CellPixelRect(0, R).Bottom}; }
};

TEST_F(SizingTest, DraggingAColumnLineResizesTheColumn) {
    TTavoGrid& g = Grid();
    const TPoint p = ColLine(2);
    Down(p);
    ASSERT_EQ(g.MouseState(), msColSizing);
    EXPECT_EQ(g.Gesture().SizingIndex, 2);
    EXPECT_EQ(FiguresShown(), 1);
    // The vertical part of the move must not matter: the pointer leaves the title row and the
    // column line still follows x.
    Move({p.X + 20, p.Y + 100});
    EXPECT_EQ(FiguresShown(), 1) << "the old line is erased, the new one drawn";
    EXPECT_EQ(g.Gesture().SizingPos, p.X + 20);
    Up({p.X + 20, p.Y});
    // The original 80 pixels plus the 20 dragged.
    EXPECT_EQ(g.GetColWidth(2), 100);
    EXPECT_TRUE(Quiet());
}

TEST_F(SizingTest, AShiftArrowMidDragKeepsTheGesture) {
    TTavoGrid& g = Grid();
    const TPoint p = ColLine(2);
    Down(p);
    // A Shift step travels through the mouse-move path, which also drives drags, so a key in the
    // middle of a sizing drag could replace the gesture. The selection has to grow while the
    // sizing state and its line survive.
    uint16_t key = vk::VK_RIGHT;
    g.KeyDown(key, ssShift);
    EXPECT_EQ(g.MouseState(), msColSizing);
    EXPECT_EQ(g.SelectedRange(), (TCellRange{6, 6, 7, 6})) << "the key still extends the selection";
    Move({p.X + 10, p.Y});
    EXPECT_EQ(FiguresShown(), 1);
    Up({p.X + 10, p.Y});
    EXPECT_EQ(g.GetColWidth(2), 90);
    EXPECT_TRUE(Quiet());
}

TEST_F(SizingTest, DragsEndingOutsideTheWindowClampAndEndQuiet) {
    TTavoGrid& g = Grid();
    // A drag-selection released above and left of the window: clamped to the data cells.
    Down(Centre(3, 3));
    // There is no move before this release, so the release itself has to extend the range to its
    // clamped position, the first data cell.
    Up({-500, -500});
    EXPECT_EQ(g.SelectedRange(), (TCellRange{1, 1, 3, 3}));
    EXPECT_TRUE(Quiet());
    // A column line released far right: the line stops at the control's edge.
    const TPoint p = ColLine(4);
    Down(p);
    Move({5000, -300});
    EXPECT_EQ(g.Gesture().SizingPos, g.Width());
    Up({5000, -300});
    // The width follows the clamped line and not the pointer: from the column's left edge to the
    // control's edge, with 5000 never entering the sum.
    EXPECT_EQ(g.GetColWidth(4), g.Width() - g.CellPixelRect(4, 0).Left);
    EXPECT_TRUE(Quiet());
}

TEST_F(SizingTest, DraggingARowLineResizesTheRow) {
    TTavoGrid& g = Grid();
    const TPoint p = RowLine(3);
    Down(p);
    ASSERT_EQ(g.MouseState(), msRowSizing);
    Move({p.X, p.Y - 15});
    Up({p.X, p.Y - 15});
    EXPECT_EQ(g.GetRowHeight(3), 25);
    EXPECT_TRUE(Quiet());
}

TEST_F(SizingTest, DraggingPastTheCellStartHidesTheColumnAndStopsDrawing) {
    TTavoGrid& g = Grid();
    const TPoint p = ColLine(3);
    // Read before the press, as the limits below count from the column's start: one pixel before
    // it the line is still drawn, two pixels before it is not.
    const int32_t start = g.CellPixelRect(3, 0).Left;
    Down(p);
    Move({start - 1, p.Y});
    EXPECT_EQ(FiguresShown(), 1) << "one line width before the start is still drawn";
    Move({start - 2, p.Y});
    EXPECT_EQ(FiguresShown(), 0);
    Up({start - 2, p.Y});
    // The distance from the start is -2 here, but the stored size is -1, the value that hides a
    // column.
    EXPECT_EQ(g.GetColWidth(3), -1);
    EXPECT_TRUE(Quiet());
}

TEST_F(SizingTest, LinesAreTakenOnlyFromTheTitlesUnlessClientSizeable) {
    TTavoGrid& g = Grid();
    const TPoint inside{g.CellPixelRect(2, 2).Right, Centre(2, 2).Y};
    Down(inside);
    EXPECT_EQ(g.MouseState(), msSelecting);
    Up(inside);
    g.SetClientSizeable(true);
    // The first press moved the focus next to this line. Taking it back to (6, 6) makes the second
    // press meet the line alone and not the selection's border.
    g.SetCurrentCell(6, 6, true);
    Down(inside);
    EXPECT_EQ(g.MouseState(), msColSizing);
    Up(inside);
    EXPECT_TRUE(Quiet());
}

TEST_F(SizingTest, SizeFromSizingPosIsTheDistanceFromTheCellStart) {
    TTavoGrid& g = Grid();
    const TPoint p = ColLine(4);
    Down(p);
    const TGridLayout L = g.ComputeLayout();
    // No move has happened yet, so the line is still at the column's end and the distance is the
    // present width of 80.
    EXPECT_EQ(g.SizeFromSizingPos(L.Horz), 80);
    EXPECT_TRUE(g.CanDrawSizingLine(L.Horz, g.CellPixelRect(4, 0).Left - 1, msColSizing));
    EXPECT_FALSE(g.CanDrawSizingLine(L.Horz, g.CellPixelRect(4, 0).Left - 2, msColSizing));
    g.CancelMouseAction();
    EXPECT_TRUE(Quiet());
    EXPECT_EQ(g.GetColWidth(4), 80) << "a cancelled drag sizes nothing";
}

// ---------------------------------------------------------------- move and fill

class BlockDragTest : public MouseFixture {
protected:
    void SetUp() override {
        MouseFixture::SetUp();
        TTavoGrid& g = Big();
        g.SetCurrentCell(3, 3, true);
        // The false extends the selection from (3, 3) instead of starting a new one.
        g.SetCurrentCell(4, 4, false);  // selection (3, 3) .. (4, 4)
    }
    // Computed on each call, so the two points below follow the selection after a move or a reset.
    TRect Sel() { return Grid().RangeToRect(Grid().SelectedRange(), true); }
    TPoint LeftEdge() { return {Sel().Left + 2, Centre(3, 3).Y}; }
    // In a rectangle {100, 50, 200, 150} this would be (197, 146), the point that the pure zone
    // test expects to be the fill handle.
    TPoint FillHandle() { return {Sel().Right - 3, Sel().Bottom - 4}; }
};

TEST_F(BlockDragTest, TheBorderStartsAMoveAndCtrlACopy) {
    TTavoGrid& g = Grid();
    g.SetForeText(3, 3, "a");
    Down(LeftEdge());
    EXPECT_EQ(g.MouseState(), msMoving);
    EXPECT_EQ(g.Gesture().MoveSource, (TCellRange{3, 3, 4, 4}));
    // The cell under the pointer at the press is the reference for the drag: offsets are the
    // pointer's cell minus this one, so reaching (5, 4) gives (2, 1).
    EXPECT_EQ(g.Gesture().MoveGrab, (TCellCoord{3, 3}));
    EXPECT_EQ(FiguresShown(), 1);
    Move(Centre(5, 4));
    EXPECT_EQ(g.Gesture().MoveOffset, (TCellCoord{2, 1}));
    EXPECT_EQ(FiguresShown(), 1);
    Up(Centre(5, 4));
    EXPECT_TRUE(Quiet());
    EXPECT_EQ(g.ForeText(3, 3), "");
    EXPECT_EQ(g.ForeText(5, 4), "a");
    EXPECT_EQ(g.SelectedRange(), (TCellRange{5, 4, 6, 5})) << "the selection moves with the block";

    g.SetSelectedRange({3, 3, 4, 4});
    // Ctrl is reported in two ways, as the keyboard state here and as the press's shift argument
    // further down, and either one has to turn the move into a copy. The key set is emptied in
    // between so that the second press depends on its argument alone.
    Peer().KeysDown.insert(vk::VK_CONTROL);
    Down(LeftEdge());
    EXPECT_EQ(g.MouseState(), msCopying);
    Up(LeftEdge());
    Peer().KeysDown.clear();
    Down(LeftEdge(), ssCtrl);
    EXPECT_EQ(g.MouseState(), msCopying) << "Ctrl in the press's shift state copies too";
    Up(LeftEdge());
    EXPECT_TRUE(Quiet());
}

TEST_F(BlockDragTest, ACopyKeepsTheSourceAndARefusedOneFiresNoUp) {
    TTavoGrid& g = Grid();
    g.SetForeText(3, 3, "a");
    Down(LeftEdge(), ssCtrl);
    Move(Centre(3, 5));
    Up(Centre(3, 5));
    EXPECT_EQ(g.ForeText(3, 3), "a");
    EXPECT_EQ(g.ForeText(3, 5), "a");
    EXPECT_TRUE(Quiet());

    // A destination with a read-only cell: the copy-move refuses with its message.
    g.SetSelectedRange({3, 3, 4, 4});
    // Dragging from (3, 3) to (5, 3) puts the block on (5, 3) to (6, 4), so its top-right cell
    // would land on the read-only one.
    g.ApplyCellPropToRange({6, 3, 6, 3}, cpReadOnly, 1);
    platform->Messages.clear();
    log.clear();
    Down(LeftEdge());
    Move(Centre(5, 3));
    Up(Centre(5, 3));
    EXPECT_EQ(platform->Messages.size(), 1u);
    EXPECT_EQ(g.ForeText(3, 3), "a") << "nothing moved";
    EXPECT_EQ(log, (std::vector<std::string>{})) << "no OnMouseUp after a refusal";
    EXPECT_TRUE(Quiet());
}

TEST_F(BlockDragTest, AFillRepeatsTheBlock) {
    TTavoGrid& g = Grid();
    g.SetForeText(3, 3, "a");
    g.SetForeText(4, 4, "d");
    Down(FillHandle());
    // The source has two rows and three are filled: row 5 repeats 3, row 6 repeats 4 and row 7
    // starts over with 3. That is why the a appears twice and the d once.
    Move(Centre(4, 7));
    Up(Centre(4, 7));
    EXPECT_EQ(g.ForeText(3, 5), "a");
    EXPECT_EQ(g.ForeText(4, 6), "d");
    EXPECT_EQ(g.ForeText(3, 7), "a");
    EXPECT_TRUE(Quiet());
}

TEST_F(BlockDragTest, ABlockThatWouldLeaveTheDataCellsKeepsItsLastOffset) {
    TTavoGrid& g = Grid();
    Down(LeftEdge());
    Move(Centre(2, 3));
    EXPECT_EQ(g.Gesture().MoveOffset, (TCellCoord{-1, 0}));
    // Clamping the pointer to column 1 gives 1 - 3 = -2, which places the block on columns 1 to 2.
    Move(Centre(0, 3));  // the title column: clamped to column 1, offset -2 still fits
    EXPECT_EQ(g.Gesture().MoveOffset, (TCellCoord{-2, 0}));
    // An offset of (4, 4) would end the block at column 8 of 7. It is refused as a whole, not cut
    // down to what would fit, so the last accepted offset stays.
    Move(Centre(7, 7));  // the block would reach column 8
    EXPECT_EQ(g.Gesture().MoveOffset, (TCellCoord{-2, 0}));
    EXPECT_EQ(FiguresShown(), 1);
    g.WMCancelMode();
    EXPECT_TRUE(Quiet());
}

TEST_F(BlockDragTest, TheFillHandleExtendsAlongOneAxis) {
    TTavoGrid& g = Grid();
    Down(FillHandle());
    ASSERT_EQ(g.MouseState(), msFilling);
    Move(Centre(6, 4));
    EXPECT_EQ(g.Gesture().FillDirection, 1);
    EXPECT_EQ(g.Gesture().FillOffset, (TCellCoord{2, 0}));
    Move(Centre(4, 6));
    EXPECT_EQ(g.Gesture().FillDirection, 2);
    EXPECT_EQ(g.Gesture().FillOffset, (TCellCoord{0, 2}));
    // Nothing in the source is merged, so a distance of 3 is accepted although the block is two
    // rows high.
    Move(Centre(4, 7));
    EXPECT_EQ(g.Gesture().FillOffset, (TCellCoord{0, 3}));
    EXPECT_EQ(FiguresShown(), 1);
    Up(Centre(4, 7));
    EXPECT_TRUE(Quiet());
}

TEST_F(BlockDragTest, AFillOverAMergedSourceGoesByWholePeriods) {
    TTavoGrid& g = Grid();
    Merge({3, 3, 4, 3});
    g.SetSelectedRange({3, 3, 4, 4});
    ASSERT_EQ(g.SelectedRange(), (TCellRange{3, 3, 4, 4}));
    Down(FillHandle());
    ASSERT_EQ(g.MouseState(), msFilling);
    Move(Centre(5, 4));  // one column right: one period of 2
    EXPECT_EQ(g.Gesture().FillOffset, (TCellCoord{2, 0}));
    // Three columns round up to 4, and 4 + 4 = 8 lies beyond the last data column, 7.
    Move(Centre(7, 4));  // three columns right: two periods would reach column 8
    EXPECT_EQ(g.Gesture().FillOffset, (TCellCoord{2, 0})) << "the last offset that fits stays";
    EXPECT_EQ(FiguresShown(), 1);
    Up(Centre(7, 4));
    EXPECT_TRUE(Quiet());
}

TEST_F(BlockDragTest, ASelectionCuttingAMergedAreaHasNoBorderZone) {
    TTavoGrid& g = Grid();
    // Column 5 of the area is outside the selection, so neither moving nor filling may be offered:
    // both would tear the area apart.
    Merge({4, 4, 5, 4});
    g.SetSelectedRange({3, 3, 4, 4});
    EXPECT_EQ(g.HitTestMoveFill(LeftEdge().X, LeftEdge().Y), 0);
    EXPECT_EQ(g.HitTestMoveFill(FillHandle().X, FillHandle().Y), 0);
}

TEST_F(BlockDragTest, CapturelostAndAShrinkingGridEndTheDragCleanly) {
    TTavoGrid& g = Grid();
    Down(FillHandle());
    Move(Centre(4, 6));
    // Four rows leave data rows 1 to 3, while the block being dragged reaches row 4. The next move
    // has to notice this and end the drag.
    g.SetRowCount(4);  // the block's rows are gone
    Move(Centre(4, 3));
    EXPECT_TRUE(Quiet());
    EXPECT_TRUE(tavo::testing::StoreInvariantHolds(g));
    // The button is still down from the user's side, so a release with no gesture left has to pass
    // without effect.
    Up(Centre(4, 3));
    EXPECT_TRUE(Quiet());
}

// ---------------------------------------------------------------- cursors

TEST_F(SizingTest, TheCursorAtEachHotZone) {
    TTavoGrid& g = Grid();
    g.SetCurrentCell(3, 3, true);
    g.SetCurrentCell(4, 4, false);
    const TRect sel = g.RangeToRect(g.SelectedRange(), true);
    struct Case {
        const char* name;
        TPoint at;
        bool ctrl;
        int cursor;
    } cases[] = {
        {"a data cell", Centre(2, 2), false, CellCursor},
        {"inside the selection", Centre(3, 3), false, CellCursor},
        {"a column line in the title", ColLine(2), false, crHSplit},
        {"a row line in the title", RowLine(2), false, crVSplit},
        {"the selection's border", {sel.Left + 1, Centre(3, 3).Y}, false, crHandPoint},
        {"the border with Ctrl", {sel.Left + 1, Centre(3, 3).Y}, true, crDrag},
        {"the fill handle", {sel.Right - 2, sel.Bottom - 2}, false, crMultiDrag},
    };
    for (const Case& c : cases) {
        // CursorAt takes no shift state, so Ctrl can reach it only through the key state.
        if (c.ctrl) Peer().KeysDown.insert(vk::VK_CONTROL);
        EXPECT_EQ(g.CursorAt(c.at), c.cursor) << c.name;
        // Asking for the cursor also records the point asked about, so the call is not a pure
        // query.
        EXPECT_EQ(g.Gesture().LastHitPoint, c.at) << c.name;
        Peer().KeysDown.clear();
    }
    // While a gesture runs, the state decides the cursor and not the zone: the same cell shows
    // CellCursor when idle, an arrow during a selection and the sizing cursor during a column
    // drag.
    Down(Centre(2, 2));
    EXPECT_EQ(g.CursorAt(Centre(2, 2)), crArrow) << "during drag-selection";
    Up(Centre(2, 2));
    Down(ColLine(1));
    EXPECT_EQ(g.CursorAt(Centre(2, 2)), crHSplit) << "the gesture's cursor wherever the pointer is";
    Up(ColLine(1));
    // The grid's own pictures are registered as 1001 .. 1003.
    EXPECT_EQ(platform->Cursors.count(CellCursor), 1u);
    EXPECT_EQ(platform->Cursors.count(ZoomInCursor), 1u);
    EXPECT_EQ(platform->Cursors.count(ZoomOutCursor), 1u);
}

// ---------------------------------------------------------------- right button, wheel, timer

TEST_F(MouseTest, ARightPressFocusesTheClickedCellAndPopsTheMenuUp) {
    TTavoGrid& g = Big();
    Merge({4, 4, 5, 5});
    g.SetCurrentCell(2, 2, true);
    log.clear();
    Down(Centre(5, 5), 0, mbRight);
    Up(Centre(5, 5), 0, mbRight);
    EXPECT_EQ(log, (std::vector<std::string>{"click"})) << "only the focus move clicks: no down, no up";
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{4, 4}));
    ASSERT_EQ(platform->Popups.size(), 1u);
    EXPECT_EQ(platform->Popups[0].Menu, &g.ContextMenu());
    // The menu opens at the press position turned into screen coordinates, not at the corner of
    // the focused cell.
    EXPECT_EQ(platform->Popups[0].X, Centre(5, 5).X + Peer().ScreenOrigin.X);
    EXPECT_EQ(platform->Popups[0].Y, Centre(5, 5).Y + Peer().ScreenOrigin.Y);
    // Inside the selection the selection stays.
    g.SetCurrentCell(2, 2, true);
    g.SetCurrentCell(3, 3, false);
    Down(Centre(3, 2), 0, mbRight);
    EXPECT_EQ(g.SelectedRange(), (TCellRange{2, 2, 3, 3}));
    g.SetShowPopup(false);
    Down(Centre(6, 6), 0, mbRight);
    // The presses at (5, 5) and (3, 2) make two. With the menu switched off the third adds none,
    // yet it still moves the focus to (6, 6).
    EXPECT_EQ(platform->Popups.size(), 2u);
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{6, 6}));
    EXPECT_TRUE(Quiet()) << Peer().MouseCapture() << FiguresShown();
}

TEST_F(MouseTest, TheWheelMovesTheCurrentRowAndIsAlwaysHandled) {
    TTavoGrid& g = Big();
    g.SetCurrentCell(3, 6, true);
    EXPECT_TRUE(g.DoMouseWheelDown(0, {0, 0}));
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{3, 7}));
    // The row is already the last one. The wheel still reports itself handled, so a turn at the
    // end of the grid is not passed on.
    EXPECT_TRUE(g.DoMouseWheelDown(0, {0, 0}));
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{3, 7})) << "the last row";
    g.SetCurrentCell(3, 2, true);
    EXPECT_TRUE(g.DoMouseWheelUp(0, {0, 0}));
    EXPECT_EQ(g.CurrentRow(), 1);
    EXPECT_TRUE(g.DoMouseWheelUp(0, {0, 0}));
    EXPECT_EQ(g.CurrentRow(), 1) << "the first data row";
    g.SetCurrentCell(3, 2, true);
    bool asked = false;
    g.OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool& handled) {
        asked = true;
        handled = true;
    };
    EXPECT_TRUE(g.DoMouseWheelDown(0, {0, 0}));
    EXPECT_TRUE(asked);
    EXPECT_EQ(g.CurrentRow(), 2) << "a handler that handles the wheel keeps the row";
}

TEST_F(MouseTest, TheTimerExtendsAndScrollsADragHeldBelowTheView) {
    TTavoGrid& g = Big(ssNone, 400, 300);
    g.SetRowCount(40);
    Down(Centre(2, 2));
    Move(Centre(2, 3));
    const TGridLayout L = g.ComputeLayout();
    // The pointer is placed without a move event, because a pointer held still sends none; the
    // timer has to read the position itself. It is given in screen coordinates, 30 pixels below
    // the last row in full view.
    Peer().CursorScreenPos = Peer().ClientToScreen({Centre(2, 3).X, L.Vert.LastFullEnd + 30});
    const int32_t before = g.SelectionEnd().Y;
    for (int i = 0; i < 10; ++i) g.WMTimer(GestureTimerId);
    // One tick extends by one row: the end goes from row 3 to 13 in ten ticks.
    EXPECT_EQ(g.SelectionEnd().Y, before + 10);
    EXPECT_EQ(g.SelectedRange(), (TCellRange{2, 2, 2, before + 10}));
    EXPECT_GT(g.TopLeftCell().Y, 1) << "the view follows";
    EXPECT_LE(g.SelectionEnd().Y, g.ComputeLayout().Vert.LastFullIndex);
    Up(Peer().ScreenToClient(Peer().CursorScreenPos));
    EXPECT_TRUE(Quiet());
}

TEST_F(MouseTest, TheTimerScrollsAMoveHeldRightOfTheView) {
    TTavoGrid& g = Big(ssNone, 400, 300);
    g.SetColCount(30);
    g.SetCurrentCell(2, 2, true);
    const TRect sel = g.RangeToRect(g.SelectedRange(), true);
    Down({sel.Left + 1, Centre(2, 2).Y});
    ASSERT_EQ(g.MouseState(), msMoving);
    // At x = 395 the pointer is over column 4, which starts at 324 and is cut off by the edge at
    // 400.
    Peer().CursorScreenPos = Peer().ClientToScreen({395, Centre(2, 2).Y});
    for (int i = 0; i < 5; ++i) g.WMTimer(GestureTimerId);
    EXPECT_GT(g.TopLeftCell().X, 1);
    // Without scrolling the offset would stay at 4 - 2 = 2. A larger one shows that the columns
    // scrolled under a still pointer count towards the move.
    EXPECT_GT(g.Gesture().MoveOffset.X, 2);
    EXPECT_EQ(FiguresShown(), 1);
    g.WMCancelMode();
    EXPECT_TRUE(Quiet());
}

TEST_F(MouseTest, TimedSelectionStepStopsAtTheEdges) {
    TTavoGrid& g = Big();
    g.SetCurrentCell(1, 1, true);
    // The direction flags combine, and each axis stops on its own at the first data cell; the
    // second call then moves both axes by one in a single step.
    g.TimedSelectionStep(tdLeft | tdUp);
    EXPECT_EQ(g.SelectionEnd(), (TCellCoord{1, 1}));
    g.TimedSelectionStep(tdRight | tdDown);
    EXPECT_EQ(g.SelectionEnd(), (TCellCoord{2, 2}));
    EXPECT_EQ(g.SelectedRange(), (TCellRange{1, 1, 2, 2}));
}

// ---------------------------------------------------------------- random input

class MouseRandomTest : public MouseFixture, public ::testing::WithParamInterface<int> {};

// Any interleaving of presses (anywhere, any button), moves, releases (with or
// without a press), wheel turns, keys, lost captures, timer ticks and grids
// shrinking mid-drag ends quiet at every release and cancel, and never breaks
// the merged-area invariant or leaves the focus outside the data cells.
TEST_P(MouseRandomTest, AnySequenceEndsQuiet) {
    std::mt19937 rng(static_cast<unsigned>(GetParam()));
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    TTavoGrid& g = Big(ssBoth, 500, 400);
    g.SetColCount(12);
    g.SetRowCount(20);
    g.SetOptions(g.Options() | goColSizing | goRowSizing | goEditing);
    TGridInternals::Model(g).MergeCells({3, 3, 4, 5});
    TGridInternals::Model(g).MergeCells({7, 8, 9, 8});
    int commands = 0;
    // The user picks nothing, or any command item they can reach: an enabled item,
    // inside an enabled submenu. Insert and delete, cut and paste change the grid
    // under the mouse's feet.
    platform->ChoosePopupItem = [&](TPopupMenu& Menu) -> TMenuItem* {
        std::vector<TMenuItem*> reachable;
        for (int32_t i = 0; i < Menu.Items.Count(); ++i) {
            TMenuItem* item = Menu.Items.Items(i);
            // A disabled submenu is skipped together with its items, since the user could not open
            // it.
            if (!item->Enabled) continue;
            if (item->Count() == 0 && item->OnClick && item->Tag != 12) reachable.push_back(item);
            for (int32_t j = 0; j < item->Count(); ++j) reachable.push_back(item->Items(j));
        }
        // Zero stands for closing the menu without a choice, so an empty list is covered too, and
        // the other values are one above the index.
        const int pick = uni(0, static_cast<int>(reachable.size()));
        if (pick == 0) return nullptr;
        ++commands;
        return reachable[static_cast<size_t>(pick - 1)];
    };
    const TMouseButton buttons[] = {mbLeft, mbLeft, mbLeft, mbRight, mbMiddle};
    const TShiftState shifts[] = {0, 0, ssShift, ssCtrl};
    for (int step = 0; step < 600; ++step) {
        // The points reach beyond the 500 x 400 client on all four sides. A braced list is
        // evaluated from left to right, so x is drawn before y and a seed keeps its meaning.
        const TPoint p{uni(-40, 560), uni(-40, 460)};
        const TShiftState shift = shifts[uni(0, 3)];
        // Draws 0 to 4 press, 5 to 10 move and 11 to 13 release, so most steps work on gestures;
        // 14 to 19 give one value each to the wheel, a key, a cancel, a tick, a count change and
        // the Ctrl state.
        const int what = uni(0, 19);
        std::string op;
        bool ended = false;
        if (what < 5) {
            const TMouseButton b = buttons[uni(0, 4)];
            op = "down " + std::to_string(b);
            g.MouseDown(b, shift, p.X, p.Y);
        } else if (what < 11) {
            op = "move";
            g.MouseMove(shift, p.X, p.Y);
        } else if (what < 14) {
            const TMouseButton b = buttons[uni(0, 4)];
            op = "up " + std::to_string(b);
            g.MouseUp(b, shift, p.X, p.Y);
            // Releasing the right button does not end a drag held by the left one, so quiet is not
            // demanded after it.
            ended = b != mbRight;
        } else if (what == 14) {
            op = "wheel";
            if (uni(0, 1)) g.DoMouseWheelDown(shift, p);
            else g.DoMouseWheelUp(shift, p);
        } else if (what == 15) {
            uint16_t key = static_cast<uint16_t>(uni(0, 1) ? vk::VK_DOWN : vk::VK_RIGHT);
            op = "key";
            g.KeyDown(key, shift);
        } else if (what == 16) {
            op = "cancel";
            g.WMCancelMode();
            ended = true;
        } else if (what == 17) {
            op = "timer";
            Peer().CursorScreenPos = Peer().ClientToScreen(p);
            g.WMTimer(GestureTimerId);
        } else if (what == 18) {
            op = "shrink";
            if (uni(0, 1)) g.SetRowCount(uni(3, 20));
            else g.SetColCount(uni(3, 12));
        } else {
            op = "ctrl key state";
            // The state lasts until a later step clears it, so presses and cursor queries in
            // between see Ctrl held.
            if (uni(0, 1)) Peer().KeysDown.insert(vk::VK_CONTROL);
            else Peer().KeysDown.clear();
        }
        SCOPED_TRACE("step " + std::to_string(step) + ": " + op + " at " + Str({p.X, p.Y}));
        if (ended) {
            ASSERT_TRUE(Quiet());
        }
        // Drag feedback is drawn by inverting pixels and erased by drawing it again. Two figures
        // at once would mean that an old one was not erased before the new one.
        ASSERT_LE(FiguresShown(), 1);
        ASSERT_TRUE(tavo::testing::StoreInvariantHolds(g));
        ASSERT_TRUE(geomtest::InDataCells(g, g.CurrentCell())) << Str(g.CurrentCell());
    }
    // The last random step may leave a drag running, so one final left release closes it before
    // quiet is checked.
    g.MouseUp(mbLeft, 0, 0, 0);
    EXPECT_TRUE(Quiet());
    // Without a single command run, the claim that menu changes during mouse input do no harm
    // would pass untested for this seed.
    EXPECT_GT(commands, 0) << "the sequence never ran a menu command";
}

// The upper bound is excluded, so the seeds are 1 to 12.
INSTANTIATE_TEST_SUITE_P(Seeds, MouseRandomTest, ::testing::Range(1, 13));

}  // namespace
