// The cell model (see CellModel.h): reading, the merged-area questions, the
// suspect log of host writes, field and text changes, merging and splitting, and
// the two-step resize. The line and cell shifts are in CellModelLines.cpp.
#include "grid/model/CellModel.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "grid/TavoGrid.h"
#include "grid/model/CellModelWrites_p.h"

namespace tavo {

namespace {

struct TCellRangeHash {
    size_t operator()(const TCellRange& R) const {
        uint64_t h = (uint64_t(uint32_t(R.Left)) << 32) ^ uint32_t(R.Top);
        h = h * 0x9E3779B97F4A7C15ull ^ ((uint64_t(uint32_t(R.Right)) << 32) | uint32_t(R.Bottom));
        return static_cast<size_t>(h * 0xBF58476D1CE4E5B9ull ^ (h >> 29));
    }
};

TCellRange Own(int32_t ACol, int32_t ARow) { return {ACol, ARow, ACol, ARow}; }
bool IsMergedArea(const TCellRange& A) { return A.Left != A.Right || A.Top != A.Bottom; }
}  // namespace

// The records a pending resize took out, and what it added.
struct TCellModel::TPendingResize {
    int32_t OldCols = 0, OldRows = 0;
    TCellRange Changed;
    std::vector<std::unique_ptr<TColCellInfoList>> DetachedCols;  // old columns NewCols .. OldCols - 1
    std::vector<std::vector<TCellInfo*>> DetachedRows;            // per kept column: old rows NewRows .. OldRows - 1
};

TCellModel::TCellModel(TCustomTavoGrid& Grid, int32_t AColCount, int32_t ARowCount)
    : grid_(Grid), store_(std::make_unique<TCells>(Grid, AColCount, ARowCount)) {}

TCellModel::~TCellModel() {
    // A resize still pending when the grid dies is taken back, so that every
    // detached record is disposed with its column; nobody is told any more.
    OnChange = nullptr;
    OnChanged = nullptr;
    RollbackResize();
}

void TCellModel::AnnounceQuietly(TCellChangePhase Phase, const TCellRange& Range) const noexcept {
    try {
        Announce(Phase, Range);
    } catch (...) {
        // The change is done and cannot be taken back here.
    }
}

// ---------------------------------------------------------------- reading

bool TCellModel::IsMerged(int32_t ACol, int32_t ARow) const { return IsMergedArea(CellSpan(ACol, ARow)); }

TCellInfo& TCellModel::HostCell(int32_t ACol, int32_t ARow) const {
    TCellInfo& info = Writable(ACol, ARow);
    if (staleAreas_ && IsMergedArea(info.MergeArea)) SettleAt(ACol, ARow);
    if (!IsMergedArea(info.MergeArea)) info.MergeArea = Own(ACol, ARow);
    LogSuspect(ACol, ARow);
    return info;
}

void TCellModel::SettleAt(int32_t ACol, int32_t ARow) const {
    // No re-check of suspects first: a record handed to a host was brought up to date
    // then, and only a whole-line operation, which re-checks them first, moves areas
    // without their cells.
    if (index_.Empty()) {
        staleAreas_ = false;
        return;
    }
    if (const std::optional<TCellRange> held = index_.AreaAt(ACol, ARow)) SettleArea(*held);
}

void TCellModel::SettleArea(const TCellRange& Area) const {
    if (!staleAreas_ || index_.IsWritten(Area)) return;
    const int32_t right = std::min(Area.Right, ColCount() - 1), bottom = std::min(Area.Bottom, RowCount() - 1);
    for (int32_t c = std::max(Area.Left, 0); c <= right; ++c) {
        const std::vector<TCellInfo*>& column = store_->Items(c).Records();
        for (int32_t r = std::max(Area.Top, 0); r <= bottom; ++r) column[static_cast<size_t>(r)]->MergeArea = Area;
    }
    index_.MarkWritten(Area);
}

void TCellModel::SettleAll() const {
    Sync();
    for (const TCellRange& a : index_.All()) SettleArea(a);
    staleAreas_ = false;
}

TText& TCellModel::HostText(int32_t ACol, int32_t ARow, bool Fore) const {
    TCellInfo& info = Writable(ACol, ARow);
    return Fore ? info.ForeText : info.BackText;
}

void TCellModel::LogSuspect(int32_t ACol, int32_t ARow) const {
    // A run that lines up with the entry before it joins it: the rows of a block
    // walked row by row, or its columns walked column by column, make one rectangle.
    auto joinLast = [this] {
        if (suspects_.size() < 2) return;
        TCellRange& prev = suspects_[suspects_.size() - 2];
        const TCellRange& last = suspects_.back();
        const bool below = prev.Left == last.Left && prev.Right == last.Right && last.Top == prev.Bottom + 1;
        const bool beside = prev.Top == last.Top && prev.Bottom == last.Bottom && last.Left == prev.Right + 1;
        if (below || beside) {
            prev = RangeHull(prev, last);
            suspects_.pop_back();
        }
    };
    if (!suspects_.empty()) {
        TCellRange& last = suspects_.back();
        if (CellInRange(ACol, ARow, last)) return;
        // The next cell down a column run, or along a row run.
        if (last.Left == ACol && last.Right == ACol && ARow == last.Bottom + 1) {
            last.Bottom = ARow;
            joinLast();
            return;
        }
        if (last.Top == ARow && last.Bottom == ARow && ACol == last.Right + 1) {
            last.Right = ACol;
            joinLast();
            return;
        }
    }
    suspects_.push_back(Own(ACol, ARow));
    joinLast();
    if (suspects_.size() >= compactAt_) CompactSuspects();
}

void TCellModel::CompactSuspects() const {
    // Entries that repeat or lie inside another go; what is left is what the hosts
    // were handed, so the next fold waits until the log has doubled again.
    std::sort(suspects_.begin(), suspects_.end(), [](const TCellRange& A, const TCellRange& B) {
        if (A.Left != B.Left) return A.Left < B.Left;
        if (A.Top != B.Top) return A.Top < B.Top;
        if (A.Right != B.Right) return A.Right > B.Right;
        return A.Bottom > B.Bottom;
    });
    std::vector<TCellRange> kept;
    kept.reserve(suspects_.size());
    for (const TCellRange& e : suspects_) {
        if (!kept.empty()) {
            TCellRange& k = kept.back();
            if (RangeContains(k, e)) continue;
            // Column runs of one column that meet or touch become one run.
            if (k.Left == e.Left && k.Right == e.Right && e.Top <= k.Bottom + 1) {
                k.Bottom = std::max(k.Bottom, e.Bottom);
                continue;
            }
        }
        kept.push_back(e);
    }
    suspects_ = std::move(kept);
    compactAt_ = std::max(InitialCompactAt, 2 * suspects_.size());
}

TCellInfo*& TCellModel::Slot(int32_t Line, int32_t AcrossIndex, bool Rows) const {
    return Rows ? store_->Items(AcrossIndex).Records()[static_cast<size_t>(Line)]
                : store_->Items(Line).Records()[static_cast<size_t>(AcrossIndex)];
}

void TCellModel::CheckInStore(const TCellRange& Range) const {
    // Touching the corners raises the list's index error for a range that leaves
    // the store, as a walk over its records would.
    (void)Raw(Range.Left, Range.Top);
    (void)Raw(Range.Right, Range.Bottom);
    (void)Raw(Range.Left, Range.Bottom);
    (void)Raw(Range.Right, Range.Top);
}

void TCellModel::InitCell(TCellInfo& Info, int32_t ACol, int32_t ARow) const { InitCellInfo(grid_, Info, ACol, ARow); }

// ---------------------------------------------------------------- suspects and the index

void TCellModel::Sync() const {
    if (suspects_.empty()) return;
    // Taken out first: the re-check itself never logs, but a hook it may reach must
    // not see a half-walked log.
    std::vector<TCellRange> log = std::move(suspects_);
    suspects_.clear();
    compactAt_ = InitialCompactAt;
    const int32_t cols = ColCount(), rows = RowCount();
    for (const TCellRange& e : log) {
        // Cells handed out before the store shrank are gone: nothing to check there.
        const int32_t right = std::min(e.Right, cols - 1), bottom = std::min(e.Bottom, rows - 1);
        for (int32_t c = std::max(e.Left, 0); c <= right; ++c)
            for (int32_t r = std::max(e.Top, 0); r <= bottom; ++r) CheckSuspect(c, r);
    }
}

bool TCellModel::HeldByAll(const TCellRange& Area) const {
    if (Area.Left < 0 || Area.Top < 0 || Area.Right >= ColCount() || Area.Bottom >= RowCount() ||
        Area.Left > Area.Right || Area.Top > Area.Bottom)
        return false;
    for (int32_t c = Area.Left; c <= Area.Right; ++c) {
        const std::vector<TCellInfo*>& column = store_->Items(c).Records();
        for (int32_t r = Area.Top; r <= Area.Bottom; ++r)
            if (!(column[static_cast<size_t>(r)]->MergeArea == Area)) return false;
    }
    return true;
}

void TCellModel::CheckSuspect(int32_t ACol, int32_t ARow) const {
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount()) return;
    const TCellRange m = Raw(ACol, ARow).MergeArea;
    const std::optional<TCellRange> held = index_.AreaAt(ACol, ARow);
    if (held && *held == m) return;
    // The cell no longer holds the indexed area: the area is not whole any more, and
    // the cells that still hold it are loose.
    if (held) {
        index_.Remove(*held);
        const TCellRange a = *held;
        for (int32_t c = a.Left; c <= a.Right && !looseOverflow_; ++c)
            for (int32_t r = a.Top; r <= a.Bottom && !looseOverflow_; ++r)
                if (Raw(c, r).MergeArea == a) NoteLoose(c, r);
    }
    if (!IsMergedArea(m)) return;
    // An area a host wrote counts once every one of its cells holds it.
    if (CellInRange(ACol, ARow, m) && !index_.Contains(m) && HeldByAll(m)) index_.Add(m);
    else if (!index_.Contains(m)) NoteLoose(ACol, ARow);
}

