// Device units and the page settings every grid owns.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/headless/HeadlessPlatform.h"
#include "platform/runtime/Encoding.h"
#include "printsettings/PageInfo.h"

namespace tavo {
namespace {

// Checks how screen and printer resolutions turn into the global device units, and how a new page
// takes its defaults from them. Measure puts a screen and a printer on the headless platform and
// then has the units computed again. The units are globals that outlast a test, so the order is to
// set the devices, measure, and then build the page object. Pages ask the platform for the
// printer's size when they are constructed, while the units change at the next measurement.
class PageInfoTest : public ::testing::Test {
protected:
    void SetUp() override { platform_ = &headless::Reset(); }
    // The units as measured with this screen and printer.
    void Measure(int32_t ScreenDpi, std::optional<TPrinterInfo> Printer) {
        // The devices must be in place before InitDeviceUnits, which works the units out from
        // them.
        platform_->ScreenDpiX = platform_->ScreenDpiY = ScreenDpi;
        platform_->Printer = Printer;
        InitDeviceUnits();
    }
    // Resetting the platform is not relied on to restore the units: they are measured again for 96
    // dpi without a printer, so no later test inherits odd ones.
    void TearDown() override { Measure(96, std::nullopt); }
    // Not owned; it points at the current platform and must be fetched again once that is
    // replaced.
    headless::HeadlessPlatform* platform_ = nullptr;
};

TEST_F(PageInfoTest, PickingAnotherPlatformMeasuresItsUnits) {
    auto next = std::make_unique<headless::HeadlessPlatform>();
    next->ScreenDpiX = next->ScreenDpiY = 120;
    // No measuring call follows, so the new values must come from SetPlatform itself: 120 / 25.4
    // is 4.72, rounded to 5 pixels per millimetre.
    SetPlatform(std::move(next));
    EXPECT_EQ(ScreenPixelsPerInchX, 120);
    EXPECT_EQ(ScreenPixelsPerMMX, 5);
    // platform_ still points at the platform that was replaced, and TearDown writes through it, so
    // a current one is needed first.
    platform_ = &headless::Reset();
}

TEST_F(PageInfoTest, UnitsAndPageDefaultsFollowTheScreenAndPrinterResolution) {
    struct Case {
        const char* Name;
        int32_t ScreenDpi;
        std::optional<TPrinterInfo> Printer;
        int32_t ScreenPerMM, PrinterPerMM;
        double PrinterToScreen;
        int32_t PageWidth, PageHeight, SideMargin, TopBottomMargin, BandSize;
    };
    // Pixels per millimetre are dpi / 25.4 rounded: 96 gives 4, 300 gives 12 and 600 gives 24. The
    // ratio is screen dpi over printer dpi, 96 / 600 = 0.16, so a printer page of 4760 becomes
    // 761.6, rounded to 762. The margins are whole millimetres, 19 at the sides and 25 at top and
    // bottom: 19 * 4 = 76 and 19 * 5 = 95.
    const Case cases[] = {
        {"96 dpi, no printer", 96, std::nullopt, 4, 12, 0.32, 476, 673, 76, 100, 20},
        {"120 dpi, no printer", 120, std::nullopt, 5, 12, 0.4, 595, 842, 95, 125, 25},
        {"96 dpi, 600-dpi printer", 96, TPrinterInfo{600, 600, 4760, 6814}, 4, 24, 0.16, 762, 1090, 76, 100, 20},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        Measure(k.ScreenDpi, k.Printer);
        EXPECT_EQ(ScreenPixelsPerInchX, k.ScreenDpi);
        EXPECT_EQ(ScreenPixelsPerInchY, k.ScreenDpi);
        EXPECT_EQ(ScreenPixelsPerMMX, k.ScreenPerMM);
        EXPECT_EQ(ScreenPixelsPerMMY, k.ScreenPerMM);
        // Without a printer the units assume 300 dpi.
        EXPECT_EQ(PrinterPixelsPerInchX, k.Printer ? k.Printer->PixelsPerInchX : 300);
        EXPECT_EQ(PrinterPixelsPerMMX, k.PrinterPerMM);
        EXPECT_DOUBLE_EQ(PrinterToScreenX, k.PrinterToScreen);
        EXPECT_DOUBLE_EQ(PrinterToScreenY, k.PrinterToScreen);
        EXPECT_EQ(PrinterInstalled(), k.Printer.has_value());
        // Built inside the loop, after Measure, because the defaults are computed on construction.
        TCommonPageInfo page;
        EXPECT_EQ(page.PageWidth, k.PageWidth);
        EXPECT_EQ(page.PageHeight, k.PageHeight);
        EXPECT_EQ(page.LeftMargin, k.SideMargin);
        EXPECT_EQ(page.RightMargin, k.SideMargin);
        EXPECT_EQ(page.TopMargin, k.TopBottomMargin);
        EXPECT_EQ(page.BottomMargin, k.TopBottomMargin);
        EXPECT_EQ(page.HeaderSize, k.BandSize);
        EXPECT_EQ(page.FooterSize, k.BandSize);
    }
}

TEST_F(PageInfoTest, HalvesRoundToTheEvenNeighbour) {
    // A 192-dpi printer on a 96-dpi screen halves every length.
    Measure(96, TPrinterInfo{192, 192, 5, 7});
    TCommonPageInfo page;
    // The ratio is 96 / 192 = 0.5, so the width 5 gives 2.5 and goes down to 2, while the height 7
    // gives 3.5 and goes up to 4.
    EXPECT_EQ(page.PageWidth, 2) << "2.5";
    EXPECT_EQ(page.PageHeight, 4) << "3.5";
    struct Case {
        double Value;
        int32_t Rounded;
    };
    // Just exact halves go to the even neighbour; 2.4999 and 2.5001 round to the nearest as usual.
    // Values beyond the 32-bit range stop at its limits and NaN gives 0, where a plain cast to
    // int32_t would be undefined.
    const Case cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},  {-0.5, 0}, {-1.5, -2}, {2.4999, 2},
                          {2.5001, 3}, {1e12, std::numeric_limits<int32_t>::max()},
                          {-1e12, std::numeric_limits<int32_t>::min()}, {std::nan(""), 0}};
    for (const Case& k : cases) EXPECT_EQ(RoundHalfEven(k.Value), k.Rounded) << k.Value;
}

