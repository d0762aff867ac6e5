// TCanvas on a QPainter: the drawing the grid relies on, pixel for pixel where it
// matters. Pixel rectangles exclude Right and Bottom; a one-pixel line from A to
// B paints A and not B; a geometric pen of width w is cut flat exactly at the end
// points and centred on the line; XOR drawing (Pen.Mode pmXor, DrawFocusRect)
// touches every pixel at most once per call, so drawing a figure twice restores
// the pixels under it. Lines and rectangles are rasterised here rather than by
// QPainter's stroker, because the stroker's rules for end points and wide pens
// differ from the ones the grid was drawn against.
//
// Styled one-pixel pens (psDash, psDot, ...) draw their gaps in Brush.Color when
// the brush is solid, like a device context in its default opaque background
// mode; that is what makes a black dotted XOR line visible.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Canvas.h"

class QPainter;
class QPaintDevice;

namespace tavo::qt {

QColor ToQColor(TColor Color);
// The part of the rectangle at (X, Y) of size W x H (64-bit, a negative size
// counts as 0) that lies within -2^24 .. 2^24 on both axes, as a QRect: no
// device is larger, and neither the QRect's own int arithmetic nor Qt's
// fixed-point rasteriser can overflow, whatever the pixels asked for.
QRect ClampedRect(int64_t X, int64_t Y, int64_t W, int64_t H);
inline QRect ToQRect(const TRect& R) {
    return ClampedRect(R.Left, R.Top, int64_t{R.Right} - R.Left, int64_t{R.Bottom} - R.Top);
}
inline TRect ToTRect(const QRect& R) { return TRect{R.left(), R.top(), R.left() + R.width(), R.top() + R.height()}; }
inline QString ToQString(std::string_view Utf8) {
    return QString::fromUtf8(Utf8.data(), static_cast<qsizetype>(Utf8.size()));
}
// The font a TFont stands for on a device of DpiY dots per inch (points are
// converted the way the system the grid was written for does: MulDiv(Size, Dpi, 72)
// pixels per em).
QFont ToQFont(const TFont& Font, int DpiY);

// One laid-out line of DrawText: its text (prefix marks removed), the positions of
// the characters to underline, and its width.
struct TTextLine {
    QString Text;
    std::vector<qsizetype> Underlined;
    int Width = 0;
};
// Lays Text out as DrawText does with Flags in a rectangle Width pixels wide:
// "&" prefixes (unless DT_NOPREFIX), line breaks in the text (unless
// DT_SINGLELINE) and word breaks at the line-break opportunities of the text
// (DT_WORDBREAK; a word wider than the line stays whole).
std::vector<TTextLine> LayoutText(std::string_view Text, int Width, uint32_t Flags, const QFontMetrics& Metrics);
// The DT_CALCRECT answer for laid-out Lines: R.Right and R.Bottom become the
// extent of the text; returns its height.
int32_t SetRectToTextExtent(const std::vector<TTextLine>& Lines, int LineHeight, TRect& R);

class QtCanvas : public TCanvas {
public:
    explicit QtCanvas(QPainter& Painter);
    ~QtCanvas() override;
    QtCanvas(const QtCanvas&) = delete;
    QtCanvas& operator=(const QtCanvas&) = delete;

    void FillRect(const TRect& R) override;
    void MoveTo(int32_t X, int32_t Y) override;
    void LineTo(int32_t X, int32_t Y) override;
    void PolyPolyline(const TPoint* Points, int32_t SegmentCount) override;
    void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;
    void DrawFocusRect(const TRect& R) override;
    void DrawEdge(const TRect& R, uint32_t Edge, uint32_t Flags) override;
    int32_t DrawText(std::string_view Text, TRect& R, uint32_t Flags) override;
    int32_t TextWidth(std::string_view Text) override;
    int32_t TextHeight(std::string_view Text) override;
    std::optional<TRect> GetClipRect() const override { return clip_; }
    void SetClipRect(const std::optional<TRect>& R) override;
    void IntersectClipRect(const TRect& R) override;

    TPoint PenPos() const { return pos_; }
    // Sizes fonts for a device of Dpi dots per inch instead of the painter's own
    // device: a page drawn in screen pixels under a scaling transform (a printer, a
    // PDF, a zoomed preview) keeps the proportions of its text. 0: the device's.
    void SetFontDpi(int Dpi) {
        fontDpi_ = Dpi;
        font_.reset();
    }

private:
    // The pixels a stroke covers: the pen's own pixels, and the gaps of a styled pen.
    struct TStroke {
        std::vector<QRect> On;
        std::vector<QRect> Off;
    };
    // A line from A to B; one-pixel lines are walked only over the device's pixels.
    void AddSegment(TStroke& S, const TPen& Pen, TPoint A, TPoint B) const;
    // The pixels worth computing: the device, or the ClampedRect window without one.
    QRect Window() const;
    // The part of the device that drawing can reach: the window narrowed by the clip,
    // one pixel wider on every side.
    QRect VisibleArea() const;
    void AddRectangleOutline(TStroke& S, QRect Path) const;
    void Paint(const TStroke& S);
    void PaintRects(const std::vector<QRect>& Rects, const QColor& Color, bool Xor);
    const QFontMetrics& Metrics();

    QPainter& painter_;
    int fontDpi_ = 0;
    TPoint pos_;
    std::optional<TRect> clip_;
    // The QFont made from Font, kept while Font stays the same.
    TFont madeFrom_;
    std::optional<QFont> font_;
    std::optional<QFontMetrics> metrics_;
    // The last layout, so that drawing a text right after measuring it (as every
    // cell does) lays it out once.
    struct TLayoutCache {
        std::string Text;
        int Width = 0;
        uint32_t Flags = 0;
        std::vector<TTextLine> Lines;
        bool Valid = false;
    } layout_;
    const std::vector<TTextLine>& Layout(std::string_view Text, int Width, uint32_t Flags);
};

}  // namespace tavo::qt
