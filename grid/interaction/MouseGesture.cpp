// The pure rules of the mouse gestures: the move/fill zone around the selection,
// a fill drag's direction and extension, the shifted block's bounds and the
// timer's directions. The grid's handlers (Mouse.cpp) call these.
#include "grid/interaction/MouseGesture.h"

#include <climits>
#include <cstdlib>

namespace tavo {

void TMouseGesture::ResetDrag() {
    SizingIndex = SizingPos = SizingOfs = 0;
    MoveSource = FillSource = TCellRange{};
    MoveGrab = MoveOffset = FillOffset = TCellCoord{};
    FillDirection = 0;
}

uint8_t MoveFillZone(const TRect& R, int32_t X, int32_t Y, bool Ctrl, bool CanCopyMove, bool CanFill) {
    if (X < 0 || Y < 0 || (!CanCopyMove && !CanFill)) return 0;
    const int64_t x = X, y = Y;
    // The band reaches two pixels outside R (strictly inside R grown by 3).
    const bool inside = int64_t{R.Left} - 3 < x && x < int64_t{R.Right} + 3 && int64_t{R.Top} - 3 < y &&
                        y < int64_t{R.Bottom} + 3;
    if (!inside) return 0;
    // With R.Left 10 and R.Right 110 the side edges answer at x 8 to 12 and 107 to 112; the band
    // test above cuts off 113, which dr < 4 alone would accept.
    const int64_t dl = std::llabs(x - R.Left), dr = std::llabs(x - R.Right), dt = std::llabs(y - R.Top),
                  db = std::llabs(y - R.Bottom);
    if (!(dl < 3 || dr < 4 || dt < 3 || db < 4)) return 0;
    // Ctrl is tested before the corner, so Ctrl on the fill handle means copy, and with copy-move
    // off it gives 0 instead of falling back to filling.
    uint8_t result = 4;
    if (Ctrl) result = 5;
    else if (dr <= 4 && db <= 5) result = 6;
    if ((result == 4 || result == 5) && !CanCopyMove) return 0;
    if (result == 6 && !CanFill) return 0;
    return result;
}

namespace {
// V rounded away from zero to a whole number of periods P (P > 0).
int64_t RoundToPeriods(int64_t V, int64_t P) {
    // Stepping V one toward zero first keeps exact multiples unchanged: with P 3, 3 stays 3, 4
    // becomes 6 and -4 becomes -6. Zero would not stay zero for P above 1, so the caller leaves it
    // out.
    if (V > 0) return ((V - 1) / P + 1) * P;
    return ((V + 1) / P - 1) * P;
}
int32_t Clamp32(int64_t V) {
    return static_cast<int32_t>(V < INT32_MIN ? INT32_MIN : V > INT32_MAX ? INT32_MAX : V);
}
}  // namespace

TFillStep FillStepToward(const TCellRange& S, TCellCoord Cell, bool SourceHasMerges) {
    TFillStep step;
    const bool inCols = S.Left <= Cell.X && Cell.X <= S.Right, inRows = S.Top <= Cell.Y && Cell.Y <= S.Bottom;
    if (inCols && inRows) return step;
    step.Direction = (inCols && !inRows) ? 2 : 1;
    // v counts from the nearer edge: for source columns 3 to 5, column 7 gives 2 and column 1
    // gives -2. With merges the period is 3, so they become 3 and -3.
    int64_t v;
    if (step.Direction == 1) {
        v = int64_t{Cell.X} - S.Left;
        if (v > 0) v = int64_t{Cell.X} - S.Right;
    } else {
        v = int64_t{Cell.Y} - S.Top;
        if (v > 0) v = int64_t{Cell.Y} - S.Bottom;
    }
    if (SourceHasMerges && v != 0) {
        const int64_t period = step.Direction == 1 ? int64_t{S.Right} - S.Left + 1 : int64_t{S.Bottom} - S.Top + 1;
        v = RoundToPeriods(v, period);
    }
    (step.Direction == 1 ? step.Offset.X : step.Offset.Y) = Clamp32(v);
    return step;
}

TCellRange FillTargetRange(const TCellRange& Source, TCellCoord Offset) {
    int64_t l = Source.Left, t = Source.Top, r = Source.Right, b = Source.Bottom;
    (Offset.X < 0 ? l : r) += Offset.X;
    (Offset.Y < 0 ? t : b) += Offset.Y;
    return NormalizeRange({Clamp32(l), Clamp32(t)}, {Clamp32(r), Clamp32(b)});
}

bool ShiftStaysInData(const TCellRange& S, int64_t DX, int64_t DY, int32_t FixedCols, int32_t FixedRows,
                      int32_t ColCount, int32_t RowCount) {
    // Strict comparisons, because data cells run from FixedCols + 1 to ColCount - 1. For a fill
    // this also bounds the extended range, whose moved edge is the shifted block's outer edge.
    return S.Left + DX > FixedCols && S.Right + DX < ColCount && S.Top + DY > FixedRows && S.Bottom + DY < RowCount;
}

uint32_t TimerDirections(TPoint P, const TGridLayout& L) {
    // The axes are tested separately, so a pointer beyond a corner sets two bits, such as 1 + 4 =
    // 5 for left and up.
    uint32_t d = 0;
    if (P.X < L.Horz.FixedEnd) d |= tdLeft;
    else if (P.X > L.Horz.LastFullEnd) d |= tdRight;
    if (P.Y < L.Vert.FixedEnd) d |= tdUp;
    else if (P.Y > L.Vert.LastFullEnd) d |= tdDown;
    return d;
}

}  // namespace tavo
