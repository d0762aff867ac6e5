// The in-place editor: the grid's side (when the editor may show, loading it from
// the cell, placing it over the cell's merged area, storing its text, the focus
// hand-over) and the editor's own keys, number filter and paste.
//
// Flow: ShowInplaceEditor -> EditorActive -> UpdateInplaceEditor -> (create) ->
// LoadEditor -> LoadFromCell -> MoveEditorTo. HideInplaceEditor -> EditorTextAccepted
// -> CloseInplaceEditor -> StoreEditText -> SetCellEditText -> OnHideEdit ->
// HideEditorWindow. Typing into the grid: ShowEditorWithChar posts the character to
// the editor, so it arrives after the editor was loaded and shown.
#include "grid/interaction/InplaceEditor.h"

#include <algorithm>
#include <climits>

#include "grid/TavoGrid.h"
#include "grid/access/AccessEvents.h"
#include "grid/history/UndoRecorder_p.h"
#include "platform/Application.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/RunTime.h"

namespace tavo {

// ================================================================ the number rule

bool AcceptNumberText(std::string& S, int32_t& CaretPos, const TNumberEntryRules& Rules) {
    std::string d = S;
    // An empty candidate (an empty paste into an empty box) is accepted, as a lone
    // minus sign is.
    if (d.empty()) return true;
    if (static_cast<int64_t>(d.size()) > Rules.MaxLength) return false;
    for (char c : d)
        if (c != '-' && c != '.' && (c < '0' || c > '9')) return false;
    const bool hasMinus = d.find('-') != std::string::npos;
    if (!Rules.AllowNegative && hasMinus) return false;
    auto startsWith00 = [&] { return d.size() >= 2 && d[0] == '0' && d[1] == '0'; };
    if (Rules.DecLength == 0) {
        if (d.find('.') != std::string::npos) return false;
        if (Rules.AllowNegative) {
            if (d[0] == '-') d.erase(0, 1);
            if (d.find('-') != std::string::npos) return false;
            if (static_cast<int64_t>(d.size()) > int64_t{Rules.IntLength} + 1) return false;
        }
        return !startsWith00();
    }
    bool negative = false;
    if (Rules.AllowNegative && d[0] == '-') {
        d.erase(0, 1);
        negative = true;
        if (d.empty()) return true;
    }
    const size_t dot = d.find('.');
    const int64_t p = dot == std::string::npos ? 0 : static_cast<int64_t>(dot) + 1;
    const int64_t len = static_cast<int64_t>(d.size());
    if (p > 0 && len - p > Rules.DecLength) return false;
    if (p == 0 && len > Rules.IntLength) return false;
    if (p > int64_t{Rules.IntLength} + 1) return false;
    if (startsWith00()) return false;
    if (d[0] == '.') {
        // Built by appending: GCC 12 warns falsely (-Wrestrict) about insert here.
        const size_t at = negative && !S.empty() ? 1 : 0;
        std::string withZero = S.substr(0, at);
        withZero += '0';
        withZero += S.substr(at);
        S = std::move(withZero);
        if (CaretPos < INT32_MAX) ++CaretPos;
        d.erase(0, 1);
    } else if (p > 0) {
        d.erase(static_cast<size_t>(p - 1), 1);
    }
    return d.find('-') == std::string::npos && d.find('.') == std::string::npos;
}

// ================================================================ the grid's side

TInplaceEdit* TCustomTavoGrid::CreateInplaceEditor() { return new TInplaceEdit(*this); }

bool TCustomTavoGrid::CanShowEditor() {
    return HasOption(options_, goEditing) && !HasOption(options_, goRowSelect) && editorActive_ &&
           HandleAllocated() && (HasOption(options_, goAlwaysShowEditor) || HasGridFocus()) &&
           !CellAt(selection_.Current().X, selection_.Current().Y).ReadOnly;
}

std::string TCustomTavoGrid::GetCellEditMask(int32_t ACol, int32_t ARow) {
    std::string value;
    if (OnGetEditMask) OnGetEditMask(this, ACol, ARow, value);
    return value;
}

void TCustomTavoGrid::ShowInplaceEditor() {
    const TGridLayout L = ComputeLayout();
    const TCellCoord maxTL = TopLeftToShow({colCount_ - 1, rowCount_ - 1}, L);
    if (selection_.Current().X < topLeftCell_.X || selection_.Current().Y < topLeftCell_.Y) {
        const TCellCoord tl{std::min(selection_.Current().X, maxTL.X), std::min(selection_.Current().Y, maxTL.Y)};
        if (!(tl == topLeftCell_)) SetTopLeftCell(tl.X, tl.Y);
    } else if (selection_.Current().X > L.Horz.LastFullIndex || selection_.Current().Y > L.Vert.LastFullIndex) {
        // A cell right of or below the view is brought into it as well: an editor is
        // never opened where the user cannot see it.
        ScrollCellIntoView(selection_.Current());
    }
    editorActive_ = true;
    UpdateInplaceEditor();
}

void TCustomTavoGrid::HideInplaceEditor() {
    if (!EditorTextAccepted()) return;
    editorActive_ = false;
    CloseInplaceEditor();
}

bool TCustomTavoGrid::EditorTextAccepted() {
    TInplaceEdit* editor = inplaceEditor_.get();
    const int32_t col = editorSession_.Col(), row = editorSession_.Row();
    if (!editor || !editorSession_.Bound() || col >= colCount_ || row >= rowCount_) return true;
    const std::string text = editor->Text();
    if (text == editor->TextAtLoad()) return true;
    // A focus change caused by the message box itself keeps the editor as it is.
    if (editorSession_.Checking) return false;
    editorSession_.Checking = true;
    struct Reset {
        bool& Flag;
        ~Reset() { Flag = false; }
    } reset{editorSession_.Checking};
    if (!editor->ValidateEntry()) return false;
    const char* rejection = EditorTextRejection(text);
    if (!rejection) return true;
    ShowErrorBox(CellMessagePrefix(col, row) + rejection);
    if (editor->Showing() && (Focused() || editor->Focused()) && editor->CanFocus()) editor->SetFocus();
    return false;
}

bool TCustomTavoGrid::EditorTextValid() {
    TInplaceEdit* editor = inplaceEditor_.get();
    const int32_t col = editorSession_.Col(), row = editorSession_.Row();
    if (!editor || !editorSession_.Bound() || col >= colCount_ || row >= rowCount_) return true;
    const std::string text = editor->Text();
    if (text == editor->TextAtLoad()) return true;
    return editor->EntryComplete() && !EditorTextRejection(text);
}

const char* TCustomTavoGrid::EditorTextRejection(const std::string& Text) const {
    const TCellInfo& c = CellAt(editorSession_.Col(), editorSession_.Row());
    if (!c.ShowForeText || c.ForeText == Text) return nullptr;
    const char* rejection = nullptr;
    try {
        switch (c.DataStyle) {
            case dsNumber:
                rejection = SInvalidNumber;
                FormatNumberText(Text, c.IntLength, c.DecLength, c.TrailingZero, c.ZeroNull, c.ThousandSep);
                break;
            case dsDate:
                rejection = SInvalidDate;
                if (!Text.empty()) StrToDate(Text);
                break;
            case dsTime:
                rejection = SInvalidTime;
                if (!Text.empty()) StrToTime(Text);
                break;
            default: break;
        }
    } catch (const EConvertError&) {
        return rejection;
    }
    return nullptr;
}

void TCustomTavoGrid::UpdateInplaceEditor() {
    if (!CanShowEditor()) return;
    if (!inplaceEditor_) {
        inplaceEditor_.reset(CreateInplaceEditor());
        LoadEditor();
    } else if (!editorSession_.Holds(selection_.Current().X, selection_.Current().Y)) {
        CloseInplaceEditor();
        LoadEditor();
    }
    // A handler run by the load may have closed the session (it changed the grid).
    if (!CanShowEditor() || !editorSession_.Bound()) return;
    inplaceEditor_->MoveEditorTo(InplaceEditorRect(), true);
}

TRect TCustomTavoGrid::InplaceEditorRect() const {
    const TCellRange& m = CellSpan(selection_.Current().X, selection_.Current().Y);
    const TRect a = CellPixelRect(m.Left, m.Top), b = CellPixelRect(m.Right, m.Bottom);
    // Cell rectangles are pinned to the 32-bit range; the inset must not leave it.
    auto inset = [](int32_t V, int32_t By) {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{V} + By, INT32_MIN, INT32_MAX));
    };
    return TRect{inset(a.Left, 2), inset(a.Top, 2), inset(b.Right, -2), inset(b.Bottom, -2)};
}

