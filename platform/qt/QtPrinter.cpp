// The Qt printer: QPrinter for the system's printers (after the platform's print
// dialog) and for PDF files. Pages are drawn through a QtCanvas under a transform
// from content units to the printer's dots, with fonts sized at the page units'
// resolution, so the printed page is the page the preview shows.
//
// A PDF is written to "<path>.part" beside its target and renamed to the target
// only when the whole document was written; an aborted or failed document leaves
// no file under either name.
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtPlatform.h"
#include "platform/runtime/Exceptions.h"

namespace tavo::qt {

namespace {

class QtPrinter : public TPrinter {
public:
    ~QtPrinter() override { Abort(); }

    bool BeginDoc(const TPrintJob& Job) override {
        job_ = Job;
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setFullPage(true);
        printer_->setDocName(ToQString(Job.Title));
        printer_->setCreator("TavoGrid");
        const QPageSize size(QSizeF(Job.PaperWidthMM, Job.PaperHeightMM), QPageSize::Millimeter, QString(),
                             QPageSize::ExactMatch);
        printer_->setPageLayout(QPageLayout(size, Job.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                            QMarginsF(0, 0, 0, 0)));
        if (!Job.PdfPath.empty()) {
            partPath_ = Job.PdfPath + ".part";
            printer_->setOutputFormat(QPrinter::PdfFormat);
            printer_->setOutputFileName(QString::fromStdString(partPath_));
        } else {
            printer_->setCopyCount(std::max(Job.Copies, 1));
            if (Job.ShowDialog) {
                QPrintDialog dialog(printer_.get(), QApplication::activeWindow());
                if (dialog.exec() != QDialog::Accepted) return false;
            }
        }
        if (!painter_.begin(printer_.get())) {
            Discard();
            throw Exception(Job.PdfPath.empty() ? std::string("无法开始打印。")
                                                : "无法写入文件“" + Job.PdfPath + "”。");
        }
        canvas_ = std::make_unique<QtCanvas>(painter_);
        canvas_->SetFontDpi(Job.UnitsPerInch);
        open_ = true;
        return true;
    }

    TCanvas& Canvas() override {
        if (!open_) throw Exception("The printer is not printing");
        return *canvas_;
    }

    void SetPageTransform(double Scale, double OffsetX, double OffsetY) override {
        const double k = static_cast<double>(printer_->resolution()) / std::max(job_.UnitsPerInch, 1);
        canvas_->SetClipRect(std::nullopt);
        painter_.setTransform(QTransform(k * Scale, 0, 0, k * Scale, k * OffsetX, k * OffsetY));
    }

    void NewPage() override {
        if (!open_) throw Exception("The printer is not printing");
        if (!printer_->newPage()) throw Exception("打印机无法开始新的一页。");
    }

    void EndDoc() override {
        if (!open_) return;
        open_ = false;
        canvas_.reset();
        const bool ended = painter_.end();
        const bool failed = !ended || printer_->printerState() == QPrinter::Error;
        if (job_.PdfPath.empty()) {
            printer_.reset();
            if (failed) throw Exception("打印失败。");
            return;
        }
        printer_.reset();  // closes the file
        std::error_code ec;
        if (!failed && std::filesystem::file_size(partPath_, ec) > 0 && !ec) {
            std::filesystem::rename(partPath_, job_.PdfPath, ec);
            if (!ec) {
                partPath_.clear();
                return;
            }
        }
        Discard();
        throw Exception("无法写入文件“" + job_.PdfPath + "”。");
    }

    void Abort() override {
        if (open_) {
            open_ = false;
            canvas_.reset();
            if (job_.PdfPath.empty()) printer_->abort();
            painter_.end();
        }
        printer_.reset();
        Discard();
    }

private:
    TPrintJob job_;
    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    std::unique_ptr<QtCanvas> canvas_;
    std::string partPath_;
    bool open_ = false;

    void Discard() {
        if (partPath_.empty()) return;
        std::error_code ec;
        std::filesystem::remove(partPath_, ec);
        partPath_.clear();
    }
};

}  // namespace

std::unique_ptr<TPrinter> QtPlatform::CreatePrinter() { return std::make_unique<QtPrinter>(); }

}  // namespace tavo::qt
