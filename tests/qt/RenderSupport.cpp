/*
 * Renders a control to an image and compares that image with a stored PNG, exactly outside text
 * and with a tolerance inside it, since glyph pixels vary between font renderers. RenderControl
 * grabs the widget, then paints the control a second time through a TextZoneCanvas, which forwards
 * the drawing and records where text lands. CompareWithReference takes the image and those zones
 * and returns an empty string for a match, otherwise a report. When references are being updated
 * it saves the image instead of comparing.
 */
#include "RenderSupport.h"

#include <QDir>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

#include "platform/Control.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtControlPeer.h"
#include "platform/qt/QtPlatform.h"

#ifndef TAVOGRID_REFERENCE_DIR
#error "TAVOGRID_REFERENCE_DIR must name tests/qt/reference"
#endif

namespace tavo::qt::test {

// ---------------------------------------------------------------- text zones

void TextZoneCanvas::Sync() {
    // Callers set Pen, Brush and Font on this canvas, but the inner one does the drawing. The
    // forwarding methods copy them across first, or the inner canvas would draw and measure with
    // stale settings.
    inner_.Pen = Pen;
    inner_.Brush = Brush;
    inner_.Font = Font;
}

void TextZoneCanvas::FillRect(const TRect& R) {
    Sync();
    inner_.FillRect(R);
}
void TextZoneCanvas::MoveTo(int32_t X, int32_t Y) {
    Sync();
    inner_.MoveTo(X, Y);
}
void TextZoneCanvas::LineTo(int32_t X, int32_t Y) {
    Sync();
    inner_.LineTo(X, Y);
}
void TextZoneCanvas::PolyPolyline(const TPoint* Points, int32_t SegmentCount) {
    Sync();
    inner_.PolyPolyline(Points, SegmentCount);
}
void TextZoneCanvas::Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
    Sync();
    inner_.Rectangle(X1, Y1, X2, Y2);
}
void TextZoneCanvas::DrawFocusRect(const TRect& R) {
    Sync();
    inner_.DrawFocusRect(R);
}
void TextZoneCanvas::DrawEdge(const TRect& R, uint32_t Edge, uint32_t Flags) {
    Sync();
    inner_.DrawEdge(R, Edge, Flags);
}
int32_t TextZoneCanvas::TextWidth(std::string_view Text) {
    Sync();
    return inner_.TextWidth(Text);
}
int32_t TextZoneCanvas::TextHeight(std::string_view Text) {
    Sync();
    return inner_.TextHeight(Text);
}

int32_t TextZoneCanvas::DrawText(std::string_view Text, TRect& R, uint32_t Flags) {
    Sync();
    // A DT_CALCRECT call measures without drawing, so it leaves no zone.
    if (!(Flags & DT_CALCRECT) && !Text.empty()) {
        // Where the laid-out text lands: its extent placed by the alignment flags,
        // grown by 2 pixels for glyphs that overhang their advance, and cut to the
        // rectangle and the clip that cut the drawing itself.
        TRect extent = R;
        // Measures into a copy, so that R reaches the real drawing call below unchanged.
        inner_.DrawText(Text, extent, Flags | DT_CALCRECT);
        const int32_t w = extent.Right - extent.Left, h = extent.Bottom - extent.Top;
        int32_t x = R.Left, y = R.Top;
        // With R from 10 to 110 and text 40 wide, centred text starts at 10 + (100 - 40) / 2 = 40
        // and right-aligned text at 70.
        if (Flags & DT_CENTER)
            x = R.Left + (R.Right - R.Left - w) / 2;
        else if (Flags & DT_RIGHT)
            x = R.Right - w;
        // As in Win32, vertical centring and bottom alignment apply just to single-line text;
        // other text starts at the top.
        if (Flags & DT_SINGLELINE) {
            if (Flags & DT_VCENTER)
                y = R.Top + (R.Bottom - R.Top - h) / 2;
            else if (Flags & DT_BOTTOM)
                y = R.Bottom - h;
        }
        QRect zone = QRect(x, y, w, h).adjusted(-2, -2, 2, 2) & ToQRect(R);
        if (auto clip = inner_.GetClipRect()) zone &= ToQRect(*clip);
        if (!zone.isEmpty()) zones_.push_back(zone);
    }
    return inner_.DrawText(Text, R, Flags);
}

