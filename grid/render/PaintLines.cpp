// Grid lines of one paint region. Every cell is followed by a line of the axis's
// line width (centred for wide pens, which end flat); merged areas interrupt the
// lines that would cross them. All lines of one axis in one region go to the
// canvas in a single PolyPolyline, from the one segment buffer of the paint.
#include <algorithm>
#include <cstdint>

#include "grid/TavoGrid.h"
#include "grid/render/Paint_p.h"

namespace tavo {

size_t TCustomTavoGrid::LineSegmentEstimate(const TGridLayout& L, const TPaintValues& V) const {
    // Every line of the longer axis, plus one more segment for every merged cell in
    // the scrolling window (an area interrupts a line at most once per cell it has on
    // that line). The buffer grows if hidden cells ever let more lines through, so
    // the estimate only decides how often a paint allocates.
    size_t merged = 0;
    const TCellRange window{std::max(topLeftCell_.X, 0), std::max(topLeftCell_.Y, 0), V.LastPaintCol, V.LastPaintRow};
    for (const TCellRange& area : MergedAreasIn(window)) {
        const int64_t cols = int64_t{std::min(area.Right, window.Right)} - std::max(area.Left, window.Left) + 1;
        const int64_t rows = int64_t{std::min(area.Bottom, window.Bottom)} - std::max(area.Top, window.Top) + 1;
        merged += static_cast<size_t>(std::min<int64_t>(cols + rows, 4096));
    }
    const int32_t lines = std::max({L.Horz.LastFullIndex - 1, L.Vert.LastFullIndex - 1, 0}) + 4;
    return static_cast<size_t>(lines) + merged;
}

void TCustomTavoGrid::DrawRegionLines(const TGridLayout& L, const TPaintRegion& Region, std::vector<TPoint>& Buffer) {
    if (Region.Clip.IsEmpty()) return;
    // The lines whose option is on are drawn last, so that lines drawn in the
    // background colour never cut them.
    if (Region.HorzOn) {
        DrawAxisLines(L, true, Region.VertOn, Region, Buffer);
        DrawAxisLines(L, false, Region.HorzOn, Region, Buffer);
    } else {
        DrawAxisLines(L, false, Region.HorzOn, Region, Buffer);
        DrawAxisLines(L, true, Region.VertOn, Region, Buffer);
    }
}

void TCustomTavoGrid::DrawAxisLines(const TGridLayout& L, bool Columns, bool OptionOn, const TPaintRegion& Region,
                                    std::vector<TPoint>& Buffer) {
    TCanvas& canvas = Canvas();
    canvas.Pen.Style = psSolid;
    canvas.Pen.Mode = pmCopy;
    const TAxisLayout& axis = Columns ? L.Horz : L.Vert;
    const int32_t lineWidth = axis.AxisLineWidth;
    if (lineWidth <= 0) return;
    canvas.Pen.Width = gridLineWidth_;
    canvas.Pen.Color = OptionOn ? Region.LineColor : Region.OffColor;
    // A wide pen ends flat exactly at the end points, so a line never spills into
    // the band beside it.
    canvas.Pen.Geometric = gridLineWidth_ > 1;

    auto extentOf = [&](int32_t i) { return Columns ? GetColWidth(i) : GetRowHeight(i); };
    const TRect& clip = Region.Clip;
    int32_t index = Columns ? Region.LineFirstCol : Region.LineFirstRow;
    int64_t pos = int64_t{Columns ? clip.Left : clip.Top} + extentOf(index) + lineWidth / 2;
    const int64_t limit = int64_t{Columns ? clip.Right : clip.Bottom} + lineWidth;
    const int32_t acrossStart = Columns ? clip.Top : clip.Left;
    const int32_t acrossEnd = Columns ? clip.Bottom : clip.Right;
    const int32_t cellCount = Columns ? colCount_ : rowCount_;
    // Merged areas exist only among the data cells; this test (on the region's first
    // line) decides whether the region's lines look for them at all.
    const bool breaks = (L.Vert.TitleEnd < acrossStart && L.Horz.TitleEnd < pos) ||
                        (L.Horz.TitleEnd < acrossStart && L.Vert.TitleEnd < pos);
    const int32_t walkFirst = Columns ? Region.LineFirstRow : Region.LineFirstCol;
    const int32_t walkLast = Columns ? Region.LastRow : Region.LastCol;

    Buffer.clear();
    std::vector<TCellRange> crossing;
    int32_t at = 0;  // the line's position, valid while pos <= limit
    // Segments are kept inside the region's band: an area that starts before the
    // band (scrolled partly out) must not make a line run back over the bands beside.
    auto addSegment = [&](int32_t from, int32_t to) {
        from = std::max(from, acrossStart);
        to = std::min(to, acrossEnd);
        if (from >= to) return;
        if (Columns) {
            Buffer.push_back({at, from});
            Buffer.push_back({at, to});
        } else {
            Buffer.push_back({from, at});
            Buffer.push_back({to, at});
        }
    };
    // The line after the last cell is the last one: past it there are no cells whose
    // merged areas could be asked for, whatever the extents.
    while (pos <= limit && index < cellCount) {
        at = PixelOf(pos);
        if (extentOf(index) >= 0) {  // hidden cells get no line
            int32_t start = acrossStart;
            if (breaks && walkFirst <= walkLast) {
                // The areas that the line would cross: those holding the cell before
                // it and the one after it, in their order along the line.
                crossing.clear();
                const TCellRange along = Columns ? TCellRange{index, walkFirst, index, walkLast}
                                                 : TCellRange{walkFirst, index, walkLast, index};
                for (const TCellRange& area : MergedAreasIn(along))
                    if (Columns ? area.Right != index : area.Bottom != index) crossing.push_back(area);
                std::sort(crossing.begin(), crossing.end(), [Columns](const TCellRange& A, const TCellRange& B) {
                    return Columns ? A.Top < B.Top : A.Left < B.Left;
                });
                for (const TCellRange& area : crossing) {
                    if (Columns) {
                        addSegment(start, CellStartPos(L.Vert, area.Top, false));
                        start = PixelOf(int64_t{CellStartPos(L.Vert, area.Bottom, false)} + GetRowHeight(area.Bottom));
                    } else {
                        addSegment(start, CellStartPos(L.Horz, area.Left, true));
                        start = PixelOf(int64_t{CellStartPos(L.Horz, area.Right, true)} + GetColWidth(area.Right));
                    }
                }
            }
            addSegment(start, acrossEnd);
        }
        ++index;
        if (index < cellCount && extentOf(index) < 0) {
            // A run of hidden cells draws no line: leap over it, ending the walk
            // where a step-by-step walk would have ended inside it.
            const int32_t shown = AxisFirstExtentAtLeast(axis, index, cellCount, 0);
            if (AxisFirstPast(axis, index, shown, pos, limit) < shown) break;
            pos += AxisSpan(axis, index, shown);
            index = shown;
            if (index >= cellCount) break;
        }
        pos += int64_t{extentOf(index)} + lineWidth;
    }
    if (!Buffer.empty()) canvas.PolyPolyline(Buffer.data(), static_cast<int32_t>(Buffer.size() / 2));
}

}  // namespace tavo
