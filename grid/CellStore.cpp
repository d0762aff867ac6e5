// The cell store: records, column lists, the record pool, the fixed image of a
// record, and the grid's cell access. Knows nothing of painting except that
// ResetCellRange ends with a repaint request.
#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "grid/TavoGrid.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A disposed record is poisoned, so a reference kept past its record's life is
// reported at its first use instead of reading the next record's bytes.
#define TAVO_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define TAVO_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define TAVO_POISON(p, n) ((void)(p), (void)(n))
#define TAVO_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace tavo {

// ---------------------------------------------------------------- record pool

union TCellPool::Slot {
    Slot* next;
    alignas(TCellInfo) unsigned char storage[sizeof(TCellInfo)];
};

namespace {
constexpr size_t SlabBytes = size_t{2} << 20;  // 21,845 records
}

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it and fault page by page
#endif

// The header at the start of every slab; the slots follow it.
struct TCellPool::Slab {
    Slab* prev = nullptr;  // partial list links
    Slab* next = nullptr;
    Slab* allPrev = nullptr;  // list of every slab
    Slab* allNext = nullptr;
    Slot* free = nullptr;  // disposed slots of this slab
    uint32_t live = 0;     // records handed out and not disposed
    uint32_t fresh = 0;    // slots [fresh, Capacity()) were never handed out
    bool inPartial = false;

    static constexpr size_t FirstSlotOffset();
    static constexpr uint32_t Capacity();
    Slot* Slots() { return reinterpret_cast<Slot*>(reinterpret_cast<unsigned char*>(this) + FirstSlotOffset()); }
    bool Full() const { return free == nullptr && fresh == Capacity(); }
    static Slab* Of(const void* p) {
        return reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(p) & ~(uintptr_t{SlabBytes} - 1));
    }
    static Slab* Create(bool Populate);
    static void Destroy(Slab* S) noexcept;
};

constexpr size_t TCellPool::Slab::FirstSlotOffset() {
    return (sizeof(Slab) + alignof(Slot) - 1) / alignof(Slot) * alignof(Slot);
}
constexpr uint32_t TCellPool::Slab::Capacity() {
    return static_cast<uint32_t>((SlabBytes - FirstSlotOffset()) / sizeof(Slot));
}

