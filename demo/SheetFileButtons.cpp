// The demonstration form's open and save buttons and file drop (see SheetFileButtons.h).
#include "demo/SheetFileButtons.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "demo/Unit1.h"
#include "files/SheetFiles.h"
#include "grid/TavoGrid.h"
#include "grid/model/CellText.h"

namespace tavo::demo {

namespace {

// Connects sheet files to the form's grid through two buttons and through dropping a file on the
// window. The open button and the drop both end in OpenSheetFile, the save button in
// SaveSheetFile; each works inside RunHandler and records the window's file path only after
// loading or saving has returned. A drop has its file's kind checked first, while the open dialog
// passes on whatever path was chosen.
constexpr const char* FileFilter = "表格文件 (*.tavogrid *.xlsx *.csv *.tsv);;所有文件 (*)";

// The answer is whether SheetFormatOf returns or throws for the path; the format itself is
// discarded.
bool IsSheetFile(const QString& Path) {
    try {
        SheetFormatOf(Path.toStdString());
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// The one local sheet file a drag carries, or an empty text.
QString DroppedFile(const QMimeData* Data) {
    if (!Data || !Data->hasUrls() || Data->urls().size() != 1) return {};
    const QUrl url = Data->urls().front();
    return url.isLocalFile() && IsSheetFile(url.toLocalFile()) ? url.toLocalFile() : QString();
}

// The form deletes the filter as its QObject child, so form_ needs no ownership here.
class TDropFilter : public QObject {
public:
    TDropFilter(TForm1& Form) : QObject(&Form), form_(Form) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        // Qt delivers a drop only after the drag was accepted, so enter and move apply the same
        // test as the drop. Both event classes derive from QDropEvent, which makes the cast valid.
        if (Event->type() == QEvent::DragEnter || Event->type() == QEvent::DragMove) {
            auto* e = static_cast<QDropEvent*>(Event);
            if (!DroppedFile(e->mimeData()).isEmpty()) {
                e->acceptProposedAction();
                return true;
            }
        } else if (Event->type() == QEvent::Drop) {
            auto* e = static_cast<QDropEvent*>(Event);
            // True means one sheet file was taken up, even if loading it failed and RunHandler
            // handled the error.
            if (OpenDroppedFile(form_, e->mimeData())) {
                e->acceptProposedAction();
                return true;
            }
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    TForm1& form_;
};

}  // namespace

bool OpenDroppedFile(TForm1& Form, const QMimeData* Data) {
    const QString path = DroppedFile(Data);
    if (path.isEmpty()) return false;
    OpenSheetFile(Form, path);
    return true;
}

void OpenSheetFile(TForm1& Form, const QString& Path) {
    RunHandler([&] {
        const TSheetLoadReport report = LoadSheetFile(Form.TavoGrid1(), Path.toStdString());
        Form.setWindowFilePath(Path);
        if (!report.Message().empty()) ShowInfoBox(report.Message());
    });
}

void SaveSheetFile(TForm1& Form, const QString& Path) {
    QString path = Path;
    // A name such as report becomes report.tavogrid, while report.csv keeps its ending.
    if (QFileInfo(path).suffix().isEmpty()) path += ".tavogrid";
    RunHandler([&] {
        tavo::SaveSheetFile(Form.TavoGrid1(), path.toStdString());
        Form.setWindowFilePath(path);
    });
}

void AddSheetFileButtons(TForm1& Form) {
    // Under 公式解析, in the form's free corner: the described controls keep their places.
    auto* open = new QPushButton("打开", &Form);
    open->setObjectName("BtnOpen");
    open->setGeometry(576, 350, 60, 25);
    auto* save = new QPushButton("保存", &Form);
    save->setObjectName("BtnSave");
    save->setGeometry(640, 350, 60, 25);
    QObject::connect(open, &QPushButton::clicked, &Form, [&Form] {
        const QString path = QFileDialog::getOpenFileName(&Form, "打开", QString(), FileFilter);
        if (!path.isEmpty()) OpenSheetFile(Form, path);
    });
    QObject::connect(save, &QPushButton::clicked, &Form, [&Form] {
        // The dialog starts from the path last opened or saved successfully.
        const QString path = QFileDialog::getSaveFileName(&Form, "保存", Form.windowFilePath(), FileFilter);
        if (!path.isEmpty()) SaveSheetFile(Form, path);
    });
    Form.setAcceptDrops(true);
    Form.installEventFilter(new TDropFilter(Form));
}

}  // namespace tavo::demo
