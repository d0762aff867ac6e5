// The masked edit box on the headless platform: typing with and without a mask,
// caret and selection keys, the edit-control messages, the clipboard messages with
// awkward clipboard texts, validation on exit, posted messages and focus changes
// that name the other control.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/FocusLoggingEdit.h"
#include "platform/MaskEdit.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/RunTime.h"

using namespace tavo;
using namespace tavo::vk;

namespace {

// Drives one edit box through its key, character and message handlers on the headless platform and
// checks text, selection and caret after each step. Edit turns two of the box's virtual hooks into
// a switch and a counter, so a test can forbid changes or see a failed validation without an
// exception. The fixture gives each test a fresh platform and box, and its helpers feed keys and
// characters straight to the handlers. Codes below 32 passed to WMChar are Ctrl keys: 1 selects
// all, 3 copies, 8 is backspace, 22 pastes, 24 cuts and 26 undoes.
class Edit : public tavo::testing::TFocusLoggingEdit {
public:
    using TFocusLoggingEdit::TFocusLoggingEdit;
    bool CanModify = true;
    int ValidateErrors = 0;
    bool EditCanModify() override { return CanModify; }
    void ValidateError() override { ++ValidateErrors; }
};

class MaskEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The format settings are shared by the whole process, so a test that ran earlier could
        // otherwise leave its own behind.
        FormatSettings() = TFormatSettings{};
        edit.Name = "edit";
        // The expected format rectangle in EditControlMessages is derived from this size: 100 by
        // 30 less 4 each way gives 96 by 26.
        edit.SetBounds(0, 0, 100, 30);
        edit.HandleNeeded();
    }
    void Key(uint16_t K, TShiftState S = 0) { edit.KeyDown(K, S); }
    void Type(std::u32string_view S) {
        for (char32_t c : S) edit.WMChar(c);
    }
    // Gives the selection as "start,end" in characters. Start is the lower position whichever way
    // the selection was made, so the caret's end has to be checked through CaretPos.
    std::string Sel() {
        int32_t s = 0, e = 0;
        edit.EMGetSel(s, e);
        return std::to_string(s) + "," + std::to_string(e);
    }

    // A fresh platform before the box is made, so its window belongs to it.
    headless::HeadlessPlatform* platform = &headless::Reset();
    // Members are initialised in the order they are declared, so this one must stay below
    // platform.
    Edit edit{nullptr};
};

TEST_F(MaskEditTest, PlainTypingInsertsAtTheCaretUpToMaxLength) {
    Type(U"abc");
    EXPECT_EQ(edit.Text(), "abc");
    EXPECT_TRUE(edit.Modified());
    // Two steps left take the caret from 3 to 1, between a and b.
    Key(VK_LEFT);
    Key(VK_LEFT);
    Type(U"中");
    EXPECT_EQ(edit.Text(), "a中bc");
    // Lengths and positions count characters, not bytes: the Chinese character takes three bytes
    // in UTF-8 but adds one here.
    EXPECT_EQ(edit.GetTextLen(), 4);
    EXPECT_EQ(edit.SelStart(), 2);
    edit.WMChar(8);
    EXPECT_EQ(edit.Text(), "abc");
    Key(VK_DELETE);
    EXPECT_EQ(edit.Text(), "ac");
    // With "ac" in the box there is room for one more character: x goes in at 1, y and z are
    // dropped, and the caret stops at 2.
    edit.SetMaxLength(3);
    Type(U"xyz");
    EXPECT_EQ(edit.Text(), "axc");
    EXPECT_EQ(edit.SelStart(), 2);
    // Control characters other than the edit's own type nothing.
    Type(U"\t\r\x1b\x02");
    EXPECT_EQ(edit.Text(), "axc");
}

