// Pagination: the printed bodies of both axes, their strips (page breaks) and the
// order of the pages. See Pagination.h for the units and the rules.
#include "print/Pagination.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tavo {

namespace {

constexpr int32_t MaxPageUnits = 1000000;  // a page side larger than this is no paper
constexpr int32_t NoArea = -1;

int32_t ClampNonNegative(int32_t V, int32_t Max) { return std::clamp(V, 0, Max); }

// For every boundary k of a body (between Lines[k - 1] and Lines[k]) the merged area
// with the smallest start that crosses it, as positions in Lines: [Start, End).
struct TAreaCover {
    std::vector<int32_t> Start, End;
};

TAreaCover CoverBoundaries(const TPrintBody& Body, const std::vector<TCellRange>& Areas, bool Columns) {
    const int32_t n = static_cast<int32_t>(Body.Lines.size());
    TAreaCover cover;
    cover.Start.assign(n + 1, NoArea);
    cover.End.assign(n + 1, NoArea);
    struct TSpan {
        int32_t From, To;  // positions, [From, To)
    };
    std::vector<TSpan> spans;
    for (const TCellRange& a : Areas) {
        const int32_t lo = Columns ? a.Left : a.Top, hi = Columns ? a.Right : a.Bottom;
        const auto from = std::lower_bound(Body.Lines.begin(), Body.Lines.end(), lo) - Body.Lines.begin();
        const auto to = std::upper_bound(Body.Lines.begin(), Body.Lines.end(), hi) - Body.Lines.begin();
        if (to - from >= 2) spans.push_back({static_cast<int32_t>(from), static_cast<int32_t>(to)});
    }
    std::sort(spans.begin(), spans.end(), [](const TSpan& A, const TSpan& B) { return A.From < B.From; });
    // Each boundary is given once, to the first area (by start) that crosses it;
    // next[k] skips the boundaries already given, so the whole pass is linear.
    std::vector<int32_t> next(n + 2);
    std::iota(next.begin(), next.end(), 0);
    auto find = [&next](int32_t k) {
        int32_t root = k;
        while (next[root] != root) root = next[root];
        while (next[k] != root) {
            const int32_t up = next[k];
            next[k] = root;
            k = up;
        }
        return root;
    };
    for (const TSpan& s : spans) {
        for (int32_t k = find(s.From + 1); k < s.To; k = find(k + 1)) {
            cover.Start[k] = s.From;
            cover.End[k] = s.To;
            next[k] = k + 1;
        }
    }
    return cover;
}

// The end of the strip that starts at body pixel From and may take Avail pixels:
// before the first line that does not fit, moved before a merged area that would be
// cut when the area fits in FitLimit; inside a line (or area) only when nothing
// whole fits. Always beyond From.
int64_t BreakAt(const TPrintBody& Body, const TAreaCover& Cover, int64_t From, int64_t Avail, int64_t FitLimit) {
    const int64_t total = Body.Total();
    Avail = std::max<int64_t>(Avail, 1);
    const int64_t end = From + Avail;
    if (end >= total) return total;
    const auto& S = Body.Starts;
    size_t j = static_cast<size_t>(std::upper_bound(S.begin(), S.end(), end) - S.begin()) - 1;
    if (S[j] <= From) return end;  // a line taller than the room left: cut it
    // Before the areas the break would cut, and before the areas those moves cut in
    // turn; when one of them cannot move (it starts this strip, or is larger than a
    // page) they are cut at the first break instead, so areas far from each other
    // never shrink a strip to a sliver.
    size_t b = j;
    while (b > 0 && b < Body.Lines.size() && Cover.Start[b] != NoArea) {
        const size_t from = static_cast<size_t>(Cover.Start[b]), to = static_cast<size_t>(Cover.End[b]);
        if (S[from] <= From || S[to] - S[from] > FitLimit) return S[j];
        b = from;
    }
    return S[b];
}

}  // namespace

size_t TPrintBody::LineAt(int64_t P) const {
    auto it = std::upper_bound(Starts.begin(), Starts.end(), P);
    return static_cast<size_t>(it - Starts.begin()) - 1;
}

