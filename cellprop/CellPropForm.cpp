// The cell format dialog's state: creation, loading the current cell, the one scan
// of the selection that marks undetermined controls, and the handlers of the user's
// edits. What OK writes is in CellPropApply.cpp.
#include <algorithm>
#include <unordered_map>

#include "cellprop/CellProp.h"

namespace tavo {

// Holds the editable state behind a modal format dialog for the grid's selection. Show first fills
// the controls from the current cell, then scans the selected cells and blanks, greys or hides
// each control on which one of them differs; since the scan only takes values away, it has to run
// after the loading. A control left in such a state is skipped when OK writes. The handlers then
// change single controls, keep dependent ones in step and maintain PreviewFont for the sample
// text.
TFormCellProp::TFormCellProp(TCustomTavoGrid& AGrid) : TComponent(&AGrid), Grid(&AGrid) {
    LbxFontName.Items = Screen().Fonts();
    // Both defaults capture this and read Grid when called, so a copy of the form would still act
    // through the form it was copied from.
    MergeCells = [this](TCellRange Range, bool Ask) { Grid->MergeCells(Range, Ask); };
    SplitCells = [this](TCellRange Range) { Grid->SplitCells(Range); };
}

// Returns the form's own control by reference, so EditChange writes straight into the state that
// OK reads, and a caller may keep the address as long as the form lives.
TEditControl& TFormCellProp::Edit(TCellPropEdit Which) {
    switch (Which) {
        case edMaxLength: return EditMaxLength;
        case edIntLength: return EditIntLength;
        case edDecLength: return EditDecLength;
        case edFrameSize: return EditFrameSize;
        case edFontSize: return EditFontSize;
    }
    throw EInvalidGridOperation("Unknown edit");
}

int TFormCellProp::ShowModal() {
    // The view copies the form's state while it is being built, so the state has to be filled
    // before the platform opens it.
    Show();
    return Platform().ShowModalForm(*this);
}

void TFormCellProp::Show() {
    const TCellCoord at = Grid->CurrentCell();
    TCellInfo current = Grid->CellAt(at.X, at.Y);
    // The span comes from the same call that the scan uses for every other cell, so the merge
    // areas compared later have one source.
    current.MergeArea = Grid->CellSpan(at.X, at.Y);
    LoadCurrentCell(current);
    // Kept in the form because OK writes to this range, not to whatever is selected by then.
    Range = Grid->SelectedRange();
    MarkDisagreements(current);
}

namespace {
int32_t IndexOf(const std::vector<std::string>& Items, std::string_view Text) {
    // The first match wins, and -1, the index of a list with nothing selected, stands for a text
    // that is not in the list.
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i] == Text) return static_cast<int32_t>(i);
    return -1;
}
TCheckBoxState StateOf(bool Checked) { return Checked ? cbChecked : cbUnchecked; }
bool IsMerged(const TCellRange& Area) { return Area.Left != Area.Right || Area.Top != Area.Bottom; }
}  // namespace

