// Editing with the editor left open, structural operations, cut and paste, undo and
// redo and a handler that changes the grid from inside the grid's events, in random
// order. Every text carries a unique base (the text a cell started with, or a fresh
// one), and typing only appends to the base of the cell typed into: a text stored
// into a cell it was not typed into shows as a base held twice. After every step the
// store and its merged-area index agree and the focus lies among the data cells;
// at the end, undoing everything gives back the start.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "grid/history/UndoRecorder_p.h"
#include "grid/interaction/InplaceEditor.h"
#include "grid/interaction/MouseTestSupport.h"
#include "grid/model/CellSnapshot.h"
#include "grid/model/CellStoreTestSupport.h"

using namespace tavo;
using namespace tavo::vk;

namespace {

class ConsistencyRandom : public mousetest::MouseFixture, public ::testing::WithParamInterface<unsigned> {
protected:
    std::mt19937 rng;
    int fresh = 0;
    bool handlerMayAct = true;

    int32_t Pick(int32_t Lo, int32_t Hi) {
        return Hi < Lo ? Lo : Lo + static_cast<int32_t>(rng() % static_cast<unsigned>(Hi - Lo + 1));
    }
    bool Chance(int Percent) { return Pick(0, 99) < Percent; }
    TCellCoord DataCell() {
        TTavoGrid& g = Grid();
        return {Pick(g.FixedCols() + 1, g.ColCount() - 1), Pick(g.FixedRows() + 1, g.RowCount() - 1)};
    }
    TCellRange DataRange() {
        TTavoGrid& g = Grid();
        const TCellCoord a = DataCell();
        const TCellCoord b{std::min(a.X + Pick(0, 1), g.ColCount() - 1), std::min(a.Y + Pick(0, 1), g.RowCount() - 1)};
        return g.ExpandRangeToMerges(a, b);
    }
    static std::string Base(const std::string& Text) { return Text.substr(0, Text.find('+')); }

