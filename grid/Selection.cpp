// The focused cell, the selection and the keyboard. Three rules set this grid
// apart from a plain string grid: the focus is always the top-left (master) cell
// of a merged area, a selection made by a selection step covers whole merged
// areas, and moves skip hidden (negative-extent) columns and rows.
//
// Key flow: KeyDown -> the plain or Ctrl table -> either the selection step
// (Shift with a movement key: MouseState 1 and one MouseMove to the target's
// centre, which runs ExtendSelectionTo) or the clamped scroll and focus move.
#include <algorithm>
#include <climits>

#include "grid/TavoGrid.h"

namespace tavo {

namespace {
// Adds in 64 bits and clamps afterwards, so stepping from INT32_MAX by 1 stays at INT32_MAX
// instead of overflowing.
int32_t AddClamped(int32_t A, int64_t B) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{A} + B, INT32_MIN, INT32_MAX));
}
}  // namespace

// ---------------------------------------------------------------- hidden cells

int32_t TCustomTavoGrid::PrevVisibleIndex(int32_t Index, bool Rows) const {
    // The walk stops at the last fixed index. With one fixed row and rows 3 and 4 hidden, Index 4
    // gives 2; if row 2 is hidden too, the walk reaches 1 and the result is 5.
    const int32_t fixed = Rows ? fixedRows_ : fixedCols_;
    int32_t i = Index;
    while (i > fixed && (Rows ? GetRowHeight(i) : GetColWidth(i)) < 0) --i;
    // Callers pass the current index minus one, so "none" means: stay.
    return i <= fixed ? AddClamped(Index, 1) : i;
}

// Mirror of PrevVisibleIndex for callers that pass the current index plus one. With 10 columns and
// 8 and 9 hidden, Index 8 runs off the end and gives 7. An Index already past the end also comes
// back one lower, so KeyDown still clamps the result.
int32_t TCustomTavoGrid::NextVisibleIndex(int32_t Index, bool Rows) const {
    const int32_t count = Rows ? rowCount_ : colCount_;
    int32_t i = Index;
    while (i < count && (Rows ? GetRowHeight(i) : GetColWidth(i)) < 0) ++i;
    return i >= count ? AddClamped(Index, -1) : i;
}

// ---------------------------------------------------------------- focus and selection

bool TCustomTavoGrid::CanSelectCell(int32_t ACol, int32_t ARow) {
    // Starts out true, so without a handler each cell can be selected; a handler refuses by
    // clearing it.
    bool CanSelect = true;
    if (OnSelectCell) OnSelectCell(this, ACol, ARow, CanSelect);
    return CanSelect;
}

// Range check and OnSelectCell both come before the first state change: a bad index throws and a
// refused cell returns silently, in both cases with focus and selection as they were. Callers that
// depend on the move must check currentCell_ afterwards, as KeepInteractionInsideGrid does.
void TCustomTavoGrid::SetCurrentCell(int32_t ACol, int32_t ARow, bool MoveEnd, bool Scroll) {
    if (ACol < 0 || ARow < 0 || ACol >= colCount_ || ARow >= rowCount_) throw EInvalidGridOperation(SIndexOutOfRange);
    if (!CanSelectCell(ACol, ARow)) return;
    currentCell_ = {ACol, ARow};
    if (!HasOption(options_, goAlwaysShowEditor)) HideInplaceEditor();
    // Without goRangeSelect the selection end follows the focus whatever MoveEnd says. It goes to
    // the far corner of the merged area, so that the range built below from focus to end covers
    // the whole area.
    if (MoveEnd || !HasOption(options_, goRangeSelect)) {
        const TCellRange& area = GetMergeArea(ACol, ARow);
        selectionEnd_ = {area.Right, area.Bottom};
        if (HasOption(options_, goRowSelect)) selectionEnd_.X = colCount_ - 1;
    }
    if (Scroll) ScrollCellIntoView(currentCell_);
    {
        // Repaint the cells now, but leave updating the window to the range change below.
        const bool savedAutoUpdate = autoUpdate_;
        autoUpdate_ = false;
        try {
            RepaintRange(NormalizeRange(currentCell_, selectionEnd_));
        } catch (...) {
            // The flag must come back on a throw as well: while it is false, RepaintGrid does
            // nothing.
            autoUpdate_ = savedAutoUpdate;
            throw;
        }
        autoUpdate_ = savedAutoUpdate;
    }
    // With goRowSelect the range starts at the first scrolling column, while currentCell_ keeps
    // its own column.
    TCellCoord corner = currentCell_;
    if (HasOption(options_, goRowSelect)) corner.X = fixedCols_ + 1;
    SetSelectedRange(NormalizeRange(corner, selectionEnd_));
}

