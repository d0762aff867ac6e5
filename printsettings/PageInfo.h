// Print settings: the device units measured once at start-up and the page
// settings every grid owns. The settings are the data of the page-setup and
// print-preview forms; the grid creates, keeps and frees them and reads nothing
// else from them. Lengths are screen pixels.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Types.h"
#include "platform/runtime/Text.h"

namespace tavo {

// Device units, set by InitDeviceUnits.
extern int32_t ScreenPixelsPerInchX, ScreenPixelsPerInchY;
extern int32_t ScreenPixelsPerMMX, ScreenPixelsPerMMY;  // per inch / 25.4, rounded
extern int32_t PrinterPixelsPerInchX, PrinterPixelsPerInchY;  // 300 without a printer
extern int32_t PrinterPixelsPerMMX, PrinterPixelsPerMMY;
extern double PrinterToScreenX, PrinterToScreenY;  // screen per printer resolution, not rounded

// Measures the screen and printer resolution through the platform. Run once at
// start-up (the grid unit runs it before the first grid is made); a program that
// installs another platform measures again when it is picked (SetPlatform), and tests
// may run it again. A device that reports no resolution (0 or less) counts as
// 96 dpi for the screen and 300 dpi for the printer.
void InitDeviceUnits();
// The platform knows a default printer.
bool PrinterInstalled();
// Rounds to the nearest integer, exact halves to the even neighbour, clamped to
// the 32-bit range (NaN gives 0).
int32_t RoundHalfEven(double Value);

// The page size used when no printer is installed, in printer dots at 300 dpi.
constexpr int32_t DefaultPageWidthDots = 1488;
constexpr int32_t DefaultPageHeightDots = 2104;

// One header or footer text item.
class THeader {
public:
    int32_t FontSize = 9;      // points
    TFontStyles FontStyle = 0;
    TColor FontColor = 0;
    TText FontName = "宋体";
    TText Text;
};

// One title or tail item.
class TTitle {
public:
    int32_t Distance = 0;      // space before the item, millimetres in the dialog
    int32_t FontSize = 24;     // points
    TFontStyles FontStyle = 0;
    TColor FontColor = 0;
    TText FontName = "宋体";
    TText Text;
};

// Page geometry, margins, scale and the texts of headers, footers, titles and
// tails. Fields in their declaration order; the ones the page-setup form alone
// gives meaning to carry descriptive names.
class TCommonPageInfo {
public:
    // Sets every field to its default; the page size comes from the default
    // printer when one is installed (asked at this moment), else from the
    // 1488 x 2104-dot page.
    TCommonPageInfo();
    ~TCommonPageInfo();
    TCommonPageInfo(const TCommonPageInfo&) = delete;
    TCommonPageInfo& operator=(const TCommonPageInfo&) = delete;

    // The fields the page-setup dialog, the pagination and the printers give a
    // meaning to (the README lists them with their values).
    bool Landscape = false;      // orientation: false portrait, true landscape
    int32_t Copies = 1;          // copies a system printer prints
    bool AllPages = true;        // print every page; false: pages FirstPage .. LastPage
    int32_t FirstPage = 0;       // page numbers from 1; below 1 counts as 1
    int32_t LastPage = 9999;     // beyond the last page counts as the last
    int32_t PaperSize = 0;       // TPaperSize: 0 the printer's own, 1 A4, 2 A3, 3 B5, 4 Letter, 5 Legal
    int32_t PageWidth = 0;
    int32_t PageHeight = 0;
    int32_t LeftMargin = 0;
    int32_t TopMargin = 0;
    int32_t RightMargin = 0;
    int32_t BottomMargin = 0;
    int32_t Scale = 100;  // percent, 10 .. 200 in the dialog
    int32_t FitPagesWide = 0;    // > 0: scale to fit this many pages across (Scale is then not used)
    int32_t FitPagesTall = 0;    // > 0: scale to fit this many pages down
    bool CenterHorizontally = false;
    bool CenterVertically = false;
    int32_t PrintWhat = 0;       // 0 the whole grid, 1 the selection
    int32_t PreviewZoom = 0;     // the preview's zoom: 0 fit page, 1 fit width, 10 .. 100 percent
    bool PrintGridLines = true;  // the grid lines between cells print
    bool PrintTitles = true;     // the titles and tail items print
    int32_t HeaderSize = 0;
    int32_t FooterSize = 0;
    bool ShowHeaders = true;     // the header band and its three texts print
    bool ShowFooters = true;     // the footer band and its three texts print
    int32_t TitleItemIndex = 0;  // the title item the page-setup dialog shows (0 main title .. 12 tail 6)
    int32_t PageSetupPage = 0;   // the page the page-setup dialog opens at
    int32_t FirstPageNumber = 0; // the number the first page prints (&P); 0 counts as 1
    std::array<uint8_t, 256> Reserved{};
    // Header items 1 .. 3, then footer items 1 .. 3.
    std::array<std::unique_ptr<THeader>, 6> Headers;
    // The main title, sub-titles 1 .. 6, then tail items 1 .. 6.
    std::array<std::unique_ptr<TTitle>, 13> Titles;
};

class TTavoGridPageInfo {
public:
    TTavoGridPageInfo();
    ~TTavoGridPageInfo();
    TTavoGridPageInfo(const TTavoGridPageInfo&) = delete;
    TTavoGridPageInfo& operator=(const TTavoGridPageInfo&) = delete;

    std::array<bool, 10> PrintOptions{true, true, false, true, true, false, false, false, true, false};
    // The texts printed where a table breaks across pages. UTF-8 in memory; at
    // most 10 bytes in the GB18030 form the page files keep (MaxConjunctionBytes).
    std::string TopConjunction = "  承前页  ";
    std::string BottomConjunction = "  过次页  ";
    std::array<uint8_t, 256> Reserved{};
    std::unique_ptr<TCommonPageInfo> CommonPageInfo;
};

constexpr size_t MaxConjunctionBytes = 10;

}  // namespace tavo
