// XLSX: what the writer puts in comes back through the reader, files other
// programs write are read as far as a grid holds them (the rest reported), and
// hostile packages are refused with the place named and the grid unchanged.
#include <gtest/gtest.h>

#include "files/SheetFiles.h"
#include "files/XlsxStyles.h"
#include "grid/model/CellModelWrites_p.h"
#include "grid/model/CellStoreTestSupport.h"
#include "SheetPicture.h"
#include "XlsxTestSupport.h"

namespace tavo {
namespace {

using testing::GridFixture;
using testing::SheetPicture;
using testing::StoreInvariantHolds;
using testing::Workbook;

// Builds grids and XLSX packages in memory, passes them through WriteXlsx and ReadXlsx, and checks
// the cells, the load report or the ESheetFileError that results. FillFormats supplies the sheet
// for both the round trip and the truncation loop, while the other packages are assembled from XML
// fragments by Workbook, which lets a test hold markup the writer need not produce. SheetPicture,
// taken before and after a refused read, shows whether the grid was touched. The last two tests
// need no grid and call the reference, format and color helpers directly.
class XlsxTest : public GridFixture {};

// A sheet with every kind of format XLSX carries.
void FillFormats(TTavoGrid& G) {
    // Column 6 is left without content on purpose: the merged area ends at column 5, so the grid
    // read back has 6 columns, not 7.
    G.SetColCount(7);
    G.SetRowCount(8);
    G.SetFixedRows(1);
    G.SetFixedCols(1);
    G.SetColWidth(2, 150);
    // A negative extent means hidden; the round trip checks only the sign, not the value.
    G.SetColWidth(4, -1);
    G.SetRowHeight(3, 60);
    G.SetRowHeight(5, -1);
    G.SetForeText(1, 1, "标题");
    G.SetForeText(2, 2, "plain text");
    // The range is left, top, right, bottom, inclusive: columns 3 to 5 of rows 6 and 7. Its text
    // goes into the top left cell.
    G.MergeCells({3, 6, 5, 7}, false);
    G.SetForeText(3, 6, "merged");
    // Writes straight into the records of a range, so one lambda can set fields and text together.
    // A range such as {2, 3, 2, 3} is the single cell at column 2, row 3.
    auto model = [&](TCellRange R, auto F) { TGridInternals::Model(G).UpdateFields(R, F); };
    model({2, 3, 2, 3}, [](TCellInfo& I, int32_t, int32_t) {
        I.DataStyle = dsNumber;
        I.DecLength = 2;
        I.TrailingZero = true;
        I.ThousandSep = true;
        // The text already has the form the rules above give (two decimals, trailing zero,
        // thousands separator), so it can come back unchanged after being stored as a number.
        I.ForeText = "1,234.50";
    });
    model({3, 3, 3, 3}, [](TCellInfo& I, int32_t, int32_t) {
        I.DataStyle = dsDate;
        I.ForeText = "2024-02-29";
    });
    model({5, 3, 5, 3}, [](TCellInfo& I, int32_t, int32_t) {
        I.DataStyle = dsTime;
        I.ForeText = "13:45:30";
    });
    model({2, 4, 2, 4}, [](TCellInfo& I, int32_t, int32_t) {
        I.FontName = "DejaVu Sans";
        I.FontSize = 14;
        // 15 is 1 + 2 + 4 + 8, so losing any one of the four style bits fails the comparison.
        I.FontStyle = 15;
        I.FontColor = clRed;
        I.Color = clYellow;
        // Only two sides are drawn, so that the read-back can also check that left and right stay
        // off.
        I.DrawTop = I.DrawBottom = true;
        // XLSX names a border's thickness and dashing in one style word, so the dash is tried here
        // at width 1 and a thick line in the next cell.
        I.PenStyle = psDash;
        I.LineWidth = 1;
        I.AlignMode = taBottomRight;
        I.AutoWordBreak = true;
        I.ForeText = "formatted";
    });
    model({3, 4, 3, 4}, [](TCellInfo& I, int32_t, int32_t) {
        I.DrawLeft = I.DrawRight = true;
        I.LineWidth = 3;
        I.AlignMode = taCenter;
        I.AutoWordBreak = false;
        // The three color bytes differ, so swapping red and blue on one side only would give
        // 0x004080C0 and be noticed.
        I.Color = 0x00C08040;
    });
}

TEST_F(XlsxTest, WhatTheWriterPutsInComesBack) {
    TTavoGrid a(nullptr);
    FillFormats(a);
    const std::string bytes = WriteXlsx(a, "月报");
    TTavoGrid b(nullptr);
    const TSheetLoadReport report = ReadXlsx(b, bytes);
    EXPECT_EQ(report.SheetName, "月报");
    // An empty message means the reader found nothing it had to leave out.
    EXPECT_EQ(report.Message(), "");
    EXPECT_TRUE(StoreInvariantHolds(b));
    EXPECT_EQ(b.ColCount(), 6);  // up to the last column with content (the merged area's)
    // The merged area reaches row 7, and row 0 counts too, which makes 8.
    EXPECT_EQ(b.RowCount(), 8);
    EXPECT_EQ(b.FixedRows(), 1);
    EXPECT_EQ(b.FixedCols(), 1);
    EXPECT_EQ(b.GetColWidth(2), 150);
    EXPECT_LT(b.GetColWidth(4), 0);
    EXPECT_EQ(b.GetRowHeight(3), 60);
    EXPECT_LT(b.GetRowHeight(5), 0);
    EXPECT_EQ(b.GetRowHeight(2), a.DefaultRowHeight());
    EXPECT_EQ(b.ForeText(1, 1), "标题");
    EXPECT_EQ(b.ForeText(2, 2), "plain text");
    // Asks at a covered cell, not the top left one, so the span must be known across the whole
    // area.
    EXPECT_EQ(b.CellSpan(4, 7), (TCellRange{3, 6, 5, 7}));
    EXPECT_EQ(b.ForeText(3, 6), "merged");
    const TCellInfo& n = b.CellAt(2, 3);
    EXPECT_EQ(n.DataStyle, dsNumber);
    EXPECT_EQ(n.DecLength, 2);
    EXPECT_TRUE(n.ThousandSep);
    EXPECT_EQ(b.ForeText(2, 3), "1,234.50");
    EXPECT_EQ(b.CellAt(3, 3).DataStyle, dsDate);
    EXPECT_EQ(b.ForeText(3, 3), "2024-02-29");
    EXPECT_EQ(b.CellAt(5, 3).DataStyle, dsTime);
    EXPECT_EQ(b.ForeText(5, 3), "13:45:30");
    const TCellInfo& f = b.CellAt(2, 4);
    EXPECT_EQ(f.FontName, "DejaVu Sans");
    EXPECT_EQ(f.FontSize, 14);
    EXPECT_EQ(f.FontStyle, 15);
    EXPECT_EQ(f.FontColor, clRed);
    EXPECT_EQ(f.Color, clYellow);
    EXPECT_TRUE(f.DrawTop && f.DrawBottom && !f.DrawLeft && !f.DrawRight);
    EXPECT_EQ(f.PenStyle, psDash);
    EXPECT_EQ(f.AlignMode, taBottomRight);
    EXPECT_TRUE(f.AutoWordBreak);
    const TCellInfo& g = b.CellAt(3, 4);
    EXPECT_TRUE(g.DrawLeft && g.DrawRight);
    EXPECT_EQ(g.LineWidth, 3);
    EXPECT_EQ(g.AlignMode, taCenter);
    EXPECT_FALSE(g.AutoWordBreak);
    EXPECT_EQ(g.Color, 0x00C08040);
}

TEST_F(XlsxTest, WhatAGridCannotHoldIsReportedInOneMessage) {
    // A1 carries a formula with its last value, and the drawing element follows the cells; the
    // grid gets the 2 and the report counts the rest.
    const std::string sheet =
        "<sheetData><row r=\"1\"><c r=\"A1\"><f>1+1</f><v>2</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>x</t></is></c>"
        "</row></sheetData><drawing r:id=\"rId9\"/>";
    const std::string bytes = Workbook(sheet, "", "",
                                       "<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>"
                                       "<sheet name=\"Other\" sheetId=\"2\" r:id=\"rId2\"/>");
    TTavoGrid g(nullptr);
    const TSheetLoadReport r = ReadXlsx(g, bytes);
    EXPECT_EQ(g.ForeText(1, 1), "2");
    EXPECT_EQ(g.ForeText(2, 1), "x");
    EXPECT_EQ(r.Message(),
              "Not read from the file: 1 other sheet (Other); 1 formulas (their last values were read); "
              "1 images or charts.");
    // A sheet asked for by name.
    TTavoGrid h(nullptr);
    // The braces fill the first read option, the sheet name; a name the workbook lacks is an error
    // and does not fall back to the first sheet.
    EXPECT_THROW(ReadXlsx(h, bytes, {"Missing"}), ESheetFileError);
}

TEST_F(XlsxTest, SharedStringsRichTextAndBooleans) {
    // Shared string indexes start at 0, so B2 takes the second entry. Its runs join as "ri" + "ch
    // ", keeping the trailing space, and the phonetic text in rPh is left out.
    const std::string bytes = Workbook(
        "<sheetData><row r=\"2\"><c r=\"B2\" t=\"s\"><v>1</v></c><c r=\"C2\" t=\"b\"><v>1</v></c>"
        "<c r=\"D2\"><v>0.5</v></c></row></sheetData>",
        "", "<si><t>zero</t></si><si><r><t>ri</t></r><r><t xml:space=\"preserve\">ch </t></r><rPh><t>x</t></rPh></si>");
    TTavoGrid g(nullptr);
    ReadXlsx(g, bytes);
    EXPECT_EQ(g.ForeText(2, 2), "rich ");
    EXPECT_EQ(g.ForeText(3, 2), "TRUE");
    EXPECT_EQ(g.ForeText(4, 2), "0.5");
    // Row 2 is the last one used, and the grid's row 0 has no counterpart in the file, hence 3.
    EXPECT_EQ(g.RowCount(), 3);
    // Built-in formats other than the plain numbers (here 9, "0%") keep the value as text.
    TTavoGrid h(nullptr);
    // The s attribute is a zero-based index into cellXfs: s="1" leads to format 9 and s="2" to
    // format 2, "0.00".
    ReadXlsx(h, Workbook("<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>0.25</v></c><c r=\"B1\" s=\"2\"><v>3.14159</v></c>"
                         "</row></sheetData>",
                         "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"9\"/><xf numFmtId=\"2\"/></cellXfs>"));
    EXPECT_EQ(h.ForeText(1, 1), "0.25");
    EXPECT_EQ(h.CellAt(1, 1).DataStyle, dsText);
    EXPECT_EQ(h.CellAt(2, 1).DataStyle, dsNumber);
    // A number cell takes the text its format shows, so 3.14159 becomes 3.14.
    EXPECT_EQ(h.ForeText(2, 1), "3.14");
    EXPECT_EQ(g.ColCount(), 5);
}

TEST_F(XlsxTest, HostilePackagesAreRefusedNamingThePlaceAndChangeNothing) {
    // A valid sheet body to which several cases append one bad piece, so the refusal comes from
    // that piece.
    const std::string row = "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row></sheetData>";
    struct TCase {
        const char* name;
        std::string bytes;
        uint64_t limit;
        const char* words;
    };
    // The limit is 1 MiB of unpacked data (1 << 20), and the bomb's comment alone unpacks to 4
    // MiB. Column letters count in base 26: IW is 9 * 26 + 23 = 257 and IZ is 260, both valid in
    // XLSX but past the grid's column 255. The words looked for include the offending value or
    // place where there is one, so a refusal for another reason does not pass.
    const TCase cases[] = {
        {"not a zip", "PK\x03\x04 broken", 1 << 20, "not an XLSX file"},
        {"no workbook", testing::ZipOf({{"a.txt", "x"}}), 1 << 20, "xl/workbook.xml"},
        {"zip bomb", Workbook(row + "<!--" + std::string(4 << 20, ' ') + "-->"), 1 << 20,
         "refused as a zip bomb"},
        {"entity expansion",
         Workbook("<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                  "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&b;</t></is></c></row>"
                  "</sheetData></worksheet>"),
         1 << 20, "document type declaration is not allowed"},
        {"external entity",
         Workbook("<?xml version=\"1.0\"?><!DOCTYPE w SYSTEM \"file:///etc/passwd\"><worksheet/>"), 1 << 20,
         "document type declaration"},
        {"deep nesting", Workbook(std::string(100 * 3, ' ').replace(0, 300, [] {
                                      // The 300 spaces are replaced whole by 100 opening and 100
                                      // closing tags: well-formed XML, so depth is the only fault.
                                      std::string s;
                                      for (int i = 0; i < 100; ++i) s += "<x>";
                                      for (int i = 0; i < 100; ++i) s += "</x>";
                                      return s;
                                  }())),
         1 << 20, "nested deeper than"},
        {"malformed XML", Workbook("<sheetData><row></sheetData>"), 1 << 20, "xl/worksheets/sheet1.xml line 1"},
        {"row two billion",
         Workbook("<sheetData><row r=\"2000000000\"><c r=\"A2000000000\"><v>1</v></c></row></sheetData>"), 1 << 20,
         "r=\"2000000000\" is out of range"},
        {"cell reference past the sheet",
         Workbook("<sheetData><row r=\"1\"><c r=\"ZZZZ1\"><v>1</v></c></row></sheetData>"), 1 << 20,
         "cell reference \"ZZZZ1\""},
        {"value past column 255",
         Workbook("<sheetData><row r=\"1\"><c r=\"IW1\"><v>1</v></c></row></sheetData>"), 1 << 20,
         "past the grid's last column"},
        {"merge past the grid", Workbook(row + "<mergeCells><mergeCell ref=\"A1:IZ3\"/></mergeCells>"), 1 << 20,
         "merged area A1:IZ3 reaches past"},
        {"overlapping merges",
         Workbook(row + "<mergeCells><mergeCell ref=\"A1:B2\"/><mergeCell ref=\"B2:C3\"/></mergeCells>"), 1 << 20,
         "merged areas overlap"},
        {"style past the table",
         Workbook("<sheetData><row r=\"1\"><c r=\"A1\" s=\"7\"><v>1</v></c></row></sheetData>",
                  "<cellXfs count=\"1\"><xf numFmtId=\"0\"/></cellXfs>"),
         1 << 20, "style 7 is past the style table"},
        {"font past the table",
         Workbook(row, "<fonts count=\"1\"><font/></fonts><cellXfs><xf fontId=\"5\"/></cellXfs>"), 1 << 20,
         "font 5 is past the font table"},
        {"shared string past the table",
         Workbook("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>3</v></c></row></sheetData>", "", "<si><t>a</t></si>"),
         1 << 20, "shared string 3 is past the string table"},
        {"value not a number", Workbook("<sheetData><row r=\"1\"><c r=\"A1\"><v>abc</v></c></row></sheetData>"),
         1 << 20, "value \"abc\" is not a number"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTavoGrid g(nullptr);
        g.SetForeText(1, 1, "kept");
        // Text and a merged area are both present, so a read that clears or partly fills the grid
        // before failing changes the picture.
        g.MergeCells({2, 2, 3, 3}, false);
        const std::string before = SheetPicture(g);
        try {
            TXlsxReadOptions o;
            o.MaxUnpackedBytes = c.limit;
            ReadXlsx(g, c.bytes, o);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the picture is still compared.
            ADD_FAILURE() << "read";
        } catch (const ESheetFileError& e) {
            EXPECT_NE(e.Message().find(c.words), std::string::npos) << e.Message();
        }
        // Holds only if the reader leaves the grid alone until the whole package has been
        // accepted.
        EXPECT_EQ(SheetPicture(g), before);
    }
    // Every truncation of a good package is an error, never a crash.
    TTavoGrid a(nullptr);
    FillFormats(a);
    const std::string good = WriteXlsx(a);
    // Cuts fall at 0, 97, 194 and so on, starting with an empty package and stopping short of the
    // full one. A ZIP's directory is at its end, so each cut damages it.
    for (size_t n = 0; n < good.size(); n += 97) {
        TTavoGrid g(nullptr);
        EXPECT_THROW(ReadXlsx(g, good.substr(0, n)), ESheetFileError) << n;
    }
}

TEST(XlsxStyles, CellReferences) {
    struct TCase {
        const char* ref;
        bool ok;
        int32_t col, row;
    };
    // XFD is 24 * 676 + 6 * 26 + 4 = 16384, the last XLSX column, and 1048576 the last row; XFE1
    // and A1048577 are one past. Dollar signs are accepted and ignored.
    const TCase cases[] = {{"A1", true, 1, 1}, {"$B$12", true, 2, 12}, {"XFD1048576", true, 16384, 1048576},
                           {"XFE1", false, 0, 0}, {"A0", false, 0, 0}, {"A1048577", false, 0, 0},
                           {"1A", false, 0, 0}, {"A", false, 0, 0}, {"A1B", false, 0, 0}, {"AAAA1", false, 0, 0}};
    for (const TCase& c : cases) {
        int32_t col = 0, row = 0;
        EXPECT_EQ(xlsx::ParseCellRef(c.ref, col, row), c.ok) << c.ref;
        // The outputs are compared only on success; nothing is promised about them after a
        // refusal.
        if (c.ok) {
            EXPECT_EQ(std::make_pair(col, row), std::make_pair(c.col, c.row)) << c.ref;
        }
    }
}

TEST(XlsxStyles, FormatKinds) {
    using K = xlsx::TValueKind;
    // Built-in formats are known by their number alone, so the code is empty; custom formats start
    // at 164 and are judged by their code.
    EXPECT_EQ(xlsx::KindOfFormat(14, ""), K::Date);
    EXPECT_EQ(xlsx::KindOfFormat(21, ""), K::Time);
    EXPECT_EQ(xlsx::KindOfFormat(164, "yyyy\\-mm\\-dd"), K::Date);
    EXPECT_EQ(xlsx::KindOfFormat(164, "hh:mm:ss"), K::Time);
    // The bracketed locale and the quoted characters must be skipped, leaving y and m to decide.
    EXPECT_EQ(xlsx::KindOfFormat(164, "[$-804]yyyy\"年\"m\"月\";@"), K::Date);
    EXPECT_EQ(xlsx::KindOfFormat(164, "yyyy-mm-dd hh:mm"), K::DateTime);
    EXPECT_EQ(xlsx::KindOfFormat(164, "#,##0.00\" d\""), K::Number);  // a quoted d is text
    EXPECT_EQ(xlsx::KindOfFormat(49, "@"), K::Text);
    int32_t dec = 0;
    bool zeros = false, thousands = false;
    // The rules come from one section: counting the zeros after the point in both would give 6,
    // not 3.
    xlsx::NumberRulesOf("#,##0.000;[Red]-#,##0.000", dec, zeros, thousands);
    EXPECT_EQ(dec, 3);
    EXPECT_TRUE(zeros && thousands);
    EXPECT_EQ(xlsx::ColorToRgb(clRed), 0xFF0000u);
    // The text is alpha, red, green, blue: FF 00 00 FF is opaque blue.
    EXPECT_EQ(*xlsx::RgbTextToColor("FF0000FF"), clBlue);
}

}  // namespace
}  // namespace tavo
