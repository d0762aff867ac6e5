// The cell format dialog's Qt form driven off screen: the grid's entry point shows
// the real modal form, the test switches pages, sets controls with the mouse and
// keys and presses OK; an edit that holds no integer keeps the form open behind
// its message; and each page over a selection with mixed formats is rendered and
// compared with its reviewed reference.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <memory>

#include "QtTestSupport.h"
#include "RenderSupport.h"
#include "cellprop/CellProp.h"
#include "cellprop/qt/CellPropView.h"
#include "grid/TavoGrid.h"

namespace tavo::qt::test {
namespace {

template <class W>
W* Find(QWidget* Dialog, const char* Name) {
    W* w = Dialog->findChild<W*>(QString::fromUtf8(Name));
    EXPECT_NE(w, nullptr) << Name;
    return w;
}

// Runs Body on the modal window that is open once the event loop runs again.
void WhenModal(std::function<void(QWidget*)> Body) {
    QTimer::singleShot(0, qApp, [Body = std::move(Body)] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        Body(modal);
    });
}

// A grid whose selection (1,1)-(2,2) mixes backgrounds and read-only flags.
std::unique_ptr<TTavoGrid> MixedGrid() {
    auto grid = std::make_unique<TTavoGrid>(nullptr);
    grid->SetColCount(5);
    grid->SetRowCount(5);
    grid->SetCurrentCell(1, 1, true);
    grid->SetSelectedRange({1, 1, 2, 2});
    grid->GetCellInfo(2, 2).Color = clYellow;
    grid->GetCellInfo(2, 1).ReadOnly = true;
    grid->GetCellInfo(1, 2).FontSize = 12;
    grid->GetCellInfo(1, 1).DataStyle = dsNumber;
    grid->GetCellInfo(1, 1).FontStyle = FontStyleBit(fsBold);
    return grid;
}

TEST(CellPropDialog, TheRealFormIsDrivenToOkFromTheGridsEntryPoint) {
    auto grid = MixedGrid();
    grid->SetCellFormatPage(0);
    int afterCalls = 0;
    grid->AfterSetCellProp = [&](TObject*, TCellRange) { ++afterCalls; };
    bool ran = false;
    WhenModal([&](QWidget* d) {
        ran = true;
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8("单元格格式"));
        EXPECT_EQ(d->size(), QSize(441, 341));
        auto* pages = Find<QTabWidget>(d, "PageCtlCellProp");
        EXPECT_EQ(pages->count(), 4);
        EXPECT_EQ(pages->currentIndex(), 0);
        // Mixed types: no item; the current cell's number controls show nothing special.
        EXPECT_EQ(Find<QListWidget>(d, "LbxCellType")->currentRow(), -1);
        // Page 类 型: the sample memo follows a click on 时间.
        QListWidget* types = Find<QListWidget>(d, "LbxCellType");
        types->setCurrentRow(3);
        EXPECT_EQ(Find<QPlainTextEdit>(d, "MemoExample1")->toPlainText(),
                  QString::fromUtf8("8:30\n00:00:01\n12:00:00\n23:59:59"));
        EXPECT_FALSE(Find<QLineEdit>(d, "EditMaxLength")->isVisibleTo(d));
        // Page 其 他: the mixed read-only box is grey; one click clears it; the frame
        // size keeps its limit; the background panel is hidden.
        pages->setCurrentIndex(3);
        QCheckBox* readOnly = Find<QCheckBox>(d, "ChkBoxReadOnly");
        EXPECT_EQ(readOnly->checkState(), Qt::PartiallyChecked);
        QTest::mouseClick(readOnly, Qt::LeftButton, {}, QPoint(6, readOnly->height() / 2));
        EXPECT_EQ(readOnly->checkState(), Qt::Unchecked);
        QTest::mouseClick(readOnly, Qt::LeftButton, {}, QPoint(6, readOnly->height() / 2));
        EXPECT_EQ(readOnly->checkState(), Qt::Checked);
        EXPECT_FALSE(Find<QWidget>(d, "PanelBackColor")->isVisibleTo(d));
        QLineEdit* frame = Find<QLineEdit>(d, "EditFrameSize");
        frame->selectAll();
        QTest::keyClicks(frame, "x7");
        EXPECT_EQ(frame->text(), "5");
        QComboBox* pen = Find<QComboBox>(d, "CbxPenStyle");
        pen->setCurrentIndex(2);
        emit pen->activated(2);
        // Page 字 体: a size from the list writes the edit.
        pages->setCurrentIndex(2);
        EXPECT_EQ(Find<QLineEdit>(d, "EditFontSize")->text(), "");
        Find<QListWidget>(d, "LbxFontSize")->setCurrentRow(6);  // 14
        EXPECT_EQ(Find<QLineEdit>(d, "EditFontSize")->text(), "14");
        QTest::mouseClick(Find<QPushButton>(d, "BtnOk"), Qt::LeftButton);
    });
    grid->ShowCellFormatDialog(-1);
    ASSERT_TRUE(ran);
    EXPECT_EQ(grid->CellFormatPage(), 2);
    EXPECT_EQ(afterCalls, 1);
    for (int32_t c = 1; c <= 2; ++c)
        for (int32_t r = 1; r <= 2; ++r) {
            SCOPED_TRACE(::testing::Message() << c << "," << r);
            const TCellInfo& i = grid->GetCellInfo(c, r);
            EXPECT_EQ(i.DataStyle, dsTime);
            EXPECT_TRUE(i.ReadOnly);
            EXPECT_EQ(i.LineWidth, 5);
            EXPECT_EQ(i.PenStyle, psDot);
            EXPECT_EQ(i.FontSize, 14);
            EXPECT_EQ(i.Color, c == 2 && r == 2 ? clYellow : clWhite);  // undetermined: kept
        }
}

