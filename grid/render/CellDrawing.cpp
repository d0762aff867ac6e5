// Default drawing of one cell, after Paint has filled its background: the cell's
// own border sides, then the caption of a title cell or the cell's text with its
// font, alignment and word wrapping, and finally OnDrawCell. Paint calls it once
// per painted cell (once per merged area, with the area's rectangle) with the
// canvas clipped to the cell's paint region, and gets the canvas back with that clip.
#include <string>

#include "grid/TavoGrid.h"

namespace tavo {

namespace {

// Captions are drawn in this font whatever the grid's or the cells' fonts are.
constexpr std::string_view TitleFontName = "宋体";
constexpr int32_t TitleFontSize = 9;

}  // namespace

std::string ColumnLetters(int32_t Index) {
    if (Index < 0 || Index > 255) return {};
    if (Index <= 25) return std::string(1, static_cast<char>('A' + Index));
    return {static_cast<char>(64 + Index / 26), static_cast<char>(65 + Index % 26)};
}

TCellTextMetrics MeasureCellText(TCanvas& Canvas, std::string_view Text, const TRect& R, bool WordBreak) {
    const int64_t height = int64_t{R.Bottom} - R.Top;
    TRect extent{0, 0, PixelOf(int64_t{R.Right} - R.Left), PixelOf(height)};
    Canvas.DrawText(Text, extent, DT_CALCRECT | (WordBreak ? DT_WORDBREAK : 0));
    TCellTextMetrics m;
    m.TextHeight = PixelOf(int64_t{extent.Bottom} - extent.Top);
    m.MiddleOffset = PixelOf((height - m.TextHeight) / 2);  // rounded toward zero
    return m;
}

void DrawCellBorderSides(TCanvas& Canvas, const TCellInfo& Info, const TRect& R) {
    if (!(Info.DrawTop || Info.DrawLeft || Info.DrawBottom || Info.DrawRight)) return;
    Canvas.Pen = TPen{};
    Canvas.Pen.Color = clBlack;
    Canvas.Pen.Width = Info.LineWidth;
    Canvas.Pen.Style = Info.PenStyle;
    const int64_t h = Info.LineWidth / 2;
    const TRect B{PixelOf(R.Left + h - 1), PixelOf(R.Top + h - 1), PixelOf(R.Right - h), PixelOf(R.Bottom - h)};
    auto side = [&Canvas](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        Canvas.MoveTo(x1, y1);
        Canvas.LineTo(x2, y2);
    };
    if (Info.DrawTop) side(B.Left, B.Top, B.Right, B.Top);
    if (Info.DrawLeft) side(B.Left, B.Top, B.Left, B.Bottom);
    if (Info.DrawBottom) side(B.Left, B.Bottom, B.Right, B.Bottom);
    if (Info.DrawRight) side(B.Right, B.Top, B.Right, B.Bottom);
}

void TCustomTavoGrid::PaintCell(int32_t ACol, int32_t ARow, TRect ARect, TRect AClipRect, TTavoGridDrawState AState) {
    TCanvas& canvas = Canvas();
    TRect R = ARect;
    const TCellInfo& info = CellAt(ACol, ARow);

    // Border sides. With LineWidth 1 they lie on the grid-line pixels around the
    // cell (above and left of R, on R's right and bottom edges) and replace the grid
    // lines there; wider pens are centred on those lines.
    DrawCellBorderSides(canvas, info, R);

    const bool columnTitle = ARow == 0 && ACol != 0;
    const bool rowTitle = ACol == 0 && ARow != 0;
    if (columnTitle || rowTitle) {
        // The stored texts of title cells are never shown: the caption is the column
        // letters or the row number, bold in FocusedTitleColor where the selection is.
        const bool focusedTitle = columnTitle ? selection_.Range().Left <= ACol && ACol <= selection_.Range().Right
                                              : selection_.Range().Top <= ARow && ARow <= selection_.Range().Bottom;
        canvas.Brush.Style = bsClear;
        if (canvas.Font.Name != TitleFontName) canvas.Font.Name = TitleFontName;
        canvas.Font.Size = TitleFontSize;
        canvas.Font.Color = focusedTitle ? focusedTitleColor_ : clBlack;
        canvas.Font.Style = focusedTitle ? FontStyleBit(fsBold) : TFontStyles{0};
        const std::string caption = columnTitle ? ColumnLetters(ACol - 1) : std::to_string(ARow);
        if (!caption.empty()) {
            TRect textRect = R;
            canvas.DrawText(caption, textRect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        }
    } else {
        // Data, fixed and corner cells: the text stays one pixel inside the cell.
        R = {PixelOf(int64_t{R.Left} + 1), PixelOf(int64_t{R.Top} + 1), PixelOf(int64_t{R.Right} - 1),
             PixelOf(int64_t{R.Bottom} - 1)};
        canvas.IntersectClipRect(R);
        const TText& text = info.ShowForeText ? info.ForeText : info.BackText;
        if (!text.empty()) {
            canvas.Font.Name = info.FontName;
            canvas.Font.Size = info.FontSize;
            // Selected cells: the text takes HighLightTextColor exactly when the
            // background was (or, without default drawing, would have been) filled with
            // HighLightColor, and the cell's own FontColor otherwise. Choosing by
            // position in the selection instead would put highlight text on cells that
            // keep their own background, white on white with the default colours.
            canvas.Font.Color = FilledWithHighLight(ACol, ARow, AState) ? highLightTextColor_ : info.FontColor;
            canvas.Font.Style = info.FontStyle;
            const TCellTextMetrics m = MeasureCellText(canvas, text, R, info.AutoWordBreak);
            switch (info.AlignMode / 3) {
                case 1:  // middle
                    R.Top = PixelOf(int64_t{R.Top} + m.MiddleOffset);
                    break;
                case 2:  // bottom: a text taller than the cell starts above it; the clip cuts it
                    R.Top = PixelOf(int64_t{R.Bottom} - m.TextHeight);
                    break;
                default:  // top
                    break;
            }
            // The horizontal flag is the column of the alignment: DT_LEFT, DT_CENTER, DT_RIGHT.
            const uint32_t flags = static_cast<uint32_t>(info.AlignMode % 3) | (info.AutoWordBreak ? DT_WORDBREAK : 0);
            TRect textRect = R;
            canvas.DrawText(text, textRect, flags);
        }
        // Drop the narrowed clip and set the region's clip again.
        EndCellClip(canvas);
        BeginCellClip(canvas, AClipRect);
    }

    if (OnDrawCell) OnDrawCell(this, ACol, ARow, R, AState);
}

}  // namespace tavo
