// Axis geometry: the pixel layout of both axes, hit testing, cell rectangles,
// the sizing-line hit test, and the common body of the ColCount and RowCount
// setters. The layout is never stored: every caller computes it from the current
// state, so extents, counts, options and the client size may change at any time.
//
// Pure axis arithmetic comes first (free functions over a TAxisLayout and its
// extent array); the grid's operations below only assemble layouts and apply it.
// Range sums go through TExtentArray's tree, so results near the millionth row
// cost what they cost near the tenth.
#include <algorithm>
#include <climits>

#include "grid/InplaceEdit.h"
#include "grid/TavoGrid.h"

namespace tavo {

// ================================================================ axis arithmetic

namespace {
// Running positions stay inside +-2^61, so sums of a few of them never overflow.
constexpr int64_t PosLimit = int64_t{1} << 61;

int64_t Pin(int64_t V) { return std::clamp(V, -PosLimit, PosLimit); }

int64_t MulPin(int64_t A, int64_t B) {
    __int128 p = static_cast<__int128>(A) * B;
    if (p > PosLimit) return PosLimit;
    if (p < -PosLimit) return -PosLimit;
    return static_cast<int64_t>(p);
}

// One stretch of an index range: either backed by the extent array or at the default extent.
struct TStretch {
    int32_t Lo, Hi;
    bool Stored;
};

// Splits From .. To - 1 into at most three stretches in ascending order: indices
// below 0 and from StoredCount() on take the default extent.
int SplitRange(const TAxisLayout& A, int32_t From, int32_t To, TStretch (&Out)[3]) {
    int n = 0;
    int32_t stored = A.StoredCount();
    auto add = [&](int32_t lo, int32_t hi, bool s) {
        if (lo < hi) Out[n++] = {lo, hi, s};
    };
    add(From, std::min(To, 0), false);
    add(std::max(From, 0), std::min(To, stored), true);
    add(std::max(From, stored), To, false);
    return n;
}

int64_t StretchSpan(const TAxisLayout& A, const TStretch& S) {
    if (S.Stored) return Pin(A.Extents->Sum(S.Lo, S.Hi) + int64_t{S.Hi - S.Lo} * A.AxisLineWidth);
    return MulPin(int64_t{S.Hi} - S.Lo, int64_t{A.DefaultExtent} + A.AxisLineWidth);
}
}  // namespace

int32_t PixelOf(int64_t Position) {
    return static_cast<int32_t>(std::clamp<int64_t>(Position, INT32_MIN, INT32_MAX));
}

int64_t AxisSpan(const TAxisLayout& A, int32_t From, int32_t To) {
    TStretch s[3];
    int n = SplitRange(A, From, To, s);
    int64_t sum = 0;
    for (int k = 0; k < n; ++k) sum = Pin(sum + StretchSpan(A, s[k]));
    return sum;
}

int32_t AxisFirstPast(const TAxisLayout& A, int32_t From, int32_t To, int64_t Base, int64_t P) {
    TStretch s[3];
    int n = SplitRange(A, From, To, s);
    int64_t acc = Pin(Base);
    for (int k = 0; k < n; ++k) {
        const TStretch& t = s[k];
        if (t.Stored) {
            int32_t i = A.Extents->FirstPast(t.Lo, t.Hi, acc, P, A.AxisLineWidth);
            if (i < t.Hi) return i;
        } else {
            int64_t step = int64_t{A.DefaultExtent} + A.AxisLineWidth;
            if (acc + step > P) return t.Lo;
            if (step > 0) {
                // The smallest m with acc + m * step > P; m >= 2 here.
                int64_t m = (P - acc) / step + 1;
                if (m <= int64_t{t.Hi} - t.Lo) return static_cast<int32_t>(t.Lo + m - 1);
            }
        }
        acc = Pin(acc + StretchSpan(A, t));
    }
    return To;
}

int32_t AxisLastPast(const TAxisLayout& A, int32_t From, int32_t To, int64_t Space) {
    TStretch s[3];
    int n = SplitRange(A, From, To, s);
    int64_t acc = 0;
    for (int k = n - 1; k >= 0; --k) {
        const TStretch& t = s[k];
        if (t.Stored) {
            int32_t i = A.Extents->LastPast(t.Lo, t.Hi, Space - acc, A.AxisLineWidth);
            if (i >= t.Lo) return i;
        } else {
            int64_t step = int64_t{A.DefaultExtent} + A.AxisLineWidth;
            if (acc + step > Space) return t.Hi - 1;
            if (step > 0) {
                int64_t m = (Space - acc) / step + 1;
                if (m <= int64_t{t.Hi} - t.Lo) return static_cast<int32_t>(t.Hi - m);
            }
        }
        acc = Pin(acc + StretchSpan(A, t));
    }
    return From - 1;
}

int32_t AxisFirstExtentAtLeast(const TAxisLayout& A, int32_t From, int32_t To, int32_t Threshold) {
    TStretch s[3];
    int n = SplitRange(A, From, To, s);
    for (int k = 0; k < n; ++k) {
        if (s[k].Stored) {
            int32_t i = A.Extents->FirstAtLeast(s[k].Lo, s[k].Hi, Threshold);
            if (i < s[k].Hi) return i;
        } else if (A.DefaultExtent >= Threshold) {
            return s[k].Lo;
        }
    }
    return To;
}

int32_t AxisLastExtentAtLeast(const TAxisLayout& A, int32_t From, int32_t To, int32_t Threshold) {
    TStretch s[3];
    int n = SplitRange(A, From, To, s);
    for (int k = n - 1; k >= 0; --k) {
        if (s[k].Stored) {
            int32_t i = A.Extents->LastAtLeast(s[k].Lo, s[k].Hi, Threshold);
            if (i >= s[k].Lo) return i;
        } else if (A.DefaultExtent >= Threshold) {
            return s[k].Hi - 1;
        }
    }
    return From - 1;
}

void ComputeAxisFixed(TAxisLayout& A, int32_t LineWidth, bool TitleShown) {
    A.AxisLineWidth = LineWidth;
    int64_t titleEnd = TitleShown ? int64_t{A.ExtentOf(0)} + LineWidth : 0;
    A.TitleEnd = PixelOf(titleEnd);
    A.FixedEnd = PixelOf(titleEnd + AxisSpan(A, 1, A.FixedCount + 1));
}

void ComputeAxisVisible(TAxisLayout& A, int32_t E) {
    A.ClientExtent = E;
    A.CellsEnd = A.FixedEnd;
    A.LastFullEnd = A.FixedEnd;
    A.LastFullIndex = A.FirstIndex;
    if (A.FirstIndex >= A.CellCount) return;
    // The walk stops at the first cell whose far edge (line included) passes E + line.
    int32_t k = AxisFirstPast(A, A.FirstIndex, A.CellCount, A.FixedEnd, int64_t{E} + A.AxisLineWidth);
    if (k < A.CellCount) {
        A.CellsEnd = E;
        if (k > A.FirstIndex) {
            A.LastFullIndex = k - 1;
            A.LastFullEnd = PixelOf(A.FixedEnd + AxisSpan(A, A.FirstIndex, k));
        }
    } else {
        A.LastFullIndex = A.CellCount - 1;
        A.LastFullEnd = A.CellsEnd = PixelOf(A.FixedEnd + AxisSpan(A, A.FirstIndex, A.CellCount));
    }
}

int32_t AxisIndexAt(const TAxisLayout& A, int32_t P) {
    if (P < A.TitleEnd) return 0;
    if (P < A.FixedEnd) {
        int32_t i = AxisFirstPast(A, 1, A.FixedCount + 1, A.TitleEnd, P);
        return i <= A.FixedCount ? i : A.FixedCount;
    }
    int32_t i = AxisFirstPast(A, A.FirstIndex, A.CellCount, A.FixedEnd, P);
    return i < A.CellCount ? i : A.CellCount - 1;
}

int32_t AxisFirstIndexFor(const TAxisLayout& A, int32_t Last) {
    if (Last <= A.FixedCount) return Last;
    // Walking down from Last, the walk stops at the first cell that no longer fits
    // between FixedEnd and the client's end (plus one line).
    int64_t space = int64_t{A.ClientExtent} + A.AxisLineWidth - A.FixedEnd;
    int32_t stop = AxisLastPast(A, A.FixedCount + 1, Last + 1, space);
    int32_t first = AxisFirstExtentAtLeast(A, stop + 1, Last + 1, 1);
    return first <= Last ? first : Last;
}

int64_t AxisCellStart(const TAxisLayout& A, int32_t Index, int32_t PixelOffset) {
    if (Index <= 0) return 0;
    if (Index <= A.FixedCount) return A.TitleEnd + AxisSpan(A, 1, Index);
    // The sums from the first scrolling cell to FirstIndex and to Index differ by the
    // cells between FirstIndex and Index: summing only those gives the same result
    // and costs the same near the millionth row as near the tenth.
    int64_t p = int64_t{A.FixedEnd} - PixelOffset;
    if (Index >= A.FirstIndex) return Pin(p + AxisSpan(A, A.FirstIndex, Index));
    return Pin(p - AxisSpan(A, Index, A.FirstIndex));
}

int32_t AxisSizingLine(const TAxisLayout& A, int32_t P, int32_t Back, int32_t Zone, int32_t& LinePos) {
    const int64_t lw = A.AxisLineWidth;
    const int64_t zoneLo = int64_t{P} + Back - Zone, zoneHi = int64_t{P} + Back;
    // Lines at or below Skip are neither in the zone nor past CellsEnd: jump over them.
    const int64_t skip = std::min<int64_t>(zoneLo - 1, A.CellsEnd);
    // The fixed cells, then the scrolling cells from FirstIndex on.
    const int32_t fixedStop = std::min(A.FixedCount + 1, A.CellCount);
    const int32_t walkFrom[2] = {1, std::max(A.FirstIndex, A.FixedCount + 1)};
    const int32_t walkTo[2] = {fixedStop, A.CellCount};
    int64_t base = A.TitleEnd;
    for (int w = 0; w < 2; ++w) {
        int32_t from = walkFrom[w], to = walkTo[w];
        if (w == 1) base = Pin(A.TitleEnd + AxisSpan(A, 1, fixedStop));
        while (from < to) {
            int32_t i = AxisFirstPast(A, from, to, base, skip + lw);
            if (i >= to) break;
            int64_t line = Pin(base + AxisSpan(A, from, i + 1) - lw);
            if (line > A.CellsEnd) return -1;
            if (line >= zoneLo && line <= zoneHi) {
                LinePos = PixelOf(line);
                return i;
            }
            base = Pin(line + lw);
            from = i + 1;
        }
    }
    return -1;
}

// ================================================================ the grid's layout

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
    TCellRange area = GetMergeArea(cell.X, cell.Y);
    TRect areaRect = RangeToRect(area, true);
    if (CellInRange(cell.X, cell.Y, selectedRange_)) return;  // no sizing starts inside the selection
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

// ================================================================ counts

void TCustomTavoGrid::ResizeGrid(int32_t NewColCount, int32_t NewRowCount) {
    TGridLayout old;
    if (HandleAllocated()) old = ComputeLayout();
    const int32_t oldColCount = colCount_, oldRowCount = rowCount_;
    colCount_ = NewColCount;
    rowCount_ = NewRowCount;
    // At least one scrolling column and row remain.
    if (fixedCols_ + 1 >= NewColCount) fixedCols_ = NewColCount - 2;
    if (fixedRows_ + 1 >= NewRowCount) fixedRows_ = NewRowCount - 2;
    if (NewColCount < oldColCount || NewRowCount < oldRowCount) {
        // Pull the scroll position back so that the new last cells fill the view;
        // stored directly, so no OnTopLeftChanged fires for it.
        old = ComputeLayout();
        TCellCoord maxTL = TopLeftToShow({colCount_ - 1, rowCount_ - 1}, old);
        topLeftCell_.X = std::min(maxTL.X, topLeftCell_.X);
        topLeftCell_.Y = std::min(maxTL.Y, topLeftCell_.Y);
    }
    try {
        ResizeGridBody(old, oldColCount, oldRowCount);
    } catch (...) {
        // The setters resized the cell store before calling here; take it back with
        // the counts, so that the store and ColCount/RowCount never disagree.
        if (cellStore_ && cellStore_->Count() == colCount_ && colCount_ > 0 &&
            cellStore_->Items(0).Count() == rowCount_) {
            if (oldColCount != colCount_) ResizeCellColumns(oldColCount);
            colCount_ = oldColCount;
            if (oldRowCount != rowCount_) ResizeCellRows(oldRowCount);
        }
        colCount_ = oldColCount;
        rowCount_ = oldRowCount;
        ResizeGridBody(old, oldColCount, oldRowCount);
        throw;
    }
    RepaintGrid();
}

void TCustomTavoGrid::ResizeGridBody(const TGridLayout& Old, int32_t OldColCount, int32_t OldRowCount) {
    if (colWidths_.Exists()) {
        SetExtentCount(colWidths_, colCount_, defaultColWidth_);
        SetExtentCount(colSizing_, colCount_, 1);
        SetExtentCount(tabStops_, colCount_, 1);
    }
    if (rowHeights_.Exists()) {
        SetExtentCount(rowSizing_, rowCount_, 1);
        SetExtentCount(rowHeights_, rowCount_, defaultRowHeight_);
    }

    TCellCoord c = currentCell_;
    if (c.Y >= rowCount_) c.Y = rowCount_ - 1;
    if (c.X >= colCount_) c.X = colCount_ - 1;
    if (!(c == currentCell_)) SetCurrentCell(c.X, c.Y, true, true);
    if (!(selectionEnd_ == c)) MoveSelectionEnd(c, true);
    KeepInteractionInsideGrid(c);

    if (HasOption(options_, goRowSelect)) {
        selectedRange_.Left = fixedCols_ + 1;
        selectedRange_.Right = colCount_ - 1;
    }

    if (!(topLeftCell_ == TCellCoord{Old.Horz.FirstIndex, Old.Vert.FirstIndex})) {
        RepaintGrid();
    } else if (HandleAllocated()) {
        // Only the cells from the first column (row) that may have changed onwards.
        TGridLayout now = ComputeLayout();
        TRect r = CellPixelRect(std::min(Old.Horz.LastFullIndex, now.Horz.LastFullIndex), 0);
        r.Right = Width();
        r.Bottom = Height();
        if (autoUpdate_) Peer().InvalidateRect(r);
        r = CellPixelRect(0, std::min(Old.Vert.LastFullIndex, now.Vert.LastFullIndex));
        r.Right = Width();
        r.Bottom = Height();
        if (autoUpdate_) Peer().InvalidateRect(r);
    }
    SyncScrollRanges();
    AfterGridResized(OldColCount, OldRowCount);
}

void TCustomTavoGrid::KeepInteractionInsideGrid(TCellCoord Fallback) {
    // An OnSelectCell handler may refuse the pull-back of a current cell that the
    // new size cut off; the focus and the selection must still stay in the grid.
    auto outside = [&](TCellCoord p) { return p.X >= colCount_ || p.Y >= rowCount_; };
    if (outside(currentCell_)) currentCell_ = Fallback;
    if (outside(selectionEnd_)) {
        selectionEnd_ = Fallback;
        if (HasOption(options_, goRowSelect)) selectionEnd_.X = colCount_ - 1;
    }
    if (selectedRange_.Right >= colCount_ || selectedRange_.Bottom >= rowCount_) {
        TCellCoord tl{selectedRange_.Left, selectedRange_.Top}, br{selectedRange_.Right, selectedRange_.Bottom};
        ClampCell(tl, fixedCols_ + 1, fixedRows_ + 1, colCount_ - 1, rowCount_ - 1);
        ClampCell(br, fixedCols_ + 1, fixedRows_ + 1, colCount_ - 1, rowCount_ - 1);
        selectedRange_ = {tl.X, tl.Y, br.X, br.Y};
    }
}

void TCustomTavoGrid::AfterGridResized(int32_t, int32_t) {}

void TCustomTavoGrid::ShiftAxisCells(int32_t Index, int32_t Amount, bool Rows) {
    if (Amount == 0) return;
    int32_t& count = Rows ? rowCount_ : colCount_;
    TExtentArray& extents = Rows ? rowHeights_ : colWidths_;
    const int32_t def = Rows ? defaultRowHeight_ : defaultColWidth_;
    if (Index < 0 || Index > count) throw EInvalidGridOperation(SIndexOutOfRange);
    const int64_t newCount = int64_t{count} + Amount;
    if (newCount < Index) throw EInvalidGridOperation(STooManyDeleted);

    // Inserted cells take the default extent; removed cells take their own pixels
    // with them, so the rest moves back (up or left) by their extents.
    int64_t move;
    if (Amount > 0 || !extents.Exists()) {
        move = int64_t{Amount} * def;
    } else {
        TGridLayout L = ComputeFixedLayout();
        const TAxisLayout& A = Rows ? L.Vert : L.Horz;
        move = -(AxisSpan(A, Index, Index - Amount) - int64_t{-Amount} * A.AxisLineWidth);
    }
    if (extents.Exists()) ResizeExtentArray(extents, Index, Amount, def);
    const int32_t oldColCount = colCount_, oldRowCount = rowCount_;
    count = static_cast<int32_t>(std::clamp<int64_t>(newCount, 0, INT32_MAX));

    TCellCoord cur = currentCell_;
    int32_t& axisCur = Rows ? cur.Y : cur.X;
    if (axisCur >= Index) {
        if (Amount < 0 && int64_t{axisCur} < int64_t{Index} - Amount)
            axisCur = Index;
        else
            axisCur = static_cast<int32_t>(std::clamp<int64_t>(int64_t{axisCur} + Amount, INT32_MIN, INT32_MAX));
        // Removing the last cells takes the focus to the new last one, never past the end.
        axisCur = std::clamp(axisCur, 0, std::max(count - 1, 0));
    }

    TCellRange range{fixedCols_ + 1, fixedRows_ + 1, oldColCount - 1, oldRowCount - 1};
    int32_t topLeft = Rows ? topLeftCell_.Y : topLeftCell_.X;
    bool beforeView = int64_t{Index} + (Amount < 0 ? -int64_t{Amount} : Amount) <= topLeft;
    (Rows ? range.Top : range.Left) = Index;
    if (beforeView) (Rows ? range.Bottom : range.Right) = topLeft - 1;
    TRect r = RangeToRect(range, true);
    if (!r.IsEmpty()) {
        int32_t m = PixelOf(move);
        Peer().ScrollWindowEx(Rows ? 0 : m, Rows ? m : 0, r, SW_INVALIDATE);
        Update();
    }

    AfterGridResized(oldColCount, oldRowCount);
    if (!(cur == currentCell_)) SetCurrentCell(cur.X, cur.Y, true, true);
}

// ================================================================ messages

void TCustomTavoGrid::CMFontChanged() {
    if (inplaceEditor_) inplaceEditor_->SetFont(Font());
    TCustomControl::CMFontChanged();
}

void TCustomTavoGrid::CMCtl3DChanged() {
    TCustomControl::CMCtl3DChanged();
    RecreateWnd();
}

}  // namespace tavo
