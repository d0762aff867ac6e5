// Undo and redo in a real Qt window: actions done with real keys and mouse events
// (an edit through the in-place editor, a column line dragged, a block copied and
// pasted, a selection deleted) are taken back by Ctrl+Z on the grid and redone by
// Ctrl+Y and Ctrl+Shift+Z; with UndoLimit 0 the keys change nothing; while the
// editor is open Ctrl+Z belongs to the editor's text, not to the grid's history.
#include <QPlainTextEdit>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "grid/history/UndoRecorder_p.h"
#include "QtTestSupport.h"
#include "grid/TavoGrid.h"
#include "grid/interaction/InplaceEditor.h"
#include "platform/qt/QtEditPeer.h"

namespace tavo::qt::test {
namespace {

// A shown 10 x 10 grid with editing and column sizing, focused.
struct Shown {
    explicit Shown(int32_t Limit) {
        grid.SetColCount(10);
        grid.SetRowCount(10);
        grid.SetBounds(10, 10, 500, 300);
        grid.SetOptions(grid.Options() | OptionBit(goEditing) | OptionBit(goColSizing));
        grid.SetUndoLimit(Limit);
        // Texts around the block the cases work on, and at the paste's destination.
        const std::pair<TCellCoord, const char*> texts[] = {
            {{2, 2}, "old"}, {{3, 2}, "b"}, {{2, 3}, "c"}, {{3, 3}, "d"}, {{5, 5}, "p"}, {{6, 6}, "q"}};
        for (const auto& [cell, text] : texts) grid.SetForeText(cell.X, cell.Y, text);
        grid.ClearUndo();
    }
    ::testing::AssertionResult Show() {
        if (!host.Show()) return ::testing::AssertionFailure() << "the window did not show";
        grid.SetFocus();
        QApplication::processEvents();
        if (!grid.Focused()) return ::testing::AssertionFailure() << "the grid has no focus";
        return ::testing::AssertionSuccess();
    }
    QWidget& Client() { return *PeerOf(grid)->Client(); }
    QPlainTextEdit& EditorView() { return *dynamic_cast<QtEditPeer&>(grid.InplaceEditor()->Peer()).TextWidget(); }
    void Key(Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier) { QTest::keyClick(WidgetOf(grid), K, M); }
    void Keys(std::initializer_list<Qt::Key> Ks, Qt::KeyboardModifiers M = Qt::NoModifier) {
        for (Qt::Key k : Ks) Key(k, M);
    }

