// The cell store: records, column lists, the record pool, the fixed image of a
// record, and the grid's cell access. Knows nothing of painting except that
// ResetCellRange ends with a repaint request.
#include <algorithm>
#include <cstring>
#include <new>

#include "grid/TavoGrid.h"

namespace tavo {

// ---------------------------------------------------------------- record pool

union TCellPool::Slot {
    Slot* next;
    alignas(TCellInfo) unsigned char storage[sizeof(TCellInfo)];
    Slot() : next(nullptr) {}
};

TCellPool::~TCellPool() = default;

TCellInfo* TCellPool::Allocate() {
    Slot* slot;
    if (free_) {
        slot = free_;
        free_ = free_->next;
    } else {
        if (slabs_.empty() || nextInSlab_ == slabSize_) {
            // Slabs grow geometrically up to 64K records, so small grids stay small.
            slabSize_ = slabs_.empty() ? 64 : std::min<size_t>(slabSize_ * 2, 65536);
            slabs_.emplace_back(new Slot[slabSize_]);
            nextInSlab_ = 0;
        }
        slot = &slabs_.back()[nextInSlab_++];
    }
    ++live_;
    return new (slot->storage) TCellInfo();
}

void TCellPool::Dispose(TCellInfo* Info) noexcept {
    if (!Info) return;
    Info->~TCellInfo();
    Slot* slot = reinterpret_cast<Slot*>(Info);
    slot->next = free_;
    free_ = slot;
    --live_;
}

// ---------------------------------------------------------------- records

void InitCellInfo(const TCustomTavoGrid& Grid, TCellInfo& Info, int32_t ACol, int32_t ARow) {
    Info.DataStyle = Grid.cellDataStyle_;
    Info.AlignMode = Grid.cellAlignMode_;
    Info.ReadOnly = Grid.cellReadOnly_;
    Info.AutoWordBreak = Grid.cellAutoWordBreak_;
    Info.ShowForeText = Grid.cellShowForeText_;
    Info.ForeText = TText();
    Info.BackText = TText();
    Info.DrawTop = Info.DrawLeft = Info.DrawBottom = Info.DrawRight = false;
    Info.LineWidth = Grid.cellLineWidth_;
    Info.PenStyle = Grid.cellPenStyle_;
    Info.AllowNegative = true;
    Info.TrailingZero = false;
    Info.ZeroNull = false;
    Info.ThousandSep = false;
    Info.MaxLength = Grid.cellMaxLength_;
    Info.IntLength = Grid.cellIntLength_;
    Info.DecLength = Grid.cellDecLength_;
    Info.Reserved = 0;
    Info.FontName = Grid.cellFontName_;
    Info.FontSize = Grid.cellFontSize_;
    Info.FontColor = Grid.cellFontColor_;
    Info.FontStyle = 0;
    Info.Color = (ACol == 0 || ARow == 0) ? Grid.titleColor_ : Grid.cellColor_;
    Info.MergeArea = {ACol, ARow, ACol, ARow};
}

void CopyCellInfo(const TCellInfo& Source, TCellInfo& Dest) {
    if (&Source == &Dest) return;
    TCellRange keep = Dest.MergeArea;
    Dest = Source;
    Dest.MergeArea = keep;
}

namespace {
template <typename T>
void Put(TCellImage& Image, size_t Offset, T Value) {
    static_assert(std::is_trivially_copyable_v<T>);
    // Little-endian on every platform we build for; write byte by byte to be sure.
    auto v = static_cast<std::make_unsigned_t<T>>(Value);
    for (size_t i = 0; i < sizeof(T); ++i) Image[Offset + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}
template <typename T>
T Get(const TCellImage& Image, size_t Offset) {
    std::make_unsigned_t<T> v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<std::make_unsigned_t<T>>(Image[Offset + i]) << (8 * i);
    return static_cast<T>(v);
}
}  // namespace

void EncodeCellImage(const TCellInfo& Info, TCellImage& Image) {
    Image.fill(0);
    using namespace cellimage;
    Put<uint8_t>(Image, DataStyle, Info.DataStyle);
    Put<uint8_t>(Image, AlignMode, Info.AlignMode);
    Put<int32_t>(Image, MergeLeft, Info.MergeArea.Left);
    Put<int32_t>(Image, MergeTop, Info.MergeArea.Top);
    Put<int32_t>(Image, MergeRight, Info.MergeArea.Right);
    Put<int32_t>(Image, MergeBottom, Info.MergeArea.Bottom);
    Put<uint8_t>(Image, ReadOnly, Info.ReadOnly);
    Put<uint8_t>(Image, AutoWordBreak, Info.AutoWordBreak);
    Put<uint8_t>(Image, ShowForeText, Info.ShowForeText);
    Put<uint8_t>(Image, DrawTop, Info.DrawTop);
    Put<uint8_t>(Image, DrawLeft, Info.DrawLeft);
    Put<uint8_t>(Image, DrawBottom, Info.DrawBottom);
    Put<uint8_t>(Image, DrawRight, Info.DrawRight);
    Put<uint8_t>(Image, AllowNegative, Info.AllowNegative);
    Put<uint8_t>(Image, TrailingZero, Info.TrailingZero);
    Put<uint8_t>(Image, ZeroNull, Info.ZeroNull);
    Put<uint8_t>(Image, ThousandSep, Info.ThousandSep);
    Put<int32_t>(Image, MaxLength, Info.MaxLength);
    Put<int32_t>(Image, IntLength, Info.IntLength);
    Put<int32_t>(Image, DecLength, Info.DecLength);
    Put<int32_t>(Image, LineWidth, Info.LineWidth);
    Put<uint8_t>(Image, PenStyle, Info.PenStyle);
    Put<int32_t>(Image, Reserved, Info.Reserved);
    Put<int32_t>(Image, Color, Info.Color);
    Put<int32_t>(Image, FontSize, Info.FontSize);
    Put<int32_t>(Image, FontColor, Info.FontColor);
    Put<uint8_t>(Image, FontStyle, Info.FontStyle);
}

void DecodeCellImage(const TCellImage& Image, TCellInfo& Info) {
    using namespace cellimage;
    // Enumerations and Booleans arrive as raw bytes from outside: keep them inside
    // their declared ranges so that nothing downstream sees an invalid value.
    auto b = [&](size_t off) { return Get<uint8_t>(Image, off) != 0; };
    uint8_t ds = Get<uint8_t>(Image, DataStyle);
    Info.DataStyle = ds <= dsFormula ? static_cast<TDataStyle>(ds) : dsText;
    uint8_t am = Get<uint8_t>(Image, AlignMode);
    Info.AlignMode = am <= taBottomRight ? static_cast<TAlignMode>(am) : taTopLeft;
    Info.MergeArea = {Get<int32_t>(Image, MergeLeft), Get<int32_t>(Image, MergeTop), Get<int32_t>(Image, MergeRight),
                      Get<int32_t>(Image, MergeBottom)};
    Info.ReadOnly = b(ReadOnly);
    Info.AutoWordBreak = b(AutoWordBreak);
    Info.ShowForeText = b(ShowForeText);
    Info.DrawTop = b(DrawTop);
    Info.DrawLeft = b(DrawLeft);
    Info.DrawBottom = b(DrawBottom);
    Info.DrawRight = b(DrawRight);
    Info.AllowNegative = b(AllowNegative);
    Info.TrailingZero = b(TrailingZero);
    Info.ZeroNull = b(ZeroNull);
    Info.ThousandSep = b(ThousandSep);
    Info.MaxLength = Get<int32_t>(Image, MaxLength);
    Info.IntLength = Get<int32_t>(Image, IntLength);
    Info.DecLength = Get<int32_t>(Image, DecLength);
    Info.LineWidth = Get<int32_t>(Image, LineWidth);
    uint8_t ps = Get<uint8_t>(Image, PenStyle);
    Info.PenStyle = ps <= psInsideFrame ? static_cast<TPenStyle>(ps) : psSolid;
    Info.Reserved = Get<int32_t>(Image, Reserved);
    Info.Color = Get<int32_t>(Image, Color);
    Info.FontSize = Get<int32_t>(Image, FontSize);
    Info.FontColor = Get<int32_t>(Image, FontColor);
    Info.FontStyle = static_cast<TFontStyles>(Get<uint8_t>(Image, FontStyle) & 0x0F);
}

// ---------------------------------------------------------------- column list and store

TColCellInfoList::TColCellInfoList(TCustomTavoGrid& Grid, TCellPool& Pool, int32_t ACol, int32_t ARowCount)
    : grid_(Grid), pool_(Pool) {
    items_.reserve(static_cast<size_t>(std::max(ARowCount, 0)));
    for (int32_t r = 0; r < ARowCount; ++r) AddRecord(ACol);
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
    TCellInfo* info = pool_.Allocate();
    InitCellInfo(grid_, *info, ACol, Count());
    try {
        items_.push_back(info);
    } catch (...) {
        pool_.Dispose(info);
        throw;
    }
}

void TColCellInfoList::DeleteLast() {
    if (items_.empty()) return;
    pool_.Dispose(items_.back());
    items_.pop_back();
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

void TCells::Clear() { cols_.clear(); }

void TCells::AddColumn(int32_t ACol, int32_t ARowCount) {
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

bool TCustomTavoGrid::IsCellMerged(int32_t ACol, int32_t ARow) const {
    const TCellRange& a = GetMergeArea(ACol, ARow);
    return a.Left != a.Right || a.Top != a.Bottom;
}

void TCustomTavoGrid::ResizeCellColumns(int32_t NewColCount) {
    if (!cellStore_ || NewColCount < 2) return;
    if (NewColCount > colCount_) {
        for (int32_t c = colCount_; c < NewColCount; ++c) cellStore_->AddColumn(c, rowCount_);
    } else {
        for (int32_t c = colCount_ - 1; c >= NewColCount; --c) cellStore_->DeleteLastColumn();
    }
}

void TCustomTavoGrid::ResizeCellRows(int32_t NewRowCount) {
    if (!cellStore_) return;
    if (NewRowCount > rowCount_) {
        for (int32_t c = 0; c < colCount_; ++c) {
            TColCellInfoList& col = cellStore_->Items(c);
            col.Records().reserve(static_cast<size_t>(NewRowCount));
            for (int32_t r = rowCount_; r < NewRowCount; ++r) col.AddRecord(c);
        }
    } else {
        for (int32_t c = 0; c < colCount_; ++c) {
            TColCellInfoList& col = cellStore_->Items(c);
            for (int32_t r = rowCount_ - 1; r >= NewRowCount; --r) col.DeleteLast();
        }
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
