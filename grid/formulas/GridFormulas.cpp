// The grid's questions and switches about formula cells (see TavoGrid.h).
#include "grid/TavoGrid.h"
#include "grid/formulas/FormulaCells_p.h"

namespace tavo {

bool TCustomTavoGrid::IsFormulaCell(int32_t ACol, int32_t ARow) const { return formulas_->IsFormulaCell(ACol, ARow); }

void TCustomTavoGrid::Recalculate() { formulas_->Rescan(); }

bool TCustomTavoGrid::AutoCalculate() const { return formulas_->AutoCalculate(); }

void TCustomTavoGrid::SetAutoCalculate(bool Value) { formulas_->SetAutoCalculate(Value); }

}  // namespace tavo
