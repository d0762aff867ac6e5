// TDependencyIndex: which formulas read a cell. Each formula registers the areas it
// reads (a reference is a one-cell area, a range a larger one); a question names a
// cell and gets the formulas whose areas contain it.
//
// Areas are kept per column, by their height:
//   short areas (at most ShortHeight rows) in a vector sorted by top row, plus a
//     small unsorted tail merged in when it grows: a question looks at the entries
//     whose top lies within ShortHeight rows above the cell, O(log n + k);
//   tall areas (a SUM over a column) in a plain list per column;
//   wide areas (more than WideColumns columns, whole rows) in one list.
// So a range costs one entry per column it spans, never one per cell, and a change
// under =SUM(A1:A1000000) finds its formula with one look at column A's tall list.
// The cost of a question is the same at row 10 and at row 999,990.
#pragma once

#include <cstdint>
#include <vector>

#include "sheet/Formula.h"

namespace tavo {

class TDependencyIndex {
public:
    static constexpr int32_t ShortHeight = 32;
    static constexpr int32_t WideColumns = 64;

    void Add(const TFormulaArea& Area, uint32_t Id);
    // Removes the entry Add made for the same area and id (nothing when there is none).
    void Remove(const TFormulaArea& Area, uint32_t Id);
    void Clear();

    // Appends the ids of the formulas reading (Col, Row) to Out; a formula reading
    // the cell through several areas appears once per area.
    void Readers(int32_t Col, int32_t Row, std::vector<uint32_t>& Out);

    // Bytes held, for the benchmarks.
    size_t MemoryUsage() const;

private:
    struct TShort {
        int32_t Top, Bottom;
        uint32_t Id;
    };
    struct TColumn {
        std::vector<TShort> Sorted;  // by Top
        std::vector<TShort> Tail;    // unsorted, merged into Sorted past TailLimit
        std::vector<TShort> Tall;
    };
    static constexpr size_t TailLimit = 64;
    struct TWide {
        TFormulaArea Area;
        uint32_t Id;
    };
    TColumn& Column(int32_t Col);
    void MergeTail(TColumn& C);

    std::vector<TColumn> columns_;
    std::vector<TWide> wide_;
};

}  // namespace tavo
