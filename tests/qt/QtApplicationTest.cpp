// The Qt platform's application services: message boxes, the clipboard, popup
// menus, the screen, and the key numbers.
#include <QAbstractButton>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "QtTestSupport.h"
#include "platform/Application.h"
#include "platform/Menus.h"
#include "platform/qt/QtKeys.h"

namespace tavo::qt::test {
namespace {

// ---------------------------------------------------------------- message boxes

struct BoxCase {
    // gtest builds the test's name from this, so it may hold only letters, digits and underscores.
    const char* Name;
    uint32_t Flags;
    QMessageBox::Icon Icon;
    // In ascending order of the enum values, Ok before Cancel, because the test sorts what it
    // reads from the box.
    std::vector<QMessageBox::StandardButton> Buttons;
    QMessageBox::StandardButton Default;
    QMessageBox::StandardButton Press;  // NoButton: press Escape
    int Answer;
    // gtest finds this by argument-dependent lookup and prints the name of a case instead of its
    // bytes.
    friend void PrintTo(const BoxCase& C, std::ostream* Out) { *Out << C.Name; }
};

class QtMessageBox : public ::testing::TestWithParam<BoxCase> {};

// MessageBox does not return until the box is answered, so a zero timer started first runs inside
// the box's event loop. It waits up to 2000 ms for the box, copies what the box shows into locals
// that are still there after the call, and then answers it.
TEST_P(QtMessageBox, ShowsCaptionTextIconButtonsAndAnswers) {
    const BoxCase& c = GetParam();
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::vector<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton def = QMessageBox::NoButton;
    bool seen = false;
    // The box is modal: a timer looks at it and answers it.
    QTimer::singleShot(0, [&] {
        (void)QTest::qWaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; }, 2000);
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen = true;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        for (QAbstractButton* b : box->buttons()) buttons.push_back(box->standardButton(b));
        // The order in which the box lists its buttons is not what is tested, so the list is
        // sorted before the comparison.
        std::sort(buttons.begin(), buttons.end());
        def = box->standardButton(box->defaultButton());
        // The answer comes last, since it closes the box that was being read.
        if (c.Press == QMessageBox::NoButton)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(c.Press)->click();
    });
    const int answer = MessageBox("单元格[3,2]内容不合法,请写入正确的数值。", "提示", c.Flags);
    // Without a box the values below would still be the initial ones, so comparing them would say
    // nothing.
    ASSERT_TRUE(seen);
    EXPECT_EQ(title, QString::fromUtf8("提示"));
    EXPECT_EQ(text, QString::fromUtf8("单元格[3,2]内容不合法,请写入正确的数值。"));
    EXPECT_EQ(icon, c.Icon);
    EXPECT_EQ(buttons, c.Buttons);
    EXPECT_EQ(def, c.Default);
    EXPECT_EQ(answer, c.Answer);
}

