// The grid in a real Qt window: bars, keys, mouse and wheel reach it through the widget.
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "QtTestSupport.h"
#include "grid/TavoGrid.h"
#include "grid/interaction/MouseGesture.h"

namespace tavo::qt::test {
namespace {

// Drives a real grid in a Qt window with simulated keys, clicks, drags, wheel turns and scroll bar
// actions, and compares the grid's state with what the window shows. A test calls Show before it
// sends input, because the grid must have the focus. Keys for the grid go to its own widget, mouse
// and wheel events to the inner client widget, whose coordinates are those of CellPixelRect. Drag
// tests end in ExpectQuiet, which looks for a leftover mouse state, grab or XOR figure.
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
        // Qt delivers activation and focus changes as events, so these run before Focused is
        // asked.
        QApplication::processEvents();
        ASSERT_TRUE(grid.Focused());
    }
    QWidget& Client() { return *PeerOf(grid)->Client(); }
    QPoint CentreOf(int32_t Col, int32_t Row) {
        const TRect r = grid.CellPixelRect(Col, Row);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }

    // The XOR figures the window still shows over the cells.
    size_t Figures() { return dynamic_cast<OverlayCanvas&>(grid.Peer().ScreenCanvas()).Figures().size(); }
    // Nothing left of a gesture: idle, no grab, no figure.
    void ExpectQuiet() {
        EXPECT_EQ(grid.MouseState(), msIdle);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        EXPECT_EQ(Figures(), 0u);
    }

    // The host refers to the grid, so the grid is declared first: built before the host, destroyed
    // after it.
    TTavoGrid grid{nullptr};
    Host host{grid};
};

