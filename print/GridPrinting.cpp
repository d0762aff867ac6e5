// The grid's printing operations: paginate, print on a system printer, write a
// PDF file. Each stores or cancels an edit in progress first, so the page shows
// the cell as it is and no editor holds a cell while pages are drawn.
#include <memory>

#include "grid/TavoGrid.h"
#include "grid/model/CellText.h"
#include "platform/Application.h"
#include "print/PrintDocument.h"
#include "printsettings/PageInfo.h"

namespace tavo {

void TCustomTavoGrid::Paginate(TCanvas& Measure) {
    CloseEditorForChange();
    TPrintDocument doc(*this, Measure);
    TPageDrawInfoList records;
    records.reserve(doc.PageCount());
    for (size_t i = 0; i < doc.PageCount(); ++i) records.push_back(doc.Record(i));
    pageDrawInfos_ = std::move(records);
}

namespace {

// Begins Job on a new printer, paginates on its canvas and prints every page;
// false when the user cancelled the print dialog.
bool RunPrintJob(TCustomTavoGrid& Grid, const TPrintJob& Job, TPageDrawInfoList& Records) {
    std::unique_ptr<TPrinter> printer = Platform().CreatePrinter();
    if (!printer) throw EPrintError(SPrintNoPrinter);
    if (!printer->BeginDoc(Job)) return false;
    std::unique_ptr<TPrintDocument> doc;
    try {
        doc = std::make_unique<TPrintDocument>(Grid, printer->Canvas());
    } catch (...) {
        printer->Abort();
        throw;
    }
    Records.clear();
    Records.reserve(doc->PageCount());
    for (size_t i = 0; i < doc->PageCount(); ++i) Records.push_back(doc->Record(i));
    PrintPages(*doc, *printer);
    return true;
}

}  // namespace

bool TCustomTavoGrid::Print() {
    CloseEditorForChange();
    try {
        if (!PrinterInstalled()) throw EPrintError(SPrintNoPrinter);
        TPrintJob job = PrintJobOf(*this);
        job.ShowDialog = true;
        return RunPrintJob(*this, job, pageDrawInfos_);
    } catch (const Exception& e) {
        ShowErrorBox(e.Message());
        return false;
    }
}

void TCustomTavoGrid::PrintToPdf(const std::string& Path) {
    CloseEditorForChange();
    TPrintJob job = PrintJobOf(*this);
    job.PdfPath = Path;
    RunPrintJob(*this, job, pageDrawInfos_);
}

}  // namespace tavo
