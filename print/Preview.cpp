// TFormPreview: paging, zoom, keys and the toolbar's actions.
#include "print/Preview.h"

#include <algorithm>

#include "grid/model/CellText.h"
#include "printsettings/PageInfo.h"

namespace tavo {

// PreviewZoom holds 0 for fit page, 1 for fit width, or a percentage: 75 selects "75%" at index 5.
// A value with no matching item leaves fit page selected.
TFormPreview::TFormPreview(TCustomTavoGrid& AGrid) : TComponent(&AGrid), Grid(&AGrid) {
    const int32_t zoom = AGrid.PageInfo().CommonPageInfo->PreviewZoom;
    CbxZoom.ItemIndex = 0;
    if (zoom == 1) CbxZoom.ItemIndex = 1;
    for (size_t i = 2; i < CbxZoom.Items.size(); ++i)
        if (std::to_string(zoom) + "%" == CbxZoom.Items[i]) CbxZoom.ItemIndex = static_cast<int32_t>(i);
}

void TFormPreview::Paginate(TCanvas& Measure) {
    measure_ = &Measure;
    auto doc = std::make_unique<TPrintDocument>(*Grid, Measure);
    // Replaced only once the new document is built, so when its constructor throws, the old pages
    // and PageIndex stay.
    doc_ = std::move(doc);
    // With index 7 and a new count of 5, page index 4 is shown; the inner max keeps the bounds
    // valid for zero pages.
    PageIndex = std::clamp(PageIndex, 0, std::max(PageCount() - 1, 0));
    Changed();
}

std::string TFormPreview::PageLabel() const {
    return "第 " + std::to_string(PageCount() ? PageIndex + 1 : 0) + " 页 / 共 " + std::to_string(PageCount()) + " 页";
}

// A view of 820 x 620 leaves 800 x 600, so a 1000 x 1200 page gets 0.5 to fit the page and 0.8 to
// fit the width. Fit page never enlarges; fit width may, up to 4.
double TFormPreview::ZoomFactor(int32_t ViewWidth, int32_t ViewHeight, int32_t PageWidth, int32_t PageHeight) const {
    constexpr int32_t Around = 10;
    const double w = std::max(ViewWidth - 2 * Around, 1), h = std::max(ViewHeight - 2 * Around, 1);
    const double pw = std::max(PageWidth, 1), ph = std::max(PageHeight, 1);
    switch (CbxZoom.ItemIndex) {
        case 0: return std::clamp(std::min(w / pw, h / ph), 0.01, 1.0);
        case 1: return std::clamp(w / pw, 0.01, 4.0);
        default: break;
    }
    const std::string& item = CbxZoom.Items.at(static_cast<size_t>(std::max(CbxZoom.ItemIndex, 2)));
    // stoi stops at the percent sign: "75%" gives 0.75.
    return std::stoi(item) / 100.0;
}

int TFormPreview::ShowModal() {
    try {
        Paginate(ownMeasure_);
    } catch (const Exception& e) {
        ShowErrorBox(e.Message());
        return mrCancel;
    }
    return Platform().ShowModalForm(*this);
}

void TFormPreview::BtnPrevClick() {
    if (!CanGoBack()) return;
    --PageIndex;
    Changed();
}

void TFormPreview::BtnNextClick() {
    if (!CanGoForward()) return;
    ++PageIndex;
    Changed();
}

void TFormPreview::CbxZoomChange(int32_t Index) {
    if (Index < 0 || Index >= static_cast<int32_t>(CbxZoom.Items.size())) return;
    CbxZoom.ItemIndex = Index;
    int32_t zoom = Index;  // 0 fit page, 1 fit width
    // No percentage in the list is 0 or 1, so the stored number stays distinct from the two fit
    // modes when the constructor reads it back.
    if (Index >= 2) zoom = std::stoi(CbxZoom.Items[static_cast<size_t>(Index)]);
    Grid->PageInfo().CommonPageInfo->PreviewZoom = zoom;
    Changed();
}

void TFormPreview::BtnPrintClick() {
    if (Grid->Print()) ModalResult = mrOk;
}

void TFormPreview::BtnPageSetupClick() {
    if (!Grid->PageSetup()) return;
    try {
        // measure_ is a borrowed pointer, so the canvas last given to Paginate must still exist
        // here.
        Paginate(measure_ ? *measure_ : ownMeasure_);
    } catch (const Exception& e) {
        // The new settings leave nothing to print: the preview closes.
        ShowErrorBox(e.Message());
        ModalResult = mrCancel;
    }
}

// PageUp and PageDown count as used even at the first or last page, where nothing moves.
bool TFormPreview::KeyDown(uint16_t Key) {
    switch (Key) {
        case vk::VK_PRIOR: BtnPrevClick(); return true;
        case vk::VK_NEXT: BtnNextClick(); return true;
        case vk::VK_HOME:
            PageIndex = 0;
            Changed();
            return true;
        case vk::VK_END:
            PageIndex = std::max(PageCount() - 1, 0);
            Changed();
            return true;
        case vk::VK_ESCAPE: BtnCloseClick(); return true;
        default: return false;
    }
}

// Only the sign counts: 3 notches in one call still turn one page.
void TFormPreview::Wheel(int32_t Notches) {
    if (Notches > 0)
        BtnPrevClick();
    else if (Notches < 0)
        BtnNextClick();
}

void TCustomTavoGrid::PrintPreview() {
    CloseEditorForChange();
    TFormPreview form(*this);
    form.ShowModal();
}

}  // namespace tavo
