// The control peer: one widget per control. Qt events become the control's
// handlers (paint -> PaintOn, keys -> KeyDown/WMChar/KeyUp, mouse ->
// MouseDown/Move/Up, focus, timers, size, showing), scroll-bar actions become
// WMHScroll/WMVScroll with the scroll codes of the system the grid was written
// for, and the control drives the bars, the cursor and pixel scrolling.
#include "platform/qt/QtControlPeer.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>

#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtKeys.h"
#include "platform/qt/QtPlatform.h"

namespace tavo::qt {

namespace {

constexpr TColor clWindowFrame = SystemColor(6);

bool ButtonOf(Qt::MouseButton Button, TMouseButton& Out) {
    switch (Button) {
        case Qt::LeftButton: Out = mbLeft; return true;
        case Qt::RightButton: Out = mbRight; return true;
        case Qt::MiddleButton: Out = mbMiddle; return true;
        default: return false;
    }
}

bool ValidBar(int Bar) { return Bar == SB_HORZ || Bar == SB_VERT; }

// The last focus change seen from the side that lost the focus: Qt names the widget
// gaining the focus (the application's focus widget) but not the one that lost it,
// which the gaining control's WMSetFocus is told.
struct TFocusMove {
    QPointer<QWidget> From, To;
};
TFocusMove& LastFocusMove() {
    static TFocusMove move;
    return move;
}

}  // namespace

QtControlPeer* PeerOf(TCustomControl& Control) { return dynamic_cast<QtControlPeer*>(&Control.Peer()); }

TCustomControl* ControlOfWidget(QWidget* Widget) {
    for (QWidget* w = Widget; w; w = w->parentWidget())
        if (auto* cw = qobject_cast<ControlWidget*>(w)) return cw->Peer() ? &cw->Peer()->Control() : nullptr;
    return nullptr;
}

template <typename F>
void QtControlPeer::Guard(F&& Handler) {
    // Nothing may leave a handler into Qt's event loop: whatever was thrown,
    // std::exception or not, is reported the same way.
    try {
        Handler();
    } catch (const std::exception& e) {
        platform_.HandleException(e);
    } catch (...) {
        platform_.HandleException(UnknownException());
    }
}

void QtControlPeer::Guarded(const std::function<void()>& Handler) { Guard(Handler); }

// ---------------------------------------------------------------- widgets

ControlWidget::ControlWidget(QtControlPeer& Peer, QWidget* Parent) : QWidget(Parent), peer_(&Peer) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::ClickFocus);
}

ControlWidget::~ControlWidget() {
    if (peer_) peer_->WidgetDestroyed();
}

bool ControlWidget::event(QEvent* Event) {
    // Tab and Shift+Tab move the focus, unless the control asks for them.
    if (peer_ && Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
            (peer_->DlgCode() & (DLGC_WANTTAB | DLGC_WANTALLKEYS))) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(Event);
}

