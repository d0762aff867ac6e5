// TCanvas: the drawing surface the grid paints on, with its pen, brush and font.
// Two implementations: the headless RecordingCanvas (records every call) and the
// Qt canvas on a QPainter. Coordinates are pixels; a rectangle excludes its
// Right and Bottom edge; LineTo does not paint its end point.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/Types.h"
#include "platform/runtime/Text.h"

namespace tavo {

// Bounds of the values a canvas draws with. Pen widths and font sizes are
// clamped to them where they enter (a grid's line widths and font sizes, cell
// records and block images, streamed forms, a control's font), and every canvas
// clamps again before it measures or draws, computing in 64-bit arithmetic, so
// no value of an int32_t overflows anything.
//   pen widths  0 .. 1024 pixels
//   font sizes  -1638 .. 1638 (points; a negative size is a height in pixels);
//               1638 points is the largest size the system's font dialog offers
constexpr int32_t MaxPenWidth = 1024;
constexpr int32_t MaxFontSize = 1638;
constexpr int32_t BoundPenWidth(int64_t Width) { return static_cast<int32_t>(std::clamp<int64_t>(Width, 0, MaxPenWidth)); }
constexpr int32_t BoundFontSize(int64_t Size) {
    return static_cast<int32_t>(std::clamp<int64_t>(Size, -MaxFontSize, MaxFontSize));
}

struct TPen {
    TColor Color = clBlack;
    int32_t Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
    // A geometric pen: square-cut (flat) ends exactly at the end points and mitred joins.
    bool Geometric = false;
    friend bool operator==(const TPen&, const TPen&) = default;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    friend bool operator==(const TBrush&, const TBrush&) = default;
};

struct TFont {
    TText Name = "宋体";
    int32_t Size = 9;  // points
    TColor Color = clBlack;
    TFontStyles Style = 0;
    friend bool operator==(const TFont&, const TFont&) = default;
};

// DrawText flags.
constexpr uint32_t DT_LEFT = 0, DT_CENTER = 1, DT_RIGHT = 2, DT_VCENTER = 4, DT_BOTTOM = 8, DT_WORDBREAK = 0x10,
                   DT_SINGLELINE = 0x20, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800;
// DrawEdge edges and sides.
constexpr uint32_t BDR_RAISEDOUTER = 1, BDR_SUNKENOUTER = 2, BDR_RAISEDINNER = 4, BDR_SUNKENINNER = 8;
constexpr uint32_t BF_LEFT = 1, BF_TOP = 2, BF_RIGHT = 4, BF_BOTTOM = 8, BF_TOPLEFT = BF_LEFT | BF_TOP,
                   BF_BOTTOMRIGHT = BF_RIGHT | BF_BOTTOM, BF_RECT = 15;

class TCanvas {
public:
    virtual ~TCanvas() = default;

    TPen Pen;
    TBrush Brush;
    TFont Font;

    // Fills R with Brush.Color.
    virtual void FillRect(const TRect& R) = 0;
    virtual void MoveTo(int32_t X, int32_t Y) = 0;
    // A line from the pen position to (X, Y) with Pen; (X, Y) itself is not painted
    // (a geometric pen ends flat exactly there).
    virtual void LineTo(int32_t X, int32_t Y) = 0;
    // SegmentCount two-point polylines from Points[0..2*SegmentCount-1], drawn with Pen in one call.
    virtual void PolyPolyline(const TPoint* Points, int32_t SegmentCount) = 0;
    // Outline with Pen, inside filled with Brush (unless bsClear).
    virtual void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) = 0;
    // Dotted rectangle drawn by inverting pixels: drawing it twice removes it.
    virtual void DrawFocusRect(const TRect& R) = 0;
    // A one-pixel 3D edge on the given sides (BDR_RAISEDINNER: light top-left, dark bottom-right).
    virtual void DrawEdge(const TRect& R, uint32_t Edge, uint32_t Flags) = 0;
    // Lays out Text in R with Font and the DT_* Flags. With DT_CALCRECT nothing is
    // drawn and R.Right and R.Bottom are set to the extent of the laid-out text.
    // Without DT_NOPREFIX "&" marks the next character underlined ("&&" shows "&").
    // Returns the height of the text.
    virtual int32_t DrawText(std::string_view Text, TRect& R, uint32_t Flags) = 0;
    virtual int32_t TextWidth(std::string_view Text) = 0;
    virtual int32_t TextHeight(std::string_view Text) = 0;

    // The clip: nullopt = no clip region.
    virtual std::optional<TRect> GetClipRect() const = 0;
    virtual void SetClipRect(const std::optional<TRect>& R) = 0;
    // Narrows the current clip to its intersection with R.
    virtual void IntersectClipRect(const TRect& R) = 0;
};

}  // namespace tavo
