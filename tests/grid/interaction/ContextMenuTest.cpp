// The grid's context menu: its items in order with their captions, tags and
// handlers, their enabling when the menu pops up, and what the items do.
#include <gtest/gtest.h>

#include "grid/interaction/MouseTestSupport.h"

using namespace tavo;
using mousetest::MouseFixture;

namespace {

// The helpers read the menu through the grid each time, so they follow whichever grid the test is
// using. A user's choice in the popup is simulated by a callback on the test platform.
class ContextMenuTest : public MouseFixture {
protected:
    TMenuItem& Item(int32_t I) { return *Grid().ContextMenu().Items.Items(I); }
    // Lists the top-level entries only, separators included, in menu order: cut, copy, paste,
    // separator, insert, delete, clear, separator, format. The expected vectors in the tests
    // follow this order.
    std::vector<bool> Enabled() {
        std::vector<bool> e;
        for (int32_t i = 0; i < Grid().ContextMenu().Items.Count(); ++i) e.push_back(Item(i).Enabled);
        return e;
    }
    // A right-click at cell (C, R); Choose picks the item the user clicks (none: nullptr).
    void RightClick(int32_t C, int32_t R, std::function<TMenuItem*(TPopupMenu&)> Choose = nullptr) {
        // The choice is installed before the button goes down, so it is in place whenever the
        // click opens the menu. Passing nothing replaces the choice left by an earlier click.
        platform->ChoosePopupItem = std::move(Choose);
        Down(Centre(C, R), 0, mbRight);
        Up(Centre(C, R), 0, mbRight);
    }
};

TEST_F(ContextMenuTest, ItemsCaptionsTagsAndOrder) {
    TTavoGrid& g = Grid();
    // The tags of the commands form one sequence: 0 to 2 for cut, copy and paste, 3 to 6 for the
    // inserts, 7 to 10 for the deletes, then 11 and 12. Separators and the two submenu parents
    // carry 0 and no handler, so a tag of 0 alone does not identify the cut item.
    struct Row {
        const char* caption;
        int32_t tag;
        bool handler;
        int32_t subItems;
    } top[] = {
        {"剪切(&T)", 0, true, 0},        {"复制(&C)", 1, true, 0},     {"粘贴(&P)", 2, true, 0},
        {"-", 0, false, 0},              {"插入(&I)...", 0, false, 4}, {"删除(&D)...", 0, false, 4},
        {"清除单元格内容(&N)", 11, true, 0}, {"-", 0, false, 0},           {"设置单元格格式(&F)...", 12, true, 0},
    };
    TMenuItem& root = g.ContextMenu().Items;
    // Must hold before the loop, which reads nine items by index.
    ASSERT_EQ(root.Count(), 9);
    for (int32_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const TMenuItem& it = *root.Items(i);
        EXPECT_EQ(std::string(it.Caption), top[i].caption);
        EXPECT_EQ(it.Tag, top[i].tag);
        EXPECT_EQ(static_cast<bool>(it.OnClick), top[i].handler);
        EXPECT_EQ(it.Count(), top[i].subItems);
        EXPECT_EQ(it.Owner(), &g.ContextMenu());
    }
    const char* insert[] = {"横向插入单元格", "纵向插入单元格", "插入整行", "插入整列"};
    const char* remove[] = {"横向删除单元格", "纵向删除单元格", "删除整行", "删除整列"};
    for (int32_t i = 0; i < 4; ++i) {
        const TMenuItem& a = *root.Items(4)->Items(i);
        const TMenuItem& b = *root.Items(5)->Items(i);
        EXPECT_EQ(std::string(a.Caption), insert[i]);
        EXPECT_EQ(a.Tag, 3 + i);
        // A sub-item is owned by its parent item, whereas the top-level items are owned by the
        // menu itself.
        EXPECT_EQ(a.Owner(), root.Items(4));
        EXPECT_TRUE(a.OnClick);
        EXPECT_EQ(std::string(b.Caption), remove[i]);
        EXPECT_EQ(b.Tag, 7 + i);
        EXPECT_EQ(b.Owner(), root.Items(5));
    }
}

TEST_F(ContextMenuTest, EnablingWhenTheMenuPopsUp) {
    TTavoGrid& g = Big();
    g.SetOptions(g.Options() | goEditing);
    RightClick(3, 3);
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, false, true, true, true, true, true, true}))
        << "nothing of the grid's on the clipboard: no paste";
    // Puts a block of the grid's own on the clipboard, which is what the paste item was waiting
    // for.
    g.CopyCells({2, 2, 2, 2});
    RightClick(3, 3);
    EXPECT_EQ(Enabled(), std::vector<bool>(9, true));
    g.SetOptions(g.Options() & ~OptionBit(goEditing));
    RightClick(3, 3);
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, true, false, false, false, false, false, false, false}))
        << "without editing only copy, even with a block on the clipboard";
    g.SetOptions(g.Options() | goEditing);
    // The area covers columns 4 and 5 of row 4, and the selection below ends at column 4. It holds
    // one half of the area and not the other, so every entry is disabled.
    Merge({4, 4, 5, 4});
    g.SetSelectedRange({3, 3, 4, 4});
    RightClick(3, 3);
    EXPECT_EQ(Enabled(), std::vector<bool>(9, false)) << "a merged area crosses the selection";
    EXPECT_TRUE(Item(4).Items(0)->Enabled) << "sub-items stay enabled";
}

