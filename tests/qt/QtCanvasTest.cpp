// The QPainter canvas, pixel by pixel, rendering into images.
#include <QFontInfo>
#include <QPainter>
#include <gtest/gtest.h>

#include "QtTestSupport.h"
#include "platform/qt/QtCanvas.h"

namespace tavo::qt::test {
namespace {

// Draws through QtCanvas into images in memory and checks the resulting pixels, along with colour
// and font conversion and text measuring. Most drawing goes through a CanvasImage: a test draws on
// Canvas(), takes the picture with Image(), and InkOf reduces it to the bounds and the count of
// pixels that are not White. The XOR tests paint on a patterned image instead and compare it with
// the untouched pattern. There the painter lives in an inner block or a lambda, so that it has
// finished before pixels are read.
constexpr QRgb White = 0xFFFFFFFF;

// An image of the given size filled with Fill, painted on through a QtCanvas.
class CanvasImage {
public:
    // The canvas works through a painter that is already open on the image, hence begin before
    // emplace. The font is fixed here so that text tests do not depend on the default one.
    CanvasImage(int W, int H, QColor Fill = Qt::white) : image_(W, H, QImage::Format_RGB32) {
        image_.fill(Fill);
        painter_.begin(&image_);
        canvas_.emplace(painter_);
        canvas_->Font.Name = "宋体";
        canvas_->Font.Size = 9;
    }
    QtCanvas& Canvas() { return *canvas_; }
    // The picture so far (the painter stays open).
    const QImage& Image() {
        // The painter is closed so that the copy holds everything drawn, and then a new canvas is
        // built. Pen, brush and clip settings made earlier are gone after that; the font is set
        // again so that text measured after a call matches what was drawn. The returned reference
        // shows the new picture after the next call.
        painter_.end();
        snapshot_ = image_.copy();
        painter_.begin(&image_);
        canvas_.emplace(painter_);
        canvas_->Font.Name = "宋体";
        canvas_->Font.Size = 9;
        return snapshot_;
    }

private:
    // Members are destroyed in reverse order, so the canvas goes before its painter and the
    // painter before the image it paints on.
    QImage image_;
    QImage snapshot_;
    QPainter painter_;
    std::optional<QtCanvas> canvas_;
};

// A background that is not uniform, so that XOR drawing cannot restore it by luck.
QImage Pattern(int W, int H) {
    QImage img(W, H, QImage::Format_RGB32);
    // The colour changes with both coordinates and wraps at 256: pixel (1,2) gets red 37, green
    // 106 and blue 33.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) img.setPixel(x, y, qRgb((x * 37) & 0xFF, (y * 53) & 0xFF, ((x + y) * 11) & 0xFF));
    return img;
}

struct LineCase {
    const char* Name;
    int Width;
    bool Geometric;
    TPoint From, To;
    QRect Painted;  // every pixel inside is painted, none outside
    friend void PrintTo(const LineCase& C, std::ostream* Out) { *Out << C.Name; }
};

class LinePixels : public ::testing::TestWithParam<LineCase> {};

// The bounds alone would miss a gap in the line. With the count equal to width times height, the
// box must be filled completely; for the empty line both are 0.
TEST_P(LinePixels, PaintExactlyTheExpectedPixels) {
    const LineCase& c = GetParam();
    CanvasImage img(40, 40);
    img.Canvas().Pen.Width = c.Width;
    img.Canvas().Pen.Geometric = c.Geometric;
    img.Canvas().MoveTo(c.From.X, c.From.Y);
    img.Canvas().LineTo(c.To.X, c.To.Y);
    TInk ink = InkOf(img.Image(), White);
    EXPECT_EQ(ink.Bounds, c.Painted);
    EXPECT_EQ(ink.Count, c.Painted.width() * c.Painted.height());
}

// Rightwards from 2 to 10 paints x = 2 to 9, leftwards 10 down to 3, so that box starts at 3. A
// flat three-pixel pen on y = 10 covers rows 9 to 11 and no extra columns. With the other wide pen
// the line from 2 to 8 reaches 1.5 further at both ends, 0.5 to 9.5, which fills columns 1 to 9.
INSTANTIATE_TEST_SUITE_P(
    QtCanvas, LinePixels,
    ::testing::Values(
        // One-pixel lines paint their start and stop before their end point.
        LineCase{"Rightwards", 1, false, {2, 5}, {10, 5}, QRect(2, 5, 8, 1)},
        LineCase{"Leftwards", 1, false, {10, 5}, {2, 5}, QRect(3, 5, 8, 1)},
        LineCase{"Downwards", 1, false, {4, 2}, {4, 9}, QRect(4, 2, 1, 7)},
        LineCase{"Upwards", 1, false, {4, 9}, {4, 2}, QRect(4, 3, 1, 7)},
        // Geometric pens: flat exactly at the end points, centred on the line.
        LineCase{"FlatThreeHorizontal", 3, true, {2, 10}, {12, 10}, QRect(2, 9, 10, 3)},
        LineCase{"FlatThreeVertical", 3, true, {20, 3}, {20, 13}, QRect(19, 3, 3, 10)},
        LineCase{"FlatThreeReversed", 3, true, {12, 10}, {2, 10}, QRect(2, 9, 10, 3)},
        LineCase{"FlatTwo", 2, true, {2, 20}, {8, 20}, QRect(2, 19, 6, 2)},
        // Other wide pens reach half their width beyond both ends.
        LineCase{"RoundEndedThree", 3, false, {2, 30}, {8, 30}, QRect(1, 29, 9, 3)},
        LineCase{"Empty", 1, false, {5, 5}, {5, 5}, QRect()}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(QtCanvas, DiagonalLineStopsBeforeItsEndPoint) {
    CanvasImage img(20, 20);
    img.Canvas().MoveTo(0, 0);
    img.Canvas().LineTo(4, 4);
    const QImage& out = img.Image();
    for (int i = 0; i < 4; ++i) EXPECT_NE(out.pixel(i, i), White) << i;
    EXPECT_EQ(out.pixel(4, 4), White);
    EXPECT_EQ(InkOf(out, White).Count, 4);
}

TEST(QtCanvas, PolyPolylineDrawsPairsWithoutJoiningThem) {
    CanvasImage img(20, 20);
    const TPoint pts[] = {{2, 2}, {8, 2}, {2, 6}, {8, 6}};
    // The 2 counts pairs and not points. Each pair paints x = 2 to 7, which is 6 pixels, so both
    // make 12.
    img.Canvas().PolyPolyline(pts, 2);
    TInk ink = InkOf(img.Image(), White);
    EXPECT_EQ(ink.Count, 12);
    EXPECT_EQ(ink.Bounds, QRect(2, 2, 6, 5));
    // A line joining (8,2) to (2,6) would pass through this pixel.
    EXPECT_EQ(img.Image().pixel(5, 4), White);
}

TEST(QtCanvas, FillRectExcludesRightAndBottom) {
    CanvasImage img(20, 20);
    img.Canvas().Brush.Color = clRed;
    img.Canvas().FillRect(Rect(3, 4, 7, 9));
    TInk ink = InkOf(img.Image(), White);
    EXPECT_EQ(ink.Bounds, QRect(3, 4, 4, 5));
    EXPECT_EQ(ink.Count, 20);
    EXPECT_EQ(img.Image().pixel(3, 4), qRgb(255, 0, 0));
}

TEST(QtCanvas, FillRectWithClearBrushPaintsNothing) {
    CanvasImage img(20, 20);
    img.Canvas().Brush.Style = bsClear;
    img.Canvas().FillRect(Rect(3, 4, 7, 9));
    EXPECT_EQ(InkOf(img.Image(), White).Count, 0);
}

TEST(QtCanvas, RectangleOutlinesWithPenAndFillsWithBrush) {
    CanvasImage img(20, 20);
    img.Canvas().Brush.Color = clRed;
    img.Canvas().Rectangle(2, 2, 8, 7);
    const QImage& out = img.Image();
    // The outline lies inside the given edges, on columns 2 and 7 and rows 2 and 6, which leaves x
    // = 3 to 6 and y = 3 to 5 for the fill.
    EXPECT_EQ(InkOf(out, White).Bounds, QRect(2, 2, 6, 5));
    for (QPoint p : {QPoint(2, 2), QPoint(7, 2), QPoint(2, 6), QPoint(7, 6), QPoint(4, 2), QPoint(7, 4)})
        EXPECT_EQ(out.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
    for (QPoint p : {QPoint(3, 3), QPoint(6, 5)}) EXPECT_EQ(out.pixel(p), qRgb(255, 0, 0)) << p.x() << "," << p.y();
}

TEST(QtCanvas, WidePenRectangleCoversTheSmallHandleWhole) {
    // The fill handle: a 3 x 3 rectangle drawn with a 3-pixel pen is one solid square.
    CanvasImage img(20, 20);
    // The outline runs through pixels 10 to 12 and the pen adds one pixel on both sides, so 9 to
    // 13 is covered, centre included.
    img.Canvas().Pen.Width = 3;
    img.Canvas().Rectangle(10, 10, 13, 13);
    TInk ink = InkOf(img.Image(), White);
    EXPECT_EQ(ink.Bounds, QRect(9, 9, 5, 5));
    EXPECT_EQ(ink.Count, 25);
}

TEST(QtCanvas, FocusRectTwiceLeavesTheImageUnchanged) {
    const QImage background = Pattern(30, 20);
    QImage img = background;
    {
        QPainter p(&img);
        QtCanvas c(p);
        c.DrawFocusRect(Rect(3, 2, 25, 15));
    }
    const TInk once = Difference(img, background);
    EXPECT_EQ(once.Bounds, QRect(3, 2, 22, 13));  // only the outline, inverted
    EXPECT_EQ((img.pixel(3, 3) ^ background.pixel(3, 3)) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixel(10, 8), background.pixel(10, 8));
    {
        QPainter p(&img);
        QtCanvas c(p);
        c.DrawFocusRect(Rect(3, 2, 25, 15));
    }
    EXPECT_EQ(Difference(img, background).Count, 0);
}

TEST(QtCanvas, XorPenDrawnTwiceRestoresThePixels) {
    // A black dotted XOR line, as the sizing feedback draws it: visible, and gone when drawn again.
    const QImage background = Pattern(40, 40);
    QImage img = background;
    auto draw = [&] {
        QPainter p(&img);
        QtCanvas c(p);
        c.Pen.Style = psDot;
        c.Pen.Mode = pmXor;
        c.Pen.Color = clBlack;
        c.MoveTo(5, 0);
        c.LineTo(5, 40);
        c.MoveTo(0, 20);
        c.LineTo(40, 20);
    };
    draw();
    // The black dashes change nothing under XOR; the gaps between them, drawn in
    // the white of the brush, invert what is under them.
    const TInk once = Difference(img, background);
    // Dashes and gaps are three pixels long and begin with a dash at the start point, so the first
    // inverted pixel is at 3; the last one, 39, has 39 % 6 = 3 and lies in a gap again.
    EXPECT_EQ(once.Bounds, QRect(QPoint(3, 3), QPoint(39, 39)));
    EXPECT_EQ(img.pixel(5, 1), background.pixel(5, 1));
    EXPECT_EQ((img.pixel(5, 4) ^ background.pixel(5, 4)) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ((img.pixel(10, 20) ^ background.pixel(10, 20)) & 0xFFFFFF, 0xFFFFFFu);
    // The same start points give the same dash phase, without which the second pass would not undo
    // the first.
    draw();
    EXPECT_EQ(Difference(img, background).Count, 0);
}

TEST(QtCanvas, OutlinesFarLargerThanTheDeviceDrawOnlyTheirVisiblePixelsWithTheRightPhase) {
    // A focus rectangle a million rows tall, and dotted lines starting far outside,
    // give exactly the pixels a full rasterisation would leave on the image.
    const QImage background = Pattern(40, 30);
    QImage img = background;
    // The distances are not multiples of 6, so a line that restarted its dashes at the image's
    // edge would be noticed. At (30,0) the phase is 1000001 % 6 = 5, a gap, where a restarted line
    // would have a dash.
    const int farTop = -1000001, farBottom = 1000017;
    {
        QPainter p(&img);
        QtCanvas c(p);
        c.DrawFocusRect(Rect(3, farTop, 25, farBottom));
        c.Pen.Style = psDot;
        c.Pen.Mode = pmXor;
        c.Pen.Color = clBlack;
        c.MoveTo(30, farTop);  // downwards from far above
        c.LineTo(30, 29);
        c.MoveTo(1000003, 5);  // leftwards from far to the right
        c.LineTo(-7, 5);
    }
    // The expected picture is worked out from the coordinates alone. The flag toggles because
    // figures cross: (3,5) is inverted by the focus rectangle, as 3 + 5 is even, and again by the
    // leftward line, as 1000000 % 6 = 4, so it ends with its background colour.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            bool inverted = false;
            // Focus rectangle: its left and right columns, every other pixel.
            if ((x == 3 || x == 24) && (x + y) % 2 == 0) inverted = !inverted;
            // Dotted lines: 3 on (black: no change under XOR), 3 off (white brush: inverted).
            if (x == 30 && y < 29 && ((y - farTop) % 6) >= 3) inverted = !inverted;
            if (y == 5 && ((1000003 - x) % 6) >= 3) inverted = !inverted;
            const QRgb want = inverted ? (background.pixel(x, y) ^ 0xFFFFFF) : background.pixel(x, y);
            ASSERT_EQ(img.pixel(x, y) & 0xFFFFFF, want & 0xFFFFFF) << "pixel " << x << ", " << y;
        }
}

TEST(QtCanvas, XorKeepsTheImageOpaque) {
    // This format has an alpha channel, which a plain XOR of white on white would clear along with
    // the colour.
    QImage img(10, 10, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        QtCanvas c(p);
        c.Pen.Mode = pmXor;
        c.Pen.Color = clWhite;
        c.MoveTo(0, 5);
        c.LineTo(10, 5);
    }
    EXPECT_EQ(img.pixel(3, 5), qRgba(0, 0, 0, 255));
}

TEST(QtCanvas, ClipRectangleLimitsDrawingUntilRemoved) {
    CanvasImage img(30, 30);
    QtCanvas& c = img.Canvas();
    c.Brush.Color = clBlack;
    EXPECT_FALSE(c.GetClipRect());
    c.SetClipRect(Rect(5, 5, 20, 20));
    c.IntersectClipRect(Rect(10, 0, 30, 15));
    EXPECT_EQ(c.GetClipRect(), Rect(10, 5, 20, 15));
    c.FillRect(Rect(0, 0, 30, 30));
    EXPECT_EQ(InkOf(img.Image(), White).Bounds, QRect(10, 5, 10, 10));

    CanvasImage again(30, 30);
    QtCanvas& d = again.Canvas();
    d.Brush.Color = clBlack;
    d.SetClipRect(Rect(5, 5, 6, 6));
    d.SetClipRect(std::nullopt);
    d.FillRect(Rect(0, 0, 30, 30));
    EXPECT_EQ(InkOf(again.Image(), White).Count, 900);
}

TEST(QtCanvas, DisjointClipsDrawNothing) {
    CanvasImage img(30, 30);
    QtCanvas& c = img.Canvas();
    c.Brush.Color = clBlack;
    c.SetClipRect(Rect(0, 0, 5, 5));
    // The two rectangles share no pixel, and the empty clip that results must not be taken for no
    // clip at all.
    c.IntersectClipRect(Rect(10, 10, 20, 20));
    c.FillRect(Rect(0, 0, 30, 30));
    EXPECT_EQ(InkOf(img.Image(), White).Count, 0);
}

TEST(QtCanvas, RaisedInnerEdgeIsWhiteTopLeftAndGreyBottomRight) {
    // Drawn as the grid's title cells draw it: bottom-right first, then top-left.
    CanvasImage img(20, 20, QColor(0xD4, 0xD0, 0xC8));
    img.Canvas().DrawEdge(Rect(2, 2, 10, 8), BDR_RAISEDINNER, BF_BOTTOMRIGHT);
    img.Canvas().DrawEdge(Rect(2, 2, 10, 8), BDR_RAISEDINNER, BF_TOPLEFT);
    const QImage& out = img.Image();
    const QRgb white = qRgb(255, 255, 255), grey = qRgb(0x80, 0x80, 0x80), face = qRgb(0xD4, 0xD0, 0xC8);
    EXPECT_EQ(out.pixel(2, 2), white);
    EXPECT_EQ(out.pixel(6, 2), white);  // top row
    EXPECT_EQ(out.pixel(2, 5), white);  // left column
    EXPECT_EQ(out.pixel(9, 5), grey);   // right column, inside the rectangle
    EXPECT_EQ(out.pixel(6, 7), grey);   // bottom row, inside the rectangle
    EXPECT_EQ(out.pixel(9, 7), grey);
    EXPECT_EQ(out.pixel(5, 5), face);   // the inside is untouched
    EXPECT_EQ(out.pixel(10, 5), face);  // Right and Bottom themselves are outside
    EXPECT_EQ(out.pixel(5, 8), face);
}

TEST(QtCanvas, SystemAndPlainColoursConvert) {
    EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(ToQColor(clBlue), QColor(0, 0, 255));
    // A plain colour holds red in its lowest byte and blue in its third, so 0x123456 has red 0x56.
    EXPECT_EQ(ToQColor(0x00123456), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(ToQColor(clBtnFace), QColor(0xD4, 0xD0, 0xC8));
    EXPECT_EQ(ToQColor(clWindow), QColor(255, 255, 255));
}

TEST(QtCanvas, FontPointsBecomePixelsAtTheDeviceResolution) {
    TFont f;
    f.Size = 9;
    f.Style = FontStyleBit(fsBold) | FontStyleBit(fsUnderline);
    QFont q = ToQFont(f, 96);
    // Pixels are points times resolution divided by 72: 9 x 96 / 72 = 12, and at 120 it is 15.
    EXPECT_EQ(q.pixelSize(), 12);
    EXPECT_TRUE(q.bold());
    EXPECT_TRUE(q.underline());
    EXPECT_FALSE(q.italic());
    EXPECT_EQ(ToQFont(f, 120).pixelSize(), 15);
}

TEST(QtCanvas, SongFaceIsDrawnFromItsBitmapsAtTextSizes) {
    TFont song;  // "宋体", 9 points
    EXPECT_TRUE(ToQFont(song, 96).styleStrategy() & QFont::NoAntialias);
    // At 20 points the same face is smoothed, so the choice depends on the size as well as the
    // name.
    song.Size = 20;
    EXPECT_FALSE(ToQFont(song, 96).styleStrategy() & QFont::NoAntialias);
    TFont other;
    other.Name = "Tahoma";
    EXPECT_FALSE(ToQFont(other, 96).styleStrategy() & QFont::NoAntialias);
}

TEST(QtCanvas, ChineseFontNamesFindFacesOfTheSameStyle) {
    TFont song;
    song.Name = "宋体";
    // QFontInfo names the face that was really found, while QFont::family would only give back the
    // one asked for. The UMing and UKai fonts have to be installed for this test.
    EXPECT_TRUE(QFontInfo(ToQFont(song, 96)).family().contains("UMing")) << QFontInfo(ToQFont(song, 96)).family().toStdString();
    TFont kai;
    kai.Name = "楷体_GB2312";
    EXPECT_TRUE(QFontInfo(ToQFont(kai, 96)).family().contains("UKai")) << QFontInfo(ToQFont(kai, 96)).family().toStdString();
}

// ---------------------------------------------------------------- text

struct MeasureCase {
    const char* Name;
    const char* Text;
    int Width;
    uint32_t Flags;
    int Lines;
    friend void PrintTo(const MeasureCase& C, std::ostream* Out) { *Out << C.Name; }
};

class TextMeasure : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(TextMeasure, CalcRectGivesTheLaidOutExtentAndDrawsNothing) {
    const MeasureCase& c = GetParam();
    CanvasImage img(200, 100);
    QtCanvas& canvas = img.Canvas();
    const int line = canvas.TextHeight("x");
    // The rectangle is only one pixel high, so the bottom checked below has to come from the
    // layout.
    TRect r = Rect(5, 7, 5 + c.Width, 8);
    const int32_t h = canvas.DrawText(c.Text, r, c.Flags | DT_CALCRECT);
    EXPECT_EQ(h, c.Lines * line);
    EXPECT_EQ(r.Bottom - r.Top, c.Lines * line);
    EXPECT_EQ(r.Left, 5);
    EXPECT_EQ(r.Top, 7);
    EXPECT_GT(r.Right, r.Left);
    // Wrapped text has to stay within the width; a single word that is too long, as in
    // LongWordStaysWhole, may stick out.
    if (c.Lines > 1 && (c.Flags & DT_WORDBREAK)) {
        EXPECT_LE(r.Right - r.Left, c.Width);
    }
    EXPECT_EQ(InkOf(img.Image(), White).Count, 0);
}

// A carriage return with its line feed counts as one break, so the text with a, b and c has three
// lines. Chinese text breaks without spaces: with characters 12 pixels wide, two fit in 30, so
// eight characters take four lines.
INSTANTIATE_TEST_SUITE_P(
    QtCanvas, TextMeasure,
    ::testing::Values(MeasureCase{"OneLine", "one two three four", 40, 0, 1},
                      MeasureCase{"WordBreakWraps", "one two three four", 40, DT_WORDBREAK, 4},
                      MeasureCase{"WordBreakKeepsWhatFits", "one two three four", 1000, DT_WORDBREAK, 1},
                      MeasureCase{"LineBreaksInTheText", "a\nb\r\nc", 100, 0, 3},
                      MeasureCase{"LineBreaksIgnoredOnOneLine", "a\nb\r\nc", 100, DT_SINGLELINE, 1},
                      MeasureCase{"ChineseBreaksBetweenCharacters", "单元格内容不合法", 30, DT_WORDBREAK, 4},
                      MeasureCase{"LongWordStaysWhole", "abcdefghijklmnop", 10, DT_WORDBREAK, 1}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(QtCanvas, CalcRectWidthIsTheWidestLine) {
    CanvasImage img(10, 10);
    QtCanvas& c = img.Canvas();
    TRect r = Rect(0, 0, 500, 0);
    c.DrawText("ab\nabcdef\nabc", r, DT_CALCRECT);
    EXPECT_EQ(r.Right, c.TextWidth("abcdef"));
}

TEST(QtCanvas, AlignmentFlagsMoveTheTextByTheFreeSpace) {
    auto inkFor = [](uint32_t Flags) {
        CanvasImage img(120, 60);
        img.Canvas().Brush.Style = bsClear;
        TRect r = Rect(10, 5, 110, 55);
        img.Canvas().DrawText("Text", r, Flags);
        return InkOf(img.Image(), White).Bounds;
    };
    CanvasImage probe(10, 10);
    // The rectangle is 100 x 50. Ink is compared with ink, so the blank margins of the glyphs
    // cancel out and the shift is the free space, or half of it in whole pixels.
    const int freeX = 100 - probe.Canvas().TextWidth("Text");
    const int freeY = 50 - probe.Canvas().TextHeight("Text");
    const QRect left = inkFor(DT_LEFT);
    ASSERT_FALSE(left.isNull());
    EXPECT_EQ(inkFor(DT_RIGHT), left.translated(freeX, 0));
    EXPECT_EQ(inkFor(DT_CENTER), left.translated(freeX / 2, 0));
    EXPECT_EQ(inkFor(DT_VCENTER | DT_SINGLELINE), left.translated(0, freeY / 2));
    EXPECT_EQ(inkFor(DT_BOTTOM | DT_SINGLELINE), left.translated(0, freeY));
    EXPECT_EQ(inkFor(DT_VCENTER), left);  // without DT_SINGLELINE the text stays at the top
}

TEST(QtCanvas, PrefixUnderlinesTheNextCharacterOnly) {
    auto draw = [](const char* Text, uint32_t Flags) {
        CanvasImage img(100, 30);
        img.Canvas().Brush.Style = bsClear;
        TRect r = Rect(2, 2, 98, 28);
        img.Canvas().DrawText(Text, r, Flags);
        // Returned by value, so the picture outlives img, which owns the snapshot.
        return img.Image();
    };
    CanvasImage probe(10, 10);
    const int widthA = probe.Canvas().TextWidth("A");
    const QImage plain = draw("Ab", 0);
    const QImage marked = draw("&Ab", 0);
    const TInk diff = Difference(plain, marked);
    ASSERT_GT(diff.Count, 0);
    EXPECT_GE(diff.Bounds.left(), 2);
    EXPECT_LT(diff.Bounds.right(), 2 + widthA);  // under the A, not the b
    EXPECT_EQ(diff.Bounds.height(), 1);          // a line, below the letter
    // "&&" shows one ampersand and underlines nothing; without prefixes "&" is shown as it is.
    EXPECT_EQ(Difference(draw("a&&b", 0), draw("a&b", DT_NOPREFIX)).Count, 0);
    EXPECT_GT(Difference(draw("&Ab", DT_NOPREFIX), plain).Count, 0);
}

TEST(QtCanvas, SolidBrushPaintsTheTextBackground) {
    CanvasImage img(100, 40);
    QtCanvas& c = img.Canvas();
    c.Brush.Color = clRed;
    TRect r = Rect(5, 5, 95, 35);
    c.DrawText("abc", r, DT_LEFT);
    const QImage& out = img.Image();
    EXPECT_EQ(out.pixel(5, 5), qRgb(255, 0, 0));
    // The background covers the extent of the text and not the whole rectangle. The measuring
    // happens after Image has rebuilt the canvas and relies on the font being set again there.
    EXPECT_EQ(InkOf(out, White).Bounds, QRect(5, 5, c.TextWidth("abc"), c.TextHeight("abc")));

    CanvasImage clear(100, 40);
    clear.Canvas().Brush.Style = bsClear;
    TRect r2 = Rect(5, 5, 95, 35);
    clear.Canvas().DrawText("abc", r2, DT_LEFT);
    EXPECT_NE(clear.Image().pixel(5, 5), qRgb(255, 0, 0));
}

TEST(QtCanvas, TextIsCutAtItsRectangle) {
    CanvasImage img(200, 40);
    img.Canvas().Brush.Style = bsClear;
    TRect r = Rect(10, 5, 30, 35);
    img.Canvas().DrawText("a rather long line of text", r, DT_LEFT);
    TInk ink = InkOf(img.Image(), White);
    ASSERT_GT(ink.Count, 0);
    EXPECT_GE(ink.Bounds.left(), 10);
    EXPECT_LT(ink.Bounds.right(), 30);
}

TEST(QtCanvas, TextDrawnWithTheFontColour) {
    CanvasImage img(60, 30);
    img.Canvas().Brush.Style = bsClear;
    img.Canvas().Font.Color = clBlue;
    TRect r = Rect(0, 0, 60, 30);
    img.Canvas().DrawText("HH", r, 0);
    const QImage& out = img.Image();
    // Glyph edges are smoothed; the strokes themselves are blue.
    int blue = 0, other = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) {
            const QRgb p = out.pixel(x, y);
            // A smoothed edge mixes blue with white, which keeps blue at least as high as red. A
            // pixel with less blue than red therefore comes from another colour.
            if (qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60) ++blue;
            else if (p != qRgb(255, 255, 255) && qBlue(p) < qRed(p)) ++other;
        }
    EXPECT_GT(blue, 0);
    EXPECT_EQ(other, 0);
}

}  // namespace
}  // namespace tavo::qt::test
