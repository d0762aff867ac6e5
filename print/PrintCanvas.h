// The canvas a page is drawn on: forwards every call to the device's canvas and,
// in black and white, gives it black pens and text and white fills, so coloured
// cells print as plain black text on white paper.
#pragma once

#include "platform/Canvas.h"

namespace tavo {

class TPrintCanvas : public TCanvas {
public:
    TPrintCanvas(TCanvas& Target, bool Colors) : target_(Target), colors_(Colors) {
        Pen = Target.Pen;
        Brush = Target.Brush;
        Font = Target.Font;
    }

    void FillRect(const TRect& R) override { Sync(), target_.FillRect(R); }
    void MoveTo(int32_t X, int32_t Y) override { Sync(), target_.MoveTo(X, Y); }
    void LineTo(int32_t X, int32_t Y) override { Sync(), target_.LineTo(X, Y); }
    void PolyPolyline(const TPoint* Points, int32_t SegmentCount) override {
        Sync(), target_.PolyPolyline(Points, SegmentCount);
    }
    void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override { Sync(), target_.Rectangle(X1, Y1, X2, Y2); }
    void DrawFocusRect(const TRect& R) override { Sync(), target_.DrawFocusRect(R); }
    void DrawEdge(const TRect& R, uint32_t Edge, uint32_t Flags) override { Sync(), target_.DrawEdge(R, Edge, Flags); }
    int32_t DrawText(std::string_view Text, TRect& R, uint32_t Flags) override {
        Sync();
        return target_.DrawText(Text, R, Flags);
    }
    int32_t TextWidth(std::string_view Text) override { return Sync(), target_.TextWidth(Text); }
    int32_t TextHeight(std::string_view Text) override { return Sync(), target_.TextHeight(Text); }
    std::optional<TRect> GetClipRect() const override { return target_.GetClipRect(); }
    void SetClipRect(const std::optional<TRect>& R) override { target_.SetClipRect(R); }
    void IntersectClipRect(const TRect& R) override { target_.IntersectClipRect(R); }

private:
    TCanvas& target_;
    bool colors_;

    void Sync() {
        target_.Pen = Pen;
        target_.Brush = Brush;
        target_.Font = Font;
        if (colors_) return;
        target_.Pen.Color = Pen.Color == clWhite ? clWhite : clBlack;
        target_.Font.Color = Font.Color == clWhite ? clWhite : clBlack;
        target_.Brush.Color = Brush.Color == clBlack ? clBlack : clWhite;
    }
};

}  // namespace tavo
