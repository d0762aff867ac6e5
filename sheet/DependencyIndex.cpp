// The dependency index (see DependencyIndex.h).
#include "sheet/DependencyIndex.h"

#include <algorithm>

namespace tavo {

// Files each formula area under the columns it spans and answers which ids cover a cell. Add picks
// one of three stores by the area's width and height; Remove repeats the same choice, so it must
// be given the very area that was added. Short areas enter a column's Tail and move to its Sorted
// list in batches through MergeTail, which keeps insertion cheap while Readers can still search by
// top row. Column grows the vector on demand, which may move the columns, so a reference from it
// holds only until the next growth.
TDependencyIndex::TColumn& TDependencyIndex::Column(int32_t Col) {
    if (static_cast<size_t>(Col) >= columns_.size()) columns_.resize(static_cast<size_t>(Col) + 1);
    return columns_[static_cast<size_t>(Col)];
}

void TDependencyIndex::MergeTail(TColumn& C) {
    if (C.Tail.empty()) return;
    auto byTop = [](const TShort& A, const TShort& B) { return A.Top < B.Top; };
    // The merge below needs both halves ordered by Top; the tail arrives in insertion order.
    std::sort(C.Tail.begin(), C.Tail.end(), byTop);
    // Appending in order (a column filled top to bottom) needs no merge.
    if (C.Sorted.empty() || C.Sorted.back().Top <= C.Tail.front().Top) {
        C.Sorted.insert(C.Sorted.end(), C.Tail.begin(), C.Tail.end());
    } else {
        // The old entries end at mid and the sorted tail starts there, so one merge of the two
        // runs restores the order by Top.
        size_t mid = C.Sorted.size();
        C.Sorted.insert(C.Sorted.end(), C.Tail.begin(), C.Tail.end());
        std::inplace_merge(C.Sorted.begin(), C.Sorted.begin() + static_cast<std::ptrdiff_t>(mid), C.Sorted.end(),
                           byTop);
    }
    C.Tail.clear();
}

// Bounds are inclusive, so the differences are one less than the counts: 64 columns differ by 63
// and are still stored per column, while 65 go to the wide list. In the same way 32 rows are short
// and 33 are tall.
void TDependencyIndex::Add(const TFormulaArea& Area, uint32_t Id) {
    if (Area.Right - Area.Left >= WideColumns) {
        wide_.push_back({Area, Id});
        return;
    }
    const bool tall = Area.Bottom - Area.Top >= ShortHeight;
    for (int32_t c = Area.Left; c <= Area.Right; ++c) {
        TColumn& col = Column(c);
        TShort e{Area.Top, Area.Bottom, Id};
        if (tall) {
            col.Tall.push_back(e);
        } else {
            col.Tail.push_back(e);
            // The 65th entry triggers the merge, so Readers never scans more than 64 unsorted
            // entries in a column.
            if (col.Tail.size() > TailLimit) MergeTail(col);
        }
    }
}

// Takes out at most one matching entry per column, so an area added twice with the same id needs
// two removals.
void TDependencyIndex::Remove(const TFormulaArea& Area, uint32_t Id) {
    auto same = [&](const TShort& E) { return E.Top == Area.Top && E.Bottom == Area.Bottom && E.Id == Id; };
    if (Area.Right - Area.Left >= WideColumns) {
        auto it = std::find_if(wide_.begin(), wide_.end(), [&](const TWide& W) {
            return W.Id == Id && W.Area.Left == Area.Left && W.Area.Right == Area.Right && W.Area.Top == Area.Top &&
                   W.Area.Bottom == Area.Bottom;
        });
        if (it != wide_.end()) wide_.erase(it);
        return;
    }
    const bool tall = Area.Bottom - Area.Top >= ShortHeight;
    for (int32_t c = Area.Left; c <= Area.Right; ++c) {
        // Columns are created only by Add, and later ones in this loop lie further out still, so
        // nothing is left to find.
        if (static_cast<size_t>(c) >= columns_.size()) break;
        TColumn& col = columns_[static_cast<size_t>(c)];
        if (tall) {
            auto it = std::find_if(col.Tall.begin(), col.Tall.end(), same);
            // Order has no meaning in this list, so the last entry fills the gap instead of
            // shifting the rest.
            if (it != col.Tall.end()) {
                *it = col.Tall.back();
                col.Tall.pop_back();
            }
            continue;
        }
        auto t = std::find_if(col.Tail.begin(), col.Tail.end(), same);
        if (t != col.Tail.end()) {
            *t = col.Tail.back();
            col.Tail.pop_back();
            continue;
        }
        // Sorted is ordered by Top alone, so the search finds the first entry with this top and
        // the loop checks the run of equal tops for the bottom and id.
        auto first = std::lower_bound(col.Sorted.begin(), col.Sorted.end(), Area.Top,
                                      [](const TShort& E, int32_t Top) { return E.Top < Top; });
        for (auto it = first; it != col.Sorted.end() && it->Top == Area.Top; ++it)
            if (same(*it)) {
                // Erasing shifts the later entries and keeps the order; filling the gap with the
                // last entry would break the binary searches.
                col.Sorted.erase(it);
                break;
            }
    }
}

void TDependencyIndex::Clear() {
    columns_.clear();
    wide_.clear();
}

// Wide areas are checked before the column bound, because they create no column entries and may
// cover a column the vector does not reach. The tail is scanned as well, so entries not yet merged
// are found.
void TDependencyIndex::Readers(int32_t Col, int32_t Row, std::vector<uint32_t>& Out) {
    for (const TWide& w : wide_)
        if (Col >= w.Area.Left && Col <= w.Area.Right && Row >= w.Area.Top && Row <= w.Area.Bottom)
            Out.push_back(w.Id);
    if (Col < 0 || static_cast<size_t>(Col) >= columns_.size()) return;
    TColumn& col = columns_[static_cast<size_t>(Col)];
    for (const TShort& e : col.Tall)
        if (Row >= e.Top && Row <= e.Bottom) Out.push_back(e.Id);
    for (const TShort& e : col.Tail)
        if (Row >= e.Top && Row <= e.Bottom) Out.push_back(e.Id);
    // A short area containing Row begins at most ShortHeight - 1 rows above it.
    const int32_t lowest = Row - (ShortHeight - 1);
    // For row 100 the search starts at top 69, since an area of 32 rows from there ends exactly at
    // 100. The loop stops at the first top below the cell and drops areas that end above it.
    auto it = std::lower_bound(col.Sorted.begin(), col.Sorted.end(), lowest,
                               [](const TShort& E, int32_t Top) { return E.Top < Top; });
    for (; it != col.Sorted.end() && it->Top <= Row; ++it)
        if (Row <= it->Bottom) Out.push_back(it->Id);
}

// Counts reserved capacity rather than entries in use, so the figure need not fall after Remove or
// MergeTail.
size_t TDependencyIndex::MemoryUsage() const {
    size_t bytes = columns_.capacity() * sizeof(TColumn) + wide_.capacity() * sizeof(TWide);
    for (const TColumn& c : columns_)
        bytes += (c.Sorted.capacity() + c.Tail.capacity() + c.Tall.capacity()) * sizeof(TShort);
    return bytes;
}

}  // namespace tavo
