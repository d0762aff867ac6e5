// The Qt 6 implementation of the platform layer: control windows are widgets
// (QtControlPeer.h), message boxes are QMessageBox, the clipboard is QClipboard
// with a MIME type per private format, popup menus are QMenu, the screen and the
// printer come from QScreen, QFontDatabase and Qt Print Support.
//
//     QApplication app(argc, argv);
//     tavo::qt::UseQtPlatform();            // before the first control exists
//     tavo::TTavoGrid grid(nullptr);
//     tavo::qt::SetParentWidget(grid, &form); // or put WidgetOf(grid) into a layout
#pragma once

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/Application.h"
#include "platform/runtime/Exceptions.h"

class QWidget;
class QCursor;
class QMimeData;

namespace tavo::qt {

// Installs the Qt platform; call once after the QApplication exists and before
// any control is created. Also maps the Chinese font names the grid uses to the
// installed faces of the same style, and installs Qt's own Chinese translation
// (qtbase_zh_CN, when installed), so Qt's dialogs speak Chinese like the grid's.
void UseQtPlatform();
// The widget that is Control's window (null when Control runs on another
// platform). Put it into any layout or parent: its size changes reach the
// control's bounds and WMSize.
QWidget* WidgetOf(TCustomControl& Control);
// Makes Control's window a child of Parent at the control's bounds and shows it
// when the control is visible.
void SetParentWidget(TCustomControl& Control, QWidget* Parent);
// What happens to an exception that leaves a control's handler inside the event
// loop (Qt cannot pass it on). By default a critical message box shows its text,
// after the event that raised it has finished. Something thrown that is not a
// std::exception arrives as UnknownException() made inside its catch block.
void SetExceptionHandler(std::function<void(const std::exception&)> Handler);
// Inside a catch block: an Exception naming the type of what was thrown
// ("Exception of type int"), for throws of something other than a std::exception.
Exception UnknownException();

// The Qt view of a modal form of the logic (TModalForm): it builds its window over
// the form, runs it modally and returns once the form's ModalResult is set. Dialog
// units register theirs by the form's class name; ShowModalForm runs it.
using TModalFormView = std::function<void(TModalForm& Form)>;
void RegisterModalFormView(std::string FormClassName, TModalFormView View);

// The MIME type under which a private clipboard format is stored.
std::string ClipboardMimeType(std::string_view FormatName);

class QtPlatform : public IPlatform {
public:
    QtPlatform();
    ~QtPlatform() override;

    const char* Name() const override { return "qt"; }
    std::unique_ptr<IControlPeer> CreateControlPeer(TCustomControl& Control) override;
    std::unique_ptr<IControlPeer> CreateEditPeer(TCustomControl& Edit) override;

    int MessageBox(std::string_view Text, std::string_view Caption, uint32_t Flags) override;

    bool OpenClipboard() override;
    void CloseClipboard() override;
    void EmptyClipboard() override;
    void SetClipboardData(std::string_view FormatName, std::span<const char> Bytes) override;
    bool GetClipboardData(std::string_view FormatName, std::vector<char>& Bytes) override;
    size_t ClipboardDataSize(std::string_view FormatName) override;
    std::optional<std::string> GetClipboardText() override;
    void SetClipboardText(std::string_view Text) override;
    void SetClipboardItems(std::vector<TClipboardItem> Items) override;
    bool GetClipboardMime(std::string_view MimeType, std::vector<char>& Bytes) override;
    bool HasClipboardMime(std::string_view MimeType) override;
    bool HasClipboardData(std::string_view FormatName) override;
    bool ReadClipboardMime(std::string_view MimeType, const std::function<void(std::string_view)>& Read) override;

    void Popup(TPopupMenu& Menu, int32_t X, int32_t Y) override;

    int32_t ScreenPixelsPerInchX() override;
    int32_t ScreenPixelsPerInchY() override;
    std::vector<std::string> FontNames() override;
    void RegisterCursor(int Id, const TCursorImage& Image) override;

    std::optional<TPrinterInfo> DefaultPrinter() override;
    std::unique_ptr<TPrinter> CreatePrinter() override;  // QtPrinter.cpp
    void MessageBeep() override;
    uint32_t DoubleClickTime() override;

    // Runs the view registered for Form's class; raises Exception when there is none.
    int ShowModalForm(TModalForm& Form) override;

    // The Qt cursor for a class-library cursor number (stock cursors and the
    // numbers registered through the screen's cursor table).
    QCursor CursorFor(int Cursor);
    // Reports an exception caught in an event handler (see SetExceptionHandler).
    void HandleException(const std::exception& E);

private:
    bool clipboardOpen_ = false;
    // The data being put together between EmptyClipboard/SetClipboardData and
    // CloseClipboard; the system clipboard takes it on close.
    std::unique_ptr<QMimeData> pending_;
    std::map<int, std::unique_ptr<QCursor>> cursors_;
    std::optional<std::optional<TPrinterInfo>> printer_;  // looked up on first use
};

// The Qt platform in use (null when another platform is current).
QtPlatform* Current();

}  // namespace tavo::qt
