// The answers a screen reader's bridge reads (see Accessibility.h). Each reads the
// grid through its public questions; merged areas come from the model's index
// (CellSpan, MergedAreasIn), so nothing here walks rows.
#include "grid/access/Accessibility.h"

#include <algorithm>
#include <climits>

#include "grid/TavoGrid.h"

namespace tavo {

namespace {

// Title row 0 and title column 0 pass, since they are cells with names of their own; the upper
// bounds are exclusive. A bad coordinate throws here, before the record is read.
void CheckCell(const TCustomTavoGrid& Grid, int32_t ACol, int32_t ARow) {
    if (ACol < 0 || ARow < 0 || ACol >= Grid.ColCount() || ARow >= Grid.RowCount())
        throw EInvalidGridOperation(SIndexOutOfRange);
}

// The cells past the title line and the fixed lines. With 6 columns and FixedCols 1 the columns
// are 2 to 5. With no such cells the range comes out inverted (Right < Left), not clamped.
TCellRange DataCells(const TCustomTavoGrid& Grid) {
    return {Grid.FixedCols() + 1, Grid.FixedRows() + 1, Grid.ColCount() - 1, Grid.RowCount() - 1};
}

bool Contains(const TCellRange& R, int32_t ACol, int32_t ARow) {
    return ACol >= R.Left && ACol <= R.Right && ARow >= R.Top && ARow <= R.Bottom;
}

// "一位小数" .. "十位小数"; beyond ten in digits. Two is "两" when it counts.
std::string DecimalsText(int32_t N) {
    // Entry 0 only pads the table so that N indexes it directly; the range test below keeps N
    // between 1 and 10.
    static const char* const Digits[] = {"", "一", "两", "三", "四", "五", "六", "七", "八", "九", "十"};
    if (N >= 1 && N <= 10) return std::string(Digits[N]) + "位小数";
    return std::to_string(N) + "位小数";
}

}  // namespace

// Row 0 holds the titles and is not counted; the clamp keeps a grid without rows at 0 instead of
// -1.
int32_t AccessRowCount(const TCustomTavoGrid& Grid) { return std::max(Grid.RowCount() - 1, 0); }
int32_t AccessColumnCount(const TCustomTavoGrid& Grid) { return std::max(Grid.ColCount() - 1, 0); }

// ColumnLetters counts from zero while column 0 is the title column, hence the shift by one.
std::string AccessColumnHeader(int32_t ACol) { return ACol >= 1 ? ColumnLetters(ACol - 1) : std::string(); }
std::string AccessRowHeader(int32_t ARow) { return ARow >= 1 ? std::to_string(ARow) : std::string(); }

// A title cell gets only the half it has: column 3, row 0 gives letters alone, and the corner
// gives an empty string.
std::string AccessCellAddress(int32_t ACol, int32_t ARow) { return AccessColumnHeader(ACol) + AccessRowHeader(ARow); }

std::string AccessCellName(const TCustomTavoGrid& Grid, int32_t ACol, int32_t ARow) {
    CheckCell(Grid, ACol, ARow);
    // The title captions are drawn, not stored; the corner shows its stored text.
    if (ARow == 0 && ACol > 0) return AccessColumnHeader(ACol);
    if (ACol == 0 && ARow > 0) return AccessRowHeader(ARow);
    // A covered cell of a merged area answers with the text of the area's top-left cell.
    const TCellRange span = Grid.CellSpan(ACol, ARow);
    const TCellInfo& info = Grid.CellAt(span.Left, span.Top);
    const TText& shown = info.ShowForeText ? info.ForeText : info.BackText;
    return shown.empty() ? std::string(AccessEmptyName) : std::string(shown.view());
}

// Info must be the record at the top-left of Span, as AccessCellDescription passes it; nothing
// here checks that the two belong together.
std::string AccessDescriptionOf(const TCellInfo& Info, const TCellRange& Span) {
    std::vector<std::string> parts;
    switch (Info.DataStyle) {
    case dsText: parts.emplace_back("常规"); break;
    case dsNumber:
        parts.emplace_back("数值");
        parts.push_back(Info.DecLength > 0 ? DecimalsText(Info.DecLength) : std::string("整数"));
        if (Info.ThousandSep) parts.emplace_back("千分分隔符");
        if (Info.ZeroNull) parts.emplace_back("零值不显示");
        break;
    case dsDate: parts.emplace_back("日期"); break;
    case dsTime: parts.emplace_back("时间"); break;
    case dsFormula: parts.emplace_back("公式"); break;
    }
    if (Info.ReadOnly) parts.emplace_back("只读");
    // Widened before subtracting, so extreme bounds cannot overflow. Columns 2 to 4 give 3.
    const int64_t cols = int64_t{Span.Right} - Span.Left + 1, rows = int64_t{Span.Bottom} - Span.Top + 1;
    if (cols > 1 || rows > 1)
        parts.push_back("合并 " + std::to_string(cols) + " 列 " + std::to_string(rows) + " 行");
    // The text that is not on display is told only when it is non-empty and differs from the shown
    // one, so identical texts are not read twice.
    const TText& other = Info.ShowForeText ? Info.BackText : Info.ForeText;
    const TText& shown = Info.ShowForeText ? Info.ForeText : Info.BackText;
    if (!other.empty() && other.view() != shown.view())
        parts.push_back(std::string(Info.ShowForeText ? "后台文本: " : "前台文本: ") + std::string(other.view()));
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += ", ";
        out += p;
    }
    return out;
}

