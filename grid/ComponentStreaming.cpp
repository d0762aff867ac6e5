// Streaming of the published properties in the readable text form.
#include "grid/TavoGrid.h"

namespace tavo {

// FIXME: stubs until streaming lands.
std::string TCustomTavoGrid::WriteComponent() { return {}; }
void TCustomTavoGrid::ReadComponent(std::string_view) {}

}  // namespace tavo
