// Pure axis arithmetic: free functions over a TAxisLayout and its extent array.
// Range sums go through TExtentArray's tree, so results near the millionth row
// cost what they cost near the tenth.
#include "grid/geometry/Layout.h"

#include <algorithm>
#include <climits>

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

}  // namespace tavo
