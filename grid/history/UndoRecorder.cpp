// The undo recorder's recording side: steps opened and closed around actions,
// before- and after-images from the cell model's change hook, and the structural
// entries of the operations that move cells (see UndoRecorder_p.h).
#include "grid/history/UndoRecorder_p.h"
#include "grid/formulas/FormulaCells_p.h"

#include <algorithm>
#include <exception>

#include "grid/TavoGrid.h"

namespace tavo {

namespace {

// Capturing suspended while a primitive that the step records as a whole runs.
class TSuspended {
public:
    explicit TSuspended(TUndoHistory& History) : history_(History) { history_.Suspend(); }
    ~TSuspended() { history_.Resume(); }
    TSuspended(const TSuspended&) = delete;
    TSuspended& operator=(const TSuspended&) = delete;

private:
    TUndoHistory& history_;
};

}  // namespace

// ---------------------------------------------------------------- guard

TUndoGuard::TUndoGuard(TCustomTavoGrid& Grid)
    : grid_(Grid), recorder_(*Grid.undoRecorder_), engaged_(false), exceptions_(0) {
    Grid.CloseEditorForChange();
    engaged_ = recorder_.Engaged();
    exceptions_ = engaged_ ? std::uncaught_exceptions() : 0;
    if (engaged_) recorder_.Begin();
    Grid.formulas_->BeginAction();
}

TUndoGuard::TUndoGuard(TCustomTavoGrid& Grid, TCellCoord Focus)
    : grid_(Grid), recorder_(*Grid.undoRecorder_), engaged_(false), exceptions_(0) {
    Grid.CloseEditorForChange();
    engaged_ = recorder_.Engaged();
    exceptions_ = engaged_ ? std::uncaught_exceptions() : 0;
    if (engaged_) recorder_.Begin(&Focus);
    Grid.formulas_->BeginAction();
}

TUndoGuard::~TUndoGuard() {
    // The formula cells follow the action's changes inside its step, so that undo
    // puts their values back with the cells they read.
    grid_.formulas_->EndAction();
    if (!engaged_) return;
    if (std::uncaught_exceptions() > exceptions_) recorder_.Abort();
    else recorder_.End();
}

// ---------------------------------------------------------------- steps

TUndoRecorder::TUndoRecorder(TCustomTavoGrid& Grid) : grid_(Grid) {}

void TUndoRecorder::SetLimit(int32_t Value) {
    history_.SetLimit(Value);
    TCellModel& model = *grid_.cellModel_;
    // The cell model calls the recorder only while it keeps steps, so that UndoLimit 0
    // adds no call to each change.
    if (history_.Enabled())
        model.OnChange = [this](TCellChangePhase Phase, const TCellRange& Range) {
            if (Phase == TCellChangePhase::Before) CellsChanging(Range);
            else CellsChanged(Range);
        };
    else
        model.OnChange = nullptr;
}

TUndoStep TUndoRecorder::Header() const {
    TUndoStep s;
    s.CurrentCell = grid_.CurrentCell();
    s.SelectionEnd = grid_.SelectionEnd();
    s.Selection = grid_.SelectedRange();
    s.FixedCols = grid_.FixedCols();
    s.FixedRows = grid_.FixedRows();
    return s;
}

void TUndoRecorder::Begin(const TCellCoord* Focus) {
    if (!history_.Enabled() && history_.Depth() == 0) {
        ++disabledDepth_;
        return;
    }
    // A change made outside any action left its step open until its After; an action
    // starting now is a step of its own.
    if (autoStep_) {
        autoStep_ = false;
        history_.Close();
    }
    if (history_.Depth() > 0) {
        history_.Open(TUndoStep{});
        return;
    }
    fresh_ = {};
    TUndoStep header = Header();
    if (Focus) header.CurrentCell = *Focus;
    history_.Open(header);
}

void TUndoRecorder::End() {
    if (disabledDepth_ > 0) {
        --disabledDepth_;
        return;
    }
    history_.Close();
}

void TUndoRecorder::Abort() noexcept {
    if (disabledDepth_ > 0) {
        --disabledDepth_;
        return;
    }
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
        history_.Open(Header());
        Apply(partial);
        history_.Close();
        (void)history_.TakeApplied();
    } catch (...) {
        // The grid is left as the failed rollback left it; the history no longer
        // matches it.
        while (history_.Depth() > 0) (void)history_.TakeOpen();
        history_.Clear();
    }
    history_.Applying = false;
    pendingAfter_ = -1;
}

void TUndoRecorder::Rewind(size_t ToMark) {
    history_.TruncateOpen(ToMark);
    if (pendingAfter_ >= static_cast<int64_t>(ToMark)) pendingAfter_ = -1;
    fresh_ = {};
}

