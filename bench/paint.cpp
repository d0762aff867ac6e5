// Painting cost of the grid's own logic: a full-screen paint on a canvas that
// only counts what it is asked to draw, so the figures are the regions, lines,
// merged-area breaks, cell loops and text placement, not a rasteriser.
#include <benchmark/benchmark.h>

#include <string>

#include "grid/TavoGrid.h"
#include "platform/headless/HeadlessPlatform.h"

namespace {

using namespace tavo;

class CountingCanvas : public TCanvas {
public:
    int64_t Ops = 0;
    int64_t Segments = 0;
    void FillRect(const TRect&) override { ++Ops; }
    void MoveTo(int32_t, int32_t) override { ++Ops; }
    void LineTo(int32_t, int32_t) override { ++Ops; }
    void PolyPolyline(const TPoint*, int32_t SegmentCount) override {
        ++Ops;
        Segments += SegmentCount;
    }
    void Rectangle(int32_t, int32_t, int32_t, int32_t) override { ++Ops; }
    void DrawFocusRect(const TRect&) override { ++Ops; }
    void DrawEdge(const TRect&, uint32_t, uint32_t) override { ++Ops; }
    int32_t DrawText(std::string_view Text, TRect& R, uint32_t Flags) override {
        ++Ops;
        const int32_t height = Font.Size + 5;
        if (Flags & DT_CALCRECT) {
            R.Right = R.Left + static_cast<int32_t>(Text.size()) * (Font.Size - 2);
            R.Bottom = R.Top + height;
        }
        return height;
    }
    int32_t TextWidth(std::string_view Text) override { return static_cast<int32_t>(Text.size()) * (Font.Size - 2); }
    int32_t TextHeight(std::string_view) override { return Font.Size + 5; }
    std::optional<TRect> GetClipRect() const override { return clip_; }
    void SetClipRect(const std::optional<TRect>& R) override { clip_ = R; }
    void IntersectClipRect(const TRect& R) override {
        TRect r = R;
        if (clip_) IntersectRect(r, *clip_, R);
        clip_ = r;
    }

private:
    std::optional<TRect> clip_;
};

// A 256 x 2000 grid with a number in every data cell, in a 1920 x 1080 client area
// (about 24 x 27 cells shown), scrolled to TopLeft.
struct PaintSetup {
    PaintSetup(TCellCoord TopLeft, bool Merged) {
        headless::Reset();
        grid = std::make_unique<TTavoGrid>(nullptr);
        grid->SetBorderStyle(bsNone);
        grid->SetScrollBars(ssNone);
        grid->SetColCount(256);
        grid->SetRowCount(2000);
        grid->HandleNeeded();
        grid->SetBounds(0, 0, 1920, 1080);
        const TText number("12345.67");
        for (int32_t c = 1; c < 256; ++c)
            for (int32_t r = 1; r < 2000; ++r) grid->GetCellInfo(c, r).ForeText = number;
        if (Merged) {
            // 2 x 2 areas on every other pair of cells: lines break around half the cells.
            for (int32_t c = 2; c + 1 < 256; c += 4)
                for (int32_t r = 2; r + 1 < 2000; r += 4)
                    for (int32_t i = c; i <= c + 1; ++i)
                        for (int32_t j = r; j <= r + 1; ++j) grid->GetMergeArea(i, j) = {c, r, c + 1, r + 1};
        }
        grid->SetFixedCols(1);
        grid->SetFixedRows(1);
        grid->SetTopLeftCell(TopLeft.X, TopLeft.Y);
    }
    std::unique_ptr<TTavoGrid> grid;
};

void PaintOnce(benchmark::State& State, TCellCoord TopLeft, bool Merged) {
    PaintSetup setup(TopLeft, Merged);
    CountingCanvas canvas;
    for (auto _ : State) {
        setup.grid->PaintOn(canvas);
        benchmark::DoNotOptimize(canvas.Ops);
    }
    State.counters["ops/paint"] = static_cast<double>(canvas.Ops) / static_cast<double>(State.iterations());
    State.counters["segments/paint"] = static_cast<double>(canvas.Segments) / static_cast<double>(State.iterations());
}

void BM_PaintFullScreen(benchmark::State& State) { PaintOnce(State, {2, 2}, false); }
void BM_PaintFullScreenScrolled(benchmark::State& State) { PaintOnce(State, {200, 1500}, false); }
void BM_PaintFullScreenMerged(benchmark::State& State) { PaintOnce(State, {2, 2}, true); }
void BM_PaintFullScreenMergedScrolled(benchmark::State& State) { PaintOnce(State, {200, 1500}, true); }

BENCHMARK(BM_PaintFullScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintFullScreenScrolled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintFullScreenMerged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintFullScreenMergedScrolled)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
