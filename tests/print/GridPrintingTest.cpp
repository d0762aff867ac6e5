// Printing a grid on the headless platform: what each recorded page shows, the
// page records, the events, and how refusals and failures end.
#include <gtest/gtest.h>

#include <algorithm>

#include "grid/TavoGrid.h"
#include "grid/interaction/InplaceEditor.h"
#include "platform/headless/HeadlessPlatform.h"
#include "print/PrintDocument.h"
#include "printsettings/PageInfo.h"

namespace tavo {
namespace {

using headless::TRecordedDocument;

TEST(HeaderFields, ExpandTheirCodes) {
    // The codes work in either case, && gives one ampersand, and an unknown code or a trailing
    // ampersand stays as written, as "&X&" shows.
    struct Case {
        const char* Text;
        const char* Expected;
    } cases[] = {
        {"第&P页 共&N页", "第3页 共12页"},
        {"&D &T", "2026/01/02 08:09:10"},
        {"a && b", "a & b"},
        {"&X&", "&X&"},
        {"&p/&n", "3/12"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandHeaderFields(c.Text, 3, 12, "2026/01/02", "08:09:10"), c.Expected) << c.Text;
}

// The platform is declared before the grid because members are built in that order: Reset must
// have run before the grid's constructor does.
class GridPrinting : public ::testing::Test {
protected:
    headless::HeadlessPlatform* platform = &headless::Reset();
    TTavoGrid grid{nullptr};

    // Also called by hand between the cases of OptionsChangeWhatPrints, so it has to work on a
    // grid that has been set up and printed before.
    void SetUp() override {
        // 3 data columns, 30 data rows of 24 pixels; row 1 fixed and repeated.
        grid.SetColCount(4);
        // The counts include the title row and title column at index 0: rows 1 to 30 hold content,
        // and row 1 is the fixed one.
        grid.SetRowCount(31);
        grid.SetFixedRows(1);
        grid.SetForeText(1, 1, "列头");
        for (int32_t r = 2; r < 31; ++r) grid.SetForeText(1, r, "r" + std::to_string(r));
        TCommonPageInfo& page = Page();
        // A small page: 300 x 400 page units, margins 20, header and footer 20.
        page.PageWidth = 300;
        page.PageHeight = 400;
        // The margins leave 260 x 360, and header and footer bring the height down to 320. Thirty
        // rows of 24 need 720 even without lines, so the grid takes at least three pages.
        page.LeftMargin = page.RightMargin = page.TopMargin = page.BottomMargin = 20;
        page.HeaderSize = page.FooterSize = 20;
        page.Headers[2]->Text = "第&P页 共&N页";
        // Titles holds both kinds of line: index 0 prints above the table on the first page, index
        // 7 is the first of the tails, which print after the table on the last page.
        page.Titles[0]->Text = "月报";
        page.Titles[7]->Text = "制表人";
    }
    TCommonPageInfo& Page() { return *grid.PageInfo().CommonPageInfo; }
    // Clearing first makes the count of one refer to this print. The reference points into
    // PrintedDocuments and dies with the next call, so finish with one document before printing
    // another.
    const TRecordedDocument& Print() {
        platform->PrintedDocuments.clear();
        grid.PrintToPdf("/tmp/unused.pdf");
        EXPECT_EQ(platform->PrintedDocuments.size(), 1u);
        return platform->PrintedDocuments.back();
    }
    // Compares whole texts, so "r3" is not found in "r30".
    static bool Has(const std::vector<std::string>& Texts, const std::string& T) {
        return std::find(Texts.begin(), Texts.end(), T) != Texts.end();
    }
};

TEST_F(GridPrinting, PagesShowTitlesRepeatedRowsConjunctionsAndPageNumbers) {
    const TRecordedDocument& doc = Print();
    // With a single page, first and last would be the same and the checks on i below would
    // contradict one another.
    ASSERT_GE(doc.Pages.size(), 2u);
    const size_t n = doc.Pages.size();
    EXPECT_EQ(doc.Job.PdfPath, "/tmp/unused.pdf");
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const auto texts = doc.Pages[i].Texts();
        EXPECT_TRUE(Has(texts, "列头"));  // the fixed row heads every page
        EXPECT_TRUE(Has(texts, "第" + std::to_string(i + 1) + "页 共" + std::to_string(n) + "页"));
        EXPECT_EQ(Has(texts, "月报"), i == 0);
        EXPECT_EQ(Has(texts, "制表人"), i == n - 1);
        // A conjunction joins two pages: the upper one is missing on the first page and the lower
        // one on the last, where the table neither continues nor is continued.
        EXPECT_EQ(Has(texts, "  承前页  "), i > 0);
        EXPECT_EQ(Has(texts, "  过次页  "), i < n - 1);
        // The offset is the left margin of 20 page units, and 1 stands for 100 %.
        EXPECT_DOUBLE_EQ(doc.Pages[i].OffsetX, 20);
        EXPECT_DOUBLE_EQ(doc.Pages[i].Scale, 1);
    }
    // Every data row prints exactly once.
    for (int32_t r = 2; r < 31; ++r) {
        size_t count = 0;
        for (const auto& p : doc.Pages) {
            const auto texts = p.Texts();
            // Counted over all pages, so a row dropped at a page break gives 0 and one printed on
            // both sides of it gives 2.
            count += std::count(texts.begin(), texts.end(), "r" + std::to_string(r));
        }
        EXPECT_EQ(count, 1u) << r;
    }
    ASSERT_EQ(grid.PageDrawInfos().size(), n);
    // The record starts at row 2, not 1: the fixed row is repeated on the page and is not part of
    // its body.
    EXPECT_EQ(grid.PageDrawInfos()[0].FirstRow, 2);
    // Compared as a whole, so a tails or top conjunction flag on the first page would fail too.
    EXPECT_EQ(grid.PageDrawInfos()[0].Flags, PageHasTitles | PageHasBottomConjunction);
    EXPECT_EQ(grid.PageDrawInfos()[n - 1].LastRow, 30);
}

TEST_F(GridPrinting, OptionsChangeWhatPrints) {
    // Text is matched as a prefix. "30" is the number of the last row in the title column, hence
    // on the last page only; "第1页 共" leaves out the page count, which the case does not depend on.
    struct Case {
        const char* Name;
        std::function<void(TTavoGridPageInfo&)> Set;
        const char* Text;
        bool OnFirstPage, OnLastPage;
    } cases[] = {
        {"hidden row", [this](TTavoGridPageInfo&) { grid.SetRowHeight(5, -1); }, "r5", false, false},
        {"fixed row once", [](TTavoGridPageInfo& I) { I.PrintOptions[poRepeatFixedRows] = false; }, "列头", true, false},
        {"title row", [](TTavoGridPageInfo& I) { I.PrintOptions[poPrintTitleRow] = true; }, "A", true, true},
        {"title column", [](TTavoGridPageInfo& I) { I.PrintOptions[poPrintTitleCol] = true; }, "30", false, true},
        {"titles on every page", [](TTavoGridPageInfo& I) { I.PrintOptions[poTitlesOnEveryPage] = true; }, "月报", true,
         true},
        {"tails on every page", [](TTavoGridPageInfo& I) { I.PrintOptions[poTailsOnEveryPage] = true; }, "制表人",
         true, true},
        {"no conjunctions", [](TTavoGridPageInfo& I) { I.PrintOptions[poBottomConjunction] = false; }, "  过次页  ",
         false, false},
        {"no titles", [](TTavoGridPageInfo& I) { I.CommonPageInfo->PrintTitles = false; }, "月报", false, false},
        {"no header", [](TTavoGridPageInfo& I) { I.CommonPageInfo->ShowHeaders = false; }, "第1页 共", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        // Row 5 and the print options are put back by hand, as SetUp touches neither and the grid
        // lives through all cases; without this the hidden row and each switched option would
        // carry over into the next case.
        grid.SetRowHeight(5, 24);
        TTavoGridPageInfo fresh;  // defaults for the options
        grid.PageInfo().PrintOptions = fresh.PrintOptions;
        c.Set(grid.PageInfo());
        const TRecordedDocument& doc = Print();
        ASSERT_GE(doc.Pages.size(), 2u);
        // Looks for a text beginning with the case's Text, unlike Has, which wants it whole.
        auto shows = [&](const headless::TRecordedPage& P) {
            for (const std::string& t : P.Texts())
                if (t.rfind(c.Text, 0) == 0) return true;
            return false;
        };
        EXPECT_EQ(shows(doc.Pages.front()), c.OnFirstPage);
        EXPECT_EQ(shows(doc.Pages.back()), c.OnLastPage);
    }
}

TEST_F(GridPrinting, BlackAndWhiteDrawsBlackOnWhite) {
    // In these colour values the lowest byte is red: 0x0000FF is looked for as red and 0x00FF00 as
    // green.
    grid.SetCellColor(0x0000FF);
    grid.SetCellFontColor(0x00FF00);
    for (bool colors : {true, false}) {
        SCOPED_TRACE(colors);
        grid.PageInfo().PrintOptions[poPrintColors] = colors;
        const TRecordedDocument& doc = Print();
        // One page is enough, since row 2 is the first data row and prints on page one. The run
        // with colours on proves that the search finds them, so not finding them in the second run
        // means something.
        bool red = false, green = false;
        for (const auto& op : doc.Pages[0].Canvas.Ops) {
            if (op.kind == headless::TCanvasOp::FillRect && op.brush.Color == 0x0000FF) red = true;
            if (op.kind == headless::TCanvasOp::Text && op.text == "r2" && op.font.Color == 0x00FF00) green = true;
        }
        EXPECT_EQ(red, colors);
        EXPECT_EQ(green, colors);
    }
}

TEST_F(GridPrinting, EventsBracketEveryPage) {
    std::vector<std::string> log;
    // Page numbers given to the handlers start at 1. What the host draws here comes before the
    // grid's own output, which is why "host" is the first text recorded on the page.
    grid.OnBeforePrintPage = [&](TObject* Sender, int32_t Page, TCanvas& C) {
        EXPECT_EQ(Sender, &grid);
        log.push_back("before " + std::to_string(Page));
        TRect r{0, 0, 100, 20};
        C.DrawText("host", r, 0);
    };
    grid.OnAfterPrintPage = [&](TObject*, int32_t Page, TCanvas&) { log.push_back("after " + std::to_string(Page)); };
    const TRecordedDocument& doc = Print();
    ASSERT_EQ(log.size(), 2 * doc.Pages.size());
    EXPECT_EQ(log[0], "before 1");
    EXPECT_EQ(log[1], "after 1");
    EXPECT_EQ(log[2], "before 2");
    EXPECT_EQ(doc.Pages[1].Texts().front(), "host");
}

TEST_F(GridPrinting, SelectionAndPageRange) {
    Page().PrintWhat = 1;
    // The range reads left, top, right, bottom: column 1, rows 3 and 4.
    grid.SetSelectedRange({1, 3, 1, 4});
    const TRecordedDocument& one = Print();
    ASSERT_EQ(one.Pages.size(), 1u);
    EXPECT_TRUE(Has(one.Pages[0].Texts(), "r3"));
    EXPECT_TRUE(Has(one.Pages[0].Texts(), "r4"));
    EXPECT_FALSE(Has(one.Pages[0].Texts(), "r5"));

    Page().PrintWhat = 0;
    Page().AllPages = false;
    Page().FirstPage = 2;
    Page().LastPage = 2;
    // This print clears the recorded documents, so the reference named one is no longer valid from
    // here on.
    const TRecordedDocument& second = Print();
    ASSERT_EQ(second.Pages.size(), 1u);
    // Page 2 keeps its place in the whole document though it is the first one out: no titles, but
    // a top conjunction.
    EXPECT_FALSE(Has(second.Pages[0].Texts(), "月报"));
    EXPECT_TRUE(Has(second.Pages[0].Texts(), "  承前页  "));
}

TEST_F(GridPrinting, RefusalsAndFailuresLeaveNoDocumentClaimedDone) {
    // No room on the page: refused before a page is drawn, the document dropped.
    Page().LeftMargin = 1000;
    platform->PrintedDocuments.clear();
    EXPECT_THROW(grid.PrintToPdf("/tmp/x.pdf"), EPrintError);
    // The refused job still leaves a record, marked as aborted, because the document has been
    // opened by the time the layout is refused.
    ASSERT_EQ(platform->PrintedDocuments.size(), 1u);
    EXPECT_TRUE(platform->PrintedDocuments[0].Aborted);

    // The printer fails at page 2: the error comes through, the document is aborted.
    Page().LeftMargin = 20;
    platform->PrinterFailAtPage = 2;
    platform->PrintedDocuments.clear();
    // The base class is expected here: the printer's own error passes through and is not turned
    // into an EPrintError.
    EXPECT_THROW(grid.PrintToPdf("/tmp/x.pdf"), Exception);
    ASSERT_EQ(platform->PrintedDocuments.size(), 1u);
    EXPECT_TRUE(platform->PrintedDocuments[0].Aborted);
    platform->PrinterFailAtPage = 0;

    // No printer installed: Print tells the user and prints nothing.
    platform->Printer.reset();
    platform->PrintedDocuments.clear();
    EXPECT_FALSE(grid.Print());
    // Messages is not cleared in this test, so a count of one also shows that the two failures
    // above were thrown without a message box.
    ASSERT_EQ(platform->Messages.size(), 1u);
    EXPECT_EQ(platform->Messages[0].Text, SPrintNoPrinter);
    EXPECT_TRUE(platform->PrintedDocuments.empty());
}

TEST_F(GridPrinting, PrintingWhileEditingStoresTheEditFirst) {
    grid.SetOptions(grid.Options() | goEditing);
    grid.SetBounds(0, 0, 600, 400);
    grid.HandleNeeded();
    grid.SetFocus();
    grid.SetCurrentCell(1, 2, true);
    uint16_t key = vk::VK_F2;
    grid.KeyDown(key, 0);
    ASSERT_TRUE(grid.EditorActive());
    ASSERT_NE(grid.InplaceEditor(), nullptr);
    // Selects the whole text, so the typed character replaces "r2" and is not added to it.
    grid.InplaceEditor()->EMSetSel(0, -1);
    for (char32_t ch : std::u32string(U"新")) grid.InplaceEditor()->WMChar(ch);
    // The edit is still open at this point. Printing has to close the editor and store its text
    // before the pages are drawn, or page one would show the old "r2".
    const TRecordedDocument& doc = Print();
    EXPECT_FALSE(grid.EditorActive());
    EXPECT_EQ(grid.ForeText(1, 2), "新");
    EXPECT_TRUE(Has(doc.Pages[0].Texts(), "新"));
}

}  // namespace
}  // namespace tavo
