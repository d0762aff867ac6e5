// Paint: layout -> lines per region -> cells per region -> selection frame ->
// fills beyond the last cell. Also the repaint requests and gesture feedback.
#include "grid/TavoGrid.h"

namespace tavo {

void TCustomTavoGrid::RepaintGrid() {
    if (autoUpdate_) Invalidate();
}

// FIXME: stubs until painting lands.
void TCustomTavoGrid::Paint() {}
void TCustomTavoGrid::RepaintRange(TCellRange) {}
void TCustomTavoGrid::RepaintSelectionChange(TCellRange) {}
bool TCustomTavoGrid::HasGridFocus() const { return Focused(); }
void TCustomTavoGrid::DrawMoveOutline(const TGridLayout&) {}
void TCustomTavoGrid::DrawFillOutline(const TGridLayout&) {}
void TCustomTavoGrid::DrawSizingLine(const TGridLayout&) {}
void TCustomTavoGrid::BeginCellClip(TCanvas& Canvas, const TRect& R) {
    savedClip_ = Canvas.GetClipRect();
    clipSaved_ = true;
    Canvas.SetClipRect(R);
}
void TCustomTavoGrid::EndCellClip(TCanvas& Canvas) {
    Canvas.SetClipRect(clipSaved_ ? savedClip_ : std::nullopt);
    savedClip_.reset();
    clipSaved_ = false;
}

}  // namespace tavo
