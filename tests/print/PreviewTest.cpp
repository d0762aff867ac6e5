// The print preview played headless: paging by toolbar, keys and wheel, the zoom
// list, page setup from the preview, and a refusal instead of an empty preview.
#include "print/Preview.h"

#include <gtest/gtest.h>

#include "platform/headless/HeadlessPlatform.h"
#include "print/PageSetup.h"

namespace tavo {
namespace {

// Plays a user against a print preview that has no real window. The fixture starts from a fresh
// headless platform and a grid long enough for several pages. Run queues a script on the platform
// and then calls PrintPreview, which plays it on the modal form. Tests that need no dialog build
// the form directly. What one step leaves behind, such as the page index or the stored zoom, is
// the starting point of the next check, so the order within a test matters.
class Preview : public ::testing::Test {
protected:
    // Declared before grid, so the platform is already reset when the grid is constructed.
    headless::HeadlessPlatform* platform = &headless::Reset();
    TTavoGrid grid{nullptr};
    void SetUp() override {
        grid.SetRowCount(200);  // several pages on the default page
        for (int32_t r = 1; r < 200; ++r) grid.SetForeText(1, r, std::to_string(r));
    }
    // Shows the preview with Script playing the user.
    void Run(std::function<void(TFormPreview&)> Script) {
        // The script has to be queued before PrintPreview shows the form. The cast is unchecked,
        // so the first modal form to open must be the preview.
        platform->ModalScripts.push_back([Script](TModalForm& F) { Script(static_cast<TFormPreview&>(F)); });
        grid.PrintPreview();
    }
};

TEST_F(Preview, KeysToolbarAndWheelTurnThePages) {
    // Without this flag a preview that never opened would pass, because its checks sit inside the
    // script.
    bool ran = false;
    Run([&](TFormPreview& f) {
        ran = true;
        EXPECT_EQ(f.Caption, "打印预览");
        const int32_t n = f.PageCount();
        // The steps below visit index 2 and n - 3, so fewer than three pages would give them
        // impossible targets.
        ASSERT_GE(n, 3);
        EXPECT_EQ(f.PageLabel(), "第 1 页 / 共 " + std::to_string(n) + " 页");
        struct Step {
            const char* Name;
            std::function<void()> Act;
            // Counted from 0, while the label counts from 1.
            int32_t Page;
        } steps[] = {
            {"back at the first page stays", [&] { f.KeyDown(vk::VK_PRIOR); }, 0},
            {"page down", [&] { f.KeyDown(vk::VK_NEXT); }, 1},
            {"next", [&] { f.BtnNextClick(); }, 2},
            {"wheel towards the user", [&] { f.Wheel(-1); }, 3 < n ? 3 : n - 1},
            {"home", [&] { f.KeyDown(vk::VK_HOME); }, 0},
            {"end", [&] { f.KeyDown(vk::VK_END); }, n - 1},
            {"forward at the last page stays", [&] { f.BtnNextClick(); }, n - 1},
            {"wheel away", [&] { f.Wheel(1); }, n - 2},
            {"previous", [&] { f.BtnPrevClick(); }, n - 3},
        };
        // Each step starts on the page the one before left. With n = 3 the wheel step already
        // stands on the last page, 2, and stays there; the closing steps then give 2, 2, 1 and 0.
        for (const Step& s : steps) {
            s.Act();
            EXPECT_EQ(f.PageIndex, s.Page) << s.Name;
        }
        EXPECT_FALSE(f.KeyDown('A'));
        EXPECT_TRUE(f.KeyDown(vk::VK_ESCAPE));
        EXPECT_EQ(f.ModalResult, mrCancel);
    });
    EXPECT_TRUE(ran);
}

TEST_F(Preview, ZoomListAndFactors) {
    TFormPreview f(grid);
    EXPECT_EQ(f.CbxZoom.Items.size(), 14u);
    EXPECT_EQ(f.CbxZoom.Items[2], "100%");
    EXPECT_EQ(f.CbxZoom.Items.back(), "10%");
    EXPECT_EQ(f.CbxZoom.ItemIndex, 0);
    // A 500 x 700 page in a 520 x 370 view: fit page 0.5, fit width 1, 75% 0.75.
    EXPECT_DOUBLE_EQ(f.ZoomFactor(520, 370, 500, 700), 0.5);
    // The expected factors agree with 20 pixels kept free each way: (520 - 20) / 500 is 1 for the
    // width and (370 - 20) / 700 is 0.5 for the height. Fit page takes the smaller.
    f.CbxZoomChange(1);
    EXPECT_DOUBLE_EQ(f.ZoomFactor(520, 370, 500, 700), 1.0);
    f.CbxZoomChange(5);
    EXPECT_DOUBLE_EQ(f.ZoomFactor(520, 370, 500, 700), 0.75);
    // The setting holds the percentage, not the list index, so the next form has to find item 5
    // from 75.
    EXPECT_EQ(grid.PageInfo().CommonPageInfo->PreviewZoom, 75);
    // The next preview opens at the zoom chosen last.
    TFormPreview again(grid);
    EXPECT_EQ(again.CbxZoom.ItemIndex, 5);
}

TEST_F(Preview, PageSetupFromThePreviewPaginatesAgainKeepingThePage) {
    Run([&](TFormPreview& f) {
        const int32_t before = f.PageCount();
        f.KeyDown(vk::VK_NEXT);
        // Queued while the preview's own script is running; the page setup opened by the button
        // below is a second modal form and takes this one.
        platform->ModalScripts.push_back([](TModalForm& F) {
            auto& s = static_cast<TFormPageSetup&>(F);
            // At half scale more rows fit on a page, so the page count drops.
            s.SEditScale.Text = "50";
            s.BtnOkClick();
        });
        f.BtnPageSetupClick();
        EXPECT_LT(f.PageCount(), before);
        EXPECT_EQ(f.PageIndex, 1);
        // A smaller document than the page shown: the last page is shown.
        platform->ModalScripts.push_back([](TModalForm& F) {
            auto& s = static_cast<TFormPageSetup&>(F);
            s.ChkBoxAllPages.State = cbUnchecked;
            s.SEditFirstPage.Text = s.SEditLastPage.Text = "1";
            s.BtnOkClick();
        });
        f.BtnPageSetupClick();
        EXPECT_EQ(f.PageCount(), 1);
        // Index 1 no longer exists in a one-page document, so the index falls back to 0.
        EXPECT_EQ(f.PageIndex, 0);
        EXPECT_EQ(f.PageLabel(), "第 1 页 / 共 1 页");
    });
}

TEST_F(Preview, NothingToPrintIsToldNotPreviewed) {
    for (int32_t r = 1; r < grid.RowCount(); ++r) grid.SetRowHeight(r, -1);
    grid.PrintPreview();
    EXPECT_TRUE(platform->ModalForms.empty());
    // Stops the test here if no message came, since the next line reads element 0.
    ASSERT_EQ(platform->Messages.size(), 1u);
    EXPECT_EQ(platform->Messages[0].Text, SPrintNothing);
}

}  // namespace
}  // namespace tavo
