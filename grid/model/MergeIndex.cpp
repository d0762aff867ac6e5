// The merged-area index (see MergeIndex.h) and the grid's range questions
// answered from it. Pure data: no records, no grid.
#include "grid/model/MergeIndex.h"

#include <cstddef>

namespace tavo {

void TMergeIndex::Clear() {
    cols_.clear();
    count_ = 0;
}

// The search relies on the bottoms of the last areas ascending from run to run, and reading
// Areas.size() - 1 relies on no run being empty.
size_t TMergeIndex::RunEndingFrom(const TColumn& Col, int32_t Row) {
    return static_cast<size_t>(std::partition_point(Col.begin(), Col.end(), [&](const TRun& R) {
                                   return R.Bottom(R.Areas.size() - 1) < Row;
                               }) - Col.begin());
}

// Searches by beginning row, for callers looking for the place of one exact area. If the last
// areas of two runs begin at rows 10 and 40, Row 10 gives run 0, Row 11 gives run 1 and Row 41
// gives 2, which is no run.
size_t TMergeIndex::RunBeginningFrom(const TColumn& Col, int32_t Row) {
    return static_cast<size_t>(std::partition_point(Col.begin(), Col.end(), [&](const TRun& R) {
                                   return R.Top(R.Areas.size() - 1) < Row;
                               }) - Col.begin());
}

// Overlap is tested in all the columns before any column changes, so a refused area leaves no
// partial entries behind. Columns past the current extent report nothing, so the test can run
// before cols_ grows.
bool TMergeIndex::Add(const TCellRange& Area) {
    if (Area.Left < 0 || Area.Left > Area.Right || Area.Top > Area.Bottom) return false;
    bool overlaps = false;
    for (int32_t c = Area.Left; c <= Area.Right && !overlaps; ++c)
        ForEachInColumn(c, Area.Top, Area.Bottom, [&](const TCellRange&) { overlaps = true; });
    if (overlaps) return false;
    if (cols_.size() <= static_cast<size_t>(Area.Right)) cols_.resize(static_cast<size_t>(Area.Right) + 1);
    for (int32_t c = Area.Left; c <= Area.Right; ++c) {
        TColumn& col = cols_[static_cast<size_t>(c)];
        if (col.empty()) {
            col.push_back(TRun{0, {TEntry{Area, Area}}});
            continue;
        }
        // Into the run whose areas it falls among, or after the last one.
        const size_t k = std::min(RunBeginningFrom(col, Area.Top), col.size() - 1);
        // An area below all the others goes into the last run instead of opening a new one. The
        // column is not empty here, so size() - 1 cannot wrap.
        TRun& run = col[k];
        const auto at = std::partition_point(run.Areas.begin(), run.Areas.end(), [&](const TEntry& E) {
            return E.Area.Top + run.Offset < Area.Top;
        });
        // Entries are kept relative to the run's offset: rows 12 .. 14 put into a run with Offset
        // 5 are stored as 7 .. 9. The Written rectangle keeps the real rows, because offsets do
        // not apply to it.
        TCellRange stored = Area;
        stored.Top -= run.Offset;
        stored.Bottom -= run.Offset;
        run.Areas.insert(at, TEntry{stored, Area});
        // The 65th entry splits the run into 32 and 33. The second half copies the offset, so its
        // stored rows still mean the same rows, and it goes directly after the first to keep row
        // order. Inserting into col can move the runs, so the reference run must not be used after
        // that.
        if (run.Areas.size() > MaxRun) {
            const auto half = run.Areas.begin() + static_cast<std::ptrdiff_t>(run.Areas.size() / 2);
            TRun second{run.Offset, std::vector<TEntry>(half, run.Areas.end())};
            run.Areas.erase(half, run.Areas.end());
            col.insert(col.begin() + static_cast<std::ptrdiff_t>(k) + 1, std::move(second));
        }
    }
    // Counts areas, not entries: an area three columns wide adds three entries but one to the
    // count.
    ++count_;
    return true;
}

// Both searches go by Top alone, so the final comparison of all four sides is what rejects another
// area that begins at the same row. The pointer leads into the run's vector and holds only until
// the index changes.
const TMergeIndex::TEntry* TMergeIndex::Find(size_t C, const TCellRange& Area) const {
    if (C >= cols_.size()) return nullptr;
    const TColumn& col = cols_[C];
    const size_t k = RunBeginningFrom(col, Area.Top);
    if (k == col.size()) return nullptr;
    const TRun& run = col[k];
    const auto at = std::partition_point(run.Areas.begin(), run.Areas.end(), [&](const TEntry& E) {
        return E.Area.Top + run.Offset < Area.Top;
    });
    if (at == run.Areas.end() || !(run.At(static_cast<size_t>(at - run.Areas.begin())) == Area)) return nullptr;
    return &*at;
}

TMergeIndex::TEntry* TMergeIndex::Find(size_t C, const TCellRange& Area) {
    return const_cast<TEntry*>(static_cast<const TMergeIndex&>(*this).Find(C, Area));
}

// Looking in the leftmost column is enough, since Add and Remove treat all columns of an area
// alike.
bool TMergeIndex::Contains(const TCellRange& Area) const {
    return Area.Left >= 0 && Find(static_cast<size_t>(Area.Left), Area) != nullptr;
}

bool TMergeIndex::IsWritten(const TCellRange& Area) const {
    const TEntry* e = Area.Left >= 0 ? Find(static_cast<size_t>(Area.Left), Area) : nullptr;
    return e == nullptr || e->Written == Area;
}

void TMergeIndex::MarkWritten(const TCellRange& Area) {
    // Without this check the loop would dereference a null entry for an area that is not held. The
    // mark is written in each column, so the copies of the entry stay equal.
    if (!Contains(Area)) return;
    for (int32_t c = Area.Left; c <= Area.Right; ++c) Find(static_cast<size_t>(c), Area)->Written = Area;
}

bool TMergeIndex::Remove(const TCellRange& Area) {
    // Once the area is known to be held, the searches below must find it in each of its columns,
    // so their results are used unchecked.
    if (!Contains(Area)) return false;
    for (int32_t c = Area.Left; c <= Area.Right; ++c) {
        TColumn& col = cols_[static_cast<size_t>(c)];
        const size_t k = RunBeginningFrom(col, Area.Top);
        TRun& run = col[k];
        const auto at = std::partition_point(run.Areas.begin(), run.Areas.end(), [&](const TEntry& E) {
            return E.Area.Top + run.Offset < Area.Top;
        });
        run.Areas.erase(at);
        // An emptied run has to go at once, because the run searches read its last entry.
        if (run.Areas.empty()) col.erase(col.begin() + static_cast<std::ptrdiff_t>(k));
    }
    // Trailing empty columns go, so an index that held a wide area shrinks again.
    while (!cols_.empty() && cols_.back().empty()) cols_.pop_back();
    --count_;
    return true;
}

// Areas never overlap, so a query one row high visits at most one.
std::optional<TCellRange> TMergeIndex::AreaAt(int32_t ACol, int32_t ARow) const {
    std::optional<TCellRange> found;
    ForEachInColumn(ACol, ARow, ARow, [&](const TCellRange& A) { found = A; });
    return found;
}

void TMergeIndex::ShiftLines(bool Rows, int32_t From, int32_t Amount) {
    if (Amount == 0 || count_ == 0) return;
    if (Rows) {
        // An offset far from zero is folded into its run's entries, so that no entry
        // ever holds a row that does not fit in 32 bits.
        constexpr int32_t FoldAt = 1 << 29;
        for (TColumn& col : cols_) {
            // Runs before k end with an area that begins above From, so none of their areas move.
            const size_t k = RunBeginningFrom(col, From);
            if (k == col.size()) continue;
            TRun& first = col[k];
            // This run may hold areas on both sides of From, so its offset cannot be used. With
            // From 10, Amount 2 and Offset 0, areas beginning at 4 and 12 end up at 4 and 14,
            // while later runs only gain 2 in their offset.
            for (TEntry& e : first.Areas)
                if (e.Area.Top + first.Offset >= From) {
                    e.Area.Top += Amount;
                    e.Area.Bottom += Amount;
                }
            for (size_t r = k + 1; r < col.size(); ++r) {
                TRun& run = col[r];
                run.Offset += Amount;
                if (run.Offset > FoldAt || run.Offset < -FoldAt) {
                    // Adding the offset to the entries and then clearing it leaves the real rows
                    // as they were.
                    for (TEntry& e : run.Areas) {
                        e.Area.Top += run.Offset;
                        e.Area.Bottom += run.Offset;
                    }
                    run.Offset = 0;
                }
            }
        }
        return;
    }
    const size_t from = static_cast<size_t>(std::max(From, 0));
    if (from >= cols_.size()) return;
    if (Amount > 0) {
        cols_.insert(cols_.begin() + static_cast<std::ptrdiff_t>(from), static_cast<size_t>(Amount), TColumn());
    } else {
        // The columns moved onto are empty (the caller took their areas out).
        const size_t gone = std::min(from, static_cast<size_t>(-static_cast<int64_t>(Amount)));
        cols_.erase(cols_.begin() + static_cast<std::ptrdiff_t>(from - gone),
                    cols_.begin() + static_cast<std::ptrdiff_t>(from));
    }
    // The first column whose areas moved. From 5 with Amount 2 inserts columns 5 and 6 and gives
    // 7; From 5 with Amount -2 erases columns 3 and 4 and gives 3. Columns have no offset, so each
    // entry from there on is changed. An area reaching across From would get wrong sides here,
    // hence the caller's duty to take it out first.
    const size_t moved = static_cast<size_t>(static_cast<int64_t>(from) + Amount);
    for (size_t c = moved; c < cols_.size(); ++c)
        for (TRun& run : cols_[c])
            for (TEntry& e : run.Areas) {
                e.Area.Left += Amount;
                e.Area.Right += Amount;
            }
    while (!cols_.empty() && cols_.back().empty()) cols_.pop_back();
}

// An area has an entry in each column it spans and is taken only from its leftmost one. The result
// is ordered by Left, then by Top.
std::vector<TCellRange> TMergeIndex::All() const {
    std::vector<TCellRange> all;
    all.reserve(count_);
    for (size_t c = 0; c < cols_.size(); ++c)
        for (const TRun& run : cols_[c])
            for (size_t i = 0; i < run.Areas.size(); ++i)
                if (static_cast<size_t>(run.Areas[i].Area.Left) == c) all.push_back(run.At(i));
    return all;
}

// ---------------------------------------------------------------- range questions

TCellRange AreaOrCell(const TMergeIndex& Index, int32_t ACol, int32_t ARow) {
    if (Index.Empty()) return {ACol, ARow, ACol, ARow};
    return Index.AreaAt(ACol, ARow).value_or(TCellRange{ACol, ARow, ACol, ARow});
}

namespace {
// The columns of Range that can hold an area: none lies left of 0 or past the extent.
template <typename F>
void ForEachColumn(const TMergeIndex& Index, const TCellRange& Range, F&& Visit) {
    // With no columns the extent is 0, last becomes -1 and nothing is visited. Visit returns false
    // to end the walk early.
    const int32_t last = std::min(Range.Right, Index.ColumnExtent() - 1);
    for (int32_t c = std::max(Range.Left, 0); c <= last; ++c)
        if (!Visit(c)) return;
}
}  // namespace

// Only the border cells are asked: an area that sticks out of the range while meeting it must hold
// one of them, so areas wholly inside need no check.
bool IsRangeMergeAligned(const TMergeIndex& Index, const TCellRange& Range) {
    if (Index.Empty()) return true;
    bool aligned = true;
    // Along the top and bottom rows: an area holding (c, Top) must begin there, one
    // holding (c, Bottom) must end there.
    ForEachColumn(Index, Range, [&](int32_t c) {
        if (auto a = Index.AreaAt(c, Range.Top); a && a->Top != Range.Top) aligned = false;
        if (auto a = Index.AreaAt(c, Range.Bottom); a && a->Bottom != Range.Bottom) aligned = false;
        return aligned;
    });
    if (!aligned) return false;
    // Down the left and right columns: the areas meeting them there.
    Index.ForEachInColumn(Range.Left, Range.Top, Range.Bottom, [&](const TCellRange& A) {
        if (A.Left != Range.Left) aligned = false;
    });
    Index.ForEachInColumn(Range.Right, Range.Top, Range.Bottom, [&](const TCellRange& A) {
        if (A.Right != Range.Right) aligned = false;
    });
    return aligned;
}

TCellRange ExpandRangeToMerges(const TMergeIndex& Index, TCellCoord A, TCellCoord B) {
    const TCellRange a = AreaOrCell(Index, A.X, A.Y), b = AreaOrCell(Index, B.X, B.Y);
    TCellRange r = RangeHull(a, b);
    if (Index.Empty()) return r;
    // The passes of the literal walk, each asking the index for the areas on the
    // edges of the range as it stood at the start of the pass.
    for (;;) {
        // The edges are read from this copy while r grows. For corners (1,1) and (2,2), with areas
        // {2,2,4,3} and {1,3,1,5}, r starts as {1,1,4,3}; the first pass finds the second area on
        // row 3 and extends Bottom to 5, and the next pass changes nothing and returns {1,1,4,5}.
        // Sides only move outwards, and no further than the held areas reach, so the loop ends.
        const TCellRange p = r;
        ForEachColumn(Index, p, [&](int32_t c) {
            if (auto m = Index.AreaAt(c, p.Top)) r.Top = std::min(r.Top, m->Top);
            if (auto m = Index.AreaAt(c, p.Bottom)) r.Bottom = std::max(r.Bottom, m->Bottom);
            return true;
        });
        Index.ForEachInColumn(p.Left, p.Top, p.Bottom, [&](const TCellRange& m) { r.Left = std::min(r.Left, m.Left); });
        Index.ForEachInColumn(p.Right, p.Top, p.Bottom,
                              [&](const TCellRange& m) { r.Right = std::max(r.Right, m.Right); });
        if (r == p) return r;
    }
}

bool RangeCutsMerges(const TMergeIndex& Index, const TCellRange& Range) {
    if (Range.Left > Range.Right || Range.Top > Range.Bottom) return false;
    const TCellRange e = ExpandRangeToMerges(Index, {Range.Left, Range.Top}, {Range.Right, Range.Bottom});
    return e.Left < Range.Left || e.Top < Range.Top || e.Right > Range.Right || e.Bottom > Range.Bottom;
}

// A held area of a single cell also counts, since Add accepts one.
bool RangeHasMergedCells(const TMergeIndex& Index, const TCellRange& Range) {
    bool any = false;
    Index.ForEachInRange(Range, [&](const TCellRange&) { any = true; });
    return any;
}

int32_t SmallestLeftInColumn(const TMergeIndex& Index, int32_t ACol, int32_t Top, int32_t Bottom) {
    int32_t left = ACol;
    Index.ForEachInColumn(ACol, Top, Bottom, [&](const TCellRange& A) { left = std::min(left, A.Left); });
    return left;
}

int32_t SmallestTopInRow(const TMergeIndex& Index, int32_t ARow, int32_t Left, int32_t Right) {
    int32_t top = ARow;
    if (Index.Empty()) return top;
    // The walk does not stop at the first area found, because a later column may hold one that
    // begins higher.
    ForEachColumn(Index, {Left, ARow, Right, ARow}, [&](int32_t c) {
        if (auto a = Index.AreaAt(c, ARow)) top = std::min(top, a->Top);
        return true;
    });
    return top;
}

}  // namespace tavo
