// Plain value types shared by the platform layer and the grid: points, rectangles,
// colours, font and pen attributes, shift states and the virtual-key numbers that
// keyboard handling speaks. Nothing here knows about a window.
#pragma once

#include <cstdint>
#include <iosfwd>

namespace tavo {

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// A pixel rectangle: Left and Top are inside, Right and Bottom are the first
// pixels outside it.
struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// "(X, Y)" and "(Left, Top, Right, Bottom)", for diagnostics and test output.
std::ostream& operator<<(std::ostream& Out, const TPoint& P);
std::ostream& operator<<(std::ostream& Out, const TRect& R);

inline TRect Rect(int32_t l, int32_t t, int32_t r, int32_t b) { return TRect{l, t, r, b}; }
bool IntersectRect(TRect& Dest, const TRect& A, const TRect& B);  // false (and Dest empty) when they do not meet
TRect UnionRect(const TRect& A, const TRect& B);
inline TRect InflateRect(TRect R, int32_t dx, int32_t dy) { return {R.Left - dx, R.Top - dy, R.Right + dx, R.Bottom + dy}; }
inline TRect OffsetRect(TRect R, int32_t dx, int32_t dy) { return {R.Left + dx, R.Top + dy, R.Right + dx, R.Bottom + dy}; }

// Colours are 0x00BBGGRR; negative values are system colours (0xFF000000 | index).
using TColor = int32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor SystemColor(int index) { return static_cast<TColor>(0xFF000000u | static_cast<uint32_t>(index)); }
constexpr TColor clBtnFace = SystemColor(15);     // -16777201
constexpr TColor clWindow = SystemColor(5);       // -16777211
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
static_assert(clBtnFace == -16777201 && clWindow == -16777211);
// The RGB value a colour stands for on this platform (system colours resolved to
// the classic desktop scheme).
uint32_t ColorToRGB(TColor Color);

enum TFontStyle : uint8_t { fsBold = 0, fsItalic = 1, fsUnderline = 2, fsStrikeOut = 3 };
// A set of TFontStyle: bit n = ordinal n.
using TFontStyles = uint8_t;
constexpr TFontStyles FontStyleBit(TFontStyle s) { return static_cast<TFontStyles>(1u << s); }

enum TPenStyle : uint8_t { psSolid = 0, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode : uint8_t { pmCopy = 0, pmXor };
enum TBrushStyle : uint8_t { bsSolid = 0, bsClear };

enum TBorderStyle : uint8_t { bsNone = 0, bsSingle = 1 };
enum TScrollStyle : uint8_t { ssNone = 0, ssHorizontal = 1, ssVertical = 2, ssBoth = 3 };

// Shift state: bit set like the class library's TShiftState.
enum TShiftFlag : uint16_t {
    ssShift = 1 << 0, ssAlt = 1 << 1, ssCtrl = 1 << 2, ssLeft = 1 << 3, ssRight = 1 << 4, ssMiddle = 1 << 5, ssDouble = 1 << 6
};
using TShiftState = uint16_t;

enum TMouseButton : uint8_t { mbLeft = 0, mbRight, mbMiddle };

// Virtual-key numbers used by keyboard handling.
namespace vk {
constexpr uint16_t VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18,
                   VK_PAUSE = 19, VK_CAPITAL = 20, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34,
                   VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40,
                   VK_INSERT = 45, VK_DELETE = 46, VK_APPS = 93, VK_F1 = 112, VK_F2 = 113, VK_F10 = 121;
}  // namespace vk

// Scroll-bar identifiers and scroll codes.
constexpr int SB_HORZ = 0, SB_VERT = 1;
constexpr int SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBPOSITION = 4,
              SB_THUMBTRACK = 5, SB_TOP = 6, SB_BOTTOM = 7, SB_ENDSCROLL = 8;
constexpr int SW_INVALIDATE = 2, SW_ERASE = 4;
constexpr int SM_CXVSCROLL = 2, SM_CYHSCROLL = 3;

// Dialog codes a control answers to the dialog manager.
constexpr int DLGC_WANTARROWS = 1, DLGC_WANTTAB = 2, DLGC_WANTALLKEYS = 4, DLGC_HASSETSEL = 8,
              DLGC_WANTCHARS = 0x80;

// A x B / C with a 64-bit intermediate, rounded to nearest (halves away from zero); -1 when C = 0.
int32_t MulDiv(int32_t A, int32_t B, int32_t C);

}  // namespace tavo
