// The exchange tables without a grid: tab-separated text both ways, the HTML
// writer read back by the HTML reader, tables as other programs write them, and
// input that must be refused or read within the limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/structure/TextExchange.h"

namespace tavo {
namespace {

// Builds small exchange tables by hand, passes them through the TSV and HTML writers and readers,
// and feeds the readers literal text in the shapes other programs produce. Cells are listed row by
// row and At takes the column first, then the row. The readers return an optional table: an empty
// one can be a valid result, while too large an input gives none. ReadHtmlDocument also tells a
// refusal apart from a document that simply has no table. Table derives the row count by division,
// so Cols must not be zero and should divide the number of texts.
TExchangeTable Table(int32_t Cols, std::vector<std::string> Texts) {
    TExchangeTable t;
    t.Cols = Cols;
    t.Rows = static_cast<int32_t>(Texts.size()) / Cols;
    t.Cells.resize(Texts.size());
    for (size_t i = 0; i < Texts.size(); ++i) t.Cells[i].Text = Texts[i];
    return t;
}

// Covered cells are included, so the result has one entry for each cell of the grid, row by row.
std::vector<std::string> Texts(const TExchangeTable& T) {
    std::vector<std::string> out;
    for (const auto& c : T.Cells) out.push_back(c.Text);
    return out;
}

// ---------------------------------------------------------------- TSV

TEST(TextExchangeTsv, WritesRowsByNewlineAndQuotesTextsHoldingTabsBreaksOrQuotes) {
    const TExchangeTable t = Table(3, {"a", "b c", "", "x\ty", "two\nlines", "say \"hi\""});
    // A space alone needs no quotes; a tab, a line break or a quote does, and inner quotes are
    // doubled. The empty third cell is still marked by the tab before the row's end, which lets
    // the reader find three columns again.
    EXPECT_EQ(WriteTsv(t), "a\tb c\t\n\"x\ty\"\t\"two\nlines\"\t\"say \"\"hi\"\"\"\n");
    auto back = ReadTsv(WriteTsv(t));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Cols, 3);
    EXPECT_EQ(back->Rows, 2);
    EXPECT_EQ(Texts(*back), Texts(t));
}

TEST(TextExchangeTsv, CoveredCellsAreWrittenEmpty) {
    TExchangeTable t = Table(2, {"m", "hidden"});
    t.Cells[0].ColSpan = 2;
    t.Cells[1].Covered = true;
    // The covered cell's text is dropped but its tab stays, so the cells after a merge would keep
    // their columns.
    EXPECT_EQ(WriteTsv(t), "m\t\n");
}

// Cells holds the expected texts row by row, padding included, so its size is Cols times Rows.
struct TTsvCase {
    const char* Name;
    std::string Text;
    int32_t Cols, Rows;
    std::vector<std::string> Cells;
};

TEST(TextExchangeTsv, ReadsTextAsSpreadsheetProgramsWriteIt) {
    // A final line break ends the last row and does not start an empty one. The widest row sets
    // the width: rows of 1, 3 and 2 fields become 3 by 3 with empty texts. Line breaks inside
    // quotes are kept byte for byte. The lone byte e9 is not valid UTF-8, so it is taken as
    // Latin-1 and comes out as c3 a9. The NUL case gives its length, because a plain literal would
    // end at the NUL.
    const std::vector<TTsvCase> cases = {
        {"crlf rows, final break", "a\tb\r\nc\td\r\n", 2, 2, {"a", "b", "c", "d"}},
        {"no final break", "a\tb\nc\td", 2, 2, {"a", "b", "c", "d"}},
        {"old mac breaks", "a\rb\r", 1, 2, {"a", "b"}},
        {"ragged rows padded", "a\nb\tc\td\ne\t\n", 3, 3, {"a", "", "", "b", "c", "d", "e", "", ""}},
        {"quoted field over lines (Excel)", "\"l1\r\nl2\"\tx\r\n", 2, 1, {"l1\r\nl2", "x"}},
        {"stray quote inside a field kept", "5\" disk\tok\n", 2, 1, {"5\" disk", "ok"}},
        {"unclosed quote runs to the end", "\"open\tstill\nmore", 1, 1, {"open\tstill\nmore"}},
        {"text after a closing quote kept", "\"a\"b\tc\n", 2, 1, {"ab", "c"}},
        {"trailing tab gives an empty cell", "a\t\n", 2, 1, {"a", ""}},
        {"latin-1 bytes read as latin-1", "caf\xe9\n", 1, 1, {"caf\xc3\xa9"}},
        {"utf-8 kept", "\xe4\xb8\xad\xe6\x96\x87\n", 1, 1, {"\xe4\xb8\xad\xe6\x96\x87"}},
        {"NUL bytes dropped", std::string("a\0b\n", 4), 1, 1, {"ab"}},
        {"empty text, empty table", "", 0, 0, {}},
    };
    for (const TTsvCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto t = ReadTsv(c.Text);
        // Empty text has to pass here too: it gives a table of no rows and no columns, not a
        // refusal.
        ASSERT_TRUE(t);
        EXPECT_EQ(t->Cols, c.Cols);
        EXPECT_EQ(t->Rows, c.Rows);
        EXPECT_EQ(Texts(*t), c.Cells);
        // The texts-only reader a paste of plain text uses gives the same table.
        auto texts = ReadTsvTexts(c.Text);
        ASSERT_TRUE(texts);
        EXPECT_EQ(texts->Cols, c.Cols);
        EXPECT_EQ(texts->Rows, c.Rows);
        EXPECT_EQ(texts->Texts, c.Cells);
    }
}

TEST(TextExchangeTsv, TablesBeyondTheLimitsAreRefusedWhole) {
    // The limits are small enough for each refused input below to break just one of them. For
    // example, four fields in one row exceed the columns but stay within five cells.
    TExchangeLimits limits;
    limits.MaxCols = 3;
    limits.MaxRows = 2;
    limits.MaxCells = 5;
    limits.MaxTextBytes = 64;
    EXPECT_FALSE(ReadTsv("a\tb\tc\td\n", limits)) << "four columns";
    EXPECT_FALSE(ReadTsv("a\nb\nc\n", limits)) << "three rows";
    EXPECT_FALSE(ReadTsv("a\tb\tc\nd\te\tf\n", limits)) << "six cells";
    EXPECT_FALSE(ReadTsv(std::string(65, 'x'), limits)) << "too long";
    // Cells are counted after padding: a row of three and a row of one make 3 by 2, which is six.
    // The next input pads to 2 by 2, which is four, and passes.
    EXPECT_FALSE(ReadTsv("a\tb\tc\nd\n", limits)) << "five cells given, six once padded";
    EXPECT_TRUE(ReadTsv("a\tb\nc\n", limits)) << "within the limits once padded";
    EXPECT_FALSE(ReadTsvTexts("a\tb\tc\nd\n", limits)) << "the texts-only reader keeps the limits";
    EXPECT_FALSE(ReadTsvTexts(std::string(65, 'x'), limits));
}

// ---------------------------------------------------------------- HTML round trip

TEST(TextExchangeHtml, WrittenTableReadsBackWithSpansFormatsAndTexts) {
    TExchangeTable t = Table(3, {"<a & b>", "", "x", "line1\nline2", "\xe4\xb8\xad", "\"q\""});
    // A merge needs both marks: the span on its first cell and Covered on the cells below it in
    // the span.
    t.At(0, 0).ColSpan = 2;
    t.At(1, 0).Covered = true;
    // This is a reference into t, so the lines below change the table itself, and f later serves
    // as the expected format.
    TExchangeFormat& f = t.At(0, 0).Format;
    f.FontName = "Noto Sans CJK SC";
    f.FontSize = 14;
    f.Bold = true;
    f.Italic = true;
    f.Underline = true;
    // Colours are held as red, green, blue from the high byte down, so this is pure red and is
    // written as #ff0000.
    f.FontColor = 0xFF0000;
    f.Background = 0x00FF00;
    // Alignment is held as a number: 0 is left, 1 centre and 2 right. Vertically, 1 is middle and
    // 2 bottom.
    f.HAlign = 1;
    f.VAlign = 2;
    f.Border[0] = true;
    // The format fields are optional, so false says "no border" and is not the same as leaving the
    // side unset.
    f.Border[1] = false;
    f.Border[2] = true;
    f.Border[3] = false;
    f.BorderWidth = 2;
    // An explicit false must survive the round trip as false and not come back as unset.
    t.At(2, 1).Format.Bold = false;
    t.At(2, 1).Format.HAlign = 2;

    const std::string html = WriteHtml(t);
    EXPECT_NE(html.find("colspan=\"2\""), std::string::npos);
    EXPECT_NE(html.find("<b><i><u>"), std::string::npos) << "legacy markup beside the CSS";
    EXPECT_NE(html.find("bgcolor=\"#00ff00\""), std::string::npos);
    // The size attribute knows only coarse steps, and step 4 stands for 14 points here. The style
    // sheet carries the exact size for readers that use it.
    EXPECT_NE(html.find("<font class=\"c0\" face=\"Noto Sans CJK SC\" color=\"#ff0000\" size=\"4\">"), std::string::npos);
    EXPECT_NE(html.find("td.c0{"), std::string::npos) << "the format as a class of the style sheet";
    EXPECT_NE(html.find("font-weight:bold"), std::string::npos);
    EXPECT_NE(html.find("font.c0{font-size:14pt}"), std::string::npos) << "the exact points beside the legacy step";

    auto back = ReadHtml(html);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Cols, 3);
    ASSERT_EQ(back->Rows, 2);
    EXPECT_EQ(back->At(0, 0).Text, "<a & b>");
    EXPECT_EQ(back->At(0, 0).ColSpan, 2);
    EXPECT_TRUE(back->At(1, 0).Covered);
    EXPECT_EQ(back->At(0, 1).Text, "line1\nline2");
    EXPECT_EQ(back->At(1, 1).Text, "\xe4\xb8\xad");
    EXPECT_EQ(back->At(2, 1).Text, "\"q\"");
    // The format is compared as a whole, so a field that was changed or lost on the way fails
    // here.
    EXPECT_EQ(back->At(0, 0).Format, f);
    EXPECT_EQ(back->At(2, 1).Format.Bold, std::optional<bool>(false));
    EXPECT_EQ(back->At(2, 1).Format.HAlign, std::optional<int>(2));
}

