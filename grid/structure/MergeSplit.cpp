// Merging a range into one area and splitting the areas of a range. Both refuse
// silently; the records change only through the cell model (WriteCells, SplitCells).
#include <string>

#include "grid/TavoGrid.h"
#include "grid/history/UndoRecorder_p.h"
#include "grid/model/CellText.h"
#include "grid/structure/Structure_p.h"
#include "grid/model/CellModelWrites_p.h"

namespace tavo {

void TCustomTavoGrid::MergeCells(TCellRange Range, bool Confirm) {
    TUndoGuard undo(*this);
    if (Range.Left < 0 || Range.Top < 0 || Range.Right >= colCount_ || Range.Bottom >= rowCount_)
        throw EInvalidGridOperation("MergeCells: the range must lie in the grid");
    // Silent refusals: titles, crossed or single-cell ranges, ranges across the fixed
    // band's edge, ranges that cut an area.
    if (Range.Left == 0 || Range.Top == 0 || Range.Right == 0 || Range.Bottom == 0) return;
    if (Range.Right < Range.Left || Range.Bottom < Range.Top) return;
    if (Range.Left == Range.Right && Range.Top == Range.Bottom) return;
    if (Range.Left <= fixedCols_ && fixedCols_ < Range.Right && Range.Top > fixedRows_) return;
    if (Range.Top <= fixedRows_ && fixedRows_ < Range.Bottom && Range.Left > fixedCols_) return;
    if (RangeCutsMerges(Range)) return;

    // The kept cell: the first non-blank cell in reading order, else (Left, Top).
    TCellCoord kept{Range.Left, Range.Top};
    int32_t nonBlank = 0;
    bool found = false;
    for (int32_t r = Range.Top; r <= Range.Bottom && nonBlank < 2; ++r)
        for (int32_t c = Range.Left; c <= Range.Right && nonBlank < 2; ++c) {
            const TCellInfo& info = CellAt(c, r);
            if (info.ForeText.empty() && info.BackText.empty()) continue;
            ++nonBlank;
            if (!found) kept = {c, r}, found = true;
        }
    if (Confirm && nonBlank > 1 && !AskConfirm(SMergeKeepsUpperLeft, 2)) return;

    const TCellInfo copy = CellAt(kept.X, kept.Y);
    cellModel_->WriteCells(Range, [&](TCellInfo& Info, int32_t ACol, int32_t ARow) {
        CopyCellInfo(copy, Info);
        Info.MergeArea = Range;
        if (ACol != Range.Left || ARow != Range.Top) {
            Info.ForeText = TText();
            Info.BackText = TText();
        }
    });
    if (CellInRange(selection_.Current().X, selection_.Current().Y, Range) && !HasOption(options_, goRowSelect))
        selection_.SetRange(Range);
    RepaintRange(Range);
}

void TCustomTavoGrid::SplitCells(TCellRange Range) {
    TUndoGuard undo(*this);
    const TCellRange clamped = ClampPastTitles(Range, colCount_, rowCount_);
    if (clamped.Left > clamped.Right || clamped.Top > clamped.Bottom) return;
    if ((clamped.Left == clamped.Right && clamped.Top == clamped.Bottom) || RangeCutsMerges(clamped)) return;
    cellModel_->SplitCells(clamped);
    RepaintRange(clamped);
}

}  // namespace tavo
