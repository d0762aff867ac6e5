// Cut, copy and paste at scale: CopyCells and then PasteCells of 100,000 rows x
// 25 columns of text cells through the Qt clipboard (offscreen platform), with
// ASCII texts and with Chinese texts (converted to and from GB18030 on the way).
//
//   bench_clipboard --benchmark_counters_tabular=true
//
// items_per_second is cells per second; the target is two million each way.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string>

#include "grid/TavoGrid.h"
#include "platform/Application.h"
#include "platform/qt/QtPlatform.h"

namespace {

using tavo::TCellRange;
using tavo::TTavoGrid;

constexpr int32_t Cols = 25, Rows = 100000;
constexpr TCellRange Block{1, 1, Cols, Rows};
constexpr int64_t Cells = int64_t{Cols} * Rows;

// A grid of Rows x Cols data cells, every cell with a front and a back text.
std::unique_ptr<TTavoGrid> FilledGrid(bool Chinese) {
    auto grid = std::make_unique<TTavoGrid>(nullptr);
    grid->SetColCount(Cols + 1);
    grid->SetRowCount(Rows + 1);
    for (int32_t c = 1; c <= Cols; ++c)
        for (int32_t r = 1; r <= Rows; ++r) {
            tavo::TCellInfo& info = grid->GetCellInfo(c, r);
            const std::string n = std::to_string(r * 100 + c);
            info.ForeText = Chinese ? "第" + n + "行金额" : "R" + n + " amount";
            info.BackText = n;
        }
    return grid;
}

void BM_CopyCells(benchmark::State& state) {
    const bool chinese = state.range(0) != 0;
    auto grid = FilledGrid(chinese);
    for (auto _ : state) grid->CopyCells(Block);
    state.SetItemsProcessed(state.iterations() * Cells);
    state.counters["block_MB"] =
        static_cast<double>(tavo::GetClipboardDataSize(tavo::GridClipboardFormat)) / (1024.0 * 1024.0);
    state.SetLabel(chinese ? "chinese" : "ascii");
}
BENCHMARK(BM_CopyCells)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_PasteCells(benchmark::State& state) {
    const bool chinese = state.range(0) != 0;
    FilledGrid(chinese)->CopyCells(Block);
    TTavoGrid target(nullptr);
    target.SetColCount(Cols + 1);
    target.SetRowCount(Rows + 1);
    for (auto _ : state) target.PasteCells({1, 1});
    if (!(target.GetCellInfo(Cols, Rows).BackText == std::to_string(Rows * 100 + Cols)))
        state.SkipWithError("the paste did not arrive");
    state.SetItemsProcessed(state.iterations() * Cells);
    state.SetLabel(chinese ? "chinese" : "ascii");
}
BENCHMARK(BM_PasteCells)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace
