// The grid's column widths and row heights one at a time, the flags that travel
// with them (sizable, tab stop), the repaints a change needs, and their streaming
// as "ColWidths" and "RowHeights".
#include <algorithm>
#include <climits>

#include "grid/TavoGrid.h"
#include "grid/history/UndoRecorder_p.h"
#include "platform/Streaming.h"

namespace tavo {

namespace {
// The stored entry for 0 <= Index < Limit when the array holds it.
bool StoredAt(const TExtentArray& Array, int32_t Index, int32_t Limit) {
    return Array.Exists() && Index >= 0 && Index < Limit && Index < Array.Count();
}
}  // namespace

int32_t TCustomTavoGrid::GetColWidth(int32_t ACol) const {
    return StoredAt(colWidths_, ACol, colCount_) ? colWidths_.Get(ACol) : defaultColWidth_;
}

int32_t TCustomTavoGrid::GetRowHeight(int32_t ARow) const {
    return StoredAt(rowHeights_, ARow, rowCount_) ? rowHeights_.Get(ARow) : defaultRowHeight_;
}

void TCustomTavoGrid::SetColWidth(int32_t ACol, int32_t Value) {
    // The array comes into being with the first width set, before the index check.
    if (!colWidths_.Exists() || colWidths_.Count() < colCount_) SetExtentCount(colWidths_, colCount_, defaultColWidth_);
    if (ACol < 0 || ACol >= colCount_) throw EInvalidGridOperation(SIndexOutOfRange);
    if (colWidths_.Get(ACol) == Value) return;
    undoRecorder_->Extent(false, ACol, colWidths_.Get(ACol));
    colWidths_.Set(ACol, Value);
    RepaintFromColumn(ACol);
    AfterColWidthsChanged();
}

void TCustomTavoGrid::SetRowHeight(int32_t ARow, int32_t Value) {
    if (!rowHeights_.Exists() || rowHeights_.Count() < rowCount_)
        SetExtentCount(rowHeights_, rowCount_, defaultRowHeight_);
    if (ARow < 0 || ARow >= rowCount_) throw EInvalidGridOperation(SIndexOutOfRange);
    if (rowHeights_.Get(ARow) == Value) return;
    undoRecorder_->Extent(true, ARow, rowHeights_.Get(ARow));
    rowHeights_.Set(ARow, Value);
    RepaintFromRow(ARow);
    AfterRowHeightsChanged();
}

void TCustomTavoGrid::RepaintFromColumn(int32_t ACol) {
    // Invalidation needs a window; without one the question below would buy nothing.
    if (!HandleAllocated()) return;
    // A merged area reaching into the column from the left is repainted whole; the
    // merged-area index names the areas of the column without walking its rows.
    const int32_t left = cellModel_ ? cellModel_->SmallestLeftInColumn(ACol) : ACol;
    TRect r = CellPixelRect(left, 0);
    InvalidateRect(TRect{r.Left, 0, Width(), Height()});
    if (autoUpdate_) Update();
}

void TCustomTavoGrid::RepaintFromRow(int32_t ARow) {
    if (!HandleAllocated()) return;
    const int32_t top = cellModel_ ? cellModel_->SmallestTopInRow(ARow) : ARow;
    TRect r = CellPixelRect(0, top);
    InvalidateRect(TRect{0, r.Top, Width(), Height()});
    if (autoUpdate_) Update();
}

void TCustomTavoGrid::AfterColWidthsChanged() {
    SyncScrollRanges();
    UpdateInplaceEditor();
}

void TCustomTavoGrid::AfterRowHeightsChanged() {
    SyncScrollRanges();
    UpdateInplaceEditor();
}

bool TCustomTavoGrid::IsColSizable(int32_t ACol) const {
    if (ACol == 0) return false;
    return StoredAt(colSizing_, ACol, INT32_MAX) ? colSizing_.Get(ACol) != 0 : true;
}

bool TCustomTavoGrid::IsRowSizable(int32_t ARow) const {
    if (ARow == 0) return false;
    return StoredAt(rowSizing_, ARow, INT32_MAX) ? rowSizing_.Get(ARow) != 0 : true;
}

bool TCustomTavoGrid::IsTabStop(int32_t ACol) const {
    return StoredAt(tabStops_, ACol, colCount_) ? tabStops_.Get(ACol) != 0 : true;
}

// ---------------------------------------------------------------- streaming

void TCustomTavoGrid::CheckExtentList(const TReader::Property& P, int64_t Count, bool Rows) {
    // The list holds one value per cell of the axis, the title first.
    const char* name = Rows ? "RowHeights" : "ColWidths";
    if (!P.IsList) throw EReadError(std::string("Invalid property value: ") + name + " must be a list");
    if (P.Items.size() < static_cast<uint64_t>(std::max<int64_t>(Count, 0)))
        throw EReadError(std::string("Invalid property value: ") + name + " holds fewer values than cells");
    if (P.Items.size() > static_cast<uint64_t>(std::max<int64_t>(Count, 0)))
        throw EReadError(std::string("Invalid property value: ") + name + " holds more values than cells");
    for (int64_t v : P.Items)
        if (v < INT32_MIN || v > INT32_MAX)
            throw EReadError(std::string("Invalid property value: ") + name + " value out of range");
}

void TCustomTavoGrid::ReadExtentList(const TReader::Property& P, bool Rows) {
    // The counts were read before the list.
    const int32_t count = Rows ? rowCount_ : colCount_;
    CheckExtentList(P, count, Rows);
    for (int32_t i = 0; i < count; ++i) {
        int32_t v = static_cast<int32_t>(P.Items[static_cast<size_t>(i)]);
        if (Rows)
            SetRowHeight(i, v);
        else
            SetColWidth(i, v);
    }
}

void TCustomTavoGrid::DefineProperties(TFiler& Filer) {
    TCustomControl::DefineProperties(Filer);
    if (!storeExtents_) return;
    // No ancestor is ever compared against here, so the lists are written exactly
    // when the arrays exist.
    Filer.DefineProperty(
        "ColWidths", [this](const TReader::Property& P) { ReadExtentList(P, false); },
        [this](TWriter& W) {
            W.WriteListBegin("ColWidths");
            for (int32_t i = 0; i < colCount_; ++i) W.WriteListItem(GetColWidth(i));
            W.WriteListEnd();
        },
        colWidths_.Exists());
    Filer.DefineProperty(
        "RowHeights", [this](const TReader::Property& P) { ReadExtentList(P, true); },
        [this](TWriter& W) {
            W.WriteListBegin("RowHeights");
            for (int32_t i = 0; i < rowCount_; ++i) W.WriteListItem(GetRowHeight(i));
            W.WriteListEnd();
        },
        rowHeights_.Exists());
}

}  // namespace tavo
