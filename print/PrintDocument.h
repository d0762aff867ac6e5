// A grid's printed document: the grid and its page settings turned into plain
// pagination input (texts measured on the canvas of the device that will show
// the pages), the pages, and the drawing of any one of them. The printer, the
// PDF writer and the preview all draw through DrawPage, so the preview shows
// exactly what prints. A document holds no cell: it reads the grid when a page is
// drawn, and is made afresh for every print job or preview.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "grid/TavoGrid.h"
#include "platform/Printer.h"
#include "print/Pagination.h"
#include "printsettings/PageInfo.h"

namespace tavo {

inline constexpr const char* SPrintNoPrinter = "没有安装打印机,无法打印。";

// Header and footer fields: "&P" the page number, "&N" the page count, "&D" the
// date, "&T" the time, "&&" one "&"; any other "&" stays as it is.
std::string ExpandHeaderFields(std::string_view Text, int32_t Page, int32_t Count, std::string_view Date,
                               std::string_view Time);

class TPrintDocument;

// The settings a grid's page settings and options give the pagination.
TPaginationInput PaginationInputOf(const TCustomTavoGrid& Grid);
// The paper of the page settings in page units, turned for landscape.
void PaperOf(const TCommonPageInfo& Page, int32_t& Width, int32_t& Height);
// The same for a paper size (TPaperSize; the printer's own is PrinterWidth x PrinterHeight).
void PaperOf(int32_t PaperSize, bool Landscape, int32_t PrinterWidth, int32_t PrinterHeight, int32_t& Width,
             int32_t& Height);
// The print job the page settings describe (paper in millimetres, portrait).
TPrintJob PrintJobOf(const TCustomTavoGrid& Grid);
// Prints Doc's pages on Printer, which has begun its document: one page after the
// other, each drawn when its turn comes; ends the document, or aborts it when a
// page fails and raises again.
void PrintPages(TPrintDocument& Doc, TPrinter& Printer);

class TPrintDocument {
public:
    // Paginates Grid; raises EPrintError when there is nothing to print or no room.
    TPrintDocument(TCustomTavoGrid& Grid, TCanvas& Measure);

    const TPagination& Pagination() const { return *pagination_; }
    size_t PageCount() const { return pagination_->Pages().size(); }
    // The page's record (also what the grid keeps in PageDrawInfos).
    TPageDrawInfo Record(size_t Index) const;
    // Draws page Index on Canvas in content units: the canvas maps them onto the
    // page with Record(Index).Scale and the margins.
    void DrawPage(size_t Index, TCanvas& Canvas);

    // What "&D" and "&T" print: the moment the document was made.
    std::string Date, Time;

private:
    TCustomTavoGrid& grid_;
    const TTavoGridPageInfo& info_;
    std::unique_ptr<TPagination> pagination_;
    std::array<int32_t, 13> titleTextHeights_{};

    void DrawHeaderBand(TCanvas& Canvas, const TRect& Band, int First, int32_t Page);
    void DrawTitles(TCanvas& Canvas, const TRect& Band, int First, int Count);
    void DrawTable(TCanvas& Canvas, size_t Index, const TRect& Table);
};

}  // namespace tavo
