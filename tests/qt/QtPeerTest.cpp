// The control's window on Qt: creation and size, scroll bars, keys, mouse,
// focus, timers, cursors, painting, pixel scrolling and the overlay figures.
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>

#include "QtTestSupport.h"
#include "platform/Application.h"
#include "platform/runtime/Exceptions.h"

namespace tavo::qt::test {
namespace {

using Strings = std::vector<std::string>;

// The shared setup: a control allowed both scroll bars, with a sunken edge and double clicks, in a
// host window. Tests that need other creation parameters change them before calling Show, because
// the window reads them when it is made.
class QtPeer : public ::testing::Test {
protected:
    QtPeer() {
        control.Params.Style = WS_TABSTOP | WS_HSCROLL | WS_VSCROLL;
        control.Params.ExStyle = WS_EX_CLIENTEDGE;
        control.Params.WindowClassStyle = CS_DBLCLKS;
        // With 2 pixels of edge on each side, 200x150 leaves the 196x146 client area that the
        // tests below count from.
        control.SetBounds(10, 20, 200, 150);
    }
    // The log is cleared last, so the messages from creation, the first size and the first focus
    // are gone and a test can compare the whole log with what it caused.
    void Show() {
        ASSERT_TRUE(host.Show());
        control.SetFocus();
        QApplication::processEvents();
        control.Log.clear();
    }
    QtControlPeer& Peer() { return *PeerOf(control); }
    QWidget& Client() { return *Peer().Client(); }

