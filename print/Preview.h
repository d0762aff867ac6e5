// TFormPreview: the print preview "打印预览" as plain data and logic: the pages of
// the grid's printed document, the page shown, the zoom, and the toolbar's and
// keys' actions. The view (print/qt/PreviewView.cpp) draws the page shown through
// TPrintDocument::DrawPage, the same drawing the printer gets, one page at a time.
#pragma once

#include <memory>
#include <string>

#include "cellprop/CellProp.h"
#include "platform/headless/RecordingCanvas.h"
#include "print/PrintDocument.h"

namespace tavo {

// The zoom list: fit page, fit width, then percentages from 100 down to 10.
inline const std::vector<std::string> PreviewZoomItems{"整页", "页宽", "100%", "90%", "80%", "75%", "70%",
                                                        "60%", "50%", "40%", "30%", "25%", "20%", "10%"};

class TFormPreview : public TComponent, public TModalForm {
public:
    explicit TFormPreview(TCustomTavoGrid& AGrid);
    const char* FormClassName() const override { return "TFormPreview"; }

    TCustomTavoGrid* Grid;
    std::string Caption = "打印预览";
    TListControl CbxZoom{PreviewZoomItems};
    int32_t PageIndex = 0;  // the page shown, from 0

    // Paginates the grid on Measure (a canvas of the device that shows the pages),
    // keeping the page shown where it still exists; raises EPrintError.
    void Paginate(TCanvas& Measure);
    TPrintDocument* Document() const { return doc_.get(); }
    int32_t PageCount() const { return doc_ ? static_cast<int32_t>(doc_->PageCount()) : 0; }
    // "第 3 页 / 共 12 页"
    std::string PageLabel() const;
    bool CanGoBack() const { return PageIndex > 0; }
    bool CanGoForward() const { return PageIndex + 1 < PageCount(); }

    // The zoom for a view of ViewWidth x ViewHeight pixels showing a page of
    // PageWidth x PageHeight page units (with a margin of 10 pixels around it).
    double ZoomFactor(int32_t ViewWidth, int32_t ViewHeight, int32_t PageWidth, int32_t PageHeight) const;

    // Paginates and shows the form modally; a refusal (nothing to print) is shown
    // in an error box instead.
    int ShowModal();

    // Toolbar.
    void BtnPrevClick();
    void BtnNextClick();
    void CbxZoomChange(int32_t Index);
    // 打印: the grid's Print (its dialog), then the preview closes when it printed.
    void BtnPrintClick();
    // 页面设置: the grid's PageSetup; after OK the pages are made again on the last
    // measuring canvas, the page shown kept where possible.
    void BtnPageSetupClick();
    void BtnCloseClick() { ModalResult = mrCancel; }
    // Keys: PageUp / PageDown, Home / End, Esc closes. True when the key was used.
    bool KeyDown(uint16_t Key);
    // The mouse wheel, Notches > 0 away from the user: a page back or forth.
    void Wheel(int32_t Notches);

    // Called after anything the view shows changed (the page, the zoom, the pages).
    std::function<void()> OnChange;

private:
    std::unique_ptr<TPrintDocument> doc_;
    TCanvas* measure_ = nullptr;
    headless::RecordingCanvas ownMeasure_;
    void Changed() {
        if (OnChange) OnChange();
    }
};

}  // namespace tavo
