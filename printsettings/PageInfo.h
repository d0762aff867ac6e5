// Print settings: the device units measured once at start-up and the page
// settings every grid owns.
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
extern int32_t ScreenPixelsPerMMX, ScreenPixelsPerMMY;
extern int32_t PrinterPixelsPerInchX, PrinterPixelsPerInchY;
extern int32_t PrinterPixelsPerMMX, PrinterPixelsPerMMY;
extern double PrinterToScreenX, PrinterToScreenY;

// Measures the screen and printer resolution through the platform. Run once at
// start-up (the grid unit runs it before the first grid is made); tests may run it again.
void InitDeviceUnits();
bool PrinterInstalled();

class THeader {
public:
    int32_t FontSize = 9;
    TFontStyles FontStyle = 0;
    TColor FontColor = 0;
    TText FontName = "宋体";
    TText Text;
};

class TTitle {
public:
    int32_t Distance = 0;
    int32_t FontSize = 24;
    TFontStyles FontStyle = 0;
    TColor FontColor = 0;
    TText FontName = "宋体";
    TText Text;
};

class TCommonPageInfo {
public:
    TCommonPageInfo();
    ~TCommonPageInfo();
    // FIXME: the unnamed fields are filled in by the page-setup code.
    int32_t PageWidth = 0;
    int32_t PageHeight = 0;
    int32_t LeftMargin = 0;
    int32_t TopMargin = 0;
    int32_t RightMargin = 0;
    int32_t BottomMargin = 0;
    int32_t Scale = 100;
    int32_t HeaderSize = 0;
    int32_t FooterSize = 0;
    std::array<std::unique_ptr<THeader>, 6> Headers;
    std::array<std::unique_ptr<TTitle>, 13> Titles;
};

class TTavoGridPageInfo {
public:
    TTavoGridPageInfo();
    ~TTavoGridPageInfo();
    std::array<bool, 10> PrintOptions{true, true, false, true, true, false, false, false, true, false};
    std::string TopConjunction;     // GB18030 bytes, at most 10
    std::string BottomConjunction;  // GB18030 bytes, at most 10
    std::unique_ptr<TCommonPageInfo> CommonPageInfo;
};

}  // namespace tavo