// ---------------------------------------------------------------- as other programs write it

// The shape of a spreadsheet program's HTML clipboard (Windows' CF_HTML header,
// Office namespaces, a style sheet of classes inside a comment, conditional
// comments, same-cell line breaks, merged cells with the covered ones left out).
const char* const OfficeSpreadsheetHtml =
    "Version:1.0\r\nStartHTML:0000000105\r\nEndHTML:0000001000\r\nStartFragment:0000000500\r\n"
    "EndFragment:0000000900\r\n"
    "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"\r\n"
    "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">\r\n<head>\r\n"
    "<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">\r\n"
    "<style>\r\n<!--table\r\n\t{mso-displayed-decimal-separator:\"\\.\";}\r\n"
    "td\r\n\t{padding-top:1px; color:black; font-size:11.0pt; font-weight:400; font-family:Calibri, sans-serif;"
    " vertical-align:bottom; border:none;}\r\n"
    ".xl65\r\n\t{font-weight:700; text-align:center; background:yellow; mso-pattern:black none;}\r\n"
    ".xl66\r\n\t{color:red; font-style:italic; border-top:.5pt solid windowtext;}\r\n-->\r\n</style>\r\n"
    "</head>\r\n<body link=\"#0563C1\" vlink=\"#954F72\">\r\n"
    "<table border=0 cellpadding=0 cellspacing=0 width=128 style='border-collapse:collapse;width:96pt'>\r\n"
    "<!--StartFragment-->\r\n"
    " <tr height=20 style='height:15.0pt'>\r\n"
    "  <td colspan=2 height=20 class=xl65 width=128 style='height:15.0pt;width:96pt'>Total</td>\r\n"
    " </tr>\r\n"
    " <tr height=20 style='height:15.0pt'>\r\n"
    "  <td height=20 class=xl66 align=right>1,234.50</td>\r\n"
    "  <td>first<br style='mso-data-placement:same-cell' />second</td>\r\n"
    " </tr>\r\n"
    "<!--EndFragment-->\r\n</table>\r\n</body>\r\n</html>\r\n";

