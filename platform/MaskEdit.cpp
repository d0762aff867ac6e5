// The masked edit box: text, selection and caret, the edit control's keys and
// characters, the clipboard messages and the mask's typing and validation.
#include "platform/MaskEdit.h"

#include <algorithm>
#include <climits>

#include "platform/Application.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/RunTime.h"

namespace tavo {

namespace {

// Line breaks count as space, so Ctrl+Left and Ctrl+Right can cross from one line to the next.
bool IsSpace(char32_t C) { return C == U' ' || C == U'\t' || C == U'\r' || C == U'\n'; }

// Pasted text: NUL and control characters other than tab and line breaks are dropped.
std::u32string CleanPasted(std::string_view Utf8) {
    std::u32string s = Utf8ToCodePoints(Utf8);
    std::erase_if(s, [](char32_t c) { return (c < U' ' && c != U'\t' && c != U'\r' && c != U'\n') || c == 0x7F; });
    return s;
}

}  // namespace

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomControl(AOwner, TEditWindow{}) {}

// ---------------------------------------------------------------- text and selection

std::string TCustomMaskEdit::Text() const {
    return CodePointsToUtf8(IsMasked() ? MaskTextValue(mask_, chars_) : chars_);
}

std::string TCustomMaskEdit::EditText() const { return CodePointsToUtf8(chars_); }

// Sets text from the program: it neither asks EditCanModify nor stores an undo level. modified_ is
// cleared before OnChange fires, so a handler already sees an unmodified box, and OnChange fires
// even when the text stays the same.
void TCustomMaskEdit::SetText(std::string_view Value) {
    std::u32string v = Utf8ToCodePoints(Value);
    chars_ = IsMasked() ? MaskEditText(mask_, v) : std::move(v);
    anchor_ = caret_ = 0;
    modified_ = false;
    ForgetUndo();
    ContentChanged();
    if (OnChange) OnChange(this);
}

void TCustomMaskEdit::SetEditMask(std::string_view Value) {
    // Read the value before mask_ is replaced: Text() decodes chars_ through mask_, and the old
    // slots would not fit the new layout.
    const std::string value = Text();
    editMask_ = std::string(Value);
    const TFormatSettings& fs = FormatSettings();
    mask_ = ParseEditMask(editMask_, static_cast<unsigned char>(fs.DateSeparator),
                          static_cast<unsigned char>(fs.TimeSeparator));
    std::u32string v = Utf8ToCodePoints(value);
    chars_ = IsMasked() ? MaskEditText(mask_, v) : std::move(v);
    anchor_ = caret_ = 0;
    // The stored undo text was laid out for the former mask, so it cannot be kept. Unlike SetText,
    // this method leaves modified_ alone and does not fire OnChange.
    ForgetUndo();
    ContentChanged();
}

int32_t TCustomMaskEdit::SelStart() const { return static_cast<int32_t>(std::min(anchor_, caret_)); }

int32_t TCustomMaskEdit::SelLength() const {
    return static_cast<int32_t>(std::max(anchor_, caret_) - std::min(anchor_, caret_));
}

// The other selection setters end here. Both ends are clamped to the text, and an unchanged
// selection returns without telling the window. typingRun_ needs no reset, because SaveUndo
// compares the caret with runCaret_.
void TCustomMaskEdit::Select(size_t Anchor, size_t Caret) {
    Anchor = std::min(Anchor, chars_.size());
    Caret = std::min(Caret, chars_.size());
    if (Anchor == anchor_ && Caret == caret_) return;
    anchor_ = Anchor;
    caret_ = Caret;
    ContentChanged();
}

void TCustomMaskEdit::SetSelStart(int32_t Value) {
    const size_t p = static_cast<size_t>(std::max(Value, 0));
    Select(p, p);
}

void TCustomMaskEdit::SetSelLength(int32_t Value) {
    const size_t start = static_cast<size_t>(SelStart());
    // The caret ends up at the right end whichever way the selection ran: with anchor 5 and caret
    // 2, a length of 1 gives anchor 2 and caret 3.
    Select(start, start + static_cast<size_t>(std::max(Value, 0)));
}

void TCustomMaskEdit::SelectAll() { Select(0, chars_.size()); }

void TCustomMaskEdit::SetSelectionFromView(int32_t Anchor, int32_t Caret) {
    Select(static_cast<size_t>(std::max(Anchor, 0)), static_cast<size_t>(std::max(Caret, 0)));
}

void TCustomMaskEdit::EMGetSel(int32_t& Start, int32_t& End) const {
    Start = SelStart();
    End = Start + SelLength();
}

void TCustomMaskEdit::EMSetSel(int32_t Start, int32_t End) {
    const size_t len = chars_.size();
    if (Start == -1) {
        Select(caret_, caret_);
        return;
    }
    // Start may lie beyond End. In a long enough text, (5, 2) gives anchor 5 and caret 2, which
    // EMGetSel reports as 2 and 5.
    const size_t s = Start < 0 ? 0 : std::min(static_cast<size_t>(Start), len);
    const size_t e = End < 0 ? len : std::min(static_cast<size_t>(End), len);
    Select(s, e);
}

void TCustomMaskEdit::EMSetRectNP(const TRect& R) {
    formatRect_ = R;
    if (auto* display = dynamic_cast<IEditDisplay*>(&Peer()))
        display->EditFormatRectChanged();
    else
        Invalidate();
}

TRect TCustomMaskEdit::FormatRect() const {
    return formatRect_ ? *formatRect_ : TRect{0, 0, ClientWidth(), ClientHeight()};
}

void TCustomMaskEdit::EMScrollCaret() {
    if (auto* display = dynamic_cast<IEditDisplay*>(&Peer())) display->EditScrollCaret();
}

void TCustomMaskEdit::SetBorderStyle(TBorderStyle Value) {
    if (borderStyle_ == Value) return;
    borderStyle_ = Value;
    // The border is chosen in CreateParams, so the window must be created again to show a new
    // style.
    RecreateWnd();
}

void TCustomMaskEdit::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    if (borderStyle_ == bsSingle) {
        if (Ctl3D())
            Params.ExStyle |= WS_EX_CLIENTEDGE;
        else
            Params.Style |= WS_BORDER;
    }
}

