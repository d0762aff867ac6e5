// The demonstration form's 打开 / 保存 buttons and file drop: a person can open,
// edit and save a sheet; a refused file is reported and changes nothing.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "QtTestSupport.h"
#include "demo/SheetFileButtons.h"
#include "demo/Unit1.h"
#include "grid/TavoGrid.h"

namespace tavo::qt::test {
namespace {

namespace fs = std::filesystem;

TEST(DemoSheetFiles, ButtonsSitUnderTheFormsOwnAndASheetGoesOutAndComesBack) {
    auto form = demo::CreateForm1();
    auto* open = form->findChild<QPushButton*>("BtnOpen");
    auto* save = form->findChild<QPushButton*>("BtnSave");
    ASSERT_TRUE(open && save);
    EXPECT_EQ(open->text(), "打开");
    EXPECT_EQ(save->text(), "保存");
    EXPECT_FALSE(open->geometry().intersects(form->Button5->geometry()));
    EXPECT_TRUE(QRect(0, 0, 723, 382).contains(save->geometry()));

    const fs::path dir = fs::temp_directory_path() / ("tavo-demo-files-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    form->TavoGrid1().SetForeText(1, 1, "saved text");
    demo::SaveSheetFile(*form, QString::fromStdString((dir / "sheet").string()));
    ASSERT_TRUE(fs::exists(dir / "sheet.tavogrid"));
    form->TavoGrid1().SetForeText(1, 1, "edited");

    // Dropping the file on the window opens it.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString((dir / "sheet.tavogrid").string()))});
    EXPECT_TRUE(form->acceptDrops());
    EXPECT_TRUE(demo::OpenDroppedFile(*form, &data));
    EXPECT_EQ(form->TavoGrid1().ForeText(1, 1), "saved text");
    QMimeData text;
    text.setText("not a file");
    EXPECT_FALSE(demo::OpenDroppedFile(*form, &text));

    // A damaged file: an error box naming it, and the grid as it was.
    std::ofstream(dir / "bad.csv") << "a,\"b\n";
    form->TavoGrid1().SetForeText(2, 2, "kept");
    QString shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    closer.start(10);
    demo::OpenSheetFile(*form, QString::fromStdString((dir / "bad.csv").string()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 5000));
    closer.stop();
    EXPECT_TRUE(shown.contains("bad.csv: line 1")) << shown.toStdString();
    EXPECT_EQ(form->TavoGrid1().ForeText(2, 2), "kept");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tavo::qt::test
