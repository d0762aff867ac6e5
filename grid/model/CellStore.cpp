// The cell store: column lists of record references in row order, and the
// grid's access to single records through its cell model. Knows nothing of
// painting except that ResetCellRange ends with a repaint request.
#include <algorithm>

#include "grid/TavoGrid.h"
#include "grid/history/UndoRecorder_p.h"

namespace tavo {

namespace {
// Makes room for NewSize entries. Growing to exactly the size asked would copy the
// whole list on every appended row (a million references per column for a grid
// that grows by one row at a time), so the capacity grows by half at least: n
// appends then cost O(n) copies in all.
template <typename T>
void ReserveGrowing(std::vector<T>& V, size_t NewSize) {
    if (NewSize <= V.capacity()) return;
    V.reserve(std::max(NewSize, V.capacity() + V.capacity() / 2));
}
}  // namespace

// ---------------------------------------------------------------- column list and store

TColCellInfoList::TColCellInfoList(TCustomTavoGrid& Grid, TCellPool& Pool, int32_t ACol, int32_t ARowCount)
    : grid_(Grid), pool_(Pool) {
    Grow(ACol, ARowCount);
}

TColCellInfoList::~TColCellInfoList() { Clear(); }

TCellInfo& TColCellInfoList::Items(int32_t Index) const {
    if (Index < 0 || Index >= Count()) ListIndexError(Index);
    return *items_[static_cast<size_t>(Index)];
}

void TColCellInfoList::Clear() {
    for (TCellInfo* info : items_) pool_.Dispose(info);
    items_.clear();
}

void TColCellInfoList::AddRecord(int32_t ACol) {
    ReserveGrowing(items_, items_.size() + 1);
    TCellInfo* info = pool_.Allocate();
    InitCellInfo(grid_, *info, ACol, Count());
    items_.push_back(info);  // cannot throw after the reserve
}

void TColCellInfoList::Grow(int32_t ACol, int32_t NewCount) {
    int32_t oldCount = Count();
    if (NewCount <= oldCount) return;
    ReserveGrowing(items_, static_cast<size_t>(NewCount));
    // One record filled by InitCellInfo serves as the template of all the others;
    // only the merged area and, in the title row or column, the colour differ.
    TCellInfo tmpl;
    InitCellInfo(grid_, tmpl, ACol, std::max(oldCount, 1));
    const TColor titleColor = grid_.TitleColor();
    const bool titleColumn = ACol == 0;
    try {
        for (int32_t r = oldCount; r < NewCount; ++r) {
            TCellInfo* info = pool_.Allocate(tmpl);
            info->MergeArea = {ACol, r, ACol, r};
            if (titleColumn || r == 0) info->Color = titleColor;
            items_.push_back(info);
        }
    } catch (...) {
        Shrink(oldCount);
        throw;
    }
}

void TColCellInfoList::DeleteLast() {
    if (items_.empty()) return;
    pool_.Dispose(items_.back());
    items_.pop_back();
}

void TColCellInfoList::Shrink(int32_t NewCount) {
    NewCount = std::max(NewCount, 0);
    while (Count() > NewCount) DeleteLast();
}

TCells::TCells(TCustomTavoGrid& Grid, int32_t AColCount, int32_t ARowCount) : grid_(Grid) {
    cols_.reserve(static_cast<size_t>(std::max(AColCount, 0)));
    for (int32_t c = 0; c < AColCount; ++c) AddColumn(c, ARowCount);
}

TCells::~TCells() { Clear(); }

TColCellInfoList& TCells::Items(int32_t Index) const {
    if (Index < 0 || Index >= Count()) ListIndexError(Index);
    return *cols_[static_cast<size_t>(Index)];
}

void TCells::Clear() {
    while (!cols_.empty()) cols_.pop_back();
}

void TCells::AddColumn(int32_t ACol, int32_t ARowCount) {
    ReserveGrowing(cols_, cols_.size() + 1);
    cols_.push_back(std::make_unique<TColCellInfoList>(grid_, pool_, ACol, ARowCount));
}

void TCells::DeleteLastColumn() {
    if (!cols_.empty()) cols_.pop_back();
}

// ---------------------------------------------------------------- grid access

TCellInfo& TCustomTavoGrid::GetCellInfo(int32_t ACol, int32_t ARow) const { return cellModel_->HostCell(ACol, ARow); }

TCellRange& TCustomTavoGrid::GetMergeArea(int32_t ACol, int32_t ARow) const {
    return cellModel_->HostCell(ACol, ARow).MergeArea;
}

TColor TCustomTavoGrid::GetCellColor(int32_t ACol, int32_t ARow) const { return CellAt(ACol, ARow).Color; }

std::vector<TCellRange> TCustomTavoGrid::MergedAreasIn(TCellRange Range) const {
    std::vector<TCellRange> out;
    const TCellRange clamped{std::max(Range.Left, 0), std::max(Range.Top, 0), std::min(Range.Right, colCount_ - 1),
                             std::min(Range.Bottom, rowCount_ - 1)};
    cellModel_->Index().ForEachInRange(clamped, [&](const TCellRange& A) { out.push_back(A); });
    return out;
}

bool TCustomTavoGrid::IsCellMerged(int32_t ACol, int32_t ARow) const { return cellModel_->IsMerged(ACol, ARow); }

void TCustomTavoGrid::ResizeCellColumns(int32_t NewColCount) {
    if (!cellModel_ || NewColCount < 2) return;
    undoRecorder_->Resize(NewColCount, rowCount_);
    cellModel_->BeginResize(NewColCount, rowCount_);
}

void TCustomTavoGrid::ResizeCellRows(int32_t NewRowCount) {
    if (!cellModel_) return;
    undoRecorder_->Resize(colCount_, NewRowCount);
    cellModel_->BeginResize(colCount_, NewRowCount);
}

void TCustomTavoGrid::ResetCellRange(TCellRange Range) {
    TUndoGuard undo(*this);
    const TCellRange r = ClampPastTitles(Range, colCount_, rowCount_);
    cellModel_->ResetRange(r);
    RepaintRange(r);
}

bool TCustomTavoGrid::RangeHasReadOnlyCells(TCellRange Range) const { return cellModel_->RangeHasReadOnlyCells(Range); }

bool TCustomTavoGrid::RangeHasMergedCells(TCellRange Range) const { return cellModel_->RangeHasMergedCells(Range); }

bool TCustomTavoGrid::RangeCutsMerges(TCellRange Range) const { return cellModel_->RangeCutsMerges(Range); }

}  // namespace tavo
