// Painting cost of the grid.
//  - BM_PaintFullScreen*: the grid's own logic on a canvas that only counts what
//    it is asked to draw, so the figures are the regions, lines, merged-area
//    breaks, cell loops and text placement, not a rasteriser.
//  - BM_QtPaint*: a full 1280 x 800 view of 80 x 40 cells with short texts painted
//    through the Qt canvas into a QImage, at the top and near row 999,000 of a
//    1,000,000-row grid, and a QTableView over a QStandardItemModel drawing the
//    same cells, texts, font and sizes into the same image, in the same run.
//  - BM_QtPaintLongSelection / BM_QtPaintHiddenRun: the same view near row 999,000
//    with a selection of rows 1 .. 999,999 (unfocused: the dotted focus rectangle;
//    focused: the thick frame), and with 999,000 hidden rows between TopLeftCell and
//    the rows shown, each beside the plain paint in the same iteration.
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "QtBenchSupport.h"
#include "grid/TavoGrid.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtPlatform.h"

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

// ---------------------------------------------------------------- Qt canvas

constexpr int32_t ViewWidth = 1280, ViewHeight = 800;
constexpr int32_t QtCols = 17;  // the title column and 16 more: the view shows 15 whole and one cut
constexpr int32_t QtRows = 1000000;
constexpr int32_t ViewRows = ViewHeight / 41 + 2;  // rows a view can touch

// The short texts of the cells, the same at any scroll position.
const char* const ShortTexts[] = {"12.5", "合计", "abc", "3,400", "测试数据", "x1"};
const char* ShortText(int32_t Col, int32_t Row) { return ShortTexts[(Col * 7 + Row) % 6]; }

// One 17 x 1,000,000 grid for all Qt paints (building it takes a second or two):
// the default 80 x 40 cells, titles shown, texts in the rows of the two views.
struct QtGridSetup {
    QtGridSetup() {
        headless::Reset();
        grid = std::make_unique<TTavoGrid>(nullptr);
        grid->SetBorderStyle(bsNone);
        grid->SetScrollBars(ssNone);
        grid->SetColCount(QtCols);
        grid->SetRowCount(QtRows);
        grid->HandleNeeded();
        grid->SetBounds(0, 0, ViewWidth, ViewHeight);
        for (int32_t first : {1, QtRows - 1000})
            for (int32_t r = first; r < first + ViewRows && r < QtRows; ++r)
                for (int32_t c = 1; c < QtCols; ++c) grid->GetCellInfo(c, r).ForeText = ShortText(c, r);
    }
    static QtGridSetup& Get() {
        static QtGridSetup setup;
        return setup;
    }
    std::unique_ptr<TTavoGrid> grid;
};

// One full paint of the grid's view into Image.
void PaintGrid(TTavoGrid& Grid, QImage& Image) {
    QPainter painter(&Image);
    qt::QtCanvas canvas(painter);
    canvas.Font = Grid.Font();
    Grid.PaintOn(canvas);
}

bool ScrollTo(TTavoGrid& Grid, int32_t TopRow) {
    Grid.SetTopLeftCell(1, TopRow);
    return Grid.TopLeftCell().Y == TopRow;
}

void QtPaint(benchmark::State& State, int32_t TopRow) {
    TTavoGrid& grid = *QtGridSetup::Get().grid;
    if (!ScrollTo(grid, TopRow)) State.SkipWithError("the grid did not scroll");
    QImage image(ViewWidth, ViewHeight, QImage::Format_RGB32);
    for (auto _ : State) {
        PaintGrid(grid, image);
        benchmark::DoNotOptimize(image.bits());
    }
}

void BM_QtPaintTop(benchmark::State& State) { QtPaint(State, 1); }
void BM_QtPaintNearRow999000(benchmark::State& State) { QtPaint(State, QtRows - 1000); }

// QTableView with the same cells: sections of 81 x 41 pixels (cell and line), the
// headers as wide and as high as the title column and row, the grid's cell font,
// no frame and no bars, so its 1280 x 800 pixels show the same 16 x 20 cells.
struct TableViewSetup {
    TableViewSetup() : model(ViewRows, QtCols - 1) {
        for (int32_t r = 1; r <= ViewRows; ++r)
            for (int32_t c = 1; c < QtCols; ++c)
                model.setItem(r - 1, c - 1, new QStandardItem(QString::fromUtf8(ShortText(c, r))));
        view.setModel(&model);
        bench::ShapeLikeTheGrid(view, ViewWidth, ViewHeight);
        view.setWordWrap(true);
        QImage image(ViewWidth, ViewHeight, QImage::Format_RGB32);
        view.render(&image);  // lays the view out once, outside any timing
    }
    QStandardItemModel model;
    QTableView view;
};

