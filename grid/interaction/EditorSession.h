// The editor session: the open in-place editor's binding to the one cell whose text
// it holds. Private to the grid unit.
//
// The binding is by cell, not by place: an action that may move or rewrite cells
// (inserting or deleting, pasting, clearing, filling, undo and redo, a block load, a
// change of the counts, a host writing the bound cell's text) first closes the
// session through Close, which stores the text when the cell's rules accept it and
// otherwise drops it, putting the loaded text back; nothing is shown to the user.
// So the editor never writes a text into a cell other than the one it was typed for.
// A session closed while the editor is being loaded (a handler changed the grid
// from OnGetEditText) ends without storing, and the load stops there.
#pragma once

#include <cstdint>

#include "grid/GridTypes.h"

namespace tavo {

class TCustomTavoGrid;

class TEditorSession {
public:
    explicit TEditorSession(TCustomTavoGrid& Grid) : grid_(Grid) {}
    TEditorSession(const TEditorSession&) = delete;
    TEditorSession& operator=(const TEditorSession&) = delete;

    bool Bound() const { return col_ >= 0 && row_ >= 0; }
    int32_t Col() const { return col_; }
    int32_t Row() const { return row_; }
    bool Holds(int32_t ACol, int32_t ARow) const { return Bound() && col_ == ACol && row_ == ARow; }

    void Bind(int32_t ACol, int32_t ARow) {
        col_ = ACol;
        row_ = ARow;
        ++generation_;
    }
    void Release() { col_ = row_ = -1; }
    // Changes each time the session is bound: a load that finds another number when
    // its handlers return was closed under it.
    uint32_t Generation() const { return generation_; }

    // Ends the session before a change (see above). Does nothing while the session
    // itself is storing its text.
    void Close();
    // Close when Range (cell coordinates) holds the bound cell.
    void CloseIfTouched(const TCellRange& Range);

    // Set while the editor's text is being stored or its cell loaded.
    bool Storing = false;
    bool Loading = false;
    // EditorTextAccepted is showing its message.
    bool Checking = false;
    // The editor may change its text (the cell's limit allows it).
    bool CanModify = true;

private:
    TCustomTavoGrid& grid_;
    int32_t col_ = -1, row_ = -1;
    uint32_t generation_ = 0;
};

}  // namespace tavo
