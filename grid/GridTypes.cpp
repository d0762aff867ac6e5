// Small helpers over cell coordinates and ranges.
#include "grid/GridTypes.h"

#include <ostream>

#include <algorithm>

namespace tavo {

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
    if (Cell.X > MaxX)
        Cell.X = MaxX;
    else if (Cell.X < MinX)
        Cell.X = MinX;
    if (Cell.Y > MaxY)
        Cell.Y = MaxY;
    else if (Cell.Y < MinY)
        Cell.Y = MinY;
}

bool RangesOverlap(const TCellRange& A, const TCellRange& B) {
    // Some cell of A lies in B exactly when the two inclusive rectangles meet
    // (and A is not empty).
    return A.Left <= A.Right && A.Top <= A.Bottom && std::max(A.Left, B.Left) <= std::min(A.Right, B.Right) &&
           std::max(A.Top, B.Top) <= std::min(A.Bottom, B.Bottom);
}

}  // namespace tavo
