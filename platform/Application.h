// Application services of the platform: modal message boxes, the clipboard,
// popup menus, the screen (cursor table, font names, resolution) and the
// printer. Each forwards to the platform implementation picked at start-up
// (SetPlatform); when none was picked the headless one serves, so a plain
// program or test can use a grid at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Control.h"

namespace tavo {

class TPopupMenu;
class TCustomMaskEdit;

// Message box flags and answers.
constexpr uint32_t MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20,
                   MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40, MB_DEFBUTTON2 = 0x100;
constexpr int IDOK = 1, IDCANCEL = 2;

// A cursor picture: 32-bit ARGB pixels, row by row, with its hot spot.
struct TCursorImage {
    int32_t Width = 0, Height = 0, HotX = 0, HotY = 0;
    std::vector<uint32_t> Pixels;
};

struct TPrinterInfo {
    int32_t PixelsPerInchX = 300, PixelsPerInchY = 300;
    int32_t PageWidth = 0, PageHeight = 0;  // printable page size in dots
};

// Implemented by platform/headless and platform/qt.
class IPlatform {
public:
    virtual ~IPlatform() = default;
    virtual const char* Name() const = 0;

    virtual std::unique_ptr<IControlPeer> CreateControlPeer(TCustomControl& Control) = 0;
    // The window of an edit box (TCustomMaskEdit). Called while the box's control base
    // is being constructed: the peer must not touch the box before it is complete.
    virtual std::unique_ptr<IControlPeer> CreateEditPeer(TCustomControl& Edit) { return CreateControlPeer(Edit); }

    // A modal message box; returns IDOK or IDCANCEL.
    virtual int MessageBox(std::string_view Text, std::string_view Caption, uint32_t Flags) = 0;

    // Clipboard. Private formats are named (see RegisterClipboardFormat); the
    // implementation keys them by name. Open fails (false) when the clipboard is busy.
    virtual bool OpenClipboard() = 0;
    virtual void CloseClipboard() = 0;
    virtual void EmptyClipboard() = 0;
    virtual void SetClipboardData(std::string_view FormatName, std::vector<uint8_t> Bytes) = 0;
    virtual std::optional<std::vector<uint8_t>> GetClipboardData(std::string_view FormatName) = 0;
    virtual std::optional<std::string> GetClipboardText() = 0;
    virtual void SetClipboardText(std::string_view Text) = 0;

    // Shows Menu at screen point (X, Y) and runs the chosen item's click handler.
    virtual void Popup(TPopupMenu& Menu, int32_t X, int32_t Y) = 0;

    // Screen.
    virtual int32_t ScreenPixelsPerInchX() = 0;
    virtual int32_t ScreenPixelsPerInchY() = 0;
    virtual std::vector<std::string> FontNames() = 0;
    virtual void RegisterCursor(int Id, const TCursorImage& Image) = 0;

    // Printer: nullopt when no printer is installed.
    virtual std::optional<TPrinterInfo> DefaultPrinter() = 0;

    // The system's warning sound (MessageBeep).
    virtual void MessageBeep() = 0;
};

// The platform in use (the headless one unless SetPlatform picked another).
IPlatform& Platform();
// Picks the implementation once at start-up, before any control exists, then runs
// every handler added by OnPlatformChanged (in the order they were added).
void SetPlatform(std::unique_ptr<IPlatform> Implementation);
// Lets a unit that measures the platform (device units, for example) measure again
// when another implementation is picked, without the platform knowing that unit.
void OnPlatformChanged(std::function<void()> Handler);

// Application.MessageBox.
int MessageBox(std::string_view Text, std::string_view Caption, uint32_t Flags);
// The warning sound; Type is ignored (the default sound plays).
void MessageBeep(uint32_t Type);

// The clipboard calls. A format number comes from RegisterClipboardFormat: the
// same name always gives the same number (0xC000 and up), whichever platform
// is in use.
uint16_t RegisterClipboardFormat(std::string_view Name);
std::string ClipboardFormatName(uint16_t Format);  // empty for an unknown number
bool OpenClipboard();
void CloseClipboard();
void EmptyClipboard();
void SetClipboardData(uint16_t Format, std::vector<uint8_t> Bytes);
std::optional<std::vector<uint8_t>> GetClipboardData(uint16_t Format);

// Screen: the cursor table.
class TScreen {
public:
    void SetCursor(int Id, const TCursorImage& Image);
    const TCursorImage* Cursor(int Id) const;
    std::vector<std::string> Fonts() const { return Platform().FontNames(); }

private:
    std::vector<std::pair<int, TCursorImage>> cursors_;
};
TScreen& Screen();

}  // namespace tavo
