// Helpers for the painting tests: a grid on the headless platform whose client
// area is exactly its bounds, and filters over what a recording canvas saw.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/TavoGrid.h"
#include "platform/headless/HeadlessPlatform.h"

namespace painttest {

using tavo::headless::TCanvasOp;
using tavo::TRect;
using tavo::headless::RecordingCanvas;
namespace headless = tavo::headless;

// A grid whose Paint can be replaced, so that PaintCell is called on a rectangle
// the test chooses, inside a real paint (Canvas() is valid only there).
class TestGrid : public tavo::TTavoGrid {
public:
    TestGrid() : tavo::TTavoGrid(nullptr) {}
    std::function<void()> PaintBody;
    void Paint() override {
        if (PaintBody)
            PaintBody();
        else
            tavo::TTavoGrid::Paint();
    }
    using tavo::TTavoGrid::Canvas;
};

// A fresh headless platform, and a grid with no border and no scroll bars, so that
// the client area equals the bounds given to Show.
class PaintFixture : public ::testing::Test {
protected:
    void SetUp() override { platform = &headless::Reset(); }
    void TearDown() override {
        grid.reset();
        headless::Reset();
    }

    TestGrid& Grid() {
        if (!grid) {
            grid = std::make_unique<TestGrid>();
            grid->SetBorderStyle(tavo::bsNone);
            grid->SetScrollBars(tavo::ssNone);
        }
        return *grid;
    }
    // Creates the window and sizes the client area.
    TestGrid& Show(int32_t Width, int32_t Height) {
        TestGrid& g = Grid();
        g.HandleNeeded();
        g.SetBounds(0, 0, Width, Height);
        return g;
    }
    RecordingCanvas PaintNow() { return headless::PeerOf(Grid())->PaintNow(); }
    headless::HeadlessControlPeer& Peer() { return *headless::PeerOf(Grid()); }

    // Merges the cells of Area the way the cell store keeps a merged area: every
    // cell holds the whole area; texts belong to the master.
    void Merge(tavo::TCellRange Area) {
        for (int32_t c = Area.Left; c <= Area.Right; ++c)
            for (int32_t r = Area.Top; r <= Area.Bottom; ++r) Grid().GetMergeArea(c, r) = Area;
    }

    headless::HeadlessPlatform* platform = nullptr;
    std::unique_ptr<TestGrid> grid;
};

inline std::vector<TCanvasOp> OpsOf(const RecordingCanvas& Canvas, TCanvasOp::Kind Kind) {
    std::vector<TCanvasOp> out;
    for (const auto& op : Canvas.Ops)
        if (op.kind == Kind) out.push_back(op);
    return out;
}

// The text drawn (not measured) for a caption or cell text, or nullptr.
inline const TCanvasOp* TextOp(const RecordingCanvas& Canvas, const std::string& Text) {
    for (const auto& op : Canvas.Ops)
        if (op.kind == TCanvasOp::Text && op.text == Text) return &op;
    return nullptr;
}

// Segments of one PolyPolyline op as (x1, y1, x2, y2) rectangles for easy comparison.
inline std::vector<TRect> Segments(const TCanvasOp& Op) {
    std::vector<TRect> out;
    for (size_t i = 0; i + 1 < Op.points.size(); i += 2)
        out.push_back({Op.points[i].X, Op.points[i].Y, Op.points[i + 1].X, Op.points[i + 1].Y});
    return out;
}

// LineTo ops as (from.X, from.Y, to.X, to.Y).
inline std::vector<TRect> Lines(const std::vector<TCanvasOp>& Ops) {
    std::vector<TRect> out;
    for (const auto& op : Ops)
        if (op.kind == TCanvasOp::LineTo) out.push_back({op.points[0].X, op.points[0].Y, op.points[1].X, op.points[1].Y});
    return out;
}

}  // namespace painttest

