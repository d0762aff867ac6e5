// Axis geometry: extents, the pixel layout, hit testing, cell rectangles, and the
// common body of the ColCount and RowCount setters.
#include "grid/TavoGrid.h"

namespace tavo {

// FIXME: stubs until the geometry lands.
void ResizeExtentArray(TExtentArray&, int32_t, int32_t, int32_t) {}
void SetExtentCount(TExtentArray&, int32_t, int32_t) {}
bool SameExtents(const TExtentArray& A, const TExtentArray& B) { return A.values_ == B.values_; }

int32_t TCustomTavoGrid::GetColWidth(int32_t ACol) const {
    return (colWidths_.Exists() && ACol >= 0 && ACol < colCount_) ? colWidths_.Get(ACol) : defaultColWidth_;
}
int32_t TCustomTavoGrid::GetRowHeight(int32_t ARow) const {
    return (rowHeights_.Exists() && ARow >= 0 && ARow < rowCount_) ? rowHeights_.Get(ARow) : defaultRowHeight_;
}
void TCustomTavoGrid::SetColWidth(int32_t, int32_t) {}
void TCustomTavoGrid::SetRowHeight(int32_t, int32_t) {}
bool TCustomTavoGrid::IsColSizable(int32_t ACol) const { return ACol != 0; }
bool TCustomTavoGrid::IsRowSizable(int32_t ARow) const { return ARow != 0; }
bool TCustomTavoGrid::IsTabStop(int32_t) const { return true; }
TGridLayout TCustomTavoGrid::ComputeFixedLayout() const { return {}; }
TGridLayout TCustomTavoGrid::ComputeLayoutFor(int32_t, int32_t) const { return {}; }
TGridLayout TCustomTavoGrid::ComputeLayout() const { return ComputeLayoutFor(ClientWidth(), ClientHeight()); }
TCellCoord TCustomTavoGrid::CellAtPoint(int32_t, int32_t, const TGridLayout&) const { return {}; }
TCellCoord TCustomTavoGrid::TopLeftToShow(TCellCoord Cell, const TGridLayout&) const { return Cell; }
int32_t TCustomTavoGrid::CellStartPos(const TAxisLayout&, int32_t, bool) const { return 0; }
TRect TCustomTavoGrid::RangeToRect(TCellRange, bool) const { return {}; }
TRect TCustomTavoGrid::CellPixelRect(int32_t ACol, int32_t ARow) const { return RangeToRect({ACol, ARow, ACol, ARow}, false); }
TRect TCustomTavoGrid::CornersToRect(int32_t Col1, int32_t Row1, int32_t Col2, int32_t Row2) const {
    return RangeToRect(NormalizeRange({Col1, Row1}, {Col2, Row2}), false);
}
void TCustomTavoGrid::HitTestSizing(int32_t, int32_t, int32_t& State, int32_t&, int32_t&, int32_t&, TGridLayout&) { State = 0; }
bool TCustomTavoGrid::IsOverSizingLine(int32_t, int32_t) { return mouseState_ != 0; }
int32_t TCustomTavoGrid::VisibleColCount() const { return ComputeLayout().Horz.LastFullIndex - topLeftCell_.X + 1; }
int32_t TCustomTavoGrid::VisibleRowCount() const { return ComputeLayout().Vert.LastFullIndex - topLeftCell_.Y + 1; }
void TCustomTavoGrid::ResizeGrid(int32_t NewColCount, int32_t NewRowCount) {
    colCount_ = NewColCount;
    rowCount_ = NewRowCount;
    if (fixedCols_ + 1 >= NewColCount) fixedCols_ = NewColCount - 2;
    if (fixedRows_ + 1 >= NewRowCount) fixedRows_ = NewRowCount - 2;
    RepaintGrid();
}
void TCustomTavoGrid::ResizeGridBody(const TGridLayout&, bool, int32_t, int32_t) {}
void TCustomTavoGrid::AfterGridResized(int32_t, int32_t) {}
void TCustomTavoGrid::ShiftAxisCells(int32_t, int32_t, bool) {}
void TCustomTavoGrid::RepaintFromColumn(int32_t) {}
void TCustomTavoGrid::RepaintFromRow(int32_t) {}
void TCustomTavoGrid::AfterColWidthsChanged() {}
void TCustomTavoGrid::AfterRowHeightsChanged() {}
void TCustomTavoGrid::CMFontChanged() {}
void TCustomTavoGrid::CMCtl3DChanged() { RecreateWnd(); }
void TCustomTavoGrid::DefineProperties(TFiler&) {}

}  // namespace tavo
