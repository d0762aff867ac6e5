// The merged-area questions as the literal walks over the records, the reference
// the index's answers are compared with. Area(c, r) gives the MergeArea of a cell.
#pragma once

#include <algorithm>

#include "grid/GridTypes.h"

namespace tavo::testing {

// Answers the questions about merged areas by asking Area for the cells one after another, slowly
// but simply enough to serve as a reference. The expansion grows a range until no area sticks out
// of it, and the cut test builds on that result. Ranges include both ends, and Area must be able
// to answer for the cells visited.
template <typename AreaOf>
TCellRange WalkExpandRangeToMerges(AreaOf&& Area, TCellCoord A, TCellCoord B) {
    const TCellRange a = Area(A.X, A.Y), b = Area(B.X, B.Y);
    TCellRange r{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                 std::max(a.Bottom, b.Bottom)};
    for (;;) {
        // The edges are read from this copy while r grows. An area that sticks out has a cell on
        // an edge, so the inside needs no look.
        const TCellRange p = r;
        for (int32_t c = p.Left; c <= p.Right; ++c) {
            r.Top = std::min(r.Top, Area(c, p.Top).Top);
            r.Bottom = std::max(r.Bottom, Area(c, p.Bottom).Bottom);
        }
        for (int32_t row = p.Top; row <= p.Bottom; ++row) {
            r.Left = std::min(r.Left, Area(p.Left, row).Left);
            r.Right = std::max(r.Right, Area(p.Right, row).Right);
        }
        // r can only grow, so an unchanged pass means no edge cuts an area. Growth can reach new
        // areas, hence the repeated passes.
        if (r == p) return r;
    }
}

template <typename AreaOf>
bool WalkIsRangeMergeAligned(AreaOf&& Area, const TCellRange& R) {
    for (int32_t c = R.Left; c <= R.Right; ++c)
        if (Area(c, R.Top).Top != R.Top || Area(c, R.Bottom).Bottom != R.Bottom) return false;
    for (int32_t r = R.Top; r <= R.Bottom; ++r)
        if (Area(R.Left, r).Left != R.Left || Area(R.Right, r).Right != R.Right) return false;
    return true;
}

template <typename AreaOf>
bool WalkRangeCutsMerges(AreaOf&& Area, const TCellRange& R) {
    const TCellRange e = WalkExpandRangeToMerges(Area, {R.Left, R.Top}, {R.Right, R.Bottom});
    return e.Left < R.Left || e.Top < R.Top || e.Right > R.Right || e.Bottom > R.Bottom;
}

template <typename AreaOf>
bool WalkRangeHasMergedCells(AreaOf&& Area, const TCellRange& R) {
    for (int32_t c = R.Left; c <= R.Right; ++c)
        for (int32_t r = R.Top; r <= R.Bottom; ++r) {
            const TCellRange a = Area(c, r);
            if (a.Left != a.Right || a.Top != a.Bottom) return true;
        }
    return false;
}

}  // namespace tavo::testing
