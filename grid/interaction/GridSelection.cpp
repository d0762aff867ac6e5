// The rules of the focus and the selection that need only the grid's counts; see
// GridSelection.h. Everything here is constant time.
#include "grid/interaction/GridSelection.h"

#include <algorithm>

namespace tavo {

// With FixedCols 1 and ColCount 5 the columns are 2 .. 4. With ColCount 2 they would be 2 .. 1, an
// empty range in which Right is less than Left.
TCellRange DataCellsOf(const TSelectionBounds& B) {
    return {B.FixedCols + 1, B.FixedRows + 1, B.ColCount - 1, B.RowCount - 1};
}

TCellCoord ClampToDataCells(TCellCoord Cell, const TSelectionBounds& B) {
    ClampCell(Cell, B.FixedCols + 1, B.FixedRows + 1, B.ColCount - 1, B.RowCount - 1);
    return Cell;
}

// The corners are pinned separately, so a range wholly outside shrinks to the nearest edge: with
// data columns 2 .. 4, columns 6 .. 9 become 4 .. 4.
TCellRange ClampToDataCells(const TCellRange& Range, const TSelectionBounds& B) {
    const TCellCoord a = ClampToDataCells(TCellCoord{Range.Left, Range.Top}, B);
    const TCellCoord b = ClampToDataCells(TCellCoord{Range.Right, Range.Bottom}, B);
    return {a.X, a.Y, b.X, b.Y};
}

// Only the near side is raised: with FixedCols 1, an area starting at column 0 gives column 2.
TCellCoord FocusCellOf(const TCellRange& Area, const TSelectionBounds& B) {
    return {std::max(Area.Left, B.FixedCols + 1), std::max(Area.Top, B.FixedRows + 1)};
}

TCellCoord RowSelectEnd(TCellCoord End, const TSelectionBounds& B) {
    if (B.RowSelect) End.X = B.ColCount - 1;
    return End;
}

TCellRange RowSelectRange(TCellRange Range, const TSelectionBounds& B) {
    if (B.RowSelect) {
        Range.Left = B.FixedCols + 1;
        Range.Right = B.ColCount - 1;
    }
    return Range;
}

// The end is extended before the range is built, and the left side afterwards. With row selection,
// data columns 2 .. 4 and a single cell at column 3, the range is first 3 .. 4, then 2 .. 4.
TCellRange SingleCellRange(TCellCoord Cell, const TCellRange& Area, const TSelectionBounds& B) {
    const TCellCoord end = RowSelectEnd({Area.Right, Area.Bottom}, B);
    return RowSelectRange(NormalizeRange(Cell, end), B);
}

// Nothing is checked or pinned here; a saved state must fit the present counts, which Holds can
// confirm.
void TGridSelection::Assign(TCellCoord Current, TCellCoord End, const TCellRange& Range) {
    current_ = Current;
    end_ = End;
    range_ = Range;
}

// The order matters: the end is derived from the new focus, and the range from both.
void TGridSelection::Reset(const TSelectionBounds& B) {
    current_ = {B.FixedCols + 1, B.FixedRows + 1};
    end_ = RowSelectEnd(current_, B);
    range_ = RowSelectRange(NormalizeRange(current_, end_), B);
}

// Only the far limits are tested, so values still within the counts stay put. If ColCount drops
// from 10 to 6, a focus at column 8 goes to Fallback and one at column 4 stays.
void TGridSelection::KeepInside(TCellCoord Fallback, const TSelectionBounds& B) {
    auto outside = [&](TCellCoord p) { return p.X >= B.ColCount || p.Y >= B.RowCount; };
    Fallback = ClampToDataCells(Fallback, B);
    if (outside(current_)) current_ = Fallback;
    if (outside(end_)) end_ = RowSelectEnd(Fallback, B);
    if (range_.Right >= B.ColCount || range_.Bottom >= B.RowCount) range_ = ClampToDataCells(range_, B);
    if (B.RowSelect) {
        // A row selection always reaches the last column, also when the count grew.
        end_ = RowSelectEnd(end_, B);
        range_ = RowSelectRange(range_, B);
    }
}

bool TGridSelection::Holds(const TSelectionBounds& B) const {
    const TCellRange data = DataCellsOf(B);
    auto inData = [&](TCellCoord p) { return CellInRange(p.X, p.Y, data); };
    if (!inData(current_) || !inData(end_)) return false;
    if (!inData({range_.Left, range_.Top}) || !inData({range_.Right, range_.Bottom})) return false;
    // Both corners can lie among the data cells and still be swapped, so their order needs its own
    // test.
    if (range_.Left > range_.Right || range_.Top > range_.Bottom) return false;
    return !B.RowSelect || (range_.Left == data.Left && range_.Right == data.Right);
}

bool TGridSelection::Agrees() const {
    return CellInRange(current_.X, current_.Y, range_) && CellInRange(end_.X, end_.Y, range_);
}

}  // namespace tavo
