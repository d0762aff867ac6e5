// The demonstration program: one form with a grid.
#include <QApplication>
#include <QWidget>

#include "demo/Unit1.h"
#include "platform/qt/QtPlatform.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tavo::qt::UseQtPlatform();
    auto form = tavo::demo::CreateForm1();
    form->show();
    return app.exec();
}