// Finds the text zones by painting the control again on a recording canvas, then moves them from
// client coordinates to those of Ancestor, which must be a parent of the client widget. A control
// without a peer or client widget gives no zones.
std::vector<QRect> TextZonesOf(TCustomControl& Control, QWidget& Ancestor) {
    QtControlPeer* peer = PeerOf(Control);
    if (!peer || !peer->Client()) return {};
    QWidget* client = peer->Client();
    // Just a surface to paint on: its pixels are not read here, so it needs no initial fill.
    QImage scratch(client->size(), QImage::Format_RGB32);
    std::vector<QRect> zones;
    {
        QPainter painter(&scratch);
        QtCanvas inner(painter);
        TextZoneCanvas recorder(inner);
        // Text painted before the control sets a font of its own must be measured in the control's
        // font, or its zone gets the wrong size.
        recorder.Font = Control.Font();
        Control.PaintOn(recorder);
        zones = recorder.Zones();
    }
    const QPoint offset = client->mapTo(&Ancestor, QPoint(0, 0));
    const QRect clientArea(offset, client->size());
    std::vector<QRect> out;
    for (const QRect& z : zones) {
        // Text reaching past the client area is not visible in the grabbed picture, so its zone is
        // cut there and dropped if nothing remains.
        const QRect moved = z.translated(offset) & clientArea;
        if (!moved.isEmpty()) out.push_back(moved);
    }
    return out;
}

TRendering RenderControl(TCustomControl& Control) {
    // The handle has to exist before the widget is looked up. If there is still no widget, the
    // result has a null image and no zones.
    Control.HandleNeeded();
    QWidget* window = WidgetOf(Control);
    TRendering r;
    if (!window) return r;
    r.Image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Zones are mapped to the same widget that was grabbed, so they share the picture's origin.
    r.TextZones = TextZonesOf(Control, *window);
    return r;
}

// ---------------------------------------------------------------- comparison

bool UpdatingReferences() {
    // Unset, empty and "0" mean off; anything else turns updating on, even "false".
    const char* v = std::getenv("TAVOGRID_UPDATE_REFERENCES");
    return v && *v && std::string(v) != "0";
}

