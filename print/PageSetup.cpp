// TFormPageSetup: loading the page settings into the controls, the title list,
// and OK's validation and writing.
#include "print/PageSetup.h"

#include <algorithm>
#include <optional>

#include "grid/model/CellText.h"
#include "platform/runtime/Encoding.h"
#include "print/Pagination.h"
#include "print/PrintDocument.h"

namespace tavo {

namespace {

// Must match the entries of LbxTitles and the size of the three Title arrays. Items 0 to 6 are
// titles, 7 to 12 are tails.
constexpr size_t TitleItemCount = 13;
constexpr size_t FirstTailItem = 7;

// Divides in double so that the fraction reaches the rounding; the divisor is held at 1 or more,
// so a zero resolution cannot produce an infinity.
std::string Millimetres(int32_t Pixels, int32_t PerMM) { return std::to_string(RoundHalfEven(double(Pixels) / std::max(PerMM, 1))); }

void SetChecked(TCheckBoxControl& Box, bool Checked) { Box.State = Checked ? cbChecked : cbUnchecked; }
bool Checked(const TCheckBoxControl& Box) { return Box.State == cbChecked; }

template <class TItem>
TItemFont ItemFontOf(const TItem& I) {
    return TItemFont{std::string(I.FontName.view()), I.FontSize, I.FontStyle, I.FontColor};
}
template <class TItem>
void SetItemFont(TItem& I, const TItemFont& F) {
    I.FontName = F.Name;
    I.FontSize = F.Size;
    I.FontStyle = F.Style;
    I.FontColor = F.Color;
}

// Keeps the first Count characters (code points) of a UTF-8 text.
std::string FirstCharacters(std::string_view Text, size_t Count) {
    // Takes one lead byte, then its continuation bytes (10xxxxxx), so the cut never splits a
    // character. "承上页" is 9 bytes; with Count 2 the index stops at 3, then 6, and the first 6
    // bytes are returned.
    size_t i = 0, chars = 0;
    while (i < Text.size() && chars < Count) {
        ++i;
        while (i < Text.size() && (static_cast<unsigned char>(Text[i]) & 0xC0) == 0x80) ++i;
        ++chars;
    }
    return std::string(Text.substr(0, i));
}

}  // namespace

// These values last until Load replaces them with the grid's settings.
TFormPageSetup::TFormPageSetup(TCustomTavoGrid& AGrid) : TComponent(&AGrid), Grid(&AGrid) {
    // The controls' values at design time.
    CbxPaper.ItemIndex = 0;
    SEditScale.Text = "100";
    // One assignment each: GCC 12 warns (-Wrestrict, wrongly) about chained string assignments.
    SEditPagesWide.Text = "1";
    SEditPagesTall.Text = "1";
    SEditLMargin.Text = "19";
    SEditRMargin.Text = "19";
    SEditTMargin.Text = "25";
    SEditBMargin.Text = "25";
    SEditHeaderSize.Text = "5";
    SEditFooterSize.Text = "5";
    SEditFirstPage.Text = "1";
    SEditLastPage.Text = "9999";
    // ShowTitleItem fills only the distance edit of the selected item's kind; the other keeps this
    // "0", which still parses as a number.
    SEditTitleDistance.Text = "0";
    SEditTailDistance.Text = "0";
    TitleDistances.fill("0");
    for (auto& f : TitleFonts) f.Size = 24;
    LbxTitles.ItemIndex = 0;
    EditTopConjunction.Text = "承上页";
    EditBottomConjunction.Text = "过次页";
}

void TFormPageSetup::Load() {
    const TTavoGridPageInfo& info = Grid->PageInfo();
    const TCommonPageInfo& page = *info.CommonPageInfo;
    // Stored indexes are clamped because they select a dialog page or a list entry. A paper size
    // of 9 with the six papers listed becomes 5. The paper list must not be empty: the upper bound
    // would then be -1, below the lower one.
    ActivePage = std::clamp(page.PageSetupPage, 0, PageSetupPageCount - 1);
    RbtnLandscape = page.Landscape;
    CbxPaper.ItemIndex = std::clamp(page.PaperSize, 0, static_cast<int32_t>(CbxPaper.Items.size()) - 1);
    // The mode is not stored by itself: a page count above 0 means fit to pages, and BtnOkClick
    // writes 0 for both counts to select scaling. The edits show at least 1, so switching to fit
    // mode starts from an acceptable number.
    RbtnFitToPages = page.FitPagesWide > 0 || page.FitPagesTall > 0;
    SEditScale.Text = std::to_string(page.Scale);
    SEditPagesWide.Text = std::to_string(std::max(page.FitPagesWide, 1));
    SEditPagesTall.Text = std::to_string(std::max(page.FitPagesTall, 1));
    SetChecked(ChkBoxPrintSelection, page.PrintWhat == 1);
    SetChecked(ChkBoxAllPages, page.AllPages);
    SEditFirstPage.Text = std::to_string(std::max(page.FirstPage, 1));
    SEditLastPage.Text = std::to_string(page.LastPage);
    SEditLMargin.Text = Millimetres(page.LeftMargin, ScreenPixelsPerMMX);
    SEditRMargin.Text = Millimetres(page.RightMargin, ScreenPixelsPerMMX);
    SEditTMargin.Text = Millimetres(page.TopMargin, ScreenPixelsPerMMY);
    SEditBMargin.Text = Millimetres(page.BottomMargin, ScreenPixelsPerMMY);
    SetChecked(ChkBoxCenterH, page.CenterHorizontally);
    SetChecked(ChkBoxCenterV, page.CenterVertically);
    for (size_t i = 0; i < 6; ++i) {
        EditHeaders[i].Text = std::string(page.Headers[i]->Text.view());
        HeaderFonts[i] = ItemFontOf(*page.Headers[i]);
    }
    SEditHeaderSize.Text = Millimetres(page.HeaderSize, ScreenPixelsPerMMY);
    SEditFooterSize.Text = Millimetres(page.FooterSize, ScreenPixelsPerMMY);
    SetChecked(ChkBoxShowHeader, page.ShowHeaders);
    SetChecked(ChkBoxShowFooter, page.ShowFooters);
    for (size_t i = 0; i < TitleItemCount; ++i) {
        TitleTexts[i] = std::string(page.Titles[i]->Text.view());
        TitleFonts[i] = ItemFontOf(*page.Titles[i]);
        TitleDistances[i] = std::to_string(page.Titles[i]->Distance);
    }
    // Sets the selection directly instead of through LbxTitlesClick, which would first store the
    // old contents of the edits over the item just loaded. The arrays must be filled before
    // ShowTitleItem reads them.
    shownTitle_ = LbxTitles.ItemIndex = std::clamp(page.TitleItemIndex, 0, static_cast<int32_t>(TitleItemCount) - 1);
    ShowTitleItem();
    EditTopConjunction.Text = info.TopConjunction;
    EditBottomConjunction.Text = info.BottomConjunction;
    // The check boxes and PrintOptions are paired by index alone, here and in BtnOkClick, so both
    // must keep the same order.
    for (size_t i = 0; i < ChkBoxOptions.size(); ++i) SetChecked(ChkBoxOptions[i], info.PrintOptions[i]);
    SetChecked(ChkBoxGridLines, page.PrintGridLines);
    SetChecked(ChkBoxPrintTitles, page.PrintTitles);
}

int TFormPageSetup::ShowModal() {
    Load();
    return Platform().ShowModalForm(*this);
}

// Saves the shared edits under shownTitle_, so it must run before that index changes. Fonts need
// no saving here, since TitleFontChosen writes straight to TitleFonts.
void TFormPageSetup::StoreTitleItem() {
    const size_t i = static_cast<size_t>(shownTitle_);
    TitleTexts[i] = EditTitleText.Text;
    TitleDistances[i] = i < FirstTailItem ? SEditTitleDistance.Text : SEditTailDistance.Text;
}

void TFormPageSetup::ShowTitleItem() {
    const size_t i = static_cast<size_t>(shownTitle_);
    EditTitleText.Text = TitleTexts[i];
    // Item 6 uses the title distance edit, item 7 the tail one; StoreTitleItem makes the same
    // choice when it reads the text back.
    const bool tail = i >= FirstTailItem;
    SEditTitleDistance.Visible = !tail;
    SEditTailDistance.Visible = tail;
    (tail ? SEditTailDistance : SEditTitleDistance).Text = TitleDistances[i];
}

void TFormPageSetup::LbxTitlesClick(int32_t Index) {
    if (Index < 0 || Index >= static_cast<int32_t>(TitleItemCount)) return;
    // Store, move the index, show: in another order the typed text would land in the newly
    // selected item or be lost.
    StoreTitleItem();
    shownTitle_ = LbxTitles.ItemIndex = Index;
    ShowTitleItem();
}

void TFormPageSetup::HeaderFontChosen(int32_t Item, const TItemFont& Font) {
    if (Item >= 0 && Item < 6) HeaderFonts[static_cast<size_t>(Item)] = Font;
}

void TFormPageSetup::TitleFontChosen(int32_t Item, const TItemFont& Font) {
    if (Item >= 0 && Item < static_cast<int32_t>(TitleItemCount)) TitleFonts[static_cast<size_t>(Item)] = Font;
}

// Limits characters, not bytes, while the user types. Ten Chinese characters pass here, yet take
// 20 bytes in GB18030, so BtnOkClick measures the encoded length again.
void TFormPageSetup::ConjunctionChange(TEditControl& Edit, std::string_view Text) {
    Edit.Text = FirstCharacters(Text, MaxConjunctionBytes);
}

bool TFormPageSetup::BtnOkClick() {
    // Brings the item being edited into the arrays, which are what the checks and the writing
    // below use. It touches only the dialog's copies, so a later refusal still leaves the grid
    // unchanged.
    StoreTitleItem();
    auto refuse = [](std::string_view Message) {
        ShowErrorBox(Message);
        return false;
    };
    // Every number first: the first edit that holds no integer is named.
    auto number = [](const TEditControl& E) { return ParseCellPropInteger(E.Text); };
    // The order here decides which edit is named first. Edits of the inactive mode must hold
    // integers too, because the code below dereferences number() for them without testing it
    // again.
    const TEditControl* numbers[] = {&SEditScale,    &SEditPagesWide, &SEditPagesTall,   &SEditFirstPage,
                                     &SEditLastPage, &SEditLMargin,   &SEditTMargin,     &SEditRMargin,
                                     &SEditBMargin,  &SEditHeaderSize, &SEditFooterSize};
    for (const TEditControl* e : numbers)
        if (!number(*e)) return refuse(InvalidIntegerMessage(e->Caption));
    // Checks the arrays rather than the two edits, as those show only the selected item. A bad
    // distance in any other item also refuses OK.
    for (size_t i = 0; i < TitleItemCount; ++i) {
        const auto d = ParseCellPropInteger(TitleDistances[i]);
        if (!d) return refuse(InvalidIntegerMessage(i < FirstTailItem ? SEditTitleDistance.Caption : SEditTailDistance.Caption));
        if (*d < 0 || *d > 1000) return refuse(SPageSetupDistance);
    }
    const int32_t scale = *number(SEditScale), wide = *number(SEditPagesWide), tall = *number(SEditPagesTall);
    // Only the active mode's values are range-checked: with fit to pages chosen, a scale of 500
    // passes, and is then not written.
    if (!RbtnFitToPages && (scale < MinPrintScale || scale > MaxPrintScale)) return refuse(SPageSetupScale);
    if (RbtnFitToPages && (wide < 1 || wide > 100 || tall < 1 || tall > 100)) return refuse(SPageSetupFitPages);
    const int32_t l = *number(SEditLMargin), t = *number(SEditTMargin), r = *number(SEditRMargin),
                  b = *number(SEditBMargin), hs = *number(SEditHeaderSize), fs = *number(SEditFooterSize);
    if (l < 0 || t < 0 || r < 0 || b < 0 || hs < 0 || fs < 0) return refuse(SPageSetupNegative);
    TCommonPageInfo& page = *Grid->PageInfo().CommonPageInfo;
    int32_t paperW = 0, paperH = 0;
    // Uses the paper and orientation chosen in the dialog, not the stored ones; the custom width
    // and height come from the grid because the dialog has no controls for them.
    PaperOf(CbxPaper.ItemIndex, RbtnLandscape, page.PageWidth, page.PageHeight, paperW, paperH);
    // Computed in 64 bits, as typed margins can be huge: two of 2000000000 already exceed 32 bits
    // when added. With 4 pixels per millimetre, a paper 840 pixels wide and margins of 19 leave
    // 840 - 38 * 4 = 688.
    const int64_t roomW = int64_t{paperW} - (int64_t{l} + r) * ScreenPixelsPerMMX;
    // A header or footer that is not printed takes no room, so its height counts only when its box
    // is ticked.
    const int64_t roomH = int64_t{paperH} - (int64_t{t} + b + (Checked(ChkBoxShowHeader) ? hs : 0) +
                                             (Checked(ChkBoxShowFooter) ? fs : 0)) * ScreenPixelsPerMMY;
    if (roomW < MinContentSize || roomH < MinContentSize) return refuse(SPageSetupNoRoom);
    if (!Checked(ChkBoxAllPages) && *number(SEditFirstPage) > *number(SEditLastPage)) return refuse(SPageSetupPageRange);
    auto badFont = [](const TItemFont& F) { return F.Size < 1 || F.Size > MaxFontSize; };
    if (std::any_of(HeaderFonts.begin(), HeaderFonts.end(), badFont) ||
        std::any_of(TitleFonts.begin(), TitleFonts.end(), badFont))
        return refuse(SPageSetupFontSize);
    // The limit applies to GB18030 bytes, not the UTF-8 held in the edits: five common Chinese
    // characters are 15 bytes in UTF-8 but 10 here, and pass.
    if (Utf8ToGB18030Replacing(EditTopConjunction.Text).size() > MaxConjunctionBytes ||
        Utf8ToGB18030Replacing(EditBottomConjunction.Text).size() > MaxConjunctionBytes)
        return refuse(SPageSetupConjunction);

    // Everything holds: write the settings.
    TTavoGridPageInfo& info = Grid->PageInfo();
    page.PageSetupPage = ActivePage;
    page.Landscape = RbtnLandscape;
    page.PaperSize = CbxPaper.ItemIndex;
    // In fit mode the stored scale is kept, so the number left in the hidden choice does not
    // replace it.
    page.Scale = RbtnFitToPages ? page.Scale : scale;
    page.FitPagesWide = RbtnFitToPages ? wide : 0;
    page.FitPagesTall = RbtnFitToPages ? tall : 0;
    page.PrintWhat = Checked(ChkBoxPrintSelection) ? 1 : 0;
    page.AllPages = Checked(ChkBoxAllPages);
    page.FirstPage = *number(SEditFirstPage);
    page.LastPage = *number(SEditLastPage);
    // Margins are stored in screen pixels. The room check has already shown that they fit the
    // paper width, so this 32-bit product holds. At 4 pixels per millimetre 19 becomes 76, which
    // Load shows as 19 again.
    page.LeftMargin = l * ScreenPixelsPerMMX;
    page.RightMargin = r * ScreenPixelsPerMMX;
    page.TopMargin = t * ScreenPixelsPerMMY;
    page.BottomMargin = b * ScreenPixelsPerMMY;
    page.CenterHorizontally = Checked(ChkBoxCenterH);
    page.CenterVertically = Checked(ChkBoxCenterV);
    for (size_t i = 0; i < 6; ++i) {
        page.Headers[i]->Text = EditHeaders[i].Text;
        SetItemFont(*page.Headers[i], HeaderFonts[i]);
    }
    page.HeaderSize = hs * ScreenPixelsPerMMY;
    page.FooterSize = fs * ScreenPixelsPerMMY;
    page.ShowHeaders = Checked(ChkBoxShowHeader);
    page.ShowFooters = Checked(ChkBoxShowFooter);
    for (size_t i = 0; i < TitleItemCount; ++i) {
        page.Titles[i]->Text = TitleTexts[i];
        SetItemFont(*page.Titles[i], TitleFonts[i]);
        // Safe to dereference only because the loop above parsed the same unchanged text. Unlike
        // the margins, the distance stays in millimetres.
        page.Titles[i]->Distance = *ParseCellPropInteger(TitleDistances[i]);
    }
    page.TitleItemIndex = shownTitle_;
    info.TopConjunction = EditTopConjunction.Text;
    info.BottomConjunction = EditBottomConjunction.Text;
    for (size_t i = 0; i < ChkBoxOptions.size(); ++i) info.PrintOptions[i] = Checked(ChkBoxOptions[i]);
    page.PrintGridLines = Checked(ChkBoxGridLines);
    page.PrintTitles = Checked(ChkBoxPrintTitles);
    // Set after the last write, since PageSetup reports success to its caller by comparing the
    // modal result with mrOk.
    ModalResult = mrOk;
    return true;
}

bool TCustomTavoGrid::PageSetup() {
    // Ends a cell edit in progress before the dialog opens. The dialog is a local object, so its
    // copies of the settings vanish on return unless OK wrote them.
    CloseEditorForChange();
    TFormPageSetup dialog(*this);
    return dialog.ShowModal() == mrOk;
}

}  // namespace tavo
