// What the benchmarks share: a shown headless grid of a given size.
#pragma once

#include <memory>

#include "grid/TavoGrid.h"
#include "platform/headless/HeadlessPlatform.h"

namespace tavo::bench {

// A grid of Cols x Rows default cells on the headless platform, its window made and
// sized Width x Height.
inline std::unique_ptr<TTavoGrid> NewShownGrid(int32_t Cols, int32_t Rows, int32_t Width = 1000, int32_t Height = 600) {
    headless::Instance();
    auto g = std::make_unique<TTavoGrid>(nullptr);
    g->SetColCount(Cols);
    g->SetRowCount(Rows);
    g->SetBounds(0, 0, Width, Height);
    g->HandleNeeded();
    return g;
}

}  // namespace tavo::bench
