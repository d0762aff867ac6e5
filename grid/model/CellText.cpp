// The two texts of a cell: validation and formatting by data type, the text
// events in their order, the editor hand-over, and the message boxes.
//
// SetForeText: validate by DataStyle -> store -> repaint the merged area ->
// OnSetForeText. SetCellEditText: onBeforeSetEditText -> SetForeText or
// SetBackText on the master cell -> OnSetEditText.
#include "grid/model/CellText.h"

#include <algorithm>

#include "grid/TavoGrid.h"
#include "grid/history/UndoRecorder_p.h"
#include "grid/formulas/FormulaCells_p.h"
#include "platform/Application.h"
#include "platform/runtime/RunTime.h"

namespace tavo {

// ---------------------------------------------------------------- pure rules

std::string StripThousandSeparators(std::string_view S) {
    const char sep = FormatSettings().ThousandSeparator;
    std::string r;
    r.reserve(S.size());
    for (char c : S)
        if (c != sep) r += c;
    return Trim(r);
}

std::string FormatNumberText(std::string_view S, int IntLength, int DecLength, bool TrailingZero, bool ZeroNull,
                             bool ThousandSep) {
    std::string t = StripThousandSeparators(S);
    if (t.empty() || t == "-") return {};
    return FormatNumberValue(StrToFloat(t), IntLength, DecLength, TrailingZero, ZeroNull, ThousandSep);
}

std::string FormatNumberValue(double v, int IntLength, int DecLength, bool TrailingZero, bool ZeroNull,
                              bool ThousandSep) {
    if (v == 0 && ZeroNull) return {};
    // The width only pads with blanks that the final trim removes; no fixed-notation
    // double is longer than about 330 characters, so a bound of 1024 changes no
    // result (padding on the right still keeps trailing zeros, as the rule says)
    // and keeps an absurd IntLength from allocating gigabytes.
    int width = std::clamp(IntLength, -1024, 1024);
    std::string f = ThousandSep ? FormatNumber(v, width, DecLength) : FormatFixed(v, width, DecLength);
    // Zeros are decimals only after the decimal separator: a thousand separator
    // (which may be ".") never lets "1.230" lose the zero of its units.
    const char point = FormatSettings().DecimalSeparator;
    if (!TrailingZero && f.find(point) != std::string::npos)
        while (!f.empty() && f.back() == '0') f.pop_back();
    if (!f.empty() && f.back() == point) f.pop_back();
    return Trim(f);
}

void ShowInfoBox(std::string_view Text) { MessageBox(Text, SNoticeCaption, MB_OK | MB_ICONINFORMATION); }

void ShowErrorBox(std::string_view Text) { MessageBox(Text, SNoticeCaption, MB_OK | MB_ICONERROR); }

bool AskConfirm(std::string_view Text, int Style) {
    uint32_t flags = MB_OKCANCEL | MB_ICONQUESTION | (Style == 2 ? MB_DEFBUTTON2 : 0);
    return MessageBox(Text, SQuestionCaption, flags) == IDOK;
}

std::string CellMessagePrefix(int ACol, int ARow) {
    return "单元格[" + std::to_string(ACol) + "," + std::to_string(ARow) + "]";
}

// ---------------------------------------------------------------- grid text operations

void TCustomTavoGrid::GetForeText(int32_t ACol, int32_t ARow, std::string& S) const {
    S = CellAt(ACol, ARow).ForeText.str();
}

void TCustomTavoGrid::GetBackText(int32_t ACol, int32_t ARow, std::string& S) const {
    S = CellAt(ACol, ARow).BackText.str();
}

bool NormaliseForeText(const TCellInfo& Cell, std::string_view S, std::string& Out, const char*& Rejection) {
    Rejection = nullptr;
    try {
        switch (Cell.DataStyle) {
            case dsNumber:
                Rejection = SInvalidNumber;
                Out = FormatNumberText(S, Cell.IntLength, Cell.DecLength, Cell.TrailingZero, Cell.ZeroNull,
                                       Cell.ThousandSep);
                break;
            case dsDate:
                Rejection = SInvalidDate;
                Out = S.empty() ? std::string() : FormatDateTime(SDateStoreFormat, StrToDate(S));
                break;
            case dsTime:
                Rejection = SInvalidTime;
                Out = S.empty() ? std::string() : FormatDateTime(STimeStoreFormat, StrToTime(S));
                break;
            default: Out = std::string(S); break;
        }
    } catch (const EConvertError&) {
        return false;
    }
    return true;
}

void TCustomTavoGrid::SetForeText(int32_t ACol, int32_t ARow, std::string_view S) {
    // A host writing the text of the editor's cell ends the session first.
    editorSession_.CloseIfTouched(CellSpan(ACol, ARow));
    const TCellInfo& c = CellAt(ACol, ARow);
    if (ACol > 0 && ARow > 0 && formulas_->TakesFormulas(c)) {
        // A formula is kept as the back text and shows its value; another text that
        // the cell accepts ends it (a refused one leaves the formula as it was).
        if (S.starts_with('=')) {
            if (c.BackText != S) cellModel_->SetBackText(ACol, ARow, TText(S));
            formulas_->Flush();
            if (OnSetForeText) OnSetForeText(this, ACol, ARow, cellModel_->HostText(ACol, ARow, true));
            return;
        }
        if (c.BackText.view().starts_with('=')) {
            std::string value;
            const char* rejection = nullptr;
            if (!NormaliseForeText(c, S, value, rejection)) {
                ShowErrorBox(CellMessagePrefix(ACol, ARow) + rejection);
                return;
            }
            cellModel_->SetBackText(ACol, ARow, TText());
        }
    }
    if (c.ForeText != S) {
        std::string value;
        const char* rejection = nullptr;
        if (!NormaliseForeText(c, S, value, rejection)) {
            // Refused: nothing is stored or repainted, and OnSetForeText stays silent.
            ShowErrorBox(CellMessagePrefix(ACol, ARow) + rejection);
            return;
        }
        cellModel_->SetForeText(ACol, ARow, TText(value));
        if (c.ShowForeText) RepaintRange(CellSpan(ACol, ARow));
    }
    // Formulas reading the cell follow (at the end of the action, when inside one).
    formulas_->FlushIfIdle();
    // The handler gets the stored text itself and may change it directly, as a host
    // writing into the record.
    // (HostText: a text is not indexed, so this hand-over is not logged as a host's
    // GetCellInfo, and a ClearCells over many cells never makes the index re-check them.)
    if (OnSetForeText) OnSetForeText(this, ACol, ARow, cellModel_->HostText(ACol, ARow, true));
}

void TCustomTavoGrid::SetBackText(int32_t ACol, int32_t ARow, std::string_view S) {
    editorSession_.CloseIfTouched(CellSpan(ACol, ARow));
    const TCellInfo& c = CellAt(ACol, ARow);
    if (c.BackText != S) {
        cellModel_->SetBackText(ACol, ARow, TText(S));
        if (!c.ShowForeText) RepaintRange(CellSpan(ACol, ARow));
        formulas_->FlushIfIdle();
    }
    if (OnSetBackText) OnSetBackText(this, ACol, ARow, cellModel_->HostText(ACol, ARow, false));
}

void TCustomTavoGrid::ReformatForeText(int32_t ACol, int32_t ARow) {
    const std::string text = CellAt(ACol, ARow).ForeText.str();
    editorSession_.CloseIfTouched(CellSpan(ACol, ARow));
    cellModel_->SetForeText(ACol, ARow, TText());
    SetForeText(ACol, ARow, text);
}

void TCustomTavoGrid::GetCellEditText(int32_t ACol, int32_t ARow, std::string& Value) {
    // The cell's own flag chooses the text; the text itself is the master cell's.
    const TCellInfo& c = CellAt(ACol, ARow);
    const TCellRange area = CellSpan(ACol, ARow);
    const TCellInfo& master = CellAt(area.Left, area.Top);
    // A formula cell is edited as its formula.
    const bool formula = c.ShowForeText && formulas_->IsFormulaCell(area.Left, area.Top);
    Value = c.ShowForeText && !formula ? master.ForeText.str() : master.BackText.str();
    if (OnGetEditText) OnGetEditText(this, ACol, ARow, Value);
}

void TCustomTavoGrid::SetCellEditText(int32_t ACol, int32_t ARow, const std::string& Value) {
    // A cell outside the grid is an error of the call; one that a handler removes
    // meanwhile (closing an editor open on another cell runs the handlers of its
    // store, then onBeforeSetEditText runs) is skipped: its text has nowhere to go.
    CellSpan(ACol, ARow);
    TUndoGuard undo(*this);
    TText text(Value);
    if (ACol >= colCount_ || ARow >= rowCount_) return;
    if (onBeforeSetEditText) onBeforeSetEditText(this, ACol, ARow, text);
    if (ACol >= colCount_ || ARow >= rowCount_) return;
    // The text goes to the master cell of (ACol, ARow). The editor hands back the
    // text of the cell it loaded, which is the master of the current cell, so this
    // is the editor's cell; a direct call names its cell itself.
    const TCellRange area = CellSpan(ACol, ARow);
    const int32_t editCol = area.Left, editRow = area.Top;
    const TCellInfo& c = CellAt(editCol, editRow);
    if (c.ShowForeText) {
        // A formula cell shows its value: a text equal to the value still replaces the formula.
        if (text != c.ForeText || formulas_->IsFormulaCell(editCol, editRow)) SetForeText(editCol, editRow, text);
    } else if (text != c.BackText) {
        SetBackText(editCol, editRow, text);
    }
    if (OnSetEditText) OnSetEditText(this, ACol, ARow, text.str());
}

std::string TCustomTavoGrid::ForeText(int32_t ACol, int32_t ARow) const {
    std::string s;
    GetForeText(ACol, ARow, s);
    return s;
}

std::string TCustomTavoGrid::BackText(int32_t ACol, int32_t ARow) const {
    std::string s;
    GetBackText(ACol, ARow, s);
    return s;
}

}  // namespace tavo
