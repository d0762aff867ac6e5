// Structural editing on large grids.
//  - BM_InsertRowTopSideBySide: InsertRow of one row at the top of 100,000 rows x 25
//    text cells, then a full 1280 x 800 paint of the view through the Qt canvas into
//    a QImage, beside QStandardItemModel::insertRow(0) on the same cells and a
//    QTableView render into the same image, in turn within each iteration. The row is
//    taken away again (DeleteRow / removeRow) outside the timing.
//  - BM_InsertRowTopAsTheUserWaits/<grows>/<events>: the same pair measured as a user
//    waits for it, by the thread's CPU time (what the machine's other load does not
//    change) over 15 insertions, median per side: with grows = 1 the row stays
//    (both the grid and the model grow by one row each time, as when a user inserts
//    rows one after another); with events = 1 the view is given its posted events
//    (QCoreApplication::processEvents) before it renders, as its event loop would:
//    QTableView lays itself out again there, after insertRow has returned. Wall-clock
//    medians are reported beside, so the two ways of measuring can be compared.
//    The variants 0/0 .. 1/1 show which difference from the side-by-side benchmark
//    above matters; 1/1 is what the user waits for.
//  - BM_InsertCellDownVsInsertRow: InsertCellDown on one cell and InsertRow on a 26 x
//    1,000,000 grid, each undone outside the timing; the ratio of the two.
//  - BM_FillAcross200Columns: FillCells of a 1 x 1,000 source across 200 columns,
//    with cells per second.
//  - BM_<operation>/<row>: each operation at row 10 and at row 999,990 of the
//    1,000,000-row grid, paired with its inverse so that the grid keeps its shape.
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "QtBenchSupport.h"
#include "grid/TavoGrid.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtPlatform.h"

namespace {

using namespace tavo;
using Clock = std::chrono::steady_clock;

constexpr int32_t ViewWidth = 1280, ViewHeight = 800;
const char* const Texts[] = {"12.5", "合计", "abc", "3,400", "测试数据", "x1"};
const char* TextOf(int32_t Col, int32_t Row) { return Texts[(Col * 7 + Row) % 6]; }

void PaintGrid(TTavoGrid& Grid, QImage& Image) {
    QPainter painter(&Image);
    qt::QtCanvas canvas(painter);
    canvas.Font = Grid.Font();
    Grid.PaintOn(canvas);
}

std::unique_ptr<TTavoGrid> MakeGrid(int32_t DataCols, int32_t DataRows, bool Texts) {
    auto g = std::make_unique<TTavoGrid>(nullptr);
    g->SetBorderStyle(bsNone);
    g->SetScrollBars(ssNone);
    g->SetColCount(DataCols + 1);
    g->SetRowCount(DataRows + 1);
    g->HandleNeeded();
    g->SetBounds(0, 0, ViewWidth, ViewHeight);
    if (Texts)
        for (int32_t c = 1; c <= DataCols; ++c)
            for (int32_t r = 1; r <= DataRows; ++r) g->GetCellInfo(c, r).ForeText = TextOf(c, r);
    return g;
}

// ---------------------------------------------------------------- InsertRow beside QTableView

constexpr int32_t TextCols = 25, TextRows = 100000;

// Qt's model holding the same texts as the grid's text cells.
void FillTextModel(QStandardItemModel& model) {
    for (int32_t r = 0; r < TextRows; ++r)
        for (int32_t c = 0; c < TextCols; ++c)
            model.setItem(r, c, new QStandardItem(QString::fromUtf8(TextOf(c + 1, r + 1))));
}

void BM_InsertRowTopSideBySide(benchmark::State& State) {
    headless::Reset();
    auto grid = MakeGrid(TextCols, TextRows, true);
    QStandardItemModel model(TextRows, TextCols);
    FillTextModel(model);
    QTableView view;
    view.setModel(&model);
    bench::ShapeLikeTheGrid(view, ViewWidth, ViewHeight);
    QImage image(ViewWidth, ViewHeight, QImage::Format_RGB32);
    view.render(&image);
    PaintGrid(*grid, image);

    Clock::duration ours{}, theirs{}, call{};
    const TCellRange top{1, 1, TextCols, 1};
    for (auto _ : State) {
        auto t0 = Clock::now();
        grid->InsertRow(top);
        call += Clock::now() - t0;
        PaintGrid(*grid, image);
        benchmark::DoNotOptimize(image.bits());
        ours += Clock::now() - t0;
        t0 = Clock::now();
        model.insertRow(0);
        view.render(&image);
        benchmark::DoNotOptimize(image.bits());
        theirs += Clock::now() - t0;
        State.PauseTiming();
        grid->DeleteRow(top);
        model.removeRow(0);
        State.ResumeTiming();
    }
    const double n = static_cast<double>(State.iterations());
    auto ms = [&](Clock::duration D) { return std::chrono::duration<double, std::milli>(D).count() / n; };
    State.counters["grid_ms"] = ms(ours);
    State.counters["grid_call_ms"] = ms(call);
    State.counters["tableview_ms"] = ms(theirs);
    State.counters["grid_per_tableview"] = ms(ours) / ms(theirs);
}
BENCHMARK(BM_InsertRowTopSideBySide)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)
    ->ReportAggregatesOnly(true);

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> V) {
    std::sort(V.begin(), V.end());
    const size_t n = V.size();
    return n == 0 ? 0 : (n % 2 ? V[n / 2] : (V[n / 2 - 1] + V[n / 2]) / 2);
}