void TCustomTavoGrid::MoveCurrentCell(int32_t ACol, int32_t ARow, bool MoveEnd) {
    // Moving to the cell that already has the focus raises no OnSelectCell and no Click.
    if (TCellCoord{ACol, ARow} == currentCell_) return;
    SetCurrentCell(ACol, ARow, MoveEnd);
    UpdateInplaceEditor();
    Click();
}

// Clamps to the scrolling cells: with one fixed column and 10 columns, a range from column 0 to 12
// is stored as 2 to 9. The old range is clamped too, because ResizeGridBody can get here while
// selectedRange_ still reaches past the new counts.
void TCustomTavoGrid::SetSelectedRange(TCellRange Range) {
    if (Range == selectedRange_) return;
    auto clamped = [&](const TCellRange& R) {
        TCellCoord a{R.Left, R.Top}, b{R.Right, R.Bottom};
        ClampCell(a, fixedCols_ + 1, fixedRows_ + 1, colCount_ - 1, rowCount_ - 1);
        ClampCell(b, fixedCols_ + 1, fixedRows_ + 1, colCount_ - 1, rowCount_ - 1);
        return TCellRange{a.X, a.Y, b.X, b.Y};
    };
    TCellRange old = clamped(selectedRange_);
    // Stored before the repaint call, which is handed only the old range and has to find the new
    // one in selectedRange_.
    selectedRange_ = clamped(Range);
    RepaintSelectionChange(old);
}

void TCustomTavoGrid::MoveSelectionEnd(TCellCoord Cell, bool UpdateRange) {
    // Without goRangeSelect the end cannot leave the focus, so the focus itself moves and
    // SetCurrentCell sets the range.
    if (!HasOption(options_, goRangeSelect)) {
        SetCurrentCell(Cell.X, Cell.Y, true);
        return;
    }
    selectionEnd_ = Cell;
    if (HasOption(options_, goRowSelect)) selectionEnd_.X = colCount_ - 1;
    // This writes the range directly, without the clamp and repaint of SetSelectedRange.
    // ExtendSelectionTo passes false because it sets its own merge-expanded range afterwards.
    if (UpdateRange) selectedRange_ = NormalizeRange(currentCell_, selectionEnd_);
}

TCellRange TCustomTavoGrid::ExpandRangeToMerges(TCellCoord A, TCellCoord B) const {
    const TCellRange& a = GetMergeArea(A.X, A.Y);
    const TCellRange& b = GetMergeArea(B.X, B.Y);
    // Taking the minimum and maximum of both areas lets A and B come in either order.
    TCellRange r{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                 std::max(a.Bottom, b.Bottom)};
    // Growing one edge can pull in areas that cross another edge: repeat until stable.
    for (;;) {
        // Each pass scans only the four edges of the snapshot, since an area that sticks out of a
        // rectangle must cross one of them. Take columns 2 to 4 of row 2: an area in column 3 over
        // rows 2 to 4 moves Bottom to 4; the next pass finds an area over columns 1 and 2 in row 3
        // and moves Left to 1; a pass without changes ends the loop. The range only grows, so it
        // settles.
        const TCellRange p = r;
        for (int32_t c = p.Left; c <= p.Right; ++c) {
            r.Top = std::min(r.Top, GetMergeArea(c, p.Top).Top);
            r.Bottom = std::max(r.Bottom, GetMergeArea(c, p.Bottom).Bottom);
        }
        for (int32_t row = p.Top; row <= p.Bottom; ++row) {
            r.Left = std::min(r.Left, GetMergeArea(p.Left, row).Left);
            r.Right = std::max(r.Right, GetMergeArea(p.Right, row).Right);
        }
        if (r == p) return r;
    }
}

