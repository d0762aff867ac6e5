// The merged-area index: the set of merged areas of a store, kept apart from the
// records so that "which areas reach into this column, row or range" is answered
// without walking rows.
//
// Areas are rectangles of cells that never overlap. Each column holds the areas
// that cover it; two areas covering the same column share no row, so within a
// column the areas are ordered by Top and by Bottom alike, and the areas meeting
// rows T .. B of column c are found by binary search and a walk over exactly
// those areas. A column's areas lie in runs of at most MaxRun entries, each run
// with a row offset of its own that is added to the rows of its entries: moving
// every area below some row by whole rows (an inserted or deleted row) adds to
// the offsets of the runs after it and moves the few entries of the run it falls
// in, without touching each area. An area costs one entry per column it spans;
// an unmerged cell costs nothing.
//
// Complexity, n areas, k areas reported, w columns of the query:
//   AreaAt, ForEachInColumn            O(log n + k)
//   ShiftLines                         O(n / MaxRun + MaxRun) per column for rows,
//                                      O(k + columns) for columns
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
    // rows (columns), in place: for rows the runs after From move by their offsets,
    // only the entries of the run holding From one by one. The caller first takes out every area that reaches
    // across From, and for a negative Amount every area in the From + Amount ..
    // From - 1 it moves onto, so that the order of the areas is kept.
    void ShiftLines(bool Rows, int32_t From, int32_t Amount);
    // The index remembers, for each area, the rectangle its cells were last given: the
    // area itself when it was added, and unchanged by ShiftLines, which moves areas
    // without their cells. IsWritten tells whether held Area's cells hold it (true for
    // an area not held); MarkWritten records that they were given it.
    bool IsWritten(const TCellRange& Area) const;
    void MarkWritten(const TCellRange& Area);

    // The longest run of a column; a longer one is cut in two.
    static constexpr size_t MaxRun = 64;

private:
    // An area as it stands (its rows less the run's Offset) and the rectangle its
    // cells were last given (see IsWritten).
    struct TEntry {
        TCellRange Area;
        TCellRange Written;
    };
    struct TRun {
        int32_t Offset = 0;
        std::vector<TEntry> Areas;
        int32_t Top(size_t I) const { return Areas[I].Area.Top + Offset; }
        int32_t Bottom(size_t I) const { return Areas[I].Area.Bottom + Offset; }
        TCellRange At(size_t I) const {
            TCellRange a = Areas[I].Area;
            a.Top += Offset;
            a.Bottom += Offset;
            return a;
        }
    };
    // The entries of Area in column C (held there), or null.
    TEntry* Find(size_t C, const TCellRange& Area);
    const TEntry* Find(size_t C, const TCellRange& Area) const;
    using TColumn = std::vector<TRun>;  // runs in row order, none empty
    // The first run of Col whose last area ends at or after Row (Col.size() if none).
    static size_t RunEndingFrom(const TColumn& Col, int32_t Row);
    // The first run of Col whose last area begins at or after Row (Col.size() if none).
    static size_t RunBeginningFrom(const TColumn& Col, int32_t Row);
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
    if (col.empty() || col.front().Top(0) > Bottom || col.back().Bottom(col.back().Areas.size() - 1) < Top) return;
    for (size_t r = RunEndingFrom(col, Top); r < col.size(); ++r) {
        const TRun& run = col[r];
        const auto first = std::partition_point(run.Areas.begin(), run.Areas.end(), [&](const TEntry& E) {
            return E.Area.Bottom + run.Offset < Top;
        });
        for (size_t i = static_cast<size_t>(first - run.Areas.begin()); i < run.Areas.size(); ++i) {
            if (run.Top(i) > Bottom) return;
            const TCellRange a = run.At(i);
            Visit(a);
        }
    }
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
