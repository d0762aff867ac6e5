// The QPainter canvas. Strokes are turned into pixel rectangles first (TStroke)
// and painted in one go, so that XOR drawing inverts each pixel once; text is
// laid out by LayoutText (QtText.cpp) so that measuring and drawing agree.
#include "platform/qt/QtCanvas.h"

#include <QPainter>
#include <QPointF>
#include <QRegion>
#include <algorithm>
#include <cmath>

namespace tavo::qt {

namespace {

// The window of pixels the canvas computes with: Qt's rasteriser works in 26.6
// fixed point, so it stays well inside that range; no device is larger.
constexpr int64_t WindowLimit = int64_t{1} << 24;

// System colour indexes for the 3-D edges.
constexpr int Color3DDkShadow = 21, Color3DLight = 22, ColorBtnShadow = 16, ColorBtnHighlight = 20;

// Dash patterns of one-pixel styled pens, in pixels on, off, on, ...
struct TPattern {
    const int* Lengths;
    int Count;
};
constexpr int DashLengths[] = {18, 6};
constexpr int DotLengths[] = {3, 3};
constexpr int DashDotLengths[] = {9, 6, 3, 6};
constexpr int DashDotDotLengths[] = {9, 3, 3, 3, 3, 3};

std::optional<TPattern> PatternOf(TPenStyle Style) {
    switch (Style) {
        case psDash: return TPattern{DashLengths, 2};
        case psDot: return TPattern{DotLengths, 2};
        case psDashDot: return TPattern{DashDotLengths, 4};
        case psDashDotDot: return TPattern{DashDotDotLengths, 6};
        default: return std::nullopt;
    }
}

// Appends pixel (X, Y) to Rects, growing the last rectangle when the pixel
// continues its one-pixel-wide run.
void AddPixel(std::vector<QRect>& Rects, int X, int Y) {
    if (!Rects.empty()) {
        QRect& r = Rects.back();
        if (r.height() == 1 && r.top() == Y) {
            if (X == r.right() + 1) { r.setRight(X); return; }
            if (X == r.left() - 1) { r.setLeft(X); return; }
        }
        if (r.width() == 1 && r.left() == X) {
            if (Y == r.bottom() + 1) { r.setBottom(Y); return; }
            if (Y == r.top() - 1) { r.setTop(Y); return; }
        }
    }
    Rects.emplace_back(X, Y, 1, 1);
}

// Fills the convex polygon P (pixel centres at integer coordinates, left and top
// edges inside, right and bottom edges outside) as one-pixel-high rectangles.
void FillConvex(std::vector<QRect>& Rects, const std::vector<QPointF>& P) {
    double minY = P[0].y(), maxY = P[0].y();
    for (const auto& p : P) {
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    for (int y = static_cast<int>(std::ceil(minY)); y < maxY; ++y) {
        double lo = 0, hi = 0;
        bool any = false;
        for (size_t i = 0; i < P.size(); ++i) {
            QPointF a = P[i], b = P[(i + 1) % P.size()];
            if ((a.y() <= y && y < b.y()) || (b.y() <= y && y < a.y())) {
                double x = a.x() + (y - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
                lo = any ? std::min(lo, x) : x;
                hi = any ? std::max(hi, x) : x;
                any = true;
            }
        }
        if (!any) continue;
        int x0 = static_cast<int>(std::ceil(lo)), x1 = static_cast<int>(std::ceil(hi));
        if (x1 > x0) Rects.emplace_back(x0, y, x1 - x0, 1);
    }
}

}  // namespace

QRect ClampedRect(int64_t X, int64_t Y, int64_t W, int64_t H) {
    auto edge = [](int64_t V) { return static_cast<int>(std::clamp(V, -WindowLimit, WindowLimit)); };
    const int l = edge(X), t = edge(Y), r = edge(X + std::max<int64_t>(W, 0)), b = edge(Y + std::max<int64_t>(H, 0));
    return QRect(l, t, r - l, b - t);
}

QColor ToQColor(TColor Color) {
    uint32_t rgb = ColorToRGB(Color);
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>((rgb >> 16) & 0xFF));
}

QFont ToQFont(const TFont& Font, int DpiY) {
    QFont f(ToQString(Font.Name.view()));
    const int32_t size = BoundFontSize(Font.Size);
    int pixels = size > 0 ? MulDiv(size, DpiY > 0 ? std::min(DpiY, 9600) : 96, 72) : -size;
    f.setPixelSize(std::max(pixels, 1));
    // The Song face is drawn from its bitmap glyphs at text sizes, crisp as the
    // grid's cell font looks on its home system; smoothing turns it grey and faint.
    static const char* const BitmapFaces[] = {"宋体", "新宋体", "SimSun", "NSimSun"};
    if (pixels <= 16)
        for (const char* face : BitmapFaces)
            if (Font.Name == face) f.setStyleStrategy(QFont::NoAntialias);
    f.setBold(Font.Style & FontStyleBit(fsBold));
    f.setItalic(Font.Style & FontStyleBit(fsItalic));
    f.setUnderline(Font.Style & FontStyleBit(fsUnderline));
    f.setStrikeOut(Font.Style & FontStyleBit(fsStrikeOut));
    return f;
}

QtCanvas::QtCanvas(QPainter& Painter) : painter_(Painter) {}
QtCanvas::~QtCanvas() = default;

// ---------------------------------------------------------------- strokes

QRect QtCanvas::Window() const {
    const QPaintDevice* device = painter_.device();
    if (device && device->width() > 0 && device->height() > 0) {
        const QRect r(0, 0, device->width(), device->height());
        // Under a transformation (a scaled page) the window is the device seen in the canvas's coordinates.
        if (!painter_.transform().isIdentity() && painter_.transform().isInvertible())
            return painter_.transform().inverted().mapRect(r).adjusted(-1, -1, 1, 1) & ClampedRect(-WindowLimit, -WindowLimit, 2 * WindowLimit, 2 * WindowLimit);
        return r;
    }
    return ClampedRect(-WindowLimit, -WindowLimit, 2 * WindowLimit, 2 * WindowLimit);
}

QRect QtCanvas::VisibleArea() const {
    // Under a transformation the whole window counts as visible.
    QRect area = Window();
    if (painter_.hasClipping() && painter_.transform().isIdentity())
        area &= painter_.clipBoundingRect().toAlignedRect();
    return area.adjusted(-1, -1, 1, 1);
}

void QtCanvas::AddSegment(TStroke& S, const TPen& Pen, TPoint A, TPoint B) const {
    if (Pen.Style == psClear) return;
    const int w = std::max<int32_t>(BoundPenWidth(Pen.Width), 1);
    if (w == 1 && !Pen.Geometric) {
        // A one-pixel line: A is painted, B is not. Coordinates in 64 bits.
        auto pattern = PatternOf(Pen.Style);
        if (A.X == B.X || A.Y == B.Y) {
            if (A == B) return;
            const bool horizontal = A.Y == B.Y;
            const int64_t a = horizontal ? A.X : A.Y, b = horizontal ? B.X : B.Y;
            const int64_t across = horizontal ? A.Y : A.X;
            if (!pattern) {
                const int64_t lo = std::min(a, b + 1), n = a < b ? b - a : a - b;
                S.On.push_back(horizontal ? ClampedRect(lo, across, n, 1) : ClampedRect(across, lo, 1, n));
                return;
            }
            // Only the pixels on the device are walked; the pattern's phase at the
            // first of them follows from the steps skipped.
            const QRect window = Window();
            const int64_t lowEnd = horizontal ? window.left() : window.top();
            const int64_t highEnd = horizontal ? window.right() : window.bottom();
            const int64_t acrossLow = horizontal ? window.top() : window.left();
            const int64_t acrossHigh = horizontal ? window.bottom() : window.right();
            const int64_t step = a < b ? 1 : -1, n = a < b ? b - a : a - b;
            if (across < acrossLow || across > acrossHigh) return;
            const int64_t first = std::max<int64_t>(0, step > 0 ? lowEnd - a : a - highEnd);
            const int64_t last = std::min<int64_t>(n - 1, step > 0 ? highEnd - a : a - lowEnd);
            int total = 0;
            for (int k = 0; k < pattern->Count; ++k) total += pattern->Lengths[k];
            int dash = 0, phase = static_cast<int>(first % total);
            while (phase >= pattern->Lengths[dash]) phase -= pattern->Lengths[dash++];
            int left = pattern->Lengths[dash] - phase;
            for (int64_t i = first; i <= last; ++i) {
                const int p = static_cast<int>(a + i * step), q = static_cast<int>(across);
                AddPixel(dash % 2 == 0 ? S.On : S.Off, horizontal ? p : q, horizontal ? q : p);
                if (--left == 0) {
                    dash = (dash + 1) % pattern->Count;
                    left = pattern->Lengths[dash];
                }
            }
            return;
        }
        // FIXME: a diagonal line is walked pixel by pixel however far it reaches
        // outside the device; only its pixels inside the device are kept.
        const QRect window = Window();
        int64_t x = A.X, y = A.Y;
        const int64_t dx = std::abs(int64_t{B.X} - A.X), dy = -std::abs(int64_t{B.Y} - A.Y);
        const int64_t sx = A.X < B.X ? 1 : -1, sy = A.Y < B.Y ? 1 : -1;
        int64_t err = dx + dy;
        int dash = 0, left = pattern ? pattern->Lengths[0] : 0;
        while (x != B.X || y != B.Y) {
            bool on = !pattern || dash % 2 == 0;
            if (x >= window.left() && x <= window.right() && y >= window.top() && y <= window.bottom())
                AddPixel(on ? S.On : S.Off, static_cast<int>(x), static_cast<int>(y));
            if (pattern && --left == 0) {
                dash = (dash + 1) % pattern->Count;
                left = pattern->Lengths[dash];
            }
            int64_t e2 = 2 * err;
            if (e2 >= dy) { err += dy; x += sx; }
            if (e2 <= dx) { err += dx; y += sy; }
        }
        return;
    }
    // A wide line, centred on A-B: geometric pens end flat exactly at A and B;
    // other wide pens have round ends on that system, drawn here as square ends
    // reaching half the width beyond A and B.
    // Pixel arithmetic in 64 bits: end points anywhere in int32_t, widths up to MaxPenWidth.
    const int64_t half = w / 2;
    const int64_t cap = Pen.Geometric ? 0 : half;
    if (A.X == B.X || A.Y == B.Y) {
        if (A == B && Pen.Geometric) return;
        const bool horizontal = A.Y == B.Y && A.X != B.X;
        const int64_t lo = horizontal ? std::min(A.X, B.X) : std::min(A.Y, B.Y);
        const int64_t hi = horizontal ? std::max(A.X, B.X) : std::max(A.Y, B.Y);
        const int64_t from = lo - cap, to = hi - cap + (Pen.Geometric ? 0 : w);
        const int64_t across = int64_t{horizontal ? A.Y : A.X} - half;
        if (horizontal)
            S.On.push_back(ClampedRect(from, across, to - from, w));
        else
            S.On.push_back(ClampedRect(across, from, w, to - from));
        return;
    }
    const double dx = double(B.X) - A.X, dy = double(B.Y) - A.Y;
    const double len = std::hypot(dx, dy);
    const double ux = dx / len, uy = dy / len;
    const double nx = -uy * w / 2.0, ny = ux * w / 2.0;
    const double ex = Pen.Geometric ? 0 : ux * w / 2.0, ey = Pen.Geometric ? 0 : uy * w / 2.0;
    FillConvex(S.On, {QPointF(A.X - ex + nx, A.Y - ey + ny), QPointF(B.X + ex + nx, B.Y + ey + ny),
                      QPointF(B.X + ex - nx, B.Y + ey - ny), QPointF(A.X - ex - nx, A.Y - ey - ny)});
}

void QtCanvas::AddRectangleOutline(TStroke& S, QRect Path) const {
    if (Pen.Style == psClear) return;
    const int w = std::max<int32_t>(BoundPenWidth(Pen.Width), 1);
    if (w == 1) {
        // Clockwise, each side without its end point: every outline pixel once.
        const int l = Path.left(), t = Path.top(), r = Path.right(), b = Path.bottom();
        TPen thin = Pen;
        thin.Geometric = false;
        AddSegment(S, thin, {l, t}, {r, t});
        AddSegment(S, thin, {r, t}, {r, b});
        AddSegment(S, thin, {r, b}, {l, b});
        AddSegment(S, thin, {l, b}, {l, t});
        if (l == r || t == b) AddPixel(S.On, r, b);  // a one-pixel-thin rectangle
        return;
    }
    const int64_t half = w / 2;
    const int64_t l = Path.left() - half, t = Path.top() - half;
    const int64_t r = Path.right() - half + w, b = Path.bottom() - half + w;  // exclusive
    S.On.push_back(ClampedRect(l, t, r - l, w));
    S.On.push_back(ClampedRect(l, b - w, r - l, w));
    S.On.push_back(ClampedRect(l, t + w, w, b - t - 2 * w));
    S.On.push_back(ClampedRect(r - w, t + w, w, b - t - 2 * w));
}

void QtCanvas::PaintRects(const std::vector<QRect>& Rects, const QColor& Color, bool Xor) {
    if (Rects.empty()) return;
    if (!Xor) {
        for (const QRect& r : Rects)
            if (!r.isEmpty()) painter_.fillRect(r, Color);
        return;
    }
    // Inverting twice would cancel out: join overlapping parts first.
    QRegion region;
    for (const QRect& r : Rects)
        if (!r.isEmpty()) region += r;
    painter_.save();
    painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    for (const QRect& r : region) painter_.fillRect(r, Color);
    painter_.restore();
}

void QtCanvas::Paint(const TStroke& S) {
    const bool xorMode = Pen.Mode == pmXor;
    PaintRects(S.On, ToQColor(Pen.Color), xorMode);
    if (!S.Off.empty() && Brush.Style == bsSolid) PaintRects(S.Off, ToQColor(Brush.Color), xorMode);
}

// ---------------------------------------------------------------- drawing

void QtCanvas::FillRect(const TRect& R) {
    if (Brush.Style == bsClear || R.IsEmpty()) return;
    painter_.fillRect(ToQRect(R), ToQColor(Brush.Color));
}

void QtCanvas::MoveTo(int32_t X, int32_t Y) { pos_ = {X, Y}; }

void QtCanvas::LineTo(int32_t X, int32_t Y) {
    TStroke s;
    AddSegment(s, Pen, pos_, {X, Y});
    Paint(s);
    pos_ = {X, Y};
}

void QtCanvas::PolyPolyline(const TPoint* Points, int32_t SegmentCount) {
    if (!Points || SegmentCount <= 0) return;
    TStroke s;
    for (int32_t i = 0; i < SegmentCount; ++i) AddSegment(s, Pen, Points[2 * i], Points[2 * i + 1]);
    Paint(s);
}

void QtCanvas::Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
    if (X2 < X1) std::swap(X1, X2);
    if (Y2 < Y1) std::swap(Y1, Y2);
    const int64_t width = int64_t{X2} - X1, height = int64_t{Y2} - Y1;
    if (width < 1 || height < 1) return;
    const int w = std::max<int32_t>(BoundPenWidth(Pen.Width), 1), half = w / 2;
    // The outline runs along the rectangle's own edge pixels; an inside-frame pen
    // is moved inwards so that a wide outline stays within the rectangle.
    QRect path = ClampedRect(X1, Y1, width, height);
    if (Pen.Style == psInsideFrame && w > 1) path.adjust(half, half, -(w - 1 - half), -(w - 1 - half));
    const bool xorMode = Pen.Mode == pmXor;
    if (Brush.Style == bsSolid) {
        QRect inside;
        if (Pen.Style == psClear)
            inside = ClampedRect(X1, Y1, width - 1, height - 1);  // without an outline the fill is one pixel smaller
        else
            inside = QRect(QPoint(path.left() - half + w, path.top() - half + w),
                           QPoint(path.right() - half - 1, path.bottom() - half - 1));
        if (inside.isValid()) PaintRects({inside}, ToQColor(Brush.Color), xorMode);
    }
    TStroke s;
    AddRectangleOutline(s, path);
    Paint(s);
}

void QtCanvas::DrawFocusRect(const TRect& R) {
    if (R.IsEmpty()) return;
    // Every other pixel of the outline (a checkerboard, so corners line up),
    // each exactly once, inverted.
    // Only the dots inside the visible area are made, so the outline of a selection
    // a million rows tall costs what its visible part costs.
    std::vector<QRect> dots;
    const int l = R.Left, t = R.Top, r = R.Right - 1, b = R.Bottom - 1;
    const QRect area = VisibleArea();
    auto dot = [&](int x, int y) {
        if ((x + y) % 2 == 0) dots.emplace_back(x, y, 1, 1);
    };
    const int x0 = std::max(l, area.left()), x1 = std::min(r, area.right());
    const bool topShown = t >= area.top() && t <= area.bottom(), bottomShown = b != t && b >= area.top() && b <= area.bottom();
    for (int x = x0; x <= x1; ++x) {
        if (topShown) dot(x, t);
        if (bottomShown) dot(x, b);
    }
    const int y0 = std::max(t + 1, area.top()), y1 = std::min(b - 1, area.bottom());
    const bool leftShown = l >= area.left() && l <= area.right(), rightShown = r != l && r >= area.left() && r <= area.right();
    for (int y = y0; y <= y1; ++y) {
        if (leftShown) dot(l, y);
        if (rightShown) dot(r, y);
    }
    painter_.save();
    painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    for (const QRect& d : dots) painter_.fillRect(d, QColor(255, 255, 255));
    painter_.restore();
}

void QtCanvas::DrawEdge(const TRect& R, uint32_t Edge, uint32_t Flags) {
    QRect r = ToQRect(R);
    auto sides = [&](TColor TopLeft, TColor BottomRight) {
        if (r.isEmpty()) return;
        const QColor tl = ToQColor(TopLeft), br = ToQColor(BottomRight);
        if (Flags & BF_LEFT) painter_.fillRect(QRect(r.left(), r.top(), 1, r.height()), tl);
        if (Flags & BF_TOP) painter_.fillRect(QRect(r.left(), r.top(), r.width(), 1), tl);
        if (Flags & BF_RIGHT) painter_.fillRect(QRect(r.right(), r.top(), 1, r.height()), br);
        if (Flags & BF_BOTTOM) painter_.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), br);
        r.adjust(Flags & BF_LEFT ? 1 : 0, Flags & BF_TOP ? 1 : 0, Flags & BF_RIGHT ? -1 : 0, Flags & BF_BOTTOM ? -1 : 0);
    };
    if (Edge & BDR_RAISEDOUTER)
        sides(SystemColor(Color3DLight), SystemColor(Color3DDkShadow));
    else if (Edge & BDR_SUNKENOUTER)
        sides(SystemColor(ColorBtnShadow), SystemColor(ColorBtnHighlight));
    if (Edge & BDR_RAISEDINNER)
        sides(SystemColor(ColorBtnHighlight), SystemColor(ColorBtnShadow));
    else if (Edge & BDR_SUNKENINNER)
        sides(SystemColor(Color3DDkShadow), SystemColor(Color3DLight));
}

