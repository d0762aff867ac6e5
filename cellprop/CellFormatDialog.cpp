// The grid's entry point to the cell format dialog (the context menu's
// "设置单元格格式(&F)..."): picks the page, shows the dialog modally over the
// selection, remembers the page it closed on and fires AfterSetCellProp after OK.
#include <memory>

#include "cellprop/CellProp.h"

namespace tavo {

void TCustomTavoGrid::ShowCellFormatDialog(int32_t PageIndex) {
    auto dialog = std::make_unique<TFormCellProp>(*this);
    if (PageIndex < 0) PageIndex = CellFormatPage();
    if (PageIndex >= CellPropPageCount) PageIndex = CellPropPageCount - 1;
    dialog->ActivePage = PageIndex;
    const int result = dialog->ShowModal();
    SetCellFormatPage(dialog->ActivePage);
    if (result == mrOk && AfterSetCellProp) AfterSetCellProp(this, SelectedRange());
}

}  // namespace tavo