void TFormCellProp::LoadCurrentCell(const TCellInfo& Cell) {
    // Goes through the click handler so that the sample and the number controls follow the type. A
    // style beyond dsTime has no item and is passed as -1.
    LbxCellTypeClick(Cell.DataStyle <= dsTime ? Cell.DataStyle : -1);
    EditMaxLength.Text = std::to_string(Cell.MaxLength);
    EditIntLength.Text = std::to_string(Cell.IntLength);
    EditDecLength.Text = std::to_string(Cell.DecLength);
    ChkBoxAllowNeg.State = StateOf(Cell.AllowNegative);
    ChkBoxThousandSep.State = StateOf(Cell.ThousandSep);
    ChkBoxTrailingZero.State = StateOf(Cell.TrailingZero);
    ChkBoxZeroNull.State = StateOf(Cell.ZeroNull);
    ChkBoxAutoWordBreak.State = StateOf(Cell.AutoWordBreak);
    ChkBoxMerge.State = StateOf(IsMerged(Cell.MergeArea));
    // AlignMode packs both directions as 3 * vertical + horizontal: 5 gives horizontal 2 and
    // vertical 1. ApplyToRange packs them the same way.
    CbxHAlign.ItemIndex = Cell.AlignMode % 3;
    CbxVAlign.ItemIndex = Cell.AlignMode / 3;
    LbxFontName.ItemIndex = IndexOf(LbxFontName.Items, Cell.FontName.view());
    // The items stand for exact styles, so bold with underline matches none and gives -1. OK then
    // leaves bold and italic alone, while the underline box still works on its own bit.
    LbxFontStyle.ItemIndex = FontStyleItem(Cell.FontStyle);
    EditFontSize.Text = std::to_string(Cell.FontSize);
    // A size that is not in the list leaves the list without an item, but the edit keeps the
    // number, and the edit is what OK writes.
    LbxFontSize.ItemIndex = IndexOf(LbxFontSize.Items, EditFontSize.Text);
    ChkBoxUnderLine.State = StateOf(Cell.FontStyle & FontStyleBit(fsUnderline));
    PanelFontColor = TColorPanel(Cell.FontColor);
    PreviewFont = {Cell.FontName.str(), Cell.FontSize, Cell.FontStyle, Cell.FontColor};
    ChkBoxDrawLeft.State = StateOf(Cell.DrawLeft);
    ChkBoxDrawTop.State = StateOf(Cell.DrawTop);
    ChkBoxDrawRight.State = StateOf(Cell.DrawRight);
    ChkBoxDrawBottom.State = StateOf(Cell.DrawBottom);
    EditFrameSize.Text = std::to_string(Cell.LineWidth);
    CbxPenStyle.ItemIndex = Cell.PenStyle <= psInsideFrame ? Cell.PenStyle : -1;
    PanelBackColor = TColorPanel(Cell.Color);
    ChkBoxReadOnly.State = StateOf(Cell.ReadOnly);
}

