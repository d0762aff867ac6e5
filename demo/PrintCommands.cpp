// The demonstration form's printing commands.
#include "demo/PrintCommands.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include "demo/Unit1.h"
#include "grid/TavoGrid.h"
#include "platform/Printer.h"
#include "printsettings/PageInfo.h"

namespace tavo::demo {

// Adds three printing buttons below the form's controls, and can also write the grid to a PDF or a
// picture of its preview without a click. Button handlers go through RunHandler, PrintFormToPdf
// turns an exception into its returned message, and SavePreviewScreenshot lets one pass to its
// caller. All work on the form's one grid, so the footer set here also reaches later PDF and
// preview output.
void AddPrintCommands(TForm1& Form) {
    constexpr int RowTop = 388, RowHeight = 25;
    Form.setFixedSize(Form.width(), RowTop + RowHeight + 8);
    TTavoGrid& grid = Form.TavoGrid1();
    TCommonPageInfo& page = *grid.PageInfo().CommonPageInfo;
    page.PaperSize = psA4;
    page.Headers[4]->Text = "第 &P 页 / 共 &N 页";
    const struct {
        const char* Name;
        const char* Caption;
        std::function<void()> Run;
    } commands[] = {
        {"BtnPageSetup", "页面设置", [&grid] { grid.PageSetup(); }},
        {"BtnPrintPreview", "打印预览", [&grid] { grid.PrintPreview(); }},
        {"BtnPrint", "打印", [&grid] { grid.Print(); }},
    };
    // Width 91 and step 99 leave gaps of 8: the left edges are 32, 131 and 230.
    int left = 32;
    for (const auto& c : commands) {
        auto* button = new QPushButton(QString::fromUtf8(c.Caption), &Form);
        button->setObjectName(c.Name);
        button->setGeometry(left, RowTop, 91, RowHeight);
        button->show();
        // The callable is copied into the connection because commands ends with this function.
        QObject::connect(button, &QPushButton::clicked, &Form, [run = c.Run] { RunHandler(run); });
        left += 99;
    }
}

std::string PrintFormToPdf(TForm1& Form, const std::string& Path) {
    try {
        Form.TavoGrid1().PrintToPdf(Path);
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

bool SavePreviewScreenshot(TForm1& Form, const std::string& Path) {
    TTavoGrid& grid = Form.TavoGrid1();
    grid.SetColCount(5);
    grid.SetRowCount(62);
    grid.SetFixedRows(1);
    grid.SetDefaultRowHeight(24);
    const char* heads[] = {"日期", "品名", "数量", "金额"};
    for (int32_t c = 1; c <= 4; ++c) grid.SetForeText(c, 1, heads[c - 1]);
    for (int32_t r = 2; r < 62; ++r) {
        // The day stays within 1 to 28; row 2 gives 2026/12/3, quantity 7 and amount 24.00.
        grid.SetForeText(1, r, "2026/12/" + std::to_string(1 + r % 28));
        grid.SetForeText(2, r, r % 3 == 0 ? "铅笔" : r % 3 == 1 ? "笔记本" : "橡皮");
        grid.SetForeText(3, r, std::to_string(r * 3 % 17 + 1));
        grid.SetForeText(4, r, std::to_string(r * 7 % 90 + 10) + ".00");
    }
    TCommonPageInfo& page = *grid.PageInfo().CommonPageInfo;
    page.Titles[0]->Text = "文具销售月报";
    page.Titles[1]->Text = "二〇二六年十二月";
    page.Titles[1]->FontSize = 12;
    page.Titles[7]->Text = "制表人:张三";
    page.Titles[7]->FontSize = 12;
    page.Headers[2]->Text = "&D";
    grid.PageInfo().CommonPageInfo->PreviewZoom = 0;
    QImage picture;
    // Armed before PrintPreview, which holds control while its dialog is open: the timer fires
    // inside that event loop, and closing the dialog lets the call return. Without a modal widget
    // the picture stays null and the result is false.
    QTimer::singleShot(200, [&picture] {
        if (QWidget* d = QApplication::activeModalWidget()) {
            picture = d->grab().toImage();
            d->close();
        }
    });
    grid.PrintPreview();
    return !picture.isNull() && picture.save(QString::fromStdString(Path));
}

}  // namespace tavo::demo
