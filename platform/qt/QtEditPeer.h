// The Qt window of an edit box (TCustomMaskEdit): the control's window with a
// QPlainTextEdit inside its client area that shows the box's text with Qt's caret,
// selection and line wrapping (long text wraps inside the box, never scrolls
// sideways). The box itself stays the one owner of text and selection: keys and input
// method events on the text widget go to the control's handlers like any control's,
// the widget then shows what the control holds, and a click or drag in the widget
// moves the control's selection. The text sits inside the formatting rectangle
// (EM_SETRECTNP); the client area around it is filled with the box's colour.
#pragma once

#include <QPointer>
#include <QString>

#include "platform/MaskEdit.h"
#include "platform/qt/QtControlPeer.h"

#include <QPlainTextEdit>

namespace tavo::qt {

class QtEditPeer : public QtControlPeer, public IEditDisplay {
public:
    // Edit is the control base of a TCustomMaskEdit under construction.
    QtEditPeer(QtPlatform& Platform, TCustomControl& Edit);
    ~QtEditPeer() override;

    void InvalidateRect(const std::optional<TRect>& R) override;
    void EditContentChanged() override;
    void EditFormatRectChanged() override;
    void EditScrollCaret() override;

    // The text widget (null once the window is gone).
    QPlainTextEdit* TextWidget() const { return view_; }

private:
    class Filter;
    class View;
    friend class Filter;
    friend class View;

    bool FilterEvent(QObject* Watched, QEvent* Event);
    // A left press on the text widget; true when it was taken as a double click.
    bool LeftPress(QMouseEvent* Event);
    void ViewDestroyed();
    void PlaceView();
    void SyncAppearance();
    void ViewSelectionChanged();
    // The box (complete once its constructor ran; never called before).
    TCustomMaskEdit& Edit() const { return static_cast<TCustomMaskEdit&>(Control()); }

    QPointer<QPlainTextEdit> view_;
    View* ownView_ = nullptr;  // the same widget while it lives
    Filter* filter_ = nullptr;
    bool syncing_ = false;
    // The appearance last given to the widget.
    TColor shownColor_ = clNone;
    TFont shownFont_;
    bool fontShown_ = false;
};

}  // namespace tavo::qt
