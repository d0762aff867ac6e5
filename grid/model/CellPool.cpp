// The record pool: 2 MiB slabs aligned to their size, carved into records that
// never move while they live. Knows nothing of the grid.
#include <sys/mman.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

#include "grid/model/CellInfo.h"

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
    // With overcommitted memory the map itself always succeeds; populating the pages
    // is where a system short of memory says so (ENOMEM), instead of killing the
    // process later at a page fault. A kernel that does not know the advice (EINVAL)
    // leaves the pages to be faulted in as before.
    if (Populate && madvise(reinterpret_cast<void*>(aligned), SlabBytes, MADV_POPULATE_WRITE) != 0 &&
        errno != EINVAL) {
        munmap(reinterpret_cast<void*>(aligned), SlabBytes);
        throw std::bad_alloc();
    }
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

}  // namespace tavo
