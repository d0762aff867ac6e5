// The grid in a real Qt window: bars, keys, mouse and wheel reach it through the widget.
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "QtTestSupport.h"
#include "grid/TavoGrid.h"

namespace tavo::qt::test {
namespace {

class GridWidget : public ::testing::Test {
protected:
    GridWidget() {
        grid.SetColCount(20);
        grid.SetRowCount(30);
        grid.SetBounds(10, 10, 500, 300);
    }
    void Show() {
        ASSERT_TRUE(host.Show());
        grid.SetFocus();
        QApplication::processEvents();
        ASSERT_TRUE(grid.Focused());
    }
    QWidget& Client() { return *PeerOf(grid)->Client(); }
    QPoint CentreOf(int32_t Col, int32_t Row) {
        const TRect r = grid.CellPixelRect(Col, Row);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }

    TTavoGrid grid{nullptr};
    Host host{grid};
};

TEST_F(GridWidget, ScrollBarsAppearWhenTheCellsDoNotFit) {
    Show();
    QtControlPeer& peer = *PeerOf(grid);
    EXPECT_TRUE(peer.ScrollBar(SB_HORZ)->isVisible());
    EXPECT_TRUE(peer.ScrollBar(SB_VERT)->isVisible());
    EXPECT_EQ(grid.ClientWidth(), 500 - 4 - peer.GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(grid.ClientHeight(), 300 - 4 - peer.GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_EQ(Client().size(), QSize(grid.ClientWidth(), grid.ClientHeight()));
    EXPECT_EQ(peer.ScrollBar(SB_VERT)->maximum(), 127);

    grid.SetColCount(3);
    grid.SetRowCount(3);
    EXPECT_FALSE(peer.ScrollBar(SB_HORZ)->isVisible());
    EXPECT_FALSE(peer.ScrollBar(SB_VERT)->isVisible());
    EXPECT_EQ(grid.ClientWidth(), 496);
}

TEST_F(GridWidget, ArrowKeysMoveTheCurrentCell) {
    Show();
    QTest::keyClick(WidgetOf(grid), Qt::Key_Right);
    QTest::keyClick(WidgetOf(grid), Qt::Key_Right);
    QTest::keyClick(WidgetOf(grid), Qt::Key_Down);
    EXPECT_EQ(grid.CurrentCol(), 3);
    EXPECT_EQ(grid.CurrentRow(), 2);
    QTest::keyClick(WidgetOf(grid), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(grid.SelectedRange(), (TCellRange{3, 2, 4, 2}));
}

TEST_F(GridWidget, NavigationKeysReachTheGridFromTheKeyboard) {
    // 20 x 30 cells of 80 x 40 in a 500 x 300 window: five rows fit, so a page is four rows.
    grid.SetOptions(grid.Options() | OptionBit(goTabs));
    Show();
    struct Step {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int32_t col, row;
    };
    const Step steps[] = {
        {"End", Qt::Key_End, Qt::NoModifier, 19, 1},
        {"Home", Qt::Key_Home, Qt::NoModifier, 1, 1},
        {"PageDown", Qt::Key_PageDown, Qt::NoModifier, 1, 5},
        {"PageUp", Qt::Key_PageUp, Qt::NoModifier, 1, 1},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, 2, 1},
        {"ShiftTab", Qt::Key_Backtab, Qt::ShiftModifier, 1, 1},
        {"CtrlEnd", Qt::Key_End, Qt::ControlModifier, 19, 29},
        {"CtrlHome", Qt::Key_Home, Qt::ControlModifier, 1, 1},
    };
    for (const Step& s : steps) {
        QTest::keyClick(WidgetOf(grid), s.key, s.modifiers);
        EXPECT_EQ(grid.CurrentCol(), s.col) << s.name;
        EXPECT_EQ(grid.CurrentRow(), s.row) << s.name;
    }
    // Ctrl+End scrolled the last cell into view; Ctrl+Home brought the view back.
    EXPECT_EQ(grid.TopLeftCell(), (TCellCoord{1, 1}));
}

// FIXME: enable once the grid's mouse handling is in (its handlers are still empty).
TEST_F(GridWidget, DISABLED_AClickSelectsTheCellUnderThePointer) {
    Show();
    QTest::mouseClick(&Client(), Qt::LeftButton, Qt::NoModifier, CentreOf(3, 2));
    EXPECT_EQ(grid.CurrentCol(), 3);
    EXPECT_EQ(grid.CurrentRow(), 2);
}

TEST_F(GridWidget, TheScrollBarScrollsOneRowAndTheThumbFollows) {
    Show();
    QScrollBar* bar = PeerOf(grid)->ScrollBar(SB_VERT);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(grid.TopLeftCell().Y, 2);
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(bar->value(), grid.Peer().GetScrollPos(SB_VERT));
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(bar->value(), 127);
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(grid.TopLeftCell().Y, 1);
    EXPECT_EQ(bar->value(), 0);
}

// FIXME: enable once the grid's mouse handling is in.
TEST_F(GridWidget, DISABLED_TheWheelMovesTheCurrentRow) {
    Show();
    QWheelEvent down(QPointF(50, 50), Client().mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Client(), &down);
    EXPECT_EQ(grid.CurrentRow(), 2);
}

}  // namespace
}  // namespace tavo::qt::test