// Maps a slab aligned to its size: map twice the size, then unmap the ends.
// Populate fills the whole slab with pages in one call, which costs a third
// less than faulting them in one by one as the records arrive; a pool asks
// for it from its second slab on, so a small grid's only slab holds just the
// pages its records touch.
TCellPool::Slab* TCellPool::Slab::Create(bool Populate) {
    static_assert(sizeof(Slot) == sizeof(TCellInfo), "a pooled record costs its own size");
    void* raw = mmap(nullptr, 2 * SlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    auto base = reinterpret_cast<uintptr_t>(raw);
    uintptr_t aligned = (base + SlabBytes - 1) & ~(uintptr_t{SlabBytes} - 1);
    if (aligned > base) munmap(raw, aligned - base);
    uintptr_t end = base + 2 * SlabBytes, slabEnd = aligned + SlabBytes;
    if (end > slabEnd) munmap(reinterpret_cast<void*>(slabEnd), end - slabEnd);
    if (Populate) madvise(reinterpret_cast<void*>(aligned), SlabBytes, MADV_POPULATE_WRITE);
    Slab* s = new (reinterpret_cast<void*>(aligned)) Slab();
    TAVO_POISON(s->Slots(), Capacity() * sizeof(Slot));
    return s;
}

void TCellPool::Slab::Destroy(Slab* S) noexcept {
    TAVO_UNPOISON(S->Slots(), Capacity() * sizeof(Slot));
    S->~Slab();
    munmap(S, SlabBytes);
}

TCellPool::~TCellPool() {
    // The store disposes every record before its pool dies. Records still alive
    // here were leaked by whoever took them out of their column; their memory
    // goes with the slabs, their texts are not released.
#if defined(__SANITIZE_ADDRESS__)
    // The leak checker cannot see records inside slabs, so the pool reports them.
    if (live_ != 0) {
        std::fprintf(stderr, "TCellPool: %zu cell records were never disposed\n", live_);
        std::abort();
    }
#endif
    while (all_) DestroySlab(all_);
}

void TCellPool::DestroySlab(Slab* S) noexcept {
    if (S->allPrev) S->allPrev->allNext = S->allNext;
    else all_ = S->allNext;
    if (S->allNext) S->allNext->allPrev = S->allPrev;
    Slab::Destroy(S);
    --slabCount_;
}

void TCellPool::LinkPartial(Slab* S) noexcept {
    S->prev = nullptr;
    S->next = partial_;
    if (partial_) partial_->prev = S;
    partial_ = S;
    S->inPartial = true;
}

void TCellPool::UnlinkPartial(Slab* S) noexcept {
    if (S->prev) S->prev->next = S->next;
    else partial_ = S->next;
    if (S->next) S->next->prev = S->prev;
    S->prev = S->next = nullptr;
    S->inPartial = false;
}

TCellPool::Slot* TCellPool::TakeSlot() {
    if (!current_) {
        if (partial_) {
            current_ = partial_;
            UnlinkPartial(current_);
        } else if (spare_) {
            current_ = std::exchange(spare_, nullptr);
        } else {
            current_ = Slab::Create(slabCount_ > 0);
            current_->allNext = all_;
            if (all_) all_->allPrev = current_;
            all_ = current_;
            ++slabCount_;
        }
    }
    Slab* s = current_;
    Slot* slot;
    if (s->free) {
        slot = s->free;
        TAVO_UNPOISON(slot, sizeof(Slot));
        s->free = slot->next;
    } else {
        slot = &s->Slots()[s->fresh++];
        TAVO_UNPOISON(slot, sizeof(Slot));
    }
    ++s->live;
    if (s->Full()) current_ = nullptr;
    return slot;
}

TCellInfo* TCellPool::Allocate() {
    Slot* slot = TakeSlot();
    ++live_;
    return new (slot->storage) TCellInfo();
}

TCellInfo* TCellPool::Allocate(const TCellInfo& Init) {
    Slot* slot;
    Slab* s = current_;
    if (s && !s->free && s->fresh + 1 < Slab::Capacity()) {
        // The common case while a grid grows: the next never-used slot.
        slot = &s->Slots()[s->fresh++];
        TAVO_UNPOISON(slot, sizeof(Slot));
        ++s->live;
    } else {
        slot = TakeSlot();
    }
    ++live_;
    // Copying a record cannot fail: its texts are shared, not duplicated.
    static_assert(std::is_nothrow_copy_constructible_v<TCellInfo>);
    return new (slot->storage) TCellInfo(Init);
}

void TCellPool::Dispose(TCellInfo* Info) noexcept {
    if (!Info) return;
    Info->~TCellInfo();
    Slab* s = Slab::Of(Info);
    bool wasFull = s->Full();
    Slot* slot = reinterpret_cast<Slot*>(Info);
    slot->next = s->free;
    s->free = slot;
    TAVO_POISON(slot, sizeof(Slot));
    --s->live;
    --live_;
    if (s == current_) return;
    if (wasFull) LinkPartial(s);
    if (s->live == 0) ReleaseSlab(s);
}

void TCellPool::ReleaseSlab(Slab* S) noexcept {
    UnlinkPartial(S);
    if (!spare_) {
        // Every slot is free again: start over from a clean slab.
        S->free = nullptr;
        S->fresh = 0;
        spare_ = S;
        return;
    }
    DestroySlab(S);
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
    // These four and the font style are constants here, not the grid's Cell*
    // values: those reach cells only when the property is assigned.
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
    static_assert(std::is_integral_v<T>);
    // Byte by byte, so the image is little-endian whatever the host is.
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
