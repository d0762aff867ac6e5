// The structural operations of the cell model: whole rows and columns inserted,
// deleted and moved inside the store, and runs of cells shifted within a band of
// rows or columns. Records move by reference; the areas are mapped to their new
// places, written into their cells and the index is rebuilt from them. Records that
// are not merged are not touched (their one-cell MergeArea reads as their own
// coordinates wherever they land), so an operation costs the moving of references
// plus its fresh cells and areas. Contracts in CellModel.h.
#include <algorithm>

#include "grid/model/CellModel.h"
#include "grid/TavoGrid.h"

namespace tavo {

namespace {
// Line (along the moving axis) and across views of a range, written once for both axes.
struct TAxisView {
    bool Rows;
    int32_t Lo(const TCellRange& A) const { return Rows ? A.Top : A.Left; }
    int32_t Hi(const TCellRange& A) const { return Rows ? A.Bottom : A.Right; }
    int32_t AcrossLo(const TCellRange& A) const { return Rows ? A.Left : A.Top; }
    int32_t AcrossHi(const TCellRange& A) const { return Rows ? A.Right : A.Bottom; }
    TCellRange WithLines(TCellRange A, int32_t L0, int32_t L1) const {
        (Rows ? A.Top : A.Left) = L0;
        (Rows ? A.Bottom : A.Right) = L1;
        return A;
    }
    TCellRange Rect(int32_t L0, int32_t L1, int32_t A0, int32_t A1) const {
        return Rows ? TCellRange{A0, L0, A1, L1} : TCellRange{L0, A0, L1, A1};
    }
    int32_t Col(int32_t Line, int32_t Across) const { return Rows ? Across : Line; }
    int32_t Row(int32_t Line, int32_t Across) const { return Rows ? Line : Across; }
};

bool IsMergedArea(const TCellRange& A) { return A.Left != A.Right || A.Top != A.Bottom; }
}  // namespace

TCellRange TCellModel::BeginLineChange(int32_t Index, int32_t Count, bool Rows, int32_t Across) {
    const TAxisView ax{Rows};
    const int32_t n = Rows ? RowCount() : ColCount();
    const int32_t m = Rows ? ColCount() : RowCount();
    if (Index < 0 || Across < 0 || Count > n - Index) throw EInvalidGridOperation(SIndexOutOfRange);
    Sync();
    // The lines from the first one an affected area holds to the end change: only an
    // area reaching across line Index begins before it.
    int32_t firstChanged = Index;
    index_.ForEachInRange(ax.Rect(Index, Index, 0, m - 1),
                          [&](const TCellRange& a) { firstChanged = std::min(firstChanged, ax.Lo(a)); });
    const TCellRange changed = ax.Rect(firstChanged, n - 1, Across, m - 1);
    Announce(TCellChangePhase::Before, changed);
    return changed;
}

void TCellModel::InsertLines(int32_t Index, int32_t Count, bool Rows, int32_t Across) {
    const TAxisView ax{Rows};
    const int32_t n = Rows ? RowCount() : ColCount();
    const int32_t m = Rows ? ColCount() : RowCount();
    if (!Rows) Across = 0;  // column lists move whole
    if (Count <= 0) return;
    const TCellRange changed = BeginLineChange(Index, Count, Rows, Across);
    const int32_t dropFrom = n - Count;

    // Where the areas from line Index on go (those before it stay as they are). One
    // reaching into the dropped lines, or into the columns (rows) that stay where they
    // are, is split; one reaching across Index grows; the others only move, in the
    // index alone (their cells are brought up to date when read). Only the first two
    // kinds are asked for: an insertion costs the same with any number of areas below.
    std::vector<TCellRange> split, spanning, grown;
    if (dropFrom < n) index_.ForEachInRange(ax.Rect(dropFrom, n - 1, 0, m - 1), [&](const TCellRange& a) {
        if (ax.Hi(a) >= Index) split.push_back(a);
    });
    if (Across > 0) index_.ForEachInRange(ax.Rect(Index, n - 1, 0, Across - 1), [&](const TCellRange& a) {
        if (ax.Hi(a) >= Index && std::find(split.begin(), split.end(), a) == split.end()) split.push_back(a);
    });
    for (const TCellRange& a : split) SplitArea(a);
    if (Index > 0) index_.ForEachInRange(ax.Rect(Index, Index, 0, m - 1), [&](const TCellRange& a) {
        if (ax.Lo(a) < Index) {
            spanning.push_back(a);
            grown.push_back(ax.WithLines(a, ax.Lo(a), ax.Hi(a) + Count));
        }
    });
    // A new cell of a widened area carries a copy of the area's cell that stood in its
    // place, or of the area's last cell on that column (row) when the insertion is
    // longer than the part of the area it pushes on: an area's new cells look like the
    // area and take no text from cells outside it.
    std::vector<TCellInfo> copies;
    for (const TCellRange& s : spanning)
        for (int32_t a = ax.AcrossLo(s); a <= ax.AcrossHi(s); ++a)
            for (int32_t k = 0; k < Count; ++k) copies.push_back(*Slot(std::min(Index + k, ax.Hi(s)), a, Rows));
    SettleLoose(ax.Rect(Index, n - 1, Across, m - 1));

    // Move the references: the last Count lines' records, the last one first, become
    // the new lines at Index.
    auto moveLines = [&](auto& v) {
        std::rotate(v.begin() + Index, v.begin() + dropFrom, v.end());
        std::reverse(v.begin() + Index, v.begin() + Index + Count);
    };
    if (Rows) {
        for (int32_t a = Across; a < m; ++a) moveLines(store_->Items(a).Records());
    } else {
        moveLines(store_->Columns());
    }
    RenewLines(Index, Index + Count, Rows, Across);
    size_t next = 0;
    for (const TCellRange& s : spanning)
        for (int32_t a = ax.AcrossLo(s); a <= ax.AcrossHi(s); ++a)
            for (int32_t k = 0; k < Count; ++k) CopyCellInfo(copies[next++], *Slot(Index + k, a, Rows));
    for (const TCellRange& a : grown) WriteArea(a, a);
    // The index follows in place: the growing areas come out, the ones after Index
    // move on by Count, and the grown ones go back.
    for (const TCellRange& a : spanning) index_.Remove(a);
    index_.ShiftLines(Rows, Index, Count);
    for (const TCellRange& a : grown) index_.Add(a);
    staleAreas_ = staleAreas_ || !index_.Empty();
    Announce(TCellChangePhase::After, changed);
}

void TCellModel::RenewLines(int32_t FreshFrom, int32_t FreshTo, bool Rows, int32_t Across) {
    const TAxisView ax{Rows};
    const int32_t m = Rows ? ColCount() : RowCount();
    // A title (across index 0) keeps its record, which is never merged.
    for (int32_t a = std::max(Across, 1); a < m; ++a)
        for (int32_t line = FreshFrom; line < FreshTo; ++line)
            InitCell(*Slot(line, a, Rows), ax.Col(line, a), ax.Row(line, a));
}

void TCellModel::DeleteLines(int32_t Index, int32_t Count, bool Rows, int32_t Across) {
    const TAxisView ax{Rows};
    const int32_t n = Rows ? RowCount() : ColCount();
    const int32_t m = Rows ? ColCount() : RowCount();
    if (!Rows) Across = 0;  // column lists move whole
    if (Count <= 0) return;
    const TCellRange changed = BeginLineChange(Index, Count, Rows, Across);
    const int32_t end = Index + Count;  // first line after the deleted ones

    // Areas lose the deleted lines; one left with a single cell, or none, is split, and
    // so is one reaching into the columns (rows) that stay where they are. Those wholly
    // after the deleted lines only move back, in the index alone (their cells are
    // brought up to date when read); only the areas meeting the deleted lines are asked
    // for and re-mapped.
    std::vector<TCellRange> met, remapped;
    index_.ForEachInRange(ax.Rect(Index, end - 1, 0, m - 1), [&](const TCellRange& a) { met.push_back(a); });
    if (Across > 0) index_.ForEachInRange(ax.Rect(end, n - 1, 0, Across - 1), [&](const TCellRange& a) {
        if (std::find(met.begin(), met.end(), a) == met.end()) met.push_back(a);
    });
    for (const TCellRange& a : met) {
        const int32_t lo = ax.Lo(a) < Index ? ax.Lo(a) : (ax.Lo(a) < end ? Index : ax.Lo(a) - Count);
        const int32_t hi = ax.Hi(a) < end ? Index - 1 : ax.Hi(a) - Count;
        const TCellRange mapped = ax.WithLines(a, lo, hi);
        if (hi < lo || !IsMergedArea(mapped) || ax.AcrossLo(a) < Across) {
            SplitArea(a);
        } else {
            // Its cells are rewritten whole below, so an old rectangle they held goes too.
            index_.Remove(a);
            remapped.push_back(mapped);
        }
    }
    SettleLoose(ax.Rect(Index, n - 1, Across, m - 1));
    auto moveLines = [&](auto& v) { std::rotate(v.begin() + Index, v.begin() + end, v.end()); };
    if (Rows) {
        for (int32_t a = Across; a < m; ++a) moveLines(store_->Items(a).Records());
    } else {
        moveLines(store_->Columns());
    }
    RenewLines(std::max(Index, n - Count), n, Rows, Across);
    for (const TCellRange& a : remapped) WriteArea(a, a);
    index_.ShiftLines(Rows, end, -Count);
    for (const TCellRange& a : remapped) index_.Add(a);
    staleAreas_ = staleAreas_ || !index_.Empty();
    Announce(TCellChangePhase::After, changed);
}

void TCellModel::MoveLines(int32_t From, int32_t Count, int32_t To, bool Rows, int32_t Across) {
    const TAxisView ax{Rows};
    const int32_t n = Rows ? RowCount() : ColCount();
    const int32_t m = Rows ? ColCount() : RowCount();
    if (!Rows) Across = 0;
    if (Count <= 0 || From == To) return;
    if (From < 0 || To < 0 || Across < 0 || Count > n - From || Count > n - To)
        throw EInvalidGridOperation(SIndexOutOfRange);
    Sync();
    // The span that changes: the moved block and the lines that close the gap.
    const int32_t lo = std::min(From, To), hi = std::max(From, To) + Count - 1;
    const int32_t gapLo = To < From ? To : From + Count, gapHi = To < From ? From - 1 : To + Count - 1;
    const int32_t gapShift = To < From ? Count : -Count;
    std::vector<TCellRange> moved, torn;
    index_.ForEachInRange(ax.Rect(lo, hi, Across, m - 1), [&](const TCellRange& a) {
        if (ax.AcrossLo(a) < Across) torn.push_back(a);
        else if (ax.Lo(a) >= From && ax.Hi(a) <= From + Count - 1)
            moved.push_back(ax.WithLines(a, ax.Lo(a) - From + To, ax.Hi(a) - From + To));
        else if (ax.Lo(a) >= gapLo && ax.Hi(a) <= gapHi)
            moved.push_back(ax.WithLines(a, ax.Lo(a) + gapShift, ax.Hi(a) + gapShift));
        else torn.push_back(a);
    });
    TCellRange changed = ax.Rect(lo, hi, Across, m - 1);
    for (const TCellRange& a : torn) changed = RangeHull(changed, a);
    Announce(TCellChangePhase::Before, changed);
    for (const TCellRange& a : torn) SplitArea(a);
    std::vector<TCellRange> old;
    index_.ForEachInRange(ax.Rect(lo, hi, Across, m - 1), [&](const TCellRange& a) { old.push_back(a); });
    SettleLoose(ax.Rect(lo, hi, Across, m - 1));
    for (const TCellRange& a : old) index_.Remove(a);
    auto moveLines = [&](auto& v) {
        if (To < From) std::rotate(v.begin() + To, v.begin() + From, v.begin() + From + Count);
        else std::rotate(v.begin() + From, v.begin() + From + Count, v.begin() + To + Count);
    };
    if (Rows) {
        for (int32_t a = Across; a < m; ++a) moveLines(store_->Items(a).Records());
    } else {
        moveLines(store_->Columns());
    }
    for (const TCellRange& a : moved) {
        WriteArea(a, a);
        index_.Add(a);
    }
    Announce(TCellChangePhase::After, changed);
}

void TCellModel::InsertLinesGrowing(int32_t Index, int32_t Count, bool Rows) {
    if (Count <= 0) return;
    const int32_t n = Rows ? RowCount() : ColCount();
    if (Index < 0 || Index > n) throw EInvalidGridOperation(SIndexOutOfRange);
    BeginResize(Rows ? ColCount() : n + Count, Rows ? n + Count : RowCount());
    CommitResize();
    InsertLines(Index, Count, Rows, 0);
}

void TCellModel::DeleteLinesShrinking(int32_t Index, int32_t Count, bool Rows) {
    if (Count <= 0) return;
    const int32_t n = Rows ? RowCount() : ColCount();
    DeleteLines(Index, Count, Rows, 0);
    BeginResize(Rows ? ColCount() : n - Count, Rows ? n - Count : RowCount());
    CommitResize();
}

void TCellModel::ShiftCells(int32_t First, int32_t Last, int32_t From, int32_t Amount, bool Rows) {
    const TAxisView ax{Rows};
    const int32_t n = Rows ? RowCount() : ColCount();
    const int32_t m = Rows ? ColCount() : RowCount();
    if (Amount == 0 || First > Last) return;
    const int32_t d = Amount > 0 ? Amount : -Amount;
    if (First < 0 || Last >= m || From < 0 || From > n || (Amount > 0 ? d > n - From : d > From))
        throw EInvalidGridOperation(SIndexOutOfRange);
    Sync();
    // The lines the shift touches, the lines whose cells move (before the move) and
    // the lines whose cells are dropped.
    const int32_t l0 = Amount > 0 ? From : From - d;
    const int32_t moveLo = From, moveHi = Amount > 0 ? n - 1 - d : n - 1;
    const int32_t dropLo = Amount > 0 ? n - d : From - d, dropHi = Amount > 0 ? n - 1 : From - 1;
    if (l0 > n - 1) return;
    const TCellRange band = ax.Rect(l0, n - 1, First, Last);

    std::vector<TCellRange> moving, torn, dropped;
    index_.ForEachInRange(band, [&](const TCellRange& a) {
        const bool inBand = ax.AcrossLo(a) >= First && ax.AcrossHi(a) <= Last;
        if (inBand && ax.Lo(a) >= moveLo && ax.Hi(a) <= moveHi) moving.push_back(a);
        else if (inBand && ax.Lo(a) >= dropLo && ax.Hi(a) <= dropHi) dropped.push_back(a);
        else torn.push_back(a);
    });
    TCellRange changed = band;
    for (const TCellRange& a : torn) changed = RangeHull(changed, a);
    Announce(TCellChangePhase::Before, changed);
    for (const TCellRange& a : torn) SplitArea(a);
    SettleLoose(band);
    for (const TCellRange& a : moving) index_.Remove(a);
    for (const TCellRange& a : dropped) index_.Remove(a);

    // Move the references of each band line: the dropped records become the fresh cells.
    std::vector<TCellInfo*> line;
    for (int32_t b = First; b <= Last; ++b) {
        if (Rows) {
            std::vector<TCellInfo*>& v = store_->Items(b).Records();
            if (Amount > 0) std::rotate(v.begin() + From, v.begin() + (n - d), v.end());
            else std::rotate(v.begin() + (From - d), v.begin() + From, v.end());
        } else {
            line.clear();
            for (int32_t l = l0; l < n; ++l) line.push_back(Slot(l, b, false));
            if (Amount > 0) std::rotate(line.begin() + (From - l0), line.begin() + (n - d - l0), line.end());
            else std::rotate(line.begin(), line.begin() + d, line.end());
            for (int32_t l = l0; l < n; ++l) Slot(l, b, false) = line[static_cast<size_t>(l - l0)];
        }
    }
    const int32_t freshLo = Amount > 0 ? From : n - d, freshHi = Amount > 0 ? From + d - 1 : n - 1;
    for (int32_t l = freshLo; l <= freshHi; ++l)
        for (int32_t b = First; b <= Last; ++b) InitCell(*Slot(l, b, Rows), ax.Col(l, b), ax.Row(l, b));
    for (const TCellRange& a : moving) {
        const TCellRange moved = ax.WithLines(a, ax.Lo(a) + Amount, ax.Hi(a) + Amount);
        WriteArea(moved, moved);
        index_.Add(moved);
    }
    Announce(TCellChangePhase::After, changed);
}

}  // namespace tavo
