// The edit box's Qt window: keeps a QPlainTextEdit in step with the control's text
// and selection, routes its keys, input method and focus events to the control, and
// its clicks back as selection changes.
#include "platform/qt/QtEditPeer.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QWheelEvent>
#include <algorithm>

#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtKeys.h"

namespace tavo::qt {

namespace {

// Positions: the control counts code points, the text widget UTF-16 units.
int Utf16Position(const std::u32string& Text, size_t CodePoints) {
    int pos = 0;
    for (size_t i = 0; i < std::min(CodePoints, Text.size()); ++i) pos += Text[i] > 0xFFFF ? 2 : 1;
    return pos;
}

int32_t CodePointPosition(const std::u32string& Text, int Utf16) {
    int pos = 0;
    int32_t i = 0;
    for (; i < static_cast<int32_t>(Text.size()) && pos < Utf16; ++i) pos += Text[static_cast<size_t>(i)] > 0xFFFF ? 2 : 1;
    return i;
}

QString ToQString(const std::u32string& Text) {
    return QString::fromUcs4(Text.data(), static_cast<qsizetype>(Text.size()));
}

}  // namespace

// The text widget tells the peer when it goes (a parent widget may delete it before
// the box): from then on nothing reaches the peer from it.
class QtEditPeer::View : public QPlainTextEdit {
public:
    View(QtEditPeer& Peer, QWidget* Parent) : QPlainTextEdit(Parent), peer_(&Peer) {}
    ~View() override {
        if (peer_) peer_->ViewDestroyed();
    }
    QtEditPeer* peer_;
};

class QtEditPeer::Filter : public QObject {
public:
    explicit Filter(QtEditPeer& Peer) : peer_(Peer) {}
    bool eventFilter(QObject* Watched, QEvent* Event) override { return peer_.FilterEvent(Watched, Event); }

private:
    QtEditPeer& peer_;
};

QtEditPeer::QtEditPeer(QtPlatform& Platform, TCustomControl& Edit) : QtControlPeer(Platform, Edit) {
    QWidget* client = Client();
    if (!client) return;
    filter_ = new Filter(*this);
    auto* view = new View(*this, client);
    ownView_ = view;
    view_ = view;
    view_->setFrameShape(QFrame::NoFrame);
    view_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    view_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->document()->setDocumentMargin(0);
    // The control changes the text; the widget only shows it, with the caret, and
    // lets the mouse select. Nothing of Qt's own may edit it behind the control.
    view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view_->setAttribute(Qt::WA_InputMethodEnabled, true);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    view_->setAcceptDrops(false);
    view_->setUndoRedoEnabled(false);
    view_->setFocusPolicy(Qt::ClickFocus);
    view_->setTabChangesFocus(true);
    view_->viewport()->setAutoFillBackground(true);
    Widget()->setFocusProxy(view_);
    view_->installEventFilter(filter_);
    view_->viewport()->installEventFilter(filter_);
    client->installEventFilter(filter_);
    QObject::connect(view_, &QPlainTextEdit::cursorPositionChanged, view_, [this] { ViewSelectionChanged(); });
    QObject::connect(view_, &QPlainTextEdit::selectionChanged, view_, [this] { ViewSelectionChanged(); });
    view_->setGeometry(client->rect());
    view_->show();
}

QtEditPeer::~QtEditPeer() {
    if (ownView_) {
        ownView_->peer_ = nullptr;
        ViewDestroyed();
    }
    if (QWidget* client = Client()) client->removeEventFilter(filter_);
    delete filter_;
}

void QtEditPeer::ViewDestroyed() {
    if (!ownView_) return;
    ownView_->removeEventFilter(filter_);
    ownView_->viewport()->removeEventFilter(filter_);
    ownView_ = nullptr;
    view_ = nullptr;
}

void QtEditPeer::PlaceView() {
    QWidget* client = Client();
    if (!view_ || !client) return;
    const QRect area = client->rect();
    const QRect r = ToQRect(Edit().FormatRect()).intersected(area);
    view_->setGeometry(r.isEmpty() ? QRect(area.topLeft(), QSize(0, 0)) : r);
}

void QtEditPeer::SyncAppearance() {
    if (!view_) return;
    const TColor color = Edit().Color();
    const TFont& font = Edit().Font();
    if (color == shownColor_ && fontShown_ && font == shownFont_) return;
    QPalette palette = view_->palette();
    const QColor back = ToQColor(color), text = ToQColor(font.Color);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, back);
        palette.setColor(group, QPalette::Window, back);
        palette.setColor(group, QPalette::Text, text);
    }
    view_->setPalette(palette);
    view_->viewport()->setPalette(palette);
    view_->setFont(ToQFont(font, view_->logicalDpiY()));
    shownColor_ = color;
    shownFont_ = font;
    fontShown_ = true;
}

