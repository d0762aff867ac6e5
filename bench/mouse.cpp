// Mouse feedback on a large grid: dragging a column line across 100 positions
// (press on the title line, 100 moves that each erase and redraw the dotted XOR
// line, cancel) on a 1,000,000-row grid beside the same on a 100-row grid, with
// the view at the top and near the last row. Each step must cost the same on
// both grids; the figure to read is the time per step (items/s inverted).
//
//   bench_mouse --benchmark_filter=DragColumnLine
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "grid/TavoGrid.h"
#include "platform/headless/HeadlessPlatform.h"

using namespace tavo;

namespace {

constexpr int32_t Cols = 26;
constexpr int Steps = 100;

TTavoGrid& GridWithRows(int32_t Rows) {
    static std::map<int32_t, std::unique_ptr<TTavoGrid>> grids;
    auto& g = grids[Rows];
    if (!g) {
        headless::Instance();
        g = std::make_unique<TTavoGrid>(nullptr);
        g->SetColCount(Cols);
        g->SetRowCount(Rows);
        g->SetBounds(0, 0, 1000, 600);
        g->SetOptions(g->Options() | goColSizing);
        g->HandleNeeded();
        g->SetFocus();
    }
    return *g;
}

// Args: rows, and whether the view is scrolled near the last row.
void DragColumnLine(benchmark::State& State) {
    const auto rows = static_cast<int32_t>(State.range(0));
    TTavoGrid& g = GridWithRows(rows);
    g.SetFocus();
    g.SetTopLeftCell(1, State.range(1) ? rows - 20 : 1);
    g.SetCurrentCell(1, g.TopLeftCell().Y + 3, true);  // the selection lies off the title line
    const TRect title = g.CellPixelRect(3, 0);
    const int32_t x = title.Right, y = (title.Top + title.Bottom) / 2;
    headless::HeadlessControlPeer& peer = *headless::PeerOf(g);
    g.MouseDown(mbLeft, 0, x, y);
    if (g.MouseState() != msColSizing) {
        State.SkipWithError("the press did not take the column line");
        return;
    }
    g.CancelMouseAction();
    for (auto _ : State) {
        g.MouseDown(mbLeft, 0, x, y);
        for (int i = 1; i <= Steps; ++i) g.MouseMove(ssLeft, x + (i % 50) * 3 - 60, y + i);
        g.CancelMouseAction();
        peer.Screen.Clear();
    }
    State.SetItemsProcessed(State.iterations() * Steps);
}

BENCHMARK(DragColumnLine)
    ->ArgsProduct({{100, 1000000}, {0, 1}})
    ->ArgNames({"rows", "atEnd"})
    ->Unit(benchmark::kMicrosecond);

// The release that applies the width (SetColWidth and its repaint) after the drag.
void DragColumnLineAndRelease(benchmark::State& State) {
    const auto rows = static_cast<int32_t>(State.range(0));
    TTavoGrid& g = GridWithRows(rows);
    g.SetFocus();
    g.SetTopLeftCell(1, 1);
    g.SetCurrentCell(1, 4, true);
    const TRect title = g.CellPixelRect(3, 0);
    const int32_t x = title.Right, y = (title.Top + title.Bottom) / 2;
    headless::HeadlessControlPeer& peer = *headless::PeerOf(g);
    int flip = 0;
    for (auto _ : State) {
        const int32_t to = x + ((flip++ % 2) ? 10 : -10);
        g.MouseDown(mbLeft, 0, g.CellPixelRect(3, 0).Right, y);
        g.MouseMove(ssLeft, to, y);
        g.MouseUp(mbLeft, 0, to, y);
        peer.Screen.Clear();
        peer.ClearRecords();
    }
}

BENCHMARK(DragColumnLineAndRelease)->Arg(100)->Arg(1000000)->ArgName("rows")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