TEST(CellPropDialog, AnEditWithoutAnIntegerKeepsTheFormOpenBehindItsMessage) {
    auto grid = MixedGrid();
    const TColor before = grid->GetCellInfo(1, 1).Color;
    QString message;
    bool stillOpen = false;
    WhenModal([&](QWidget* d) {
        Find<QTabWidget>(d, "PageCtlCellProp")->setCurrentIndex(2);
        QLineEdit* size = Find<QLineEdit>(d, "EditFontSize");
        QTest::keyClicks(size, "-");
        // The message box opens inside OK's click; answer it, then cancel the form.
        QTimer::singleShot(0, qApp, [&, d] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            message = box->text();
            box->accept();
            QTimer::singleShot(0, qApp, [&, d] {
                stillOpen = d->isVisible() && QApplication::activeModalWidget() == d;
                QTest::mouseClick(Find<QPushButton>(d, "BtnCancel"), Qt::LeftButton);
            });
        });
        QTest::mouseClick(Find<QPushButton>(d, "BtnOk"), Qt::LeftButton);
    });
    grid->ShowCellFormatDialog(-1);
    EXPECT_EQ(message, QString::fromUtf8("“字号”内容不合法,请输入正确的整数。"));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(grid->GetCellInfo(1, 1).Color, before);
    EXPECT_EQ(grid->GetCellInfo(1, 2).FontSize, 12);
}

TEST(CellPropDialog, TheColourButtonsRunTheColourDialogAndShowTheirPanel) {
    auto grid = MixedGrid();  // the backgrounds disagree: the panel starts hidden
    bool panelShown = false;
    WhenModal([&](QWidget* d) {
        Find<QTabWidget>(d, "PageCtlCellProp")->setCurrentIndex(3);
        QWidget* panel = Find<QWidget>(d, "PanelBackColor");
        EXPECT_FALSE(panel->isVisibleTo(d));
        QTimer::singleShot(0, qApp, [] {
            auto* colours = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(colours, nullptr);
            colours->setCurrentColor(QColor(0, 128, 255));
            colours->accept();
        });
        QTest::mouseClick(Find<QPushButton>(d, "BtnSetBackColor"), Qt::LeftButton);
        panelShown = panel->isVisibleTo(d) && panel->palette().color(QPalette::Window) == QColor(0, 128, 255);
        QTest::mouseClick(Find<QPushButton>(d, "BtnOk"), Qt::LeftButton);
    });
    grid->ShowCellFormatDialog(3);
    EXPECT_TRUE(panelShown);
    EXPECT_EQ(grid->GetCellInfo(2, 2).Color, 0xFF8000);  // TColor is 0x00BBGGRR
    EXPECT_EQ(grid->GetCellInfo(1, 1).Color, 0xFF8000);
}

