// Inserting and deleting cells, rows and columns: the guards and their messages, the
// merge question, merged-area repair, selection, AutoUpdate and the events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/model/CellSnapshot.h"
#include "grid/model/CellStoreTestSupport.h"
#include "grid/GridInternals_p.h"

namespace tavo {
namespace {

using testing::GridFixture;
using testing::StoreInvariantHolds;
using namespace testing::snapshot;

// Both refusal texts are compared byte for byte, line breaks included, so a change of wording in
// the grid has to be repeated here. InsertCellRight and InsertCol share this one.
constexpr const char* SRightMost =
    "为了防止数据丢失,表格中最右侧的非空白单元格不能被移去。\r\n\r\n请清除该非空白单元格的内容,或将数据移到新的位置后再尝试。";
constexpr const char* SBottomMost =
    "为了防止数据丢失,表格中最底部的非空白单元格不能被移去。\r\n\r\n请清除该非空白单元格的内容,或将数据移到新的位置后再尝试。";
constexpr const char* STear = "此操作将会导致一些合并单元格被拆散,是否继续?";

// gtest builds a new fixture per test, so `events` starts empty in each. A test that loops over
// cases inside one body has to clear it by hand.
class InsertDeleteTest : public GridFixture {
protected:
    // Every event of the eight operations, as "name l,t,r,b".
    void Record(TTavoGrid& G) {
        // The handlers capture the fixture and append to its `events`. The grids are locals of the
        // test bodies, so they are gone before the fixture is.
        auto log = [this](const char* Name) {
            return [this, Name](TObject*, TCellRange R) {
                events.push_back(std::string(Name) + " " + std::to_string(R.Left) + "," + std::to_string(R.Top) +
                                 "," + std::to_string(R.Right) + "," + std::to_string(R.Bottom));
            };
        };
        G.OnInsertCellRight = log("InsertCellRight");
        G.OnInsertCellDown = log("InsertCellDown");
        G.OnDeleteCellRight = log("DeleteCellRight");
        G.OnDeleteCellDown = log("DeleteCellDown");
        G.OnInsertRow = log("InsertRow");
        G.OnInsertCol = log("InsertCol");
        G.OnDeleteRow = log("DeleteRow");
        G.OnDeleteCol = log("DeleteCol");
    }
    // The caption is part of the result, which lets the expectations tell a refusal ("提示") from a
    // question ("询问"). The list lives in the headless instance and keeps growing until
    // headless::Reset().
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (const auto& m : headless::Instance().Messages) out.push_back(m.Caption + ": " + m.Text);
        return out;
    }
    std::vector<std::string> events;
};

// The default grid has five columns, 0 to 4. One cell inserted at (2, 2) would push "edge" from
// column 4 to column 5, which does not exist, so nothing may move.
TEST_F(InsertDeleteTest, InsertCellRightIsRefusedWhenTheLastColumnHoldsText) {
    TTavoGrid g(nullptr);
    Record(g);
    g.SetForeText(2, 2, "a");
    g.SetForeText(4, 2, "edge");
    const Snap before = Take(g);
    g.InsertCellRight({2, 2, 2, 2});
    EXPECT_EQ(Shown(), (std::vector<std::string>{std::string("提示: ") + SRightMost}));
    EXPECT_EQ(headless::Instance().Messages[0].Flags, static_cast<uint32_t>(MB_OK | MB_ICONERROR));
    EXPECT_TRUE(SameCells(Take(g), before));
    EXPECT_TRUE(events.empty());
}

TEST_F(InsertDeleteTest, InsertCellDownIsRefusedWhenTheLastRowIsMerged) {
    TTavoGrid g(nullptr);
    Record(g);
    // The area holds no text: being merged is enough to make the last row count as occupied. The
    // outcome is the refusal, not the question about splitting areas.
    TGridInternals::Model(g).MergeCells({3, 4, 4, 4});
    const Snap before = Take(g);
    g.InsertCellDown({3, 2, 3, 2});
    EXPECT_EQ(Shown(), (std::vector<std::string>{std::string("提示: ") + SBottomMost}));
    EXPECT_TRUE(SameCells(Take(g), before));
    EXPECT_TRUE(events.empty());
}

TEST_F(InsertDeleteTest, InsertCellRightMovesTheRestOfTheRow) {
    TTavoGrid g(nullptr);
    Record(g);
    g.SetForeText(2, 2, "b");
    g.SetForeText(3, 2, "c");
    g.SetForeText(2, 3, "row 3");
    // The address is taken before the shift and compared afterwards at (3, 2). Copying field by
    // field would keep the text right but fail this check.
    const TCellInfo* moved = &g.CellAt(2, 2);
    g.InsertCellRight({2, 2, 2, 2});
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(g.ForeText(2, 2), "");
    EXPECT_EQ(g.ForeText(3, 2), "b");
    EXPECT_EQ(g.ForeText(4, 2), "c");
    EXPECT_EQ(g.ForeText(2, 3), "row 3");
    EXPECT_EQ(&g.CellAt(3, 2), moved) << "the record moved by reference";
    // The event carries the range the caller passed, not the cells that were shifted.
    EXPECT_EQ(events, (std::vector<std::string>{"InsertCellRight 2,2,2,2"}));
    EXPECT_TRUE(StoreInvariantHolds(g));
}

TEST_F(InsertDeleteTest, TheMergeQuestionSplitsOnOkAndChangesNothingOnCancel) {
    for (const int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer == IDOK ? "OK" : "Cancel");
        // Messages and queued answers live outside the fixture and `events` belongs to the whole
        // test, so the second pass would otherwise still see the first one's entries.
        headless::Reset();
        events.clear();
        TTavoGrid g(nullptr);
        Record(g);
        // The area covers column 3 in rows 1 and 2, but the insertion shifts row 2 alone. Its
        // lower half would go to column 4 while the upper half stays, hence the question.
        TGridInternals::Model(g).MergeCells({3, 1, 3, 2});
        g.SetForeText(3, 1, "top");
        const Snap before = Take(g);
        // The answer must be queued before the call, because the question is asked and answered
        // inside InsertCellRight.
        headless::Instance().MessageAnswers.push_back(answer);
        g.InsertCellRight({2, 2, 2, 2});
        // An ASSERT, because the next check indexes Messages[0] and needs an entry there.
        ASSERT_EQ(Shown(), (std::vector<std::string>{std::string("询问: ") + STear}));
        EXPECT_EQ(headless::Instance().Messages[0].Flags,
                  static_cast<uint32_t>(MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2));
        if (answer == IDCANCEL) {
            EXPECT_TRUE(SameCells(Take(g), before));
            EXPECT_TRUE(events.empty());
        } else {
            // After OK the area is dissolved before the shift: row 1 stays in place with its text,
            // and the former lower half arrives at (4, 2) as a single cell.
            EXPECT_EQ(g.CellSpan(3, 1), (TCellRange{3, 1, 3, 1}));
            EXPECT_EQ(g.ForeText(3, 1), "top");
            EXPECT_EQ(g.CellSpan(4, 2), (TCellRange{4, 2, 4, 2}));
            EXPECT_EQ(events, (std::vector<std::string>{"InsertCellRight 2,2,2,2"}));
        }
        EXPECT_TRUE(StoreInvariantHolds(g));
    }
}

