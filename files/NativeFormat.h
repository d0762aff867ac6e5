// The native sheet file as bytes: pure functions and small coders over plain
// values, no grid. files/NativeFile.cpp moves a grid in and out through them.
//
//   file    = magic (8 bytes) + version (u32) + sections
//   section = tag (4 ASCII bytes) + length (u64) + payload, in this order:
//             "PROP" the sheet properties in the component text form (UTF-8)
//             "COLS" "ROWS" the column widths and row heights (extents)
//             "PAGE" the page settings
//             "CELL" every record, column by column
//             "END " empty
//   extents = u8 present; when present: varint count, then runs of
//             (varint length, zigzag varint extent) covering count entries
//   cells   = varint columns, varint rows, then runs covering columns x rows
//             cells in column-major order; a run is cells with one format and
//             the same two texts:
//               varint count, varint format (0: a new format follows, k: the
//               k-th slot of the format cache), [format], text ForeText, text BackText
//   format  = the 72-byte fixed image of the record (CellInfo.h) with its
//             MergeArea zero for a cell that is not merged and the absolute area
//             for a merged one, then text FontName
//   text    = varint byte length + UTF-8 bytes
// A new format goes into the cache slot after the last one filled (FormatSlots
// slots, round robin), on writing and on reading alike. Integers are little-endian.
//
// A sheet of default cells is a handful of runs, so it costs under a kilobyte
// whatever its size; a sheet of short distinct texts costs about their bytes plus
// four per cell.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/SheetFileError.h"
#include "grid/model/CellInfo.h"

namespace tavo {

class TTavoGridPageInfo;

namespace nativefile {
inline constexpr unsigned char Magic[8] = {0x89, 'T', 'A', 'V', 'O', '\r', '\n', 0x1A};
inline constexpr uint32_t Version = 1;
inline constexpr size_t FormatSlots = 64;
// The most cells a file may ask for: a file of a few bytes must not make the reader
// build a grid of tens of gigabytes.
inline constexpr uint64_t MaxCells = uint64_t{64} << 20;
inline constexpr int32_t MaxRows = 2147483646;
inline constexpr int32_t MaxCols = 256;
// Widths and heights beyond this many pixels either way are damage, not a sheet.
inline constexpr int32_t MaxExtent = 1000000;
}  // namespace nativefile

// Appends little-endian integers, varints and texts.
class TByteWriter {
public:
    void U8(uint8_t V) { bytes_.push_back(static_cast<char>(V)); }
    void U32(uint32_t V);
    void U64(uint64_t V);
    void Varint(uint64_t V);
    void ZigZag(int64_t V) { Varint((static_cast<uint64_t>(V) << 1) ^ static_cast<uint64_t>(V >> 63)); }
    void Text(std::string_view S) { Varint(S.size()); bytes_.append(S); }
    void Raw(const void* Data, size_t Size) { bytes_.append(static_cast<const char*>(Data), Size); }
    std::string& Bytes() { return bytes_; }

private:
    std::string bytes_;
};

// Reads what TByteWriter wrote; every read checks the bytes left first and raises
// ESheetFileError "byte N: ..." (N from the start of the file) when they do not suffice.
class TByteReader {
public:
    TByteReader(std::span<const char> Data, size_t Base = 0) : data_(Data), base_(Base) {}
    uint8_t U8();
    uint32_t U32();
    uint64_t U64();
    uint64_t Varint();
    int64_t ZigZag() { uint64_t v = Varint(); return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }
    // A varint that must lie in Min .. Max.
    int64_t Bounded(int64_t Min, int64_t Max, const char* What);
    std::string_view Text();
    std::span<const char> Raw(size_t Size);
    size_t Offset() const { return base_ + pos_; }
    bool AtEnd() const { return pos_ == data_.size(); }
    [[noreturn]] void Fail(const std::string& Why) const;

private:
    std::span<const char> data_;
    size_t base_;
    size_t pos_ = 0;
};

// The sections of a file, located and checked for order and length.
struct TNativeSections {
    uint32_t Version = 0;
    std::span<const char> Properties, Cols, Rows, Page, Cells;
    size_t PropertiesAt = 0, ColsAt = 0, RowsAt = 0, PageAt = 0, CellsAt = 0;  // file offsets of the payloads
};
// Raises ESheetFileError for a file that does not start with the magic, is of a
// newer version, or whose sections are missing, out of order, unknown or cut off.
TNativeSections SplitNativeFile(std::span<const char> File);
// Writes the magic and version; AppendSection then adds one section.
void BeginNativeFile(TByteWriter& Out);
void AppendSection(TByteWriter& Out, const char (&Tag)[5], std::string_view Payload);

// Extents: Values empty means no array (every cell at the default extent).
void WriteExtents(TByteWriter& Out, const std::vector<int32_t>& Values);
// Count is the number of cells of the axis the array must have when present.
std::vector<int32_t> ReadExtents(TByteReader& In, int32_t Count);

// Page settings, field by field in their declaration order.
void WritePageInfo(TByteWriter& Out, const TTavoGridPageInfo& Info);
// Reads into Info; on an error Info is partly written, so readers read into a
// scratch object first.
void ReadPageInfo(TByteReader& In, TTavoGridPageInfo& Info);
// Copies every field the page file keeps.
void CopyPageInfo(const TTavoGridPageInfo& From, TTavoGridPageInfo& To);

// The fixed image's enumeration, Boolean and font-style bytes are in range.
bool FixedImageValid(const TCellImage& Image);

// Turns records, given column by column, into runs.
class TCellRunWriter {
public:
    TCellRunWriter(TByteWriter& Out, int32_t Cols, int32_t Rows);
    // The next cell; Area is its merged area, or null when it is not merged.
    void Add(const TCellInfo& Info, const TCellRange* Area);
    void Finish();

private:
    void Flush();
    uint64_t FormatRef();
    TByteWriter& out_;
    TCellInfo run_;          // the run's record (texts included)
    TCellRange runArea_{};   // zero for a run of unmerged cells
    uint64_t count_ = 0;
    std::string key_;        // the run's format bytes
    std::string lastKey_;
    uint64_t lastRef_ = 0;
    std::array<std::string, nativefile::FormatSlots> slots_;
    size_t nextSlot_ = 0;
};

// Reads the runs of a cells section. Every run is checked as it is read: counts
// that stay inside the sheet, formats with valid bytes, cache slots that were
// filled, merged areas inside the data cells that hold the run's cells.
class TCellRunReader {
public:
    // Reads the columns and rows; raises unless they equal Cols and Rows.
    TCellRunReader(TByteReader& In, int32_t Cols, int32_t Rows);
    // The next run into Info (the texts, the format, MergeArea the area or zero);
    // false when the sheet is covered. Position() is the index of its first cell.
    bool Next(TCellInfo& Info, uint64_t& Count);
    uint64_t Position() const { return pos_ ; }
    bool Merged() const { return merged_; }

private:
    TByteReader& in_;
    int32_t cols_, rows_;
    uint64_t total_, pos_ = 0, next_ = 0;
    bool merged_ = false;
    struct TSlot {
        bool Filled = false;
        TCellImage Image{};
        TText FontName;
    };
    std::array<TSlot, nativefile::FormatSlots> slots_;
    size_t nextSlot_ = 0;
    std::string lastFore_, lastBack_;
    TText foreText_, backText_;
};

// A whole pass over a cells section: every run and every merged area (each must
// be held by exactly its own cells). Raises ESheetFileError naming the byte.
void CheckCells(std::span<const char> Cells, size_t At, int32_t Cols, int32_t Rows);

}  // namespace tavo
