// The per-axis pixel layout, computed afresh from the grid's state on every use,
// and the axis arithmetic over it. The functions below are written once for both
// axes and work on plain values (an axis layout plus its extent source), so they
// are tested without a grid or a window.
//
// Positions are summed in 64 bits; a position that leaves the 32-bit range (only
// possible with absurd extents or line widths) is pinned at the range's end when
// it is stored in a 32-bit field or rectangle.
#pragma once

#include <cstdint>

#include "grid/geometry/Extents.h"

namespace tavo {

struct TAxisLayout {
    int32_t AxisLineWidth = 0;   // width of the line after each cell; 0 when the axis draws no lines
    int32_t TitleEnd = 0;        // pixel just past the title band and its line (0 when the title is hidden)
    int32_t FixedEnd = 0;        // pixel just past the fixed cells
    int32_t CellsEnd = 0;        // pixel just past the last cell shown, or ClientExtent when it is cut off
    int32_t ClientExtent = 0;    // client width or height the layout was computed for
    int32_t LastFullIndex = 0;   // last scrolling index shown in full (FirstIndex when even that one is cut off)
    int32_t LastFullEnd = 0;     // pixel just past LastFullIndex and its line
    int32_t FixedCount = 0;      // FixedCols or FixedRows
    int32_t FirstIndex = 0;      // TopLeftCell.X or .Y
    int32_t CellCount = 0;       // ColCount or RowCount
    // The extent function of the axis: the extent array (may be absent) and the default.
    const TExtentArray* Extents = nullptr;
    int32_t DefaultExtent = 0;
    // Entries of the array that count: those of cells 0 .. CellCount - 1.
    int32_t StoredCount() const {
        if (!Extents || !Extents->Exists()) return 0;
        return Extents->Count() < CellCount ? Extents->Count() : CellCount;
    }
    // GetColWidth / GetRowHeight: the stored extent for 0 <= Index < CellCount, else the default.
    int32_t ExtentOf(int32_t Index) const {
        return (Index >= 0 && Index < StoredCount()) ? Extents->Get(Index) : DefaultExtent;
    }
};

struct TGridLayout {
    TAxisLayout Horz;  // columns
    TAxisLayout Vert;  // rows
};

// A 64-bit position as a 32-bit pixel, pinned at the ends of the range.
int32_t PixelOf(int64_t Position);

// ---------------------------------------------------------------- range arithmetic
// Sum over i = From .. To - 1 of (ExtentOf(i) + AxisLineWidth); 0 when To <= From.
int64_t AxisSpan(const TAxisLayout& A, int32_t From, int32_t To);
// The first i in From .. To - 1 at which Base + AxisSpan(From, i + 1) > P, that is the
// first cell whose far edge (line included) lies past P; To when there is none.
int32_t AxisFirstPast(const TAxisLayout& A, int32_t From, int32_t To, int64_t Base, int64_t P);
// The last i in From .. To - 1 with AxisSpan(i, To) > Space; From - 1 when there is none.
int32_t AxisLastPast(const TAxisLayout& A, int32_t From, int32_t To, int64_t Space);
// The first (last) i in From .. To - 1 with ExtentOf(i) >= Threshold; To (From - 1) when none.
int32_t AxisFirstExtentAtLeast(const TAxisLayout& A, int32_t From, int32_t To, int32_t Threshold);
int32_t AxisLastExtentAtLeast(const TAxisLayout& A, int32_t From, int32_t To, int32_t Threshold);

// ---------------------------------------------------------------- the layout of one axis
// Fills AxisLineWidth, TitleEnd and FixedEnd; FixedCount, FirstIndex, CellCount,
// Extents and DefaultExtent must be set.
void ComputeAxisFixed(TAxisLayout& A, int32_t LineWidth, bool TitleShown);
// Fills ClientExtent, CellsEnd, LastFullIndex and LastFullEnd for a client extent E:
// the cells from FirstIndex on are laid out after FixedEnd until one no longer fits
// (a cell whose line alone falls outside still counts as shown in full).
void ComputeAxisVisible(TAxisLayout& A, int32_t E);
// The index under pixel P: 0 in the title band, a fixed index in the fixed band,
// otherwise a scrolling index from FirstIndex on; a grid line belongs to the cell
// before it; beyond the last cell, the last candidate.
int32_t AxisIndexAt(const TAxisLayout& A, int32_t P);
// The smallest first scrolling index from which Last is shown in full; cells with
// no positive extent are never chosen as the first one.
int32_t AxisFirstIndexFor(const TAxisLayout& A, int32_t Last);
// The left (top) pixel of cell Index, also for cells scrolled out of view.
// PixelOffset is subtracted from every scrolling cell (ColumnPixelOffset on columns).
int64_t AxisCellStart(const TAxisLayout& A, int32_t Index, int32_t PixelOffset);

// The sizing-line walk: the lines after cells 1 .. FixedCount and FirstIndex ..
// CellCount - 1, ending at the first line past CellsEnd. Returns the first cell i
// whose line position Line (its far edge, without the line) satisfies
// Line - Back <= P <= Line - Back + Zone, with Line in LinePos; -1 when none.
int32_t AxisSizingLine(const TAxisLayout& A, int32_t P, int32_t Back, int32_t Zone, int32_t& LinePos);
// Whether pixel P (X for columns, Y for rows) grips a sizing line of the axis. The
// cell under the point is CellIndex; its merged area spans AreaFirst .. AreaLast,
// whose pixels (line included) run from AreaRectFirst to AreaRectLast. On a hit
// sets Index (the cell to size), SizingPos (the line) and SizingOfs (line - P).
bool AxisSizingHit(const TAxisLayout& A, int32_t P, int32_t CellIndex, int32_t AreaFirst, int32_t AreaLast,
                   int32_t AreaRectFirst, int32_t AreaRectLast, int32_t& Index, int32_t& SizingPos,
                   int32_t& SizingOfs);

}  // namespace tavo
