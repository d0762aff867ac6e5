// Merging, splitting, clearing, filling and copy-moving: the kept cell, the
// questions and refusals with their exact texts, the events and the selection.
#include <gtest/gtest.h>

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

// Texts of the questions and refusals, compared exactly. SMerge and SReplace appear under the
// caption "询问" and can be cancelled; the other three are notices under "提示".
constexpr const char* SMerge = "选定区域包含多重数值。合并到一个单元格后只能保留最左上角的数据。";
constexpr const char* SReplace = "是否替换目标区域的单元格内容?";
constexpr const char* SPartOfMerge = "不能对合并单元格作部分改动。";
constexpr const char* SReadOnly = "不能覆盖目标区域内的只读单元格。";
constexpr const char* SSameSize = "此操作要求合并单元格都具有相同大小。";

// Unlike the events of inserting and deleting, the two recorded here carry a source and a second
// range, so the log lines hold eight numbers.
class MergeFillTest : public GridFixture {
protected:
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (const auto& m : headless::Instance().Messages) out.push_back(m.Caption + ": " + m.Text);
        return out;
    }
    // Test setup goes straight to the records through the model's UpdateFields. The lambda ignores
    // the cell coordinates, so the whole range gets the same flag.
    void SetReadOnly(TTavoGrid& G, TCellRange R) {
        TGridInternals::Model(G).UpdateFields(R, [](TCellInfo& I, int32_t, int32_t) { I.ReadOnly = true; });
    }
    void SetColor(TTavoGrid& G, int32_t C, int32_t R, TColor Value) {
        TGridInternals::Model(G).UpdateFields({C, R, C, R}, [&](TCellInfo& I, int32_t, int32_t) { I.Color = Value; });
    }
    std::vector<std::string> events;
    // The second range differs in meaning: for a fill it is the source together with the filled
    // cells, for a copy or move it is the destination alone. Compare "Fill 2,2,2,3 2,2,5,3" with
    // "CopyMove 2,2,3,3 3,2,4,3".
    void Record(TTavoGrid& G) {
        auto log = [this](const char* Name) {
            return [this, Name](TObject*, TCellRange S, TCellRange D) {
                auto str = [](TCellRange R) {
                    return std::to_string(R.Left) + "," + std::to_string(R.Top) + "," + std::to_string(R.Right) + "," +
                           std::to_string(R.Bottom);
                };
                events.push_back(std::string(Name) + " " + str(S) + " " + str(D));
            };
        };
        G.OnFillCells = log("Fill");
        G.OnCopyMoveCells = log("CopyMove");
    }
};

// ---------------------------------------------------------------- merge and split