void TCellModel::NoteLoose(int32_t ACol, int32_t ARow) const {
    if (looseOverflow_) return;
    if (loose_.size() >= LooseCap) {
        looseOverflow_ = true;
        loose_.clear();
        loose_.shrink_to_fit();
        return;
    }
    loose_.push_back({ACol, ARow});
}

void TCellModel::SettleLoose(const TCellRange& Range) {
    auto settle = [&](int32_t c, int32_t r) {
        TCellInfo& info = Writable(c, r);
        if (!IsMergedArea(info.MergeArea)) return;
        // Once the suspects are re-checked a cell of an indexed area is one of its own,
        // whatever (old) rectangle it holds; a cell of none is loose.
        if (const std::optional<TCellRange> held = index_.AreaAt(c, r)) SettleArea(*held);
        else info.MergeArea = Own(c, r);
    };
    const TCellRange r{std::max(Range.Left, 0), std::max(Range.Top, 0), std::min(Range.Right, ColCount() - 1),
                       std::min(Range.Bottom, RowCount() - 1)};
    if (looseOverflow_) {
        // Too many to have been noted: every record of the range is looked at.
        for (int32_t c = r.Left; c <= r.Right; ++c)
            for (int32_t row = r.Top; row <= r.Bottom; ++row) settle(c, row);
        return;
    }
    std::erase_if(loose_, [&](const TCellCoord& L) {
        if (!CellInRange(L.X, L.Y, r)) return false;
        settle(L.X, L.Y);
        return true;
    });
}

