/*
 * Implements a windowed control that keeps its own bounds, colours, font and flags and hands
 * window work to a peer made by the platform. Setters store the new state before they notify the
 * peer or run a change hook, so whoever is notified reads the new values. The input handlers
 * forward to the matching event when one is assigned. Drawing goes through a canvas pointer that
 * is set only while a paint call runs.
 */
#include "platform/Control.h"

#include <algorithm>

#include "platform/Application.h"
#include "platform/runtime/Exceptions.h"

namespace tavo {

TCustomControl::TCustomControl(TComponent* AOwner) : TComponent(AOwner), platform_(CurrentPlatform()) {
    // The peer receives a control whose derived part is not built yet, so a virtual call made on
    // it now reaches this class's version. peer_ is also still null until the call returns.
    peer_ = platform_->CreateControlPeer(*this);
}

TCustomControl::TCustomControl(TComponent* AOwner, TEditWindow) : TComponent(AOwner), platform_(CurrentPlatform()) {
    peer_ = platform_->CreateEditPeer(*this);
}

namespace {
// Each thread handles its own windows' messages, as each has its own queue.
thread_local uint32_t messageTime = 0;
}  // namespace

uint32_t GetMessageTime() { return messageTime; }
void SetMessageTime(uint32_t Time) { messageTime = Time; }

TCustomControl::~TCustomControl() = default;

namespace {
int32_t BoundCoordinate(int32_t V) { return std::clamp(V, -MaxControlCoordinate, MaxControlCoordinate); }
// A negative extent becomes 0, so -5 is stored as an empty size.
int32_t BoundExtent(int32_t V) { return std::clamp(V, 0, MaxControlExtent); }
}  // namespace

void TCustomControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
    ALeft = BoundCoordinate(ALeft);
    ATop = BoundCoordinate(ATop);
    AWidth = BoundExtent(AWidth);
    AHeight = BoundExtent(AHeight);
    // Compared after clamping, so a request beyond the limits that clamps to the current bounds
    // does not notify the peer again.
    if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
    left_ = ALeft;
    top_ = ATop;
    width_ = AWidth;
    height_ = AHeight;
    peer_->BoundsChanged();
}

void TCustomControl::BoundsChangedByPeer(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
    left_ = BoundCoordinate(ALeft);
    top_ = BoundCoordinate(ATop);
    width_ = BoundExtent(AWidth);
    height_ = BoundExtent(AHeight);
}

int32_t TCustomControl::ClientWidth() const { return peer_->ClientWidth(); }
int32_t TCustomControl::ClientHeight() const { return peer_->ClientHeight(); }

void TCustomControl::SetColor(TColor Value) {
    // Setting the current colour again leaves parentColor_ as it was.
    if (color_ == Value) return;
    color_ = Value;
    parentColor_ = false;
    Invalidate();
}

void TCustomControl::SetFont(const TFont& Value) {
    font_ = Value;
    // Only the size is bounded; the other font fields are taken as given. There is no equality
    // test, so CMFontChanged runs on each call.
    font_.Size = BoundFontSize(Value.Size);
    CMFontChanged();
}

void TCustomControl::SetCtl3D(bool Value) {
    if (ctl3D_ == Value) return;
    ctl3D_ = Value;
    CMCtl3DChanged();
}

void TCustomControl::SetVisible(bool Value) {
    if (visible_ == Value) return;
    visible_ = Value;
    // The peer interface has no call of its own for visibility, so this notification carries the
    // change.
    peer_->BoundsChanged();
    CMShowingChanged();
}

void TCustomControl::SetCursor(int Value) {
    cursor_ = Value;
    peer_->SetCursor(Value);
}

TCanvas& TCustomControl::Canvas() const {
    if (!paintCanvas_) throw Exception("Canvas does not allow drawing");
    return *paintCanvas_;
}

void TCustomControl::PaintOn(TCanvas& ACanvas) {
    // Saving the old pointer lets paints nest: an inner call gives the outer one its canvas back.
    // The catch restores it too, or Canvas() would return a dead canvas after an exception.
    TCanvas* saved = paintCanvas_;
    paintCanvas_ = &ACanvas;
    try {
        Paint();
    } catch (...) {
        paintCanvas_ = saved;
        throw;
    }
    paintCanvas_ = saved;
}

void TCustomControl::PaintWith(TCanvas& ACanvas, const std::function<void()>& Draw) {
    TCanvas* saved = paintCanvas_;
    paintCanvas_ = &ACanvas;
    try {
        Draw();
    } catch (...) {
        paintCanvas_ = saved;
        throw;
    }
    paintCanvas_ = saved;
}

void TCustomControl::CreateParams(TCreateParams& Params) {
    Params = TCreateParams{};
}

void TCustomControl::KeyDown(uint16_t& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}
void TCustomControl::KeyUp(uint16_t& Key, TShiftState Shift) {
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
}
void TCustomControl::KeyPress(char32_t& Key) {
    if (OnKeyPress) OnKeyPress(this, Key);
}
void TCustomControl::WMChar(char32_t CharCode) {
    // The handler may change this copy, but the change ends here and does not reach the caller.
    char32_t key = CharCode;
    KeyPress(key);
}
void TCustomControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}
void TCustomControl::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}
void TCustomControl::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}
bool TCustomControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    // Without an assigned handler the wheel step counts as not handled.
    bool handled = false;
    if (OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, handled);
    return handled;
}
bool TCustomControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    bool handled = false;
    if (OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, handled);
    return handled;
}
void TCustomControl::Click() {
    if (OnClick) OnClick(this);
}
void TCustomControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}
void TCustomControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}
void TCustomControl::DoExit() {
    if (OnExit) OnExit(this);
}

}  // namespace tavo
