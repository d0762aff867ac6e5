// The mouse gesture: what a left-button drag is doing between its press and its
// release (the block being moved or filled, the line being sized), and the one XOR
// figure it has on the screen. The grid owns one TMouseGesture; MouseState says
// which gesture is under way. The pure rules of the gestures (the move/fill zone
// around a selection, a fill drag's direction and extension, the timer's
// directions) are free functions over plain values, below.
#pragma once

#include <cstdint>

#include "grid/GridTypes.h"
#include "grid/geometry/Layout.h"
#include "platform/Types.h"

namespace tavo {

// A feedback figure as it was drawn in XOR: drawing it again erases it, whatever
// the grid has become since (scrolled, resized, shrunk).
struct TGestureFigure {
    enum Kind : uint8_t { None = 0, Line, FocusRect };
    Kind kind = None;
    TPoint From, To;  // Line: its two ends
    TRect Rect;       // FocusRect: the rectangle
    TRect Clip;       // FocusRect: the band it was clipped to
};

class TMouseGesture {
public:
    // Sizing (MouseState 2 rows, 3 columns): the index being resized, the client
    // pixel of the dragged line, and that pixel minus the pointer at the press.
    int32_t SizingIndex = 0;
    int32_t SizingPos = 0;
    int32_t SizingOfs = 0;
    // Moving or copying (4, 5): the block, the grabbed cell (inside the block) and
    // the block's current displacement in cells.
    TCellRange MoveSource{};
    TCellCoord MoveGrab{};
    TCellCoord MoveOffset{};
    // Filling (6): the block, the direction (0 none, 1 along the row, 2 along the
    // column) and the extension (only the direction's coordinate is non-zero).
    TCellRange FillSource{};
    uint8_t FillDirection = 0;
    TCellCoord FillOffset{};
    // Client point of the last cursor question (the pointer's last position).
    TPoint LastHitPoint{};
    // The figure on the screen now; kind None when nothing is drawn.
    TGestureFigure Shown;
    // Timer 1 runs (started by the press of a drag, killed at its end).
    bool TimerRunning = false;

    // Forgets the block, line and offsets (not LastHitPoint, not the figure).
    void ResetDrag();
};

// The timer that scrolls and extends a drag while the pointer is outside the view.
constexpr int GestureTimerId = 1;
constexpr int GestureTimerInterval = 60;  // milliseconds

// Directions of a timed step: bits 1 left, 2 right, 4 up, 8 down.
constexpr uint32_t tdLeft = 1, tdRight = 2, tdUp = 4, tdDown = 8;

// The move/fill zone of a selection whose rectangle (line included) is R, for a
// press at (X, Y): 0 outside, 4 on the border (move), 5 with Ctrl (copy), 6 on
// the fill handle at the bottom-right corner. CanCopyMove and CanFill switch the
// gestures off. Points left of or above the client area are never in the zone.
uint8_t MoveFillZone(const TRect& R, int32_t X, int32_t Y, bool Ctrl, bool CanCopyMove, bool CanFill);

// A fill drag toward Cell from Source: the direction (0 inside the source, 1 left
// or right within its rows and on diagonals, 2 above or below within its columns)
// and the extension in cells; with merged areas in the source the extension is
// rounded away from zero to whole source periods.
struct TFillStep {
    uint8_t Direction = 0;
    TCellCoord Offset{};
};
TFillStep FillStepToward(const TCellRange& Source, TCellCoord Cell, bool SourceHasMerges);

// The source extended by a fill offset (a negative X moves Left, a positive X
// Right; the same for Y), normalised.
TCellRange FillTargetRange(const TCellRange& Source, TCellCoord Offset);

// Source shifted by (DX, DY) keeps clear of the titles and fixed bands and inside
// the grid.
bool ShiftStaysInData(const TCellRange& Source, int64_t DX, int64_t DY, int32_t FixedCols, int32_t FixedRows,
                      int32_t ColCount, int32_t RowCount);

// The directions of a timed step for a pointer at client point P.
uint32_t TimerDirections(TPoint P, const TGridLayout& L);

}  // namespace tavo