// A word processor / office suite writing legacy markup in another encoding.
const char* const LegacyLatin1Html =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n<HTML><HEAD>"
    "<META HTTP-EQUIV=\"CONTENT-TYPE\" CONTENT=\"text/html; charset=iso-8859-1\"></HEAD><BODY>"
    "<TABLE FRAME=VOID CELLSPACING=0 COLS=2 RULES=NONE BORDER=0><TBODY>"
    "<TR><TD WIDTH=86 HEIGHT=17 ALIGN=LEFT BGCOLOR=\"#FFFF00\"><B><FONT FACE=\"Liberation Serif\" COLOR=\"#C9211E\" "
    "SIZE=4>Caf\xe9</FONT></B></TD>"
    "<TD ROWSPAN=2 VALIGN=MIDDLE ALIGN=CENTER><I><U>tall</U></I></TD></TR>"
    "<TR><TD ALIGN=RIGHT SDVAL=\"3\" SDNUM=\"1033;\">3</TD></TR>"
    "</TBODY></TABLE></BODY></HTML>";

// A browser's copy of a web table: head and body sections, header cells,
// entities named and numeric, nested and doubled markup, inline CSS only.
const char* const BrowserHtml =
    "<meta charset='utf-8'><table style=\"color: rgb(0, 0, 255); font-family: Arial\"><thead><tr>"
    "<th style=\"font-weight: bold; text-align: left\">Name</th><th>Price&nbsp;&euro;</th></tr></thead>"
    "<tbody><tr><td><span style=\"font-weight:bold\"><b><b>Tom &amp; Jerry</b></b></span></td>"
    "<td style=\"background-color: #eee\">&#49;&#x32;3</td></tr>"
    "<tr><td>  spaced   out\n text </td><td><div>para 1</div><div>para 2</div></td></tr></tbody></table>";

