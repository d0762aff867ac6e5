// Mouse feedback on a large grid: dragging a column line across 100 positions
// (press on the title line, 100 moves that each erase and redraw the dotted XOR
// line, cancel) on a 1,000,000-row grid beside the same on a 100-row grid, with
// the view at the top and near the last row. Each step must cost the same on
// both grids; the figure to read is the time per step (items/s inverted).
//
// Dropping a dragged block: 1,000 x 26 selected cells dragged by their border 50 rows
// down (press on the border, moves, release), the release alone timed, beside
// CopyMoveCells called directly on the same block and destination. The two should
// cost about the same: the drop is the copy-move plus an outline erased and a
// repaint asked for.
//
//   bench_mouse --benchmark_filter=DragColumnLine
//   bench_mouse --benchmark_filter=DropBlock
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "grid/TavoGrid.h"
#include "grid/interaction/MouseGesture.h"
#include "platform/headless/HeadlessPlatform.h"
#include "grid/GridInternals_p.h"
#include "grid/model/CellModelWrites_p.h"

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

// ---------------------------------------------------------------- dropping a block

constexpr int32_t BlockRows = 1000, BlockCols = 26, DropRows = 50;

// 27 x 1,101 cells of 16-pixel rows in a window tall enough to show rows 1 .. 70, so
// that the press and the drop point 50 rows away are both in view; the block's cells
// hold texts. The block lies at rows 1 .. 1,000, or 51 .. 1,050 after an odd number
// of drops.
TTavoGrid& BlockGrid() {
    static std::unique_ptr<TTavoGrid> g;
    if (!g) {
        g = bench::NewShownGrid(BlockCols + 1, BlockRows + DropRows + 51, 1000, 1200);
        g->SetDefaultRowHeight(16);
        TGridInternals::Model(*g).UpdateFields({1, 1, BlockCols, BlockRows}, [](TCellInfo& Info, int32_t c, int32_t r) {
            std::string text(1, 'r');  // appended, not "r" + ...: GCC 12 warns falsely on that at -O3
            text += std::to_string(r);
            text += 'c';
            text += std::to_string(c);
            Info.ForeText = text;
        });
        g->SetFocus();
    }
    return *g;
}

TCellRange BlockAt(int32_t Top) { return {1, Top, BlockCols, Top + BlockRows - 1}; }

// The release of a border drag that moves the block by 50 rows, down and up in turn.
void DropBlockByMouse(benchmark::State& State) {
    TTavoGrid& g = BlockGrid();
    headless::HeadlessControlPeer& peer = *headless::PeerOf(g);
    g.SetTopLeftCell(1, 1);
    int32_t top = g.ForeText(1, 1).empty() ? 1 + DropRows : 1;
    for (auto _ : State) {
        State.PauseTiming();
        const int32_t step = top == 1 ? DropRows : -DropRows;
        g.SetSelectedRange(BlockAt(top));
        const TRect sel = g.RangeToRect(g.SelectedRange(), true);
        auto rowY = [&](int32_t Row) {
            const TRect r = g.CellPixelRect(1, Row);
            return (r.Top + r.Bottom) / 2;
        };
        const int32_t x = sel.Left + 2;
        g.MouseDown(mbLeft, 0, x, rowY(top));
        if (g.MouseState() != msMoving) {
            State.SkipWithError("the press did not take the selection's border");
            return;
        }
        for (int i = 1; i <= 10; ++i) g.MouseMove(ssLeft, x + 20, rowY(top + step * i / 10));
        if (g.Gesture().MoveOffset.Y != step) {
            State.SkipWithError("the drag did not reach 50 rows");
            return;
        }
        State.ResumeTiming();
        g.MouseUp(mbLeft, 0, x + 20, rowY(top + step));
        State.PauseTiming();
        top += step;
        if (g.ForeText(1, top) != "r1c1" || !(g.SelectedRange() == BlockAt(top))) {
            State.SkipWithError("the drop did not move the block");
            return;
        }
        peer.Screen.Clear();
        peer.ClearRecords();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * BlockRows * BlockCols);
}

// CopyMoveCells on the same block and destination, down and up in turn.
void DropBlockByCopyMoveCells(benchmark::State& State) {
    TTavoGrid& g = BlockGrid();
    headless::HeadlessControlPeer& peer = *headless::PeerOf(g);
    int32_t top = g.ForeText(1, 1).empty() ? 1 + DropRows : 1;
    for (auto _ : State) {
        const int32_t step = top == 1 ? DropRows : -DropRows;
        if (!g.CopyMoveCells(BlockAt(top), 0, step, true)) {
            State.SkipWithError("CopyMoveCells refused");
            return;
        }
        top += step;
        State.PauseTiming();
        if (g.ForeText(1, top) != "r1c1") {
            State.SkipWithError("CopyMoveCells did not move the block");
            return;
        }
        peer.ClearRecords();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * BlockRows * BlockCols);
}

BENCHMARK(DropBlockByMouse)->Unit(benchmark::kMillisecond);
BENCHMARK(DropBlockByCopyMoveCells)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