// ---------------------------------------------------------------- text

const QFontMetrics& QtCanvas::Metrics() {
    if (!font_ || !(madeFrom_ == Font)) {
        QPaintDevice* device = painter_.device();
        font_ = ToQFont(Font, fontDpi_ > 0 ? fontDpi_ : device ? device->logicalDpiY() : 96);
        metrics_.emplace(*font_, device);
        madeFrom_ = Font;
        layout_.Valid = false;
    }
    return *metrics_;
}

const std::vector<TTextLine>& QtCanvas::Layout(std::string_view Text, int Width, uint32_t Flags) {
    // Only these flags change where lines break; alignment and measuring do not.
    const uint32_t layoutFlags = Flags & (DT_WORDBREAK | DT_SINGLELINE | DT_NOPREFIX);
    if (!(layout_.Valid && layout_.Width == Width && layout_.Flags == layoutFlags && layout_.Text == Text)) {
        layout_.Lines = LayoutText(Text, Width, layoutFlags, Metrics());
        layout_.Text.assign(Text);
        layout_.Width = Width;
        layout_.Flags = layoutFlags;
        layout_.Valid = true;
    }
    return layout_.Lines;
}

int32_t QtCanvas::TextWidth(std::string_view Text) { return Metrics().horizontalAdvance(ToQString(Text)); }

