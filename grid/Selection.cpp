// The focused cell, the selection and the keyboard.
#include "grid/TavoGrid.h"

namespace tavo {

// FIXME: stubs until selection and keys land.
int32_t TCustomTavoGrid::PrevVisibleIndex(int32_t Index, bool) const { return Index; }
int32_t TCustomTavoGrid::NextVisibleIndex(int32_t Index, bool) const { return Index; }
bool TCustomTavoGrid::CanSelectCell(int32_t ACol, int32_t ARow) {
    bool CanSelect = true;
    if (OnSelectCell) OnSelectCell(this, ACol, ARow, CanSelect);
    return CanSelect;
}
void TCustomTavoGrid::SetCurrentCell(int32_t ACol, int32_t ARow, bool MoveEnd, bool) {
    if (ACol < 0 || ARow < 0 || ACol >= colCount_ || ARow >= rowCount_) throw EInvalidGridOperation(SIndexOutOfRange);
    if (!CanSelectCell(ACol, ARow)) return;
    currentCell_ = {ACol, ARow};
    if (MoveEnd || !HasOption(options_, goRangeSelect)) {
        const TCellRange& a = GetMergeArea(ACol, ARow);
        selectionEnd_ = {a.Right, a.Bottom};
    }
    SetSelectedRange(NormalizeRange(currentCell_, selectionEnd_));
}
void TCustomTavoGrid::MoveCurrentCell(int32_t ACol, int32_t ARow, bool MoveEnd) {
    if (TCellCoord{ACol, ARow} == currentCell_) return;
    SetCurrentCell(ACol, ARow, MoveEnd);
    UpdateInplaceEditor();
    Click();
}
void TCustomTavoGrid::SetSelectedRange(TCellRange Range) { selectedRange_ = Range; }
void TCustomTavoGrid::MoveSelectionEnd(TCellCoord Cell, bool) { selectionEnd_ = Cell; }
TCellRange TCustomTavoGrid::ExpandRangeToMerges(TCellCoord A, TCellCoord B) const { return NormalizeRange(A, B); }
bool TCustomTavoGrid::IsRangeMergeAligned(TCellRange) const { return true; }
void TCustomTavoGrid::ExtendSelectionTo(TCellCoord) {}
bool TCustomTavoGrid::EditAcceptsKey(uint16_t, TShiftState) { return true; }
void TCustomTavoGrid::KeyDown(uint16_t& Key, TShiftState Shift) { TCustomControl::KeyDown(Key, Shift); }
void TCustomTavoGrid::KeyUp(uint16_t& Key, TShiftState Shift) { TCustomControl::KeyUp(Key, Shift); }
void TCustomTavoGrid::KeyPress(char32_t& Key) { TCustomControl::KeyPress(Key); }
void TCustomTavoGrid::WMChar(char32_t CharCode) { TCustomControl::WMChar(CharCode); }
int TCustomTavoGrid::WMGetDlgCode() { return DLGC_WANTARROWS; }
int TCustomTavoGrid::CMWantSpecialKey(uint16_t) { return 0; }

}  // namespace tavo