void TUndoRecorder::Undo() { UndoOrRedo(true); }
void TUndoRecorder::Redo() { UndoOrRedo(false); }

void TUndoRecorder::UndoOrRedo(bool IsUndo) {
    auto& from = IsUndo ? history_.UndoSteps() : history_.RedoSteps();
    if (from.empty() || history_.Depth() > 0) return;
    TUndoStep step = std::move(from.back());
    from.pop_back();
    history_.Applying = true;
    history_.Open(Header());
    try {
        Apply(step);
    } catch (...) {
        while (history_.Depth() > 0) (void)history_.TakeOpen();
        history_.Applying = false;
        history_.Clear();
        pendingAfter_ = -1;
        grid_.RepaintGrid();
        throw;
    }
    history_.Close();
    history_.Applying = false;
    TUndoStep inverse = history_.TakeApplied();
    if (IsUndo) history_.PushRedo(std::move(inverse));
    else history_.PushUndoKeepRedo(std::move(inverse));
    grid_.RepaintGrid();
    const TNotifyEvent& done = IsUndo ? grid_.OnUndo : grid_.OnRedo;
    if (done) done(&grid_);
}

// ---------------------------------------------------------------- cell changes

void TUndoRecorder::CellsChanging(const TCellRange& Range) {
    if (!history_.Enabled()) return;
    if (skipNextChange_) {
        skipNextChange_ = false;
        return;
    }
    // A change outside any action (a host calling the grid's text setters) is a step
    // of its own, so that the history always matches the grid.
    if (autoStep_) {
        autoStep_ = false;
        history_.Close();
    }
    if (history_.Depth() == 0) {
        fresh_ = {};
        history_.Open(Header());
        autoStep_ = true;
    }
    if (!Capturing()) return;
    const size_t before = history_.OpenEntryCount();
    CaptureImage(Range);
    if (history_.OpenEntryCount() > before) pendingAfter_ = static_cast<int64_t>(before);
}

void TUndoRecorder::CellsChanged(const TCellRange&) {
    if (!history_.Enabled()) return;
    if (pendingAfter_ >= 0 && static_cast<size_t>(pendingAfter_) < history_.OpenEntryCount()) {
        TUndoEntry& e = history_.OpenStep().Entries[static_cast<size_t>(pendingAfter_)];
        const TCellModel& model = *grid_.cellModel_;
        e.After.reserve(e.Cells.size());
        for (int32_t c = e.Range.Left; c <= e.Range.Right; ++c)
            for (int32_t r = e.Range.Top; r <= e.Range.Bottom; ++r) {
                e.After.push_back(model.Cell(c, r));
                e.After.back().MergeArea = model.CellSpan(c, r);
            }
    }
    pendingAfter_ = -1;
    if (autoStep_) {
        autoStep_ = false;
        history_.Close();
    }
}

void TUndoRecorder::CaptureImage(TCellRange R) {
    const TCellModel& model = *grid_.cellModel_;
    const int32_t cols = model.ColCount(), rows = model.RowCount();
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
        for (int32_t r = R.Top; r <= R.Bottom; ++r) {
            e.Cells.push_back(model.Cell(c, r));
            e.Cells.back().MergeArea = model.CellSpan(c, r);
        }
    history_.Add(std::move(e));
}

TCellRange TUndoRecorder::WithAreasWhole(TCellRange R) const {
    std::vector<TCellRange> areas;
    grid_.cellModel_->Index().ForEachInRange(R, [&](const TCellRange& A) { areas.push_back(A); });
    for (const TCellRange& a : areas) R = RangeHull(R, a);
    return R;
}

void TUndoRecorder::CaptureWidenedAreas(const TCellRange& Line, int32_t At, bool Rows) {
    std::vector<TCellRange> areas;
    grid_.cellModel_->Index().ForEachInRange(Line, [&](const TCellRange& A) {
        if ((Rows ? A.Top : A.Left) < At) areas.push_back(A);
    });
    for (const TCellRange& a : areas) CaptureImage(a);
}

// ---------------------------------------------------------------- fresh lines

void TUndoRecorder::NoteFresh(bool Rows, int32_t From, int32_t To, int32_t Across) {
    fresh_ = {From < To, Rows, From, To, Across, history_.OpenEntryCount()};
}

bool TUndoRecorder::IsFresh(const TCellRange& R) const {
    if (!fresh_.Valid || fresh_.Entries != history_.OpenEntryCount()) return false;
    const int32_t lo = fresh_.Rows ? R.Top : R.Left, hi = fresh_.Rows ? R.Bottom : R.Right;
    const int32_t acrossLo = fresh_.Rows ? R.Left : R.Top;
    return lo >= fresh_.From && hi < fresh_.To && acrossLo >= fresh_.Across;
}

