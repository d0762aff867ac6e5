// The in-place editor in a real Qt window: typing into the grid opens it and the
// character arrives through the event loop, keys typed into it repaint only the
// editor, Enter and Esc close it, input method text opens it whole, the candidate
// window sits at the cell, and another widget taking the focus stores and hides it.
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

#include "QtTestSupport.h"
#include "grid/TavoGrid.h"
#include "grid/interaction/InplaceEditor.h"
#include "platform/qt/QtEditPeer.h"

namespace tavo::qt::test {
namespace {

class CountingGrid : public TTavoGrid {
public:
    using TTavoGrid::TTavoGrid;
    int Paints = 0;
    void Paint() override {
        ++Paints;
        TTavoGrid::Paint();
    }
};

class GridEditor : public ::testing::Test {
protected:
    GridEditor() {
        grid.SetColCount(10);
        grid.SetRowCount(10);
        grid.SetBounds(10, 10, 500, 300);
        grid.SetOptions(grid.Options() | OptionBit(goEditing));
    }
    void Show() {
        ASSERT_TRUE(host.Show());
        grid.SetFocus();
        QApplication::processEvents();
        ASSERT_TRUE(grid.Focused());
    }
    TInplaceEdit& Ed() { return *grid.InplaceEditor(); }
    QPlainTextEdit& View() { return *dynamic_cast<QtEditPeer&>(Ed().Peer()).TextWidget(); }

    CountingGrid grid{nullptr};
    Host host{grid};
};

TEST_F(GridEditor, TypingIntoTheGridOpensTheEditorWithTheCharacter) {
    Show();
    QTest::keyClick(WidgetOf(grid), Qt::Key_A);
    QApplication::processEvents();
    ASSERT_NE(grid.InplaceEditor(), nullptr);
    EXPECT_TRUE(WidgetOf(Ed())->isVisible());
    EXPECT_EQ(WidgetOf(Ed())->parentWidget(), PeerOf(grid)->Client());
    EXPECT_EQ(Ed().Text(), "a");
    EXPECT_TRUE(View().hasFocus());
    const TRect cell = grid.CellPixelRect(1, 1);
    EXPECT_EQ(WidgetOf(Ed())->geometry(), QRect(cell.Left + 2, cell.Top + 2, cell.Width() - 4, cell.Height() - 4));
    QTest::keyClicks(&View(), "bc");
    QTest::keyClick(&View(), Qt::Key_Return);
    EXPECT_FALSE(grid.EditorActive());
    EXPECT_FALSE(WidgetOf(Ed())->isVisible());
    EXPECT_EQ(grid.GetCellInfo(1, 1).ForeText, "abc");
    EXPECT_TRUE(grid.Focused());
    // Esc restores what the editor showed at opening.
    QTest::keyClick(WidgetOf(grid), Qt::Key_F2);
    QTest::keyClicks(&View(), "xyz");
    QTest::keyClick(&View(), Qt::Key_Escape);
    EXPECT_EQ(grid.GetCellInfo(1, 1).ForeText, "abc");
    // Right at the end of the text moves to the next cell.
    QTest::keyClick(WidgetOf(grid), Qt::Key_F2);
    QTest::keyClick(&View(), Qt::Key_Right);
    EXPECT_EQ(grid.CurrentCol(), 2);
}

TEST_F(GridEditor, TypingIntoAnOpenEditorRepaintsOnlyTheEditor) {
    Show();
    QTest::keyClick(WidgetOf(grid), Qt::Key_5);
    QApplication::processEvents();
    ASSERT_EQ(Ed().Text(), "5");
    QTest::qWait(50);
    QApplication::processEvents();
    grid.Paints = 0;
    QTest::keyClick(&View(), Qt::Key_6);
    QApplication::processEvents();
    QTest::qWait(20);
    QApplication::processEvents();
    EXPECT_EQ(Ed().Text(), "56");
    EXPECT_EQ(View().toPlainText(), "56");
    EXPECT_EQ(grid.Paints, 0);
}

TEST_F(GridEditor, InputMethodTextOnTheGridOpensTheEditorAndArrivesWhole) {
    Show();
    const TRect cell = grid.CellPixelRect(1, 1);
    const QRect caret = WidgetOf(grid)->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QPoint clientOrigin = PeerOf(grid)->Client()->pos();
    EXPECT_EQ(caret, QRect(cell.Left + 2, cell.Top + 2, cell.Width() - 4, cell.Height() - 4).translated(clientOrigin));

    QInputMethodEvent preedit(QString::fromUtf8("biao"), {});
    QApplication::sendEvent(WidgetOf(grid), &preedit);
    ASSERT_NE(grid.InplaceEditor(), nullptr);
    EXPECT_TRUE(grid.EditorActive());
    EXPECT_TRUE(View().hasFocus());
    EXPECT_EQ(View().textCursor().block().layout()->preeditAreaText(), QString::fromUtf8("biao"));
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("表格"));
    QApplication::sendEvent(QApplication::focusWidget(), &commit);
    EXPECT_EQ(Ed().Text(), "表格");

