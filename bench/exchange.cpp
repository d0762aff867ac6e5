// Clipboard exchange with other programs at scale: 100,000 rows x 26 columns of
// text cells copied and pasted as tab-separated text, as an HTML table and as
// the grid's own block, on the headless clipboard (the platform's copying of
// the bytes is left out, so the three formats compare by their own cost).
//
//   bench_exchange --benchmark_counters_tabular=true
//
// items_per_second is cells per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "grid/TavoGrid.h"
#include "grid/structure/ClipboardExchange.h"
#include "grid/structure/TextExchange.h"
#include "platform/Application.h"
#include "platform/headless/HeadlessPlatform.h"

namespace {

using tavo::TCellRange;
using tavo::TTavoGrid;

constexpr int32_t Cols = 26, Rows = 100000;
constexpr TCellRange Block{1, 1, Cols, Rows};
constexpr int64_t Cells = int64_t{Cols} * Rows;

enum TForm { fmBlock = 0, fmText = 1, fmHtml = 2 };
const char* FormName(int64_t F) { return F == fmBlock ? "block" : F == fmText ? "text/plain" : "text/html"; }

// "R<n> amount", built by appending (GCC 12 warns wrongly about "R" + string).
std::string CellText(int32_t C, int32_t R) {
    std::string t("R");
    t.append(std::to_string(R * 100 + C)).append(" amount");
    return t;
}

std::unique_ptr<TTavoGrid> NewGrid() {
    auto grid = std::make_unique<TTavoGrid>(nullptr);
    grid->SetColCount(Cols + 1);
    grid->SetRowCount(Rows + 1);
    return grid;
}

std::unique_ptr<TTavoGrid> FilledGrid() {
    auto grid = NewGrid();
    for (int32_t c = 1; c <= Cols; ++c)
        for (int32_t r = 1; r <= Rows; ++r) grid->GetCellInfo(c, r).ForeText = CellText(c, r);
    return grid;
}

// Copy: the block alone (ExternalClipboard off), or the range written as text or as HTML.
void BM_Copy(benchmark::State& state) {
    auto grid = FilledGrid();
    size_t bytes = 0;
    for (auto _ : state) {
        switch (state.range(0)) {
            case fmBlock: grid->CopyCells(Block); break;
            case fmText: bytes = tavo::WriteTsv(tavo::GridRangeToTable(*grid, Block)).size(); break;
            default: bytes = tavo::WriteHtml(tavo::GridRangeToTable(*grid, Block)).size(); break;
        }
    }
    if (state.range(0) == fmBlock) bytes = tavo::GetClipboardDataSize(tavo::GridClipboardFormat);
    state.SetItemsProcessed(state.iterations() * Cells);
    state.counters["MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.SetLabel(FormName(state.range(0)));
}
BENCHMARK(BM_Copy)->Arg(fmBlock)->Arg(fmText)->Arg(fmHtml)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// CopyCells as a user runs it: the block alone (ExternalClipboard off), with
// ExternalClipboard (text and HTML offered, not made), and with ExternalClipboard
// followed by another program reading both texts (what a copy cost when it made
// them at once).
enum TCopyKind { ckBlockOnly = 0, ckExternal = 1, ckExternalRead = 2 };
void BM_CopyCells(benchmark::State& state) {
    auto grid = FilledGrid();
    grid->SetExternalClipboard(state.range(0) != ckBlockOnly);
    size_t html = 0;
    for (auto _ : state) {
        grid->CopyCells(Block);
        if (state.range(0) == ckExternalRead) {
            std::vector<char> bytes;
            tavo::GetClipboardMime("text/plain", bytes);
            tavo::GetClipboardMime("text/html", bytes);
            html = bytes.size();
        }
    }
    state.SetItemsProcessed(state.iterations() * Cells);
    if (html) state.counters["html MB"] = static_cast<double>(html) / (1024.0 * 1024.0);
    state.SetLabel(state.range(0) == ckBlockOnly ? "block only" : state.range(0) == ckExternal ? "external" : "external, both read");
}
BENCHMARK(BM_CopyCells)->Arg(ckBlockOnly)->Arg(ckExternal)->Arg(ckExternalRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// Paste through PasteCells: the clipboard holds only the one format.
void BM_Paste(benchmark::State& state) {
    auto& platform = tavo::headless::Reset();
    {
        auto source = FilledGrid();
        if (state.range(0) == fmBlock) {
            source->CopyCells(Block);
        } else {
            const tavo::TExchangeTable t = tavo::GridRangeToTable(*source, Block);
            platform.EmptyClipboard();
            if (state.range(0) == fmText) platform.SetClipboardMime("text/plain", tavo::WriteTsv(t));
            else platform.SetClipboardMime("text/html", tavo::WriteHtml(t));
        }
    }
    auto target = NewGrid();
    target->SetExternalClipboard(true);
    for (auto _ : state) target->PasteCells({1, 1});
    if (target->CellAt(Cols, Rows).ForeText.str() != CellText(Cols, Rows))
        state.SkipWithError("the paste lost the last cell");
    state.SetItemsProcessed(state.iterations() * Cells);
    state.SetLabel(FormName(state.range(0)));
}
BENCHMARK(BM_Paste)->Arg(fmBlock)->Arg(fmText)->Arg(fmHtml)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
