// Word-wrapped text layout in both canvases, on texts up to 1 MB: a run of
// blanks between two characters (the worst case of a layout that re-measures
// the line for every piece) and ordinary words. The time per byte should stay
// flat as the text grows (linear layout), in the headless canvas as in Qt's.
// Also a headless paint of a grid cell holding such a text.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <string>

#include "grid/TavoGrid.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/RecordingCanvas.h"
#include "platform/qt/QtCanvas.h"

namespace {

// Built by appending: GCC 12 warns falsely (-Wrestrict) about chained + on temporaries in optimised builds.
std::string Blanks(int64_t Bytes) {
    std::string s = "1";
    s.append(static_cast<size_t>(Bytes - 2), ' ');
    s += '.';
    return s;
}

std::string Words(int64_t Bytes) {
    std::string s;
    static const char* const words[] = {"grid ", "cell ", "单元格 ", "wrapped ", "text "};
    for (size_t i = 0; s.size() < static_cast<size_t>(Bytes); ++i) s += words[i % 5];
    s.resize(static_cast<size_t>(Bytes));
    return s;
}

template <std::string (*Make)(int64_t)>
void BM_HeadlessWordBreak(benchmark::State& state) {
    const std::string text = Make(state.range(0));
    tavo::headless::RecordingCanvas canvas;
    for (auto _ : state) {
        tavo::TRect r{0, 0, 200, 100};
        benchmark::DoNotOptimize(canvas.DrawText(text, r, tavo::DT_CALCRECT | tavo::DT_WORDBREAK));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

template <std::string (*Make)(int64_t)>
void BM_QtWordBreak(benchmark::State& state) {
    const std::string text = Make(state.range(0));
    QImage image(200, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    tavo::qt::QtCanvas canvas(painter);
    int32_t turn = 0;
    for (auto _ : state) {
        // A width differing from the last one, so the canvas's layout cache never answers.
        turn ^= 1;
        tavo::TRect r{0, 0, 200 + turn, 100};
        benchmark::DoNotOptimize(canvas.DrawText(text, r, tavo::DT_CALCRECT | tavo::DT_WORDBREAK));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// A paint of a grid whose cell (1, 1) holds the text, word-wrapped.
void BM_HeadlessPaintCellOfBlanks(benchmark::State& state) {
    tavo::headless::Reset();
    tavo::TTavoGrid grid(nullptr);
    grid.SetBounds(0, 0, 400, 300);
    grid.HandleNeeded();
    grid.SetForeText(1, 1, Blanks(state.range(0)));
    size_t ops = 0;
    for (auto _ : state) {
        ops = tavo::headless::PeerOf(grid)->PaintNow().Ops.size();
        benchmark::DoNotOptimize(ops);
    }
    state.counters["ops"] = static_cast<double>(ops);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_HeadlessWordBreak<Blanks>)->Name("HeadlessWordBreak/Blanks")->RangeMultiplier(4)->Range(16 << 10, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessWordBreak<Words>)->Name("HeadlessWordBreak/Words")->RangeMultiplier(4)->Range(16 << 10, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtWordBreak<Blanks>)->Name("QtWordBreak/Blanks")->RangeMultiplier(4)->Range(16 << 10, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtWordBreak<Words>)->Name("QtWordBreak/Words")->RangeMultiplier(4)->Range(16 << 10, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessPaintCellOfBlanks)->Arg(8002)->Arg(256 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
