// The notifier's summary of a burst of changes (see AccessEvents.h). Focus,
// selection and scroll position are compared with what was last told when the
// changes are taken, so a burst that moves the focus and back tells nothing.
#include "grid/access/AccessEvents.h"

#include <algorithm>

#include "grid/TavoGrid.h"

namespace tavo {

TAccessNotifier::TAccessNotifier(const TCustomTavoGrid& Grid, IAccessListener& Listener)
    : grid_(Grid), listener_(Listener) {
    focus_ = grid_.CurrentCell();
    selection_ = grid_.SelectedRange();
    topLeft_ = grid_.TopLeftCell();
    colCount_ = grid_.ColCount();
    rowCount_ = grid_.RowCount();
}

void TAccessNotifier::Touch() {
    if (pending_) return;
    pending_ = true;
    listener_.ChangesPending();
}

void TAccessNotifier::CellsChanged(const TCellRange& Range) {
    if (Range.Right < Range.Left || Range.Bottom < Range.Top) return;
    if (!cells_) cells_ = Range;
    else cells_ = RangeHull(*cells_, Range);
    Touch();
}

void TAccessNotifier::LinesChanged(bool Rows, int32_t Index, int32_t Count) {
    if (Count == 0) return;
    if (lines_.size() < MaxLineChanges) lines_.push_back({Rows, Index, Count});
    else reset_ = true;
    Touch();
}

void TAccessNotifier::StateChanged() { Touch(); }

void TAccessNotifier::FocusEntered() {
    focusEntered_ = true;
    Touch();
}

TAccessChanges TAccessNotifier::TakeChanges() {
    TAccessChanges c;
    pending_ = false;
    // Count changes the line changes do not explain were made at the end (ResizeGrid).
    int64_t cols = colCount_, rows = rowCount_;
    for (const TAccessLineChange& l : lines_) (l.Rows ? rows : cols) += l.Count;
    c.Lines = std::move(lines_);
    lines_.clear();
    if (cols != grid_.ColCount()) {
        const int32_t delta = static_cast<int32_t>(grid_.ColCount() - cols);
        c.Lines.push_back({false, static_cast<int32_t>(delta > 0 ? cols : cols + delta), delta});
    }
    if (rows != grid_.RowCount()) {
        const int32_t delta = static_cast<int32_t>(grid_.RowCount() - rows);
        c.Lines.push_back({true, static_cast<int32_t>(delta > 0 ? rows : rows + delta), delta});
    }
    c.Reset = reset_;
    reset_ = false;
    if (c.Reset) c.Lines.clear();
    colCount_ = grid_.ColCount();
    rowCount_ = grid_.RowCount();
    // Changed records are told only inside the grid as it is now.
    if (cells_ && !c.Reset) {
        TCellRange r = *cells_;
        r.Right = std::min(r.Right, colCount_ - 1);
        r.Bottom = std::min(r.Bottom, rowCount_ - 1);
        if (r.Left <= r.Right && r.Top <= r.Bottom) c.Cells = r;
    }
    cells_.reset();
    if (grid_.CurrentCell() != focus_ || focusEntered_) c.Focus = focus_ = grid_.CurrentCell();
    focusEntered_ = false;
    if (grid_.SelectedRange() != selection_) c.Selection = selection_ = grid_.SelectedRange();
    if (grid_.TopLeftCell() != topLeft_) c.TopLeft = topLeft_ = grid_.TopLeftCell();
    return c;
}

}  // namespace tavo

namespace tavo {

void TCustomTavoGrid::SetAccessListener(IAccessListener* Listener) {
    IAccessListener* old = nullptr;
    if (accessNotifier_) old = &accessNotifier_->Listener();
    if (old == Listener) return;
    // The model's change hook (set up with the grid) tells the notifier while there is one.
    accessNotifier_.reset();
    if (Listener && cellModel_) accessNotifier_ = std::make_unique<TAccessNotifier>(*this, *Listener);
    if (old) old->Detached();
}

void TCustomTavoGrid::AccessStateChanged() {
    if (accessNotifier_) accessNotifier_->StateChanged();
}

void TCustomTavoGrid::AccessLinesChanged(bool Rows, int32_t Index, int32_t Count) {
    if (accessNotifier_) accessNotifier_->LinesChanged(Rows, Index, Count);
}

}  // namespace tavo