TEST_F(MaskEditTest, CaretAndSelectionKeys) {
    edit.SetText("one two three");
    // Text set by the program is no user change, and it puts the caret at the start.
    EXPECT_FALSE(edit.Modified());
    EXPECT_EQ(Sel(), "0,0");
    // The steps build on each other, each starting from the selection the one before left. With
    // Shift the caret end moves and the other end stays: from 7,8 Ctrl+Shift+Left gives 4,8 with
    // the caret at 4. Without Shift an arrow key first collapses the selection to its own side, so
    // Right turns 4,8 into 8,8.
    struct Step {
        uint16_t key;
        TShiftState shift;
        const char* sel;
        int32_t caret;
    } steps[] = {
        {VK_END, 0, "13,13", 13},          {VK_LEFT, ssCtrl, "8,8", 8},          {VK_LEFT, ssShift, "7,8", 7},
        {VK_LEFT, ssShift | ssCtrl, "4,8", 4}, {VK_RIGHT, 0, "8,8", 8},          {VK_HOME, ssShift, "0,8", 0},
        {VK_LEFT, 0, "0,0", 0},             {VK_RIGHT, ssCtrl, "4,4", 4},         {VK_END, ssCtrl | ssShift, "4,13", 13},
    };
    for (const Step& s : steps) {
        Key(s.key, s.shift);
        EXPECT_EQ(Sel(), s.sel) << s.key << " " << s.shift;
        EXPECT_EQ(edit.CaretPos(), s.caret) << s.key;
    }
}

TEST_F(MaskEditTest, EditControlMessages) {
    edit.SetText("12345");
    edit.EMSetSel(2147483647, -1);  // the caret to the end, nothing selected
    EXPECT_EQ(Sel(), "5,5");
    // An end of -1 means the end of the text, so this selects everything.
    edit.EMSetSel(0, -1);
    EXPECT_EQ(Sel(), "0,5");
    edit.EMSetSel(4, 1);  // reversed: the caret goes to the second position
    EXPECT_EQ(Sel(), "1,4");
    EXPECT_EQ(edit.CaretPos(), 1);
    // A start of -1 drops the selection, here leaving the caret at 1.
    edit.EMSetSel(-1, 0);
    EXPECT_EQ(Sel(), "1,1");
    // A position past the end is cut to the text length, 5.
    edit.SetSelStart(99);
    EXPECT_EQ(Sel(), "5,5");
    edit.SetSelStart(1);
    edit.SetSelLength(2);
    EXPECT_EQ(edit.SelLength(), 2);
    EXPECT_EQ(edit.FormatRect(), (TRect{0, 0, 96, 26}));  // the client area inside the sunken edge
    edit.EMSetRectNP({2, 2, 98, 30});
    EXPECT_EQ(edit.FormatRect(), (TRect{2, 2, 98, 30}));
    edit.EMScrollCaret();
}

TEST_F(MaskEditTest, MaskedTypingAndDeleting) {
    edit.SetEditMask("9999/99/99;1; ");
    // The dashes give way to the mask's own slashes, while the digits keep their slots.
    edit.SetText("2024-01-05");
    EXPECT_EQ(edit.EditText(), "2024/01/05");
    EXPECT_EQ(edit.Text(), "2024/01/05");
    // Positions 5 to 7 are the month. Typing over them blanks both slots and fills the first, so
    // nothing after them shifts left.
    edit.EMSetSel(5, 7);
    Type(U"3");
    EXPECT_EQ(edit.EditText(), "2024/3 /05");
    EXPECT_EQ(edit.SelStart(), 6);
    Type(U"x");  // refused with a beep
    EXPECT_EQ(platform->Beeps, 1);
    edit.WMChar(8);
    EXPECT_EQ(edit.EditText(), "2024/  /05");
    EXPECT_EQ(edit.SelStart(), 5);
    edit.WMChar(8);  // over the literal to the year's last digit
    EXPECT_EQ(edit.EditText(), "202 /  /05");
    EXPECT_EQ(edit.SelStart(), 3);
    // The slot at 3 is already blank, so Delete has nothing to change.
    Key(VK_DELETE);
    EXPECT_EQ(edit.EditText(), "202 /  /05");
    edit.SelectAll();
    Key(VK_DELETE);
    EXPECT_EQ(edit.EditText(), "    /  /  ");
    // EditText still shows the literals, but Text is empty once no slot is filled.
    EXPECT_EQ(edit.Text(), "");
}