// The dialog speaks Chinese, and so does Qt's own colour dialog it opens; its
// font list shows each family once.
TEST(CellPropDialog, TheColourDialogSpeaksChineseAndTheFontListNamesEachFamilyOnce) {
    auto grid = MixedGrid();
    QString colourTitle, okText;
    QStringList fonts;
    WhenModal([&](QWidget* d) {
        QListWidget* list = Find<QListWidget>(d, "LbxFontName");
        for (int i = 0; i < list->count(); ++i) fonts << list->item(i)->text();
        Find<QTabWidget>(d, "PageCtlCellProp")->setCurrentIndex(3);
        QTimer::singleShot(0, qApp, [&] {
            auto* colours = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(colours, nullptr);
            colourTitle = colours->windowTitle();
            for (QPushButton* b : colours->findChildren<QPushButton*>())
                if (b->isDefault()) okText = b->text();
            colours->reject();
        });
        QTest::mouseClick(Find<QPushButton>(d, "BtnSetBackColor"), Qt::LeftButton);
        QTest::mouseClick(Find<QPushButton>(d, "BtnCancel"), Qt::LeftButton);
    });
    grid->ShowCellFormatDialog(3);
    EXPECT_EQ(colourTitle, QString::fromUtf8("选择颜色"));
    EXPECT_EQ(okText, QString::fromUtf8("确定"));
    ASSERT_FALSE(fonts.isEmpty());
    // Each name stands for a family no other name in the list stands for.
    QStringList families;
    for (const QString& f : fonts) families << QFontInfo(QFont(f)).family();
    QStringList once = families;
    once.removeDuplicates();
    EXPECT_EQ(families.size(), once.size()) << fonts.join(QStringLiteral(", ")).toStdString() << "\n -> "
                                            << families.join(QStringLiteral(", ")).toStdString();
    // The names the grid's cells carry are there, so a cell's face finds its item.
    EXPECT_TRUE(fonts.contains(QString::fromUtf8("宋体")));
    EXPECT_TRUE(fonts.contains(QString::fromUtf8("楷体_GB2312")));
}

// The zones where the platform's widgets draw text: their faces vary with the
// font version, their frames must not move.
std::vector<QRect> DialogTextZones(QWidget& Dialog, QWidget& Page) {
    std::vector<QRect> zones;
    auto add = [&](QWidget* w, QRect r) {
        if (w->isVisibleTo(&Dialog)) zones.push_back(QRect(w->mapTo(&Dialog, r.topLeft()), r.size()));
    };
    for (QLabel* l : Page.findChildren<QLabel*>()) add(l, l->rect());
    for (QCheckBox* b : Page.findChildren<QCheckBox*>()) add(b, b->rect().adjusted(16, 0, 0, 0));
    for (QLineEdit* e : Page.findChildren<QLineEdit*>()) add(e, e->rect().adjusted(3, 3, -3, -3));
    for (QComboBox* c : Page.findChildren<QComboBox*>()) add(c, c->rect().adjusted(3, 3, -20, -3));
    for (QListWidget* l : Page.findChildren<QListWidget*>()) add(l->viewport(), l->viewport()->rect());
    for (QPlainTextEdit* m : Page.findChildren<QPlainTextEdit*>()) add(m->viewport(), m->viewport()->rect());
    for (QPushButton* b : Dialog.findChildren<QPushButton*>()) add(b, b->rect().adjusted(3, 3, -3, -3));
    QTabBar* tabs = Dialog.findChild<QTabBar*>();
    for (int i = 0; i < tabs->count(); ++i) add(tabs, tabs->tabRect(i).adjusted(3, 3, -3, -3));
    return zones;
}

