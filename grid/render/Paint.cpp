// Paint: layout -> lines per region -> cells per region -> selection frame ->
// fills beyond the last cell.
//
// This file owns the order of a paint and the nine regions it is made of (title
// corner, title bands, fixed bands, data area), each with its own clip, cell loop,
// draw state and line colours, so that title and fixed cells never scroll while the
// rest does. It paints the cells of a region (backgrounds, then PaintCell from
// CellDrawing.cpp) and the selection frame. Lines are drawn by PaintLines.cpp;
// repaint requests and the gesture outlines live in RepaintRequests.cpp. A paint
// reads the grid's state and one layout computed at its start, and keeps nothing.
#include <algorithm>

#include "grid/TavoGrid.h"
#include "grid/render/Paint_p.h"

namespace tavo {

namespace {

constexpr TTavoGridDrawState Titled = DrawStateBit(gdTitled);
constexpr TTavoGridDrawState Fixed = DrawStateBit(gdFixed);

}  // namespace

TCustomTavoGrid::TPaintValues TCustomTavoGrid::ComputePaintValues(const TGridLayout& L) const {
    TPaintValues V;
    V.RightLimit = std::min(Width(), L.Horz.CellsEnd);
    V.BottomLimit = std::min(Height(), L.Vert.CellsEnd);
    V.LastPaintCol = std::min(colCount_ - 1, L.Horz.LastFullIndex + 1);
    V.LastPaintRow = std::min(rowCount_ - 1, L.Vert.LastFullIndex + 1);
    const TCellCoord tl = topLeftCell_;
    V.FirstPaintCol = tl.X;
    V.FirstPaintRow = tl.Y;
    if (tl.X < 0 || tl.X >= colCount_ || tl.Y < 0 || tl.Y >= rowCount_) return V;
    // A merged area that reaches into the first scrolling column (row) shown is
    // painted from its master, which may lie left of (above) the scrolling band; the
    // cell loops start there. Only the rows (columns) a paint shows are asked: an area
    // in a row scrolled out either reaches the first row shown, and is met there, or
    // is not shown at all. So a paint near row 999,000 does not walk the rows above.
    const TCellRange& corner = CellSpan(tl.X, tl.Y);
    V.FirstPaintCol = std::min(V.FirstPaintCol, corner.Left);
    V.FirstPaintRow = std::min(V.FirstPaintRow, corner.Top);
    // The merged areas along the first column (row) shown, in the fixed band and from
    // the scroll position to the last cell painted, come from the merged-area index,
    // so hidden runs between them cost nothing.
    auto shown = [](int32_t FixedCount, int32_t First, int32_t Last, auto&& Visit) {
        if (FixedCount >= 1) Visit(1, std::min(FixedCount, Last));
        Visit(std::max(First, FixedCount + 1), Last);
    };
    shown(fixedRows_, tl.Y, V.LastPaintRow, [&](int32_t From, int32_t To) {
        if (From > To) return;
        for (const TCellRange& a : MergedAreasIn({tl.X, From, tl.X, To})) V.FirstPaintCol = std::min(V.FirstPaintCol, a.Left);
    });
    shown(fixedCols_, tl.X, V.LastPaintCol, [&](int32_t From, int32_t To) {
        if (From > To) return;
        for (const TCellRange& a : MergedAreasIn({From, tl.Y, To, tl.Y})) V.FirstPaintRow = std::min(V.FirstPaintRow, a.Top);
    });
    return V;
}

void TCustomTavoGrid::BuildPaintRegions(const TGridLayout& L, const TPaintValues& V, TPaintRegion* Regions) const {
    const TAxisLayout& H = L.Horz;
    const TAxisLayout& W = L.Vert;
    const int32_t tx = topLeftCell_.X, ty = topLeftCell_.Y;

    // The scrolling bands start their loops at FirstPaintCol/Row, whose left (top)
    // edge lies before the band by the cells scrolled out in between.
    const int64_t scrollLeft = int64_t{H.FixedEnd} - columnPixelOffset_ - AxisSpan(H, V.FirstPaintCol, tx);
    const int64_t scrollTop = int64_t{W.FixedEnd} - AxisSpan(W, V.FirstPaintRow, ty);

    const bool fixedHorz = HasOption(options_, goFixedHorzLine), fixedVert = HasOption(options_, goFixedVertLine);
    const bool horz = HasOption(options_, goHorzLine), vert = HasOption(options_, goVertLine);
    const TColor background = Color();

    auto set = [&](int i, TRect clip, int32_t firstCol, int32_t lastCol, int32_t firstRow, int32_t lastRow,
                   int64_t cellLeft, int64_t cellTop, int32_t lineCol, int32_t lineRow, TTavoGridDrawState state,
                   TColor lineColor, TColor offColor, bool horzOn, bool vertOn) {
        TPaintRegion& g = Regions[i];
        g.Clip = clip;
        g.FirstCol = firstCol;
        g.LastCol = lastCol;
        g.FirstRow = firstRow;
        g.LastRow = lastRow;
        g.CellLeft = cellLeft;
        g.CellTop = cellTop;
        g.LineFirstCol = lineCol;
        g.LineFirstRow = lineRow;
        g.State = state;
        g.LineColor = lineColor;
        g.OffColor = offColor;
        g.HorzOn = horzOn;
        g.VertOn = vertOn;
    };
    // Title bands: black lines whatever the options say.
    set(0, {0, 0, H.TitleEnd, W.TitleEnd}, 0, 0, 0, 0, 0, 0, 0, 0, Titled, clBlack, clBlack, true, true);
    set(1, {H.TitleEnd, 0, H.FixedEnd, W.TitleEnd}, 1, fixedCols_, 0, 0, H.TitleEnd, 0, 1, 0, Titled, clBlack,
        clBlack, true, true);
    set(2, {0, W.TitleEnd, H.TitleEnd, W.FixedEnd}, 0, 0, 1, fixedRows_, 0, W.TitleEnd, 0, 1, Titled, clBlack,
        clBlack, true, true);
    set(3, {H.FixedEnd, 0, V.RightLimit, W.TitleEnd}, V.FirstPaintCol, V.LastPaintCol, 0, 0, scrollLeft, 0, tx, 0,
        Titled, clBlack, clBlack, true, true);
    set(4, {0, W.FixedEnd, H.TitleEnd, V.BottomLimit}, 0, 0, V.FirstPaintRow, V.LastPaintRow, 0, scrollTop, 0, ty,
        Titled, clBlack, clBlack, true, true);
    // Fixed bands: FixedLineColor where the fixed-line option is on, else the background.
    set(5, {H.TitleEnd, W.TitleEnd, H.FixedEnd, W.FixedEnd}, 1, fixedCols_, 1, fixedRows_, H.TitleEnd, W.TitleEnd, 1,
        1, Fixed, fixedLineColor_, background, fixedHorz, fixedVert);
    set(6, {H.FixedEnd, W.TitleEnd, V.RightLimit, W.FixedEnd}, V.FirstPaintCol, V.LastPaintCol, 1, fixedRows_,
        scrollLeft, W.TitleEnd, tx, 1, Fixed, fixedLineColor_, background, fixedHorz, fixedVert);
    set(7, {H.TitleEnd, W.FixedEnd, H.FixedEnd, V.BottomLimit}, 1, fixedCols_, V.FirstPaintRow, V.LastPaintRow,
        H.TitleEnd, scrollTop, 1, ty, Fixed, fixedLineColor_, background, fixedHorz, fixedVert);
    // Data area.
    set(8, {H.FixedEnd, W.FixedEnd, V.RightLimit, V.BottomLimit}, V.FirstPaintCol, V.LastPaintCol, V.FirstPaintRow,
        V.LastPaintRow, scrollLeft, scrollTop, tx, ty, 0, clientLineColor_, background, horz, vert);
}

TRect TCustomTavoGrid::RangeRectIn(const TGridLayout& L, TCellRange Range, bool WithLine) const {
    if (Range.Right < Range.Left || Range.Bottom < Range.Top) return {};
    const int64_t right = int64_t{CellStartPos(L.Horz, Range.Right, true)} + GetColWidth(Range.Right) +
                          (WithLine ? L.Horz.AxisLineWidth : 0);
    const int64_t bottom = int64_t{CellStartPos(L.Vert, Range.Bottom, false)} + GetRowHeight(Range.Bottom) +
                           (WithLine ? L.Vert.AxisLineWidth : 0);
    return {CellStartPos(L.Horz, Range.Left, true), CellStartPos(L.Vert, Range.Top, false), PixelOf(right),
            PixelOf(bottom)};
}

bool TCustomTavoGrid::FilledWithHighLight(int32_t ACol, int32_t ARow, TTavoGridDrawState AState) const {
    if (!(AState & DrawStateBit(gdSelected))) return false;
    if (HasOption(options_, goDrawFocusSelected) || HasOption(options_, goRowSelect)) return true;
    // Without those options only the current cell of a selection is highlighted;
    // title cells keep TitleColor.
    return ACol != 0 && ARow != 0 && TCellCoord{ACol, ARow} == selection_.Current();
}

void TCustomTavoGrid::Paint() {
    TCanvas& canvas = Canvas();
    const TGridLayout L = ComputeLayout();
    const TPaintValues V = ComputePaintValues(L);
    TPaintRegion regions[9];
    BuildPaintRegions(L, V, regions);

    // Lines go first: a cell's fill covers its own rectangle (a merged area's inner
    // lines included) but never the line that follows it.
    if (L.Horz.AxisLineWidth > 0 || L.Vert.AxisLineWidth > 0) {
        std::vector<TPoint> buffer;
        buffer.reserve(2 * LineSegmentEstimate(L, V));
        for (const TPaintRegion& region : regions) DrawRegionLines(L, region, buffer);
    }
    for (const TPaintRegion& region : regions) {
        if (!DrawCellRegion(L, region)) {
            // An OnDrawCell handler changed the grid's shape: the layout no longer
            // describes it, so this paint ends here and asks for another.
            Invalidate();
            return;
        }
    }

    const bool editorAlwaysShown = HasOption(options_, goEditing) && HasOption(options_, goAlwaysShowEditor);
    if (defaultDrawing_ && !editorAlwaysShown && !HasOption(options_, goRowSelect)) DrawSelectionFrame(L);

    // The window background is never erased before a paint, so the client area
    // beyond the last column and below the last row is filled here.
    canvas.Brush.Color = Color();
    canvas.Brush.Style = bsSolid;
    if (L.Horz.CellsEnd < L.Horz.ClientExtent)
        canvas.FillRect({L.Horz.CellsEnd, 0, L.Horz.ClientExtent, L.Vert.CellsEnd});
    if (L.Vert.CellsEnd < L.Vert.ClientExtent)
        canvas.FillRect({0, L.Vert.CellsEnd, L.Horz.ClientExtent, L.Vert.ClientExtent});
}

bool TCustomTavoGrid::PaintLayoutHolds(const TGridLayout& L) const {
    return L.Horz.CellCount == colCount_ && L.Vert.CellCount == rowCount_ && L.Horz.FixedCount == fixedCols_ &&
           L.Vert.FixedCount == fixedRows_ && L.Horz.FirstIndex == topLeftCell_.X && L.Vert.FirstIndex == topLeftCell_.Y;
}

bool TCustomTavoGrid::DrawCellRegion(const TGridLayout& L, const TPaintRegion& Region) {
    // No cell intersects an empty clip (a hidden title band, no fixed cells).
    if (Region.Clip.IsEmpty()) return true;
    TCanvas& canvas = Canvas();
    BeginCellClip(canvas, Region.Clip);
    const int32_t hl = L.Horz.AxisLineWidth, vl = L.Vert.AxisLineWidth;
    const bool editorCoversCurrent = HasOption(options_, goEditing) && editorActive_;
    // Set when OnDrawCell changed the grid's counts, fixed bands or scroll position:
    // the walk stops, since the layout it follows no longer holds.
    bool stale = false;

    // Paints the area whose master is (c, r), its top-left pixel at (left, top).
    auto paintMaster = [&](int32_t c, int32_t r, const TCellRange& area, int64_t left, int64_t top) {
        const int64_t right = left + AxisSpan(L.Horz, c, area.Right + 1) - hl;
        const int64_t bottom = top + AxisSpan(L.Vert, r, area.Bottom + 1) - vl;
        const TRect cellRect{PixelOf(left), PixelOf(top), PixelOf(right), PixelOf(bottom)};
        TRect shown;
        if (cellRect.IsEmpty() || !IntersectRect(shown, cellRect, Region.Clip)) return;
        TTavoGridDrawState state = Region.State;
        if (TCellCoord{c, r} == selection_.Current() && HasGridFocus()) state |= DrawStateBit(gdFocused);
        if (RangesOverlap(area, selection_.Range())) state |= DrawStateBit(gdSelected);
        // The in-place editor covers the current cell: leave it alone.
        if ((state & DrawStateBit(gdFocused)) && editorCoversCurrent) return;
        if (defaultDrawing_) {
            const bool highlighted = FilledWithHighLight(c, r, state);
            if (highlighted) canvas.Font.Color = highLightTextColor_;
            canvas.Brush.Color = highlighted             ? highLightColor_
                                 : (c == 0 || r == 0) ? titleColor_
                                                      : GetCellColor(c, r);
            canvas.Brush.Style = bsSolid;
            canvas.FillRect(cellRect);
        }
        PaintCell(c, r, cellRect, Region.Clip, state);
        if (!PaintLayoutHolds(L)) {
            stale = true;
            return;
        }
        if (defaultDrawing_ && (state & Titled) && Ctl3D()) {
            canvas.DrawEdge(cellRect, BDR_RAISEDINNER, BF_BOTTOMRIGHT);
            canvas.DrawEdge(cellRect, BDR_RAISEDINNER, BF_TOPLEFT);
        }
    };
    // The columns a row walk reaches: it stops at the first one starting at or past the clip.
    const int32_t colEnd =
        Region.CellLeft >= Region.Clip.Right
            ? Region.FirstCol
            : std::min(AxisFirstPast(L.Horz, Region.FirstCol, Region.LastCol + 1, Region.CellLeft,
                                     int64_t{Region.Clip.Right} - 1),
                       Region.LastCol) + 1;

    int64_t top = Region.CellTop;
    for (int32_t r = Region.FirstRow; r <= Region.LastRow && top < Region.Clip.Bottom;) {
        int64_t left = Region.CellLeft;
        for (int32_t c = Region.FirstCol; c < colEnd; ++c) {
            // A merged area is painted once, from its master, over the whole area.
            const TCellRange area = CellSpan(c, r);
            if (c == area.Left && r == area.Top) paintMaster(c, r, area, left, top);
            if (stale) break;
            left += int64_t{GetColWidth(c)} + hl;
        }
        if (stale) break;
        top += int64_t{GetRowHeight(r)} + vl;
        ++r;
        if (r <= Region.LastRow && GetRowHeight(r) < 0) {
            // A run of hidden rows: its own cells are empty rectangles, so only masters
            // of merged areas reaching out of it can show. Leap over it, ending where a
            // row-by-row walk would have ended inside it.
            const int32_t shown = AxisFirstExtentAtLeast(L.Vert, r, Region.LastRow + 1, 0);
            int32_t stop = shown;
            if (top >= Region.Clip.Bottom) {
                stop = r;
            } else {
                const int32_t past = AxisFirstPast(L.Vert, r, shown, top, int64_t{Region.Clip.Bottom} - 1);
                if (past < shown) stop = past + 1;
            }
            if (stop > r && colEnd > Region.FirstCol) {
                std::vector<TCellRange> masters;
                for (const TCellRange& area : MergedAreasIn({Region.FirstCol, r, colEnd - 1, stop - 1}))
                    if (area.Left >= Region.FirstCol && area.Top >= r) masters.push_back(area);
                // In the order a row-by-row walk meets them.
                std::sort(masters.begin(), masters.end(), [](const TCellRange& A, const TCellRange& B) {
                    return A.Top != B.Top ? A.Top < B.Top : A.Left < B.Left;
                });
                for (const TCellRange& area : masters) {
                    paintMaster(area.Left, area.Top, area, Region.CellLeft + AxisSpan(L.Horz, Region.FirstCol, area.Left),
                                top + AxisSpan(L.Vert, r, area.Top));
                    if (stale) break;
                }
            }
            if (stale) break;
            if (stop < shown) break;
            top += AxisSpan(L.Vert, r, shown);
            r = shown;
        }
    }
    EndCellClip(canvas);
    return !stale;
}

void TCustomTavoGrid::DrawSelectionFrame(const TGridLayout& L) {
    TCanvas& canvas = Canvas();
    canvas.Pen.Style = psSolid;
    canvas.Pen.Mode = pmCopy;
    canvas.Pen.Geometric = false;
    const TCellRange selection = selection_.Range();
    const TRect R = RangeRectIn(L, selection, true);
    // The frame never covers title or fixed cells.
    BeginCellClip(canvas, {L.Horz.FixedEnd, L.Vert.FixedEnd, L.Horz.CellsEnd, L.Vert.CellsEnd});
    // Frame coordinates are worked out in 64 bits: a selection far outside the client
    // (absurd extents) must not overflow on its way to being clipped away.
    auto line = [&canvas](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
        canvas.MoveTo(PixelOf(x1), PixelOf(y1));
        canvas.LineTo(PixelOf(x2), PixelOf(y2));
    };
    const int64_t left = R.Left, top = R.Top, right = R.Right, bottom = R.Bottom;
    const bool aligned = IsRangeMergeAligned(selection);
    if ((HasGridFocus() || alwaysDrawFocus_) && (gridCanCopyMove_ || gridCanFill_)) {
        if (aligned) {
            // The thick frame, open at the bottom-right corner where the fill handle sits.
            canvas.Pen.Width = 3;
            canvas.Pen.Color = clBlack;
            line(left, top, right - 3, top);
            line(left, top, left, bottom - 3);
            if (left < right - 6) line(left, bottom - 2, right - 7, bottom - 2);
            if (top < bottom - 6) line(right - 2, top, right - 2, bottom - 6);
            // The fill handle: the wide pen covers the small rectangle; a black brush
            // keeps it solid whatever the last cell's fill was.
            canvas.Brush.Color = clBlack;
            canvas.Brush.Style = bsSolid;
            canvas.Rectangle(PixelOf(right - 3), PixelOf(bottom - 3), R.Right, R.Bottom);
            // A white inner line separates the frame from the cells and the handle.
            canvas.Pen.Width = 1;
            canvas.Pen.Color = clWhite;
            line(left + 2, top + 2, right - 4, top + 2);
            line(left + 2, top + 2, left + 2, bottom - 4);
            line(left + 2, bottom - 4, right + 1, bottom - 4);
            line(right - 4, top + 2, right - 4, bottom + 1);
        } else {
            // A merged area crosses the selection's edge: neither move nor fill can
            // start from it, so only the current cell's area is outlined, thinly.
            canvas.Pen.Width = 1;
            canvas.Pen.Color = clBlack;
            const TRect F = RangeRectIn(L, CellSpan(selection_.Current().X, selection_.Current().Y), true);
            const int64_t fr = int64_t{F.Right} - 2, fb = int64_t{F.Bottom} - 2;
            line(F.Left, F.Top, fr, F.Top);
            line(F.Left, F.Top, F.Left, fb);
            line(F.Left, fb, fr, fb);
            line(fr, F.Top, fr, fb);
        }
    } else if (aligned) {
        canvas.DrawFocusRect({R.Left, R.Top, PixelOf(right - 1), PixelOf(bottom - 1)});
    }
    EndCellClip(canvas);
}

}  // namespace tavo
