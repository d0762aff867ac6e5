// The editor session: an open in-place editor is bound to its cell, and every
// action that may move or rewrite cells closes it first (a valid text stored, any
// other dropped), so a typed text never lands in a cell it was not typed into.
// Also the handlers that change the grid while the editor loads, and the editor's
// place over cells that are out of view or enormous.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "grid/interaction/InplaceEditor.h"
#include "grid/interaction/MouseTestSupport.h"

using namespace tavo;
using namespace tavo::vk;
using mousetest::MouseFixture;

namespace {

class EditorSession : public MouseFixture {
protected:
    // 8 x 8, editing on, texts "r<row>" in column 2 (row 7 left empty), a date cell at (2, 3).
    TTavoGrid& Sheet(int32_t UndoLimit = 0) {
        TTavoGrid& g = Big();
        g.SetOptions(g.Options() | goEditing);
        for (int32_t r = 1; r < g.RowCount() - 1; ++r) g.SetForeText(2, r, "r" + std::to_string(r));
        g.GetCellInfo(2, 3).DataStyle = dsDate;
        g.GetCellInfo(2, 3).ForeText = "2024-01-05";
        g.SetUndoLimit(UndoLimit);
        return g;
    }
    TInplaceEdit& Ed() { return *Grid().InplaceEditor(); }
    void Key(uint16_t K, TShiftState Shift = 0) { Grid().KeyDown(K, Shift); }
    // Opens the editor on (C, R) with F2 and replaces its text by typing.
    void TypeInto(int32_t C, int32_t R, std::u32string_view Text) {
        Grid().SetCurrentCell(C, R, true);
        Key(VK_F2);
        ASSERT_NE(Grid().EditCol(), -1);
        Ed().EMSetSel(0, -1);
        for (char32_t ch : Text) Ed().WMChar(ch);
    }
    std::string Column2() {
        std::string s;
        for (int32_t r = 1; r < Grid().RowCount(); ++r) s += Grid().ForeText(2, r) + "|";
        return s;
    }
};

// The user's refused date stays in the box; an action from the menu or the host then
// moves the rows. The editor must not write into whatever cell now has its old place.
TEST_F(EditorSession, ActionsMovingRowsCloseTheEditorWithoutWritingElsewhere) {
    struct Case {
        const char* name;
        std::function<void()> act;
        const char* column;  // column 2 afterwards, rows 1 ..
        size_t messages = 0;  // the right-button press tells the user the date is wrong
    } cases[] = {
        {"menu delete row",
         [this] {
             platform->ChoosePopupItem = [](TPopupMenu& M) { return M.Items.Items(5)->Items(2); };
             Down(Centre(2, 3), 0, mbRight);
             Up(Centre(2, 3), 0, mbRight);
         },
         "r1|r2|r4|r5|r6||", 1},
        {"DeleteRow", [this] { Grid().DeleteRow({1, 2, 7, 2}); }, "r1|2024-01-05|r4|r5|r6||"},
        {"InsertRow", [this] { Grid().InsertRow({1, 2, 7, 2}); }, "r1||r2|2024-01-05|r4|r5|r6||"},
        {"InsertCellDown",
         [this] { Grid().InsertCellDown({2, 1, 2, 1}); }, "|r1|r2|2024-01-05|r4|r5|r6|"},
        {"SetRowCount", [this] { Grid().SetRowCount(6); }, "r1|r2|2024-01-05|r4|r5|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTavoGrid& g = Sheet();
        TypeInto(2, 3, U"20241399");  // month 13: the date rule refuses it
        platform->Messages.clear();
        c.act();
        EXPECT_EQ(g.EditCol(), -1);
        EXPECT_FALSE(g.EditorActive());
        // Esc afterwards changes nothing either.
        Key(VK_ESCAPE);
        EXPECT_EQ(Column2(), c.column);
        EXPECT_EQ(platform->Messages.size(), c.messages);
        grid.reset();
    }
}

TEST_F(EditorSession, AValidTextIsStoredIntoItsOwnCellBeforeTheAction) {
    TTavoGrid& g = Sheet();
    TypeInto(2, 4, U"typed");
    g.DeleteRow({1, 2, 7, 2});
    EXPECT_EQ(Column2(), "r1|2024-01-05|typed|r5|r6||");
    EXPECT_EQ(g.EditCol(), -1);
}

TEST_F(EditorSession, UndoWithTheEditorOpenTakesBackTheTypedTextAndNothingElse) {
    TTavoGrid& g = Sheet(100);
    g.SetForeText(2, 5, "edited before");
    TypeInto(2, 4, U"typed");
    g.Undo();  // the typed text was stored as a step of its own; the undo takes it back
    EXPECT_EQ(g.ForeText(2, 4), "r4");
    EXPECT_EQ(g.ForeText(2, 5), "edited before");
    EXPECT_EQ(g.EditCol(), -1);
    // A later undo must not find the editor writing its old text back.
    g.Undo();
    EXPECT_EQ(g.ForeText(2, 4), "r4");
    EXPECT_EQ(g.ForeText(2, 5), "r5");
    g.Redo();
    g.Redo();
    EXPECT_EQ(g.ForeText(2, 4), "typed");
    EXPECT_EQ(g.ForeText(2, 5), "edited before");
}

TEST_F(EditorSession, AHostWritingTheEditorsCellEndsTheSession) {
    TTavoGrid& g = Sheet();
    TypeInto(2, 4, U"typed");
    g.SetForeText(2, 4, "host");
    EXPECT_EQ(g.EditCol(), -1);
    Key(VK_ESCAPE);
    EXPECT_EQ(g.ForeText(2, 4), "host");
    // Another cell's text leaves the editor open.
    TypeInto(2, 4, U"again");
    g.SetForeText(2, 6, "other");
    EXPECT_EQ(g.EditCol(), 2);
    EXPECT_EQ(g.EditRow(), 4);
}

TEST_F(EditorSession, AHandlerDeletingRowsWhileTheEditorLoadsLeavesItClosed) {
    TTavoGrid& g = Sheet();
    g.SetCurrentCell(2, 6, true);
    int calls = 0;
    g.OnGetEditText = [&](TObject*, int32_t, int32_t, std::string&) {
        if (calls++ == 0) g.DeleteRow({1, 2, 7, 6});
    };
    Key(VK_F2);  // the record read before the handler is gone: nothing may read it
    EXPECT_EQ(g.EditCol(), -1);
    EXPECT_EQ(g.RowCount(), 3);
    Key(VK_ESCAPE);
    EXPECT_EQ(Column2(), "r1||");
}

TEST_F(EditorSession, F2BringsACellOutOfViewIntoViewAndTheEditorOverIt) {
    TTavoGrid& g = Big(ssNone, 300, 200);
    g.SetRowCount(100);
    g.SetOptions(g.Options() | goEditing);
    struct Case {
        const char* name;
        TCellCoord cell, topLeftBefore;
    } cases[] = {{"above", {1, 3}, {1, 40}}, {"below", {1, 90}, {1, 10}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.SetCurrentCell(c.cell.X, c.cell.Y, true, false);
        g.SetTopLeftCell(c.topLeftBefore.X, c.topLeftBefore.Y);
        Key(VK_F2);
        ASSERT_EQ(g.EditRow(), c.cell.Y);
        const TGridLayout L = g.ComputeLayout();
        EXPECT_GE(c.cell.Y, g.TopLeftCell().Y);
        EXPECT_LE(c.cell.Y, L.Vert.LastFullIndex);
        const TRect cell = g.CellPixelRect(c.cell.X, c.cell.Y);
        EXPECT_EQ(Ed().Top(), cell.Top + 2);
        Key(VK_ESCAPE);
    }
}

TEST_F(EditorSession, AnEnormousRowGivesTheEditorARectangleWithoutOverflow) {
    TTavoGrid& g = Sheet();
    g.SetRowHeight(1, INT32_MAX);
    g.SetCurrentCell(2, 1, true);
    Key(VK_F2);
    ASSERT_EQ(g.EditRow(), 1);
    const TRect r = g.InplaceEditorRect();
    EXPECT_LE(r.Top, r.Bottom);
    EXPECT_LE(r.Left, r.Right);
}

}  // namespace
