// The two texts of a cell: number, date and time rules, the messages, the order
// of the text events, the editor hand-over and the message boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/model/CellStoreTestSupport.h"
#include "grid/model/CellText.h"

namespace tavo {
namespace {

using testing::GridFixture;
using testing::MergeForTest;

// Checks how a cell's front and back texts are validated, stored, announced and shown. The first
// tests call FormatNumberText directly, and the later ones go through SetForeText, SetBackText and
// the editor's SetCellEditText. A new front text passes through the rules of the cell's data
// style, then the set event, then the record, and causes a repaint if that text is the one shown;
// a refused text ends in a message box instead. The headless platform records messages and
// repaints, and the fixture resets it and the global format settings for each test, so tests may
// change the separators freely.
class CellTextTest : public GridFixture {};

TEST_F(CellTextTest, FormatNumberTextAppliesTheCellsNumberRules) {
    struct Case {
        const char* Text;
        // The integer and decimal lengths of a cell, in the order in which FormatNumberText takes
        // them.
        int Int, Dec;
        bool TrailingZero, ZeroNull, ThousandSep;
        const char* Result;
    };
    // The text is rounded to Dec decimals and then loses trailing decimal zeros unless
    // TrailingZero is set: "1234.5" becomes 1234.50 and then "1234.5". Halves round away from
    // zero, so "0.125" gives "0.13" and "2.5" with no decimals gives "3". "-0.001" rounds to "0"
    // without a sign. ZeroNull turns a zero into an empty text, also when it is written "0.000". A
    // text of nothing but a sign, blanks or separators counts as empty, not as an error.
    const Case cases[] = {
        {"1234.5", 3, 2, false, false, false, "1234.5"},
        {"1234.5", 3, 2, true, false, false, "1234.50"},
        {"1234.5", 3, 2, false, false, true, "1,234.5"},
        {"1234.5", 3, 2, true, false, true, "1,234.50"},
        {"1,234", 3, 2, false, false, false, "1234"},
        {"  42  ", 3, 2, false, false, false, "42"},
        {"7", 3, 0, false, false, false, "7"},
        {"-5", 3, 2, false, false, false, "-5"},
        {"0", 3, 2, false, true, false, ""},
        {"0.000", 3, 2, false, true, false, ""},
        {"0", 3, 2, false, false, false, "0"},
        {"0.001", 3, 2, false, false, false, "0"},
        {"-0.001", 3, 2, false, false, false, "0"},
        {"-", 3, 2, false, false, false, ""},
        {"", 3, 2, false, false, false, ""},
        {" , ", 3, 2, false, false, false, ""},
        {"0.125", 3, 2, true, false, false, "0.13"},
        {"2.5", 3, 0, false, false, false, "3"},
        {"1234567.891", 3, 2, false, false, true, "1,234,567.89"},
        {"1.5", 3, 5, true, false, false, "1.50000"},
        {"100", 3, 2, false, false, false, "100"},    // only decimals lose their zeros
        {"1e3", 3, 2, false, false, false, "1000"},
        {"99999", 2, 2, false, false, false, "99999"},  // IntLength never limits the digits
        {"12", 1000000000, 2, false, false, false, "12"},
        {"1234.5", 3, -1, false, false, false, "1235"},
        // Padding on the right (a negative width) hides the zeros from the stripping step.
        {"1.5", -8, 2, false, false, false, "1.50"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "'" << k.Text << "' " << k.Int << "." << k.Dec << " tz" << k.TrailingZero
                                          << " zn" << k.ZeroNull << " ts" << k.ThousandSep);
        EXPECT_EQ(FormatNumberText(k.Text, k.Int, k.Dec, k.TrailingZero, k.ZeroNull, k.ThousandSep), k.Result);
    }
}

// Blanks around a number are accepted, but a blank inside it, as in "1 2", is an error. The
// exception leaves FormatNumberText; turning it into a message is up to the caller that sets a
// cell's text.
TEST_F(CellTextTest, FormatNumberTextRaisesTheConversionErrorForNonNumbers) {
    for (const char* text : {"12a", "abc", "1.2.3", "--1", "1 2"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(FormatNumberText(text, 3, 2, false, false, false), EConvertError);
    }
}

// The rules under both separator pairs: trailing zeros are decimals only after
// the decimal separator, so a thousand separator "." never takes the zeros of
// the units, and every stored text reads back as the same number.
TEST_F(CellTextTest, NumberRulesFollowTheDecimalSeparatorUnderBothSeparatorPairs) {
    struct Case {
        const char* Text;  // written with the pair's own separators
        int Dec;
        bool TrailingZero, ThousandSep;
        const char* Result;
        double Value;  // what the result reads back as
    };
    // A pair of separators with its cases, whose texts and results are written with these
    // separators.
    struct Pair {
        char Decimal, Thousand;
        std::vector<Case> Cases;
    };
    // The case "1230" with "." as thousand separator is the critical one. It becomes "1.230", and
    // if the last zero were taken for a decimal zero, "1.23" would remain, which reads back as
    // 123.
    const Pair pairs[] = {
        {'.', ',', {
            {"1230", 0, false, true, "1,230", 1230},
            {"1230", 0, false, false, "1230", 1230},
            {"1230", 2, false, true, "1,230", 1230},
            {"1230.5", 2, false, true, "1,230.5", 1230.5},
            {"1230.5", 2, true, true, "1,230.50", 1230.5},
            {"1,000,000", 0, false, true, "1,000,000", 1000000},
            {"100", 2, false, false, "100", 100},
            {"0.5", 0, false, true, "1", 1},
        }},
        {',', '.', {
            {"1230", 0, false, true, "1.230", 1230},
            {"1230", 0, false, false, "1230", 1230},
            {"1230", 2, false, true, "1.230", 1230},
            {"1230,5", 2, false, true, "1.230,5", 1230.5},
            {"1230,5", 2, true, true, "1.230,50", 1230.5},
            {"1.000.000", 0, false, true, "1.000.000", 1000000},
            {"100", 2, false, false, "100", 100},
            {"1.234,5", 2, false, false, "1234,5", 1234.5},
            {" 1.234,5 ", 2, true, false, "1234,50", 1234.5},
            {"0,5", 0, false, true, "1", 1},
        }},
    };
    for (const Pair& p : pairs) {
        // The settings are global and read at the time of the call, so both must be set before the
        // first case of the pair is formatted.
        FormatSettings().DecimalSeparator = p.Decimal;
        FormatSettings().ThousandSeparator = p.Thousand;
        for (const Case& k : p.Cases) {
            SCOPED_TRACE(::testing::Message() << "'" << k.Text << "' dec " << p.Decimal << " dl" << k.Dec << " tz"
                                              << k.TrailingZero << " ts" << k.ThousandSep);
            std::string result = FormatNumberText(k.Text, 3, k.Dec, k.TrailingZero, false, k.ThousandSep);
            EXPECT_EQ(result, k.Result);
            // Thousand separators are removed before the conversion, then the number is read with
            // the current decimal separator: "1.230,5" becomes "1230,5" and reads as 1230.5.
            EXPECT_EQ(StrToFloat(StripThousandSeparators(result)), k.Value);
            // Stored again, the text stays as it is.
            EXPECT_EQ(FormatNumberText(result, 3, k.Dec, k.TrailingZero, false, k.ThousandSep), result);
        }
    }
}

// The same rule seen through a grid. The text is first set by code and then handed over again as
// the editor would do it, and neither way may change the value or show a message.
TEST_F(CellTextTest, NumberCellKeepsItsValueWithFullStopAsThousandSeparator) {
    FormatSettings().DecimalSeparator = ',';
    FormatSettings().ThousandSeparator = '.';
    TTavoGrid grid(nullptr);
    TCellInfo& cell = grid.GetCellInfo(2, 3);
    cell.DataStyle = dsNumber;
    cell.ThousandSep = true;
    // With no decimals, the only separator in the stored text is the thousand separator, so the
    // zero at the end belongs to the units.
    cell.DecLength = 0;
    grid.SetForeText(2, 3, "1230");
    EXPECT_EQ(cell.ForeText, "1.230");
    // Written back through the editor, the stored text keeps its value.
    grid.SetCellEditText(2, 3, "1.230");
    EXPECT_EQ(cell.ForeText, "1.230");
    EXPECT_TRUE(Platform().Messages.empty());
}

// ---------------------------------------------------------------- SetForeText

struct Observed {
    std::vector<std::string> Events;
};

TEST_F(CellTextTest, FrontTextIsValidatedAndStoredInItsCanonicalForm) {
    struct Case {
        TDataStyle Style;
        const char* Text;
        const char* Stored;
    };
    // Each style has its own canonical form: a date is padded to "2024-01-05", and a time gets
    // two-digit hours and its seconds, so "8:30" becomes "08:30:00". Plain text keeps even its
    // outer blanks. In the formula "=A1+1" the empty cell A1 counts as 0, which gives 1.
    const Case cases[] = {
        {dsText, " anything 12a ", " anything 12a "},
        // A formula cell shows the value of a text beginning with "=" (its back text
        // keeps the formula); another text stays as it is.
        {dsFormula, "=A1+1", "1"},
        {dsFormula, "A1+1", "A1+1"},
        {dsNumber, "1,234.5", "1234.5"},
        {dsNumber, "-", ""},
        {dsDate, "2024/1/5", "2024-01-05"},
        {dsDate, "2024-01-05", "2024-01-05"},
        {dsTime, "8:30", "08:30:00"},
        {dsTime, "20:30:05", "20:30:05"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Text);
        TTavoGrid grid(nullptr);
        grid.GetCellInfo(2, 3).DataStyle = k.Style;
        grid.SetForeText(2, 3, k.Text);
        std::string s;
        grid.GetForeText(2, 3, s);
        EXPECT_EQ(s, k.Stored);
        EXPECT_TRUE(Platform().Messages.empty());
    }
}

// A refused text must leave no trace but its message: the old text stays, the set event does not
// fire and nothing is repainted.
TEST_F(CellTextTest, InvalidFrontTextShowsTheCellsMessageAndChangesNothing) {
    struct Case {
        TDataStyle Style;
        const char* Text;
        const char* Message;
    };
    // The message names the cell as column, then row, and ends with the kind of value that was
    // expected: a number, a date or a time.
    const Case cases[] = {
        {dsNumber, "12a", "单元格[2,3]内容不合法,请写入正确的数值。"},
        {dsDate, "2024/13/45", "单元格[2,3]内容不合法,请写入正确的日期。"},
        {dsTime, "25:00", "单元格[2,3]内容不合法,请写入正确的时间。"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Text);
        // The platform is shared by all cases of this test, so messages of the case before have to
        // go for the count of 1 to hold.
        Platform().Messages.clear();
        TTavoGrid grid(nullptr);
        auto& window = Window(grid);
        TCellInfo& cell = grid.GetCellInfo(2, 3);
        cell.DataStyle = k.Style;
        // Set directly in the record, which fires no event and asks for no repaint, so the checks
        // below see only what SetForeText does.
        cell.ForeText = "old";
        int fired = 0;
        grid.OnSetForeText = [&](TObject*, int32_t, int32_t, TText&) { ++fired; };
        grid.SetForeText(2, 3, k.Text);
        EXPECT_EQ(cell.ForeText, "old");
        EXPECT_EQ(fired, 0);
        EXPECT_TRUE(window.Invalidated.empty());
        // Stops the test here if there is no message, because the next lines read the first entry.
        ASSERT_EQ(Platform().Messages.size(), 1u);
        EXPECT_EQ(Platform().Messages[0].Text, k.Message);
        EXPECT_EQ(Platform().Messages[0].Caption, "提示");
        EXPECT_EQ(Platform().Messages[0].Flags, MB_OK | MB_ICONERROR);
    }
}

// An empty text is not a valid date or time, yet it has to be accepted so that a cell can be
// cleared. The cell starts with a text because setting an unchanged one would store nothing.
TEST_F(CellTextTest, EmptyDateOrTimeIsStoredWithoutParsing) {
    for (TDataStyle style : {dsDate, dsTime}) {
        TTavoGrid grid(nullptr);
        TCellInfo& cell = grid.GetCellInfo(1, 1);
        cell.DataStyle = style;
        cell.ForeText = "2024-01-05";
        grid.SetForeText(1, 1, "");
        EXPECT_TRUE(cell.ForeText.empty());
    }
    EXPECT_TRUE(Platform().Messages.empty());
}

// ShowForeText selects which of the two texts is painted. A change to the other one is stored but
// must not cause a repaint, so the two checks expect opposite results for each value of the flag.
TEST_F(CellTextTest, AChangedFrontTextRepaintsOnlyWhenItIsShown) {
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "front text shown" : "back text shown");
        TTavoGrid grid(nullptr);
        grid.GetCellInfo(2, 2).ShowForeText = shown;
        auto& window = Window(grid);
        grid.SetForeText(2, 2, "new");
        EXPECT_EQ(!window.Invalidated.empty(), shown);
        // Without this, a repaint caused by the front text would be counted for the back text as
        // well.
        window.ClearRecords();
        grid.SetBackText(2, 2, "new back");
        EXPECT_EQ(!window.Invalidated.empty(), !shown);
        EXPECT_EQ(grid.GetCellInfo(2, 2).BackText, "new back");
    }
}

// The comparison with the stored text comes before validation. That is why a number cell accepts
// "not a number" without a message here: the text equals the one it already holds.
TEST_F(CellTextTest, AnUnchangedTextStillFiresItsEventButStoresAndRepaintsNothing) {
    TTavoGrid grid(nullptr);
    TCellInfo& cell = grid.GetCellInfo(1, 2);
    cell.DataStyle = dsNumber;
    cell.ForeText = "not a number";  // written directly: never validated again
    cell.BackText = "b";
    cell.ShowForeText = false;
    auto& window = Window(grid);
    int fore = 0, back = 0;
    grid.OnSetForeText = [&](TObject*, int32_t, int32_t, TText&) { ++fore; };
    grid.OnSetBackText = [&](TObject*, int32_t, int32_t, TText&) { ++back; };
    grid.SetForeText(1, 2, "not a number");
    grid.SetBackText(1, 2, "b");
    EXPECT_EQ(fore, 1);
    EXPECT_EQ(back, 1);
    EXPECT_TRUE(Platform().Messages.empty());
    EXPECT_TRUE(window.Invalidated.empty());
}

TEST_F(CellTextTest, TextHandlersChangeTheStoredTextDirectly) {
    TTavoGrid grid(nullptr);
    grid.GetCellInfo(1, 1).DataStyle = dsNumber;
    // The handler gets the text after validation, so "5.00" arrives as "5". What it leaves in
    // Value is what the cell stores, even if it is not a number.
    grid.OnSetForeText = [](TObject* Sender, int32_t ACol, int32_t ARow, TText& Value) {
        EXPECT_EQ(ACol, 1);
        EXPECT_EQ(ARow, 1);
        EXPECT_NE(dynamic_cast<TTavoGrid*>(Sender), nullptr);
        EXPECT_EQ(Value, "5");
        Value = "five";  // not validated
    };
    grid.OnSetBackText = [](TObject*, int32_t, int32_t, TText& Value) { Value = Value.str() + "!"; };
    grid.SetForeText(1, 1, "5.00");
    grid.SetBackText(1, 1, "raw");
    EXPECT_EQ(grid.GetCellInfo(1, 1).ForeText, "five");
    EXPECT_EQ(grid.GetCellInfo(1, 1).BackText, "raw!");
}

// The default grid has columns and rows 0 to 4. All four text operations must raise for a position
// outside it, whether the index is too large or negative.
TEST_F(CellTextTest, TextOperationsOutsideTheStoreRaiseTheListError) {
    TTavoGrid grid(nullptr);
    std::string s;
    EXPECT_THROW(grid.SetForeText(5, 1, "x"), EListError);
    EXPECT_THROW(grid.SetBackText(1, -1, "x"), EListError);
    EXPECT_THROW(grid.GetForeText(9, 9, s), EListError);
    EXPECT_THROW(grid.GetBackText(-1, 0, s), EListError);
}

// ---------------------------------------------------------------- editor hand-over

TEST_F(CellTextTest, EditTextOfAMergedCellIsTheMastersText) {
    // Area {2,2,3,3} has its master at the top left, cell 2,2, and that is where the texts are.
    // Cell 3,3 has none of its own.
    TTavoGrid grid(nullptr);
    MergeForTest(grid, {2, 2, 3, 3});
    grid.GetCellInfo(2, 2).ForeText = "front of master";
    grid.GetCellInfo(2, 2).BackText = "back of master";
    std::string s;
    grid.GetCellEditText(3, 3, s);
    EXPECT_EQ(s, "front of master");
    grid.GetCellInfo(3, 3).ShowForeText = false;  // the cell's own flag chooses
    grid.GetCellEditText(3, 3, s);
    EXPECT_EQ(s, "back of master");
    // The handler is given the cell that was asked for, 3,3, and not the master 2,2, together with
    // the text already chosen, which it may still change.
    grid.OnGetEditText = [](TObject*, int32_t ACol, int32_t ARow, std::string& Value) {
        Value += " @" + std::to_string(ACol) + "," + std::to_string(ARow);
    };
    grid.GetCellEditText(3, 3, s);
    EXPECT_EQ(s, "back of master @3,3");
}

// The events of one commit, in order, with the messages shown in between.
TEST_F(CellTextTest, CommittingAnEditFiresTheTextEventsInTheirOrder) {
    struct Case {
        const char* Name;
        const char* Typed;
        std::vector<std::string> Events;
        const char* Stored;
    };
    // "before" shows the text still stored when the handler runs, "fore" the validated form and
    // "edit" the text as typed. An invalid entry shows its message in place of the "fore" event,
    // and OnSetEditText fires all the same. An unchanged text skips "fore" here, although
    // SetForeText called directly would fire it.
    const Case cases[] = {
        {"changed and valid", "1,234.5", {"before 12", "fore 1234.5", "edit 1,234.5"}, "1234.5"},
        {"invalid", "12a", {"before 12", "message", "edit 12a"}, "12"},
        {"unchanged", "12", {"before 12", "edit 12"}, "12"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        Platform().Messages.clear();
        TTavoGrid grid(nullptr);
        TCellInfo& cell = grid.GetCellInfo(3, 2);
        cell.DataStyle = dsNumber;
        cell.ForeText = "12";
        std::vector<std::string> events;
        // Messages raise no event of their own, so the handlers call this first and it adds one
        // entry for each message not yet noted. That puts "message" before the event that follows
        // it. The limit of 64 keeps the loop finite.
        auto noteMessages = [&] {
            while (events.size() < 64 && Platform().Messages.size() >
                                             static_cast<size_t>(std::count(events.begin(), events.end(), "message")))
                events.push_back("message");
        };
        grid.onBeforeSetEditText = [&](TObject*, int32_t, int32_t, TText&) {
            // Reads the cell and not the argument, to show that the old text is still in place at
            // this moment.
            events.push_back("before " + grid.GetCellInfo(3, 2).ForeText.str());
        };
        grid.OnSetForeText = [&](TObject*, int32_t, int32_t, TText& Value) {
            noteMessages();
            events.push_back("fore " + Value.str());
        };
        grid.OnSetEditText = [&](TObject*, int32_t, int32_t, const std::string& Value) {
            noteMessages();
            events.push_back("edit " + Value);
        };
        grid.SetCellEditText(3, 2, k.Typed);
        EXPECT_EQ(events, k.Events);
        EXPECT_EQ(cell.ForeText, k.Stored);
    }
}

TEST_F(CellTextTest, TheBeforeHandlerMayReplaceTheTextThatIsStored) {
    TTavoGrid grid(nullptr);
    grid.GetCellInfo(1, 1).DataStyle = dsNumber;
    // Puts a digit in front, so the typed "5.50" becomes "25.50" before validation and is then
    // stored as "25.5".
    grid.onBeforeSetEditText = [](TObject*, int32_t, int32_t, TText& Value) { Value = "2" + Value.str(); };
    std::string edited;
    grid.OnSetEditText = [&](TObject*, int32_t, int32_t, const std::string& Value) { edited = Value; };
    grid.SetCellEditText(1, 1, "5.50");
    EXPECT_EQ(grid.GetCellInfo(1, 1).ForeText, "25.5");
    EXPECT_EQ(edited, "25.50") << "OnSetEditText sees the text as handed over, not the stored form";
}

// With the front text hidden, an edit goes to the back text. The number style does not apply
// there, so "12a" is stored as it is and the front text stays empty.
TEST_F(CellTextTest, AnEditOfABackTextCellStoresTheBackTextUnvalidated) {
    TTavoGrid grid(nullptr);
    TCellInfo& cell = grid.GetCellInfo(2, 1);
    cell.DataStyle = dsNumber;
    cell.ShowForeText = false;
    int back = 0;
    grid.OnSetBackText = [&](TObject*, int32_t, int32_t, TText&) { ++back; };
    grid.SetCellEditText(2, 1, "12a");
    EXPECT_EQ(cell.BackText, "12a");
    EXPECT_TRUE(cell.ForeText.empty());
    EXPECT_EQ(back, 1);
    // Committing the same text again must not reach SetBackText, which would fire its event even
    // for an unchanged text.
    grid.SetCellEditText(2, 1, "12a");
    EXPECT_EQ(back, 1) << "an unchanged back text is not stored again";
}

// An edit at 2,2 has to be redirected to the master 1,1. If the text stayed in 2,2, a cell other
// than the master would hold text, which the invariant forbids.
TEST_F(CellTextTest, AnEditInsideAMergedAreaGoesToTheMaster) {
    TTavoGrid grid(nullptr);
    MergeForTest(grid, {1, 1, 2, 2});
    grid.SetCellEditText(1, 1, "merged text");
    EXPECT_EQ(grid.GetCellInfo(1, 1).ForeText, "merged text");
    grid.SetCellEditText(2, 2, "via the other cell");
    EXPECT_EQ(grid.GetCellInfo(1, 1).ForeText, "via the other cell");
    EXPECT_TRUE(grid.GetCellInfo(2, 2).ForeText.empty());
    EXPECT_TRUE(testing::StoreInvariantHolds(grid));
}

// ---------------------------------------------------------------- message boxes

TEST_F(CellTextTest, MessageBoxesShowTheirCaptionIconButtonsAndDefault) {
    ShowInfoBox("info");
    ShowErrorBox("error");
    // The answers are used up in order, one for each question. They are queued after the info and
    // error boxes, so the first answer goes to "sure?". IDOK becomes true and IDCANCEL false.
    Platform().MessageAnswers = {IDOK, IDCANCEL, IDOK};
    EXPECT_TRUE(AskConfirm("sure?", 1));
    EXPECT_FALSE(AskConfirm("really?", 2));
    EXPECT_TRUE(AskConfirm("again?", 0));
    struct Shown {
        const char* Text;
        const char* Caption;
        uint32_t Flags;
    };
    // The second argument of AskConfirm chooses the default button. Only 2 adds a flag,
    // MB_DEFBUTTON2; 1 and 0 both leave the first button as the default, which needs no flag.
    const Shown expected[] = {
        {"info", "提示", MB_OK | MB_ICONINFORMATION},
        {"error", "提示", MB_OK | MB_ICONERROR},
        {"sure?", "询问", MB_OKCANCEL | MB_ICONQUESTION},
        {"really?", "询问", MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2},
        {"again?", "询问", MB_OKCANCEL | MB_ICONQUESTION},
    };
    // The sizes must match before the loop, which reads both lists with the same index.
    ASSERT_EQ(Platform().Messages.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].Text);
        EXPECT_EQ(Platform().Messages[i].Text, expected[i].Text);
        EXPECT_EQ(Platform().Messages[i].Caption, expected[i].Caption);
        EXPECT_EQ(Platform().Messages[i].Flags, expected[i].Flags);
    }
}

}  // namespace
}  // namespace tavo
