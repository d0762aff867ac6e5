// The control base of the class library as the grid sees it: TObject,
// TComponent and TCustomControl, a windowed control whose window is a peer
// provided by the platform (headless or Qt). The control keeps its own state
// (bounds, colour, font, 3-D look, focus wishes); the peer answers what only a
// window knows (client size, scroll bars, focus) and calls the control's
// message handlers below when the window system reports something.
//
// Being designed (csDesigning) is never true in this library, so design-time
// branches do not exist.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Canvas.h"
#include "platform/Types.h"
#include "platform/runtime/Text.h"

namespace tavo {

class TFiler;
class TCustomControl;
class IPlatform;

class TObject {
public:
    virtual ~TObject() = default;
};

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner) : owner_(AOwner) {}
    TComponent* Owner() const { return owner_; }
    TText Name;

private:
    TComponent* owner_;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
// Characters are Unicode code points; the grid's text is UTF-8.
using TKeyPressEvent = std::function<void(TObject* Sender, char32_t& Key)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y)>;
using TMouseWheelUpDownEvent = std::function<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;

// Window-creation parameters (the window styles the peer honours).
constexpr uint32_t WS_TABSTOP = 0x00010000, WS_HSCROLL = 0x00100000, WS_VSCROLL = 0x00200000,
                   WS_BORDER = 0x00800000;
constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200;
constexpr uint32_t CS_DBLCLKS = 0x0008;
struct TCreateParams {
    uint32_t Style = 0;
    uint32_t ExStyle = 0;
    uint32_t WindowClassStyle = 0;
};

// Screen cursor numbers of the class library.
constexpr int crDefault = 0, crArrow = -2, crCross = -3, crIBeam = -4, crSizeAll = -22, crSizeNS = -7,
              crSizeWE = -9, crHSplit = -14, crVSplit = -15, crDrag = -12, crMultiDrag = -16,
              crHandPoint = -21;

// What a window gives a control. One peer per control, made by the platform.
class IControlPeer {
public:
    virtual ~IControlPeer() = default;

    virtual bool HandleAllocated() const = 0;
    // Creates the window when it does not exist yet (it then reports its first size).
    virtual void HandleNeeded() = 0;
    virtual bool Showing() const = 0;
    // The client area: the window less its frame and the scroll bars that are shown.
    virtual int32_t ClientWidth() const = 0;
    virtual int32_t ClientHeight() const = 0;
    // The control's bounds changed (outer size, parent coordinates).
    virtual void BoundsChanged() = 0;
    // The window must be rebuilt from new creation parameters (scroll bars, border, 3-D look).
    virtual void RecreateWnd() = 0;

    // Marks R (nullopt = everything) for repainting without erasing.
    virtual void InvalidateRect(const std::optional<TRect>& R) = 0;
    // Paints what is pending now.
    virtual void Update() = 0;
    // Moves the pixels inside Area (clipped to Area) by (DX, DY); with SW_INVALIDATE
    // the uncovered strip is marked for repainting (SW_ERASE: erased too).
    virtual void ScrollWindowEx(int32_t DX, int32_t DY, const TRect& Area, int Flags) = 0;

    // Scroll bars: Bar is SB_HORZ or SB_VERT. A range Min = Max hides the bar; any
    // other shows it, which may change the client size (the control's WMSize runs).
    virtual void SetScrollRange(int Bar, int32_t Min, int32_t Max, bool Redraw) = 0;
    virtual void GetScrollRange(int Bar, int32_t& Min, int32_t& Max) const = 0;
    virtual void SetScrollPos(int Bar, int32_t Pos, bool Redraw) = 0;
    virtual int32_t GetScrollPos(int Bar) const = 0;
    virtual int32_t GetSystemMetrics(int Index) const = 0;

