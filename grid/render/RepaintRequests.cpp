// Repaint requests. Every change of cells, geometry or selection ends here: the
// whole grid, the pixels of a cell range, or only the pixels a selection change
// touches. Also the focus test and the cell clip the painting code shares.
#include <algorithm>

#include "grid/interaction/InplaceEditor.h"
#include "grid/TavoGrid.h"

namespace tavo {

namespace {
// R grown by D on every side, pinned to the pixel range.
TRect Grown(const TRect& R, int32_t D) {
    return {PixelOf(int64_t{R.Left} - D), PixelOf(int64_t{R.Top} - D), PixelOf(int64_t{R.Right} + D),
            PixelOf(int64_t{R.Bottom} + D)};
}
}  // namespace

void TCustomTavoGrid::RepaintGrid() {
    if (autoUpdate_) Invalidate();
}

void TCustomTavoGrid::RepaintRange(TCellRange Range) {
    if (!HandleAllocated()) return;
    // Grown by 3 so that the selection frame and fill handle around the range go too.
    InvalidateRect(Grown(RangeToRect(Range, true), 3));
    // With AutoUpdate False the repaint is only delayed, never lost.
    if (autoUpdate_) Update();
}

void TCustomTavoGrid::RepaintSelectionChange(TCellRange OldRange) {
    if (!HandleAllocated()) return;
    const TGridLayout L = ComputeLayout();
    const TCellRange New = selection_.Range();

    // The captions of selected columns and rows are bold: repaint both sets.
    InvalidateRect(RangeRectIn(L, {OldRange.Left, 0, OldRange.Right, 0}, true));
    InvalidateRect(RangeRectIn(L, {New.Left, 0, New.Right, 0}, true));
    InvalidateRect(RangeRectIn(L, {0, OldRange.Top, 0, OldRange.Bottom}, true));
    InvalidateRect(RangeRectIn(L, {0, New.Top, 0, New.Bottom}, true));

    // Only the pixels that differ between the two selections change colour or
    // frame; each part grown by 4 takes the thick frame along.
    auto invalidateDifference = [&](const TRect& R1, const TRect& R2) {
        for (const TRect& part : RectXorParts(R1, R2)) InvalidateRect(Grown(part, 4));
    };
    const TRect A = RangeRectIn(L, OldRange, true);
    const TRect B = RangeRectIn(L, New, true);
    // A range that cuts a merged area is outlined around the current cell's area
    // only; the merged areas it cuts must be repainted whole.
    // Asked of the merged-area index itself: the old range may lie beyond a grid that
    // just shrank, where no area can be.
    const TMergeIndex& areas = cellModel_->Index();
    if (!tavo::IsRangeMergeAligned(areas, OldRange)) {
        const TCellRange expanded =
            tavo::ExpandRangeToMerges(areas, {OldRange.Left, OldRange.Top}, {OldRange.Right, OldRange.Bottom});
        invalidateDifference(A, RangeRectIn(L, expanded, true));
    }
    if (!tavo::IsRangeMergeAligned(areas, New)) {
        const TCellRange expanded = tavo::ExpandRangeToMerges(areas, {New.Left, New.Top}, {New.Right, New.Bottom});
        invalidateDifference(B, RangeRectIn(L, expanded, true));
    }
    invalidateDifference(A, B);
}

std::array<TRect, 4> RectXorParts(const TRect& R1, const TRect& R2) {
    std::array<TRect, 4> parts{};
    TRect I;
    if (!IntersectRect(I, R1, R2)) {
        parts[0] = R1;
        parts[1] = R2;
        return parts;
    }
    const TRect U = UnionRect(R1, R2);
    auto in = [&](TPoint P) {
        auto inside = [&P](const TRect& R) {
            return R.Left <= P.X && P.X <= R.Right && R.Top <= P.Y && P.Y <= R.Bottom;
        };
        return inside(R1) || inside(R2);
    };
    // Each part runs along one side of the union, from the first of its three
    // corner points that lies in either rectangle to the last one that does.
    auto build = [&](TPoint P1, TPoint P2, TPoint P3, TRect& Part) {
        if (in(P1)) {
            const TPoint end = in(P3) ? P3 : P2;
            Part = {P1.X, P1.Y, end.X, end.Y};
        } else if (in(P2)) {
            Part = {P2.X, P2.Y, P3.X, P3.Y};
        } else {
            return false;
        }
        return true;
    };
    if (build({U.Left, U.Top}, {U.Left, I.Top}, {U.Left, I.Bottom}, parts[0])) parts[0].Right = I.Left;
    if (build({I.Left, U.Top}, {I.Right, U.Top}, {U.Right, U.Top}, parts[1])) parts[1].Bottom = I.Top;
    if (build({U.Right, I.Top}, {U.Right, I.Bottom}, {U.Right, U.Bottom}, parts[2])) parts[2].Left = I.Right;
    if (build({U.Left, U.Bottom}, {I.Left, U.Bottom}, {I.Right, U.Bottom}, parts[3])) parts[3].Top = I.Bottom;
    return parts;
}

// ---------------------------------------------------------------- focus and clips

// The grid is not placed on a form here, so there is no form whose active control it
// could be. It has the focus when the window with the keyboard focus is its own or
// lies inside it; its only child window is the in-place editor, which holds the
// focus while a cell is edited.
bool TCustomTavoGrid::HasGridFocus() const {
    return Focused() || (inplaceEditor_ && inplaceEditor_->Focused());
}

void TCustomTavoGrid::BeginCellClip(TCanvas& Canvas, const TRect& R) {
    savedClip_ = Canvas.GetClipRect();
    clipSaved_ = true;
    Canvas.SetClipRect(R);
}

void TCustomTavoGrid::EndCellClip(TCanvas& Canvas) {
    Canvas.SetClipRect(clipSaved_ ? savedClip_ : std::nullopt);
    savedClip_.reset();
    clipSaved_ = false;
}

}  // namespace tavo
