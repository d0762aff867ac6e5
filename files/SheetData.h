// A sheet read from a file of another program, before it reaches a grid: the
// counts, the cells row by row with a format each, merged areas, extents and
// fixed lines, and what the file held that a grid cannot. The readers of CSV and
// XLSX fill it completely (and fail) before the grid is touched; ApplySheetData
// then puts it into a grid all at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "grid/model/CellInfo.h"

namespace tavo {

class TCustomTavoGrid;

// The most cells (titles included) a file read from another program may make: a
// small file must not make the reader build a grid of tens of gigabytes.
inline constexpr uint64_t MaxSheetCells = uint64_t{64} << 20;

// An extent in TSheetData that takes the grid's DefaultColWidth or DefaultRowHeight.
inline constexpr int32_t GridDefaultExtent = INT32_MIN;

struct TSheetCell {
    int32_t Col = 0;      // 1 .. ColCount - 1
    uint32_t Format = 0;  // index into TSheetData::Formats; 0: a fresh cell of the grid
    TText Text;           // the front text
};

struct TSheetData {
    int32_t ColCount = 2;  // grid counts, titles included
    int32_t RowCount = 2;
    int32_t FixedCols = 0;
    int32_t FixedRows = 0;
    std::vector<int32_t> ColWidths;   // empty, or one pixel extent per column (-1: hidden; GridDefaultExtent)
    std::vector<int32_t> RowHeights;  // empty, or one per row
    std::vector<TCellRange> Merges;   // data cells, not overlapping
    // Formats[k] for k >= 1: every field of a record but the merged area and the
    // texts. Formats[0] stands for the grid's fresh cell and is not read.
    std::vector<TCellInfo> Formats = std::vector<TCellInfo>(1);
    // Cells of row r are Cells[RowStart[r] .. RowStart[r + 1] - 1], columns rising;
    // RowStart has RowCount + 1 entries (row 0, the titles, holds none).
    std::vector<TSheetCell> Cells;
    std::vector<size_t> RowStart;
    std::string SheetName;
    // What was not read, one line each ("2 more sheets", "1 image").
    std::vector<std::string> Dropped;

    // Starts row r (rows must be begun in order, 1 .. RowCount - 1).
    void BeginRow(int32_t Row) {
        while (static_cast<int32_t>(RowStart.size()) <= Row) RowStart.push_back(Cells.size());
    }
    void EndRows() { BeginRow(RowCount); }
};

// Puts Data into Grid: every record becomes a fresh one (the grid's cell
// defaults), then takes its format and text; counts, widths, heights, fixed
// lines and merged areas follow Data. The grid's own properties are kept. The
// editor is closed and the undo history cleared; a failure (memory) puts the grid
// back as it was. Data must be consistent (the readers check it).
void ApplySheetData(TCustomTavoGrid& Grid, const TSheetData& Data);

// The text a cell shows: its front text, or its back text when ShowForeText is off.
const TText& ShownText(const TCellInfo& Info);
// The last data column and row that hold a text (0 when none): a sheet's used range.
void UsedRange(const TCustomTavoGrid& Grid, int32_t& LastCol, int32_t& LastRow);

}  // namespace tavo