std::string AccessCellDescription(const TCustomTavoGrid& Grid, int32_t ACol, int32_t ARow) {
    CheckCell(Grid, ACol, ARow);
    // Tested after CheckCell, so a title cell gives an empty description while a cell outside the
    // grid still throws.
    if (ACol == 0 || ARow == 0) return {};
    const TCellRange span = Grid.CellSpan(ACol, ARow);
    return AccessDescriptionOf(Grid.CellAt(span.Left, span.Top), span);
}

TAccessCellState AccessCellState(const TCustomTavoGrid& Grid, int32_t ACol, int32_t ARow) {
    CheckCell(Grid, ACol, ARow);
    TAccessCellState s;
    s.Header = ACol == 0 || ARow == 0;
    if (s.Header) return s;
    const TCellRange span = Grid.CellSpan(ACol, ARow);
    s.ReadOnly = Grid.CellAt(span.Left, span.Top).ReadOnly;
    // A merged area counts as selected by its top-left cell alone, the rule
    // AccessSelectedCellCount and AccessSelectedCells also follow. Focus is looser: the current
    // cell may be anywhere in the area.
    s.Selected = Contains(Grid.SelectedRange(), span.Left, span.Top);
    s.Focused = Contains(span, Grid.CurrentCol(), Grid.CurrentRow());
    return s;
}

int64_t AccessSelectedCellCount(const TCustomTavoGrid& Grid) {
    const TCellRange r = Grid.SelectedRange();
    if (r.Right < r.Left || r.Bottom < r.Top) return 0;
    int64_t count = (int64_t{r.Right} - r.Left + 1) * (int64_t{r.Bottom} - r.Top + 1);
    // Each merged area counts once: its covered cells inside the range go.
    for (const TCellRange& a : Grid.MergedAreasIn(r)) {
        // The area is clipped to the selection before its cells are taken off. Selecting columns 2
        // to 4, rows 2 to 3 gives 6 cells; an area over columns 3 to 5 of those rows clips to 2 by
        // 2, so 6 - 4 + 1 = 3. This relies on each area meeting the selection, or w and h would
        // not be positive.
        const int64_t w = int64_t{std::min(a.Right, r.Right)} - std::max(a.Left, r.Left) + 1;
        const int64_t h = int64_t{std::min(a.Bottom, r.Bottom)} - std::max(a.Top, r.Top) + 1;
        count -= w * h;
        if (Contains(r, a.Left, a.Top)) count += 1;
    }
    return count;
}

