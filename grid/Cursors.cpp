// The grid's cursor artwork, drawn as 32 x 32 ARGB pixels: "EXCEL", the
// spreadsheet cell cursor (a thick white plus sign with a dark outline), and the
// two magnifiers "ZOOMIN" and "ZOOMOUT". Each picture is computed once; every
// grid registers them as screen cursors 1001 .. 1003 when it is constructed.
#include "grid/Cursors.h"

#include <cstdlib>

#include "grid/TavoGrid.h"

namespace tavo {

namespace {

constexpr int32_t Size = 32;
constexpr uint32_t Transparent = 0x00000000;
constexpr uint32_t Dark = 0xFF000000;
constexpr uint32_t White = 0xFFFFFFFF;

TCursorImage Blank(int32_t HotX, int32_t HotY) {
    TCursorImage image;
    image.Width = image.Height = Size;
    image.HotX = HotX;
    image.HotY = HotY;
    image.Pixels.assign(static_cast<size_t>(Size * Size), Transparent);
    return image;
}

uint32_t& At(TCursorImage& Image, int32_t X, int32_t Y) { return Image.Pixels[static_cast<size_t>(Y * Size + X)]; }

// Every transparent pixel touching a filled one (eight neighbours) becomes
// Color: the outline that keeps a shape visible on any background.
void Outline(TCursorImage& Image, uint32_t Filled, uint32_t Color) {
    TCursorImage copy = Image;
    for (int32_t y = 0; y < Size; ++y)
        for (int32_t x = 0; x < Size; ++x) {
            if (At(copy, x, y) != Transparent) continue;
            bool touches = false;
            for (int32_t dy = -1; dy <= 1 && !touches; ++dy)
                for (int32_t dx = -1; dx <= 1 && !touches; ++dx) {
                    int32_t nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < Size && ny < Size && At(copy, nx, ny) == Filled) touches = true;
                }
            if (touches) At(Image, x, y) = Color;
        }
}

// A lens centred at (12, 12): a dark ring around a white glass, a thick handle
// towards the lower right, and a dark minus (and plus) sign in the glass.
TCursorImage Magnifier(bool Plus) {
    constexpr int32_t cx = 12, cy = 12;
    TCursorImage image = Blank(cx, cy);
    for (int32_t y = 0; y < Size; ++y)
        for (int32_t x = 0; x < Size; ++x) {
            int32_t dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
            if (d2 <= 7 * 7) At(image, x, y) = White;
            else if (d2 <= 10 * 10) At(image, x, y) = Dark;
            // The handle: points within 2 pixels of the diagonal, from the ring outwards.
            int32_t along = dx + dy, across = std::abs(dx - dy);
            if (dx > 0 && dy > 0 && along >= 14 && along <= 34 && across <= 3) At(image, x, y) = Dark;
        }
    for (int32_t k = -4; k <= 4; ++k)
        for (int32_t t = -1; t <= 1; ++t) {
            At(image, cx + k, cy + t) = Dark;
            if (Plus) At(image, cx + t, cy + k) = Dark;
        }
    Outline(image, Dark, White);
    return image;
}

}  // namespace

TCursorImage ExcelCursorImage() {
    // Arms 7 pixels thick reaching 9 pixels from the centre (16, 16), the hot spot.
    constexpr int32_t c = 16, half = 3, reach = 9;
    TCursorImage image = Blank(c, c);
    for (int32_t y = 0; y < Size; ++y)
        for (int32_t x = 0; x < Size; ++x) {
            int32_t dx = std::abs(x - c), dy = std::abs(y - c);
            if ((dx <= half && dy <= reach) || (dy <= half && dx <= reach)) At(image, x, y) = White;
        }
    Outline(image, White, Dark);
    return image;
}

TCursorImage ZoomInCursorImage() { return Magnifier(true); }
TCursorImage ZoomOutCursorImage() { return Magnifier(false); }

void RegisterGridCursors() {
    static const TCursorImage excel = ExcelCursorImage();
    static const TCursorImage zoomIn = ZoomInCursorImage();
    static const TCursorImage zoomOut = ZoomOutCursorImage();
    Screen().SetCursor(CellCursor, excel);
    Screen().SetCursor(ZoomInCursor, zoomIn);
    Screen().SetCursor(ZoomOutCursor, zoomOut);
}

}  // namespace tavo