TEST_F(InsertDeleteTest, DeleteCellRightPullsTheRowIn) {
    TTavoGrid g(nullptr);
    Record(g);
    // Six columns make 5 the last one. Deleting columns 3 and 4 is a shift by two, so "five" goes
    // from 5 to 3, and columns 4 and 5 end up blank.
    g.SetColCount(6);
    g.SetForeText(3, 2, "gone");
    g.SetForeText(5, 2, "five");
    g.DeleteCellRight({3, 2, 4, 2});
    EXPECT_EQ(g.ForeText(3, 2), "five");
    EXPECT_EQ(g.ForeText(4, 2), "");
    EXPECT_EQ(g.ForeText(5, 2), "");
    EXPECT_EQ(events, (std::vector<std::string>{"DeleteCellRight 3,2,4,2"}));
    // The last two data columns of a row: nothing moves in, both are reset.
    g.SetForeText(4, 3, "x");
    g.SetForeText(5, 3, "y");
    g.DeleteCellRight({4, 3, 5, 3});
    EXPECT_EQ(g.ForeText(4, 3), "");
    EXPECT_EQ(g.ForeText(5, 3), "");
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(StoreInvariantHolds(g));
}

TEST_F(InsertDeleteTest, DeleteCellDownAsksForAnAreaBesideTheBand) {
    TTavoGrid g(nullptr);
    Record(g);
    TGridInternals::Model(g).MergeCells({1, 4, 2, 4});  // begins left of column 2, below the range
    // Column 2 moves up below the deleted cell, so (2, 4) would go to (2, 3) while (1, 4) stays.
    // No answer is queued, and the test relies on the unqueued reply letting the split go ahead.
    g.DeleteCellDown({2, 2, 2, 2});
    EXPECT_EQ(Shown(), (std::vector<std::string>{std::string("询问: ") + STear}));
    EXPECT_EQ(g.CellSpan(1, 4), (TCellRange{1, 4, 1, 4}));
    EXPECT_TRUE(StoreInvariantHolds(g));
}

