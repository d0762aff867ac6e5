// The editor session's closing before a change (see EditorSession.h).
#include "grid/interaction/EditorSession.h"

#include "grid/TavoGrid.h"
#include "grid/interaction/InplaceEditor.h"

namespace tavo {

void TEditorSession::Close() {
    if (!Bound() || Storing) return;
    TInplaceEdit* editor = grid_.InplaceEditor();
    if (Loading || !editor) {
        Release();
        if (editor) editor->HideEditorWindow();
        grid_.editorActive_ = false;
        return;
    }
    grid_.editorActive_ = false;
    if (grid_.EditorTextValid()) {
        grid_.CloseInplaceEditor();
        return;
    }
    // A text the cell would refuse is dropped: the loaded one goes back into the box.
    editor->SetText(editor->TextAtLoad());
    Release();
    editor->HideEditorWindow();
}

void TEditorSession::CloseIfTouched(const TCellRange& Range) {
    if (Bound() && col_ >= Range.Left && col_ <= Range.Right && row_ >= Range.Top && row_ <= Range.Bottom) Close();
}

}  // namespace tavo