TPagination::TPagination(const TPaginationInput& Input) : in_(Input) {
    if (in_.PageWidth <= 0 || in_.PageHeight <= 0 || in_.PageWidth > MaxPageUnits || in_.PageHeight > MaxPageUnits)
        throw EPrintError(SPrintBadPaper);
    in_.LeftMargin = ClampNonNegative(in_.LeftMargin, MaxPageUnits);
    in_.RightMargin = ClampNonNegative(in_.RightMargin, MaxPageUnits);
    in_.TopMargin = ClampNonNegative(in_.TopMargin, MaxPageUnits);
    in_.BottomMargin = ClampNonNegative(in_.BottomMargin, MaxPageUnits);
    if (in_.PageWidth - in_.LeftMargin - in_.RightMargin < MinContentSize ||
        in_.PageHeight - in_.TopMargin - in_.BottomMargin < MinContentSize)
        throw EPrintError(SPrintNoRoom);
    in_.HeaderSize = ClampNonNegative(in_.HeaderSize, MaxPageUnits);
    in_.FooterSize = ClampNonNegative(in_.FooterSize, MaxPageUnits);
    in_.Scale = std::clamp(in_.Scale, MinPrintScale, MaxPrintScale);
    in_.FitPagesWide = ClampNonNegative(in_.FitPagesWide, 10000);
    in_.FitPagesTall = ClampNonNegative(in_.FitPagesTall, 10000);
    for (auto& h : in_.TitleHeights) h = ClampNonNegative(h, MaxPageUnits);
    for (auto& h : in_.TailHeights) h = ClampNonNegative(h, MaxPageUnits);
    in_.TopConjunctionHeight = ClampNonNegative(in_.TopConjunctionHeight, MaxPageUnits);
    in_.BottomConjunctionHeight = ClampNonNegative(in_.BottomConjunctionHeight, MaxPageUnits);
    lineWidth_ = ClampNonNegative(in_.LineWidth, 1024);

    BuildBodies();
    scale_ = in_.Scale / 100.0;
    if (in_.FitPagesWide > 0 || in_.FitPagesTall > 0)
        ComputeFitScale();
    else {
        ClampBands();
        BreakColumns();
        BreakRows();
    }
    OrderPages();
}

void TPagination::BuildBodies() {
    BuildBody(in_.Cols, cols_);
    BuildBody(in_.Rows, rows_);
    if (rows_.Lines.empty() || cols_.Lines.empty()) throw EPrintError(SPrintNothing);
}

void TPagination::BuildBody(const TPrintAxis& A, TPrintBody& Body) const {
    {
        Body = {};
        const int32_t count = static_cast<int32_t>(A.Extents.size());
        auto shown = [&](int32_t i) { return i >= 0 && i < count && A.Extents[i] >= 0; };
        auto size = [&](int32_t i) { return int64_t{A.Extents[i]} + lineWidth_; };
        int64_t repeat = 0;
        if (A.PrintTitle && shown(0)) Body.Repeat.push_back(0);
        const int32_t fixedEnd = std::clamp(A.FixedCount, 0, std::max(count - 1, 0));
        if (A.RepeatFixed)
            for (int32_t i = 1; i <= fixedEnd; ++i)
                if (shown(i)) Body.Repeat.push_back(i);
        for (int32_t i : Body.Repeat) repeat += size(i);
        Body.RepeatSize = static_cast<int32_t>(std::min<int64_t>(repeat, INT32_MAX));
        const int32_t first = std::max(A.First, 1), last = std::min(A.Last, count - 1);
        Body.Starts.push_back(0);
        for (int32_t i = first; i <= last; ++i) {
            if (!shown(i) || (A.RepeatFixed && i <= fixedEnd)) continue;
            Body.Lines.push_back(i);
            Body.Starts.push_back(Body.Starts.back() + size(i));
        }
    }
}

void TPagination::ClampBands() {
    const int32_t pageW = in_.PageWidth - in_.LeftMargin - in_.RightMargin;
    const int32_t pageH = in_.PageHeight - in_.TopMargin - in_.BottomMargin;
    contentWidth_ = static_cast<int32_t>(pageW / scale_);
    contentHeight_ = static_cast<int32_t>(pageH / scale_);
    const int32_t H = contentHeight_;
    // The bands around the table together leave at least an eighth of the page to it.
    headerHeight_ = std::min(static_cast<int32_t>(in_.HeaderSize / scale_), H / 8);
    footerHeight_ = std::min(static_cast<int32_t>(in_.FooterSize / scale_), H / 8);
    auto sum = [](const auto& Heights) {
        int64_t s = 0;
        for (int32_t h : Heights) s += h;
        return s;
    };
    titlesHeight_ = static_cast<int32_t>(std::min<int64_t>(sum(in_.TitleHeights), H / 4));
    tailsHeight_ = static_cast<int32_t>(std::min<int64_t>(sum(in_.TailHeights), H / 8));
    topConjHeight_ = std::min(in_.TopConjunctionHeight, H / 16);
    bottomConjHeight_ = std::min(in_.BottomConjunctionHeight, H / 16);
    // Repeated lines that would take more than half the room the bands leave print
    // once, as body lines.
    auto unrepeat = [this](TPrintAxis& A, TPrintBody& Body, int32_t Room) {
        if (Body.RepeatSize <= Room / 2) return;
        A.RepeatFixed = false;
        const bool title = A.PrintTitle && !Body.Repeat.empty() && Body.Repeat.front() == 0;
        A.PrintTitle = false;
        BuildBody(A, Body);
        if (title && A.Extents[0] >= 0) {
            // The title line prints once, before the first body line.
            const int64_t size = int64_t{A.Extents[0]} + lineWidth_;
            Body.Lines.insert(Body.Lines.begin(), 0);
            Body.Starts.insert(Body.Starts.begin(), 0);
            for (size_t k = 1; k < Body.Starts.size(); ++k) Body.Starts[k] += size;
        }
    };
    unrepeat(in_.Rows, rows_,
             H - headerHeight_ - footerHeight_ - titlesHeight_ - tailsHeight_ - topConjHeight_ - bottomConjHeight_);
    unrepeat(in_.Cols, cols_, contentWidth_);
}

