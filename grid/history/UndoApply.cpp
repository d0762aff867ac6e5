// The undo recorder's applying side: a step's entries undone backwards, then the
// fixed counts, the focus and the selection put back through the grid's own setters,
// so that the rules they keep (the focus among the scrolling data cells, a valid
// TopLeftCell) hold after an undo as after any other change. Undo and redo are the
// same walk: applying records the step that reverses it (see UndoHistory.h).
#include <algorithm>

#include "grid/TavoGrid.h"
#include "grid/history/UndoRecorder_p.h"
#include "grid/model/CellModelWrites_p.h"

namespace tavo {

void TUndoRecorder::ApplyImage(const TUndoEntry& E) {
    const int32_t height = E.Range.Bottom - E.Range.Top + 1;
    const bool diff = E.After.size() == E.Cells.size();
    grid_.cellModel_->WriteCells(E.Range, [&](TCellInfo& Info, int32_t c, int32_t r) {
        const size_t i = static_cast<size_t>(c - E.Range.Left) * static_cast<size_t>(height) +
                         static_cast<size_t>(r - E.Range.Top);
        if (diff) RevertChangedFields(Info, E.Cells[i], E.After[i]);
        else Info = E.Cells[i];
    });
}

void TUndoRecorder::Apply(const TUndoStep& Step) {
    for (auto it = Step.Entries.rbegin(); it != Step.Entries.rend(); ++it) {
        const TUndoEntry& e = *it;
        switch (e.Kind) {
        case TUndoEntry::TKind::Image: ApplyImage(e); break;
        case TUndoEntry::TKind::Lines: Lines(!e.Insert, e.Index, e.Count, e.Rows, e.Across); break;
        case TUndoEntry::TKind::Shift:
            // The opposite shift: the cells that moved by Amount from From move back.
            Shift(e.Index, e.Across, e.Count + e.OldValue, -e.OldValue, e.Rows);
            break;
        case TUndoEntry::TKind::Axis: {
            grid_.ShiftAxisCells(e.Index, -e.OldValue, e.Rows);
            // The extents the removal took away come back with their lines.
            TExtentArray& extents = e.Rows ? grid_.rowHeights_ : grid_.colWidths_;
            for (size_t i = 0; i < e.WidthTail.size(); ++i) {
                const int32_t at = e.Index + static_cast<int32_t>(i);
                if (extents.Exists() && at < extents.Count()) {
                    if (e.Rows) grid_.SetRowHeight(at, e.WidthTail[i]);
                    else grid_.SetColWidth(at, e.WidthTail[i]);
                }
            }
            break;
        }
        case TUndoEntry::TKind::Count: {
            const int32_t cols = grid_.colCount_, rows = grid_.rowCount_;
            grid_.ResizeGrid(e.OldCols, e.OldRows);
            for (size_t i = 0; i < e.WidthTail.size(); ++i) {
                const int32_t at = e.OldCols - static_cast<int32_t>(e.WidthTail.size()) + static_cast<int32_t>(i);
                if (at >= cols && at < grid_.colWidths_.Count()) grid_.colWidths_.Set(at, e.WidthTail[i]);
            }
            for (size_t i = 0; i < e.HeightTail.size(); ++i) {
                const int32_t at = e.OldRows - static_cast<int32_t>(e.HeightTail.size()) + static_cast<int32_t>(i);
                if (at >= rows && at < grid_.rowHeights_.Count()) grid_.rowHeights_.Set(at, e.HeightTail[i]);
            }
            break;
        }
        case TUndoEntry::TKind::ColWidth: grid_.SetColWidth(e.Index, e.OldValue); break;
        case TUndoEntry::TKind::RowHeight: grid_.SetRowHeight(e.Index, e.OldValue); break;
        }
    }
    RestoreInteraction(Step);
}

void TUndoRecorder::RestoreInteraction(const TUndoStep& Step) {
    TCustomTavoGrid& g = grid_;
    // The fixed counts through their setters, which refuse a count that leaves no
    // scrolling line; the focus then goes back with the selection, both kept among
    // the scrolling data cells of the grid as it now is (a handler may have resized
    // it since the step was recorded).
    if (Step.FixedCols != g.fixedCols_ && Step.FixedCols < g.colCount_ - 1) g.SetFixedCols(Step.FixedCols);
    if (Step.FixedRows != g.fixedRows_ && Step.FixedRows < g.rowCount_ - 1) g.SetFixedRows(Step.FixedRows);
    const int32_t left = g.fixedCols_ + 1, top = g.fixedRows_ + 1;
    const int32_t right = g.colCount_ - 1, bottom = g.rowCount_ - 1;
    if (left > right || top > bottom) return;
    auto inside = [&](TCellCoord p) {
        return TCellCoord{std::clamp(p.X, left, right), std::clamp(p.Y, top, bottom)};
    };
    const TCellCoord cur = inside(Step.CurrentCell);
    const TCellCoord end = inside(Step.SelectionEnd);
    THostCallScope host(*this);
    g.SetCurrentCell(cur.X, cur.Y, true, true);
    if (!(g.CurrentCell() == cur)) return;  // a handler refused the cell: keep what it chose
    // The selection the action started from (a paste or a drag leaves one larger than
    // the focus's area also without range selection), kept inside the data cells.
    g.selection_.SetEnd(end);
    g.SetSelectedRange(Step.Selection);
}

}  // namespace tavo
