// Helpers for the mouse and context-menu tests: presses, moves and releases at
// cell positions, the XOR figures left on the screen canvas, and an event log.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "grid/geometry/LayoutTestSupport.h"
#include "grid/interaction/MouseGesture.h"

namespace mousetest {

using namespace tavo;

class MouseFixture : public geomtest::GeometryFixture {
protected:
    // 8 x 8 grid of 80 x 40 cells, all in view, with the focus.
    TTavoGrid& Big(TScrollStyle Bars = ssNone, int32_t W = 1000, int32_t H = 1000) {
        TTavoGrid& g = Grid();
        g.SetColCount(8);
        g.SetRowCount(8);
        Show(W, H, Bars);
        g.SetFocus();
        g.OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int32_t x, int32_t y) {
            log.push_back("down " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
        };
        g.OnMouseUp = [this](TObject*, TMouseButton b, TShiftState, int32_t, int32_t) {
            log.push_back("up " + std::to_string(b));
        };
        g.OnClick = [this](TObject*) { log.push_back("click"); };
        return g;
    }
    TPoint Centre(int32_t C, int32_t R) {
        const TRect r = Grid().CellPixelRect(C, R);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    void Down(TPoint P, TShiftState Shift = 0, TMouseButton B = mbLeft) { Grid().MouseDown(B, Shift, P.X, P.Y); }
    void Move(TPoint P, TShiftState Shift = 0) { Grid().MouseMove(Shift, P.X, P.Y); }
    void Up(TPoint P, TShiftState Shift = 0, TMouseButton B = mbLeft) { Grid().MouseUp(B, Shift, P.X, P.Y); }
    void Click(TPoint P, TShiftState Shift = 0) {
        Down(P, Shift);
        Up(P, Shift);
    }

    // The XOR figures the screen canvas still shows: each focus rectangle or XOR
    // line drawn twice (with the same clip) has erased itself.
    int FiguresShown() {
        std::map<std::tuple<int, int, int, int, int>, int> count;
        for (const auto& op : Peer().Screen.Ops) {
            if (op.kind == headless::TCanvasOp::FocusRect)
                count[{0, op.rect.Left, op.rect.Top, op.rect.Right, op.rect.Bottom}] ^= 1;
            else if (op.kind == headless::TCanvasOp::LineTo && op.pen.Mode == pmXor)
                count[{1, op.points[0].X, op.points[0].Y, op.points[1].X, op.points[1].Y}] ^= 1;
        }
        int n = 0;
        for (auto& [k, v] : count) n += v;
        return n;
    }
    // The gesture is over: idle, nothing captured, no timer, no figure.
    ::testing::AssertionResult Quiet() {
        if (Grid().MouseState() != msIdle)
            return ::testing::AssertionFailure() << "MouseState " << int(Grid().MouseState());
        if (Peer().MouseCapture()) return ::testing::AssertionFailure() << "the mouse is still captured";
        if (Peer().Timers.count(GestureTimerId)) return ::testing::AssertionFailure() << "timer 1 still runs";
        if (int n = FiguresShown()) return ::testing::AssertionFailure() << n << " XOR figure(s) left";
        return ::testing::AssertionSuccess();
    }

    std::vector<std::string> log;
};

}  // namespace mousetest
