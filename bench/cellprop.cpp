// The cell format dialog over a 1,000 x 26 selection: creating it and loading the
// current cell with the one scan that marks undetermined controls (Show), for a
// uniform selection (every cell compared in full) and for one where a few cells
// differ early; and OK writing a handful of attributes to the whole selection.
//
//   bench_cellprop
#include <benchmark/benchmark.h>

#include <memory>

#include "cellprop/CellProp.h"
#include "grid/TavoGrid.h"

namespace {

using namespace tavo;

std::unique_ptr<TTavoGrid> SelectedGrid() {
    auto grid = std::make_unique<TTavoGrid>(nullptr);
    grid->SetColCount(27);
    grid->SetRowCount(1001);
    grid->SetCurrentCell(1, 1, true);
    grid->SetSelectedRange({1, 1, 26, 1000});
    return grid;
}

// A selection that is one merged area, so that no control becomes undetermined and
// the scan compares every attribute of every cell.
void BM_ShowUniformSelection(benchmark::State& state) {
    auto grid = SelectedGrid();
    for (int32_t c = 1; c <= 26; ++c)
        for (int32_t r = 1; r <= 1000; ++r) grid->GetMergeArea(c, r) = {1, 1, 26, 1000};
    for (auto _ : state) {
        TFormCellProp dialog(*grid);
        dialog.Show();
        benchmark::DoNotOptimize(dialog.LbxFontName.ItemIndex);
    }
    state.SetItemsProcessed(state.iterations() * 26000);
}
BENCHMARK(BM_ShowUniformSelection)->Unit(benchmark::kMillisecond);

// Unmerged cells with mixed fonts and colours, as a formatted sheet has.
void BM_ShowMixedSelection(benchmark::State& state) {
    auto grid = SelectedGrid();
    for (int32_t r = 1; r <= 1000; r += 7) {
        grid->GetCellInfo(3, r).Color = clYellow;
        grid->GetCellInfo(5, r).FontName = "Tahoma";
    }
    for (auto _ : state) {
        TFormCellProp dialog(*grid);
        dialog.Show();
        benchmark::DoNotOptimize(dialog.LbxFontName.ItemIndex);
    }
    state.SetItemsProcessed(state.iterations() * 26000);
}
BENCHMARK(BM_ShowMixedSelection)->Unit(benchmark::kMillisecond);

// OK with five attributes changed (each one bulk write over the selection).
void BM_OkFiveAttributes(benchmark::State& state) {
    auto grid = SelectedGrid();
    for (auto _ : state) {
        TFormCellProp dialog(*grid);
        dialog.Show();
        dialog.BackColorChosen(clAqua);
        dialog.FontColorChosen(clNavy);
        dialog.EditChange(edFontSize, "12");
        dialog.EditChange(edFrameSize, "2");
        dialog.SetCheckBox(dialog.ChkBoxReadOnly, cbChecked);
        dialog.BtnOkClick();
    }
    state.SetItemsProcessed(state.iterations() * 26000);
}
BENCHMARK(BM_OkFiveAttributes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