void BM_InsertRowTopAsTheUserWaits(benchmark::State& State) {
    constexpr int Insertions = 15;
    const bool grows = State.range(0) != 0, events = State.range(1) != 0;
    std::vector<double> oursCpu, theirsCpu, oursWall, theirsWall;
    for (auto _ : State) {
        State.PauseTiming();
        headless::Reset();
        auto grid = MakeGrid(TextCols, TextRows, true);
        QStandardItemModel model(TextRows, TextCols);
        FillTextModel(model);
        QTableView view;
        view.setModel(&model);
        bench::ShapeLikeTheGrid(view, ViewWidth, ViewHeight);
        QImage image(ViewWidth, ViewHeight, QImage::Format_RGB32);
        QCoreApplication::processEvents();
        view.render(&image);
        PaintGrid(*grid, image);
        State.ResumeTiming();
        const TCellRange top{1, 1, TextCols, 1};
        for (int k = 0; k < Insertions; ++k) {
            double c0 = ThreadCpuMs();
            auto t0 = Clock::now();
            grid->InsertRow(top);
            PaintGrid(*grid, image);
            benchmark::DoNotOptimize(image.bits());
            oursCpu.push_back(ThreadCpuMs() - c0);
            oursWall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            c0 = ThreadCpuMs();
            t0 = Clock::now();
            model.insertRow(0);
            if (events) QCoreApplication::processEvents();
            view.render(&image);
            benchmark::DoNotOptimize(image.bits());
            theirsCpu.push_back(ThreadCpuMs() - c0);
            theirsWall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            if (!grows) {
                grid->DeleteRow(top);
                model.removeRow(0);
                if (events) QCoreApplication::processEvents();
            }
        }
        State.PauseTiming();
        if (grows && (grid->RowCount() != TextRows + 1 + Insertions || model.rowCount() != TextRows + Insertions))
            State.SkipWithError("the grid or the model did not grow by one row per insertion");
        grid.reset();
        State.ResumeTiming();
    }
    State.counters["grid_cpu_ms"] = Median(oursCpu);
    State.counters["tableview_cpu_ms"] = Median(theirsCpu);
    State.counters["grid_per_tableview_cpu"] = Median(oursCpu) / Median(theirsCpu);
    State.counters["grid_wall_ms"] = Median(oursWall);
    State.counters["tableview_wall_ms"] = Median(theirsWall);
    State.counters["grid_per_tableview_wall"] = Median(oursWall) / Median(theirsWall);
    State.SetLabel(std::string(grows ? "grows" : "deleted back") + (events ? ", view given its events" : ", no events"));
}
BENCHMARK(BM_InsertRowTopAsTheUserWaits)
    ->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(1);

// ---------------------------------------------------------------- a million rows

constexpr int32_t BigCols = 26, BigRows = 1000000;

// 26 data columns x 1,000,000 rows with texts in columns 1 .. 8 of the rows the
// operations touch. The operations below are chosen to meet no question or refusal
// (the Qt platform's message boxes are modal).
TTavoGrid& BigGrid() {
    static std::unique_ptr<TTavoGrid> grid = [] {
        headless::Reset();
        auto g = MakeGrid(BigCols, BigRows - 1, false);
        for (int32_t r : {5, 10, 11, 12, BigRows - 20, BigRows - 10, BigRows - 9, BigRows - 8})
            for (int32_t c = 1; c <= 8; ++c) g->GetCellInfo(c, r).ForeText = TextOf(c, r);
        return g;
    }();
    return *grid;
}