// The formats of one cell come from several places: the td rule gives font, size and vertical
// alignment, while the cell's class overrides weight, alignment and background. The rules sit
// inside an HTML comment within the style element and still have to be read, and the header lines
// before the html tag must not end up in the table.
TEST(TextExchangeHtml, OfficeSpreadsheetClipboardPastesWithMergesClassesAndBreaks) {
    auto t = ReadHtml(OfficeSpreadsheetHtml);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->Cols, 2);
    ASSERT_EQ(t->Rows, 2);
    const TExchangeCell& total = t->At(0, 0);
    EXPECT_EQ(total.Text, "Total");
    EXPECT_EQ(total.ColSpan, 2);
    // The source has only one td in this row; the second column exists as a cell because of the
    // colspan.
    EXPECT_TRUE(t->At(1, 0).Covered);
    EXPECT_EQ(total.Format.Bold, std::optional<bool>(true));
    EXPECT_EQ(total.Format.HAlign, std::optional<int>(1));
    EXPECT_EQ(total.Format.Background, std::optional<uint32_t>(0xFFFF00));
    // The rule lists "Calibri, sans-serif"; only the first family is taken.
    EXPECT_EQ(total.Format.FontName, std::optional<std::string>("Calibri")) << "from the td rule";
    EXPECT_EQ(total.Format.FontSize, std::optional<int32_t>(11));
    EXPECT_EQ(total.Format.VAlign, std::optional<int>(2));
    const TExchangeCell& number = t->At(0, 1);
    EXPECT_EQ(number.Text, "1,234.50");
    EXPECT_EQ(number.Format.FontColor, std::optional<uint32_t>(0xFF0000));
    EXPECT_EQ(number.Format.Italic, std::optional<bool>(true));
    // This comes from the align attribute, since neither the td rule nor the class xl66 sets an
    // alignment.
    EXPECT_EQ(number.Format.HAlign, std::optional<int>(2));
    // The td rule turns the borders off and the class then sets only the top one, so index 0, the
    // top side, is true and the others stay false.
    EXPECT_EQ(number.Format.Border[0], std::optional<bool>(true));
    EXPECT_EQ(number.Format.Border[1], std::optional<bool>(false)) << "border:none of the td rule";
    EXPECT_EQ(t->At(1, 1).Text, "first\nsecond");
}