TEST_F(MaskEditTest, EditCanModifyGuardsEveryChange) {
    edit.SetText("abc");
    edit.CanModify = false;
    // The clipboard needs text of its own, or the refused pastes would prove nothing.
    platform->SetClipboardText("zz");
    edit.SelectAll();
    Type(U"x\b");
    Key(VK_DELETE);
    edit.WMChar(22);
    edit.WMChar(24);
    edit.WMClear();
    Key(VK_INSERT, ssShift);
    EXPECT_EQ(edit.Text(), "abc");
    // The selection made before the refused changes is still there, which is why the whole text is
    // copied.
    edit.WMChar(3);  // copying changes nothing and is allowed
    EXPECT_EQ(platform->GetClipboardText(), "abc");
}

// Ctrl+Z (character 26) swaps the text with the one before the last change, a run
// of typing being one change; a second Ctrl+Z redoes.
TEST_F(MaskEditTest, CtrlZUndoesTheLastChangeAndASecondRedoesIt) {
    // One act on the box and the states around it. Undoing must bring back the selection as well
    // as the text, so both are recorded.
    struct Case {
        const char* name;
        const char* mask;
        const char* text;
        int32_t selStart, selEnd;
        std::function<void()> act;
        const char* after;  // the edit text after the act
        const char* undone;  // after Ctrl+Z
        const char* undoneSel;
    };
    const std::vector<Case> cases{
        {"a run of typing", "", "ab", 2, 2, [this] { Type(U"cde"); }, "abcde", "ab", "2,2"},
        {"typing after a caret move", "", "ab", 2, 2,
         [this] {
             Type(U"c");
             // Moving the caret ends the run of typing, so undo takes back x alone and leaves the
             // c typed before it.
             Key(VK_HOME);
             Type(U"x");
         },
         "xabc", "abc", "0,0"},
        {"backspace after typing", "", "ab", 2, 2,
         [this] {
             Type(U"cd");
             // A deletion after typing is a change of its own, so undo gives "abcd" and not "ab".
             edit.WMChar(8);
         },
         "abc", "abcd", "4,4"},
        {"typing over a selection", "", "hello", 1, 4, [this] { Type(U"i"); }, "hio", "hello", "1,4"},
        {"paste", "", "hello", 1, 4,
         [this] {
             platform->SetClipboardText("XY");
             edit.WMChar(22);
         },
         "hXYo", "hello", "1,4"},
        {"cut", "", "hello", 0, 2, [this] { edit.WMChar(24); }, "llo", "hello", "0,2"},
        {"Delete", "", "hello", 0, 0, [this] { Key(VK_DELETE); }, "ello", "hello", "0,0"},
        {"masked typing", "9999/99/99;1; ", "2024/01/05", 5, 7, [this] { Type(U"3"); }, "2024/3 /05",
         "2024/01/05", "5,7"},
        {"masked backspace", "9999/99/99;1; ", "2024/01/05", 4, 4, [this] { edit.WMChar(8); },
         "202 /01/05", "2024/01/05", "4,4"},
    };
    for (const Case& c : cases) {
        // The mask goes first so that the text is fitted to it. SetText then clears what the case
        // before left to undo, as the CanUndo check confirms.
        edit.SetEditMask(c.mask);
        edit.SetText(c.text);
        edit.EMSetSel(c.selStart, c.selEnd);
        EXPECT_FALSE(edit.CanUndo()) << c.name;
        c.act();
        EXPECT_EQ(edit.EditText(), c.after) << c.name;
        edit.WMChar(26);
        EXPECT_EQ(edit.EditText(), c.undone) << c.name;
        EXPECT_EQ(Sel(), c.undoneSel) << c.name;
        // The text is back as it was, but the box still counts as modified.
        EXPECT_TRUE(edit.Modified()) << c.name;
        edit.WMChar(26);
        EXPECT_EQ(edit.EditText(), c.after) << c.name << ": the second undo redoes";
    }
}

