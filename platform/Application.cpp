#include "platform/Application.h"

#include <algorithm>
#include <mutex>

#include "platform/headless/HeadlessPlatform.h"

namespace tavo {

namespace {
std::unique_ptr<IPlatform>& Current() {
    static std::unique_ptr<IPlatform> current;
    return current;
}
std::vector<std::string>& FormatNames() {
    static std::vector<std::string> names;
    return names;
}
std::vector<std::function<void()>>& ChangeHandlers() {
    static std::vector<std::function<void()>> handlers;
    return handlers;
}
constexpr uint16_t FirstPrivateFormat = 0xC000;
}  // namespace

IPlatform& Platform() {
    auto& current = Current();
    if (!current) current = std::make_unique<headless::HeadlessPlatform>();
    return *current;
}

void SetPlatform(std::unique_ptr<IPlatform> Implementation) {
    Current() = std::move(Implementation);
    for (const auto& handler : ChangeHandlers()) handler();
}

void OnPlatformChanged(std::function<void()> Handler) { ChangeHandlers().push_back(std::move(Handler)); }

int MessageBox(std::string_view Text, std::string_view Caption, uint32_t Flags) {
    return Platform().MessageBox(Text, Caption, Flags);
}

void MessageBeep(uint32_t) { Platform().MessageBeep(); }

uint16_t RegisterClipboardFormat(std::string_view Name) {
    auto& names = FormatNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == Name) return static_cast<uint16_t>(FirstPrivateFormat + i);
    names.emplace_back(Name);
    return static_cast<uint16_t>(FirstPrivateFormat + names.size() - 1);
}

std::string ClipboardFormatName(uint16_t Format) {
    auto& names = FormatNames();
    if (Format < FirstPrivateFormat || Format - FirstPrivateFormat >= static_cast<int>(names.size())) return {};
    return names[Format - FirstPrivateFormat];
}

bool OpenClipboard() { return Platform().OpenClipboard(); }
void CloseClipboard() { Platform().CloseClipboard(); }
void EmptyClipboard() { Platform().EmptyClipboard(); }
void SetClipboardData(uint16_t Format, std::vector<uint8_t> Bytes) {
    Platform().SetClipboardData(ClipboardFormatName(Format), std::move(Bytes));
}
std::optional<std::vector<uint8_t>> GetClipboardData(uint16_t Format) {
    std::string name = ClipboardFormatName(Format);
    if (name.empty()) return std::nullopt;
    return Platform().GetClipboardData(name);
}

void TScreen::SetCursor(int Id, const TCursorImage& Image) {
    auto it = std::find_if(cursors_.begin(), cursors_.end(), [&](const auto& p) { return p.first == Id; });
    if (it != cursors_.end())
        it->second = Image;
    else
        cursors_.emplace_back(Id, Image);
    Platform().RegisterCursor(Id, Image);
}

const TCursorImage* TScreen::Cursor(int Id) const {
    for (const auto& p : cursors_)
        if (p.first == Id) return &p.second;
    return nullptr;
}

TScreen& Screen() {
    static TScreen screen;
    return screen;
}

}  // namespace tavo