// Tests the same four edges as ExpandRangeToMerges but changes nothing. A range ending at row 5
// fails if a merged area on that edge runs on to row 6.
bool TCustomTavoGrid::IsRangeMergeAligned(TCellRange Range) const {
    for (int32_t c = Range.Left; c <= Range.Right; ++c) {
        if (GetMergeArea(c, Range.Top).Top != Range.Top) return false;
        if (GetMergeArea(c, Range.Bottom).Bottom != Range.Bottom) return false;
    }
    for (int32_t r = Range.Top; r <= Range.Bottom; ++r) {
        if (GetMergeArea(Range.Left, r).Left != Range.Left) return false;
        if (GetMergeArea(Range.Right, r).Right != Range.Right) return false;
    }
    return true;
}

void TCustomTavoGrid::ExtendSelectionTo(TCellCoord Cell) {
    // Layout and scroll position are captured once; the decisions below keep using this view even
    // after SetTopLeftCell has changed topLeftCell_.
    const TGridLayout L = ComputeLayout();
    const TCellCoord tl = topLeftCell_;
    const int32_t lastCol = L.Horz.LastFullIndex, lastRow = L.Vert.LastFullIndex;
    // A pointer left of (above) the view steps one visible cell out of it.
    if (Cell.X < tl.X && tl.X > fixedCols_ + 1) Cell.X = PrevVisibleIndex(tl.X - 1, false);
    // With the view starting at row 8 and row 7 hidden, Cell.Y becomes 6; if all scrolling rows
    // before 8 are hidden it becomes 8.
    if (Cell.Y < tl.Y && tl.Y > fixedRows_ + 1) Cell.Y = PrevVisibleIndex(tl.Y - 1, true);
    ClampCell(Cell, fixedCols_ + 1, fixedRows_ + 1, colCount_ - 1, rowCount_ - 1);
    // Moves within the merged area that already holds the selection end stop here, so a drag does
    // no work until it enters another area.
    if (GetMergeArea(Cell.X, Cell.Y) == GetMergeArea(selectionEnd_.X, selectionEnd_.Y)) return;

    // The limits are the last fully shown column and row, so a range reaching a cut-off cell
    // counts as outside.
    auto outsideView = [&](const TCellRange& R) {
        return R.Left < tl.X || R.Top < tl.Y || R.Right > lastCol || R.Bottom > lastRow;
    };
    TCellRange r;
    if (!HasOption(options_, goRangeSelect)) {
        // With single selection the step moves the focus to the master cell of the area under
        // Cell.
        r = GetMergeArea(Cell.X, Cell.Y);
        TCellCoord newTL = TopLeftToShow({r.Left, r.Top}, L);
        if (outsideView(r) && !(newTL == tl)) SetTopLeftCell(newTL.X, newTL.Y);
        MoveCurrentCell(r.Left, r.Top, true);
    } else {
        r = ExpandRangeToMerges(currentCell_, Cell);
        TCellCoord newTL = tl;
        if (Cell.X < tl.X || Cell.Y < tl.Y || Cell.X > lastCol || Cell.Y > lastRow) newTL = TopLeftToShow(Cell, L);
        // An axis on which Cell lies inside the view keeps its scroll position. With rows 10 to 20
        // in view, a step to row 15 that leaves through the right edge changes only the column
        // position.
        if (Cell.X > tl.X && Cell.X <= lastCol) newTL.X = tl.X;
        if (Cell.Y > tl.Y && Cell.Y <= lastRow) newTL.Y = tl.Y;
        if (outsideView(r) && !(newTL == tl)) SetTopLeftCell(newTL.X, newTL.Y);
        MoveSelectionEnd(Cell, false);
    }
    // Widened only after the merge expansion and the scroll decision, so the full row width does
    // not itself cause scrolling.
    if (HasOption(options_, goRowSelect)) {
        r.Left = fixedCols_ + 1;
        r.Right = colCount_ - 1;
    }
    SetSelectedRange(r);
}

// ---------------------------------------------------------------- keys

