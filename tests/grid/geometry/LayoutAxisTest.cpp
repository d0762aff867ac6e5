// The axis arithmetic over plain values: each fast function is checked against a
// literal walk over the extents on random axes (hidden and empty cells, line
// widths 0, 1 and 10, fixed cells, scrolled positions, absent arrays).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "grid/geometry/Layout.h"

using namespace tavo;

namespace {

// The walks, as the layout rules state them.
struct WalkAxis {
    std::vector<int32_t> ext;  // empty = absent array
    int32_t def = 80, lw = 1, fixed = 0, first = 1, count = 0;
    bool title = true;
    // An index outside the array or outside count gets the default, so -1 and count are valid
    // arguments. Zero and negative extents come back unchanged, and the sums below can therefore
    // go backwards.
    int32_t ExtentOf(int32_t i) const {
        return (!ext.empty() && i >= 0 && i < count && i < static_cast<int32_t>(ext.size())) ? ext[i] : def;
    }
    int64_t TitleEnd() const { return title ? int64_t{ExtentOf(0)} + lw : 0; }
    int64_t FixedEnd() const {
        int64_t e = TitleEnd();
        for (int32_t i = 1; i <= fixed; ++i) e += ExtentOf(i) + lw;
        return e;
    }
    // A cell counts as full when only its trailing line is cut, hence E + lw. With E 300, 80-pixel
    // cells and 1-pixel lines the ends are 162, 243 and 324; 324 exceeds 301, so lastFull is 2,
    // lastFullEnd 243 and cellsEnd 300. If not even the first cell fits, lastFull is still first.
    void Visible(int64_t E, int64_t& cellsEnd, int32_t& lastFull, int64_t& lastFullEnd) const {
        cellsEnd = lastFullEnd = FixedEnd();
        lastFull = first;
        for (int32_t i = first; i < count; ++i) {
            cellsEnd += ExtentOf(i) + lw;
            if (cellsEnd > E + lw) {
                cellsEnd = E;
                break;
            }
            lastFull = i;
            lastFullEnd = cellsEnd;
        }
    }
    // Each cell owns its trailing line, since P must lie below the running end. A point past the
    // last cell gives the last index, and a negative point gives 0 even with the title hidden.
    int32_t IndexAt(int64_t P) const {
        int64_t pos;
        int32_t lo, hi;
        if (P < TitleEnd()) return 0;
        if (P < FixedEnd()) {
            lo = 1, hi = fixed, pos = TitleEnd();
        } else {
            lo = first, hi = count - 1, pos = FixedEnd();
        }
        for (int32_t i = lo; i <= hi; ++i) {
            pos += ExtentOf(i) + lw;
            if (P < pos) return i;
        }
        return hi;
    }
    // Walks back from last while the cells still fit behind the fixed band. Client 300, last 4,
    // 80-pixel cells: 301 drops to 220, 139, then 58, which is below 81, so the result is 3. Empty
    // cells use up their line but never become the result.
    int32_t FirstIndexFor(int32_t last, int64_t client) const {
        int32_t result = last;
        if (last <= fixed) return last;
        int64_t space = client + lw;
        for (int32_t i = last; i >= fixed + 1; --i) {
            space -= ExtentOf(i) + lw;
            if (space < FixedEnd()) break;
            if (ExtentOf(i) > 0) result = i;
        }
        return result;
    }
    int64_t CellStart(int32_t index, int32_t offset) const {
        if (index <= 0) return 0;
        if (index <= fixed) {
            int64_t p = TitleEnd();
            for (int32_t i = 1; i < index; ++i) p += ExtentOf(i) + lw;
            return p;
        }
        int64_t p = FixedEnd() - offset;
        int32_t start = first;
        // Scrolled-out cells are subtracted first and the loop below adds them back up to index,
        // so cells before first get positions left of the fixed end.
        if (first > fixed + 1) {
            for (int32_t i = fixed + 1; i < first; ++i) p -= ExtentOf(i) + lw;
            start = fixed + 1;
        }
        for (int32_t i = start; i < index; ++i) p += ExtentOf(i) + lw;
        return p;
    }
    int32_t SizingLine(int64_t P, int32_t back, int32_t zone, int64_t cellsEnd, int64_t& linePos) const {
        int64_t line = TitleEnd();
        for (int32_t i = 1; i < count; ++i) {
            // Jumps over the scrolled-out cells, which have no line on screen. Starting at 1 keeps
            // the title's own line from being a hit.
            if (i > fixed && i < first) i = first;
            line += ExtentOf(i);
            if (line > cellsEnd) return -1;
            // Both ends are inclusive, and the lowest index wins where zones overlap.
            if (line - back <= P && P <= line - back + zone) {
                linePos = line;
                return i;
            }
            line += lw;
        }
        return -1;
    }
};

// The layout keeps a pointer to arr, so the array must outlive the result. Only the title and
// fixed ends are computed here; ComputeAxisVisible has to follow before anything that depends on
// the client size.
TAxisLayout Fast(const WalkAxis& w, const TExtentArray& arr) {
    TAxisLayout a;
    a.FixedCount = w.fixed;
    a.FirstIndex = w.first;
    a.CellCount = w.count;
    a.Extents = &arr;
    a.DefaultExtent = w.def;
    ComputeAxisFixed(a, w.lw, w.title);
    return a;
}

class AxisAgainstWalkTest : public ::testing::TestWithParam<int> {};

TEST_P(AxisAgainstWalkTest, EveryFunctionGivesTheWalksResult) {
    std::mt19937 rng(GetParam());
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 60; ++round) {
        WalkAxis w;
        w.count = uni(2, round % 3 == 0 ? 400 : 30);
        w.def = uni(0, 6) == 0 ? uni(-20, 0) : uni(1, 90);
        const int32_t lineWidths[] = {0, 1, 10};
        w.lw = lineWidths[uni(0, 2)];
        w.title = uni(0, 3) != 0;
        // Leaving at least one cell after the fixed ones keeps the range for first on the next
        // line from being empty.
        w.fixed = uni(0, std::min(3, w.count - 2));
        w.first = uni(w.fixed + 1, w.count - 1);
        if (uni(0, 4) != 0) {
            w.ext.resize(static_cast<size_t>(w.count));
            for (auto& x : w.ext) x = uni(0, 9) < 7 ? uni(0, 100) : uni(-60, 0);
        }
        TExtentArray arr(w.ext);
        TAxisLayout a = Fast(w, arr);
        ASSERT_EQ(a.TitleEnd, w.TitleEnd());
        ASSERT_EQ(a.FixedEnd, w.FixedEnd());
        const int32_t client = uni(0, 1500);
        ComputeAxisVisible(a, client);
        int64_t cellsEnd, lastFullEnd;
        int32_t lastFull;
        w.Visible(client, cellsEnd, lastFull, lastFullEnd);
        ASSERT_EQ(a.CellsEnd, cellsEnd);
        ASSERT_EQ(a.LastFullIndex, lastFull);
        ASSERT_EQ(a.LastFullEnd, lastFullEnd);
        for (int k = 0; k < 40; ++k) {
            int32_t p = uni(-20, 2000);
            ASSERT_EQ(AxisIndexAt(a, p), w.IndexAt(p)) << "P " << p;
            int32_t last = uni(0, w.count - 1);
            ASSERT_EQ(AxisFirstIndexFor(a, last), w.FirstIndexFor(last, client)) << "last " << last;
            int32_t index = uni(-2, w.count + 2), offset = uni(0, 3) ? 0 : uni(0, 50);
            ASSERT_EQ(AxisCellStart(a, index, offset), w.CellStart(index, offset)) << "index " << index;
            // Thin lines get a zone of 7 starting 3 pixels before the line; a 10-pixel line is its
            // own zone with no lead.
            int32_t zone = a.AxisLineWidth < 7 ? 7 : a.AxisLineWidth;
            int32_t back = a.AxisLineWidth < 7 ? (7 - a.AxisLineWidth) / 2 : 0;
            int32_t line = -1;
            int64_t walkLine = -1;
            ASSERT_EQ(AxisSizingLine(a, p, back, zone, line), w.SizingLine(p, back, zone, a.CellsEnd, walkLine))
                << "P " << p;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, AxisAgainstWalkTest, ::testing::Values(1, 2, 3, 4));

TEST(AxisLayoutTest, AbsentArrayUsesTheDefaultEverywhere) {
    // One million rows of 40 pixels with 1-pixel lines: closed-form answers.
    TExtentArray none;
    WalkAxis w;
    w.def = 40;
    w.count = 1000000;
    w.first = 999000;
    TAxisLayout a = Fast(w, none);
    ComputeAxisVisible(a, 600);
    EXPECT_EQ(a.TitleEnd, 41);
    // 560 pixels remain after the title and hold 13 whole cells of 41, so the last full one is
    // 999012.
    EXPECT_EQ(a.LastFullIndex, 999000 + (600 + 1 - 41) / 41 - 1);
    EXPECT_EQ(AxisIndexAt(a, 41 + 41 * 3), 999003);
    EXPECT_EQ(AxisCellStart(a, 999000, 0), 41);
    EXPECT_EQ(AxisCellStart(a, 1, 0), 41 - int64_t{998999} * 41);
    EXPECT_EQ(AxisFirstIndexFor(a, 999999), 999999 - (600 + 1 - 41) / 41 + 1);
}

TEST(AxisLayoutTest, PositionsBeyondThe32BitRangeArePinned) {
    TExtentArray none;
    WalkAxis w;
    w.def = INT32_MAX;
    w.lw = 10;
    w.count = 100;
    TAxisLayout a = Fast(w, none);
    EXPECT_EQ(a.TitleEnd, INT32_MAX);
    EXPECT_EQ(PixelOf(AxisCellStart(a, 99, 0)), INT32_MAX);
    // The title end is pinned at INT32_MAX, so this point is no longer below it and falls to the
    // first data cell, where the unpinned walk would answer 0.
    EXPECT_EQ(AxisIndexAt(a, INT32_MAX), 1);
}

}  // namespace
