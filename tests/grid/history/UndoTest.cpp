// The undo history: a randomised round trip over every kind of user-level action
// interleaved with undo and redo, compared state for state; targeted cases per action
// kind; and a grid with UndoLimit 0 recording nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "grid/history/UndoRecorder_p.h"
#include "grid/model/CellSnapshot.h"
#include "grid/model/CellStoreTestSupport.h"
#include "grid/GridInternals_p.h"

namespace tavo {
namespace {

using testing::GridFixture;
using testing::StoreInvariantHolds;
using namespace testing::snapshot;

// Everything an undo puts back.
struct State {
    Snap cells;
    int32_t cols = 0, rows = 0, fixedCols = 0, fixedRows = 0;
    std::vector<int32_t> widths, heights;
    TCellCoord cur{}, selEnd{};
    TCellRange sel{};
    // Whether the store and its merged-area index agree (an action such as writing a
    // text into every cell of a range may leave texts in non-master cells: then the
    // undone state must not hold either).
    bool consistent = true;
    // Compares what the grid contains and leaves out the fixed counts, focus and selection. It
    // serves where the selection may have changed without a step, or where only the content has to
    // match.
    bool SameContent(const State& O) const {
        return consistent == O.consistent && cells == O.cells && cols == O.cols && rows == O.rows && widths == O.widths && heights == O.heights;
    }
    // The full comparison adds the fixed counts, the focus and both views of the selection. It is
    // the one used when an undo must lead back to exactly the state before an action.
    bool operator==(const State& O) const {
        return SameContent(O) && fixedCols == O.fixedCols && fixedRows == O.fixedRows && cur == O.cur &&
               selEnd == O.selEnd && sel == O.sel;
    }
};

// Reads every column width and row height as well as the cells, so the cost grows with the grid.
// The random walk calls this after each move and therefore uses small grids.
State Capture(const TCustomTavoGrid& G) {
    State s;
    s.cells = Take(G);
    s.cols = G.ColCount();
    s.rows = G.RowCount();
    s.fixedCols = G.FixedCols();
    s.fixedRows = G.FixedRows();
    for (int32_t c = 0; c < s.cols; ++c) s.widths.push_back(G.GetColWidth(c));
    for (int32_t r = 0; r < s.rows; ++r) s.heights.push_back(G.GetRowHeight(r));
    s.cur = G.CurrentCell();
    s.selEnd = G.SelectionEnd();
    s.sel = G.SelectedRange();
    s.consistent = static_cast<bool>(StoreInvariantHolds(G));
    return s;
}

// The grid belongs to the fixture. Build replaces it, so references taken from an earlier grid end
// there.
class Undo : public GridFixture {
protected:
    std::unique_ptr<TTavoGrid> grid;
    // The content comes from a generator seeded with Seed, so a failing seed can be run again. The
    // limit is set after the grid has been filled, and tests that count steps or undo back to the
    // start rely on the filling leaving no step.
    void Build(unsigned Seed, int32_t Cols, int32_t Rows, int32_t Limit = 1000) {
        grid = std::make_unique<TTavoGrid>(nullptr);
        std::mt19937 rng(Seed);
        Populate(*grid, rng, Cols, Rows);
        grid->SetOptions(grid->Options() | OptionBit(goEditing));
        grid->SetUndoLimit(Limit);
    }
    // Both ends are included: for -2 and 2 the remainder of a division by 5 is 0 to 4, giving -2
    // to 2. An empty span, such as 1 to 0, gives Lo without drawing a number.
    int32_t Pick(std::mt19937& Rng, int32_t Lo, int32_t Hi) {
        return Hi < Lo ? Lo : Lo + static_cast<int32_t>(Rng() % static_cast<unsigned>(Hi - Lo + 1));
    }
    // Starts at a cell outside row 0 and column 0, extends it by up to two columns and rows, and
    // clips it at the last ones. Widening to whole merged areas comes last, so the result can be
    // larger than 3 x 3.
    TCellRange DataRange(std::mt19937& Rng) {
        const TCellCoord a{Pick(Rng, 1, grid->ColCount() - 1), Pick(Rng, 1, grid->RowCount() - 1)};
        const TCellCoord b{std::min(a.X + Pick(Rng, 0, 2), grid->ColCount() - 1),
                           std::min(a.Y + Pick(Rng, 0, 2), grid->RowCount() - 1)};
        return grid->ExpandRangeToMerges(a, b);
    }
    // One random user-level action; exceptions are part of the game (the step of an
    // action that raised is rolled back and not kept).
    void RandomAction(std::mt19937& Rng) {
        TTavoGrid& g = *grid;
        // The range is drawn before the kind of action and is used by most cases; the width,
        // height and count cases ignore it.
        const TCellRange r = DataRange(Rng);
        try {
            switch (Rng() % 19) {
                case 0: g.SetCellEditText(r.Left, r.Top, "e" + std::to_string(Rng() % 100)); break;
                case 1: g.InsertRow(r); break;
                case 2: g.InsertCol(r); break;
                // Deletes only if at least three rows stay. With 5 rows and a range of three, 2
                // would be left, so nothing happens and the caller sees an action without a step.
                case 3: if (g.RowCount() - (r.Bottom - r.Top + 1) >= 3) g.DeleteRow(r); break;
                case 4: if (g.ColCount() - (r.Right - r.Left + 1) >= 3) g.DeleteCol(r); break;
                case 5: g.InsertCellRight(r); break;
                case 6: g.InsertCellDown(r); break;
                case 7: g.DeleteCellRight(r); break;
                case 8: g.DeleteCellDown(r); break;
                case 9: g.MergeCells(r, false); break;
                case 10: g.SplitCells(r); break;
                case 11: g.ClearCells(r); break;
                case 12: g.FillCells(r, Pick(Rng, -3, 3), Pick(Rng, 1, 2)); break;
                case 13: g.CopyMoveCells(r, Pick(Rng, -2, 2), Pick(Rng, -2, 2), Rng() % 2); break;
                case 14:
                    // The copy fills the clipboard first, so the paste has a block of the current
                    // grid to work with. The other half of the draws cuts the same range.
                    g.CopyCells(r);
                    if (Rng() % 2) g.PasteCells({Pick(Rng, 1, g.ColCount() - 1), Pick(Rng, 1, g.RowCount() - 1)});
                    else g.CutCells(r);
                    break;
                case 15: g.SetColWidth(Pick(Rng, 0, g.ColCount() - 1), Pick(Rng, 10, 90)); break;
                case 16: g.SetRowHeight(Pick(Rng, 0, g.RowCount() - 1), Pick(Rng, 10, 50)); break;
                case 17:
                    if (Rng() % 2) g.SetRowCount(Pick(Rng, 3, 10));
                    else g.SetColCount(Pick(Rng, 3, 9));
                    break;
                case 18:
                    if (Rng() % 2) g.ApplyCellPropToRange(r, cpColor, Pick(Rng, 0, 9));
                    else g.ApplyCellPropToRange(r, cpForeText, "p" + std::to_string(Rng() % 10));
                    break;
            }
        } catch (const std::exception&) {
        }
        // One action in four also moves the selection, and this happens even when the action
        // raised. The move is not an undoable change, so the caller has to accept a new selection
        // without a new step.
        if (Rng() % 4 == 0) g.SetSelectedRange(DataRange(Rng));
    }
};

// The grid against the list of states it went through: an action that kept a step
// moves on to a new state, undo and redo walk the list, and every state met again
// is equal to the one recorded, record for record.
TEST_F(Undo, RandomRoundTripMatchesEveryStateWalkedThrough) {
    size_t actions = 0, undos = 0, redos = 0;
    // Each of the 150 rounds per seed adds one to exactly one counter, so the walk ends after 667
    // seeds, at 100,050 moves. The closing undo and redo runs are not counted.
    for (unsigned seed = 1; actions + undos + redos < 100000; ++seed) {
        Build(seed, 4 + static_cast<int32_t>(seed % 4), 4 + static_cast<int32_t>(seed % 5));
        std::mt19937 rng(seed * 7919u);
        // line[pos] is the state the grid should be in now, and pos is also the number of steps
        // that can be undone. Entries after pos are the states that redo can still reach.
        std::vector<State> line{Capture(*grid)};
        size_t pos = 0;
        for (int k = 0; k < 150; ++k) {
            // 0 and 1 ask for an undo, 2 and 3 for a redo, the rest for an action. An undo that is
            // not possible falls through to a redo if there is one, and otherwise to an action.
            const unsigned dice = rng() % 10;
            if (dice < 2 && grid->CanUndo()) {
                // Checked before the decrement, because pos is unsigned and would wrap around at
                // 0.
                ASSERT_GT(pos, 0u);
                grid->Undo();
                --pos;
                ++undos;
                ASSERT_TRUE(Capture(*grid) == line[pos]) << "seed " << seed << " step " << k << " after undo";
            } else if (dice < 4 && grid->CanRedo()) {
                grid->Redo();
                ++pos;
                ++redos;
                ASSERT_LT(pos, line.size());
                ASSERT_TRUE(Capture(*grid) == line[pos]) << "seed " << seed << " step " << k << " after redo";
            } else {
                // A kept step is recognised by the changed count. This works because the limit is
                // 1000 and a seed makes at most 150 actions, so no old step is dropped to make
                // room and the count cannot stand still.
                const size_t before = grid->UndoHistory().UndoCount();
                RandomAction(rng);
                ++actions;
                State now = Capture(*grid);
                if (grid->UndoHistory().UndoCount() != before) {
                    ASSERT_FALSE(grid->CanRedo());
                    // A new step ends the old future. With five states and pos at 2, the last two
                    // are cut off, the new state becomes the fourth and pos moves to 3.
                    line.resize(pos + 1);
                    line.push_back(std::move(now));
                    ++pos;
                } else {
                    // No step: nothing but the selection may have changed.
                    ASSERT_TRUE(now.SameContent(line[pos])) << "seed " << seed << " step " << k << " changed without a step";
                    // The selection may have moved without a step. The newer state is stored
                    // because a later undo must come back to the selection as it was just before
                    // the next action.
                    line[pos] = std::move(now);
                    // An action that keeps no step may still have emptied the redo list, and then
                    // the states after pos can no longer be reached.
                    if (!grid->CanRedo()) line.resize(pos + 1);
                }
            }
        }
        // Undo everything, then redo everything.
        while (grid->CanUndo()) grid->Undo(), --pos;
        ASSERT_EQ(pos, 0u);
        // The full undo and redo runs at the end compare content only, and they also show that the
        // number of steps matches the list, since pos must arrive at 0.
        ASSERT_TRUE(Capture(*grid).SameContent(line[0])) << "seed " << seed;
        while (grid->CanRedo()) grid->Redo(), ++pos;
        ASSERT_TRUE(Capture(*grid).SameContent(line.back())) << "seed " << seed;
    }
    // The walk really went back and forth.
    EXPECT_GT(undos, 10000u);
    // A history that recorded nothing would pass every comparison above without ever going back or
    // forth, so a minimum number of moves is required.
    EXPECT_GT(redos, 2000u);
    std::printf("actions %zu, undos %zu, redos %zu\n", actions, undos, redos);
}

// Widens a range to the merged areas it touches. The random content decides where these lie, so a
// fixed range could otherwise cut through one.
TCellRange Aligned(const TTavoGrid& G, TCellRange R) { return G.ExpandRangeToMerges({R.Left, R.Top}, {R.Right, R.Bottom}); }

// Each action kind: one step; undo gives the state before, redo the state after.
TEST_F(Undo, EachActionIsOneStepUndoneAndRedone) {
    struct Case {
        const char* name;
        std::function<void(TTavoGrid&)> act;
    };
    // The ranges suit the grid of 6 columns and 7 rows built below, whose data cells are columns 1
    // to 5 and rows 1 to 6. The grouped case splits before it shrinks, because a count that cuts
    // through a merged area is refused, and the group makes the three calls one step.
    const std::vector<Case> cases{
        {"edit", [](TTavoGrid& g) { g.SetCellEditText(2, 2, "new"); }},
        {"insert row", [](TTavoGrid& g) { g.InsertRow(Aligned(g, {1, 2, 5, 3})); }},
        {"insert col", [](TTavoGrid& g) { g.InsertCol(Aligned(g, {2, 1, 2, 6})); }},
        {"delete row", [](TTavoGrid& g) { g.DeleteRow(Aligned(g, {1, 2, 5, 2})); }},
        {"delete col", [](TTavoGrid& g) { g.DeleteCol(Aligned(g, {3, 1, 4, 6})); }},
        {"insert cell right", [](TTavoGrid& g) { g.InsertCellRight(Aligned(g, {1, 1, 1, 1})); }},
        {"insert cell down", [](TTavoGrid& g) { g.InsertCellDown(Aligned(g, {1, 1, 1, 1})); }},
        {"delete cell right", [](TTavoGrid& g) { g.DeleteCellRight(Aligned(g, {1, 1, 1, 1})); }},
        {"delete cell down", [](TTavoGrid& g) { g.DeleteCellDown(Aligned(g, {1, 1, 1, 1})); }},
        {"merge", [](TTavoGrid& g) { g.MergeCells(g.ExpandRangeToMerges({1, 1}, {3, 3}), false); }},
        {"split", [](TTavoGrid& g) { g.SplitCells(Aligned(g, {1, 1, 5, 6})); }},
        {"clear", [](TTavoGrid& g) { g.ClearCells(Aligned(g, {1, 1, 5, 6})); }},
        {"fill", [](TTavoGrid& g) { g.FillCells(g.ExpandRangeToMerges({1, 1}, {1, 1}), 3, 2); }},
        {"copy-move", [](TTavoGrid& g) { g.CopyMoveCells(g.ExpandRangeToMerges({1, 1}, {1, 1}), 1, 1, true); }},
        {"cut", [](TTavoGrid& g) { g.CutCells(g.ExpandRangeToMerges({2, 2}, {3, 3})); }},
        {"col width", [](TTavoGrid& g) { g.SetColWidth(3, 17); }},
        {"row height", [](TTavoGrid& g) { g.SetRowHeight(3, 9); }},
        {"row count", [](TTavoGrid& g) { g.SetRowCount(9); }},
        {"split and shrink, grouped", [](TTavoGrid& g) { g.BeginUndoGroup(); g.SplitCells({1, 1, 5, 6}); g.SetColCount(4); g.SetRowCount(4); g.EndUndoGroup(); }},
        {"col count", [](TTavoGrid& g) { g.SetColCount(12); }},
        {"apply to all", [](TTavoGrid& g) { g.ApplyCellPropToAll(cpBackText, "all"); }},
        {"apply to range", [](TTavoGrid& g) { g.ApplyCellPropToRange({1, 1, 3, 3}, cpFontSize, 20); }},
    };
    for (const Case& c : cases) {
        Build(11, 6, 7);
        grid->SetColWidth(5, 55);  // explicit extents, so that a shrink has widths to lose
        grid->SetRowHeight(5, 22);
        // The last columns and rows, column 1 and row 1 blank and unmerged, so that cells may be pushed out.
        for (TCellRange edge : {TCellRange{4, 1, 5, 6}, TCellRange{1, 5, 5, 6}, TCellRange{1, 1, 1, 6}, TCellRange{1, 1, 5, 1}}) {
            grid->SplitCells(edge);
            grid->ClearCells(edge);
        }
        // A read-only cell could refuse a change, and the case would then have nothing to undo.
        grid->ApplyCellPropToAll(cpReadOnly, 0);
        // Column 1 has just been cleared, so this text gives the cell cases at (1, 1) something to
        // move: inserting down pushes it from row 2 to row 3, deleting down pulls it up to row 1.
        grid->SetCellEditText(1, 2, "src");
        grid->ClearUndo();
        const State s0 = Capture(*grid);
        c.act(*grid);
        const State s1 = Capture(*grid);
        // Guards the test itself: a case without any effect would pass the undo and redo checks
        // for nothing.
        ASSERT_FALSE(s1.SameContent(s0)) << c.name << ": the case changes nothing";
        EXPECT_EQ(grid->UndoHistory().UndoCount(), 1u) << c.name;
        grid->Undo();
        EXPECT_TRUE(Capture(*grid) == s0) << c.name;
        grid->Redo();
        EXPECT_TRUE(Capture(*grid).SameContent(s1)) << c.name;
        // The second undo shows that the redo left a step behind that can be undone just as the
        // first one was.
        grid->Undo();
        EXPECT_TRUE(Capture(*grid) == s0) << c.name;
    }
}

TEST_F(Undo, LimitZeroRecordsNothing) {
    Build(3, 6, 7, 0);
    std::mt19937 rng(5);
    // Uses the same mix of actions as the round trip, including those that raise, so a path that
    // records despite the limit leaves a trace in the checks below.
    for (int k = 0; k < 300; ++k) RandomAction(rng);
    EXPECT_FALSE(grid->CanUndo());
    EXPECT_FALSE(grid->CanRedo());
    EXPECT_EQ(grid->UndoHistory().Bytes(), 0u);
    grid->Undo();  // nothing to do
}

// Switching the history off and on again: nothing is recorded meanwhile, and
// afterwards both the grid's actions and a host's writes through the cell model are.
TEST_F(Undo, LimitSwitchedOffAndOnAgainRecordsAgain) {
    Build(9, 6, 7, 5);
    grid->SetCellEditText(1, 1, "a");
    EXPECT_TRUE(grid->CanUndo());
    // Setting the limit to 0 also drops the step already kept, so CanUndo turns false at once.
    grid->SetUndoLimit(0);
    EXPECT_FALSE(grid->CanUndo());
    grid->SetCellEditText(1, 1, "b");
    // Writes through the cell model below the grid's own methods, the way a host would. Both
    // routes have to respect the limit.
    TGridInternals::Model(*grid).SetBackText(2, 2, TText("host"));
    EXPECT_FALSE(grid->CanUndo());
    grid->SetUndoLimit(5);
    // Taken after the unrecorded writes, so the two undos must stop at "b" and "host" and not
    // return to "a".
    const State s = Capture(*grid);
    grid->SetCellEditText(1, 1, "c");
    TGridInternals::Model(*grid).SetBackText(2, 2, TText("host again"));
    EXPECT_EQ(grid->UndoHistory().UndoCount(), 2u);
    grid->Undo();
    grid->Undo();
    EXPECT_TRUE(Capture(*grid) == s);
}

TEST_F(Undo, LimitKeepsTheNewestStepsAndEventsFire) {
    // With room for two steps, the third edit pushes out the first. Two undos then lead back to
    // s1, which still contains "a", and s0 can no longer be reached.
    Build(4, 6, 7, 2);
    int undone = 0, redone = 0;
    grid->OnUndo = [&](TObject*) { ++undone; };
    grid->OnRedo = [&](TObject*) { ++redone; };
    const State s0 = Capture(*grid);
    grid->SetCellEditText(1, 1, "a");
    const State s1 = Capture(*grid);
    grid->SetCellEditText(2, 2, "b");
    grid->SetCellEditText(3, 3, "c");
    grid->Undo();
    grid->Undo();
    EXPECT_FALSE(grid->CanUndo());  // the first edit fell off
    EXPECT_TRUE(Capture(*grid) == s1);
    EXPECT_FALSE(Capture(*grid) == s0);
    grid->Redo();
    EXPECT_EQ(undone, 2);
    EXPECT_EQ(redone, 1);
    grid->SetCellEditText(1, 1, "z");  // a new action drops the redo list
    EXPECT_FALSE(grid->CanRedo());
    grid->ClearUndo();
    EXPECT_FALSE(grid->CanUndo());
}

TEST_F(Undo, GroupIsOneStepAndUnchangedActionsLeaveNone) {
    Build(5, 6, 7);
    const State s0 = Capture(*grid);
    grid->BeginUndoGroup();
    grid->SetCellEditText(1, 1, "x");
    grid->InsertRow({1, 2, 1, 2});
    grid->SetColWidth(2, 33);
    grid->EndUndoGroup();
    EXPECT_EQ(grid->UndoHistory().UndoCount(), 1u);
    // Writes back the text the cell already shows, taken from whichever of its two texts is
    // visible. Neither this nor the repeated width of 33 changes anything, so the count must stay
    // at 1.
    grid->SetCellEditText(1, 1, grid->CellAt(1, 1).ShowForeText ? grid->CellAt(1, 1).ForeText.str()
                                                                  : grid->CellAt(1, 1).BackText.str());
    grid->SetColWidth(2, 33);
    EXPECT_EQ(grid->UndoHistory().UndoCount(), 1u);
    grid->Undo();
    EXPECT_TRUE(Capture(*grid) == s0);
}

TEST_F(Undo, FailedActionIsRolledBackAndKeepsNoStep) {
    Build(6, 6, 7);
    const State s0 = Capture(*grid);
    // The exception leaves the block while the guard is alive, so the guard's end has to take back
    // the text and the inserted column, both of which had already succeeded.
    EXPECT_THROW(
        {
            TUndoGuard guard(*grid);
            grid->SetCellEditText(1, 1, "x");
            grid->InsertCol({2, 1, 2, 1});
            throw EInvalidGridOperation("stop");
        },
        EInvalidGridOperation);
    EXPECT_FALSE(grid->CanUndo());
    EXPECT_TRUE(Capture(*grid).SameContent(s0));
}

// Inserting a row at the top of many rows keeps a line of records, not the grid.
TEST_F(Undo, InsertRowStepIsSmall) {
    grid = std::make_unique<TTavoGrid>(nullptr);
    grid->SetColCount(6);
    grid->SetRowCount(20000);
    grid->SetUndoLimit(10);
    // Writes rows 1, 98, 195 and so on. Row 98 is the one compared below, and the inserted row
    // moves it down by one until the undo.
    for (int32_t r = 1; r < 20000; r += 97) grid->SetCellEditText(3, r, "v" + std::to_string(r));
    grid->ClearUndo();
    // Joins both texts of the cell, so the comparison holds whichever of the two the edit wrote
    // to.
    const std::string before = grid->CellAt(3, 98).ForeText.str() + grid->CellAt(3, 98).BackText.str();
    grid->InsertRow({1, 1, 5, 1});
    EXPECT_LT(grid->UndoHistory().Bytes(), 8192u);
    grid->Undo();
    EXPECT_EQ(grid->RowCount(), 20000);
    EXPECT_EQ(grid->CellAt(3, 98).ForeText.str() + grid->CellAt(3, 98).BackText.str(), before);
    // Measured again after the undo, because the step now waits on the redo side and must be just
    // as small there.
    EXPECT_LT(grid->UndoHistory().Bytes(), 8192u);
}

TEST_F(Undo, StreamsUndoLimitOnlyWhenSet) {
    Build(7, 5, 5, 0);
    EXPECT_EQ(grid->UndoLimit(), 0);
    // A negative limit is stored as 0, the value that turns the history off.
    grid->SetUndoLimit(-3);
    EXPECT_EQ(grid->UndoLimit(), 0);
}

TEST_F(Undo, CtrlZAndCtrlYInTheGrid) {
    Build(8, 6, 7);
    const State s0 = Capture(*grid);
    grid->SetCellEditText(2, 2, "k");
    const State s1 = Capture(*grid);
    // The key is set anew before each press, so no press depends on what the previous call left in
    // the variable.
    uint16_t key = 'Z';
    grid->KeyDown(key, ssCtrl);
    EXPECT_TRUE(Capture(*grid) == s0);
    key = 'Y';
    grid->KeyDown(key, ssCtrl);
    EXPECT_TRUE(Capture(*grid) == s1);
    key = 'Z';
    grid->KeyDown(key, ssCtrl);
    key = 'Z';
    // Ctrl+Shift+Z is a second way to redo: the press before it undid the edit, and this one
    // brings it back.
    grid->KeyDown(key, ssCtrl | ssShift);
    EXPECT_TRUE(Capture(*grid) == s1);
}

}  // namespace
}  // namespace tavo
