// Mouse interaction.
#include "grid/TavoGrid.h"

namespace tavo {

// FIXME: stubs until mouse interaction lands.
void TCustomTavoGrid::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
}
void TCustomTavoGrid::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    // While selecting (drag selection, or a keyboard extension step), each move
    // runs one selection step toward the cell under the pointer.
    if (mouseState_ == msSelecting) {
        TGridLayout L = ComputeLayout();
        ExtendSelectionTo(CellAtPoint(X, Y, L));
    }
    TCustomControl::MouseMove(Shift, X, Y);
}
void TCustomTavoGrid::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
}
bool TCustomTavoGrid::DoMouseWheelDown(TShiftState Shift, TPoint P) { return TCustomControl::DoMouseWheelDown(Shift, P); }
bool TCustomTavoGrid::DoMouseWheelUp(TShiftState Shift, TPoint P) { return TCustomControl::DoMouseWheelUp(Shift, P); }
void TCustomTavoGrid::TimedSelectionStep() {}

}  // namespace tavo
