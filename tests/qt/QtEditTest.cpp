// The edit box in a real Qt window: a text widget inside the owner's client area that
// shows the box's text and caret, real key presses and input method events reaching
// the box's handlers, clicks moving its caret, wrapping inside the box, the system
// clipboard, posted messages and focus changes naming the other control.
#include <QClipboard>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "QtTestSupport.h"
#include "platform/FocusLoggingEdit.h"
#include "platform/MaskEdit.h"
#include "platform/qt/QtEditPeer.h"

namespace tavo::qt::test {
namespace {

// Counts wheel-down calls for the wheel test. Returning true reports the wheel as handled, so the
// test can also require that the text widget itself has not scrolled.
class Box : public tavo::testing::TFocusLoggingEdit {
public:
    using TFocusLoggingEdit::TFocusLoggingEdit;
    int WheelDowns = 0;
    bool DoMouseWheelDown(TShiftState, TPoint) override {
        ++WheelDowns;
        return true;
    }
};

class QtEdit : public ::testing::Test {
protected:
    // Styles and bounds are set before a window exists. The flat look leaves a 1-pixel border, so
    // a box 120 wide has a client width of 118.
    QtEdit() {
        owner.Name = "owner";
        owner.Params.Style = WS_TABSTOP;
        owner.SetBounds(10, 10, 300, 200);
        box.Name = "box";
        box.SetCtl3D(false);
        box.SetBounds(20, 30, 120, 60);
    }
    // Gives the box real focus and lets pending events run before the focus log is cleared, so a
    // test sees only the focus changes it causes itself.
    void Show() {
        ASSERT_TRUE(host.Show());
        box.SetFocus();
        QApplication::processEvents();
        ASSERT_TRUE(box.Focused());
        box.Focus.clear();
    }
    // The cast to a reference throws std::bad_cast if the box's peer is of another type, so a
    // wrong peer fails the test at once.
    QPlainTextEdit& View() { return *dynamic_cast<QtEditPeer&>(box.Peer()).TextWidget(); }

