// The demonstration form's handlers: the buttons that move texts between the
// edit boxes and cell (1, 1), the formula button, the edit log and the error box
// for an exception that leaves a handler.
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include "QtTestSupport.h"
#include "demo/Unit1.h"
#include "grid/TavoGrid.h"
#include "platform/qt/QtCanvas.h"
#include "platform/runtime/Exceptions.h"

namespace tavo::qt::test {
namespace {

using Lines = std::vector<std::string>;

QString Q(const char* Utf8) { return QString::fromUtf8(Utf8); }

// What the screen shows of Area of Widget now, without processing any event first:
// a repaint a handler asked for shows here only if it happened at once.
QImage ShownNow(QWidget& Widget, const QRect& Area) {
    QWidget* window = Widget.window();
    const QPoint at = Widget.mapTo(window, Area.topLeft());
    return window->screen()->grabWindow(window->winId(), at.x(), at.y(), Area.width(), Area.height()).toImage();
}

// Clicks a button as the user does: the press runs its handler through the form's wiring.
void Click(QPushButton* Button) { QTest::mouseClick(Button, Qt::LeftButton); }

TEST(DemoHandlers, FormHasItsControlsWithTheirCaptionsAndPlaces) {
    auto form = demo::CreateForm1();
    EXPECT_EQ(form->Label1->text(), Q("演示单元格1,1"));
    EXPECT_EQ(form->Label1->pos(), QPoint(552, 8));
    EXPECT_EQ(form->Label2->text(), Q("onBeforeSetEditText得到修改历史"));
    EXPECT_EQ(form->Label2->pos(), QPoint(32, 248));
    EXPECT_EQ(form->edit1->text(), Q("测试数据A"));
    EXPECT_EQ(form->edit1->geometry(), QRect(576, 40, 121, 21));
    EXPECT_EQ(form->Edit2->text(), Q("测试后端数据"));
    EXPECT_EQ(form->Edit2->geometry(), QRect(576, 192, 121, 21));
    const struct {
        QPushButton* Button;
        const char* Caption;
        QRect Bounds;
    } buttons[] = {
        {form->Button1, "取得后端数据", {576, 89, 91, 33}},  {form->Button2, "取得前端数据", {576, 128, 91, 33}},
        {form->Button3, "设置后端数据", {576, 232, 91, 33}}, {form->Button4, "设置前端数据", {576, 271, 91, 33}},
        {form->Button5, "公式解析", {576, 318, 75, 25}},
    };
    for (const auto& b : buttons) {
        EXPECT_EQ(b.Button->text(), Q(b.Caption));
        EXPECT_EQ(b.Button->geometry(), b.Bounds) << b.Caption;
    }
    EXPECT_EQ(form->Memo1->geometry(), QRect(32, 277, 505, 97));
    EXPECT_EQ(form->MemoLines(), Lines{"Memo1"});
}

TEST(DemoHandlers, GridCarriesTheFormsStoredProperties) {
    auto form = demo::CreateForm1();
    const TTavoGrid& g = form->TavoGrid1();
    EXPECT_TRUE(g.clickToEdit());
    EXPECT_TRUE(g.AlwaysDrawFocus());
    EXPECT_FALSE(g.Ctl3D());
    EXPECT_EQ(g.DefaultRowHeight(), 40);
    EXPECT_EQ(g.Options(), OptionBit(goFixedVertLine) | OptionBit(goFixedHorzLine) | OptionBit(goVertLine) |
                               OptionBit(goHorzLine) | OptionBit(goEditing));
    EXPECT_EQ(g.HighLightColor(), clBlue);
    EXPECT_FALSE(g.ClearForeTextOnly());
    // Everything else at its default.
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.DefaultColWidth(), 80);
    EXPECT_EQ(g.BorderStyle(), bsSingle);
}

TEST(DemoHandlers, StartsWithTheFocusOnColumnTwoAndTheGridFocused) {
    auto form = demo::CreateForm1();
    EXPECT_EQ(form->TavoGrid1().CurrentCell(), (TCellCoord{2, 1}));
    EXPECT_EQ(form->TavoGrid1().SelectedRange(), (TCellRange{2, 1, 2, 1}));
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_TRUE(form->TavoGrid1().Focused());
}

TEST(DemoHandlers, FormulaButtonLogsTheFormulaAndItsValueOnTwoLines) {
    auto form = demo::CreateForm1();
    Click(form->Button5);
    EXPECT_EQ(form->MemoLines(), (Lines{"Memo1", "公式TESTFUNC(1 + 2 > 3 ? 2 : 3)", "计算结果:9"}));
    const TCellInfo& cell = form->TavoGrid1().GetCellInfo(2, 2);
    EXPECT_EQ(cell.BackText, "TESTFUNC(1 + 2 > 3 ? 2 : 3)");
    EXPECT_TRUE(cell.ForeText.empty()) << "the front text, which the cell shows, is not touched";
    // Every press evaluates again and adds one more entry.
    Click(form->Button5);
    EXPECT_EQ(form->MemoLines().size(), 5u);
    EXPECT_EQ(form->MemoLines().back(), "计算结果:9");
}

TEST(DemoHandlers, FrontTextButtonsCopyEdit2IntoEdit1ThroughCellOneOne) {
    auto form = demo::CreateForm1();
    form->Edit2->setText(Q("前端 front"));
    Click(form->Button4);
    EXPECT_EQ(form->TavoGrid1().GetCellInfo(1, 1).ForeText, "前端 front");
    EXPECT_TRUE(form->TavoGrid1().GetCellInfo(1, 1).BackText.empty());
    EXPECT_EQ(form->edit1->text(), Q("测试数据A")) << "Button4 alone leaves edit1";
    Click(form->Button2);
    EXPECT_EQ(form->edit1->text(), Q("前端 front"));
    // Written straight into the record: no event, so no memo line.
    EXPECT_EQ(form->MemoLines(), Lines{"Memo1"});
}

TEST(DemoHandlers, BackTextButtonsCopyEdit2IntoEdit1ThroughCellOneOne) {
    auto form = demo::CreateForm1();
    Click(form->Button1);
    EXPECT_EQ(form->edit1->text(), QString()) << "a new cell has no back text";
    Click(form->Button3);
    EXPECT_EQ(form->TavoGrid1().GetCellInfo(1, 1).BackText, "测试后端数据");
    EXPECT_TRUE(form->TavoGrid1().GetCellInfo(1, 1).ForeText.empty());
    Click(form->Button1);
    EXPECT_EQ(form->edit1->text(), Q("测试后端数据"));
    EXPECT_EQ(form->MemoLines(), Lines{"Memo1"});
}

// The grid shows the text Button4 writes without waiting for another event.
TEST(DemoHandlers, FrontTextButtonRepaintsTheGridAtOnce) {
    auto form = demo::CreateForm1();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QWidget* client = PeerOf(form->TavoGrid1())->Client();
    const TRect cell = form->TavoGrid1().CellPixelRect(1, 1);
    const QRect inside = ToQRect(cell).adjusted(1, 1, -1, -1);
    const QImage before = ScreenImage(*client).copy(inside);
    EXPECT_EQ(InkOf(before, 0xFFFFFF).Count, 0);

    form->Edit2->setText(Q("前端"));
    form->Button4Click();
    // The repaint happened inside the handler.
    const QImage after = ShownNow(*client, inside);
    EXPECT_GT(InkOf(after, 0xFFFFFF).Count, 20);
}

// The formula goes into the back text of cell (2, 2): the cell shows it only when
// it displays its back text, and then at once.
TEST(DemoHandlers, FormulaShowsInCellTwoTwoOnlyWhenItShowsItsBackText) {
    for (const bool showForeText : {true, false}) {
        SCOPED_TRACE(showForeText ? "front text shown" : "back text shown");
        auto form = demo::CreateForm1();
        form->TavoGrid1().GetCellInfo(2, 2).ShowForeText = showForeText;
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QWidget* client = PeerOf(form->TavoGrid1())->Client();
        const QRect inside = ToQRect(form->TavoGrid1().CellPixelRect(2, 2)).adjusted(1, 1, -1, -1);
        form->Button5Click();
        const QImage shown = ShownNow(*client, inside);
        if (showForeText)
            EXPECT_EQ(InkOf(shown, 0xFFFFFF).Count, 0);
        else
            EXPECT_GT(InkOf(shown, 0xFFFFFF).Count, 20);
    }
}

// onBeforeSetEditText logs the cell's front text before the store, " ==> " and the
// new text; it fires on every store, also when nothing changes.
TEST(DemoHandlers, EveryTextHandedToTheGridIsLogged) {
    auto form = demo::CreateForm1();
    TTavoGrid& g = form->TavoGrid1();
    const struct {
        int32_t Col, Row;
        const char* Text;
        const char* Line;
    } steps[] = {
        {1, 1, "abc", " ==> abc"},
        {1, 1, "abc", "abc ==> abc"},
        {1, 1, "新文本", "abc ==> 新文本"},
        {3, 2, "", " ==> "},
    };
    Lines expected{"Memo1"};
    for (const auto& s : steps) {
        g.SetCellEditText(s.Col, s.Row, s.Text);
        expected.push_back(s.Line);
        EXPECT_EQ(g.GetCellInfo(s.Col, s.Row).ForeText, s.Text) << "the handler leaves the value as it is";
    }
    EXPECT_EQ(form->MemoLines(), expected);
}

TEST(DemoHandlers, FormulaFunctionSquaresTestfuncAndGivesZeroForOtherNames) {
    const struct {
        const char* Name;
        const char* Args;
        double Result;
    } cases[] = {
        {"TESTFUNC", "3", 9},
        {"TESTFUNC", "-1.5", 2.25},
        {"TESTFUNC", "0", 0},
        {"OTHER", "3", 0},
        {"OTHER", "not a number", 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(demo::FormulaFunction(c.Name, c.Args), c.Result) << c.Name << "(" << c.Args << ")";
    EXPECT_THROW(demo::FormulaFunction("TESTFUNC", "1,2"), EConvertError);
    EXPECT_THROW(demo::FormulaFunction("TESTFUNC", ""), EConvertError);
}

// A conversion error leaving a handler is shown in the application's error box
// with its message, and the program goes on.
TEST(DemoHandlers, ExceptionFromAHandlerIsShownInAnErrorBoxAndTheFormGoesOn) {
    std::string message;
    try {
        demo::FormulaFunction("TESTFUNC", "1,2");
    } catch (const EConvertError& e) {
        message = e.what();
    }
    ASSERT_FALSE(message.empty());

    auto form = demo::CreateForm1();
    QString shown;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The box is modal: read it and close it from inside its own loop.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            icon = box->icon();
            box->accept();
        }
    });
    closer.start(10);
    demo::RunHandler([] { demo::FormulaFunction("TESTFUNC", "1,2"); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 5000));
    closer.stop();
    EXPECT_EQ(shown, QString::fromStdString(message));
    EXPECT_EQ(icon, QMessageBox::Critical);

    Click(form->Button5);
    EXPECT_EQ(form->MemoLines().back(), "计算结果:9");
}

TEST(DemoHandlers, MemoEntriesSplitAtLineBreaks) {
    auto form = demo::CreateForm1();
    form->AddMemoLine("one\r\ntwo");
    form->AddMemoLine("three\nfour");
    form->AddMemoLine("");
    EXPECT_EQ(form->MemoLines(), (Lines{"Memo1", "one", "two", "three", "four", ""}));
}

}  // namespace
}  // namespace tavo::qt::test
