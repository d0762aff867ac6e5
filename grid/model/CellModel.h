// The cell model: the one path through which cell records change.
//
// TCellModel owns the store (TCells) and the merged-area index (TMergeIndex). Every
// change of a record's fields, texts or merged area, of the store's size and of its
// order goes through one of its operations, which keeps the index current and
// announces the changed rectangle to OnChange twice: before the change (an undo
// history takes its before-image there) and after it (for repainting). The grid's
// own code reads records through the const accessors (Cell, CellSpan).
//
// Hosts are given writable records (the grid's GetCellInfo and GetMergeArea). Each
// such call is logged as a suspect cell; the next question to the index first
// re-checks the suspects: an area that a host wrote into every one of its cells is
// added, an indexed area that a suspect cell no longer holds is dropped. The log
// holds rectangles: a host walking cells down a column or along a row extends the
// last one, and runs that line up are joined, so a walk over a whole block costs one
// entry; repeated hand-outs of the same cells are folded when the log grows. The
// re-check costs the cells handed out, never a scan of the store. The grid's own
// hand-overs of a text to its OnSetForeText/OnSetBackText handlers (HostText) are
// not logged: a text is not indexed. A host that writes through a reference kept
// across a question to the index is not seen until it asks for the record again.
//
// Invariant kept by every model operation (titles aside, which no operation merges):
// every cell of an area holds the whole area, areas do not overlap, and the index
// holds exactly the areas of the records. One relaxation: the whole-line operations
// move an area that lies wholly after the line they insert or delete by the index
// alone (its run offsets), without rewriting its cells, so that an insertion at the
// top of a long grid costs the same with 100,000 areas below it as with none. The
// cells of such an area all hold the same out-of-date rectangle until something
// reads one of them: Cell, CellSpan and HostCell write the index's area into every
// cell of the area first (an area is always written whole, so its master tells
// whether it is current), and every operation that rewrites or splits an area
// brings it up to date before. Inside the model only Raw reads a record as it is.
//
// A record that is not merged holds some one-cell rectangle in MergeArea, not
// necessarily its own coordinates: the structural operations move records by
// reference without touching those that are not merged (rewriting the coordinates
// of every moved record is what would make an insertion at the top of a long grid
// cost a pass over memory). A one-cell MergeArea therefore reads as "not merged",
// and its coordinates are supplied when it is read: CellSpan answers them, a
// record handed to a host (HostCell) and a record given to a writer (UpdateFields,
// WriteCells) carry them, and a saved block holds them. The grid's own code reads
// merged areas through CellSpan, never through a record's field.
//
// A host may write a multi-cell area into some cells only (half of an area). Such
// a record is "loose": the index does not hold its area. The re-check of suspects
// notes loose records, and a structural operation that moves one gives it its own
// coordinates back, as moving the cells through a block would.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "grid/model/CellInfo.h"
#include "grid/model/MergeIndex.h"

namespace tavo {

class TCustomTavoGrid;

enum class TCellChangePhase : uint8_t { Before, After };
// Told the rectangle (cell indices, inclusive, in the coordinates of the store as it
// stands at that moment) of every change, once before it and once after it.
// The hook must not change cells itself; one that raises before a change stops it.
using TCellChangeHook = std::function<void(TCellChangePhase Phase, const TCellRange& Range)>;

class TCellModel {
public:
    // Past this many loose records noted, a structural operation settles the records
    // it moves by looking at each of them instead.
    static constexpr size_t LooseCap = 4096;

    // A store of AColCount x ARowCount records filled by InitCellInfo.
    TCellModel(TCustomTavoGrid& Grid, int32_t AColCount, int32_t ARowCount);
    ~TCellModel();
    TCellModel(const TCellModel&) = delete;
    TCellModel& operator=(const TCellModel&) = delete;

    // The store, for walks over its column lists: every record's area current first
    // (the areas moved without their cells are written; a pass over the areas, not the
    // records, and only after such a move).
    TCells& Store() const {
        if (staleAreas_) SettleAll();
        return *store_;
    }
    int32_t ColCount() const { return store_->Count(); }
    int32_t RowCount() const { return store_->Count() > 0 ? store_->Items(0).Count() : 0; }

    TCellChangeHook OnChange;
    // Told the rectangle of every change after it, like OnChange's After; the grid's
    // formula cells and a screen reader's bridge follow the cells with it. It must not
    // change cells itself.
    std::function<void(const TCellRange& Range)> OnChanged;