using SB = QMessageBox::StandardButton;
// Escape gives IDOK when OK is the only button and IDCANCEL when there is a Cancel. MB_DEFBUTTON2
// moves only the default: with Cancel as the default, a click on OK still answers IDOK.
INSTANTIATE_TEST_SUITE_P(
    QtPlatform, QtMessageBox,
    ::testing::Values(
        BoxCase{"InformationOk", MB_OK | MB_ICONINFORMATION, QMessageBox::Information, {SB::Ok}, SB::Ok, SB::Ok, IDOK},
        BoxCase{"ErrorEscapeIsOk", MB_OK | MB_ICONERROR, QMessageBox::Critical, {SB::Ok}, SB::Ok, SB::NoButton, IDOK},
        BoxCase{"QuestionOk", MB_OKCANCEL | MB_ICONQUESTION, QMessageBox::Question, {SB::Ok, SB::Cancel}, SB::Ok, SB::Ok, IDOK},
        BoxCase{"QuestionCancel", MB_OKCANCEL | MB_ICONQUESTION, QMessageBox::Question, {SB::Ok, SB::Cancel}, SB::Ok,
                SB::Cancel, IDCANCEL},
        BoxCase{"DefaultCancel", MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, QMessageBox::Question,
                {SB::Ok, SB::Cancel}, SB::Cancel, SB::Ok, IDOK},
        BoxCase{"EscapeIsCancel", MB_OKCANCEL | MB_ICONWARNING, QMessageBox::Warning, {SB::Ok, SB::Cancel}, SB::Ok,
                SB::NoButton, IDCANCEL}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------- clipboard

class QtClipboard : public ::testing::Test {
protected:
    // The clipboard is shared by the whole process and outlives a test, so what an earlier test
    // left would break the checks for no data.
    void SetUp() override { QGuiApplication::clipboard()->clear(); }
    void TearDown() override {
        if (!OpenClipboard()) return;  // leave it closed for the next test
        CloseClipboard();
    }
};

TEST_F(QtClipboard, PrivateFormatRoundTripsBytes) {
    const uint16_t format = RegisterClipboardFormat("Caldervon TavoGrid");
    // The zeros at the start and in the middle, and the bytes above 0x7F, would be lost or changed
    // if the block were handled as text.
    const std::vector<uint8_t> bytes = {0, 1, 2, 0xFF, 0, 0x80, 'a'};
    ASSERT_TRUE(OpenClipboard());
    EmptyClipboard();
    SetClipboardData(format, bytes);
    CloseClipboard();
    // Qt is asked directly, with the clipboard closed, to see the name under which the block is
    // published. Qt uses this MIME form for Windows formats that have no MIME type of their own.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat("application/x-qt-windows-mime;value=\"Caldervon TavoGrid\""));
    ASSERT_TRUE(OpenClipboard());
    EXPECT_EQ(GetClipboardData(format), bytes);
    EXPECT_EQ(GetClipboardDataSize(format), bytes.size());
    CloseClipboard();
}

// One close is enough after a refused second open, so opens are not counted.
TEST_F(QtClipboard, OpenFailsWhileAnotherOpenIsInProgress) {
    ASSERT_TRUE(OpenClipboard());
    EXPECT_FALSE(OpenClipboard());
    CloseClipboard();
    EXPECT_TRUE(OpenClipboard());
    CloseClipboard();
}

TEST_F(QtClipboard, PlainTextRoundTripsAndReplacesTheBlock) {
    const uint16_t format = RegisterClipboardFormat("Caldervon TavoGrid");
    ASSERT_TRUE(OpenClipboard());
    EmptyClipboard();
    SetClipboardData(format, {1, 2, 3});
    CloseClipboard();
    // Another program puts text only: the block is gone, the text is there.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("测试数据A"));
    EXPECT_EQ(Platform().GetClipboardText(), std::optional<std::string>("测试数据A"));
    ASSERT_TRUE(OpenClipboard());
    EXPECT_FALSE(GetClipboardData(format));
    EXPECT_EQ(GetClipboardDataSize(format), 0u);
    CloseClipboard();
    Platform().SetClipboardText("abc");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "abc");
}

TEST_F(QtClipboard, EmptyClipboardRemovesEveryFormat) {
    const uint16_t format = RegisterClipboardFormat("Caldervon TavoGrid");
    QGuiApplication::clipboard()->setText("left over");
    ASSERT_TRUE(OpenClipboard());
    // This drops the text set through Qt above; without it the text check below would still find
    // that text.
    EmptyClipboard();
    SetClipboardData(format, {9});
    CloseClipboard();
    EXPECT_FALSE(Platform().GetClipboardText());
    ASSERT_TRUE(OpenClipboard());
    EXPECT_EQ(GetClipboardData(format), std::vector<uint8_t>{9});
    CloseClipboard();
}

TEST_F(QtClipboard, NothingOfAFormatGivesNoData) {
    ASSERT_TRUE(OpenClipboard());
    // A registered name is not enough: the format must also have been put on the clipboard.
    EXPECT_FALSE(GetClipboardData(RegisterClipboardFormat("Caldervon TavoGrid")));
    EXPECT_FALSE(GetClipboardData(0x1234));  // a number nobody registered
    CloseClipboard();
    EXPECT_FALSE(Platform().GetClipboardText());
}

// ---------------------------------------------------------------- popup menus

TEST(QtPopupMenu, ShowsTheItemsAndRunsTheChosenOne) {
    TPopupMenu menu;
    std::vector<std::string> clicked;
    // The parent takes over the item, and the pointer that Add returns is used to hang sub-items
    // under it. The click handler captures the caption pointer by value, which stays valid because
    // the captions are string literals.
    auto add = [&](TMenuItem& Parent, const char* Caption, bool Enabled = true, bool Visible = true) {
        auto item = std::make_unique<TMenuItem>();
        item->Caption = Caption;
        item->Enabled = Enabled;
        item->Visible = Visible;
        item->OnClick = [&clicked, Caption](TObject*) { clicked.emplace_back(Caption); };
        return Parent.Add(std::move(item));
    };
    add(menu.Items, "剪切(&T)");
    add(menu.Items, "复制(&C)");
    add(menu.Items, "-");
    TMenuItem* insert = add(menu.Items, "插入(&I)...");
    add(*insert, "插入整行");
    add(*insert, "插入整列", false);
    add(menu.Items, "粘贴(&P)", false);
    add(menu.Items, "hidden", true, false);

    QStringList shown, subItems;
    std::vector<bool> enabled;
    QTimer::singleShot(0, [&] {
        (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000);
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup) return;
        for (QAction* a : popup->actions()) {
            shown << (a->isSeparator() ? QString("-") : a->text());
            enabled.push_back(a->isEnabled());
            // The submenu is read through its action without being opened; disabled entries get a
            // suffix, so one list shows both text and state.
            if (a->menu())
                for (QAction* s : a->menu()->actions()) subItems << s->text() + (s->isEnabled() ? "" : " (off)");
        }
        // Index 1 is 复制(&C); making it active and pressing Return chooses it as the keyboard does.
        popup->setActiveAction(popup->actions().at(1));
        QTest::keyClick(popup, Qt::Key_Return);
    });
    // Popup returns only after the menu is closed, so the lists and the click are complete below.
    menu.Popup(100, 100);
    EXPECT_EQ(shown, QStringList({QString::fromUtf8("剪切(&T)"), QString::fromUtf8("复制(&C)"), "-",
                                  QString::fromUtf8("插入(&I)..."), QString::fromUtf8("粘贴(&P)")}));
    // One flag for each shown action: the separator counts as enabled and the invisible item has
    // no entry, so six added items give five.
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, true, true, false}));
    EXPECT_EQ(subItems, QStringList({QString::fromUtf8("插入整行"), QString::fromUtf8("插入整列 (off)")}));
    EXPECT_EQ(clicked, std::vector<std::string>{"复制(&C)"});
}

