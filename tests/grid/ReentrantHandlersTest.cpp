// Host handlers that change the grid while it works: every operation that fires
// events either reads again what it needs after them or ends cleanly, with counts
// and store in agreement, focus and selection among the data cells and the merged
// areas whole. One case per operation that once raised or lost data, then a
// randomised run with a handler on every event.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "grid/model/CellStoreTestSupport.h"
#include "platform/Streaming.h"
#include "platform/headless/HeadlessPlatform.h"

namespace tavo {
namespace {

using testing::GridFixture;
using testing::StoreInvariantHolds;

// Everything an operation must leave right, whatever its handlers did.
::testing::AssertionResult GridConsistent(const TCustomTavoGrid& G) {
    if (auto store = StoreInvariantHolds(G); !store) return store;
    if (!G.Selection().Holds(G.SelectionBounds()))
        return ::testing::AssertionFailure()
               << "focus (" << G.CurrentCol() << ", " << G.CurrentRow() << "), end (" << G.SelectionEnd().X << ", "
               << G.SelectionEnd().Y << "), range (" << G.SelectedRange().Left << ", " << G.SelectedRange().Top
               << ", " << G.SelectedRange().Right << ", " << G.SelectedRange().Bottom << ") in a grid of "
               << G.ColCount() << " x " << G.RowCount() << " with " << G.FixedCols() << " / " << G.FixedRows()
               << " fixed";
    const TCellCoord tl = G.TopLeftCell();
    if (tl.X <= G.FixedCols() || tl.Y <= G.FixedRows() || tl.X >= G.ColCount() || tl.Y >= G.RowCount())
        return ::testing::AssertionFailure() << "TopLeftCell (" << tl.X << ", " << tl.Y << ") outside the scrolling cells";
    if (G.MouseState() != msIdle) return ::testing::AssertionFailure() << "MouseState " << int(G.MouseState());
    return ::testing::AssertionSuccess();
}

class ReentrantHandlers : public GridFixture {};

// ---------------------------------------------------------------- resizing

// OnSelectCell runs while a shrink pulls the focus back; its handler changes the
// row count once more. The grid ends with the handler's count, store and all.
TEST_F(ReentrantHandlers, OnSelectCellChangingRowCountDuringAShrink) {
    struct Case {
        const char* Name;
        int32_t HandlerRows;  // the count the handler sets
        bool Throws;          // and then fails
        int32_t Rows;         // what the grid ends with
    } cases[] = {
        {"grows back", 10, false, 10},
        {"grows a little", 6, false, 6},
        {"shrinks further", 3, false, 3},
        {"grows back and fails", 10, true, 10},
        {"shrinks further and fails", 3, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTavoGrid grid(nullptr);
        grid.SetRowCount(10);
        grid.SetForeText(2, 2, "kept");
        grid.SetCurrentCell(2, 8, true);
        int calls = 0;
        grid.OnSelectCell = [&](TObject*, int32_t, int32_t, bool&) {
            if (calls++ > 0) return;
            grid.SetRowCount(c.HandlerRows);
            if (c.Throws) throw std::runtime_error("handler failed");
        };
        if (c.Throws) EXPECT_THROW(grid.SetRowCount(4), std::runtime_error);
        else grid.SetRowCount(4);
        grid.OnSelectCell = nullptr;
        EXPECT_EQ(grid.RowCount(), c.Rows);
        EXPECT_TRUE(GridConsistent(grid));
        EXPECT_EQ(grid.ForeText(2, 2), "kept");
        grid.SetForeText(2, grid.RowCount() - 1, "usable");
    }
}

// ---------------------------------------------------------------- texts

// A text handler that removes columns (or rows) while an operation walks a range.
TEST_F(ReentrantHandlers, RangeWalksStopAtCellsThatLeftTheGrid) {
    struct Case {
        const char* Name;
        std::function<void(TTavoGrid&)> Run;
    } cases[] = {
        {"ClearCells", [](TTavoGrid& g) { g.ClearCells({1, 1, 4, 4}); }},
        {"ApplyCellPropToRange", [](TTavoGrid& g) { g.ApplyCellPropToRange({1, 1, 4, 4}, cpForeText, "new"); }},
        {"ApplyCellPropToRange back text",
         [](TTavoGrid& g) { g.ApplyCellPropToRange({1, 1, 4, 4}, cpBackText, "new"); }},
    };
    for (const Case& c : cases) {
        for (bool columns : {true, false}) {
            SCOPED_TRACE(std::string(c.Name) + (columns ? ", columns removed" : ", rows removed"));
            TTavoGrid grid(nullptr);
            for (int32_t col = 1; col <= 4; ++col)
                for (int32_t row = 1; row <= 4; ++row) {
                    grid.SetForeText(col, row, "x");
                    grid.SetBackText(col, row, "x");
                }
            auto shrink = [&](TObject*, int32_t, int32_t, TText&) {
                if (columns && grid.ColCount() > 3) grid.SetColCount(3);
                if (!columns && grid.RowCount() > 3) grid.SetRowCount(3);
            };
            grid.OnSetForeText = shrink;
            grid.OnSetBackText = shrink;
            c.Run(grid);
            grid.OnSetForeText = nullptr;
            grid.OnSetBackText = nullptr;
            EXPECT_EQ(columns ? grid.ColCount() : grid.RowCount(), 3);
            EXPECT_TRUE(GridConsistent(grid));
        }
    }
}

// onBeforeSetEditText removes the cell's own column: the text has nowhere to go.
TEST_F(ReentrantHandlers, SetCellEditTextSkipsACellThatLeftTheGrid) {
    TTavoGrid grid(nullptr);
    int setEditText = 0;
    grid.onBeforeSetEditText = [&](TObject*, int32_t, int32_t, TText&) { grid.SetColCount(3); };
    grid.OnSetEditText = [&](TObject*, int32_t, int32_t, const std::string&) { ++setEditText; };
    grid.SetCellEditText(4, 2, "lost");
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(setEditText, 0);
    EXPECT_TRUE(GridConsistent(grid));
    // A cell that stays takes its text as always.
    grid.SetCellEditText(2, 2, "kept");
    EXPECT_EQ(grid.ForeText(2, 2), "kept");
    EXPECT_EQ(setEditText, 1);
    // A call that names a cell outside the grid is still an error.
    grid.onBeforeSetEditText = nullptr;
    EXPECT_THROW(grid.SetCellEditText(7, 2, "bad"), EListError);
}

// ---------------------------------------------------------------- paint

// OnDrawCell removes rows (or columns) during a paint: the paint stops with what it
// drew and asks for another, which draws the smaller grid.
TEST_F(ReentrantHandlers, APaintWhoseDrawHandlerShrinksTheGridEndsAndRepaints) {
    for (bool columns : {false, true}) {
        SCOPED_TRACE(columns ? "columns" : "rows");
        TTavoGrid grid(nullptr);
        grid.SetColCount(8);
        grid.SetRowCount(8);
        grid.SetBounds(0, 0, 800, 600);
        headless::HeadlessControlPeer& peer = Window(grid);
        grid.OnDrawCell = [&](TObject*, int32_t, int32_t, TRect, TTavoGridDrawState) {
            if (columns && grid.ColCount() > 3) grid.SetColCount(3);
            if (!columns && grid.RowCount() > 3) grid.SetRowCount(3);
        };
        peer.ClearRecords();
        EXPECT_NO_THROW(peer.PaintNow());
        EXPECT_EQ(columns ? grid.ColCount() : grid.RowCount(), 3);
        EXPECT_FALSE(peer.Invalidated.empty()) << "another paint is asked for";
        EXPECT_NO_THROW(peer.PaintNow());
        EXPECT_TRUE(GridConsistent(grid));
    }
}

// ---------------------------------------------------------------- streaming

// RowCount drops two rows with texts; ColCount is refused (a merged area reaches
// past it); ColWidths, checked against the ColCount the stream meant, then fails.
// The rollback brings the dropped rows back with their texts.
TEST_F(ReentrantHandlers, AFailedLoadGivesBackTheRowsItsRowCountDropped) {
    TTavoGrid grid(nullptr);
    grid.SetForeText(1, 3, "row three");
    grid.SetBackText(2, 4, "row four");
    grid.ApplyCellPropToRange({3, 4, 3, 4}, cpFontSize, 14);
    grid.MergeCells({2, 1, 4, 2}, false);
    ASSERT_TRUE(StoreInvariantHolds(grid));
    EXPECT_THROW(grid.ReadComponent("RowCount = 3\nColCount = 3\nColWidths = (\n  10\n  20\n  30)\n"), EReadError);
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.ColCount(), 5);
    EXPECT_EQ(grid.ForeText(1, 3), "row three");
    EXPECT_EQ(grid.BackText(2, 4), "row four");
    EXPECT_EQ(grid.CellAt(3, 4).FontSize, 14);
    EXPECT_EQ(grid.CellSpan(3, 2), (TCellRange{2, 1, 4, 2}));
    EXPECT_TRUE(GridConsistent(grid));
}

// ---------------------------------------------------------------- randomised

// A handler on every event that now and then inserts, deletes, resizes, merges or
// writes, while the user presses keys, clicks, drags, types, scrolls and the window
// paints. After every step the grid must be consistent; an operation may refuse a
// request (EInvalidGridOperation) but never raise anything else.
class RandomReentrancy : public GridFixture, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(RandomReentrancy, TheGridStaysConsistentWhateverTheHandlersDo) {
    std::mt19937 rng(GetParam());
    auto pick = [&](int32_t N) { return N <= 1 ? 0 : static_cast<int32_t>(rng() % static_cast<uint32_t>(N)); };
    TTavoGrid grid(nullptr);
    grid.SetColCount(8);
    grid.SetRowCount(10);
    grid.SetBounds(0, 0, 420, 300);
    grid.SetOptions(grid.Options() | goEditing);
    headless::HeadlessControlPeer& peer = Window(grid);
    grid.SetFocus();

