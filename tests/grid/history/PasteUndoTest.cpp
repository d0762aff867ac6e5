// Undo of a paste, record by record: a block carrying texts, formats, a merged area
// wholly inside it and one that the copied range cuts is pasted over cells holding
// other texts, formats and merged areas (which the block's own areas cut); Undo puts
// back every field, all three texts, the merged areas, the selection and the current
// cell, and Redo gives the pasted state again. Cut then paste is two steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/history/UndoRecorder_p.h"
#include "grid/model/CellSnapshot.h"
#include "grid/model/CellStoreTestSupport.h"
#include "grid/GridInternals_p.h"
#include "grid/model/CellModelWrites_p.h"

namespace tavo {
namespace {

using testing::GridFixture;
using testing::StoreInvariantHolds;
using testing::snapshot::FormatOf;

// One record: every field but the merged area (the fixed image with the area zeroed,
// and the font name), the front and back texts, and the merged area as the model
// answers it.
struct Record {
    std::string format, fore, back, font;
    TCellRange area{};
    bool operator==(const Record&) const = default;
};

struct State {
    std::vector<std::vector<Record>> cells;  // [column][row]
    TCellRange selection{};
    TCellCoord current{}, selectionEnd{};
};

State Capture(const TTavoGrid& G) {
    State s;
    for (int32_t c = 0; c < G.ColCount(); ++c) {
        s.cells.emplace_back();
        for (int32_t r = 0; r < G.RowCount(); ++r) {
            const TCellInfo& i = G.CellAt(c, r);
            s.cells.back().push_back({FormatOf(i), i.ForeText.str(), i.BackText.str(), i.FontName.str(), G.CellSpan(c, r)});
        }
    }
    s.selection = G.SelectedRange();
    s.current = G.CurrentCell();
    s.selectionEnd = G.SelectionEnd();
    return s;
}

std::string Str(const TCellRange& R) {
    return "(" + std::to_string(R.Left) + "," + std::to_string(R.Top) + "," + std::to_string(R.Right) + "," +
           std::to_string(R.Bottom) + ")";
}

// Every record equal, or the first that differs and in which part.
::testing::AssertionResult Same(const State& Actual, const State& Expected) {
    if (Actual.cells.size() != Expected.cells.size()) return ::testing::AssertionFailure() << "column counts differ";
    for (size_t c = 0; c < Actual.cells.size(); ++c)
        for (size_t r = 0; r < Actual.cells[c].size(); ++r) {
            const Record &a = Actual.cells[c][r], &e = Expected.cells[c][r];
            if (a == e) continue;
            auto f = ::testing::AssertionFailure() << "cell (" << c << ", " << r << "):";
            if (a.format != e.format) f << " fields differ;";
            if (a.fore != e.fore) f << " fore '" << a.fore << "', expected '" << e.fore << "';";
            if (a.back != e.back) f << " back '" << a.back << "', expected '" << e.back << "';";
            if (a.font != e.font) f << " font '" << a.font << "', expected '" << e.font << "';";
            if (!(a.area == e.area)) f << " area " << Str(a.area) << ", expected " << Str(e.area) << ";";
            return f;
        }
    if (!(Actual.selection == Expected.selection) || !(Actual.current == Expected.current) ||
        !(Actual.selectionEnd == Expected.selectionEnd))
        return ::testing::AssertionFailure() << "selection " << Str(Actual.selection) << ", expected "
                                             << Str(Expected.selection);
    return ::testing::AssertionSuccess();
}

class PasteUndo : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        g.SetColCount(11);
        g.SetRowCount(11);
        g.SetOptions(g.Options() | OptionBit(goEditing));
        TCellModel& model = TGridInternals::Model(g);
        // The source block (1,1)-(3,3): area A (1,1)-(2,2) inside it; area B (3,2)-(4,3)
        // reaches out of it, so the copied range cuts B.
        model.MergeCells({1, 1, 2, 2});
        model.MergeCells({3, 2, 4, 3});
        // The destination (5,5)-(7,7): area C (5,6)-(6,7) and D (7,5)-(7,6), both inside
        // it and both cut by the block's A; E (8,5)-(9,5) beside it stays as it is.
        model.MergeCells({5, 6, 6, 7});
        model.MergeCells({7, 5, 7, 6});
        model.MergeCells({8, 5, 9, 5});
        // Every record its own format and texts, masters and single cells their texts.
        model.UpdateFields({0, 0, 10, 10}, [](TCellInfo& I, int32_t c, int32_t r) {
            const bool source = c <= 4 && r <= 4;
            I.Reserved = c * 100 + r;
            I.Color = source ? clAqua : clYellow;
            I.FontSize = 8 + (c + r) % 5;
            I.FontStyle = static_cast<TFontStyles>((c + 2 * r) % 16);
            I.DataStyle = source ? dsText : dsNumber;
            I.AlignMode = static_cast<TAlignMode>((c * 3 + r) % 9);
            I.DrawTop = I.DrawRight = (c + r) % 2 == 0;
            I.LineWidth = 1 + c % 3;
            I.ShowForeText = (c + r) % 3 != 0;
            I.FontName = source ? "宋体" : "黑体";
        });
        for (int32_t c = 1; c <= 9; ++c)
            for (int32_t r = 1; r <= 9; ++r) {
                const TCellRange a = g.CellSpan(c, r);
                if (a.Left != c || a.Top != r) continue;
                const std::string tag = std::to_string(c) + std::to_string(r);
                model.SetForeText(c, r, TText("前" + tag));
                model.SetBackText(c, r, TText("back" + tag));
            }
        g.SetUndoLimit(10);
        // The selection and current cell before the paste lie elsewhere.
        g.SetCurrentCell(2, 8, true);
        g.MoveSelectionEnd({3, 9}, true);
    }
    TTavoGrid g{nullptr};
};