TEST_F(InsertDeleteTest, InsertColShiftsColumnsAndKeepsTheSelection) {
    TTavoGrid g(nullptr);
    Record(g);
    g.SetForeText(2, 1, "two");
    // The area touches the last column, yet InsertCol is not refused: the grid grows from 5 to 6
    // columns and the area moves to columns 4 and 5.
    TGridInternals::Model(g).MergeCells({3, 2, 4, 2});
    g.SetCurrentCell(3, 3, true);
    const TCellRange sel = g.SelectedRange();
    // The columns of the range decide what is inserted: one new column before column 2. Row 3 has
    // no influence and merely reappears in the event.
    g.InsertCol({2, 3, 2, 3});
    EXPECT_EQ(g.ColCount(), 6);
    EXPECT_EQ(g.ForeText(2, 1), "");
    EXPECT_EQ(g.ForeText(3, 1), "two");
    EXPECT_EQ(g.CellSpan(5, 2), (TCellRange{4, 2, 5, 2}));
    // The selection keeps its coordinates and does not follow the content that moved right from
    // under it.
    EXPECT_EQ(g.SelectedRange(), sel);
    EXPECT_EQ(events, (std::vector<std::string>{"InsertCol 2,3,2,3"}));
    EXPECT_TRUE(StoreInvariantHolds(g));
}

TEST_F(InsertDeleteTest, InsertColWidensAreaThatSpansTheInsertionPoint) {
    TTavoGrid g(nullptr);
    TGridInternals::Model(g).MergeCells({1, 1, 2, 2});
    g.SetForeText(1, 1, "area");
    // Column 2 lies inside the area 1..2, so the area widens to 1..3 instead of being split. This
    // happens although the range names row 4, below the area: a column insertion affects all rows.
    g.InsertCol({2, 4, 2, 4});
    EXPECT_EQ(g.CellSpan(1, 1), (TCellRange{1, 1, 3, 2}));
    EXPECT_EQ(g.CellSpan(2, 2), (TCellRange{1, 1, 3, 2}));
    EXPECT_EQ(g.ForeText(1, 1), "area");
    EXPECT_EQ(g.ForeText(2, 1), "");
    EXPECT_TRUE(StoreInvariantHolds(g));
}