    auto dataCell = [&]() -> TCellCoord {
        const int32_t fc = grid.FixedCols(), fr = grid.FixedRows();
        return {fc + 1 + pick(grid.ColCount() - fc - 1), fr + 1 + pick(grid.RowCount() - fr - 1)};
    };
    auto dataRange = [&]() -> TCellRange {
        const TCellCoord a = dataCell(), b = dataCell();
        return NormalizeRange(a, b);
    };
    // One change of the grid, as a host's handler might make it.
    auto change = [&]() {
        switch (pick(10)) {
            case 0: grid.SetRowCount(2 + pick(12)); break;
            case 1: grid.SetColCount(2 + pick(10)); break;
            case 2: grid.InsertRow(grid.SelectedRange()); break;
            case 3: grid.DeleteRow(grid.SelectedRange()); break;
            case 4: grid.InsertCol(grid.SelectedRange()); break;
            case 5: grid.DeleteCol(grid.SelectedRange()); break;
            case 6: grid.MergeCells(dataRange(), false); break;
            case 7: grid.SplitCells(grid.SelectedRange()); break;
            case 8: grid.SetColWidth(pick(grid.ColCount()), pick(4) == 0 ? -1 : 20 + pick(80)); break;
            default: {
                // A host writes texts into master cells, as the merged-area rule asks.
                const TCellCoord c = dataCell();
                const TCellRange area = grid.CellSpan(c.X, c.Y);
                grid.SetForeText(area.Left, area.Top, "h" + std::to_string(pick(100)));
            }
        }
    };
    int depth = 0;
    int changes = 0;
    // Most events change nothing; a handler never re-enters itself more than once.
    auto meddle = [&]() {
        if (depth > 1 || changes > 2000 || pick(5) != 0) return;
        ++depth;
        ++changes;
        try {
            change();
        } catch (const EInvalidGridOperation&) {
        } catch (...) {
            --depth;
            throw;
        }
        --depth;
    };
    grid.OnSelectCell = [&](TObject*, int32_t, int32_t, bool&) { meddle(); };
    grid.OnTopLeftChanged = [&](TObject*) { meddle(); };
    grid.OnSetForeText = [&](TObject*, int32_t, int32_t, TText&) { meddle(); };
    grid.OnSetBackText = [&](TObject*, int32_t, int32_t, TText&) { meddle(); };
    grid.onBeforeSetEditText = [&](TObject*, int32_t, int32_t, TText&) { meddle(); };
    grid.OnSetEditText = [&](TObject*, int32_t, int32_t, const std::string&) { meddle(); };
    grid.OnHideEdit = [&](TObject*, int32_t, int32_t, const std::string&) { meddle(); };
    grid.OnDrawCell = [&](TObject*, int32_t, int32_t, TRect, TTavoGridDrawState) { meddle(); };
    grid.OnClick = [&](TObject*) { meddle(); };
    grid.OnMouseMove = [&](TObject*, TShiftState, int32_t, int32_t) { meddle(); };
    grid.OnInsertRow = [&](TObject*, TCellRange) { meddle(); };
    grid.OnDeleteRow = [&](TObject*, TCellRange) { meddle(); };
    grid.OnInsertCol = [&](TObject*, TCellRange) { meddle(); };
    grid.OnDeleteCol = [&](TObject*, TCellRange) { meddle(); };