void TPagination::BreakColumns() {
    cols_.Strips.clear();
    const int64_t avail = int64_t{contentWidth_} - lineWidth_ - cols_.RepeatSize;
    const TAreaCover cover = CoverBoundaries(cols_, in_.MergedAreas, true);
    for (int64_t from = 0; from < cols_.Total();) {
        const int64_t to = BreakAt(cols_, cover, from, avail, avail);
        cols_.Strips.push_back({from, to});
        if (static_cast<int64_t>(cols_.Strips.size()) > MaxPrintPages) throw EPrintError(SPrintTooManyPages);
        from = to;
    }
}

void TPagination::BreakRows() {
    rows_.Strips.clear();
    const int64_t total = rows_.Total();
    const int64_t base = int64_t{contentHeight_} - headerHeight_ - footerHeight_ - lineWidth_ - rows_.RepeatSize;
    const TAreaCover cover = CoverBoundaries(rows_, in_.MergedAreas, false);
    const int64_t everyTitles = in_.TitlesOnEveryPage ? titlesHeight_ : 0;
    const int64_t everyTails = in_.TailsOnEveryPage ? tailsHeight_ : 0;
    const int64_t middle = std::max<int64_t>(base - everyTitles - everyTails - topConjHeight_ - bottomConjHeight_, 1);
    const int64_t columnPages = static_cast<int64_t>(cols_.Strips.size());
    for (int64_t from = 0; from < total;) {
        const bool first = rows_.Strips.empty();
        const int64_t above = (first || in_.TitlesOnEveryPage ? titlesHeight_ : 0) + (first ? 0 : topConjHeight_);
        // The last page holds the tails below the table and no bottom conjunction.
        const int64_t availLast = std::max<int64_t>(base - above - tailsHeight_, 1);
        int64_t to;
        if (total - from <= availLast) {
            to = total;
        } else {
            const int64_t avail = std::max<int64_t>(base - above - bottomConjHeight_ - everyTails, 1);
            to = BreakAt(rows_, cover, from, avail, middle);
            if (to >= total) {
                // The rest fits, but not with the tails: the last line goes on with them.
                const int64_t lastStart = rows_.Starts[rows_.Starts.size() - 2];
                to = lastStart > from ? lastStart : from + availLast;
            }
        }
        rows_.Strips.push_back({from, to});
        if (static_cast<int64_t>(rows_.Strips.size()) * columnPages > MaxPrintPages)
            throw EPrintError(SPrintTooManyPages);
        from = to;
    }
}

