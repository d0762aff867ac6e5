// The headless platform's arithmetic at the edges of int32_t: the recording
// canvas's text metrics and word-wrapped layout, and a control's bounds and
// client size.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/Control.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/RecordingCanvas.h"

namespace tavo::headless {
namespace {

// Pins how the recording canvas and the controls treat extreme int32_t input: sizes and
// coordinates are clamped, and sums saturate instead of wrapping. Text is measured by formula
// rather than from a real font, so the expected numbers can be worked out by hand. An ASCII
// character is the font size minus 2 wide but at least 1, any other character twice that, and a
// line is the size plus 5 high. Wrapping and DT_CALCRECT results follow from these widths.
TEST(RecordingCanvas, TextMetricsBoundTheFontSizeAndSaturate) {
    struct Case {
        int32_t Size;
        int32_t Width;   // of "ab中"
        int32_t Height;  // of a line
    } cases[] = {
        {9, 7 + 7 + 14, 14},
        {2, 1 + 1 + 2, 7},
        {0, 1 + 1 + 2, 5},
        {-12, 10 + 10 + 20, 17},  // a height in pixels counts by its magnitude
        {INT32_MAX, 4 * (MaxFontSize - 2), MaxFontSize + 5},
        {INT32_MIN + 1, 4 * (MaxFontSize - 2), MaxFontSize + 5},
        {INT32_MIN, 4 * (MaxFontSize - 2), MaxFontSize + 5},
    };
    // INT32_MIN has no positive counterpart in int32_t, so its magnitude cannot come from a plain
    // negation.
    for (const Case& c : cases) {
        RecordingCanvas canvas;
        canvas.Font.Size = c.Size;
        EXPECT_EQ(canvas.TextWidth("ab中"), c.Width) << c.Size;
        EXPECT_EQ(canvas.TextHeight("ab"), c.Height) << c.Size;
        EXPECT_EQ(canvas.LineHeight(), c.Height) << c.Size;
    }
    // A width beyond int32_t saturates instead of wrapping.
    RecordingCanvas canvas;
    canvas.Font.Size = MaxFontSize;
    // The case reaches saturation only while MaxFontSize is at least 1076: 2,000,000 times 1074 is
    // just above INT32_MAX.
    std::string huge(2'000'000, 'x');
    EXPECT_EQ(canvas.TextWidth(huge), INT32_MAX);
}

TEST(RecordingCanvas, CalcRectAtTheEdgesOfTheRangeSaturates) {
    RecordingCanvas canvas;
    canvas.Font.Size = INT32_MIN + 1;
    TRect r{INT32_MAX - 10, INT32_MAX - 10, INT32_MAX, INT32_MAX};
    int32_t h = canvas.DrawText("some text", r, DT_CALCRECT | DT_SINGLELINE);
    // The height returned is that of the text, although only 10 pixels remain below Top; just the
    // rectangle's edges saturate.
    EXPECT_EQ(h, MaxFontSize + 5);
    EXPECT_EQ(r.Right, INT32_MAX);
    EXPECT_EQ(r.Bottom, INT32_MAX);
    // The distance between these edges does not fit int32_t. Wrapped, it would be -1 and force a
    // break at each blank.
    TRect wide{INT32_MIN, 0, INT32_MAX, 10};
    canvas.DrawText("a b c", wide, DT_CALCRECT | DT_WORDBREAK);
    // Three letters and two blanks on one line, counted from the left edge.
    EXPECT_EQ(wide.Right, INT32_MIN + 3 * (MaxFontSize - 2) + 2 * (MaxFontSize - 2));
}

struct WrapCase {
    const char* Name;
    std::string Text;
    int32_t Width;
    std::vector<std::string> Lines;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the bytes of
// the struct.
void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.Name; }

class WordWrap : public ::testing::TestWithParam<WrapCase> {};

// 9-point text: 7 pixels a character, 14 outside ASCII.
TEST_P(WordWrap, BreaksAtBlanksAndKeepsLongWordsWhole) {
    RecordingCanvas canvas;
    EXPECT_EQ(canvas.LayoutLines(GetParam().Text, GetParam().Width, DT_WORDBREAK), GetParam().Lines);
}

// "ab cd" is 5 * 7 = 35 wide, so it fits at 35 and breaks at 34, losing the blank at the break. In
// MixedScripts both "ab中" and "中cd" need 28, one more than the 27 given, so three lines result.
INSTANTIATE_TEST_SUITE_P(
    RecordingCanvas, WordWrap,
    ::testing::Values(
        WrapCase{"FitsOnOneLine", "ab cd", 35, {"ab cd"}},
        WrapCase{"BreaksAtTheBlankBeforeTheWordThatDoesNotFit", "ab cd", 34, {"ab", "cd"}},
        WrapCase{"LongWordStaysWhole", "abcdefgh ij", 21, {"abcdefgh", "ij"}},
        WrapCase{"BlanksNeverBreakAndTrailingBlanksGo", "1" + std::string(8000, ' ') + ".", 20, {"1", "."}},
        WrapCase{"LeadingBlanksStay", "   ab", 35, {"   ab"}},
        WrapCase{"OnlyBlanks", std::string(50, ' '), 20, {std::string(50, ' ')}},
        WrapCase{"ChineseBreaksAnywhere", "中文字", 28, {"中文", "字"}},
        WrapCase{"MixedScripts", "ab中cd", 27, {"ab", "中", "cd"}},
        WrapCase{"LineBreaksInTheText", "ab\r\ncd ef", 100, {"ab", "cd ef"}},
        WrapCase{"ZeroWidthPutsEachWordOnALine", "a b c", 0, {"a", "b", "c"}},
        WrapCase{"EmptyText", "", 10, {""}}));

// Negative extents become 0, and coordinates are bounded on both sides.
TEST(HeadlessControl, BoundsAreClampedWhereTheyEnterAndClientSizesNeverWrap) {
    struct Case {
        int32_t Left, Top, Width, Height;
        TRect Bounds;  // Left, Top, Width, Height as stored
    } cases[] = {
        {0, 0, 100, INT32_MIN + 1, {0, 0, 100, 0}},
        {0, 0, INT32_MIN, -5, {0, 0, 0, 0}},
        {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX,
         {-MaxControlCoordinate, MaxControlCoordinate, MaxControlExtent, MaxControlExtent}},
        {5, 6, 70, 80, {5, 6, 70, 80}},
    };
    Reset();
    for (const Case& c : cases) {
        TCustomControl control(nullptr);
        control.HandleNeeded();
        control.SetBounds(c.Left, c.Top, c.Width, c.Height);
        TRect stored{control.Left(), control.Top(), control.Width(), control.Height()};
        EXPECT_EQ(stored, c.Bounds) << c.Width << " x " << c.Height;
        // Bounds holds a width in Right and a height in Bottom, not edges.
        EXPECT_EQ(control.ClientWidth(), c.Bounds.Right);
        EXPECT_EQ(control.ClientHeight(), c.Bounds.Bottom);
        // Bounds reported by the peer must end up the same as those set by the program, so the raw
        // numbers go in again.
        control.BoundsChangedByPeer(c.Left, c.Top, c.Width, c.Height);
        TRect fromPeer{control.Left(), control.Top(), control.Width(), control.Height()};
        EXPECT_EQ(fromPeer, c.Bounds);
    }
}

TEST(HeadlessControl, FontSizeIsBoundedWhereItEnters) {
    Reset();
    TCustomControl control(nullptr);
    // The sign survives the bound, since a negative size is a height in pixels.
    for (int32_t size : {INT32_MIN, INT32_MIN + 1, -MaxFontSize - 1, INT32_MAX}) {
        TFont f;
        f.Size = size;
        control.SetFont(f);
        EXPECT_EQ(control.Font().Size, size < 0 ? -MaxFontSize : MaxFontSize) << size;
    }
    TFont f;
    f.Size = 12;
    control.SetFont(f);
    EXPECT_EQ(control.Font().Size, 12);
}

}  // namespace
}  // namespace tavo::headless
