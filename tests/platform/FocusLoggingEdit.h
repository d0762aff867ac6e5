// An edit box for tests that logs the focus messages it receives, naming the
// other control ("set from X", "kill to Y"; "-" when there is none).
#pragma once

#include <string>
#include <vector>

#include "platform/MaskEdit.h"

namespace tavo::testing {

class TFocusLoggingEdit : public TCustomMaskEdit {
public:
    using TCustomMaskEdit::TCustomMaskEdit;
    std::vector<std::string> Focus;
    void WMSetFocus(TCustomControl* Previous) override {
        Focus.push_back(std::string("set from ") + (Previous ? Previous->Name.c_str() : "-"));
        TCustomMaskEdit::WMSetFocus(Previous);
    }
    void WMKillFocus(TCustomControl* Next) override {
        Focus.push_back(std::string("kill to ") + (Next ? Next->Name.c_str() : "-"));
        TCustomMaskEdit::WMKillFocus(Next);
    }
};

}  // namespace tavo::testing
