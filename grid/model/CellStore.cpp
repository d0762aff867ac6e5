// The cell store: column lists of record references in row order, and the
// grid's access to single records. Knows nothing of painting except that
// ResetCellRange ends with a repaint request.
#include <algorithm>

#include "grid/TavoGrid.h"

namespace tavo {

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
    items_.reserve(items_.size() + 1);
    TCellInfo* info = pool_.Allocate();
    InitCellInfo(grid_, *info, ACol, Count());
    items_.push_back(info);  // cannot throw after the reserve
}

void TColCellInfoList::Grow(int32_t ACol, int32_t NewCount) {
    int32_t oldCount = Count();
    if (NewCount <= oldCount) return;
    items_.reserve(static_cast<size_t>(NewCount));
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
    cols_.reserve(cols_.size() + 1);
    cols_.push_back(std::make_unique<TColCellInfoList>(grid_, pool_, ACol, ARowCount));
}

void TCells::DeleteLastColumn() {
    if (!cols_.empty()) cols_.pop_back();
}

// ---------------------------------------------------------------- grid access

TCellInfo& TCustomTavoGrid::GetCellInfo(int32_t ACol, int32_t ARow) const {
    return cellStore_->Items(ACol).Items(ARow);
}

TCellRange& TCustomTavoGrid::GetMergeArea(int32_t ACol, int32_t ARow) const { return GetCellInfo(ACol, ARow).MergeArea; }

TColor TCustomTavoGrid::GetCellColor(int32_t ACol, int32_t ARow) const { return GetCellInfo(ACol, ARow).Color; }

std::vector<TCellRange> TCustomTavoGrid::MergedAreasIn(TCellRange Range) const {
    // FIXME: walks the cells until the merged-area index answers this.
    std::vector<TCellRange> out;
    const int32_t c0 = std::max(Range.Left, 0), c1 = std::min(Range.Right, colCount_ - 1);
    const int32_t r0 = std::max(Range.Top, 0), r1 = std::min(Range.Bottom, rowCount_ - 1);
    for (int32_t c = c0; c <= c1; ++c)
        for (int32_t r = r0; r <= r1; ++r) {
            const TCellRange& a = GetCellInfo(c, r).MergeArea;
            if (a.Left == a.Right && a.Top == a.Bottom) continue;
            // Once per area: at its first cell inside the range.
            if (c == std::max(a.Left, c0) && r == std::max(a.Top, r0)) out.push_back(a);
        }
    return out;
}

bool TCustomTavoGrid::IsCellMerged(int32_t ACol, int32_t ARow) const {
    const TCellRange& a = GetMergeArea(ACol, ARow);
    return a.Left != a.Right || a.Top != a.Bottom;
}

void TCustomTavoGrid::ResizeCellColumns(int32_t NewColCount) {
    if (!cellStore_ || NewColCount < 2) return;
    if (NewColCount > colCount_) {
        int32_t oldCount = cellStore_->Count();
        try {
            for (int32_t c = colCount_; c < NewColCount; ++c) cellStore_->AddColumn(c, rowCount_);
        } catch (...) {
            while (cellStore_->Count() > oldCount) cellStore_->DeleteLastColumn();
            throw;
        }
    } else {
        for (int32_t c = colCount_ - 1; c >= NewColCount; --c) cellStore_->DeleteLastColumn();
    }
}

void TCustomTavoGrid::ResizeCellRows(int32_t NewRowCount) {
    if (!cellStore_) return;
    if (NewRowCount > rowCount_) {
        // All columns grow or none: a failure half-way takes the grown ones back.
        int32_t c = 0;
        try {
            for (; c < colCount_; ++c) cellStore_->Items(c).Grow(c, NewRowCount);
        } catch (...) {
            for (int32_t k = 0; k < c; ++k) cellStore_->Items(k).Shrink(rowCount_);
            throw;
        }
    } else {
        for (int32_t c = 0; c < colCount_; ++c) cellStore_->Items(c).Shrink(NewRowCount);
    }
}

void TCustomTavoGrid::SyncCellStoreToCounts() noexcept {
    // Brings the store back to ColCount x RowCount after a resize whose geometry
    // part failed. Shrinking cannot fail; growing back re-creates fresh records.
    if (!cellStore_) return;
    try {
        while (cellStore_->Count() > colCount_) cellStore_->DeleteLastColumn();
        for (int32_t c = 0; c < cellStore_->Count(); ++c) {
            TColCellInfoList& col = cellStore_->Items(c);
            if (col.Count() > rowCount_) col.Shrink(rowCount_);
            else col.Grow(c, rowCount_);
        }
        while (cellStore_->Count() < colCount_) cellStore_->AddColumn(cellStore_->Count(), rowCount_);
    } catch (...) {
        // Out of memory while growing back: the store stays smaller than the
        // counts, and GetCellInfo reports the missing cells as list errors.
    }
}

void TCustomTavoGrid::ResetCellRange(TCellRange Range) {
    TCellCoord tl{Range.Left, Range.Top}, br{Range.Right, Range.Bottom};
    ClampCell(tl, 1, 1, colCount_ - 1, rowCount_ - 1);
    ClampCell(br, 1, 1, colCount_ - 1, rowCount_ - 1);
    for (int32_t c = tl.X; c <= br.X; ++c)
        for (int32_t r = tl.Y; r <= br.Y; ++r) InitCellInfo(*this, GetCellInfo(c, r), c, r);
    RepaintRange({tl.X, tl.Y, br.X, br.Y});
}

}  // namespace tavo
