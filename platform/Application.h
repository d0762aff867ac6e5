// Application services of the platform: modal message boxes, the clipboard,
// popup menus, the screen (cursor table, font names, resolution) and the
// printer. Each forwards to the platform implementation picked at start-up
// (SetPlatform); when none was picked the headless one serves, so a plain
// program or test can use a grid at once.
//
// Threads: Qt controls live on the one GUI thread; headless controls may live
// on any thread, each used by one thread at a time. The process-wide state here
// (the platform in use, the clipboard format names, the cursor table) is
// guarded, so threads may create and use their own controls at the same time.
// Every control keeps the platform it was created on alive for its lifetime, so
// picking another platform (SetPlatform, headless::Reset) never leaves a living
// control on a freed one; controls created afterwards use the new platform.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Control.h"
#include "platform/Printer.h"

namespace tavo {

class TPopupMenu;
class TCustomMaskEdit;

// Modal results of a form.
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2;

// A modal form whose logic lives outside the platform (a dialog's controls as plain
// data). The platform knows it only by its class name: the Qt side shows the view
// registered under that name, the headless one runs a scripted answer instead.
// The form closes when ModalResult becomes nonzero.
class TModalForm {
public:
    virtual ~TModalForm() = default;
    virtual const char* FormClassName() const = 0;
    int ModalResult = mrNone;
};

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

// One format of a clipboard content put in one go: a private format under its
// registered name, or a standard MIME type ("text/plain", "text/html") that other
// programs read. Text formats are UTF-8. A format is either given at once (Bytes)
// or only offered (Produce): its data is made by Produce when a program first
// asks for it, and kept. Produce must not use the clipboard; it may run on
// another thread than the one that put it, and never after the content was
// replaced. An offered format counts as there and not empty.
struct TClipboardItem {
    std::string Format;
    bool Mime = false;
    std::vector<char> Bytes;
    std::function<std::string()> Produce;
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
    virtual void SetClipboardData(std::string_view FormatName, std::span<const char> Bytes) = 0;
    // Sets Bytes to the data stored under FormatName; false (Bytes untouched) when there is none.
    virtual bool GetClipboardData(std::string_view FormatName, std::vector<char>& Bytes) = 0;
    // The byte size of the data stored under FormatName, 0 when there is none.
    virtual size_t ClipboardDataSize(std::string_view FormatName) = 0;
    // Whether data is stored under FormatName: asks for the formats only, never
    // for the data, which another program may have to make and send first.
    virtual bool HasClipboardData(std::string_view FormatName) { return ClipboardDataSize(FormatName) != 0; }
    virtual std::optional<std::string> GetClipboardText() = 0;
    virtual void SetClipboardText(std::string_view Text) = 0;
    // Replaces the clipboard's content by all of Items at once (other programs see
    // them together); the clipboard need not be open. Formats with a Produce are
    // offered and made when asked for.
    virtual void SetClipboardItems(std::vector<TClipboardItem> Items) = 0;
    // The data of a standard MIME type; false (Bytes untouched) when there is none.
    virtual bool GetClipboardMime(std::string_view MimeType, std::vector<char>& Bytes) = 0;
    // Whether a standard MIME type's data is there and not empty; platforms that can
    // tell without copying the data say so themselves (an offered format, which
    // another program makes only when it is read, counts as there).
    virtual bool HasClipboardMime(std::string_view MimeType) {
        std::vector<char> bytes;
        return GetClipboardMime(MimeType, bytes) && !bytes.empty();
    }
    // Passes a standard MIME type's data to Read, without a copy where the platform
    // keeps it in one piece; false (Read not called) when there is none. Read must
    // not use the clipboard.
    virtual bool ReadClipboardMime(std::string_view MimeType, const std::function<void(std::string_view)>& Read) {
        std::vector<char> bytes;
        if (!GetClipboardMime(MimeType, bytes)) return false;
        Read(std::string_view(bytes.data(), bytes.size()));
        return true;
    }

    // Shows Menu at screen point (X, Y) and runs the chosen item's click handler.
    virtual void Popup(TPopupMenu& Menu, int32_t X, int32_t Y) = 0;

