// The Qt window of one control. ControlWidget is the window: it draws the frame
// the creation parameters ask for (WS_EX_CLIENTEDGE: a sunken 2-pixel edge;
// WS_BORDER: a 1-pixel line) and holds the two scroll bars and the client area,
// ClientWidget, whose coordinates are the control's client coordinates. Qt
// events on them become the control's message handlers.
//
// The widget exists from the control's construction, so a host can place it at
// once; the window "handle" (HandleAllocated) is made on HandleNeeded or when the
// widget is first shown, whichever comes first, because the creation parameters
// are virtual and cannot be read while the control is still being constructed.
// Making the handle reads CreateParams and reports the first size (WMSize).
//
// A control owned by another control (the grid's in-place editor) gets its widget
// inside the owner's client area.
//
// Feedback drawn outside painting (ScreenCanvas) cannot go to the screen straight
// away on Qt: it is kept as a set of overlay figures. Drawing a figure that is
// present removes it, any other adds it; every paint draws the control, then the
// present figures. So the same figure drawn twice is gone, as with XOR on the
// screen, and a repaint in between never leaves a stale copy behind.
#pragma once

#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Control.h"

class QScrollBar;

namespace tavo::qt {

class QtPlatform;
class QtControlPeer;

class ControlWidget : public QWidget {
    Q_OBJECT
public:
    ControlWidget(QtControlPeer& Peer, QWidget* Parent);
    ~ControlWidget() override;
    QtControlPeer* Peer() const { return peer_; }

protected:
    bool event(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void moveEvent(QMoveEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void inputMethodEvent(QInputMethodEvent* Event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery Query) const override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void timerEvent(QTimerEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    friend class QtControlPeer;
    QtControlPeer* peer_;
};

class ClientWidget : public QWidget {
    Q_OBJECT
public:
    ClientWidget(QtControlPeer& Peer, QWidget* Parent);
    QtControlPeer* Peer() const { return peer_; }

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;

private:
    friend class QtControlPeer;
    QtControlPeer* peer_;
};

// One figure drawn on the screen canvas, with the drawing state it was drawn in.
struct TOverlayFigure {
    enum Kind { Line, Lines, Rectangle, FocusRect, Edge, Fill, Text };
    Kind kind = Line;
    std::vector<TPoint> points;  // Line: from, to; Lines: pairs
    TRect rect;                  // Rectangle, FocusRect, Edge, Fill, Text
    uint32_t flags = 0;          // Edge: edge | sides << 16; Text: DT_* flags
    std::string text;
    TPen pen;
    TBrush brush;
    TFont font;
    std::optional<TRect> clip;
    // The same figure: everything but the clip (the erasing call may run under a
    // clip computed afresh).
    bool SameAs(const TOverlayFigure& Other) const;
};

// The canvas of IControlPeer::ScreenCanvas: every drawing call toggles a figure.
class OverlayCanvas : public TCanvas {
public:
    explicit OverlayCanvas(QtControlPeer& Peer) : peer_(Peer) {}

    void FillRect(const TRect& R) override;
    void MoveTo(int32_t X, int32_t Y) override { pos_ = {X, Y}; }
    void LineTo(int32_t X, int32_t Y) override;
    void PolyPolyline(const TPoint* Points, int32_t SegmentCount) override;
    void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;
    void DrawFocusRect(const TRect& R) override;
    void DrawEdge(const TRect& R, uint32_t Edge, uint32_t Flags) override;
    int32_t DrawText(std::string_view Text, TRect& R, uint32_t Flags) override;
    int32_t TextWidth(std::string_view Text) override;
    int32_t TextHeight(std::string_view Text) override;
    std::optional<TRect> GetClipRect() const override { return clip_; }
    void SetClipRect(const std::optional<TRect>& R) override { clip_ = R; }
    void IntersectClipRect(const TRect& R) override;

    const std::vector<TOverlayFigure>& Figures() const { return figures_; }
    // Draws the present figures on Painter (after the control painted).
    void Replay(QPainter& Painter) const;
    void Clear() { figures_.clear(); }

private:
    TOverlayFigure Figure(TOverlayFigure::Kind Kind) const;
    void Toggle(TOverlayFigure Figure);

    QtControlPeer& peer_;
    TPoint pos_;
    std::optional<TRect> clip_;
    std::vector<TOverlayFigure> figures_;
};

class QtControlPeer : public IControlPeer {
public:
    QtControlPeer(QtPlatform& Platform, TCustomControl& Control);
    ~QtControlPeer() override;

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
    bool CanFocus() const override;
    void SetFocus() override;
    void SetMouseCapture(bool Capture) override;
    bool MouseCapture() const override;
    void SetCursor(int Cursor) override;
    TPoint ClientToScreen(TPoint P) const override;
    TPoint ScreenToClient(TPoint P) const override;
    TPoint CursorPos() const override;
    void SetTimer(int Id, int Milliseconds) override;
    void KillTimer(int Id) override;
    bool KeyPressed(uint16_t VirtualKey) const override;
    TCanvas& ScreenCanvas() override { return overlay_; }
    void PostMessage(std::function<void()> Message) override;

    TCustomControl& Control() const { return control_; }
    // The window (null once a parent widget destroyed it) and its client area.
    QWidget* Widget() const { return widget_; }
    QWidget* Client() const { return client_; }
    QScrollBar* ScrollBar(int Bar) const;
    const OverlayCanvas& Overlay() const { return overlay_; }
    // The cursor shown over the client area now (a class-library cursor number).
    int ShownCursor() const { return shownCursor_; }

private:
    friend class ControlWidget;
    friend class ClientWidget;
    friend class OverlayCanvas;
    friend class QtEditPeer;

    int FrameWidth() const;
    bool BarAllowed(int Bar) const;
    bool BarShown(int Bar) const;
    QRect ClientRect() const;
    // Places the client area and the bars for the control's size; reports WMSize
    // when the client size changed (always with Force).
    void Layout(bool Force = false);
    void ApplyCreateParams();
    void BarAction(int Bar, int Action);
    void BarReleased(int Bar);
    void ShowCursor(int Cursor);
    void CursorFromControl(QPoint P);
    void SyncVisibility();
    void InvalidateFigure(const TOverlayFigure& Figure);
    void Dispatch(int Bar, int Code, int Pos);
    int DlgCode();
    void WidgetDestroyed();
    // Runs a message handler of the control. An exception cannot travel through
    // Qt's event loop: it goes to the platform's exception handler, as the class
    // library hands an exception escaping a window procedure to the application.
    template <typename F>
    void Guard(F&& Handler);
    // The same for the edit window's own events.
    void Guarded(const std::function<void()>& Handler);

    // Event handling, called by the widgets.
    void PaintClient(QPaintEvent* Event);
    void PaintFrame();
    void WidgetResized();
    void WidgetMoved();
    void ShowingChanged();
    void KeyPress(QKeyEvent* Event);
    void KeyRelease(QKeyEvent* Event);
    void InputMethod(QInputMethodEvent* Event);
    void FocusIn(QFocusEvent* Event);
    void FocusOut(QFocusEvent* Event);
    void Timer(int QtTimerId);
    void MousePress(QMouseEvent* Event, bool Double);
    void MouseMove(QMouseEvent* Event);
    void MouseRelease(QMouseEvent* Event);
    void Wheel(QWheelEvent* Event);
    void PointerEntered(QPoint P);

    QtPlatform& platform_;
    TCustomControl& control_;
    QPointer<ControlWidget> widget_;
    ClientWidget* client_ = nullptr;
    QScrollBar* bars_[2] = {nullptr, nullptr};
    bool handle_ = false;
    TCreateParams params_;
    int32_t rangeMin_[2] = {0, 0}, rangeMax_[2] = {0, 0}, pos_[2] = {0, 0};
    QSize reportedClient_{-1, -1};
    QRegion pending_;       // invalidated and not yet painted
    bool painting_ = false;
    bool hiddenByControl_ = false;
    bool settingBounds_ = false;
    OverlayCanvas overlay_;
    std::map<int, int> timers_;  // control's timer id -> Qt timer id
    std::set<uint16_t> keysDown_;
    int cursor_ = crDefault;
    int shownCursor_ = crDefault;
    bool captured_ = false;
    Qt::MouseButtons buttonsDown_;
    int wheelDelta_ = 0;
};

// The Qt peer of Control (null when Control runs on another platform).
QtControlPeer* PeerOf(TCustomControl& Control);
// The control whose window holds Widget (null when none does).
TCustomControl* ControlOfWidget(QWidget* Widget);

}  // namespace tavo::qt