TEST(CellPropDialogRendering, EachPageOverAMixedSelectionMatchesItsReference) {
    auto grid = MixedGrid();
    grid->GetCellInfo(1, 1).FontColor = clNavy;
    TFormCellProp form(*grid);
    // A fixed font list, so the image does not depend on the fonts installed.
    form.LbxFontName.Items = {"宋体", "楷体_GB2312", "Tahoma", "Arial"};
    form.Show();
    const char* names[] = {"CellPropTypePage", "CellPropAlignPage", "CellPropFontPage", "CellPropOthersPage"};
    for (int page = 0; page < CellPropPageCount; ++page) {
        SCOPED_TRACE(names[page]);
        form.ActivePage = page;
        std::unique_ptr<QDialog> dialog(CreateCellPropDialog(form));
        auto* pages = dialog->findChild<QTabWidget*>("PageCtlCellProp");
        const QImage image = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(image.size(), QSize(441, 341));
        const std::string difference =
            CompareWithReference(names[page], image, DialogTextZones(*dialog, *pages->currentWidget()));
        EXPECT_TRUE(difference.empty()) << difference;
    }
}

// Every control a user reaches is named for a screen reader (a label's buddy, its own
// caption or an accessible name), and the whole form works from the keyboard: Ctrl+Tab
// turns the pages, a caption's accelerator reaches its control, Enter presses OK.
TEST(CellPropDialog, EveryControlIsNamedAndTheFormWorksFromTheKeyboard) {
    auto grid = MixedGrid();
    grid->SetCellFormatPage(0);
    bool ran = false;
    WhenModal([&](QWidget* d) {
        ran = true;
        QApplication::setActiveWindow(d);
        auto focus = [d] { return QApplication::focusWidget() ? QApplication::focusWidget() : d; };
        auto* pages = Find<QTabWidget>(d, "PageCtlCellProp");
        for (int page = 0; page < pages->count(); ++page) {
            SCOPED_TRACE(page);
            EXPECT_EQ(pages->currentIndex(), page);
            for (QWidget* w : pages->currentWidget()->findChildren<QWidget*>()) {
                if (!w->isVisibleTo(d) || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy()) continue;
                if (qobject_cast<QLabel*>(w)) continue;
                QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
                ASSERT_NE(i, nullptr);
                EXPECT_FALSE(i->text(QAccessible::Name).isEmpty()) << w->objectName().toStdString();
            }
            QTest::keyClick(focus(), Qt::Key_Tab, Qt::ControlModifier);
        }
        for (const char* name : {"BtnOk", "BtnCancel", "BtnSetFontColor", "BtnSetBackColor"})
            EXPECT_FALSE(QAccessible::queryAccessibleInterface(Find<QWidget>(d, name))->text(QAccessible::Name).isEmpty())
                << name;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(Find<QWidget>(d, "LbxFontName"))->text(QAccessible::Name),
                  QString::fromUtf8("字体名"));
        // Ctrl+Tab went round to the first page; two more reach 字 体, Alt+S its size edit.
        EXPECT_EQ(pages->currentIndex(), 0);
        QTest::keyClick(focus(), Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClick(focus(), Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(pages->currentIndex(), 2);
        QTest::keyClick(focus(), Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), Find<QWidget>(d, "EditFontSize"));
        QTest::keyClicks(focus(), "16");
        // Enter presses OK.
        QTest::keyClick(focus(), Qt::Key_Return);
    });
    grid->ShowCellFormatDialog(-1);
    ASSERT_TRUE(ran);
    EXPECT_EQ(grid->GetCellInfo(1, 1).FontSize, 16);
    EXPECT_EQ(grid->GetCellInfo(2, 2).FontSize, 16);
}

}  // namespace
}  // namespace tavo::qt::test
