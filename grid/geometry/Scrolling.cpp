// Scrolling: moves the scroll position TopLeftCell and keeps in step what depends
// on it: the pixels already on screen (moved, not repainted, where possible), the
// editor's place, OnTopLeftChanged, and the two scroll bars, whose ranges and
// thumbs derive from the layout. Which top-left a request yields is plain
// arithmetic on the layout; only pixel moves and the bars need the window.
//
// Scroll bars: the cell-wise range is 0 .. 127, thumb 0 standing for the first
// scrolling cell and 127 for MaxTL (the top-left from which the last cell is shown
// in full). With exactly one data column the horizontal bar works in pixels
// (ColumnPixelOffset) instead.
#include <algorithm>
#include <climits>

#include "grid/TavoGrid.h"
#include "grid/history/UndoRecorder_p.h"
#include "grid/interaction/InplaceEditor.h"

namespace tavo {

namespace {
bool HorzAllowed(TScrollStyle S) { return S == ssHorizontal || S == ssBoth; }
bool VertAllowed(TScrollStyle S) { return S == ssVertical || S == ssBoth; }
int32_t ClampToInt32(int64_t V) { return static_cast<int32_t>(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX)); }
}  // namespace

void TCustomTavoGrid::ScrollCellIntoView(TCellCoord Cell) {
    if (!HandleAllocated()) return;
    TGridLayout L = ComputeLayout();
    // Once the grid is scrolled fully left (up), a fixed or title cell never scrolls it.
    bool leftOfView = Cell.X < topLeftCell_.X && topLeftCell_.X != fixedCols_ + 1;
    bool aboveView = Cell.Y < topLeftCell_.Y && topLeftCell_.Y != fixedRows_ + 1;
    if (!(Cell.X > L.Horz.LastFullIndex || Cell.Y > L.Vert.LastFullIndex || leftOfView || aboveView)) return;
    TCellCoord old = topLeftCell_;
    TCellCoord show = TopLeftToShow(Cell, L);
    Update();
    // A title or fixed cell left of (above) a scrolled view brings the view fully
    // left (up); the scroll position never lands on a cell that does not scroll.
    if (leftOfView)
        topLeftCell_.X = std::max(Cell.X, fixedCols_ + 1);
    else if (Cell.X > L.Horz.LastFullIndex)
        topLeftCell_.X = show.X;
    if (aboveView)
        topLeftCell_.Y = std::max(Cell.Y, fixedRows_ + 1);
    else if (Cell.Y > L.Vert.LastFullIndex)
        topLeftCell_.Y = show.Y;
    AfterTopLeftMoved(old);
}

void TCustomTavoGrid::SetTopLeftCell(int32_t ALeft, int32_t ATop) {
    if (topLeftCell_ == TCellCoord{ALeft, ATop}) return;
    TCellCoord old = topLeftCell_;
    topLeftCell_ = {ALeft, ATop};
    AfterTopLeftMoved(old);
    if (autoUpdate_) Update();
}

void TCustomTavoGrid::AfterTopLeftMoved(TCellCoord OldTopLeft) {
    AccessStateChanged();
    SyncScrollThumbs();
    TGridLayout L = ComputeLayout();
    int32_t dx = 0, dy = 0;
    if (ScrollShift(L.Horz, OldTopLeft.X, topLeftCell_.X, dx) && ScrollShift(L.Vert, OldTopLeft.Y, topLeftCell_.Y, dy))
        ScrollClientArea(dx, dy, L);
    NotifyTopLeftChanged();
}

bool TCustomTavoGrid::ScrollShift(const TAxisLayout& Axis, int32_t OldIndex, int32_t NewIndex, int32_t& Amount) {
    int32_t lo = std::min(OldIndex, NewIndex), hi = std::max(OldIndex, NewIndex);
    // Further than the scrolling band holds, no pixel on screen survives the move:
    // repaint instead. The test is on the running sum, as the cells are passed.
    int64_t band = int64_t{Axis.CellsEnd} - Axis.FixedEnd;
    if (AxisFirstPast(Axis, lo, hi, 0, band) < hi) {
        RepaintGrid();
        return false;
    }
    int64_t a = AxisSpan(Axis, lo, hi);
    Amount = ClampToInt32(OldIndex < NewIndex ? -a : a);
    return true;
}