bool TCustomTavoGrid::EditAcceptsKey(uint16_t, TShiftState) { return true; }

void TCustomTavoGrid::ExtendSelectionByKey(TCellCoord Target) {
    // Keyboard extension is one drag-selection step to the target cell's centre.
    TRect r = CellPixelRect(Target.X, Target.Y);
    // Halves the difference in 64 bits, as the edges can be clamped far outside the client area.
    // Edges 100 and 181 give 140.
    int32_t x = static_cast<int32_t>(r.Left + (int64_t{r.Right} - r.Left) / 2);
    int32_t y = static_cast<int32_t>(r.Top + (int64_t{r.Bottom} - r.Top) / 2);
    // MouseMove must see the selecting state to treat the position as a drag step. It is reset on
    // both exits below; IsOverSizingLine returns true for as long as the state is not idle.
    mouseState_ = msSelecting;
    try {
        MouseMove(0, x, y);
    } catch (...) {
        mouseState_ = msIdle;
        throw;
    }
    mouseState_ = msIdle;
}

void TCustomTavoGrid::KeyDown(uint16_t& Key, TShiftState Shift) {
    using namespace vk;
    // The inherited handler runs first and gets Key by reference, so the tables below act on
    // whatever value it leaves.
    TCustomControl::KeyDown(Key, Shift);
    const TGridLayout L = ComputeLayout();
    // Modifier keys pressed alone end here. Otherwise pressing Shift would load the selection end
    // into cur and the code at the bottom would move the focus there.
    if (Key >= VK_SHIFT && Key <= VK_CAPITAL) return;
    const bool shift = (Shift & ssShift) != 0, ctrl = (Shift & ssCtrl) != 0, alt = (Shift & ssAlt) != 0;
    TCellCoord newTL = topLeftCell_;
    TCellCoord cur = shift ? selectionEnd_ : currentCell_;
    // One less than the number of fully shown rows, so a page keeps one row of overlap: rows 5 to
    // 14 in view give 9. At least 1, so paging still moves in a tiny window.
    const int32_t pageRows = std::max(1, L.Vert.LastFullIndex - topLeftCell_.Y);
    const bool rowSelect = HasOption(options_, goRowSelect);
    // Set by the plain movement keys only; Tab and the Ctrl combinations leave it false and go on
    // to the clamped move at the end.
    bool extends = false;

    if (ctrl) {
        switch (Key) {
            case VK_PRIOR: cur.Y = NextVisibleIndex(topLeftCell_.Y, true); break;
            case VK_NEXT: cur.Y = PrevVisibleIndex(L.Vert.LastFullIndex, true); break;
            case VK_END: cur = {PrevVisibleIndex(colCount_ - 1, false), PrevVisibleIndex(rowCount_ - 1, true)}; break;
            case VK_HOME: cur = {NextVisibleIndex(fixedCols_ + 1, false), NextVisibleIndex(fixedRows_ + 1, true)}; break;
            // The Ctrl+arrow cases change only the scroll target, while the four cases above
            // change the cell.
            case VK_LEFT: newTL.X = PrevVisibleIndex(AddClamped(newTL.X, -1), false); break;
            case VK_UP: newTL.Y = PrevVisibleIndex(AddClamped(newTL.Y, -1), true); break;
            case VK_RIGHT: newTL.X = NextVisibleIndex(AddClamped(newTL.X, 1), false); break;
            case VK_DOWN: newTL.Y = NextVisibleIndex(AddClamped(newTL.Y, 1), true); break;
            default: break;
        }
    } else {
        switch (Key) {
            case VK_TAB:
                if (!alt) TabStep(cur, shift);
                break;
            case VK_ESCAPE: HideInplaceEditor(); break;
            case VK_PRIOR:
                // Focus and scroll position move by the same amount. From row 5 with a page of 10
                // and one fixed row, the helper gets -5 and returns -4, which the final clamp
                // lifts to row 2.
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
                // With whole rows selected the column carries no meaning, so End and Home go to
                // the last and first visible row instead.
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
                                  : NextVisibleIndex(AddClamped(GetMergeArea(cur.X, cur.Y).Right, 1), false);
                extends = true;
                break;
            case VK_DOWN:
                // Steps from the bottom of the merged area. With the focus on an area over rows 4
                // to 6, row 5 would map back to row 4 below; 6 + 1 leaves the area.
                cur.Y = NextVisibleIndex(AddClamped(GetMergeArea(cur.X, cur.Y).Bottom, 1), true);
                extends = true;
                break;
            case VK_DELETE:
                if (HasOption(options_, goEditing)) {
                    ClearCells(selectedRange_);
                    RepaintRange(selectedRange_);
                }
                break;
            case VK_F2: ShowInplaceEditor(); break;
            default: break;
        }
    }
    // Returns before the focus move, so the focus stays behind as the fixed corner of the extended
    // range.
    if (extends && shift) {
        ExtendSelectionByKey(cur);
        return;
    }

    // The furthest useful scroll position, where the last column and row just fit; clamping to it
    // stops scrolling into empty space.
    TCellCoord maxTL = TopLeftToShow({colCount_ - 1, rowCount_ - 1}, L);
    ClampCell(newTL, fixedCols_ + 1, fixedRows_ + 1, maxTL.X, maxTL.Y);
    ClampCell(cur, fixedCols_ + 1, fixedRows_ + 1, colCount_ - 1, rowCount_ - 1);
    if (!(newTL == topLeftCell_)) SetTopLeftCell(newTL.X, newTL.Y);
    // A target inside a merged area becomes its master cell, and the focus moves only if that
    // differs from the current one.
    const TCellRange& area = GetMergeArea(cur.X, cur.Y);
    if (!(TCellCoord{area.Left, area.Top} == currentCell_)) MoveCurrentCell(area.Left, area.Top, true);
}