TEST_F(MergeFillTest, MergeKeepsTheFirstNonBlankCellInReadingOrder) {
    TTavoGrid g(nullptr);
    // Reading order goes row by row: (2, 2) is blank, so (3, 2) is the first hit. Going column by
    // column would meet "second" at (2, 3) first, so the layout tells the two orders apart.
    g.SetForeText(3, 2, "first");
    g.SetBackText(3, 2, "back");
    SetColor(g, 3, 2, clRed);
    g.SetForeText(2, 3, "second");
    // Two cells hold text, so the question comes up. No answer is queued, and the test relies on
    // the unqueued reply letting the merge proceed.
    g.MergeCells({2, 2, 3, 3}, true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{std::string("询问: ") + SMerge}));
    EXPECT_EQ(headless::Instance().Messages[0].Flags,
              static_cast<uint32_t>(MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_EQ(g.ForeText(2, 2), "first");
    EXPECT_EQ(g.BackText(2, 2), "back");
    // The covered cells lose their texts but take on the kept cell's color, and CellSpan gives the
    // whole area from whichever of them is asked.
    for (const TCellCoord c : {TCellCoord{3, 2}, TCellCoord{2, 3}, TCellCoord{3, 3}}) {
        EXPECT_EQ(g.ForeText(c.X, c.Y), "");
        EXPECT_EQ(g.CellAt(c.X, c.Y).Color, clRed) << "every cell carries the kept cell's formats";
        EXPECT_EQ(g.CellSpan(c.X, c.Y), (TCellRange{2, 2, 3, 3}));
    }
    EXPECT_EQ(g.CellAt(2, 2).Color, clRed);
    EXPECT_TRUE(StoreInvariantHolds(g));
}

TEST_F(MergeFillTest, MergeAsksOnlyForSeveralValuesAndCancelKeepsEverything) {
    TTavoGrid g(nullptr);
    g.SetForeText(3, 3, "only");
    // With a single text nothing is lost, so Confirm leads to no question and the text moves from
    // (3, 3) to the top left cell.
    g.MergeCells({2, 2, 3, 3}, true);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(g.ForeText(2, 2), "only");
    EXPECT_EQ(g.ForeText(3, 3), "");

    TTavoGrid h(nullptr);
    h.SetForeText(1, 1, "a");
    h.SetForeText(2, 1, "b");
    const Snap before = Take(h);
    headless::Instance().MessageAnswers.push_back(IDCANCEL);
    h.MergeCells({1, 1, 2, 1}, true);
    EXPECT_TRUE(SameCells(Take(h), before));
    h.MergeCells({1, 1, 2, 1}, false);  // no question without Confirm
    // Still the one message from the cancelled attempt, so the second call added none.
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_EQ(h.ForeText(1, 1), "a");
}

TEST_F(MergeFillTest, MergeWithoutTextsTakesTheFormatsOfTheTopLeftCell) {
    TTavoGrid g(nullptr);
    SetColor(g, 2, 2, clBlue);
    g.MergeCells({2, 2, 4, 3}, true);
    // The far corner is checked: with no text to choose a kept cell by, the color of (2, 2) has to
    // reach the whole area.
    EXPECT_EQ(g.CellAt(4, 3).Color, clBlue);
    EXPECT_EQ(g.CellSpan(4, 3), (TCellRange{2, 2, 4, 3}));
}

TEST_F(MergeFillTest, MergeRefusesSilently) {
    struct Case {
        const char* name;
        int32_t fixedCols, fixedRows;
        TCellRange range;
        bool merges;
    } cases[] = {
        {"single cell", 0, 0, {1, 1, 1, 1}, false},
        {"a side is 0", 0, 0, {0, 1, 2, 2}, false},
        {"crossed", 0, 0, {3, 1, 2, 2}, false},
        {"cuts an area", 0, 0, {1, 3, 2, 4}, false},
        {"across the fixed columns", 1, 0, {1, 2, 2, 2}, false},
        {"fixed corner and data", 1, 1, {1, 1, 2, 2}, true},
        {"absorbs the area inside", 0, 0, {1, 2, 4, 4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTavoGrid g(nullptr);
        g.SetFixedCols(c.fixedCols);
        g.SetFixedRows(c.fixedRows);
        TGridInternals::Model(g).MergeCells({2, 3, 3, 4});
        const Snap before = Take(g);
        // Confirm is on, yet no message may appear: the refusals are silent, and the two merges
        // find no texts to ask about. A range beyond the grid raises instead, see
        // RangesOutsideTheGridRaise.
        g.MergeCells(c.range, true);
        if (c.merges) EXPECT_EQ(g.CellSpan(c.range.Left, c.range.Top), c.range);
        else EXPECT_TRUE(SameCells(Take(g), before));
        EXPECT_TRUE(Shown().empty());
        EXPECT_TRUE(StoreInvariantHolds(g));
    }
}

TEST_F(MergeFillTest, MergeSelectsTheAreaWhenItHoldsTheFocus) {
    TTavoGrid g(nullptr);
    g.SetCurrentCell(3, 3, true);
    // The focus (3, 3) becomes a covered cell of the new area, so the selection widens to the
    // whole area.
    g.MergeCells({2, 2, 4, 3}, false);
    EXPECT_EQ(g.SelectedRange(), (TCellRange{2, 2, 4, 3}));
}

TEST_F(MergeFillTest, SplitDissolvesWholeAreasOnly) {
    TTavoGrid g(nullptr);
    // Rows now run from 0 to 7, which makes room for an area reaching row 6 and lets the range
    // below end beyond the grid.
    g.SetRowCount(8);
    TGridInternals::Model(g).MergeCells({1, 1, 2, 2});
    TGridInternals::Model(g).MergeCells({3, 4, 4, 6});
    g.SetForeText(3, 4, "kept");
    const Snap before = Take(g);
    g.SplitCells({2, 2, 4, 5});  // cuts (1, 1, 2, 2) and (3, 4, 4, 6)
    EXPECT_TRUE(SameCells(Take(g), before));
    // After clamping, the range ends at column 4 and row 7. It holds both areas completely, so
    // both are dissolved and the text stays in the former top left cell.
    g.SplitCells({1, 1, 9, 9});  // clamped into the data cells
    EXPECT_TRUE(TGridInternals::Model(g).MergedAreas().empty());
    EXPECT_EQ(g.ForeText(3, 4), "kept");
    EXPECT_TRUE(StoreInvariantHolds(g));
}

// ---------------------------------------------------------------- clear

TEST_F(MergeFillTest, ClearEmptiesTheMasterOutsideTheRangeAndSkipsReadOnlyCells) {
    for (const bool foreOnly : {false, true}) {
        SCOPED_TRACE(foreOnly ? "ClearForeTextOnly" : "both texts");
        TTavoGrid g(nullptr);
        auto& peer = Window(g);
        g.SetClearForeTextOnly(foreOnly);
        TGridInternals::Model(g).MergeCells({1, 1, 2, 2});
        g.SetForeText(1, 1, "master");
        g.SetBackText(1, 1, "back");
        g.SetForeText(3, 2, "locked");
        SetReadOnly(g, {3, 2, 3, 2});
        g.SetForeText(2, 4, "outside");
        // Switched off after the texts are set, so that the test can show two things: ClearCells
        // repaints all the same, and it leaves the setting off.
        g.SetAutoUpdate(false);
        int fired = 0;
        // Attached after the texts are set, so the count covers ClearCells alone. Four cells are
        // in the range: (2, 2) stands for the master (1, 1), the read-only (3, 2) is skipped, and
        // (2, 3) and (3, 3) are plain, which makes 3.
        g.OnSetForeText = [&](TObject*, int32_t, int32_t, TText&) { ++fired; };
        peer.ClearRecords();
        g.ClearCells({2, 2, 3, 3});
        EXPECT_EQ(g.ForeText(1, 1), "");
        EXPECT_EQ(g.BackText(1, 1), foreOnly ? "back" : "");
        EXPECT_EQ(g.ForeText(3, 2), "locked");
        EXPECT_EQ(g.ForeText(2, 4), "outside");
        EXPECT_EQ(fired, 3) << "the master once per cell of it in the range, and two plain cells";
        EXPECT_FALSE(g.AutoUpdate()) << "left as it was found";
        ASSERT_FALSE(peer.Invalidated.empty());
        // The repainted area is the range widened to take in the merged area, from (1, 1) to (3,
        // 3), plus 3 units on each side.
        EXPECT_EQ(peer.Invalidated.back(), InflateRect(g.RangeToRect({1, 1, 3, 3}, true), 3, 3));
    }
}

// ---------------------------------------------------------------- copy and move

TEST_F(MergeFillTest, MoveLeavesDefaultCellsBehind) {
    TTavoGrid g(nullptr);
    Record(g);
    g.SetForeText(2, 2, "a");
    g.SetForeText(3, 3, "d");
    g.SetCurrentCell(2, 2, true);
    g.MoveSelectionEnd({3, 3}, true);
    // Source columns 2..3 go to 3..4, so column 3 is both read and written. Writing the blank (2,
    // 3) over (3, 3) before "d" is read would lose it.
    g.CopyMoveCells({2, 2, 3, 3}, 1, 0, true);
    EXPECT_EQ(g.ForeText(2, 2), "");
    EXPECT_EQ(g.ForeText(3, 2), "a");
    EXPECT_EQ(g.ForeText(4, 3), "d");
    // The selection and the focus travel with the moved cells, one column to the right.
    EXPECT_EQ(g.SelectedRange(), (TCellRange{3, 2, 4, 3}));
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{3, 2}));
    EXPECT_EQ(events, (std::vector<std::string>{"CopyMove 2,2,3,3 3,2,4,3"}));
    EXPECT_TRUE(Shown().empty()) << "the overlapping source is not asked about";
    EXPECT_TRUE(StoreInvariantHolds(g));
}

TEST_F(MergeFillTest, CopyAsksOnceBeforeReplacing) {
    for (const int answer : {IDCANCEL, IDOK}) {
        headless::Reset();
        events.clear();
        TTavoGrid g(nullptr);
        Record(g);
        g.SetForeText(1, 1, "src");
        g.SetForeText(3, 1, "x");
        g.SetForeText(4, 1, "y");
        const Snap before = Take(g);
        headless::Instance().MessageAnswers.push_back(answer);
        // The destination is columns 3 to 4, where both cells hold text, yet there is one question
        // for the whole range and not one per cell.
        g.CopyMoveCells({1, 1, 2, 1}, 2, 0, false);
        EXPECT_EQ(Shown(), (std::vector<std::string>{std::string("询问: ") + SReplace}));
        if (answer == IDCANCEL) {
            EXPECT_TRUE(SameCells(Take(g), before));
            EXPECT_TRUE(events.empty());
        } else {
            EXPECT_EQ(g.ForeText(3, 1), "src");
            // Blank source cells are copied too: (2, 1) is empty, so "y" is erased. As this is a
            // copy, "src" also stays at (1, 1).
            EXPECT_EQ(g.ForeText(4, 1), "");
            EXPECT_EQ(g.ForeText(1, 1), "src");
            EXPECT_EQ(events.size(), 1u);
        }
    }
}

TEST_F(MergeFillTest, CopyMoveRefusals) {
    struct Case {
        const char* name;
        TCellRange source;
        int32_t dc, dr;
        // From (1, 1), the offset 2, 2 lands on (3, 3), half of the area (3, 3, 4, 3), and the
        // offset 0, 3 lands on the read-only (1, 4). With no offset the source is its own
        // destination, so its read-only cell refuses the call as well.
        const char* message;
    } cases[] = {
        {"destination cuts an area", {1, 1, 1, 1}, 2, 2, SPartOfMerge},
        {"read-only destination", {1, 1, 1, 1}, 0, 3, SReadOnly},
        {"no offset over a read-only source", {1, 4, 2, 4}, 0, 0, SReadOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Reset();
        events.clear();
        TTavoGrid g(nullptr);
        Record(g);
        TGridInternals::Model(g).MergeCells({3, 3, 4, 3});
        SetReadOnly(g, {1, 4, 1, 4});
        const Snap before = Take(g);
        g.CopyMoveCells(c.source, c.dc, c.dr, true);
        EXPECT_EQ(Shown(), (std::vector<std::string>{std::string("提示: ") + c.message}));
        EXPECT_TRUE(SameCells(Take(g), before));
        EXPECT_TRUE(events.empty());
    }
    TTavoGrid g(nullptr);
    // Shifted by 3, columns 1..2 become 4..5, and column 5 is past the end. That raises an
    // exception, unlike the refusals above, which show a message.
    EXPECT_THROW(g.CopyMoveCells({1, 1, 2, 2}, 3, 0, false), EInvalidGridOperation);
    // A host's call whose source does not hold the focus: the focus stays in the grid.
    g.SetCurrentCell(1, 1, true);
    // Moving the focus along by -2 would put it at column -1. It is outside the source, so it
    // stays at (1, 1).
    g.CopyMoveCells({3, 3, 3, 3}, -2, 0, true);
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{1, 1}));
}

