// The cell record and the cell store.
//
// Every cell, the title row 0 and title column 0 included, owns one TCellInfo.
// TCells holds one TColCellInfoList per column; a column list holds the records
// of its rows. Records are allocated one by one from the store's record pool and
// never move while they live: a reference from GetCellInfo stays valid until that
// record is disposed, whatever happens to other rows and columns.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "grid/GridTypes.h"

namespace tavo {

class TCustomTavoGrid;

// One cell. Field meanings are documented with the grid's cell model; the
// in-memory order here is chosen for size (the wire image is EncodeCellImage's).
struct TCellInfo {
    TCellRange MergeArea;  // the merged area the cell belongs to; its own (ACol, ARow, ACol, ARow) when not merged
    int32_t MaxLength = 0;
    int32_t IntLength = 0;
    int32_t DecLength = 0;
    int32_t LineWidth = 0;
    int32_t Reserved = 0;
    TColor Color = 0;
    int32_t FontSize = 0;
    TColor FontColor = 0;
    TDataStyle DataStyle = dsText;
    TAlignMode AlignMode = taTopLeft;
    TPenStyle PenStyle = psSolid;
    TFontStyles FontStyle = 0;
    bool ReadOnly = false;
    bool AutoWordBreak = false;
    bool ShowForeText = false;
    bool DrawTop = false;
    bool DrawLeft = false;
    bool DrawBottom = false;
    bool DrawRight = false;
    bool AllowNegative = false;
    bool TrailingZero = false;
    bool ZeroNull = false;
    bool ThousandSep = false;
    TText FontName;
    TText ForeText;
    TText BackText;
};

// The fixed 72-byte little-endian image of a record (block transfer and clipboard).
constexpr size_t CellImageSize = 72;
using TCellImage = std::array<uint8_t, CellImageSize>;
// Offsets of the fields in the image.
namespace cellimage {
constexpr size_t DataStyle = 0, AlignMode = 1, MergeLeft = 2, MergeTop = 6, MergeRight = 10, MergeBottom = 14,
                 ReadOnly = 18, AutoWordBreak = 19, ShowForeText = 20, DrawTop = 21, DrawLeft = 22, DrawBottom = 23,
                 DrawRight = 24, AllowNegative = 25, TrailingZero = 26, ZeroNull = 27, ThousandSep = 28,
                 MaxLength = 32, IntLength = 36, DecLength = 40, LineWidth = 44, PenStyle = 48, Reserved = 52,
                 Color = 56, FontSize = 60, FontColor = 64, FontStyle = 68;
}
// Writes the fixed part of Info (padding bytes zero).
void EncodeCellImage(const TCellInfo& Info, TCellImage& Image);
// Reads all 72 bytes, MergeArea included, into Info; the texts are left alone.
void DecodeCellImage(const TCellImage& Image, TCellInfo& Info);

// Fills Info as a new record of (ACol, ARow) from the grid's current cell defaults.
void InitCellInfo(const TCustomTavoGrid& Grid, TCellInfo& Info, int32_t ACol, int32_t ARow);
// Copies every field of Source into Dest except MergeArea.
void CopyCellInfo(const TCellInfo& Source, TCellInfo& Dest);

// A pool of records: slabs of records with a free list, so that a record costs
// its own size and nothing more, and never moves.
class TCellPool {
public:
    TCellPool() = default;
    ~TCellPool();
    TCellPool(const TCellPool&) = delete;
    TCellPool& operator=(const TCellPool&) = delete;
    TCellInfo* Allocate();               // a default-constructed record
    void Dispose(TCellInfo* Info) noexcept;  // destroys it (releasing its texts) and recycles the memory
    size_t LiveCount() const { return live_; }

private:
    union Slot;
    std::vector<std::unique_ptr<Slot[]>> slabs_;
    Slot* free_ = nullptr;
    size_t nextInSlab_ = 0;
    size_t slabSize_ = 0;
    size_t live_ = 0;
};

// One column: item i is the record of row i. Owns its records.
class TColCellInfoList {
public:
    TColCellInfoList(TCustomTavoGrid& Grid, TCellPool& Pool, int32_t ACol, int32_t ARowCount);
    ~TColCellInfoList();
    TColCellInfoList(const TColCellInfoList&) = delete;
    TColCellInfoList& operator=(const TColCellInfoList&) = delete;

    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    // Raises EListError "List index out of bounds (%d)" outside 0 .. Count - 1.
    TCellInfo& Items(int32_t Index) const;
    // Disposes every record, then empties the list.
    void Clear();
    // Appends a new record for row Count() of column ACol, filled by InitCellInfo.
    void AddRecord(int32_t ACol);
    // Disposes the last record.
    void DeleteLast();
    // Record references in row order, for the store's re-ordering operations.
    std::vector<TCellInfo*>& Records() { return items_; }

private:
    TCustomTavoGrid& grid_;
    TCellPool& pool_;
    std::vector<TCellInfo*> items_;
};

// The cell store: item c is the column list of column c. Owns its column lists.
class TCells {
public:
    TCells(TCustomTavoGrid& Grid, int32_t AColCount, int32_t ARowCount);
    ~TCells();
    TCells(const TCells&) = delete;
    TCells& operator=(const TCells&) = delete;

    int32_t Count() const { return static_cast<int32_t>(cols_.size()); }
    // Raises EListError outside 0 .. Count - 1.
    TColCellInfoList& Items(int32_t Index) const;
    // Frees every column list, then empties the store.
    void Clear();
    void AddColumn(int32_t ACol, int32_t ARowCount);
    void DeleteLastColumn();
    std::vector<std::unique_ptr<TColCellInfoList>>& Columns() { return cols_; }
    TCellPool& Pool() { return pool_; }

private:
    TCustomTavoGrid& grid_;
    TCellPool pool_;  // declared before cols_: records go back to the pool before it dies
    std::vector<std::unique_ptr<TColCellInfoList>> cols_;
};

}  // namespace tavo
