// Geometry on a large grid: 1,000,000 rows x 26 columns (26 million cell records,
// built once per run). Layout and hit testing must cost the same near row 10 and
// near row 999,000, with default row heights (no array) and with a stored height
// array (the segment tree over extents), also with hidden rows in it.
//
//   bench_geometry --benchmark_filter=Near     the row-10 / row-999,000 pairs
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchSupport.h"
#include "grid/TavoGrid.h"
#include "platform/headless/HeadlessPlatform.h"

using namespace tavo;

namespace {

constexpr int32_t Rows = 1000000;
constexpr int32_t Cols = 26;

TTavoGrid& BigGrid() {
    static std::unique_ptr<TTavoGrid> grid = [] {
        auto g = bench::NewShownGrid(Cols, Rows);
        return g;
    }();
    return *grid;
}

// Row heights: absent (every row the default), or stored with one row in seven
// hidden (-1) and the rest alternating 30 and 50 pixels.
void UseStoredHeights() {
    static bool done = false;
    if (done) return;
    done = true;
    TTavoGrid& g = BigGrid();
    g.SetAutoUpdate(false);
    for (int32_t r = 0; r < Rows; ++r) g.SetRowHeight(r, r % 7 == 3 ? -1 : (r % 2 ? 30 : 50));
    g.SetAutoUpdate(true);
}

// Scrolls so that Row is in view near the top.
void ViewAt(int32_t Row) {
    TTavoGrid& g = BigGrid();
    g.SetTopLeftCell(1, Row - 2);
}

template <bool Stored>
void Prepare(benchmark::State& state) {
    if (Stored) UseStoredHeights();
    ViewAt(static_cast<int32_t>(state.range(0)));
}

template <bool Stored>
void BM_CellPixelRectNear(benchmark::State& state) {
    Prepare<Stored>(state);
    TTavoGrid& g = BigGrid();
    const int32_t row = static_cast<int32_t>(state.range(0));
    int32_t col = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g.CellPixelRect(col, row));
        col = col == Cols - 1 ? 1 : col + 1;
    }
}

template <bool Stored>
void BM_RangeToRectNear(benchmark::State& state) {
    Prepare<Stored>(state);
    TTavoGrid& g = BigGrid();
    const int32_t row = static_cast<int32_t>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(g.RangeToRect({2, row, 20, row + 15}, true));
}

template <bool Stored>
void BM_CellAtPointNear(benchmark::State& state) {
    Prepare<Stored>(state);
    TTavoGrid& g = BigGrid();
    const TGridLayout L = g.ComputeLayout();
    int32_t y = 50;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g.CellAtPoint(700, y, L));
        y = y >= 590 ? 50 : y + 17;
    }
}

template <bool Stored>
void BM_ComputeLayoutNear(benchmark::State& state) {
    Prepare<Stored>(state);
    TTavoGrid& g = BigGrid();
    for (auto _ : state) benchmark::DoNotOptimize(g.ComputeLayout());
}

template <bool Stored>
void BM_TopLeftToShowLastCell(benchmark::State& state) {
    if (Stored) UseStoredHeights();
    TTavoGrid& g = BigGrid();
    const TGridLayout L = g.ComputeLayout();
    for (auto _ : state) benchmark::DoNotOptimize(g.TopLeftToShow({Cols - 1, Rows - 1}, L));
}

template <bool Stored>
void BM_ScrollByBarToTheEndAndBack(benchmark::State& state) {
    if (Stored) UseStoredHeights();
    TTavoGrid& g = BigGrid();
    for (auto _ : state) {
        g.ScrollByBar(SB_VERT, SB_BOTTOM, 0);
        g.ScrollByBar(SB_VERT, SB_TOP, 0);
    }
    headless::PeerOf(g)->ClearRecords();
}

template <bool Stored>
void BM_SetColWidth(benchmark::State& state) {
    if (Stored) UseStoredHeights();
    TTavoGrid& g = BigGrid();
    int32_t w = 80;
    for (auto _ : state) {
        w = w == 80 ? 81 : 80;
        g.SetColWidth(5, w);
    }
    headless::PeerOf(g)->ClearRecords();
}

void BM_SetRowHeightNearTheEnd(benchmark::State& state) {
    UseStoredHeights();
    TTavoGrid& g = BigGrid();
    ViewAt(999000);
    int32_t h = 30;
    for (auto _ : state) {
        h = h == 30 ? 31 : 30;
        g.SetRowHeight(999001, h);
    }
    headless::PeerOf(g)->ClearRecords();
}

}  // namespace

// Default heights first: storing heights cannot be undone.
BENCHMARK(BM_CellPixelRectNear<false>)->Arg(10)->Arg(999000);
BENCHMARK(BM_RangeToRectNear<false>)->Arg(10)->Arg(999000);
BENCHMARK(BM_CellAtPointNear<false>)->Arg(10)->Arg(999000);
BENCHMARK(BM_ComputeLayoutNear<false>)->Arg(10)->Arg(999000);
BENCHMARK(BM_TopLeftToShowLastCell<false>);
BENCHMARK(BM_ScrollByBarToTheEndAndBack<false>);
BENCHMARK(BM_SetColWidth<false>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellPixelRectNear<true>)->Arg(10)->Arg(999000);
BENCHMARK(BM_RangeToRectNear<true>)->Arg(10)->Arg(999000);
BENCHMARK(BM_CellAtPointNear<true>)->Arg(10)->Arg(999000);
BENCHMARK(BM_ComputeLayoutNear<true>)->Arg(10)->Arg(999000);
BENCHMARK(BM_TopLeftToShowLastCell<true>);
BENCHMARK(BM_ScrollByBarToTheEndAndBack<true>);
BENCHMARK(BM_SetRowHeightNearTheEnd);

BENCHMARK_MAIN();
