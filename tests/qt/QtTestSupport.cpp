/*
 * Copies a widget's area from the screen, running pending events first so that paints already
 * queued can reach it.
 */
#include "QtTestSupport.h"

#include <QScreen>
#include <QWindow>

namespace tavo::qt::test {

QImage ScreenImage(QWidget& Widget) {
    QApplication::processEvents();
    QWidget* window = Widget.window();
    const QPoint at = Widget.mapTo(window, QPoint(0, 0));
    QScreen* screen = window->screen();
    return screen->grabWindow(window->winId(), at.x(), at.y(), Widget.width(), Widget.height()).toImage();
}

}  // namespace tavo::qt::test
