// The Qt view of the cell format dialog. The Qt platform runs it for every
// TFormCellProp shown modally (it registers itself as the view of
// "TFormCellProp"); CreateCellPropDialog builds one without running it, for a host
// that embeds it or a test that renders its pages.
#pragma once

class QDialog;

namespace tavo {
class TFormCellProp;
}

namespace tavo::qt {

// A new dialog over Form (already shown: TFormCellProp::Show), parented to the
// active window; the caller owns it.
QDialog* CreateCellPropDialog(TFormCellProp& Form);

}  // namespace tavo::qt
