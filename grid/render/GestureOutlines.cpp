// Gesture feedback: the move, fill and sizing outlines are drawn straight on the
// screen in XOR, outside Paint, and removed by drawing them again.
//
// A gesture has at most one figure on the screen, kept in TMouseGesture::Shown
// exactly as it was drawn. Each Draw… call erases that figure when there is one
// and otherwise draws the figure of the gesture's current state, so the calls
// come in pairs and an erase never depends on what the grid has become since
// the figure was drawn (scrolled, resized, shrunk by a handler).
#include <algorithm>

#include "grid/TavoGrid.h"
#include "grid/interaction/MouseGesture.h"

namespace tavo {

void TCustomTavoGrid::ToggleGestureFigure(const TGestureFigure& F) {
    TCanvas& canvas = Peer().ScreenCanvas();
    if (F.kind == TGestureFigure::Line) {
        const TPen saved = canvas.Pen;
        canvas.Pen = TPen{};
        canvas.Pen.Style = psDot;
        canvas.Pen.Mode = pmXor;
        canvas.Pen.Width = 1;
        canvas.Pen.Color = clBlack;
        canvas.MoveTo(F.From.X, F.From.Y);
        canvas.LineTo(F.To.X, F.To.Y);
        canvas.Pen = saved;
    } else if (F.kind == TGestureFigure::FocusRect) {
        BeginCellClip(canvas, F.Clip);
        canvas.DrawFocusRect(F.Rect);
        EndCellClip(canvas);
    }
}

void TCustomTavoGrid::EraseGestureFigure() {
    TGestureFigure& shown = gesture_->Shown;
    if (shown.kind == TGestureFigure::None) return;
    const TGestureFigure f = shown;
    shown = TGestureFigure{};
    ToggleGestureFigure(f);
}

void TCustomTavoGrid::DrawGestureOutline(const TGridLayout& L, TCellRange Range) {
    if (gesture_->Shown.kind != TGestureFigure::None) {
        EraseGestureFigure();
        return;
    }
    // The positions come from the grid as it is now: a drag may have scrolled since
    // the caller's layout was taken. The layout only gives the band to clip to.
    TGestureFigure f;
    f.kind = TGestureFigure::FocusRect;
    f.Rect = RangeToRect(Range, true);
    f.Rect.Right = PixelOf(int64_t{f.Rect.Right} - 1);
    f.Rect.Bottom = PixelOf(int64_t{f.Rect.Bottom} - 1);
    f.Clip = {L.Horz.FixedEnd, L.Vert.FixedEnd, Width(), Height()};
    gesture_->Shown = f;
    ToggleGestureFigure(f);
}

void TCustomTavoGrid::DrawMoveOutline(const TGridLayout& L) {
    const TCellRange& s = gesture_->MoveSource;
    const TCellCoord d = gesture_->MoveOffset;
    DrawGestureOutline(L, {s.Left + d.X, s.Top + d.Y, s.Right + d.X, s.Bottom + d.Y});
}

void TCustomTavoGrid::DrawFillOutline(const TGridLayout& L) {
    DrawGestureOutline(L, FillTargetRange(gesture_->FillSource, gesture_->FillOffset));
}

void TCustomTavoGrid::DrawSizingLine(const TGridLayout& L) {
    if (gesture_->Shown.kind != TGestureFigure::None) {
        EraseGestureFigure();
        return;
    }
    TGestureFigure f;
    f.kind = TGestureFigure::Line;
    const int32_t pos = gesture_->SizingPos;
    if (mouseState_ == msRowSizing) {
        f.From = {0, pos};
        f.To = {L.Horz.CellsEnd, pos};
    } else {
        f.From = {pos, 0};
        f.To = {pos, L.Vert.CellsEnd};
    }
    gesture_->Shown = f;
    ToggleGestureFigure(f);
}

}  // namespace tavo