// ---------------------------------------------------------------- fill

TEST_F(MergeFillTest, FillRepeatsTheSourcePeriodically) {
    TTavoGrid g(nullptr);
    Record(g);
    g.SetColCount(7);
    g.SetForeText(2, 2, "p");
    g.SetForeText(2, 3, "q");
    // Direction 1 fills sideways: a distance of 3 from column 2 covers columns 3 to 5, and each
    // row repeats its own source cell.
    g.FillCells({2, 2, 2, 3}, 3, 1);
    for (int32_t c = 3; c <= 5; ++c) {
        EXPECT_EQ(g.ForeText(c, 2), "p");
        EXPECT_EQ(g.ForeText(c, 3), "q");
    }
    EXPECT_EQ(g.SelectedRange(), (TCellRange{2, 2, 5, 3}));
    EXPECT_EQ(events, (std::vector<std::string>{"Fill 2,2,2,3 2,2,5,3"}));

    events.clear();
    g.SetForeText(5, 1, "x");
    g.SetForeText(6, 1, "y");
    // A negative distance fills to the left, here columns 4 to 2. The period of two is aligned
    // with the source: column 4 matches 6 ("y"), 3 matches 5 ("x"), and 2 matches 6 again ("y").
    g.FillCells({5, 1, 6, 1}, -3, 1);
    EXPECT_EQ(g.ForeText(2, 1), "y");
    EXPECT_EQ(g.ForeText(3, 1), "x");
    EXPECT_EQ(g.ForeText(4, 1), "y");
    EXPECT_EQ(events, (std::vector<std::string>{"Fill 5,1,6,1 2,1,6,1"}));
    EXPECT_TRUE(StoreInvariantHolds(g));
}

