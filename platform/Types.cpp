/*
 * Implements the out-of-line helpers for the plain value types: text output, rectangle
 * intersection and union, colour resolution and rounded scaling. The functions work on their
 * arguments alone and change no shared state.
 */
#include "platform/Types.h"

#include <ostream>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace tavo {

std::ostream& operator<<(std::ostream& Out, const TPoint& P) { return Out << "(" << P.X << ", " << P.Y << ")"; }
std::ostream& operator<<(std::ostream& Out, const TRect& R) {
    return Out << "(" << R.Left << ", " << R.Top << ", " << R.Right << ", " << R.Bottom << ")";
}

// Builds the result in a local first, so Dest may be the same object as A or B. Rectangles that
// merely share an edge do not meet: Right 10 against Left 10 gives zero width.
bool IntersectRect(TRect& Dest, const TRect& A, const TRect& B) {
    TRect r{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom)};
    if (r.IsEmpty()) {
        Dest = TRect{};
        return false;
    }
    Dest = r;
    return true;
}

TRect UnionRect(const TRect& A, const TRect& B) {
    if (A.IsEmpty()) return B;
    if (B.IsEmpty()) return A;
    return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom)};
}

uint32_t ColorToRGB(TColor Color) {
    if (Color >= 0) return static_cast<uint32_t>(Color) & 0xFFFFFF;
    // The classic desktop scheme for the system colours.
    static const uint32_t scheme[] = {
        0xC8D0D4, 0xA56E3A, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000, 0x000000, 0xFFFFFF,
        0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4, 0x808080, 0x808080, 0x000000, 0xC8D0D4,
        0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000, 0xE1FFFF};
    // The low byte is the table index: clBtnFace gives 15 and so 0xC8D0D4. An index past the table
    // gives black.
    uint32_t index = static_cast<uint32_t>(Color) & 0xFF;
    return index < std::size(scheme) ? scheme[index] : 0;
}

int32_t MulDiv(int32_t A, int32_t B, int32_t C) {
    if (C == 0) return -1;
    int64_t p = static_cast<int64_t>(A) * B;
    // Division truncates towards zero, so the remainder decides the rounding: -7 x 1 / 2 gives q =
    // -3, r = -1, and 2 >= 2 moves q to -4.
    int64_t q = p / C, r = p % C;
    // Round to nearest, halves away from zero.
    if (2 * (r < 0 ? -r : r) >= (C < 0 ? -static_cast<int64_t>(C) : C)) q += ((p < 0) != (C < 0)) ? -1 : 1;
    if (q > INT32_MAX || q < INT32_MIN) return -1;
    return static_cast<int32_t>(q);
}

}  // namespace tavo
