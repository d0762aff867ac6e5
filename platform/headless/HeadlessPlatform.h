// The headless platform: deterministic and in memory, for tests and batch use.
// Message boxes answer from a queue the test fills and record what was shown;
// the clipboard is a process-wide byte store; control peers record invalidated
// rectangles, pixel moves and scroll-bar state and model the client area
// shrinking when a scroll bar appears.
//
// Threads: controls on several threads may share one headless platform. Its
// calls (message boxes, clipboard, popups, cursors) take the platform's lock;
// the keyboard focus is kept per thread, as each thread of the window system
// has its own. The public records (Messages, MessageAnswers, Popups, Cursors,
// ...) are for a test to fill and read while no other thread uses the platform.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/Application.h"
#include "platform/Menus.h"
#include "platform/headless/RecordingCanvas.h"
#include "platform/headless/RecordingPrinter.h"

namespace tavo::headless {

struct TShownMessage {
    std::string Text;
    std::string Caption;
    uint32_t Flags = 0;
};

struct TScrollCall {
    int32_t DX = 0, DY = 0;
    TRect Area;
    int Flags = 0;
};

class HeadlessControlPeer;

class HeadlessPlatform : public IPlatform {
public:
    const char* Name() const override { return "headless"; }
    std::unique_ptr<IControlPeer> CreateControlPeer(TCustomControl& Control) override;

    // Message boxes: the next answers (IDOK when the queue is empty) and what was shown.
    std::deque<int> MessageAnswers;
    std::vector<TShownMessage> Messages;
    int MessageBox(std::string_view Text, std::string_view Caption, uint32_t Flags) override;

    // Clipboard: one store for the process. ClipboardBusy makes OpenClipboard fail.
    bool ClipboardBusy = false;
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
    bool ReadClipboardMime(std::string_view MimeType, const std::function<void(std::string_view)>& Read) override;
    // What another program would put: the MIME types it offers (empty Items: nothing).
    void SetClipboardMime(std::string_view MimeType, std::string_view Data);
    // Whether the data of a MIME type exists as bytes: given at once, or offered
    // and made by a read since (false for one offered and not read yet, or absent).
    bool ClipboardMimeMade(std::string_view MimeType);
    bool ClipboardOpen() const { return clipboardOpen_; }

    // Popup menus: what was shown, and an optional scripted choice (the item to click).
    struct TPopupCall {
        TPopupMenu* Menu;
        int32_t X, Y;
    };
    std::vector<TPopupCall> Popups;
    std::function<TMenuItem*(TPopupMenu&)> ChoosePopupItem;
    void Popup(TPopupMenu& Menu, int32_t X, int32_t Y) override;

    int32_t ScreenDpiX = 96, ScreenDpiY = 96;
    int32_t ScreenPixelsPerInchX() override { return ScreenDpiX; }
    int32_t ScreenPixelsPerInchY() override { return ScreenDpiY; }
    std::vector<std::string> Fonts{"宋体", "楷体_GB2312", "Tahoma"};
    std::vector<std::string> FontNames() override { return Fonts; }
    std::map<int, TCursorImage> Cursors;
    void RegisterCursor(int Id, const TCursorImage& Image) override;
    std::optional<TPrinterInfo> Printer;
    std::optional<TPrinterInfo> DefaultPrinter() override { return Printer; }
    // Printing: every document a RecordingPrinter finished or aborted, in order;
    // PrinterFailAtPage is given to each new printer (see RecordingPrinter).
    std::vector<TRecordedDocument> PrintedDocuments;
    int PrinterFailAtPage = 0;
    std::unique_ptr<TPrinter> CreatePrinter() override;

    // Modal forms: each one shown takes the next script (none: closed with mrCancel at
    // once) and is recorded by class name. A script plays the user: it sets the form's
    // controls and presses its buttons, which set ModalResult.
    std::deque<std::function<void(TModalForm&)>> ModalScripts;
    std::vector<std::string> ModalForms;
    int ShowModalForm(TModalForm& Form) override;

    // The peer that has the keyboard focus on the calling thread (nullptr when none).
    HeadlessControlPeer* FocusedPeer();
    // Gives the calling thread's focus to Peer (nullptr: to none).
    void SetFocusedPeer(HeadlessControlPeer* Peer);
    // Forgets Peer on every thread where it has the focus (it is going away,
    // maybe on another thread than the one it was focused on).
    void ForgetPeer(HeadlessControlPeer* Peer);

    // MessageBeep calls.
    int Beeps = 0;
    void MessageBeep() override { ++Beeps; }
    uint32_t DoubleClickMs = 500;
    uint32_t DoubleClickTime() override { return DoubleClickMs; }