namespace {
// One bit per control that can become undetermined.
enum TMixed : uint32_t {
    mxCellType = 1u << 0, mxMaxLength = 1u << 1, mxIntLength = 1u << 2, mxDecLength = 1u << 3,
    mxAllowNeg = 1u << 4, mxThousandSep = 1u << 5, mxTrailingZero = 1u << 6, mxZeroNull = 1u << 7,
    mxHAlign = 1u << 8, mxVAlign = 1u << 9, mxAutoWordBreak = 1u << 10, mxMerge = 1u << 11,
    mxFontName = 1u << 12, mxFontStyle = 1u << 13, mxFontSize = 1u << 14, mxFontColor = 1u << 15,
    mxUnderLine = 1u << 16, mxDrawLeft = 1u << 17, mxDrawTop = 1u << 18, mxDrawRight = 1u << 19,
    mxDrawBottom = 1u << 20, mxLineWidth = 1u << 21, mxPenStyle = 1u << 22, mxColor = 1u << 23,
    // Bits 0 to 24 are in use, hence the shift by 25. A new bit must raise it, or the scan would
    // never test that bit and could stop too early.
    mxReadOnly = 1u << 24, mxAll = (1u << 25) - 1
};

// Two types without an item both become -1 and so agree, because the list could not show their
// difference anyway.
int32_t TypeItem(TDataStyle S) { return S <= dsTime ? S : -1; }
int32_t PenItem(TPenStyle S) { return S <= psInsideFrame ? S : -1; }
bool Underlined(const TCellInfo& C) { return (C.FontStyle & FontStyleBit(fsUnderline)) != 0; }

// The controls on which Cell disagrees with Current, among those not yet marked.
// FontItem maps a font name to its item in the font list (-1 when not installed).
template <class FontItemFn>
uint32_t Disagreements(const TCellInfo& Cell, const TCellRange& CellArea, const TCellInfo& Current, uint32_t Open,
                       FontItemFn&& FontItem) {
    uint32_t m = 0;
    // The comparison is evaluated before differ is called, so Open only filters the result. The
    // font name test is written out below instead, to skip its lookups once the bit is marked.
    auto differ = [&](TMixed bit, bool different) {
        if ((Open & bit) && different) m |= bit;
    };
    differ(mxCellType, TypeItem(Cell.DataStyle) != TypeItem(Current.DataStyle));
    differ(mxMaxLength, Cell.MaxLength != Current.MaxLength);
    differ(mxIntLength, Cell.IntLength != Current.IntLength);
    differ(mxDecLength, Cell.DecLength != Current.DecLength);
    differ(mxAllowNeg, Cell.AllowNegative != Current.AllowNegative);
    differ(mxThousandSep, Cell.ThousandSep != Current.ThousandSep);
    differ(mxTrailingZero, Cell.TrailingZero != Current.TrailingZero);
    differ(mxZeroNull, Cell.ZeroNull != Current.ZeroNull);
    // The two directions are marked apart: modes 1 and 4 share horizontal 1 and differ only in
    // vertical, 0 against 1.
    differ(mxHAlign, Cell.AlignMode % 3 != Current.AlignMode % 3);
    differ(mxVAlign, Cell.AlignMode / 3 != Current.AlignMode / 3);
    differ(mxAutoWordBreak, Cell.AutoWordBreak != Current.AutoWordBreak);
    // Whole areas are compared, not just whether a cell is merged, so cells of two different
    // merged areas disagree.
    differ(mxMerge, !(CellArea == Current.MergeArea));
    // The list compares items: two fonts that are both missing from it agree.
    if ((Open & mxFontName) && !(Cell.FontName == Current.FontName) && FontItem(Cell.FontName) != FontItem(Current.FontName))
        m |= mxFontName;
    differ(mxFontStyle, FontStyleItem(Cell.FontStyle) != FontStyleItem(Current.FontStyle));
    differ(mxFontSize, Cell.FontSize != Current.FontSize);
    differ(mxFontColor, Cell.FontColor != Current.FontColor);
    differ(mxUnderLine, Underlined(Cell) != Underlined(Current));
    differ(mxDrawLeft, Cell.DrawLeft != Current.DrawLeft);
    differ(mxDrawTop, Cell.DrawTop != Current.DrawTop);
    differ(mxDrawRight, Cell.DrawRight != Current.DrawRight);
    differ(mxDrawBottom, Cell.DrawBottom != Current.DrawBottom);
    differ(mxLineWidth, Cell.LineWidth != Current.LineWidth);
    differ(mxPenStyle, PenItem(Cell.PenStyle) != PenItem(Current.PenStyle));
    differ(mxColor, Cell.Color != Current.Color);
    differ(mxReadOnly, Cell.ReadOnly != Current.ReadOnly);
    return m;
}
}  // namespace

