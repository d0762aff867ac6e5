// Rendered images compared with reviewed reference images.
//
// Fonts rasterise differently from one FreeType, hinting setting or font
// version to the next, while lines, fills and frames must not move by a pixel.
// So an image is compared in two parts:
//   - outside the text zones (the boxes where text was drawn, each cut to the
//     rectangle and clip it was drawn in), every pixel must equal the reference;
//   - inside each text zone the text must still be there, the same size and in
//     the same place: its ink (pixels other than the zone's background) may
//     differ in amount by a third and its ink bounds by 3 pixels on each side.
//
// References live in tests/qt/reference/NAME.png. With TAVOGRID_UPDATE_REFERENCES=1
// in the environment, the images are written there instead (look at every one
// before committing it). A failed comparison leaves NAME-actual.png and
// NAME-diff.png in render-output/ under the test's working directory.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/Canvas.h"

namespace tavo {
class TCustomControl;
}

namespace tavo::qt::test {

// A canvas that forwards every call to Inner and notes where text was drawn.
class TextZoneCanvas : public TCanvas {
public:
    explicit TextZoneCanvas(TCanvas& Inner) : inner_(Inner) {}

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
    std::optional<TRect> GetClipRect() const override { return inner_.GetClipRect(); }
    void SetClipRect(const std::optional<TRect>& R) override { inner_.SetClipRect(R); }
    void IntersectClipRect(const TRect& R) override { inner_.IntersectClipRect(R); }

    // The text zones so far, in the canvas's coordinates.
    const std::vector<QRect>& Zones() const { return zones_; }

private:
    // Hands the pen, brush and font set on this canvas to the inner one.
    void Sync();

    TCanvas& inner_;
    std::vector<QRect> zones_;
};

// A rendered control: the image of its whole window (frame, bars and client area
// as the Qt peer paints them) and its text zones in the image's coordinates.
struct TRendering {
    QImage Image;
    std::vector<QRect> TextZones;
};
// Renders Control's window off screen. The text zones come from a second paint
// of the same state through a TextZoneCanvas.
TRendering RenderControl(TCustomControl& Control);
// The text zones of Control's client area in the coordinates of Ancestor.
std::vector<QRect> TextZonesOf(TCustomControl& Control, QWidget& Ancestor);

// True when TAVOGRID_UPDATE_REFERENCES asks for the references to be written.
bool UpdatingReferences();

// Compares Actual with the reference image Name (see above); an empty text when
// they agree, otherwise what differs (and, with KeepFailures, the images for a look).
std::string CompareWithReference(const std::string& Name, const QImage& Actual, const std::vector<QRect>& TextZones,
                                 bool KeepFailures = true);

// The colour of a pixel without its alpha, as 0xRRGGBB.
inline uint32_t RgbAt(const QImage& Image, int X, int Y) { return Image.pixel(X, Y) & 0xFFFFFF; }

}  // namespace tavo::qt::test