    TTavoGrid grid{nullptr};
    Host host{grid};
};

// Everything an undo puts back that the user sees.
struct State {
    std::vector<std::string> texts;
    std::vector<int32_t> widths;
    TCellRange selection{};
    TCellCoord current{};
    bool operator==(const State&) const = default;
};

State Capture(const TTavoGrid& G) {
    State s;
    for (int32_t c = 0; c < G.ColCount(); ++c) {
        s.widths.push_back(G.GetColWidth(c));
        for (int32_t r = 0; r < G.RowCount(); ++r) s.texts.push_back(G.ForeText(c, r) + "|" + G.BackText(c, r));
    }
    s.selection = G.SelectedRange();
    s.current = G.CurrentCell();
    return s;
}

std::string Describe(const State& S) {
    std::string d = "selection (" + std::to_string(S.selection.Left) + "," + std::to_string(S.selection.Top) + "," +
                    std::to_string(S.selection.Right) + "," + std::to_string(S.selection.Bottom) + ") current (" +
                    std::to_string(S.current.X) + "," + std::to_string(S.current.Y) + ") width2 " +
                    std::to_string(S.widths[2]) + " texts";
    for (size_t i = 0; i < S.texts.size(); ++i)
        if (S.texts[i] != "|") d += " [" + std::to_string(i / 10) + "," + std::to_string(i % 10) + "]" + S.texts[i];
    return d;
}

// Prepare moves to where the action starts (that selection is the one an undo gives
// back); Act is the one user-level action.
struct Action {
    const char* name;
    std::function<void(Shown&)> prepare;
    std::function<void(Shown&)> act;
};

void SelectTheBlock(Shown& w) {
    w.Keys({Qt::Key_Right, Qt::Key_Down});
    w.Keys({Qt::Key_Right, Qt::Key_Down}, Qt::ShiftModifier);
    ASSERT_EQ(w.grid.SelectedRange(), (TCellRange{2, 2, 3, 3}));
}

const std::vector<Action>& Actions() {
    static const std::vector<Action> actions{
        {"edit through the editor", [](Shown& w) { w.Keys({Qt::Key_Right, Qt::Key_Down}); },
         [](Shown& w) {
             QTest::keyClicks(WidgetOf(w.grid), "new");
             QApplication::processEvents();
             ASSERT_TRUE(w.grid.EditorActive());
             QTest::keyClick(&w.EditorView(), Qt::Key_Return);
             ASSERT_EQ(w.grid.ForeText(2, 2), "oldnew") << "typing appends to the cell's text";
         }},
        {"column line dragged", [](Shown&) {},
         [](Shown& w) {
             const TRect title = w.grid.CellPixelRect(2, 0);
             const QPoint line(title.Right, (title.Top + title.Bottom) / 2);
             QTest::mousePress(&w.Client(), Qt::LeftButton, Qt::NoModifier, line);
             ASSERT_EQ(w.grid.MouseState(), msColSizing);
             QTest::mouseMove(&w.Client(), line + QPoint(15, 0));
             QTest::mouseMove(&w.Client(), line + QPoint(30, 0));
             QTest::mouseRelease(&w.Client(), Qt::LeftButton, Qt::NoModifier, line + QPoint(30, 0));
             ASSERT_EQ(w.grid.GetColWidth(2), 110);
         }},
        {"block copied and pasted",
         [](Shown& w) {
             SelectTheBlock(w);
             w.Key(Qt::Key_C, Qt::ControlModifier);
             w.Keys({Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down});
             ASSERT_EQ(w.grid.CurrentCell(), (TCellCoord{5, 5}));
         },
         [](Shown& w) {
             w.Key(Qt::Key_V, Qt::ControlModifier);
             ASSERT_EQ(w.grid.ForeText(5, 5), "old");
             ASSERT_EQ(w.grid.ForeText(6, 6), "d");
             ASSERT_EQ(w.grid.SelectedRange(), (TCellRange{5, 5, 6, 6}));
         }},
        {"selection deleted", SelectTheBlock,
         [](Shown& w) {
             w.Key(Qt::Key_Delete);
             ASSERT_EQ(w.grid.ForeText(3, 3), "");
         }},
    };
    return actions;
}

// Each action is one step: Ctrl+Z gives the state before it back (texts, widths,
// selection and current cell), Ctrl+Y and Ctrl+Shift+Z the state after it.
TEST(GridUndo, CtrlZUndoesWhatRealEventsDidAndCtrlYOrCtrlShiftZRedoes) {
    for (const Action& a : Actions()) {
        SCOPED_TRACE(a.name);
        Shown w(100);
        ASSERT_TRUE(w.Show());
        a.prepare(w);
        if (::testing::Test::HasFatalFailure()) return;
        const State before = Capture(w.grid);
        a.act(w);
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_FALSE(w.grid.EditorActive());
        const State after = Capture(w.grid);
        ASSERT_FALSE(after == before);
        EXPECT_EQ(w.grid.UndoHistory().UndoCount(), 1u);

        w.Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(Capture(w.grid) == before) << Describe(Capture(w.grid)) << "\nexpected " << Describe(before);
        EXPECT_TRUE(w.grid.CanRedo());
        w.Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_TRUE(Capture(w.grid) == after) << Describe(Capture(w.grid)) << "\nexpected " << Describe(after);
        w.Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(Capture(w.grid) == before);
        w.Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(Capture(w.grid) == after);
        EXPECT_FALSE(w.grid.CanRedo());
        EXPECT_FALSE(w.grid.EditorActive());
    }
}

// UndoLimit 0 keeps no history: the same actions, then Ctrl+Z and Ctrl+Y change nothing.
TEST(GridUndo, WithUndoLimitZeroTheKeysChangeNothing) {
    for (const Action& a : Actions()) {
        SCOPED_TRACE(a.name);
        Shown w(0);
        ASSERT_TRUE(w.Show());
        a.prepare(w);
        a.act(w);
        if (::testing::Test::HasFatalFailure()) return;
        const State after = Capture(w.grid);
        w.Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(Capture(w.grid) == after) << Describe(Capture(w.grid));
        w.Key(Qt::Key_Y, Qt::ControlModifier);
        w.Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(Capture(w.grid) == after);
        EXPECT_FALSE(w.grid.CanUndo());
    }
}

// In the open editor Ctrl+Z takes back the typing (another brings it again) and leaves
// the grid's history alone; Enter then stores one more step.
TEST(GridUndo, CtrlZInTheOpenEditorActsOnItsTextNotOnTheHistory) {
    Shown w(100);
    ASSERT_TRUE(w.Show());
    QTest::keyClicks(WidgetOf(w.grid), "abc");
    QApplication::processEvents();
    QTest::keyClick(&w.EditorView(), Qt::Key_Return);
    ASSERT_EQ(w.grid.ForeText(1, 1), "abc");
    ASSERT_EQ(w.grid.UndoHistory().UndoCount(), 1u);

    w.Key(Qt::Key_F2);
    ASSERT_TRUE(w.grid.EditorActive());
    QTest::keyClicks(&w.EditorView(), "de");
    ASSERT_EQ(w.grid.InplaceEditor()->Text(), "abcde");
    QTest::keyClick(&w.EditorView(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.grid.InplaceEditor()->Text(), "abc");
    EXPECT_EQ(w.EditorView().toPlainText(), "abc");
    EXPECT_TRUE(w.grid.EditorActive());
    EXPECT_EQ(w.grid.ForeText(1, 1), "abc");
    EXPECT_EQ(w.grid.UndoHistory().UndoCount(), 1u);
    EXPECT_FALSE(w.grid.CanRedo());
    // Ctrl+Y is no redo of the grid in the editor; Ctrl+Shift+Z is the editor's undo
    // again (the edit control's single level: it brings the typing back).
    QTest::keyClick(&w.EditorView(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(w.grid.InplaceEditor()->Text(), "abc");
    QTest::keyClick(&w.EditorView(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.grid.InplaceEditor()->Text(), "abcde");
    EXPECT_EQ(w.grid.ForeText(1, 1), "abc");
    EXPECT_EQ(w.grid.UndoHistory().UndoCount(), 1u);
    EXPECT_FALSE(w.grid.CanRedo());

    QTest::keyClick(&w.EditorView(), Qt::Key_Return);
    EXPECT_EQ(w.grid.ForeText(1, 1), "abcde");
    EXPECT_EQ(w.grid.UndoHistory().UndoCount(), 2u);
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.grid.ForeText(1, 1), "abc");
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.grid.ForeText(1, 1), "");
}

}  // namespace
}  // namespace tavo::qt::test
