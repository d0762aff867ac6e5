// What a screen reader is told about a grid, as plain questions over the grid.
//
// A screen reader sees the grid as a table: its rows and columns are the grid's rows
// 1 .. RowCount - 1 and columns 1 .. ColCount - 1 (table cell (r, c) is grid cell
// (c + 1, r + 1)); the title row and column are its header cells. These functions
// answer in the grid's own coordinates and texts; the window system's bridge
// (platform/qt/GridAccessible.cpp) only translates. Every answer costs the same at
// row 10 and at row 999,990: merged areas come from the model's index, nothing walks
// the rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "grid/GridTypes.h"

namespace tavo {

class TCustomTavoGrid;
struct TCellInfo;

// The text read for a cell that shows nothing.
inline constexpr const char* AccessEmptyName = "空";

// The table's rows and columns: the grid's counts without the title row or column.
int32_t AccessRowCount(const TCustomTavoGrid& Grid);
int32_t AccessColumnCount(const TCustomTavoGrid& Grid);

// Header texts by grid index: column 1 is "A" .. column 256 "IV", row r is "r".
std::string AccessColumnHeader(int32_t ACol);
std::string AccessRowHeader(int32_t ARow);

// The name of a cell (any cell of a merged area names its master): the header text
// for a title cell, otherwise the text the cell shows (front or back text), or "空".
// Raises EInvalidGridOperation for a cell outside the grid.
std::string AccessCellName(const TCustomTavoGrid& Grid, int32_t ACol, int32_t ARow);

// What the cell is beyond its text, comma-separated: the data style with the number
// format that changes what is read ("数值, 两位小数, 千分分隔符"), "只读", the
// extent of a merged area ("合并 3 列 2 行") and a back text that differs from the
// text shown ("后台文本: =A1+B1"). Empty for title cells.
std::string AccessCellDescription(const TCustomTavoGrid& Grid, int32_t ACol, int32_t ARow);
// The same from a record alone (the merged extent and the texts as stored).
std::string AccessDescriptionOf(const TCellInfo& Info, const TCellRange& Span);

// "B3": the column letters and row number of a data cell.
std::string AccessCellAddress(int32_t ACol, int32_t ARow);

struct TAccessCellState {
    bool Selected = false;  // inside SelectedRange (the whole merged area is)
    bool Focused = false;   // the master of CurrentCell's area
    bool ReadOnly = false;
    bool Header = false;    // the title row or column
};
TAccessCellState AccessCellState(const TCustomTavoGrid& Grid, int32_t ACol, int32_t ARow);

// Selected cells (each merged area once, by its master), rows and columns (a row is
// selected when the selection spans every data column, a column when it spans every
// data row). Counts are exact; the lists stop after Limit entries, in row order.
int64_t AccessSelectedCellCount(const TCustomTavoGrid& Grid);
std::vector<TCellCoord> AccessSelectedCells(const TCustomTavoGrid& Grid, size_t Limit);
bool AccessRowSelected(const TCustomTavoGrid& Grid, int32_t ARow);
bool AccessColumnSelected(const TCustomTavoGrid& Grid, int32_t ACol);
int32_t AccessSelectedRowCount(const TCustomTavoGrid& Grid);
int32_t AccessSelectedColumnCount(const TCustomTavoGrid& Grid);
std::vector<int32_t> AccessSelectedRows(const TCustomTavoGrid& Grid, size_t Limit);
std::vector<int32_t> AccessSelectedColumns(const TCustomTavoGrid& Grid, size_t Limit);

// The children of the table in the grid's coordinates, titles included: child i is
// cell (i mod ColCount, i div ColCount). The count stops at INT32_MAX.
int32_t AccessChildCount(const TCustomTavoGrid& Grid);
// -1 for an index outside the children.
TCellCoord AccessChildCell(const TCustomTavoGrid& Grid, int64_t Index);
int64_t AccessChildIndex(const TCustomTavoGrid& Grid, TCellCoord Cell);

}  // namespace tavo
