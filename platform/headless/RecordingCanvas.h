// A canvas that records every call, for tests of what the grid paints. Text is
// measured with simple deterministic metrics: every character of a font of size
// S is S - 2 pixels wide, at least 1 (twice that for characters outside ASCII)
// and a line is S + 5 pixels high (9-point text: 7 by 14). S is the font size
// bounded to -MaxFontSize .. MaxFontSize (a negative size counts by its
// magnitude, as a height in pixels); widths add up in 64 bits and saturate at
// INT32_MAX. Word-wrapped layout takes time linear in the text's length.
#pragma once

#include <string>
#include <vector>

#include "platform/Canvas.h"

namespace tavo::headless {

struct TCanvasOp {
    enum Kind { FillRect, MoveTo, LineTo, PolyPolyline, Rectangle, FocusRect, Edge, Text, SetClip, IntersectClip };
    Kind kind;
    TRect rect;                 // FillRect, Rectangle, FocusRect, Edge, Text (the rectangle passed), clips
    std::vector<TPoint> points; // LineTo: from, to; PolyPolyline: pairs; MoveTo: the point
    TPen pen;
    TBrush brush;
    TFont font;
    std::string text;
    uint32_t flags = 0;         // DT_* for Text; edge | (sides << 16) for Edge
    bool hasClip = false;       // SetClip: false = no clip
    std::optional<TRect> clip;  // the clip in force when the op was made
};

class RecordingCanvas : public TCanvas {
public:
    std::vector<TCanvasOp> Ops;
    void Clear() { Ops.clear(); }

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

    // Lays Text out as DrawText would (lines after word breaks; prefixes removed).
    std::vector<std::string> LayoutLines(std::string_view Text, int32_t Width, uint32_t Flags);
    int32_t LineHeight() const;

private:
    TCanvasOp Op(TCanvasOp::Kind k) const;
    int64_t CharUnit() const;
    TPoint pos_;
    std::optional<TRect> clip_;
};

}  // namespace tavo::headless
