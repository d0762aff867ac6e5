// The per-axis pixel layout, computed afresh from the grid's state on every use.
#pragma once

#include <cstdint>

#include "grid/Extents.h"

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
    int32_t ExtentOf(int32_t Index) const {
        return (Extents && Extents->Exists() && Index >= 0 && Index < Extents->Count()) ? Extents->Get(Index)
                                                                                          : DefaultExtent;
    }
};

struct TGridLayout {
    TAxisLayout Horz;  // columns
    TAxisLayout Vert;  // rows
};

}  // namespace tavo