// One pass over the selection's cells, each compared once with the current cell;
// the pass ends early when every control is already undetermined.
void TFormCellProp::MarkDisagreements(const TCellInfo& Current) {
    // The keys are views into the list's own strings, so Items must not change while the map is in
    // use. For duplicate names emplace keeps the first index, as IndexOf does.
    std::unordered_map<std::string_view, int32_t> fontItems;
    for (size_t i = 0; i < LbxFontName.Items.size(); ++i)
        fontItems.emplace(LbxFontName.Items[i], static_cast<int32_t>(i));
    auto fontItem = [&](const TText& Name) {
        const auto it = fontItems.find(Name.view());
        return it == fontItems.end() ? -1 : it->second;
    };
    // Only cells that exist are compared (a range reaching past the store is cut).
    const int32_t right = std::min(Range.Right, Grid->ColCount() - 1);
    const int32_t bottom = std::min(Range.Bottom, Grid->RowCount() - 1);
    uint32_t mixed = 0;
    // Both loops test mixed, so the scan stops right after the cell that marks the last control.
    // If the cut range is empty, nothing is marked and the current cell's values stay.
    for (int32_t c = std::max(Range.Left, 0); c <= right && mixed != mxAll; ++c)
        for (int32_t r = std::max(Range.Top, 0); r <= bottom && mixed != mxAll; ++r)
            mixed |= Disagreements(Grid->CellAt(c, r), Grid->CellSpan(c, r), Current, mxAll & ~mixed, fontItem);

    auto list = [&](TMixed bit, TListControl& L) {
        if (mixed & bit) L.ItemIndex = -1;
    };
    auto edit = [&](TMixed bit, TEditControl& E) {
        if (mixed & bit) E.Text.clear();
    };
    auto check = [&](TMixed bit, TCheckBoxControl& B) {
        // Set in both directions: a box the cells agree on must lose a third state left from an
        // earlier Show, or a click could still turn it grey.
        B.AllowGrayed = (mixed & bit) != 0;
        if (B.AllowGrayed) B.State = cbGrayed;
    };
    list(mxCellType, LbxCellType);
    edit(mxMaxLength, EditMaxLength);
    edit(mxIntLength, EditIntLength);
    edit(mxDecLength, EditDecLength);
    check(mxAllowNeg, ChkBoxAllowNeg);
    check(mxThousandSep, ChkBoxThousandSep);
    check(mxTrailingZero, ChkBoxTrailingZero);
    check(mxZeroNull, ChkBoxZeroNull);
    list(mxHAlign, CbxHAlign);
    list(mxVAlign, CbxVAlign);
    check(mxAutoWordBreak, ChkBoxAutoWordBreak);
    check(mxMerge, ChkBoxMerge);
    list(mxFontName, LbxFontName);
    list(mxFontStyle, LbxFontStyle);
    list(mxFontSize, LbxFontSize);
    edit(mxFontSize, EditFontSize);  // the size list takes its edit along
    if (mixed & mxFontColor) PanelFontColor.Visible = false;
    check(mxUnderLine, ChkBoxUnderLine);
    check(mxDrawLeft, ChkBoxDrawLeft);
    check(mxDrawTop, ChkBoxDrawTop);
    check(mxDrawRight, ChkBoxDrawRight);
    check(mxDrawBottom, ChkBoxDrawBottom);
    edit(mxLineWidth, EditFrameSize);
    list(mxPenStyle, CbxPenStyle);
    if (mixed & mxColor) PanelBackColor.Visible = false;
    check(mxReadOnly, ChkBoxReadOnly);
}

// ---------------------------------------------------------------- the user's edits

void TFormCellProp::LbxCellTypeClick(int32_t Index) {
    LbxCellType.ItemIndex = Index;
    if (!LbxCellType.Determined()) {
        LbxCellType.ItemIndex = -1;
        return;  // with no item selected nothing changes
    }
    TCellTypeSample sample = CellTypeSample(Index);
    MemoExample1 = std::move(sample.Lines);
    LabelIntro1.Caption = std::move(sample.Description);
    // Hiding these controls does not empty them. OK looks at their text and state, not at Visible.
    for (TLabelControl* l : {&LabelMaxLength, &LabelIntLength, &LabelDecLength}) l->Visible = sample.NumberControls;
    for (TEditControl* e : {&EditMaxLength, &EditIntLength, &EditDecLength}) e->Visible = sample.NumberControls;
    for (TCheckBoxControl* b : {&ChkBoxAllowNeg, &ChkBoxThousandSep, &ChkBoxTrailingZero, &ChkBoxZeroNull})
        b->Visible = sample.NumberControls;
}

void TFormCellProp::EditChange(TCellPropEdit Which, std::string_view Text) {
    std::string typed;
    // Filtering comes before the limit: in the length edits "5a00" becomes "500" and then "255". A
    // text such as "1-2" passes both and stays until OK refuses it.
    for (char ch : Text)
        if (NumericEditAccepts(static_cast<unsigned char>(ch))) typed += ch;
    TEditControl& e = Edit(Which);
    e.Text = ClampNumericEditText(Which, typed);
    if (Which == edFontSize) UpdatePreviewSize();
}