    // ------------------------------------------------------------ reading
    // Raise EListError "List index out of bounds (%d)" outside the store.
    const TCellInfo& Cell(int32_t ACol, int32_t ARow) const {
        const TCellInfo& info = Raw(ACol, ARow);
        if (staleAreas_ && IsMultiCell(info.MergeArea)) SettleAt(ACol, ARow);
        return info;
    }
    // The record's merged area, or the cell's own coordinates when it is not merged.
    TCellRange CellSpan(int32_t ACol, int32_t ARow) const {
        const TCellRange& m = Cell(ACol, ARow).MergeArea;
        return IsMultiCell(m) ? m : TCellRange{ACol, ARow, ACol, ARow};
    }
    bool IsMerged(int32_t ACol, int32_t ARow) const;
    // A writable record for a host, its MergeArea made exact: logged as a suspect (see above).
    TCellInfo& HostCell(int32_t ACol, int32_t ARow) const;
    // The front (Fore) or back text of a record, writable, for the grid's text
    // handlers: not logged, since no text write can change a merged area.
    TText& HostText(int32_t ACol, int32_t ARow, bool Fore) const;
    // Entries in the suspect log waiting for the next question (each a rectangle).
    size_t PendingSuspects() const { return suspects_.size(); }

    // ------------------------------------------------------------ merged-area questions
    // Each first brings the index up to date with what hosts wrote. No clamping: a
    // non-empty range reaching outside the store raises EListError, as the walks over
    // the records do.
    const TMergeIndex& Index() const;
    std::vector<TCellRange> MergedAreas() const { return Index().All(); }
    bool IsRangeMergeAligned(const TCellRange& Range) const;
    TCellRange ExpandRangeToMerges(TCellCoord A, TCellCoord B) const;
    bool RangeCutsMerges(const TCellRange& Range) const;
    bool RangeHasMergedCells(const TCellRange& Range) const;
    // A walk over the records (ReadOnly is not indexed); false for an empty range.
    bool RangeHasReadOnlyCells(const TCellRange& Range) const;
    // The smallest Left of the areas reaching into column ACol (rows 1 .. RowCount - 1),
    // or ACol; the smallest Top of those reaching into row ARow (columns 1 ..), or ARow.
    int32_t SmallestLeftInColumn(int32_t ACol) const;
    int32_t SmallestTopInRow(int32_t ARow) const;

    // ------------------------------------------------------------ changing records
    void SetForeText(int32_t ACol, int32_t ARow, const TText& Value);
    void SetBackText(int32_t ACol, int32_t ARow, const TText& Value);
    // Calls Update(Info, ACol, ARow) for every cell of Range (which must lie in the
    // store) with its writable record; the MergeArea it leaves is ignored (put back).
    // One announcement for the whole range.
    template <typename F>
    void UpdateFields(const TCellRange& Range, F&& Update);
    // Calls Write(Info, ACol, ARow) for every cell of Range, any field the merged area
    // included, then re-indexes: the areas that every one of their cells holds are
    // kept or added; an area the write left held by only some of its cells is split
    // (the cells of it outside Range get their own coordinates back). The tool for
    // block loading and for fills.
    template <typename F>
    void WriteCells(const TCellRange& Range, F&& Write);
    // InitCellInfo for every cell of Range (no clamping here): texts emptied, formats
    // back to the grid's current defaults, merged areas back to the cells. An area that
    // Range cuts is split, its cells outside Range keeping their contents.
    void ResetRange(const TCellRange& Range);
    // Writes Area into every cell of it. Areas it cuts are split first, areas inside it
    // are absorbed; the texts of the cells are left as they are (merging empties the
    // non-master texts itself). Raises EListError outside the store.
    void MergeCells(const TCellRange& Area);
    // Gives every cell of every area meeting Range its own coordinates back; texts stay.
    void SplitCells(const TCellRange& Range);