TEST_F(ContextMenuTest, PasteGoesToTheRightClickedCell) {
    TTavoGrid& g = Big();
    g.SetOptions(g.Options() | goEditing);
    g.SetForeText(2, 2, "x");
    g.CopyCells({2, 2, 2, 2});
    // Item 2 is paste. The block was copied from (2, 2), and the click at (5, 6) first moves the
    // focus, so the paste lands there.
    RightClick(5, 6, [](TPopupMenu& M) { return M.Items.Items(2); });
    EXPECT_EQ(g.CurrentCell(), (TCellCoord{5, 6}));
    EXPECT_EQ(g.ForeText(5, 6), "x");
}

TEST_F(ContextMenuTest, CutAndCopyTakeTheSelection) {
    TTavoGrid& g = Big();
    g.SetOptions(g.Options() | goEditing);
    g.SetForeText(3, 3, "a");
    g.SetForeText(4, 3, "b");
    g.SetCurrentCell(3, 3, true);
    // With false as the last argument the selection is extended instead of restarted, so it now
    // covers (3, 3) and (4, 3).
    g.SetCurrentCell(4, 3, false);
    // The click falls inside the selection and must leave it as it is. If it shrank to the clicked
    // cell, "b" would stay behind.
    RightClick(3, 3, [](TPopupMenu& M) { return M.Items.Items(0); });
    EXPECT_EQ(g.ForeText(3, 3), "");
    EXPECT_EQ(g.ForeText(4, 3), "");
    EXPECT_TRUE(g.CanPasteCells());
    g.PasteCells({3, 5});
    EXPECT_EQ(g.ForeText(3, 5), "a");
    EXPECT_EQ(g.ForeText(4, 5), "b");
}