    // Screen.
    virtual int32_t ScreenPixelsPerInchX() = 0;
    virtual int32_t ScreenPixelsPerInchY() = 0;
    virtual std::vector<std::string> FontNames() = 0;
    virtual void RegisterCursor(int Id, const TCursorImage& Image) = 0;

    // Printer: nullopt when no printer is installed.
    virtual std::optional<TPrinterInfo> DefaultPrinter() = 0;
    // A printer for one document (system printers and PDF files); null when the
    // platform cannot print.
    virtual std::unique_ptr<TPrinter> CreatePrinter() { return nullptr; }

    // Shows Form modally until its ModalResult is set and returns that result
    // (mrCancel when the form was closed without one).
    virtual int ShowModalForm(TModalForm& Form) = 0;
    // The system's warning sound (MessageBeep).
    virtual void MessageBeep() = 0;
    // The longest time between the presses of a double click, in milliseconds
    // (GetDoubleClickTime).
    virtual uint32_t DoubleClickTime() { return 500; }
};

// The platform in use (the headless one unless SetPlatform picked another). The
// reference stays valid until the next SetPlatform; CurrentPlatform shares
// ownership instead (controls hold it that way).
IPlatform& Platform();
std::shared_ptr<IPlatform> CurrentPlatform();
// Picks the implementation, normally once at start-up, then runs every handler
// added by OnPlatformChanged (in the order they were added). Controls that exist
// keep the platform they were created on.
void SetPlatform(std::unique_ptr<IPlatform> Implementation);
// Lets a unit that measures the platform (device units, for example) measure again
// when another implementation is picked, without the platform knowing that unit.
void OnPlatformChanged(std::function<void()> Handler);

// Application.MessageBox.
int MessageBox(std::string_view Text, std::string_view Caption, uint32_t Flags);
// The warning sound; Type is ignored (the default sound plays).
void MessageBeep(uint32_t Type);
// The platform's double-click time in milliseconds.
uint32_t GetDoubleClickTime();

// The clipboard calls. A format number comes from RegisterClipboardFormat: the
// same name always gives the same number (0xC000 and up), whichever platform
// is in use.
uint16_t RegisterClipboardFormat(std::string_view Name);
std::string ClipboardFormatName(uint16_t Format);  // empty for an unknown number
bool OpenClipboard();
void CloseClipboard();
void EmptyClipboard();
void SetClipboardData(uint16_t Format, const std::vector<uint8_t>& Bytes);
void SetClipboardData(uint16_t Format, std::span<const char> Bytes);
std::optional<std::vector<uint8_t>> GetClipboardData(uint16_t Format);
// The same into a byte buffer the caller keeps (large blocks are copied once); false when there is none.
bool GetClipboardData(uint16_t Format, std::vector<char>& Bytes);
// The byte size of the data stored under Format (GlobalSize of its block), 0 when there is none.
size_t GetClipboardDataSize(uint16_t Format);
// Whether the clipboard offers data under Format (the formats are asked, not the data).
bool HasClipboardData(uint16_t Format);
// Several formats in one go (see IPlatform::SetClipboardItems), and a standard MIME type's data.
void SetClipboardItems(std::vector<TClipboardItem> Items);
bool GetClipboardMime(std::string_view MimeType, std::vector<char>& Bytes);
bool HasClipboardMime(std::string_view MimeType);
bool ReadClipboardMime(std::string_view MimeType, const std::function<void(std::string_view)>& Read);

// Screen: the cursor table, shared by all threads. An entry that is replaced
// stays alive for whoever still holds it.
class TScreen {
public:
    // Sets the picture of cursor Id and registers it with the platform in use;
    // an unchanged picture is not set again.
    void SetCursor(int Id, const TCursorImage& Image);
    // The picture of cursor Id; null when none was set.
    std::shared_ptr<const TCursorImage> Cursor(int Id) const;
    std::vector<std::string> Fonts() const { return Platform().FontNames(); }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<int, std::shared_ptr<const TCursorImage>>> cursors_;
};
TScreen& Screen();

}  // namespace tavo