void TCustomMaskEdit::CMFontChanged() {
    TCustomControl::CMFontChanged();
    Invalidate();
}

void TCustomMaskEdit::ContentChanged() {
    if (auto* display = dynamic_cast<IEditDisplay*>(&Peer()))
        display->EditContentChanged();
    else
        Invalidate();
}

void TCustomMaskEdit::TextChanged() {
    // Callers must have placed caret_ already: the position stored here is where the next typed
    // character has to start to join the same undo run.
    runCaret_ = caret_;
    modified_ = true;
    ContentChanged();
    if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------- editing

void TCustomMaskEdit::SaveUndo(bool Typing) {
    // Typing "abc" into an empty box stores the empty text at the first character; the next two
    // find the caret at runCaret_ (1, then 2) and keep that level, so one undo removes all three.
    // A selection, or a caret standing elsewhere, starts a new level.
    const bool continues = Typing && typingRun_ && anchor_ == caret_ && caret_ == runCaret_;
    if (!continues) {
        undoChars_ = chars_;
        undoAnchor_ = anchor_;
        undoCaret_ = caret_;
        hasUndo_ = true;
    }
    typingRun_ = Typing;
}

void TCustomMaskEdit::ForgetUndo() {
    undoChars_.clear();
    undoChars_.shrink_to_fit();
    hasUndo_ = typingRun_ = false;
}

void TCustomMaskEdit::WMUndo() {
    if (!hasUndo_ || !EditCanModify()) return;
    std::swap(chars_, undoChars_);
    std::swap(anchor_, undoAnchor_);
    std::swap(caret_, undoCaret_);
    // TextChanged sets runCaret_ to the restored caret, so with the run still open the next typed
    // character would join it and store no new undo level.
    typingRun_ = false;
    TextChanged();
}

// Both branches work out the result first and call SaveUndo just before chars_ changes, so input
// that has no effect leaves the undo level as it was.
void TCustomMaskEdit::ReplaceSelection(std::u32string_view S, bool Typing) {
    const size_t start = std::min(anchor_, caret_), end = std::max(anchor_, caret_);
    if (IsMasked()) {
        // Typed one by one into the slots; a character that fits nowhere is skipped.
        std::u32string text = chars_;
        MaskClearRange(mask_, text, start, end);
        size_t caret = start;
        for (char32_t c : S) {
            size_t next = caret;
            // The caret is passed as both ends, an empty selection, because the selected slots
            // were cleared above. The caret advances only when the character was accepted.
            if (MaskTypeChar(mask_, text, caret, caret, c, next)) caret = next;
            if (caret >= text.size()) break;
        }
        // Ends here only if neither text nor selection would change. Pasting the characters
        // already there still counts as a change when it moves the caret.
        if (text == chars_ && caret == caret_ && caret == anchor_) return;
        SaveUndo(Typing);
        chars_ = std::move(text);
        anchor_ = caret_ = caret;
        TextChanged();
        return;
    }
    std::u32string_view insert = S;
    if (maxLength_ > 0) {
        const size_t kept = chars_.size() - (end - start);
        // With a limit of 10, 8 characters and 3 of them selected, 5 are kept and 5 may come in.
        // SetText can exceed the limit, so the comparison keeps the unsigned subtraction from
        // wrapping.
        const size_t room = static_cast<size_t>(maxLength_) > kept ? static_cast<size_t>(maxLength_) - kept : 0;
        insert = insert.substr(0, room);
    }
    // With a selection the code goes on even if nothing fits, and the selection is then just
    // deleted.
    if (insert.empty() && start == end) return;
    SaveUndo(Typing);
    chars_.replace(start, end - start, insert);
    anchor_ = caret_ = start + insert.size();
    TextChanged();
}

// Callers ask EditCanModify beforehand; this method does not. Without a mask characters are erased
// and the text shrinks, while with one the slots are cleared through MaskClearRange.
void TCustomMaskEdit::DeleteChars(bool Backward) {
    size_t start = std::min(anchor_, caret_), end = std::max(anchor_, caret_);
    if (IsMasked()) {
        if (start == end) {
            if (Backward) {
                const size_t p = PrevInputSlot(mask_, caret_);
                // SIZE_MAX means no input slot lies before the caret, so Backspace just moves the
                // caret to the start.
                if (p == SIZE_MAX) {
                    Select(0, 0);
                    return;
                }
                start = p;
            } else {
                start = NextInputSlot(mask_, caret_);
                if (start >= chars_.size()) return;
            }
            end = start + 1;
        }
        SaveUndo(false);
        MaskClearRange(mask_, chars_, start, end);
        // Backspace moves to the cleared slot, but Delete leaves the caret where it was, or at the
        // left end of the selection. With the caret at 2 and the next input slot at 3, Delete
        // clears 3 and stays at 2.
        anchor_ = caret_ = Backward ? start : std::min(anchor_, caret_);
        TextChanged();
        return;
    }
    if (start == end) {
        if (Backward) {
            if (start == 0) return;
            --start;
        } else {
            if (end >= chars_.size()) return;
            ++end;
        }
    }
    SaveUndo(false);
    chars_.erase(start, end - start);
    anchor_ = caret_ = start;
    TextChanged();
}

void TCustomMaskEdit::KeyDown(uint16_t& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key != 0) EditKeyDown(Key, Shift);
}

