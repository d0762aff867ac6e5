// The state a paint derives from its one layout. Private to the rendering sources.
#pragma once

#include "grid/TavoGrid.h"

namespace tavo {

// The values every paint derives from its one layout.
struct TCustomTavoGrid::TPaintValues {
    int32_t RightLimit = 0;     // min(Width, Horz.CellsEnd): where the scrolling bands stop
    int32_t BottomLimit = 0;    // min(Height, Vert.CellsEnd)
    int32_t FirstPaintCol = 0;  // leftmost master column of an area reaching into TopLeftCell.X
    int32_t FirstPaintRow = 0;  // topmost master row of an area reaching into TopLeftCell.Y
    int32_t LastPaintCol = 0;   // last, possibly cut, column shown
    int32_t LastPaintRow = 0;
};
// One of the nine paint regions: its clip, the cells it loops over (starting at
// pixel CellLeft/CellTop, left of or above the clip for areas scrolled partly out),
// the cells whose lines it draws, its draw state and its line colours.
struct TCustomTavoGrid::TPaintRegion {
    TRect Clip;
    int32_t FirstCol = 0, LastCol = 0, FirstRow = 0, LastRow = 0;
    int64_t CellLeft = 0, CellTop = 0;
    int32_t LineFirstCol = 0, LineFirstRow = 0;
    TTavoGridDrawState State = 0;
    TColor LineColor = 0, OffColor = 0;
    bool HorzOn = true, VertOn = true;  // goFixedHorzLine/goHorzLine, goFixedVertLine/goVertLine
};

}  // namespace tavo
