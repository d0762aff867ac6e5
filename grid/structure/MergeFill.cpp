// Merging, splitting, clearing, filling and moving cells.
#include "grid/TavoGrid.h"

namespace tavo {

// FIXME: clearing comes with the structural commands.
void TCustomTavoGrid::ClearCells(TCellRange) {}

}  // namespace tavo
