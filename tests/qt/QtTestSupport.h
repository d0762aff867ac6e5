// Helpers of the Qt tests: a control that logs the messages its window sends,
// a host window that shows it, and pixel helpers for rendered images.
#pragma once

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/Control.h"
#include "platform/qt/QtControlPeer.h"
#include "platform/qt/QtPlatform.h"

namespace tavo::qt::test {

// A control that logs what its window tells it, one line per message.
class ProbeControl : public TCustomControl {
public:
    explicit ProbeControl(TComponent* Owner = nullptr) : TCustomControl(Owner) {}

    TCreateParams Params;
    int DlgCode = 0;
    int WantSpecialKey = 0;
    int Cursor = crDefault;  // what CursorAt answers
    std::function<void(TCanvas&)> OnPaint;
    std::function<void(int Code, int Pos)> OnVScroll;
    std::function<void()> OnKeyDownHook;
    std::vector<std::string> Log;
    int Paints = 0;

    void CreateParams(TCreateParams& P) override { P = Params; }
    void Paint() override {
        ++Paints;
        if (OnPaint) OnPaint(Canvas());
    }
    void KeyDown(uint16_t& Key, TShiftState Shift) override {
        Add("KeyDown " + std::to_string(Key) + " " + std::to_string(Shift));
        if (OnKeyDownHook) OnKeyDownHook();
    }
    void KeyUp(uint16_t& Key, TShiftState Shift) override {
        Add("KeyUp " + std::to_string(Key) + " " + std::to_string(Shift));
    }
    void WMChar(char32_t C) override { Add("Char " + std::to_string(static_cast<uint32_t>(C))); }
    int WMGetDlgCode() override { return DlgCode; }
    int CMWantSpecialKey(uint16_t) override { return WantSpecialKey; }
    void MouseDown(TMouseButton B, TShiftState S, int32_t X, int32_t Y) override {
        Add("MouseDown " + std::to_string(B) + " " + std::to_string(S) + " " + std::to_string(X) + "," + std::to_string(Y));
    }
    void MouseMove(TShiftState S, int32_t X, int32_t Y) override {
        Add("MouseMove " + std::to_string(S) + " " + std::to_string(X) + "," + std::to_string(Y));
    }
    void MouseUp(TMouseButton B, TShiftState S, int32_t X, int32_t Y) override {
        Add("MouseUp " + std::to_string(B) + " " + std::to_string(S) + " " + std::to_string(X) + "," + std::to_string(Y));
    }
    bool DoMouseWheelDown(TShiftState, TPoint) override {
        Add("WheelDown");
        return true;
    }
    bool DoMouseWheelUp(TShiftState, TPoint) override {
        Add("WheelUp");
        return true;
    }
    void DblClick() override { Add("DblClick"); }
    int CursorAt(TPoint) override { return Cursor; }
    void WMSize() override { Add("WMSize " + std::to_string(ClientWidth()) + "x" + std::to_string(ClientHeight())); }
    void WMHScroll(int Code, int Pos) override { Add("HScroll " + std::to_string(Code) + " " + std::to_string(Pos)); }
    void WMVScroll(int Code, int Pos) override {
        Add("VScroll " + std::to_string(Code) + " " + std::to_string(Pos));
        if (OnVScroll) OnVScroll(Code, Pos);
    }
    void WMSetFocus(TCustomControl*) override { Add("SetFocus"); }
    void WMKillFocus(TCustomControl*) override { Add("KillFocus"); }
    void WMTimer(int Id) override { Add("Timer " + std::to_string(Id)); }
    void CMShowingChanged() override { Add(std::string("Showing ") + (Showing() ? "1" : "0")); }

    void Add(std::string Line) { Log.push_back(std::move(Line)); }
    // The lines logged that start with Prefix.
    std::vector<std::string> Lines(const std::string& Prefix) const {
        std::vector<std::string> out;
        for (const auto& l : Log)
            if (l.rfind(Prefix, 0) == 0) out.push_back(l);
        return out;
    }
};

// A top-level window that shows one control at its bounds, active and focused.
class Host {
public:
    explicit Host(TCustomControl& Control, QWidget* Window = nullptr) : window_(Window ? Window : &own_) {
        window_->resize(400, 300);
        SetParentWidget(Control, window_);
    }
    bool Show() {
        window_->show();
        QApplication::setActiveWindow(window_);
        return QTest::qWaitForWindowExposed(window_) && QTest::qWaitForWindowActive(window_);
    }
    QWidget& Window() { return *window_; }

private:
    QWidget own_;
    QWidget* window_;
};

// The smallest rectangle holding every pixel of Image that differs from Background
// (null when none does), and how many pixels differ.
struct TInk {
    QRect Bounds;
    int Count = 0;
};
inline TInk InkOf(const QImage& Image, QRgb Background) {
    TInk ink;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if ((Image.pixel(x, y) & 0xFFFFFF) != (Background & 0xFFFFFF)) {
                ink.Bounds |= QRect(x, y, 1, 1);
                ++ink.Count;
            }
    return ink;
}

// Pixels where A and B differ.
inline TInk Difference(const QImage& A, const QImage& B) {
    TInk ink;
    for (int y = 0; y < std::min(A.height(), B.height()); ++y)
        for (int x = 0; x < std::min(A.width(), B.width()); ++x)
            if ((A.pixel(x, y) & 0xFFFFFF) != (B.pixel(x, y) & 0xFFFFFF)) {
                ink.Bounds |= QRect(x, y, 1, 1);
                ++ink.Count;
            }
    return ink;
}

// What the screen shows of Widget now (the window's backing store, not a fresh paint).
QImage ScreenImage(QWidget& Widget);

}  // namespace tavo::qt::test
