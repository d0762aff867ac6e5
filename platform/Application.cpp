/*
 * Passes message box, clipboard and cursor calls on to one process-wide platform object, made as
 * the headless one on first use if none was picked. Callers know a clipboard format by number and
 * the platform knows it by name, so calls that take a number first look up its name in a table
 * that only grows. The platform, the names, the change handlers and the cursors each have their
 * own mutex, and calls into the platform or a handler are made after it is released.
 */
#include "platform/Application.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/headless/HeadlessPlatform.h"

namespace tavo {

namespace {
// The platform in use and the clipboard format names, each under its own lock.
struct TCurrentPlatform {
    std::mutex Mutex;
    std::shared_ptr<IPlatform> Platform;
};
// A function-local static is built on first use, so code running during another unit's static
// initialisation can already call in here.
TCurrentPlatform& Current() {
    static TCurrentPlatform current;
    return current;
}
struct TFormatNames {
    std::mutex Mutex;
    std::vector<std::string> Names;
};
TFormatNames& FormatNames() {
    static TFormatNames names;
    return names;
}
struct TChangeHandlers {
    std::mutex Mutex;
    std::vector<std::function<void()>> Handlers;
};
TChangeHandlers& ChangeHandlers() {
    static TChangeHandlers handlers;
    return handlers;
}
constexpr uint16_t FirstPrivateFormat = 0xC000;
}  // namespace

std::shared_ptr<IPlatform> CurrentPlatform() {
    auto& current = Current();
    std::lock_guard lock(current.Mutex);
    // Also reached after SetPlatform was given null: the next caller then gets a new headless
    // platform. Creating it under the lock keeps two threads from each making one.
    if (!current.Platform) current.Platform = std::make_shared<headless::HeadlessPlatform>();
    return current.Platform;
}

IPlatform& Platform() { return *CurrentPlatform(); }

void SetPlatform(std::unique_ptr<IPlatform> Implementation) {
    // Declared outside the locked block so that the old platform is released at the end of the
    // function, after the handlers ran and with the mutex free; its destructor may then call
    // CurrentPlatform without a deadlock.
    std::shared_ptr<IPlatform> previous;
    {
        auto& current = Current();
        std::lock_guard lock(current.Mutex);
        previous = std::exchange(current.Platform, std::shared_ptr<IPlatform>(std::move(Implementation)));
    }
    // The previous platform goes when its last control does (here, when none is left).
    std::vector<std::function<void()>> handlers;
    {
        std::lock_guard lock(ChangeHandlers().Mutex);
        // Handlers run from a copy, without the lock, so one may itself call OnPlatformChanged; a
        // handler added that way first runs at the next SetPlatform.
        handlers = ChangeHandlers().Handlers;
    }
    for (const auto& handler : handlers) handler();
}

void OnPlatformChanged(std::function<void()> Handler) {
    std::lock_guard lock(ChangeHandlers().Mutex);
    ChangeHandlers().Handlers.push_back(std::move(Handler));
}

int MessageBox(std::string_view Text, std::string_view Caption, uint32_t Flags) {
    return Platform().MessageBox(Text, Caption, Flags);
}

void MessageBeep(uint32_t) { Platform().MessageBeep(); }
uint32_t GetDoubleClickTime() { return Platform().DoubleClickTime(); }

// A number is 0xC000 plus the name's index: the first name gets 0xC000, the third 0xC002. Names
// must never be removed or reordered, or numbers already handed out would mean another format.
uint16_t RegisterClipboardFormat(std::string_view Name) {
    auto& formats = FormatNames();
    std::lock_guard lock(formats.Mutex);
    auto& names = formats.Names;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == Name) return static_cast<uint16_t>(FirstPrivateFormat + i);
    names.emplace_back(Name);
    return static_cast<uint16_t>(FirstPrivateFormat + names.size() - 1);
}

std::string ClipboardFormatName(uint16_t Format) {
    auto& formats = FormatNames();
    std::lock_guard lock(formats.Mutex);
    auto& names = formats.Names;
    // The lower bound is tested first because the difference, computed as int, would be negative
    // below it. With two names registered, 0xC001 passes and 0xC002 gives an empty name.
    if (Format < FirstPrivateFormat || Format - FirstPrivateFormat >= static_cast<int>(names.size())) return {};
    return names[Format - FirstPrivateFormat];
}

bool OpenClipboard() { return Platform().OpenClipboard(); }
void CloseClipboard() { Platform().CloseClipboard(); }
void EmptyClipboard() { Platform().EmptyClipboard(); }
void SetClipboardData(uint16_t Format, std::span<const char> Bytes) {
    Platform().SetClipboardData(ClipboardFormatName(Format), Bytes);
}
void SetClipboardData(uint16_t Format, const std::vector<uint8_t>& Bytes) {
    SetClipboardData(Format, std::span<const char>(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
}
bool GetClipboardData(uint16_t Format, std::vector<char>& Bytes) {
    std::string name = ClipboardFormatName(Format);
    // An unknown number has an empty name and ends here, so the platform is not asked and Bytes
    // stays as it was.
    return !name.empty() && Platform().GetClipboardData(name, Bytes);
}
std::optional<std::vector<uint8_t>> GetClipboardData(uint16_t Format) {
    std::vector<char> bytes;
    // Data that is there but empty gives an empty vector, not nullopt.
    if (!GetClipboardData(Format, bytes)) return std::nullopt;
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
void SetClipboardItems(std::vector<TClipboardItem> Items) { Platform().SetClipboardItems(std::move(Items)); }
bool GetClipboardMime(std::string_view MimeType, std::vector<char>& Bytes) {
    return Platform().GetClipboardMime(MimeType, Bytes);
}
bool HasClipboardMime(std::string_view MimeType) { return Platform().HasClipboardMime(MimeType); }
bool ReadClipboardMime(std::string_view MimeType, const std::function<void(std::string_view)>& Read) {
    return Platform().ReadClipboardMime(MimeType, Read);
}
bool HasClipboardData(uint16_t Format) {
    std::string name = ClipboardFormatName(Format);
    return !name.empty() && Platform().HasClipboardData(name);
}
size_t GetClipboardDataSize(uint16_t Format) {
    std::string name = ClipboardFormatName(Format);
    return name.empty() ? 0 : Platform().ClipboardDataSize(name);
}

void TScreen::SetCursor(int Id, const TCursorImage& Image) {
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(cursors_.begin(), cursors_.end(), [&](const auto& p) { return p.first == Id; });
        auto same = [&](const TCursorImage& C) {
            return C.Width == Image.Width && C.Height == Image.Height && C.HotX == Image.HotX &&
                   C.HotY == Image.HotY && C.Pixels == Image.Pixels;
        };
        // A changed picture gets a new object instead of being written into the old one, since
        // callers of Cursor may still be reading that one without the lock.
        if (it == cursors_.end())
            cursors_.emplace_back(Id, std::make_shared<const TCursorImage>(Image));
        else if (!same(*it->second))
            it->second = std::make_shared<const TCursorImage>(Image);
    }
    // Every platform learns the picture, also one picked after it was first set.
    Platform().RegisterCursor(Id, Image);
}

std::shared_ptr<const TCursorImage> TScreen::Cursor(int Id) const {
    std::lock_guard lock(mutex_);
    for (const auto& p : cursors_)
        if (p.first == Id) return p.second;
    return nullptr;
}

TScreen& Screen() {
    static TScreen screen;
    return screen;
}

}  // namespace tavo
