// A printer with pages: the document is begun, drawn page by page through a
// canvas and ended (or aborted). Two implementations: the headless recording
// printer (platform/headless/RecordingPrinter.h), whose pages tests read, and the
// Qt printer on QPrinter for the system's printers and PDF files.
//
// Units. The page is measured in page units, the screen pixels the page settings
// keep their lengths in. SetPageTransform maps the canvas's coordinates (content
// units) onto the page: page = Offset + Scale * content. Fonts are sized in points
// at the screen's resolution and scaled with everything else, so a page looks the
// same on a printer, in a PDF and in the preview.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Canvas.h"

namespace tavo {

// Paper sizes of the page settings (TCommonPageInfo::PaperSize).
enum TPaperSize : int32_t { psPrinterDefault = 0, psA4 = 1, psA3 = 2, psB5 = 3, psLetter = 4, psLegal = 5 };

struct TPrintJob {
    std::string Title;          // the document's name (the print queue, the PDF's title)
    std::string PdfPath;        // not empty: write a PDF file there instead of printing
    bool ShowDialog = false;    // the platform's print dialog first (system printers only)
    int32_t Copies = 1;
    bool Landscape = false;
    int32_t UnitsPerInch = 96;  // page units per inch (the screen's pixels per inch)
    // The paper in millimetres, portrait (the printer swaps them for landscape).
    double PaperWidthMM = 210, PaperHeightMM = 297;
};

class TPrinter {
public:
    virtual ~TPrinter() = default;
    // Starts the document and its first page. False when the user cancelled the
    // print dialog; raises Exception with a clear message when the printer or the
    // file cannot be opened.
    virtual bool BeginDoc(const TPrintJob& Job) = 0;
    // The canvas of the page in progress.
    virtual TCanvas& Canvas() = 0;
    virtual void SetPageTransform(double Scale, double OffsetX, double OffsetY) = 0;
    virtual void NewPage() = 0;
    // Finishes the document; raises Exception when it could not be written whole
    // (a PDF file then does not exist under its name).
    virtual void EndDoc() = 0;
    // Drops the document: nothing more is printed, a PDF file is not left behind.
    virtual void Abort() = 0;
};

}  // namespace tavo
