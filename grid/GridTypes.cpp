// Small helpers over cell coordinates and ranges.
#include "grid/GridTypes.h"

#include <algorithm>
#include <ostream>

namespace tavo {

// Plain arithmetic on cell coordinates and inclusive ranges, without consulting a grid. ClampCell
// changes its argument in place; the range helpers return their result, and ClampPastTitles clamps
// both corners of a copy through ClampCell.
std::ostream& operator<<(std::ostream& Out, const TCellCoord& C) { return Out << "(" << C.X << ", " << C.Y << ")"; }
std::ostream& operator<<(std::ostream& Out, const TCellRange& R) {
    return Out << "(" << R.Left << ", " << R.Top << ", " << R.Right << ", " << R.Bottom << ")";
}

TCellRange NormalizeRange(TCellCoord A, TCellCoord B) {
    return {std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y)};
}

bool CellInRange(int32_t ACol, int32_t ARow, const TCellRange& Range) {
    return Range.Left <= ACol && ACol <= Range.Right && Range.Top <= ARow && ARow <= Range.Bottom;
}

void ClampCell(TCellCoord& Cell, int32_t MinX, int32_t MinY, int32_t MaxX, int32_t MaxY) {
    // The upper limit is tested first and at most one applies: with MinX 1 and MaxX 0, X = 5 ends
    // at 0.
    if (Cell.X > MaxX)
        Cell.X = MaxX;
    else if (Cell.X < MinX)
        Cell.X = MinX;
    if (Cell.Y > MaxY)
        Cell.Y = MaxY;
    else if (Cell.Y < MinY)
        Cell.Y = MinY;
}

// A crossed B needs no test of its own, as its larger Left then exceeds the smaller Right. Columns
// 1..3 and 3..5 meet, since 3 <= 3.
bool RangesOverlap(const TCellRange& A, const TCellRange& B) {
    // Some cell of A lies in B exactly when the two inclusive rectangles meet
    // (and A is not empty).
    return A.Left <= A.Right && A.Top <= A.Bottom && std::max(A.Left, B.Left) <= std::min(A.Right, B.Right) &&
           std::max(A.Top, B.Top) <= std::min(A.Bottom, B.Bottom);
}

bool RangeContains(const TCellRange& Outer, const TCellRange& Inner) {
    return Outer.Left <= Inner.Left && Inner.Right <= Outer.Right && Outer.Top <= Inner.Top &&
           Inner.Bottom <= Outer.Bottom;
}

// The hull can cover cells of neither range: (1, 1, 2, 2) and (4, 4, 5, 5) give (1, 1, 5, 5).
TCellRange RangeHull(const TCellRange& A, const TCellRange& B) {
    return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
            std::max(A.Bottom, B.Bottom)};
}

TCellRange ClampPastTitles(const TCellRange& Range, int32_t ColCount, int32_t RowCount) {
    TCellCoord tl{Range.Left, Range.Top}, br{Range.Right, Range.Bottom};
    // With 5 columns and 5 rows, (0, 0, 9, 2) becomes (1, 1, 4, 2).
    ClampCell(tl, 1, 1, ColCount - 1, RowCount - 1);
    ClampCell(br, 1, 1, ColCount - 1, RowCount - 1);
    return {tl.X, tl.Y, br.X, br.Y};
}

}  // namespace tavo
