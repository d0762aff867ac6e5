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
#include <type_traits>
#include <vector>

#include "grid/GridTypes.h"

namespace tavo {

class TCustomTavoGrid;

// One cell. Fields in the order of the cell model; the fixed part (DataStyle ..
// FontStyle) ends at byte 72 and the three texts follow, one pointer each, so a
// record is 96 bytes. The wire image (EncodeCellImage) has its own, packed offsets.
struct TCellInfo {
    TDataStyle DataStyle = dsText;     // how entered text is validated and shown
    TAlignMode AlignMode = taTopLeft;  // 3 x vertical + horizontal
    TCellRange MergeArea;              // the merged area; the cell's own (ACol, ARow, ACol, ARow) when not merged
    bool ReadOnly = false;             // cannot be edited, cut or overwritten
    bool AutoWordBreak = false;        // text wraps inside the cell
    bool ShowForeText = false;         // true: ForeText is shown and edited; false: BackText
    bool DrawTop = false;              // border sides
    bool DrawLeft = false;
    bool DrawBottom = false;
    bool DrawRight = false;
    bool AllowNegative = false;        // a minus sign may be typed into a number cell
    bool TrailingZero = false;         // number display keeps zeros at the end of the decimals
    bool ZeroNull = false;             // a zero number is shown as empty text
    bool ThousandSep = false;          // number display groups thousands
    int32_t MaxLength = 0;             // longest number text typed, decimal point included
    int32_t IntLength = 0;             // digits typed before the point; minimum display width
    int32_t DecLength = 0;             // digits after the point, typed and shown
    int32_t LineWidth = 0;             // border pen width in pixels
    TPenStyle PenStyle = psSolid;      // border pen style
    int32_t Reserved = 0;              // carried along, read by nothing
    TColor Color = 0;                  // background
    int32_t FontSize = 0;              // points
    TColor FontColor = 0;
    TFontStyles FontStyle = 0;         // bit 0 bold, 1 italic, 2 underline, 3 strike-out
    TText FontName;
    TText ForeText;                    // the front (display) text
    TText BackText;                    // the back (data) text
};
static_assert(offsetof(TCellInfo, FontStyle) == 68 && offsetof(TCellInfo, FontName) == 72,
              "the fixed part of a record is 72 bytes");
static_assert(sizeof(TCellInfo) == 96, "a record is 72 fixed bytes and three one-pointer texts");

// The fixed 72-byte little-endian image of a record (block transfer and clipboard).
constexpr size_t CellImageSize = 72;
using TCellImage = std::array<uint8_t, CellImageSize>;
// Offsets of the fields in the image; the bytes 29-31, 49-51 and 69-71 are padding.
namespace cellimage {
constexpr size_t DataStyle = 0, AlignMode = 1, MergeLeft = 2, MergeTop = 6, MergeRight = 10, MergeBottom = 14,
                 ReadOnly = 18, AutoWordBreak = 19, ShowForeText = 20, DrawTop = 21, DrawLeft = 22, DrawBottom = 23,
                 DrawRight = 24, AllowNegative = 25, TrailingZero = 26, ZeroNull = 27, ThousandSep = 28,
                 MaxLength = 32, IntLength = 36, DecLength = 40, LineWidth = 44, PenStyle = 48, Reserved = 52,
                 Color = 56, FontSize = 60, FontColor = 64, FontStyle = 68;
static_assert(MergeLeft == 2 && ReadOnly == MergeBottom + 4 && ThousandSep == 28 && MaxLength == 32 &&
              PenStyle == 48 && Reserved == 52 && FontStyle == 68 && CellImageSize == 72);
}  // namespace cellimage
// Writes the fixed part of Info (padding bytes zero).
void EncodeCellImage(const TCellInfo& Info, TCellImage& Image);
// Reads all 72 bytes, MergeArea included, into Info; the texts are left alone.
// Enumeration bytes outside their range read as the first value, Booleans as
// nonzero = true, and the font style keeps its four defined bits.
void DecodeCellImage(const TCellImage& Image, TCellInfo& Info);

// Fills Info as a new record of (ACol, ARow) from the grid's current cell defaults.
void InitCellInfo(const TCustomTavoGrid& Grid, TCellInfo& Info, int32_t ACol, int32_t ARow);
// Copies every field of Source into Dest except MergeArea.
void CopyCellInfo(const TCellInfo& Source, TCellInfo& Dest);

// The allocator of a store's records. Records live in 2 MiB slabs aligned to
// their size, so a record costs its own 96 bytes and nothing more, never moves,
// and finds its slab from its address. A slab whose records are all disposed is
// given back to the system (one empty slab is kept for reuse), so a grid that
// shrinks returns its memory.
class TCellPool {
public:
    TCellPool() = default;
    ~TCellPool();
    TCellPool(const TCellPool&) = delete;
    TCellPool& operator=(const TCellPool&) = delete;
    TCellInfo* Allocate();                         // a default-constructed record
    TCellInfo* Allocate(const TCellInfo& Init);    // a copy of Init
    void Dispose(TCellInfo* Info) noexcept;        // destroys it (releasing its texts) and recycles the memory
    size_t LiveCount() const { return live_; }
    size_t SlabCount() const { return slabCount_; }  // slabs held, the kept empty one included

private:
    union Slot;
    struct Slab;
    Slot* TakeSlot();
    void LinkPartial(Slab* S) noexcept;
    void UnlinkPartial(Slab* S) noexcept;
    void ReleaseSlab(Slab* S) noexcept;
    void DestroySlab(Slab* S) noexcept;

    Slab* current_ = nullptr;  // the slab new records come from; never in the partial list
    Slab* partial_ = nullptr;  // other slabs with free slots (doubly linked)
    Slab* spare_ = nullptr;    // one empty slab kept so that a grid oscillating at a slab edge does not map and unmap
    Slab* all_ = nullptr;      // every slab, full ones included (doubly linked), so none outlives the pool
    size_t live_ = 0;
    size_t slabCount_ = 0;
};

// One column: item i is the record of row i. Owns its records.
class TColCellInfoList {
public:
    // Creates ARowCount records for rows 0 .. ARowCount - 1, filled by InitCellInfo.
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
    // Appends records for rows Count() .. NewCount - 1 of column ACol, each a fresh
    // record as InitCellInfo makes it (copied from one prepared record). On failure
    // the list is back at its old count.
    void Grow(int32_t ACol, int32_t NewCount);
    // Disposes the last record.
    void DeleteLast();
    // Disposes records from the last down to row NewCount.
    void Shrink(int32_t NewCount);
    // Record references in row order, for the store's re-ordering operations.
    std::vector<TCellInfo*>& Records() { return items_; }
    TCellPool& Pool() { return pool_; }

private:
    TCustomTavoGrid& grid_;
    TCellPool& pool_;
    std::vector<TCellInfo*> items_;
};

// The cell store: item c is the column list of column c. Owns its column lists.
// The grid changes it only through its TCellModel, which keeps the merged-area
// index in step; code that re-orders or resizes the store directly bypasses that.
class TCells {
public:
    // Creates AColCount column lists, columns 0 .. AColCount - 1, each with ARowCount records.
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
    TCustomTavoGrid& Grid() const { return grid_; }

private:
    TCustomTavoGrid& grid_;
    TCellPool pool_;  // declared before cols_: records go back to the pool before it dies
    std::vector<std::unique_ptr<TColCellInfoList>> cols_;
};

}  // namespace tavo