    // Committed text arriving at the grid directly opens the editor too, whole.
    QTest::keyClick(&View(), Qt::Key_Return);
    grid.SetFocus();
    QApplication::processEvents();
    QTest::keyClick(WidgetOf(grid), Qt::Key_Down);
    QInputMethodEvent direct;
    direct.setCommitString(QString::fromUtf8("中文字"));
    QApplication::sendEvent(WidgetOf(grid), &direct);
    QApplication::processEvents();
    EXPECT_EQ(Ed().Text(), "中文字");
    EXPECT_EQ(grid.EditRow(), 2);
}

TEST_F(GridEditor, AnotherWidgetTakingTheFocusStoresAndHidesTheEditor) {
    auto* other = new QLineEdit(&host.Window());
    other->setGeometry(10, 270, 100, 20);
    other->show();
    Show();
    QTest::keyClicks(WidgetOf(grid), "hi");
    QApplication::processEvents();
    ASSERT_EQ(Ed().Text(), "hi");
    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(grid.EditorActive());
    EXPECT_FALSE(WidgetOf(Ed())->isVisible());
    EXPECT_EQ(grid.GetCellInfo(1, 1).ForeText, "hi");
}

}  // namespace
}  // namespace tavo::qt::test

namespace tavo::qt::test {
namespace {

// A left press and release at P on Widget, stamped with Time as the window system stamps them.
void ClickAt(QWidget& Widget, QPoint P, ulong Time) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const bool press = type == QEvent::MouseButtonPress;
        QMouseEvent e(type, QPointF(P), Widget.mapToGlobal(QPointF(P)), Qt::LeftButton,
                      press ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        e.setTimestamp(press ? Time : Time + 5);
        QApplication::sendEvent(&Widget, &e);
    }
}

// The click that opens the editor and a quick second click on the editor make a
// double click; a slow second click does not. The times are the events' own.
TEST_F(GridEditor, AQuickSecondClickOnTheEditorItOpenedIsADoubleClick) {
    Show();
    int doubles = 0;
    grid.OnDblClick = [&](TObject*) { ++doubles; };
    const ulong interval = static_cast<ulong>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    const TRect cell = grid.CellPixelRect(3, 3);
    const QPoint centre((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    QWidget& client = *PeerOf(grid)->Client();

    ClickAt(client, centre, 100000);
    ASSERT_TRUE(Ed().Showing()) << "a plain click on an editable cell opens the editor";
    EXPECT_EQ(Ed().ClickTime, 100000u) << "the press's own time";
    ClickAt(*View().viewport(), QPoint(3, 3), 100000 + interval / 2);
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(Ed().ClickTime, 0u);

    ClickAt(client, centre, 200000);
    ASSERT_TRUE(Ed().Showing());
    ClickAt(*View().viewport(), QPoint(3, 3), 200000 + interval + 1);
    EXPECT_EQ(doubles, 1) << "too slow for a double click";
}

}  // namespace
}  // namespace tavo::qt::test
