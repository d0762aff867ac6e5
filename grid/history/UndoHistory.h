// The undo history of a grid: a list of steps, each the data that takes the grid
// back to where it stood before one user-level action.
//
// A step is a journal of entries in the order the action made its changes. Undoing
// runs the inverses of the entries backwards, so each entry meets the grid exactly as
// it stood right after that entry's change:
//   Image  - before-images of a rectangle of records (every field, the three texts and
//            the merged area), written back with the cell model's WriteCells;
//   Lines  - a whole-line insert or delete of the cell model; undone by the opposite
//            operation (the records the operation dropped or overwrote are kept in the
//            Image entry recorded just before it), so inserting a row at the top of a
//            million rows costs one line of records, not a copy of the grid;
//   Count  - the ColCount / RowCount before a resize, and the widths or heights that a
//            shrink dropped (the dropped records are an Image entry before it);
//   Extent - one column width or row height before it changed.
// The step's header holds the selection, the current cell and the fixed counts
// before the action. Redo is the same mechanism: undoing a step records the step that
// redoes it, and redoing records the step that undoes it again.
//
// The history itself holds no grid: TCustomTavoGrid records into it (grid/history/
// GridUndo.cpp) and applies its steps.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "grid/GridTypes.h"
#include "grid/model/CellInfo.h"

namespace tavo {

struct TUndoEntry {
    enum class TKind : uint8_t { Image, Lines, Count, ColWidth, RowHeight };
    TKind Kind = TKind::Image;
    // Image: the rectangle and its records, column by column.
    TCellRange Range{};
    std::vector<TCellInfo> Cells;
    // Lines: InsertLines (Insert) or DeleteLines of Count lines at Index.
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

class TCustomTavoGrid;

// One undo step per user-level action: the guard opens a step on entry (or joins the
// open one) and closes it on exit. When the action raises, the outermost guard puts
// back what the step recorded and keeps no step. With no history kept (UndoLimit 0)
// and no step open the guard does nothing at all, so that an action costs what it
// did before there was a history.
class TUndoGuard {
public:
    explicit TUndoGuard(TCustomTavoGrid& Grid);
    ~TUndoGuard();
    TUndoGuard(const TUndoGuard&) = delete;
    TUndoGuard& operator=(const TUndoGuard&) = delete;

private:
    TCustomTavoGrid& grid_;
    bool engaged_;
    int exceptions_;
};

}  // namespace tavo