TEST_F(ContextMenuTest, TheInsertAndDeleteItemsActOnTheSelection) {
    // Submenu 4 holds the inserts and 5 the deletes, each in the order right, down, row, column.
    // For whole rows and columns the text sits away from the clicked cell: with "insert rows" it
    // moves from (5, 3) to (5, 4), which inserting a cell at (3, 3) alone would not do.
    struct Case {
        const char* name;
        int32_t submenu, index;
        TCellCoord textAt, expectedAt;
    } cases[] = {
        {"insert cells right", 4, 0, {3, 3}, {4, 3}}, {"insert cells down", 4, 1, {3, 3}, {3, 4}},
        {"insert rows", 4, 2, {5, 3}, {5, 4}},        {"insert columns", 4, 3, {3, 5}, {4, 5}},
        {"delete cells right", 5, 0, {4, 3}, {3, 3}}, {"delete cells down", 5, 1, {3, 4}, {3, 3}},
        {"delete rows", 5, 2, {5, 4}, {5, 3}},        {"delete columns", 5, 3, {4, 5}, {3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTavoGrid& g = Big();
        g.SetOptions(g.Options() | goEditing);
        g.SetForeText(c.textAt.X, c.textAt.Y, "x");
        g.SetCurrentCell(3, 3, true);
        RightClick(3, 3, [&](TPopupMenu& M) { return M.Items.Items(c.submenu)->Items(c.index); });
        EXPECT_EQ(g.ForeText(c.expectedAt.X, c.expectedAt.Y), "x");
        grid.reset();
    }
}

TEST_F(ContextMenuTest, TheFormatItemOpensTheCellFormatDialog) {
    TTavoGrid& g = Big();
    g.SetOptions(g.Options() | goEditing);
    RightClick(3, 3, [](TPopupMenu& M) { return M.Items.Items(8); });
    // The test platform lists the forms shown modally, so the dialog is recognised by its class
    // name and must have been opened exactly once.
    EXPECT_EQ(platform->ModalForms, (std::vector<std::string>{"TFormCellProp"}));
}

TEST_F(ContextMenuTest, WithoutShowPopupNoMenu) {
    TTavoGrid& g = Big();
    g.SetShowPopup(false);
    RightClick(3, 3);
    EXPECT_TRUE(platform->Popups.empty());
}

// The Menu key and Shift+F10 open the menu at the focused cell, enabled as for a
// right-click there; F10 alone, Ctrl or Alt with them, and ShowPopup off open nothing.
TEST_F(ContextMenuTest, KeysOpenTheMenuAtTheFocusedCell) {
    struct Case {
        const char* name;
        uint16_t key;
        TShiftState shift;
        bool showPopup, opens;
    } cases[] = {
        {"Menu key", vk::VK_APPS, 0, true, true},        {"Shift+F10", vk::VK_F10, ssShift, true, true},
        {"F10 alone", vk::VK_F10, 0, true, false},       {"Ctrl+Shift+F10", vk::VK_F10, ssShift | ssCtrl, true, false},
        {"Alt+Menu", vk::VK_APPS, ssAlt, true, false},   {"without ShowPopup", vk::VK_APPS, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case compares the number of popups with 0 or 1, so none may be left over from the
        // case before.
        Restart();
        TTavoGrid& g = Big();
        g.SetShowPopup(c.showPopup);
        // The focused cell is the master of a 2 x 2 merged area, so the menu position is checked
        // against the whole area and not against one cell.
        g.MergeCells({3, 4, 4, 5}, false);
        g.SetCurrentCell(3, 4, true);
        uint16_t key = c.key;
        g.KeyDown(key, c.shift);
        // An assertion, because the position of the first popup is read below.
        ASSERT_EQ(platform->Popups.size(), c.opens ? 1u : 0u);
        if (!c.opens) continue;
        // Inside the focused area, near its top-left corner; without goEditing only
        // copy is enabled, as for a right-click.
        const TRect area = g.RangeToRect({3, 4, 4, 5}, false);
        // The popup position is in screen coordinates and the cell area in those of the grid's
        // window, so it is converted before the two are compared.
        const TPoint at = Peer().ScreenToClient({platform->Popups[0].X, platform->Popups[0].Y});
        EXPECT_GT(at.X, area.Left);
        EXPECT_LT(at.X, area.Right);
        EXPECT_GT(at.Y, area.Top);
        EXPECT_LT(at.Y, area.Bottom);
        EXPECT_EQ(Enabled(), (std::vector<bool>{false, true, false, false, false, false, false, false, false}));
        EXPECT_EQ(g.CurrentCell(), (TCellCoord{3, 4}));
    }
}

// The menu opens where the focused cell is shown: a cell out of view is scrolled in first.
TEST_F(ContextMenuTest, KeyMenuScrollsTheFocusedCellIntoView) {
    TTavoGrid& g = Grid();
    g.SetColCount(8);
    g.SetRowCount(100);
    Show(400, 300);
    g.SetCurrentCell(2, 90, true);
    // Scrolls back to the top while the focus stays at row 90, far below what a window 300 high
    // can show.
    g.SetTopLeftCell(1, 1);
    uint16_t key = vk::VK_APPS;
    g.KeyDown(key, 0);
    ASSERT_EQ(platform->Popups.size(), 1u);
    const TPoint at = Peer().ScreenToClient({platform->Popups[0].X, platform->Popups[0].Y});
    // The layout is computed after the key press, so it includes the scrolling. The point must map
    // back to the focused cell itself.
    EXPECT_EQ(g.CellAtPoint(at.X, at.Y, g.ComputeLayout()), (TCellCoord{2, 90}));
}

}  // namespace
