// Copying or moving a block of cells by an offset (the end of a move or copy drag).
// The source is taken as record copies, the source reset when moving, and the copies
// written at the destination through the cell model, their merged areas moved by the
// offset: what saving the block, resetting and loading it give.
#include <vector>

#include "grid/TavoGrid.h"
#include "grid/formulas/FormulaCells_p.h"
#include "sheet/FormulaAdjust.h"
#include "grid/history/UndoRecorder_p.h"
#include "grid/model/CellText.h"
#include "grid/structure/Structure_p.h"
#include "grid/model/CellModelWrites_p.h"

namespace tavo {

namespace {

TCellRange Shifted(const TCellRange& R, int32_t DX, int32_t DY) {
    return {R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}

}  // namespace

bool TCustomTavoGrid::CanMoveCells(TCellRange Source, int32_t DeltaCol, int32_t DeltaRow) {
    const int64_t l = int64_t{Source.Left} + DeltaCol, t = int64_t{Source.Top} + DeltaRow,
                  r = int64_t{Source.Right} + DeltaCol, b = int64_t{Source.Bottom} + DeltaRow;
    if (Source.Left > Source.Right || Source.Top > Source.Bottom || Source.Left < 1 || Source.Top < 1 ||
        Source.Right >= colCount_ || Source.Bottom >= rowCount_ || l < 1 || t < 1 || r >= colCount_ ||
        b >= rowCount_)
        throw EInvalidGridOperation("CopyMoveCells: the source and the destination must lie in the data cells");
    const TCellRange dest = Shifted(Source, DeltaCol, DeltaRow);
    // The first non-blank cell of the destination outside the source asks once.
    bool asked = false;
    for (int32_t c = dest.Left; c <= dest.Right && !asked; ++c)
        for (int32_t row = dest.Top; row <= dest.Bottom && !asked; ++row) {
            if (CellInRange(c, row, Source)) continue;
            const TCellInfo& info = CellAt(c, row);
            if (info.ForeText.empty() && info.BackText.empty()) continue;
            if (!AskConfirm(SReplaceTarget, 2)) return false;
            asked = true;
        }
    if (RangeCutsMerges(dest)) {
        ShowErrorBox(SCannotChangePartOfMerge);
        return false;
    }
    if (RangeHasReadOnlyCells(dest)) {
        ShowErrorBox(SCannotOverwriteReadOnly);
        return false;
    }
    return true;
}

bool TCustomTavoGrid::CopyMoveCells(TCellRange Source, int32_t DeltaCol, int32_t DeltaRow, bool Move) {
    TUndoGuard undo(*this);
    if (!CanMoveCells(Source, DeltaCol, DeltaRow)) return false;
    if (DeltaCol == 0 && DeltaRow == 0) return true;
    const int32_t h = Source.Bottom - Source.Top + 1;
    std::vector<TCellInfo> block;
    block.reserve(static_cast<size_t>(Source.Right - Source.Left + 1) * static_cast<size_t>(h));
    for (int32_t c = Source.Left; c <= Source.Right; ++c)
        for (int32_t r = Source.Top; r <= Source.Bottom; ++r) block.push_back(CellAt(c, r));
    // Reset before the write, so that source and destination may overlap.
    if (Move) ResetCellRange(Source);
    const TCellRange dest = Shifted(Source, DeltaCol, DeltaRow);
    cellModel_->WriteCells(dest, [&](TCellInfo& Info, int32_t ACol, int32_t ARow) {
        const TCellInfo& src = block[static_cast<size_t>(ACol - dest.Left) * static_cast<size_t>(h) +
                                     static_cast<size_t>(ARow - dest.Top)];
        CopyCellInfo(src, Info);
        Info.MergeArea = Shifted(src.MergeArea, DeltaCol, DeltaRow);
        // A copied formula's relative references move with it; a moved one keeps them.
        if (!Move && formulas_->TakesFormulas(Info) && Info.BackText.view().starts_with('='))
            Info.BackText = "=" + OffsetFormulaRefs(Info.BackText.view().substr(1), DeltaCol, DeltaRow);
    });
    RepaintRange(dest);
    const TCellRange newSel = Shifted(selection_.Range(), DeltaCol, DeltaRow);
    // The focus moves with the block; a focus outside the source (a host's call) is
    // kept inside the scrolling data cells.
    TCellCoord focus{selection_.Current().X + DeltaCol, selection_.Current().Y + DeltaRow};
    ClampCell(focus, fixedCols_ + 1, fixedRows_ + 1, colCount_ - 1, rowCount_ - 1);
    MoveCurrentCell(focus.X, focus.Y, true);
    SetSelectedRange(newSel);
    if (OnCopyMoveCells) OnCopyMoveCells(this, Source, dest);
    return true;
}

}  // namespace tavo
