// Popup menus: TMenuItem with caption, tag, enabled state, sub-items and a click
// handler, and TPopupMenu, shown by the platform.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/Control.h"

namespace tavo {

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    TText Caption;  // "-" is a separator line
    int32_t Tag = 0;
    bool Enabled = true;
    bool Visible = true;
    TNotifyEvent OnClick;

    // Appends Item (owned) and returns it.
    TMenuItem* Add(std::unique_ptr<TMenuItem> Item);
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    // Raises EListError for an index outside the items.
    TMenuItem* Items(int32_t Index) const;
    TMenuItem* Parent() const { return parent_; }
    // Fires OnClick when enabled.
    void Click();

private:
    std::vector<std::unique_ptr<TMenuItem>> items_;
    TMenuItem* parent_ = nullptr;
};

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    TMenuItem Items;
    // Shows the menu at screen point (X, Y) through the platform.
    void Popup(int32_t X, int32_t Y);
};

}  // namespace tavo
