// The grid's side of the undo history: capturing before-images through the cell
// model's change hook, recording whole-line operations and resizes as their inverses,
// and applying steps (undo and redo are the same walk; see UndoHistory.h).
#include <algorithm>

#include "grid/TavoGrid.h"

namespace tavo {

// ---------------------------------------------------------------- public

TUndoGuard::TUndoGuard(TCustomTavoGrid& Grid)
    : grid_(Grid),
      engaged_(Grid.UndoHistory().Enabled() || Grid.UndoHistory().Depth() > 0),
      exceptions_(engaged_ ? std::uncaught_exceptions() : 0) {
    // From here on engaged_ stays as it was computed at construction, so the destructor closes
    // only a group that this guard opened, even if the undo limit changes while the guard lives.
    if (engaged_) grid_.BeginUndoGroup();
}

TUndoGuard::~TUndoGuard() {
    if (!engaged_) return;
    // The count is compared with the one taken at construction, not with zero: a guard created
    // while another exception is already unwinding starts at 1, and if it still sees 1 here its
    // own action succeeded and the group is kept.
    if (std::uncaught_exceptions() > exceptions_) grid_.AbortUndoGroup();
    else grid_.EndUndoGroup();
}

bool TCustomTavoGrid::CanUndo() const { return history_.CanUndo(); }
bool TCustomTavoGrid::CanRedo() const { return history_.CanRedo(); }
void TCustomTavoGrid::ClearUndo() { history_.Clear(); }
int32_t TCustomTavoGrid::UndoLimit() const { return history_.Limit(); }
void TCustomTavoGrid::SetUndoLimit(int32_t Value) {
    // The limit has to be stored first, because Enabled() below is asked about the new value when
    // the hook is attached or removed.
    history_.SetLimit(Value);
    // The cell model calls the history only while it keeps steps (UndoCellChange does
    // nothing otherwise), so that UndoLimit 0 adds no call to each change.
    if (history_.Enabled())
        cellModel_->OnChange = [this](TCellChangePhase Phase, const TCellRange& Range) { UndoCellChange(Phase, Range); };
    else
        cellModel_->OnChange = nullptr;
}

// With the history off and no group open, the call is only counted. The matching end then lowers
// that counter instead of closing a step, even if the limit was raised in between.
void TCustomTavoGrid::BeginUndoGroup() {
    if (!history_.Enabled() && history_.Depth() == 0) {
        ++disabledUndoDepth_;
        return;
    }
    // Only the outermost level notes the selection and the fixed counts, the state ApplyUndoStep
    // puts back last; nested levels pass an empty step.
    history_.Open(history_.Depth() == 0 ? UndoHeader() : TUndoStep{});
}

void TCustomTavoGrid::EndUndoGroup() {
    if (disabledUndoDepth_ > 0) {
        --disabledUndoDepth_;
        return;
    }
    history_.Close();
}

// Must not throw, since ~TUndoGuard calls it while an exception is already unwinding; that is why
// the rollback below swallows its own failure.
void TCustomTavoGrid::AbortUndoGroup() noexcept {
    if (disabledUndoDepth_ > 0) {
        --disabledUndoDepth_;
        return;
    }
    // An inner level does not roll back. It closes like a successful one, so if an outer caller
    // catches the exception and carries on, the outer group still accounts for the changes made so
    // far.
    if (history_.Depth() > 1) {
        history_.Close();
        return;
    }
    if (history_.Depth() == 0) return;
    // The outermost level: put back what the failed action changed, keep no step.
    TUndoStep partial = history_.TakeOpen();
    if (partial.Entries.empty() || history_.Applying) return;
    try {
        history_.Applying = true;
        // The rollback runs through methods that record as they go. This open step collects those
        // records, and they are thrown away once the rollback is done.
        history_.Open(UndoHeader());
        ApplyUndoStep(partial);
        history_.Close();
        (void)history_.TakeApplied();
    } catch (...) {
        // The grid is left as the failed rollback left it; the history no longer
        // matches it.
        while (history_.Depth() > 0) (void)history_.TakeOpen();
        history_.Clear();
    }
    history_.Applying = false;
}

void TCustomTavoGrid::Undo() { UndoOrRedo(true); }
void TCustomTavoGrid::Redo() { UndoOrRedo(false); }

// Applies the newest step of one stack while a fresh step is open, so that the recording methods
// called on the way build the inverse for the other stack. Does nothing when the stack is empty or
// a group is still open.
void TCustomTavoGrid::UndoOrRedo(bool IsUndo) {
    auto& from = IsUndo ? history_.UndoSteps() : history_.RedoSteps();
    if (from.empty() || history_.Depth() > 0) return;
    TUndoStep step = std::move(from.back());
    from.pop_back();
    history_.Applying = true;
    history_.Open(UndoHeader());
    try {
        ApplyUndoStep(step);
    } catch (...) {
        while (history_.Depth() > 0) (void)history_.TakeOpen();
        history_.Applying = false;
        // The step may have been applied in part, so none of the remaining steps can be relied on
        // to fit the grid; both directions are given up.
        history_.Clear();
        RepaintGrid();
        throw;
    }
    history_.Close();
    history_.Applying = false;
    TUndoStep inverse = history_.TakeApplied();
    // The inverse of an undo becomes the next redo. The inverse of a redo goes back to the undo
    // steps without discarding the redo steps still waiting, so several redos can follow each
    // other.
    if (IsUndo) history_.PushRedo(std::move(inverse));
    else history_.PushUndoKeepRedo(std::move(inverse));
    RepaintGrid();
    // Fired last, with the group closed and the inverse stored, so a handler that calls Undo or
    // Redo meets a complete history.
    if (IsUndo ? OnUndo : OnRedo) (IsUndo ? OnUndo : OnRedo)(this);
}

// ---------------------------------------------------------------- recording

TUndoStep TCustomTavoGrid::UndoHeader() const {
    TUndoStep s;
    s.CurrentCell = selection_.Current();
    s.SelectionEnd = selection_.End();
    s.Selection = selection_.Range();
    s.FixedCols = fixedCols_;
    s.FixedRows = fixedRows_;
    return s;
}

// Before captures the records while they still hold their old values; After merely closes a step
// that this method opened itself.
void TCustomTavoGrid::UndoCellChange(TCellChangePhase Phase, const TCellRange& Range) {
    if (!history_.Enabled()) return;
    if (Phase == TCellChangePhase::After) {
        if (autoUndoStep_) {
            autoUndoStep_ = false;
            history_.Close();
        }
        return;
    }
    // Set by UndoRecordResize and good for one announcement: the resize is already recorded, and
    // capturing it again would duplicate the images.
    if (skipUndoBefore_) {
        skipUndoBefore_ = false;
        return;
    }
    // A change outside any action (a host calling the model's writers) is a step of
    // its own, so that the history always matches the grid.
    if (autoUndoStep_) {
        // Still set here means that the previous Before got no After; its step is closed so that
        // this change does not join it.
        autoUndoStep_ = false;
        history_.Close();
    }
    if (history_.Depth() == 0) {
        history_.Open(UndoHeader());
        autoUndoStep_ = true;
    }
    if (history_.Capturing()) CaptureUndoImage(Range);
}

// Copies the records of R, cut to the store's bounds, column by column with the rows running
// fastest. ApplyUndoStep computes its positions from this order, so the two must change together.
// A range wholly outside the store adds no entry.
void TCustomTavoGrid::CaptureUndoImage(TCellRange R) {
    const int32_t cols = cellModel_->ColCount(), rows = cellModel_->RowCount();
    R.Left = std::max(R.Left, 0);
    R.Top = std::max(R.Top, 0);
    R.Right = std::min(R.Right, cols - 1);
    R.Bottom = std::min(R.Bottom, rows - 1);
    if (R.Left > R.Right || R.Top > R.Bottom) return;
    TUndoEntry e;
    e.Kind = TUndoEntry::TKind::Image;
    e.Range = R;
    e.Cells.reserve(static_cast<size_t>(R.Right - R.Left + 1) * static_cast<size_t>(R.Bottom - R.Top + 1));
    for (int32_t c = R.Left; c <= R.Right; ++c)
        for (int32_t r = R.Top; r <= R.Bottom; ++r) e.Cells.push_back(cellModel_->Cell(c, r));
    history_.Add(std::move(e));
}

// Inserts or deletes lines in the store and records the inverse. The images are added before the
// Lines entry, so the backward walk of ApplyUndoStep first reverses the shift and then writes the
// images at their old coordinates.
void TCustomTavoGrid::UndoableLines(bool Insert, int32_t At, int32_t Count, bool Rows, int32_t Across) {
    if (!history_.Enabled()) {
        if (Insert) cellModel_->InsertLines(At, Count, Rows, Across);
        else cellModel_->DeleteLines(At, Count, Rows, Across);
        return;
    }
    TUndoGuard guard(*this);
    const int32_t lines = Rows ? cellModel_->RowCount() : cellModel_->ColCount();
    const int32_t acrossEnd = (Rows ? cellModel_->ColCount() : cellModel_->RowCount()) - 1;
    auto band = [&](int32_t Lo, int32_t Hi) {
        return Rows ? TCellRange{Across, Lo, acrossEnd, Hi} : TCellRange{Lo, Across, Hi, acrossEnd};
    };
    // Arguments outside the store record nothing and still go to the model unchanged.
    if (Count >= 1 && At >= 0 && At + Count <= lines && Across <= acrossEnd) {
        const TMergeIndex& index = cellModel_->Index();
        std::vector<TCellRange> areas;
        // The records the operation overwrites: the lines it drops (insert) or deletes,
        // with every area meeting them whole; on insert also the areas it widens.
        TCellRange lost = Insert ? band(lines - Count, lines - 1) : band(At, At + Count - 1);
        index.ForEachInRange(lost, [&](const TCellRange& A) { areas.push_back(A); });
        // Grown to whole areas: deleting row 4 under an area on rows 3 to 6 captures rows 3 to 6.
        for (const TCellRange& a : areas)
            lost = {std::min(lost.Left, a.Left), std::min(lost.Top, a.Top), std::max(lost.Right, a.Right),
                    std::max(lost.Bottom, a.Bottom)};
        areas.clear();
        if (Insert && At > 0 && At < lines)
            index.ForEachInRange(band(At, At), [&](const TCellRange& A) {
                // An area that begins before At is cut by the insertion; one that begins at At
                // only moves. Inserting at row 4 captures an area on rows 3 to 5, but not one on
                // rows 4 to 6.
                if ((Rows ? A.Top : A.Left) < At) areas.push_back(A);
            });
        for (const TCellRange& a : areas) CaptureUndoImage(a);
        CaptureUndoImage(lost);
        TUndoEntry e;
        e.Kind = TUndoEntry::TKind::Lines;
        e.Insert = Insert;
        e.Rows = Rows;
        e.Index = At;
        e.Count = Count;
        e.Across = Across;
        history_.Add(std::move(e));
    }
    // The entries above describe the whole operation, so capturing is suspended while the model
    // moves the records. It must be resumed on the throwing path too, or later changes would go
    // unrecorded.
    history_.Suspend();
    try {
        if (Insert) cellModel_->InsertLines(At, Count, Rows, Across);
        else cellModel_->DeleteLines(At, Count, Rows, Across);
    } catch (...) {
        history_.Resume();
        throw;
    }
    history_.Resume();
}

// Has to run before the counts change, as it reads the old counts, the records and the extents
// about to be cut off.
void TCustomTavoGrid::UndoRecordResize(int32_t NewColCount, int32_t NewRowCount) {
    if (!history_.Enabled()) return;
    TUndoGuard guard(*this);
    const int32_t cols = cellModel_->ColCount(), rows = cellModel_->RowCount();
    // The records a shrink drops; the appended ones are fresh and need nothing.
    if (NewColCount < cols) CaptureUndoImage({std::max(NewColCount, 0), 0, cols - 1, rows - 1});
    // Stops at the surviving columns, because the image above holds the corner already. Shrinking
    // 6 by 10 to 4 by 8 stores columns 4 and 5 in full, then rows 8 and 9 for columns 0 to 3.
    if (NewRowCount < rows) CaptureUndoImage({0, std::max(NewRowCount, 0), std::min(cols, NewColCount) - 1, rows - 1});
    TUndoEntry e;
    e.Kind = TUndoEntry::TKind::Count;
    e.OldCols = colCount_;
    e.OldRows = rowCount_;
    auto tail = [](const TExtentArray& A, int32_t From) {
        std::vector<int32_t> v;
        for (int32_t i = std::max(From, 0); i < A.Count(); ++i) v.push_back(A.Get(i));
        return v;
    };
    if (NewColCount < colCount_ && colWidths_.Exists()) e.WidthTail = tail(colWidths_, NewColCount);
    if (NewRowCount < rowCount_ && rowHeights_.Exists()) e.HeightTail = tail(rowHeights_, NewRowCount);
    history_.Add(std::move(e));
    // The store's own announcement of the resize is covered by the entries above.
    skipUndoBefore_ = true;
}

// Each call adds its own entry. A width going from 64 to 80 to 100 in one group stores 64 and 80;
// walked backwards, 80 is set first and 64 last.
void TCustomTavoGrid::UndoRecordExtent(bool Rows, int32_t Index, int32_t OldValue) {
    if (!history_.Enabled()) return;
    TUndoGuard guard(*this);
    TUndoEntry e;
    e.Kind = Rows ? TUndoEntry::TKind::RowHeight : TUndoEntry::TKind::ColWidth;
    e.Index = Index;
    e.OldValue = OldValue;
    history_.Add(std::move(e));
}

void TCustomTavoGrid::UndoUnrecordable() {
    if (!history_.Enabled()) return;
    history_.Clear();
    history_.DropOpen();
}

// ---------------------------------------------------------------- applying

void TCustomTavoGrid::ApplyUndoStep(const TUndoStep& Step) {
    // Newest entry first, since each entry fits the grid only as it stood right after its own
    // change.
    for (auto it = Step.Entries.rbegin(); it != Step.Entries.rend(); ++it) {
        const TUndoEntry& e = *it;
        switch (e.Kind) {
        case TUndoEntry::TKind::Image: {
            const int32_t height = e.Range.Bottom - e.Range.Top + 1;
            cellModel_->WriteCells(e.Range, [&](TCellInfo& Info, int32_t c, int32_t r) {
                // For a range from column 2, row 3 to column 3, row 5 the height is 3, so cell (3,
                // 4) is found at 1 * 3 + 1 = 4.
                Info = e.Cells[static_cast<size_t>(c - e.Range.Left) * static_cast<size_t>(height) +
                               static_cast<size_t>(r - e.Range.Top)];
            });
            break;
        }
        case TUndoEntry::TKind::Lines:
            // Goes through UndoableLines, not straight to the model, so that the opposite
            // operation is recorded for the other direction.
            UndoableLines(!e.Insert, e.Index, e.Count, e.Rows, e.Across);
            break;
        case TUndoEntry::TKind::Count: {
            // Taken before ResizeGrid overwrites them; they tell the lines it brings back from
            // those that were there all along.
            const int32_t cols = colCount_, rows = rowCount_;
            ResizeGrid(e.OldCols, e.OldRows);
            for (size_t i = 0; i < e.WidthTail.size(); ++i) {
                // The tail ends at the old last column: with OldCols 6 and two stored widths, they
                // belong to columns 4 and 5. ResizeGrid has given these the default width, which
                // is replaced here.
                const int32_t at = e.OldCols - static_cast<int32_t>(e.WidthTail.size()) + static_cast<int32_t>(i);
                if (at >= cols && at < colWidths_.Count()) colWidths_.Set(at, e.WidthTail[i]);
            }
            for (size_t i = 0; i < e.HeightTail.size(); ++i) {
                const int32_t at = e.OldRows - static_cast<int32_t>(e.HeightTail.size()) + static_cast<int32_t>(i);
                if (at >= rows && at < rowHeights_.Count()) rowHeights_.Set(at, e.HeightTail[i]);
            }
            break;
        }
        case TUndoEntry::TKind::ColWidth: SetColWidth(e.Index, e.OldValue); break;
        case TUndoEntry::TKind::RowHeight: SetRowHeight(e.Index, e.OldValue); break;
        }
    }
    // Restored after all entries, because replaying them can itself move the focus and lower the
    // fixed counts, as ResizeGrid does.
    fixedCols_ = Step.FixedCols;
    fixedRows_ = Step.FixedRows;
    selection_.Assign(Step.CurrentCell, Step.SelectionEnd, Step.Selection);
}

}  // namespace tavo