void TCustomMaskEdit::EditKeyDown(uint16_t Key, TShiftState Shift) {
    using namespace vk;
    const bool shift = (Shift & ssShift) != 0, ctrl = (Shift & ssCtrl) != 0;
    const size_t len = chars_.size();
    // With Shift the anchor stays and the selection grows or shrinks; without it both ends meet at
    // P.
    auto moveTo = [&](size_t P) { Select(shift ? anchor_ : P, P); };
    // Lines start after a line feed but end before a carriage return or a line feed, so neither
    // key puts the caret inside a CR LF pair. In "ab", CR, LF, "cd", End from 0 stops at 2 and
    // Home from 5 stops at 4.
    auto lineStart = [&](size_t P) {
        while (P > 0 && chars_[P - 1] != U'\n') --P;
        return P;
    };
    auto lineEnd = [&](size_t P) {
        while (P < len && chars_[P] != U'\n' && chars_[P] != U'\r') ++P;
        return P;
    };
    switch (Key) {
        case VK_LEFT: {
            size_t p = caret_;
            // A plain arrow first collapses the selection to its edge instead of moving a step.
            // Ctrl+Left passes spaces, then the word: in "ab  cd" it goes from 4 to 0.
            if (!shift && anchor_ != caret_) p = std::min(anchor_, caret_);
            else if (ctrl) {
                while (p > 0 && IsSpace(chars_[p - 1])) --p;
                while (p > 0 && !IsSpace(chars_[p - 1])) --p;
            } else if (p > 0) {
                --p;
            }
            moveTo(p);
            break;
        }
        case VK_RIGHT: {
            size_t p = caret_;
            // Ctrl+Right takes the reverse order, word first and then spaces, so it stops at the
            // start of the next word: from 0 to 4 in "ab  cd".
            if (!shift && anchor_ != caret_) p = std::max(anchor_, caret_);
            else if (ctrl) {
                while (p < len && !IsSpace(chars_[p])) ++p;
                while (p < len && IsSpace(chars_[p])) ++p;
            } else if (p < len) {
                ++p;
            }
            moveTo(p);
            break;
        }
        case VK_HOME: moveTo(ctrl ? 0 : lineStart(caret_)); break;
        case VK_END: moveTo(ctrl ? len : lineEnd(caret_)); break;
        case VK_DELETE:
            if (shift) {
                // WMCut asks EditCanModify itself, so this branch does not.
                WMCut();
            } else if (EditCanModify()) {
                DeleteChars(false);
            }
            break;
        case VK_INSERT:
            if (ctrl && !shift) WMCopy();
            else if (shift && !ctrl) WMPaste();
            break;
        default: break;
    }
}

