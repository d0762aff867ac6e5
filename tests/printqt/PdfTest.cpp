// Printing to PDF through Qt, read back page by page with pdftotext (poppler-utils):
// the titles, the repeated fixed row, the conjunctions at the breaks and the page
// numbers must be text on the pages where they belong.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "grid/TavoGrid.h"
#include "print/Pagination.h"
#include "printsettings/PageInfo.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

// Prints a grid to a PDF file and checks the result from outside, through command-line tools run
// in a shell. The helpers return the text of one page or the number of pages, and report a tool
// failure as a marker value instead of throwing. The fixture gives the grid a fixed row, numbered
// data rows, a header and two titles, in a temporary directory of its own. The tests then compare
// each page's text with the pagination the grid kept, and check what a failed print leaves on
// disk.
bool HavePdfToText() { return std::system("pdftotext -v >/dev/null 2>&1") == 0; }

// The text of page Page (from 1) of the PDF at Path.
std::string PageText(const fs::path& Path, int Page) {
    const fs::path out = Path.string() + ".txt";
    const std::string cmd = "pdftotext -q -f " + std::to_string(Page) + " -l " + std::to_string(Page) + " '" +
                            Path.string() + "' '" + out.string() + "'";
    // The marker contains none of the texts searched for, so the check for the column head fails
    // and prints it.
    if (std::system(cmd.c_str()) != 0) return "<pdftotext failed>";
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    fs::remove(out);
    return s.str();
}

int PageCount(const fs::path& Path) {
    const std::string cmd = "pdfinfo '" + Path.string() + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char line[512];
    // Stays -1 when no line matches, which fails the caller's check for at least two pages.
    int pages = -1;
    // The blank in the scan pattern matches a run of spaces of any length, so the column padding
    // of pdfinfo does not matter.
    while (fgets(line, sizeof line, p))
        if (std::sscanf(line, "Pages: %d", &pages) == 1) break;
    pclose(p);
    return pages;
}

class PdfPrinting : public ::testing::Test {
protected:
    TTavoGrid grid{nullptr};
    // The process id keeps test processes running at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("tavogrid-pdf-" + std::to_string(::getpid()));

    void SetUp() override {
        // Skipping here leaves SetUp and the test body does not run. TearDown still does, and
        // removing a directory that was not created is no error.
        if (!HavePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed; ./dev deps installs it";
        fs::create_directories(dir);
        grid.SetColCount(4);
        grid.SetRowCount(61);
        grid.SetFixedRows(1);
        grid.SetForeText(1, 1, "列头");
        for (int32_t r = 2; r < 61; ++r) grid.SetForeText(1, r, "row" + std::to_string(r));
        TCommonPageInfo& page = *grid.PageInfo().CommonPageInfo;
        page.PaperSize = 1;  // A4
        // &P becomes the page number and &N the page count: page 2 of 3 reads 第2页 共3页.
        page.Headers[2]->Text = "第&P页 共&N页";
        // Title 0 is expected on the first page alone and title 7 on the last alone.
        page.Titles[0]->Text = "月度报表";
        page.Titles[7]->Text = "制表人";
    }
    // TAVOGRID_KEEP_PDF=1 keeps the files for a look.
    void TearDown() override {
        if (!std::getenv("TAVOGRID_KEEP_PDF")) fs::remove_all(dir);
    }
};

TEST_F(PdfPrinting, EveryPageCarriesItsTexts) {
    const fs::path pdf = dir / "report.pdf";
    grid.PrintToPdf(pdf.string());
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_FALSE(fs::exists(pdf.string() + ".part"));
    const int n = PageCount(pdf);
    ASSERT_GE(n, 2);
    // The grid keeps the pagination of the print just done. It counts from 0, so page i of the
    // file is entry i - 1.
    ASSERT_EQ(static_cast<size_t>(n), grid.PageDrawInfos().size());
    for (int i = 1; i <= n; ++i) {
        SCOPED_TRACE(i);
        const std::string text = PageText(pdf, i);
        auto has = [&](const std::string& T) { return text.find(T) != std::string::npos; };
        EXPECT_TRUE(has("列头")) << text;
        EXPECT_TRUE(has("第" + std::to_string(i) + "页 共" + std::to_string(n) + "页")) << text;
        EXPECT_EQ(has("月度报表"), i == 1);
        EXPECT_EQ(has("制表人"), i == n);
        // The top conjunction needs a page before and the bottom one a page after; of three pages,
        // the middle one carries both.
        EXPECT_EQ(has("承前页"), i > 1);
        EXPECT_EQ(has("过次页"), i < n);
        const TPageDrawInfo& r = grid.PageDrawInfos()[i - 1];
        EXPECT_TRUE(has("row" + std::to_string(r.FirstRow)));
        EXPECT_TRUE(has("row" + std::to_string(r.LastRow)));
    }
}

TEST_F(PdfPrinting, FailureLeavesNoFile) {
    // The directory "missing" is not created, so the file cannot be opened for writing.
    const fs::path pdf = dir / "missing" / "report.pdf";
    EXPECT_THROW(grid.PrintToPdf(pdf.string()), Exception);
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_FALSE(fs::exists(pdf.string() + ".part"));

    // A refusal (no room on the page) leaves an existing file as it was.
    const fs::path kept = dir / "kept.pdf";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // print starts.
    std::ofstream(kept) << "old";
    // A margin far wider than the paper leaves no room for cells.
    grid.PageInfo().CommonPageInfo->LeftMargin = 100000;
    EXPECT_THROW(grid.PrintToPdf(kept.string()), EPrintError);
    std::ifstream in(kept);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "old");
    EXPECT_FALSE(fs::exists(kept.string() + ".part"));
}

}  // namespace
}  // namespace tavo