const TMergeIndex& TCellModel::Index() const {
    Sync();
    return index_;
}

// ---------------------------------------------------------------- merged-area questions

bool TCellModel::IsRangeMergeAligned(const TCellRange& Range) const {
    // The walk over the records touches the corners whenever one of its loops runs.
    if (Range.Left <= Range.Right || Range.Top <= Range.Bottom) CheckInStore(Range);
    return tavo::IsRangeMergeAligned(Index(), Range);
}

TCellRange TCellModel::ExpandRangeToMerges(TCellCoord A, TCellCoord B) const {
    (void)Cell(A.X, A.Y);
    (void)Cell(B.X, B.Y);
    return tavo::ExpandRangeToMerges(Index(), A, B);
}

bool TCellModel::RangeCutsMerges(const TCellRange& Range) const {
    // Like the other range tests, False for an empty range (a fill by distance 0 has
    // an empty target; the corners' areas of crossed corners say nothing of a cut).
    if (Range.Left > Range.Right || Range.Top > Range.Bottom) return false;
    (void)Cell(Range.Left, Range.Top);
    (void)Cell(Range.Right, Range.Bottom);
    return tavo::RangeCutsMerges(Index(), Range);
}

bool TCellModel::RangeHasMergedCells(const TCellRange& Range) const {
    if (Range.Left > Range.Right || Range.Top > Range.Bottom) return false;
    CheckInStore(Range);
    return tavo::RangeHasMergedCells(Index(), Range);
}