// ---------------------------------------------------------------- structural entries

void TUndoRecorder::Lines(bool Insert, int32_t At, int32_t Count, bool Rows, int32_t Across) {
    TCellModel& model = *grid_.cellModel_;
    if (!history_.Enabled()) {
        if (Insert) model.InsertLines(At, Count, Rows, Across);
        else model.DeleteLines(At, Count, Rows, Across);
        return;
    }
    TUndoGuard guard(grid_);
    const int32_t lines = Rows ? model.RowCount() : model.ColCount();
    const int32_t acrossEnd = (Rows ? model.ColCount() : model.RowCount()) - 1;
    auto band = [&](int32_t Lo, int32_t Hi) {
        return Rows ? TCellRange{Across, Lo, acrossEnd, Hi} : TCellRange{Lo, Across, Hi, acrossEnd};
    };
    const bool valid = Count >= 1 && At >= 0 && At + Count <= lines && Across <= acrossEnd;
    if (valid && Capturing()) {
        // The records the operation overwrites: the lines it drops (insert) or deletes,
        // with every area meeting them whole; on insert also the areas it widens. Lines
        // the step knows to be fresh need nothing: the opposite operation makes them so.
        const TCellRange lost = Insert ? band(lines - Count, lines - 1) : band(At, At + Count - 1);
        const bool lostFresh = Insert && IsFresh(lost);  // asked before any entry is added
        if (Insert && At > 0 && At < lines) CaptureWidenedAreas(band(At, At), At, Rows);
        if (!lostFresh) CaptureImage(WithAreasWhole(lost));
        TUndoEntry e;
        e.Kind = TUndoEntry::TKind::Lines;
        e.Insert = Insert;
        e.Rows = Rows;
        e.Index = At;
        e.Count = Count;
        e.Across = Across;
        history_.Add(std::move(e));
    }
    {
        TSuspended whole(history_);
        if (Insert) model.InsertLines(At, Count, Rows, Across);
        else model.DeleteLines(At, Count, Rows, Across);
    }
    // A deletion leaves fresh lines at the end, which a shrink then drops.
    if (valid && !Insert) NoteFresh(Rows, lines - Count, lines, Across);
}

void TUndoRecorder::Shift(int32_t First, int32_t Last, int32_t From, int32_t Amount, bool Rows) {
    TCellModel& model = *grid_.cellModel_;
    if (!history_.Enabled()) {
        model.ShiftCells(First, Last, From, Amount, Rows);
        return;
    }
    TUndoGuard guard(grid_);
    const int32_t n = Rows ? model.RowCount() : model.ColCount();
    const int32_t m = Rows ? model.ColCount() : model.RowCount();
    const int32_t d = Amount > 0 ? Amount : -Amount;
    const bool valid = Amount != 0 && First <= Last && First >= 0 && Last < m && From >= 0 && From <= n &&
                       (Amount > 0 ? d <= n - From : d <= From);
    if (valid && Capturing()) {
        auto rect = [&](int32_t Lo, int32_t Hi) {
            return Rows ? TCellRange{First, Lo, Last, Hi} : TCellRange{Lo, First, Hi, Last};
        };
        const int32_t l0 = Amount > 0 ? From : From - d;
        const int32_t moveLo = From, moveHi = Amount > 0 ? n - 1 - d : n - 1;
        const int32_t dropLo = Amount > 0 ? n - d : From - d, dropHi = Amount > 0 ? n - 1 : From - 1;
        // The merged areas the shift does not carry whole (it splits them, or drops
        // them) are put back from their images; those that move whole come back with
        // the opposite shift.
        if (l0 <= n - 1) {
            std::vector<TCellRange> split;
            model.Index().ForEachInRange(rect(l0, n - 1), [&](const TCellRange& a) {
                const int32_t lo = Rows ? a.Top : a.Left, hi = Rows ? a.Bottom : a.Right;
                const int32_t alo = Rows ? a.Left : a.Top, ahi = Rows ? a.Right : a.Bottom;
                if (!(alo >= First && ahi <= Last && lo >= moveLo && hi <= moveHi)) split.push_back(a);
            });
            for (const TCellRange& a : split) CaptureImage(a);
        }
        CaptureImage(rect(dropLo, dropHi));
        TUndoEntry e;
        e.Kind = TUndoEntry::TKind::Shift;
        e.Rows = Rows;
        e.Index = First;
        e.Across = Last;
        e.Count = From;
        e.OldValue = Amount;
        history_.Add(std::move(e));
    }
    TSuspended whole(history_);
    model.ShiftCells(First, Last, From, Amount, Rows);
}

