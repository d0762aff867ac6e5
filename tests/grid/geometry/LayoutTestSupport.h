// Helpers for the geometry, scrolling, selection and keyboard tests: a fresh
// headless platform per test, a grid without a border (its client area is its
// bounds less the scroll bars shown), merging by writing MergeArea directly, and
// an invariant check over the interaction state.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "grid/TavoGrid.h"
#include "platform/headless/HeadlessPlatform.h"

namespace geomtest {

using namespace tavo;

class GeometryFixture : public ::testing::Test {
protected:
    void SetUp() override { platform = &headless::Reset(); }
    void TearDown() override {
        grid.reset();
        headless::Reset();
    }

    TTavoGrid& Grid() {
        if (!grid) {
            grid = std::make_unique<TTavoGrid>(nullptr);
            grid->SetBorderStyle(bsNone);
        }
        return *grid;
    }
    // Creates the window with the given bars and outer size (the client area is
    // that size less any bar the grid shows).
    TTavoGrid& Show(int32_t Width, int32_t Height, TScrollStyle Bars = ssNone) {
        TTavoGrid& g = Grid();
        g.SetScrollBars(Bars);
        g.SetBounds(0, 0, Width, Height);
        g.HandleNeeded();
        return g;
    }
    headless::HeadlessControlPeer& Peer() { return *headless::PeerOf(Grid()); }
    // A fresh grid on a fresh platform, for a table of cases run in one test.
    void Restart() {
        grid.reset();
        platform = &headless::Reset();
    }

    void Merge(TCellRange Area);

    headless::HeadlessPlatform* platform = nullptr;
    std::unique_ptr<TTavoGrid> grid;
};

// Every cell of Area holds the whole area, as the cell store keeps a merge.
inline void MergeCells(TCustomTavoGrid& G, TCellRange Area) {
    for (int32_t c = Area.Left; c <= Area.Right; ++c)
        for (int32_t r = Area.Top; r <= Area.Bottom; ++r) G.GetMergeArea(c, r) = Area;
}
inline void GeometryFixture::Merge(TCellRange Area) { MergeCells(Grid(), Area); }

// Built by appending: GCC 12 warns falsely (-Wrestrict) about chained + on temporaries in optimised builds.
inline std::string Str(std::initializer_list<int32_t> Values) {
    std::string s = "(";
    for (int32_t v : Values) {
        if (s.size() > 1) s += ", ";
        s += std::to_string(v);
    }
    s += ")";
    return s;
}
inline std::string Str(TCellCoord C) { return Str({C.X, C.Y}); }
inline std::string Str(TCellRange R) { return Str({R.Left, R.Top, R.Right, R.Bottom}); }

inline bool InDataCells(const TCustomTavoGrid& g, TCellCoord C) {
    return C.X > g.FixedCols() && C.X < g.ColCount() && C.Y > g.FixedRows() && C.Y < g.RowCount();
}

}  // namespace geomtest