bool TCellModel::RangeHasReadOnlyCells(const TCellRange& Range) const {
    for (int32_t c = Range.Left; c <= Range.Right; ++c)
        for (int32_t r = Range.Top; r <= Range.Bottom; ++r)
            if (Raw(c, r).ReadOnly) return true;
    return false;
}

int32_t TCellModel::SmallestLeftInColumn(int32_t ACol) const {
    return tavo::SmallestLeftInColumn(Index(), ACol, 1, RowCount() - 1);
}

int32_t TCellModel::SmallestTopInRow(int32_t ARow) const {
    return tavo::SmallestTopInRow(Index(), ARow, 1, ColCount() - 1);
}

// ---------------------------------------------------------------- changing records

void TCellModel::SetForeText(int32_t ACol, int32_t ARow, const TText& Value) {
    TCellInfo& info = Writable(ACol, ARow);
    Announce(TCellChangePhase::Before, Own(ACol, ARow));
    info.ForeText = Value;
    Announce(TCellChangePhase::After, Own(ACol, ARow));
}

void TCellModel::SetBackText(int32_t ACol, int32_t ARow, const TText& Value) {
    TCellInfo& info = Writable(ACol, ARow);
    Announce(TCellChangePhase::Before, Own(ACol, ARow));
    info.BackText = Value;
    Announce(TCellChangePhase::After, Own(ACol, ARow));
}

void TCellModel::WriteArea(const TCellRange& Area, const TCellRange& Value) {
    for (int32_t c = Area.Left; c <= Area.Right; ++c) {
        std::vector<TCellInfo*>& column = store_->Items(c).Records();
        for (int32_t r = Area.Top; r <= Area.Bottom; ++r) column[static_cast<size_t>(r)]->MergeArea = Value;
    }
}

void TCellModel::SplitArea(const TCellRange& Area) {
    // Every cell of an indexed area is one of its own (its record may hold the area as
    // it stood before a move); of an area already taken out, the cells still holding it.
    const bool indexed = index_.Contains(Area);
    const int32_t right = std::min(Area.Right, ColCount() - 1), bottom = std::min(Area.Bottom, RowCount() - 1);
    for (int32_t c = std::max(Area.Left, 0); c <= right; ++c) {
        std::vector<TCellInfo*>& column = store_->Items(c).Records();
        for (int32_t r = std::max(Area.Top, 0); r <= bottom; ++r) {
            TCellInfo& info = *column[static_cast<size_t>(r)];
            if (indexed || info.MergeArea == Area) info.MergeArea = Own(c, r);
        }
    }
    index_.Remove(Area);
}

