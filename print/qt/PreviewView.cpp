// The Qt view of the print preview "打印预览": a toolbar (打印, 页面设置, the zoom
// list, 上一页, 下一页, 关闭, the page number and count) over a scrolling view of
// the page shown. The page is drawn by TPrintDocument::DrawPage through a QtCanvas
// under the zoom's transform, the drawing the printer gets; only the page shown is
// drawn. Keys and the wheel go to the TFormPreview logic. Registered with the Qt
// platform as the view of "TFormPreview".
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtReport.h"
#include "print/Preview.h"

namespace tavo::qt {

namespace {

constexpr int Around = 10;  // grey pixels around the page

class PageView : public QWidget {
public:
    explicit PageView(TFormPreview& Form) : form_(Form) {
        setObjectName("PagePreview");
        setFocusPolicy(Qt::NoFocus);
    }

    // The page's size in page units.
    QSize PageSize() const {
        int32_t w = 0, h = 0;
        PaperOf(*form_.Grid->PageInfo().CommonPageInfo, w, h);
        return QSize(std::max(w, 1), std::max(h, 1));
    }
    double Zoom(QSize View) const {
        const QSize p = PageSize();
        return form_.ZoomFactor(View.width(), View.height(), p.width(), p.height());
    }
    // The view the page is zoomed into: the scroll area's viewport.
    QSize View() const { return parentWidget() ? parentWidget()->size() : size(); }
    // Sets the least size the zoom needs; the scroll area widens the page view to the
    // viewport and shows bars when the page is larger.
    void Layout() {
        const double z = Zoom(View());
        const QSize p = PageSize();
        setMinimumSize(form_.CbxZoom.ItemIndex == 0 ? QSize(0, 0)
                                                    : QSize(form_.CbxZoom.ItemIndex == 1 ? 0 : int(p.width() * z) + 2 * Around,
                                                            int(p.height() * z) + 2 * Around));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
        TPrintDocument* doc = form_.Document();
        if (!doc || form_.PageCount() == 0) return;
        const QSize p = PageSize();
        const double z = Zoom(View());
        const int left = std::max(Around, (width() - int(p.width() * z)) / 2);
        const QRectF page(left, Around, p.width() * z, p.height() * z);
        painter.fillRect(page.translated(3, 3), QColor(64, 64, 64));
        painter.fillRect(page, Qt::white);
        const TPageDrawInfo r = doc->Record(static_cast<size_t>(form_.PageIndex));
        painter.setClipRect(page);
        // Below 100 % a one-pixel line covers part of a screen pixel: smoothing shows it
        // lighter instead of dropping it.
        painter.setRenderHint(QPainter::Antialiasing, z * r.Scale < 1);
        painter.setTransform(QTransform(z * r.Scale, 0, 0, z * r.Scale, left + z * r.OffsetX, Around + z * r.OffsetY));
        QtCanvas canvas(painter);
        canvas.SetFontDpi(ScreenPixelsPerInchY);
        doc->DrawPage(static_cast<size_t>(form_.PageIndex), canvas);
    }
    void wheelEvent(QWheelEvent* Event) override {
        // At a zoom that shows the whole page the wheel turns the pages; otherwise it scrolls.
        if (form_.CbxZoom.ItemIndex != 0) {
            Event->ignore();
            return;
        }
        const int notches = Event->angleDelta().y() / 120;
        if (notches != 0) form_.Wheel(notches);
        Event->accept();
    }

private:
    void resizeEvent(QResizeEvent*) override {
        if (form_.CbxZoom.ItemIndex == 1) Layout();  // fit width: the height follows the width
    }