TEST_F(InsertDeleteTest, InsertColAtTheColumnLimit) {
    TTavoGrid g(nullptr);
    Record(g);
    // With 256 columns, 0 to 255, the grid cannot grow. Insertion then works by pushing the last
    // column out, which is why that column has to be blank.
    g.SetColCount(256);
    g.SetForeText(255, 3, "last");
    g.SetForeText(2, 2, "two");
    const Snap before = Take(g);
    g.InsertCol({2, 2, 2, 2});
    EXPECT_EQ(Shown(), (std::vector<std::string>{std::string("提示: ") + SRightMost}));
    EXPECT_TRUE(SameCells(Take(g), before));
    EXPECT_TRUE(events.empty());
    // Emptying the cell is enough to lift the refusal. The same call now succeeds and the count
    // stays at 256, where below the limit it would rise.
    g.SetForeText(255, 3, "");
    g.InsertCol({2, 2, 2, 2});
    EXPECT_EQ(g.ColCount(), 256);
    EXPECT_EQ(g.ForeText(2, 2), "");
    EXPECT_EQ(g.ForeText(3, 2), "two");
    EXPECT_EQ(events, (std::vector<std::string>{"InsertCol 2,2,2,2"}));
    EXPECT_TRUE(StoreInvariantHolds(g));
}

TEST_F(InsertDeleteTest, InsertRowAsksNothingAndLeavesTheTitleColumn) {
    TTavoGrid g(nullptr);
    Record(g);
    g.SetForeText(0, 3, "title 3");
    // Column 0 is left out of the shift. The check compares the record's address as well as its
    // place, so the title must stay the same object at row 3.
    const TCellInfo* title = &g.CellAt(0, 3);
    g.SetForeText(1, 3, "data 3");
    g.SetForeText(4, 4, "edge");
    // Rows 3 to 4 mean two new rows before row 3: the count goes from 5 to 7, "data 3" from row 3
    // to 5 and "edge" from 4 to 6. Text in the last row is no obstacle, because the grid grows.
    g.InsertRow({2, 3, 3, 4});
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(g.RowCount(), 7);
    EXPECT_EQ(&g.CellAt(0, 3), title);
    EXPECT_EQ(g.ForeText(1, 5), "data 3");
    EXPECT_EQ(g.ForeText(4, 6), "edge");
    EXPECT_EQ(events, (std::vector<std::string>{"InsertRow 2,3,3,4"}));
    EXPECT_TRUE(StoreInvariantHolds(g));
}

// The host's AutoUpdate is kept: off stays off (nothing repainted), on repaints once.
TEST_F(InsertDeleteTest, InsertRowAndInsertColKeepTheHostsAutoUpdate) {
    for (const bool autoUpdate : {false, true})
        for (const bool rows : {false, true}) {
            SCOPED_TRACE(std::string(rows ? "InsertRow" : "InsertCol") + (autoUpdate ? " on" : " off"));
            TTavoGrid g(nullptr);
            g.SetAutoUpdate(autoUpdate);
            auto& peer = Window(g);
            bool seen = false;
            // The expectation sits inside the handler because the state at the moment of the event
            // matters. `seen` proves that the handler ran; without it, a missing event would pass
            // unnoticed.
            g.OnInsertRow = g.OnInsertCol = [&](TObject*, TCellRange) {
                seen = true;
                EXPECT_EQ(g.AutoUpdate(), autoUpdate) << "restored before the event";
            };
            if (rows) g.InsertRow({2, 2, 2, 2});
            else g.InsertCol({2, 2, 2, 2});
            EXPECT_TRUE(seen);
            EXPECT_EQ(g.AutoUpdate(), autoUpdate);
            // An empty list means nothing was repainted, so emptiness has to be the opposite of
            // the setting.
            EXPECT_EQ(!peer.Invalidated.empty(), autoUpdate);
        }
}

