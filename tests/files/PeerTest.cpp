// Checked by programs nobody here wrote: LibreOffice opens our XLSX and CSV and
// we open what it writes; openpyxl reads our XLSX's formats. Each test skips with
// a message where its program is missing. Also the tavogrid-convert tool's
// conversions and exit status.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "files/ReplaceFile.h"
#include "files/SheetFiles.h"
#include "grid/model/CellModelWrites_p.h"
#include "grid/model/CellStoreTestSupport.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using testing::GridFixture;

// Output and exit status of a shell command.
std::pair<std::string, int> Shell(const std::string& Command) {
    std::string out;
    FILE* p = ::popen((Command + " 2>&1").c_str(), "r");
    if (!p) return {"", -1};
    std::array<char, 4096> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int status = ::pclose(p);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

bool Have(const std::string& Program) { return Shell("command -v " + Program).second == 0; }

class PeerTest : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        dir_ = fs::temp_directory_path() / ("tavo-peers-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& Name) const { return (dir_ / Name).string(); }
    // soffice --headless --convert-to Filter In, into the test's folder; a private
    // profile, so that tests running at once do not meet.
    std::string Soffice(const std::string& In, const std::string& Filter) {
        const std::string profile = "file://" + (dir_ / "profile").string();
        auto [out, status] = Shell("soffice -env:UserInstallation=" + profile + " --headless --convert-to '" + Filter +
                                 "' --outdir " + dir_.string() + " " + In);
        EXPECT_EQ(status, 0) << out;
        return out;
    }
    fs::path dir_;
};

// The texts of B's data cells equal A's over A's data cells (cells B lacks are empty in A).
void ExpectSameTexts(const TCustomTavoGrid& A, const TCustomTavoGrid& B) {
    for (int32_t c = 1; c < A.ColCount(); ++c)
        for (int32_t r = 1; r < A.RowCount(); ++r) {
            const std::string b = c < B.ColCount() && r < B.RowCount() ? B.ForeText(c, r) : "";
            EXPECT_EQ(b, A.ForeText(c, r)) << c << "," << r;
        }
}

// Texts, a merged area, widths and a few formats.
void FillSheet(TTavoGrid& G) {
    G.SetColCount(6);
    G.SetRowCount(6);
    G.SetForeText(1, 1, "名称");
    G.SetForeText(2, 1, "Value, with comma");
    G.SetForeText(3, 1, "say \"hi\"");
    G.SetForeText(1, 2, "two\nlines");
    G.SetForeText(2, 2, "42");
    G.SetForeText(4, 4, "merged");
    G.MergeCells({4, 4, 5, 5}, false);
    G.SetColWidth(1, 120);
    G.SetColWidth(3, 45);
    TGridInternals::Model(G).UpdateFields({2, 3, 2, 3}, [](TCellInfo& I, int32_t, int32_t) {
        I.DataStyle = dsNumber;
        I.DecLength = 2;
        I.TrailingZero = true;
        I.ThousandSep = true;
        I.ForeText = "1,234.50";
        I.FontName = "DejaVu Sans";
        I.FontSize = 12;
        I.FontStyle = 1 | 2;
        I.FontColor = clRed;
        I.Color = clYellow;
        I.DrawTop = I.DrawLeft = I.DrawBottom = I.DrawRight = true;
        I.LineWidth = 2;
        I.AlignMode = taCenter;
        I.AutoWordBreak = true;
    });
}

TEST_F(PeerTest, LibreOfficeOpensOurXlsxAndWeOpenItsXlsx) {
    if (!Have("soffice")) GTEST_SKIP() << "LibreOffice (soffice) is not installed; ./dev deps-peers installs it";
    TTavoGrid a(nullptr);
    FillSheet(a);
    SaveSheetFile(a, Path("ours.xlsx"));
    // Ours through LibreOffice to CSV: every text as it stands.
    Soffice(Path("ours.xlsx"), "csv:Text - txt - csv (StarCalc):44,34,76,1");
    TTavoGrid fromCsv(nullptr);
    LoadSheetFile(fromCsv, Path("ours.csv"));
    ExpectSameTexts(a, fromCsv);
    // Ours through LibreOffice to its own XLSX, read back by us.
    fs::create_directories(dir_ / "lo");
    fs::rename(Path("ours.xlsx"), Path("lo/theirs.xlsx"));
    Soffice(Path("lo/theirs.xlsx"), "xlsx:Calc MS Excel 2007 XML");
    TTavoGrid b(nullptr);
    LoadSheetFile(b, Path("theirs.xlsx"));
    ExpectSameTexts(a, b);
    EXPECT_EQ(b.CellSpan(5, 5), (TCellRange{4, 4, 5, 5}));
    EXPECT_NEAR(b.GetColWidth(1), 120, 2);
    EXPECT_NEAR(b.GetColWidth(3), 45, 2);
    const TCellInfo& n = b.CellAt(2, 3);
    EXPECT_EQ(n.DataStyle, dsNumber);
    EXPECT_EQ(n.DecLength, 2);
    EXPECT_EQ(n.FontName, "DejaVu Sans");
    EXPECT_EQ(n.FontSize, 12);
    EXPECT_EQ(n.FontStyle, 3);
    EXPECT_EQ(n.FontColor, clRed);
    EXPECT_EQ(n.Color, clYellow);
    EXPECT_TRUE(n.DrawTop && n.DrawLeft && n.DrawBottom && n.DrawRight);
    EXPECT_EQ(n.LineWidth, 2);
    EXPECT_EQ(n.AlignMode, taCenter);
    EXPECT_TRUE(n.AutoWordBreak);
}

TEST_F(PeerTest, LibreOfficeOpensOurCsvAndWeOpenItsCsv) {
    if (!Have("soffice")) GTEST_SKIP() << "LibreOffice (soffice) is not installed; ./dev deps-peers installs it";
    TTavoGrid a(nullptr);
    FillSheet(a);
    SaveSheetFile(a, Path("ours.csv"));
    // Ours read by LibreOffice (comma, quote, UTF-8, every column as text, since a
    // CSV carries texts and LibreOffice would read "1,234.50" as a number) and
    // written as XLSX, read back by us.
    fs::create_directories(dir_ / "in");
    fs::rename(Path("ours.csv"), Path("in/ours.csv"));
    const std::string profile = "file://" + (dir_ / "profile").string();
    auto [out, status] = Shell("soffice -env:UserInstallation=" + profile +
                             " --headless --infilter='Text - txt - csv (StarCalc):44,34,76,1,1/2/2/2/3/2/4/2/5/2' --convert-to xlsx --outdir " +
                             dir_.string() + " " + Path("in/ours.csv"));
    ASSERT_EQ(status, 0) << out;
    TTavoGrid b(nullptr);
    LoadSheetFile(b, Path("ours.xlsx"));
    ExpectSameTexts(a, b);
}

TEST_F(PeerTest, OpenpyxlReadsOurFormats) {
    const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    if (Shell(python + " -c 'import openpyxl'").second != 0)
        GTEST_SKIP() << "python3-openpyxl is not installed (./dev deps installs it)";
    TTavoGrid a(nullptr);
    FillSheet(a);
    a.SetFixedRows(1);
    a.SetRowHeight(5, -1);
    SaveSheetFile(a, Path("ours.xlsx"));
    auto [out, status] = Shell(python + " " + TAVOGRID_PEER_SCRIPTS + "/read_xlsx.py " + Path("ours.xlsx"));
    ASSERT_EQ(status, 0) << out;
    for (const char* fact :
         {"sheet Sheet1\n", "freeze A2\n", "merge D4:E5\n", "width A 120 \n", "width C 45 \n", "hiddenrow 5\n",
          "cell A1 '名称' General 宋体 9.0 0 0  0 None None - left top 1", "cell B1 'Value, with comma'",
          "cell B3 1234.5 #,##0.00 DejaVu Sans 12.0 1 1  0 FFFF0000 FFFFFF00 left:medium,right:medium,top:medium,"
          "bottom:medium center center 1",
          "cell D4 'merged'"})
        EXPECT_NE(out.find(fact), std::string::npos) << fact << "\nin\n" << out;
}

TEST_F(PeerTest, ConvertToolConvertsByExtensionWithAClearStatus) {
    const std::string tool = TAVOGRID_CONVERT;
    std::ofstream(Path("in.csv")) << "a,b\r\n\"x,y\",2\r\n";
    EXPECT_EQ(Shell(tool + " " + Path("in.csv") + " " + Path("mid.xlsx")).second, 0);
    EXPECT_EQ(Shell(tool + " " + Path("mid.xlsx") + " " + Path("mid.tavogrid")).second, 0);
    EXPECT_EQ(Shell(tool + " " + Path("mid.tavogrid") + " " + Path("out.csv")).second, 0);
    EXPECT_EQ(ReadFileContents(Path("out.csv")), "a,b\r\n\"x,y\",2\r\n");
    struct TCase {
        std::string args;
        int status;
        const char* words;
    };
    const TCase cases[] = {
        {"", 1, "usage"},
        {Path("in.csv") + " " + Path("out.pdf"), 1, "unknown kind of file \".pdf\""},
        {Path("missing.csv") + " " + Path("out.csv"), 2, "missing.csv: cannot open"},
        {Path("in.csv") + " " + Path("no/such/dir.csv"), 3, "dir.csv"},
    };
    for (const TCase& c : cases) {
        auto [out, status] = Shell(tool + " " + c.args);
        EXPECT_EQ(status, c.status) << c.args << "\n" << out;
        EXPECT_NE(out.find(c.words), std::string::npos) << out;
    }
    // A damaged input names the file and the place, and nothing is written.
    std::ofstream(Path("bad.csv")) << "a,\"b\n";
    auto [out, status] = Shell(tool + " " + Path("bad.csv") + " " + Path("bad.xlsx"));
    EXPECT_EQ(status, 2);
    EXPECT_NE(out.find("bad.csv: line 1: a quoted field is not closed"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(Path("bad.xlsx")));
}

}  // namespace
}  // namespace tavo
