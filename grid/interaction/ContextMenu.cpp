// The grid's context menu.
#include "grid/TavoGrid.h"

namespace tavo {

// FIXME: the items come with the structural commands.
void TCustomTavoGrid::BuildContextMenu() {}

}  // namespace tavo
