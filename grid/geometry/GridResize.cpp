// The common body of the ColCount and RowCount setters and the shifting of
// extents when cells are inserted or removed on one axis.
#include <algorithm>
#include <climits>
#include <new>
#include <string>

#include "grid/interaction/InplaceEditor.h"
#include "grid/TavoGrid.h"
#include "grid/history/UndoRecorder_p.h"
#include "grid/structure/Structure_p.h"

namespace tavo {

// ================================================================ counts

void TCustomTavoGrid::ResizeGrid(int32_t NewColCount, int32_t NewRowCount) {
    // The setters have begun the store's resize; a direct call brings the store to
    // the new counts here, so that records and counts never disagree.
    const size_t mark = undoRecorder_->Mark();
    if (cellModel_ && !cellModel_->ResizePending() &&
        (cellModel_->ColCount() != NewColCount || cellModel_->RowCount() != NewRowCount)) {
        undoRecorder_->Resize(NewColCount, NewRowCount);
        cellModel_->BeginResize(NewColCount, NewRowCount);
    }
    TGridLayout old;
    if (HandleAllocated()) old = ComputeLayout();
    const int32_t oldColCount = colCount_, oldRowCount = rowCount_;
    colCount_ = NewColCount;
    rowCount_ = NewRowCount;
    // At least one scrolling column and row remain.
    if (fixedCols_ + 1 >= NewColCount) fixedCols_ = NewColCount - 2;
    if (fixedRows_ + 1 >= NewRowCount) fixedRows_ = NewRowCount - 2;
    if (NewColCount < oldColCount || NewRowCount < oldRowCount) {
        // Pull the scroll position back so that the new last cells fill the view;
        // stored directly, so no OnTopLeftChanged fires for it.
        old = ComputeLayout();
        TCellCoord maxTL = TopLeftToShow({colCount_ - 1, rowCount_ - 1}, old);
        topLeftCell_.X = std::min(maxTL.X, topLeftCell_.X);
        topLeftCell_.Y = std::min(maxTL.Y, topLeftCell_.Y);
    }
    // The body fires OnSelectCell, whose handler may resize the grid once more. That
    // nested resize commits this one's store change first (the model keeps one
    // pending resize), so from then on the grid follows the nested counts.
    const uint32_t serial = ++resizeSerial_;
    try {
        ResizeGridBody(old, oldColCount, oldRowCount);
    } catch (...) {
        if (serial == resizeSerial_ || !cellModel_) {
            // The store takes back its records (the very ones it detached) before the
            // body runs again on the old counts; what the resize recorded goes with it.
            if (cellModel_) cellModel_->RollbackResize();
            undoRecorder_->Rewind(mark);
            colCount_ = oldColCount;
            rowCount_ = oldRowCount;
        } else {
            // A nested resize committed this one: its records are gone for good, and
            // the counts stay those of the store.
            colCount_ = cellModel_->ColCount();
            rowCount_ = cellModel_->RowCount();
        }
        ResizeGridBody(old, oldColCount, oldRowCount);
        throw;
    }
    if (cellModel_) cellModel_->CommitResize();
    RepaintGrid();
}

void TCustomTavoGrid::ResizeGridBody(const TGridLayout& Old, int32_t OldColCount, int32_t OldRowCount) {
    if (colWidths_.Exists()) {
        SetExtentCount(colWidths_, colCount_, defaultColWidth_);
        SetExtentCount(colSizing_, colCount_, 1);
        SetExtentCount(tabStops_, colCount_, 1);
    }
    if (rowHeights_.Exists()) {
        SetExtentCount(rowSizing_, rowCount_, 1);
        SetExtentCount(rowHeights_, rowCount_, defaultRowHeight_);
    }

    TCellCoord c = selection_.Current();
    if (c.Y >= rowCount_) c.Y = rowCount_ - 1;
    if (c.X >= colCount_) c.X = colCount_ - 1;
    if (!(c == selection_.Current())) {
        // The handlers SetCurrentCell asks (OnSelectCell) must meet a grid whose focus
        // lies in it: the focus is brought inside before they run.
        selection_.KeepInside(c, SelectionBounds());
        SetCurrentCell(c.X, c.Y, true, true);
    }
    // An OnSelectCell handler may have resized the grid again meanwhile.
    c = ClampToDataCells(c, SelectionBounds());
    if (!(selection_.End() == c)) MoveSelectionEnd(c, true);
    // An OnSelectCell handler may refuse the pull-back of a current cell that the
    // new size cut off; the focus and the selection must still stay in the grid.
    selection_.KeepInside(c, SelectionBounds());

    if (!(topLeftCell_ == TCellCoord{Old.Horz.FirstIndex, Old.Vert.FirstIndex})) {
        RepaintGrid();
    } else if (HandleAllocated()) {
        // Only the cells from the first column (row) that may have changed onwards.
        TGridLayout now = ComputeLayout();
        TRect r = CellPixelRect(std::min(Old.Horz.LastFullIndex, now.Horz.LastFullIndex), 0);
        r.Right = Width();
        r.Bottom = Height();
        if (autoUpdate_) InvalidateRect(r);
        r = CellPixelRect(0, std::min(Old.Vert.LastFullIndex, now.Vert.LastFullIndex));
        r.Right = Width();
        r.Bottom = Height();
        if (autoUpdate_) InvalidateRect(r);
    }
    SyncScrollRanges();
    AfterGridResized(OldColCount, OldRowCount);
}

void TCustomTavoGrid::AfterGridResized(int32_t, int32_t) {}

void TCustomTavoGrid::ShiftAxisCells(int32_t Index, int32_t Amount, bool Rows) {
    if (Amount == 0) return;
    TUndoGuard undo(*this);
    int32_t& count = Rows ? rowCount_ : colCount_;
    TExtentArray& extents = Rows ? rowHeights_ : colWidths_;
    const int32_t def = Rows ? defaultRowHeight_ : defaultColWidth_;
    if (Index < 0 || Index > count) throw EInvalidGridOperation(SIndexOutOfRange);
    const int64_t newCount = int64_t{count} + Amount;
    // Everything is checked before anything changes: a grid holds at most MaxColCount
    // columns and counts in 32 bits.
    if (newCount < Index) throw EInvalidGridOperation(STooManyDeleted);
    if (newCount > INT32_MAX || (!Rows && newCount > MaxColCount)) throw EInvalidGridOperation(SGridTooLarge);
    if (extents.Exists() && newCount > MaxExtentCount) throw EInvalidGridOperation(SGridTooLarge);

    // Inserted cells take the default extent; removed cells take their own pixels
    // with them, so the rest moves back (up or left) by their extents.
    int64_t move;
    if (Amount > 0 || !extents.Exists()) {
        move = int64_t{Amount} * def;
    } else {
        TGridLayout L = ComputeFixedLayout();
        const TAxisLayout& A = Rows ? L.Vert : L.Horz;
        move = -(AxisSpan(A, Index, Index - Amount) - int64_t{-Amount} * A.AxisLineWidth);
    }
    // The records move with the cells: the model inserts or removes the store's rows
    // (columns) at Index, merged areas widened or shortened as InsertRow/DeleteRow
    // do, so that GetCellInfo and Paint meet a store of the new counts. The undo
    // recorder keeps the removed records and extents, nothing else.
    if (cellModel_) {
        std::vector<int32_t> dropped;
        if (Amount < 0 && extents.Exists())
            for (int32_t i = Index; i < Index - Amount && i < extents.Count(); ++i) dropped.push_back(extents.Get(i));
        try {
            undoRecorder_->AxisLines(Index, Amount, Rows, std::move(dropped));
        } catch (const std::bad_alloc&) {
            throw EOutOfMemory("Out of memory: the grid cannot hold " + std::to_string(newCount) +
                               (Rows ? " rows" : " columns"));
        }
    }
    if (extents.Exists()) ResizeExtentArray(extents, Index, Amount, def);
    const int32_t oldColCount = colCount_, oldRowCount = rowCount_;
    count = static_cast<int32_t>(newCount);
    AccessLinesChanged(Rows, Index, Amount);
    // Fixed lines never reach the last line, as after a resize.
    if (fixedCols_ > 0 && fixedCols_ + 1 >= colCount_) fixedCols_ = std::max(colCount_ - 2, 0);
    if (fixedRows_ > 0 && fixedRows_ + 1 >= rowCount_) fixedRows_ = std::max(rowCount_ - 2, 0);

    TCellCoord cur = selection_.Current();
    int32_t& axisCur = Rows ? cur.Y : cur.X;
    if (axisCur >= Index) {
        if (Amount < 0 && int64_t{axisCur} < int64_t{Index} - Amount)
            axisCur = Index;
        else
            axisCur = static_cast<int32_t>(std::clamp<int64_t>(int64_t{axisCur} + Amount, INT32_MIN, INT32_MAX));
        // Removing the last cells takes the focus to the new last one, never past the end.
        axisCur = std::clamp(axisCur, 0, std::max(count - 1, 0));
    }


    TCellRange range{fixedCols_ + 1, fixedRows_ + 1, oldColCount - 1, oldRowCount - 1};
    int32_t topLeft = Rows ? topLeftCell_.Y : topLeftCell_.X;
    bool beforeView = int64_t{Index} + (Amount < 0 ? -int64_t{Amount} : Amount) <= topLeft;
    (Rows ? range.Top : range.Left) = Index;
    if (beforeView) (Rows ? range.Bottom : range.Right) = topLeft - 1;
    TRect r = RangeToRect(range, true);
    if (!r.IsEmpty()) {
        int32_t m = PixelOf(move);
        Peer().ScrollWindowEx(Rows ? 0 : m, Rows ? m : 0, r, SW_INVALIDATE);
        Update();
    }

    AfterGridResized(oldColCount, oldRowCount);
    if (!(cur == selection_.Current())) SetCurrentCell(cur.X, cur.Y, true, true);
}

// ================================================================ messages

void TCustomTavoGrid::CMFontChanged() {
    if (inplaceEditor_) inplaceEditor_->SetFont(Font());
    TCustomControl::CMFontChanged();
}

void TCustomTavoGrid::CMCtl3DChanged() {
    TCustomControl::CMCtl3DChanged();
    RecreateWnd();
}

}  // namespace tavo
