// The grid's cursor artwork.
#include "grid/Cursors.h"

namespace tavo {

// FIXME: artwork comes with the component frame.
TCursorImage ExcelCursorImage() { return {}; }
TCursorImage ZoomInCursorImage() { return {}; }
TCursorImage ZoomOutCursorImage() { return {}; }
void RegisterGridCursors() {}

}  // namespace tavo
