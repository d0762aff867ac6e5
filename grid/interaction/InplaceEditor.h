// TInplaceEdit: the editor that opens over the current cell.
#pragma once

#include "platform/MaskEdit.h"

namespace tavo {

class TCustomTavoGrid;

class TInplaceEdit : public TCustomMaskEdit {
public:
    explicit TInplaceEdit(TCustomTavoGrid& Grid);
    TCustomTavoGrid& Grid() const { return grid_; }

private:
    TCustomTavoGrid& grid_;
};

}  // namespace tavo
