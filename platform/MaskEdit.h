// TCustomMaskEdit: a multi-line edit box with an optional edit mask (EditMask.h).
// The control itself holds the text, the selection and the caret and carries out the
// edit control's behaviour (keys, typing, clipboard messages), so the headless and
// the Qt window behave alike; the Qt window shows the text with the system's caret,
// selection and line wrapping and reports clicks that move the caret
// (IEditDisplay below).
//
// Positions (SelStart, EM_GETSEL, GetTextLen) count characters (code points) of the
// edit text, the text the box shows: with a mask that is one character per mask
// slot, blanks and literals included. Text is the value: without a mask the edit
// text itself, with one the mask's value (EditMask.h), which is empty for an entry
// left blank throughout.
//
// Key flow: KeyDown (fires OnKeyDown) -> the edit's own keys (caret moves, Delete,
// Shift+Insert, Ctrl+Insert); WMChar -> KeyPress (fires OnKeyPress; with a mask, types
// the character into the mask and consumes it) -> the edit control's default for
// what is left (typing, Backspace, Ctrl+C / Ctrl+V / Ctrl+X / Ctrl+Z as WMCopy /
// WMPaste / WMCut / WMUndo, Ctrl+A). Every change of the text asks EditCanModify first.
//
// Undo is the edit control's single level: the box keeps the text (and selection)
// from before the last change, a run of typed characters counting as one change;
// WMUndo swaps it with the text shown, so a second undo redoes. SetText and
// SetEditMask forget it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Control.h"
#include "platform/EditMask.h"

namespace tavo {

// A window that draws an edit control's text itself (the Qt peer) gets these calls;
// any other peer is simply invalidated.
class IEditDisplay {
public:
    virtual ~IEditDisplay() = default;
    // The text, the selection or the caret changed.
    virtual void EditContentChanged() = 0;
    // The formatting rectangle changed (EM_SETRECTNP).
    virtual void EditFormatRectChanged() = 0;
    // Scroll the caret into view (EM_SCROLLCARET).
    virtual void EditScrollCaret() = 0;
};

class TCustomMaskEdit : public TCustomControl {
public:
    explicit TCustomMaskEdit(TComponent* AOwner);

    // The value (see above) and the text shown.
    std::string Text() const;
    // Sets the text (through the mask when there is one), puts the caret at the start
    // and clears Modified, as WM_SETTEXT does. Not limited by MaxLength.
    void SetText(std::string_view Value);
    std::string EditText() const;
    const std::u32string& EditChars() const { return chars_; }
    int32_t GetTextLen() const { return static_cast<int32_t>(chars_.size()); }

    int32_t SelStart() const;
    int32_t SelLength() const;
    // Caret at Value (clamped), nothing selected.
    void SetSelStart(int32_t Value);
    // Selects Value characters from SelStart (clamped).
    void SetSelLength(int32_t Value);
    void SelectAll();
    // The active end of the selection, where the caret blinks.
    int32_t CaretPos() const { return static_cast<int32_t>(caret_); }
    int32_t SelAnchor() const { return static_cast<int32_t>(anchor_); }
    // The window moved the caret (a click, a drag): anchor and caret, clamped.
    void SetSelectionFromView(int32_t Anchor, int32_t Caret);

    // The most characters typing or pasting may leave in the box; 0 or less: no limit.
    // A mask fixes the length itself.
    int32_t MaxLength() const { return maxLength_; }
    void SetMaxLength(int32_t Value) { maxLength_ = Value; }
    const std::string& EditMask() const { return editMask_; }
    // Takes a new mask (with the format settings' date and time separators) and shows
    // the current value through it.
    void SetEditMask(std::string_view Value);
    const TEditMask& Mask() const { return mask_; }
    bool IsMasked() const { return mask_.Active(); }
    bool Modified() const { return modified_; }
    void SetModified(bool Value) { modified_ = Value; }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle Value);

    // Edit-control messages. EM_SETSEL: Start -1 removes the selection (the caret stays);
    // End -1 means the end of the text; positions beyond the text are clamped; the
    // caret goes to End.
    void EMGetSel(int32_t& Start, int32_t& End) const;
    void EMSetSel(int32_t Start, int32_t End);
    // The formatting rectangle, in client coordinates (the whole client area until set).
    void EMSetRectNP(const TRect& R);
    TRect FormatRect() const;
    void EMScrollCaret();

    // Validation on exit: with a mask and Modified, an entry whose required slots are
    // not all filled calls ValidateError. Returns whether the entry is valid.
    bool ValidateEdit();
    // Whether the entry satisfies the mask (always without a mask).
    bool EntryComplete() const;

    // Clipboard messages (plain text). Paste replaces the selection with the clipboard's
    // text (NUL and control characters other than tab and line breaks dropped, invalid
    // UTF-8 read as U+FFFD, cut to MaxLength; with a mask the characters are typed one
    // by one); Cut copies the selection, then clears it; Clear deletes the selection.
    virtual void WMPaste();
    virtual void WMCut();
    virtual void WMClear();
    virtual void WMCopy();
    virtual void WMUndo();
    bool CanUndo() const { return hasUndo_; }

    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyPress(char32_t& Key) override;
    void WMChar(char32_t CharCode) override;
    void CreateParams(TCreateParams& Params) override;
    // A multi-line edit wants arrows, characters and every key, Enter and Escape too.
    int WMGetDlgCode() override { return DLGC_WANTARROWS | DLGC_WANTALLKEYS | DLGC_HASSETSEL | DLGC_WANTCHARS; }
    void DoExit() override;
    void CMFontChanged() override;

    TNotifyEvent OnChange;

protected:
    // Whether the text may change now; every change asks.
    virtual bool EditCanModify() { return true; }
    // The entry does not satisfy the mask: beeps and raises Exception.
    virtual void ValidateError();
    // Replaces the selection with S (no mask; S is cut to MaxLength).
    // Typing: one typed character, which may join the run of typing before it in
    // one undo.
    void ReplaceSelection(std::u32string_view S, bool Typing = false);
    // Deletes the selection, or the character before (Backward) or after the caret.
    void DeleteChars(bool Backward);
    // The edit control's handling of a key the KeyDown chain left non-zero, and of a
    // character KeyPress left non-zero.
    void EditKeyDown(uint16_t Key, TShiftState Shift);
    void EditChar(char32_t C);
    void Select(size_t Anchor, size_t Caret);
    // The text changed: Modified, OnChange and the window.
    void TextChanged();
    void ContentChanged();
    // Called just before the text changes: what it holds now becomes the undo text,
    // unless Typing continues the run of typing that ended at the caret.
    void SaveUndo(bool Typing);
    void ForgetUndo();

private:
    std::u32string chars_;  // the edit text
    std::string editMask_;
    TEditMask mask_;
    size_t anchor_ = 0;
    size_t caret_ = 0;
    int32_t maxLength_ = 0;
    bool modified_ = false;
    TBorderStyle borderStyle_ = bsSingle;
    std::optional<TRect> formatRect_;
    // The single undo level (see above).
    std::u32string undoChars_;
    size_t undoAnchor_ = 0, undoCaret_ = 0;
    bool hasUndo_ = false;
    bool typingRun_ = false;  // the last change typed a character ending at runCaret_
    size_t runCaret_ = 0;
};

}  // namespace tavo