TEST(QtPopupMenu, DismissedMenuRunsNothing) {
    TPopupMenu menu;
    bool clicked = false;
    auto item = std::make_unique<TMenuItem>();
    item->Caption = "x";
    item->OnClick = [&](TObject*) { clicked = true; };
    menu.Items.Add(std::move(item));
    QTimer::singleShot(0, [] {
        (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000);
        if (QWidget* popup = QApplication::activePopupWidget()) QTest::keyClick(popup, Qt::Key_Escape);
    });
    menu.Popup(10, 10);
    EXPECT_FALSE(clicked);
}

// ---------------------------------------------------------------- screen

TEST(QtScreen, ResolutionAndFontNames) {
    EXPECT_GT(Platform().ScreenPixelsPerInchX(), 0);
    EXPECT_GT(Platform().ScreenPixelsPerInchY(), 0);
    // The names below need the AR PL UMing fonts on the machine that runs the test.
    const std::vector<std::string> fonts = Screen().Fonts();
    EXPECT_NE(std::find(fonts.begin(), fonts.end(), "宋体"), fonts.end());
    // The face that stands in for 宋体 is listed by that name only, and so are its other names.
    EXPECT_EQ(std::find(fonts.begin(), fonts.end(), "AR PL UMing CN"), fonts.end());
    EXPECT_EQ(std::find(fonts.begin(), fonts.end(), "SimSun"), fonts.end());
    EXPECT_NE(std::find(fonts.begin(), fonts.end(), "AR PL UMing TW"), fonts.end()) << "another family";
}

// ---------------------------------------------------------------- keys

struct VkCase {
    int Key;
    Qt::KeyboardModifiers Modifiers;
    uint16_t Vk;
};