TEST_F(PasteUndo, UndoPutsBackEveryRecordAndRedoThePaste) {
    g.CopyCells({1, 1, 3, 3});
    const State before = Capture(g);
    ASSERT_FALSE(g.CanUndo()) << "a copy is no step";
    g.PasteCells({5, 5});
    const State pasted = Capture(g);

    // The paste did what the test is about: A arrived whole and cut C and D, B's
    // cells arrived unmerged, E beside it is untouched, the texts and formats moved.
    ASSERT_EQ(g.CellSpan(6, 6), (TCellRange{5, 5, 6, 6}));
    ASSERT_EQ(g.CellSpan(5, 7), (TCellRange{5, 7, 5, 7}));
    ASSERT_EQ(g.CellSpan(6, 7), (TCellRange{6, 7, 6, 7}));
    ASSERT_EQ(g.CellSpan(7, 6), (TCellRange{7, 6, 7, 6}));
    ASSERT_EQ(g.CellSpan(7, 7), (TCellRange{7, 7, 7, 7}));
    ASSERT_EQ(g.CellSpan(9, 5), (TCellRange{8, 5, 9, 5}));
    ASSERT_EQ(g.CellAt(5, 5).ForeText.str(), "前11");
    ASSERT_EQ(g.CellAt(7, 6).BackText.str(), "back32");
    ASSERT_EQ(g.CellAt(7, 7).Color, clAqua);
    ASSERT_EQ(g.CellAt(6, 7).FontName.str(), "宋体");
    ASSERT_EQ(g.SelectedRange(), (TCellRange{5, 5, 7, 7}));
    ASSERT_TRUE(StoreInvariantHolds(g));
    ASSERT_EQ(g.UndoHistory().UndoCount(), 1u);

    g.Undo();
    EXPECT_TRUE(Same(Capture(g), before));
    EXPECT_TRUE(StoreInvariantHolds(g));
    EXPECT_EQ(g.CellSpan(6, 7), (TCellRange{5, 6, 6, 7})) << "C is whole again";
    EXPECT_EQ(g.CellSpan(7, 6), (TCellRange{7, 5, 7, 6})) << "D is whole again";
    g.Redo();
    EXPECT_TRUE(Same(Capture(g), pasted));
    EXPECT_TRUE(StoreInvariantHolds(g));
    g.Undo();
    EXPECT_TRUE(Same(Capture(g), before));
}

TEST_F(PasteUndo, CutThenPasteIsTwoStepsUndoneInTurn) {
    g.SetCurrentCell(1, 1, true);
    g.MoveSelectionEnd({2, 3}, true);
    const State selected = Capture(g);
    g.CutCells({1, 1, 2, 3});
    ASSERT_EQ(g.CellAt(1, 1).ForeText.str(), "");
    g.SetCurrentCell(5, 5, true);
    const State atDest = Capture(g);
    g.PasteCells({5, 5});
    const State pasted = Capture(g);
    ASSERT_EQ(g.CellAt(5, 5).ForeText.str(), "前11");
    ASSERT_EQ(g.UndoHistory().UndoCount(), 2u);

    g.Undo();
    EXPECT_TRUE(Same(Capture(g), atDest));
    g.Undo();
    EXPECT_TRUE(Same(Capture(g), selected));
    EXPECT_FALSE(g.CanUndo());
    // Redo puts the cut back with the selection the undo found (the one at the destination).
    g.Redo();
    EXPECT_TRUE(Same(Capture(g), atDest));
    g.Redo();
    EXPECT_TRUE(Same(Capture(g), pasted));
}

}  // namespace
}  // namespace tavo