    virtual bool Focused() const = 0;
    virtual bool CanFocus() const = 0;
    virtual void SetFocus() = 0;
    virtual void SetMouseCapture(bool Capture) = 0;
    virtual bool MouseCapture() const = 0;
    virtual void SetCursor(int Cursor) = 0;
    virtual TPoint ClientToScreen(TPoint P) const = 0;
    virtual TPoint ScreenToClient(TPoint P) const = 0;
    // The pointer position in screen coordinates.
    virtual TPoint CursorPos() const = 0;
    virtual void SetTimer(int Id, int Milliseconds) = 0;
    virtual void KillTimer(int Id) = 0;
    // Whether the key is down now (GetKeyState < 0).
    virtual bool KeyPressed(uint16_t VirtualKey) const = 0;
    // A canvas on the window outside painting, for feedback drawn straight on the
    // screen (XOR figures). Valid until the next call.
    virtual TCanvas& ScreenCanvas() = 0;
    // Runs Message later, from the message loop (PostMessage); dropped when the
    // window is destroyed first.
    virtual void PostMessage(std::function<void()> Message) = 0;
};

// Bounds of a control's position and size, applied where they enter
// (SetBounds, BoundsChangedByPeer): Left and Top -16777215 .. 16777215, Width
// and Height 0 .. 16777215 (the largest window size the window system takes).
// A control's font size is bounded as every canvas font is (BoundFontSize).
constexpr int32_t MaxControlCoordinate = 16777215;
constexpr int32_t MaxControlExtent = 16777215;

// The time of the input message being handled on the calling thread
// (GetMessageTime): milliseconds, wrapping at 2^32, as the window system stamped
// the event; 0 before any. The windows set it before they hand an event on.
uint32_t GetMessageTime();
void SetMessageTime(uint32_t Time);

class TCustomControl : public TComponent {
public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;
    TCustomControl(const TCustomControl&) = delete;
    TCustomControl& operator=(const TCustomControl&) = delete;