void TCustomTavoGrid::ScrollClientArea(int32_t DX, int32_t DY, const TGridLayout& L) {
    int flags = SW_INVALIDATE | (defaultDrawing_ ? 0 : SW_ERASE);
    const TAxisLayout &h = L.Horz, &v = L.Vert;
    if (DY == 0) {
        // The column titles move with the data.
        Peer().ScrollWindowEx(DX, 0, TRect{h.FixedEnd, 0, h.ClientExtent, v.ClientExtent}, flags);
    } else if (DX == 0) {
        Peer().ScrollWindowEx(0, DY, TRect{0, v.FixedEnd, h.ClientExtent, v.ClientExtent}, flags);
    } else {
        // Title row, title column and data move separately; the lower two areas
        // start one pixel below FixedEnd.
        Peer().ScrollWindowEx(DX, 0, TRect{h.FixedEnd, 0, h.ClientExtent, v.FixedEnd}, flags);
        Peer().ScrollWindowEx(0, DY, TRect{0, v.FixedEnd + 1, h.FixedEnd, v.ClientExtent}, flags);
        Peer().ScrollWindowEx(DX, DY, TRect{h.FixedEnd, v.FixedEnd + 1, h.ClientExtent, v.ClientExtent}, flags);
        // The pixel row at FixedEnd belongs to none of the three: whatever was drawn
        // there (the top edge of a selection frame on the first scrolling row) would
        // stay behind, so it is painted again.
        if (HandleAllocated()) InvalidateRect(TRect{0, v.FixedEnd, h.ClientExtent, v.FixedEnd + 1});
    }
    if (HasOption(options_, goRowSelect)) RepaintRange(selection_.Range());
}

void TCustomTavoGrid::NotifyTopLeftChanged() {
    // An open editor moves with the view: to the current cell's own rectangle, as the
    // grid has always done it (UpdateInplaceEditor gives it the merged extent and the
    // inset again on the next focus or size change).
    if (editorActive_ && inplaceEditor_)
        inplaceEditor_->MoveEditorTo(CellPixelRect(selection_.Current().X, selection_.Current().Y), false);
    if (OnTopLeftChanged) {
        THostCallScope host(*undoRecorder_);
        OnTopLeftChanged(this);
    }
}

void TCustomTavoGrid::ScrollByBar(int Bar, int Code, int Pos) {
    if (Bar != SB_HORZ && Bar != SB_VERT) return;
    HideInplaceEditor();
    if (Visible() && CanFocus() && TabStop()) SetFocus();
    TGridLayout L = ComputeLayout();
    if (Bar == SB_HORZ && colCount_ == 2) {
        ScrollSingleColumn(Code, Pos);
        return;
    }
    const bool horz = Bar == SB_HORZ;
    const TAxisLayout& axis = horz ? L.Horz : L.Vert;
    TCellCoord maxTL = TopLeftToShow({colCount_ - 1, rowCount_ - 1}, L);
    const int32_t minV = horz ? fixedCols_ + 1 : fixedRows_ + 1;
    const int32_t maxV = horz ? maxTL.X : maxTL.Y;
    const int32_t v = horz ? topLeftCell_.X : topLeftCell_.Y;
    const int32_t pageBack = std::max(1, v - AxisFirstIndexFor(axis, v));
    const int32_t pageFwd = std::max(1, axis.LastFullIndex - v);

    auto step = [&](int32_t from) -> int32_t {
        int64_t r = from;
        switch (Code) {
            case SB_LINEUP: r = int64_t{from} - 1; break;
            case SB_LINEDOWN: r = int64_t{from} + 1; break;
            case SB_PAGEUP: r = int64_t{from} - pageBack; break;
            case SB_PAGEDOWN: r = int64_t{from} + pageFwd; break;
            case SB_THUMBPOSITION: r = int64_t{minV} + MulDiv(Pos, maxV - minV, 127); break;
            case SB_THUMBTRACK:
                if (HasOption(options_, goThumbTracking)) r = int64_t{minV} + MulDiv(Pos, maxV - minV, 127);
                break;
            case SB_TOP: r = minV; break;
            case SB_BOTTOM: r = maxV; break;
            default: break;
        }
        return ClampToInt32(r);
    };
    auto extent = [&](int32_t i) { return horz ? GetColWidth(i) : GetRowHeight(i); };
    int32_t nv = step(v);
    // Hidden or empty cells are stepped over in the direction of the step.
    while (nv > minV && nv < maxV && extent(nv) <= 0) {
        int32_t next = step(nv);
        if (next == nv) break;
        nv = next;
    }
    TCellCoord tl = topLeftCell_;
    (horz ? tl.X : tl.Y) = nv;
    tl.X = std::max(fixedCols_ + 1, std::min(maxTL.X, tl.X));
    tl.Y = std::max(fixedRows_ + 1, std::min(maxTL.Y, tl.Y));
    if (!(tl == topLeftCell_)) SetTopLeftCell(tl.X, tl.Y);
}

