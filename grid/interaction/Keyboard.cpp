// The keyboard.
//
// Key flow: KeyDown -> the plain or Ctrl table -> either the selection step
// (Shift with a movement key: MouseState 1 and one MouseMove to the target's
// centre, which runs ExtendSelectionTo) or the clamped scroll and focus move.
#include <algorithm>
#include <climits>

#include "grid/TavoGrid.h"
#include "grid/interaction/Interaction_p.h"

namespace tavo {

// ---------------------------------------------------------------- keys

bool TCustomTavoGrid::EditAcceptsKey(uint16_t, TShiftState) { return true; }

void TCustomTavoGrid::ExtendSelectionByKey(TCellCoord Target) {
    // Keyboard extension is one drag-selection step to the target cell's centre.
    TRect r = CellPixelRect(Target.X, Target.Y);
    int32_t x = static_cast<int32_t>(r.Left + (int64_t{r.Right} - r.Left) / 2);
    int32_t y = static_cast<int32_t>(r.Top + (int64_t{r.Bottom} - r.Top) / 2);
    // A mouse gesture under way (a Shift+arrow pressed mid-drag) gets its state back.
    const uint8_t saved = mouseState_;
    mouseState_ = msSelecting;
    try {
        MouseMove(0, x, y);
    } catch (...) {
        mouseState_ = saved;
        throw;
    }
    mouseState_ = saved;
}

void TCustomTavoGrid::KeyDown(uint16_t& Key, TShiftState Shift) {
    using namespace vk;
    TCustomControl::KeyDown(Key, Shift);
    const TGridLayout L = ComputeLayout();
    if (Key >= VK_SHIFT && Key <= VK_CAPITAL) return;
    const bool shift = (Shift & ssShift) != 0, ctrl = (Shift & ssCtrl) != 0, alt = (Shift & ssAlt) != 0;
    TCellCoord newTL = topLeftCell_;
    TCellCoord cur = shift ? selection_.End() : selection_.Current();
    const int32_t pageRows = std::max(1, L.Vert.LastFullIndex - topLeftCell_.Y);
    const bool rowSelect = HasOption(options_, goRowSelect);
    bool extends = false;
    bool listed = true;
    // Ctrl with an arrow scrolls and leaves the focus where it is, also with Shift.
    bool scrollsOnly = false;

    // Undo and redo (the editor keeps Ctrl+Z / Ctrl+Y for its own text).
    if (ctrl && !alt && (Key == 'Z' || Key == 'Y')) {
        if (Key == 'Y' || shift) Redo();
        else Undo();
        return;
    }
    // Copy, cut and paste of the selected block, as the context menu offers them:
    // copy always, cut and paste only with goEditing, none over a range that cuts
    // a merged area.
    if (ctrl && !alt && !shift && (Key == 'C' || Key == 'X' || Key == 'V')) {
        if (!IsRangeMergeAligned(selection_.Range())) return;
        const bool editing = HasOption(options_, goEditing);
        if (Key == 'C') CopyCells(selection_.Range());
        else if (Key == 'X' && editing) CutCells(selection_.Range());
        else if (Key == 'V' && editing) PasteCells(selection_.Current());
        return;
    }
    // The context menu from the keyboard (the Menu key, Shift+F10), at the focused cell.
    if (!ctrl && !alt && ((Key == VK_APPS && !shift) || (Key == VK_F10 && shift))) {
        PopupContextMenuAtFocus();
        return;
    }
    if (ctrl) {
        switch (Key) {
            case VK_PRIOR: cur.Y = NextVisibleIndex(topLeftCell_.Y, true); break;
            case VK_NEXT: cur.Y = PrevVisibleIndex(L.Vert.LastFullIndex, true); break;
            case VK_END: cur = {PrevVisibleIndex(colCount_ - 1, false), PrevVisibleIndex(rowCount_ - 1, true)}; break;
            case VK_HOME: cur = {NextVisibleIndex(fixedCols_ + 1, false), NextVisibleIndex(fixedRows_ + 1, true)}; break;
            case VK_LEFT: newTL.X = PrevVisibleIndex(AddClamped(newTL.X, -1), false); break;
            case VK_UP: newTL.Y = PrevVisibleIndex(AddClamped(newTL.Y, -1), true); break;
            case VK_RIGHT: newTL.X = NextVisibleIndex(AddClamped(newTL.X, 1), false); break;
            case VK_DOWN: newTL.Y = NextVisibleIndex(AddClamped(newTL.Y, 1), true); break;
            default: listed = false; break;
        }
        scrollsOnly = Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT || Key == VK_DOWN;
    } else {
        switch (Key) {
            case VK_TAB:
                if (!alt) TabStep(cur, shift);
                break;
            // Esc, Delete and F2 move nothing, with Shift or without: the focus and the
            // selection stay (with Shift the focus would otherwise go to the
            // selection's end). Their handlers may also have changed the grid, so
            // nothing computed before them is used.
            case VK_ESCAPE: HideInplaceEditor(); return;
            case VK_PRIOR:
                cur.Y = PrevVisibleIndex(AddClamped(cur.Y, -int64_t{pageRows}), true);
                newTL.Y = PrevVisibleIndex(AddClamped(newTL.Y, -int64_t{pageRows}), true);
                extends = true;
                break;
            case VK_NEXT:
                cur.Y = NextVisibleIndex(AddClamped(cur.Y, pageRows), true);
                newTL.Y = NextVisibleIndex(AddClamped(newTL.Y, pageRows), true);
                extends = true;
                break;
            case VK_END:
                if (rowSelect)
                    cur.Y = PrevVisibleIndex(rowCount_ - 1, true);
                else
                    cur.X = PrevVisibleIndex(colCount_ - 1, false);
                extends = true;
                break;
            case VK_HOME:
                if (rowSelect)
                    cur.Y = NextVisibleIndex(fixedRows_ + 1, true);
                else
                    cur.X = NextVisibleIndex(fixedCols_ + 1, false);
                extends = true;
                break;
            case VK_LEFT:
                // With whole rows selected, Left and Right scroll by moving the focus
                // just outside the visible columns.
                cur.X = rowSelect ? AddClamped(topLeftCell_.X, -1) : PrevVisibleIndex(AddClamped(cur.X, -1), false);
                extends = true;
                break;
            case VK_UP:
                cur.Y = PrevVisibleIndex(AddClamped(cur.Y, -1), true);
                extends = true;
                break;
            case VK_RIGHT:
                cur.X = rowSelect ? AddClamped(L.Horz.LastFullIndex, 1)
                                  : NextVisibleIndex(AddClamped(CellSpan(cur.X, cur.Y).Right, 1), false);
                extends = true;
                break;
            case VK_DOWN:
                cur.Y = NextVisibleIndex(AddClamped(CellSpan(cur.X, cur.Y).Bottom, 1), true);
                extends = true;
                break;
            case VK_DELETE:
                if (HasOption(options_, goEditing)) {
                    ClearCells(selection_.Range());
                    RepaintRange(selection_.Range());
                }
                return;
            case VK_F2:
                // The editor brings its cell into view; the view it chose stays.
                ShowInplaceEditor();
                return;
            default: listed = false; break;
        }
    }
    // Shift with a key neither table lists (Shift+A typing a capital) moves nothing.
    if (shift && !listed) return;
    if (scrollsOnly) cur = selection_.Current();
    if (extends && shift) {
        ExtendSelectionByKey(cur);
        return;
    }

    TCellCoord maxTL = TopLeftToShow({colCount_ - 1, rowCount_ - 1}, L);
    ClampCell(newTL, fixedCols_ + 1, fixedRows_ + 1, maxTL.X, maxTL.Y);
    ClampCell(cur, fixedCols_ + 1, fixedRows_ + 1, colCount_ - 1, rowCount_ - 1);
    if (!(newTL == topLeftCell_)) SetTopLeftCell(newTL.X, newTL.Y);
    const TCellCoord target = FocusCellOf(CellSpan(cur.X, cur.Y), SelectionBounds());
    if (!(target == selection_.Current())) MoveCurrentCell(target.X, target.Y, true);
}

void TCustomTavoGrid::TabStep(TCellCoord& Cur, bool Backwards) {
    // Every column is a tab stop, so this ends after one step; it never wraps to
    // another row. A step that cannot move ends it too.
    for (;;) {
        const int32_t before = Cur.X;
        if (Backwards) {
            Cur.X = PrevVisibleIndex(AddClamped(Cur.X, -1), false);
            if (Cur.X == fixedCols_ + 1) return;
        } else {
            Cur.X = NextVisibleIndex(AddClamped(Cur.X, 1), false);
            if (Cur.X == colCount_ - 1) return;
        }
        if (IsTabStop(Cur.X) || Cur.X == before) return;
    }
}

void TCustomTavoGrid::KeyUp(uint16_t& Key, TShiftState Shift) { TCustomControl::KeyUp(Key, Shift); }

void TCustomTavoGrid::KeyPress(char32_t& Key) {
    TCustomControl::KeyPress(Key);
    if (!HasOption(options_, goAlwaysShowEditor) && Key == U'\r') {
        if (editorActive_)
            HideInplaceEditor();
        else
            ShowInplaceEditor();
        Key = 0;
    }
}

void TCustomTavoGrid::WMChar(char32_t CharCode) {
    // Backspace and every printable character start editing. (In an 8-bit code page
    // that is #32..#255, which covers both bytes of a Chinese character; with code
    // points it is everything from 32 up.)
    if (HasOption(options_, goEditing) && (CharCode == 8 || CharCode >= 32)) {
        ShowEditorWithChar(CharCode);
        return;
    }
    TCustomControl::WMChar(CharCode);
}

int TCustomTavoGrid::WMGetDlgCode() {
    int result = DLGC_WANTARROWS;
    if (!HasOption(options_, goRowSelect)) {
        if (HasOption(options_, goTabs)) result |= DLGC_WANTTAB;
        if (HasOption(options_, goEditing)) result |= DLGC_WANTCHARS;
    }
    return result;
}

int TCustomTavoGrid::CMWantSpecialKey(uint16_t CharCode) {
    int result = TCustomControl::CMWantSpecialKey(CharCode);
    if (HasOption(options_, goEditing) && CharCode == vk::VK_RETURN) result = 1;
    return result;
}

}  // namespace tavo