    // Bounds in the parent's coordinates, clamped to the bounds above.
    int32_t Left() const { return left_; }
    int32_t Top() const { return top_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    virtual void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
    // The window system moved or resized the window (a layout, the user): the
    // control takes the new bounds without telling the peer back. The peer
    // reports the new client size through WMSize itself.
    void BoundsChangedByPeer(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
    int32_t ClientWidth() const;
    int32_t ClientHeight() const;

    TColor Color() const { return color_; }
    void SetColor(TColor Value);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool Value) { parentColor_ = Value; }
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& Value);  // then CMFontChanged
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool Value);  // then CMCtl3DChanged when changed
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool Value) { tabStop_ = Value; }
    bool Visible() const { return visible_; }
    void SetVisible(bool Value);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value) { enabled_ = Value; }
    bool DoubleBuffered() const { return doubleBuffered_; }
    void SetDoubleBuffered(bool Value) { doubleBuffered_ = Value; }
    int Cursor() const { return cursor_; }
    void SetCursor(int Value);

    // Window services.
    IControlPeer& Peer() const { return *peer_; }
    bool HandleAllocated() const { return peer_->HandleAllocated(); }
    void HandleNeeded() { peer_->HandleNeeded(); }
    bool Showing() const { return peer_->Showing(); }
    void Invalidate() { InvalidateRect(std::nullopt); }
    // Marks R (nullopt: the whole client area) for repainting. Every repaint request
    // of the control passes here, so OnInvalidate sees exactly what was asked for.
    void InvalidateRect(const std::optional<TRect>& R) {
        if (OnInvalidate) OnInvalidate(this, R);
        peer_->InvalidateRect(R);
    }
    // Called with every rectangle the control asks to repaint (nullopt: all of it),
    // before the window system hears of it: a host or a test sees what a change
    // repainted without knowing the platform.
    std::function<void(TObject* Sender, const std::optional<TRect>& R)> OnInvalidate;
    void Update() { peer_->Update(); }
    void RecreateWnd() { peer_->RecreateWnd(); }
    bool Focused() const { return peer_->Focused(); }
    bool CanFocus() const { return visible_ && enabled_ && peer_->CanFocus(); }
    void SetFocus() { peer_->SetFocus(); }
    bool MouseCapture() const { return peer_->MouseCapture(); }
    void SetMouseCapture(bool Value) { peer_->SetMouseCapture(Value); }
    void PostMessage(std::function<void()> Message) { peer_->PostMessage(std::move(Message)); }
    // The canvas of the paint in progress (valid inside Paint only).
    TCanvas& Canvas() const;

    // The creation parameters the window is built from.
    virtual void CreateParams(TCreateParams& Params);

    // Platform events.
    TNotifyEvent OnClick, OnDblClick, OnEnter, OnExit;
    TKeyEvent OnKeyDown, OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TMouseWheelUpDownEvent OnMouseWheelDown, OnMouseWheelUp;

    // ---- Message handlers, called by the peer. Each default fires the event. ----
    // Paint on Canvas (set for the duration of the call by the peer).
    void PaintOn(TCanvas& Canvas);
    // Runs Draw with Canvas as the paint canvas: a control's drawing code put onto
    // another surface (a printed page, a preview).
    void PaintWith(TCanvas& Canvas, const std::function<void()>& Draw);
    virtual void Paint() {}
    virtual void KeyDown(uint16_t& Key, TShiftState Shift);
    virtual void KeyUp(uint16_t& Key, TShiftState Shift);
    virtual void KeyPress(char32_t& Key);
    // A character typed (WM_CHAR); the default runs KeyPress.
    virtual void WMChar(char32_t CharCode);
    // Which keys the control wants from the dialog manager (DLGC_*).
    virtual int WMGetDlgCode() { return 0; }
    // 1 when the control claims a special key (Enter, Escape) for itself.
    virtual int CMWantSpecialKey(uint16_t /*CharCode*/) { return 0; }
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    // Wheel: true when handled.
    virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
    virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);
    virtual void DblClick();
    virtual void Click();
    // Whether a left press at message time Time is the second click of a double
    // click by a rule of the control's own (its WM_LBUTTONDOWN becomes
    // WM_LBUTTONDBLCLK). The window asks before it hands the press on; a double
    // click then runs DblClick and MouseDown with ssDouble. No by default.
    virtual bool PressIsDoubleClick(uint32_t /*Time*/) { return false; }
    // The cursor to show at client point P (WM_SETCURSOR); the default is Cursor().
    virtual int CursorAt(TPoint /*P*/) { return cursor_; }
    virtual void WMSize() {}
    virtual void WMHScroll(int /*Code*/, int /*Pos*/) {}
    virtual void WMVScroll(int /*Code*/, int /*Pos*/) {}
    // Focus: Previous is the control that lost the focus, Next the one receiving it
    // (null for a window that is no control of ours).
    virtual void WMSetFocus(TCustomControl* /*Previous*/) { DoEnter(); }
    virtual void WMKillFocus(TCustomControl* /*Next*/) { DoExit(); }
    // An input method starts composing text in the window (WM_IME_STARTCOMPOSITION).
    virtual void WMImeStartComposition() {}
    // Where an input method places its candidate window, in client coordinates.
    virtual std::optional<TRect> InputCaretRect() { return std::nullopt; }
    virtual void DoEnter();
    virtual void DoExit();
    virtual void WMTimer(int /*Id*/) {}
    virtual void WMCancelMode() {}
    virtual void CMShowingChanged() {}
    virtual void CMFontChanged() {}
    virtual void CMCtl3DChanged() {}

    // Component streaming: extra properties beyond the published ones.
    virtual void DefineProperties(TFiler& /*Filer*/) {}

protected:
    // For an edit box: its window comes from IPlatform::CreateEditPeer.
    struct TEditWindow {};
    TCustomControl(TComponent* AOwner, TEditWindow);

private:
    // The platform the window was made by, kept alive as long as the control
    // (declared first, so it outlives the peer).
    std::shared_ptr<IPlatform> platform_;
    std::unique_ptr<IControlPeer> peer_;
    TCanvas* paintCanvas_ = nullptr;
    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TColor color_ = clBtnFace;
    bool parentColor_ = true;
    TFont font_;
    bool ctl3D_ = true;
    bool tabStop_ = false;
    bool visible_ = true;
    bool enabled_ = true;
    bool doubleBuffered_ = false;
    int cursor_ = crDefault;
};

}  // namespace tavo