TEST(TextExchangeHtml, LegacyMarkupInADeclaredEncodingPastes) {
    auto t = ReadHtml(LegacyLatin1Html);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->Cols, 2);
    ASSERT_EQ(t->Rows, 2);
    const TExchangeCell& cafe = t->At(0, 0);
    // The single byte e9 is converted by the declared charset, so it arrives as the two UTF-8
    // bytes c3 a9.
    EXPECT_EQ(cafe.Text, "Caf\xc3\xa9");
    EXPECT_EQ(cafe.Format.Bold, std::optional<bool>(true));
    EXPECT_EQ(cafe.Format.FontName, std::optional<std::string>("Liberation Serif"));
    EXPECT_EQ(cafe.Format.FontColor, std::optional<uint32_t>(0xC9211E));
    // The markup says SIZE=4, which is read as 14 points, the same pair the writer uses.
    EXPECT_EQ(cafe.Format.FontSize, std::optional<int32_t>(14));
    EXPECT_EQ(cafe.Format.Background, std::optional<uint32_t>(0xFFFF00));
    // Left is written out in the markup, so the value is 0 and not unset.
    EXPECT_EQ(cafe.Format.HAlign, std::optional<int>(0));
    const TExchangeCell& tall = t->At(1, 0);
    EXPECT_EQ(tall.RowSpan, 2);
    EXPECT_EQ(tall.Format.Italic, std::optional<bool>(true));
    EXPECT_EQ(tall.Format.Underline, std::optional<bool>(true));
    EXPECT_EQ(tall.Format.VAlign, std::optional<int>(1));
    // The second row has a single td. It goes to column 0, and column 1 is taken by the cell
    // reaching down from above.
    EXPECT_TRUE(t->At(1, 1).Covered);
    EXPECT_EQ(t->At(0, 1).Text, "3");
}

// A fragment that declares nothing (as a program puts HTML on the clipboard) is UTF-8.
TEST(TextExchangeHtml, UndeclaredTextIsReadAsUtf8) {
    auto t = ReadHtml("<table><tr><td><b>\xe5\x90\x88\xe5\xb9\xb6</b></td><td>Caf\xc3\xa9</td></tr></table>");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->At(0, 0).Text, "\xe5\x90\x88\xe5\xb9\xb6");
    EXPECT_EQ(t->At(1, 0).Text, "Caf\xc3\xa9");
}

