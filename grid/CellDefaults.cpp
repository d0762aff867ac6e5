// The grid-wide cell defaults (Cell* properties) and bulk application of one
// numbered cell attribute.
#include "grid/TavoGrid.h"

namespace tavo {

// FIXME: stubs until cell defaults land.
void TCustomTavoGrid::SetCellDataStyle(TDataStyle Value) { cellDataStyle_ = Value; }
// Only stores the default: InitCellInfo copies it into records created or reset later, while
// existing records keep their own alignment and no repaint is requested.
void TCustomTavoGrid::SetCellAlignMode(TAlignMode Value) { cellAlignMode_ = Value; }
void TCustomTavoGrid::SetCellShowForeText(bool Value) { cellShowForeText_ = Value; }
void TCustomTavoGrid::SetCellReadOnly(bool Value) { cellReadOnly_ = Value; }
void TCustomTavoGrid::SetCellAutoWordBreak(bool Value) { cellAutoWordBreak_ = Value; }
// Width alone shows no border in a new cell, since InitCellInfo clears all four Draw flags.
void TCustomTavoGrid::SetCellLineWidth(int32_t Value) { cellLineWidth_ = Value; }
void TCustomTavoGrid::SetCellPenStyle(TPenStyle Value) { cellPenStyle_ = Value; }
// InitCellInfo doesn't read this or the next three values: new records get true here and false for
// those.
void TCustomTavoGrid::SetCellAllowNegative(bool Value) { cellAllowNegative_ = Value; }
void TCustomTavoGrid::SetCellTrailingZero(bool Value) { cellTrailingZero_ = Value; }
void TCustomTavoGrid::SetCellZeroNull(bool Value) { cellZeroNull_ = Value; }
void TCustomTavoGrid::SetCellThousandSep(bool Value) { cellThousandSep_ = Value; }
void TCustomTavoGrid::SetCellMaxLength(int32_t Value) { cellMaxLength_ = Value; }
void TCustomTavoGrid::SetCellIntLength(int32_t Value) { cellIntLength_ = Value; }
void TCustomTavoGrid::SetCellDecLength(int32_t Value) { cellDecLength_ = Value; }
// Reaches data cells only: a new record at (1, 5) takes this colour, one at (0, 5) takes
// titleColor_.
void TCustomTavoGrid::SetCellColor(TColor Value) { cellColor_ = Value; }
// The XLSX writer compares cells with the current defaults, so after a change from 9 to 10 an
// empty cell created at 9 is exported with its own format.
void TCustomTavoGrid::SetCellFontSize(int32_t Value) { cellFontSize_ = Value; }
void TCustomTavoGrid::SetCellFontColor(TColor Value) { cellFontColor_ = Value; }
// Bit flags, 1 bold and 2 italic, so 3 is both; new records still start at 0.
void TCustomTavoGrid::SetCellFontStyle(TFontStyles Value) { cellFontStyle_ = Value; }
void TCustomTavoGrid::ApplyCellPropToAll(TCellPropCode, int32_t) {}
void TCustomTavoGrid::ApplyCellPropToAll(TCellPropCode, std::string_view) {}
void TCustomTavoGrid::ApplyCellPropToRange(TCellRange, TCellPropCode, int32_t) {}
void TCustomTavoGrid::ApplyCellPropToRange(TCellRange, TCellPropCode, std::string_view) {}
void TCustomTavoGrid::ApplyCellProp(TCellInfo&, int32_t, int32_t, TCellPropCode, int32_t) {}
void TCustomTavoGrid::ApplyCellProp(TCellInfo&, int32_t, int32_t, TCellPropCode, std::string_view) {}

}  // namespace tavo
