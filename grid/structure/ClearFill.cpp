// Clearing the texts of a range, and filling cells beside a source block by
// repeating it. The fill writes the periodic copy in one pass of the cell model
// (WriteCells) instead of saving the source and loading it once per copy; each
// target cell receives what the repeated block loads would give it.
#include <string>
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

// Sets the stored AutoUpdate flag (not through the setter, so without a repaint)
// and restores the value it found at the end.
class TStoredFlag {
public:
    TStoredFlag(bool& Flag, bool Value) : flag_(Flag), saved_(Flag) { flag_ = Value; }
    ~TStoredFlag() { flag_ = saved_; }
    TStoredFlag(const TStoredFlag&) = delete;
    TStoredFlag& operator=(const TStoredFlag&) = delete;

private:
    bool& flag_;
    bool saved_;
};

int32_t FloorMod(int32_t A, int32_t M) {
    const int32_t r = A % M;
    return r < 0 ? r + M : r;
}

// The cells a fill writes (Direction 1 or 2), or Source for Direction 0.
TCellRange FillTarget(const TCellRange& S, int32_t Distance, int32_t Direction) {
    const int64_t d = Distance;
    int64_t lo, hi;
    if (Direction == 1 || Direction == 2) {
        const int32_t nearSide = Direction == 1 ? S.Left : S.Top, farSide = Direction == 1 ? S.Right : S.Bottom;
        if (Distance <= 0) lo = nearSide + d, hi = int64_t{nearSide} - 1;
        else lo = int64_t{farSide} + 1, hi = farSide + d;
        if (lo < INT32_MIN || hi > INT32_MAX) throw EInvalidGridOperation("FillCells: the distance is too large");
        const auto l = static_cast<int32_t>(lo), h = static_cast<int32_t>(hi);
        return Direction == 1 ? TCellRange{l, S.Top, h, S.Bottom} : TCellRange{S.Left, l, S.Right, h};
    }
    if (Direction != 0) throw EInvalidGridOperation("FillCells: the direction must be 0, 1 or 2");
    return S;
}

}  // namespace

void TCustomTavoGrid::ClearCells(TCellRange Range) {
    TUndoGuard undo(*this);
    const TCellRange cells = ClampPastTitles(Range, colCount_, rowCount_);
    TCellRange repaint;
    {
        TStoredFlag quiet(autoUpdate_, false);
        // A master is visited once for each of its cells in the range: its setters fire
        // each time, as a host sees them. Their handlers may remove rows or columns, so
        // the walk reads the counts afresh at every cell and stops at the grid's end.
        auto inGrid = [&](int32_t c, int32_t r) { return c < colCount_ && r < rowCount_; };
        for (int32_t c = cells.Left; c <= cells.Right && c < colCount_; ++c)
            for (int32_t r = cells.Top; r <= cells.Bottom && inGrid(c, r); ++r) {
                const TCellRange area = CellSpan(c, r);
                const int32_t mc = area.Left, mr = area.Top;
                if (CellAt(mc, mr).ReadOnly) continue;
                SetForeText(mc, mr, "");
                if (!clearForeTextOnly_ && inGrid(mc, mr)) SetBackText(mc, mr, "");
            }
        // The handlers may have shrunk the grid: the repaint keeps to what is left.
        const TCellRange left = ClampPastTitles(cells, colCount_, rowCount_);
        repaint = ExpandRangeToMerges({left.Left, left.Top}, {left.Right, left.Bottom});
    }
    RepaintRange(repaint);
}

bool TCustomTavoGrid::CanFillCells(TCellRange Source, int32_t Distance, int32_t Direction) {
    const TCellRange target = FillTarget(Source, Distance, Direction);
    const bool empty = target.Left > target.Right || target.Top > target.Bottom;
    if (!empty && (target.Left < 1 || target.Top < 1 || target.Right >= colCount_ || target.Bottom >= rowCount_))
        throw EInvalidGridOperation("FillCells: the filled cells must lie in the grid's data cells");
    if (RangeCutsMerges(target)) {
        ShowErrorBox(SMergesMustBeSameSize);
        return false;
    }
    if (RangeHasReadOnlyCells(target)) {
        ShowErrorBox(SCannotOverwriteReadOnly);
        return false;
    }
    return true;
}

void TCustomTavoGrid::FillCells(TCellRange Source, int32_t Distance, int32_t Direction) {
    TUndoGuard undo(*this);
    if (Source.Left < 1 || Source.Top < 1 || Source.Right >= colCount_ || Source.Bottom >= rowCount_ ||
        Source.Left > Source.Right || Source.Top > Source.Bottom)
        throw EInvalidGridOperation("FillCells: the source must lie in the grid's data cells");
    const int32_t w = Source.Right - Source.Left + 1, h = Source.Bottom - Source.Top + 1;
    const int32_t period = Direction == 2 ? h : w;
    if ((Direction == 1 || Direction == 2) && Distance % period != 0 && RangeHasMergedCells(Source)) return;
    if (!CanFillCells(Source, Distance, Direction) || Direction == 0) return;

    const TCellRange target = FillTarget(Source, Distance, Direction);
    TCellRange final = Source;
    if (Direction == 1) (Distance >= 0 ? final.Right : final.Left) += Distance;
    else (Distance >= 0 ? final.Bottom : final.Top) += Distance;

    // Target cell (x, y) receives source cell (Left + (x - Left) mod W, Top + (y - Top)
    // mod H), its merged area moved by the same whole number of periods.
    std::vector<TCellInfo> block;
    block.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t c = Source.Left; c <= Source.Right; ++c)
        for (int32_t r = Source.Top; r <= Source.Bottom; ++r) block.push_back(CellAt(c, r));
    cellModel_->WriteCells(target, [&](TCellInfo& Info, int32_t ACol, int32_t ARow) {
        const int32_t dc = FloorMod(ACol - Source.Left, w), dr = FloorMod(ARow - Source.Top, h);
        const TCellInfo& src = block[static_cast<size_t>(dc) * static_cast<size_t>(h) + static_cast<size_t>(dr)];
        CopyCellInfo(src, Info);
        const int32_t mx = ACol - (Source.Left + dc), my = ARow - (Source.Top + dr);
        // A filled formula's relative references move with it.
        if (formulas_->TakesFormulas(Info) && Info.BackText.view().starts_with('='))
            Info.BackText = "=" + OffsetFormulaRefs(Info.BackText.view().substr(1), mx, my);
        Info.MergeArea = {src.MergeArea.Left + mx, src.MergeArea.Top + my, src.MergeArea.Right + mx,
                          src.MergeArea.Bottom + my};
    });
    RepaintRange(target);
    SetSelectedRange(final);
    if (OnFillCells) OnFillCells(this, Source, final);
}

}  // namespace tavo
