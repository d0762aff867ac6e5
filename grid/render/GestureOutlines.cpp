// Gesture feedback: the move, fill and sizing outlines are drawn straight on the
// screen in XOR, outside Paint, and removed by drawing them again.
#include <algorithm>

#include "grid/TavoGrid.h"

namespace tavo {

// ---------------------------------------------------------------- gesture feedback
//
// Mouse gestures keep their state in gesture_ and sizingPos_: the block being moved
// or filled is gesture_.SourceRange, its current displacement (a move) or extension
// (a fill, one axis non-zero) gesture_.CellOffset, and the dragged line's pixel
// position sizingPos_ with MouseState telling rows (2) from columns.

void TCustomTavoGrid::DrawGestureOutline(const TGridLayout& L, TCellRange Range) {
    TCanvas& canvas = Peer().ScreenCanvas();
    // The positions come from the grid as it is now: a drag may have scrolled since
    // the caller's layout was taken. The layout only gives the band to clip to.
    TRect R = RangeToRect(Range, true);
    R.Right = PixelOf(int64_t{R.Right} - 1);
    R.Bottom = PixelOf(int64_t{R.Bottom} - 1);
    BeginCellClip(canvas, {L.Horz.FixedEnd, L.Vert.FixedEnd, Width(), Height()});
    canvas.DrawFocusRect(R);
    EndCellClip(canvas);
}

void TCustomTavoGrid::DrawMoveOutline(const TGridLayout& L) {
    const TCellRange& s = gesture_.SourceRange;
    const TPoint d = gesture_.CellOffset;
    DrawGestureOutline(L, {s.Left + d.X, s.Top + d.Y, s.Right + d.X, s.Bottom + d.Y});
}

void TCustomTavoGrid::DrawFillOutline(const TGridLayout& L) {
    TCellRange r = gesture_.SourceRange;
    const TPoint d = gesture_.CellOffset;
    (d.X < 0 ? r.Left : r.Right) += d.X;
    (d.Y < 0 ? r.Top : r.Bottom) += d.Y;
    DrawGestureOutline(L, NormalizeRange({r.Left, r.Top}, {r.Right, r.Bottom}));
}

void TCustomTavoGrid::DrawSizingLine(const TGridLayout& L) {
    TCanvas& canvas = Peer().ScreenCanvas();
    const TPen saved = canvas.Pen;
    canvas.Pen = TPen{};
    canvas.Pen.Style = psDot;
    canvas.Pen.Mode = pmXor;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = clBlack;
    if (mouseState_ == msRowSizing) {
        canvas.MoveTo(0, sizingPos_);
        canvas.LineTo(L.Horz.CellsEnd, sizingPos_);
    } else {
        canvas.MoveTo(sizingPos_, 0);
        canvas.LineTo(sizingPos_, L.Vert.CellsEnd);
    }
    canvas.Pen = saved;
}

}  // namespace tavo
