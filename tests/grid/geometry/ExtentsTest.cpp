// The counted extent arrays: resizing and its three errors, comparison, and the
// range queries of the array's tree checked against plain walks over the values.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "grid/geometry/Extents.h"
#include "grid/GridTypes.h"

using namespace tavo;

namespace {

// A case either expects new values or an error message. For errors the after list is not read,
// because the array is compared with before.
struct ResizeCase {
    const char* name;
    std::vector<int32_t> before;  // empty = absent
    int32_t index, amount;
    std::vector<int32_t> after;   // expected values (empty = absent)
    const char* error;            // expected message, or nullptr
};

class ResizeExtentArrayTest : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(ResizeExtentArrayTest, ResizesOrRaisesLeavingTheArrayUnchanged) {
    const ResizeCase& c = GetParam();
    TExtentArray a(c.before);
    if (c.error) {
        // Caught by hand because the message is checked as well as the type; the three errors
        // share one exception class.
        try {
            ResizeExtentArray(a, c.index, c.amount, 7);
            FAIL() << "no exception";
        } catch (const EInvalidGridOperation& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
        // A refused resize must leave the entries as they were.
        EXPECT_EQ(a.Values(), c.before);
    } else {
        ResizeExtentArray(a, c.index, c.amount, 7);
        EXPECT_EQ(a.Values(), c.after);
        EXPECT_EQ(a.Exists(), !c.after.empty());
    }
}

// A positive amount inserts in front of the index and a negative one removes from it on. An index
// equal to the count is allowed, one more is not, and amount 0 returns before the index is judged.
// A removal that runs past the end still takes off the full amount: 5 entries less 3 leaves 2. The
// size limit is passed by one, 2 + MaxExtentCount - 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResizeExtentArrayTest,
    ::testing::Values(
        ResizeCase{"CreateFromAbsent", {}, 0, 3, {7, 7, 7}, nullptr},
        ResizeCase{"GrowAtEndKeepsEntries", {1, 2}, 2, 2, {1, 2, 7, 7}, nullptr},
        ResizeCase{"ShrinkAtEnd", {1, 2, 3, 4}, 4, -2, {1, 2}, nullptr},
        ResizeCase{"InsertInsideShiftsTheRest", {1, 2, 3}, 1, 2, {1, 7, 7, 2, 3}, nullptr},
        ResizeCase{"RemoveInsideShiftsTheRest", {1, 2, 3, 4, 5}, 1, -2, {1, 4, 5}, nullptr},
        ResizeCase{"RemovalPastTheEndCutsToTheNewCount", {1, 2, 3, 4, 5}, 4, -3, {1, 2}, nullptr},
        ResizeCase{"ZeroCountMakesAbsent", {1, 2}, 2, -2, {}, nullptr},
        ResizeCase{"AmountZeroIgnoresABadIndex", {1, 2}, 9, 0, {1, 2}, nullptr},
        ResizeCase{"NegativeIndex", {1, 2}, -1, 1, {}, "Grid index out of range"},
        ResizeCase{"IndexPastCount", {1, 2}, 3, 1, {}, "Grid index out of range"},
        ResizeCase{"IndexOnAbsentArray", {}, 1, 1, {}, "Grid index out of range"},
        ResizeCase{"TooManyDeleted", {1, 2}, 2, -3, {}, "Too many rows or columns deleted"},
        ResizeCase{"TooLarge", {1, 2}, 2, MaxExtentCount - 1, {}, "Grid too large for operation"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SetExtentCountTest, BringsTheArrayToTheCountWithNewEntriesDefault) {
    TExtentArray a;
    SetExtentCount(a, 3, 80);
    a.Set(1, 120);
    // The default of 100 goes only to the two new entries; those already there keep 80, 120 and
    // 80.
    SetExtentCount(a, 5, 100);
    EXPECT_EQ(a.Values(), (std::vector<int32_t>{80, 120, 80, 100, 100}));
    SetExtentCount(a, 2, 0);
    EXPECT_EQ(a.Values(), (std::vector<int32_t>{80, 120}));
    // INT32_MIN less the present count of 2 does not fit 32 bits, so this input has to raise and
    // not wrap round.
    EXPECT_THROW(SetExtentCount(a, INT32_MIN, 0), EInvalidGridOperation);
    EXPECT_THROW(SetExtentCount(a, MaxExtentCount + 1, 0), EInvalidGridOperation);
    EXPECT_EQ(a.Count(), 2);
}

// An absent array differs from one holding a single entry, whichever side is the absent one.
TEST(SameExtentsTest, ComparesPresenceCountAndEntries) {
    struct Case {
        std::vector<int32_t> a, b;
        bool same;
    } cases[] = {
        {{}, {}, true}, {{}, {80}, false}, {{80}, {}, false}, {{80, 80}, {80, 80}, true},
        {{80, 80}, {80, 81}, false}, {{80, 80}, {80, 80, 80}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameExtents(TExtentArray(c.a), TExtentArray(c.b)), c.same) << c.a.size() << " vs " << c.b.size();
}

// ---------------------------------------------------------------- tree queries against walks

int64_t WalkSum(const std::vector<int32_t>& v, int32_t from, int32_t to) {
    int64_t s = 0;
    // Clips both ends to the array, as the tree's Sum must. The total is 64 bits wide.
    for (int32_t i = std::max(from, 0); i < std::min<int32_t>(to, static_cast<int32_t>(v.size())); ++i) s += v[i];
    return s;
}

// Returns the first index whose running total, each entry taken with step added, is strictly above
// the target, or to if there is none. For {5, 5, 5} with base 0, step 0 and target 10 the totals
// are 5, 10 and 15, so the answer is 2. Negative entries can make the total fall again, and the
// first crossing still counts.
int32_t WalkFirstPast(const std::vector<int32_t>& v, int32_t from, int32_t to, int64_t base, int64_t target,
                      int32_t step) {
    for (int32_t i = from; i < to; ++i) {
        base += int64_t{v[i]} + step;
        if (base > target) return i;
    }
    return to;
}

// The mirror image, adding up from the end: for {5, 5, 5} and target 5 the totals are 5 at index 2
// and 10 at index 1, so the answer is 1. If nothing passes, the result is from - 1.
int32_t WalkLastPast(const std::vector<int32_t>& v, int32_t from, int32_t to, int64_t target, int32_t step) {
    int64_t acc = 0;
    for (int32_t i = to - 1; i >= from; --i) {
        acc += int64_t{v[i]} + step;
        if (acc > target) return i;
    }
    return from - 1;
}

class ExtentTreeTest : public ::testing::TestWithParam<int> {};

TEST_P(ExtentTreeTest, QueriesMatchWalksAlsoAfterChanges) {
    const int size = GetParam();
    // The seed is fixed for each size, so a failing round can be repeated.
    std::mt19937 rng(1234 + size);
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<int32_t> v(static_cast<size_t>(size));
    // Mostly positive extents with runs of hidden (negative) and empty cells.
    for (auto& x : v) x = uni(0, 9) < 7 ? uni(0, 60) : uni(-80, 0);
    TExtentArray a(v);
    for (int round = 0; round < 300; ++round) {
        // Skipped for the empty array, where the index range 0 to size - 1 would be invalid.
        if (round % 25 == 24 && size > 0) {
            // Change a few entries in place (the tree follows without a rebuild).
            for (int k = 0; k < 5; ++k) {
                int32_t i = uni(0, size - 1), x = uni(-90, 90);
                // The plain vector and the array receive the same write; the comparisons mean
                // nothing once the two differ.
                v[i] = x;
                a.Set(i, x);
            }
        }
        // Ranges are half open, and from may equal to, so empty ranges are tried as well.
        int32_t from = uni(0, size), to = uni(from, size);
        int32_t step = uni(-2, 10);
        int64_t base = uni(-500, 500), target = uni(-500, 3000), suffixTarget = target;
        if (round % 2 == 0 && from < to) {
            // Targets exactly on a running sum: the boundary where "past" starts.
            int32_t j = uni(from, to - 1);
            // Sets the target to the exact total reached at index j. A tree that compared with "at
            // least" where "above" is meant would stop there, one of the errors random targets
            // seldom hit.
            target = base + WalkSum(v, from, j + 1) + int64_t{j + 1 - from} * step;
            suffixTarget = WalkSum(v, j, to) + int64_t{to - j} * step;
        }
        ASSERT_EQ(a.Sum(from, to), WalkSum(v, from, to)) << from << ".." << to;
        ASSERT_EQ(a.FirstPast(from, to, base, target, step), WalkFirstPast(v, from, to, base, target, step))
            << from << ".." << to << " step " << step;
        ASSERT_EQ(a.LastPast(from, to, suffixTarget, step), WalkLastPast(v, from, to, suffixTarget, step))
            << from << ".." << to << " step " << step;
        int32_t threshold = uni(-5, 50);
        // These starting values are also the answers when no entry reaches the threshold.
        int32_t first = to, last = from - 1;
        for (int32_t i = from; i < to; ++i)
            if (v[i] >= threshold) {
                if (first == to) first = i;
                last = i;
            }
        ASSERT_EQ(a.FirstAtLeast(from, to, threshold), first);
        ASSERT_EQ(a.LastAtLeast(from, to, threshold), last);
    }
}

// Size 0 leaves only empty ranges; 63, 64 and 65 lie around a power of two.
INSTANTIATE_TEST_SUITE_P(Sizes, ExtentTreeTest, ::testing::Values(0, 1, 63, 64, 65, 200, 5000));

TEST(ExtentTreeTest, SplicedArrayAnswersForItsNewValues) {
    std::vector<int32_t> v(1000);
    for (int i = 0; i < 1000; ++i) v[i] = i % 7 - 1;
    TExtentArray a(v);
    ASSERT_EQ(a.Sum(0, 1000), WalkSum(v, 0, 1000));  // builds the tree
    // The same two splices are made on both sides: 1000 entries grow to 1300, then entries 900 to
    // 1149 go, leaving 1050. The queries up to 1000 therefore stay inside the array.
    ResizeExtentArray(a, 100, 300, 50);
    v.insert(v.begin() + 100, 300, 50);
    ResizeExtentArray(a, 900, -250, 0);
    v.erase(v.begin() + 900, v.begin() + 1150);
    ASSERT_EQ(a.Values(), v);
    EXPECT_EQ(a.Sum(10, 1000), WalkSum(v, 10, 1000));
    EXPECT_EQ(a.FirstPast(5, 1000, 0, 9000, 1), WalkFirstPast(v, 5, 1000, 0, 9000, 1));
    EXPECT_EQ(a.LastPast(0, 1000, 9000, 1), WalkLastPast(v, 0, 1000, 9000, 1));
}

// Counts that change at the end (a grid growing or shrinking a row at a time)
// refresh the last leaves of a built tree in place; every answer must still be the
// walk's, across block edges, past the tree's room (a rebuild) and down to empty.
TEST(ExtentTreeTest, AnswersStayExactWhileTheCountChangesAtTheEnd) {
    struct TStep {
        int32_t Amount;        // entries added (> 0) or removed (< 0) at the end
        int32_t OverrunBy;     // for a removal: how far Index - Amount runs past the end
    };
    const TStep steps[] = {{1, 0},  {1, 0},   {62, 0}, {1, 0},   {-1, 0},  {-64, 0}, {3, 0},
                           {5000, 0}, {-5, 3}, {70, 0}, {-4000, 0}, {1, 0}, {-1000, 7}, {1, 0}};
    std::mt19937 rng(77);
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<int32_t> v(130);
    for (auto& x : v) x = uni(-20, 40);
    TExtentArray a(v);
    for (const TStep& s : steps) {
        // The query is needed for its effect too: without a built tree the splice would have
        // nothing to refresh.
        ASSERT_EQ(a.Sum(0, a.Count()), WalkSum(v, 0, a.Count()));  // the tree is built before the splice
        const int32_t count = a.Count();
        const int32_t value = uni(-30, 60);
        if (s.Amount > 0) {
            ResizeExtentArray(a, count, s.Amount, value);
            v.insert(v.end(), static_cast<size_t>(s.Amount), value);
        } else {
            // With 5133 entries, {-5, 3} gives index 5131. Index plus removed amount is then 5136,
            // 3 past the end, yet the count still drops by the full 5 to 5128.
            const int32_t index = count + s.Amount + s.OverrunBy;
            ResizeExtentArray(a, index, s.Amount, value);
            v.resize(static_cast<size_t>(count + s.Amount));
        }
        ASSERT_EQ(a.Values(), v);
        // Entries written after the splice reach the refreshed leaves too.
        if (!v.empty()) {
            const int32_t i = uni(0, static_cast<int32_t>(v.size()) - 1);
            v[i] = uni(-50, 50);
            // The array takes the value from the vector, so both hold the same entry before the
            // queries run.
            a.Set(i, v[i]);
        }
        const int32_t n = static_cast<int32_t>(v.size());
        for (int round = 0; round < 40; ++round) {
            const int32_t from = uni(0, n), to = uni(from, n), step = uni(-1, 5);
            const int64_t target = uni(-100, 20000);
            ASSERT_EQ(a.Sum(from, to), WalkSum(v, from, to)) << from << ".." << to;
            ASSERT_EQ(a.FirstPast(from, to, 0, target, step), WalkFirstPast(v, from, to, 0, target, step));
            ASSERT_EQ(a.LastPast(from, to, target, step), WalkLastPast(v, from, to, target, step));
        }
    }
}

// Bounds outside the array are cut to 0 and 3 first, and the answers for "none" come from the cut
// bounds: 3 and not 10, -1 and not -5.
TEST(ExtentTreeTest, QueriesClipToTheArray) {
    TExtentArray a({5, 5, 5});
    EXPECT_EQ(a.Sum(-10, 10), 15);
    EXPECT_EQ(a.FirstPast(-4, 10, 0, 100, 0), 3);  // none: the clipped end
    EXPECT_EQ(a.LastPast(-4, 10, 100, 0), -1);     // none: the clipped start - 1
    // An absent array has no entries to add, so its sum is 0 for a range that would hold five.
    EXPECT_EQ(TExtentArray().Sum(0, 5), 0);
}

}  // namespace
