// Inserting and deleting cells, rows and columns.
//
// The cell-level family (InsertCellRight/Down, DeleteCellRight/Down) guards the far
// edge, asks before tearing merged areas, splits the torn ones and shifts the rest of
// the band with the cell model's ShiftCells, which moves record references instead of
// saving and loading a block; the result is the block transfer's. The whole-line
// family changes RowCount or ColCount through the setters and lets the model insert
// or delete the lines (InsertLines / DeleteLines), merged areas widened or shortened.
// Every operation ends with its repaint and then its event, the range unchanged.
#include <algorithm>
#include <string>

#include "grid/AutoUpdateOff.h"
#include "grid/TavoGrid.h"
#include "grid/formulas/FormulaCells_p.h"
#include "grid/history/UndoRecorder_p.h"
#include "grid/model/CellText.h"
#include "grid/structure/Structure_p.h"

namespace tavo {

namespace {

bool CellIsBlankAndSingle(const TCellModel& Model, int32_t ACol, int32_t ARow) {
    const TCellInfo& info = Model.Cell(ACol, ARow);
    return info.ForeText.empty() && info.BackText.empty() && !Model.IsMerged(ACol, ARow);
}

// True when every cell of Range is blank and unmerged: the data-loss guard.
bool BandIsBlank(const TCellModel& Model, const TCellRange& Range) {
    if (Model.RangeHasMergedCells(Range)) return false;
    for (int32_t c = Range.Left; c <= Range.Right; ++c)
        for (int32_t r = Range.Top; r <= Range.Bottom; ++r)
            if (!CellIsBlankAndSingle(Model, c, r)) return false;
    return true;
}

}  // namespace

void TCustomTavoGrid::CheckStructuralRange(const TCellRange& Range, const char* Operation) const {
    const bool inside = Range.Left > fixedCols_ && Range.Top > fixedRows_ && Range.Right <= colCount_ - 1 &&
                        Range.Bottom <= rowCount_ - 1 && Range.Left <= Range.Right && Range.Top <= Range.Bottom;
    if (!inside)
        throw EInvalidGridOperation(std::string(Operation) + ": the range must lie in the scrolling data cells");
    if (!IsRangeMergeAligned(Range))
        throw EInvalidGridOperation(std::string(Operation) + ": a merged area crosses the edge of the range");
}

// ---------------------------------------------------------------- cell-level family

// Horizontal (Vertical false): the band is rows Top .. Bottom and the cells move along
// the columns; vertical: the band is columns Left .. Right, the cells move along rows.
// Returns false when refused or cancelled (nothing changed).
bool TCustomTavoGrid::ShiftCellsGuarded(const TCellRange& Range, bool Vertical, bool Insert) {
    TCellModel& model = *cellModel_;
    const int32_t lines = Vertical ? rowCount_ : colCount_;
    const int32_t lo = Vertical ? Range.Top : Range.Left, hi = Vertical ? Range.Bottom : Range.Right;
    const int32_t first = Vertical ? Range.Left : Range.Top, last = Vertical ? Range.Right : Range.Bottom;
    const int32_t n = hi - lo + 1;
    auto rect = [&](int32_t LineLo, int32_t LineHi) {
        return Vertical ? TCellRange{first, LineLo, last, LineHi} : TCellRange{LineLo, first, LineHi, last};
    };

    // 1. Data-loss guard: the last n lines of the band are pushed out.
    if (Insert && !BandIsBlank(model, rect(lines - n, lines - 1))) {
        ShowErrorBox(Vertical ? SCannotPushOutBottom : SCannotPushOutRight);
        return false;
    }
    // 2. The areas beyond the range that cross the band's edges would be torn: the
    // areas of (line, first) that begin before first, of (line, last) that end after last.
    std::vector<TCellRange> torn;
    if (hi + 1 <= lines - 1) {
        const TMergeIndex& index = model.Index();
        auto collect = [&](int32_t Across, bool Before) {
            auto visit = [&](const TCellRange& A) {
                const bool crosses = Before ? (Vertical ? A.Left < first : A.Top < first)
                                            : (Vertical ? A.Right > last : A.Bottom > last);
                if (crosses && std::find(torn.begin(), torn.end(), A) == torn.end()) torn.push_back(A);
            };
            if (Vertical) index.ForEachInColumn(Across, hi + 1, lines - 1, visit);
            else index.ForEachInRange({hi + 1, Across, lines - 1, Across}, visit);
        };
        collect(first, true);
        collect(last, false);
    }
    if (!torn.empty()) {
        if (!AskConfirm(STearsMergedCells, 2)) return false;
        // 3. Split exactly the torn areas; their texts stay in their former masters.
        for (const TCellRange& a : torn) SplitCells(a);
    }
    // 4-7. Save, load n lines on (or back), reset what is left behind.
    formulas_->Flush();  // the formulas known are the grid's before the move
    if (Insert) undoRecorder_->Shift(first, last, lo, n, Vertical);
    else undoRecorder_->Shift(first, last, hi + 1, -n, Vertical);
    // Formulas follow the cells they read.
    formulas_->CellsShifted(lo, Insert ? n : -n, Vertical, first, last);
    // 8. Repaint the band from the range to the end.
    RepaintRange(Vertical ? TCellRange{Range.Left, Range.Top, Range.Right, rowCount_ - 1}
                          : TCellRange{Range.Left, Range.Top, colCount_ - 1, Range.Bottom});
    return true;
}

void TCustomTavoGrid::InsertCellRight(TCellRange Range) {
    TUndoGuard undo(*this);
    CheckStructuralRange(Range, "InsertCellRight");
    if (ShiftCellsGuarded(Range, false, true) && OnInsertCellRight) OnInsertCellRight(this, Range);
}

void TCustomTavoGrid::InsertCellDown(TCellRange Range) {
    TUndoGuard undo(*this);
    CheckStructuralRange(Range, "InsertCellDown");
    if (ShiftCellsGuarded(Range, true, true) && OnInsertCellDown) OnInsertCellDown(this, Range);
}

void TCustomTavoGrid::DeleteCellRight(TCellRange Range) {
    TUndoGuard undo(*this);
    CheckStructuralRange(Range, "DeleteCellRight");
    if (ShiftCellsGuarded(Range, false, false) && OnDeleteCellRight) OnDeleteCellRight(this, Range);
}

void TCustomTavoGrid::DeleteCellDown(TCellRange Range) {
    TUndoGuard undo(*this);
    CheckStructuralRange(Range, "DeleteCellDown");
    if (ShiftCellsGuarded(Range, true, false) && OnDeleteCellDown) OnDeleteCellDown(this, Range);
}

// ---------------------------------------------------------------- whole rows and columns

void TCustomTavoGrid::InsertLinesAt(const TCellRange& Range, bool Rows) {
    TAutoUpdateOff batch(*this);  // the host's AutoUpdate comes back at the end
    formulas_->Flush();           // the formulas known are the grid's before the move
    const int32_t at = Rows ? Range.Top : Range.Left;
    const int32_t n = Rows ? Range.Bottom - Range.Top + 1 : Range.Right - Range.Left + 1;
    const TCellRange saved = selection_.Range();
    // The setter appends default lines at the end (columns stop at 256); the lines that
    // now stand last are the ones the model takes for the inserted lines, so when the
    // column limit held the count back, old blank columns from the end are reused.
    if (Rows) SetRowCount(rowCount_ + n);
    else SetColCount(colCount_ + n);
    // Inserting at the new end (or before it) moves the lines after the insertion
    // point; rows leave column 0, the row titles, in place.
    undoRecorder_->Lines(true, at, n, Rows, Rows ? 1 : 0);
    formulas_->LinesMoved(at, n, Rows);
    AccessLinesChanged(Rows, at, n);
    selection_.SetRange(saved);
}

void TCustomTavoGrid::InsertRow(TCellRange Range) {
    TUndoGuard undo(*this);
    CheckStructuralRange(Range, "InsertRow");
    InsertLinesAt(Range, true);
    if (OnInsertRow) OnInsertRow(this, Range);
}

void TCustomTavoGrid::InsertCol(TCellRange Range) {
    TUndoGuard undo(*this);
    CheckStructuralRange(Range, "InsertCol");
    const int32_t n = Range.Right - Range.Left + 1;
    // Only when the column limit drops columns from the end: they must be blank and
    // unmerged in the scrolling rows (the fixed rows are not examined).
    if (colCount_ + n > MaxColCount &&
        !BandIsBlank(*cellModel_, {colCount_ - n, fixedRows_ + 1, colCount_ - 1, rowCount_ - 1})) {
        ShowErrorBox(SCannotPushOutRight);
        return;
    }
    InsertLinesAt(Range, false);
    if (OnInsertCol) OnInsertCol(this, Range);
}

void TCustomTavoGrid::DeleteLinesAt(const TCellRange& Range, bool Rows) {
    formulas_->Flush();  // the formulas known are the grid's before the move
    const int32_t at = Rows ? Range.Top : Range.Left;
    const int32_t n = Rows ? Range.Bottom - Range.Top + 1 : Range.Right - Range.Left + 1;
    const TCellRange saved = selection_.Range();
    // Areas across the deleted lines are shortened, those inside them go; the last n
    // lines become fresh cells, so the count setter may drop them.
    undoRecorder_->Lines(false, at, n, Rows, Rows ? 1 : 0);
    formulas_->LinesMoved(at, -n, Rows);
    AccessLinesChanged(Rows, at, -n);
    if (Rows) SetRowCount(rowCount_ - n);
    else SetColCount(colCount_ - n);
    RepaintGrid();
    // SetSelectedRange clamps each corner into the smaller grid.
    SetSelectedRange(saved);
}

void TCustomTavoGrid::DeleteRow(TCellRange Range) {
    TUndoGuard undo(*this);
    CheckStructuralRange(Range, "DeleteRow");
    DeleteLinesAt(Range, true);
    if (OnDeleteRow) OnDeleteRow(this, Range);
}

void TCustomTavoGrid::DeleteCol(TCellRange Range) {
    TUndoGuard undo(*this);
    CheckStructuralRange(Range, "DeleteCol");
    DeleteLinesAt(Range, false);
    if (OnDeleteCol) OnDeleteCol(this, Range);
}

}  // namespace tavo
