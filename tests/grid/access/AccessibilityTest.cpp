// What a screen reader is told about a grid: table counts, headers, cell names and
// descriptions, merged extents, focus and selection (grid/access/Accessibility.h),
// and the notifier's summaries of bursts of changes (grid/access/AccessEvents.h).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/access/AccessEvents.h"
#include "grid/access/Accessibility.h"
#include "grid/geometry/LayoutTestSupport.h"

using namespace tavo;
using geomtest::GeometryFixture;

namespace {

// Every grid comes from the base fixture through Grid(), so this class holds none itself. Loops
// that call Restart() take a new reference from Sized afterwards and do not use the earlier one
// again.
class AccessTest : public GeometryFixture {
protected:
    // Cols and Rows include the title column and title row: Sized(5, 5) leaves a table of 4 x 4
    // data cells at indexes 1 to 4.
    TTavoGrid& Sized(int32_t Cols, int32_t Rows) {
        TTavoGrid& g = Grid();
        g.SetColCount(Cols);
        g.SetRowCount(Rows);
        return g;
    }
};

// Index 0 is the title line and has no header. Column letters run in bijective base 26, so 256 is
// 9 * 26 + 22, "IV", and the next column gets an empty name. Row numbers have no such limit.
TEST(AccessHeaders, LettersAndNumbers) {
    struct Case {
        int32_t index;
        const char* column;
        const char* row;
    } cases[] = {
        {0, "", ""}, {1, "A", "1"}, {26, "Z", "26"}, {27, "AA", "27"}, {256, "IV", "256"}, {257, "", "257"},
        {999990, "", "999990"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AccessColumnHeader(c.index), c.column) << c.index;
        EXPECT_EQ(AccessRowHeader(c.index), c.row) << c.index;
    }
    // The arguments are column, then row: column 2 gives "B" and row 3 gives "3".
    EXPECT_EQ(AccessCellAddress(2, 3), "B3");
}

// The table counts skip the title row and column while the child count keeps them. For 2 x 10 that
// means 1 x 9 table cells but 20 children, so neither count can be derived from the other without
// adding the titles back.
TEST_F(AccessTest, CountsLeaveOutTheTitles) {
    struct Case {
        int32_t cols, rows, tableCols, tableRows, children;
    } cases[] = {{5, 5, 4, 4, 25}, {2, 2, 1, 1, 4}, {2, 10, 1, 9, 20}};
    for (const Case& c : cases) {
        Restart();
        TTavoGrid& g = Sized(c.cols, c.rows);
        EXPECT_EQ(AccessColumnCount(g), c.tableCols);
        EXPECT_EQ(AccessRowCount(g), c.tableRows);
        EXPECT_EQ(AccessChildCount(g), c.children);
    }
}

TEST_F(AccessTest, ChildIndexRoundTripsAndStopsAtTheLimit) {
    // 256 * 3000 gives 768000 children, so valid indexes run from 0 to 767999.
    TTavoGrid& g = Sized(256, 3000);
    EXPECT_EQ(AccessChildCount(g), 768000);
    // Both corners are here, and so is the step from one row to the next: {255, 0} is child 255
    // and {0, 1} is child 256.
    for (TCellCoord cell : {TCellCoord{0, 0}, TCellCoord{255, 0}, TCellCoord{0, 1}, TCellCoord{17, 2990},
                            TCellCoord{255, 2999}}) {
        const int64_t i = AccessChildIndex(g, cell);
        EXPECT_EQ(i, int64_t{cell.Y} * 256 + cell.X);
        EXPECT_EQ(AccessChildCell(g, i), cell) << cell;
    }
    // A bad column must be refused before the index is computed: {256, 0} would otherwise give
    // 256, which is the child index of {0, 1}. Out-of-range input yields -1, or the cell {-1, -1}
    // in the other direction, and does not throw.
    EXPECT_EQ(AccessChildIndex(g, {256, 0}), -1);
    EXPECT_EQ(AccessChildIndex(g, {0, -1}), -1);
    EXPECT_EQ(AccessChildIndex(g, {0, 3000}), -1);
    EXPECT_EQ(AccessChildCell(g, -1), (TCellCoord{-1, -1}));
    EXPECT_EQ(AccessChildCell(g, 768000), (TCellCoord{-1, -1}));
}

// Each case sets up its own 6 x 6 grid and reads one name. An empty data cell is still announced
// with a word of its own, so a reader is not left silent there.
TEST_F(AccessTest, NamesAreTheShownTextOrEmpty) {
    struct Case {
        const char* name;
        std::function<void(TTavoGrid&)> setup;
        TCellCoord cell;
        const char* expected;
    } cases[] = {
        {"empty", [](TTavoGrid&) {}, {1, 1}, "空"},
        {"text", [](TTavoGrid& g) { g.SetForeText(1, 1, "单元格"); }, {1, 1}, "单元格"},
        {"number as formatted",
         [](TTavoGrid& g) {
             // The name is the text as displayed: with the number style's default of two decimals,
             // 123.456 is read as 123.46.
             g.ApplyCellPropToRange({2, 3, 2, 3}, cpDataStyle, dsNumber);
             g.SetForeText(2, 3, "123.456");
         },
         {2, 3}, "123.46"},
        {"back text shown",
         [](TTavoGrid& g) {
             // With cpShowForeText off the cell displays its back text, so the name has to switch
             // to it although a front text exists.
             g.ApplyCellPropToRange({1, 1, 1, 1}, cpShowForeText, 0);
             g.SetForeText(1, 1, "front");
             g.SetBackText(1, 1, "back");
         },
         {1, 1}, "back"},
        {"covered cell names its master",
         [](TTavoGrid& g) {
             g.SetForeText(1, 1, "master");
             // Cell (2, 2) lies under the merged area whose master is (1, 1). Asking for the
             // covered cell must give the master's text, not the word for an empty cell.
             g.MergeCells({1, 1, 2, 2}, false);
         },
         {2, 2}, "master"},
        {"column header", [](TTavoGrid&) {}, {3, 0}, "C"},
        {"row header", [](TTavoGrid&) {}, {0, 4}, "4"},
        {"corner shows its text", [](TTavoGrid& g) { g.SetForeText(0, 0, "角"); }, {0, 0}, "角"},
    };
    for (const Case& c : cases) {
        Restart();
        TTavoGrid& g = Sized(6, 6);
        g.SetOptions(g.Options() | OptionBit(goEditing));
        c.setup(g);
        EXPECT_EQ(AccessCellName(g, c.cell.X, c.cell.Y), c.expected) << c.name;
    }
    // Grid() is still the 6 x 6 grid of the last case, so 5 is the highest valid column and 6 is
    // one past it. Unlike the child index functions, the name, description and state functions
    // raise on coordinates outside the grid.
    EXPECT_THROW(AccessCellName(Grid(), 6, 1), EInvalidGridOperation);
    EXPECT_THROW(AccessCellDescription(Grid(), 1, -1), EInvalidGridOperation);
    EXPECT_THROW(AccessCellState(Grid(), -1, 1), EInvalidGridOperation);
}

// A description is a list joined by ", " that starts with the data style. Details follow only when
// they apply, and the expected strings fix both wording and order, so a change to either shows up
// here.
TEST_F(AccessTest, DescriptionsNameTheStyleAndTheFormatThatMatters) {
    struct Case {
        const char* name;
        std::function<void(TTavoGrid&)> setup;
        const char* expected;
    } cases[] = {
        {"text", [](TTavoGrid&) {}, "常规"},
        {"number with the defaults", [](TTavoGrid& g) { g.ApplyCellPropToRange({1, 1, 1, 1}, cpDataStyle, dsNumber); },
         "数值, 两位小数"},
        {"number with separators",
         [](TTavoGrid& g) {
             g.ApplyCellPropToRange({1, 1, 1, 1}, cpDataStyle, dsNumber);
             g.ApplyCellPropToRange({1, 1, 1, 1}, cpThousandSep, 1);
         },
         "数值, 两位小数, 千分分隔符"},
        {"integer without separators",
         [](TTavoGrid& g) {
             g.ApplyCellPropToRange({1, 1, 1, 1}, cpDataStyle, dsNumber);
             // Zero decimals are described as an integer, not as a count of zero decimals.
             g.ApplyCellPropToRange({1, 1, 1, 1}, cpDecLength, 0);
             g.ApplyCellPropToRange({1, 1, 1, 1}, cpThousandSep, 0);
         },
         "数值, 整数"},
        {"twelve decimals, zero shown empty",
         [](TTavoGrid& g) {
             g.ApplyCellPropToRange({1, 1, 1, 1}, cpDataStyle, dsNumber);
             // Two decimals are written as a word in the cases above, while twelve are written in
             // digits.
             g.ApplyCellPropToRange({1, 1, 1, 1}, cpDecLength, 12);
             g.ApplyCellPropToRange({1, 1, 1, 1}, cpThousandSep, 0);
             g.ApplyCellPropToRange({1, 1, 1, 1}, cpZeroNull, 1);
         },
         "数值, 12位小数, 零值不显示"},
        {"date", [](TTavoGrid& g) { g.ApplyCellPropToRange({1, 1, 1, 1}, cpDataStyle, dsDate); }, "日期"},
        {"time read-only",
         [](TTavoGrid& g) {
             g.ApplyCellPropToRange({1, 1, 1, 1}, cpDataStyle, dsTime);
             g.ApplyCellPropToRange({1, 1, 1, 1}, cpReadOnly, 1);
         },
         "时间, 只读"},
        {"formula with its back text",
         [](TTavoGrid& g) {
             g.ApplyCellPropToRange({1, 1, 1, 1}, cpDataStyle, dsFormula);
             // The formula is not visible in the cell's shown value, so the description carries
             // the back text after the style.
             g.SetBackText(1, 1, "=A1+B1");
         },
         "公式, 后台文本: =A1+B1"},
        {"merged 3 x 2", [](TTavoGrid& g) { g.MergeCells({1, 1, 3, 2}, false); }, "常规, 合并 3 列 2 行"},
    };
    for (const Case& c : cases) {
        Restart();
        TTavoGrid& g = Sized(6, 6);
        c.setup(g);
        EXPECT_EQ(AccessCellDescription(g, 1, 1), c.expected) << c.name;
    }
    // Cell (1, 0) is a column title. It is a valid coordinate, so the result is an empty
    // description, not an exception.
    EXPECT_EQ(AccessCellDescription(Grid(), 1, 0), "");
}

TEST_F(AccessTest, StateFollowsFocusSelectionAndMergedAreas) {
    TTavoGrid& g = Sized(8, 8);
    g.MergeCells({3, 3, 4, 4}, false);
    g.ApplyCellPropToRange({6, 6, 6, 6}, cpReadOnly, 1);
    // The selection runs from the merged area at {3, 3} to {5, 5}. Cell {4, 4} is covered by the
    // area that has the focus, so it must report focus too, while {5, 5} is selected without it.
    // Cell {6, 6} lies just outside the selection.
    g.SetCurrentCell(3, 3, true);
    g.MoveSelectionEnd({5, 5}, true);
    struct Case {
        TCellCoord cell;
        bool selected, focused, readOnly, header;
    } cases[] = {
        {{3, 3}, true, true, false, false},  {{4, 4}, true, true, false, false},
        {{5, 5}, true, false, false, false}, {{6, 6}, false, false, true, false},
        {{2, 3}, false, false, false, false}, {{3, 0}, false, false, false, true},
    };
    for (const Case& c : cases) {
        const TAccessCellState s = AccessCellState(g, c.cell.X, c.cell.Y);
        EXPECT_EQ(s.Selected, c.selected) << c.cell;
        EXPECT_EQ(s.Focused, c.focused) << c.cell;
        EXPECT_EQ(s.ReadOnly, c.readOnly) << c.cell;
        EXPECT_EQ(s.Header, c.header) << c.cell;
    }
}

TEST_F(AccessTest, SelectedCellsCountEachMergedAreaOnce) {
    TTavoGrid& g = Sized(8, 8);
    g.MergeCells({3, 3, 4, 4}, false);
    g.SetCurrentCell(2, 2, true);
    g.MoveSelectionEnd({5, 5}, true);  // 4 x 4 = 16 cells, one area of 4 among them
    EXPECT_EQ(AccessSelectedCellCount(g), 13);
    // The limit of 100 exceeds the 13 entries, so nothing is cut off: 16 cells less the 4 of the
    // area, plus 1 for its master.
    const std::vector<TCellCoord> all = AccessSelectedCells(g, 100);
    ASSERT_EQ(all.size(), 13u);
    // The order is row by row. Row 2 fills entries 0 to 3 with columns 2 to 5, so row 3 starts at
    // entry 4. Its column 4 is covered by the master at {3, 3}, which is why entry 6 jumps to
    // column 5.
    EXPECT_EQ(all[4], (TCellCoord{2, 3}));
    EXPECT_EQ(all[5], (TCellCoord{3, 3}));
    EXPECT_EQ(all[6], (TCellCoord{5, 3}));
    EXPECT_EQ(AccessSelectedCells(g, 3).size(), 3u);
    // Columns 2 to 5 of 1 to 7 make no whole row, and rows 2 to 5 make no whole column, so both
    // counts stay zero despite the selected block.
    EXPECT_EQ(AccessSelectedRowCount(g), 0);
    EXPECT_EQ(AccessSelectedColumnCount(g), 0);
}

TEST_F(AccessTest, WholeRowsAndColumnsAreSelectedRowsAndColumns) {
    TTavoGrid& g = Sized(6, 3000);
    // With goRowSelect a selection made in column 1 alone spans whole rows: rows 2990 to 2995 are
    // 6 rows, and times 5 data columns that is 30 cells.
    g.SetOptions(g.Options() | OptionBit(goRowSelect));
    g.SetCurrentCell(1, 2990, true);
    g.MoveSelectionEnd({1, 2995}, true);
    EXPECT_EQ(AccessSelectedRowCount(g), 6);
    EXPECT_TRUE(AccessRowSelected(g, 2990));
    EXPECT_FALSE(AccessRowSelected(g, 2989));
    // The second argument caps the list, which then holds the first rows of the selection in
    // ascending order.
    EXPECT_EQ(AccessSelectedRows(g, 2), (std::vector<int32_t>{2990, 2991}));
    EXPECT_EQ(AccessSelectedColumnCount(g), 0);
    EXPECT_EQ(AccessSelectedCellCount(g), 30);

    Restart();
    // Here no option is needed. The 6 x 4 grid has data rows 1 to 3, so a block from row 1 to row
    // 3 covers columns 2 and 3 completely, but no row.
    TTavoGrid& h = Sized(6, 4);
    h.SetCurrentCell(2, 1, true);
    h.MoveSelectionEnd({3, 3}, true);
    EXPECT_EQ(AccessSelectedColumns(h, 10), (std::vector<int32_t>{2, 3}));
    EXPECT_TRUE(AccessColumnSelected(h, 3));
    EXPECT_FALSE(AccessColumnSelected(h, 4));
    EXPECT_EQ(AccessSelectedRowCount(h), 0);
}

// ---------------------------------------------------------------- notifications

struct CountingListener : IAccessListener {
    // Goes up with the first change after a summary was taken, not with each change. The burst
    // tests below depend on this.
    int pending = 0;
    // Goes up both when the listener is replaced by null and when the grid is destroyed.
    int detached = 0;
    void ChangesPending() override { ++pending; }
    void Detached() override { ++detached; }
};

class AccessEventsTest : public AccessTest {
protected:
    // The listener is attached last, so sizing, showing and setting options do not enter the first
    // summary and pending still stands at zero when the test acts.
    TTavoGrid& Attached(int32_t Cols, int32_t Rows) {
        TTavoGrid& g = Sized(Cols, Rows);
        Show(400, 300, ssBoth);
        g.SetOptions(g.Options() | OptionBit(goEditing));
        g.SetAccessListener(&listener);
        return g;
    }
    // Taking hands over the summary and empties it, so a second call without changes between
    // returns an empty one. A listener must be attached, since AccessNotifier() is null otherwise.
    TAccessChanges Take() { return Grid().AccessNotifier()->TakeChanges(); }
    CountingListener listener;
};

TEST_F(AccessEventsTest, NoListenerNoNotifier) {
    TTavoGrid& g = Sized(5, 5);
    EXPECT_EQ(g.AccessNotifier(), nullptr);
    // Moved before anyone listens, so pending stays zero to the end of the test.
    g.SetCurrentCell(2, 2, true);
    g.SetAccessListener(&listener);
    ASSERT_NE(g.AccessNotifier(), nullptr);
    g.SetAccessListener(nullptr);
    EXPECT_EQ(g.AccessNotifier(), nullptr);
    EXPECT_EQ(listener.detached, 1);
    EXPECT_EQ(listener.pending, 0);
}

TEST_F(AccessEventsTest, DestroyingTheGridDetachesTheListener) {
    Attached(5, 5);
    // After this only the listener may be inspected; a reference to the grid would dangle.
    grid.reset();
    EXPECT_EQ(listener.detached, 1);
}

TEST_F(AccessEventsTest, FocusMoveIsOneEventWithTheNewCell) {
    TTavoGrid& g = Attached(6, 6);
    uint16_t key = vk::VK_DOWN;
    // The step down goes from {1, 1} to {1, 2}. The selection follows the cell, but no cell
    // content changed, so Cells stays unset.
    g.KeyDown(key, 0);
    EXPECT_EQ(listener.pending, 1);
    TAccessChanges c = Take();
    ASSERT_TRUE(c.Focus);
    EXPECT_EQ(*c.Focus, (TCellCoord{1, 2}));
    EXPECT_EQ(c.Selection, (TCellRange{1, 2, 1, 2}));
    EXPECT_FALSE(c.Cells);
    EXPECT_TRUE(Take().Empty());
    // There and back within one burst tells nothing.
    g.SetCurrentCell(3, 3, true);
    // The summary compares with the position last taken, {1, 2}, and finds no difference. The
    // first move had already raised the notification, so a listener must cope with an empty
    // summary.
    g.SetCurrentCell(1, 2, true);
    EXPECT_EQ(listener.pending, 2);
    EXPECT_TRUE(Take().Empty());
}

TEST_F(AccessEventsTest, ScrollingIsTold) {
    TTavoGrid& g = Attached(6, 100);
    g.SetTopLeftCell(1, 50);
    const TAccessChanges c = Take();
    EXPECT_EQ(c.TopLeft, (TCellCoord{1, 50}));
}

TEST_F(AccessEventsTest, ABurstOfWritesIsOneSummary) {
    TTavoGrid& g = Attached(30, 200);
    // Columns 1, 8, 15, 22 and 29 are written in rows 1 to 199. The summary keeps one bounding
    // range, {1, 1, 29, 199}, which also covers cells that were not touched.
    for (int32_t r = 1; r < 200; ++r)
        for (int32_t c = 1; c < 30; c += 7) g.SetForeText(c, r, "x");
    g.ClearCells({2, 5, 3, 6});
    EXPECT_EQ(listener.pending, 1);
    const TAccessChanges c = Take();
    EXPECT_EQ(c.Cells, (TCellRange{1, 1, 29, 199}));
    // A property change is reported as changed cells just like a text, and the range starts afresh
    // after the Take above.
    g.ApplyCellPropToRange({4, 4, 5, 5}, cpReadOnly, 1);
    EXPECT_EQ(Take().Cells, (TCellRange{4, 4, 5, 5}));
}

// A line change holds a row flag, the first line concerned and a signed count. Growing from 10
// rows to 15 gives {true, 10, 5}, because 10 is the first new index; shrinking from 6 columns to 4
// gives {false, 4, -2}.
TEST_F(AccessEventsTest, LinesInsertedAndRemovedInOrder) {
    struct Case {
        const char* name;
        std::function<void(TTavoGrid&)> act;
        std::vector<TAccessLineChange> lines;
    } cases[] = {
        {"insert rows", [](TTavoGrid& g) { g.InsertRow({1, 3, 5, 4}); }, {{true, 3, 2}}},
        {"delete a column", [](TTavoGrid& g) { g.DeleteCol({2, 1, 2, 9}); }, {{false, 2, -1}}},
        {"row count grows", [](TTavoGrid& g) { g.SetRowCount(15); }, {{true, 10, 5}}},
        {"column count shrinks", [](TTavoGrid& g) { g.SetColCount(4); }, {{false, 4, -2}}},
        {"insert then delete",
         [](TTavoGrid& g) {
             g.InsertRow({1, 2, 5, 2});
             // Rows 5 to 6 are counted after the insertion above. The two entries must therefore
             // stay separate and in order, or a listener replaying them would remove the wrong
             // rows.
             g.DeleteRow({1, 5, 5, 6});
         },
         {{true, 2, 1}, {true, 5, -2}}},
        {"lines of the store", [](TTavoGrid& g) { g.ShiftAxisCells(3, 4, true); }, {{true, 3, 4}}},
    };
    for (const Case& c : cases) {
        Restart();
        // The listener outlives each case, so its counts are cleared before the next grid is
        // attached.
        listener = {};
        TTavoGrid& g = Attached(6, 10);
        c.act(g);
        const TAccessChanges ch = Take();
        EXPECT_EQ(ch.Lines, c.lines) << c.name;
        EXPECT_FALSE(ch.Reset) << c.name;
        EXPECT_EQ(listener.pending, 1) << c.name;
    }
}

TEST_F(AccessEventsTest, TooManyStructuralChangesAreAReset) {
    TTavoGrid& g = Attached(6, 100);
    // The loop includes the limit itself and so makes one insertion too many. The summary then
    // drops its line and cell details and reports only a reset.
    for (size_t i = 0; i <= TAccessNotifier::MaxLineChanges; ++i) g.InsertRow({1, 2, 5, 2});
    const TAccessChanges c = Take();
    EXPECT_TRUE(c.Reset);
    EXPECT_TRUE(c.Lines.empty());
    EXPECT_FALSE(c.Cells);
    EXPECT_TRUE(Take().Empty());
}

TEST_F(AccessEventsTest, PasteOfManyCellsIsOneSummary) {
    TTavoGrid& g = Attached(30, 2000);
    for (int32_t r = 1; r <= 100; ++r) g.SetForeText(1, r, std::to_string(r));
    g.CopyCells({1, 1, 25, 100});
    // Without this the setup's notification would still be outstanding, and the paste would join
    // that burst without raising a new one.
    Take();
    listener.pending = 0;
    g.SetCurrentCell(1, 1000, true);
    g.PasteCells({1, 1000});
    EXPECT_EQ(listener.pending, 1);
    const TAccessChanges c = Take();
    ASSERT_TRUE(c.Cells);
    // The copied block is 25 columns by 100 rows, so pasted at row 1000 it ends at row 1099. Its
    // empty cells count as changed too.
    EXPECT_EQ(*c.Cells, (TCellRange{1, 1000, 25, 1099}));
    EXPECT_EQ(c.Focus, (TCellCoord{1, 1000}));
}

}  // namespace
