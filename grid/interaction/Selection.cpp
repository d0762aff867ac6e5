// The focused cell and the selection. The focus is always the top-left (master)
// cell of a merged area, a selection made by a selection step covers whole merged
// areas, and moves skip hidden (negative-extent) columns and rows.
#include <algorithm>
#include <climits>

#include "grid/TavoGrid.h"
#include "grid/history/UndoRecorder_p.h"
#include "grid/interaction/Interaction_p.h"

namespace tavo {

// ---------------------------------------------------------------- hidden cells

// Both answer from the extent tree: a run of a million hidden rows costs what one costs.
int32_t TCustomTavoGrid::PrevVisibleIndex(int32_t Index, bool Rows) const {
    const int32_t fixed = Rows ? fixedRows_ : fixedCols_;
    const TAxisLayout axis = ExtentAxis(Rows);
    // Callers pass the current index minus one, so "none" means: stay.
    if (Index <= fixed) return AddClamped(Index, 1);
    // Indices past the last cell take the default extent.
    if (Index >= axis.CellCount && axis.DefaultExtent >= 0) return Index;
    const int32_t i = AxisLastExtentAtLeast(axis, fixed + 1, std::min(Index, axis.CellCount - 1) + 1, 0);
    return i <= fixed ? AddClamped(Index, 1) : i;
}

int32_t TCustomTavoGrid::NextVisibleIndex(int32_t Index, bool Rows) const {
    const TAxisLayout axis = ExtentAxis(Rows);
    if (Index >= axis.CellCount) return AddClamped(Index, -1);
    const int32_t i = AxisFirstExtentAtLeast(axis, Index, axis.CellCount, 0);
    return i >= axis.CellCount ? AddClamped(Index, -1) : i;
}

TAxisLayout TCustomTavoGrid::ExtentAxis(bool Rows) const {
    TAxisLayout axis;
    axis.CellCount = Rows ? rowCount_ : colCount_;
    axis.Extents = Rows ? &rowHeights_ : &colWidths_;
    axis.DefaultExtent = Rows ? defaultRowHeight_ : defaultColWidth_;
    return axis;
}

// ---------------------------------------------------------------- focus and selection

TSelectionBounds TCustomTavoGrid::SelectionBounds() const {
    return {fixedCols_, fixedRows_, colCount_, rowCount_, HasOption(options_, goRowSelect)};
}

bool TCustomTavoGrid::CanSelectCell(int32_t ACol, int32_t ARow) {
    bool CanSelect = true;
    if (OnSelectCell) {
        // What the handler writes while an undo runs is its own change, not the undo's.
        THostCallScope host(*undoRecorder_);
        OnSelectCell(this, ACol, ARow, CanSelect);
    }
    return CanSelect;
}

void TCustomTavoGrid::SetCurrentCell(int32_t ACol, int32_t ARow, bool MoveEnd, bool Scroll) {
    if (ACol < 0 || ARow < 0 || ACol >= colCount_ || ARow >= rowCount_) throw EInvalidGridOperation(SIndexOutOfRange);
    if (!CanSelectCell(ACol, ARow)) return;
    // The editor keeps a refused text and the focus stays (its message was shown).
    if (!EditorTextAccepted()) return;
    // The handlers asked so far may have changed the grid: a cell that left it is
    // not focused.
    if (ACol >= colCount_ || ARow >= rowCount_) return;
    selection_.SetCurrent({ACol, ARow});
    AccessStateChanged();
    if (!HasOption(options_, goAlwaysShowEditor)) HideInplaceEditor();
    // Hiding the editor stores its text, whose handlers may remove the cell too.
    if (ACol >= colCount_ || ARow >= rowCount_) {
        selection_.KeepInside({ACol, ARow}, SelectionBounds());
        return;
    }
    if (MoveEnd || !HasOption(options_, goRangeSelect)) {
        const TCellRange& area = CellSpan(ACol, ARow);
        selection_.SetEnd(RowSelectEnd({area.Right, area.Bottom}, SelectionBounds()));
    }
    if (Scroll) ScrollCellIntoView(selection_.Current());
    {
        // Repaint the cells now, but leave updating the window to the range change below.
        const bool savedAutoUpdate = autoUpdate_;
        autoUpdate_ = false;
        try {
            RepaintRange(NormalizeRange(selection_.Current(), selection_.End()));
        } catch (...) {
            autoUpdate_ = savedAutoUpdate;
            throw;
        }
        autoUpdate_ = savedAutoUpdate;
    }
    TCellCoord corner = selection_.Current();
    if (HasOption(options_, goRowSelect)) corner.X = fixedCols_ + 1;
    SetSelectedRange(NormalizeRange(corner, selection_.End()));
}

void TCustomTavoGrid::MoveCurrentCell(int32_t ACol, int32_t ARow, bool MoveEnd) {
    if (TCellCoord{ACol, ARow} == selection_.Current()) return;
    SetCurrentCell(ACol, ARow, MoveEnd);
    UpdateInplaceEditor();
    Click();
}

void TCustomTavoGrid::SetSelectedRange(TCellRange Range) {
    if (Range == selection_.Range()) return;
    const TSelectionBounds bounds = SelectionBounds();
    const TCellRange old = ClampToDataCells(selection_.Range(), bounds);
    selection_.SetRange(ClampToDataCells(Range, bounds));
    AccessStateChanged();
    RepaintSelectionChange(old);
}

void TCustomTavoGrid::MoveSelectionEnd(TCellCoord Cell, bool UpdateRange) {
    if (!HasOption(options_, goRangeSelect)) {
        SetCurrentCell(Cell.X, Cell.Y, true);
        return;
    }
    selection_.SetEnd(RowSelectEnd(Cell, SelectionBounds()));
    if (UpdateRange) selection_.SetRange(NormalizeRange(selection_.Current(), selection_.End()));
    AccessStateChanged();
}

// Both questions go to the merged-area index: they cost the same for a selection of
// two rows and one of a million (the walks they replace are kept as the reference in
// the model's tests).
TCellRange TCustomTavoGrid::ExpandRangeToMerges(TCellCoord A, TCellCoord B) const {
    return cellModel_->ExpandRangeToMerges(A, B);
}

bool TCustomTavoGrid::IsRangeMergeAligned(TCellRange Range) const { return cellModel_->IsRangeMergeAligned(Range); }

void TCustomTavoGrid::ExtendSelectionTo(TCellCoord Cell) {
    const TGridLayout L = ComputeLayout();
    const TCellCoord tl = topLeftCell_;
    const int32_t lastCol = L.Horz.LastFullIndex, lastRow = L.Vert.LastFullIndex;
    // A pointer left of (above) the view steps one visible cell out of it.
    if (Cell.X < tl.X && tl.X > fixedCols_ + 1) Cell.X = PrevVisibleIndex(tl.X - 1, false);
    if (Cell.Y < tl.Y && tl.Y > fixedRows_ + 1) Cell.Y = PrevVisibleIndex(tl.Y - 1, true);
    ClampCell(Cell, fixedCols_ + 1, fixedRows_ + 1, colCount_ - 1, rowCount_ - 1);
    if (CellSpan(Cell.X, Cell.Y) == CellSpan(selection_.End().X, selection_.End().Y)) return;

    auto outsideView = [&](const TCellRange& R) {
        return R.Left < tl.X || R.Top < tl.Y || R.Right > lastCol || R.Bottom > lastRow;
    };
    // SetTopLeftCell fires OnTopLeftChanged, whose handler may change the grid: the
    // target and the range are read again afterwards, from the grid as it is then.
    TCellRange r;
    if (!HasOption(options_, goRangeSelect)) {
        r = CellSpan(Cell.X, Cell.Y);
        // Only the area's part among the data cells is brought into view: an area that
        // reaches into the fixed band must not scroll the view there.
        const TCellRange shown = ClampToDataCells(r, SelectionBounds());
        const TCellCoord newTL = TopLeftToShow({shown.Left, shown.Top}, L);
        if (outsideView(shown) && !(newTL == tl)) {
            SetTopLeftCell(newTL.X, newTL.Y);
            Cell = ClampToDataCells(Cell, SelectionBounds());
            r = CellSpan(Cell.X, Cell.Y);
        }
        const TCellCoord target = FocusCellOf(r, SelectionBounds());
        MoveCurrentCell(target.X, target.Y, true);
    } else {
        r = ExpandRangeToMerges(selection_.Current(), Cell);
        TCellCoord newTL = tl;
        if (Cell.X < tl.X || Cell.Y < tl.Y || Cell.X > lastCol || Cell.Y > lastRow) newTL = TopLeftToShow(Cell, L);
        if (Cell.X > tl.X && Cell.X <= lastCol) newTL.X = tl.X;
        if (Cell.Y > tl.Y && Cell.Y <= lastRow) newTL.Y = tl.Y;
        if (outsideView(r) && !(newTL == tl)) {
            SetTopLeftCell(newTL.X, newTL.Y);
            Cell = ClampToDataCells(Cell, SelectionBounds());
            r = ExpandRangeToMerges(selection_.Current(), Cell);
        }
        MoveSelectionEnd(Cell, false);
    }
    r = RowSelectRange(r, SelectionBounds());
    SetSelectedRange(r);
}

}  // namespace tavo
