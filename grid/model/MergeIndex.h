// The merged-area index: the set of merged areas of a store, kept apart from the
// records so that "which areas reach into this column, row or range" is answered
// without walking rows.
//
// Areas are rectangles of cells that never overlap. Each column holds a map from
// the Top of every area that covers the column to that area; two areas covering
// the same column share no row, so within a column the areas are ordered by Top
// and by Bottom alike, and the areas meeting rows T .. B of column c are found by
// one binary search and a walk over exactly those areas. An area costs one map
// entry per column it spans; an unmerged cell costs nothing.
//
// Complexity, n areas, k areas reported, w columns of the query:
//   AreaAt, ForEachInColumn            O(log n + k)
//   ShiftLines                         O(k) for rows (k entries moved), O(k + columns) for columns
//   ForEachInRange (a row: a range one row high)
//                                      O(w log n + k)  (w <= 256: the column limit)
// The range questions of the grid (IsRangeMergeAligned, RangeCutsMerges,
// RangeHasMergedCells, ExpandRangeToMerges) are free functions over the index and
// give exactly what the literal walks over the records give while the records
// and the index agree.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

#include "grid/GridTypes.h"

namespace tavo {

class TMergeIndex {
public:
    bool Empty() const { return count_ == 0; }
    size_t Count() const { return count_; }
    // One past the last column any area covers.
    int32_t ColumnExtent() const { return static_cast<int32_t>(cols_.size()); }
    void Clear();
    // Adds Area (Left <= Right, Top <= Bottom, Left >= 0). Returns false and adds
    // nothing when it overlaps an area already held.
    bool Add(const TCellRange& Area);
    // Removes exactly Area; false when it is not held.
    bool Remove(const TCellRange& Area);
    bool Contains(const TCellRange& Area) const;
    // The area holding cell (ACol, ARow), if any.
    std::optional<TCellRange> AreaAt(int32_t ACol, int32_t ARow) const;
    // Every area covering column ACol that meets rows Top .. Bottom, by ascending Top.
    template <typename F>
    void ForEachInColumn(int32_t ACol, int32_t Top, int32_t Bottom, F&& Visit) const;
    // Every area that meets the range, each once (ordered by column of first meeting).
    template <typename F>
    void ForEachInRange(const TCellRange& Range, F&& Visit) const;
    // Every area held, each once.
    std::vector<TCellRange> All() const;
    // Every area with Top >= From (Rows) or Left >= From (columns) moves by Amount
    // rows (columns), in place: O(k) for the k entries moved, no search per area and
    // no allocation for rows. The caller first takes out every area that reaches
    // across From, and for a negative Amount every area in the From + Amount ..
    // From - 1 it moves onto, so that the order of the areas is kept.
    void ShiftLines(bool Rows, int32_t From, int32_t Amount);

private:
    // The key of a column's map. Top is mutable so that ShiftLines can move a run of
    // keys in place: it adds the same amount to every key from some Top on, which
    // keeps their order among themselves and with the keys before them.
    struct TTopKey {
        mutable int32_t Top;
        friend bool operator<(const TTopKey& A, const TTopKey& B) { return A.Top < B.Top; }
        friend bool operator<(const TTopKey& A, int32_t B) { return A.Top < B; }
        friend bool operator<(int32_t A, const TTopKey& B) { return A < B.Top; }
    };
    using TColumn = std::map<TTopKey, TCellRange, std::less<>>;  // Top -> area
    std::vector<TColumn> cols_;
    size_t count_ = 0;
};

template <typename F>
void TMergeIndex::ForEachInColumn(int32_t ACol, int32_t Top, int32_t Bottom, F&& Visit) const {
    if (ACol < 0 || static_cast<size_t>(ACol) >= cols_.size() || Top > Bottom) return;
    const TColumn& col = cols_[static_cast<size_t>(ACol)];
    // Areas of one column are ordered by Top and by Bottom alike, so the first and the
    // last entry answer in O(1) for rows above or below every area of the column (a
    // question at the end of a long grid whose areas lie elsewhere costs no search).
    if (col.empty() || col.begin()->first.Top > Bottom || std::prev(col.end())->second.Bottom < Top) return;
    auto it = col.upper_bound(Top);
    if (it != col.begin()) {
        auto prev = std::prev(it);
        if (prev->second.Bottom >= Top) it = prev;
    }
    for (; it != col.end() && it->first.Top <= Bottom; ++it) Visit(it->second);
}

template <typename F>
void TMergeIndex::ForEachInRange(const TCellRange& Range, F&& Visit) const {
    if (count_ == 0 || Range.Left > Range.Right || Range.Top > Range.Bottom) return;
    const int32_t last = std::min<int64_t>(Range.Right, static_cast<int64_t>(cols_.size()) - 1);
    for (int32_t c = std::max(Range.Left, 0); c <= last; ++c)
        ForEachInColumn(c, Range.Top, Range.Bottom, [&](const TCellRange& A) {
            // Reported in the first column where it meets the range.
            if (A.Left == c || c == Range.Left) Visit(A);
        });
}

// ---------------------------------------------------------------- the grid's range questions

// The Left of the area holding (ACol, ARow), or ACol when none holds it; likewise
// the other sides. The merged area of a cell as the records hold it.
TCellRange AreaOrCell(const TMergeIndex& Index, int32_t ACol, int32_t ARow);
// True when no area crosses an edge of Range: for every column c of it, the area of
// (c, Top) begins at Top and that of (c, Bottom) ends at Bottom; for every row r, the
// area of (Left, r) begins at Left and that of (Right, r) ends at Right.
bool IsRangeMergeAligned(const TMergeIndex& Index, const TCellRange& Range);
// The smallest range holding the areas of A and B that no area crosses.
TCellRange ExpandRangeToMerges(const TMergeIndex& Index, TCellCoord A, TCellCoord B);
// True when ExpandRangeToMerges of Range's corners is larger than Range on a side.
bool RangeCutsMerges(const TMergeIndex& Index, const TCellRange& Range);
// True when some cell of Range is merged (false for an empty range).
bool RangeHasMergedCells(const TMergeIndex& Index, const TCellRange& Range);
// The smallest Left of the areas meeting column ACol in rows Top .. Bottom, or ACol.
int32_t SmallestLeftInColumn(const TMergeIndex& Index, int32_t ACol, int32_t Top, int32_t Bottom);
// The smallest Top of the areas meeting row ARow in columns Left .. Right, or ARow.
int32_t SmallestTopInRow(const TMergeIndex& Index, int32_t ARow, int32_t Left, int32_t Right);

}  // namespace tavo