void ControlWidget::paintEvent(QPaintEvent*) {
    if (peer_) peer_->PaintFrame();
}
void ControlWidget::resizeEvent(QResizeEvent*) {
    if (peer_) peer_->WidgetResized();
}
void ControlWidget::moveEvent(QMoveEvent*) {
    if (peer_) peer_->WidgetMoved();
}
void ControlWidget::showEvent(QShowEvent* Event) {
    if (peer_ && !Event->spontaneous()) peer_->ShowingChanged();
}
void ControlWidget::hideEvent(QHideEvent* Event) {
    if (peer_ && !Event->spontaneous()) peer_->ShowingChanged();
}
void ControlWidget::keyPressEvent(QKeyEvent* Event) {
    if (peer_) peer_->KeyPress(Event);
    else QWidget::keyPressEvent(Event);
}
void ControlWidget::keyReleaseEvent(QKeyEvent* Event) {
    if (peer_) peer_->KeyRelease(Event);
    else QWidget::keyReleaseEvent(Event);
}
void ControlWidget::inputMethodEvent(QInputMethodEvent* Event) {
    if (peer_) peer_->InputMethod(Event);
}
QVariant ControlWidget::inputMethodQuery(Qt::InputMethodQuery Query) const {
    // The candidate window opens where the control says text is entered.
    if (peer_ && peer_->client_ && (Query == Qt::ImCursorRectangle || Query == Qt::ImAnchorRectangle)) {
        std::optional<TRect> r;
        peer_->Guard([&] { r = peer_->control_.InputCaretRect(); });
        if (r) return QRect(ToQRect(*r).translated(peer_->client_->pos()));
    }
    return QWidget::inputMethodQuery(Query);
}
void ControlWidget::focusInEvent(QFocusEvent* Event) {
    if (peer_) peer_->FocusIn(Event);
}
void ControlWidget::focusOutEvent(QFocusEvent* Event) {
    if (peer_) peer_->FocusOut(Event);
}
void ControlWidget::timerEvent(QTimerEvent* Event) {
    if (peer_) peer_->Timer(Event->timerId());
}
bool ControlWidget::eventFilter(QObject* Watched, QEvent* Event) {
    // The wheel over a scroll bar is the control's wheel, as the bars belong to its window.
    if (peer_ && Event->type() == QEvent::Wheel && (Watched == peer_->bars_[0] || Watched == peer_->bars_[1])) {
        peer_->Wheel(static_cast<QWheelEvent*>(Event));
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

ClientWidget::ClientWidget(QtControlPeer& Peer, QWidget* Parent) : QWidget(Parent), peer_(&Peer) {
    // The control paints every pixel itself; nothing is erased before.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void ClientWidget::paintEvent(QPaintEvent* Event) {
    if (peer_) peer_->PaintClient(Event);
}
void ClientWidget::mousePressEvent(QMouseEvent* Event) {
    if (peer_) peer_->MousePress(Event, false);
}
void ClientWidget::mouseDoubleClickEvent(QMouseEvent* Event) {
    if (peer_) peer_->MousePress(Event, true);
}
void ClientWidget::mouseMoveEvent(QMouseEvent* Event) {
    if (peer_) peer_->MouseMove(Event);
}
void ClientWidget::mouseReleaseEvent(QMouseEvent* Event) {
    if (peer_) peer_->MouseRelease(Event);
}
void ClientWidget::wheelEvent(QWheelEvent* Event) {
    if (peer_) peer_->Wheel(Event);
}
void ClientWidget::enterEvent(QEnterEvent* Event) {
    if (peer_) peer_->PointerEntered(Event->position().toPoint());
}

// ---------------------------------------------------------------- peer

QtControlPeer::QtControlPeer(QtPlatform& Platform, TCustomControl& Control)
    : platform_(Platform), control_(Control), overlay_(*this) {
    // A control owned by another control lives in that control's client area.
    QWidget* parent = nullptr;
    if (auto* owner = dynamic_cast<TCustomControl*>(Control.Owner()))
        if (QtControlPeer* ownerPeer = PeerOf(*owner)) parent = ownerPeer->Client();
    widget_ = new ControlWidget(*this, parent);
    client_ = new ClientWidget(*this, widget_);
    for (int bar : {SB_HORZ, SB_VERT}) {
        auto* sb = new QScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, widget_);
        sb->setFocusPolicy(Qt::NoFocus);
        sb->setContextMenuPolicy(Qt::NoContextMenu);
        sb->setRange(0, 0);
        sb->setSingleStep(1);
        sb->setPageStep(0);  // a thumb of the minimum size, as bars without a page size show it
        sb->hide();
        sb->installEventFilter(widget_);
        QObject::connect(sb, &QAbstractSlider::actionTriggered, widget_, [this, bar](int action) { BarAction(bar, action); });
        QObject::connect(sb, &QAbstractSlider::sliderReleased, widget_, [this, bar] { BarReleased(bar); });
        bars_[bar] = sb;
    }
    Layout();
}

QtControlPeer::~QtControlPeer() {
    if (widget_) {
        ControlWidget* w = widget_;
        w->peer_ = nullptr;
        client_->peer_ = nullptr;
        widget_ = nullptr;
        delete w;
    }
}

void QtControlPeer::WidgetDestroyed() {
    // A parent widget deleted the window before the control: the control lives on without one.
    if (client_) client_->peer_ = nullptr;
    widget_ = nullptr;
    client_ = nullptr;
    bars_[0] = bars_[1] = nullptr;
    handle_ = false;
    timers_.clear();
}

QScrollBar* QtControlPeer::ScrollBar(int Bar) const { return ValidBar(Bar) ? bars_[Bar] : nullptr; }

// ---------------------------------------------------------------- window and size

void QtControlPeer::HandleNeeded() {
    if (handle_ || !widget_) return;
    control_.CreateParams(params_);
    handle_ = true;
    ApplyCreateParams();
    Layout(true);
}

void QtControlPeer::ApplyCreateParams() {
    if (!widget_) return;
    // Tab reaches a control only when it is a tab stop; a click focuses any.
    widget_->setFocusPolicy((params_.Style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    widget_->update();
}

void QtControlPeer::RecreateWnd() {
    if (!handle_ || !widget_) return;
    // A new window: new creation parameters, bars without ranges, nothing drawn on it.
    control_.CreateParams(params_);
    for (int bar : {SB_HORZ, SB_VERT}) {
        rangeMin_[bar] = rangeMax_[bar] = pos_[bar] = 0;
        QSignalBlocker block(bars_[bar]);
        bars_[bar]->setRange(0, 0);
    }
    overlay_.Clear();
    ApplyCreateParams();
    InvalidateRect(std::nullopt);
    // A new window reports its size, so the control sets its bars up again.
    Layout(true);
}

bool QtControlPeer::Showing() const { return handle_ && widget_ && widget_->isVisible(); }

int QtControlPeer::FrameWidth() const {
    if (!handle_) return 0;
    if (params_.ExStyle & WS_EX_CLIENTEDGE) return 2;
    if (params_.Style & WS_BORDER) return 1;
    return 0;
}

bool QtControlPeer::BarAllowed(int Bar) const {
    return (params_.Style & (Bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) != 0;
}

bool QtControlPeer::BarShown(int Bar) const {
    return handle_ && BarAllowed(Bar) && rangeMin_[Bar] != rangeMax_[Bar];
}

QRect QtControlPeer::ClientRect() const {
    const int frame = FrameWidth();
    const int w = control_.Width() - 2 * frame - (BarShown(SB_VERT) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    const int h = control_.Height() - 2 * frame - (BarShown(SB_HORZ) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
    return QRect(frame, frame, std::max(0, w), std::max(0, h));
}

int32_t QtControlPeer::ClientWidth() const { return ClientRect().width(); }
int32_t QtControlPeer::ClientHeight() const { return ClientRect().height(); }

void QtControlPeer::Layout(bool Force) {
    if (!widget_) return;
    const QRect c = ClientRect();
    const QRect oldClient = client_->geometry();
    client_->setGeometry(c);
    for (int bar : {SB_HORZ, SB_VERT}) {
        QScrollBar* sb = bars_[bar];
        if (!BarShown(bar)) {
            sb->hide();
            continue;
        }
        if (bar == SB_VERT)
            sb->setGeometry(c.left() + c.width(), c.top(), GetSystemMetrics(SM_CXVSCROLL), c.height());
        else
            sb->setGeometry(c.left(), c.top() + c.height(), c.width(), GetSystemMetrics(SM_CYHSCROLL));
        sb->show();
    }
    // The frame and the corner between the bars belong to the window itself.
    if (oldClient != c) widget_->update(QRegion(widget_->rect()) - c);
    if (handle_ && (Force || c.size() != reportedClient_)) {
        reportedClient_ = c.size();
        Guard([&] { control_.WMSize(); });
    }
}

void QtControlPeer::SyncVisibility() {
    if (!widget_) return;
    if (!control_.Visible()) {
        if (!widget_->isHidden()) {
            hiddenByControl_ = true;
            widget_->hide();
        }
    } else if (widget_->isHidden() && (widget_->parentWidget() || hiddenByControl_)) {
        // A child window follows Visible; a top-level one is shown by its host,
        // unless it was the control that hid it.
        hiddenByControl_ = false;
        widget_->show();
    }
}

void QtControlPeer::BoundsChanged() {
    if (!widget_ || settingBounds_) return;
    settingBounds_ = true;
    const QRect g(control_.Left(), control_.Top(), control_.Width(), control_.Height());
    if (widget_->geometry() != g) widget_->setGeometry(g);
    SyncVisibility();
    settingBounds_ = false;
    Layout();
}

void QtControlPeer::WidgetResized() {
    if (!widget_ || settingBounds_) return;
    // A layout or the user resized the window: the control takes the new bounds.
    const QRect g = widget_->geometry();
    if (g != QRect(control_.Left(), control_.Top(), control_.Width(), control_.Height()))
        control_.BoundsChangedByPeer(g.x(), g.y(), g.width(), g.height());
    Layout();
}

void QtControlPeer::WidgetMoved() {
    if (!widget_ || settingBounds_) return;
    const QRect g = widget_->geometry();
    if (g.topLeft() != QPoint(control_.Left(), control_.Top()))
        control_.BoundsChangedByPeer(g.x(), g.y(), control_.Width(), control_.Height());
}

void QtControlPeer::ShowingChanged() {
    if (!widget_) return;
    Guard([&] { HandleNeeded(); });
    // Control::SetVisible reports the change itself after moving the widget.
    if (!settingBounds_) Guard([&] { control_.CMShowingChanged(); });
}

// ---------------------------------------------------------------- painting

void QtControlPeer::InvalidateRect(const std::optional<TRect>& R) {
    if (!handle_ || !client_) return;
    const QRect r = R ? ToQRect(*R).intersected(client_->rect()) : client_->rect();
    if (r.isEmpty()) return;
    pending_ += r;
    client_->update(r);
}

void QtControlPeer::Update() {
    if (!client_ || painting_ || pending_.isEmpty()) return;
    const QRegion r = pending_ & client_->rect();
    pending_ = QRegion();
    if (!r.isEmpty() && client_->isVisible()) client_->repaint(r);
}

void QtControlPeer::ScrollWindowEx(int32_t DX, int32_t DY, const TRect& Area, int) {
    if (!handle_ || !client_) return;
    const QRect area = ToQRect(Area).intersected(client_->rect());
    if (area.isEmpty() || (DX == 0 && DY == 0)) return;
    if (!overlay_.Figures().empty() || !client_->isVisible()) {
        // Moving pixels would move the overlay figures with them: paint afresh instead.
        pending_ += area;
        client_->update(area);
        return;
    }
    // What was waiting to be painted inside the area moves with the pixels; the
    // strip the move uncovers is painted too.
    const QRegion inside = pending_ & area;
    pending_ -= area;
    pending_ += inside.translated(DX, DY) & area;
    pending_ += QRegion(area) - QRegion(area.translated(DX, DY));
    client_->scroll(DX, DY, area);
}

void QtControlPeer::PaintClient(QPaintEvent* Event) {
    if (!client_) return;
    painting_ = true;
    {
        QPainter painter(client_);
        painter.fillRect(Event->rect(), ToQColor(control_.Color()));
        {
            QtCanvas canvas(painter);
            canvas.Font = control_.Font();
            Guard([&] { control_.PaintOn(canvas); });
        }
        painter.setClipping(false);
        overlay_.Replay(painter);
    }
    pending_ -= Event->region();
    painting_ = false;
}

void QtControlPeer::PaintFrame() {
    if (!widget_) return;
    QPainter painter(widget_);
    const QRect all = widget_->rect();
    QtCanvas canvas(painter);
    const int frame = FrameWidth();
    if (frame == 2) {
        canvas.DrawEdge(ToTRect(all), BDR_SUNKENOUTER | BDR_SUNKENINNER, BF_RECT);
    } else if (frame == 1) {
        const QColor line = ToQColor(clWindowFrame);
        painter.fillRect(QRect(all.left(), all.top(), all.width(), 1), line);
        painter.fillRect(QRect(all.left(), all.bottom(), all.width(), 1), line);
        painter.fillRect(QRect(all.left(), all.top(), 1, all.height()), line);
        painter.fillRect(QRect(all.right(), all.top(), 1, all.height()), line);
    }
    if (BarShown(SB_HORZ) && BarShown(SB_VERT)) {
        const QRect c = ClientRect();
        painter.fillRect(QRect(c.left() + c.width(), c.top() + c.height(), GetSystemMetrics(SM_CXVSCROLL),
                               GetSystemMetrics(SM_CYHSCROLL)),
                         ToQColor(clBtnFace));
    }
}

void QtControlPeer::InvalidateFigure(const TOverlayFigure& F) {
    if (!client_) return;
    const int grow = std::max<int32_t>(F.pen.Width, 1) + 1;
    QRegion region;
    switch (F.kind) {
        case TOverlayFigure::Line:
        case TOverlayFigure::Lines: {
            for (size_t i = 0; i + 1 < F.points.size(); i += 2) {
                const TPoint a = F.points[i], b = F.points[i + 1];
                region += QRect(QPoint(std::min(a.X, b.X), std::min(a.Y, b.Y)), QPoint(std::max(a.X, b.X), std::max(a.Y, b.Y)))
                              .adjusted(-grow, -grow, grow, grow);
            }
            break;
        }
        case TOverlayFigure::FocusRect: {
            const QRect r = ToQRect(F.rect);
            region += QRect(r.left(), r.top(), r.width(), 1);
            region += QRect(r.left(), r.bottom(), r.width(), 1);
            region += QRect(r.left(), r.top(), 1, r.height());
            region += QRect(r.right(), r.top(), 1, r.height());
            break;
        }
        default: region += ToQRect(F.rect).adjusted(-grow, -grow, grow, grow); break;
    }
    if (F.clip) region &= ToQRect(*F.clip);
    client_->update(region);
}

// ---------------------------------------------------------------- scroll bars

void QtControlPeer::SetScrollRange(int Bar, int32_t Min, int32_t Max, bool) {
    if (!handle_ || !ValidBar(Bar) || !widget_) return;
    rangeMin_[Bar] = Min;
    rangeMax_[Bar] = Max;
    pos_[Bar] = std::clamp(pos_[Bar], std::min(Min, Max), std::max(Min, Max));
    QScrollBar* sb = bars_[Bar];
    {
        QSignalBlocker block(sb);
        sb->setRange(std::min(Min, Max), std::max(Min, Max));
        if (!sb->isSliderDown()) sb->setValue(pos_[Bar]);
    }
    Layout();
}

void QtControlPeer::GetScrollRange(int Bar, int32_t& Min, int32_t& Max) const {
    if (!handle_ || !ValidBar(Bar)) {
        Min = Max = 0;
        return;
    }
    Min = rangeMin_[Bar];
    Max = rangeMax_[Bar];
}

void QtControlPeer::SetScrollPos(int Bar, int32_t Pos, bool) {
    if (!handle_ || !ValidBar(Bar) || !widget_) return;
    pos_[Bar] = std::clamp(Pos, std::min(rangeMin_[Bar], rangeMax_[Bar]), std::max(rangeMin_[Bar], rangeMax_[Bar]));
    // While the user drags the thumb it stays under the pointer; it takes the
    // position the control chose when the drag ends.
    QScrollBar* sb = bars_[Bar];
    if (!sb->isSliderDown()) {
        QSignalBlocker block(sb);
        sb->setValue(pos_[Bar]);
    }
}

int32_t QtControlPeer::GetScrollPos(int Bar) const {
    if (!handle_ || !ValidBar(Bar)) return 0;
    return pos_[Bar];
}

int32_t QtControlPeer::GetSystemMetrics(int Index) const {
    if (Index != SM_CXVSCROLL && Index != SM_CYHSCROLL) return 0;
    const QWidget* bar = bars_[Index == SM_CXVSCROLL ? SB_VERT : SB_HORZ];
    const QStyle* style = bar ? bar->style() : QApplication::style();
    return style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
}

void QtControlPeer::Dispatch(int Bar, int Code, int Pos) {
    Guard([&] {
        if (Bar == SB_HORZ)
            control_.WMHScroll(Code, Pos);
        else
            control_.WMVScroll(Code, Pos);
    });
}

void QtControlPeer::BarAction(int Bar, int Action) {
    QScrollBar* sb = bars_[Bar];
    if (!sb) return;
    int code = -1, pos = pos_[Bar];
    switch (Action) {
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
        case QAbstractSlider::SliderMove:
            code = SB_THUMBTRACK;
            pos = sb->sliderPosition();
            break;
        default: return;
    }
    // The control, not the bar, decides where the thumb goes (SetScrollPos).
    if (code != SB_THUMBTRACK) sb->setSliderPosition(pos_[Bar]);
    Dispatch(Bar, code, pos);
}

void QtControlPeer::BarReleased(int Bar) {
    QScrollBar* sb = bars_[Bar];
    if (!sb) return;
    Dispatch(Bar, SB_THUMBPOSITION, sb->sliderPosition());
    if ((sb = bars_[Bar])) {
        QSignalBlocker block(sb);
        sb->setValue(pos_[Bar]);
    }
}

// ---------------------------------------------------------------- focus, capture, cursor, timers

bool QtControlPeer::Focused() const { return widget_ && widget_->hasFocus(); }

bool QtControlPeer::CanFocus() const { return handle_ && widget_ && widget_->isEnabled() && widget_->isVisible(); }

void QtControlPeer::SetFocus() {
    if (!widget_) return;
    if (!widget_->isActiveWindow()) widget_->activateWindow();
    widget_->setFocus(Qt::OtherFocusReason);
}

void QtControlPeer::SetMouseCapture(bool Capture) {
    if (!client_) return;
    if (Capture && !captured_) {
        if (client_->isVisible()) client_->grabMouse();
        captured_ = true;
    } else if (!Capture && captured_) {
        if (QWidget::mouseGrabber() == client_) client_->releaseMouse();
        captured_ = false;
    }
}

bool QtControlPeer::MouseCapture() const { return captured_ || buttonsDown_ != Qt::NoButton; }

void QtControlPeer::SetCursor(int Cursor) {
    cursor_ = Cursor;
    ShowCursor(Cursor);
}

void QtControlPeer::ShowCursor(int Cursor) {
    if (!client_) return;
    shownCursor_ = Cursor;
    if (Cursor == crDefault)
        client_->unsetCursor();
    else
        client_->setCursor(platform_.CursorFor(Cursor));
}

void QtControlPeer::CursorFromControl(QPoint P) {
    // The control names the cursor for the point under the pointer, unless the
    // mouse is captured (a drag keeps the cursor it started with).
    if (MouseCapture()) return;
    int cursor = shownCursor_;
    Guard([&] { cursor = control_.CursorAt({P.x(), P.y()}); });
    if (cursor != shownCursor_) ShowCursor(cursor);
}

TPoint QtControlPeer::ClientToScreen(TPoint P) const {
    if (!client_) return P;
    const QPoint g = client_->mapToGlobal(QPoint(P.X, P.Y));
    return {g.x(), g.y()};
}

TPoint QtControlPeer::ScreenToClient(TPoint P) const {
    if (!client_) return P;
    const QPoint c = client_->mapFromGlobal(QPoint(P.X, P.Y));
    return {c.x(), c.y()};
}

TPoint QtControlPeer::CursorPos() const {
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

void QtControlPeer::SetTimer(int Id, int Milliseconds) {
    if (!widget_) return;
    KillTimer(Id);
    if (int qtId = widget_->startTimer(std::max(Milliseconds, 1))) timers_[Id] = qtId;
}

void QtControlPeer::KillTimer(int Id) {
    auto it = timers_.find(Id);
    if (it == timers_.end()) return;
    if (widget_) widget_->killTimer(it->second);
    timers_.erase(it);
}

void QtControlPeer::Timer(int QtTimerId) {
    for (const auto& [id, qtId] : timers_)
        if (qtId == QtTimerId) {
            const int which = id;
            Guard([&] { control_.WMTimer(which); });
            return;
        }
}

bool QtControlPeer::KeyPressed(uint16_t VirtualKey) const {
    constexpr uint16_t VK_LBUTTON = 1, VK_RBUTTON = 2, VK_MBUTTON = 4;
    switch (VirtualKey) {
        case vk::VK_SHIFT: return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
        case vk::VK_CONTROL: return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
        case vk::VK_MENU: return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
        case VK_LBUTTON: return QGuiApplication::mouseButtons() & Qt::LeftButton;
        case VK_RBUTTON: return QGuiApplication::mouseButtons() & Qt::RightButton;
        case VK_MBUTTON: return QGuiApplication::mouseButtons() & Qt::MiddleButton;
        default: return keysDown_.count(VirtualKey) != 0;
    }
}

// ---------------------------------------------------------------- keyboard

int QtControlPeer::DlgCode() {
    int code = 0;
    Guard([&] { code = control_.WMGetDlgCode(); });
    return code;
}

void QtControlPeer::KeyPress(QKeyEvent* Event) {
    const uint16_t key = VirtualKeyOf(*Event);
    const int dlg = DlgCode();
    // Arrows the control does not ask for go to its parent (focus moves between controls).
    if (key >= vk::VK_LEFT && key <= vk::VK_DOWN && !(dlg & (DLGC_WANTARROWS | DLGC_WANTALLKEYS))) {
        Event->ignore();
        return;
    }
    // Enter and Escape belong to a dialog's default and cancel buttons unless the
    // control claims them.
    if ((key == vk::VK_RETURN || key == vk::VK_ESCAPE) && !(dlg & DLGC_WANTALLKEYS) &&
        qobject_cast<QDialog*>(widget_->window())) {
        int wanted = 0;
        Guard([&] { wanted = control_.CMWantSpecialKey(key); });
        if (!wanted) {
            Event->ignore();
            return;
        }
    }
    Event->accept();
    if (key && !Event->isAutoRepeat()) keysDown_.insert(key);
    // A handler may close the window that owns this control.
    const QPointer<ControlWidget> alive = widget_;
    if (key) {
        uint16_t k = key;
        Guard([&] { control_.KeyDown(k, ShiftOf(Event->modifiers())); });
        if (!alive) return;
    }
    for (char32_t c : TypedCharacters(*Event)) {
        Guard([&] { control_.WMChar(c); });
        if (!alive) return;
    }
}

void QtControlPeer::KeyRelease(QKeyEvent* Event) {
    // Qt reports an auto-repeating key as release and press pairs; only the last release counts.
    if (Event->isAutoRepeat()) return;
    const uint16_t key = VirtualKeyOf(*Event);
    keysDown_.erase(key);
    if (!key) return;
    uint16_t k = key;
    Guard([&] { control_.KeyUp(k, ShiftOf(Event->modifiers())); });
}

void QtControlPeer::InputMethod(QInputMethodEvent* Event) {
    const QPointer<ControlWidget> alive = widget_;
    if (!Event->commitString().isEmpty() || !Event->preeditString().isEmpty()) {
        // The control may open a window of its own for the text (the grid its in-place
        // editor), which then takes the focus: the composition goes on there, whole.
        const QPointer<QWidget> before = QApplication::focusWidget();
        Guard([&] { control_.WMImeStartComposition(); });
        if (!alive) return;
        QWidget* now = QApplication::focusWidget();
        if (now && now != before && now != widget_ && widget_->isAncestorOf(now)) {
            QInputMethodEvent copy(Event->preeditString(), Event->attributes());
            copy.setCommitString(Event->commitString(), Event->replacementStart(), Event->replacementLength());
            QCoreApplication::sendEvent(now, &copy);
            Event->accept();
            return;
        }
    }
    // Text composed by an input method arrives as typed characters.
    for (char32_t c : Event->commitString().toUcs4()) {
        Guard([&] { control_.WMChar(c); });
        if (!alive) return;
    }
    Event->accept();
}

void QtControlPeer::FocusIn(QFocusEvent* Event) {
    // A popup menu takes no focus on the system the controls were written for.
    if (Event->reason() == Qt::PopupFocusReason) return;
    const TFocusMove& move = LastFocusMove();
    TCustomControl* previous = nullptr;
    if (move.To && move.To == QApplication::focusWidget()) previous = ControlOfWidget(move.From);
    Guard([&] { control_.WMSetFocus(previous); });
}

void QtControlPeer::FocusOut(QFocusEvent* Event) {
    if (Event->reason() == Qt::PopupFocusReason) return;
    keysDown_.clear();
    // Losing the focus with a button down (another window took over mid-drag) is
    // the lost capture of the window system: the control cancels its gesture.
    // A window of the control's own (the grid's in-place editor, which a press opens
    // with the button still down) is no other window: the drag goes on.
    QWidget* to = QApplication::focusWidget();
    const bool ownWindow = to && widget_ && widget_->isAncestorOf(to);
    const bool dragging = !ownWindow && (captured_ || buttonsDown_ != Qt::NoButton);
    if (!ownWindow) buttonsDown_ = Qt::NoButton;
    if (dragging) {
        SetMouseCapture(false);
        const QPointer<ControlWidget> alive = widget_;
        Guard([&] { control_.WMCancelMode(); });
        if (!alive) return;
    }
    // Qt has made the receiving widget the focus widget already.
    to = QApplication::focusWidget();
    LastFocusMove() = {widget_.data(), to};
    TCustomControl* next = ControlOfWidget(to);
    Guard([&] { control_.WMKillFocus(next); });
}

void QtControlPeer::PostMessage(std::function<void()> Message) {
    if (!widget_) return;
    // Queued on the window: dropped with it when it is destroyed first.
    QMetaObject::invokeMethod(
        widget_.data(), [this, Message = std::move(Message)] { Guard([&] { Message(); }); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------- mouse

void QtControlPeer::MousePress(QMouseEvent* Event, bool Double) {
    TMouseButton button;
    if (!ButtonOf(Event->button(), button)) {
        Event->ignore();
        return;
    }
    buttonsDown_ = Event->buttons();
    const QPoint p = Event->position().toPoint();
    TShiftState shift = ShiftOf(Event->modifiers(), Event->buttons());
    const QPointer<ControlWidget> alive = widget_;
    const auto time = static_cast<uint32_t>(Event->timestamp());
    SetMessageTime(time);
    // Without CS_DBLCLKS a second click is just another press; a control may also
    // make a double click of a left press by a rule of its own.
    bool twice = Double && (params_.WindowClassStyle & CS_DBLCLKS);
    if (!twice && button == mbLeft) Guard([&] { twice = control_.PressIsDoubleClick(time); });
    if (!alive) return;
    if (twice) {
        Guard([&] { control_.DblClick(); });
        if (!alive) return;
        shift |= ssDouble;
    }
    Guard([&] { control_.MouseDown(button, shift, p.x(), p.y()); });
}

void QtControlPeer::MouseMove(QMouseEvent* Event) {
    SetMessageTime(static_cast<uint32_t>(Event->timestamp()));
    buttonsDown_ = Event->buttons();
    const QPoint p = Event->position().toPoint();
    CursorFromControl(p);
    Guard([&] { control_.MouseMove(ShiftOf(Event->modifiers(), Event->buttons()), p.x(), p.y()); });
}

void QtControlPeer::MouseRelease(QMouseEvent* Event) {
    TMouseButton button;
    if (!ButtonOf(Event->button(), button)) {
        Event->ignore();
        return;
    }
    SetMessageTime(static_cast<uint32_t>(Event->timestamp()));
    buttonsDown_ = Event->buttons();
    // Releasing the last button ends a capture before the control hears of it.
    if (buttonsDown_ == Qt::NoButton && captured_) SetMouseCapture(false);
    const QPoint p = Event->position().toPoint();
    const QPointer<ControlWidget> alive = widget_;
    Guard([&] { control_.MouseUp(button, ShiftOf(Event->modifiers(), Event->buttons()), p.x(), p.y()); });
    if (alive) CursorFromControl(p);
}

void QtControlPeer::Wheel(QWheelEvent* Event) {
    const int delta = Event->angleDelta().y();
    if (delta == 0) {
        Event->ignore();
        return;
    }
    // One call per notch (120); finer wheels add up to notches.
    wheelDelta_ += delta;
    const QPoint g = Event->globalPosition().toPoint();
    const TPoint screen{g.x(), g.y()};
    const TShiftState shift = ShiftOf(Event->modifiers(), Event->buttons());
    bool handled = true;
    const QPointer<ControlWidget> alive = widget_;
    while (alive && (wheelDelta_ >= 120 || wheelDelta_ <= -120)) {
        const bool up = wheelDelta_ > 0;
        wheelDelta_ += up ? -120 : 120;
        bool h = false;
        Guard([&] { h = up ? control_.DoMouseWheelUp(shift, screen) : control_.DoMouseWheelDown(shift, screen); });
        handled = h;
    }
    Event->setAccepted(handled);
}

void QtControlPeer::PointerEntered(QPoint P) { CursorFromControl(P); }

}  // namespace tavo::qt
