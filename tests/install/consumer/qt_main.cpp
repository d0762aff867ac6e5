// A grid widget from the installed Qt component.
#include <QApplication>
#include <QWidget>
#include <iostream>

#include "grid/TavoGrid.h"
#include "platform/qt/QtPlatform.h"

// Shows a grid inside a plain QWidget form and exits with 0 when the grid has both a Qt widget and
// a handle.
int main(int argc, char** argv) {
    // Qt needs the QApplication before any QWidget is constructed.
    QApplication app(argc, argv);
    tavo::qt::UseQtPlatform();
    QWidget form;
    tavo::TTavoGrid grid(nullptr);
    tavo::qt::SetParentWidget(grid, &form);
    grid.SetBounds(0, 0, 300, 200);
    grid.SetForeText(1, 1, "installed");
    form.resize(320, 220);
    form.show();
    QApplication::processEvents();
    const bool ok = tavo::qt::WidgetOf(grid) != nullptr && grid.HandleAllocated();
    std::cout << (ok ? "widget" : "no widget") << "\n";
    return ok ? 0 : 1;
}
