// Block transfer and the clipboard on a headless grid: SaveBlock/LoadBlock,
// the range predicates, cut, copy and paste with their refusals, and blocks
// from outside that must be refused before anything changes.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "grid/TavoGrid.h"
#include "grid/model/CellStoreTestSupport.h"
#include "grid/structure/BlockFormat.h"
#include "platform/Application.h"

namespace tavo {
namespace {

using testing::GridFixture;
using testing::MergeForTest;
using testing::StoreInvariantHolds;

// Cells of a range as compact text, one row a line: the front text, "#" for a
// read-only cell, the merged area for a merged cell, and the colour when it is
// not white.
std::string Snapshot(const TCustomTavoGrid& Grid, TCellRange R) {
    std::ostringstream out;
    for (int32_t r = R.Top; r <= R.Bottom; ++r) {
        for (int32_t c = R.Left; c <= R.Right; ++c) {
            const TCellInfo& info = Grid.GetCellInfo(c, r);
            out << '[' << info.ForeText.view() << '|' << info.BackText.view();
            if (info.ReadOnly) out << '#';
            // The area is written in grid coordinates, so the same merged cells in two places give
            // different texts. A source can be compared with its copy while neither is merged; one
            // place before and after can be compared either way.
            if (Grid.IsCellMerged(c, r))
                out << '@' << info.MergeArea.Left << ',' << info.MergeArea.Top << ',' << info.MergeArea.Right << ','
                    << info.MergeArea.Bottom;
            if (info.Color != clWhite) out << '~' << info.Color;
            out << ']';
        }
        out << '\n';
    }
    return out.str();
}

std::string All(const TCustomTavoGrid& Grid) { return Snapshot(Grid, {0, 0, Grid.ColCount() - 1, Grid.RowCount() - 1}); }

std::vector<uint8_t> ClipboardBlock() {
    auto data = GetClipboardData(GridClipboardFormat);
    return data ? *data : std::vector<uint8_t>{};
}

// The fatal assertion returns from this helper alone, so a caller goes on after it; it also needs
// a function that returns void. Emptying first leaves these bytes as the sole content, with no
// earlier format beside them.
void PutOnClipboard(const TCharArray& Bytes) {
    ASSERT_TRUE(OpenClipboard());
    EmptyClipboard();
    SetClipboardData(GridClipboardFormat, std::vector<uint8_t>(Bytes.begin(), Bytes.end()));
    CloseClipboard();
}

TCharArray AsChars(const std::vector<uint8_t>& Bytes) { return TCharArray(Bytes.begin(), Bytes.end()); }

// Gives a test a grid of 10 columns and 12 rows and records what its paste and cut events report.
// Column 0 and row 0 are titles, so data cells run from (1, 1) to (9, 11); the edge cases below
// count on these numbers.
class BlockTransfer : public GridFixture {
protected:
    // The refused paste cases call this again for each case, so it has to bring back the starting
    // state. The recorded events go as well, or one case's paste would be counted in the next.
    void SetUp() override {
        grid_.reset();  // a case that starts over drops its grid before the platform it lives on
        GridFixture::SetUp();
        pastes_.clear();
        cuts_.clear();
        grid_ = std::make_unique<TTavoGrid>(nullptr);
        grid_->SetColCount(10);
        grid_->SetRowCount(12);
        grid_->OnPasteCells = [this](TObject*, TPoint SrcTopLeft, TPoint SrcSize, TCellRange Dest) {
            pastes_.push_back({SrcTopLeft, SrcSize, Dest});
        };
        grid_->OnCutCells = [this](TObject*, TCellRange Dest) { cuts_.push_back(Dest); };
    }
    TTavoGrid& Grid() { return *grid_; }
    void Text(int32_t c, int32_t r, const char* Fore, const char* Back = "") {
        Grid().GetCellInfo(c, r).ForeText = Fore;
        Grid().GetCellInfo(c, r).BackText = Back;
    }
    size_t MessageCount() { return Platform().Messages.size(); }

