// The grid a screen reader's test client reads over AT-SPI: a window with one grid
// (texts, a number cell, a merged area, a selection), shown on the X display given,
// until its standard input closes or a minute has passed.
#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <unistd.h>

#include "grid/TavoGrid.h"
#include "platform/qt/QtPlatform.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tavo::qt::UseQtPlatform();
    QWidget window;
    window.setWindowTitle(QStringLiteral("TavoGrid AT-SPI"));
    window.resize(640, 420);
    tavo::TTavoGrid grid(nullptr);
    grid.SetColCount(6);
    grid.SetRowCount(10);
    grid.SetOptions(grid.Options() | tavo::OptionBit(tavo::goEditing));
    grid.SetForeText(1, 1, "甲");
    grid.SetForeText(1, 2, "乙");
    grid.ApplyCellPropToRange({2, 3, 2, 3}, tavo::cpDataStyle, tavo::dsNumber);
    grid.SetForeText(2, 3, "123.45");
    grid.SetForeText(3, 4, "合并");
    grid.MergeCells({3, 4, 4, 5}, false);
    tavo::qt::SetParentWidget(grid, &window);
    grid.SetBounds(0, 0, 640, 420);
    grid.SetCurrentCell(1, 1, true);
    grid.MoveSelectionEnd({2, 2}, true);
    window.show();
    window.activateWindow();
    grid.SetFocus();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char c;
        if (read(STDIN_FILENO, &c, 1) <= 0) app.quit();
    });
    QTimer::singleShot(60000, &app, &QApplication::quit);
    return app.exec();
}