    auto pixel = [&]() -> TPoint { return {pick(grid.ClientWidth() + 20) - 10, pick(grid.ClientHeight() + 20) - 10}; };
    static const uint16_t keys[] = {vk::VK_LEFT, vk::VK_RIGHT, vk::VK_UP,     vk::VK_DOWN, vk::VK_PRIOR,
                                    vk::VK_NEXT, vk::VK_HOME,  vk::VK_END,    vk::VK_TAB,  vk::VK_DELETE,
                                    vk::VK_F2,   vk::VK_ESCAPE, vk::VK_RETURN};
    static const TShiftState shifts[] = {0, 0, ssShift, ssCtrl, ssShift | ssCtrl};
    const char* actions[] = {"key",       "click",  "drag",   "SetCurrentCell", "ClearCells", "ApplyCellPropToRange",
                             "SetCellEditText", "counts", "structure", "paint", "type", "scroll",
                             "ExtendSelectionTo", "change"};
    constexpr int kSteps = 250;
    for (int step = 0; step < kSteps; ++step) {
        const int action = pick(14);
        try {
            switch (action) {
                case 0: {
                    uint16_t key = keys[pick(std::size(keys))];
                    grid.KeyDown(key, shifts[pick(std::size(shifts))]);
                    if (key == vk::VK_RETURN) {
                        char32_t ch = U'\r';
                        grid.KeyPress(ch);
                    }
                    break;
                }
                case 1: {
                    const TPoint p = pixel();
                    grid.MouseDown(mbLeft, pick(3) == 0 ? ssShift : 0, p.X, p.Y);
                    grid.MouseUp(mbLeft, 0, p.X, p.Y);
                    break;
                }
                case 2: {
                    TPoint p = pixel();
                    grid.MouseDown(mbLeft, 0, p.X, p.Y);
                    for (int i = 0; i < 3; ++i) {
                        p = pixel();
                        grid.MouseMove(0, p.X, p.Y);
                    }
                    grid.MouseUp(mbLeft, 0, p.X, p.Y);
                    break;
                }
                case 3: {
                    const TCellCoord c = dataCell();
                    grid.SetCurrentCell(c.X, c.Y, pick(2) == 0);
                    break;
                }
                case 4: grid.ClearCells(grid.SelectedRange()); break;
                // Texts would go into every cell of the range, masters or not (as the
                // operation is defined), so it writes a field here; the text walks are
                // ClearCells and SetCellEditText.
                case 5: grid.ApplyCellPropToRange(grid.SelectedRange(), cpFontSize, 10 + pick(5)); break;
                case 6: {
                    const TCellCoord c = dataCell();
                    grid.SetCellEditText(c.X, c.Y, "e");
                    break;
                }
                case 7:
                    if (pick(2) == 0) grid.SetRowCount(2 + pick(14));
                    else grid.SetColCount(2 + pick(10));
                    break;
                case 8:
                    switch (pick(4)) {
                        case 0: grid.InsertRow(grid.SelectedRange()); break;
                        case 1: grid.DeleteRow(grid.SelectedRange()); break;
                        case 2: grid.InsertCol(grid.SelectedRange()); break;
                        default: grid.DeleteCol(grid.SelectedRange()); break;
                    }
                    break;
                case 9: peer.PaintNow(); break;
                case 10: grid.WMChar(U'a' + static_cast<char32_t>(pick(26))); break;
                case 11:
                    if (pick(2) == 0) grid.WMVScroll(pick(4), 0);
                    else grid.WMHScroll(pick(4), 0);
                    break;
                case 12: grid.ExtendSelectionTo({pick(grid.ColCount() + 2) - 1, pick(grid.RowCount() + 2) - 1}); break;
                default: change(); break;
            }
        } catch (const EInvalidGridOperation&) {
            // A refused request: the grid must still be consistent.
        } catch (const std::exception& e) {
            FAIL() << "seed " << GetParam() << ", step " << step << " (" << actions[action] << "): " << e.what();
        }
        ASSERT_TRUE(GridConsistent(grid)) << "seed " << GetParam() << ", step " << step << " (" << actions[action]
                                          << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomReentrancy, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

}  // namespace
}  // namespace tavo
