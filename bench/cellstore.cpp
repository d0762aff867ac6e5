// The cell store under load: memory per default cell, growing and shrinking a
// million rows, appending rows one at a time, and reading every cell through
// GetCellInfo.
//
//   bench_cellstore --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "BenchSupport.h"
#include "grid/TavoGrid.h"

namespace {

using tavo::TTavoGrid;

// Resident set size of the process in bytes.
long ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// RSS growth of a 256 x 40,000 grid (about ten million records) over the
// process before it, per cell: the record, its pointer in the column list and
// the pool's slab overhead.
void BM_MemoryPerDefaultCell(benchmark::State& state) {
    constexpr int32_t cols = 256, rows = 40000;
    double perCell = 0;
    for (auto _ : state) {
        const long before = ResidentBytes();
        auto grid = std::make_unique<TTavoGrid>(nullptr);
        grid->SetColCount(cols);
        grid->SetRowCount(rows);
        const long after = ResidentBytes();
        perCell = static_cast<double>(after - before) / (static_cast<double>(cols) * rows);
        benchmark::DoNotOptimize(grid->GetCellInfo(cols - 1, rows - 1).Color);
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_cell"] = perCell;
    state.counters["records"] = static_cast<double>(cols) * rows;
}
BENCHMARK(BM_MemoryPerDefaultCell)->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr int32_t kCols = 26, kRows = 1000000;

// RowCount 5 -> 1,000,000 on a 26-column grid: about 26 million new records.
void BM_RowCountGrow(benchmark::State& state) {
    TTavoGrid grid(nullptr);
    grid.SetColCount(kCols);
    for (auto _ : state) {
        grid.SetRowCount(kRows);
        state.PauseTiming();
        grid.SetRowCount(5);
        state.ResumeTiming();
    }
    state.counters["records_per_s"] = benchmark::Counter(static_cast<double>(kCols) * (kRows - 5),
                                                         benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RowCountGrow)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// And back from 1,000,000 to 5: the records are disposed and the slabs unmapped.
void BM_RowCountShrink(benchmark::State& state) {
    TTavoGrid grid(nullptr);
    grid.SetColCount(kCols);
    for (auto _ : state) {
        state.PauseTiming();
        grid.SetRowCount(kRows);
        state.ResumeTiming();
        grid.SetRowCount(5);
    }
    state.counters["records_per_s"] = benchmark::Counter(static_cast<double>(kCols) * (kRows - 5),
                                                         benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RowCountShrink)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A shown 26 x 1,000,000 grid (one row height set, so the row extent arrays exist)
// grows by one row at a time, SetRowCount(RowCount() + 1), Arg times. Each iteration
// starts from a fresh grid, whose column lists are exactly full, as after loading.
void BM_AppendRowsOneByOne(benchmark::State& state) {
    const int32_t appends = static_cast<int32_t>(state.range(0));
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = tavo::bench::NewShownGrid(kCols, kRows);
        grid->SetRowHeight(7, 50);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        for (int32_t k = 0; k < appends; ++k) grid->SetRowCount(grid->RowCount() + 1);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        if (grid->RowCount() != kRows + appends) state.SkipWithError("the grid did not grow");
        grid.reset();
        state.ResumeTiming();
    }
    state.counters["ms_per_append"] = total / static_cast<double>(state.iterations()) / appends;
}
BENCHMARK(BM_AppendRowsOneByOne)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// GetCellInfo over every cell of the 26 x 1,000,000 grid, column by column and
// row by row.
void BM_GetCellInfoEveryCell(benchmark::State& state) {
    const bool byRow = state.range(0) != 0;
    TTavoGrid grid(nullptr);
    grid.SetColCount(kCols);
    grid.SetRowCount(kRows);
    for (auto _ : state) {
        int64_t sum = 0;
        if (byRow) {
            for (int32_t r = 0; r < kRows; ++r)
                for (int32_t c = 0; c < kCols; ++c) sum += grid.GetCellInfo(c, r).Color;
        } else {
            for (int32_t c = 0; c < kCols; ++c)
                for (int32_t r = 0; r < kRows; ++r) sum += grid.GetCellInfo(c, r).Color;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["ns_per_access"] =
        benchmark::Counter(static_cast<double>(kCols) * kRows,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
    state.SetLabel(byRow ? "row by row" : "column by column");
}
BENCHMARK(BM_GetCellInfoEveryCell)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same on a 26 x 1,000 grid whose 2.5 MB of records stay in the cache: the
// cost of the two checked lookups themselves, without the trip to memory.
void BM_GetCellInfoCachedGrid(benchmark::State& state) {
    constexpr int32_t rows = 1000;
    TTavoGrid grid(nullptr);
    grid.SetColCount(kCols);
    grid.SetRowCount(rows);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t c = 0; c < kCols; ++c)
            for (int32_t r = 0; r < rows; ++r) sum += grid.GetCellInfo(c, r).Color;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["ns_per_access"] =
        benchmark::Counter(static_cast<double>(kCols) * rows,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}
BENCHMARK(BM_GetCellInfoCachedGrid)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