int32_t TCustomTavoGrid::DigitWidth() {
    TCanvas& canvas = Peer().ScreenCanvas();
    canvas.Font = Font();
    return canvas.TextWidth("0");
}

void TCustomTavoGrid::ScrollSingleColumn(int Code, int Pos) {
    TGridLayout L = ComputeLayout();
    const int64_t w = GetColWidth(L.Horz.FirstIndex);
    const int64_t space = int64_t{ClientWidth()} - L.Horz.FixedEnd;
    const int64_t maxOff = w - space;
    int64_t o = columnPixelOffset_;
    switch (Code) {
        case SB_LINEUP: o -= DigitWidth(); break;
        case SB_LINEDOWN: o += DigitWidth(); break;
        case SB_PAGEUP: o -= space; break;
        case SB_PAGEDOWN: o += space; break;
        case SB_THUMBPOSITION: o = Pos; break;
        case SB_THUMBTRACK:
            if (HasOption(options_, goThumbTracking)) o = Pos;
            break;
        case SB_TOP: o = 0; break;
        case SB_BOTTOM: o = maxOff; break;
        default: break;
    }
    o = std::clamp<int64_t>(o, 0, std::max<int64_t>(0, maxOff));
    if (o == columnPixelOffset_) return;
    const int32_t old = columnPixelOffset_;
    columnPixelOffset_ = static_cast<int32_t>(o);
    ScrollClientArea(ClampToInt32(int64_t{old} - o), 0, ComputeLayout());
    RepaintRange({1, 0, 1, fixedRows_});
    Update();
    SyncScrollThumbs();
}

void TCustomTavoGrid::SyncScrollThumbs() {
    if (!HandleAllocated() || scrollBars_ == ssNone) return;
    TGridLayout L = ComputeLayout();
    TCellCoord maxTL = TopLeftToShow({colCount_ - 1, rowCount_ - 1}, L);
    auto write = [&](int bar, int32_t pos) {
        if (Peer().GetScrollPos(bar) != pos) Peer().SetScrollPos(bar, pos, true);
    };
    if (HorzAllowed(scrollBars_)) {
        if (colCount_ == 2) {
            int64_t w = GetColWidth(L.Horz.FirstIndex);
            int64_t space = int64_t{ClientWidth()} - L.Horz.FixedEnd;
            if (columnPixelOffset_ > 0 && w - columnPixelOffset_ < space) {
                // The column was narrowed under the offset: scroll back to its end.
                ScrollByBar(SB_HORZ, SB_THUMBPOSITION, ClampToInt32(w - space));
            } else {
                write(SB_HORZ, columnPixelOffset_);
            }
        } else {
            write(SB_HORZ, MulDiv(topLeftCell_.X - (fixedCols_ + 1), 127, maxTL.X - (fixedCols_ + 1)));
        }
    }
    if (VertAllowed(scrollBars_))
        write(SB_VERT, MulDiv(topLeftCell_.Y - (fixedRows_ + 1), 127, maxTL.Y - (fixedRows_ + 1)));
}