    // Posted messages wait, in order, in the queue of the thread that posted them
    // until that thread runs ProcessMessages (its message loop), as each thread of
    // a window system has a queue of its own: one thread never runs what another
    // posted. A destroyed window's messages are dropped from every queue.
    // Runs the calling thread's posted messages, also those posted meanwhile;
    // returns how many ran.
    int ProcessMessages();
    // How many messages wait in the calling thread's queue.
    size_t PostedCount();
    // Drops the messages posted to Peer (its window is going away).
    void DropPosted(HeadlessControlPeer* Peer);

private:
    friend class HeadlessControlPeer;  // posts under the platform's lock
    std::mutex mutex_;
    std::map<std::thread::id, HeadlessControlPeer*> focus_;
    struct TPostedMessage {
        HeadlessControlPeer* Target;
        std::function<void()> Message;
    };
    // One queue per thread that has posted; a queue that empties goes.
    std::map<std::thread::id, std::deque<TPostedMessage>> posted_;
    bool clipboardOpen_ = false;
    std::map<std::string, std::vector<char>, std::less<>> clipboard_;
    std::map<std::string, std::vector<char>, std::less<>> clipboardMime_;  // standard MIME types but text/plain
    std::optional<std::string> clipboardText_;
    // MIME types offered and made on their first read (outside the lock, once).
    struct TOffered {
        std::function<std::string()> Produce;
        std::once_flag Once;
        std::string Data;
        std::atomic<bool> Made{false};
    };
    std::map<std::string, std::shared_ptr<TOffered>, std::less<>> offered_;
    std::shared_ptr<TOffered> OfferedLocked(std::string_view MimeType) const;
    static const std::string& Make(TOffered& Offered);
};

// The headless platform in use; installs a fresh one when another platform (or
// none) is current.
HeadlessPlatform& Instance();
// Installs a fresh headless platform (for a test's set-up) and returns it.
HeadlessPlatform& Reset();

// The window of one control. The window exists after HandleNeeded (it then
// reports its first size). The client area is the control's outer size less its
// frame (2 pixels each side with WS_EX_CLIENTEDGE, 1 with WS_BORDER) and less
// the scroll bars shown (17 pixels each).
class HeadlessControlPeer : public IControlPeer {
public:
    HeadlessControlPeer(HeadlessPlatform& Platform, TCustomControl& Control);
    ~HeadlessControlPeer() override;

    bool HandleAllocated() const override { return handle_; }
    void HandleNeeded() override;
    bool Showing() const override;
    int32_t ClientWidth() const override;
    int32_t ClientHeight() const override;
    void BoundsChanged() override;
    void RecreateWnd() override;
    void InvalidateRect(const std::optional<TRect>& R) override;
    void Update() override;
    void ScrollWindowEx(int32_t DX, int32_t DY, const TRect& Area, int Flags) override;
    void SetScrollRange(int Bar, int32_t Min, int32_t Max, bool Redraw) override;
    void GetScrollRange(int Bar, int32_t& Min, int32_t& Max) const override;
    void SetScrollPos(int Bar, int32_t Pos, bool Redraw) override;
    int32_t GetScrollPos(int Bar) const override;
    int32_t GetSystemMetrics(int Index) const override;
    bool Focused() const override;
    bool CanFocus() const override { return handle_; }
    void SetFocus() override;
    void SetMouseCapture(bool Capture) override { capture_ = Capture; }
    bool MouseCapture() const override { return capture_; }
    void SetCursor(int Cursor) override { cursor_ = Cursor; }
    TPoint ClientToScreen(TPoint P) const override { return {P.X + ScreenOrigin.X, P.Y + ScreenOrigin.Y}; }
    TPoint ScreenToClient(TPoint P) const override { return {P.X - ScreenOrigin.X, P.Y - ScreenOrigin.Y}; }
    TPoint CursorPos() const override { return CursorScreenPos; }
    void SetTimer(int Id, int Milliseconds) override { Timers[Id] = Milliseconds; }
    void KillTimer(int Id) override { Timers.erase(Id); }
    bool KeyPressed(uint16_t VirtualKey) const override { return KeysDown.count(VirtualKey) != 0; }
    TCanvas& ScreenCanvas() override { return Screen; }
    void PostMessage(std::function<void()> Message) override;

    // Mouse presses and releases as the window system delivers them, stamped with
    // Time (the message time, milliseconds, which the test gives). Double marks
    // the second press of a double click, which a window of a class with
    // CS_DBLCLKS turns into DblClick and a press with ssDouble.
    void PressMouse(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y, uint32_t Time, bool Double = false);
    void ReleaseMouse(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y, uint32_t Time);

    // Paints the whole client area now on a fresh recording canvas and returns it.
    RecordingCanvas PaintNow();
    // Takes the focus away (as when another window gets it); Next is the control
    // receiving it, if any.
    void KillFocus(TCustomControl* Next = nullptr);

    // What happened, for tests.
    std::vector<std::optional<TRect>> Invalidated;  // nullopt = everything
    std::vector<TScrollCall> Scrolls;
    int UpdateCount = 0;
    int RecreateCount = 0;
    int SizeMessages = 0;
    int ScrollRangeCalls = 0;
    int ScrollPosCalls = 0;
    int Cursor() const { return cursor_; }
    std::map<int, int> Timers;
    std::set<uint16_t> KeysDown;
    TPoint ScreenOrigin{100, 100};
    TPoint CursorScreenPos;
    RecordingCanvas Screen;  // the canvas for feedback drawn outside painting
    // Forgets the records above.
    void ClearRecords();

private:
    bool BarAllowed(int Bar) const;
    bool BarShown(int Bar) const;
    void ClientMaybeChanged(int32_t OldW, int32_t OldH);

    HeadlessPlatform& platform_;
    TCustomControl& control_;
    bool handle_ = false;
    bool capture_ = false;
    int cursor_ = 0;
    TCreateParams params_;
    int32_t rangeMin_[2] = {0, 0}, rangeMax_[2] = {0, 0}, pos_[2] = {0, 0};
};

// The headless peer of Control (null when Control runs on another platform).
HeadlessControlPeer* PeerOf(TCustomControl& Control);

}  // namespace tavo::headless