TEST_F(PageInfoTest, TheUnitsStayUntilMeasuredAgainAndPagesAskForThePrinterWhenMade) {
    Measure(96, std::nullopt);
    // Set without measuring, so the units still describe the assumed 300-dpi printer while a new
    // page already sees this one.
    platform_->Printer = TPrinterInfo{600, 600, 4760, 6814};  // installed after start-up
    EXPECT_EQ(PrinterPixelsPerInchX, 300);
    TCommonPageInfo page;
    // The new printer's width meets the old ratio: 4760 * 0.32 = 1523.2, so 1523 and not the 762
    // that a fresh measurement would give.
    EXPECT_EQ(page.PageWidth, RoundHalfEven(4760 * 0.32)) << "the page size comes from the printer now";
}

TEST_F(PageInfoTest, DevicesWithoutAResolutionCountAsTheUsualOnes) {
    // Zero and negative resolutions both count as missing. They are replaced before the ratio is
    // formed, giving 96 / 300 = 0.32 instead of a division by zero.
    Measure(0, TPrinterInfo{0, -1, 100, 100});
    EXPECT_EQ(ScreenPixelsPerInchX, 96);
    EXPECT_EQ(PrinterPixelsPerInchX, 300);
    EXPECT_EQ(PrinterPixelsPerInchY, 300);
    EXPECT_DOUBLE_EQ(PrinterToScreenX, 0.32);
}

TEST_F(PageInfoTest, ANewPageInfoHoldsEveryDefault) {
    Measure(96, std::nullopt);
    TTavoGridPageInfo info;
    EXPECT_EQ(info.PrintOptions,
              (std::array<bool, 10>{true, true, false, true, true, false, false, false, true, false}));
    EXPECT_EQ(info.TopConjunction, "  承前页  ");
    EXPECT_EQ(info.BottomConjunction, "  过次页  ");
    // The default fills the limit exactly: three Chinese characters of two bytes each and four
    // spaces make 10 bytes in GB18030. In UTF-8 the same text is longer, so the length has to be
    // taken after the conversion.
    EXPECT_EQ(Utf8ToGB18030(info.TopConjunction).size(), MaxConjunctionBytes);
    EXPECT_EQ(Utf8ToGB18030(info.BottomConjunction).size(), MaxConjunctionBytes);
    for (uint8_t b : info.Reserved) ASSERT_EQ(b, 0);

    const TCommonPageInfo& page = *info.CommonPageInfo;
    EXPECT_FALSE(page.Landscape);
    EXPECT_EQ(page.Copies, 1);
    EXPECT_TRUE(page.AllPages);
    EXPECT_EQ(page.FirstPage, 0);
    EXPECT_EQ(page.LastPage, 9999);
    EXPECT_EQ(page.PaperSize, 0);
    EXPECT_EQ(page.Scale, 100);
    EXPECT_EQ(page.FitPagesWide, 0);
    EXPECT_EQ(page.FitPagesTall, 0);
    EXPECT_FALSE(page.CenterHorizontally);
    EXPECT_FALSE(page.CenterVertically);
    EXPECT_EQ(page.PrintWhat, 0);
    // Zero is no percentage; with it a preview opens on the first zoom item, which fits the whole
    // page.
    EXPECT_EQ(page.PreviewZoom, 0);
    EXPECT_TRUE(page.PrintGridLines);
    EXPECT_TRUE(page.PrintTitles);
    EXPECT_TRUE(page.ShowHeaders);
    EXPECT_TRUE(page.ShowFooters);
    EXPECT_EQ(page.TitleItemIndex, 0);
    EXPECT_EQ(page.PageSetupPage, 0);
    EXPECT_EQ(page.FirstPageNumber, 0);
    for (uint8_t b : page.Reserved) ASSERT_EQ(b, 0);
    for (const auto& header : page.Headers) {
        // Ends the test on a null entry before the lines below dereference it.
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->FontSize, 9);
        EXPECT_EQ(header->FontStyle, 0);
        EXPECT_EQ(header->FontColor, 0);
        EXPECT_EQ(header->FontName, "宋体");
        EXPECT_TRUE(header->Text.empty());
    }
    for (const auto& title : page.Titles) {
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->Distance, 0);
        EXPECT_EQ(title->FontSize, 24);
        EXPECT_EQ(title->FontStyle, 0);
        EXPECT_EQ(title->FontColor, 0);
        EXPECT_EQ(title->FontName, "宋体");
        EXPECT_TRUE(title->Text.empty());
    }
    // Compares the pointers: were the entries one shared object, changing one header would change
    // the others too.
    EXPECT_NE(page.Headers[0], page.Headers[1]) << "six separate objects";
}

}  // namespace
}  // namespace tavo