TEST_F(MaskEditTest, UndoIsForgottenBySetTextAndRefusedWhenTheBoxCannotChange) {
    Type(U"abc");
    edit.SetText("new");
    edit.WMChar(26);
    EXPECT_EQ(edit.Text(), "new");
    Type(U"x");
    // A new mask forgets the undo too, or Ctrl+Z would bring back text typed without the mask.
    edit.SetEditMask("999;1;_");
    const std::string masked = edit.EditText();
    edit.WMChar(26);
    EXPECT_EQ(edit.EditText(), masked);
    edit.SetEditMask("");
    edit.SetText("abc");
    edit.SetSelStart(3);
    Type(U"d");
    edit.CanModify = false;
    // The refused undo is not used up: once changes are allowed again, WMUndo still takes back the
    // d.
    edit.WMChar(26);
    EXPECT_EQ(edit.Text(), "abcd");
    edit.CanModify = true;
    edit.WMUndo();
    EXPECT_EQ(edit.Text(), "abc");
}

// A maxLength of 0 sets no limit, and caret counts characters. The clipboard is a std::string
// because one case holds NUL characters. The name becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores.
struct PasteCase {
    const char* name;
    std::string clipboard;
    const char* mask;
    int32_t maxLength;
    const char* before;
    int32_t selStart, selEnd;
    const char* after;
    int32_t caret;
};

class MaskEditPaste : public MaskEditTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(MaskEditPaste, ReplacesTheSelection) {
    const PasteCase& c = GetParam();
    edit.SetEditMask(c.mask);
    edit.SetMaxLength(c.maxLength);
    edit.SetText(c.before);
    edit.EMSetSel(c.selStart, c.selEnd);
    platform->SetClipboardText(c.clipboard);
    edit.WMChar(22);
    EXPECT_EQ(edit.EditText(), c.after);
    EXPECT_EQ(edit.SelStart(), c.caret);
    EXPECT_EQ(edit.SelLength(), 0);
}

// CutToMaxLength has room for 5 - 2 = 3 characters, so "123" goes in at 1 and the caret ends at 4.
// In NulAndControls the length 10 takes in the literal's closing NUL; both NULs and the \x01 are
// dropped, while tab and line break stay, though typing refuses them. Each invalid byte becomes
// one replacement character. Under a mask the x is skipped, and the caret passes the second colon
// to 6.
INSTANTIATE_TEST_SUITE_P(
    Clipboard, MaskEditPaste,
    ::testing::Values(
        PasteCase{"Plain", "xy", "", 0, "abcd", 1, 3, "axyd", 3},
        PasteCase{"Empty", "", "", 0, "abcd", 1, 3, "ad", 1},
        PasteCase{"CutToMaxLength", "123456", "", 5, "ab", 1, 1, "a123b", 4},
        PasteCase{"NulAndControls", std::string("a\0b\x01\tc\r\nd", 10), "", 0, "", 0, 0, "ab\tc\r\nd", 7},
        PasteCase{"InvalidUtf8", "\xFF\xFEok", "", 0, "", 0, 0, "\xEF\xBF\xBD\xEF\xBF\xBDok", 4},
        PasteCase{"Huge", std::string(200000, '7'), "", 10, "", 0, 0, "7777777777", 10},
        PasteCase{"MaskedTypesOneByOne", "12x34", "00:00:00;1; ", 0, "", 0, 0, "12:34:  ", 6},
        PasteCase{"MaskedOverSelection", "9", "9999/99/99;1; ", 0, "2024/01/05", 5, 10, "2024/9 /  ", 6}),
    [](const auto& Info) { return Info.param.name; });

