// The cursor artwork drawn as pixels.
#include <gtest/gtest.h>

#include <cstdlib>

#include "grid/Cursors.h"

namespace tavo {
namespace {

// Builds the cell cursor and the two magnifier cursors and checks their pixel buffers at chosen
// points, without a window. At turns a column and row into a buffer index, and each test asserts
// the buffer's size before reading through it. Colours are compared as exact 32-bit values, so a
// blended edge pixel would match none of the three constants.
constexpr uint32_t Transparent = 0x00000000, Dark = 0xFF000000, White = 0xFFFFFFFF;

// Pixels are stored row by row: in a 32-wide image, (16, 8) is index 8 * 32 + 16 = 272. The
// coordinates are not range-checked here.
uint32_t At(const TCursorImage& I, int X, int Y) { return I.Pixels[static_cast<size_t>(Y * I.Width + X)]; }

TEST(Cursors, TheCellCursorIsAThickWhitePlusWithADarkOutline) {
    const TCursorImage image = ExcelCursorImage();
    ASSERT_EQ(image.Width, 32);
    ASSERT_EQ(image.Height, 32);
    ASSERT_EQ(image.Pixels.size(), 1024u);
    EXPECT_EQ(image.HotX, 16);
    EXPECT_EQ(image.HotY, 16);
    EXPECT_EQ(At(image, 16, 16), White);
    // Four arms of white, each at least five pixels thick, and nothing in the corners.
    for (auto [dx, dy] : {std::pair{0, -8}, {0, 8}, {-8, 0}, {8, 0}})
        for (int t = -2; t <= 2; ++t)
            EXPECT_EQ(At(image, 16 + dx + (dx == 0 ? t : 0), 16 + dy + (dy == 0 ? t : 0)), White);
    EXPECT_EQ(At(image, 16 + 8, 16 + 8), Transparent);
    EXPECT_EQ(At(image, 0, 0), Transparent);
    // Every white pixel is enclosed: its neighbours are white or dark, never transparent.
    int white = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            if (At(image, x, y) != White) continue;
            ++white;
            for (int ny = y - 1; ny <= y + 1; ++ny)
                for (int nx = x - 1; nx <= x + 1; ++nx) EXPECT_NE(At(image, nx, ny), Transparent);
        }
    EXPECT_GT(white, 100);
}

TEST(Cursors, TheMagnifiersDifferOnlyByTheVerticalBarOfThePlus) {
    const TCursorImage in = ZoomInCursorImage(), out = ZoomOutCursorImage();
    for (const TCursorImage* image : {&in, &out}) {
        ASSERT_EQ(image->Pixels.size(), 1024u);
        EXPECT_EQ(image->HotX, 12);
        EXPECT_EQ(image->HotY, 12);
        EXPECT_EQ(At(*image, 12, 12), Dark) << "the bar of the sign crosses the centre";
        EXPECT_EQ(At(*image, 16, 12), Dark);
        EXPECT_EQ(At(*image, 12 + 9, 12), Dark) << "the ring";
        EXPECT_EQ(At(*image, 26, 26), Dark) << "the handle";
        EXPECT_EQ(At(*image, 31, 0), Transparent);
    }
    // Four pixels above the centre lies on the plus's vertical bar; the other image shows white
    // there.
    EXPECT_EQ(At(in, 12, 8), Dark);
    EXPECT_EQ(At(out, 12, 8), White);
    int differing = 0;
    // Each comparison adds 0 or 1, so the sum counts the unequal pixels.
    for (size_t i = 0; i < in.Pixels.size(); ++i) differing += in.Pixels[i] != out.Pixels[i];
    EXPECT_GT(differing, 0);
    EXPECT_LT(differing, 30);
}

}  // namespace
}  // namespace tavo
