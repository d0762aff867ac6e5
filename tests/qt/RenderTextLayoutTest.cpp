// Text through the Qt canvas when a cell measures its text and then draws it: the
// canvas keeps the layout of the measured text for the drawing that follows, and
// lays out in one go a paragraph that fits. Whatever came before, a call must give
// what it gives on a fresh canvas.
#include <QPainter>
#include <gtest/gtest.h>

#include "QtTestSupport.h"
#include "platform/qt/QtCanvas.h"

namespace tavo::qt::test {
namespace {

struct TTextCall {
    const char* Text;
    int32_t Width;
    uint32_t Flags;
    int32_t FontSize;
    TFontStyles Style = 0;
};

// Draws Call (DT_CALCRECT: measures) on Canvas; the rectangle it leaves and the picture.
struct TOutcome {
    TRect Rect;
    int32_t Height = 0;
};
TOutcome CallText(QtCanvas& Canvas, const TTextCall& Call) {
    Canvas.Font.Name = "宋体";
    Canvas.Font.Size = Call.FontSize;
    Canvas.Font.Style = Call.Style;
    Canvas.Brush.Color = clSilver;  // the opaque background shows each line's width
    TRect r{4, 4, 4 + Call.Width, 96};
    const int32_t h = Canvas.DrawText(Call.Text, r, Call.Flags);
    return {r, h};
}

struct TLayoutCase {
    const char* Name;
    TTextCall Before;  // a measure, as MeasureCellText does
    TTextCall After;   // then this call
    friend void PrintTo(const TLayoutCase& C, std::ostream* Out) { *Out << C.Name; }
};

constexpr uint32_t Measure = DT_CALCRECT | DT_WORDBREAK;

const TLayoutCase LayoutCases[] = {
    {"SameTextDrawnAfterMeasuring", {"单元格 text", 120, Measure, 9}, {"单元格 text", 120, DT_WORDBREAK, 9}},
    {"OtherText", {"short", 120, Measure, 9}, {"a much longer text that wraps", 120, DT_WORDBREAK, 9}},
    {"NarrowerRectangleWraps", {"two words here", 200, Measure, 9}, {"two words here", 40, DT_WORDBREAK, 9}},
    {"WiderRectangleJoins", {"two words here", 40, Measure, 9}, {"two words here", 200, DT_WORDBREAK, 9}},
    {"OtherFontSize", {"单元格 text", 120, Measure, 9}, {"单元格 text", 120, DT_WORDBREAK | DT_CENTER, 14}},
    {"OtherFontSizeMeasured", {"单元格 text", 120, Measure, 9}, {"单元格 text", 120, Measure, 14}},
    {"BoldFont", {"wide bold words", 90, Measure, 9}, {"wide bold words", 90, DT_WORDBREAK, 9, FontStyleBit(fsBold)}},
    {"WithoutWordBreak", {"two words here", 40, Measure, 9}, {"two words here", 40, DT_LEFT, 9}},
    {"SingleLineJoinsParagraphs", {"one\r\ntwo", 120, Measure, 9}, {"one\r\ntwo", 120, DT_SINGLELINE, 9}},
    {"PrefixMarksOff", {"&a&&b", 120, Measure, 9}, {"&a&&b", 120, DT_WORDBREAK | DT_NOPREFIX, 9}},
    {"MeasureAgain", {"two words here", 40, Measure, 9}, {"two words here", 40, Measure, 9}},
};

class CanvasTextLayout : public ::testing::TestWithParam<TLayoutCase> {};

TEST_P(CanvasTextLayout, GivesWhatAFreshCanvasGives) {
    const TLayoutCase& c = GetParam();
    auto outcome = [&](bool WithBefore) {
        QImage image(240, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        TOutcome o;
        {
            QPainter painter(&image);
            QtCanvas canvas(painter);
            if (WithBefore) CallText(canvas, c.Before);
            o = CallText(canvas, c.After);
        }
        return std::make_pair(o, image);
    };
    const auto [fresh, freshImage] = outcome(false);
    const auto [after, afterImage] = outcome(true);
    EXPECT_EQ(after.Height, fresh.Height);
    EXPECT_EQ(after.Rect, fresh.Rect);
    EXPECT_EQ(Difference(afterImage, freshImage).Count, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CanvasTextLayout, ::testing::ValuesIn(LayoutCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A paragraph that fits stays one line with its words; one that does not breaks
// after the last word that fits.
TEST(CanvasTextLayout, FittingParagraphIsOneLineAndALongerOneBreaksAtWords) {
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    TFont font;
    const QFontMetrics metrics(ToQFont(font, 96), &image);
    const int width = metrics.horizontalAdvance("alpha beta");
    const struct {
        const char* Text;
        int Width;
        std::vector<QString> Lines;
    } cases[] = {
        {"alpha beta", width, {"alpha beta"}},
        {"alpha beta  ", width, {"alpha beta"}},
        {"alpha beta gamma", width, {"alpha beta", "gamma"}},
        {"alpha beta", width - 1, {"alpha", "beta"}},
        {"alphabetagamma", 10, {"alphabetagamma"}},
    };
    for (const auto& c : cases) {
        std::vector<QString> lines;
        for (const TTextLine& l : LayoutText(c.Text, c.Width, DT_WORDBREAK, metrics)) lines.push_back(l.Text);
        EXPECT_EQ(lines, c.Lines) << c.Text << " in " << c.Width;
    }
}

// The underline of a prefixed character stays inside its own line: not on the first
// row of the next line, whose opaque background would cover it, nor below a text
// set on the bottom of its rectangle, where the clip would cut it.
TEST(CanvasTextLayout, PrefixUnderlineStaysInsideItsLine) {
    const struct {
        const char* Name;
        const char* Marked;
        const char* Plain;
        uint32_t Flags;
    } cases[] = {
        {"first of two lines", "&Ab\r\ncd", "Ab\r\ncd", DT_LEFT},
        {"set on the bottom", "&Ab", "Ab", DT_SINGLELINE | DT_BOTTOM},
    };
    auto draw = [](const char* Text, uint32_t Flags) {
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            QtCanvas canvas(painter);
            canvas.Font.Name = "宋体";
            canvas.Font.Size = 9;
            canvas.Brush.Color = clWhite;
            const TRect r{0, 0, 60, 30};
            canvas.SetClipRect(r);
            TRect t = r;
            canvas.DrawText(Text, t, Flags);
        }
        return image;
    };
    for (const auto& c : cases) {
        const TInk underline = Difference(draw(c.Marked, c.Flags), draw(c.Plain, c.Flags));
        EXPECT_GE(underline.Count, 4) << c.Name;
        EXPECT_EQ(underline.Bounds.height(), 1) << c.Name;
    }
}

}  // namespace
}  // namespace tavo::qt::test