void TUndoRecorder::AxisLines(int32_t Index, int32_t Amount, bool Rows, std::vector<int32_t> Dropped) {
    TCellModel& model = *grid_.cellModel_;
    if (!history_.Enabled()) {
        if (Amount > 0) model.InsertLinesGrowing(Index, Amount, Rows);
        else model.DeleteLinesShrinking(Index, -Amount, Rows);
        return;
    }
    TUndoGuard guard(grid_);
    if (Capturing()) {
        const int32_t acrossEnd = (Rows ? model.ColCount() : model.RowCount()) - 1;
        auto lines = [&](int32_t Lo, int32_t Hi) {
            return Rows ? TCellRange{0, Lo, acrossEnd, Hi} : TCellRange{Lo, 0, Hi, acrossEnd};
        };
        const int32_t count = Rows ? model.RowCount() : model.ColCount();
        // A removal: the removed lines with every merged area meeting them whole; an
        // insertion: the areas it widens.
        if (Amount < 0) CaptureImage(WithAreasWhole(lines(Index, Index - Amount - 1)));
        else if (Index > 0 && Index < count) CaptureWidenedAreas(lines(Index, Index), Index, Rows);
        TUndoEntry e;
        e.Kind = TUndoEntry::TKind::Axis;
        e.Rows = Rows;
        e.Index = Index;
        e.OldValue = Amount;
        e.WidthTail = std::move(Dropped);
        history_.Add(std::move(e));
    }
    TSuspended whole(history_);
    if (Amount > 0) model.InsertLinesGrowing(Index, Amount, Rows);
    else model.DeleteLinesShrinking(Index, -Amount, Rows);
}

void TUndoRecorder::Resize(int32_t NewColCount, int32_t NewRowCount) {
    if (!history_.Enabled()) return;
    TUndoGuard guard(grid_);
    const TCellModel& model = *grid_.cellModel_;
    const int32_t cols = model.ColCount(), rows = model.RowCount();
    if (Capturing()) {
        // The records a shrink drops, except lines the step knows to be fresh; the
        // appended ones are fresh and need nothing.
        if (NewColCount < cols) {
            const TCellRange dropped{std::max(NewColCount, 0), 0, cols - 1, rows - 1};
            if (IsFresh(dropped)) {
                if (fresh_.Across > 0) CaptureImage({dropped.Left, 0, dropped.Right, fresh_.Across - 1});
            } else {
                CaptureImage(dropped);
            }
        }
        if (NewRowCount < rows) {
            const TCellRange dropped{0, std::max(NewRowCount, 0), std::min(cols, NewColCount) - 1, rows - 1};
            if (IsFresh(dropped)) {
                if (fresh_.Across > 0) CaptureImage({0, dropped.Top, fresh_.Across - 1, dropped.Bottom});
            } else if (IsFresh({fresh_.Across, dropped.Top, dropped.Right, dropped.Bottom})) {
                CaptureImage({0, dropped.Top, fresh_.Across - 1, dropped.Bottom});
            } else {
                CaptureImage(dropped);
            }
        }
        TUndoEntry e;
        e.Kind = TUndoEntry::TKind::Count;
        e.OldCols = grid_.colCount_;
        e.OldRows = grid_.rowCount_;
        auto tail = [](const TExtentArray& A, int32_t From) {
            std::vector<int32_t> v;
            for (int32_t i = std::max(From, 0); i < A.Count(); ++i) v.push_back(A.Get(i));
            return v;
        };
        if (NewColCount < grid_.colCount_ && grid_.colWidths_.Exists()) e.WidthTail = tail(grid_.colWidths_, NewColCount);
        if (NewRowCount < grid_.rowCount_ && grid_.rowHeights_.Exists())
            e.HeightTail = tail(grid_.rowHeights_, NewRowCount);
        history_.Add(std::move(e));
        // A growth appends fresh lines, which an insertion then takes.
        if (NewRowCount > rows && NewColCount == cols) NoteFresh(true, rows, NewRowCount, 0);
        else if (NewColCount > cols && NewRowCount == rows) NoteFresh(false, cols, NewColCount, 0);
    }
    // The store's own announcement of the resize is covered by the entries above.
    skipNextChange_ = true;
}

void TUndoRecorder::Extent(bool Rows, int32_t Index, int32_t OldValue) {
    if (!history_.Enabled()) return;
    TUndoGuard guard(grid_);
    if (!Capturing()) return;
    TUndoEntry e;
    e.Kind = Rows ? TUndoEntry::TKind::RowHeight : TUndoEntry::TKind::ColWidth;
    e.Index = Index;
    e.OldValue = OldValue;
    history_.Add(std::move(e));
}

}  // namespace tavo
