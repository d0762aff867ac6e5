/*
 * Links each added item to its parent, which then owns it, checks indexes on lookup, fires click
 * handlers only for enabled items, and leaves showing a popup to the platform.
 */
#include "platform/Menus.h"

#include "platform/Application.h"
#include "platform/runtime/Exceptions.h"

namespace tavo {

TMenuItem* TMenuItem::Add(std::unique_ptr<TMenuItem> Item) {
    Item->parent_ = this;
    items_.push_back(std::move(Item));
    return items_.back().get();
}

TMenuItem* TMenuItem::Items(int32_t Index) const {
    if (Index < 0 || Index >= Count()) ListIndexError(Index);
    return items_[static_cast<size_t>(Index)].get();
}

void TMenuItem::Click() {
    if (Enabled && OnClick) OnClick(this);
}

void TPopupMenu::Popup(int32_t X, int32_t Y) { Platform().Popup(*this, X, Y); }

}  // namespace tavo
