// The merged-area index on its own, and its range questions against the literal
// walks over the records on random grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <tuple>
#include <vector>

#include "grid/model/MergeIndex.h"
#include "grid/model/MergeWalks.h"

namespace tavo {
namespace {

// Exercises TMergeIndex through its public calls and compares the answers with simpler models of
// the same areas. Small fixed cases come first, then ShiftLines against a newly built index, then
// long columns against a plain vector, and last the range questions against the walks of
// MergeWalks.h. In the random tests the index and its model get the same changes in step, so a
// difference in an answer points at the index. Areas are written {Left, Top, Right, Bottom} with
// both ends inside. The random numbers come from seeded mt19937 generators, so a failing case
// comes back on the next run.
TEST(MergeIndexTest, AddRefusesOverlapsAndRemoveTakesExactlyTheArea) {
    TMergeIndex index;
    EXPECT_TRUE(index.Add({2, 2, 3, 3}));
    EXPECT_FALSE(index.Add({3, 3, 4, 4})) << "overlaps in cell (3, 3)";
    EXPECT_FALSE(index.Add({1, 1, 5, 5})) << "holds the first area";
    // Starts in column 4, right beside the first area's last column 3: areas may touch as long as
    // they share no cell.
    EXPECT_TRUE(index.Add({4, 2, 4, 9}));
    EXPECT_EQ(index.Count(), 2u);
    // Covers the stored area and one row more. Remove wants the exact four sides, so this takes
    // nothing out.
    EXPECT_FALSE(index.Remove({2, 2, 3, 4}));
    EXPECT_TRUE(index.Remove({4, 2, 4, 9}));
    // The extent is one past the last covered column: {2, 2, 3, 3} ends in column 3, so 4 is
    // expected.
    EXPECT_EQ(index.ColumnExtent(), 4) << "the columns an area no longer covers are given back";
    EXPECT_EQ(index.All(), (std::vector<TCellRange>{{2, 2, 3, 3}}));
}

// ShiftLines moves the areas from a line on in place; the index must then answer
// exactly as one built afresh from the moved areas.
TEST(MergeIndexTest, ShiftLinesEqualsAnIndexBuiltFromTheMovedAreas) {
    struct TCase {
        const char* Name;
        bool Rows;
        int32_t From, Amount;
    };
    const TCase cases[] = {
        {"rows on by 3", true, 20, 3},   {"rows back by 4", true, 24, -4}, {"rows from 0", true, 0, 5},
        {"columns on by 2", false, 6, 2}, {"columns back by 3", false, 9, -3}, {"past every area", true, 500, 7},
    };
    for (const TCase& t : cases) {
        std::mt19937 rng(99);
        // Both ends are included: pick(0, 2) takes the remainder by 3 and gives 0, 1 or 2.
        auto pick = [&](int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(rng() % static_cast<unsigned>(hi - lo + 1)); };
        TMergeIndex index;
        for (int k = 0; k < 300; ++k) {
            const int32_t l = pick(0, 14), top = pick(0, 60);
            // The result is ignored on purpose of the data: many of the 300 areas overlap an
            // earlier one and are refused, so the index ends up with a disjoint subset.
            index.Add({l, top, l + pick(0, 2), top + pick(0, 3)});
        }
        // What the caller takes out first: areas across From, and those the move lands on.
        auto lo = [&](const TCellRange& a) { return t.Rows ? a.Top : a.Left; };
        auto hi = [&](const TCellRange& a) { return t.Rows ? a.Bottom : a.Right; };
        std::vector<TCellRange> expected;
        for (const TCellRange& a : index.All()) {
            // An area across the line starts before From and reaches it. Moving it whole would be
            // wrong and moving half of it would change its size, so it leaves before the shift.
            const bool across = lo(a) < t.From && hi(a) >= t.From;
            // With From 24 and Amount -4 the moved areas land from row 20 on. An area on rows 18
            // to 20 is in the way and goes, one on rows 17 to 19 stays.
            const bool landedOn = t.Amount < 0 && hi(a) >= t.From + t.Amount && lo(a) < t.From;
            if (across || landedOn) {
                index.Remove(a);
                continue;
            }
            TCellRange m = a;
            // Areas from the line on move by Amount with both their sides, so their size is kept;
            // those before the line go into the expected list unchanged.
            if (lo(a) >= t.From) {
                (t.Rows ? m.Top : m.Left) += t.Amount;
                (t.Rows ? m.Bottom : m.Right) += t.Amount;
            }
            expected.push_back(m);
        }
        index.ShiftLines(t.Rows, t.From, t.Amount);
        TMergeIndex fresh;
        // The assertion also proves the expected areas disjoint, because Add refuses an overlap.
        for (const TCellRange& a : expected) ASSERT_TRUE(fresh.Add(a)) << t.Name;
        // Puts both lists in one order, so the comparison doesn't depend on the order All() gives.
        // Disjoint areas can't share a top-left cell, so Left and Top settle the order fully.
        auto sorted = [](std::vector<TCellRange> v) {
            std::sort(v.begin(), v.end(), [](const TCellRange& A, const TCellRange& B) {
                return std::tie(A.Left, A.Top) < std::tie(B.Left, B.Top);
            });
            return v;
        };
        EXPECT_EQ(sorted(index.All()), sorted(fresh.All())) << t.Name;
        EXPECT_EQ(index.Count(), fresh.Count()) << t.Name;
        EXPECT_EQ(index.ColumnExtent(), fresh.ColumnExtent()) << t.Name;
        // The window holds every possible area with a margin: columns reach at most 14 + 2 + 2 =
        // 18 and rows at most 60 + 3 + 5 = 68.
        for (int32_t c = 0; c < 22; ++c)
            for (int32_t r = 0; r < 70; ++r) ASSERT_EQ(index.AreaAt(c, r), fresh.AreaAt(c, r)) << t.Name << " at " << c << "," << r;
    }
}

// Columns of thousands of areas lie in many runs with offsets of their own: after
// every row insertion or deletion (what the whole-row operations do: take out the
// areas across the line, shift, put the widened ones back), every question must
// answer as a plain list of the moved areas does.
TEST(MergeIndexTest, ManyShiftsOverLongColumnsKeepEveryAreaInPlace) {
    std::mt19937 rng(7);
    auto pick = [&](int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(rng() % static_cast<unsigned>(hi - lo + 1)); };
    TMergeIndex index;
    std::vector<TCellRange> plain;
    for (int32_t k = 0; k < 3000; ++k) {
        // Builds three column pairs (1-2, 3-4, 5-6) of 1000 areas, each three rows tall with three
        // free rows below. k = 0 gives {1, 10, 2, 12}, k = 3 gives {1, 16, 2, 18}, and the last
        // areas end in row 6006.
        const TCellRange a{1 + (k % 3) * 2, 10 + (k / 3) * 6, 2 + (k % 3) * 2, 12 + (k / 3) * 6};
        ASSERT_TRUE(index.Add(a));
        plain.push_back(a);
    }
    for (int step = 0; step < 200; ++step) {
        const bool insert = pick(0, 1) == 1;
        const int32_t at = pick(0, 6500), count = pick(1, 8);
        std::vector<TCellRange> next, widened;
        for (const TCellRange& a : plain) {
            TCellRange m = a;
            if (insert) {
                // Inserting 2 rows at 10 moves an area on rows 10 to 12 to 12 to 14; inserting
                // them at 11 falls inside it and widens it to 10 to 14.
                if (a.Top >= at) m.Top += count, m.Bottom += count;
                else if (a.Bottom >= at) m.Bottom += count;
            } else {
                // The deleted rows are at to end - 1. Deleting 2 rows at 8 gives end 10, so an
                // area on rows 10 to 12 moves up to 8 to 10.
                const int32_t end = at + count;
                if (a.Top >= end) m.Top -= count, m.Bottom -= count;
                else if (a.Bottom >= at) {
                    // Meets the deleted rows: out of the index, as the model splits it.
                    index.Remove(a);
                    continue;
                }
            }
            // The old form must leave the index before the shift, since ShiftLines moves whole
            // areas and can't stretch one. The widened form waits until the rows below have made
            // room.
            if (insert && a.Top < at && a.Bottom >= at) {
                index.Remove(a);
                widened.push_back(m);
            }
            next.push_back(m);
        }
        // An insertion moves everything from the inserted row on. A deletion moves what lies after
        // the deleted rows, which the loop above has already emptied of areas.
        index.ShiftLines(true, insert ? at : at + count, insert ? count : -count);
        for (const TCellRange& w : widened) ASSERT_TRUE(index.Add(w)) << "step " << step;
        plain = std::move(next);
        // Now and then an area goes or comes back, so that runs also shrink and split.
        if (step % 7 == 0 && !plain.empty()) {
            const size_t i = static_cast<size_t>(pick(0, static_cast<int32_t>(plain.size()) - 1));
            ASSERT_TRUE(index.Remove(plain[i])) << "step " << step;
            // The list loses the same area as the index, otherwise the comparisons below would
            // drift apart.
            plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(i));
        }
        ASSERT_EQ(index.Count(), plain.size()) << "step " << step;
        for (int probe = 0; probe < 40; ++probe) {
            // Columns 0 and 7 hold no area, and the rows go far past the last one, so the probes
            // ask for misses as well as hits.
            const int32_t c = pick(0, 7), r = pick(0, 20000);
            std::optional<TCellRange> expected;
            // The areas are disjoint, so at most one matches and the search needs no early end.
            for (const TCellRange& a : plain)
                if (CellInRange(c, r, a)) expected = a;
            ASSERT_EQ(index.AreaAt(c, r), expected) << "step " << step << " at " << c << "," << r;
        }
    }
    auto sorted = [](std::vector<TCellRange> v) {
        std::sort(v.begin(), v.end(), [](const TCellRange& A, const TCellRange& B) {
            return std::tie(A.Left, A.Top) < std::tie(B.Left, B.Top);
        });
        return v;
    };
    EXPECT_EQ(sorted(index.All()), sorted(plain));
    for (const TCellRange& a : plain) ASSERT_TRUE(index.Contains(a));
    std::vector<TCellRange> met;
    // Checks the order of the visit too: the areas must arrive from top to bottom. Those meeting
    // column 1 are exactly the ones with Left 1, which gives the expected count.
    index.ForEachInColumn(1, 0, 100000, [&](const TCellRange& A) { met.push_back(A); });
    EXPECT_TRUE(std::is_sorted(met.begin(), met.end(), [](const TCellRange& A, const TCellRange& B) { return A.Top < B.Top; }));
    EXPECT_EQ(met.size(), static_cast<size_t>(std::count_if(plain.begin(), plain.end(), [](const TCellRange& A) { return A.Left == 1; })));
}

TEST(MergeIndexTest, AreaAtAndColumnQueriesFindTheAreasMeetingTheCells) {
    TMergeIndex index;
    index.Add({2, 2, 3, 3});
    index.Add({3, 5, 4, 1000000});
    index.Add({1, 1000001, 9, 1000001});
    EXPECT_EQ(index.AreaAt(3, 3), (TCellRange{2, 2, 3, 3}));
    EXPECT_EQ(index.AreaAt(4, 500000), (TCellRange{3, 5, 4, 1000000}));
    // Row 4 is the gap between the first area, ending in row 3, and the long one, starting in row
    // 5.
    EXPECT_FALSE(index.AreaAt(3, 4).has_value());
    EXPECT_FALSE(index.AreaAt(5, 500000).has_value());
    std::vector<TCellRange> met;
    // The first area is met by its last row alone and the long one by part of its rows. The third
    // starts in row 1000001, below the asked rows.
    index.ForEachInColumn(3, 3, 999999, [&](const TCellRange& A) { met.push_back(A); });
    EXPECT_EQ(met, (std::vector<TCellRange>{{2, 2, 3, 3}, {3, 5, 4, 1000000}}));
    met.clear();
    index.ForEachInRange({1, 1, 9, 2000000}, [&](const TCellRange& A) { met.push_back(A); });
    EXPECT_EQ(met.size(), 3u) << "each area once, however many columns it spans";
}

// ---------------------------------------------------------------- against the literal walks

// A plain grid of merged areas: each cell holds its area, as the records do.
struct PlainGrid {
    int32_t cols, rows;
    std::vector<TCellRange> cells;
    // Each cell starts as its own one-cell area. The cells are stored column by column, an order
    // At relies on.
    PlainGrid(int32_t c, int32_t r) : cols(c), rows(r) {
        for (int32_t x = 0; x < c; ++x)
            for (int32_t y = 0; y < r; ++y) cells.push_back({x, y, x, y});
    }
    // With 10 rows, cell (2, 3) is at 2 * 10 + 3 = 23. There is no bounds check, so callers must
    // stay inside the grid.
    TCellRange& At(int32_t c, int32_t r) { return cells[static_cast<size_t>(c * rows + r)]; }
};

class MergeIndexRandomTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(MergeIndexRandomTest, RangeQuestionsEqualTheLiteralWalks) {
    std::mt19937 rng(GetParam());
    // Gives 4 to 15 columns and 4 to 43 rows, small enough for areas and asked ranges to meet
    // often.
    const int32_t cols = 4 + static_cast<int32_t>(rng() % 12), rows = 4 + static_cast<int32_t>(rng() % 40);
    PlainGrid g(cols, rows);
    TMergeIndex index;
    auto pick = [&](int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(rng() % static_cast<unsigned>(hi - lo + 1)); };
    for (int k = 0; k < 30; ++k) {
        const int32_t l = pick(1, cols - 1), t = pick(1, rows - 1);
        const TCellRange a{l, t, std::min(cols - 1, l + pick(0, 3)), std::min(rows - 1, t + pick(0, 5))};
        // An unmerged cell already is its own area in the plain grid, so a one-cell area would add
        // nothing there.
        if (a.Left == a.Right && a.Top == a.Bottom) continue;
        // A refused area must not reach the plain grid, where it would overwrite cells of an area
        // the index still holds.
        if (!index.Add(a)) continue;
        for (int32_t c = a.Left; c <= a.Right; ++c)
            for (int32_t r = a.Top; r <= a.Bottom; ++r) g.At(c, r) = a;
    }
    for (int q = 0; q < 300; ++q) {
        const TCellCoord a{pick(1, cols - 1), pick(1, rows - 1)}, b{pick(1, cols - 1), pick(1, rows - 1)};
        // The corners a and b come in any order. For (5, 2) and (3, 7) this gives {3, 2, 5, 7},
        // the ordered form the walks over a range need; the expansion takes the raw corners.
        const TCellRange range{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
        auto area = [&](int32_t c, int32_t r) { return g.At(c, r); };
        ASSERT_EQ(ExpandRangeToMerges(index, a, b), testing::WalkExpandRangeToMerges(area, a, b));
        ASSERT_EQ(IsRangeMergeAligned(index, range), testing::WalkIsRangeMergeAligned(area, range));
        ASSERT_EQ(RangeCutsMerges(index, range), testing::WalkRangeCutsMerges(area, range));
        ASSERT_EQ(RangeHasMergedCells(index, range), testing::WalkRangeHasMergedCells(area, range));
        int32_t left = a.X, top = a.Y;
        // Starting from a.X is enough for a column without merges, since an area holding a cell
        // can't begin to the right of it.
        for (int32_t r = 1; r < rows; ++r) left = std::min(left, g.At(a.X, r).Left);
        for (int32_t c = 1; c < cols; ++c) top = std::min(top, g.At(c, a.Y).Top);
        ASSERT_EQ(SmallestLeftInColumn(index, a.X, 1, rows - 1), left);
        ASSERT_EQ(SmallestTopInRow(index, a.Y, 1, cols - 1), top);
    }
}

// The end of Range is left out, so the seeds are 1 to 40.
INSTANTIATE_TEST_SUITE_P(Seeds, MergeIndexRandomTest, ::testing::Range(1u, 41u));

}  // namespace
}  // namespace tavo