    // The order matters: box takes the address of owner and host refers to it, so owner must be
    // built first and destroyed last.
    ProbeControl owner;
    Box box{&owner};
    Host host{owner};
};

TEST_F(QtEdit, TheTextWidgetSitsInsideTheFormattingRectangleOfTheOwnersClient) {
    Show();
    EXPECT_EQ(WidgetOf(box)->parentWidget(), PeerOf(owner)->Client());
    EXPECT_EQ(WidgetOf(box)->geometry(), QRect(20, 30, 120, 60));
    // A 1-pixel border (flat look), the text 2 pixels inside the client area.
    EXPECT_EQ(box.ClientWidth(), 118);
    // Right and bottom are exclusive edges: 116 - 2 gives the width 114 and 58 - 2 the height 56.
    box.EMSetRectNP({2, 2, 116, 58});
    EXPECT_EQ(View().geometry(), QRect(2, 2, 114, 56));
    EXPECT_EQ(View().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(QtEdit, RealKeyPressesEditTheBoxAndTheWidgetShowsItsTextAndCaret) {
    Show();
    QTest::keyClicks(&View(), "abcd");
    EXPECT_EQ(box.Text(), "abcd");
    EXPECT_EQ(View().toPlainText(), "abcd");
    // From 4 the caret goes to 3, then Shift+Left selects the "c" between 2 and 3 with the caret
    // at 2. The X replaces it, leaving the caret at 3, so Backspace removes the "x" and Delete the
    // "d" behind it.
    QTest::keyClick(&View(), Qt::Key_Left);
    QTest::keyClick(&View(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(box.SelStart(), 2);
    EXPECT_EQ(box.SelLength(), 1);
    EXPECT_EQ(View().textCursor().selectionStart(), 2);
    EXPECT_EQ(View().textCursor().position(), 2);  // the caret at the active end
    QTest::keyClick(&View(), Qt::Key_X);
    EXPECT_EQ(box.Text(), "abxd");
    QTest::keyClick(&View(), Qt::Key_Backspace);
    QTest::keyClick(&View(), Qt::Key_Delete);
    EXPECT_EQ(box.Text(), "ab");
    EXPECT_EQ(View().toPlainText(), "ab");
}

TEST_F(QtEdit, MaskedTypingThroughTheWidget) {
    box.SetEditMask("00:00:00;1; ");
    Show();
    QTest::keyClicks(&View(), "0830");
    // The digits land at 0, 1, 3 and 4, skipping the first colon, and the caret passes the second
    // one to stand at 6. Positions still empty show as spaces.
    EXPECT_EQ(View().toPlainText(), "08:30:  ");
    EXPECT_EQ(box.CaretPos(), 6);
    EXPECT_EQ(View().textCursor().position(), 6);
    // Complete, so that leaving the box at the end raises no validation error.
    QTest::keyClicks(&View(), "00");
    EXPECT_EQ(box.Text(), "08:30:00");
}

TEST_F(QtEdit, AClickInTheTextMovesTheCaretOfTheBox) {
    box.SetText("0123456789");
    Show();
    // This cursor is a copy, so placing it at 4 only measures where that position is drawn and
    // leaves the widget's own caret alone. Clicking one pixel right of its left edge makes 4 the
    // nearest position.
    QTextCursor at = View().textCursor();
    at.setPosition(4);
    const QRect r = View().cursorRect(at);
    QTest::mouseClick(View().viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.left() + 1, r.center().y()));
    EXPECT_EQ(box.CaretPos(), 4);
    EXPECT_EQ(box.SelLength(), 0);
    QTest::keyClick(&View(), Qt::Key_Z);
    EXPECT_EQ(box.Text(), "0123z456789");
}

TEST_F(QtEdit, LongTextWrapsInsideTheBox) {
    box.EMSetRectNP({2, 2, 116, 58});
    Show();
    box.SetText("a long line of text that cannot fit into one line of this narrow box");
    QApplication::processEvents();
    const QTextBlock block = View().document()->firstBlock();
    ASSERT_NE(block.layout(), nullptr);
    EXPECT_GT(block.layout()->lineCount(), 1);
    // A maximum of 0 means that no line reaches beyond the viewport, so the text was wrapped
    // rather than cut off.
    EXPECT_EQ(View().horizontalScrollBar()->maximum(), 0);
}

TEST_F(QtEdit, FontAndColoursComeFromTheBox) {
    TFont font;
    font.Name = "DejaVu Sans";
    font.Size = 14;
    font.Color = clRed;
    font.Style = FontStyleBit(fsBold);
    box.SetFont(font);
    box.SetColor(clYellow);
    Show();
    EXPECT_EQ(View().palette().color(QPalette::Base), QColor(255, 255, 0));
    EXPECT_EQ(View().palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_TRUE(View().font().bold());
}

TEST_F(QtEdit, PasteAndCutUseTheSystemClipboard) {
    Show();
    QGuiApplication::clipboard()->setText(QString::fromUtf8("粘贴"));
    QTest::keyClick(&View(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), "粘贴");
    box.SelectAll();
    QTest::keyClick(&View(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), "");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("粘贴"));
}

TEST_F(QtEdit, InputMethodTextIsTypedAndThePreeditShows) {
    Show();
    QInputMethodEvent preedit(QString::fromUtf8("biao"), {});
    QApplication::sendEvent(&View(), &preedit);
    EXPECT_EQ(box.Text(), "");
    // Text still being composed is held in the layout of the caret's block, not in the document,
    // which is why the box stays empty until the commit string arrives.
    EXPECT_EQ(View().textCursor().block().layout()->preeditAreaText(), QString::fromUtf8("biao"));
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("表格"));
    QApplication::sendEvent(&View(), &commit);
    EXPECT_EQ(box.Text(), "表格");
}

TEST_F(QtEdit, TheWheelOverTheTextIsTheBoxsWheel) {
    box.SetText("1\n2\n3\n4\n5\n6\n7\n8\n9");
    Show();
    // The position is read after the window is shown, since only a change caused by the wheel
    // event counts. A delta of -120 is one notch down.
    const int scrolled = View().verticalScrollBar()->value();
    QWheelEvent wheel(QPointF(5, 5), QPointF(View().viewport()->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(View().viewport(), &wheel);
    EXPECT_EQ(box.WheelDowns, 1);
    EXPECT_EQ(View().verticalScrollBar()->value(), scrolled);
}

TEST_F(QtEdit, PostedMessagesRunFromTheEventLoop) {
    Show();
    std::vector<int> ran;
    box.PostMessage([&] { ran.push_back(1); });
    box.PostMessage([&] { ran.push_back(2); });
    // Posting only queues the calls; they run in the order posted once the event loop turns.
    EXPECT_TRUE(ran.empty());
    QApplication::processEvents();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(QtEdit, FocusChangesNameTheOtherControl) {
    Show();
    owner.SetFocus();
    QApplication::processEvents();
    EXPECT_TRUE(owner.Focused());
    box.SetFocus();
    QApplication::processEvents();
    EXPECT_TRUE(box.Focused());
    EXPECT_EQ(box.Focus, (std::vector<std::string>{"kill to owner", "set from owner"}));
}

}  // namespace
}  // namespace tavo::qt::test
