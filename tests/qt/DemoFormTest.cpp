// The first window: the demonstration form hosts the grid at its place.
#include <gtest/gtest.h>

#include "QtTestSupport.h"
#include "demo/Unit1.h"
#include "grid/TavoGrid.h"

namespace tavo::qt::test {
namespace {

TEST(DemoForm, HostsTheGridAtItsDesignPlace) {
    auto form = demo::CreateForm1();
    EXPECT_EQ(form->windowTitle(), "Form1");
    EXPECT_EQ(form->size(), QSize(723, 382));
    QWidget* grid = WidgetOf(form->TavoGrid1());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->parentWidget(), form.get());
    EXPECT_EQ(grid->geometry(), QRect(32, 8, 505, 225));
    EXPECT_EQ(form->TavoGrid1().CurrentCol(), 2);

    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_TRUE(form->TavoGrid1().HandleAllocated());
    EXPECT_TRUE(form->TavoGrid1().Showing());
    // Ctl3D is off on the form: a 1-pixel border around the client area.
    EXPECT_EQ(form->TavoGrid1().ClientWidth() + 2 +
                  (form->TavoGrid1().IsScrollBarShown(SB_VERT) ? form->TavoGrid1().Peer().GetSystemMetrics(SM_CXVSCROLL) : 0),
              505);
    const QImage shot = form->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(723, 382));
}

}  // namespace
}  // namespace tavo::qt::test