void TCustomTavoGrid::LoadEditor() {
    editorSession_.Bind(selection_.Current().X, selection_.Current().Y);
    const uint32_t session = editorSession_.Generation();
    TInplaceEdit& editor = *inplaceEditor_;
    editorSession_.Loading = true;
    try {
        editor.LoadFromCell();
    } catch (...) {
        editorSession_.Loading = false;
        throw;
    }
    editorSession_.Loading = false;
    // A handler run by the load (OnGetEditText, OnGetEditMask) changed the grid and
    // closed the session: the editor holds no cell now.
    if (!editorSession_.Bound() || editorSession_.Generation() != session) return;
    editorSession_.CanModify = editor.MaxLength() != -1;
    if (!editor.Text().empty()) editor.EMSetSel(editor.GetTextLen(), editor.GetTextLen());
    if (accessNotifier_) accessNotifier_->Listener().EditorLoaded();
}

void TCustomTavoGrid::StoreEditText() {
    const int32_t col = editorSession_.Col(), row = editorSession_.Row();
    if (!inplaceEditor_ || !editorSession_.Bound() || col > colCount_ - 1 || row > rowCount_ - 1) return;
    editorSession_.Storing = true;
    try {
        // The focus may already stand on the next cell (a key moved it): the step
        // goes back to the cell the text was typed into, with the selection it had.
        TUndoGuard undo(*this, TCellCoord{col, row});
        SetCellEditText(col, row, inplaceEditor_->Text());
    } catch (...) {
        editorSession_.Storing = false;
        throw;
    }
    editorSession_.Storing = false;
}