void TCellModel::Reindex(const TCellRange& Range, const std::vector<TCellRange>& Before) {
    for (const TCellRange& a : Before) index_.Remove(a);
    // The areas the cells of Range hold now: kept when whole, else those cells of
    // Range go back to their own coordinates. Each distinct area is judged once (a
    // block from outside may bring one partial area per cell), and one more pass
    // settles every cell whose area was not kept: linear in Range.
    std::unordered_set<TCellRange, TCellRangeHash> partial;
    for (int32_t c = Range.Left; c <= Range.Right; ++c) {
        const std::vector<TCellInfo*>& column = store_->Items(c).Records();
        for (int32_t r = Range.Top; r <= Range.Bottom; ++r) {
            const TCellRange m = column[static_cast<size_t>(r)]->MergeArea;
            if (!IsMergedArea(m) || index_.Contains(m) || partial.contains(m)) continue;
            if (!(CellInRange(c, r, m) && HeldByAll(m) && index_.Add(m))) partial.insert(m);
        }
    }
    if (!partial.empty())
        for (int32_t c = Range.Left; c <= Range.Right; ++c)
            for (int32_t r = Range.Top; r <= Range.Bottom; ++r) {
                TCellInfo& info = Writable(c, r);
                if (IsMergedArea(info.MergeArea) && partial.contains(info.MergeArea)) info.MergeArea = Own(c, r);
            }
    // An area the write cut: its cells outside Range are split as well.
    for (const TCellRange& a : Before)
        if (!index_.Contains(a)) SplitArea(a);
}

void TCellModel::ResetRange(const TCellRange& Range) {
    WriteCells(Range, [&](TCellInfo& Info, int32_t c, int32_t r) { InitCell(Info, c, r); });
}

void TCellModel::MergeCells(const TCellRange& Area) {
    if (Area.Left > Area.Right || Area.Top > Area.Bottom) return;
    CheckInStore(Area);
    Sync();
    std::vector<TCellRange> met;
    index_.ForEachInRange(Area, [&](const TCellRange& A) { met.push_back(A); });
    TCellRange changed = Area;
    for (const TCellRange& a : met) changed = RangeHull(changed, a);
    Announce(TCellChangePhase::Before, changed);
    for (const TCellRange& a : met) SplitArea(a);
    if (IsMergedArea(Area)) {
        WriteArea(Area, Area);
        index_.Add(Area);
    } else {
        Writable(Area.Left, Area.Top).MergeArea = Area;
    }
    Announce(TCellChangePhase::After, changed);
}

void TCellModel::SplitCells(const TCellRange& Range) {
    if (Range.Left > Range.Right || Range.Top > Range.Bottom) return;
    CheckInStore(Range);
    Sync();
    std::vector<TCellRange> met;
    index_.ForEachInRange(Range, [&](const TCellRange& A) { met.push_back(A); });
    if (met.empty()) return;
    TCellRange changed = met.front();
    for (const TCellRange& a : met) changed = RangeHull(changed, a);
    Announce(TCellChangePhase::Before, changed);
    for (const TCellRange& a : met) SplitArea(a);
    Announce(TCellChangePhase::After, changed);
}

// ---------------------------------------------------------------- store size

