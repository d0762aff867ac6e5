// TInplaceEdit: the masked edit box the grid floats over the focused cell (over its
// whole merged area). It takes its mask, font and colours from the cell, filters the
// keys that would make an invalid number in number cells, hands navigation keys to
// the grid when the caret stands at the edge of the text, and gives its text back to
// the cell when the grid closes it. The grid decides when it appears
// (CanShowEditor), loads, moves and stores it.
#pragma once

#include <cstdint>
#include <string>

#include "grid/GridTypes.h"
#include "platform/MaskEdit.h"

namespace tavo {

class TCustomTavoGrid;
struct TCellInfo;

// The rules of a number cell that typing and pasting obey.
struct TNumberEntryRules {
    int32_t MaxLength = 0;  // longest text, point and sign included
    int32_t IntLength = 0;  // digits before the point
    int32_t DecLength = 0;  // digits after the point; 0: whole numbers
    bool AllowNegative = false;
};

// Whether S (a candidate number text) keeps the rules. A text starting with "." (after
// an optional "-") gets a "0" put in front, and CaretPos (1-based, after the typed
// text) moves with it. The empty text is accepted. With DecLength 0 and AllowNegative
// the limit of digits is IntLength + 1.
bool AcceptNumberText(std::string& S, int32_t& CaretPos, const TNumberEntryRules& Rules);

class TInplaceEdit : public TCustomMaskEdit {
public:
    explicit TInplaceEdit(TCustomTavoGrid& Grid);
    TCustomTavoGrid& Grid() const { return grid_; }

    // The record of the cell at the last LoadFromCell, while that cell is still the
    // editor's (null otherwise). The rules typing obeys were copied at the load, so a
    // record disposed while the editor is open is never read.
    const TCellInfo* EditorCell() const;
    TDataStyle EditorDataStyle() const { return dataStyle_; }
    const TNumberEntryRules& NumberRules() const { return numberRules_; }
    // The message time of the last left-button press in the grid; 0 after use.
    uint32_t ClickTime = 0;
    // The editor text right after the last load; Esc puts it back.
    const std::string& TextAtLoad() const { return textAtLoad_; }

    virtual void LoadFromCell();
    virtual void AdjustTextRect();
    void MoveEditorTo(TRect Loc, bool Redraw);
    void HideEditorWindow();
    void InvalidateEditorArea();
    void CaretToEnd();
    bool AcceptNumberText(std::string& S, int32_t& CaretPos) const;
    // The mask's check of the entry: false, with ValidateError and the caret at the
    // first empty required slot, when it is incomplete.
    bool ValidateEntry();

    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyPress(char32_t& Key) override;
    void KeyUp(uint16_t& Key, TShiftState Shift) override;
    void DblClick() override;
    // A left press within the double-click time of the grid's last left press
    // (ClickTime) is the second click of a double click: the press that opened the
    // editor and a quick second one on it make one. ClickTime is used up either way.
    bool PressIsDoubleClick(uint32_t Time) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    int WMGetDlgCode() override;
    void WMPaste() override;
    void WMCut() override;
    void WMClear() override;
    void WMSetFocus(TCustomControl* Previous) override;
    void WMKillFocus(TCustomControl* Next) override;
    // The grid validates before it closes the editor; leaving the box checks nothing.
    void DoExit() override { TCustomControl::DoExit(); }
    // The grid alone shows and hides the editor window.
    void CMShowingChanged() override {}

protected:
    bool EditCanModify() override;
    // "请输入正确格式的数据。" in an information box; no exception.
    void ValidateError() override;

private:
    void TypeNumberChar(char32_t Key);

    TCustomTavoGrid& grid_;
    std::string textAtLoad_;
    TDataStyle dataStyle_ = dsText;
    TNumberEntryRules numberRules_;
    int32_t loadedCol_ = -1, loadedRow_ = -1;
};

inline constexpr const char* SEditFormatError = "请输入正确格式的数据。";

}  // namespace tavo
