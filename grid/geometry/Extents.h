// The counted extent arrays of an axis: absent, or one signed 32-bit extent per
// cell (column widths, row heights, and the sizing-permission and tab-stop flags
// that travel with them). Element 0 of the classic counted array is Count();
// Get(i) is element i + 1, the extent of cell i.
//
// Layout and hit testing ask for sums of extents over long index ranges (the
// pixels between the first scrolling row and row 999,000), so the array keeps a
// segment tree over blocks of its entries. The tree answers sums and "first index
// where the running position passes P" in logarithmic time, also when extents are
// negative (hidden cells), and is updated in place when one extent changes. It is
// built lazily on the first query, so flag arrays that are never summed never pay
// for it. Queries are const but refresh that cache: one array must not be read
// from two threads at once (the grid is single-threaded anyway).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tavo {

class TExtentArray {
public:
    TExtentArray() = default;
    explicit TExtentArray(std::vector<int32_t> Values) : values_(std::move(Values)) {}

    bool Exists() const { return !values_.empty(); }
    int32_t Count() const { return static_cast<int32_t>(values_.size()); }
    // 0 <= Index < Count().
    int32_t Get(int32_t Index) const { return values_[static_cast<size_t>(Index)]; }
    void Set(int32_t Index, int32_t Value);
    const std::vector<int32_t>& Values() const { return values_; }

    // Inserts Amount entries of Value before Index (0 <= Index <= Count()), or
    // removes -Amount entries from Index on and then cuts the array to
    // Count() + Amount entries. No range checks: ResizeExtentArray does them.
    void Splice(int32_t Index, int64_t Amount, int32_t Value);

    // Range queries; From and To are clipped to 0 .. Count(), and "none" answers
    // are given in terms of the clipped range.
    // Sum of the entries From .. To - 1 (0 when the range is empty).
    int64_t Sum(int32_t From, int32_t To) const;
    // The first i in From .. To - 1 with Base + sum over From .. i of (entry + Step) > Target; To when none.
    int32_t FirstPast(int32_t From, int32_t To, int64_t Base, int64_t Target, int32_t Step) const;
    // The last i in From .. To - 1 with sum over i .. To - 1 of (entry + Step) > Target; From - 1 when none.
    int32_t LastPast(int32_t From, int32_t To, int64_t Target, int32_t Step) const;
    // The first (last) i in From .. To - 1 whose entry is >= Threshold; To (From - 1) when none.
    int32_t FirstAtLeast(int32_t From, int32_t To, int32_t Threshold) const;
    int32_t LastAtLeast(int32_t From, int32_t To, int32_t Threshold) const;

private:
    // One node summarises a run of entries: their sum and maximum (independent of
    // the step), and the largest prefix and suffix sums of (entry + step) for the
    // step the tree was last built for.
    struct TNode {
        int64_t Sum = 0;
        int64_t MaxPrefix = 0;
        int64_t MaxSuffix = 0;
        int32_t MaxValue = 0;
        int32_t Length = 0;
    };
    static constexpr int32_t BlockSize = 64;  // entries per leaf; scanned linearly
    // A splice at the end refreshes at most this many leaves in place; more rebuild.
    static constexpr int32_t MaxBlocksRefreshed = 16;

    void Build(int32_t Step) const;
    void EnsureStep(int32_t Step) const;
    void EnsureBuilt() const;
    TNode LeafOf(int32_t Block) const;
    TNode Combine(const TNode& A, const TNode& B) const;
    void RefreshLeaf(int32_t Block) const;
    // Tree descents over the whole blocks BlockFrom .. BlockTo - 1; -1 when none matches.
    int32_t DescendFirstPast(size_t Node, int32_t NodeLo, int32_t NodeHi, int32_t BlockFrom, int32_t BlockTo,
                             int64_t& Acc, int64_t Target) const;
    int32_t DescendLastPast(size_t Node, int32_t NodeLo, int32_t NodeHi, int32_t BlockFrom, int32_t BlockTo,
                            int64_t& Acc, int64_t Target) const;
    int32_t DescendFirstAtLeast(size_t Node, int32_t NodeLo, int32_t NodeHi, int32_t BlockFrom, int32_t BlockTo,
                                int32_t Threshold) const;
    int32_t DescendLastAtLeast(size_t Node, int32_t NodeLo, int32_t NodeHi, int32_t BlockFrom, int32_t BlockTo,
                               int32_t Threshold) const;
    int64_t PrefixSum(int32_t End) const;

    std::vector<int32_t> values_;
    mutable std::vector<TNode> tree_;  // empty = not built; leaves at leafBase_ + block
    mutable size_t leafBase_ = 0;
    mutable int32_t step_ = 0;
};

// The largest count an extent array may hold.
inline constexpr int32_t MaxExtentCount = 134217725;

// Inserts (Amount > 0) or removes (Amount < 0) entries at Index, new entries taking
// Default; a removal that runs past the end cuts the array to Count + Amount.
// Raises EInvalidGridOperation "Grid index out of range" (Index outside
// 0 .. Count), "Too many rows or columns deleted" (fewer than 0 entries left) or
// "Grid too large for operation" (more than MaxExtentCount); the array is
// unchanged then. Nothing happens when Amount = 0. A count of 0 makes the array absent.
void ResizeExtentArray(TExtentArray& Array, int32_t Index, int32_t Amount, int32_t Default);
// ResizeExtentArray(Array, Count, NewCount - Count, Default).
void SetExtentCount(TExtentArray& Array, int32_t NewCount, int32_t Default);
// Both absent, or the same count and the same entries.
bool SameExtents(const TExtentArray& A, const TExtentArray& B);

}  // namespace tavo