TEST(TextExchangeHtml, BrowserTableWithSectionsEntitiesAndNestedMarkupPastes) {
    auto t = ReadHtml(BrowserHtml);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->Cols, 2);
    // The header row and the two body rows are counted as one run of rows, whichever section they
    // stand in.
    ASSERT_EQ(t->Rows, 3);
    EXPECT_EQ(t->At(0, 0).Text, "Name");
    // The non-breaking space is read as an ordinary space, and the euro sign becomes its three
    // UTF-8 bytes.
    EXPECT_EQ(t->At(1, 0).Text, "Price \xe2\x82\xac");
    EXPECT_EQ(t->At(0, 1).Text, "Tom & Jerry");
    EXPECT_EQ(t->At(0, 1).Format.Bold, std::optional<bool>(true));
    EXPECT_EQ(t->At(0, 1).Format.FontColor, std::optional<uint32_t>(0x0000FF)) << "from the table's style";
    EXPECT_EQ(t->At(0, 1).Format.FontName, std::optional<std::string>("Arial"));
    // "&#49;" is the digit 1 in decimal and "&#x32;" the digit 2 in hexadecimal; the 3 is plain
    // text.
    EXPECT_EQ(t->At(1, 1).Text, "123");
    EXPECT_EQ(t->At(1, 1).Format.Background, std::optional<uint32_t>(0xEEEEEE));
    // Runs of spaces and line breaks shrink to one space, and those at the ends are dropped.
    EXPECT_EQ(t->At(0, 2).Text, "spaced out text");
    // Each div starts a new line, but no break is left after the last one.
    EXPECT_EQ(t->At(1, 2).Text, "para 1\npara 2");
}

// ---------------------------------------------------------------- bad input

TEST(TextExchangeHtml, NoTableOrNothingAtAllIsNoTable) {
    EXPECT_FALSE(ReadHtml(""));
    EXPECT_FALSE(ReadHtml("<p>just a paragraph</p>"));
    // The length is given because the first byte is a NUL, which would end a plain literal and
    // leave nothing to test.
    EXPECT_FALSE(ReadHtml(std::string("\x00\xff\xfe\x01garbage", 11)));
}

TEST(TextExchangeHtml, HostileTablesAreCutOrRefusedWithinTheLimits) {
    // An enormous colspan is cut to 1000 columns, as browsers cut it.
    auto wide = ReadHtml("<table><tr><td colspan=99999999999>w</td><td>x</td></tr></table>");
    ASSERT_TRUE(wide);
    // The first cell takes columns 0 to 999, so the table is 1001 wide and "x" lands in column
    // 1000. The written span does not fit in 32 bits, so its parsing has to cope with overflow.
    EXPECT_EQ(wide->Cols, 1001);
    EXPECT_EQ(wide->At(1000, 0).Text, "x");
    // A rowspan beyond the table's rows is cut to them.
    auto tall = ReadHtml("<table><tr><td rowspan=65534>t</td></tr><tr><td>u</td></tr></table>");
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->Rows, 2);
    EXPECT_EQ(tall->At(0, 0).RowSpan, 2);
    EXPECT_EQ(tall->At(1, 1).Text, "u");
    // Spans that run into each other are cut where they meet.
    auto clash = ReadHtml("<table><tr><td>a</td><td rowspan=2>b</td></tr><tr><td colspan=3>c</td></tr></table>");
    ASSERT_TRUE(clash);
    // "b" reaches down into column 1 of the second row, so "c", which asks for three columns from
    // column 0, gets only one.
    EXPECT_EQ(clash->At(0, 1).ColSpan, 1);
    // Unclosed tags are closed by the parser.
    auto unclosed = ReadHtml("<table><tr><td><b>one<td>two<tr><td>three");
    ASSERT_TRUE(unclosed);
    EXPECT_EQ(unclosed->Cols, 2);
    EXPECT_EQ(unclosed->Rows, 2);
    EXPECT_EQ(unclosed->At(1, 0).Text, "two");
    // Nesting costs no stack: as deep as the limit is read, deeper is refused.
    auto nested = [](int Depth) {
        // The spans are left unclosed on purpose: only the depth matters.
        std::string deep = "<table><tr><td>";
        for (int i = 0; i < Depth; ++i) deep += "<span>";
        return deep + "deep</td></tr></table>";
    };
    EXPECT_TRUE(ReadHtml(nested(200)));
    EXPECT_TRUE(ReadHtmlDocument(nested(100000)).Refused);
    // Too many cells for the limits: refused whole.
    TExchangeLimits limits;
    limits.MaxCells = 1000;
    // The first row alone is exactly at the limit. The second row is padded to the same width,
    // which makes 2000 cells.
    EXPECT_FALSE(ReadHtml("<table><tr><td colspan=1000>a</td></tr><tr><td>b</td></tr></table>", limits));
    limits = {};
    limits.MaxCols = 10;
    // A span over the column limit leads to a refusal and is not cut to fit, unlike the spans
    // above.
    EXPECT_FALSE(ReadHtml("<table><tr><td colspan=11>a</td></tr></table>", limits));
}

