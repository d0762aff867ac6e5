// The undo recorder: the one owner of a grid's undo history and of everything that
// goes with recording it (the open step, the nesting of actions, the change that
// opened a step by itself). Private to the grid unit.
//
// What it records is what changed: the records a model operation rewrote (from the
// cell model's change hook, before and after), and for the operations that move
// cells (whole lines, cell-level shifts, lines of the store) a structural entry plus
// the records the operation dropped. It never records a band of cells only because
// they moved. See UndoHistory.h for the entries and how a step is undone.
//
// Flow of an action: TUndoGuard (each user-level operation) -> Begin (opens a step
// with the state before the action, or joins the open one) -> the operation's model
// changes -> CellsChanging / CellsChanged, or Lines / Shift / AxisLines / Resize /
// Extent -> End (files the step, unless it holds nothing) or Abort (puts back what the
// step holds and files nothing).
#pragma once

#include <cstdint>

#include "grid/GridTypes.h"
#include "grid/history/UndoHistory.h"
#include "grid/model/CellModel.h"

namespace tavo {

class TCustomTavoGrid;

class TUndoRecorder {
public:
    explicit TUndoRecorder(TCustomTavoGrid& Grid);
    TUndoRecorder(const TUndoRecorder&) = delete;
    TUndoRecorder& operator=(const TUndoRecorder&) = delete;

    const TUndoHistory& History() const { return history_; }
    int32_t Limit() const { return history_.Limit(); }
    // 0 switches recording off and clears the history; the cell model then has no
    // change hook at all.
    void SetLimit(int32_t Value);
    bool CanUndo() const { return history_.CanUndo(); }
    bool CanRedo() const { return history_.CanRedo(); }
    void Clear() { history_.Clear(); }
    // True when an action must open a step (the history is kept, or a step is open).
    bool Engaged() const { return history_.Enabled() || history_.Depth() > 0; }

    // Focus, when given, is the current cell the step goes back to (the editor's cell
    // when its text is stored while the focus is already moving on).
    void Begin(const TCellCoord* Focus = nullptr);
    void End();
    void Abort() noexcept;
    void Undo();
    void Redo();

    // ------------------------------------------------------------ recording
    // The cell model's change hook.
    void CellsChanging(const TCellRange& Range);
    void CellsChanged(const TCellRange& Range);
    // The model's InsertLines / DeleteLines, carried out and recorded as their inverse.
    void Lines(bool Insert, int32_t At, int32_t Count, bool Rows, int32_t Across);
    // The model's ShiftCells, carried out and recorded as the opposite shift.
    void Shift(int32_t First, int32_t Last, int32_t From, int32_t Amount, bool Rows);
    // The model's InsertLinesGrowing / DeleteLinesShrinking for ShiftAxisCells,
    // carried out; Dropped are the extents a removal takes away (empty when none are
    // kept). Counts, extents and the focus are the grid's to change afterwards.
    void AxisLines(int32_t Index, int32_t Amount, bool Rows, std::vector<int32_t> Dropped);
    // Called just before the store is brought to new counts.
    void Resize(int32_t NewColCount, int32_t NewRowCount);
    void Extent(bool Rows, int32_t Index, int32_t OldValue);
    // A savepoint inside the open step, and going back to it: an operation that put
    // everything back itself after a failure keeps none of the entries it recorded.
    size_t Mark() const { return history_.OpenEntryCount(); }
    void Rewind(size_t ToMark);
    // Host code run while a step is being undone or redone (an OnSelectCell handler
    // that writes a text): its changes are the host's, not part of the step that
    // redoes the undone one.
    void EnterHost() { ++hostDepth_; }
    void LeaveHost() { --hostDepth_; }

private:
    TUndoStep Header() const;
    bool Capturing() const { return history_.Capturing() && !(history_.Applying && hostDepth_ > 0); }
    void CaptureImage(TCellRange R);
    // R grown to hold every merged area meeting it whole.
    TCellRange WithAreasWhole(TCellRange R) const;
    // The merged areas meeting Line (the line At of an insertion) that begin before At:
    // the insertion widens them.
    void CaptureWidenedAreas(const TCellRange& Line, int32_t At, bool Rows);
    // The lines the step knows to hold records as InitCellInfo makes them, valid only
    // while no entry has been added after the one that made them fresh.
    struct TFresh {
        bool Valid = false;
        bool Rows = false;
        int32_t From = 0, To = 0;  // lines From .. To - 1
        int32_t Across = 0;        // from this across index on
        size_t Entries = 0;
    };
    void NoteFresh(bool Rows, int32_t From, int32_t To, int32_t Across);
    // True when every cell of R (lines on the fresh axis) is fresh.
    bool IsFresh(const TCellRange& R) const;
    void UndoOrRedo(bool IsUndo);
    void Apply(const TUndoStep& Step);
    void ApplyImage(const TUndoEntry& E);
    void RestoreInteraction(const TUndoStep& Step);

    TCustomTavoGrid& grid_;
    TUndoHistory history_;
    // Levels of Begin while the history is off (they file nothing).
    int32_t disabledDepth_ = 0;
    // A model change outside any action opened the step itself; the change's After
    // closes it.
    bool autoStep_ = false;
    // The store's own announcement of a resize is covered by Resize's entries.
    bool skipNextChange_ = false;
    // The Image entry whose After is taken when the change is done (-1: none).
    int64_t pendingAfter_ = -1;
    int32_t hostDepth_ = 0;
    TFresh fresh_;
};

// One undo step per user-level action: the guard opens a step on entry (or joins the
// open one) and closes it on exit. When the action raises, the outermost guard puts
// back what the step recorded and keeps no step. With no history kept (UndoLimit 0)
// and no step open the guard records nothing, so that an action costs what it did
// before there was a history. Either way an open in-place editor is closed first
// (its text stored when valid, dropped otherwise): an action never runs under an
// editor bound to a cell that the action may move or rewrite.
class TUndoGuard {
public:
    explicit TUndoGuard(TCustomTavoGrid& Grid);
    // A step whose undo puts the focus back on Focus.
    TUndoGuard(TCustomTavoGrid& Grid, TCellCoord Focus);
    ~TUndoGuard();
    TUndoGuard(const TUndoGuard&) = delete;
    TUndoGuard& operator=(const TUndoGuard&) = delete;

private:
    TCustomTavoGrid& grid_;
    TUndoRecorder& recorder_;
    bool engaged_;
    int exceptions_;
};

// Host code run under an undo or redo (see TUndoRecorder::EnterHost).
class THostCallScope {
public:
    explicit THostCallScope(TUndoRecorder& Recorder) : recorder_(Recorder) { recorder_.EnterHost(); }
    ~THostCallScope() { recorder_.LeaveHost(); }
    THostCallScope(const THostCallScope&) = delete;
    THostCallScope& operator=(const THostCallScope&) = delete;

private:
    TUndoRecorder& recorder_;
};

}  // namespace tavo