    TFormPreview& form_;
};

class PreviewDialog : public QDialog {
public:
    explicit PreviewDialog(TFormPreview& Form) : QDialog(QApplication::activeWindow()), form_(Form) {
        setObjectName("FormPreview");
        setWindowTitle(ToQString(form_.Caption));
        resize(800, 640);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* bar = new QToolBar(this);
        bar->setObjectName("ToolBar");
        bar->setFocusPolicy(Qt::NoFocus);
        auto action = [&](const char* Name, const char* Text, std::function<void()> Do) {
            QAction* a = bar->addAction(QString::fromUtf8(Text));
            a->setObjectName(Name);
            connect(a, &QAction::triggered, this, [this, Do] { Run(Do); });
            return a;
        };
        action("BtnPrint", "打印", [this] { form_.BtnPrintClick(); });
        action("BtnPageSetup", "页面设置", [this] { form_.BtnPageSetupClick(); });
        zoom_ = new QComboBox(bar);
        zoom_->setObjectName("CbxZoom");
        zoom_->setFocusPolicy(Qt::NoFocus);
        for (const std::string& item : form_.CbxZoom.Items) zoom_->addItem(ToQString(item));
        bar->addWidget(zoom_);
        connect(zoom_, &QComboBox::activated, this, [this](int I) { Run([this, I] { form_.CbxZoomChange(I); }); });
        prev_ = action("BtnPrev", "上一页", [this] { form_.BtnPrevClick(); });
        next_ = action("BtnNext", "下一页", [this] { form_.BtnNextClick(); });
        action("BtnClose", "关闭", [this] { form_.BtnCloseClick(); });
        label_ = new QLabel(bar);
        label_->setObjectName("LabelPage");
        bar->addSeparator();
        bar->addWidget(label_);
        layout->addWidget(bar);
        scroll_ = new QScrollArea(this);
        scroll_->setObjectName("ScrollPreview");
        scroll_->setFocusPolicy(Qt::NoFocus);
        scroll_->setWidgetResizable(true);
        page_ = new PageView(form_);
        scroll_->setWidget(page_);
        layout->addWidget(scroll_);
        // Texts are measured as the page draws them: on a canvas at the screen's resolution.
        measureImage_ = QImage(1, 1, QImage::Format_RGB32);
        measurePainter_.begin(&measureImage_);
        measure_ = std::make_unique<QtCanvas>(measurePainter_);
        measure_->SetFontDpi(ScreenPixelsPerInchY);
        form_.OnChange = [this] { Refresh(); };
        setFocusPolicy(Qt::StrongFocus);
    }
    ~PreviewDialog() override {
        form_.OnChange = nullptr;
        measure_.reset();
        measurePainter_.end();
    }

    // Paginates on the measuring canvas; false when there is nothing to show.
    bool Start() {
        if (!RunReporting([this] { form_.Paginate(*measure_); })) return false;
        Refresh();
        return true;
    }

protected:
    void keyPressEvent(QKeyEvent* Event) override {
        uint16_t key = 0;
        switch (Event->key()) {
            case Qt::Key_PageUp: key = vk::VK_PRIOR; break;
            case Qt::Key_PageDown: key = vk::VK_NEXT; break;
            case Qt::Key_Home: key = vk::VK_HOME; break;
            case Qt::Key_End: key = vk::VK_END; break;
            case Qt::Key_Escape: key = vk::VK_ESCAPE; break;
            default: QDialog::keyPressEvent(Event); return;
        }
        Run([this, key] { form_.KeyDown(key); });
    }
    void resizeEvent(QResizeEvent* Event) override {
        QDialog::resizeEvent(Event);
        Refresh();
    }

private:
    void Run(const std::function<void()>& Do) {
        RunReporting(Do);
        if (form_.ModalResult != mrNone) done(form_.ModalResult);
    }
    void Refresh() {
        if (!page_) return;
        zoom_->setCurrentIndex(form_.CbxZoom.ItemIndex);
        label_->setText(ToQString(form_.PageLabel()));
        prev_->setEnabled(form_.CanGoBack());
        next_->setEnabled(form_.CanGoForward());
        page_->Layout();
    }

    TFormPreview& form_;
    QComboBox* zoom_ = nullptr;
    QAction* prev_ = nullptr;
    QAction* next_ = nullptr;
    QLabel* label_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    PageView* page_ = nullptr;
    QImage measureImage_;
    QPainter measurePainter_;
    std::unique_ptr<QtCanvas> measure_;
};

void RunPreview(TModalForm& Form) {
    auto& form = dynamic_cast<TFormPreview&>(Form);
    PreviewDialog dialog(form);
    if (!dialog.Start()) return;
    dialog.exec();
}

[[maybe_unused]] const bool Registered = (RegisterModalFormView("TFormPreview", RunPreview), true);

}  // namespace

}  // namespace tavo::qt

extern const int tavo_preview_qt_view;
const int tavo_preview_qt_view = 1;
