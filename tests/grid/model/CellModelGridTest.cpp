// The grid over its cell model: resizes that fail keep every record, ShiftAxisCells
// keeps the store at the grid's counts, host writes reach the merged-area index, and
// records moved without being rewritten read their new coordinates everywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>

#include "grid/model/CellStoreTestSupport.h"
#include "grid/model/MergeWalks.h"
#include "grid/structure/BlockFormat.h"
#include "grid/GridInternals_p.h"

namespace tavo {
namespace {

using testing::GridFixture;
using testing::StoreInvariantHolds;

class CellModelGridTest : public GridFixture {};

// ---------------------------------------------------------------- failed resizes

TEST_F(CellModelGridTest, ARowCountRefusedByOnSelectCellKeepsTheRemovedRecords) {
    TTavoGrid grid(nullptr);
    grid.SetForeText(2, 4, "kept");
    const TCellInfo* record = &grid.GetCellInfo(2, 4);
    grid.SetCurrentCell(2, 4, true);
    grid.OnSelectCell = [](TObject*, int32_t, int32_t, bool&) { throw std::runtime_error("refused"); };
    EXPECT_THROW(grid.SetRowCount(3), std::runtime_error);
    grid.OnSelectCell = nullptr;
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(&grid.GetCellInfo(2, 4), record) << "the same record is back in its place";
    EXPECT_EQ(grid.GetCellInfo(2, 4).ForeText, "kept");
    EXPECT_TRUE(StoreInvariantHolds(grid));
}

struct FailingResizeGrid : TTavoGrid {
    FailingResizeGrid() : TTavoGrid(nullptr) {}
    int throwsLeft = 0;
    void AfterGridResized(int32_t, int32_t) override {
        if (throwsLeft > 0) {
            --throwsLeft;
            throw Exception("resize hook failed");
        }
    }
};

TEST_F(CellModelGridTest, AColCountThatFailsKeepsTheRemovedColumns) {
    FailingResizeGrid grid;
    grid.SetForeText(4, 3, "right");
    grid.GetCellInfo(3, 2).Color = clRed;
    const TCellInfo* record = &grid.GetCellInfo(4, 3);
    grid.throwsLeft = 1;
    EXPECT_THROW(grid.SetColCount(3), Exception);
    EXPECT_EQ(grid.ColCount(), 5);
    EXPECT_EQ(&grid.GetCellInfo(4, 3), record);
    EXPECT_EQ(grid.GetCellInfo(4, 3).ForeText, "right");
    EXPECT_EQ(grid.GetCellInfo(3, 2).Color, clRed);
    EXPECT_TRUE(StoreInvariantHolds(grid));
    grid.SetColCount(3);  // and succeeds when nothing fails
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_TRUE(StoreInvariantHolds(grid));
}

// ---------------------------------------------------------------- ShiftAxisCells

TEST_F(CellModelGridTest, ShiftAxisCellsInsertsTheStoreRowsWithTheCells) {
    TTavoGrid grid(nullptr);
    grid.SetForeText(1, 3, "moves");
    grid.SetForeText(1, 1, "stays");
    grid.ShiftAxisCells(2, 3, true);
    EXPECT_EQ(grid.RowCount(), 8);
    EXPECT_EQ(grid.GetCellInfo(1, 7).MergeArea, (TCellRange{1, 7, 1, 7}));
    EXPECT_EQ(grid.GetCellInfo(1, 6).ForeText, "moves");
    EXPECT_EQ(grid.GetCellInfo(1, 1).ForeText, "stays");
    EXPECT_TRUE(grid.GetCellInfo(1, 3).ForeText.empty());
    EXPECT_TRUE(StoreInvariantHolds(grid));
    grid.SetBounds(0, 0, 400, 400);
    grid.HandleNeeded();
    headless::PeerOf(grid)->PaintNow();
}

TEST_F(CellModelGridTest, ShiftAxisCellsRemovesTheStoreColumnsWithTheCells) {
    TTavoGrid grid(nullptr);
    grid.SetForeText(4, 2, "moves");
    grid.ShiftAxisCells(1, -2, false);
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(TGridInternals::Store(grid).Count(), 3);
    EXPECT_EQ(grid.GetCellInfo(2, 2).ForeText, "moves");
    EXPECT_TRUE(StoreInvariantHolds(grid));
    grid.SetBounds(0, 0, 400, 400);
    grid.HandleNeeded();
    headless::PeerOf(grid)->PaintNow();
}

TEST_F(CellModelGridTest, ShiftAxisCellsWidensAndShortensTheMergedAreasItCrosses) {
    TTavoGrid grid(nullptr);
    TGridInternals::Model(grid).MergeCells({1, 1, 2, 3});
    grid.SetForeText(1, 1, "master");
    grid.ShiftAxisCells(2, 2, true);
    EXPECT_EQ(grid.CellSpan(2, 5), (TCellRange{1, 1, 2, 5}));
    grid.ShiftAxisCells(4, -1, true);
    EXPECT_EQ(grid.CellSpan(1, 1), (TCellRange{1, 1, 2, 4}));
    EXPECT_EQ(grid.CellAt(1, 1).ForeText, "master");
    EXPECT_FALSE(grid.IsRangeMergeAligned({1, 1, 2, 3}));
    EXPECT_TRUE(StoreInvariantHolds(grid));
}

// ---------------------------------------------------------------- host writes

void HostWriteArea(TCustomTavoGrid& Grid, TCellRange Cells, bool Merge) {
    for (int32_t c = Cells.Left; c <= Cells.Right; ++c)
        for (int32_t r = Cells.Top; r <= Cells.Bottom; ++r)
            Grid.GetMergeArea(c, r) = Merge ? Cells : TCellRange{c, r, c, r};
}

TEST_F(CellModelGridTest, AMergeAHostWroteThroughGetMergeAreaIsFound) {
    TTavoGrid grid(nullptr);
    HostWriteArea(grid, {2, 2, 3, 3}, true);
    grid.RepaintGrid();
    EXPECT_FALSE(grid.IsRangeMergeAligned({2, 2, 2, 2}));
    EXPECT_TRUE(grid.IsRangeMergeAligned({2, 2, 3, 3}));
    EXPECT_TRUE(grid.RangeCutsMerges({2, 2, 2, 3}));
    EXPECT_TRUE(grid.RangeHasMergedCells({3, 3, 4, 4}));
    EXPECT_EQ(grid.ExpandRangeToMerges({2, 2}, {2, 2}), (TCellRange{2, 2, 3, 3}));
    EXPECT_TRUE(StoreInvariantHolds(grid));

    HostWriteArea(grid, {2, 2, 3, 3}, false);  // and splits it again
    grid.RepaintGrid();
    EXPECT_TRUE(grid.IsRangeMergeAligned({2, 2, 2, 2}));
    EXPECT_FALSE(grid.RangeCutsMerges({2, 2, 2, 3}));
    EXPECT_FALSE(grid.RangeHasMergedCells({1, 1, 4, 4}));
    EXPECT_EQ(grid.ExpandRangeToMerges({2, 2}, {2, 2}), (TCellRange{2, 2, 2, 2}));
    EXPECT_TRUE(StoreInvariantHolds(grid));
}

TEST_F(CellModelGridTest, AHostThatWritesOnlyPartOfAnAreaLeavesItOutOfTheIndex) {
    TTavoGrid grid(nullptr);
    TGridInternals::Model(grid).MergeCells({1, 1, 2, 2});
    grid.GetMergeArea(2, 2) = {2, 2, 2, 2};  // the area is no longer whole
    EXPECT_TRUE(TGridInternals::Model(grid).MergedAreas().empty());
    grid.GetMergeArea(3, 3) = {3, 3, 4, 3};  // nor is one held by one cell of two
    EXPECT_FALSE(grid.RangeHasMergedCells({3, 3, 4, 4}));
}

TEST_F(CellModelGridTest, ManyHostWritesAreFoundByReCheckingTheCellsHandedOut) {
    TTavoGrid grid(nullptr);
    grid.SetRowCount(6001);
    // 6,000 hand-outs down one column: one run in the log, re-checked cell by cell
    // at the next question (the store is never scanned for them).
    for (int32_t r = 1; r + 1 < 6001; r += 2) HostWriteArea(grid, {1, r, 1, r + 1}, true);
    EXPECT_EQ(TGridInternals::Model(grid).PendingSuspects(), 1u);
    EXPECT_EQ(TGridInternals::Model(grid).MergedAreas().size(), 3000u);
    EXPECT_EQ(TGridInternals::Model(grid).PendingSuspects(), 0u);
    EXPECT_FALSE(grid.IsRangeMergeAligned({1, 2, 1, 3}));
    EXPECT_TRUE(grid.IsRangeMergeAligned({1, 1, 4, 6000}));
    EXPECT_TRUE(StoreInvariantHolds(grid));
}

// A block walked row by row or column by column is one entry of the log; cells
// handed out over and over are folded, so the log stays small.
TEST_F(CellModelGridTest, TheSuspectLogHoldsWalksAsRectanglesAndFoldsRepeats) {
    TTavoGrid grid(nullptr);
    grid.SetColCount(30);
    grid.SetRowCount(300);
    for (int32_t r = 10; r <= 200; ++r)
        for (int32_t c = 2; c <= 20; ++c) (void)grid.GetCellInfo(c, r);
    EXPECT_EQ(TGridInternals::Model(grid).PendingSuspects(), 1u) << "rows of one block";
    for (int32_t c = 21; c <= 25; ++c)
        for (int32_t r = 10; r <= 200; ++r) (void)grid.GetCellInfo(c, r);
    EXPECT_EQ(TGridInternals::Model(grid).PendingSuspects(), 1u) << "and the columns beside it, walked down";
    for (int k = 0; k < 100000; ++k) (void)grid.GetCellInfo(k % 2 ? 3 : 27, k % 2 ? 250 : 5);
    EXPECT_LT(TGridInternals::Model(grid).PendingSuspects(), 5000u);
    // What a host wrote among all this is still found.
    HostWriteArea(grid, {27, 5, 28, 6}, true);
    EXPECT_TRUE(grid.RangeCutsMerges({27, 5, 27, 6}));
    EXPECT_EQ(TGridInternals::Model(grid).PendingSuspects(), 0u);
    EXPECT_TRUE(StoreInvariantHolds(grid));
}

// The grid hands the stored text to OnSetForeText/OnSetBackText; a handler may write
// it, but cannot change a merged area through it, so these hand-overs are not host
// hand-outs of records: a ClearCells over many cells leaves nothing to re-check.
TEST_F(CellModelGridTest, TheGridsOwnTextHandOversAreNotLoggedAsHostHandOuts) {
    TTavoGrid grid(nullptr);
    grid.SetColCount(8);
    grid.SetRowCount(8);
    grid.SetForeText(2, 2, "x");
    size_t mostPending = 0;  // what the log held while a handler ran
    grid.OnSetForeText = [&](TObject*, int32_t, int32_t, TText& Value) {
        mostPending = std::max(mostPending, TGridInternals::Model(grid).PendingSuspects());
        Value = TText("cleared");
    };
    grid.OnSetBackText = [&](TObject*, int32_t, int32_t, TText& Value) {
        mostPending = std::max(mostPending, TGridInternals::Model(grid).PendingSuspects());
        Value = TText("back");
    };
    (void)TGridInternals::Model(grid).Index();  // nothing pending from before
    grid.ClearCells({1, 1, 6, 6});
    EXPECT_EQ(mostPending, 0u);
    EXPECT_EQ(grid.CellAt(2, 2).ForeText, "cleared") << "the handler's write lands in the record";
    EXPECT_EQ(grid.CellAt(6, 6).BackText, "back");
}

// Hosts merge and split through GetMergeArea, the model merges and splits too; the
// grid's answers stay those of the walks over its records.
TEST_F(CellModelGridTest, MixedHostAndModelChangesAnswerAsTheWalksOverTheRecords) {
    std::mt19937 rng(7);
    TTavoGrid grid(nullptr);
    grid.SetColCount(12);
    grid.SetRowCount(30);
    auto pick = [&](int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(rng() % static_cast<unsigned>(hi - lo + 1)); };
    auto area = [&](int32_t c, int32_t r) { return grid.CellSpan(c, r); };
    for (int step = 0; step < 200; ++step) {
        const int32_t l = pick(1, 10), t = pick(1, 27);
        const TCellRange a{l, t, l + pick(0, 1), t + pick(0, 2)};
        switch (rng() % 4) {
            case 0:
                if (!grid.RangeHasMergedCells(a)) HostWriteArea(grid, a, true);
                break;
            case 1: HostWriteArea(grid, grid.ExpandRangeToMerges({l, t}, {l, t}), false); break;
            case 2: TGridInternals::Model(grid).MergeCells(a); break;
            default: TGridInternals::Model(grid).SplitCells(a); break;
        }
        const TCellCoord p{pick(1, 11), pick(1, 29)}, q{pick(1, 11), pick(1, 29)};
        const TCellRange range{std::min(p.X, q.X), std::min(p.Y, q.Y), std::max(p.X, q.X), std::max(p.Y, q.Y)};
        ASSERT_EQ(grid.ExpandRangeToMerges(p, q), testing::WalkExpandRangeToMerges(area, p, q));
        ASSERT_EQ(grid.IsRangeMergeAligned(range), testing::WalkIsRangeMergeAligned(area, range));
        ASSERT_EQ(grid.RangeCutsMerges(range), testing::WalkRangeCutsMerges(area, range));
        ASSERT_EQ(grid.RangeHasMergedCells(range), testing::WalkRangeHasMergedCells(area, range));
    }
    EXPECT_TRUE(StoreInvariantHolds(grid));
}

TEST_F(CellModelGridTest, TheRangeTestsAnswerAsTheWalksOverTheRecords) {
    TTavoGrid grid(nullptr);
    TGridInternals::Model(grid).MergeCells({2, 2, 3, 2});
    grid.GetCellInfo(4, 4).ReadOnly = true;
    EXPECT_TRUE(grid.RangeHasReadOnlyCells({3, 3, 4, 4}));
    EXPECT_FALSE(grid.RangeHasReadOnlyCells({1, 1, 3, 3}));
    EXPECT_FALSE(grid.RangeHasReadOnlyCells({4, 4, 3, 3})) << "an empty range";
    EXPECT_FALSE(grid.RangeHasMergedCells({3, 2, 2, 2}));
    EXPECT_TRUE(grid.RangeCutsMerges({3, 1, 4, 4}));
    EXPECT_FALSE(grid.RangeCutsMerges({2, 1, 4, 4}));
    EXPECT_THROW(grid.RangeHasMergedCells({1, 1, 5, 1}), EListError);
    EXPECT_THROW(grid.IsRangeMergeAligned({1, 1, 1, 5}), EListError);
}

// ---------------------------------------------------------------- moved records that are not merged

// Every way a merged area can be read gives the same answer: the model's, a host's
// record, a host's area reference and a saved block.
::testing::AssertionResult EveryReaderAgrees(TCustomTavoGrid& Grid) {
    const TCellRange all{1, 1, Grid.ColCount() - 1, Grid.RowCount() - 1};
    Grid.SaveBlock(all);
    TBlockReader reader(Grid.BlockBuffer());
    TCellInfo image;
    for (int32_t c = all.Left; c <= all.Right; ++c)
        for (int32_t r = all.Top; r <= all.Bottom; ++r) {
            reader.Next(image);
            const TCellRange model = Grid.CellSpan(c, r);
            const bool merged = model.Left != model.Right || model.Top != model.Bottom;
            if (!merged && !(model == TCellRange{c, r, c, r}))
                return ::testing::AssertionFailure() << "(" << c << ", " << r << ") reads " << model;
            if (!(Grid.GetCellInfo(c, r).MergeArea == model) || !(Grid.GetMergeArea(c, r) == model))
                return ::testing::AssertionFailure() << "a host reads another area at (" << c << ", " << r << ")";
            if (!(image.MergeArea == model))
                return ::testing::AssertionFailure() << "the block holds " << image.MergeArea << " at (" << c << ", "
                                                     << r << "), the model " << model;
        }
    return StoreInvariantHolds(Grid);
}

TEST_F(CellModelGridTest, MovedCellsReadTheirNewCoordinatesThroughEveryReader) {
    struct TCase {
        const char* Name;
        void (*Run)(TCellModel&);
    };
    const TCase cases[] = {
        {"insert rows", [](TCellModel& M) { M.InsertLines(1, 2, true); }},
        {"delete rows", [](TCellModel& M) { M.DeleteLines(1, 2, true); }},
        {"insert columns", [](TCellModel& M) { M.InsertLines(1, 2, false); }},
        {"delete columns", [](TCellModel& M) { M.DeleteLines(1, 1, false); }},
        {"move rows down", [](TCellModel& M) { M.MoveLines(1, 2, 5, true); }},
        {"move columns left", [](TCellModel& M) { M.MoveLines(3, 2, 1, false); }},
        {"cells down", [](TCellModel& M) { M.ShiftCells(1, 3, 2, 2, true); }},
        {"cells up", [](TCellModel& M) { M.ShiftCells(2, 5, 4, -3, true); }},
        {"cells right", [](TCellModel& M) { M.ShiftCells(1, 6, 1, 1, false); }},
        {"cells left", [](TCellModel& M) { M.ShiftCells(3, 3, 3, -2, false); }},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        TTavoGrid grid(nullptr);
        grid.SetColCount(7);
        grid.SetRowCount(9);
        TGridInternals::Model(grid).MergeCells({4, 6, 5, 7});
        k.Run(TGridInternals::Model(grid));
        ASSERT_TRUE(EveryReaderAgrees(grid));
        // A second operation over records that already moved once.
        k.Run(TGridInternals::Model(grid));
        ASSERT_TRUE(EveryReaderAgrees(grid));
    }
}

// ---------------------------------------------------------------- areas moved by the index alone

// A whole-line operation moves the areas after its line in the index only; their
// cells are brought up to date by whichever reader comes first. Each reader is the
// first one on a grid of its own, after each kind of whole-line move.
TEST_F(CellModelGridTest, AreasMovedByTheIndexAloneReadExactlyWhicheverReaderComesFirst) {
    struct TMove {
        const char* Name;
        void (*Run)(TCellModel&);
        TCellRange Moved;  // where {4, 6, 5, 8} lands
    };
    const TMove moves[] = {
        {"rows inserted above", [](TCellModel& M) { M.InsertLines(2, 2, true); }, {4, 8, 5, 10}},
        {"rows deleted above", [](TCellModel& M) { M.DeleteLines(2, 3, true); }, {4, 3, 5, 5}},
        {"columns inserted left", [](TCellModel& M) { M.InsertLines(1, 2, false); }, {6, 6, 7, 8}},
        {"columns deleted left", [](TCellModel& M) { M.DeleteLines(2, 1, false); }, {3, 6, 4, 8}},
        {"inserted, then deleted", [](TCellModel& M) { M.InsertLines(1, 3, true); M.DeleteLines(2, 1, true); }, {4, 8, 5, 10}},
        {"moved there and back", [](TCellModel& M) { M.InsertLines(1, 1, true); M.DeleteLines(1, 1, true); }, {4, 6, 5, 8}},
    };
    using TReader = TCellRange (*)(TCustomTavoGrid&, int32_t, int32_t);
    const std::pair<const char*, TReader> readers[] = {
        {"CellSpan", [](TCustomTavoGrid& G, int32_t c, int32_t r) { return G.CellSpan(c, r); }},
        {"CellAt", [](TCustomTavoGrid& G, int32_t c, int32_t r) { return G.CellAt(c, r).MergeArea; }},
        {"GetCellInfo", [](TCustomTavoGrid& G, int32_t c, int32_t r) { return G.GetCellInfo(c, r).MergeArea; }},
        {"GetMergeArea", [](TCustomTavoGrid& G, int32_t c, int32_t r) { return G.GetMergeArea(c, r); }},
        {"CellStore", [](TCustomTavoGrid& G, int32_t c, int32_t r) { return G.CellStore().Items(c).Items(r).MergeArea; }},
        {"SaveBlock", [](TCustomTavoGrid& G, int32_t c, int32_t r) {
             G.SaveBlock({c, r, c, r});
             TBlockReader reader(G.BlockBuffer());
             TCellInfo image;
             reader.Next(image);
             return image.MergeArea;
         }},
    };
    for (const TMove& move : moves)
        for (const auto& [name, read] : readers) {
            SCOPED_TRACE(std::string(move.Name) + ", read by " + name);
            TTavoGrid grid(nullptr);
            grid.SetColCount(10);
            grid.SetRowCount(14);
            TGridInternals::Model(grid).MergeCells({4, 6, 5, 8});
            move.Run(TGridInternals::Model(grid));
            const TCellRange a = move.Moved;
            // The last cell first, then the master: either may be the first one read.
            EXPECT_EQ(read(grid, a.Right, a.Bottom), a);
            EXPECT_EQ(read(grid, a.Left, a.Top), a);
            EXPECT_EQ(read(grid, a.Right, a.Top), a);
            ASSERT_TRUE(EveryReaderAgrees(grid));
        }
}

// What changes an area after the index alone moved it (split, merge over it, a reset
// or a paste over part of it, an insertion inside it, a deletion through it, a host
// writing an area by hand, undo) finds every one of its cells.
TEST_F(CellModelGridTest, OperationsOnAreasMovedByTheIndexAloneReachEveryCell) {
    struct TCase {
        const char* Name;
        void (*Run)(TTavoGrid&);
        TCellRange Expected;  // the area at (5, 9) afterwards (its own cell when none)
    };
    const TCase cases[] = {
        {"split", [](TTavoGrid& G) { G.SplitCells({4, 8, 5, 10}); }, {5, 9, 5, 9}},
        {"merged over", [](TTavoGrid& G) { TGridInternals::Model(G).MergeCells({3, 9, 5, 9}); }, {3, 9, 5, 9}},
        {"reset in part", [](TTavoGrid& G) { G.ResetCellRange({4, 10, 5, 10}); }, {5, 9, 5, 9}},
        {"block loaded over part", [](TTavoGrid& G) {
             G.SaveBlock({1, 1, 2, 2});
             G.LoadBlock({4, 9, 5, 10});
         }, {5, 9, 5, 9}},
        {"row inserted inside", [](TTavoGrid& G) { TGridInternals::Model(G).InsertLines(9, 1, true); }, {4, 8, 5, 11}},
        {"rows deleted through", [](TTavoGrid& G) { TGridInternals::Model(G).DeleteLines(9, 2, true); }, {5, 9, 5, 9}},
        {"cells shifted down", [](TTavoGrid& G) { TGridInternals::Model(G).ShiftCells(4, 5, 3, 1, true); }, {4, 9, 5, 11}},
        {"host merges by hand", [](TTavoGrid& G) {
             for (int32_t c = 4; c <= 5; ++c)
                 for (int32_t r = 8; r <= 10; ++r) G.GetMergeArea(c, r) = {4, 9, 5, 10};
             for (int32_t c = 4; c <= 5; ++c)
                 G.GetMergeArea(c, 8) = {c, 8, c, 8};
         }, {4, 9, 5, 10}},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        TTavoGrid grid(nullptr);
        grid.SetColCount(10);
        grid.SetRowCount(16);
        TGridInternals::Model(grid).MergeCells({4, 6, 5, 8});
        TGridInternals::Model(grid).InsertLines(2, 2, true);  // now {4, 8, 5, 10}, cells not rewritten
        k.Run(grid);
        EXPECT_EQ(grid.CellSpan(5, 9), k.Expected);
        ASSERT_TRUE(EveryReaderAgrees(grid));
    }
    // Undo of the insertion that moved the area, and redo.
    TTavoGrid grid(nullptr);
    grid.SetColCount(10);
    grid.SetRowCount(16);
    grid.SetUndoLimit(10);
    grid.MergeCells({4, 6, 5, 8}, false);
    grid.InsertRow({1, 2, 9, 3});
    EXPECT_EQ(grid.CellSpan(5, 10), (TCellRange{4, 8, 5, 10}));
    grid.Undo();
    EXPECT_EQ(grid.CellSpan(5, 8), (TCellRange{4, 6, 5, 8}));
    ASSERT_TRUE(EveryReaderAgrees(grid));
    grid.Redo();
    EXPECT_EQ(grid.CellSpan(4, 8), (TCellRange{4, 8, 5, 10}));
    ASSERT_TRUE(EveryReaderAgrees(grid));
}

// A host that wrote an area into part of its cells only: the cells that move forget
// it, as cells moved through a block would; the cells that stay keep what the host
// wrote. Both while the model notes such cells one by one and past its cap.
TEST_F(CellModelGridTest, HalfAreasAHostWroteAreSplitWhereTheirCellsMove) {
    for (const int32_t halves : {3, 2500}) {
        SCOPED_TRACE(halves);
        TTavoGrid grid(nullptr);
        grid.SetRowCount(2 * halves + 20);
        const TCellRange above{2, 1, 2, 2};
        grid.GetMergeArea(2, 1) = above;  // (2, 2) does not hold it
        for (int32_t k = 0; k < halves; ++k) {
            const int32_t r = 10 + 2 * k;
            grid.GetMergeArea(3, r) = {3, r, 3, r + 1};
            grid.GetMergeArea(1, r + 1) = {1, r, 1, r + 1};  // a lower half
        }
        EXPECT_FALSE(grid.RangeHasMergedCells({1, 1, 4, grid.RowCount() - 1}));
        TGridInternals::Model(grid).InsertLines(5, 1, true);
        EXPECT_EQ(grid.GetMergeArea(2, 1), above) << "above the insertion: left as written";
        for (int32_t k = 0; k < halves; ++k) {
            const int32_t r = 11 + 2 * k;  // where the halves went
            ASSERT_EQ(grid.CellSpan(3, r), (TCellRange{3, r, 3, r}));
            ASSERT_EQ(grid.CellSpan(1, r + 1), (TCellRange{1, r + 1, 1, r + 1}));
        }
        // A whole area moves with its cells.
        TGridInternals::Model(grid).MergeCells({2, 8, 3, 9});
        TGridInternals::Model(grid).DeleteLines(6, 2, true);
        EXPECT_EQ(grid.CellSpan(3, 7), (TCellRange{2, 6, 3, 7}));
        EXPECT_EQ(grid.GetMergeArea(2, 1), above);
    }
}

}  // namespace
}  // namespace tavo
