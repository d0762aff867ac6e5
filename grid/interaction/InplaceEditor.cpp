// The in-place editor. Until the editor itself is built, showing and hiding it
// only switches editor mode.
#include "grid/interaction/InplaceEditor.h"
#include "grid/TavoGrid.h"

namespace tavo {

TInplaceEdit::TInplaceEdit(TCustomTavoGrid& Grid) : TCustomMaskEdit(&Grid), grid_(Grid) {}

TInplaceEdit* TCustomTavoGrid::CreateInplaceEditor() { return new TInplaceEdit(*this); }
bool TCustomTavoGrid::CanShowEditor() { return true; }
// FIXME: the editor window comes with the in-place editor.
void TCustomTavoGrid::ShowInplaceEditor() { editorActive_ = true; }
void TCustomTavoGrid::HideInplaceEditor() { editorActive_ = false; }
void TCustomTavoGrid::UpdateInplaceEditor() {}
void TCustomTavoGrid::ShowEditorWithChar(char32_t) { ShowInplaceEditor(); }
void TCustomTavoGrid::DoExit() { TCustomControl::DoExit(); }

}  // namespace tavo