namespace {

QString ReferencePath(const std::string& Name) {
    return QDir(QStringLiteral(TAVOGRID_REFERENCE_DIR)).filePath(QString::fromStdString(Name) + ".png");
}

// A Count of 0 goes with null Bounds, which the placement check relies on.
struct TInkSummary {
    int Count = 0;
    QRect Bounds;
};

// The pixels of Zone in Image that differ from Background.
TInkSummary InkIn(const QImage& Image, const QRect& Zone, uint32_t Background) {
    TInkSummary s;
    // QRect's bottom and right are inclusive, hence <=. Zone must lie within Image; the caller
    // cuts it first.
    for (int y = Zone.top(); y <= Zone.bottom(); ++y)
        for (int x = Zone.left(); x <= Zone.right(); ++x)
            if (RgbAt(Image, x, y) != Background) {
                ++s.Count;
                s.Bounds |= QRect(x, y, 1, 1);
            }
    return s;
}

// Zone must not be empty, since the map would then have no largest entry to dereference. On a tie
// the lowest colour value wins, as the map is ordered by colour.
uint32_t MostCommonColour(const QImage& Image, const QRect& Zone) {
    std::map<uint32_t, int> counts;
    for (int y = Zone.top(); y <= Zone.bottom(); ++y)
        for (int x = Zone.left(); x <= Zone.right(); ++x) ++counts[RgbAt(Image, x, y)];
    return std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

std::string Describe(const QRect& R) {
    std::ostringstream s;
    s << "(" << R.left() << ", " << R.top() << ") " << R.width() << " x " << R.height();
    return s.str();
}

void WriteFailureImages(const std::string& Name, const QImage& Actual, const QImage& Reference,
                        const std::vector<bool>& InZone, std::ostringstream& Report) {
    QDir dir(QDir::current());
    dir.mkpath("render-output");
    dir.cd("render-output");
    QImage diff(Actual.size(), QImage::Format_RGB32);
    for (int y = 0; y < Actual.height(); ++y)
        for (int x = 0; x < Actual.width(); ++x) {
            const uint32_t a = RgbAt(Actual, x, y);
            // The size test comes first because Reference may be smaller than Actual; with
            // different sizes the diff is just the faded picture. Amber marks differences inside
            // text zones, including ones the tolerance accepts, and red those outside.
            if (Reference.size() == Actual.size() && a != RgbAt(Reference, x, y)) {
                diff.setPixel(x, y, InZone[static_cast<size_t>(y) * Actual.width() + x] ? qRgb(255, 200, 0) : qRgb(255, 0, 0));
            } else {
                // Maps black to 191 and leaves white at 255.
                const int grey = (qGray(a) + 3 * 255) / 4;  // the picture faded, differences stand out
                diff.setPixel(x, y, qRgb(grey, grey, grey));
            }
        }
    const QString base = dir.filePath(QString::fromStdString(Name));
    Actual.save(base + "-actual.png");
    diff.save(base + "-diff.png");
    Report << "\n  images written to " << base.toStdString() << "-actual.png and -diff.png";
}

}  // namespace

std::string CompareWithReference(const std::string& Name, const QImage& ActualImage, const std::vector<QRect>& TextZones,
                                 bool KeepFailures) {
    const QImage actual = ActualImage.convertToFormat(QImage::Format_RGB32);
    const QString path = ReferencePath(Name);
    // Update mode overwrites the reference and returns before any comparison, so an empty result
    // here means just that the file was saved.
    if (UpdatingReferences()) {
        QDir().mkpath(QStringLiteral(TAVOGRID_REFERENCE_DIR));
        return actual.save(path) ? std::string() : "cannot write " + path.toStdString();
    }
    QImage reference;
    if (!reference.load(path))
        return "no reference image " + path.toStdString() + " (render it with TAVOGRID_UPDATE_REFERENCES=1 and review it)";
    reference = reference.convertToFormat(QImage::Format_RGB32);

    std::ostringstream report;
    // One flag per pixel, row by row: in an image 200 wide, pixel (5, 3) is entry 605. Zones may
    // overlap or stick out of the image.
    std::vector<bool> inZone(static_cast<size_t>(actual.width()) * actual.height(), false);
    for (const QRect& z : TextZones)
        for (int y = std::max(0, z.top()); y <= std::min(actual.height() - 1, z.bottom()); ++y)
            for (int x = std::max(0, z.left()); x <= std::min(actual.width() - 1, z.right()); ++x)
                inZone[static_cast<size_t>(y) * actual.width() + x] = true;

    // Must return before the loops below, which read the reference at the actual image's
    // coordinates.
    if (reference.size() != actual.size()) {
        report << Name << ": size " << actual.width() << " x " << actual.height() << ", reference "
               << reference.width() << " x " << reference.height();
        if (KeepFailures) WriteFailureImages(Name, actual, reference, inZone, report);
        return report.str();
    }

    // Outside the text: exact.
    int strayPixels = 0;
    QRect strayBounds;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (!inZone[static_cast<size_t>(y) * actual.width() + x] && RgbAt(actual, x, y) != RgbAt(reference, x, y)) {
                ++strayPixels;
                strayBounds |= QRect(x, y, 1, 1);
            }
    if (strayPixels > 0)
        report << "\n  " << strayPixels << " pixels outside text differ, within " << Describe(strayBounds);

    // Inside each text zone: the same amount of ink in the same place.
    for (const QRect& zone : TextZones) {
        const QRect z = zone & actual.rect();
        if (z.isEmpty()) continue;
        // The reference's background serves both images, so a changed background in the actual one
        // counts as ink and fails the zone.
        const uint32_t background = MostCommonColour(reference, z);
        const TInkSummary want = InkIn(reference, z, background), got = InkIn(actual, z, background);
        // A third more or less ink passes, but at least 8 pixels: 90 expected accepts 60 to 120,
        // and 12 expected accepts 4 to 20.
        const bool amountOk = std::abs(got.Count - want.Count) <= std::max(8, want.Count / 3);
        // Each edge may shift by 3 pixels. Ink in just one of the images fails here even when the
        // count is within tolerance, such as 5 pixels where none were expected.
        const bool placeOk = want.Bounds.isNull() == got.Bounds.isNull() &&
                             (want.Bounds.isNull() || (std::abs(want.Bounds.left() - got.Bounds.left()) <= 3 &&
                                                       std::abs(want.Bounds.right() - got.Bounds.right()) <= 3 &&
                                                       std::abs(want.Bounds.top() - got.Bounds.top()) <= 3 &&
                                                       std::abs(want.Bounds.bottom() - got.Bounds.bottom()) <= 3));
        if (!amountOk || !placeOk)
            report << "\n  text at " << Describe(z) << ": " << got.Count << " ink pixels within "
                   << Describe(got.Bounds) << ", reference " << want.Count << " within " << Describe(want.Bounds);
    }

    // Nothing written to the report means that both checks passed.
    if (report.tellp() == 0) return {};
    std::ostringstream out;
    out << Name << " differs from " << path.toStdString() << ":" << report.str();
    if (KeepFailures) WriteFailureImages(Name, actual, reference, inZone, out);
    return out.str();
}

}  // namespace tavo::qt::test
