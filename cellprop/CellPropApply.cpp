// What OK writes: every numeric edit is checked first, then BeforeSetCellProp may
// refuse, then each determined attribute goes to the whole selection through
// ApplyCellPropToRange, in the dialog's order, with AutoUpdate off for the batch.
#include "cellprop/CellProp.h"
#include "grid/history/UndoRecorder_p.h"
#include "grid/AutoUpdateOff.h"

namespace tavo {

bool TFormCellProp::BtnOkClick() {
    // Nothing is written unless every edit that holds text holds an integer.
    for (TEditControl* e : {&EditMaxLength, &EditIntLength, &EditDecLength, &EditFontSize, &EditFrameSize})
        if (!e->Text.empty() && !ParseCellPropInteger(e->Text)) {
            ShowErrorBox(InvalidIntegerMessage(e->Caption));
            return false;
        }
    bool canSetCellProp = true;
    if (Grid->BeforeSetCellProp) Grid->BeforeSetCellProp(Grid, Range, canSetCellProp);
    if (canSetCellProp) ApplyToRange();
    ModalResult = mrOk;
    return true;
}

void TFormCellProp::ApplyToRange() {
    TUndoGuard undo(*Grid);  // the dialog's changes are one step
    // AutoUpdate ends True whatever it was: the dialog's writes are always shown,
    // with one repaint of the whole grid, also when a write fails half-way.
    TAutoUpdateOff batch(*Grid, true);
    auto apply = [&](TCellPropCode Code, int32_t Value) { Grid->ApplyCellPropToRange(Range, Code, Value); };
    auto applyEdit = [&](const TEditControl& E, TCellPropCode Code) {
        if (!E.Text.empty()) apply(Code, *ParseCellPropInteger(E.Text));
    };
    auto applyCheck = [&](const TCheckBoxControl& B, TCellPropCode Code) {
        if (B.Determined()) apply(Code, B.State == cbChecked);
    };

    applyEdit(EditMaxLength, cpMaxLength);
    applyEdit(EditIntLength, cpIntLength);
    applyEdit(EditDecLength, cpDecLength);
    applyCheck(ChkBoxAllowNeg, cpAllowNegative);
    applyCheck(ChkBoxThousandSep, cpThousandSep);
    applyCheck(ChkBoxTrailingZero, cpTrailingZero);
    applyCheck(ChkBoxZeroNull, cpZeroNull);
    if (LbxCellType.Determined()) {
        apply(cpDataStyle, LbxCellType.ItemIndex);
        ReformatForeTexts();
    }
    if (CbxHAlign.Determined() && CbxVAlign.Determined())
        apply(cpAlignMode, 3 * CbxVAlign.ItemIndex + CbxHAlign.ItemIndex);
    applyCheck(ChkBoxAutoWordBreak, cpAutoWordBreak);
    if (ChkBoxMerge.Determined()) {
        if (ChkBoxMerge.State == cbChecked) MergeCells(Range, true);
        else SplitCells(Range);
    }
    if (LbxFontName.Determined()) Grid->ApplyCellPropToRange(Range, cpFontName, LbxFontName.Selected());
    if (LbxFontStyle.Determined()) apply(cpFontStyle, FontStyleOfItem(LbxFontStyle.ItemIndex));
    if (ChkBoxUnderLine.Determined()) ApplyUnderline(ChkBoxUnderLine.State == cbChecked);
    applyEdit(EditFontSize, cpFontSize);
    if (PanelFontColor.Visible) apply(cpFontColor, PanelFontColor.Color);
    applyCheck(ChkBoxDrawLeft, cpDrawLeft);
    applyCheck(ChkBoxDrawTop, cpDrawTop);
    applyCheck(ChkBoxDrawRight, cpDrawRight);
    applyCheck(ChkBoxDrawBottom, cpDrawBottom);
    applyEdit(EditFrameSize, cpLineWidth);
    if (CbxPenStyle.Determined()) apply(cpPenStyle, CbxPenStyle.ItemIndex);
    if (PanelBackColor.Visible) apply(cpColor, PanelBackColor.Color);
    applyCheck(ChkBoxReadOnly, cpReadOnly);
}

// Each front text is taken, emptied and set again, so that the new type and number
// rules validate and format it; a text the type refuses shows its error box and the
// cell keeps an empty front text.
void TFormCellProp::ReformatForeTexts() {
    for (int32_t c = Range.Left; c <= Range.Right; ++c)
        for (int32_t r = Range.Top; r <= Range.Bottom; ++r) {
            Grid->ReformatForeText(c, r);
        }
}

// Underline is added to or removed from each cell's own style. Cells of a column
// whose resulting styles agree are written as one run, through the same bulk path
// as every other attribute.
void TFormCellProp::ApplyUnderline(bool Add) {
    const TFontStyles bit = FontStyleBit(fsUnderline);
    auto styled = [&](int32_t c, int32_t r) {
        const TFontStyles s = Grid->CellAt(c, r).FontStyle;
        return static_cast<TFontStyles>(Add ? (s | bit) : (s & ~bit));
    };
    for (int32_t c = Range.Left; c <= Range.Right; ++c)
        for (int32_t r = Range.Top; r <= Range.Bottom;) {
            const TFontStyles style = styled(c, r);
            int32_t end = r;
            while (end < Range.Bottom && styled(c, end + 1) == style) ++end;
            Grid->ApplyCellPropToRange({c, r, c, end}, cpFontStyle, style);
            r = end + 1;
        }
}

}  // namespace tavo
