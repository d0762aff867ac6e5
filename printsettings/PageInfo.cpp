// Device units and page settings.
#include "printsettings/PageInfo.h"

#include <cmath>
#include <limits>

#include "platform/Application.h"

namespace tavo {

// The values of a 96-dpi screen without a printer, until InitDeviceUnits runs.
int32_t ScreenPixelsPerInchX = 96, ScreenPixelsPerInchY = 96;
int32_t ScreenPixelsPerMMX = 4, ScreenPixelsPerMMY = 4;
// At 300 dots per inch, 300 / 25.4 is 11.81, which gives the 12 dots per millimetre below;
// likewise 96 / 300 gives the ratio 0.32.
int32_t PrinterPixelsPerInchX = 300, PrinterPixelsPerInchY = 300;
int32_t PrinterPixelsPerMMX = 12, PrinterPixelsPerMMY = 12;
double PrinterToScreenX = 0.32, PrinterToScreenY = 0.32;

namespace {
constexpr double MillimetresPerInch = 25.4;
constexpr int32_t FallbackScreenDpi = 96;
constexpr int32_t FallbackPrinterDpi = 300;
}  // namespace

int32_t RoundHalfEven(double Value) {
    // NaN compares false with both limits below and would reach the cast, which is undefined for
    // it.
    if (std::isnan(Value)) return 0;
    double r = std::nearbyint(Value);  // the default rounding mode: to nearest, ties to even
    // The limits are tested while the value is still a double, because casting one outside the
    // 32-bit range is undefined. Infinities end here too.
    if (r >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

namespace {
// Measured again whenever a program picks another platform.
const bool RemeasureOnPlatformChange = (OnPlatformChanged(InitDeviceUnits), true);
}  // namespace

bool PrinterInstalled() { return Platform().DefaultPrinter().has_value(); }

// Resolutions are settled first, since the per-millimetre values and the ratios derive from them.
// The fallbacks keep every divisor above zero. A TCommonPageInfo built earlier keeps the lengths
// it computed then.
void InitDeviceUnits() {
    IPlatform& platform = Platform();
    int32_t sx = platform.ScreenPixelsPerInchX(), sy = platform.ScreenPixelsPerInchY();
    ScreenPixelsPerInchX = sx > 0 ? sx : FallbackScreenDpi;
    ScreenPixelsPerInchY = sy > 0 ? sy : FallbackScreenDpi;
    // The rounding is coarse: 96 dpi gives 3.78, stored as 4, and 120 dpi gives 4.72, stored as 5.
    ScreenPixelsPerMMX = RoundHalfEven(ScreenPixelsPerInchX / MillimetresPerInch);
    ScreenPixelsPerMMY = RoundHalfEven(ScreenPixelsPerInchY / MillimetresPerInch);
    // Reset before asking, so a repeated measurement without a printer does not keep the previous
    // printer's values. Each axis is then replaced on its own.
    PrinterPixelsPerInchX = PrinterPixelsPerInchY = FallbackPrinterDpi;
    if (auto printer = platform.DefaultPrinter()) {
        if (printer->PixelsPerInchX > 0) PrinterPixelsPerInchX = printer->PixelsPerInchX;
        if (printer->PixelsPerInchY > 0) PrinterPixelsPerInchY = printer->PixelsPerInchY;
    }
    PrinterPixelsPerMMX = RoundHalfEven(PrinterPixelsPerInchX / MillimetresPerInch);
    PrinterPixelsPerMMY = RoundHalfEven(PrinterPixelsPerInchY / MillimetresPerInch);
    PrinterToScreenX = static_cast<double>(ScreenPixelsPerInchX) / PrinterPixelsPerInchX;
    PrinterToScreenY = static_cast<double>(ScreenPixelsPerInchY) / PrinterPixelsPerInchY;
}

TCommonPageInfo::TCommonPageInfo() {
    int32_t widthDots = DefaultPageWidthDots, heightDots = DefaultPageHeightDots;
    if (auto printer = Platform().DefaultPrinter()) {
        widthDots = printer->PageWidth;
        heightDots = printer->PageHeight;
    }
    // Dots become screen pixels through the unrounded ratio. With the initial units the default
    // page is 1488 * 0.32 = 476.16, so 476 wide, and 2104 * 0.32 = 673.28, so 673 high.
    PageWidth = RoundHalfEven(widthDots * PrinterToScreenX);
    PageHeight = RoundHalfEven(heightDots * PrinterToScreenY);
    // Whole millimetres times the rounded pixels per millimetre.
    LeftMargin = 19 * ScreenPixelsPerMMX;
    // With 4 pixels per millimetre this is 100 pixels, and the side margins are 76.
    TopMargin = 25 * ScreenPixelsPerMMY;
    RightMargin = 19 * ScreenPixelsPerMMX;
    BottomMargin = 25 * ScreenPixelsPerMMY;
    HeaderSize = 5 * ScreenPixelsPerMMY;
    FooterSize = 5 * ScreenPixelsPerMMY;
    // Every slot gets an object, so code using a new page info finds no null header or title.
    for (auto& header : Headers) header = std::make_unique<THeader>();
    for (auto& title : Titles) title = std::make_unique<TTitle>();
}

TCommonPageInfo::~TCommonPageInfo() = default;

TTavoGridPageInfo::TTavoGridPageInfo() : CommonPageInfo(std::make_unique<TCommonPageInfo>()) {}

TTavoGridPageInfo::~TTavoGridPageInfo() = default;

}  // namespace tavo
