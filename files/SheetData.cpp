// Putting a sheet read from another program's file into a grid.
//
// Flow: close the editor -> keep the native image of the grid -> history off ->
// split merges and shrink -> counts, fixed lines, extents -> cells in bands of
// rows through the model's WriteCells -> merged areas through the model ->
// history back on (cleared). A failure applies the kept image again.
#include "files/SheetData.h"

#include <algorithm>
#include <sstream>

#include "files/SheetFileError.h"
#include "grid/AutoUpdateOff.h"
#include "grid/GridInternals_p.h"
#include "grid/TavoGrid.h"
#include "grid/model/CellModelWrites_p.h"

namespace tavo {

namespace {

// Rows per WriteCells call: the writer walks a band column by column, and each
// row keeps a cursor into its cells, so a band stays in the cache.
constexpr int32_t BandRows = 512;

void Apply(TCustomTavoGrid& Grid, const TSheetData& D) {
    TCellModel& model = TGridInternals::Model(Grid);
    model.SplitCells({0, 0, Grid.ColCount() - 1, Grid.RowCount() - 1});
    // Down to the least first, so that the records made for the new counts are the
    // only ones made; then every record of the old size that is kept is renewed.
    Grid.SetColCount(2);
    Grid.SetRowCount(2);
    model.ResetRange({0, 0, 1, 1});
    Grid.SetColCount(D.ColCount);
    Grid.SetRowCount(D.RowCount);
    if (Grid.ColCount() != D.ColCount || Grid.RowCount() != D.RowCount)
        throw ESheetFileError("the grid refused a size of " + std::to_string(D.ColCount - 1) + " columns and " +
                              std::to_string(D.RowCount - 1) + " rows");
    Grid.SetFixedCols(0);
    Grid.SetFixedRows(0);
    Grid.SetFixedCols(D.FixedCols);
    Grid.SetFixedRows(D.FixedRows);
    auto extents = [](std::vector<int32_t> V, int32_t Default) {
        for (int32_t& v : V)
            if (v == GridDefaultExtent) v = Default;
        if (std::all_of(V.begin(), V.end(), [&](int32_t v) { return v == Default; })) V.clear();
        return V;
    };
    TGridInternals::SetExtents(Grid, false, extents(D.ColWidths, Grid.DefaultColWidth()));
    TGridInternals::SetExtents(Grid, true, extents(D.RowHeights, Grid.DefaultRowHeight()));
    std::vector<size_t> cursor;
    for (int32_t top = 1; top < D.RowCount; top += BandRows) {
        const int32_t bottom = std::min(D.RowCount - 1, top + BandRows - 1);
        cursor.assign(static_cast<size_t>(bottom - top + 1), 0);
        for (int32_t r = top; r <= bottom; ++r) cursor[static_cast<size_t>(r - top)] = D.RowStart[static_cast<size_t>(r)];
        model.WriteCells({1, top, D.ColCount - 1, bottom}, [&](TCellInfo& Info, int32_t c, int32_t r) {
            size_t& k = cursor[static_cast<size_t>(r - top)];
            const size_t end = D.RowStart[static_cast<size_t>(r) + 1];
            const TSheetCell* cell = k < end && D.Cells[k].Col == c ? &D.Cells[k] : nullptr;
            if (cell) ++k;
            if (cell && cell->Format != 0) {
                Info = D.Formats[cell->Format];
                Info.ForeText = TText();
                Info.BackText = TText();
            } else {
                InitCellInfo(Grid, Info, c, r);
            }
            Info.MergeArea = {c, r, c, r};
            if (cell) Info.ForeText = cell->Text;
        });
    }
    for (const TCellRange& a : D.Merges) {
        // Only the master cell of an area keeps its text.
        model.UpdateFields(a, [&](TCellInfo& Info, int32_t c, int32_t r) {
            if (c != a.Left || r != a.Top) {
                Info.ForeText = TText();
                Info.BackText = TText();
            }
        });
        model.MergeCells(a);
    }
    Grid.InitCurrentCell();
}

}  // namespace

void ApplySheetData(TCustomTavoGrid& Grid, const TSheetData& Data) {
    TGridInternals::CloseEditor(Grid);
    std::stringstream before;
    Grid.SaveToStream(before);
    const int32_t limit = Grid.UndoLimit();
    Grid.SetUndoLimit(0);
    try {
        TAutoUpdateOff quiet(Grid);
        try {
            Apply(Grid, Data);
        } catch (const std::exception& e) {
            Grid.LoadFromStream(before);
            throw ESheetFileError(std::string("the sheet could not be loaded: ") + e.what());
        }
    } catch (...) {
        Grid.SetUndoLimit(limit);
        throw;
    }
    Grid.SetUndoLimit(limit);
}

const TText& ShownText(const TCellInfo& Info) { return Info.ShowForeText ? Info.ForeText : Info.BackText; }

void UsedRange(const TCustomTavoGrid& Grid, int32_t& LastCol, int32_t& LastRow) {
    LastCol = 0;
    LastRow = 0;
    for (int32_t c = 1; c < Grid.ColCount(); ++c)
        for (int32_t r = Grid.RowCount() - 1; r > LastRow; --r)
            if (!ShownText(Grid.CellAt(c, r)).empty()) {
                LastRow = r;
                LastCol = c;
                break;
            }
    // The last column with text may lie left of a row found earlier.
    for (int32_t c = Grid.ColCount() - 1; c > LastCol; --c)
        for (int32_t r = 1; r <= LastRow; ++r)
            if (!ShownText(Grid.CellAt(c, r)).empty()) {
                LastCol = c;
                break;
            }
}

}  // namespace tavo