TEST_F(GridWidget, ScrollBarsAppearWhenTheCellsDoNotFit) {
    Show();
    QtControlPeer& peer = *PeerOf(grid);
    EXPECT_TRUE(peer.ScrollBar(SB_HORZ)->isVisible());
    EXPECT_TRUE(peer.ScrollBar(SB_VERT)->isVisible());
    // Each bar takes room from the other direction: the vertical one narrows the client, the
    // horizontal one lowers it. The 4 pixels are lost even without bars.
    EXPECT_EQ(grid.ClientWidth(), 500 - 4 - peer.GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(grid.ClientHeight(), 300 - 4 - peer.GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_EQ(Client().size(), QSize(grid.ClientWidth(), grid.ClientHeight()));
    // The maximum is 127 although there are only 30 rows, so a bar value is a scaled position and
    // not a row number.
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
    // Shift keeps (3,2) as the fixed corner and moves the other to column 4. The range reads left,
    // top, right, bottom.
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
    // A step starts where the one before it ended, so the order of the table matters: PageDown
    // goes from row 1 to 1 + 4 = 5, PageUp back to 1.
    for (const Step& s : steps) {
        QTest::keyClick(WidgetOf(grid), s.key, s.modifiers);
        EXPECT_EQ(grid.CurrentCol(), s.col) << s.name;
        EXPECT_EQ(grid.CurrentRow(), s.row) << s.name;
    }
    // Ctrl+End scrolled the last cell into view; Ctrl+Home brought the view back.
    EXPECT_EQ(grid.TopLeftCell(), (TCellCoord{1, 1}));
}

TEST_F(GridWidget, AClickSelectsTheCellUnderThePointer) {
    Show();
    QTest::mouseClick(&Client(), Qt::LeftButton, Qt::NoModifier, CentreOf(3, 2));
    EXPECT_EQ(grid.CurrentCol(), 3);
    EXPECT_EQ(grid.CurrentRow(), 2);
}

TEST_F(GridWidget, TheScrollBarScrollsOneRowAndTheThumbFollows) {
    Show();
    QScrollBar* bar = PeerOf(grid)->ScrollBar(SB_VERT);
    // triggerAction acts like a user's click on the bar and emits actionTriggered, which setValue
    // does not.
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

TEST_F(GridWidget, TheWheelMovesTheCurrentRow) {
    Show();
    // An angle delta of -120 is one notch of a common wheel turned towards the user; it moves the
    // current row from 1 to 2.
    QWheelEvent down(QPointF(50, 50), Client().mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Client(), &down);
    EXPECT_EQ(grid.CurrentRow(), 2);
}

TEST_F(GridWidget, DraggingOverCellsSelectsARange) {
    Show();
    QTest::mousePress(&Client(), Qt::LeftButton, Qt::NoModifier, CentreOf(2, 2));
    EXPECT_EQ(grid.MouseState(), msSelecting);
    QTest::mouseMove(&Client(), CentreOf(3, 3));
    QTest::mouseMove(&Client(), CentreOf(4, 3));
    QTest::mouseRelease(&Client(), Qt::LeftButton, Qt::NoModifier, CentreOf(4, 3));
    EXPECT_EQ(grid.SelectedRange(), (TCellRange{2, 2, 4, 3}));
    // The current cell stays where the press was; only the opposite corner of the range follows
    // the pointer.
    EXPECT_EQ(grid.CurrentCell(), (TCellCoord{2, 2}));
    ExpectQuiet();
}

TEST_F(GridWidget, DraggingSelectsARangeAlsoWhenThePressOpensTheEditor) {
    // With goEditing the press opens the editor, which takes the focus while the
    // button is still down; that is the grid's own editor, not another window.
    grid.SetOptions(grid.Options() | goEditing);
    Show();
    QTest::mousePress(&Client(), Qt::LeftButton, Qt::NoModifier, CentreOf(2, 2));
    ASSERT_TRUE(grid.EditorActive());
    EXPECT_EQ(grid.MouseState(), msSelecting);
    QTest::mouseMove(&Client(), CentreOf(3, 3));
    QTest::mouseMove(&Client(), CentreOf(4, 3));
    // The focus went to the editor, yet the drag goes on; LosingTheFocusMidDragCancelsTheGesture
    // covers the focus going to another window.
    EXPECT_EQ(grid.MouseState(), msSelecting);
    QTest::mouseRelease(&Client(), Qt::LeftButton, Qt::NoModifier, CentreOf(4, 3));
    EXPECT_EQ(grid.SelectedRange(), (TCellRange{2, 2, 4, 3}));
    EXPECT_EQ(grid.CurrentCell(), (TCellCoord{2, 2}));
    // The editor stays on the focused cell.
    EXPECT_EQ(grid.EditCol(), 2);
    EXPECT_EQ(grid.EditRow(), 2);
    ExpectQuiet();
}

TEST_F(GridWidget, DraggingAColumnLineResizesItWithADottedLine) {
    grid.SetOptions(grid.Options() | goColSizing);
    Show();
    // Done before the title cell is measured, since moving the current cell can scroll the view.
    // It also keeps the selection away from cell (3,3), used below.
    grid.SetCurrentCell(5, 5, true);
    const TRect title = grid.CellPixelRect(2, 0);
    const QPoint line(title.Right, (title.Top + title.Bottom) / 2);
    // Over the line the pointer is the split cursor.
    QTest::mouseMove(&Client(), line);
    EXPECT_EQ(Client().cursor().shape(), Qt::SplitHCursor);
    QTest::mouseMove(&Client(), CentreOf(3, 3));
    EXPECT_EQ(Client().cursor().shape(), Qt::BitmapCursor) << "the grid's own cell cursor";

    QTest::mousePress(&Client(), Qt::LeftButton, Qt::NoModifier, line);
    EXPECT_EQ(grid.MouseState(), msColSizing);
    EXPECT_EQ(Figures(), 1u);
    QTest::mouseMove(&Client(), line + QPoint(30, 0));
    // Still one: the line at the old place goes away when the one at the new place is drawn.
    EXPECT_EQ(Figures(), 1u);
    QTest::mouseRelease(&Client(), Qt::LeftButton, Qt::NoModifier, line + QPoint(30, 0));
    // The width grows by the distance the pointer moved: 80 + 30 = 110.
    EXPECT_EQ(grid.GetColWidth(2), 110);
    ExpectQuiet();
}

TEST_F(GridWidget, DraggingTheSelectionBorderShowsAMovingOutline) {
    Show();
    grid.SetCurrentCell(2, 2, true);
    // The false argument extends the selection from (2,2) instead of starting a new one, giving
    // (2,2) to (3,3).
    grid.SetCurrentCell(3, 3, false);
    const TRect sel = grid.RangeToRect(grid.SelectedRange(), true);
    // One pixel inside the left edge is on the border, and level with row 2 it is clear of the
    // bottom-right corner, where a press starts filling.
    const QPoint border(sel.Left + 1, CentreOf(2, 2).y());
    QTest::mouseMove(&Client(), border);
    EXPECT_EQ(Client().cursor().shape(), Qt::PointingHandCursor);
    QTest::mousePress(&Client(), Qt::LeftButton, Qt::NoModifier, border);
    ASSERT_EQ(grid.MouseState(), msMoving);
    QTest::mouseMove(&Client(), CentreOf(4, 3));
    // The offset counts cells from the pressed one to the one under the pointer: (4 - 2, 3 - 2) =
    // (2,1).
    EXPECT_EQ(grid.Gesture().MoveOffset, (TCellCoord{2, 1}));
    EXPECT_EQ(Figures(), 1u);
    QTest::mouseRelease(&Client(), Qt::LeftButton, Qt::NoModifier, CentreOf(4, 3));
    ExpectQuiet();
}

TEST_F(GridWidget, LosingTheFocusMidDragCancelsTheGesture) {
    Show();
    grid.SetCurrentCell(2, 2, true);
    const TRect sel = grid.RangeToRect(grid.SelectedRange(), true);
    // Two pixels inside the bottom-right corner is the fill handle, so this press starts filling.
    QTest::mousePress(&Client(), Qt::LeftButton, Qt::NoModifier, QPoint(sel.Right - 2, sel.Bottom - 2));
    ASSERT_EQ(grid.MouseState(), msFilling);
    QTest::mouseMove(&Client(), CentreOf(2, 4));
    EXPECT_EQ(Figures(), 1u);
    // The button is not released in this test: losing the focus to another window has to end the
    // gesture by itself.
    QWidget other;
    other.show();
    other.activateWindow();
    other.setFocus();
    QApplication::processEvents();
    if (grid.Focused()) GTEST_SKIP() << "the offscreen platform kept the focus";
    ExpectQuiet();
}

TEST_F(GridWidget, ADoubleClickFiresOnDblClickAndSelects) {
    Show();
    int doubles = 0;
    grid.OnDblClick = [&](TObject*) { ++doubles; };
    // A double click as the window system delivers it: press, release, double-click press, release.
    QTest::mouseClick(&Client(), Qt::LeftButton, Qt::NoModifier, CentreOf(3, 4));
    QTest::mouseDClick(&Client(), Qt::LeftButton, Qt::NoModifier, CentreOf(3, 4));
    // mouseDClick on a widget sends the double-click press without a release, so the grid is still
    // selecting here.
    EXPECT_EQ(grid.MouseState(), msSelecting);
    QTest::mouseRelease(&Client(), Qt::LeftButton, Qt::NoModifier, CentreOf(3, 4));
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(grid.CurrentCell(), (TCellCoord{3, 4}));
    ExpectQuiet();
}

TEST_F(GridWidget, ARightClickPopsUpTheContextMenu) {
    grid.SetOptions(grid.Options() | goEditing);
    Show();
    grid.SetForeText(2, 2, "x");
    grid.CopyCells({2, 2, 2, 2});
    QStringList captions;
    bool enabledPaste = false;
    // The right click does not return while the menu is open, so the timer is started beforehand
    // and its code runs inside the menu's event loop.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        QAction* paste = nullptr;
        for (QAction* a : menu->actions()) {
            captions << a->text();
            if (a->text() == QString::fromUtf8("粘贴(&P)")) paste = a;
        }
        // Closing the menu lets the click return, so a missing item fails the checks instead of
        // leaving the test waiting.
        if (!paste) {
            menu->close();
            return;
        }
        enabledPaste = paste->isEnabled();
        menu->setActiveAction(paste);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(&Client(), Qt::RightButton, Qt::NoModifier, CentreOf(4, 3));
    EXPECT_EQ(captions.size(), 9);
    EXPECT_TRUE(enabledPaste);
    EXPECT_EQ(grid.CurrentCell(), (TCellCoord{4, 3}));
    EXPECT_EQ(grid.ForeText(4, 3), "x") << "paste at the right-clicked cell";
    ExpectQuiet();
}

// A structural operation repaints the window: the inserted row shows at once what the
// row it pushed down showed, and the client received a paint.
TEST_F(GridWidget, InsertRowRepaintsTheWindow) {
    grid.SetForeText(2, 2, "moved");
    Show();
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* E) override {
            if (E->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    const TRect r2 = grid.CellPixelRect(2, 2), r3 = grid.CellPixelRect(2, 3);
    const QRect cell2(r2.Left, r2.Top, r2.Right - r2.Left, r2.Bottom - r2.Top);
    const QRect cell3(r3.Left, r3.Top, r3.Right - r3.Left, r3.Bottom - r3.Top);
    // grab renders the widget through paint events of its own, so the counting filter goes in
    // after this grab and comes out before the second one.
    const QImage before = Client().grab().toImage();
    Client().installEventFilter(&counter);
    // The range is one row high, so one row goes in across columns 1 to 19 and the old row 2
    // becomes row 3.
    grid.InsertRow({1, 2, 19, 2});
    QApplication::processEvents();
    Client().removeEventFilter(&counter);
    EXPECT_GT(counter.paints, 0);
    EXPECT_EQ(grid.ForeText(2, 3), "moved");
    const QImage after = Client().grab().toImage();
    const QImage was = before.copy(cell2).convertToFormat(QImage::Format_RGB32);
    const QImage now = after.copy(cell3).convertToFormat(QImage::Format_RGB32);
    int differ = 0;
    for (int y = 0; y < was.height(); ++y)
        for (int x = 0; x < was.width(); ++x) differ += was.pixel(x, y) != now.pixel(x, y);
    // A pixel or two at the cell's edge may differ (the phase of a dotted line); the text does not.
    EXPECT_LE(differ, 2) << "row 3 shows the text row 2 showed";
    // The place the text left must change too, or the window would still show the old row 2.
    EXPECT_NE(after.copy(cell2), before.copy(cell2));
}

}  // namespace
}  // namespace tavo::qt::test