    // One call of OnPasteCells. SrcSize counts columns in X and rows in Y, while Dest includes
    // both corners: a 2 x 2 block pasted at (5, 7) gives {2, 2} and {5, 7, 6, 8}.
    struct TPaste {
        TPoint SrcTopLeft, SrcSize;
        TCellRange Dest;
    };
    std::unique_ptr<TTavoGrid> grid_;
    std::vector<TPaste> pastes_;
    std::vector<TCellRange> cuts_;
};

// ---------------------------------------------------------------- copy

TEST_F(BlockTransfer, CopyOfTwoByThreeFreshCellsPutsA568ByteBlock) {
    // Two columns by three rows are six images. A fresh cell with empty texts takes 92 bytes and
    // the header 16, so 16 + 6 * 92 = 568.
    Grid().CopyCells({2, 5, 3, 7});
    const std::vector<uint8_t> block = ClipboardBlock();
    ASSERT_EQ(block.size(), 568u);
    EXPECT_EQ(ReadBlockHeader(AsChars(block)), (TBlockHeader{2, 5, 2, 3}));
    EXPECT_TRUE(Grid().BlockBuffer().empty()) << "the buffer is emptied after the copy";
    EXPECT_FALSE(Platform().ClipboardOpen());
}

TEST_F(BlockTransfer, CopySavesOnlyTheDataCellsOfARangeReachingIntoTheTitles) {
    Grid().CopyCells({0, 0, 3, 3});
    EXPECT_EQ(ReadBlockHeader(AsChars(ClipboardBlock())), (TBlockHeader{1, 1, 3, 3}));
    // The far corner is pulled in to (9, 11), the last data cell, which leaves columns 8 to 9 and
    // rows 10 to 11.
    Grid().CopyCells({8, 10, 40, 40});
    EXPECT_EQ(ReadBlockHeader(AsChars(ClipboardBlock())), (TBlockHeader{8, 10, 2, 2}));
}

TEST_F(BlockTransfer, RangeWhoseClampedCornersCrossCopiesAHeaderThatPastesNothing) {
    // The counts are right - left + 1 and bottom - top + 1: 2 - 5 + 1 = -2 and 3 - 6 + 1 = -2.
    // Their product is 4, so a check of the product alone would take this for four cells; each
    // count has to be looked at by itself.
    Grid().CopyCells({5, 6, 2, 3});
    const std::vector<uint8_t> block = ClipboardBlock();
    ASSERT_EQ(block.size(), 16u);
    EXPECT_EQ(ReadBlockHeader(AsChars(block)), (TBlockHeader{5, 6, -2, -2}));
    EXPECT_TRUE(Grid().CanPasteCells()) << "the clipboard holds a block, if an empty one";
    const std::string before = All(Grid());
    const TCellRange selection = Grid().SelectedRange();
    Grid().PasteCells({3, 3});
    EXPECT_EQ(All(Grid()), before);
    EXPECT_EQ(Grid().SelectedRange(), selection);
    EXPECT_TRUE(pastes_.empty());
    ASSERT_EQ(MessageCount(), 1u) << "counts of no cells are refused as any malformed block";
    EXPECT_EQ(Platform().Messages[0].Text, SCannotPaste);
}

TEST_F(BlockTransfer, ImagesFollowColumnByColumn) {
    // Read down column 2 and then down column 3 the texts give "abcd"; row by row they would give
    // "acbd".
    Text(2, 5, "a");
    Text(2, 6, "b");
    Text(3, 5, "c");
    Text(3, 6, "d");
    Grid().CopyCells({2, 5, 3, 6});
    const TCharArray block = AsChars(ClipboardBlock());
    TBlockReader reader(block);
    std::string order;
    for (int i = 0; i < 4; ++i) {
        TCellInfo info;
        reader.Next(info);
        order += info.ForeText.str();
    }
    EXPECT_EQ(order, "abcd");
}

TEST_F(BlockTransfer, ARecordWhoseTextIsNotUtf8IsStillCopied) {
    // The byte FF does not occur in UTF-8, and C3 starts a two-byte character whose second byte is
    // absent. Each becomes one U+FFFD on the way through the block, and the readable "ok" stays.
    Text(2, 2, "ok\xFF", "\xC3");
    ASSERT_NO_THROW(Grid().CopyCells({2, 2, 2, 2}));
    Grid().PasteCells({4, 4});
    EXPECT_EQ(Grid().GetCellInfo(4, 4).ForeText, "ok\uFFFD");
    EXPECT_EQ(Grid().GetCellInfo(4, 4).BackText, "\uFFFD");
}

TEST_F(BlockTransfer, ClipboardThatCannotBeOpenedRaisesAndKeepsTheSavedBlock) {
    // The block is saved before the clipboard is opened, so the failure comes with the buffer
    // already filled. It is not emptied then, unlike after a copy that went through.
    Platform().ClipboardBusy = true;
    try {
        Grid().CopyCells({1, 1, 2, 2});
        FAIL() << "no exception";
    } catch (const EClipboardException& e) {
        EXPECT_STREQ(e.what(), "Cannot open clipboard");
    }
    EXPECT_EQ(Grid().BlockBuffer().size(), 16u + 4 * 92);
    EXPECT_FALSE(Grid().CanPasteCells());
    EXPECT_THROW(Grid().EmptyGridClipboard(), EClipboardException);
}

// ---------------------------------------------------------------- paste

TEST_F(BlockTransfer, MergedAreaArrivesShiftedWithItsCells) {
    // The paste moves the cells by (5 - 2, 7 - 2) = (3, 5) and the area with them, so (2, 2, 3, 3)
    // becomes (5, 7, 6, 8). Each of the four cells has to name the whole area, not the master
    // alone.
    MergeForTest(Grid(), {2, 2, 3, 3});
    Text(2, 2, "合并", "=1+2");
    Grid().GetCellInfo(3, 3).Color = clYellow;
    const TCellCoord current = Grid().CurrentCell();
    Grid().CopyCells({2, 2, 3, 3});
    Grid().PasteCells({5, 7});
    for (int32_t c = 5; c <= 6; ++c)
        for (int32_t r = 7; r <= 8; ++r) EXPECT_EQ(Grid().GetMergeArea(c, r), (TCellRange{5, 7, 6, 8}));
    EXPECT_EQ(Grid().GetCellInfo(5, 7).ForeText, "合并");
    EXPECT_EQ(Grid().GetCellInfo(5, 7).BackText, "=1+2");
    EXPECT_EQ(Grid().GetCellInfo(6, 8).Color, clYellow);
    EXPECT_TRUE(StoreInvariantHolds(Grid()));
    ASSERT_EQ(pastes_.size(), 1u);
    EXPECT_EQ(pastes_[0].SrcTopLeft, (TPoint{2, 2}));
    EXPECT_EQ(pastes_[0].SrcSize, (TPoint{2, 2}));
    EXPECT_EQ(pastes_[0].Dest, (TCellRange{5, 7, 6, 8}));
    EXPECT_EQ(Grid().SelectedRange(), (TCellRange{5, 7, 6, 8}));
    EXPECT_EQ(Grid().CurrentCell(), current) << "paste moves only the selection";
    EXPECT_TRUE(Grid().BlockBuffer().empty());
    EXPECT_EQ(MessageCount(), 0u);
}

TEST_F(BlockTransfer, PastingTwiceGivesTwoCopiesAndTheClipboardKeepsTheBlock) {
    Text(1, 1, "x", "1");
    Text(1, 2, "y", "2");
    Grid().CopyCells({1, 1, 1, 2});
    const std::vector<uint8_t> block = ClipboardBlock();
    Grid().PasteCells({4, 3});
    Grid().PasteCells({7, 9});
    EXPECT_EQ(Snapshot(Grid(), {4, 3, 4, 4}), Snapshot(Grid(), {1, 1, 1, 2}));
    EXPECT_EQ(Snapshot(Grid(), {7, 9, 7, 10}), Snapshot(Grid(), {1, 1, 1, 2}));
    EXPECT_EQ(ClipboardBlock(), block);
    EXPECT_EQ(pastes_.size(), 2u);
}

TEST_F(BlockTransfer, ReadOnlySourceCellsMakeTheirDestinationReadOnly) {
    // The flag travels with the cell, so a later paste over (6, 6) would be refused. Its neighbour
    // comes from the writable (3, 2) and stays writable.
    Grid().GetCellInfo(2, 2).ReadOnly = true;
    Grid().CopyCells({2, 2, 3, 2});
    Grid().PasteCells({6, 6});
    EXPECT_TRUE(Grid().GetCellInfo(6, 6).ReadOnly);
    EXPECT_FALSE(Grid().GetCellInfo(7, 6).ReadOnly);
}

TEST_F(BlockTransfer, RefusedPasteShowsTheMessageAndChangesNothing) {
    // Each case breaks one rule. At (8, 2) the block needs columns up to 10 where 9 is the last,
    // at (2, 10) rows up to 12 where 11 is the last. At (4, 5) it covers (4, 5, 6, 7), so the
    // read-only cell and the one cell shared with the merged area both sit in its bottom right
    // corner, (6, 7).
    struct Case {
        const char* Name;
        std::function<void(TTavoGrid&)> Prepare;
        TCellCoord Dest;
    };
    // The block on the clipboard is 3 x 3.
    const Case cases[] = {
        {"RightEdgePastLastColumn", [](TTavoGrid&) {}, {8, 2}},
        {"BottomEdgePastLastRow", [](TTavoGrid&) {}, {2, 10}},
        {"FixedColumn", [](TTavoGrid& g) { g.SetFixedCols(1); }, {1, 3}},
        {"FixedRow", [](TTavoGrid& g) { g.SetFixedRows(2); }, {3, 2}},
        {"TitleColumn", [](TTavoGrid&) {}, {0, 3}},
        {"OneReadOnlyCell", [](TTavoGrid& g) { g.GetCellInfo(6, 7).ReadOnly = true; }, {4, 5}},
        {"CutsAMergedArea", [](TTavoGrid& g) { MergeForTest(g, {6, 7, 7, 8}); }, {4, 5}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        SetUp();
        Text(1, 1, "src");
        // Copied before Prepare runs, so fixed cells or a merged area cannot alter the block. The
        // snapshot comes after Prepare, which changes the grid itself.
        Grid().CopyCells({1, 1, 3, 3});
        k.Prepare(Grid());
        const std::string before = All(Grid());
        const TCellRange selection = Grid().SelectedRange();
        Grid().PasteCells(k.Dest);
        ASSERT_EQ(MessageCount(), 1u);
        EXPECT_EQ(Platform().Messages[0].Text, SCannotPaste);
        EXPECT_EQ(Platform().Messages[0].Caption, "提示");
        EXPECT_EQ(All(Grid()), before);
        EXPECT_EQ(Grid().SelectedRange(), selection);
        EXPECT_TRUE(pastes_.empty());
    }
}

TEST_F(BlockTransfer, PasteOfAMergedAreaOverTheSameAreaIsAllowed) {
    MergeForTest(Grid(), {2, 2, 3, 3});
    Grid().CopyCells({2, 2, 3, 3});
    // This area lies wholly inside the pasted range, so nothing is cut and the incoming area
    // replaces it. What matters to a paste is whether the range cuts an area, not whether it holds
    // merged cells.
    MergeForTest(Grid(), {5, 5, 6, 6});
    Grid().PasteCells({5, 5});
    EXPECT_EQ(MessageCount(), 0u);
    EXPECT_EQ(Grid().GetMergeArea(6, 6), (TCellRange{5, 5, 6, 6}));
    EXPECT_TRUE(StoreInvariantHolds(Grid()));
}

TEST_F(BlockTransfer, NothingOnTheClipboardPastesNothingSilently) {
    const std::string before = All(Grid());
    Grid().PasteCells({2, 2});
    Grid().CopyCells({1, 1, 1, 1});
    EXPECT_TRUE(Grid().CanPasteCells());
    // Another program takes the clipboard and leaves text only.
    ASSERT_TRUE(OpenClipboard());
    EmptyClipboard();
    Platform().SetClipboardText("只有文字");
    CloseClipboard();
    EXPECT_FALSE(Grid().CanPasteCells());
    Grid().PasteCells({2, 2});
    EXPECT_EQ(All(Grid()), before);
    EXPECT_EQ(MessageCount(), 0u);
    EXPECT_TRUE(pastes_.empty());
}

TEST_F(BlockTransfer, CellsCopiedAcrossAMergedAreaArriveUnmerged) {
    // (2, 2, 3, 3) is merged; the copy takes its left column only.
    MergeForTest(Grid(), {2, 2, 3, 3});
    Text(2, 2, "m");
    // Both copied cells name the area (2, 2, 3, 3), which would land as (6, 6, 7, 7) and reach
    // into column 7, outside the pasted range. Such an area is dropped, while the text of its
    // master is kept.
    Grid().CopyCells({2, 2, 2, 3});
    Grid().PasteCells({6, 6});
    EXPECT_FALSE(Grid().IsCellMerged(6, 6));
    EXPECT_FALSE(Grid().IsCellMerged(6, 7));
    EXPECT_EQ(Grid().GetCellInfo(6, 6).ForeText, "m");
    EXPECT_TRUE(StoreInvariantHolds(Grid()));
}

TEST_F(BlockTransfer, LoadAsSavedNeverLeavesHalfAnAreaInTheStore) {
    // The cells arrive claiming the shifted area (6, 6, 7, 7), but column 7 knows
    // nothing of it: the cell model splits what only some cells hold.
    MergeForTest(Grid(), {2, 2, 3, 3});
    Grid().SaveBlock({2, 2, 2, 3});
    Grid().LoadBlock({6, 6, 6, 7});
    EXPECT_EQ(Grid().GetMergeArea(6, 6), (TCellRange{6, 6, 6, 6}));
    EXPECT_EQ(Grid().GetMergeArea(6, 7), (TCellRange{6, 7, 6, 7}));
    EXPECT_TRUE(StoreInvariantHolds(Grid()));
    EXPECT_FALSE(Grid().BlockBuffer().empty()) << "LoadBlock leaves the block for another load";
    // The block is one column of two cells, but Dest has a single place, so the second cell must
    // not be written.
    Grid().LoadBlock({8, 8, 8, 8}, lmInsideBlock);
    EXPECT_FALSE(Grid().IsCellMerged(8, 8)) << "only the part of the block inside Dest arrives";
    EXPECT_EQ(Grid().GetMergeArea(8, 9), (TCellRange{8, 9, 8, 9})) << "untouched below Dest";
    Grid().ClearBlock();
    EXPECT_TRUE(Grid().BlockBuffer().empty());
}

TEST_F(BlockTransfer, CellsClaimingAnAreaTheirNeighboursDoNotHoldArriveUnmerged) {
    // A block from another program: (1, 1) and (1, 2) claim the area (1, 1, 1, 2),
    // (2, 1) claims (1, 1, 2, 2) and (2, 2) claims only itself.
    std::vector<TCellInfo> cells(4);
    const TCellRange claims[] = {{1, 1, 1, 2}, {1, 1, 1, 2}, {1, 1, 2, 2}, {2, 2, 2, 2}};
    for (int i = 0; i < 4; ++i) {
        InitCellInfo(Grid(), cells[i], 1 + i / 2, 1 + i % 2);
        cells[i].MergeArea = claims[i];
    }
    TCharArray block;
    WriteBlock({1, 1, 2, 2}, [&](int32_t c, int32_t r) -> const TCellInfo& { return cells[(c - 1) * 2 + r - 1]; },
               block);
    PutOnClipboard(block);
    Grid().PasteCells({5, 5});
    // Shifted by 4, the first two cells agree on (5, 5, 5, 6) and keep it. (6, 5) claims (5, 5, 6,
    // 6), which its neighbours do not hold, so it ends up alone without spoiling theirs.
    EXPECT_EQ(Grid().GetMergeArea(5, 5), (TCellRange{5, 5, 5, 6}));
    EXPECT_EQ(Grid().GetMergeArea(5, 6), (TCellRange{5, 5, 5, 6}));
    EXPECT_FALSE(Grid().IsCellMerged(6, 5));
    EXPECT_FALSE(Grid().IsCellMerged(6, 6));
    EXPECT_TRUE(StoreInvariantHolds(Grid()));
}

TEST_F(BlockTransfer, BlockFromALargerGridPastesWhereItFits) {
    // Both grids use the platform's one clipboard. The move is (1 - 30, 1 - 250) = (-29, -249), so
    // the area lands on (2, 1, 3, 1). A source position beyond this grid's size is no reason to
    // refuse; only the destination has to fit.
    TTavoGrid big(nullptr);
    big.SetColCount(40);
    big.SetRowCount(300);
    MergeForTest(big, {31, 250, 32, 250});
    big.GetCellInfo(31, 250).ForeText = "远";
    big.CopyCells({30, 250, 32, 251});
    Grid().PasteCells({1, 1});
    EXPECT_EQ(Grid().GetCellInfo(2, 1).ForeText, "远");
    EXPECT_EQ(Grid().GetMergeArea(3, 1), (TCellRange{2, 1, 3, 1}));
    EXPECT_EQ(pastes_.at(0).SrcTopLeft, (TPoint{30, 250}));
    // Wider than this grid: refused with the message.
    big.CopyCells({1, 1, 12, 1});
    Grid().PasteCells({1, 1});
    EXPECT_EQ(MessageCount(), 1u);
}

TEST_F(BlockTransfer, BrokenBlocksFromOutsideAreRefusedBeforeAnythingChanges) {
    Text(1, 1, "a");
    Text(1, 2, "b");
    Grid().CopyCells({1, 1, 1, 2});
    const TCharArray good = AsChars(ClipboardBlock());
    // One character of text makes an image of 84 + 4 + 1 + 4 = 93 bytes: the fixed part, then each
    // text behind its four-byte length. Most cases break this second image, because a reader that
    // wrote cells as it went would already have changed (5, 5) before meeting the damage.
    const size_t second = 16 + 92 + 1;  // the second image: after a 93-byte first one
    ASSERT_EQ(good.size(), second + 93);
    // Writes the value lowest byte first, as the block stores its numbers; going through an
    // unsigned type gives -1 as four FF bytes.
    auto set32 = [](TCharArray& b, size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((uint32_t(v) >> (8 * i)) & 0xFF);
    };
    // Header offsets 0, 8 and 12 are the left column, the column count and the row count. In an
    // image the size comes first, the data style is at 4, and the left and right of the merged
    // area are at 6 and 14. The huge counts multiply to 1 when cut to 32 bits, so a product kept
    // in that width would pass for a single cell. AreaInsideOut has left 2 beside right 1.
    struct Case {
        const char* Name;
        std::function<void(TCharArray&)> Break;
    };
    const Case cases[] = {
        {"HeaderOnlyPart", [](TCharArray& b) { b.resize(10); }},
        {"Truncated", [](TCharArray& b) { b.pop_back(); }},
        {"HugeCounts", [&](TCharArray& b) { set32(b, 8, 0x7FFFFFFF), set32(b, 12, 0x7FFFFFFF); }},
        {"NegativeCount", [&](TCharArray& b) { set32(b, 12, -1); }},
        {"MoreRowsThanImages", [&](TCharArray& b) { set32(b, 12, 3); }},
        {"LengthPastTheEnd", [&](TCharArray& b) { set32(b, second + 84 + 4 + 1, 1000); }},
        {"ImageSizePastTheEnd", [&](TCharArray& b) { set32(b, second, 0x40000000); }},
        {"BadDataStyle", [&](TCharArray& b) { b[second + 4] = 9; }},
        {"InvalidGB18030", [&](TCharArray& b) { b[second + 84 + 4] = '\x80'; }},
        {"SourceOutsideAnyGrid", [&](TCharArray& b) { set32(b, 0, 256); }},
        {"AreaAwayFromItsCell", [&](TCharArray& b) { set32(b, second + 4 + 2, 5), set32(b, second + 4 + 10, 6); }},
        {"AreaInsideOut", [&](TCharArray& b) { set32(b, second + 4 + 2, 2); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TCharArray bytes = good;
        k.Break(bytes);
        PutOnClipboard(bytes);
        // The grid is not set up again between cases, so messages add up and are compared with the
        // count just before. No paste may be recorded through the whole loop.
        const std::string before = All(Grid());
        const size_t messages = MessageCount();
        Grid().PasteCells({5, 5});
        EXPECT_EQ(All(Grid()), before);
        ASSERT_EQ(MessageCount(), messages + 1) << "refused with the paste message";
        EXPECT_EQ(Platform().Messages.back().Text, SCannotPaste);
        EXPECT_TRUE(pastes_.empty());
        EXPECT_TRUE(Grid().BlockBuffer().empty());
    }
    // Bytes after the last image (a clipboard's memory block may be larger) are ignored.
    TCharArray padded = good;
    padded.resize(good.size() + 100, '\xEE');
    PutOnClipboard(padded);
    Grid().PasteCells({5, 5});
    EXPECT_EQ(Grid().GetCellInfo(5, 6).ForeText, "b");
}

TEST_F(BlockTransfer, ReadClipboardHeaderGivesTheBlocksOriginAndSize) {
    // Filled with 9 so that the zeros must come from the call: with no block on the clipboard both
    // values are reset, not left as they were.
    TPoint topLeft{9, 9}, size{9, 9};
    Grid().ReadClipboardHeader(topLeft, size);
    EXPECT_EQ(topLeft, (TPoint{0, 0}));
    EXPECT_EQ(size, (TPoint{0, 0}));
    Grid().CopyCells({3, 4, 5, 8});
    Grid().ReadClipboardHeader(topLeft, size);
    EXPECT_EQ(topLeft, (TPoint{3, 4}));
    EXPECT_EQ(size, (TPoint{3, 5}));
}

// ---------------------------------------------------------------- cut

TEST_F(BlockTransfer, CutLeavesTheCurrentDefaultsAndPastesBackWhatWasThere) {
    Grid().SetCellColor(clRed);
    MergeForTest(Grid(), {2, 2, 3, 2});
    Text(2, 2, "cut me");
    Grid().GetCellInfo(3, 3).Color = clYellow;
    Grid().GetCellInfo(2, 3).Color = clWhite;  // the value cells were created with
    const std::string original = Snapshot(Grid(), {2, 2, 3, 3});
    Grid().CutCells({2, 2, 3, 3});
    for (int32_t c = 2; c <= 3; ++c)
        for (int32_t r = 2; r <= 3; ++r) {
            const TCellInfo& info = Grid().GetCellInfo(c, r);
            EXPECT_EQ(info.Color, clRed) << "the grid's CellColor now, not at creation";
            EXPECT_TRUE(info.ForeText.empty());
            EXPECT_EQ(info.MergeArea, (TCellRange{c, r, c, r}));
        }
    ASSERT_EQ(cuts_.size(), 1u);
    EXPECT_EQ(cuts_[0], (TCellRange{2, 2, 3, 3}));
    // The cut put the cells on the clipboard before clearing them, so pasting at their old corner
    // undoes it. The place is the same, so the area's coordinates in the snapshot must match as
    // well.
    Grid().PasteCells({2, 2});
    EXPECT_EQ(Snapshot(Grid(), {2, 2, 3, 3}), original);
    EXPECT_TRUE(StoreInvariantHolds(Grid()));
}

TEST_F(BlockTransfer, CutOfAReadOnlyCellIsRefusedAndTheClipboardKept) {
    Grid().CopyCells({1, 1, 1, 1});
    const std::vector<uint8_t> before = ClipboardBlock();
    Grid().GetCellInfo(3, 3).ReadOnly = true;
    Text(2, 2, "stay");
    // One read-only cell, (3, 3), stops the whole cut. The check has to come before the copy, or
    // the earlier block would be replaced though nothing was cut.
    Grid().CutCells({2, 2, 4, 4});
    ASSERT_EQ(MessageCount(), 1u);
    EXPECT_EQ(Platform().Messages[0].Text, SCutReadOnlyCells);
    EXPECT_EQ(ClipboardBlock(), before);
    EXPECT_EQ(Grid().GetCellInfo(2, 2).ForeText, "stay");
    EXPECT_TRUE(cuts_.empty());
}

TEST_F(BlockTransfer, CutReachingIntoTheTitlesCutsTheDataCellsAndReportsTheRangeAsGiven) {
    Text(1, 1, "corner");
    // Of these four cells only (1, 1) is data, so it alone is cleared and put on the clipboard.
    // The event still gets (0, 0, 1, 1), so a handler must not take its range for the cells that
    // changed.
    Grid().CutCells({0, 0, 1, 1});
    EXPECT_TRUE(Grid().GetCellInfo(1, 1).ForeText.empty());
    EXPECT_EQ(cuts_.at(0), (TCellRange{0, 0, 1, 1}));
    EXPECT_EQ(ReadBlockHeader(AsChars(ClipboardBlock())), (TBlockHeader{1, 1, 1, 1}));
}

// ---------------------------------------------------------------- range predicates

TEST_F(BlockTransfer, RangePredicates) {
    MergeForTest(Grid(), {4, 4, 5, 6});
    Grid().GetCellInfo(8, 2).ReadOnly = true;
    // Merged asks whether a merged cell lies in the range, Cuts whether part of such an area lies
    // outside it, so WholeArea has the first without the second. (1, 4, 4, 6) takes column 4 of
    // the area and leaves column 5. Empty has its left past its right, holds no cell and answers
    // false to all three.
    struct Case {
        const char* Name;
        TCellRange Range;
        bool ReadOnly, Merged, Cuts;
    } cases[] = {
        {"Plain", {1, 1, 3, 3}, false, false, false},
        {"WholeArea", {4, 4, 5, 6}, false, true, false},
        {"AroundArea", {3, 3, 6, 7}, false, true, false},
        {"TopHalfOfArea", {4, 4, 5, 5}, false, true, true},
        {"OneCellOfArea", {5, 6, 5, 6}, false, true, true},
        {"LeftOfAreaTouching", {1, 4, 4, 6}, false, true, true},
        {"ReadOnlyCell", {7, 1, 8, 3}, true, false, false},
        {"Empty", {5, 5, 4, 4}, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        EXPECT_EQ(Grid().RangeHasReadOnlyCells(k.Range), k.ReadOnly);
        EXPECT_EQ(Grid().RangeHasMergedCells(k.Range), k.Merged);
        EXPECT_EQ(Grid().RangeCutsMerges(k.Range), k.Cuts);
    }
    EXPECT_TRUE(Grid().CanPasteTo({1, 1, 3, 3}));
    // The refusals have one reason each: this range leaves out row 6 of the merged area, the next
    // holds the read-only (8, 2), and the last passes column 9.
    EXPECT_FALSE(Grid().CanPasteTo({4, 4, 5, 5}));
    EXPECT_FALSE(Grid().CanPasteTo({8, 1, 9, 2}));
    EXPECT_FALSE(Grid().CanPasteTo({8, 1, 10, 1}));
}

}  // namespace
}  // namespace tavo