void BM_QtTableViewPaintTop(benchmark::State& State) {
    TableViewSetup setup;
    QImage image(ViewWidth, ViewHeight, QImage::Format_RGB32);
    for (auto _ : State) {
        setup.view.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}

// The three paints in turn within each iteration, so that a machine busy with
// other work slows all of them alike; the counters are the mean milliseconds per
// paint and the two ratios the targets are stated in.
void BM_QtPaintSideBySide(benchmark::State& State) {
    TTavoGrid& grid = *QtGridSetup::Get().grid;
    TableViewSetup table;
    QImage image(ViewWidth, ViewHeight, QImage::Format_RGB32);
    using Clock = std::chrono::steady_clock;
    Clock::duration top{}, near{}, view{};
    auto timed = [&](Clock::duration& Sum, auto&& Paint) {
        const auto t0 = Clock::now();
        Paint();
        benchmark::DoNotOptimize(image.bits());
        Sum += Clock::now() - t0;
    };
    for (auto _ : State) {
        if (!ScrollTo(grid, 1)) State.SkipWithError("the grid did not scroll");
        timed(top, [&] { PaintGrid(grid, image); });
        if (!ScrollTo(grid, QtRows - 1000)) State.SkipWithError("the grid did not scroll");
        timed(near, [&] { PaintGrid(grid, image); });
        timed(view, [&] { table.view.render(&image); });
    }
    const double n = static_cast<double>(State.iterations());
    auto ms = [&](Clock::duration D) { return std::chrono::duration<double, std::milli>(D).count() / n; };
    State.counters["grid_top_ms"] = ms(top);
    State.counters["grid_near_ms"] = ms(near);
    State.counters["tableview_ms"] = ms(view);
    State.counters["near_per_top"] = ms(near) / ms(top);
    State.counters["top_per_tableview"] = ms(top) / ms(view);
}

// Paints Plain and Special in turn within each iteration and reports their ratio.
template <typename PrepPlain, typename PrepSpecial>
void PaintPair(benchmark::State& State, PrepPlain&& Plain, PrepSpecial&& Special) {
    TTavoGrid& grid = *QtGridSetup::Get().grid;
    QImage image(ViewWidth, ViewHeight, QImage::Format_RGB32);
    using Clock = std::chrono::steady_clock;
    Clock::duration plain{}, special{};
    for (auto _ : State) {
        Plain(grid);
        auto t0 = Clock::now();
        PaintGrid(grid, image);
        plain += Clock::now() - t0;
        Special(grid);
        t0 = Clock::now();
        PaintGrid(grid, image);
        special += Clock::now() - t0;
        benchmark::DoNotOptimize(image.bits());
    }
    const double n = static_cast<double>(State.iterations());
    auto ms = [&](Clock::duration D) { return std::chrono::duration<double, std::milli>(D).count() / n; };
    State.counters["plain_ms"] = ms(plain);
    State.counters["special_ms"] = ms(special);
    State.counters["special_per_plain"] = ms(special) / ms(plain);
}

void LongSelection(benchmark::State& State, bool Focused) {
    TTavoGrid& grid = *QtGridSetup::Get().grid;
    grid.SetAlwaysDrawFocus(Focused);
    ScrollTo(grid, QtRows - 1000);
    PaintPair(
        State, [](TTavoGrid& g) { g.SetSelectedRange({3, QtRows - 995, 3, QtRows - 995}); },
        [](TTavoGrid& g) { g.SetSelectedRange({1, 1, QtCols - 1, QtRows - 1}); });
    grid.SetSelectedRange({1, 1, 1, 1});
    grid.SetAlwaysDrawFocus(false);
}
void BM_QtPaintLongSelectionUnfocused(benchmark::State& State) { LongSelection(State, false); }
void BM_QtPaintLongSelectionFocused(benchmark::State& State) { LongSelection(State, true); }

void BM_QtPaintHiddenRun(benchmark::State& State) {
    TTavoGrid& grid = *QtGridSetup::Get().grid;
    // Rows 2 .. 999,001 hidden. From TopLeftCell row 1 the view shows row 1 and then
    // the rows from 999,002 on; the plain paint starts at row 999,002 itself.
    constexpr int32_t First = 2, Last = QtRows - 999;
    for (int32_t r = Last + 1; r < Last + 1 + ViewRows; ++r)
        for (int32_t c = 1; c < QtCols; ++c) grid.GetCellInfo(c, r).ForeText = ShortText(c, r);
    grid.SetAutoUpdate(false);
    for (int32_t r = First; r <= Last; ++r) grid.SetRowHeight(r, -1);
    PaintPair(
        State, [](TTavoGrid& g) { ScrollTo(g, Last + 1); }, [](TTavoGrid& g) { ScrollTo(g, 1); });
    for (int32_t r = First; r <= Last; ++r) grid.SetRowHeight(r, 40);
    grid.SetAutoUpdate(true);
}

BENCHMARK(BM_QtPaintTop)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_QtPaintNearRow999000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_QtTableViewPaintTop)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_QtPaintSideBySide)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_QtPaintLongSelectionUnfocused)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_QtPaintLongSelectionFocused)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_QtPaintHiddenRun)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
