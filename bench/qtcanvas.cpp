// The Qt canvas: a full repaint of a grid of texts, the pieces it is made of,
// and Qt's own QTableView drawing the same cells for comparison.
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <benchmark/benchmark.h>

#include "grid/TavoGrid.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtPlatform.h"

namespace {

// The benchmarks draw into an in-memory RGB32 QImage, with no window shown. The two full paints
// share these sizes and CellText, so the grid and the table view get the same strings and the same
// 800 x 600 pixels. The others keep one painter and canvas open and repeat single canvas
// operations. Grids, models and images are built before the timed loops.
constexpr int Cols = 20, Rows = 40, Width = 800, Height = 600;

std::string CellText(int c, int r) { return "单元格 " + std::to_string(c) + "," + std::to_string(r) + " text"; }

void BM_QtGridFullPaint(benchmark::State& state) {
    tavo::TTavoGrid grid(nullptr);
    grid.SetColCount(Cols);
    grid.SetRowCount(Rows);
    grid.SetBounds(0, 0, Width, Height);
    // Column 0 and row 0 hold the titles, so the texts fill 19 x 39 cells.
    for (int c = 1; c < Cols; ++c)
        for (int r = 1; r < Rows; ++r) grid.SetForeText(c, r, CellText(c, r));
    QImage image(Width, Height, QImage::Format_RGB32);
    for (auto _ : state) {
        // Painter and canvas are made anew in each pass, so their setup and teardown count in the
        // time.
        QPainter painter(&image);
        tavo::qt::QtCanvas canvas(painter);
        canvas.Font = grid.Font();
        grid.PaintOn(canvas);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_QtGridFullPaint)->Unit(benchmark::kMillisecond);

void BM_QtTableViewFullPaint(benchmark::State& state) {
    // Cell (c, r) becomes item (r - 1, c - 1), because the view draws its titles in headers
    // outside the model.
    QStandardItemModel model(Rows - 1, Cols - 1);
    for (int c = 1; c < Cols; ++c)
        for (int r = 1; r < Rows; ++r)
            model.setItem(r - 1, c - 1, new QStandardItem(QString::fromStdString(CellText(c, r))));
    // Declared after the model, so the view is destroyed before the model it points to.
    QTableView view;
    view.setModel(&model);
    view.horizontalHeader()->setDefaultSectionSize(80);
    view.verticalHeader()->setDefaultSectionSize(40);
    view.setWordWrap(true);
    view.resize(Width, Height);
    QImage image(Width, Height, QImage::Format_RGB32);
    for (auto _ : state) {
        view.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_QtTableViewFullPaint)->Unit(benchmark::kMillisecond);

void BM_QtDrawTextWordBreak(benchmark::State& state) {
    QImage image(200, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    tavo::qt::QtCanvas canvas(painter);
    for (auto _ : state) {
        tavo::TRect r = tavo::Rect(0, 0, 78, 38);
        // DT_CALCRECT writes the measured size into its rectangle, so it gets a copy and r keeps
        // the full 78 x 38 for the drawing call.
        tavo::TRect m = r;
        canvas.DrawText("单元格 12,34 text", m, tavo::DT_CALCRECT | tavo::DT_WORDBREAK);
        benchmark::DoNotOptimize(canvas.DrawText("单元格 12,34 text", r, tavo::DT_WORDBREAK));
    }
}
BENCHMARK(BM_QtDrawTextWordBreak)->Unit(benchmark::kMicrosecond);

void BM_QtPolyPolylineGridLines(benchmark::State& state) {
    QImage image(Width, Height, QImage::Format_RGB32);
    QPainter painter(&image);
    tavo::qt::QtCanvas canvas(painter);
    std::vector<tavo::TPoint> points;
    // Two points make one segment: x = 80, 161 .. 728 gives 9 vertical lines and y = 40, 81 .. 573
    // gives 14 horizontal ones, so 46 points are passed as 23 segments.
    for (int x = 80; x < Width; x += 81) points.insert(points.end(), {{x, 0}, {x, Height}});
    for (int y = 40; y < Height; y += 41) points.insert(points.end(), {{0, y}, {Width, y}});
    for (auto _ : state) canvas.PolyPolyline(points.data(), static_cast<int32_t>(points.size() / 2));
}
BENCHMARK(BM_QtPolyPolylineGridLines)->Unit(benchmark::kMicrosecond);

void BM_QtFocusRectXor(benchmark::State& state) {
    QImage image(Width, Height, QImage::Format_RGB32);
    QPainter painter(&image);
    tavo::qt::QtCanvas canvas(painter);
    for (auto _ : state) canvas.DrawFocusRect(tavo::Rect(10, 10, 500, 300));
}
BENCHMARK(BM_QtFocusRectXor)->Unit(benchmark::kMicrosecond);

}  // namespace
