// The page-setup dialog played headless: initial values, OK writing the settings,
// Cancel writing nothing, and OK's validation keeping the dialog open.
#include "print/PageSetup.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/headless/HeadlessPlatform.h"
#include "print/Pagination.h"

namespace tavo {
namespace {

class PageSetup : public ::testing::Test {
protected:
    headless::HeadlessPlatform* platform = &headless::Reset();
    TTavoGrid grid{nullptr};
    TCommonPageInfo& Page() { return *grid.PageInfo().CommonPageInfo; }
    // Runs the dialog with Script playing the user; the dialog's result.
    bool Run(std::function<void(TFormPageSetup&)> Script) {
        // The script is queued first because PageSetup does not return until the dialog has ended.
        // It is captured by value, since the queue keeps it beyond this call's parameter. The cast
        // holds as long as the page-setup form is the dialog that opens.
        platform->ModalScripts.push_back([Script](TModalForm& F) { Script(static_cast<TFormPageSetup&>(F)); });
        return grid.PageSetup();
    }
};

TEST_F(PageSetup, ControlsStartWithTheirDesignValues) {
    // The form is built but not loaded, so these are the design values. They differ from the
    // grid's settings: the top conjunction reads "承上页" here and "  承前页  " after Load.
    TFormPageSetup f(grid);
    EXPECT_EQ(f.Caption, "页面设置");
    EXPECT_EQ(f.SEditLMargin.Text, "19");
    EXPECT_EQ(f.SEditTMargin.Text, "25");
    EXPECT_EQ(f.SEditScale.Text, "100");
    EXPECT_EQ(f.SEditHeaderSize.Text, "5");
    EXPECT_EQ(f.SEditTitleDistance.Text, "0");
    EXPECT_EQ(f.EditTopConjunction.Text, "承上页");
    EXPECT_EQ(f.EditBottomConjunction.Text, "过次页");
    // Item 0 is the main title, 1 to 6 the subtitles, and the tails follow from 7; the same index
    // is used for Titles in the page settings.
    EXPECT_EQ(f.LbxTitles.Items.front(), "-----主标题-----");
    EXPECT_EQ(f.LbxTitles.Items[6], "小标题 6");
    EXPECT_EQ(f.LbxTitles.Items.back(), "结尾 6");
    // Loading shows the grid's settings, in millimetres.
    f.Load();
    EXPECT_EQ(f.SEditLMargin.Text, "19");
    EXPECT_EQ(f.EditTopConjunction.Text, "  承前页  ");
    EXPECT_EQ(f.ChkBoxOptions[poRepeatFixedRows].State, cbChecked);
    EXPECT_EQ(f.ChkBoxOptions[poPrintTitleRow].State, cbUnchecked);
}

TEST_F(PageSetup, OkWritesTheSettings) {
    EXPECT_TRUE(Run([](TFormPageSetup& f) {
        f.SEditLMargin.Text = "10";
        f.SEditBMargin.Text = "30";
        f.RbtnLandscape = true;
        f.CbxPaper.ItemIndex = psA3;
        // Only the width is entered; the untouched box for the height supplies the 1 expected in
        // FitPagesTall below.
        f.RbtnFitToPages = true;
        f.SEditPagesWide.Text = "2";
        f.EditHeaders[2].Text = "第&P页";
        f.HeaderFontChosen(2, TItemFont{"黑体", 12, 0, clRed});
        // The title text box edits whichever item is selected. Clicking item 8 afterwards must
        // first keep what was typed for item 0, or "月报" would be lost.
        f.LbxTitlesClick(0);
        f.EditTitleText.Text = "月报";
        f.LbxTitlesClick(8);  // 结尾 2
        // The two distance boxes take turns: a selected tail shows the tail distance and hides the
        // title distance.
        EXPECT_TRUE(f.SEditTailDistance.Visible);
        EXPECT_FALSE(f.SEditTitleDistance.Visible);
        f.EditTitleText.Text = "制表人";
        f.SEditTailDistance.Text = "4";
        f.ChkBoxOptions[poAcrossThenDown].State = cbChecked;
        f.ChkBoxGridLines.State = cbUnchecked;
        f.ConjunctionChange(f.EditTopConjunction, "接上页");
        f.BtnOkClick();
    }));
    // The boxes hold millimetres and the settings hold pixels, with separate factors for the
    // horizontal and vertical margins.
    EXPECT_EQ(Page().LeftMargin, 10 * ScreenPixelsPerMMX);
    EXPECT_EQ(Page().BottomMargin, 30 * ScreenPixelsPerMMY);
    EXPECT_TRUE(Page().Landscape);
    EXPECT_EQ(Page().PaperSize, psA3);
    EXPECT_EQ(Page().FitPagesWide, 2);
    EXPECT_EQ(Page().FitPagesTall, 1);
    EXPECT_EQ(Page().Headers[2]->Text, "第&P页");
    EXPECT_EQ(Page().Headers[2]->FontName, "黑体");
    EXPECT_EQ(Page().Headers[2]->FontColor, clRed);
    EXPECT_EQ(Page().Titles[0]->Text, "月报");
    EXPECT_EQ(Page().Titles[8]->Text, "制表人");
    EXPECT_EQ(Page().Titles[8]->Distance, 4);
    // The item selected last is stored with the settings as well.
    EXPECT_EQ(Page().TitleItemIndex, 8);
    EXPECT_TRUE(grid.PageInfo().PrintOptions[poAcrossThenDown]);
    EXPECT_FALSE(Page().PrintGridLines);
    EXPECT_EQ(grid.PageInfo().TopConjunction, "接上页");
    EXPECT_TRUE(platform->Messages.empty());
}

TEST_F(PageSetup, CancelChangesNothing) {
    EXPECT_FALSE(Run([](TFormPageSetup& f) {
        f.SEditLMargin.Text = "10";
        f.EditHeaders[0].Text = "x";
        f.ChkBoxOptions[0].State = cbUnchecked;
        f.BtnCancelClick();
    }));
    // The old value of 19 mm proves that the entry of 10 was dropped with the form.
    EXPECT_EQ(Page().LeftMargin, 19 * ScreenPixelsPerMMX);
    EXPECT_TRUE(Page().Headers[0]->Text.empty());
    EXPECT_TRUE(grid.PageInfo().PrintOptions[0]);
}

TEST_F(PageSetup, OkRefusesBadValuesWithAMessageAndWritesNothing) {
    struct Case {
        const char* Name;
        std::function<void(TFormPageSetup&)> Set;
        // A std::string and not a plain pointer, as the messages for invalid integers are put
        // together at run time from the label of the box.
        std::string Message;
    } cases[] = {
        {"scale 0", [](TFormPageSetup& f) { f.SEditScale.Text = "0"; }, SPageSetupScale},
        {"scale 201", [](TFormPageSetup& f) { f.SEditScale.Text = "201"; }, SPageSetupScale},
        {"scale not a number", [](TFormPageSetup& f) { f.SEditScale.Text = "1x"; }, InvalidIntegerMessage("缩放比例")},
        {"empty margin", [](TFormPageSetup& f) { f.SEditLMargin.Text = ""; }, InvalidIntegerMessage("左边距")},
        {"negative margin", [](TFormPageSetup& f) { f.SEditTMargin.Text = "-1"; }, SPageSetupNegative},
        {"margins fill the width", [](TFormPageSetup& f) { f.SEditLMargin.Text = f.SEditRMargin.Text = "200"; },
         SPageSetupNoRoom},
        {"bands fill the height", [](TFormPageSetup& f) { f.SEditHeaderSize.Text = "400"; }, SPageSetupNoRoom},
        {"fit to no pages", [](TFormPageSetup& f) { f.RbtnFitToPages = true; f.SEditPagesTall.Text = "0"; },
         SPageSetupFitPages},
        {"page range backwards",
         [](TFormPageSetup& f) {
             // The page range has to be in use before it can be refused, so the box for all pages
             // is cleared first.
             f.ChkBoxAllPages.State = cbUnchecked;
             f.SEditFirstPage.Text = "5";
             f.SEditLastPage.Text = "2";
         },
         SPageSetupPageRange},
        {"font size 0", [](TFormPageSetup& f) { f.TitleFontChosen(3, TItemFont{"宋体", 0, 0, 0}); }, SPageSetupFontSize},
        {"negative distance", [](TFormPageSetup& f) { f.SEditTitleDistance.Text = "-3"; }, SPageSetupDistance},
        {"long conjunction", [](TFormPageSetup& f) { f.EditBottomConjunction.Text = "下页接续未完"; },
         SPageSetupConjunction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        platform->Messages.clear();
        // Built directly and not through Run, because a refused OK leaves the dialog open and a
        // modal run would have no result to return.
        TFormPageSetup f(grid);
        // Loading fills the other boxes with the grid's valid settings, so the value changed by
        // the case is what gets refused.
        f.Load();
        f.SEditBMargin.Text = "11";  // a valid change that must not be written either
        c.Set(f);
        EXPECT_FALSE(f.BtnOkClick());
        // mrNone means that the dialog stays open for another try.
        EXPECT_EQ(f.ModalResult, mrNone);
        ASSERT_EQ(platform->Messages.size(), 1u);
        EXPECT_EQ(platform->Messages[0].Text, c.Message);
        // 25 mm is still there although 11 was valid: OK checks all values before it writes the
        // first one. The long conjunction shows a separate check in OK, since its six characters
        // would pass the cut to ten made by ConjunctionChange.
        EXPECT_EQ(Page().BottomMargin, 25 * ScreenPixelsPerMMY);
        EXPECT_EQ(Page().Scale, 100);
    }
}

TEST_F(PageSetup, ConjunctionEditsKeepTenCharacters) {
    TFormPageSetup f(grid);
    // Twelve characters go in and ten come out. The limit counts characters, not bytes: the ten
    // that stay take 30 bytes in UTF-8.
    f.ConjunctionChange(f.EditTopConjunction, "一二三四五六七八九十十一");
    EXPECT_EQ(f.EditTopConjunction.Text, "一二三四五六七八九十");
    f.ConjunctionChange(f.EditTopConjunction, "abc");
    EXPECT_EQ(f.EditTopConjunction.Text, "abc");
}

}  // namespace
}  // namespace tavo