    // The host keeps to the control it is given, so the control is declared first and outlives it.
    ProbeControl control;
    Host host{control};
};

TEST_F(QtPeer, WindowIsMadeWhenFirstShownAndReportsItsSize) {
    // The widget exists from the start, but the control counts as having a window only once it is
    // shown. Until then no size is reported.
    EXPECT_NE(WidgetOf(control), nullptr);
    EXPECT_FALSE(control.HandleAllocated());
    EXPECT_TRUE(control.Lines("WMSize").empty());
    ASSERT_TRUE(host.Show());
    EXPECT_TRUE(control.HandleAllocated());
    EXPECT_TRUE(control.Showing());
    // The sunken edge takes 2 pixels on every side; no bar is shown yet.
    EXPECT_EQ(control.Lines("WMSize"), (Strings{"WMSize 196x146"}));
    EXPECT_EQ(WidgetOf(control)->geometry(), QRect(10, 20, 200, 150));
    EXPECT_EQ(Client().geometry(), QRect(2, 2, 196, 146));
}

// One combination of styles and the frame width, in pixels per side, that it should give.
struct FrameCase {
    const char* Name;
    uint32_t Style, ExStyle;
    int Frame;
    // GoogleTest prints a parameter through this function, so a failure shows the case's name and
    // not the bytes of the struct.
    friend void PrintTo(const FrameCase& C, std::ostream* Out) { *Out << C.Name; }
};

// Does not build on QtPeer: each case makes its own control, with the styles in place before the
// window is created.
class QtPeerFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(QtPeerFrame, ClientAreaIsTheWindowLessItsFrame) {
    const FrameCase& c = GetParam();
    ProbeControl control;
    control.Params.Style = c.Style;
    control.Params.ExStyle = c.ExStyle;
    control.SetBounds(0, 0, 100, 80);
    // Makes the window without showing it, which is enough for the first size message.
    control.HandleNeeded();
    EXPECT_EQ(control.ClientWidth(), 100 - 2 * c.Frame);
    EXPECT_EQ(control.ClientHeight(), 80 - 2 * c.Frame);
    EXPECT_EQ(control.Lines("WMSize"), (Strings{"WMSize " + std::to_string(100 - 2 * c.Frame) + "x" +
                                                     std::to_string(80 - 2 * c.Frame)}));
}

// The last case sets both styles and expects 2 pixels, not 3: the sunken edge replaces the plain
// border instead of adding to it.
INSTANTIATE_TEST_SUITE_P(QtPeer, QtPeerFrame,
                         ::testing::Values(FrameCase{"None", 0, 0, 0}, FrameCase{"Border", WS_BORDER, 0, 1},
                                           FrameCase{"ClientEdge", 0, WS_EX_CLIENTEDGE, 2},
                                           FrameCase{"ClientEdgeWins", WS_BORDER, WS_EX_CLIENTEDGE, 2}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(QtPeer, ResizingTheWidgetReachesTheControl) {
    Show();
    // The change comes from the Qt side, as a layout or a parent would make it. The control must
    // take over all four bounds and report one new client size, 300 - 4 by 120 - 4.
    WidgetOf(control)->setGeometry(5, 6, 300, 120);
    EXPECT_EQ(control.Left(), 5);
    EXPECT_EQ(control.Top(), 6);
    EXPECT_EQ(control.Width(), 300);
    EXPECT_EQ(control.Height(), 120);
    EXPECT_EQ(control.Lines("WMSize"), (Strings{"WMSize 296x116"}));
}

TEST_F(QtPeer, ALayoutSizesTheControl) {
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    // Without margins the control fills the form, so its bounds can be compared with 320x240
    // directly.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WidgetOf(control));
    form.resize(320, 240);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(control.Width(), 320);
    EXPECT_EQ(control.Height(), 240);
    EXPECT_EQ(control.ClientWidth(), 316);
    ASSERT_FALSE(control.Lines("WMSize").empty());
    // Only the last size is checked, as the layout may pass through others on the way.
    EXPECT_EQ(control.Lines("WMSize").back(), "WMSize 316x236");
    // The form is destroyed at the end of this test, before the control, and a QWidget deletes its
    // children. Taking the widget out first keeps the control's window from going with the form.
    layout->removeWidget(WidgetOf(control));
    WidgetOf(control)->setParent(nullptr);
}

TEST_F(QtPeer, SetBoundsMovesTheWidget) {
    Show();
    control.SetBounds(30, 40, 120, 90);
    EXPECT_EQ(WidgetOf(control)->geometry(), QRect(30, 40, 120, 90));
    // Both changes are set in one call, yet only the client size is reported: 120 - 4 by 90 - 4.
    EXPECT_EQ(control.Lines("WMSize"), (Strings{"WMSize 116x86"}));
    control.SetBounds(31, 40, 120, 90);  // a move alone does not change the client size
    EXPECT_EQ(control.Lines("WMSize").size(), 1u);
}

TEST_F(QtPeer, HidingTheControlHidesItsWindow) {
    Show();
    control.SetVisible(false);
    EXPECT_FALSE(WidgetOf(control)->isVisible());
    EXPECT_FALSE(control.Showing());
    control.SetVisible(true);
    EXPECT_TRUE(WidgetOf(control)->isVisible());
    EXPECT_TRUE(control.Showing());
}

TEST_F(QtPeer, ShowingChangesAreReported) {
    Show();
    // Hides the top window, not the control, so the control has to notice a change made to one of
    // its parents.
    host.Window().hide();
    host.Window().show();
    EXPECT_EQ(control.Lines("Showing"), (Strings{"Showing 0", "Showing 1"}));
}

// ---------------------------------------------------------------- scroll bars

TEST_F(QtPeer, ScrollRangeShowsAndHidesTheBarAndTheClientSizeFollows) {
    Show();
    // The thickness of a bar depends on the Qt style, so it is asked for and not written as a
    // number.
    const int bar = control.Peer().GetSystemMetrics(SM_CXVSCROLL);
    ASSERT_GT(bar, 0);
    control.Peer().SetScrollRange(SB_VERT, 0, 127, true);
    EXPECT_TRUE(Peer().ScrollBar(SB_VERT)->isVisible());
    EXPECT_EQ(control.ClientWidth(), 196 - bar);
    EXPECT_EQ(Client().width(), 196 - bar);
    control.Peer().SetScrollRange(SB_HORZ, 0, 127, true);
    EXPECT_EQ(control.ClientHeight(), 146 - control.Peer().GetSystemMetrics(SM_CYHSCROLL));
    // An empty range, 0 to 0, hides a bar again and gives its space back to the client area.
    control.Peer().SetScrollRange(SB_VERT, 0, 0, true);
    control.Peer().SetScrollRange(SB_HORZ, 0, 0, true);
    EXPECT_FALSE(Peer().ScrollBar(SB_VERT)->isVisible());
    EXPECT_FALSE(Peer().ScrollBar(SB_HORZ)->isVisible());
    EXPECT_EQ(control.ClientWidth(), 196);
    const std::string withV = "WMSize " + std::to_string(196 - bar) + "x146";
    const std::string withBoth =
        "WMSize " + std::to_string(196 - bar) + "x" + std::to_string(146 - control.Peer().GetSystemMetrics(SM_CYHSCROLL));
    const std::string withH = "WMSize 196x" + std::to_string(146 - control.Peer().GetSystemMetrics(SM_CYHSCROLL));
    // One size message for each of the four range changes: the vertical bar appears, the
    // horizontal joins it, the vertical goes, the horizontal goes.
    EXPECT_EQ(control.Lines("WMSize"), (Strings{withV, withBoth, withH, "WMSize 196x146"}));
    // Starting from -1 shows that the call really writes both values, as 0 is the expected answer.
    int32_t lo = -1, hi = -1;
    control.Peer().GetScrollRange(SB_VERT, lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
}

TEST_F(QtPeer, BarsNotAllowedByTheCreationParametersStayHidden) {
    // Leaves out WS_VSCROLL before the window is made. A vertical range set later must then
    // neither show a bar nor change the client size.
    control.Params.Style = WS_TABSTOP | WS_HSCROLL;
    Show();
    control.Peer().SetScrollRange(SB_VERT, 0, 127, true);
    EXPECT_FALSE(Peer().ScrollBar(SB_VERT)->isVisible());
    EXPECT_EQ(control.ClientWidth(), 196);
    EXPECT_TRUE(control.Lines("WMSize").empty());
}

TEST_F(QtPeer, ScrollPositionIsClampedAndShownOnTheBar) {
    Show();
    control.Peer().SetScrollRange(SB_VERT, 0, 127, true);
    control.Peer().SetScrollPos(SB_VERT, 40, true);
    EXPECT_EQ(control.Peer().GetScrollPos(SB_VERT), 40);
    EXPECT_EQ(Peer().ScrollBar(SB_VERT)->value(), 40);
    // A position beyond the range stops at its end, 127. Shrinking the range to 0..10 then pulls
    // the stored position down to 10 without another SetScrollPos.
    control.Peer().SetScrollPos(SB_VERT, 500, true);
    EXPECT_EQ(control.Peer().GetScrollPos(SB_VERT), 127);
    control.Peer().SetScrollRange(SB_VERT, 0, 10, true);
    EXPECT_EQ(control.Peer().GetScrollPos(SB_VERT), 10);
}

// A slider action as Qt names it and the scroll code the control should receive for it.
struct BarActionCase {
    const char* Name;
    QAbstractSlider::SliderAction Action;
    int Code;
    friend void PrintTo(const BarActionCase& C, std::ostream* Out) { *Out << C.Name; }
};

// Adds a parameter to the QtPeer fixture. WithParamInterface is used because QtPeer already
// derives from ::testing::Test, which TestWithParam would bring in a second time.
class QtPeerBarAction : public QtPeer, public ::testing::WithParamInterface<BarActionCase> {};

TEST_P(QtPeerBarAction, BarActionsBecomeScrollCodesAndLeaveTheThumbToTheControl) {
    Show();
    control.Peer().SetScrollRange(SB_VERT, 0, 127, true);
    control.Peer().SetScrollPos(SB_VERT, 50, true);
    // triggerAction does what a click on the bar would do. Qt would normally move the value too,
    // but this control does not answer the scroll code, so bar and stored position must both
    // remain at 50.
    Peer().ScrollBar(SB_VERT)->triggerAction(GetParam().Action);
    EXPECT_EQ(control.Lines("VScroll"), (Strings{"VScroll " + std::to_string(GetParam().Code) + " 50"}));
    EXPECT_EQ(Peer().ScrollBar(SB_VERT)->value(), 50);
    EXPECT_EQ(control.Peer().GetScrollPos(SB_VERT), 50);
}

INSTANTIATE_TEST_SUITE_P(
    QtPeer, QtPeerBarAction,
    ::testing::Values(BarActionCase{"LineUp", QAbstractSlider::SliderSingleStepSub, SB_LINEUP},
                      BarActionCase{"LineDown", QAbstractSlider::SliderSingleStepAdd, SB_LINEDOWN},
                      BarActionCase{"PageUp", QAbstractSlider::SliderPageStepSub, SB_PAGEUP},
                      BarActionCase{"PageDown", QAbstractSlider::SliderPageStepAdd, SB_PAGEDOWN},
                      BarActionCase{"Top", QAbstractSlider::SliderToMinimum, SB_TOP},
                      BarActionCase{"Bottom", QAbstractSlider::SliderToMaximum, SB_BOTTOM}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(QtPeer, ControlMovesTheThumbThroughSetScrollPos) {
    Show();
    control.Peer().SetScrollRange(SB_VERT, 0, 127, true);
    // The counterpart to the test above: here the handler answers the code by setting a position,
    // 0 + 5, and the bar follows.
    control.OnVScroll = [&](int Code, int) {
        if (Code == SB_LINEDOWN) control.Peer().SetScrollPos(SB_VERT, control.Peer().GetScrollPos(SB_VERT) + 5, true);
    };
    Peer().ScrollBar(SB_VERT)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Peer().ScrollBar(SB_VERT)->value(), 5);
}

TEST_F(QtPeer, DraggingTheThumbTracksAndEndsWithThumbPosition) {
    Show();
    control.Peer().SetScrollRange(SB_VERT, 0, 127, true);
    control.Peer().SetScrollPos(SB_VERT, 10, true);
    QScrollBar* bar = Peer().ScrollBar(SB_VERT);
    // Stands in for the mouse: press the thumb, move it to 60 and 70, let go. Each move is
    // reported with code 5 (SB_THUMBTRACK) and the release with code 4 (SB_THUMBPOSITION) at the
    // last place.
    bar->setSliderDown(true);
    bar->setSliderPosition(60);
    bar->setSliderPosition(70);
    EXPECT_EQ(bar->sliderPosition(), 70);  // the thumb follows the pointer while dragged
    bar->setSliderDown(false);
    EXPECT_EQ(control.Lines("VScroll"), (Strings{"VScroll 5 60", "VScroll 5 70", "VScroll 4 70"}));
    // The control did not move the thumb: it goes back where the control keeps it.
    EXPECT_EQ(bar->value(), 10);
}

// ---------------------------------------------------------------- keyboard

struct KeyCase {
    const char* Name;
    int Key;
    Qt::KeyboardModifiers Modifiers;
    const char* Text;
    // The whole log expected: "KeyDown" with the virtual key and the shift state (1 Shift, 2 Alt,
    // 4 Ctrl), then "Char" with the character code if the key types one.
    std::vector<std::string> Log;
    friend void PrintTo(const KeyCase& C, std::ostream* Out) { *Out << C.Name; }
};

// The QtPeer fixture with one key press as its parameter.
class QtPeerKeys : public QtPeer, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(QtPeerKeys, KeyPressesBecomeKeyDownAndCharacters) {
    const KeyCase& c = GetParam();
    // The control asks for arrows, Tab and characters, so that no key in the table is kept back
    // for moving the focus.
    control.DlgCode = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
    Show();
    QKeyEvent press(QEvent::KeyPress, c.Key, c.Modifiers, QString::fromUtf8(c.Text));
    QApplication::sendEvent(WidgetOf(control), &press);
    EXPECT_TRUE(press.isAccepted());
    EXPECT_EQ(control.Log, c.Log);
}

// The cases where key and text part ways matter most. Shift+1 comes from Qt as Key_Exclam but must
// be key 49 with character 33. Keypad 5 is key 101, not 53. Alt+X and Delete carry text in Qt yet
// type nothing, while Shift+Tab has no text and still types 9. The Chinese character has no known
// key, so only its code, 20013 (U+4E2D), arrives.
INSTANTIATE_TEST_SUITE_P(
    QtPeer, QtPeerKeys,
    ::testing::Values(
        KeyCase{"Letter", Qt::Key_A, Qt::NoModifier, "a", {"KeyDown 65 0", "Char 97"}},
        KeyCase{"ShiftLetter", Qt::Key_A, Qt::ShiftModifier, "A", {"KeyDown 65 1", "Char 65"}},
        KeyCase{"CtrlLetter", Qt::Key_C, Qt::ControlModifier, "\x03", {"KeyDown 67 4", "Char 3"}},
        KeyCase{"AltLetterTypesNothing", Qt::Key_X, Qt::AltModifier, "x", {"KeyDown 88 2"}},
        KeyCase{"Digit", Qt::Key_7, Qt::NoModifier, "7", {"KeyDown 55 0", "Char 55"}},
        KeyCase{"ShiftedDigitIsTheDigitKey", Qt::Key_Exclam, Qt::ShiftModifier, "!", {"KeyDown 49 1", "Char 33"}},
        KeyCase{"KeypadDigit", Qt::Key_5, Qt::KeypadModifier, "5", {"KeyDown 101 0", "Char 53"}},
        KeyCase{"Left", Qt::Key_Left, Qt::NoModifier, "", {"KeyDown 37 0"}},
        KeyCase{"ShiftDown", Qt::Key_Down, Qt::ShiftModifier, "", {"KeyDown 40 1"}},
        KeyCase{"CtrlHome", Qt::Key_Home, Qt::ControlModifier, "", {"KeyDown 36 4"}},
        KeyCase{"PageDown", Qt::Key_PageDown, Qt::NoModifier, "", {"KeyDown 34 0"}},
        KeyCase{"F2", Qt::Key_F2, Qt::NoModifier, "", {"KeyDown 113 0"}},
        KeyCase{"DeleteTypesNothing", Qt::Key_Delete, Qt::NoModifier, "\x7f", {"KeyDown 46 0"}},
        KeyCase{"Enter", Qt::Key_Return, Qt::NoModifier, "\r", {"KeyDown 13 0", "Char 13"}},
        KeyCase{"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", {"KeyDown 27 0", "Char 27"}},
        KeyCase{"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", {"KeyDown 8 0", "Char 8"}},
        KeyCase{"Tab", Qt::Key_Tab, Qt::NoModifier, "\t", {"KeyDown 9 0", "Char 9"}},
        KeyCase{"ShiftTab", Qt::Key_Backtab, Qt::ShiftModifier, "", {"KeyDown 9 1", "Char 9"}},
        KeyCase{"Chinese", Qt::Key_unknown, Qt::NoModifier, "中", {"Char 20013"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(QtPeer, KeyReleasesBecomeKeyUpButNotAutoRepeats) {
    Show();
    // The last argument marks this release as an auto-repeat. Qt sends such releases while a key
    // is held, so only the second, real one may be logged.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier, "b", true);
    QApplication::sendEvent(WidgetOf(control), &repeat);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_B, Qt::ShiftModifier, "B");
    QApplication::sendEvent(WidgetOf(control), &release);
    EXPECT_EQ(control.Log, (Strings{"KeyUp 66 1"}));
}

TEST_F(QtPeer, KeysHeldAreReportedAsPressed) {
    Show();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(WidgetOf(control), &press);
    // 116 is the virtual key of F5, three after the 113 of F2. The state is set by the press and
    // cleared by the release that the widget receives.
    EXPECT_TRUE(control.Peer().KeyPressed(116));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(WidgetOf(control), &release);
    EXPECT_FALSE(control.Peer().KeyPressed(116));
}

TEST_F(QtPeer, ArrowsReachTheControlOnlyWhenItAsksForThem) {
    Show();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(WidgetOf(control), &press);
    // The control has not asked for arrows here. Leaving the event unaccepted lets Qt pass it on,
    // and nothing may be logged.
    EXPECT_FALSE(press.isAccepted());
    EXPECT_TRUE(control.Log.empty());
}

// What the control asks for, and whether Tab is then delivered to it or moves the focus on.
struct TabCase {
    const char* Name;
    int DlgCode;
    bool Delivered;
    friend void PrintTo(const TabCase& C, std::ostream* Out) { *Out << C.Name; }
};

class QtPeerTab : public ::testing::TestWithParam<TabCase> {};

TEST_P(QtPeerTab, TabReachesTheControlOnlyWithWantTab) {
    // Declared before the control so that it is destroyed after it. The line edit belongs to the
    // window and gives Tab somewhere to go.
    QWidget window;
    ProbeControl control;
    control.Params.Style = WS_TABSTOP;
    control.DlgCode = GetParam().DlgCode;
    control.SetBounds(0, 0, 100, 100);
    SetParentWidget(control, &window);
    auto* edit = new QLineEdit(&window);
    edit->setGeometry(0, 120, 100, 20);
    Host host(control, &window);
    ASSERT_TRUE(host.Show());
    control.SetFocus();
    // Tab is sent to the control, so it must hold the focus first; otherwise the checks on who has
    // it afterwards would mean nothing.
    ASSERT_TRUE(control.Focused());
    control.Log.clear();
    QTest::keyClick(WidgetOf(control), Qt::Key_Tab);
    if (GetParam().Delivered) {
        EXPECT_EQ(control.Lines("KeyDown"), std::vector<std::string>{"KeyDown 9 0"});
        EXPECT_TRUE(control.Focused());
    } else {
        EXPECT_TRUE(control.Lines("KeyDown").empty());
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_EQ(control.Lines("KillFocus"), (Strings{"KillFocus"}));
    }
}

INSTANTIATE_TEST_SUITE_P(QtPeer, QtPeerTab,
                         ::testing::Values(TabCase{"WantTab", DLGC_WANTTAB | DLGC_WANTARROWS, true},
                                           TabCase{"ArrowsOnly", DLGC_WANTARROWS, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The control's answer when asked about a special key, and whether Enter should then reach it.
struct SpecialKeyCase {
    const char* Name;
    int Want;
    bool ReachesControl;
    friend void PrintTo(const SpecialKeyCase& C, std::ostream* Out) { *Out << C.Name; }
};

class QtPeerSpecialKey : public ::testing::TestWithParam<SpecialKeyCase> {};

TEST_P(QtPeerSpecialKey, EnterInADialogGoesToTheDefaultButtonUnlessTheControlClaimsIt) {
    QDialog dialog;
    ProbeControl control;
    control.Params.Style = WS_TABSTOP;
    control.WantSpecialKey = GetParam().Want;
    control.SetBounds(0, 0, 100, 100);
    SetParentWidget(control, &dialog);
    auto* ok = new QPushButton("OK", &dialog);
    ok->setGeometry(0, 110, 60, 25);
    // A QDialog clicks its default button when Enter is left unhandled by the focused widget. That
    // makes the two outcomes exclusive: either the control logs the key or the button is clicked.
    ok->setDefault(true);
    bool clicked = false;
    QObject::connect(ok, &QPushButton::clicked, [&] { clicked = true; });
    Host host(control, &dialog);
    ASSERT_TRUE(host.Show());
    control.SetFocus();
    control.Log.clear();
    QTest::keyClick(WidgetOf(control), Qt::Key_Return);
    EXPECT_EQ(!control.Lines("KeyDown 13").empty(), GetParam().ReachesControl);
    EXPECT_EQ(clicked, !GetParam().ReachesControl);
}

INSTANTIATE_TEST_SUITE_P(QtPeer, QtPeerSpecialKey,
                         ::testing::Values(SpecialKeyCase{"Claimed", 1, true}, SpecialKeyCase{"NotClaimed", 0, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(QtPeer, EnterOnAPlainFormAlwaysReachesTheControl) {
    Show();
    QTest::keyClick(WidgetOf(control), Qt::Key_Return);
    // The control claims nothing here, but unlike a dialog this window has no default button to
    // take the key, so Enter is delivered.
    EXPECT_EQ(control.Lines("KeyDown 13").size(), 1u);
}

TEST_F(QtPeer, InputMethodTextArrivesAsCharacters) {
    Show();
    QInputMethodEvent event;
    event.setCommitString(QString::fromUtf8("表格"));
    QApplication::sendEvent(WidgetOf(control), &event);
    // A commit string has no keys behind it, so there is one Char for each character and no
    // KeyDown: 34920 is U+8868 and 26684 is U+683C.
    EXPECT_EQ(control.Log, (Strings{"Char 34920", "Char 26684"}));
}

// ---------------------------------------------------------------- focus

TEST_F(QtPeer, FocusChangesReachTheControl) {
    auto* other = new QLineEdit(&host.Window());
    other->setGeometry(250, 10, 100, 20);
    other->show();
    // Called after the line edit is added, so the control starts with the focus and an empty log,
    // and the two focus changes below are all that is recorded.
    Show();
    EXPECT_TRUE(control.Focused());
    other->setFocus();
    EXPECT_FALSE(control.Focused());
    control.SetFocus();
    EXPECT_TRUE(control.Focused());
    EXPECT_EQ(control.Log, (Strings{"KillFocus", "SetFocus"}));
}

// ---------------------------------------------------------------- mouse

TEST_F(QtPeer, MouseEventsArriveInClientCoordinatesWithButtonsInTheShiftState) {
    Show();
    QTest::mousePress(&Client(), Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 12));
    EXPECT_TRUE(control.MouseCapture());
    // Built by hand to say that the left button is held during the move: no button caused the
    // event, but the buttons argument carries the left one.
    QMouseEvent move(QEvent::MouseMove, QPointF(15, 16), Client().mapToGlobal(QPointF(15, 16)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Client(), &move);
    QTest::mouseRelease(&Client(), Qt::LeftButton, Qt::NoModifier, QPoint(15, 16));
    EXPECT_FALSE(control.MouseCapture());
    QTest::mouseClick(&Client(), Qt::RightButton, Qt::ControlModifier, QPoint(3, 4));
    const std::string shiftLeft = std::to_string(ssShift | ssLeft), left = std::to_string(ssLeft),
                      ctrlRight = std::to_string(ssCtrl | ssRight), ctrl = std::to_string(ssCtrl);
    // A line holds the button (0 left, 1 right), the shift state and the position. The state at a
    // release no longer includes the button let go, so the left release shows 0 and the right one
    // only Ctrl.
    EXPECT_EQ(control.Lines("Mouse"), (Strings{"MouseDown 0 " + shiftLeft + " 10,12", "MouseMove " + left + " 15,16", "MouseUp 0 0 15,16",
                            "MouseDown 1 " + ctrlRight + " 3,4", "MouseUp 1 " + ctrl + " 3,4"}));
}

// What a widget receives for a double click: press, release, double click, release.
void DoubleClick(QWidget& W, QPoint P) {
    QTest::mousePress(&W, Qt::LeftButton, Qt::NoModifier, P);
    QTest::mouseRelease(&W, Qt::LeftButton, Qt::NoModifier, P);
    // Qt sends this event in place of the second press, so the control has to derive its second
    // MouseDown from it.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(P), W.mapToGlobal(QPointF(P)), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(&W, &dbl);
    QTest::mouseRelease(&W, Qt::LeftButton, Qt::NoModifier, P);
}

TEST_F(QtPeer, DoubleClickFiresDblClickThenADoubleMouseDown) {
    Show();
    DoubleClick(Client(), QPoint(5, 5));
    std::vector<std::string> seen;
    // Keeps only mouse and double-click lines, since the clicks may log other things as well.
    // Their order is part of the test: DblClick comes before the MouseDown that carries ssDouble.
    for (const auto& l : control.Log)
        if (l.rfind("Mouse", 0) == 0 || l == "DblClick") seen.push_back(l);
    const std::string left = std::to_string(ssLeft), dbl = std::to_string(ssLeft | ssDouble);
    EXPECT_EQ(seen, (Strings{"MouseDown 0 " + left + " 5,5", "MouseUp 0 0 5,5", "DblClick",
                                  "MouseDown 0 " + dbl + " 5,5", "MouseUp 0 0 5,5"}));
}

TEST_F(QtPeer, WithoutDoubleClickStyleASecondClickIsAPress) {
    // Without CS_DBLCLKS in the class style, Qt's double-click event must count as an ordinary
    // press, which makes two MouseDown lines and no DblClick.
    control.Params.WindowClassStyle = 0;
    Show();
    DoubleClick(Client(), QPoint(5, 5));
    EXPECT_TRUE(control.Lines("DblClick").empty());
    EXPECT_EQ(control.Lines("MouseDown").size(), 2u);
}

TEST_F(QtPeer, WheelNotchesBecomeWheelUpAndDown) {
    Show();
    auto wheel = [&](int Delta) {
        QWheelEvent e(QPointF(5, 5), Client().mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, Delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&Client(), &e);
    };
    // A notch is 120. One notch up gives one call and -240 gives two down, while a step of 60 is
    // kept until the next completes the notch, so the last two events make a single WheelUp.
    wheel(120);
    wheel(-240);
    wheel(60);
    wheel(60);
    EXPECT_EQ(control.Log, (Strings{"WheelUp", "WheelDown", "WheelDown", "WheelUp"}));
}

TEST_F(QtPeer, ExplicitCaptureLastsUntilTheButtonsAreUp) {
    Show();
    control.SetMouseCapture(true);
    EXPECT_TRUE(control.MouseCapture());
    // Capture asked for by the control is a real Qt mouse grab on the client widget. It must end
    // with the release, or the client would go on receiving the mouse events of other widgets.
    EXPECT_EQ(QWidget::mouseGrabber(), &Client());
    QTest::mousePress(&Client(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    QTest::mouseRelease(&Client(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    EXPECT_FALSE(control.MouseCapture());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// ---------------------------------------------------------------- cursors and timers

TEST_F(QtPeer, CursorsMapToQtShapesAndRegisteredImages) {
    Show();
    control.SetCursor(crHSplit);
    EXPECT_EQ(Client().cursor().shape(), Qt::SplitHCursor);
    control.SetCursor(crSizeNS);
    EXPECT_EQ(Client().cursor().shape(), Qt::SizeVerCursor);

    TCursorImage image;
    image.Width = image.Height = 16;
    image.HotX = 7;
    image.HotY = 8;
    // One value for each pixel, 16 x 16 = 256. The image is registered under a number, which
    // SetCursor then accepts like a built-in cursor.
    image.Pixels.assign(256, 0xFF000000);
    Screen().SetCursor(4711, image);
    control.SetCursor(4711);
    EXPECT_EQ(Client().cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(Client().cursor().hotSpot(), QPoint(7, 8));
    EXPECT_EQ(Client().cursor().pixmap().size(), QSize(16, 16));
}

TEST_F(QtPeer, PointerMovesAskTheControlForItsCursor) {
    Show();
    // Only changes what the control answers when asked. The shown cursor follows at the next
    // pointer move without a button.
    control.Cursor = crVSplit;
    QTest::mouseMove(&Client(), QPoint(20, 20));
    QMouseEvent move(QEvent::MouseMove, QPointF(21, 20), Client().mapToGlobal(QPointF(21, 20)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&Client(), &move);
    EXPECT_EQ(Peer().ShownCursor(), crVSplit);
    EXPECT_EQ(Client().cursor().shape(), Qt::SplitVCursor);
    // While a button is down the cursor stays as it was.
    control.Cursor = crSizeAll;
    QTest::mousePress(&Client(), Qt::LeftButton, Qt::NoModifier, QPoint(21, 20));
    QMouseEvent drag(QEvent::MouseMove, QPointF(25, 20), Client().mapToGlobal(QPointF(25, 20)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Client(), &drag);
    EXPECT_EQ(Peer().ShownCursor(), crVSplit);
    QTest::mouseRelease(&Client(), Qt::LeftButton, Qt::NoModifier, QPoint(25, 20));
    // The release asks the control again, so the cursor chosen during the drag appears now without
    // a further move.
    EXPECT_EQ(Peer().ShownCursor(), crSizeAll);
}

TEST_F(QtPeer, TimersTickUntilKilled) {
    Show();
    control.Peer().SetTimer(1, 5);
    // Waits until two ticks have come, for at most two seconds, so a slow machine does not fail
    // the test. Two are needed to show that the timer repeats.
    EXPECT_TRUE(QTest::qWaitFor([&] { return control.Lines("Timer").size() >= 2; }, 2000));
    EXPECT_EQ(control.Lines("Timer").front(), "Timer 1");
    control.Peer().KillTimer(1);
    const size_t ticks = control.Lines("Timer").size();
    // Long enough for several more ticks at this interval, had the timer not been stopped.
    QTest::qWait(50);
    EXPECT_EQ(control.Lines("Timer").size(), ticks);
}

// ---------------------------------------------------------------- painting

TEST_F(QtPeer, UpdatePaintsWhatWasInvalidatedAtOnce) {
    Show();
    // Showing the window has already painted it a number of times, so the test compares with the
    // count at this point.
    const int before = control.Paints;
    control.Peer().InvalidateRect(Rect(0, 0, 10, 10));
    control.Update();
    EXPECT_EQ(control.Paints, before + 1);
    control.Update();  // nothing pending any more
    EXPECT_EQ(control.Paints, before + 1);
}

TEST_F(QtPeer, PaintGoesThroughTheControlsCanvas) {
    control.OnPaint = [](TCanvas& C) {
        C.Brush.Color = clRed;
        // Much larger than the client area on purpose: the paint must be clipped to it, so that
        // the edge checked below stays intact.
        C.FillRect(Rect(0, 0, 1000, 1000));
    };
    Show();
    control.Invalidate();
    control.Update();
    const QImage shot = ScreenImage(Client());
    EXPECT_EQ(shot.pixel(5, 5), qRgb(255, 0, 0));
    // The frame around the client area is the sunken edge.
    const QImage frame = ScreenImage(*WidgetOf(control));
    // The edge is grey on the left, at column 0, and white on the right, at column 199, the last
    // of the 200.
    EXPECT_EQ(frame.pixel(0, 10), qRgb(0x80, 0x80, 0x80));
    EXPECT_EQ(frame.pixel(199, 10), qRgb(255, 255, 255));
}

TEST_F(QtPeer, ScrollWindowMovesPixelsAndRepaintsOnlyTheUncoveredStrip) {
    // First a picture whose columns differ; then the control would paint grey
    // everywhere, so whatever is not grey after the scroll was moved, not painted.
    bool striped = true;
    control.OnPaint = [&](TCanvas& C) {
        for (int x = 0; x < 300; ++x) {
            // As 7 is odd, x * 7 in the low byte does not repeat within 256 columns, so each of
            // the 196 visible columns has its own colour. Only the low byte is set, so none of
            // them can be the grey painted later.
            C.Brush.Color = striped ? static_cast<TColor>((x * 7) & 0xFF) : clGray;
            C.FillRect(Rect(x, 0, x + 1, 300));
        }
    };
    Show();
    control.Invalidate();
    control.Update();
    const QImage before = ScreenImage(Client());
    striped = false;
    // Moves the picture 10 pixels left. Column x then shows what was at x + 10, up to 185, and
    // columns 186 to 195 are uncovered. SW_INVALIDATE marks that strip for the Update that
    // follows.
    control.Peer().ScrollWindowEx(-10, 0, Rect(0, 0, 196, 146), SW_INVALIDATE);
    control.Update();
    const QImage after = ScreenImage(Client());
    for (int x : {0, 50, 185}) EXPECT_EQ(after.pixel(x, 20), before.pixel(x + 10, 20)) << x;
    for (int x : {186, 195}) EXPECT_EQ(after.pixel(x, 20), qRgb(0x80, 0x80, 0x80)) << x;
}

TEST_F(QtPeer, ScreenCanvasFiguresToggleAndSurviveRepaints) {
    control.OnPaint = [](TCanvas& C) {
        C.Brush.Color = clWhite;
        C.FillRect(Rect(0, 0, 1000, 1000));
    };
    Show();
    // Figures drawn on the screen canvas are kept in an overlay and drawn over each repaint.
    // Drawing one again takes it away, as inverting pixels twice would.
    TCanvas& screen = control.Peer().ScreenCanvas();
    screen.DrawFocusRect(Rect(10, 10, 50, 40));
    EXPECT_EQ(Peer().Overlay().Figures().size(), 1u);
    control.Invalidate();
    control.Update();
    QImage shot = ScreenImage(Client());
    EXPECT_EQ(shot.pixel(10, 10), qRgb(0, 0, 0));  // inverted white
    // A point inside the rectangle: only its outline is inverted.
    EXPECT_EQ(shot.pixel(30, 25), qRgb(255, 255, 255));

    // Another figure (a different line) is kept apart; the same one drawn again goes.
    screen.Pen.Mode = pmXor;
    screen.Pen.Color = clWhite;
    // MoveTo and LineTo together make one figure. To remove it, both have to be repeated with the
    // same pen and the same points, as is done further down.
    screen.MoveTo(0, 60);
    screen.LineTo(100, 60);
    EXPECT_EQ(Peer().Overlay().Figures().size(), 2u);
    screen.DrawFocusRect(Rect(10, 10, 50, 40));
    screen.MoveTo(0, 60);
    screen.LineTo(100, 60);
    EXPECT_TRUE(Peer().Overlay().Figures().empty());
    control.Invalidate();
    control.Update();
    shot = ScreenImage(Client());
    EXPECT_EQ(shot.pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(20, 60), qRgb(255, 255, 255));
}

TEST_F(QtPeer, ErasingAFigureUnderAnotherClipStillRemovesIt) {
    Show();
    TCanvas& screen = control.Peer().ScreenCanvas();
    screen.SetClipRect(Rect(0, 0, 100, 100));
    screen.DrawFocusRect(Rect(10, 10, 50, 40));
    // Both clips contain the whole rectangle and differ only in their corner. The second drawing
    // must still match the first, or a focus rectangle would be left behind.
    screen.SetClipRect(Rect(5, 5, 100, 100));
    screen.DrawFocusRect(Rect(10, 10, 50, 40));
    EXPECT_TRUE(Peer().Overlay().Figures().empty());
}

TEST_F(QtPeer, RecreateWndReadsTheCreationParametersAgain) {
    Show();
    control.Peer().SetScrollRange(SB_VERT, 0, 127, true);
    // Drops the size message caused by the bar, so that the only one left comes from the new
    // window: 200 - 2 by 150 - 2.
    control.Log.clear();
    control.Params.ExStyle = 0;
    control.Params.Style = WS_TABSTOP | WS_BORDER;
    control.RecreateWnd();
    EXPECT_EQ(control.ClientWidth(), 198);  // a 1-pixel border, and the bar's range is gone
    int32_t lo = -1, hi = -1;
    control.Peer().GetScrollRange(SB_VERT, lo, hi);
    EXPECT_EQ(hi, 0);
    EXPECT_EQ(control.Lines("WMSize"), (Strings{"WMSize 198x148"}));
}

TEST_F(QtPeer, AControlOwnedByAControlLivesInItsClientArea) {
    // Local to the test, so the child is destroyed before the control that owns it.
    ProbeControl child(&control);
    EXPECT_EQ(WidgetOf(child)->parentWidget(), &Client());
    Show();
    child.SetBounds(5, 6, 40, 20);
    EXPECT_TRUE(WidgetOf(child)->isVisible());
    // The position counts from the owner's client area, not from its outer edge, because the
    // client widget is the parent.
    EXPECT_EQ(WidgetOf(child)->geometry(), QRect(5, 6, 40, 20));
}

TEST_F(QtPeer, ExceptionsFromHandlersGoToTheExceptionHandler) {
    std::vector<std::string> caught;
    // The handler refers to the local list and stays set beyond this test, so it has to be taken
    // out again before the list is gone.
    SetExceptionHandler([&](const std::exception& E) { caught.emplace_back(E.what()); });
    control.DlgCode = DLGC_WANTCHARS;
    // Thrown while the key press is being handled. The handler gets the message, and the same key
    // press must still go on to deliver its character.
    control.OnKeyDownHook = [] { throw Exception("boom"); };
    Show();
    QTest::keyClick(WidgetOf(control), Qt::Key_A);
    SetExceptionHandler(nullptr);
    EXPECT_EQ(caught, (Strings{"boom"}));
    EXPECT_EQ(control.Lines("Char"), (Strings{"Char 97"}));  // the character still comes
}

// Whatever a handler throws stays out of Qt's event loop (where it would end
// the program) and is reported like a std::exception, naming what was thrown.
TEST_F(QtPeer, ThrowsOfOtherTypesAreReportedLikeTheRest) {
    struct NotAStdException {};
    // An int, a C string, a local type and a std::string: none derives from std::exception, so
    // what() has to be made from the type's name.
    std::vector<std::function<void()>> throwers = {
        [] { throw 42; },
        [] { throw "text"; },
        [] { throw NotAStdException{}; },
        [] { throw std::string("a string"); },
    };
    std::vector<std::string> caught;
    SetExceptionHandler([&](const std::exception& E) { caught.emplace_back(E.what()); });
    control.DlgCode = DLGC_WANTCHARS;
    Show();
    for (auto& thrower : throwers) {
        control.OnKeyDownHook = thrower;
        QTest::keyClick(WidgetOf(control), Qt::Key_A);
    }
    control.OnKeyDownHook = nullptr;
    // Painting is a second way in from Qt's event loop, apart from the keys, and must report
    // throws in the same manner.
    control.OnPaint = [](TCanvas&) { throw 7; };
    control.Invalidate();
    control.Update();
    QApplication::processEvents();
    // Stops the throwing before the handler is taken out, so a later repaint has nothing left to
    // report.
    control.OnPaint = nullptr;
    SetExceptionHandler(nullptr);
    // At least five, not exactly five, because the window may be painted more than once while the
    // paint handler throws.
    ASSERT_GE(caught.size(), 5u);
    EXPECT_EQ(caught[0], "Exception of type int");
    EXPECT_EQ(caught[1], "Exception of type char const*");
    // Looks for a part of the name only: a local type's name includes the place where it is
    // declared, and that of std::string differs between standard libraries.
    EXPECT_NE(caught[2].find("NotAStdException"), std::string::npos) << caught[2];
    EXPECT_NE(caught[3].find("basic_string"), std::string::npos) << caught[3];
    EXPECT_EQ(caught[4], "Exception of type int");
    EXPECT_EQ(control.Lines("Char").size(), 4u);  // every character still comes
}

TEST_F(QtPeer, ParentDeletingTheWindowFirstLeavesTheControlWithoutOne) {
    // On the heap because the test deletes it itself, taking the control's widget along as its
    // child.
    auto* window = new QWidget;
    SetParentWidget(control, window);
    control.HandleNeeded();
    delete window;
    EXPECT_EQ(WidgetOf(control), nullptr);
    EXPECT_FALSE(control.HandleAllocated());
    // With the widget gone, these calls must do without it. The scroll position simply reads as 0.
    control.Invalidate();
    control.SetBounds(0, 0, 10, 10);
    control.Peer().SetScrollRange(SB_VERT, 0, 5, true);
    EXPECT_EQ(control.Peer().GetScrollPos(SB_VERT), 0);
}

}  // namespace
}  // namespace tavo::qt::test