// The inherited call comes first so that OnKeyPress can replace the character or set it to 0
// before the mask sees it.
void TCustomMaskEdit::KeyPress(char32_t& Key) {
    TCustomControl::KeyPress(Key);
    // The mask types what it can itself; the clipboard characters go on to the edit.
    if (!IsMasked() || Key == 0 || Key == 1 || Key == 3 || Key == 22 || Key == 24 || Key == 26) return;
    if (Key == 8) {
        if (EditCanModify()) DeleteChars(true);
    } else if (Key >= 32 && Key != 0x7F) {
        if (EditCanModify()) {
            size_t caret = caret_;
            std::u32string text = chars_;
            // The character is tried on a copy, so a refused one leaves the box untouched and just
            // beeps. An accepted one may leave the text as it was, for instance when the slot
            // already holds it; then the caret moves without an undo level, Modified or OnChange.
            if (MaskTypeChar(mask_, text, anchor_, caret_, Key, caret)) {
                const bool changed = text != chars_;
                // Must run while chars_, anchor_ and caret_ still hold the old state, since that
                // is what it stores.
                if (changed) SaveUndo(true);
                chars_ = std::move(text);
                anchor_ = caret_ = caret;
                if (changed)
                    TextChanged();
                else
                    ContentChanged();
            } else {
                MessageBeep(0);
            }
        }
    }
    // Refused characters and unhandled control keys are consumed too. Left non-zero, the key would
    // go from WMChar to EditChar and be handled a second time.
    Key = 0;
}

void TCustomMaskEdit::WMChar(char32_t CharCode) {
    char32_t key = CharCode;
    KeyPress(key);
    if (key != 0) EditChar(key);
}

void TCustomMaskEdit::EditChar(char32_t C) {
    switch (C) {
        // Ctrl with a letter arrives as the letter's place in the alphabet: 1 is A, 3 is C, 22 is
        // V, 24 is X and 26 is Z.
        case 1: SelectAll(); return;
        case 3: WMCopy(); return;
        case 22: WMPaste(); return;
        case 24: WMCut(); return;
        case 26: WMUndo(); return;
        case 8:
            if (EditCanModify()) DeleteChars(true);
            return;
        default: break;
    }
    if (C < 32 || C == 0x7F) return;
    if (!EditCanModify()) return;
    const char32_t one[1] = {C};
    ReplaceSelection(std::u32string_view(one, 1), true);
}

// ---------------------------------------------------------------- clipboard

void TCustomMaskEdit::WMCopy() {
    // Without a selection the clipboard keeps its content. With a mask the copied text is what the
    // box shows, literals and blanks included, not the value from Text().
    if (anchor_ == caret_) return;
    const size_t start = std::min(anchor_, caret_), end = std::max(anchor_, caret_);
    Platform().SetClipboardText(CodePointsToUtf8(std::u32string_view(chars_).substr(start, end - start)));
}

void TCustomMaskEdit::WMPaste() {
    if (!EditCanModify()) return;
    const std::optional<std::string> text = Platform().GetClipboardText();
    // No text on the clipboard leaves the selection in place, whereas an empty text goes on and
    // deletes it.
    if (!text) return;
    ReplaceSelection(CleanPasted(*text));
}

void TCustomMaskEdit::WMCut() {
    // The empty selection must be caught here, because DeleteChars would then remove the character
    // after the caret.
    if (anchor_ == caret_ || !EditCanModify()) return;
    WMCopy();
    DeleteChars(false);
}

void TCustomMaskEdit::WMClear() {
    // As in WMCut, without this test an empty selection would delete the next character.
    if (anchor_ == caret_ || !EditCanModify()) return;
    DeleteChars(false);
}

// ---------------------------------------------------------------- validation

bool TCustomMaskEdit::EntryComplete() const { return !IsMasked() || MaskEntryComplete(mask_, chars_); }

bool TCustomMaskEdit::ValidateEdit() {
    // An entry that is not modified passes even if incomplete, so merely passing through the box
    // raises nothing.
    if (!IsMasked() || !modified_ || EntryComplete()) return true;
    size_t gap = 0;
    MaskEntryComplete(mask_, chars_, &gap);
    Select(gap, gap);
    // The base ValidateError throws, so the return below is reached only when an override comes
    // back normally.
    ValidateError();
    return false;
}

void TCustomMaskEdit::ValidateError() {
    MessageBeep(0);
    throw Exception("Invalid input value.  Use escape key to abandon changes");
}

void TCustomMaskEdit::DoExit() {
    // Leaving an incomplete entry: the focus stays in the box, then the message.
    if (IsMasked() && modified_ && !EntryComplete()) {
        // The focus has to be taken back first, because ValidateEdit normally leaves by an
        // exception. The inherited DoExit is skipped on this path.
        if (CanFocus()) SetFocus();
        ValidateEdit();
        return;
    }
    TCustomControl::DoExit();
}

}  // namespace tavo
