// Screen readers on large grids. Moving the focus at row 10 and at row 999,990 of
// 1,000,000 rows, and pasting 100,000 x 25 cells, without an accessibility client
// and with one: the grid's table interface made (so the grid has a notifier), Qt's
// accessibility active, and an update handler that reads what a screen reader reads
// for each event (the focused cell's name, description and headers). Every
// iteration runs the event loop once, so the queued announcement is part of it.
//
//   bench_access   BM_FocusMove/<row>/<client> and BM_Paste/<client>; the runs without a
//                  client come first (nothing is made until a client asks).
#include <QAccessible>
#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <memory>

#include "grid/TavoGrid.h"
#include "platform/qt/GridAccessible.h"
#include "platform/qt/QtPlatform.h"

using namespace tavo;

namespace {

// What a reader fetches when told of an event: the cell's texts and its headers.
void ReadLikeAScreenReader(QAccessibleEvent* E) {
    QAccessibleInterface* i = E->accessibleInterface();
    if (!i || E->type() != QAccessible::Focus) return;
    QString said = i->text(QAccessible::Name) + i->text(QAccessible::Description);
    if (QAccessibleTableCellInterface* cell = i->tableCellInterface()) {
        for (QAccessibleInterface* h : cell->columnHeaderCells()) said += h->text(QAccessible::Name);
        for (QAccessibleInterface* h : cell->rowHeaderCells()) said += h->text(QAccessible::Name);
    }
    benchmark::DoNotOptimize(said);
}

struct Shown {
    QWidget window;
    TTavoGrid grid{nullptr};
    Shown(int32_t Cols, int32_t Rows) {
        grid.SetColCount(Cols);
        grid.SetRowCount(Rows);
        grid.SetOptions(grid.Options() | OptionBit(goEditing));
        window.resize(800, 600);
        qt::SetParentWidget(grid, &window);
        grid.SetBounds(0, 0, 800, 600);
        window.show();
        QApplication::setActiveWindow(&window);
        grid.SetFocus();
        QApplication::processEvents();
    }
};

Shown& FocusGrid() {
    static auto s = std::make_unique<Shown>(6, 1000000);
    return *s;
}
Shown& PasteGrid() {
    static auto s = [] {
        auto p = std::make_unique<Shown>(26, 200001);
        for (int32_t r = 1; r <= 100000; ++r)
            for (int32_t c = 1; c <= 25; ++c) p->grid.SetForeText(c, r, "12.5");
        return p;
    }();
    return *s;
}

void AttachClient(TTavoGrid& G) {
    static bool active = [] {
        QAccessible::installUpdateHandler(ReadLikeAScreenReader);
        QAccessible::setActive(true);
        return true;
    }();
    (void)active;
    // Offscreen Qt has no platform bridge to deliver events to the handler: the
    // bridge's own event hook plays the reader there.
    auto* table = static_cast<qt::GridAccessible*>(QAccessible::queryAccessibleInterface(qt::WidgetOf(G)));
    if (!QAccessible::isActive()) table->OnEvent = ReadLikeAScreenReader;
}

void BM_FocusMove(benchmark::State& state) {
    Shown& s = FocusGrid();
    const int32_t row = static_cast<int32_t>(state.range(0));
    if (state.range(1)) AttachClient(s.grid);
    s.grid.MoveCurrentCell(2, row, true);
    QApplication::processEvents();
    for (auto _ : state) {
        uint16_t down = vk::VK_DOWN, up = vk::VK_UP;
        s.grid.KeyDown(down, 0);
        QApplication::processEvents();
        s.grid.KeyDown(up, 0);
        QApplication::processEvents();
    }
    if (s.grid.CurrentRow() != row) state.SkipWithError("the focus did not come back");
    state.SetLabel(state.range(1) ? "client" : "no client");
}
// Without a client first: a client, once asked for, stays for the process.
BENCHMARK(BM_FocusMove)->Args({10, 0})->Args({999990, 0})->Args({10, 1})->Args({999990, 1});

void BM_Paste(benchmark::State& state) {
    Shown& s = PasteGrid();
    if (state.range(0)) AttachClient(s.grid);
    s.grid.SetCurrentCell(1, 1, true);
    s.grid.CopyCells({1, 1, 25, 100000});
    for (auto _ : state) {
        s.grid.PasteCells({1, 100001});
        QApplication::processEvents();
    }
    state.SetLabel(state.range(0) ? "client" : "no client");
}
BENCHMARK(BM_Paste)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