TEST_F(MergeFillTest, FillWithMergedSourceNeedsWholePeriods) {
    TTavoGrid g(nullptr);
    Record(g);
    g.SetColCount(10);
    TGridInternals::Model(g).MergeCells({1, 1, 2, 1});
    g.SetForeText(1, 1, "m");
    const Snap before = Take(g);
    // The source is one area two columns wide, so a distance of 3 would end in half a copy. The
    // call does nothing, without a message or an event.
    g.FillCells({1, 1, 2, 1}, 3, 1);
    EXPECT_TRUE(SameCells(Take(g), before));
    EXPECT_TRUE(Shown().empty());
    // Four columns are two whole periods, so the merge is repeated at 3..4 and 5..6 along with its
    // text.
    g.FillCells({1, 1, 2, 1}, 4, 1);
    EXPECT_EQ(g.CellSpan(4, 1), (TCellRange{3, 1, 4, 1}));
    EXPECT_EQ(g.CellSpan(5, 1), (TCellRange{5, 1, 6, 1}));
    EXPECT_EQ(g.ForeText(5, 1), "m");
    EXPECT_EQ(events, (std::vector<std::string>{"Fill 1,1,2,1 1,1,6,1"}));
    EXPECT_TRUE(StoreInvariantHolds(g));
}

