// The grid's focus and selection: the focused cell (CurrentCell), the far corner a
// selection step or drag moved (SelectionEnd) and the selected rectangle
// (SelectedRange), with the rules that keep the three inside the data cells.
//
// The class owns the values and the rules that need nothing but the grid's counts
// (TSelectionBounds); the grid supplies what needs its cells (merged areas, hidden
// extents, the OnSelectCell question) and does the repainting. The rules are free
// functions over plain values, so they are tested without a grid.
#pragma once

#include <cstdint>

#include "grid/GridTypes.h"

namespace tavo {

// What the selection rules need to know of the grid.
struct TSelectionBounds {
    int32_t FixedCols = 0;   // the data cells start at column FixedCols + 1
    int32_t FixedRows = 0;   // ... and at row FixedRows + 1
    int32_t ColCount = 0;    // the last data column is ColCount - 1
    int32_t RowCount = 0;    // the last data row is RowCount - 1
    bool RowSelect = false;  // goRowSelect: a selection covers whole rows of data cells
};

// The data cells: columns FixedCols + 1 .. ColCount - 1, rows FixedRows + 1 .. RowCount - 1.
TCellRange DataCellsOf(const TSelectionBounds& B);
// Cell with each coordinate pinned into the data cells.
TCellCoord ClampToDataCells(TCellCoord Cell, const TSelectionBounds& B);
// Range with each corner pinned into the data cells.
TCellRange ClampToDataCells(const TCellRange& Range, const TSelectionBounds& B);
// The cell the focus goes to for a merged area: its master cell, kept among the data
// cells when a host merged an area that reaches into the fixed band.
TCellCoord FocusCellOf(const TCellRange& Area, const TSelectionBounds& B);
// A selection end under goRowSelect reaches the last column; without it, End itself.
TCellCoord RowSelectEnd(TCellCoord End, const TSelectionBounds& B);
// A range under goRowSelect covers every data column; without it, Range itself.
TCellRange RowSelectRange(TCellRange Range, const TSelectionBounds& B);
// The selection a focus on Cell alone makes: the focus, its end at the far corner
// of Area (Cell's merged area), the range from Cell to that end.
TCellRange SingleCellRange(TCellCoord Cell, const TCellRange& Area, const TSelectionBounds& B);

// The three values and their invariants. Between operations of the grid:
//   Current  lies among the data cells (and is the master cell of its merged area,
//            which the grid keeps, since only it knows the areas);
//   End      lies among the data cells;
//   Range    lies among the data cells (under goRowSelect it spans every data column).
// After the user's own moves and drags the range also holds Current and End (Agrees);
// a host's handlers may break that agreement (a refused OnSelectCell keeps the focus
// while the range moves, an insert gives back the range it saved), never the rest.
// Inside an operation the grid may set them one at a time; Holds checks the whole.
class TGridSelection {
public:
    const TCellCoord& Current() const { return current_; }
    const TCellCoord& End() const { return end_; }
    const TCellRange& Range() const { return range_; }

    void SetCurrent(TCellCoord Cell) { current_ = Cell; }
    void SetEnd(TCellCoord Cell) { end_ = Cell; }
    void SetRange(const TCellRange& Range) { range_ = Range; }
    // All three at once: a state saved earlier (undo, a failed load's rollback).
    void Assign(TCellCoord Current, TCellCoord End, const TCellRange& Range);

    // The focus on the first data cell, alone selected (the grid's initial state).
    void Reset(const TSelectionBounds& B);
    // After the counts changed: a focus or end that the grid no longer holds goes to
    // Fallback, pinned into the data cells (End keeps the row-select rule), a range is pinned into the data cells,
    // and under goRowSelect the end and range reach the last column again.
    void KeepInside(TCellCoord Fallback, const TSelectionBounds& B);
    // The invariants above, for the grid's own checks and for tests.
    bool Holds(const TSelectionBounds& B) const;
    // The range holds Current and End.
    bool Agrees() const;

private:
    TCellCoord current_;
    TCellCoord end_;
    TCellRange range_;
};

}  // namespace tavo
