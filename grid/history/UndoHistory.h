// The undo history of a grid: a list of steps, each the data that takes the grid
// back to where it stood before one user-level action.
//
// A step is a journal of entries in the order the action made its changes. Undoing
// runs the inverses of the entries backwards, so each entry meets the grid exactly as
// it stood right after that entry's change. A step holds what changed, never a copy of
// what merely moved:
//   Image  - the records of a rectangle before and after a change of their contents
//            (every field, the three texts and the merged area). Undoing gives back
//            only the fields that the change changed, so a field a host wrote later
//            through its own record is left as the host wrote it;
//   Lines  - a whole-line insert or delete of the cell model; undone by the opposite
//            operation. The records the operation dropped or overwrote are an Image
//            entry recorded just before it, except lines known to hold fresh records
//            (appended by the resize just before, or vacated by the delete just
//            before), which the opposite operation makes afresh;
//   Shift  - a cell-level shift of a band of cells (InsertCellDown and its kin):
//            undone by the opposite shift; the dropped cells and the merged areas it
//            split are an Image entry before it;
//   Axis   - lines inserted into or removed from the store with its count and extents
//            (ShiftAxisCells); a removal keeps the extents it dropped;
//   Count  - the ColCount / RowCount before a resize, and the widths or heights that a
//            shrink dropped (the dropped records are an Image entry before it);
//   Extent - one column width or row height before it changed.
// The step's header holds the selection, the current cell and the fixed counts
// before the action; undoing puts them back through the grid's own setters. Redo is
// the same mechanism: undoing a step records the step that redoes it, and redoing
// records the step that undoes it again.
//
// The history itself holds no grid: TUndoRecorder (UndoRecorder_p.h) records into it
// and applies its steps.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "grid/GridTypes.h"
#include "grid/model/CellInfo.h"

namespace tavo {

struct TUndoEntry {
    enum class TKind : uint8_t { Image, Lines, Shift, Axis, Count, ColWidth, RowHeight };
    TKind Kind = TKind::Image;
    // Image: the rectangle and its records before (Cells) and after (After) the
    // change, column by column. After is empty while the change is under way.
    TCellRange Range{};
    std::vector<TCellInfo> Cells;
    std::vector<TCellInfo> After;
    // Lines: InsertLines (Insert) or DeleteLines of Count lines at Index.
    // Shift: the model's ShiftCells(First = Index, Last = Across, From = Count,
    // Amount = OldValue, Rows). Axis: ShiftAxisCells(Index, Amount = OldValue, Rows),
    // with the extents a removal dropped in WidthTail (whichever axis).
    bool Insert = false;
    bool Rows = false;
    int32_t Index = 0;
    int32_t Count = 0;
    int32_t Across = 0;
    // Count: the counts before; the extents a shrink dropped (empty when the grid
    // kept no explicit extents). ColWidth / RowHeight: Index and the value before.
    int32_t OldCols = 0, OldRows = 0;
    std::vector<int32_t> WidthTail, HeightTail;
    int32_t OldValue = 0;

    size_t Bytes() const;
};

// Undo of one record: the fields in which Before and After differ take Before's
// value in Current; the others keep Current's (a later change nobody recorded).
void RevertChangedFields(TCellInfo& Current, const TCellInfo& Before, const TCellInfo& After);

struct TUndoStep {
    TCellCoord CurrentCell{};
    TCellCoord SelectionEnd{};
    TCellRange Selection{};
    int32_t FixedCols = 0, FixedRows = 0;
    std::vector<TUndoEntry> Entries;

    size_t Bytes() const;
};

class TUndoHistory {
public:
    // Steps kept; 0 switches recording off (the default) and clears the history.
    int32_t Limit() const { return limit_; }
    void SetLimit(int32_t Value);

    // True while changes are to be captured into the open step.
    bool Capturing() const { return limit_ > 0 && depth_ > 0 && suspended_ == 0; }
    bool Enabled() const { return limit_ > 0; }
    int32_t Depth() const { return depth_; }

    // Opens a step (Header gives its before-state) or, nested, joins the open one.
    // Returns true when this call opened the step.
    bool Open(const TUndoStep& Header);
    // Closes one level; at the outermost the step is kept on the undo list (the redo
    // list cleared) unless it holds no change. Returns true when a step was kept.
    bool Close();
    // Takes the open step out at the outermost level, recording nothing: the caller
    // rolls back what it holds.
    TUndoStep TakeOpen();
    void Add(TUndoEntry&& Entry);
    // The open step's entries (0 when none is open), and dropping those after Count:
    // an operation that failed and put everything back itself keeps no entry.
    size_t OpenEntryCount() const { return depth_ > 0 ? open_.Entries.size() : 0; }
    void TruncateOpen(size_t Count) {
        if (depth_ > 0 && open_.Entries.size() > Count) open_.Entries.resize(Count);
    }
    // The open step can no longer be undone (a change the history cannot invert ran
    // inside it): it is dropped when it closes.
    void DropOpen() { if (depth_ > 0) dropOpen_ = true; }
    TUndoStep& OpenStep() { return open_; }

    // Suspends capturing while a primitive the history records as a whole runs.
    void Suspend() { ++suspended_; }
    void Resume() { --suspended_; }

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    size_t UndoCount() const { return undo_.size(); }
    size_t RedoCount() const { return redo_.size(); }
    void Clear();
    std::deque<TUndoStep>& UndoSteps() { return undo_; }
    std::deque<TUndoStep>& RedoSteps() { return redo_; }
    // Pushes a step recorded by undoing (onto the redo list) or by redoing (onto the
    // undo list, the redo list kept).
    void PushRedo(TUndoStep&& Step) { redo_.push_back(std::move(Step)); Trim(redo_); }
    void PushUndoKeepRedo(TUndoStep&& Step) { undo_.push_back(std::move(Step)); Trim(undo_); }
    // Set while a step is being undone or redone: Close then hands the step back
    // through TakeApplied instead of filing it.
    bool Applying = false;
    TUndoStep TakeApplied() { TUndoStep s = std::move(applied_); applied_ = {}; return s; }

    size_t Bytes() const;

private:
    void Trim(std::deque<TUndoStep>& List);

    int32_t limit_ = 0;
    int32_t depth_ = 0;
    int32_t suspended_ = 0;
    bool dropOpen_ = false;
    TUndoStep open_;
    TUndoStep applied_;
    std::deque<TUndoStep> undo_, redo_;
};

}  // namespace tavo
