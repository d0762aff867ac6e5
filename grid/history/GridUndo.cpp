// The grid's undo operations: the public front of its undo recorder.
#include "grid/TavoGrid.h"
#include "grid/history/UndoRecorder_p.h"

namespace tavo {

const TUndoHistory& TCustomTavoGrid::UndoHistory() const { return undoRecorder_->History(); }
bool TCustomTavoGrid::CanUndo() const { return undoRecorder_->CanUndo(); }
bool TCustomTavoGrid::CanRedo() const { return undoRecorder_->CanRedo(); }
void TCustomTavoGrid::ClearUndo() { undoRecorder_->Clear(); }
int32_t TCustomTavoGrid::UndoLimit() const { return undoRecorder_->Limit(); }
void TCustomTavoGrid::SetUndoLimit(int32_t Value) { undoRecorder_->SetLimit(Value); }
void TCustomTavoGrid::BeginUndoGroup() { undoRecorder_->Begin(); }
void TCustomTavoGrid::EndUndoGroup() { undoRecorder_->End(); }
void TCustomTavoGrid::AbortUndoGroup() noexcept { undoRecorder_->Abort(); }

// An open editor is closed first: its text is stored (a step of its own, which the
// undo then takes back) or dropped, so it can never write into a cell afterwards.
void TCustomTavoGrid::Undo() {
    CloseEditorForChange();
    undoRecorder_->Undo();
}

void TCustomTavoGrid::Redo() {
    CloseEditorForChange();
    undoRecorder_->Redo();
}

}  // namespace tavo
