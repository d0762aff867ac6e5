// The demonstration program: one form with a grid.
//   tavogrid-demo                      opens the form
//   tavogrid-demo --screenshot F.png   renders the form off screen into F.png and exits
//                                      (no display needed)
//   tavogrid-demo --screenshot-menu F.png
//                                      the same with a few cells selected and the grid's
//                                      context menu popped up by a right-click on them
//   tavogrid-demo --print-pdf F.pdf    prints the form's grid to F.pdf and exits (no display needed)
//   tavogrid-demo --screenshot-preview F.png
//                                      a sample report in the print preview, rendered into F.png
//   tavogrid-demo --all-gestures       the form with range selection and column and row
//                                      sizing switched on in its grid (the form as designed
//                                      keeps them off), so every mouse gesture can be tried
// The program adds a formula sample to the form's grid (demo/FormulaSample.h).
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "demo/FormulaSample.h"
#include "demo/PrintCommands.h"
#include "demo/Unit1.h"
#include "grid/TavoGrid.h"
#include "platform/qt/QtControlPeer.h"
#include "platform/qt/QtPlatform.h"

namespace {

bool WantsScreenshot(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--screenshot") == 0 || std::strcmp(argv[i], "--screenshot-menu") == 0 ||
            std::strcmp(argv[i], "--print-pdf") == 0 || std::strcmp(argv[i], "--screenshot-preview") == 0)
            return true;
    return false;
}

// Selects cells A1:C2, right-clicks cell B2 with a real mouse event and, while the
// grid's menu is up, draws it over the form's picture where it popped up (with a
// faint shadow). A null image when no menu came up. (The form's grid leaves out
// goRangeSelect, so the block is selected by the program, as a host may.)
QImage FormWithContextMenu(QWidget& Form, tavo::TTavoGrid& Grid) {
    Grid.SetSelectedRange({1, 1, 3, 2});
    Grid.SetFocus();
    QApplication::processEvents();
    QWidget* client = tavo::qt::PeerOf(Grid)->Client();
    const tavo::TRect cell = Grid.CellPixelRect(2, 2);
    const QPoint at((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    QImage picture;
    // The menu runs its own event loop; the picture is taken from inside it.
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        const QPixmap form = Form.grab(), popup = menu->grab();
        const QRect menuRect(menu->pos() - Form.mapToGlobal(QPoint(0, 0)), popup.size());
        const QRect bounds = QRect(QPoint(0, 0), form.size()).united(menuRect.adjusted(0, 0, 3, 3));
        picture = QImage(bounds.size(), QImage::Format_RGB32);
        picture.fill(Form.palette().color(QPalette::Window));
        QPainter p(&picture);
        p.translate(-bounds.topLeft());
        p.drawPixmap(0, 0, form);
        p.fillRect(menuRect.translated(3, 3), QColor(0, 0, 0, 50));
        p.drawPixmap(menuRect.topLeft(), popup);
        p.end();
        menu->close();
    });
    QMouseEvent press(QEvent::MouseButtonPress, at, client->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(client, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, client->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(client, &release);
    return picture;
}

}  // namespace

int main(int argc, char** argv) {
    // A screenshot is rendered without a window on any screen, so it must not
    // depend on a display being there.
    if (WantsScreenshot(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tavo::qt::UseQtPlatform();

    QString screenshot, pdf, previewShot;
    bool withMenu = false, allGestures = false;
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == "--screenshot" || args[i] == "--screenshot-menu") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "tavogrid-demo: %s needs a file name\n", args[i].toLocal8Bit().constData());
                return 2;
            }
            withMenu = args[i] == "--screenshot-menu";
            screenshot = args[++i];
        } else if (args[i] == "--print-pdf" || args[i] == "--screenshot-preview") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "tavogrid-demo: %s needs a file name\n", args[i].toLocal8Bit().constData());
                return 2;
            }
            (args[i] == "--print-pdf" ? pdf : previewShot) = args[++i];
        } else if (args[i] == "--all-gestures") {
            allGestures = true;
        }
    }

    // The form is the main window: a top-level window with its own task-bar button;
    // closing it ends the message loop and the program.
    auto form = tavo::demo::CreateForm1();
    // Numbers with a total row and a few formulas: type over them and the totals follow.
    tavo::demo::AddFormulaSample(form->TavoGrid1());
    tavo::demo::AddPrintCommands(*form);
    if (!pdf.isEmpty()) {
        const std::string error = tavo::demo::PrintFormToPdf(*form, pdf.toStdString());
        if (!error.empty()) std::fprintf(stderr, "tavogrid-demo: %s\n", error.c_str());
        return error.empty() ? 0 : 1;
    }
    if (!previewShot.isEmpty()) return tavo::demo::SavePreviewScreenshot(*form, previewShot.toStdString()) ? 0 : 1;
    if (allGestures) {
        tavo::TTavoGrid& grid = form->TavoGrid1();
        grid.SetOptions(grid.Options() | tavo::OptionBit(tavo::goRangeSelect) | tavo::OptionBit(tavo::goColSizing) |
                        tavo::OptionBit(tavo::goRowSizing));
    }
    if (!screenshot.isEmpty()) {
        // Shown without a window on the screen, so the form is laid out and painted as for real.
        form->setAttribute(Qt::WA_DontShowOnScreen);
        form->show();
        QApplication::processEvents();
        QImage picture;
        if (withMenu) {
            form->activateWindow();
            QApplication::setActiveWindow(form.get());
            picture = FormWithContextMenu(*form, form->TavoGrid1());
            if (picture.isNull()) {
                std::fprintf(stderr, "tavogrid-demo: the context menu did not pop up\n");
                return 1;
            }
        } else {
            picture = form->grab().toImage();
        }
        if (!picture.save(screenshot)) {
            std::fprintf(stderr, "tavogrid-demo: cannot write %s\n", screenshot.toLocal8Bit().constData());
            return 1;
        }
        return 0;
    }
    form->show();
    return app.exec();
}
