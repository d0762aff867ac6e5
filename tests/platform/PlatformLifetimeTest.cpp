// The platform in use and the controls made on it: a control keeps its
// platform alive, so picking another platform never leaves it on a freed one.
#include <gtest/gtest.h>

#include <memory>

#include "grid/TavoGrid.h"
#include "platform/MaskEdit.h"
#include "platform/Application.h"
#include "platform/headless/HeadlessPlatform.h"

namespace tavo {
namespace {

// An edit box's window comes from the platform's edit peer; the box keeps that
// platform alive like any control.
TEST(PlatformLifetime, EditBoxKeepsItsPlatformAliveAcrossReset) {
    headless::Reset();
    std::weak_ptr<IPlatform> firstAlive = CurrentPlatform();
    auto edit = std::make_unique<TCustomMaskEdit>(nullptr);
    headless::Reset();
    EXPECT_FALSE(firstAlive.expired()) << "the box still uses its platform";
    edit->HandleNeeded();
    edit->SetFocus();
    EXPECT_TRUE(edit->Focused());
    edit.reset();
    EXPECT_TRUE(firstAlive.expired());
}

TEST(PlatformLifetime, ControlKeepsItsPlatformAliveAcrossReset) {
    headless::HeadlessPlatform& first = headless::Reset();
    std::weak_ptr<IPlatform> firstAlive = CurrentPlatform();
    auto grid = std::make_unique<TTavoGrid>(nullptr);
    grid->SetBounds(0, 0, 300, 200);
    grid->HandleNeeded();
    grid->SetFocus();

    headless::HeadlessPlatform& second = headless::Reset();
    ASSERT_NE(&first, &second);
    EXPECT_FALSE(firstAlive.expired()) << "the grid still uses its platform";
    // The grid's window still works on the platform it was made by.
    headless::HeadlessControlPeer* peer = headless::PeerOf(*grid);
    ASSERT_NE(peer, nullptr);
    EXPECT_TRUE(grid->Focused());
    grid->Invalidate();
    EXPECT_FALSE(peer->Invalidated.empty());
    EXPECT_FALSE(peer->PaintNow().Ops.empty());

    // A grid made now uses the new platform.
    TTavoGrid fresh(nullptr);
    EXPECT_FALSE(second.Cursors.empty()) << "the new grid registered its cursors with the new platform";

    grid.reset();
    EXPECT_TRUE(firstAlive.expired()) << "the platform goes with its last control";
    EXPECT_EQ(&Platform(), &second);
}

TEST(PlatformLifetime, SetPlatformWhileControlsLiveKeepsThemWorking) {
    headless::Reset();
    TCustomControl control(nullptr);
    control.HandleNeeded();
    SetPlatform(std::make_unique<headless::HeadlessPlatform>());
    SetPlatform(std::make_unique<headless::HeadlessPlatform>());
    control.SetBounds(0, 0, 50, 40);
    EXPECT_EQ(control.ClientWidth(), 50);
    control.SetFocus();
    EXPECT_TRUE(control.Focused());
}

}  // namespace
}  // namespace tavo
