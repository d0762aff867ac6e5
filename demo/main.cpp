// The demonstration program: one form with a grid.
//   tavogrid-demo                      opens the form
//   tavogrid-demo --screenshot F.png   renders the form off screen into F.png and exits
//                                      (no display needed)
#include <QApplication>
#include <QPixmap>
#include <QString>
#include <cstdio>
#include <cstring>

#include "demo/Unit1.h"
#include "platform/qt/QtPlatform.h"

namespace {

bool WantsScreenshot(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--screenshot") == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // A screenshot is rendered without a window on any screen, so it must not
    // depend on a display being there.
    if (WantsScreenshot(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tavo::qt::UseQtPlatform();

    QString screenshot;
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == "--screenshot") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "tavogrid-demo: --screenshot needs a file name\n");
                return 2;
            }
            screenshot = args[++i];
        }
    }

    // The form is the main window: a top-level window with its own task-bar button;
    // closing it ends the message loop and the program.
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
