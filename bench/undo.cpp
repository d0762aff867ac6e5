// The undo history at scale (headless platform).
//  - BM_InsertRowTopStepBytes: the history kept by one InsertRow at the top of a
//    1,000,000-row x 25-column grid (counter step_bytes).
//  - BM_InsertRowTop / BM_UndoInsertRowTop: InsertRow of one row at the top of
//    100,000 x 25 text cells, and the undo of it (each with the other outside the timing).
//  - BM_PasteBlock / BM_UndoPasteBlock: PasteCells of 100,000 x 25 text cells over
//    100,000 x 25 other text cells, and the undo of it.
//  - BM_InsertDeleteRowLimit: an InsertRow / DeleteRow pair at the top of 100,000 rows
//    with UndoLimit 0 (Arg 0: nothing recorded) and 100 (Arg 100).
//  - BM_StructureStep/<op>/<limit>: one structural action near the top of a 26 x
//    1,000,000 grid with UndoLimit 0 and 100, undone outside the timing; counter
//    step_bytes is the history the action kept (op 0 InsertCellDown at row 10,
//    1 InsertCol, 2 ShiftAxisCells of 3 rows at row 10, 3 DeleteCellDown at row 10).
// The undo targets are at most 1.5 times the action; a step of a one-cell insert at
// most 64 KB.
//
//   bench_undo --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "grid/history/UndoRecorder_p.h"
#include "grid/TavoGrid.h"
#include "platform/headless/HeadlessPlatform.h"

namespace {

using namespace tavo;

constexpr int32_t Cols = 25;

std::unique_ptr<TTavoGrid> MakeGrid(int32_t Rows, bool Texts, const char* Prefix = "R") {
    headless::Instance();
    auto g = std::make_unique<TTavoGrid>(nullptr);
    g->SetColCount(Cols + 1);
    g->SetRowCount(Rows + 1);
    if (Texts)
        for (int32_t c = 1; c <= Cols; ++c)
            for (int32_t r = 1; r <= Rows; ++r) g->GetCellInfo(c, r).ForeText = Prefix + std::to_string(r * 100 + c);
    return g;
}

void BM_InsertRowTopStepBytes(benchmark::State& state) {
    auto g = MakeGrid(1000000, false);
    g->SetUndoLimit(10);
    size_t bytes = 0;
    for (auto _ : state) {
        g->InsertRow({1, 1, Cols, 1});
        state.PauseTiming();
        bytes = g->UndoHistory().Bytes();
        g->Undo();
        g->ClearUndo();
        state.ResumeTiming();
    }
    state.counters["step_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_InsertRowTopStepBytes)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_InsertRowTop(benchmark::State& state) {
    auto g = MakeGrid(100000, true);
    g->SetUndoLimit(100);
    for (auto _ : state) {
        g->InsertRow({1, 1, Cols, 1});
        state.PauseTiming();
        g->Undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertRowTop)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_UndoInsertRowTop(benchmark::State& state) {
    auto g = MakeGrid(100000, true);
    g->SetUndoLimit(100);
    for (auto _ : state) {
        state.PauseTiming();
        g->InsertRow({1, 1, Cols, 1});
        state.ResumeTiming();
        g->Undo();
    }
}
BENCHMARK(BM_UndoInsertRowTop)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

constexpr TCellRange Block{1, 1, Cols, 100000};

void BM_PasteBlock(benchmark::State& state) {
    MakeGrid(100000, true, "S")->CopyCells(Block);
    auto g = MakeGrid(100000, true);
    g->SetUndoLimit(100);
    for (auto _ : state) {
        g->PasteCells({1, 1});
        state.PauseTiming();
        g->Undo();
        state.ResumeTiming();
    }
    if (!g->UndoHistory().RedoCount()) state.SkipWithError("no step was recorded");
}
BENCHMARK(BM_PasteBlock)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_UndoPasteBlock(benchmark::State& state) {
    MakeGrid(100000, true, "S")->CopyCells(Block);
    auto g = MakeGrid(100000, true);
    g->SetUndoLimit(100);
    for (auto _ : state) {
        state.PauseTiming();
        g->PasteCells({1, 1});
        state.ResumeTiming();
        g->Undo();
    }
}
BENCHMARK(BM_UndoPasteBlock)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_InsertDeleteRowLimit(benchmark::State& state) {
    auto g = MakeGrid(100000, true);
    g->SetUndoLimit(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        g->InsertRow({1, 1, Cols, 1});
        g->DeleteRow({1, 1, Cols, 1});
    }
}
BENCHMARK(BM_InsertDeleteRowLimit)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_StructureStep(benchmark::State& state) {
    static std::unique_ptr<TTavoGrid> g;
    if (!g) g = MakeGrid(1000000, false);
    const int op = static_cast<int>(state.range(0));
    g->SetUndoLimit(static_cast<int32_t>(state.range(1)));
    for (int32_t r = 1; r <= 40; ++r) g->SetForeText(3, r, "t" + std::to_string(r));
    g->ClearUndo();
    size_t bytes = 0;
    for (auto _ : state) {
        switch (op) {
            case 0: g->InsertCellDown({3, 10, 3, 10}); break;
            case 1: g->InsertCol({3, 1, 3, g->RowCount() - 1}); break;
            case 2: g->ShiftAxisCells(10, 3, true); break;
            default: g->DeleteCellDown({3, 10, 3, 10}); break;
        }
        state.PauseTiming();
        bytes = g->UndoHistory().Bytes();
        // Put the grid back for the next round (by undo where there is a history).
        if (g->CanUndo()) {
            g->Undo();
            g->ClearUndo();
        } else {
            switch (op) {
                case 0: g->DeleteCellDown({3, 10, 3, 10}); break;
                case 1: g->DeleteCol({3, 1, 3, g->RowCount() - 1}); break;
                case 2: g->ShiftAxisCells(10, -3, true); break;
                default: g->InsertCellDown({3, 10, 3, 10}); break;
            }
        }
        state.ResumeTiming();
    }
    state.counters["step_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StructureStep)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 100}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