void TPagination::ComputeFitScale() {
    // A first guess from the totals, then smaller steps until the pages fit (the
    // breaks before merged areas may waste room); never below 10 % or above 100 %.
    const double pageW = in_.PageWidth - in_.LeftMargin - in_.RightMargin;
    const double pageH = in_.PageHeight - in_.TopMargin - in_.BottomMargin - in_.HeaderSize - in_.FooterSize;
    double s = 1.0;
    if (in_.FitPagesWide > 0) {
        const double n = in_.FitPagesWide;
        s = std::min(s, n * pageW / (static_cast<double>(cols_.Total()) + n * (lineWidth_ + cols_.RepeatSize)));
    }
    if (in_.FitPagesTall > 0) {
        const double m = in_.FitPagesTall;
        int64_t titles = 0, tails = 0;
        for (int32_t h : in_.TitleHeights) titles += h;
        for (int32_t h : in_.TailHeights) tails += h;
        const double perPage = lineWidth_ + rows_.RepeatSize + in_.TopConjunctionHeight + in_.BottomConjunctionHeight +
                               (in_.TitlesOnEveryPage ? titles : 0) + (in_.TailsOnEveryPage ? tails : 0);
        const double once = (in_.TitlesOnEveryPage ? 0 : titles) + (in_.TailsOnEveryPage ? 0 : tails);
        s = std::min(s, m * std::max(pageH, 1.0) / (static_cast<double>(rows_.Total()) + m * perPage + once));
    }
    const TPaginationInput original = in_;
    for (int attempt = 0;; ++attempt) {
        scale_ = std::clamp(s, MinPrintScale / 100.0, 1.0);
        in_.Rows = original.Rows;
        in_.Cols = original.Cols;
        BuildBodies();
        ClampBands();
        BreakColumns();
        BreakRows();
        const bool wideOk = in_.FitPagesWide == 0 || ColStripCount() <= in_.FitPagesWide;
        const bool tallOk = in_.FitPagesTall == 0 || RowStripCount() <= in_.FitPagesTall;
        if ((wideOk && tallOk) || scale_ <= MinPrintScale / 100.0 || attempt == 40) return;
        s = scale_ * 0.97;
    }
}

void TPagination::OrderPages() {
    const int32_t C = ColStripCount(), R = RowStripCount();
    documentPages_ = C * R;
    int32_t first = 1, last = documentPages_;
    if (!in_.AllPages) {
        first = std::max(in_.FirstPage, 1);
        last = std::min(in_.LastPage, documentPages_);
        if (first > last) throw EPrintError(SPrintNoPageInRange);
    }
    pages_.reserve(static_cast<size_t>(last - first + 1));
    for (int32_t number = first; number <= last; ++number) {
        const int32_t k = number - 1;
        TPageRef p;
        if (in_.AcrossThenDown) {
            p.RowStrip = k / C;
            p.ColStrip = k % C;
        } else {
            p.ColStrip = k / R;
            p.RowStrip = k % R;
        }
        p.Number = number;
        pages_.push_back(p);
    }
}

bool TPagination::HasTitles(size_t Index) const {
    return titlesHeight_ > 0 && (in_.TitlesOnEveryPage || pages_[Index].Number == 1);
}

bool TPagination::HasTails(size_t Index) const {
    return tailsHeight_ > 0 && (in_.TailsOnEveryPage || pages_[Index].Number == documentPages_);
}

bool TPagination::HasTopConjunction(size_t Index) const { return topConjHeight_ > 0 && pages_[Index].RowStrip > 0; }

bool TPagination::HasBottomConjunction(size_t Index) const {
    return bottomConjHeight_ > 0 && pages_[Index].RowStrip < RowStripCount() - 1;
}

TPageBands TPagination::Bands(size_t Index) const {
    const TPageRef& p = pages_[Index];
    const auto& cs = cols_.Strips[p.ColStrip];
    const auto& rs = rows_.Strips[p.RowStrip];
    const int32_t W = contentWidth_, H = contentHeight_;
    TPageBands b;
    b.Header = {0, 0, W, headerHeight_};
    b.Footer = {0, H - footerHeight_, W, H};
    const int32_t tableW = static_cast<int32_t>(lineWidth_ + cols_.RepeatSize + (cs.To - cs.From));
    const int32_t tableH = static_cast<int32_t>(lineWidth_ + rows_.RepeatSize + (rs.To - rs.From));
    const int32_t titles = HasTitles(Index) ? titlesHeight_ : 0;
    const int32_t tails = HasTails(Index) ? tailsHeight_ : 0;
    const int32_t topConj = HasTopConjunction(Index) ? topConjHeight_ : 0;
    const int32_t bottomConj = HasBottomConjunction(Index) ? bottomConjHeight_ : 0;
    int32_t x = 0;
    if (in_.CenterHorizontally && tableW < W) x = (W - tableW) / 2;
    int32_t y = headerHeight_;
    const int32_t stack = titles + topConj + tableH + bottomConj + tails;
    const int32_t room = H - headerHeight_ - footerHeight_;
    if (in_.CenterVertically && stack < room) y += (room - stack) / 2;
    b.Titles = {0, y, W, y + titles};
    y += titles;
    b.TopConjunction = {x, y, x + tableW, y + topConj};
    y += topConj;
    b.Table = {x, y, x + tableW, y + tableH};
    y += tableH;
    b.BottomConjunction = {x, y, x + tableW, y + bottomConj};
    y += bottomConj;
    b.Tails = {0, y, W, y + tails};
    return b;
}

}  // namespace tavo
