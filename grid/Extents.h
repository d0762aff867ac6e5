// The counted extent arrays of an axis: absent, or one signed 32-bit extent per
// cell. Element 0 of the classic counted array is Count(); Get(i) is element i + 1.
#pragma once

#include <cstdint>
#include <vector>

namespace tavo {

class TExtentArray {
public:
    bool Exists() const { return !values_.empty(); }
    int32_t Count() const { return static_cast<int32_t>(values_.size()); }
    int32_t Get(int32_t Index) const { return values_[static_cast<size_t>(Index)]; }
    void Set(int32_t Index, int32_t Value) { values_[static_cast<size_t>(Index)] = Value; }
    // FIXME: placeholder storage; the geometry code replaces it with a structure
    // that answers prefix sums quickly.
    std::vector<int32_t> values_;
};

// Inserts (Amount > 0) or removes (Amount < 0) entries at Index, new entries taking
// Default. Raises EInvalidGridOperation "Grid index out of range",
// "Too many rows or columns deleted" or "Grid too large for operation"; the array
// is unchanged then. A count of 0 makes the array absent.
void ResizeExtentArray(TExtentArray& Array, int32_t Index, int32_t Amount, int32_t Default);
// ResizeExtentArray(Array, OldCount, NewCount - OldCount, Default).
void SetExtentCount(TExtentArray& Array, int32_t NewCount, int32_t Default);
// Both absent, or the same count and the same entries.
bool SameExtents(const TExtentArray& A, const TExtentArray& B);

}  // namespace tavo