void TFormCellProp::UpdatePreviewSize() {
    if (EditFontSize.Text.empty()) {
        PreviewFont.Size = 1;
    } else if (const auto size = ParseCellPropInteger(EditFontSize.Text)) {
        // May be zero or negative, since only the upper limit is enforced while typing; the view
        // raises it to 1 when it builds the font.
        PreviewFont.Size = *size;
    }  // a text that is no integer leaves the preview as it was; OK names the field
}

void TFormCellProp::CbxHAlignChange(int32_t Index) {
    CbxHAlign.ItemIndex = Index >= 0 && Index < 3 ? Index : -1;
    // OK writes the alignment only when both directions are determined. Choosing horizontal 2
    // while vertical is open sets vertical to 0, so 3 * 0 + 2 = 2 is written instead of nothing.
    if (CbxHAlign.Determined() && !CbxVAlign.Determined()) CbxVAlign.ItemIndex = 0;
}

void TFormCellProp::CbxVAlignChange(int32_t Index) {
    CbxVAlign.ItemIndex = Index >= 0 && Index < 3 ? Index : -1;
    if (CbxVAlign.Determined() && !CbxHAlign.Determined()) CbxHAlign.ItemIndex = 0;
}

void TFormCellProp::LbxFontNameClick(int32_t Index) {
    LbxFontName.ItemIndex = Index;
    if (LbxFontName.Determined()) PreviewFont.Name = LbxFontName.Selected();
    else LbxFontName.ItemIndex = -1;
}

void TFormCellProp::LbxFontStyleClick(int32_t Index) {
    LbxFontStyle.ItemIndex = Index;
    if (!LbxFontStyle.Determined()) {
        LbxFontStyle.ItemIndex = -1;
        return;
    }
    // The list knows only bold and italic, so the underline bit is carried over: bold underlined
    // becomes italic underlined on item 1.
    const TFontStyles underline = PreviewFont.Style & FontStyleBit(fsUnderline);
    PreviewFont.Style = FontStyleOfItem(Index) | underline;
}

void TFormCellProp::LbxFontSizeClick(int32_t Index) {
    LbxFontSize.ItemIndex = Index;
    if (!LbxFontSize.Determined()) {
        LbxFontSize.ItemIndex = -1;
        return;
    }
    EditFontSize.Text = LbxFontSize.Selected();
    UpdatePreviewSize();
}

void TFormCellProp::CheckBoxClick(TCheckBoxControl& Box) {
    // With AllowGrayed the cycle is unchecked, checked, grey, unchecked; without it the box just
    // toggles.
    TCheckBoxState next = cbChecked;
    if (Box.State == cbChecked) next = Box.AllowGrayed ? cbGrayed : cbUnchecked;
    else if (Box.State == cbGrayed) next = cbUnchecked;
    SetCheckBox(Box, next);
}

void TFormCellProp::SetCheckBox(TCheckBoxControl& Box, TCheckBoxState State) {
    if (State == cbGrayed && !Box.AllowGrayed) return;
    Box.State = State;
    // The underline box is recognised by its address, so callers must pass the form's own control.
    // Grey leaves the preview's underline as it was.
    if (&Box == &ChkBoxUnderLine && State != cbGrayed) {
        const TFontStyles bit = FontStyleBit(fsUnderline);
        PreviewFont.Style = State == cbChecked ? (PreviewFont.Style | bit) : (PreviewFont.Style & ~bit);
    }
}

void TFormCellProp::FontColorChosen(TColor Color) {
    // Replaces the whole panel, Visible included, because the scan may have hidden the old one and
    // OK skips a hidden panel.
    PanelFontColor = TColorPanel(Color);
    PreviewFont.Color = Color;
}

void TFormCellProp::BackColorChosen(TColor Color) { PanelBackColor = TColorPanel(Color); }

}  // namespace tavo
