// Default drawing of one cell: borders, title captions, text, OnDrawCell.
#include "grid/TavoGrid.h"

namespace tavo {

std::string ColumnLetters(int32_t Index) {
    if (Index < 0 || Index > 255) return {};
    if (Index <= 25) return std::string(1, static_cast<char>('A' + Index));
    return {static_cast<char>(64 + Index / 26), static_cast<char>(65 + Index % 26)};
}

// FIXME: stub until cell drawing lands.
void TCustomTavoGrid::PaintCell(int32_t ACol, int32_t ARow, TRect ARect, TRect, TTavoGridDrawState AState) {
    if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
}

}  // namespace tavo