// A fill handle released where it started: nothing to fill, no message, the event
// with the source as both ranges (the empty target cuts no area).
TEST_F(MergeFillTest, FillByNoDistanceChangesNothingAndAsksNothing) {
    TTavoGrid g(nullptr);
    Record(g);
    TGridInternals::Model(g).MergeCells({2, 2, 3, 2});
    const Snap before = Take(g);
    g.FillCells({2, 2, 3, 2}, 0, 1);
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(SameCells(Take(g), before));
    // The event fires although no cell changed, in contrast to the refused fills and to direction
    // 0, which record none.
    EXPECT_EQ(events, (std::vector<std::string>{"Fill 2,2,3,2 2,2,3,2"}));
}

TEST_F(MergeFillTest, FillRefusals) {
    struct Case {
        const char* name;
        TCellRange source;
        int32_t distance, direction;
        const char* message;  // nullptr: silent
    } cases[] = {
        {"target cuts an area", {1, 1, 1, 1}, 2, 2, SSameSize},
        {"read-only target", {1, 1, 1, 1}, 3, 1, SReadOnly},
        {"direction 0 over a read-only source", {4, 1, 4, 2}, 5, 0, SReadOnly},
        {"direction 0 over a writable source", {1, 1, 1, 1}, 5, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Reset();
        events.clear();
        TTavoGrid g(nullptr);
        Record(g);
        TGridInternals::Model(g).MergeCells({1, 3, 2, 3});
        SetReadOnly(g, {4, 1, 4, 1});
        g.SetForeText(1, 1, "s");
        const Snap before = Take(g);
        g.FillCells(c.source, c.distance, c.direction);
        if (c.message) EXPECT_EQ(Shown(), (std::vector<std::string>{std::string("提示: ") + c.message}));
        else EXPECT_TRUE(Shown().empty());
        EXPECT_TRUE(SameCells(Take(g), before));
        EXPECT_TRUE(events.empty());
    }
}

// Ranges the operations cannot meet raise instead of writing outside the store.
TEST_F(MergeFillTest, RangesOutsideTheGridRaise) {
    TTavoGrid g(nullptr);
    const Snap before = Take(g);
    // In order, the fills fail because column 11 does not exist, because row 0 is the title row,
    // because 3 is not a known direction, and because the source starts in column 0.
    EXPECT_THROW(g.FillCells({1, 1, 1, 1}, 10, 1), EInvalidGridOperation);
    EXPECT_THROW(g.FillCells({1, 1, 1, 1}, -1, 2), EInvalidGridOperation);
    EXPECT_THROW(g.FillCells({1, 1, 1, 1}, 1, 3), EInvalidGridOperation);
    EXPECT_THROW(g.FillCells({0, 1, 1, 1}, 1, 1), EInvalidGridOperation);
    EXPECT_THROW(g.MergeCells({1, 1, 5, 2}, false), EInvalidGridOperation);
    // A negative side raises, while a side of 0 is refused silently in MergeRefusesSilently.
    EXPECT_THROW(g.MergeCells({-1, 1, 2, 2}, false), EInvalidGridOperation);
    // A crossed source raises here, whereas MergeCells ignores a crossed range without a word.
    EXPECT_THROW(g.CopyMoveCells({2, 2, 1, 1}, 1, 0, false), EInvalidGridOperation);
    EXPECT_TRUE(SameCells(Take(g), before));
    EXPECT_TRUE(Shown().empty());
}

}  // namespace
}  // namespace tavo