    // ------------------------------------------------------------ store size
    // A resize in two steps, so that a resize the grid refuses or fails leaves every
    // record as it was: BeginResize brings the store to the new counts at once,
    // appending fresh records (InitCellInfo) or detaching the records of the removed
    // columns (rows) without disposing them; CommitResize disposes the detached
    // records, RollbackResize takes the appended ones away and puts the detached ones
    // back, the same objects in the same places. A second BeginResize while one is
    // pending commits the first. Areas that the shrunk store cuts are dropped at commit.
    void BeginResize(int32_t NewColCount, int32_t NewRowCount);
    void CommitResize() noexcept;
    void RollbackResize() noexcept;
    bool ResizePending() const { return pending_ != nullptr; }

    // ------------------------------------------------------------ structure
    // The whole-line operations keep the store's size: what is pushed past the end is
    // dropped, and what a deletion vacates at the end becomes fresh cells. Record
    // references move with their cells (a reference names the same cell content after
    // the move); areas that grow or shrink are rewritten, areas that only move are moved
    // in the index and their cells brought up to date when read, and moved records that
    // are not merged keep whatever one-cell MergeArea they held (see above). Lines are rows for
    // Rows = true, columns otherwise. Across: the first column (row) whose records take
    // part; the whole-row operations of the grid leave column 0, the row titles, where it
    // is (Across = 1), the whole-column ones move whole column lists (Across must be 0).
    //
    // InsertLines(Index, Count): lines Index .. N - 1 - Count move Count lines on; the
    // last Count lines are dropped (their records are reused for the new lines); lines
    // Index .. Index + Count - 1 are new. A new cell is InitCellInfo's, except where an
    // area begins before Index and reaches Index: that area grows by Count lines, and
    // its new cells carry a copy (CopyCellInfo) of the area's cell that stood at the same
    // place before, or, past the area's end, of its last cell there (the block copy of
    // InsertRow/InsertCol would copy cells from outside the area into it, texts
    // included, when Count exceeds the part of the area at and after Index). In the title line or column (across index 0) a new record keeps the
    // content of the dropped one it reuses. Areas reaching into the dropped lines are
    // split first. This is what the grid's InsertRow/InsertCol give after the count
    // grew by Count: the same records, texts and merged areas.
    // Requires 0 <= Index, Count >= 1, Index + Count <= N.
    void InsertLines(int32_t Index, int32_t Count, bool Rows, int32_t Across = 1);
    // DeleteLines(Index, Count): lines Index .. Index + Count - 1 go; the lines after
    // them move Count lines back; the last Count lines become fresh cells (InitCellInfo;
    // the title record keeps its content). Areas lose the deleted lines: an area wholly
    // inside them is gone, one that began before them ends at Index - 1 or shrinks by
    // Count, one that began inside them keeps its part after them, which begins at Index
    // (its master's texts go with the deleted master). As DeleteRow/DeleteCol before the
    // count shrinks. Requires 0 <= Index, Count >= 1, Index + Count <= N.
    void DeleteLines(int32_t Index, int32_t Count, bool Rows, int32_t Across = 1);
    // MoveLines(From, Count, To): the lines From .. From + Count - 1 move, in order, to
    // To .. To + Count - 1; the lines between the two places close the gap. Records move
    // by reference. An area inside the moved lines, or inside the lines that close the
    // gap, moves with them; one that lies across the edge of either is split first.
    // Requires 0 <= From, 0 <= To, Count >= 1, From + Count <= N and To + Count <= N.
    void MoveLines(int32_t From, int32_t Count, int32_t To, bool Rows, int32_t Across = 1);
    // Store size changing forms (the grid's ShiftAxisCells): InsertLines at Index after
    // appending Count lines; DeleteLines at Index, then dropping the last Count lines.
    // Every column (row) takes part, the titles included.
    void InsertLinesGrowing(int32_t Index, int32_t Count, bool Rows);
    void DeleteLinesShrinking(int32_t Index, int32_t Count, bool Rows);