int32_t QtCanvas::TextHeight(std::string_view) { return Metrics().height(); }

int32_t QtCanvas::DrawText(std::string_view Text, TRect& R, uint32_t Flags) {
    const QFontMetrics& fm = Metrics();
    // Positions in 64 bits, kept within the window ClampedRect keeps: a
    // rectangle may span the whole of int32_t.
    auto position = [](int64_t V) { return static_cast<int>(std::clamp(V, -WindowLimit, WindowLimit)); };
    const int64_t width = int64_t{R.Right} - R.Left;
    const std::vector<TTextLine>& lines =
        Layout(Text, static_cast<int>(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX)), Flags);
    const int lineHeight = fm.height();
    const int32_t height =
        static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(lines.size()) * lineHeight, INT32_MAX));
    if (Flags & DT_CALCRECT) return SetRectToTextExtent(lines, lineHeight, R);
    int64_t top = R.Top;
    if (Flags & DT_SINGLELINE) {
        if (Flags & DT_VCENTER)
            top = R.Top + (int64_t{R.Bottom} - R.Top - lineHeight) / 2;
        else if (Flags & DT_BOTTOM)
            top = int64_t{R.Bottom} - lineHeight;
    }
    painter_.save();
    // The text is cut at the rectangle, within the clip in force.
    TRect cut = R;
    if (clip_) IntersectRect(cut, *clip_, R);
    painter_.setClipRect(ToQRect(cut), Qt::ReplaceClip);
    painter_.setFont(*font_);
    const QColor ink = ToQColor(Font.Color);
    painter_.setPen(ink);
    for (const auto& line : lines) {
        int64_t left = R.Left;
        if (Flags & DT_CENTER)
            left = R.Left + (width - line.Width) / 2;
        else if (Flags & DT_RIGHT)
            left = int64_t{R.Right} - line.Width;
        const int x = position(left), y = position(top);
        // An opaque background behind the text, as a device context draws it with a solid brush.
        if (Brush.Style == bsSolid && line.Width > 0)
            painter_.fillRect(QRect(x, y, line.Width, lineHeight), ToQColor(Brush.Color));
        const int baseline = y + fm.ascent();
        painter_.drawText(QPoint(x, baseline), line.Text);
        // The underline stays inside its own line, as in the character cell of the
        // system the grid was drawn against: a font whose underline lies below its
        // descent (the Song face at 12 pixels) would otherwise put it on the next
        // line's first row, under that line's background, or below a bottom-set text
        // where the clip cuts it.
        const int underlineWidth = std::max(1, fm.lineWidth());
        const int underlineY = std::min(baseline + fm.underlinePos(), y + lineHeight - underlineWidth);
        for (qsizetype u : line.Underlined) {
            const qsizetype len = (line.Text.at(u).isHighSurrogate() && u + 1 < line.Text.size()) ? 2 : 1;
            const int x0 = x + fm.horizontalAdvance(line.Text.left(u));
            const int cw = fm.horizontalAdvance(line.Text.mid(u, len));
            painter_.fillRect(QRect(x0, underlineY, cw, underlineWidth), ink);
        }
        top += lineHeight;
    }
    painter_.restore();
    return height;
}

// ---------------------------------------------------------------- clip

void QtCanvas::SetClipRect(const std::optional<TRect>& R) {
    clip_ = R;
    if (R)
        painter_.setClipRect(ToQRect(*R), Qt::ReplaceClip);
    else
        painter_.setClipping(false);
}

void QtCanvas::IntersectClipRect(const TRect& R) {
    TRect r = R;
    if (clip_) IntersectRect(r, *clip_, R);
    clip_ = r;
    painter_.setClipRect(ToQRect(r), Qt::ReplaceClip);
}

}  // namespace tavo::qt
