// TCustomMaskEdit: a single-line edit control with an optional edit mask
// ("!9999/99/99;1;_" style: mask characters, whether literals are saved, the
// blank character). The control holds the text and the selection itself; its
// window is an ordinary control peer.
#pragma once

#include <string>
#include <string_view>

#include "platform/Control.h"

namespace tavo {

class TCustomMaskEdit : public TCustomControl {
public:
    explicit TCustomMaskEdit(TComponent* AOwner) : TCustomControl(AOwner) {}

    const std::string& Text() const { return text_; }
    virtual void SetText(std::string_view Value) { text_ = std::string(Value); Invalidate(); }
    int32_t SelStart() const { return selStart_; }
    int32_t SelLength() const { return selLength_; }
    void SetSelStart(int32_t Value) { selStart_ = Value; selLength_ = 0; }
    void SetSelLength(int32_t Value) { selLength_ = Value; }
    void SelectAll() { selStart_ = 0; selLength_ = static_cast<int32_t>(text_.size()); }
    // Maximum number of characters typed; 0 = no limit.
    int32_t MaxLength() const { return maxLength_; }
    void SetMaxLength(int32_t Value) { maxLength_ = Value; }
    const std::string& EditMask() const { return editMask_; }
    void SetEditMask(std::string_view Value) { editMask_ = std::string(Value); }
    bool Modified() const { return modified_; }
    void SetModified(bool Value) { modified_ = Value; }

    TNotifyEvent OnChange;

protected:
    std::string text_;
    std::string editMask_;
    int32_t selStart_ = 0;
    int32_t selLength_ = 0;
    int32_t maxLength_ = 0;
    bool modified_ = false;
};

}  // namespace tavo
