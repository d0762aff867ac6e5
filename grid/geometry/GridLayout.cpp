// The grid's pixel layout of both axes, hit testing, cell rectangles and the
// sizing-line hit test. The layout is never stored: every caller computes it from
// the current state, so extents, counts, options and the client size may change
// at any time.
#include <algorithm>
#include <climits>

#include "grid/TavoGrid.h"

namespace tavo {

TGridLayout TCustomTavoGrid::ComputeFixedLayout() const {
    TGridLayout L;
    L.Horz.FixedCount = fixedCols_;
    L.Horz.FirstIndex = topLeftCell_.X;
    L.Horz.CellCount = colCount_;
    L.Horz.Extents = &colWidths_;
    L.Horz.DefaultExtent = defaultColWidth_;
    bool vertLines = HasOption(options_, goFixedVertLine) || HasOption(options_, goVertLine);
    ComputeAxisFixed(L.Horz, vertLines ? gridLineWidth_ : 0, showRowTitle_);

    L.Vert.FixedCount = fixedRows_;
    L.Vert.FirstIndex = topLeftCell_.Y;
    L.Vert.CellCount = rowCount_;
    L.Vert.Extents = &rowHeights_;
    L.Vert.DefaultExtent = defaultRowHeight_;
    bool horzLines = HasOption(options_, goFixedHorzLine) || HasOption(options_, goHorzLine);
    ComputeAxisFixed(L.Vert, horzLines ? gridLineWidth_ : 0, showColTitle_);
    return L;
}

TGridLayout TCustomTavoGrid::ComputeLayoutFor(int32_t Width, int32_t Height) const {
    TGridLayout L = ComputeFixedLayout();
    ComputeAxisVisible(L.Horz, Width);
    ComputeAxisVisible(L.Vert, Height);
    return L;
}

TGridLayout TCustomTavoGrid::ComputeLayout() const { return ComputeLayoutFor(ClientWidth(), ClientHeight()); }

TCellCoord TCustomTavoGrid::CellAtPoint(int32_t X, int32_t Y, const TGridLayout& Layout) const {
    return {AxisIndexAt(Layout.Horz, X), AxisIndexAt(Layout.Vert, Y)};
}

TCellCoord TCustomTavoGrid::TopLeftToShow(TCellCoord Cell, const TGridLayout& Layout) const {
    return {AxisFirstIndexFor(Layout.Horz, Cell.X), AxisFirstIndexFor(Layout.Vert, Cell.Y)};
}

int32_t TCustomTavoGrid::CellStartPos(const TAxisLayout& Axis, int32_t Index, bool Horizontal) const {
    return PixelOf(AxisCellStart(Axis, Index, Horizontal ? columnPixelOffset_ : 0));
}

TRect TCustomTavoGrid::RangeToRect(TCellRange Range, bool WithLine) const {
    if (Range.Right < Range.Left || Range.Bottom < Range.Top) return {0, 0, 0, 0};
    // Cell positions read only the fixed part of the layout, so the walk over the
    // visible cells is skipped; the result is that of the full layout.
    TGridLayout L = ComputeFixedLayout();
    auto edges = [&](const TAxisLayout& A, int32_t First, int32_t Last, int32_t Offset, int32_t& Lo, int32_t& Hi) {
        Lo = PixelOf(AxisCellStart(A, First, Offset));
        Hi = PixelOf(AxisCellStart(A, Last, Offset) + A.ExtentOf(Last) + (WithLine ? A.AxisLineWidth : 0));
    };
    TRect R;
    edges(L.Horz, Range.Left, Range.Right, columnPixelOffset_, R.Left, R.Right);
    edges(L.Vert, Range.Top, Range.Bottom, 0, R.Top, R.Bottom);
    return R;
}

TRect TCustomTavoGrid::CellPixelRect(int32_t ACol, int32_t ARow) const {
    return RangeToRect({ACol, ARow, ACol, ARow}, false);
}

TRect TCustomTavoGrid::CornersToRect(int32_t Col1, int32_t Row1, int32_t Col2, int32_t Row2) const {
    return RangeToRect(NormalizeRange({Col1, Row1}, {Col2, Row2}), false);
}

int32_t TCustomTavoGrid::VisibleColCount() const { return ComputeLayout().Horz.LastFullIndex - topLeftCell_.X + 1; }
int32_t TCustomTavoGrid::VisibleRowCount() const { return ComputeLayout().Vert.LastFullIndex - topLeftCell_.Y + 1; }

// ================================================================ sizing-line hit test

bool AxisSizingHit(const TAxisLayout& A, int32_t P, int32_t CellIndex, int32_t AreaFirst, int32_t AreaLast,
                   int32_t AreaRectFirst, int32_t AreaRectLast, int32_t& Index, int32_t& SizingPos,
                   int32_t& SizingOfs) {
    // A thin line gets a 7-pixel grip centred on it; a wide line is its own grip.
    int32_t zone = A.AxisLineWidth, back = 0;
    if (A.AxisLineWidth < 7) {
        zone = 7;
        back = static_cast<int32_t>((7 - int64_t{A.AxisLineWidth}) / 2);
    }
    // Inner lines of a merged area cannot be dragged, and its outer edges only
    // from the grip pixels at the area's own edge.
    if (AreaFirst != AreaLast) {
        if (AreaFirst < CellIndex && CellIndex < AreaLast) return false;
        if (CellIndex == AreaFirst && int64_t{P} - AreaRectFirst > back) return false;
        if (CellIndex == AreaLast && int64_t{AreaRectLast} - P > back) return false;
    }
    int32_t line = 0;
    int32_t i = AxisSizingLine(A, P, back, zone, line);
    if (i >= 0) {
        Index = i;
        if (P > line && A.ExtentOf(i + 1) < 0) {
            // Right of (below) a run of hidden cells, the drag sizes the last hidden one.
            int32_t shown = AxisFirstExtentAtLeast(A, i + 1, A.CellCount, 0);
            Index = shown < A.CellCount ? shown - 1 : i + 1;
        }
        SizingPos = line;
        SizingOfs = PixelOf(int64_t{line} - P);
        return true;
    }
    if (A.CellsEnd == A.ClientExtent && int64_t{A.ClientExtent} - back <= P && P <= A.ClientExtent) {
        SizingPos = A.ClientExtent;
        SizingOfs = PixelOf(int64_t{A.ClientExtent} - P);
        Index = A.LastFullIndex + 1;
        return true;
    }
    return false;
}

void TCustomTavoGrid::HitTestSizing(int32_t X, int32_t Y, int32_t& State, int32_t& Index, int32_t& SizingPos,
                                    int32_t& SizingOfs, TGridLayout& Layout) {
    State = msIdle;
    if (X < 0 || Y < 0) return;
    Index = -1;
    TTavoGridOptions opts = options_;  // the design-time sizing options never apply here
    bool cols = HasOption(opts, goColSizing), rows = HasOption(opts, goRowSizing);
    if (!cols && !rows) return;
    Layout.Vert.ClientExtent = ClientHeight();
    Layout.Horz.ClientExtent = ClientWidth();
    TCellCoord cell = CellAtPoint(X, Y, Layout);
    ClampCell(cell, 0, 0, colCount_ - 1, rowCount_ - 1);
    TCellRange area = CellSpan(cell.X, cell.Y);
    TRect areaRect = RangeToRect(area, true);
    if (CellInRange(cell.X, cell.Y, selection_.Range())) return;  // no sizing starts inside the selection
    if (X >= Layout.Horz.TitleEnd && cols && (clientSizeable_ || Y <= Layout.Vert.FixedEnd)) {
        if (AxisSizingHit(Layout.Horz, X, cell.X, area.Left, area.Right, areaRect.Left, areaRect.Right, Index,
                          SizingPos, SizingOfs))
            State = msColSizing;
    }
    if (Y >= Layout.Vert.TitleEnd && rows && (clientSizeable_ || X <= Layout.Horz.FixedEnd)) {
        if (AxisSizingHit(Layout.Vert, Y, cell.Y, area.Top, area.Bottom, areaRect.Top, areaRect.Bottom, Index,
                          SizingPos, SizingOfs))
            State = msRowSizing;
    }
}

bool TCustomTavoGrid::IsOverSizingLine(int32_t X, int32_t Y) {
    if (mouseState_ != msIdle) return true;
    TGridLayout L = ComputeLayout();
    int32_t state = 0, index = 0, pos = 0, ofs = 0;
    HitTestSizing(X, Y, state, index, pos, ofs, L);
    return state != msIdle;
}

}  // namespace tavo
