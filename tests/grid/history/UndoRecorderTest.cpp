// The undo recorder: a step holds what changed (not what moved), so its size follows
// the change and not the grid; restoring goes through the grid's own rules (fixed
// counts, focus and selection together, never in the fixed band); a failed or refused
// operation keeps no step and leaves the redo list; what a host changed and nobody
// recorded is not reverted; and ShiftAxisCells is bounded, checked first and undone
// whole (counts, extents, records).
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>

#include "grid/history/UndoRecorder_p.h"
#include "grid/interaction/InplaceEditor.h"
#include "grid/model/CellSnapshot.h"
#include "grid/model/CellStoreTestSupport.h"

namespace tavo {
namespace {

using testing::GridFixture;
using testing::StoreInvariantHolds;

// The fixture owns a single grid, and the reference that Make returns points into it. A reference
// therefore dies at the next Make or at grid.reset(), and a looping test has to fetch a new one in
// each round.
class UndoRecorderTest : public GridFixture {
protected:
    std::unique_ptr<TTavoGrid> grid;
    // The undo limit is set last, after the grid has its size and options. Tests that undo until
    // CanUndo is false and then expect the row count given here rely on this sizing leaving no
    // step behind.
    TTavoGrid& Make(int32_t Cols, int32_t Rows, int32_t Limit = 100) {
        grid = std::make_unique<TTavoGrid>(nullptr);
        grid->SetColCount(Cols);
        grid->SetRowCount(Rows);
        grid->SetOptions(grid->Options() | OptionBit(goEditing) | OptionBit(goRangeSelect));
        grid->SetUndoLimit(Limit);
        return *grid;
    }
    std::string Texts(int32_t Col, int32_t From, int32_t To) {
        std::string s;
        for (int32_t r = From; r <= To; ++r) s += grid->ForeText(Col, r) + "|";
        return s;
    }
};

// ---------------------------------------------------------------- size of a step
// (the grid is small enough for the sanitizer build; bench_undo measures 26 x 1,000,000)

TEST_F(UndoRecorderTest, AStepOfAStructuralOperationGrowsWithTheChangeNotWithTheGrid) {
    // Each case works near the top or left edge of a 12 x 20,000 grid, so that nearly everything
    // lies beyond the change. A cell inserted at row 10 of column 3 moves the cells of almost
    // 20,000 rows, while the change itself is one cell.
    struct Case {
        const char* name;
        std::function<void(TTavoGrid&)> act;
    } cases[] = {
        {"InsertCellDown at row 10", [](TTavoGrid& g) { g.InsertCellDown({3, 10, 3, 10}); }},
        {"DeleteCellDown at row 10", [](TTavoGrid& g) { g.DeleteCellDown({3, 10, 3, 10}); }},
        {"InsertCellRight at row 10", [](TTavoGrid& g) { g.InsertCellRight({3, 10, 3, 10}); }},
        {"InsertCol", [](TTavoGrid& g) { g.InsertCol({3, 1, 3, g.RowCount() - 1}); }},
        {"InsertRow at row 10", [](TTavoGrid& g) { g.InsertRow({1, 10, g.ColCount() - 1, 10}); }},
        {"ShiftAxisCells rows", [](TTavoGrid& g) { g.ShiftAxisCells(10, 3, true); }},
        {"ShiftAxisCells columns", [](TTavoGrid& g) { g.ShiftAxisCells(4, 1, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTavoGrid& g = Make(12, 20000);
        // Texts in rows 1 to 39 lie on both sides of row 10, so the operations move real content,
        // and a restore that is off by one row shows up in the snapshot.
        for (int32_t r = 1; r < 40; ++r) g.SetForeText(3, r, "t" + std::to_string(r));
        // The texts above are edits too. Without this the count of exactly one step below would
        // include them.
        g.ClearUndo();
        const auto before = testing::snapshot::Take(g);
        const int32_t cols = g.ColCount(), rows = g.RowCount();
        c.act(g);
        // An assertion rather than an expectation: the size measured next and the single Undo mean
        // something only if the whole operation is one step.
        ASSERT_EQ(g.UndoHistory().UndoCount(), 1u);
        // 20,000 rows of 96-byte records would be 1.9 MB for one band (a copy of what moved).
        EXPECT_LT(g.UndoHistory().Bytes(), 64u * 1024u);
        g.Undo();
        EXPECT_EQ(g.ColCount(), cols);
        EXPECT_EQ(g.RowCount(), rows);
        EXPECT_TRUE(testing::snapshot::Take(g) == before);
        EXPECT_TRUE(StoreInvariantHolds(g));
        // Make constructs the new grid before its assignment frees the old one, so dropping the
        // grid here keeps two of them from being alive at once.
        grid.reset();
    }
}

// ---------------------------------------------------------------- ShiftAxisCells

TEST_F(UndoRecorderTest, ShiftAxisCellsIsBoundedAndChecksBeforeChangingAnything) {
    // The numbers are for a grid of 6 columns and 8 rows. Adding INT32_MAX rows to 8 does not fit
    // in 32 bits, 300 more columns would make 306, only the five rows 3 to 7 exist from index 3 on
    // when six are to go, and index 9 lies beyond the last row, 7.
    struct Case {
        const char* name;
        int32_t index, amount;
        bool rows;
        const char* message;
    } cases[] = {
        {"rows past 32 bits", 2, INT32_MAX, true, "Grid too large for operation"},
        {"columns past the column limit", 2, 300, false, "Grid too large for operation"},
        {"more rows removed than there are", 3, -6, true, "Too many rows or columns deleted"},
        {"index past the end", 9, 1, true, "Grid index out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTavoGrid& g = Make(6, 8);
        for (int32_t r = 1; r < 8; ++r) g.SetForeText(1, r, "r" + std::to_string(r));
        const auto before = testing::snapshot::Take(g);
        // A plain try block is used because the message is compared as well as the type. An
        // exception of another type is not caught here and fails the test.
        try {
            g.ShiftAxisCells(c.index, c.amount, c.rows);
            ADD_FAILURE() << "no exception";
        } catch (const EInvalidGridOperation& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // The refusal must come before the first change, so counts, records and the text of the
        // last row are all as they were, with no undo involved.
        EXPECT_EQ(g.ColCount(), 6);
        EXPECT_EQ(g.RowCount(), 8);
        EXPECT_TRUE(testing::snapshot::Take(g) == before);
        EXPECT_EQ(g.ForeText(1, 7), "r7");
        grid.reset();
    }
}

TEST_F(UndoRecorderTest, ShiftAxisCellsIsUndoneWithCountsExtentsAndRecords) {
    // Adding three rows makes 15 and removing three makes 9. Both start at row 5, inside the
    // merged area of rows 4 to 6, so the undo has to restore a merged area that the shift ran
    // into.
    for (int32_t amount : {3, -3}) {
        SCOPED_TRACE(amount);
        TTavoGrid& g = Make(6, 12);
        for (int32_t r = 1; r < 12; ++r) {
            g.SetForeText(2, r, "r" + std::to_string(r));
            // Every data row gets its own height, 21 for row 1 up to 31 for row 11, so heights put
            // back one row off cannot pass.
            g.SetRowHeight(r, 20 + r);
        }
        g.MergeCells({3, 4, 4, 6}, false);
        g.ClearUndo();
        const auto before = testing::snapshot::Take(g);
        std::vector<int32_t> heights;
        for (int32_t r = 0; r < 12; ++r) heights.push_back(g.GetRowHeight(r));
        g.ShiftAxisCells(5, amount, true);
        EXPECT_EQ(g.RowCount(), 12 + amount);
        g.Undo();
        EXPECT_EQ(g.RowCount(), 12);
        for (int32_t r = 0; r < 12; ++r) EXPECT_EQ(g.GetRowHeight(r), heights[r]) << r;
        EXPECT_TRUE(testing::snapshot::Take(g) == before);
        EXPECT_TRUE(StoreInvariantHolds(g));
        g.Redo();
        EXPECT_EQ(g.RowCount(), 12 + amount);
        grid.reset();
    }
}

// ---------------------------------------------------------------- the grid's rules on undo

TEST_F(UndoRecorderTest, UndoingADeleteOfEveryScrollingRowPutsTheFocusAmongTheDataCells) {
    TTavoGrid& g = Make(6, 6);
    // The fixed count does not include row 0. With two fixed rows, rows 0 to 2 stay in place and
    // rows 3 to 5 scroll, which is why the checks below ask for a row greater than FixedRows().
    g.SetFixedRows(2);
    g.SetCurrentCell(2, 4, true);
    g.DeleteRow({1, 3, 5, 5});  // every scrolling row: the grid keeps one, the fixed count drops
    g.Undo();
    EXPECT_EQ(g.RowCount(), 6);
    EXPECT_EQ(g.FixedRows(), 2);
    // The undo has to restore the fixed count along with the rows. A focus or selection left where
    // the shrunken grid had it could otherwise end up inside the fixed band, at row 2 or above.
    EXPECT_GT(g.CurrentCell().Y, g.FixedRows());
    EXPECT_GT(g.SelectedRange().Top, g.FixedRows());
    EXPECT_GE(g.TopLeftCell().Y, g.FixedRows() + 1);
}

TEST_F(UndoRecorderTest, UndoingARowCountBelowTheFixedRowsGivesBackBoth) {
    TTavoGrid& g = Make(6, 6);
    g.SetFixedRows(2);
    // Three rows have room for row 0, one fixed row and one scrolling row, so the fixed count
    // drops from 2 to 1. A single Undo must bring back both numbers.
    g.SetRowCount(3);
    EXPECT_EQ(g.FixedRows(), 1);
    g.Undo();
    EXPECT_EQ(g.RowCount(), 6);
    EXPECT_EQ(g.FixedRows(), 2);
}

TEST_F(UndoRecorderTest, FocusAndSelectionComeBackTogetherAfterAnEditAndAMove) {
    TTavoGrid& g = Make(6, 6);
    g.SetBounds(0, 0, 600, 400);
    g.HandleNeeded();
    g.SetFocus();
    g.SetCurrentCell(1, 1, true);
    // The characters arrive as typed input, so the text passes through the in-place editor and not
    // through a direct write to the cell.
    for (char32_t ch : std::u32string_view(U"abc")) g.WMChar(ch);
    Platform().ProcessMessages();
    uint16_t down = vk::VK_DOWN;
    ASSERT_NE(g.InplaceEditor(), nullptr);
    // The Down key commits the text and leaves the cell. The step must therefore hold the focus
    // from before the edit, (1, 1), and not the cell the key moved to.
    g.InplaceEditor()->KeyDown(down, 0);
    ASSERT_EQ(g.ForeText(1, 1), "abc");
    g.Undo();
    EXPECT_EQ(g.ForeText(1, 1), "");
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{1, 1}));
    EXPECT_EQ(g.SelectedRange(), (TCellRange{1, 1, 1, 1}));
}

TEST_F(UndoRecorderTest, UndoAfterAResizeAHandlerWroteDuringKeepsTheFocusInsideTheGrid) {
    TTavoGrid& g = Make(6, 10);
    g.SetCurrentCell(2, 8, true);
    bool once = true;
    // Shrinking to 5 rows forces the focus off row 8, and this handler then writes a cell in the
    // middle of the resize. The flag limits it to one write.
    g.OnSelectCell = [&](TObject*, int32_t, int32_t, bool&) {
        if (once) {
            once = false;
            g.SetForeText(1, 1, "from the handler");
        }
    };
    g.SetRowCount(5);
    g.OnSelectCell = nullptr;
    // The number of steps is left open; what counts is that focus, selection end and selection lie
    // inside the grid after each single undo, not just after the last.
    while (g.CanUndo()) {
        g.Undo();
        EXPECT_LT(g.CurrentCell().Y, g.RowCount());
        EXPECT_LT(g.SelectionEnd().Y, g.RowCount());
        EXPECT_LT(g.SelectedRange().Bottom, g.RowCount());
    }
    EXPECT_EQ(g.RowCount(), 10);
    EXPECT_EQ(g.ForeText(1, 1), "");
}

// ---------------------------------------------------------------- what is not the step's

TEST_F(UndoRecorderTest, AHostTextWrittenDuringUndoIsNotTakenAwayByRedo) {
    TTavoGrid& g = Make(6, 6);
    g.SetCurrentCell(3, 3, true);
    g.ClearCells({1, 1, 1, 1});
    g.SetForeText(2, 2, "action");
    g.SetCurrentCell(4, 4, true);
    // The step was recorded with the focus at (3, 3), and the focus is now at (4, 4). Undo moves
    // it back, which fires this handler while the undo is still running.
    g.OnSelectCell = [&](TObject*, int32_t, int32_t, bool&) { g.SetForeText(5, 5, "host"); };
    g.Undo();
    g.OnSelectCell = nullptr;
    EXPECT_EQ(g.ForeText(2, 2), "");
    EXPECT_EQ(g.ForeText(5, 5), "host");
    // The redo may replay only the recorded action. If the handler's write had been taken into the
    // step, this call would change (5, 5) as well.
    g.Redo();
    EXPECT_EQ(g.ForeText(2, 2), "action");
    EXPECT_EQ(g.ForeText(5, 5), "host");
}

TEST_F(UndoRecorderTest, AFieldAHostChangedLaterIsNotRevertedByUndo) {
    TTavoGrid& g = Make(6, 6);
    g.SetForeText(2, 2, "typed");
    g.GetCellInfo(2, 2).Color = clRed;  // through the host's own record: never recorded
    g.Undo();
    EXPECT_EQ(g.ForeText(2, 2), "");
    EXPECT_EQ(g.CellAt(2, 2).Color, clRed);
}

TEST_F(UndoRecorderTest, ARefusedOrFailedOperationKeepsNoStepAndTheRedoList) {
    struct Case {
        const char* name;
        std::function<void(TTavoGrid&)> act;
    } cases[] = {
        {"InsertCellDown refused by the data-loss guard",
         [](TTavoGrid& g) {
             // Row 5 is the last row, so inserting a cell above it in column 3 would push this
             // text out of the grid.
             g.SetForeText(3, 5, "bottom");
             g.ClearUndo();
             // Writing and undoing leaves one step to redo and none to undo, the state the refused
             // operation must not disturb.
             g.SetForeText(2, 2, "x");
             g.Undo();
             g.InsertCellDown({3, 2, 3, 2});
         }},
        {"SetRowCount across a merged area",
         [](TTavoGrid& g) {
             // The area covers rows 4 and 5. Five rows would end at row 4 and cut it in two.
             g.MergeCells({2, 4, 3, 5}, false);
             g.ClearUndo();
             g.SetForeText(2, 2, "x");
             g.Undo();
             g.SetRowCount(5);
         }},
        {"ShiftAxisCells refused",
         [](TTavoGrid& g) {
             g.SetForeText(2, 2, "x");
             g.Undo();
             EXPECT_THROW(g.ShiftAxisCells(2, INT32_MAX, true), EInvalidGridOperation);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTavoGrid& g = Make(6, 6);
        c.act(g);
        EXPECT_FALSE(g.CanUndo());
        EXPECT_TRUE(g.CanRedo());
        // CanRedo alone would not show that the step still works, so it is replayed and its text
        // checked.
        g.Redo();
        EXPECT_EQ(g.ForeText(2, 2), "x");
        grid.reset();
    }
}

}  // namespace
}  // namespace tavo