std::vector<TCellCoord> AccessSelectedCells(const TCustomTavoGrid& Grid, size_t Limit) {
    std::vector<TCellCoord> out;
    const TCellRange r = Grid.SelectedRange();
    for (int32_t row = r.Top; row <= r.Bottom && out.size() < Limit; ++row) {
        // No step in the loop header: the body moves col past the whole span, and its max
        // guarantees progress.
        for (int32_t col = r.Left; col <= r.Right && out.size() < Limit;) {
            const TCellRange span = Grid.CellSpan(col, row);
            if (span.Left == col && span.Top == row) out.push_back({col, row});
            // The rest of an area in this row is covered: step past it.
            col = std::max(col, span.Right) + 1;
        }
    }
    return out;
}

bool AccessRowSelected(const TCustomTavoGrid& Grid, int32_t ARow) {
    // The selection may reach into the fixed columns but must cover every data column. With data
    // columns 2 to 5, a selection of 1 to 5 passes and 3 to 5 fails.
    const TCellRange r = Grid.SelectedRange(), data = DataCells(Grid);
    return ARow >= r.Top && ARow <= r.Bottom && r.Left <= data.Left && r.Right >= data.Right && r.Left <= r.Right;
}

bool AccessColumnSelected(const TCustomTavoGrid& Grid, int32_t ACol) {
    const TCellRange r = Grid.SelectedRange(), data = DataCells(Grid);
    return ACol >= r.Left && ACol <= r.Right && r.Top <= data.Top && r.Bottom >= data.Bottom && r.Top <= r.Bottom;
}

int32_t AccessSelectedRowCount(const TCustomTavoGrid& Grid) {
    const TCellRange r = Grid.SelectedRange();
    // The selection is one rectangle, so its top row answers for all of them. An inverted range
    // fails the same probe and gives 0.
    return AccessRowSelected(Grid, r.Top) ? r.Bottom - r.Top + 1 : 0;
}

int32_t AccessSelectedColumnCount(const TCustomTavoGrid& Grid) {
    const TCellRange r = Grid.SelectedRange();
    return AccessColumnSelected(Grid, r.Left) ? r.Right - r.Left + 1 : 0;
}

std::vector<int32_t> AccessSelectedRows(const TCustomTavoGrid& Grid, size_t Limit) {
    std::vector<int32_t> out;
    const TCellRange r = Grid.SelectedRange();
    if (!AccessRowSelected(Grid, r.Top)) return out;
    for (int32_t row = r.Top; row <= r.Bottom && out.size() < Limit; ++row) out.push_back(row);
    return out;
}

std::vector<int32_t> AccessSelectedColumns(const TCustomTavoGrid& Grid, size_t Limit) {
    std::vector<int32_t> out;
    const TCellRange r = Grid.SelectedRange();
    if (!AccessColumnSelected(Grid, r.Left)) return out;
    for (int32_t col = r.Left; col <= r.Right && out.size() < Limit; ++col) out.push_back(col);
    return out;
}

// Title cells are included here, unlike in AccessRowCount. The product is formed in 64 bits and
// capped to fit the return type.
int32_t AccessChildCount(const TCustomTavoGrid& Grid) {
    const int64_t n = int64_t{Grid.ColCount()} * Grid.RowCount();
    return static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
}

TCellCoord AccessChildCell(const TCustomTavoGrid& Grid, int64_t Index) {
    if (Index < 0 || Index >= AccessChildCount(Grid) || Grid.ColCount() <= 0) return {-1, -1};
    // Cells are numbered row by row: with 5 columns, index 12 is column 2, row 2, and
    // AccessChildIndex turns it back as 2 * 5 + 2.
    return {static_cast<int32_t>(Index % Grid.ColCount()), static_cast<int32_t>(Index / Grid.ColCount())};
}

int64_t AccessChildIndex(const TCustomTavoGrid& Grid, TCellCoord Cell) {
    if (Cell.X < 0 || Cell.Y < 0 || Cell.X >= Grid.ColCount() || Cell.Y >= Grid.RowCount()) return -1;
    const int64_t i = int64_t{Cell.Y} * Grid.ColCount() + Cell.X;
    // Cells beyond the capped count get -1, so every index given out is one AccessChildCell
    // accepts.
    return i < AccessChildCount(Grid) ? i : -1;
}

}  // namespace tavo