TEST_F(MaskEditTest, CutCopiesThenClears) {
    edit.SetText("hello");
    edit.EMSetSel(1, 4);
    // Shift+Delete cuts and Ctrl+Insert copies, the older keys for the same commands.
    Key(VK_DELETE, ssShift);
    EXPECT_EQ(edit.Text(), "ho");
    EXPECT_EQ(platform->GetClipboardText(), "ell");
    edit.EMSetSel(0, 1);
    Key(VK_INSERT, ssCtrl);
    EXPECT_EQ(platform->GetClipboardText(), "h");
    edit.WMChar(1);
    EXPECT_EQ(Sel(), "0,2");
}

TEST_F(MaskEditTest, ValidationOnExitKeepsAnIncompleteEntry) {
    edit.SetEditMask("00:00:00;1; ");
    edit.SetFocus();
    // The 3 skips the colon and lands in slot 3, which leaves slot 4 as the first empty one.
    Type(U"083");
    ASSERT_EQ(edit.EditText(), "08:3 :  ");
    EXPECT_FALSE(edit.EntryComplete());
    headless::PeerOf(edit)->KillFocus();
    EXPECT_EQ(edit.ValidateErrors, 1);
    EXPECT_TRUE(edit.Focused());  // the focus came back to the box
    EXPECT_EQ(edit.SelStart(), 4);  // at the first empty required slot
    // Typing goes on from slot 4 and completes 08:30:00.
    Type(U"000");
    EXPECT_TRUE(edit.ValidateEdit());
    // An entry emptied throughout is no incomplete time.
    edit.SelectAll();
    Key(VK_DELETE);
    EXPECT_TRUE(edit.ValidateEdit());
    // Unmodified text is not checked.
    edit.SetText("1");
    EXPECT_TRUE(edit.ValidateEdit());
    EXPECT_EQ(edit.ValidateErrors, 1);
}

TEST_F(MaskEditTest, TheBaseValidateErrorRaises) {
    // The plain class is needed here, since Edit replaces ValidateError with a counter.
    TCustomMaskEdit plain(nullptr);
    plain.SetEditMask("0;1;_");
    plain.WMChar(U'x');
    // The digit slot refuses the x, so the entry is still empty and passes.
    EXPECT_TRUE(plain.ValidateEdit());
    plain.SetEditMask("00;1;_");
    plain.WMChar(U'1');
    EXPECT_THROW(plain.ValidateEdit(), Exception);
}

TEST_F(MaskEditTest, PostedMessagesRunInOrderAndDieWithTheirWindow) {
    std::vector<int> ran;
    edit.PostMessage([&] { ran.push_back(1); });
    edit.PostMessage([&] { ran.push_back(2); });
    {
        // This box is destroyed before the queue runs, so its message is dropped and
        // ProcessMessages counts two, not three.
        TCustomMaskEdit other(nullptr);
        other.PostMessage([&] { ran.push_back(3); });
    }
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(platform->ProcessMessages(), 2);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    // A message posted while the queue is running is handled, and counted, in the same call.
    edit.PostMessage([&] { edit.PostMessage([&] { ran.push_back(4); }); });
    EXPECT_EQ(platform->ProcessMessages(), 2);
    EXPECT_EQ(ran.back(), 4);
}

TEST_F(MaskEditTest, FocusChangesNameTheOtherControl) {
    Edit other(nullptr);
    // The focus log writes names, so both boxes need one; "-" stands for no control.
    other.Name = "other";
    other.HandleNeeded();
    edit.SetFocus();
    other.SetFocus();
    edit.SetFocus();
    headless::PeerOf(edit)->KillFocus();
    EXPECT_EQ(edit.Focus, (std::vector<std::string>{"set from -", "kill to other", "set from other", "kill to -"}));
    EXPECT_EQ(other.Focus, (std::vector<std::string>{"set from edit", "kill to edit"}));
}

}  // namespace
