// The grid's writable cell model and store, for the grid unit's own code and its
// tests. Hosts read cells through the grid's const questions (CellAt, CellSpan,
// CellModel) and change them through the grid's operations; only the grid's own
// operations write records past them, so undo, repaint and the merged-area index
// stay right. Private to the grid unit: not installed.
#pragma once

#include "grid/TavoGrid.h"
#include "grid/model/CellModel.h"

namespace tavo {

struct TGridInternals {
    static TCellModel& Model(const TCustomTavoGrid& Grid) { return *Grid.cellModel_; }
    static TCells& Store(const TCustomTavoGrid& Grid) { return Grid.cellModel_->Store(); }
    // Ends the editor before a change that replaces the cells: a valid text is
    // stored, another dropped, and editor mode ends.
    static void CloseEditor(TCustomTavoGrid& Grid) {
        Grid.CloseEditorForChange();
        Grid.HideInplaceEditor();
    }
    // Puts a whole width (Rows: height) array in place, as a sheet file brings it;
    // empty Values: no array, every cell at the default extent. Values holds one
    // extent per cell of the axis.
    static void SetExtents(TCustomTavoGrid& Grid, bool Rows, std::vector<int32_t> Values) {
        (Rows ? Grid.rowHeights_ : Grid.colWidths_) = TExtentArray(std::move(Values));
        if (Rows) Grid.AfterRowHeightsChanged();
        else Grid.AfterColWidthsChanged();
    }
};

}  // namespace tavo
