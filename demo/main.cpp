// The demonstration program: one form with a grid.
//   tavogrid-demo                      opens the form
//   tavogrid-demo --screenshot F.png   renders the form off screen into F.png and exits
#include <QApplication>
#include <QPixmap>
#include <QString>
#include <cstdio>

#include "demo/Unit1.h"
#include "platform/qt/QtPlatform.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tavo::qt::UseQtPlatform();
    QString screenshot;
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i)
        if (args[i] == "--screenshot" && i + 1 < args.size()) screenshot = args[++i];

    auto form = tavo::demo::CreateForm1();
    if (!screenshot.isEmpty()) {
        // Shown without a window on the screen, so the form is laid out and painted as for real.
        form->setAttribute(Qt::WA_DontShowOnScreen);
        form->show();
        QApplication::processEvents();
        if (!form->grab().save(screenshot)) {
            std::fprintf(stderr, "tavogrid-demo: cannot write %s\n", screenshot.toLocal8Bit().constData());
            return 1;
        }
        return 0;
    }
    form->show();
    return app.exec();
}