// The shapes that made libxml2 (or the reader) slower than the document is long:
// each is read up to its bound and refused past it, never cut silently.
TEST(TextExchangeHtml, DocumentsBeyondWhatTheParserIsGivenAreRefused) {
    // Each attribute gets its own number, as in a0 and a1, so the names are distinct and all of
    // them count as separate attributes.
    auto tagWith = [](int Attributes, std::string_view Name = "a") {
        std::string tag = "<table><tr><td";
        for (int i = 0; i < Attributes; ++i) tag += " " + std::string(Name) + std::to_string(i) + "=\"v\"";
        return tag + ">x</td></tr></table>";
    };
    TExchangeLimits limits;
    struct TCase {
        const char* Name;
        std::string Html;
        bool Refused;
    };
    // Stray end tags before the table (the reading stops where the table ends).
    std::string manyErrors;
    for (int i = 0; i < 80000; ++i) manyErrors += "</b>";  // 320 KB: one error every four bytes
    // A valid table closes the text, so a refusal here comes from the errors and not from a
    // missing table.
    manyErrors += tagWith(1);
    // 2000 stray tags in about 208 KB are roughly one error per hundred bytes, which is still
    // accepted.
    std::string fewErrors = std::string(200000, ' ');
    for (int i = 0; i < 2000; ++i) fewErrors += "</b>";
    fewErrors += tagWith(1);
    // "<b" followed by 124 words looks like a tag with that many attributes. Inside a script it is
    // only text, so counting it would refuse a good document.
    std::string scriptText = "<script>if (a <b c d e f g h i j k l m n o p q r s t u v w x y z";
    for (int i = 0; i < 100; ++i) scriptText += " w" + std::to_string(i);
    scriptText += ") {}</script>" + tagWith(2);
    std::string utf16;
    // A zero byte after each character turns the text into little-endian UTF-16, where "<td" no
    // longer stands as three adjacent bytes.
    for (char c : tagWith(65)) utf16 += std::string{c, '\0'};
    // These cases use the default limits and must be built before limits is changed further down.
    // In the comment case, substr(14) cuts off the leading "<table><tr><td", which leaves the
    // hundred attributes to follow "<p" inside the comment.
    const TCase cases[] = {
        {"AttributesUpToTheLimit", tagWith(limits.MaxHtmlAttributes), false},
        {"OneAttributeTooMany", tagWith(limits.MaxHtmlAttributes + 1), true},
        {"RepeatedAttributes", [] {
             std::string t = "<table><tr><td";
             // The same name is repeated here, so the bound has to count attributes as written and
             // not distinct names.
             for (int i = 0; i < 80000; ++i) t += " a";
             return t + ">x</td></tr></table>";
         }(), true},
        {"AttributesInAQuotedValueAreText", "<table><tr><td title=\"" + std::string(500, ' ') + "a b c d e f g h i j k "
                                            "l m n o p q r s t u v w x y z 1 2 3 4 5 6 7 8 9 a b c d e f g h i j k l m n "
                                            "o p q r s t u v w x y z 1 2 3 4 5\">x</td></tr></table>", false},
        {"AttributesInACommentAreText", "<!-- <p" + std::string(10, ' ') + tagWith(100).substr(14) + " -->" + tagWith(1),
         false},
        {"ScriptTextIsNotMarkup", scriptText, false},
        {"Utf16MarkupIsCountedToo", utf16, true},
        {"FewErrorsForItsSize", fewErrors, false},
        {"AnErrorEveryFourBytes", manyErrors, true},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        const THtmlReading r = ReadHtmlDocument(k.Html, limits);
        EXPECT_EQ(r.Refused, k.Refused);
        // A refused document gives no table at all, not even a partial one.
        EXPECT_EQ(r.Table.has_value(), !k.Refused);
    }
    // The size bound, and a table beyond the cell limits, are refusals as well.
    limits.MaxTextBytes = 100;
    // Ten attributes make the text 104 bytes long, just over the bound of 100.
    EXPECT_TRUE(ReadHtmlDocument(tagWith(10), limits).Refused);
    // Back to the defaults, so that only the cell limit can cause the next refusal.
    limits = {};
    limits.MaxCells = 4;
    EXPECT_TRUE(ReadHtmlDocument("<table><tr><td colspan=5>a</td></tr></table>", limits).Refused);
    // No table at all is no refusal.
    EXPECT_FALSE(ReadHtmlDocument("<p>text</p>").Refused);
}