    // The cell-level shifts. In the band of lines First .. Last across (rows for a
    // horizontal shift, Rows = false; columns for a vertical one, Rows = true), the cells
    // from line From to the end move by Amount lines:
    //   Amount > 0: cells From .. N - 1 - Amount move to From + Amount .., the last Amount
    //     cells of each band line are dropped, cells From .. From + Amount - 1 are fresh.
    //     InsertCellRight(Range) is ShiftCells(Top, Bottom, Left, n, false).
    //   Amount < 0: cells From .. N - 1 move to From + Amount .., the cells they land on
    //     are dropped, the last -Amount cells are fresh. DeleteCellRight(Range) is
    //     ShiftCells(Top, Bottom, Right + 1, -n, false).
    // Moved merged areas move with their cells. An area that the shift would tear (one
    // crossing the band's edges, the From line or the edge of the dropped cells) is split
    // first; the grid asks before it calls this. Equal to what SaveBlock / LoadBlock /
    // ResetCellRange give in the cell-level operations, with the records moved instead of copied.
    void ShiftCells(int32_t First, int32_t Last, int32_t From, int32_t Amount, bool Rows);

private:
    struct TPendingResize;
    struct TLineMap;
    void Announce(TCellChangePhase Phase, const TCellRange& Range) const {
        if (OnChange) OnChange(Phase, Range);
        if (Phase == TCellChangePhase::After && OnChanged) OnChanged(Range);
    }
    // For the steps that cannot fail (commit, rollback): a hook that raises there is ignored.
    void AnnounceQuietly(TCellChangePhase Phase, const TCellRange& Range) const noexcept;
    TCellInfo& Writable(int32_t ACol, int32_t ARow) const { return store_->Items(ACol).Items(ARow); }
    // The record as it is (its area possibly out of date, see above).
    const TCellInfo& Raw(int32_t ACol, int32_t ARow) const { return store_->Items(ACol).Items(ARow); }
    static bool IsMultiCell(const TCellRange& A) { return A.Left != A.Right || A.Top != A.Bottom; }
    // Brings the area of (ACol, ARow) up to date when its record holds an old one.
    void SettleAt(int32_t ACol, int32_t ARow) const;
    // Brings indexed Area's cells up to date (no more than a look at its master when
    // they are); clamped to the store.
    void SettleArea(const TCellRange& Area) const;
    void SettleAll() const;
    TCellInfo*& Slot(int32_t Line, int32_t AcrossIndex, bool Rows) const;
    // The common start of InsertLines and DeleteLines (Count >= 1): checks the arguments,
    // brings the index up to date and announces the lines that change (from the first
    // line an area reaching Index holds, to the end), which it returns.
    TCellRange BeginLineChange(int32_t Index, int32_t Count, bool Rows, int32_t Across);
    // Lines FreshFrom .. FreshTo - 1 (from the across index Across on) after the records
    // moved: they become new cells (InitCellInfo; titles keep their record).
    void RenewLines(int32_t FreshFrom, int32_t FreshTo, bool Rows, int32_t Across);
    // Gives the loose records inside Range (store coordinates before a move) their own
    // coordinates back, and forgets them.
    void SettleLoose(const TCellRange& Range);
    void NoteLoose(int32_t ACol, int32_t ARow) const;
    void CheckInStore(const TCellRange& Range) const;
    // Re-checks the suspects.
    void Sync() const;
    void CheckSuspect(int32_t ACol, int32_t ARow) const;
    // Logs a hand-out of (ACol, ARow), extending or joining the last entries.
    void LogSuspect(int32_t ACol, int32_t ARow) const;
    // Folds duplicate and contained entries of the log.
    void CompactSuspects() const;
    // True when every cell of Area (inside the store) holds Area.
    bool HeldByAll(const TCellRange& Area) const;
    void WriteArea(const TCellRange& Area, const TCellRange& Value);
    void SplitArea(const TCellRange& Area);
    void Reindex(const TCellRange& Range, const std::vector<TCellRange>& Before);
    void InitCell(TCellInfo& Info, int32_t ACol, int32_t ARow) const;

    TCustomTavoGrid& grid_;
    std::unique_ptr<TCells> store_;
    mutable TMergeIndex index_;
    mutable std::vector<TCellRange> suspects_;
    // The log's size at which it is next folded (doubles with what remains).
    mutable size_t compactAt_ = InitialCompactAt;
    static constexpr size_t InitialCompactAt = 4096;
    // Loose records found so far (may name cells that have since been settled). Past
    // LooseCap of them, looseOverflow_ makes a structural operation settle by a scan.
    mutable std::vector<TCellCoord> loose_;
    mutable bool looseOverflow_ = false;
    // Set once a whole-line operation moved areas without rewriting their cells;
    // while it is clear every record's area is current and reading costs nothing more.
    mutable bool staleAreas_ = false;
    std::unique_ptr<TPendingResize> pending_;
};

// The bodies of UpdateFields and WriteCells are in CellModelWrites_p.h, which only the
// grid unit's writers include.

}  // namespace tavo
