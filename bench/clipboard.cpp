// Cut, copy and paste at scale: CopyCells and then PasteCells of 100,000 rows x
// 25 columns of text cells through the Qt clipboard (offscreen platform), with
// ASCII texts and with Chinese texts (converted to and from GB18030 on the way).
// And what a user waits for: 10 MB of tab-separated text from another program
// pasted into a shown window, until the window has painted the pasted cells.
//
//   bench_clipboard --benchmark_counters_tabular=true
//
// items_per_second is cells per second; the target is two million each way. The
// paste of 10 MB must hold the window for no more than a second.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "grid/TavoGrid.h"
#include "platform/Application.h"
#include "platform/qt/QtControlPeer.h"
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

// A shown 26 x 1,000,000 grid (ExternalClipboard on) and 10 MB of text on the real
// clipboard, 45,000 rows of 26 numbers as a spreadsheet program puts them: from
// the PasteCells call to the end of the first paint of the window after it.
void BM_PasteTenMegabytesUntilRepaint(benchmark::State& state) {
    constexpr int32_t textCols = 26, textRows = 45000;
    QWidget window;
    window.resize(1200, 800);
    TTavoGrid grid(nullptr);
    grid.SetColCount(textCols + 1);
    grid.SetRowCount(1000000 + 1);
    grid.SetExternalClipboard(true);
    grid.SetBounds(0, 0, 1200, 800);
    tavo::qt::SetParentWidget(grid, &window);
    window.show();
    for (int i = 0; i < 10; ++i) QApplication::processEvents();

    std::string tsv;
    tsv.reserve(size_t{11} << 20);
    for (int32_t r = 0; r < textRows; ++r) {
        for (int32_t c = 0; c < textCols; ++c) {
            if (c > 0) tsv += '\t';
            tsv += std::to_string(100000 + (r * 37 + c * 11) % 900000);
            tsv += ".25";
        }
        tsv += "\r\n";
    }
    auto* mime = new QMimeData;
    mime->setText(QString::fromUtf8(tsv.data(), static_cast<qsizetype>(tsv.size())));
    QGuiApplication::clipboard()->setMimeData(mime);

    struct TPaintSeen : QObject {
        bool Seen = false;
        bool eventFilter(QObject*, QEvent* E) override {
            if (E->type() == QEvent::Paint) Seen = true;
            return false;
        }
    } paint;
    QWidget* client = tavo::qt::PeerOf(grid)->Client();
    client->installEventFilter(&paint);
    std::vector<double> times;
    for (auto _ : state) {
        paint.Seen = false;
        QElapsedTimer timer;
        timer.start();
        grid.PasteCells({1, 1});
        // The paint runs inside the processEvents that delivers it.
        while (!paint.Seen && timer.elapsed() < 60000) QApplication::processEvents();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        state.SetIterationTime(times.back());
        if (!paint.Seen) state.SkipWithError("no paint after the paste");
        grid.ClearUndo();
    }
    client->removeEventFilter(&paint);
    if (grid.ForeText(textCols, textRows) != std::to_string(100000 + ((textRows - 1) * 37 + (textCols - 1) * 11) % 900000) + ".25")
        state.SkipWithError("the paste did not arrive");
    state.SetItemsProcessed(state.iterations() * int64_t{textCols} * textRows);
    state.counters["MB"] = static_cast<double>(tsv.size()) / (1024.0 * 1024.0);
    // The first paste fills empty cells, the later ones overwrite them.
    if (!times.empty()) state.counters["first_ms"] = times.front() * 1000;
    std::sort(times.begin(), times.end());
    if (!times.empty()) state.counters["median_ms"] = times[times.size() / 2] * 1000;
}
BENCHMARK(BM_PasteTenMegabytesUntilRepaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(1);

}  // namespace