bool TCustomTavoGrid::IsScrollBarShown(int Bar) const {
    bool allowed = Bar == SB_HORZ ? HorzAllowed(scrollBars_) : Bar == SB_VERT ? VertAllowed(scrollBars_) : false;
    if (!allowed) return false;
    int32_t lo = 0, hi = 0;
    Peer().GetScrollRange(Bar, lo, hi);
    return lo != hi;
}

void TCustomTavoGrid::SyncScrollRanges() {
    if (scrollBars_ == ssNone || !HandleAllocated() || !Showing()) return;
    // The client size as it would be without scroll bars.
    int32_t w = ClientWidth(), h = ClientHeight();
    if (IsScrollBarShown(SB_HORZ)) h += Peer().GetSystemMetrics(SM_CYHSCROLL);
    if (IsScrollBarShown(SB_VERT)) w += Peer().GetSystemMetrics(SM_CXVSCROLL);

    const TCellCoord oldTopLeft = topLeftCell_;
    const TScrollStyle saved = scrollBars_;
    // Showing or hiding a bar changes the client size, which sends a size message
    // and so calls this again; with no bars allowed meanwhile, that nested call and
    // the thumb updates do nothing.
    scrollBars_ = ssNone;
    struct TRestore {
        TScrollStyle& field;
        TScrollStyle value;
        ~TRestore() { field = value; }
    } restore{scrollBars_, saved};

    bool updated = false;
    auto pullBackOnce = [&] {
        if (!updated && autoUpdate_) Update();
        updated = true;
    };
    // One bar: its range, and the top-left pulled back when more cells fit than
    // remain after it. Both bars are decided the same way, on their own axis.
    auto syncBar = [&](int Bar) {
        const bool horz = Bar == SB_HORZ;
        if (!(horz ? HorzAllowed(saved) : VertAllowed(saved))) return;
        if ((horz ? colCount_ : rowCount_) == 2) {
            // One data cell on this axis: the range is in pixels.
            const int64_t excess =
                horz ? int64_t{GetColWidth(1)} - ClientWidth() : int64_t{GetRowHeight(1)} - ClientHeight();
            Peer().SetScrollRange(Bar, 0, std::max(0, ClampToInt32(excess)), true);
            return;
        }
        const TCellCoord maxTL = TopLeftToShow({colCount_ - 1, rowCount_ - 1}, ComputeLayoutFor(w, h));
        const int32_t last = horz ? maxTL.X : maxTL.Y;
        const int32_t firstScrolling = (horz ? fixedCols_ : fixedRows_) + 1;
        Peer().SetScrollRange(Bar, 0, firstScrolling < last ? 127 : 0, true);
        int32_t& first = horz ? topLeftCell_.X : topLeftCell_.Y;
        if (first > last) {
            pullBackOnce();
            first = last;
        }
    };
    syncBar(SB_HORZ);
    h = ClientHeight();  // the horizontal bar may have changed it
    syncBar(SB_VERT);
    if (ClientWidth() != w) {
        // The vertical bar took width from the columns: decide the horizontal bar again.
        w = ClientWidth();
        syncBar(SB_HORZ);
    }
    scrollBars_ = saved;
    SyncScrollThumbs();
    if (!(topLeftCell_ == oldTopLeft)) AfterTopLeftMoved(oldTopLeft);
}

void TCustomTavoGrid::WMSize() {
    TCustomControl::WMSize();
    SyncScrollRanges();
}

void TCustomTavoGrid::WMHScroll(int Code, int Pos) { ScrollByBar(SB_HORZ, Code, Pos); }
void TCustomTavoGrid::WMVScroll(int Code, int Pos) { ScrollByBar(SB_VERT, Code, Pos); }

void TCustomTavoGrid::CMShowingChanged() {
    TCustomControl::CMShowingChanged();
    if (Showing()) SyncScrollRanges();
}

}  // namespace tavo
