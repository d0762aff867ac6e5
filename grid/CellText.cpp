// The two texts of a cell: validation and formatting by data type, the text
// events in their order, the editor hand-over, and the message boxes.
#include "grid/CellText.h"

#include "grid/TavoGrid.h"

namespace tavo {

// FIXME: stubs until cell texts land.
std::string StripThousandSeparators(std::string_view S) { return std::string(S); }
std::string FormatNumberText(std::string_view S, int, int, bool, bool, bool) { return std::string(S); }
void ShowInfoBox(std::string_view) {}
void ShowErrorBox(std::string_view) {}
bool AskConfirm(std::string_view, int) { return true; }
std::string CellMessagePrefix(int ACol, int ARow) {
    return "单元格[" + std::to_string(ACol) + "," + std::to_string(ARow) + "]";
}
void TCustomTavoGrid::GetForeText(int32_t ACol, int32_t ARow, std::string& S) const { S = GetCellInfo(ACol, ARow).ForeText.str(); }
void TCustomTavoGrid::GetBackText(int32_t ACol, int32_t ARow, std::string& S) const { S = GetCellInfo(ACol, ARow).BackText.str(); }
void TCustomTavoGrid::SetForeText(int32_t ACol, int32_t ARow, std::string_view S) { GetCellInfo(ACol, ARow).ForeText = S; }
void TCustomTavoGrid::SetBackText(int32_t ACol, int32_t ARow, std::string_view S) { GetCellInfo(ACol, ARow).BackText = S; }
void TCustomTavoGrid::GetCellEditText(int32_t ACol, int32_t ARow, std::string& Value) { GetForeText(ACol, ARow, Value); }
void TCustomTavoGrid::SetCellEditText(int32_t ACol, int32_t ARow, const std::string& Value) { SetForeText(ACol, ARow, Value); }

}  // namespace tavo
