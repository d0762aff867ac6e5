// Device units and page settings.
#include "printsettings/PageInfo.h"

namespace tavo {

int32_t ScreenPixelsPerInchX = 96, ScreenPixelsPerInchY = 96;
int32_t ScreenPixelsPerMMX = 4, ScreenPixelsPerMMY = 4;
int32_t PrinterPixelsPerInchX = 300, PrinterPixelsPerInchY = 300;
int32_t PrinterPixelsPerMMX = 12, PrinterPixelsPerMMY = 12;
double PrinterToScreenX = 0.32, PrinterToScreenY = 0.32;

// FIXME: stubs until print settings land.
void InitDeviceUnits() {}
bool PrinterInstalled() { return false; }
TCommonPageInfo::TCommonPageInfo() = default;
TCommonPageInfo::~TCommonPageInfo() = default;
TTavoGridPageInfo::TTavoGridPageInfo() : CommonPageInfo(std::make_unique<TCommonPageInfo>()) {}
TTavoGridPageInfo::~TTavoGridPageInfo() = default;

}  // namespace tavo
