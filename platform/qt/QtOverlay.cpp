// The screen canvas of a Qt control: feedback figures kept as an overlay and
// drawn after every paint (see QtControlPeer.h for why).
#include <QPainter>
#include <algorithm>

#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtControlPeer.h"

namespace tavo::qt {

// Compares only what matters for the kind, so a changed font does not stop a line from matching.
// The clip is left out on purpose of the comparison: a figure drawn again under another clip still
// counts as the same one and is taken away.
bool TOverlayFigure::SameAs(const TOverlayFigure& O) const {
    if (kind != O.kind) return false;
    switch (kind) {
        case FocusRect: return rect == O.rect;
        case Line:
        case Lines: return points == O.points && pen == O.pen && brush == O.brush;
        case Rectangle: return rect == O.rect && pen == O.pen && brush == O.brush;
        case Edge: return rect == O.rect && flags == O.flags;
        case Fill: return rect == O.rect && brush == O.brush;
        case Text: return rect == O.rect && flags == O.flags && text == O.text && font == O.font && brush == O.brush;
    }
    return false;
}

// Copies the canvas state into the figure, because Replay draws it later, when Pen, Brush, Font
// and the clip may have changed.
TOverlayFigure OverlayCanvas::Figure(TOverlayFigure::Kind Kind) const {
    TOverlayFigure f;
    f.kind = Kind;
    f.pen = Pen;
    f.brush = Brush;
    f.font = Font;
    f.clip = clip_;
    return f;
}

// Drawing a figure a second time removes it, as inverting pixels twice would. After three equal
// calls the figure is shown, after four it is gone.
void OverlayCanvas::Toggle(TOverlayFigure F) {
    auto it = std::find_if(figures_.begin(), figures_.end(), [&](const TOverlayFigure& g) { return g.SameAs(F); });
    if (it != figures_.end()) {
        // Erase the copy that was drawn, under the clip it was drawn with.
        TOverlayFigure drawn = std::move(*it);
        // The figure was moved out first because erase ends the iterator's validity. The list
        // changes before the peer is told, so a repaint started from there already goes by the new
        // list.
        figures_.erase(it);
        peer_.InvalidateFigure(drawn);
    } else {
        figures_.push_back(F);
        peer_.InvalidateFigure(F);
    }
}

void OverlayCanvas::FillRect(const TRect& R) {
    if (R.IsEmpty()) return;
    auto f = Figure(TOverlayFigure::Fill);
    f.rect = R;
    Toggle(std::move(f));
}

// Each line is a figure of its own. The position advances whether the line is added or removed, so
// repeating the same moves and lines takes away the whole path.
void OverlayCanvas::LineTo(int32_t X, int32_t Y) {
    auto f = Figure(TOverlayFigure::Line);
    f.points = {pos_, {X, Y}};
    pos_ = {X, Y};
    Toggle(std::move(f));
}

void OverlayCanvas::PolyPolyline(const TPoint* Points, int32_t SegmentCount) {
    if (!Points || SegmentCount <= 0) return;
    auto f = Figure(TOverlayFigure::Lines);
    // Each segment has two points of its own: a SegmentCount of 3 reads six points.
    f.points.assign(Points, Points + 2 * SegmentCount);
    Toggle(std::move(f));
}

void OverlayCanvas::Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
    auto f = Figure(TOverlayFigure::Rectangle);
    f.rect = {X1, Y1, X2, Y2};
    Toggle(std::move(f));
}

void OverlayCanvas::DrawFocusRect(const TRect& R) {
    if (R.IsEmpty()) return;
    auto f = Figure(TOverlayFigure::FocusRect);
    f.rect = R;
    Toggle(std::move(f));
}

void OverlayCanvas::DrawEdge(const TRect& R, uint32_t Edge, uint32_t Flags) {
    auto f = Figure(TOverlayFigure::Edge);
    f.rect = R;
    // Packs both values into one field, which Replay splits again, so Edge must fit in the low 16
    // bits: Edge 5 with Flags 15 is stored as 0xF0005.
    f.flags = Edge | (Flags << 16);
    Toggle(std::move(f));
}

// Measures with the client widget's resolution, or 96 dpi without one. With DT_CALCRECT it only
// adjusts R and stores no figure; otherwise R stays as it was and the height is returned: three
// lines of 16 pixels give 48.
int32_t OverlayCanvas::DrawText(std::string_view Text, TRect& R, uint32_t Flags) {
    const QWidget* device = peer_.Client();
    const QFontMetrics metrics(ToQFont(Font, device ? device->logicalDpiY() : 96));
    const auto lines = LayoutText(Text, R.Right - R.Left, Flags, metrics);
    const int32_t height = static_cast<int32_t>(lines.size()) * metrics.height();
    if (Flags & DT_CALCRECT) return SetRectToTextExtent(lines, metrics.height(), R);
    auto f = Figure(TOverlayFigure::Text);
    f.rect = R;
    f.flags = Flags;
    f.text = std::string(Text);
    Toggle(std::move(f));
    return height;
}

int32_t OverlayCanvas::TextWidth(std::string_view Text) {
    const QWidget* device = peer_.Client();
    return QFontMetrics(ToQFont(Font, device ? device->logicalDpiY() : 96)).horizontalAdvance(ToQString(Text));
}

int32_t OverlayCanvas::TextHeight(std::string_view) {
    const QWidget* device = peer_.Client();
    return QFontMetrics(ToQFont(Font, device ? device->logicalDpiY() : 96)).height();
}

// The first call sets the clip and later ones can only narrow it. Figures already stored keep the
// clip they were made with.
void OverlayCanvas::IntersectClipRect(const TRect& R) {
    TRect r = R;
    if (clip_) IntersectRect(r, *clip_, R);
    clip_ = r;
}

// Draws the figures in the order they were added, so later ones lie on top, each with its own
// saved state. It leaves the list alone and can run after each paint.
void OverlayCanvas::Replay(QPainter& Painter) const {
    if (figures_.empty()) return;
    QtCanvas canvas(Painter);
    for (const TOverlayFigure& f : figures_) {
        canvas.Pen = f.pen;
        canvas.Brush = f.brush;
        canvas.Font = f.font;
        canvas.SetClipRect(f.clip);
        switch (f.kind) {
            case TOverlayFigure::Line:
                canvas.MoveTo(f.points[0].X, f.points[0].Y);
                canvas.LineTo(f.points[1].X, f.points[1].Y);
                break;
            case TOverlayFigure::Lines:
                // Turns the point count back into segments: six points make three.
                canvas.PolyPolyline(f.points.data(), static_cast<int32_t>(f.points.size() / 2));
                break;
            case TOverlayFigure::Rectangle: canvas.Rectangle(f.rect.Left, f.rect.Top, f.rect.Right, f.rect.Bottom); break;
            case TOverlayFigure::FocusRect: canvas.DrawFocusRect(f.rect); break;
            case TOverlayFigure::Edge: canvas.DrawEdge(f.rect, f.flags & 0xFFFF, f.flags >> 16); break;
            case TOverlayFigure::Fill: canvas.FillRect(f.rect); break;
            case TOverlayFigure::Text: {
                // DrawText takes a rectangle it may change, and the stored figure must stay as it
                // is.
                TRect r = f.rect;
                canvas.DrawText(f.text, r, f.flags);
                break;
            }
        }
    }
    // Ends the last figure's clip, which would otherwise still be set on the canvas after the
    // loop.
    canvas.SetClipRect(std::nullopt);
}

}  // namespace tavo::qt