TEST_F(InsertDeleteTest, DeleteColShortensAndDropsAreas) {
    // Three positions of the deleted columns: in the middle of the area (2..4 becomes 2..3, text
    // kept), on its master (the text goes with the column and the rest slides into column 2), and
    // over its right end (1..3 becomes 1..2).
    struct Case {
        const char* name;
        TCellRange area, deleted;
        TCellRange after;  // the area at its master afterwards
        const char* text;  // the master's text afterwards
    } cases[] = {
        {"area across the deleted column", {2, 1, 4, 1}, {3, 2, 3, 2}, {2, 1, 3, 1}, "m"},
        {"area beginning at the deleted column", {2, 1, 3, 1}, {2, 2, 2, 2}, {2, 1, 2, 1}, ""},
        {"area ending in the deleted columns", {1, 1, 3, 2}, {3, 3, 4, 3}, {1, 1, 2, 2}, "m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTavoGrid g(nullptr);
        Record(g);
        events.clear();
        TGridInternals::Model(g).MergeCells(c.area);
        g.SetForeText(c.area.Left, c.area.Top, "m");
        g.DeleteCol(c.deleted);
        EXPECT_EQ(g.CellSpan(c.after.Left, c.after.Top), c.after);
        EXPECT_EQ(g.ForeText(c.after.Left, c.after.Top), c.text);
        // The count drops by the width of the deleted range, for example 5 - (4 - 3 + 1) = 3 in
        // the last case.
        EXPECT_EQ(g.ColCount(), 5 - (c.deleted.Right - c.deleted.Left + 1));
        EXPECT_EQ(events.size(), 1u);
        EXPECT_TRUE(StoreInvariantHolds(g));
    }
}

TEST_F(InsertDeleteTest, DeletingEveryDataColumnLeavesOneDefaultColumn) {
    TTavoGrid g(nullptr);
    g.SetColCount(3);
    g.SetForeText(1, 1, "a");
    g.SetForeText(2, 2, "b");
    // Columns 1 and 2 are all the data there is. Plain subtraction would leave 3 - 2 = 1, the
    // title column alone, but one blank data column is kept, so the count is 2.
    g.DeleteCol({1, 1, 2, 1});
    EXPECT_EQ(g.ColCount(), 2);
    EXPECT_EQ(g.ForeText(1, 1), "");
    EXPECT_EQ(g.ForeText(1, 2), "");
    EXPECT_TRUE(StoreInvariantHolds(g));
}

TEST_F(InsertDeleteTest, DeleteRowClampsTheSelection) {
    TTavoGrid g(nullptr);
    Record(g);
    g.SetCurrentCell(2, 3, true);
    g.MoveSelectionEnd({3, 4}, true);
    g.SetForeText(2, 4, "four");
    // Rows 2 and 3 go, leaving rows 0 to 2. The selection covered rows 3 to 4, both now past the
    // end, so its top and bottom are clamped to row 2 while columns 2 to 3 stay.
    g.DeleteRow({2, 2, 2, 3});
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.ForeText(2, 2), "four");
    EXPECT_EQ(g.SelectedRange(), (TCellRange{2, 2, 3, 2}));
    EXPECT_EQ(events, (std::vector<std::string>{"DeleteRow 2,2,2,3"}));
    EXPECT_TRUE(StoreInvariantHolds(g));
}

TEST_F(InsertDeleteTest, RangesOutsideThePreconditionRaise) {
    TTavoGrid g(nullptr);
    g.SetFixedCols(1);
    TGridInternals::Model(g).MergeCells({3, 2, 4, 3});
    // In order: starts in the fixed column 1, touches title row 0, passes the last column 4,
    // passes the last row 4, has left and right crossed, and cuts the area (3, 2, 4, 3).
    const TCellRange bad[] = {{1, 2, 2, 2}, {2, 0, 2, 1}, {2, 2, 5, 2}, {2, 2, 2, 5}, {3, 2, 2, 2}, {3, 2, 3, 3}};
    using Op = void (TCustomTavoGrid::*)(TCellRange);
    const Op ops[] = {&TCustomTavoGrid::InsertCellRight, &TCustomTavoGrid::InsertCellDown,
                      &TCustomTavoGrid::DeleteCellRight, &TCustomTavoGrid::DeleteCellDown,
                      &TCustomTavoGrid::InsertRow,       &TCustomTavoGrid::InsertCol,
                      &TCustomTavoGrid::DeleteRow,       &TCustomTavoGrid::DeleteCol};
    // One snapshot serves all 48 calls, so each operation has to check its range before it changes
    // a cell.
    const Snap before = Take(g);
    for (const TCellRange& r : bad)
        for (Op op : ops) EXPECT_THROW((g.*op)(r), EInvalidGridOperation) << r;
    EXPECT_TRUE(SameCells(Take(g), before));
    EXPECT_TRUE(Shown().empty());
}

}  // namespace
}  // namespace tavo
