// What the Qt benchmarks share: QTableView shaped like the grid it is measured beside.
#pragma once

#include <QHeaderView>
#include <QTableView>

#include "platform/Canvas.h"
#include "platform/qt/QtCanvas.h"

namespace tavo::bench {

// Sections of 81 x 41 pixels (the grid's default cell and its line), headers as wide
// and as high as the title column and row, the grid's cell font, no frame and no bars.
inline void ShapeLikeTheGrid(QTableView& View, int Width, int Height) {
    View.setFont(qt::ToQFont(TFont{}, 96));
    View.setFrameShape(QFrame::NoFrame);
    View.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    View.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    View.horizontalHeader()->setMinimumSectionSize(1);
    View.verticalHeader()->setMinimumSectionSize(1);
    View.horizontalHeader()->setDefaultSectionSize(81);
    View.verticalHeader()->setDefaultSectionSize(41);
    View.horizontalHeader()->setFixedHeight(41);
    View.verticalHeader()->setFixedWidth(81);
    View.resize(Width, Height);
}

}  // namespace tavo::bench
