// Scrolling: the scroll position, pixel moves and the scroll bars.
#include "grid/TavoGrid.h"

namespace tavo {

// FIXME: stubs until scrolling lands.
void TCustomTavoGrid::ScrollCellIntoView(TCellCoord) {}
// Stores the position as given; nothing here brings it into range, so KeyDown clamps its target
// before calling.
void TCustomTavoGrid::SetTopLeftCell(int32_t ALeft, int32_t ATop) { topLeftCell_ = {ALeft, ATop}; }
void TCustomTavoGrid::AfterTopLeftMoved(TCellCoord) {}
// Zeroes Amount and returns false, so a caller that reads either result sees no shift.
bool TCustomTavoGrid::ScrollShift(const TAxisLayout&, int32_t, int32_t, int32_t& Amount) { Amount = 0; return false; }
void TCustomTavoGrid::ScrollClientArea(int32_t, int32_t, const TGridLayout&) {}
// The event is optional: with no handler assigned the call does nothing.
void TCustomTavoGrid::NotifyTopLeftChanged() { if (OnTopLeftChanged) OnTopLeftChanged(this); }
void TCustomTavoGrid::ScrollByBar(int, int, int) {}
void TCustomTavoGrid::ScrollSingleColumn(int, int) {}
void TCustomTavoGrid::SyncScrollThumbs() {}
bool TCustomTavoGrid::IsScrollBarShown(int) const { return false; }
void TCustomTavoGrid::SyncScrollRanges() {}
void TCustomTavoGrid::WMSize() { SyncScrollRanges(); }
// The first argument names the bar: 0 for the horizontal one here, 1 for the vertical one below.
void TCustomTavoGrid::WMHScroll(int Code, int Pos) { ScrollByBar(0, Code, Pos); }
void TCustomTavoGrid::WMVScroll(int Code, int Pos) { ScrollByBar(1, Code, Pos); }
void TCustomTavoGrid::CMShowingChanged() { if (Showing()) SyncScrollRanges(); }

}  // namespace tavo
