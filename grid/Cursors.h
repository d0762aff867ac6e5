// The grid's cursor artwork ("EXCEL", "ZOOMIN", "ZOOMOUT"), drawn as pixels and
// registered in the screen's cursor table as 1001 .. 1003.
#pragma once

#include "platform/Application.h"

namespace tavo {

TCursorImage ExcelCursorImage();    // a thick white cross with a dark outline, hot spot in the middle
TCursorImage ZoomInCursorImage();   // a magnifier with a plus
TCursorImage ZoomOutCursorImage();  // a magnifier with a minus
void RegisterGridCursors();

}  // namespace tavo
