// Mouse messages carry the time the window system stamped them with, and a
// control may make a double click of a left press by a rule of its own: the
// grid's editor does, from the time of the grid's last left press (ClickTime),
// so the click that opens the editor and a quick second click on it make one.
#include <gtest/gtest.h>

#include <memory>

#include "grid/TavoGrid.h"
#include "grid/interaction/InplaceEditor.h"
#include "platform/Application.h"
#include "platform/headless/HeadlessPlatform.h"

namespace tavo {
namespace {

class MouseMessage : public ::testing::Test {
protected:
    void SetUp() override {
        grid_.reset();
        doubles_ = 0;
        platform_ = &headless::Reset();
        grid_ = std::make_unique<TTavoGrid>(nullptr);
        grid_->SetBounds(0, 0, 600, 400);
        grid_->HandleNeeded();
        grid_->SetOptions(grid_->Options() | OptionBit(goEditing));
        grid_->SetFocus();
        grid_->OnDblClick = [this](TObject*) { ++doubles_; };
    }
    // A press and release on the middle of a cell of the grid, at Time.
    void ClickCell(int32_t Col, int32_t Row, uint32_t Time) {
        const TRect r = grid_->CellPixelRect(Col, Row);
        headless::HeadlessControlPeer* peer = headless::PeerOf(*grid_);
        peer->PressMouse(mbLeft, ssLeft, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2, Time);
        peer->ReleaseMouse(mbLeft, 0, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2, Time + 10);
    }
    // A left press on the open editor at Time.
    void PressEditor(uint32_t Time) {
        ASSERT_TRUE(grid_->InplaceEditor() && grid_->InplaceEditor()->Showing()) << "the click opened the editor";
        headless::PeerOf(*grid_->InplaceEditor())->PressMouse(mbLeft, ssLeft, 3, 3, Time);
    }

    headless::HeadlessPlatform* platform_ = nullptr;
    std::unique_ptr<TTavoGrid> grid_;
    int doubles_ = 0;
};

TEST_F(MouseMessage, TheGridsLeftPressGivesItsMessageTimeToTheEditor) {
    ClickCell(2, 2, 123456);
    ASSERT_NE(grid_->InplaceEditor(), nullptr);
    EXPECT_EQ(grid_->InplaceEditor()->ClickTime, 123456u);
    EXPECT_EQ(GetMessageTime(), 123466u) << "the release's time";
}

TEST_F(MouseMessage, AQuickSecondClickOnTheEditorIsADoubleClick) {
    struct TCase {
        const char* Name;
        uint32_t First, Second;
        bool Double;
    };
    const TCase cases[] = {
        {"quick", 1000, 1200, true},
        {"just inside the double-click time", 1000, 1499, true},
        {"at the double-click time", 1000, 1500, false},
        {"slow", 1000, 4000, false},
        {"across the wrap of the message clock", 0xFFFFFF00u, 0x50, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        ClickCell(3, 3, c.First);
        PressEditor(c.Second);
        EXPECT_EQ(doubles_, c.Double ? 1 : 0);
        EXPECT_EQ(grid_->InplaceEditor()->ClickTime, 0u) << "used up either way";
    }
}

TEST_F(MouseMessage, TheDoubleClickTimeIsThePlatforms) {
    platform_->DoubleClickMs = 2000;
    ClickCell(3, 3, 1000);
    PressEditor(2500);
    EXPECT_EQ(doubles_, 1);
}

TEST_F(MouseMessage, AThirdQuickClickIsNoSecondDoubleClick) {
    ClickCell(3, 3, 1000);
    PressEditor(1100);
    PressEditor(1200);
    EXPECT_EQ(doubles_, 1);
}

// A double click the window system recognised on the grid is its own message:
// it fires DblClick and leaves the editor's ClickTime as it was.
TEST_F(MouseMessage, TheGridsOwnDoubleClickIsAMessageOfItsOwn) {
    ClickCell(3, 3, 1000);
    ASSERT_EQ(grid_->InplaceEditor()->ClickTime, 1000u);
    const TRect r = grid_->CellPixelRect(4, 4);
    headless::PeerOf(*grid_)->PressMouse(mbLeft, ssLeft, r.Left + 2, r.Top + 2, 1100, true);
    EXPECT_EQ(doubles_, 1);
}

}  // namespace
}  // namespace tavo
