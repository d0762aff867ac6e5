// The cell model's operations: the change hook, writes that break areas, the
// two-step resize, and the structural primitives against the block-transfer
// algorithms of insertion and deletion, run literally on a snapshot of random grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "grid/model/CellSnapshot.h"
#include "grid/model/CellStoreTestSupport.h"
#include "grid/GridInternals_p.h"
#include "grid/model/CellModelWrites_p.h"

namespace tavo {
namespace {

using testing::GridFixture;
using testing::StoreInvariantHolds;
using namespace testing::snapshot;

// Exercises the cell model through TGridInternals on freshly built grids, in two styles. Fixed
// scenarios make a few calls and check spans, texts, record addresses or exceptions directly. The
// seeded tests fill a random grid, pick an operation, bring the grid into the state the operation
// expects, take a snapshot, run the reference on that snapshot and the model on the grid, then
// compare the two cell by cell. The snapshot has to come after the preparation and before the
// model call, or the two sides start from different cells. Each reference works along one
// direction only, so the other direction goes through a transposed snapshot.
class CellModelTest : public GridFixture {};

// ---------------------------------------------------------------- announcements and writes

TEST_F(CellModelTest, EveryChangeIsAnnouncedBeforeAndAfterWithItsRectangle) {
    TTavoGrid grid(nullptr);
    TCellModel& model = TGridInternals::Model(grid);
    std::vector<std::string> log;
    // The hook also records the text of cell (2, 3) at the moment it runs, so the log shows
    // whether a call came before or after the records changed, and not just its phase and
    // rectangle.
    model.OnChange = [&](TCellChangePhase Phase, const TCellRange& R) {
        log.push_back(std::string(Phase == TCellChangePhase::Before ? "before " : "after ") +
                      std::to_string(R.Left) + "," + std::to_string(R.Top) + "," + std::to_string(R.Right) + "," +
                      std::to_string(R.Bottom) + " " + grid.CellAt(2, 3).ForeText.str());
    };
    grid.SetForeText(2, 3, "new");
    grid.ApplyCellPropToRange({1, 1, 2, 2}, cpColor, clRed);
    model.MergeCells({2, 3, 3, 4});
    grid.SetRowCount(7);
    model.DeleteLines(1, 1, true);  // the area below moves up: from its first row on
    // Growing from five rows to seven announces only the new rows 5 and 6, over all columns. The
    // delete announces everything from row 1 to the last row, without column 0. Its last entry has
    // no text because "new" moved up from row 3 to row 2 with its area.
    EXPECT_EQ(log, (std::vector<std::string>{"before 2,3,2,3 ", "after 2,3,2,3 new", "before 1,1,2,2 new",
                                             "after 1,1,2,2 new", "before 2,3,3,4 new", "after 2,3,3,4 new",
                                             "before 0,5,4,6 new", "after 0,5,4,6 new", "before 1,1,4,6 new",
                                             "after 1,1,4,6 "}));
}

TEST_F(CellModelTest, AResetThatCutsAnAreaSplitsWhatIsLeftOfIt) {
    TTavoGrid grid(nullptr);
    TGridInternals::Model(grid).MergeCells({1, 1, 3, 2});
    grid.SetForeText(1, 1, "master");
    // Column 3 is the right edge of the area (1, 1, 3, 2), so the reset takes only part of it. The
    // remaining cells in columns 1 and 2 must become single cells, since an area may not claim
    // cells that no longer belong to it.
    grid.ResetCellRange({3, 1, 3, 4});
    EXPECT_EQ(grid.CellSpan(2, 2), (TCellRange{2, 2, 2, 2}));
    EXPECT_EQ(grid.CellAt(1, 1).ForeText, "master") << "the cells outside the range keep their contents";
    EXPECT_TRUE(grid.IsRangeMergeAligned({1, 1, 1, 1}));
    EXPECT_TRUE(StoreInvariantHolds(grid));
}

TEST_F(CellModelTest, WriteCellsKeepsWholeAreasAndSplitsPartialOnes) {
    TTavoGrid grid(nullptr);
    TCellModel& model = TGridInternals::Model(grid);
    // A whole area written cell by cell counts; one written into part of its cells does not.
    model.WriteCells({1, 1, 2, 2}, [](TCellInfo& Info, int32_t, int32_t) { Info.MergeArea = {1, 1, 2, 2}; });
    // Only row 1 is written, yet the records claim an area reaching row 2. The cells of row 2 do
    // not agree, so the claim is dropped and (4, 1) ends as a single cell.
    model.WriteCells({3, 1, 4, 1}, [](TCellInfo& Info, int32_t, int32_t) { Info.MergeArea = {3, 1, 4, 2}; });
    EXPECT_EQ(model.MergedAreas(), (std::vector<TCellRange>{{1, 1, 2, 2}}));
    EXPECT_EQ(grid.CellSpan(4, 1), (TCellRange{4, 1, 4, 1}));
    EXPECT_TRUE(StoreInvariantHolds(grid));
}

TEST_F(CellModelTest, MergeCellsAbsorbsAreasInsideAndSplitsThoseItCuts) {
    TTavoGrid grid(nullptr);
    grid.SetRowCount(8);
    TCellModel& model = TGridInternals::Model(grid);
    model.MergeCells({1, 1, 2, 2});
    model.MergeCells({3, 3, 4, 5});
    // The new area contains (1, 1, 2, 2) whole but shares only cell (3, 3) with (3, 3, 4, 5). The
    // first is absorbed; the second is split, which leaves (4, 5) on its own.
    model.MergeCells({1, 1, 3, 3});
    EXPECT_EQ(model.MergedAreas(), (std::vector<TCellRange>{{1, 1, 3, 3}}));
    EXPECT_EQ(grid.CellSpan(4, 5), (TCellRange{4, 5, 4, 5}));
    // One cell inside an area is enough to split all of it: (2, 2) is neither the master nor a
    // corner of (1, 1, 3, 3).
    model.SplitCells({2, 2, 2, 2});
    EXPECT_TRUE(model.MergedAreas().empty());
    EXPECT_TRUE(StoreInvariantHolds(grid));
}

// ---------------------------------------------------------------- the two-step resize

TEST_F(CellModelTest, ARolledBackResizePutsTheSameRecordsBack) {
    TTavoGrid grid(nullptr);
    TCellModel& model = TGridInternals::Model(grid);
    // Addresses are kept rather than contents, because a rollback that built equal new records
    // would still leave outside references dangling. One record lies in a row the first resize
    // cuts off, the other in a column the second one cuts off.
    const TCellInfo* row4 = &grid.CellAt(3, 4);
    const TCellInfo* col4 = &grid.CellAt(4, 1);
    model.BeginResize(5, 3);
    EXPECT_EQ(model.RowCount(), 3);
    EXPECT_EQ(TGridInternals::Store(grid).Pool().LiveCount(), 25u) << "detached, not disposed";
    model.RollbackResize();
    EXPECT_EQ(&grid.CellAt(3, 4), row4);
    // This resize drops columns 3 and 4 while adding rows 5 and 6, so the rollback has to undo a
    // shrink and a growth together.
    model.BeginResize(3, 7);
    model.RollbackResize();
    EXPECT_EQ(&grid.CellAt(4, 1), col4);
    EXPECT_EQ(model.ColCount(), 5);
    EXPECT_EQ(model.RowCount(), 5);
    model.BeginResize(5, 3);
    model.CommitResize();
    // Only the commit gives the detached records back: 5 columns by 3 rows leave 15 of the 25.
    EXPECT_EQ(TGridInternals::Store(grid).Pool().LiveCount(), 15u);
}

// ---------------------------------------------------------------- structure against block transfer

class StructureRandomTest : public CellModelTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(StructureRandomTest, WholeRowsAndColumnsEqualTheBlockTransferAlgorithms) {
    std::mt19937 rng(GetParam());
    for (int round = 0; round < 8; ++round) {
        TTavoGrid grid(nullptr);
        const int32_t cols = 4 + static_cast<int32_t>(rng() % 6), rows = 4 + static_cast<int32_t>(rng() % 8);
        Populate(grid, rng, cols, rows);
        const bool onRows = rng() % 2, insert = rng() % 2;
        const int32_t count = onRows ? rows : cols;
        const int32_t at = 1 + static_cast<int32_t>(rng() % static_cast<unsigned>(count - 1));
        // A deleted block must end within the grid, so n is at most count - at: with 8 rows and at
        // 6, n is 1 or 2. An insert has no such limit because the grid is grown by n first.
        const int32_t n = 1 + static_cast<int32_t>(rng() % static_cast<unsigned>(insert ? 3 : count - at));
        SCOPED_TRACE(std::string(insert ? "insert " : "delete ") + (onRows ? "rows " : "columns ") +
                     std::to_string(at) + " x" + std::to_string(n) + " in " + std::to_string(cols) + "x" +
                     std::to_string(rows));
        if (insert) {
            // InsertLines does not change the size of the grid. It uses up the last n lines, so
            // these are added as blanks beforehand and the snapshot is taken with them in place.
            if (onRows) grid.SetRowCount(rows + n);
            else grid.SetColCount(cols + n);
            Snap expected = Take(grid);
            if (onRows) {
                ReferenceInsertRows(expected, at, n, 1);
            } else {
                // The reference inserts rows only, so columns are turned into rows and back. The
                // last argument is 0 here because a column moves with its row 0 cell, while a row
                // insert leaves column 0 where it is.
                expected = Transposed(expected);
                ReferenceInsertRows(expected, at, n, 0);
                expected = Transposed(expected);
            }
            TGridInternals::Model(grid).InsertLines(at, n, onRows, onRows ? 1 : 0);
            ASSERT_TRUE(SameCells(Take(grid), expected));
        } else {
            Snap expected = Take(grid);
            if (onRows) {
                ReferenceDeleteRows(expected, at, n, 1);
            } else {
                expected = Transposed(expected);
                ReferenceDeleteRows(expected, at, n, 0);
                expected = Transposed(expected);
            }
            TGridInternals::Model(grid).DeleteLines(at, n, onRows, onRows ? 1 : 0);
            // DeleteLines closes the gap but keeps the size, so the count is lowered afterwards.
            // When at is 1 and n is rows - 1 this asks for a single row; the reference allows for
            // that by keeping two.
            if (onRows) grid.SetRowCount(rows - n);
            else grid.SetColCount(cols - n);
            ASSERT_TRUE(SameCells(Take(grid), expected));
        }
        ASSERT_TRUE(StoreInvariantHolds(grid));
    }
}

TEST_P(StructureRandomTest, CellShiftsEqualSaveLoadAndReset) {
    // The offset gives this test a different random sequence from the previous one for the same
    // seed.
    std::mt19937 rng(GetParam() + 1000);
    for (int round = 0; round < 8; ++round) {
        TTavoGrid grid(nullptr);
        const int32_t cols = 5 + static_cast<int32_t>(rng() % 6), rows = 5 + static_cast<int32_t>(rng() % 8);
        Populate(grid, rng, cols, rows);
        const bool vertical = rng() % 2, insert = rng() % 2;
        const int32_t lines = vertical ? rows : cols, across = vertical ? cols : rows;
        const int32_t first = 1 + static_cast<int32_t>(rng() % static_cast<unsigned>(across - 1));
        const int32_t last = first + static_cast<int32_t>(rng() % static_cast<unsigned>(across - first));
        const int32_t lo = 1 + static_cast<int32_t>(rng() % static_cast<unsigned>(lines - 1));
        const int32_t hi = lo + static_cast<int32_t>(rng() % static_cast<unsigned>(std::min(3, lines - lo)));
        const int32_t n = hi - lo + 1;
        // InsertCellRight/Down on (lo .. hi), or DeleteCellRight/Down.
        const int32_t from = insert ? lo : hi + 1, amount = insert ? n : -n;
        SCOPED_TRACE(std::string(insert ? "insert " : "delete ") + (vertical ? "down " : "right ") + "band " +
                     std::to_string(first) + ".." + std::to_string(last) + " lines " + std::to_string(lo) + ".." +
                     std::to_string(hi));
        // The areas the shift would tear are split first, as the grid's operations do
        // after asking; what is left moves whole or is dropped whole.
        const int32_t l0 = insert ? from : from - n;
        const TCellRange band = vertical ? TCellRange{first, l0, last, lines - 1} : TCellRange{l0, first, lines - 1, last};
        const int32_t moveHi = insert ? lines - 1 - n : lines - 1, dropLo = insert ? lines - n : from - n,
                      dropHi = insert ? lines - 1 : from - 1;
        for (const TCellRange& a : TGridInternals::Model(grid).MergedAreas()) {
            const int32_t alo = vertical ? a.Top : a.Left, ahi = vertical ? a.Bottom : a.Right;
            const int32_t blo = vertical ? a.Left : a.Top, bhi = vertical ? a.Right : a.Bottom;
            const bool meets = a.Left <= band.Right && a.Right >= band.Left && a.Top <= band.Bottom && a.Bottom >= band.Top;
            const bool inBand = blo >= first && bhi <= last;
            // An area can stay merged only if it lies across the band entirely and along it
            // entirely in the moving part or entirely in the dropped part. Areas that do not touch
            // the band are left alone.
            if (meets && !(inBand && ((alo >= from && ahi <= moveHi) || (alo >= dropLo && ahi <= dropHi))))
                TGridInternals::Model(grid).SplitCells(a);
        }
        Snap expected = Take(grid);
        // ReferenceShift moves cells along columns, so here it is the vertical case that needs
        // transposing, the reverse of the row references.
        if (vertical) {
            expected = Transposed(expected);
            ReferenceShift(expected, first, last, from, amount);
            expected = Transposed(expected);
        } else {
            ReferenceShift(expected, first, last, from, amount);
        }
        TGridInternals::Model(grid).ShiftCells(first, last, from, amount, vertical);
        ASSERT_TRUE(SameCells(Take(grid), expected));
        ASSERT_TRUE(StoreInvariantHolds(grid));
    }
}

// Moving lines on a snapshot whose areas lie each inside the block or inside the gap:
// every cell goes to its new line, its area's lines mapped the same way.
void ReferenceMove(Snap& S, int32_t From, int32_t Count, int32_t To, int32_t FirstCol) {
    auto f = [&](int32_t l) {
        if (l >= From && l < From + Count) return l - From + To;
        if (To < From && l >= To && l < From) return l + Count;
        if (To > From && l >= From + Count && l < To + Count) return l - Count;
        return l;
    };
    // Reads come from a copy because a target line may still be waiting to be moved itself.
    const Snap old = S;
    for (int32_t c = FirstCol; c < Cols(S); ++c)
        for (int32_t r = 0; r < Rows(S); ++r) {
            Cell x = old[static_cast<size_t>(c)][static_cast<size_t>(r)];
            x.area.Top = f(x.area.Top);
            x.area.Bottom = f(x.area.Bottom);
            At(S, c, f(r)) = x;
        }
}

TEST_P(StructureRandomTest, MovedLinesCarryTheirCellsAndAreas) {
    std::mt19937 rng(GetParam() + 2000);
    for (int round = 0; round < 8; ++round) {
        TTavoGrid grid(nullptr);
        const int32_t cols = 5 + static_cast<int32_t>(rng() % 6), rows = 5 + static_cast<int32_t>(rng() % 8);
        Populate(grid, rng, cols, rows);
        const bool onRows = rng() % 2;
        const int32_t lines = onRows ? rows : cols;
        const int32_t count = 1 + static_cast<int32_t>(rng() % 3);
        // Both from and to stop at lines - count, so the block fits before and after the move.
        // They may be equal, which covers a move that goes nowhere.
        const int32_t from = 1 + static_cast<int32_t>(rng() % static_cast<unsigned>(lines - count));
        const int32_t to = 1 + static_cast<int32_t>(rng() % static_cast<unsigned>(lines - count));
        SCOPED_TRACE(std::string("move ") + (onRows ? "rows " : "columns ") + std::to_string(from) + " x" +
                     std::to_string(count) + " to " + std::to_string(to));
        // Areas across the edges of the block or the gap are split by the move; the
        // reference starts from the grid with those split.
        const int32_t gapLo = to < from ? to : from + count, gapHi = to < from ? from - 1 : to + count - 1;
        for (const TCellRange& a : TGridInternals::Model(grid).MergedAreas()) {
            const int32_t alo = onRows ? a.Top : a.Left, ahi = onRows ? a.Bottom : a.Right;
            const int32_t lo = std::min(from, to), hi = std::max(from, to) + count - 1;
            const bool meets = ahi >= lo && alo <= hi;
            const bool whole = (alo >= from && ahi < from + count) || (alo >= gapLo && ahi <= gapHi);
            if (meets && !whole) TGridInternals::Model(grid).SplitCells(a);
        }
        Snap expected = Take(grid);
        if (onRows) {
            ReferenceMove(expected, from, count, to, 1);
        } else {
            expected = Transposed(expected);
            ReferenceMove(expected, from, count, to, 0);
            expected = Transposed(expected);
        }
        TGridInternals::Model(grid).MoveLines(from, count, to, onRows, onRows ? 1 : 0);
        ASSERT_TRUE(SameCells(Take(grid), expected));
        ASSERT_TRUE(StoreInvariantHolds(grid));
    }
}

// The end of Range is exclusive, so the seeds are 1 to 25, and with eight rounds each test covers
// 200 grids.
INSTANTIATE_TEST_SUITE_P(Seeds, StructureRandomTest, ::testing::Range(1u, 26u));

TEST_F(CellModelTest, ShiftCellsSplitsTheAreasItWouldTear) {
    TTavoGrid grid(nullptr);
    // Eight columns make room for the area at columns 5 and 6 to move to 6 and 7 without falling
    // off the end.
    grid.SetColCount(8);
    TCellModel& model = TGridInternals::Model(grid);
    model.MergeCells({4, 1, 4, 2});  // crosses the top edge of the band of row 2
    model.MergeCells({5, 2, 6, 2});  // moves whole
    grid.SetForeText(4, 1, "kept");
    model.ShiftCells(2, 2, 2, 1, false);  // InsertCellRight on (2, 2, 2, 2)
    EXPECT_EQ(grid.CellSpan(4, 1), (TCellRange{4, 1, 4, 1}));
    EXPECT_EQ(grid.CellAt(4, 1).ForeText, "kept");
    EXPECT_EQ(grid.CellSpan(6, 2), (TCellRange{6, 2, 7, 2}));
    EXPECT_TRUE(StoreInvariantHolds(grid));
}

TEST_F(CellModelTest, MovedRecordsKeepTheirIdentity) {
    TTavoGrid grid(nullptr);
    const TCellInfo* record = &grid.CellAt(2, 3);
    TGridInternals::Model(grid).InsertLines(2, 1, true, 1);
    EXPECT_EQ(&grid.CellAt(2, 4), record) << "a reference follows its cell";
    // Shifting columns 1 to 4 from row 4 by -2 overwrites rows 2 and 3, and the record lands in
    // row 2, still at the same address.
    TGridInternals::Model(grid).ShiftCells(1, 4, 4, -2, true);
    EXPECT_EQ(&grid.CellAt(2, 2), record);
}

TEST_F(CellModelTest, StructuralArgumentsOutsideTheStoreRaise) {
    TTavoGrid grid(nullptr);
    TCellModel& model = TGridInternals::Model(grid);
    // The grid has five rows and columns, numbered 0 to 4. Three lines from 3 would end at 5, the
    // band 1 to 5 goes one row too far, and shifting from 1 by -2 would land on -1.
    EXPECT_THROW(model.InsertLines(3, 3, true), EInvalidGridOperation);
    EXPECT_THROW(model.DeleteLines(-1, 1, false), EInvalidGridOperation);
    EXPECT_THROW(model.ShiftCells(1, 5, 1, 1, false), EInvalidGridOperation);
    EXPECT_THROW(model.ShiftCells(1, 1, 1, -2, false), EInvalidGridOperation);
    EXPECT_THROW(model.MergeCells({3, 3, 5, 3}), EListError);
    // The rejected calls must leave the store consistent, so arguments have to be refused before a
    // half-done change can remain.
    EXPECT_TRUE(StoreInvariantHolds(grid));
}

}  // namespace
}  // namespace tavo
