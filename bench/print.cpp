// Printing on a large grid, headless.
//  - BM_PaginateMillionRows: the pages (A4, rows of 20 pixels) of 1,000,000 rows x 26 columns with 1,000
//    merged areas and 10,000 hidden rows, from the grid (its extents and areas read
//    into plain values) to every page's strips; the page count as a counter.
//  - BM_PreviewPage/<page>: drawing page 1 and page 20,000 of that document on a
//    recording canvas, what the preview does to show a page; the two should cost the
//    same (pages are found by binary search, never by walking the rows before them).
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchSupport.h"
#include "platform/headless/RecordingCanvas.h"
#include "print/PrintDocument.h"
#include "printsettings/PageInfo.h"

namespace {

using namespace tavo;

TTavoGrid& BigGrid() {
    static std::unique_ptr<TTavoGrid> grid = [] {
        auto g = bench::NewShownGrid(27, 1000001);
        g->SetDefaultRowHeight(20);
        g->SetDefaultColWidth(64);
        g->PageInfo().CommonPageInfo->PaperSize = 1;  // A4
        for (int32_t r = 1; r <= 1000000; r += 100) g->SetRowHeight(r + 50, -1);  // 10,000 hidden rows
        for (int32_t i = 0; i < 1000; ++i) {
            const int32_t top = 17 + i * 1000, left = 1 + i % 24;
            g->MergeCells({left, top, left + 2, top + 3}, false);
        }
        for (int32_t r = 1; r <= 1000000; r += 997) g->SetForeText(1 + r % 26, r, "数据" + std::to_string(r));
        return g;
    }();
    return *grid;
}

void BM_PaginateMillionRows(benchmark::State& State) {
    TTavoGrid& g = BigGrid();
    size_t pages = 0;
    int32_t rowStrips = 0, colStrips = 0;
    for (auto _ : State) {
        TPagination p(PaginationInputOf(g));
        pages = p.Pages().size();
        rowStrips = p.RowStripCount();
        colStrips = p.ColStripCount();
        benchmark::DoNotOptimize(pages);
    }
    State.counters["pages"] = static_cast<double>(pages);
    State.counters["row_strips"] = rowStrips;
    State.counters["col_strips"] = colStrips;
}
BENCHMARK(BM_PaginateMillionRows)->Unit(benchmark::kMillisecond);

void BM_PreviewPage(benchmark::State& State) {
    TTavoGrid& g = BigGrid();
    headless::RecordingCanvas measure;
    static std::unique_ptr<TPrintDocument> doc = std::make_unique<TPrintDocument>(g, measure);
    const size_t page = static_cast<size_t>(State.range(0)) - 1;
    headless::RecordingCanvas canvas;
    for (auto _ : State) {
        canvas.Clear();
        doc->DrawPage(page, canvas);
        benchmark::DoNotOptimize(canvas.Ops.size());
    }
    State.counters["ops"] = static_cast<double>(canvas.Ops.size());
}
BENCHMARK(BM_PreviewPage)->Arg(1)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