    // Every base at most once.
    ::testing::AssertionResult BasesUnique() {
        TTavoGrid& g = Grid();
        std::map<std::string, TCellCoord> seen;
        for (int32_t c = 1; c < g.ColCount(); ++c)
            for (int32_t r = 1; r < g.RowCount(); ++r) {
                const std::string t = g.ForeText(c, r);
                if (t.empty()) continue;
                auto [it, added] = seen.emplace(Base(t), TCellCoord{c, r});
                if (!added)
                    return ::testing::AssertionFailure() << "\"" << t << "\" at (" << c << ", " << r << ") and \""
                                                         << g.ForeText(it->second.X, it->second.Y) << "\" at ("
                                                         << it->second.X << ", " << it->second.Y << ")";
            }
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult FocusInside() {
        TTavoGrid& g = Grid();
        const TCellCoord c = g.CurrentCell();
        if (c.X <= g.FixedCols() || c.Y <= g.FixedRows() || c.X >= g.ColCount() || c.Y >= g.RowCount())
            return ::testing::AssertionFailure() << "focus (" << c.X << ", " << c.Y << ")";
        if (g.EditCol() != -1 && (g.EditCol() >= g.ColCount() || g.EditRow() >= g.RowCount()))
            return ::testing::AssertionFailure() << "editor bound outside the grid";
        return ::testing::AssertionSuccess();
    }

    // Opens the editor on a cell and types its base plus a mark; sometimes stores it,
    // sometimes leaves the editor open for the next action to meet.
    void Type() {
        TTavoGrid& g = Grid();
        const TCellCoord cell = DataCell();
        g.SetCurrentCell(cell.X, cell.Y, true);
        const TCellCoord cur = g.CurrentCell();
        uint16_t f2 = VK_F2;
        g.KeyDown(f2, 0);
        if (g.EditCol() == -1) return;
        const std::string old = g.ForeText(cur.X, cur.Y);
        const std::string base = old.empty() ? "n" + std::to_string(++fresh) : Base(old);
        const std::string text = base + "+" + std::to_string(++fresh);
        g.InplaceEditor()->SetText(text);
        if (Chance(50)) g.InplaceEditor()->WMChar(U'\r');
    }

    void Step() {
        TTavoGrid& g = Grid();
        const int what = Pick(0, 15);
        try {
            switch (what) {
                case 0: case 1: case 2: Type(); break;
                case 3: g.InsertRow(DataRange()); break;
                case 4: if (g.RowCount() > 6) g.DeleteRow(DataRange()); break;
                case 5: if (g.ColCount() < 12) g.InsertCol(DataRange()); break;
                case 6: if (g.ColCount() > 5) g.DeleteCol(DataRange()); break;
                case 7: g.InsertCellDown(DataRange()); break;
                case 8: g.DeleteCellRight(DataRange()); break;
                case 9: {
                    // Cut and one paste: texts move, nothing is copied.
                    const TCellRange r = DataRange();
                    g.CutCells(r);
                    const TCellCoord d = DataCell();
                    g.PasteCells(d);
                    break;
                }
                case 10: g.MergeCells(DataRange(), false); break;
                case 11: g.SplitCells(DataRange()); break;
                case 12: case 13: {
                    handlerMayAct = false;
                    g.Undo();
                    handlerMayAct = true;
                    break;
                }
                case 14: {
                    handlerMayAct = false;
                    g.Redo();
                    handlerMayAct = true;
                    break;
                }
                default: {
                    const TCellCoord c = DataCell();
                    g.SetCurrentCell(c.X, c.Y, Chance(50));
                    break;
                }
            }
        } catch (const EInvalidGridOperation&) {
            // A range the operation does not take: nothing changed.
        }
        handlerMayAct = true;
    }
};

TEST_P(ConsistencyRandom, NoTextLandsInACellItWasNotTypedIntoAndUndoAllGivesBackTheStart) {
    rng.seed(GetParam());
    TTavoGrid& g = Big();
    g.SetColCount(8);
    g.SetRowCount(12);
    g.SetOptions(g.Options() | goEditing | goRangeSelect);
    for (int32_t c = 1; c < 8; ++c)
        for (int32_t r = 1; r < 12; ++r)
            if (Chance(70)) g.SetForeText(c, r, "c" + std::to_string(c) + "r" + std::to_string(r));
    g.SetUndoLimit(100000);
    g.ClearUndo();
    const auto start = tavo::testing::snapshot::Take(g);
    const int32_t cols = g.ColCount(), rows = g.RowCount();
    platform->MessageAnswers.assign(100000, IDOK);
    // A host that changes the grid from inside its events (never while undoing).
    g.OnSelectCell = [&](TObject*, int32_t, int32_t, bool&) {
        if (!handlerMayAct || !Chance(4)) return;
        handlerMayAct = false;
        try {
            if (Chance(50) && g.RowCount() > 6) g.DeleteRow({1, g.RowCount() - 1, g.ColCount() - 1, g.RowCount() - 1});
            else g.InsertRow({1, g.RowCount() - 1, g.ColCount() - 1, g.RowCount() - 1});
        } catch (const EInvalidGridOperation&) {
        }
        handlerMayAct = true;
    };
    for (int i = 0; i < 150; ++i) {
        SCOPED_TRACE(i);
        Step();
        ASSERT_TRUE(BasesUnique());
        ASSERT_TRUE(FocusInside());
        ASSERT_TRUE(tavo::testing::StoreInvariantHolds(g));
    }
    g.OnSelectCell = nullptr;
    // Whatever the editor still holds is stored (a step of its own) before undoing all.
    if (g.EditCol() != -1) g.InplaceEditor()->WMChar(U'\r');
    while (g.CanUndo()) g.Undo();
    EXPECT_EQ(g.ColCount(), cols);
    EXPECT_EQ(g.RowCount(), rows);
    EXPECT_TRUE(tavo::testing::snapshot::Take(g) == start);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ConsistencyRandom, ::testing::Range(1u, 9u));

}  // namespace
