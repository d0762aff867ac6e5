// The in-place editor on a large grid: 1,000,000 rows x 26 columns. Opening the
// editor on a cell (F2: load, place over the cell) and closing it with a changed
// text (Enter: validate, store, repaint the cell, hide) must cost the same at row 10
// and at row 999,000, with stored row heights (the segment tree over extents).
//
//   bench_editor     BM_EditCellNear/10 and BM_EditCellNear/999000, and their ratio
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "BenchSupport.h"
#include "grid/TavoGrid.h"
#include "grid/interaction/InplaceEditor.h"
#include "platform/headless/HeadlessPlatform.h"

using namespace tavo;

namespace {

constexpr int32_t Rows = 1000000;
constexpr int32_t Cols = 26;

TTavoGrid& BigGrid() {
    static std::unique_ptr<TTavoGrid> grid = [] {
        auto g = bench::NewShownGrid(Cols, Rows);
        g->SetAutoUpdate(false);
        for (int32_t r = 0; r < Rows; ++r) g->SetRowHeight(r, r % 2 ? 30 : 50);
        g->SetAutoUpdate(true);
        g->SetOptions(g->Options() | OptionBit(goEditing));
        g->SetFocus();
        return g;
    }();
    return *grid;
}

// One edit: F2 opens the editor on (3, Row), a character typed, Enter stores and closes.
void EditOnce(TTavoGrid& G, char32_t Ch) {
    uint16_t f2 = vk::VK_F2;
    G.KeyDown(f2, 0);
    TInplaceEdit& ed = *G.InplaceEditor();
    ed.SelectAll();
    ed.WMChar(Ch);
    ed.WMChar(U'\r');
}

void BM_EditCellNear(benchmark::State& state) {
    TTavoGrid& g = BigGrid();
    const int32_t row = static_cast<int32_t>(state.range(0));
    g.MoveCurrentCell(3, row, true);
    char32_t ch = U'a';
    for (auto _ : state) {
        EditOnce(g, ch);
        ch = ch == U'z' ? U'a' : ch + 1;
    }
    if (g.GetCellInfo(3, row).ForeText.size() != 1 || g.EditorActive()) state.SkipWithError("the edit was not stored");
}
BENCHMARK(BM_EditCellNear)->Arg(10)->Arg(999000);

// Both rows in turn within each iteration, so a busy machine slows both alike; the
// counter is the time at row 999,000 over the time at row 10.
void BM_EditCellRatio(benchmark::State& state) {
    TTavoGrid& g = BigGrid();
    using Clock = std::chrono::steady_clock;
    Clock::duration nearTop{}, nearBottom{};
    char32_t ch = U'a';
    for (auto _ : state) {
        for (int32_t row : {10, 999000}) {
            g.MoveCurrentCell(3, row, true);
            const auto t0 = Clock::now();
            for (int i = 0; i < 20; ++i) EditOnce(g, ch);
            (row == 10 ? nearTop : nearBottom) += Clock::now() - t0;
            ch = ch == U'z' ? U'a' : ch + 1;
        }
    }
    state.counters["ratio"] = static_cast<double>(nearBottom.count()) / static_cast<double>(nearTop.count());
}
BENCHMARK(BM_EditCellRatio);

}  // namespace

BENCHMARK_MAIN();