void TCustomTavoGrid::CloseInplaceEditor() {
    if (!inplaceEditor_) return;
    auto finish = [this] {
        editorSession_.Release();
        inplaceEditor_->HideEditorWindow();
    };
    try {
        StoreEditText();
        const int32_t col = editorSession_.Col(), row = editorSession_.Row();
        if (editorSession_.Bound() && OnHideEdit) OnHideEdit(this, col, row, inplaceEditor_->Text());
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TCustomTavoGrid::CloseEditorForChange() { editorSession_.Close(); }

void TCustomTavoGrid::ShowEditorWithChar(char32_t Ch) {
    ShowInplaceEditor();
    // Only an editor that holds a cell takes the character; it is posted, so it
    // arrives after the editor was loaded and shown.
    if (!inplaceEditor_ || !editorSession_.Bound()) return;
    TInplaceEdit* editor = inplaceEditor_.get();
    editor->PostMessage([editor, Ch] {
        if (editor->Grid().EditCol() != -1) editor->WMChar(Ch);
    });
}

void TCustomTavoGrid::DoExit() {
    TCustomControl::DoExit();
    if (!HasOption(options_, goAlwaysShowEditor)) HideInplaceEditor();
}

void TCustomTavoGrid::WMSetFocus(TCustomControl* Previous) {
    TCustomControl::WMSetFocus(Previous);
    if (Previous && Previous == inplaceEditor_.get()) return;
    if (accessNotifier_) accessNotifier_->FocusEntered();
    RepaintRange(selection_.Range());
    UpdateInplaceEditor();
}

void TCustomTavoGrid::WMKillFocus(TCustomControl* Next) {
    // Focus going to the editor stays inside the grid: a press that opens the editor
    // hands it the focus with the button still down, and the drag goes on.
    if (Next && Next == inplaceEditor_.get()) return;
    // Any other window taking the focus mid-gesture is the lost capture.
    if (mouseState_ != msIdle) CancelMouseAction();
    RepaintRange(selection_.Range());
    if (inplaceEditor_) HideInplaceEditor();
    DoExit();
}

void TCustomTavoGrid::WMImeStartComposition() {
    // Composed text opens the editor as typing does; the composition goes on there.
    if (HasOption(options_, goEditing)) ShowInplaceEditor();
}

std::optional<TRect> TCustomTavoGrid::InputCaretRect() { return InplaceEditorRect(); }

// ================================================================ the editor

TInplaceEdit::TInplaceEdit(TCustomTavoGrid& Grid) : TCustomMaskEdit(&Grid), grid_(Grid) {
    SetCtl3D(false);
    SetTabStop(false);
    SetBorderStyle(bsSingle);
    SetVisible(false);
}

const TCellInfo* TInplaceEdit::EditorCell() const {
    if (loadedCol_ != grid_.EditCol() || loadedRow_ != grid_.EditRow() || loadedCol_ < 0 || loadedRow_ < 0 ||
        loadedCol_ >= grid_.ColCount() || loadedRow_ >= grid_.RowCount())
        return nullptr;
    return &grid_.CellAt(loadedCol_, loadedRow_);
}

void TInplaceEdit::LoadFromCell() {
    SetText("");
    const TCellCoord cur = grid_.CurrentCell();
    // A copy: the handlers asked below may change the grid and dispose the record.
    const TCellInfo c = grid_.CellAt(cur.X, cur.Y);
    loadedCol_ = cur.X;
    loadedRow_ = cur.Y;
    dataStyle_ = c.DataStyle;
    numberRules_ = {c.MaxLength, c.IntLength, c.DecLength, c.AllowNegative};
    std::string value;
    // A handler that changed the grid closed the session: the load ends there.
    auto stillBound = [&] { return grid_.EditCol() == cur.X && grid_.EditRow() == cur.Y; };
    if (c.ShowForeText) {
        switch (c.DataStyle) {
            case dsText: SetEditMask(grid_.GetCellEditMask(cur.X, cur.Y)); break;
            case dsDate: SetEditMask("9999/99/99;1; "); break;
            case dsTime: SetEditMask("00:00:00;1; "); break;
            default: SetEditMask(""); break;
        }
        if (!stillBound()) return;
        grid_.GetCellEditText(cur.X, cur.Y, value);
        if (c.DataStyle == dsNumber && c.ThousandSep) value = StripThousandSeparators(value);
        SetText(value);
        SetMaxLength(grid_.GetCellEditLimit());
    } else {
        SetEditMask("");
        grid_.GetCellEditText(cur.X, cur.Y, value);
        SetText(value);
        SetMaxLength(0);
    }
    textAtLoad_ = Text();
    SetColor(c.Color);
    TFont font;
    font.Name = c.FontName;
    font.Size = c.FontSize;
    font.Style = c.FontStyle;
    font.Color = c.FontColor;
    SetFont(font);
}

void TInplaceEdit::AdjustTextRect() {
    EMSetRectNP({2, 2, Width() - 2, Height()});
    EMScrollCaret();
}

void TInplaceEdit::InvalidateEditorArea() {
    if (!HandleAllocated()) return;
    Invalidate();
    // The grid's pixels under the editor's client area.
    const int32_t fx = (Width() - ClientWidth()) / 2, fy = (Height() - ClientHeight()) / 2;
    if (grid_.HandleAllocated())
        grid_.Peer().InvalidateRect(TRect{Left() + fx, Top() + fy, Left() + fx + ClientWidth(), Top() + fy + ClientHeight()});
}

void TInplaceEdit::MoveEditorTo(TRect Loc, bool Redraw) {
    if (Loc.IsEmpty()) {
        HideEditorWindow();
        return;
    }
    HandleNeeded();
    Redraw = Redraw || !Showing();
    InvalidateEditorArea();
    SetBounds(Loc.Left, Loc.Top, Loc.Width(), Loc.Height());
    SetVisible(true);
    AdjustTextRect();
    if (Redraw) InvalidateEditorArea();
    if (grid_.Focused() && CanFocus()) SetFocus();
}

void TInplaceEdit::HideEditorWindow() {
    if (!HandleAllocated() || !Showing()) return;
    InvalidateEditorArea();
    // The focus goes to the grid first, so hiding the editor moves it nowhere else.
    if (Focused() && grid_.CanFocus()) grid_.SetFocus();
    SetVisible(false);
    SetBounds(0, 0, 0, 0);
}

void TInplaceEdit::CaretToEnd() { EMSetSel(INT32_MAX, -1); }

bool TInplaceEdit::AcceptNumberText(std::string& S, int32_t& CaretPos) const {
    if (dataStyle_ != dsNumber) return true;
    return tavo::AcceptNumberText(S, CaretPos, numberRules_);
}

bool TInplaceEdit::ValidateEntry() {
    if (EntryComplete()) return true;
    size_t gap = 0;
    MaskEntryComplete(Mask(), EditChars(), &gap);
    SetSelStart(static_cast<int32_t>(gap));
    ValidateError();
    return false;
}

bool TInplaceEdit::EditCanModify() { return grid_.EditorCanModify(); }

void TInplaceEdit::ValidateError() { ShowInfoBox(SEditFormatError); }

int TInplaceEdit::WMGetDlgCode() {
    int code = TCustomMaskEdit::WMGetDlgCode();
    if (HasOption(grid_.Options(), goTabs)) code |= DLGC_WANTTAB;
    return code;
}

void TInplaceEdit::KeyDown(uint16_t& Key, TShiftState Shift) {
    using namespace vk;
    auto sendToGrid = [&] {
        grid_.KeyDown(Key, Shift);
        Key = 0;
    };
    int32_t start = 0, end = 0;
    EMGetSel(start, end);
    const int32_t len = GetTextLen();
    const bool leftSide = start == 0 && (end == 0 || end == len);
    const bool rightSide = (start == 0 || start == end) && end == len;
    const bool ctrl = (Shift & ssCtrl) != 0;
    switch (Key) {
        case VK_TAB:
            if (!(Shift & ssAlt)) sendToGrid();
            break;
        case VK_PRIOR:
        case VK_NEXT:
        case VK_UP:
        case VK_DOWN: sendToGrid(); break;
        case VK_ESCAPE:
            SetText(textAtLoad_);
            sendToGrid();
            break;
        case VK_LEFT:
            if (!ctrl && leftSide) sendToGrid();
            break;
        case VK_RIGHT:
            if (!ctrl && rightSide) sendToGrid();
            break;
        case VK_HOME:
            if (!ctrl && leftSide) {
                Key = VK_LEFT;
                sendToGrid();
            }
            break;
        case VK_END:
            if (!ctrl && rightSide) {
                Key = VK_RIGHT;
                sendToGrid();
            }
            break;
        case VK_INSERT:
            if (Shift == 0)
                sendToGrid();
            else if (Shift == ssShift && !grid_.EditorCanModify())
                Key = 0;
            break;
        case VK_F2:
            if (grid_.OnKeyDown) grid_.OnKeyDown(&grid_, Key, Shift);
            if (Key == VK_F2) {
                CaretToEnd();
                return;
            }
            break;
        default: break;
    }
    if (Key == VK_DELETE && !grid_.EditorCanModify()) Key = 0;
    if (Key != 0) {
        if (grid_.OnKeyDown) grid_.OnKeyDown(&grid_, Key, Shift);
        TCustomMaskEdit::KeyDown(Key, Shift);
    }
}

void TInplaceEdit::KeyPress(char32_t& Key) {
    grid_.KeyPress(Key);
    if (Key >= 32 && !grid_.EditAcceptsKey(Key)) {
        Key = 0;
        MessageBeep(0);
    }
    if (Key == 8 || Key == 22 || Key == 24 || Key >= 32) {
        if (!grid_.EditorCanModify()) Key = 0;
    } else if (Key == 9 || Key == 27) {
        Key = 0;
    } else if (Key == 13) {
        int32_t start = 0, end = 0;
        EMGetSel(start, end);
        if (start == 0 && end == GetTextLen())
            CaretToEnd();
        else
            SelectAll();
        Key = 0;
    }
    switch (dataStyle_) {
        case dsText:
        case dsDate:
        case dsTime: TCustomMaskEdit::KeyPress(Key); break;
        case dsNumber:
            switch (Key) {
                case 0: case 3: case 8: case 9: case 13: case 22: case 24: case 26: case 27: break;
                default:
                    TypeNumberChar(Key);
                    Key = 0;
                    break;
            }
            break;
        default: break;
    }
}

void TInplaceEdit::TypeNumberChar(char32_t Key) {
    // The character goes in at the start of the selection, which is not replaced
    // (the number rule judges the text as it would read with the character added);
    // the result must keep the number rule.
    const int32_t start = SelStart();
    std::u32string chars = Utf8ToCodePoints(Text());
    const size_t at = std::min(static_cast<size_t>(start), chars.size());
    chars.insert(at, 1, Key);
    std::string s = CodePointsToUtf8(chars);
    int32_t caret = start + 1;
    if (AcceptNumberText(s, caret)) {
        SetText(s);
        SetModified(true);
        SetSelStart(caret);
    }
}

void TInplaceEdit::WMPaste() {
    if (!grid_.EditorCanModify()) return;
    if (dataStyle_ == dsText) {
        TCustomMaskEdit::WMPaste();
        return;
    }
    const std::optional<std::string> clip = Platform().GetClipboardText();
    if (!clip) return;
    std::u32string c = Utf8ToCodePoints(*clip);
    std::erase_if(c, [](char32_t ch) { return ch < U' ' || ch == 0x7F; });
    const std::u32string text = Utf8ToCodePoints(Text());
    const size_t p = std::min(static_cast<size_t>(SelStart()), text.size());
    const size_t l = std::min(static_cast<size_t>(SelLength()), text.size() - p);
    std::string s = CodePointsToUtf8(text.substr(0, p) + c + text.substr(p + l));
    int32_t newPos = static_cast<int32_t>(std::min<size_t>(p + c.size(), INT32_MAX));
    if (AcceptNumberText(s, newPos)) {
        SetText(s);
        SetModified(true);
        SetSelStart(newPos);
    }
}

void TInplaceEdit::WMCut() {
    if (grid_.EditorCanModify()) TCustomMaskEdit::WMCut();
}

void TInplaceEdit::WMClear() {
    if (grid_.EditorCanModify()) TCustomMaskEdit::WMClear();
}

void TInplaceEdit::KeyUp(uint16_t& Key, TShiftState Shift) { grid_.KeyUp(Key, Shift); }

void TInplaceEdit::DblClick() { grid_.DblClick(); }

bool TInplaceEdit::PressIsDoubleClick(uint32_t Time) {
    // Message times wrap: the difference is taken modulo 2^32 as the window system
    // takes it. A ClickTime of 0 is one already used (or never set).
    const bool twice = ClickTime != 0 && Time - ClickTime < GetDoubleClickTime();
    ClickTime = 0;
    return twice;
}

bool TInplaceEdit::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    return grid_.DoMouseWheelDown(Shift, MousePos);
}

bool TInplaceEdit::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) { return grid_.DoMouseWheelUp(Shift, MousePos); }

void TInplaceEdit::WMSetFocus(TCustomControl* Previous) {
    TCustomMaskEdit::WMSetFocus(Previous);
    // From outside the grid: the grid counts as focused again.
    if (Previous != &grid_) grid_.RepaintRange(grid_.SelectedRange());
}

void TInplaceEdit::WMKillFocus(TCustomControl* Next) {
    TCustomMaskEdit::WMKillFocus(Next);
    // The focus leaves the grid and its editor: the grid is exited, and a gesture
    // that the press on the grid started has lost its capture.
    if (Next != &grid_) {
        if (grid_.MouseState() != msIdle) grid_.CancelMouseAction();
        grid_.RepaintRange(grid_.SelectedRange());
        grid_.DoExit();
    }
}

}  // namespace tavo
