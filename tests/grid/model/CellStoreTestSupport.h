// Test helpers over the cell store: a fresh headless platform per test, and the
// merged-area invariant checked over the whole store.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "grid/TavoGrid.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/runtime/RunTime.h"
#include "grid/GridInternals_p.h"

namespace tavo::testing {

// The merged-area invariant over the whole store, for every test that changes cells:
// the store has ColCount columns of RowCount records; the title row and column are
// never merged; every cell of a merged area holds the whole area, which lies inside
// the data cells (so areas do not overlap); only the master cell of an area holds
// texts; and the model's merged-area index holds exactly the areas of the records.
inline ::testing::AssertionResult StoreInvariantHolds(const TCustomTavoGrid& Grid) {
    TCells& store = TGridInternals::Store(Grid);
    if (store.Count() != Grid.ColCount())
        return ::testing::AssertionFailure() << "store has " << store.Count() << " columns, ColCount is "
                                             << Grid.ColCount();
    for (int32_t c = 0; c < store.Count(); ++c)
        if (store.Items(c).Count() != Grid.RowCount())
            return ::testing::AssertionFailure() << "column " << c << " has " << store.Items(c).Count()
                                                 << " records, RowCount is " << Grid.RowCount();
    for (int32_t c = 0; c < Grid.ColCount(); ++c)
        for (int32_t r = 0; r < Grid.RowCount(); ++r) {
            const TCellInfo& info = Grid.CellAt(c, r);
            const TCellRange a = Grid.CellSpan(c, r);
            const TCellRange own{c, r, c, r};
            if (a == own) continue;
            auto where = [&] { return "cell (" + std::to_string(c) + ", " + std::to_string(r) + ")"; };
            if (c == 0 || r == 0) return ::testing::AssertionFailure() << "title " << where() << " is merged";
            if (!CellInRange(c, r, a)) return ::testing::AssertionFailure() << where() << " lies outside its area";
            if (a.Left < 1 || a.Top < 1 || a.Right >= Grid.ColCount() || a.Bottom >= Grid.RowCount())
                return ::testing::AssertionFailure() << where() << " holds an area outside the data cells";
            for (int32_t ac = a.Left; ac <= a.Right; ++ac)
                for (int32_t ar = a.Top; ar <= a.Bottom; ++ar)
                    if (!(Grid.CellSpan(ac, ar) == a))
                        return ::testing::AssertionFailure() << where() << " and (" << ac << ", " << ar
                                                             << ") disagree on their area";
            if ((c != a.Left || r != a.Top) && (!info.ForeText.empty() || !info.BackText.empty()))
                return ::testing::AssertionFailure() << "non-master " << where() << " holds text";
        }
    // Each area once, from its master cell, in the index's order (by column, then Top).
    std::vector<TCellRange> areas;
    for (int32_t c = 0; c < Grid.ColCount(); ++c)
        for (int32_t r = 0; r < Grid.RowCount(); ++r) {
            const TCellRange& a = Grid.CellSpan(c, r);
            if (a.Left == c && a.Top == r && (a.Left != a.Right || a.Top != a.Bottom)) areas.push_back(a);
        }
    std::vector<TCellRange> indexed = TGridInternals::Model(Grid).MergedAreas();
    auto order = [](const TCellRange& x, const TCellRange& y) {
        return std::tie(x.Left, x.Top) < std::tie(y.Left, y.Top);
    };
    std::sort(areas.begin(), areas.end(), order);
    std::sort(indexed.begin(), indexed.end(), order);
    if (areas != indexed)
        return ::testing::AssertionFailure() << "the index holds " << indexed.size() << " areas, the records "
                                             << areas.size();
    return ::testing::AssertionSuccess();
}

// Writes Area into every cell of it, as merging does.
inline void MergeForTest(TCustomTavoGrid& Grid, TCellRange Area) {
    for (int32_t c = Area.Left; c <= Area.Right; ++c)
        for (int32_t r = Area.Top; r <= Area.Bottom; ++r) Grid.GetMergeArea(c, r) = Area;
}

// A fresh headless platform and the default format settings for every test.
class GridFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform_ = &headless::Reset();
        FormatSettings() = TFormatSettings{};
    }
    void TearDown() override { FormatSettings() = TFormatSettings{}; }
    headless::HeadlessPlatform& Platform() { return *platform_; }
    // The grid's window, created and with its records cleared.
    headless::HeadlessControlPeer& Window(TCustomTavoGrid& Grid) {
        Grid.HandleNeeded();
        headless::HeadlessControlPeer& peer = *headless::PeerOf(Grid);
        peer.ClearRecords();
        return peer;
    }

private:
    headless::HeadlessPlatform* platform_ = nullptr;
};

}  // namespace tavo::testing