TEST(TextExchangeHtml, StyleRulesAreReadWholeAndNamedInAnyNumber) {
    // A rule spread over several style elements and longer than 64 KB in all: its
    // last declaration still counts. Classes apply in the order named, rows too.
    std::string html = "<style>.big { color: red }</style><style>.big {";
    // Each declaration is 16 bytes, so this rule alone holds 128,000 bytes.
    for (int i = 0; i < 8000; ++i) html += " font-size: 9pt;";
    // The td.big rule comes later and is more specific than .big, so blue has to replace red while
    // the font size from .big remains.
    html += " }</style><style>td.big { color: blue } .b2 { font-weight: bold } .r { background: #00ff00 }</style>"
            "<table>";
    for (int r = 0; r < 3; ++r) {
        html += "<tr class=\"r\"><td class=\"";
        // The class that sets bold is named after 300 others, so it is missed if the list of names
        // is cut short.
        for (int i = 0; i < 300; ++i) html += "big ";
        html += "b2\">" + std::to_string(r) + "</td></tr>";
    }
    html += "</table>";
    const auto t = ReadHtml(html);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->Rows, 3);
    for (int32_t r = 0; r < 3; ++r) {
        const TExchangeFormat& f = t->At(0, r).Format;
        EXPECT_EQ(f.FontColor, std::optional<uint32_t>(0x0000FF)) << r;
        EXPECT_EQ(f.FontSize, std::optional<int32_t>(9)) << r;
        EXPECT_EQ(f.Bold, std::optional<bool>(true)) << r;
        EXPECT_EQ(f.Background, std::optional<uint32_t>(0x00FF00)) << "the row's class, row " << r;
    }
}

TEST(TextExchangeHtml, CssColoursInTheirCommonForms) {
    EXPECT_EQ(ParseCssColor("#A0b1C2"), std::optional<uint32_t>(0xA0B1C2));
    // Each short digit is doubled: f, a, 0 becomes ff, aa, 00.
    EXPECT_EQ(ParseCssColor("#fa0"), std::optional<uint32_t>(0xFFAA00));
    // Six hex digits without the hash sign are accepted too.
    EXPECT_EQ(ParseCssColor("FFFF00"), std::optional<uint32_t>(0xFFFF00));
    // A component above 255 is cut to 255, so 300 becomes ff.
    EXPECT_EQ(ParseCssColor("rgb(1, 2, 300)"), std::optional<uint32_t>(0x0102FF));
    EXPECT_EQ(ParseCssColor("Red"), std::optional<uint32_t>(0xFF0000));
    // Two components are not filled up with a default: the colour counts as unreadable and nothing
    // is returned.
    EXPECT_FALSE(ParseCssColor("rgb(1,2)"));
    EXPECT_FALSE(ParseCssColor("notacolour"));
    EXPECT_FALSE(ParseCssColor(""));
}

}  // namespace
}  // namespace tavo
