// CSV and TSV: RFC 4180 quoting both ways, separators and encodings found on
// reading, clear errors that name the line and leave the grid as it was.
#include <gtest/gtest.h>

#include "files/SheetFiles.h"
#include "grid/model/CellStoreTestSupport.h"
#include "platform/runtime/Encoding.h"
#include "SheetPicture.h"

namespace tavo {
namespace {

using testing::GridFixture;
using testing::SheetPicture;
using testing::StoreInvariantHolds;

// The grid's data texts, one line per row, fields joined by '|'.
std::string Texts(const TCustomTavoGrid& G) {
    std::string s;
    // Row 0 and column 0 hold titles, and both counts include them: one record of two fields gives
    // ColCount 3 and RowCount 2.
    for (int32_t r = 1; r < G.RowCount(); ++r) {
        for (int32_t c = 1; c < G.ColCount(); ++c) s += (c > 1 ? "|" : "") + G.ForeText(c, r);
        s += "\n";
    }
    return s;
}

class CsvTest : public GridFixture {};

TEST_F(CsvTest, ReadsQuotingSeparatorsAndEncodings) {
    struct TCase {
        const char* name;
        std::string bytes;
        // Empty options leave separator and encoding to detection; {'\t'} fixes only the
        // separator.
        TCsvOptions options;
        std::string texts;
    };
    // Short records are filled up to the widest one, so "a" becomes "a||" beside "b,c,d". An empty
    // line between records is a row, while empty lines after the last record are dropped.
    const TCase cases[] = {
        {"plain comma", "a,b,c\r\n1,2,3\r\n", {}, "a|b|c\n1|2|3\n"},
        {"quotes, separators and line breaks inside",
         "\"x,y\",\"say \"\"hi\"\"\",\"two\r\nlines\"\n", {}, "x,y|say \"hi\"|two\r\nlines\n"},
        {"ragged records and an empty line", "a\n\nb,c,d\n", {}, "a||\n||\nb|c|d\n"},
        {"no line end at the end", "a,b\n1,2", {}, "a|b\n1|2\n"},
        {"spaces kept", " a , b \n", {}, " a | b \n"},
        {"semicolon found", "a;b;c\n1;2,5;3\n", {}, "a|b|c\n1|2,5|3\n"},
        {"tab found", "a\tb\n1\t2\n", {}, "a|b\n1|2\n"},
        {"tab given keeps commas", "a,b\tc\n", {'\t'}, "a,b|c\n"},
        {"UTF-8 mark", "\xEF\xBB\xBF名称,值\n", {}, "名称|值\n"},
        {"GB18030 found", Utf8ToGB18030("名称,值\n宋体,1\n"), {}, "名称|值\n宋体|1\n"},
        {"trailing empty lines are not rows", "a\n\n\n", {}, "a\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new grid for each case, so no text or size is left from the one before.
        TTavoGrid g(nullptr);
        ReadCsv(g, c.bytes, c.options);
        EXPECT_EQ(Texts(g), c.texts);
        EXPECT_TRUE(StoreInvariantHolds(g));
    }
}

TEST_F(CsvTest, BadInputNamesTheLineAndChangesNothing) {
    struct TCase {
        const char* name;
        std::string bytes;
        TCsvOptions options;
        const char* words;
    };
    const TCase cases[] = {
        {"quote left open", "a,b\nc,\"d\ne\n", {}, "line 2: a quoted field is not closed"},
        {"quote inside a field", "a,b\nc,d\"e\n", {}, "line 2: a quote in the middle"},
        {"text after a closing quote", "a\n\"b\"c\n", {}, "line 2"},
        {"record past the bound", "a\n" + std::string(300000, 'x') + "\n", {0, TTextEncoding::Detect, 100000},
         "line 2: a record is longer than 100000 bytes"},
        {"open quote past the bound", "\"" + std::string(300000, 'x'), {0, TTextEncoding::Detect, 100000},
         "longer than 100000 bytes"},
        {"too many fields", std::string(300, ','), {}, "at most 255 columns"},
        {"neither encoding", "ok\n\xFF\xFF\xFF\n", {}, "line 2, byte 3: the text is neither UTF-8 nor GB18030"},
        {"not UTF-8 when told", "ok\n\xC3(\n", {0, TTextEncoding::Utf8}, "line 2, byte 3: the text is not UTF-8"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTavoGrid g(nullptr);
        // The text and the merged area give the grid something to lose, so a read that fails
        // halfway shows up in the picture.
        g.SetForeText(1, 1, "kept");
        g.MergeCells({2, 2, 3, 3}, false);
        const std::string before = SheetPicture(g);
        try {
            ReadCsv(g, c.bytes, c.options);
            ADD_FAILURE() << "read";
        } catch (const ESheetFileError& e) {
            EXPECT_NE(e.Message().find(c.words), std::string::npos) << e.Message();
        }
        EXPECT_EQ(SheetPicture(g), before);
    }
}

TEST_F(CsvTest, WritesTheUsedRangeWithQuotesWhereNeededAndReadsItBack) {
    TTavoGrid g(nullptr);
    // The grid is larger than its texts, which end at column 4 and row 4, so the output shows that
    // empty cells outside that range are not written.
    g.SetColCount(8);
    g.SetRowCount(9);
    g.SetForeText(1, 1, "plain");
    g.SetForeText(2, 1, "a,b");
    g.SetForeText(3, 2, "say \"hi\"");
    g.SetForeText(1, 3, "two\nlines");
    g.SetForeText(4, 3, " padded ");
    g.SetForeText(2, 4, "宋体");
    // Each record has four fields, empty ones included. A separator, quote, line break or outer
    // blank brings quotes; a quote inside is doubled. Records end in "\r\n", but the "\n" inside a
    // field stays as it is.
    EXPECT_EQ(WriteCsv(g), "plain,\"a,b\",,\r\n,,\"say \"\"hi\"\"\",\r\n\"two\nlines\",,,\" padded \"\r\n,宋体,,\r\n");
    // With a tab as separator, "a,b" needs no quotes.
    EXPECT_EQ(WriteCsv(g, {'\t'}).substr(0, 12), "plain\ta,b\t\t\r");
    EXPECT_TRUE(WriteCsv(g, {';', TTextEncoding::GB18030}).ends_with(Utf8ToGB18030(";宋体;;\r\n")));
    for (TCsvOptions o : {TCsvOptions{}, TCsvOptions{'\t'}, TCsvOptions{';', TTextEncoding::GB18030},
                          TCsvOptions{',', TTextEncoding::Utf8Bom}}) {
        TTavoGrid back(nullptr);
        // Reading gets no options, so separator and encoding have to be found from the bytes
        // alone.
        ReadCsv(back, WriteCsv(g, o));
        // Four columns of data plus the title column.
        EXPECT_EQ(back.ColCount(), 5);
        EXPECT_EQ(back.RowCount(), 5);
        for (int32_t c = 1; c < 5; ++c)
            for (int32_t r = 1; r < 5; ++r) EXPECT_EQ(back.ForeText(c, r), g.ForeText(c, r)) << c << "," << r;
    }
    // A grid without texts writes nothing and reads back as the smallest sheet.
    TTavoGrid empty(nullptr);
    EXPECT_EQ(WriteCsv(empty), "");
}

TEST_F(CsvTest, ReadingReplacesTheSheetButKeepsTheGridsOwnSettings) {
    TTavoGrid g(nullptr);
    g.SetColCount(10);
    g.SetRowCount(30);
    g.SetFixedRows(2);
    // This area lies outside the one-row sheet that is read next, so it has to vanish together
    // with the old size.
    g.MergeCells({3, 5, 6, 9}, false);
    g.SetColWidth(2, 200);
    g.SetCellColor(clYellow);
    g.SetUndoLimit(5);
    g.SetForeText(1, 1, "old");
    ReadCsv(g, "x,y\n");
    // Size, fixed rows and column widths come from the new sheet, while the default color and the
    // undo limit stay. The undo history goes with the old texts.
    EXPECT_EQ(g.ColCount(), 3);
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.FixedRows(), 0);
    EXPECT_FALSE(g.ColWidths().Exists());
    EXPECT_EQ(g.CellAt(1, 1).Color, clYellow);  // a fresh cell takes the grid's defaults
    EXPECT_EQ(g.ForeText(2, 1), "y");
    EXPECT_FALSE(g.CanUndo());
    EXPECT_EQ(g.UndoLimit(), 5);
    EXPECT_TRUE(StoreInvariantHolds(g));
}

TEST(CsvDialect, SeparatorDetection) {
    EXPECT_EQ(DetectSeparator("a,b\n1,2\n"), ',');
    // The semicolon appears once in each line, while the comma goes from none to two.
    EXPECT_EQ(DetectSeparator("a;b\n1,5;2,5\n"), ';');
    // Both candidates are steady here: two tabs in each line against one comma.
    EXPECT_EQ(DetectSeparator("a\tb\tc,d\n1\t2\t3,4\n"), '\t');  // a tie goes to the more frequent
    EXPECT_EQ(DetectSeparator("\"a;b\",c\n\"x;y\",z\n"), ',');  // quoted separators do not count
    // Without any separator the answer falls back to the comma.
    EXPECT_EQ(DetectSeparator("single\n"), ',');
}

}  // namespace
}  // namespace tavo
