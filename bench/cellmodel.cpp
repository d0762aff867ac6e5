// The cell model on a large grid: 1,000,000 rows x 26 columns with 1,000 merged
// areas. The merged-area questions of a selection step, a paint and a width change
// must not walk the rows, so a selection of rows 1 .. 999,999 costs about what a
// two-row selection costs, and SetColWidth stays far below a millisecond.
// On a second grid of the same size (run one group at a time: each grid takes
// about 3 GB): whole-row insert/delete pairs with and without 100,000 merged areas
// elsewhere, and ClearCells with and without a text handler.
//
//   bench_cellmodel --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchSupport.h"
#include "grid/TavoGrid.h"
#include "platform/headless/HeadlessPlatform.h"
#include "grid/GridInternals_p.h"

using namespace tavo;

namespace {

constexpr int32_t Rows = 1000000;
constexpr int32_t Cols = 26;

TTavoGrid& BigGrid() {
    static std::unique_ptr<TTavoGrid> grid = [] {
        auto g = bench::NewShownGrid(Cols, Rows);
        // 1,000 areas of 2 x 3 cells spread over the rows, some reaching into
        // column 5 from the left, none crossing column 1.
        for (int32_t k = 0; k < 1000; ++k) {
            const int32_t col = 2 + (k % 8) * 3, row = 10 + k * 997;
            TGridInternals::Model(*g).MergeCells({col, row, col + 1, row + 2});
        }
        headless::PeerOf(*g)->ClearRecords();
        return g;
    }();
    return *grid;
}

// Selects column 1 from row From to row To (current cell at From).
void Select(TTavoGrid& G, int32_t From, int32_t To) {
    G.SetCurrentCell(1, From, true);
    G.SetSelectedRange({1, From, 1, To});
    G.MoveSelectionEnd({1, To}, false);
}

// One Shift+Up and one Shift+Down per iteration: two selection changes, the
// selection one row shorter and back. Arg: rows selected.
void BM_SelectionStep(benchmark::State& state) {
    TTavoGrid& g = BigGrid();
    const int32_t selected = static_cast<int32_t>(state.range(0));
    const int32_t from = selected > 2 ? 1 : Rows / 2, to = from + selected - 1;
    Select(g, from, to);
    headless::HeadlessControlPeer& peer = *headless::PeerOf(g);
    {
        // The step really changes the selection (and back).
        uint16_t up = vk::VK_UP, down = vk::VK_DOWN;
        g.KeyDown(up, ssShift);
        if (g.SelectedRange().Bottom != to - 1) state.SkipWithError("Shift+Up did not shorten the selection");
        g.KeyDown(down, ssShift);
        if (g.SelectedRange() != TCellRange{1, from, 1, to}) state.SkipWithError("Shift+Down did not restore it");
    }
    for (auto _ : state) {
        uint16_t up = vk::VK_UP, down = vk::VK_DOWN;
        g.KeyDown(up, ssShift);
        g.KeyDown(down, ssShift);
        state.PauseTiming();
        peer.ClearRecords();
        state.ResumeTiming();
    }
    state.counters["selected_rows"] = selected;
    benchmark::DoNotOptimize(g.SelectedRange());
}

// One paint of the view at the end of the selection. Arg: rows selected.
void BM_PaintWithSelection(benchmark::State& state) {
    TTavoGrid& g = BigGrid();
    const int32_t selected = static_cast<int32_t>(state.range(0));
    const int32_t from = selected > 2 ? 1 : Rows - 10, to = from + selected - 1;
    Select(g, from, to);
    g.SetTopLeftCell(1, Rows - 12);
    headless::HeadlessControlPeer& peer = *headless::PeerOf(g);
    for (auto _ : state) benchmark::DoNotOptimize(peer.PaintNow());
    peer.ClearRecords();
    state.counters["selected_rows"] = selected;
}

// A width change repaints from the leftmost area reaching into the column.
void BM_SetColWidthWithMergedAreas(benchmark::State& state) {
    TTavoGrid& g = BigGrid();
    int32_t w = 80;
    for (auto _ : state) {
        w = w == 80 ? 81 : 80;
        g.SetColWidth(5, w);
    }
    headless::PeerOf(g)->ClearRecords();
}

// The index questions on their own, over the whole selected column.
void BM_IsRangeMergeAlignedAllRows(benchmark::State& state) {
    TTavoGrid& g = BigGrid();
    for (auto _ : state) benchmark::DoNotOptimize(g.IsRangeMergeAligned({1, 1, 3, Rows - 1}));
}

void BM_ExpandRangeToMergesAllRows(benchmark::State& state) {
    TTavoGrid& g = BigGrid();
    for (auto _ : state) benchmark::DoNotOptimize(g.ExpandRangeToMerges({3, 1}, {3, Rows - 1}));
}

// ---------------------------------------------------------------- the structure grid

TTavoGrid& StructureGrid() {
    static std::unique_ptr<TTavoGrid> grid = [] {
        auto g = bench::NewShownGrid(Cols, Rows);
        headless::PeerOf(*g)->ClearRecords();
        return g;
    }();
    return *grid;
}

// Brings the structure grid to Count merged areas of 2 x 3 cells in rows 100 ..
// 900,100 (area k at column 2 + (k % 8) * 3, rows 100 + 9k ..), away from rows 10 and
// 999,990: merged or split outside the timing.
void EnsureAreas(TTavoGrid& G, int32_t Count) {
    static int32_t present = 0;
    if (present == Count) return;
    for (int32_t k = 0; k < 100000; ++k) {
        const int32_t col = 2 + (k % 8) * 3, row = 100 + k * 9;
        const TCellRange a{col, row, col + 1, row + 2};
        if (k < Count) TGridInternals::Model(G).MergeCells(a);
        else if (k < present) TGridInternals::Model(G).SplitCells(a);
    }
    present = Count;
    headless::PeerOf(G)->ClearRecords();
}

// InsertRow and DeleteRow of one row at Arg 0, with Arg 1 merged areas elsewhere.
void BM_InsertDeleteRowWithAreas(benchmark::State& state) {
    TTavoGrid& g = StructureGrid();
    const int32_t row = static_cast<int32_t>(state.range(0));
    EnsureAreas(g, static_cast<int32_t>(state.range(1)));
    for (auto _ : state) {
        g.InsertRow({1, row, 2, row});
        g.DeleteRow({1, row, 2, row});
    }
    if (TGridInternals::Model(g).MergedAreas().size() != static_cast<size_t>(state.range(1)))
        state.SkipWithError("the areas did not survive");
    headless::PeerOf(g)->ClearRecords();
    state.counters["areas"] = static_cast<double>(state.range(1));
}

// ClearCells of 25 x 200 cells, with (Arg 1) or without (Arg 0) handlers on the
// text setters, which the grid hands each cleared text.
void BM_ClearCellsWithTextHandler(benchmark::State& state) {
    TTavoGrid& g = StructureGrid();
    EnsureAreas(g, 0);
    const bool handler = state.range(0) != 0;
    int64_t calls = 0;
    if (handler) {
        g.OnSetForeText = [&](TObject*, int32_t, int32_t, TText&) { ++calls; };
        g.OnSetBackText = [&](TObject*, int32_t, int32_t, TText&) { ++calls; };
    }
    for (auto _ : state) {
        g.ClearCells({1, 500000, 25, 500199});
        // The question that follows every user action: the index must answer at once.
        benchmark::DoNotOptimize(g.RangeCutsMerges({1, 1, 25, Rows - 1}));
    }
    g.OnSetForeText = nullptr;
    g.OnSetBackText = nullptr;
    headless::PeerOf(g)->ClearRecords();
    state.counters["handler_calls"] = static_cast<double>(calls);
    state.SetLabel(handler ? "with text handlers" : "without");
}

}  // namespace

BENCHMARK(BM_InsertDeleteRowWithAreas)
    ->Args({10, 0})->Args({10, 100000})->Args({Rows - 10, 0})->Args({Rows - 10, 100000})
    ->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ClearCellsWithTextHandler)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SelectionStep)->Arg(2)->Arg(Rows - 1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PaintWithSelection)->Arg(2)->Arg(Rows - 1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SetColWidthWithMergedAreas)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_IsRangeMergeAlignedAllRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExpandRangeToMergesAllRows)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