void TCellModel::BeginResize(int32_t NewColCount, int32_t NewRowCount) {
    if (pending_) CommitResize();
    Sync();
    auto p = std::make_unique<TPendingResize>();
    const int32_t oldCols = ColCount(), oldRows = RowCount();
    p->OldCols = oldCols;
    p->OldRows = oldRows;
    NewColCount = std::max(NewColCount, 0);
    NewRowCount = std::max(NewRowCount, 0);
    const int32_t maxCols = std::max(oldCols, NewColCount), maxRows = std::max(oldRows, NewRowCount);
    TCellRange changed{0, 0, maxCols - 1, maxRows - 1};
    if (NewColCount == oldCols) changed.Top = std::min(oldRows, NewRowCount);
    if (NewRowCount == oldRows) changed.Left = std::min(oldCols, NewColCount);
    p->Changed = changed;
    Announce(TCellChangePhase::Before, changed);
    pending_ = std::move(p);
    TPendingResize& pr = *pending_;
    auto& cols = store_->Columns();
    try {
        if (NewColCount < oldCols) {
            pr.DetachedCols.reserve(static_cast<size_t>(oldCols - NewColCount));
            for (auto it = cols.begin() + NewColCount; it != cols.end(); ++it) pr.DetachedCols.push_back(std::move(*it));
            cols.resize(static_cast<size_t>(NewColCount));
        }
        const int32_t kept = std::min(oldCols, NewColCount);
        if (NewRowCount < oldRows) {
            pr.DetachedRows.resize(static_cast<size_t>(kept));
            for (int32_t c = 0; c < kept; ++c) {
                std::vector<TCellInfo*>& v = cols[static_cast<size_t>(c)]->Records();
                pr.DetachedRows[static_cast<size_t>(c)].assign(v.begin() + NewRowCount, v.end());
                v.resize(static_cast<size_t>(NewRowCount));  // keeps the capacity for putting them back
            }
        } else if (NewRowCount > oldRows) {
            for (int32_t c = 0; c < kept; ++c) cols[static_cast<size_t>(c)]->Grow(c, NewRowCount);
        }
        for (int32_t c = oldCols; c < NewColCount; ++c) store_->AddColumn(c, NewRowCount);
    } catch (...) {
        RollbackResize();
        throw;
    }
}

void TCellModel::CommitResize() noexcept {
    if (!pending_) return;
    try {
        Sync();  // what hosts wrote since the resize began is judged before areas are cut
    } catch (...) {
        // Out of memory while re-checking: the next question re-checks again.
    }
    std::unique_ptr<TPendingResize> p = std::move(pending_);
    for (std::vector<TCellInfo*>& rows : p->DetachedRows)
        for (TCellInfo* info : rows) store_->Pool().Dispose(info);
    p->DetachedCols.clear();
    // Areas the smaller store cuts cannot stay (the setters refuse to cut one).
    // Only the areas reaching past the new counts are asked for: a resize costs the
    // same with 100,000 areas elsewhere as with none.
    const int32_t cols = ColCount(), rows = RowCount();
    std::vector<TCellRange> cut;
    constexpr int32_t far = std::numeric_limits<int32_t>::max();
    const bool fewerRows = rows < p->OldRows;
    if (fewerRows) index_.ForEachInRange({0, rows, far, far}, [&](const TCellRange& a) { cut.push_back(a); });
    if (cols < p->OldCols)
        index_.ForEachInRange({cols, 0, far, far}, [&](const TCellRange& a) {
            if (!(fewerRows && a.Bottom >= rows)) cut.push_back(a);  // not met by the rows' question
        });
    for (const TCellRange& a : cut) SplitArea(a);
    AnnounceQuietly(TCellChangePhase::After, p->Changed);
}

void TCellModel::RollbackResize() noexcept {
    if (!pending_) return;
    std::unique_ptr<TPendingResize> p = std::move(pending_);
    auto& cols = store_->Columns();
    // Added columns and rows go; detached rows and columns come back, the same
    // records in the same places. Putting back never allocates: the vectors kept
    // their capacity.
    while (static_cast<int32_t>(cols.size()) > p->OldCols) cols.pop_back();
    for (size_t c = 0; c < cols.size(); ++c) {
        TColCellInfoList& col = *cols[c];
        if (col.Count() > p->OldRows) col.Shrink(p->OldRows);
        if (c < p->DetachedRows.size()) {
            std::vector<TCellInfo*>& v = col.Records();
            v.insert(v.end(), p->DetachedRows[c].begin(), p->DetachedRows[c].end());
            p->DetachedRows[c].clear();
        }
    }
    for (auto& col : p->DetachedCols) cols.push_back(std::move(col));
    AnnounceQuietly(TCellChangePhase::After, p->Changed);
}

}  // namespace tavo