void TCustomTavoGrid::TabStep(TCellCoord& Cur, bool Backwards) {
    // Every column is a tab stop, so this ends after one step; it never wraps to
    // another row. A step that cannot move ends it too.
    for (;;) {
        const int32_t before = Cur.X;
        if (Backwards) {
            Cur.X = PrevVisibleIndex(AddClamped(Cur.X, -1), false);
            // The edge column ends the walk without asking IsTabStop; the last column does the
            // same going forwards.
            if (Cur.X == fixedCols_ + 1) return;
        } else {
            Cur.X = NextVisibleIndex(AddClamped(Cur.X, 1), false);
            if (Cur.X == colCount_ - 1) return;
        }
        // The comparison with the starting column prevents an endless loop when the remaining
        // columns are hidden and the helper keeps returning the same index.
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
        // Marks Enter as handled once it has toggled the editor.
        Key = 0;
    }
}

void TCustomTavoGrid::WMChar(char32_t CharCode) {
    // Backspace and every printable character start editing. (In an 8-bit code page
    // that is #32..#255, which covers both bytes of a Chinese character; with code
    // points it is everything from 32 up.)
    if (HasOption(options_, goEditing) && (CharCode == 8 || CharCode >= 32)) {
        // The character goes to the editor alone and the inherited handler is skipped. Enter, Tab
        // and Escape have codes below 32 and take the inherited path.
        ShowEditorWithChar(CharCode);
        return;
    }
    TCustomControl::WMChar(CharCode);
}

int TCustomTavoGrid::WMGetDlgCode() {
    // Tells the Windows dialog manager which keys the grid wants itself. Arrows are claimed in
    // each case; without DLGC_WANTTAB, Tab moves on to the next control. Row selection gives up
    // Tab and characters whatever the other options say.
    int result = DLGC_WANTARROWS;
    if (!HasOption(options_, goRowSelect)) {
        if (HasOption(options_, goTabs)) result |= DLGC_WANTTAB;
        if (HasOption(options_, goEditing)) result |= DLGC_WANTCHARS;
    }
    return result;
}

int TCustomTavoGrid::CMWantSpecialKey(uint16_t CharCode) {
    int result = TCustomControl::CMWantSpecialKey(CharCode);
    // Claims Enter while editing is enabled, so that it reaches the grid instead of triggering a
    // form's default button.
    if (HasOption(options_, goEditing) && CharCode == vk::VK_RETURN) result = 1;
    return result;
}

}  // namespace tavo