void BM_InsertCellDownVsInsertRow(benchmark::State& State) {
    TTavoGrid& g = BigGrid();
    Clock::duration cell{}, row{};
    const TCellRange one{3, 10, 3, 10}, line{1, 10, BigCols, 10};
    for (auto _ : State) {
        auto t0 = Clock::now();
        g.InsertCellDown(one);
        cell += Clock::now() - t0;
        State.PauseTiming();
        g.DeleteCellDown(one);
        State.ResumeTiming();
        t0 = Clock::now();
        g.InsertRow(line);
        row += Clock::now() - t0;
        State.PauseTiming();
        g.DeleteRow(line);
        State.ResumeTiming();
    }
    const double n = static_cast<double>(State.iterations());
    auto ms = [&](Clock::duration D) { return std::chrono::duration<double, std::milli>(D).count() / n; };
    State.counters["insertcelldown_ms"] = ms(cell);
    State.counters["insertrow_ms"] = ms(row);
    State.counters["celldown_per_row"] = ms(cell) / ms(row);
}
BENCHMARK(BM_InsertCellDownVsInsertRow)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_FillAcross200Columns(benchmark::State& State) {
    headless::Reset();
    auto g = MakeGrid(201, 1000, false);
    for (int32_t r = 1; r <= 1000; ++r) g->GetCellInfo(1, r).ForeText = TextOf(1, r);
    for (auto _ : State) g->FillCells({1, 1, 1, 1000}, 200, 1);
    State.counters["cells_per_s"] =
        benchmark::Counter(200.0 * 1000.0 * static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FillAcross200Columns)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// Each operation (with its inverse, so that the grid keeps its shape) at Row.
template <typename Op>
void AtRow(benchmark::State& State, Op&& Operation) {
    TTavoGrid& g = BigGrid();
    const int32_t row = static_cast<int32_t>(State.range(0));
    for (auto _ : State) Operation(g, row);
}
void BM_InsertDeleteRow(benchmark::State& S) {
    AtRow(S, [](TTavoGrid& g, int32_t r) { g.InsertRow({1, r, 2, r}), g.DeleteRow({1, r, 2, r}); });
}
void BM_InsertDeleteCol(benchmark::State& S) {
    AtRow(S, [](TTavoGrid& g, int32_t r) { g.InsertCol({5, r, 5, r}), g.DeleteCol({5, r, 5, r}); });
}
void BM_InsertDeleteCellRight(benchmark::State& S) {
    AtRow(S, [](TTavoGrid& g, int32_t r) { g.InsertCellRight({2, r, 3, r}), g.DeleteCellRight({2, r, 3, r}); });
}
void BM_InsertDeleteCellDown(benchmark::State& S) {
    AtRow(S, [](TTavoGrid& g, int32_t r) { g.InsertCellDown({2, r, 3, r}), g.DeleteCellDown({2, r, 3, r}); });
}
void BM_MergeSplit(benchmark::State& S) {
    AtRow(S, [](TTavoGrid& g, int32_t r) { g.MergeCells({2, r, 4, r + 2}, false), g.SplitCells({2, r, 4, r + 2}); });
}
void BM_Clear(benchmark::State& S) {
    AtRow(S, [](TTavoGrid& g, int32_t r) { g.ClearCells({1, r, BigCols, r + 2}); });
}
void BM_Fill(benchmark::State& S) {
    AtRow(S, [](TTavoGrid& g, int32_t r) { g.FillCells({2, r, 3, r + 1}, 6, 1); });
}
void BM_CopyMove(benchmark::State& S) {
    AtRow(S, [](TTavoGrid& g, int32_t r) {
        g.CopyMoveCells({6, r, 8, r + 1}, 1, 0, true);
        g.CopyMoveCells({7, r, 9, r + 1}, -1, 0, true);
    });
}
#define AT_BOTH_ROWS(B) BENCHMARK(B)->Arg(10)->Arg(BigRows - 10)->Unit(benchmark::kMillisecond)
AT_BOTH_ROWS(BM_InsertDeleteRow);
AT_BOTH_ROWS(BM_InsertDeleteCol);
AT_BOTH_ROWS(BM_InsertDeleteCellRight);
AT_BOTH_ROWS(BM_InsertDeleteCellDown);
AT_BOTH_ROWS(BM_MergeSplit);
AT_BOTH_ROWS(BM_Clear);
AT_BOTH_ROWS(BM_Fill);
AT_BOTH_ROWS(BM_CopyMove);

}  // namespace
