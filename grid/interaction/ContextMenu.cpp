// The grid's context menu: its items (built once, from the constructor), their
// enabling each time the menu pops up, and the commands the items run. The
// right-button press that pops the menu up is in Mouse.cpp.
#include "grid/TavoGrid.h"

#include <algorithm>

namespace tavo {

namespace {

// Positions of the top-level items.
constexpr int32_t PasteItem = 2, CopyItem = 1;
// Tags of the command items.
enum TMenuCommand : int32_t {
    mcCut = 0, mcCopy, mcPaste, mcInsertCellRight, mcInsertCellDown, mcInsertRow, mcInsertCol, mcDeleteCellRight,
    mcDeleteCellDown, mcDeleteRow, mcDeleteCol, mcClear, mcFormat
};

}  // namespace

// Top-level items are later found by position, with separators and submenu parents counted too:
// Cut 0, Copy 1, Paste 2, separator 3. An item added ahead of Paste shifts these, so CopyItem and
// PasteItem must be changed with it.
void TCustomTavoGrid::BuildPopupMenu() {
    TMenuItem& root = contextMenu_->Items;
    auto item = [](TComponent* Owner, const char* Caption) {
        auto i = std::make_unique<TMenuItem>(Owner);
        i->Caption = Caption;
        return i;
    };
    auto command = [&](TMenuItem& Parent, TComponent* Owner, const char* Caption, TMenuCommand Tag) {
        auto i = item(Owner, Caption);
        i->Tag = Tag;
        // The handler holds the grid's own pointer, so the items must not outlive the grid. All
        // commands share this one handler, which tells them apart by Tag alone.
        i->OnClick = [this](TObject* Sender) { PopupMenuClick(Sender); };
        Parent.Add(std::move(i));
    };
    TComponent* menu = contextMenu_.get();
    command(root, menu, "剪切(&T)", mcCut);
    command(root, menu, "复制(&C)", mcCopy);
    command(root, menu, "粘贴(&P)", mcPaste);
    root.Add(item(menu, "-"));
    // Add hands back the item just added, which then serves as both parent and owner of its
    // submenu's commands. The parent itself gets no handler.
    TMenuItem* insert = root.Add(item(menu, "插入(&I)..."));
    command(*insert, insert, "横向插入单元格", mcInsertCellRight);
    command(*insert, insert, "纵向插入单元格", mcInsertCellDown);
    command(*insert, insert, "插入整行", mcInsertRow);
    command(*insert, insert, "插入整列", mcInsertCol);
    TMenuItem* remove = root.Add(item(menu, "删除(&D)..."));
    command(*remove, remove, "横向删除单元格", mcDeleteCellRight);
    command(*remove, remove, "纵向删除单元格", mcDeleteCellDown);
    command(*remove, remove, "删除整行", mcDeleteRow);
    command(*remove, remove, "删除整列", mcDeleteCol);
    command(root, menu, "清除单元格内容(&N)", mcClear);
    root.Add(item(menu, "-"));
    command(root, menu, "设置单元格格式(&F)...", mcFormat);
}

void TCustomTavoGrid::PopupContextMenuAtFocus() {
    if (!showPopup_) return;
    // Scrolling comes before the rectangle is taken, so that the rectangle is that of the cell
    // where it is finally displayed.
    ScrollCellIntoView(selection_.Current());
    // The menu opens a little inside the focused area's top-left corner, kept inside
    // the client area (a large area may reach beyond it).
    const TCellCoord cur = selection_.Current();
    const TRect r = RangeToRect(CellSpan(cur.X, cur.Y), false);
    // The inner max keeps the upper bound from falling below 0 when the client area has no width,
    // since std::clamp requires ordered bounds. With a width of 200, a Left of -30 gives 0 and a
    // Left of 250 gives 199.
    const int32_t x = std::clamp(r.Left + 4, 0, std::max(ClientWidth() - 1, 0));
    // A tall merged area counts as one default row here: Top 40, Bottom 100 and a default height
    // of 20 give min(100, 60) - 4 = 56.
    const int32_t y = std::clamp(std::min(r.Bottom, r.Top + DefaultRowHeight()) - 4, 0, std::max(ClientHeight() - 1, 0));
    EnableContextMenuItems();
    const TPoint screen = Peer().ClientToScreen({x, y});
    contextMenu_->Popup(screen.X, screen.Y);
}

// The steps run from weakest to strongest, each overriding the one before. Only top-level items
// are switched; the commands inside the two submenus keep their own state.
void TCustomTavoGrid::EnableContextMenuItems() {
    TMenuItem& root = contextMenu_->Items;
    auto enableAll = [&](bool Enabled) {
        for (int32_t i = 0; i < root.Count(); ++i) root.Items(i)->Enabled = Enabled;
    };
    // The items keep their state between popups, so each pass starts by undoing the last one.
    enableAll(true);
    root.Items(PasteItem)->Enabled = CanPasteCells();
    if (!HasOption(options_, goEditing)) {
        enableAll(false);
        root.Items(CopyItem)->Enabled = true;
    }
    // This test stays last: a range that is not merge-aligned disables Copy as well, even in a
    // grid without goEditing.
    if (!IsRangeMergeAligned(selection_.Range())) enableAll(false);
}

void TCustomTavoGrid::PopupMenuClick(TObject* Sender) {
    const auto* item = dynamic_cast<const TMenuItem*>(Sender);
    if (!item) return;
    // Only the low eight bits choose the command, so a Tag of 0x102 would still run Paste.
    switch (item->Tag & 0xFF) {
        case mcCut: CutCells(selection_.Range()); break;
        case mcCopy: CopyCells(selection_.Range()); break;
        // Paste is given the focused cell alone, while the other editing commands take the whole
        // selected range.
        case mcPaste: PasteCells(selection_.Current()); break;
        case mcInsertCellRight: InsertCellRight(selection_.Range()); break;
        case mcInsertCellDown: InsertCellDown(selection_.Range()); break;
        case mcInsertRow: InsertRow(selection_.Range()); break;
        case mcInsertCol: InsertCol(selection_.Range()); break;
        case mcDeleteCellRight: DeleteCellRight(selection_.Range()); break;
        case mcDeleteCellDown: DeleteCellDown(selection_.Range()); break;
        case mcDeleteRow: DeleteRow(selection_.Range()); break;
        case mcDeleteCol: DeleteCol(selection_.Range()); break;
        case mcClear: ClearCells(selection_.Range()); break;
        case mcFormat: ShowCellFormatDialog(-1); break;
        default: break;  // above 12: nothing
    }
}

}  // namespace tavo