// The keypad modifier decides between two numbers for one character: 9 gives '9' (57) on the main
// row and 96 + 9 = 105 on the keypad, an asterisk '8' or 106. Shifted characters lead back to the
// key that carries them on a US layout, so @ gives '2', and colon and semicolon share 186. The
// left arrow keeps 37 with the keypad modifier, and an unknown key gives 0.
TEST(QtKeys, QtKeysMapToVirtualKeyNumbers) {
    const VkCase cases[] = {
        {Qt::Key_Backspace, {}, 8},   {Qt::Key_Tab, {}, 9},        {Qt::Key_Backtab, {}, 9},
        {Qt::Key_Return, {}, 13},     {Qt::Key_Enter, Qt::KeypadModifier, 13},
        {Qt::Key_Shift, {}, 16},      {Qt::Key_Control, {}, 17},   {Qt::Key_Alt, {}, 18},
        {Qt::Key_Pause, {}, 19},      {Qt::Key_CapsLock, {}, 20},  {Qt::Key_Escape, {}, 27},
        {Qt::Key_Space, {}, 32},      {Qt::Key_PageUp, {}, 33},    {Qt::Key_PageDown, {}, 34},
        {Qt::Key_End, {}, 35},        {Qt::Key_Home, {}, 36},      {Qt::Key_Left, {}, 37},
        {Qt::Key_Up, {}, 38},         {Qt::Key_Right, {}, 39},     {Qt::Key_Down, {}, 40},
        {Qt::Key_Insert, {}, 45},     {Qt::Key_Delete, {}, 46},    {Qt::Key_0, {}, '0'},
        {Qt::Key_9, {}, '9'},         {Qt::Key_A, {}, 'A'},        {Qt::Key_Z, {}, 'Z'},
        {Qt::Key_F1, {}, 112},        {Qt::Key_F2, {}, 113},       {Qt::Key_F12, {}, 123},
        {Qt::Key_0, Qt::KeypadModifier, 96}, {Qt::Key_9, Qt::KeypadModifier, 105},
        {Qt::Key_Asterisk, Qt::KeypadModifier, 106}, {Qt::Key_Plus, Qt::KeypadModifier, 107},
        {Qt::Key_Minus, Qt::KeypadModifier, 109},    {Qt::Key_Period, Qt::KeypadModifier, 110},
        {Qt::Key_Slash, Qt::KeypadModifier, 111},    {Qt::Key_Left, Qt::KeypadModifier, 37},
        {Qt::Key_ParenRight, {}, '0'}, {Qt::Key_At, {}, '2'},      {Qt::Key_Asterisk, {}, '8'},
        {Qt::Key_Semicolon, {}, 186}, {Qt::Key_Colon, {}, 186},    {Qt::Key_Equal, {}, 187},
        {Qt::Key_Plus, {}, 187},      {Qt::Key_Comma, {}, 188},    {Qt::Key_Minus, {}, 189},
        {Qt::Key_Underscore, {}, 189}, {Qt::Key_Period, {}, 190},  {Qt::Key_Slash, {}, 191},
        {Qt::Key_QuoteLeft, {}, 192}, {Qt::Key_BracketLeft, {}, 219}, {Qt::Key_Backslash, {}, 220},
        {Qt::Key_BracketRight, {}, 221}, {Qt::Key_Apostrophe, {}, 222}, {Qt::Key_QuoteDbl, {}, 222},
        {Qt::Key_unknown, {}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(VirtualKeyOf(c.Key, c.Modifiers), c.Vk) << std::hex << c.Key;
}

TEST(QtKeys, ShiftStatesOfKeysAndMouse) {
    EXPECT_EQ(ShiftOf(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier), ssShift | ssCtrl | ssAlt);
    // The keypad modifier tells where a key sits and not that a shift key is held, so it sets no
    // bit.
    EXPECT_EQ(ShiftOf(Qt::KeypadModifier), 0);
    // Keys and mouse buttons share one set of bits, so the button states come through the same
    // function.
    EXPECT_EQ(ShiftOf(Qt::NoModifier, Qt::LeftButton | Qt::RightButton | Qt::MiddleButton), ssLeft | ssRight | ssMiddle);
}

}  // namespace
}  // namespace tavo::qt::test
