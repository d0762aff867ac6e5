// Clipboard exchange with other programs at scale: 100,000 rows x 26 columns of
// text cells copied and pasted as tab-separated text, as an HTML table and as
// the grid's own block, on the headless clipboard (the platform's copying of
// the bytes is left out, so the three formats compare by their own cost).
//
//   bench_exchange --benchmark_counters_tabular=true
//
// items_per_second is cells per second. Below them, hostile clipboards at two sizes
// each (a block whose cells claim areas their neighbours do not hold; HTML shaped
// to make a parser or the style rules slow) and 10 MB documents: each should
// cost in proportion to its size, and 10 MB should paste or be refused in well
// under 2 s.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "grid/TavoGrid.h"
#include "grid/structure/BlockFormat.h"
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

// ---------------------------------------------------------------- hostile input

// A block of 20 columns x Rows whose every cell claims an area of its own and the
// cell below, which that cell does not hold: all arrive unmerged.
void BM_PasteClaimedAreas(benchmark::State& state) {
    auto& platform = tavo::headless::Reset();
    const int32_t cols = 20, rows = static_cast<int32_t>(state.range(0)) / cols;
    auto grid = std::make_unique<TTavoGrid>(nullptr);
    grid->SetColCount(cols + 1);
    grid->SetRowCount(rows + 2);
    tavo::TCharArray block;
    tavo::TCellInfo info;
    tavo::WriteBlock(
        {1, 1, cols, rows},
        [&](int32_t c, int32_t r) -> const tavo::TCellInfo& {
            tavo::InitCellInfo(*grid, info, c, r);
            info.MergeArea = {c, r, c, r + 1};
            return info;
        },
        block);
    platform.EmptyClipboard();
    platform.SetClipboardData(tavo::GridClipboardFormatName, block);
    for (auto _ : state) grid->PasteCells({1, 1});
    if (grid->IsCellMerged(1, 1) || !platform.Messages.empty()) state.SkipWithError("the paste went wrong");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PasteClaimedAreas)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond)->UseRealTime();

enum THtmlShape {
    hsAttributes,     // one start tag with ever more attributes
    hsRepeatedNames,  // one start tag repeating one attribute name
    hsClassRule,      // every cell a distinct tag naming a long class rule
    hsClassNamed,     // one long rule named thousands of times by the rows
    hsStrayEndTags,   // end tags of nothing open, 200 elements deep
    hsDeep,           // elements opened and never closed
    hsPlainTable,     // a table as the grid writes it
};
const char* ShapeName(int64_t S) {
    static const char* const names[] = {"attributes",      "repeated names", "class rule", "class named",
                                        "stray end tags",  "deep",           "plain table"};
    return names[S];
}

// An HTML document of about Bytes bytes in the shape.
std::string HostileHtml(int64_t Shape, size_t Bytes) {
    std::string h = "<html><body>";
    switch (Shape) {
        case hsAttributes:
            h += "<table><tr><td";
            for (int i = 0; h.size() < Bytes; ++i) h += " a" + std::to_string(i);
            h += ">x</td></tr></table>";
            break;
        case hsRepeatedNames:
            h += "<table><tr><td";
            while (h.size() < Bytes) h += " a";
            h += ">x</td></tr></table>";
            break;
        case hsClassRule:
            // A 48 KB rule; each cell's inline style makes its tag one of its own.
            h += "<style>.c {";
            for (int i = 0; i < 4000; ++i) h += " color: red;";
            h += " }</style><table>";
            for (int i = 0; h.size() < Bytes; ++i) h += "<tr><td class=\"c\" style=\"--n:" + std::to_string(i) + "\">x</td></tr>";
            h += "</table>";
            break;
        case hsClassNamed:
            // A rule half the document long, named ten times by every row.
            h += "<style>.c {";
            while (h.size() < Bytes / 2) h += " color: red;";
            h += " }</style><table>";
            while (h.size() < Bytes) h += "<tr class=\"c c c c c c c c c c\"><td>x</td></tr>";
            h += "</table>";
            break;
        case hsStrayEndTags:
            for (int i = 0; i < 200; ++i) h += "<span>";
            while (h.size() < Bytes) h += "</b>";
            h += "<table><tr><td>x</td></tr></table>";
            break;
        case hsDeep:
            while (h.size() < Bytes) h += "<span>";
            h += "<table><tr><td>x</td></tr></table>";
            break;
        default: {
            tavo::TExchangeTable t;
            t.Cols = 10;
            t.Rows = static_cast<int32_t>(Bytes / 10 / 18) + 1;  // "<td>cell n</td>" and its row
            t.Cells.resize(static_cast<size_t>(t.Cols) * t.Rows);
            for (size_t i = 0; i < t.Cells.size(); ++i) t.Cells[i].Text = "cell " + std::to_string(i);
            h = tavo::WriteHtml(t);
        }
    }
    return h;
}

// Reading a hostile document (the pure reader: what the paste spends before it writes).
void BM_ReadHostileHtml(benchmark::State& state) {
    const std::string html = HostileHtml(state.range(0), static_cast<size_t>(state.range(1)));
    bool refused = false;
    for (auto _ : state) {
        const tavo::THtmlReading r = tavo::ReadHtmlDocument(html);
        refused = r.Refused;
        benchmark::DoNotOptimize(r.Table);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(html.size()));
    state.SetLabel(std::string(ShapeName(state.range(0))) + (refused ? ", refused" : ", read"));
}
BENCHMARK(BM_ReadHostileHtml)
    ->ArgsProduct({{hsAttributes, hsRepeatedNames}, {140'000, 550'000}})
    ->ArgsProduct({{hsClassRule}, {100'000, 415'000}})
    ->ArgsProduct({{hsClassNamed}, {18'000, 71'000}})
    ->ArgsProduct({{hsStrayEndTags, hsDeep}, {2'500'000, 10'000'000}})
    ->ArgsProduct({{hsAttributes, hsRepeatedNames, hsClassRule, hsClassNamed, hsPlainTable}, {10'000'000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 10 MB of HTML pasted through PasteCells, into a grid large enough for the plain table.
void BM_PasteTenMegabytesOfHtml(benchmark::State& state) {
    auto& platform = tavo::headless::Reset();
    const std::string html = HostileHtml(state.range(0), 10'000'000);
    auto grid = std::make_unique<TTavoGrid>(nullptr);
    grid->SetColCount(12);
    grid->SetRowCount(10'000'000 / 10 / 18 + 10);
    grid->SetExternalClipboard(true);
    platform.EmptyClipboard();
    platform.SetClipboardMime("text/html", html);
    for (auto _ : state) {
        grid->PasteCells({1, 1});
        platform.Messages.clear();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(html.size()));
    state.SetLabel(ShapeName(state.range(0)));
}
BENCHMARK(BM_PasteTenMegabytesOfHtml)
    ->DenseRange(hsAttributes, hsPlainTable)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
