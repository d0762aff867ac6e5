// The edit-mask engine: parsing, laying values into the slots, reading them back,
// completeness and typing, as tables over the masks the grid and its hosts use.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/EditMask.h"

using namespace tavo;

namespace {

// Drives the edit-mask engine with fixed tables and with random input. Parsing turns a mask into
// slots, and the edit text is a UTF-32 string with one character per slot, so a slot index is also
// a text and caret position. MaskEditText lays a value into the slots, MaskTextValue reads it
// back, and MaskTypeChar changes the text in place and hands out the next caret. The helpers here
// convert to and from UTF-8, so that tables can hold readable literals.
std::string U8(const std::u32string& S) { return CodePointsToUtf8(S); }
std::u32string U32(std::string_view S) { return Utf8ToCodePoints(S); }
TEditMask Parse(std::string_view M, char32_t Date = U'/', char32_t Time = U':') { return ParseEditMask(M, Date, Time); }

TEST(EditMask, ParsesFieldsDirectivesAndSeparators) {
    // The fields between semicolons are the mask, whether literals are saved, and the blank
    // character. Eight digits and two separators give the ten slots.
    TEditMask date = Parse("9999/99/99;1; ", U'-');
    ASSERT_EQ(date.Slots.size(), 10u);
    EXPECT_TRUE(date.SaveLiterals);
    EXPECT_EQ(date.Blank, U' ');
    EXPECT_TRUE(date.Slots[4].Literal);
    EXPECT_EQ(date.Slots[4].Char, U'-');  // "/" is the date separator of the settings
    EXPECT_EQ(U8(BlankEditText(date)), "    -  -  ");

    TEditMask time = Parse("00:00:00;1; ", U'/', U'.');
    EXPECT_EQ(U8(BlankEditText(time)), "  .  .  ");
    EXPECT_TRUE(IsRequiredSlot(time.Slots[0]));

    // After C++ unescaping the mask is >LL\;0;0. The escaped semicolon is a literal slot, the next
    // one ends the mask field, and > itself takes no slot: L, L, ; and 0 remain.
    TEditMask noSave = Parse(">LL\\;0;0");
    EXPECT_FALSE(noSave.SaveLiterals);
    EXPECT_EQ(noSave.Blank, U'_');  // the third field is missing
    ASSERT_EQ(noSave.Slots.size(), 4u);
    EXPECT_EQ(noSave.Slots[0].Case, 1);
    EXPECT_TRUE(noSave.Slots[2].Literal);
    EXPECT_EQ(noSave.Slots[2].Char, U';');

    // Case directives hold for the slots after them: < lowers, <> goes back to unchanged, >
    // raises. The ! counts even at the end of the mask.
    TEditMask cases = Parse("<l<>l>l!");
    EXPECT_EQ(cases.Slots[0].Case, -1);
    EXPECT_EQ(cases.Slots[1].Case, 0);
    EXPECT_EQ(cases.Slots[2].Case, 1);
    EXPECT_TRUE(cases.LeadingBlanks);
}

TEST(EditMask, MasksOutsideTheLanguageStayUsable) {
    EXPECT_FALSE(Parse("").Active());
    EXPECT_FALSE(Parse(";1;_").Active());
    EXPECT_FALSE(Parse("!><").Active());
    // Control characters are dropped, a control blank falls back to "_".
    TEditMask m = Parse(std::string("0\x01\x00" "0;1;\x02", 9));
    // The explicit length of 9 carries the string past its embedded NUL, which would otherwise end
    // it after two bytes.
    EXPECT_EQ(m.Slots.size(), 2u);
    EXPECT_EQ(m.Blank, U'_');
    // Invalid UTF-8 is a literal U+FFFD; a trailing backslash escapes nothing.
    EXPECT_EQ(U8(BlankEditText(Parse("\xFF" "0\\"))), "\xEF\xBF\xBD_");
    // A huge mask keeps its first slots.
    EXPECT_EQ(Parse(std::string(100000, '9')).Slots.size(), MaxMaskSlots);
    // Only literals: nothing can be typed, the value is the literals.
    TEditMask lit = Parse("-x-");
    std::u32string text = BlankEditText(lit);
    size_t caret = 0;
    EXPECT_FALSE(MaskTypeChar(lit, text, 0, 0, U'1', caret));
    // The literals show in the edit text, but with no input slot filled the value reads as empty.
    EXPECT_EQ(U8(MaskTextValue(lit, text)), "");
}

struct SlotCase {
    char mask;
    char32_t ch;
    bool accepted;
};

// 0 and 9 take digits, # also signs, L letters of any script, A letters and digits, C anything but
// control characters. Upper and lower case differ in being required or optional.
TEST(EditMask, SlotClasses) {
    const SlotCase cases[] = {
        {'0', U'5', true},   {'0', U'a', false}, {'9', U'0', true},   {'9', U'-', false}, {'#', U'+', true},
        {'#', U'-', true},   {'#', U'7', true},  {'#', U'x', false},  {'L', U'q', true},  {'L', U'中', true},
        {'L', U'1', false},  {'l', U'、', false}, {'l', U'é', true},   {'A', U'7', true},  {'A', U'Z', true},
        {'a', U'!', false},  {'C', U'!', true},  {'c', U' ', true},   {'C', 0x07, false}, {'c', 0x7F, false},
    };
    for (const SlotCase& c : cases) {
        // The members are the mask character, the literal flag and the case: 1 raises, -1 lowers,
        // 0 leaves the character alone.
        TMaskSlot slot{static_cast<char32_t>(c.mask), false, 0};
        // The cast prints the code point as a number, which stays legible for control characters.
        EXPECT_EQ(SlotAccepts(slot, c.ch), c.accepted) << c.mask << " " << static_cast<uint32_t>(c.ch);
    }
    EXPECT_EQ(ApplySlotCase({U'l', false, 1}, U'a'), U'A');
    EXPECT_EQ(ApplySlotCase({U'l', false, -1}, U'É'), U'é');
    EXPECT_EQ(ApplySlotCase({U'l', false, 1}, U'中'), U'中');
}

struct LayCase {
    const char* name;
    const char* mask;
    const char* value;
    const char* editText;
    const char* text;  // the value read back
};

class LayValue : public ::testing::TestWithParam<LayCase> {};

// The value is read back from the text just laid out, so a row pins both directions. They need not
// mirror each other: 2024-01-05 returns with the mask's own slashes.
TEST_P(LayValue, ShowsAndReadsBack) {
    const LayCase& c = GetParam();
    TEditMask m = Parse(c.mask);
    const std::u32string edit = MaskEditText(m, U32(c.value));
    EXPECT_EQ(U8(edit), c.editText);
    EXPECT_EQ(U8(MaskTextValue(m, edit)), c.text);
}

// In ShortFields the second slash of 2024/1/5 ends the month after one digit, so its other slot
// stays blank. In MisfitsDropped the letters take no slot, and 2, 0, 2, 4 fill the year. An empty
// slot inside a value reads back as a space, whatever the blank character: 1_3 gives "1 3".
INSTANTIATE_TEST_SUITE_P(
    Masks, LayValue,
    ::testing::Values(
        LayCase{"StoredDate", "9999/99/99;1; ", "2024-01-05", "2024/01/05", "2024/01/05"},
        LayCase{"ShortFields", "9999/99/99;1; ", "2024/1/5", "2024/1 /5 ", "2024/1 /5 "},
        LayCase{"EmptyDate", "9999/99/99;1; ", "", "    /  /  ", ""},
        LayCase{"BlankDateReadsEmpty", "9999/99/99;1; ", "    /  /  ", "    /  /  ", ""},
        LayCase{"StoredTime", "00:00:00;1; ", "08:30:00", "08:30:00", "08:30:00"},
        LayCase{"ShortTime", "00:00:00;1; ", "8:3", "8 :3 :  ", "8 :3 :  "},
        LayCase{"MisfitsDropped", "9999/99/99;1; ", "2a0b24", "2024/  /  ", "2024/  /  "},
        LayCase{"TooLong", "99;1;_", "12345", "12", "12"},
        LayCase{"NoLiteralsSaved", "(999)000-0000;0;_", "5551234567", "(555)123-4567", "5551234567"},
        LayCase{"NoLiteralsTrailingBlanks", "(999)000-0000;0;_", "55", "(55_)___-____", "55"},
        LayCase{"LeadingBlanks", "!999;0;_", "  7", "__7", "7"},
        LayCase{"UpperCase", ">LLL;1;_", "abc", "ABC", "ABC"},
        LayCase{"ChineseLetters", "LL-00;1;_", "中文-12", "中文-12", "中文-12"},
        LayCase{"BlankCharacterIsEmpty", "000;1;_", "1_3", "1_3", "1 3"}),
    [](const auto& Info) { return Info.param.name; });

TEST(EditMask, CompletenessCountsRequiredSlotsOfAStartedEntry) {
    TEditMask time = Parse("00:00:00;1; ");
    // Starts at a value no slot here has, so the check below proves that the call wrote it.
    size_t gap = 99;
    EXPECT_TRUE(MaskEntryComplete(time, U32("08:30:00")));
    EXPECT_TRUE(MaskEntryComplete(time, U32("  :  :  ")));  // nothing entered: an empty time
    // The second minute digit is missing. Counting from 0 with the colon at 2, that is slot 4.
    EXPECT_FALSE(MaskEntryComplete(time, U32("08:3 :00"), &gap));
    EXPECT_EQ(gap, 4u);
    TEditMask date = Parse("9999/99/99;1; ");
    EXPECT_TRUE(MaskEntryComplete(date, U32("2 24/ 1/  ")));  // only optional digits
}

// Text and caret are those expected after the step; a refused character repeats the state before
// it.
struct TypeStep {
    char32_t ch;
    bool accepted;
    const char* after;
    size_t caret;
};

TEST(EditMask, TypingOverwritesSlotsAndSkipsLiterals) {
    TEditMask date = Parse("9999/99/99;1; ");
    std::u32string text = BlankEditText(date);
    size_t caret = 0;
    // The fourth digit moves the caret from 3 to 5, past the literal at 4. The last step types at
    // 10, the end of the text, where no slot is left.
    const TypeStep steps[] = {
        {U'2', true, "2   /  /  ", 1},  {U'0', true, "20  /  /  ", 2},  {U'2', true, "202 /  /  ", 3},
        {U'6', true, "2026/  /  ", 5},  {U'x', false, "2026/  /  ", 5}, {U'1', true, "2026/1 /  ", 6},
        {U'/', true, "2026/1 /  ", 8},  // the separator ends the month early
        {U'5', true, "2026/1 /5 ", 9},  {U'5', true, "2026/1 /55", 10}, {U'7', false, "2026/1 /55", 10},
    };
    for (const TypeStep& s : steps) {
        size_t next = caret;
        EXPECT_EQ(MaskTypeChar(date, text, caret, caret, s.ch, next), s.accepted) << static_cast<char>(s.ch);
        // The caret carries over to the next step, so the order of the rows matters.
        if (s.accepted) caret = next;
        EXPECT_EQ(U8(text), s.after);
        EXPECT_EQ(caret, s.caret);
    }
    // Typing over a selection empties it first; a refused character leaves it.
    size_t next = 0;
    EXPECT_FALSE(MaskTypeChar(date, text, 2, 7, U'x', next));
    EXPECT_EQ(U8(text), "2026/1 /55");
    // The selection ends may come in either order. Emptying 2 to 7 leaves "20  /  /55" with the
    // slash in place, then the 9 lands in slot 2.
    EXPECT_TRUE(MaskTypeChar(date, text, 7, 2, U'9', next));
    EXPECT_EQ(U8(text), "209 /  /55");
    EXPECT_EQ(next, 3u);
    EXPECT_EQ(NextInputSlot(date, 4), 5u);
    EXPECT_EQ(PrevInputSlot(date, 5), 3u);
    // SIZE_MAX means there is no input slot before this one.
    EXPECT_EQ(PrevInputSlot(date, 0), SIZE_MAX);
}

TEST(EditMask, Utf8RoundTripReplacesInvalidSequences) {
    EXPECT_EQ(U8(U32("a中😀")), "a中😀");
    EXPECT_EQ(U32("a中😀").size(), 3u);
    // An overlong NUL, an encoded surrogate and a cut four-byte sequence: each of their bytes
    // becomes its own U+FFFD, five before the b and two after.
    EXPECT_EQ(U8(U32("\xC0\x80\xED\xA0\x80" "b\xF0\x9F")), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(EditMask, RandomMasksAndInputsKeepTheEditTextShape) {
    // Whatever mask a host hands in and whatever is typed or laid in, the edit text
    // keeps one character per slot, literals in place, and the value reads back.
    std::mt19937 rng(7);
    const std::string alphabet = "0 9#LlAaCc/:<>!\\;_x-中";
    for (int round = 0; round < 2000; ++round) {
        std::string mask;
        for (int i = static_cast<int>(rng() % 12); i > 0; --i) {
            const size_t k = rng() % 22;
            // The first 20 characters are single bytes. The Chinese one takes three, so indexing
            // would cut it; the last two draws append it whole.
            mask += k < 20 ? std::string(1, alphabet[k]) : std::string("中");
        }
        TEditMask m = Parse(mask);
        std::u32string value;
        for (int i = static_cast<int>(rng() % 15); i > 0; --i) value += static_cast<char32_t>(rng() % 0x80 + (rng() % 5 == 0 ? 0x4E00 : 0));
        std::u32string edit = MaskEditText(m, value);
        ASSERT_EQ(edit.size(), m.Slots.size()) << mask;
        // The caret may also stand behind the last slot, hence the + 1.
        size_t caret = rng() % (edit.size() + 1);
        for (char32_t c : value) {
            size_t next = caret;
            if (MaskTypeChar(m, edit, caret, caret, c, next)) caret = next;
            ASSERT_LE(caret, edit.size());
        }
        ASSERT_EQ(edit.size(), m.Slots.size());
        for (size_t i = 0; i < m.Slots.size(); ++i) {
            if (m.Slots[i].Literal) {
                ASSERT_EQ(edit[i], m.Slots[i].Char) << mask;
            }
        }
        const std::u32string back = MaskEditText(m, MaskTextValue(m, edit));
        // Other masks need not return the same text: with the blank _ an empty slot reads back as
        // a space, which a c slot accepts as a character.
        if (m.SaveLiterals && m.Blank == U' ') {
            EXPECT_EQ(back, edit) << mask;
        }
    }
}

}  // namespace