void QtEditPeer::InvalidateRect(const std::optional<TRect>& R) {
    // The box's colour and font reach the text widget with the repaint they cause.
    SyncAppearance();
    QtControlPeer::InvalidateRect(R);
}

void QtEditPeer::EditContentChanged() {
    if (!view_) return;
    SyncAppearance();
    const std::u32string& chars = Edit().EditChars();
    syncing_ = true;
    const QString text = ToQString(chars);
    if (view_->toPlainText() != text) view_->setPlainText(text);
    QTextCursor cursor = view_->textCursor();
    const int end = view_->document()->characterCount() - 1;
    cursor.setPosition(std::min(Utf16Position(chars, static_cast<size_t>(Edit().SelAnchor())), end));
    cursor.setPosition(std::min(Utf16Position(chars, static_cast<size_t>(Edit().CaretPos())), end), QTextCursor::KeepAnchor);
    view_->setTextCursor(cursor);
    syncing_ = false;
}

void QtEditPeer::EditFormatRectChanged() { PlaceView(); }

void QtEditPeer::EditScrollCaret() {
    if (view_) view_->ensureCursorVisible();
}

void QtEditPeer::ViewSelectionChanged() {
    if (syncing_ || !view_) return;
    const QTextCursor cursor = view_->textCursor();
    const std::u32string& chars = Edit().EditChars();
    const int32_t anchor = CodePointPosition(chars, cursor.anchor());
    const int32_t caret = CodePointPosition(chars, cursor.position());
    syncing_ = true;
    Edit().SetSelectionFromView(anchor, caret);
    syncing_ = false;
}

bool QtEditPeer::LeftPress(QMouseEvent* Event) {
    // The text widget places the caret itself; the box only decides whether the
    // press is the second click of a double click by its own rule. Then the text
    // widget gets a double click instead (it selects the word under the pointer,
    // as an edit box does) and the box runs DblClick.
    const auto time = static_cast<uint32_t>(Event->timestamp());
    SetMessageTime(time);
    bool twice = false;
    const QPointer<QPlainTextEdit> alive = view_;
    Guarded([&] { twice = Edit().PressIsDoubleClick(time); });
    if (!twice || !alive) return false;
    Guarded([&] { Edit().DblClick(); });
    if (!alive) return true;
    QMouseEvent dbl(QEvent::MouseButtonDblClick, Event->position(), Event->scenePosition(), Event->globalPosition(),
                    Event->button(), Event->buttons(), Event->modifiers());
    dbl.setTimestamp(Event->timestamp());
    QCoreApplication::sendEvent(alive->viewport(), &dbl);
    return true;
}

bool QtEditPeer::FilterEvent(QObject* Watched, QEvent* Event) {
    if (Watched == Client()) {
        if (Event->type() == QEvent::Resize) PlaceView();
        return false;
    }
    if (ownView_ && Watched == ownView_->viewport() && Event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton)
        return LeftPress(static_cast<QMouseEvent*>(Event));
    if (ownView_ && Watched == ownView_->viewport() && Event->type() == QEvent::Wheel) {
        // The wheel is the control's (the grid's editor hands it to the grid), not a scroll of the text.
        Wheel(static_cast<QWheelEvent*>(Event));
        return true;
    }
    if (!ownView_ || Watched != ownView_) return false;
    switch (Event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(Event);
            // Tab the box does not ask for moves the focus (the text widget does that).
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
                !(DlgCode() & (DLGC_WANTTAB | DLGC_WANTALLKEYS)))
                return false;
            KeyPress(key);
            return true;
        }
        case QEvent::KeyRelease:
            KeyRelease(static_cast<QKeyEvent*>(Event));
            return true;
        case QEvent::InputMethod: {
            auto* ime = static_cast<QInputMethodEvent*>(Event);
            const QPointer<QPlainTextEdit> alive = view_;
            InputMethod(ime);
            if (!alive) return true;
            // The text being composed shows at the caret until it is committed.
            const QTextCursor cursor = view_->textCursor();
            if (QTextLayout* layout = cursor.block().layout()) {
                layout->setPreeditArea(cursor.position() - cursor.block().position(), ime->preeditString());
                view_->viewport()->update();
            }
            ime->accept();
            return true;
        }
        case QEvent::FocusIn:
            FocusIn(static_cast<QFocusEvent*>(Event));
            return false;
        case QEvent::FocusOut:
            FocusOut(static_cast<QFocusEvent*>(Event));
            return false;
        default: return false;
    }
}

}  // namespace tavo::qt
