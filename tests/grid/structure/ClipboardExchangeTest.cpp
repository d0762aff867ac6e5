// ExternalClipboard on a headless grid: what copy puts for other programs, and
// text and HTML pasted through the block paste's checks and the cells' rules.
#include <gtest/gtest.h>

#include <string>

#include "grid/TavoGrid.h"
#include "grid/model/CellStoreTestSupport.h"
#include "grid/model/CellText.h"
#include "grid/structure/ClipboardExchange.h"
#include "platform/Application.h"

namespace tavo {
namespace {

using testing::GridFixture;
using testing::MergeForTest;

// Checks how a grid trades cells with other programs through the clipboard. The fixture's grid has
// 8 columns and 8 rows and ExternalClipboard on: a copy offers the grid's own block together with
// plain text and HTML, and a paste takes the block if there is one, else an HTML table, else the
// text. PutMime plays the other program by replacing the clipboard's content. Results are read
// from the cells, the platform's messages and the last OnPasteCells event; the event count is not
// reset by SetUp.
class ClipboardExchange : public GridFixture {
protected:
    void SetUp() override {
        grid_.reset();
        GridFixture::SetUp();
        grid_ = std::make_unique<TTavoGrid>(nullptr);
        grid_->SetColCount(8);
        grid_->SetRowCount(8);
        grid_->SetExternalClipboard(true);
        grid_->OnPasteCells = [this](TObject*, TPoint, TPoint Size, TCellRange Dest) {
            ++pastes_;
            lastSize_ = Size;
            lastDest_ = Dest;
        };
    }
    TTavoGrid& Grid() { return *grid_; }
    std::string Mime(const char* Type) {
        std::vector<char> b;
        if (!GetClipboardMime(Type, b)) return "<none>";
        return std::string(b.begin(), b.end());
    }
    // Emptying first matters: a block left from an earlier copy would be pasted in place of the
    // data given here.
    void PutMime(const char* Type, std::string_view Data) {
        Platform().EmptyClipboard();
        Platform().SetClipboardMime(Type, Data);
    }
    std::string Fore(int32_t c, int32_t r) { return Grid().CellAt(c, r).ForeText.str(); }

    std::unique_ptr<TTavoGrid> grid_;
    int pastes_ = 0;
    TPoint lastSize_{};
    TCellRange lastDest_{};
};

TEST_F(ClipboardExchange, OffByDefaultAndStreamedSoAGridBehavesAsBefore) {
    TTavoGrid plain(nullptr);
    EXPECT_FALSE(plain.ExternalClipboard());
    plain.GetCellInfo(1, 1).ForeText = "a";
    plain.CopyCells({1, 1, 1, 1});
    EXPECT_EQ(Mime("text/plain"), "<none>");
    EXPECT_EQ(Mime("text/html"), "<none>");
    Platform().EmptyClipboard();
    Platform().SetClipboardMime("text/plain", "x");
    EXPECT_FALSE(plain.CanPasteCells()) << "text is not pasteable while the property is off";
    EXPECT_TRUE(Grid().CanPasteCells());
}

TEST_F(ClipboardExchange, CopyPutsTheBlockTextAndHtmlTogether) {
    // A text with a tab in it has to be quoted, or it would read back as two cells. (2, 1) shows
    // its back text, so that is what other programs get. The empty second row still gives a tab
    // and a line end, which keeps the table at 2 x 2.
    Grid().GetCellInfo(1, 1).ForeText = "a\tb";
    Grid().GetCellInfo(2, 1).ForeText = "fore";
    Grid().GetCellInfo(2, 1).BackText = "back";
    Grid().GetCellInfo(2, 1).ShowForeText = false;
    Grid().CopyCells({1, 1, 2, 2});
    EXPECT_NE(GetClipboardDataSize(GridClipboardFormat), 0u) << "the grid's own block is still there";
    EXPECT_EQ(Mime("text/plain"), "\"a\tb\"\tback\n\t\n");
    EXPECT_NE(Mime("text/html").find("<table"), std::string::npos);
    EXPECT_FALSE(Platform().ClipboardOpen());
}

TEST_F(ClipboardExchange, HtmlRoundTripKeepsTextsMergesAndFormats) {
    TTavoGrid source(nullptr);
    source.SetColCount(8);
    source.SetRowCount(8);
    source.SetExternalClipboard(true);
    source.GetCellInfo(1, 1).ForeText = "merged";
    MergeForTest(source, {1, 1, 2, 2});
    TCellInfo& f = source.GetCellInfo(3, 1);
    f.ForeText = "styled";
    f.FontName = "Noto Serif";
    f.FontSize = 16;
    f.FontStyle = FontStyleBit(fsBold) | FontStyleBit(fsUnderline);
    f.FontColor = 0x0000FF;  // red, as a TColor
    f.Color = 0x00FFFF;      // yellow
    f.AlignMode = taBottomRight;
    f.DrawTop = true;
    f.DrawLeft = false;
    f.LineWidth = 2;
    source.GetCellInfo(3, 2).ForeText = "two\nlines";
    // Three columns by two rows pasted at (4, 5) fill (4, 5, 6, 6). Everything moves by (3, 4):
    // the area goes to (4, 5, 5, 6) and the styled cell to (6, 5).
    source.CopyCells({1, 1, 3, 2});
    // Another program's paste: only the HTML reaches it.
    const std::string html = Mime("text/html");
    // The HTML has to be read out before this call, which empties the clipboard and with it the
    // block that would otherwise be pasted.
    PutMime("text/html", html);
    Grid().PasteCells({4, 5});
    ASSERT_EQ(pastes_, 1);
    EXPECT_EQ(lastDest_, (TCellRange{4, 5, 6, 6}));
    EXPECT_EQ(Fore(4, 5), "merged");
    EXPECT_EQ(Grid().CellSpan(5, 6), (TCellRange{4, 5, 5, 6}));
    const TCellInfo& g = Grid().CellAt(6, 5);
    EXPECT_EQ(g.ForeText.str(), "styled");
    EXPECT_EQ(g.FontName.str(), "Noto Serif");
    EXPECT_EQ(g.FontSize, 16);
    EXPECT_EQ(g.FontStyle, FontStyleBit(fsBold) | FontStyleBit(fsUnderline));
    EXPECT_EQ(g.FontColor, 0x0000FF);
    EXPECT_EQ(g.Color, 0x00FFFF);
    EXPECT_EQ(g.AlignMode, taBottomRight);
    EXPECT_TRUE(g.DrawTop);
    EXPECT_FALSE(g.DrawLeft);
    EXPECT_EQ(g.LineWidth, 2);
    EXPECT_EQ(Fore(6, 6), "two\nlines");
    EXPECT_EQ(Grid().SelectedRange(), (TCellRange{4, 5, 6, 6}));
}

// Copy only offers the texts: they are made when a program reads them, from the
// cells as they were copied.
TEST_F(ClipboardExchange, CopyOffersTextAndHtmlAndMakesThemOnlyWhenRead) {
    Grid().GetCellInfo(1, 1).ForeText = "before";
    Grid().CopyCells({1, 1, 2, 1});
    EXPECT_FALSE(Platform().ClipboardMimeMade("text/plain"));
    EXPECT_FALSE(Platform().ClipboardMimeMade("text/html"));
    EXPECT_TRUE(HasClipboardMime("text/plain"));
    EXPECT_TRUE(HasClipboardMime("text/html"));
    EXPECT_TRUE(Grid().CanPasteCells());
    EXPECT_FALSE(Platform().ClipboardMimeMade("text/html")) << "asking whether it is there makes nothing";

    // Changed between the copy and the first read: a text made from the live cell would say
    // "after". Making the plain text leaves the HTML unmade, so each type waits for its own read.
    Grid().GetCellInfo(1, 1).ForeText = "after";
    EXPECT_EQ(Mime("text/plain"), "before\t\n");
    EXPECT_TRUE(Platform().ClipboardMimeMade("text/plain"));
    EXPECT_FALSE(Platform().ClipboardMimeMade("text/html"));
    EXPECT_NE(Mime("text/html").find(">before<"), std::string::npos);
    EXPECT_EQ(Mime("text/html").find("after"), std::string::npos);

    // A grid paste still takes the block, and another copy replaces what was offered.
    Grid().PasteCells({3, 3});
    EXPECT_EQ(Fore(3, 3), "before");
    // (1, 1) now holds "after". The new copy must drop the text already made for the old one, or
    // "before" would be read again.
    Grid().CopyCells({1, 1, 1, 1});
    EXPECT_FALSE(Platform().ClipboardMimeMade("text/plain"));
    EXPECT_EQ(Mime("text/plain"), "after\n");
}

// The texts made from the copied block are those of the cells as the grid shows
// them: fronts and backs, merged areas whole or cut by the range (a cut area's
// cells take the text of its master, also one outside the range), formats.
TEST_F(ClipboardExchange, TablesMadeFromTheBlockMatchTheGridsCells) {
    TTavoGrid& g = Grid();
    g.SetColCount(9);
    g.SetRowCount(9);
    for (int32_t c = 1; c < 9; ++c)
        for (int32_t r = 1; r < 9; ++r) {
            // Column and row are single digits, so a text names its cell and side: (1, 1) shows
            // "f11", while (1, 2), whose sum divides by 3, shows "b12". Size, style and colour
            // vary by column or row, so a format taken from the wrong cell can change the output.
            TCellInfo& i = g.GetCellInfo(c, r);
            i.ForeText = "f" + std::to_string(c) + std::to_string(r);
            i.BackText = "b" + std::to_string(c) + std::to_string(r);
            i.ShowForeText = (c + r) % 3 != 0;
            i.FontSize = 9 + (c % 3);
            i.FontStyle = (r % 2) ? FontStyleBit(fsItalic) : TFontStyles{};
            i.Color = (c * 40) << 8;
        }
    MergeForTest(g, {1, 1, 2, 3});
    MergeForTest(g, {4, 4, 6, 5});
    MergeForTest(g, {7, 2, 8, 2});
    const TCellRange ranges[] = {
        {1, 1, 8, 8},  // every area whole
        {2, 2, 5, 6},  // cuts {1,1,2,3} (master outside, left and above) and {4,4,6,5}
        {5, 5, 8, 8},  // cuts {4,4,6,5} from the right and below
        {8, 1, 8, 3},  // one column through {7,2,8,2}
        {3, 3, 3, 3},
    };
    for (const TCellRange& r : ranges) {
        SCOPED_TRACE(::testing::PrintToString(r));
        g.SaveBlock(r);
        TCharArray block = g.BlockBuffer();
        g.ClearBlock();
        // Gives the grid's own format, the text and the HTML, in that order. The bytes are taken
        // out of block, which is why it is a copy of the grid's buffer and is not used as a block
        // afterwards.
        std::vector<TClipboardItem> items = ExchangeClipboardItems(g, block);
        ASSERT_EQ(items.size(), 3u);
        EXPECT_TRUE(block.empty()) << "the block's bytes were taken";
        EXPECT_EQ(items[0].Format, GridClipboardFormatName);
        // The expected table comes from the live cells, the items from the saved bytes. Equal
        // output is hardest to reach for (2, 2, 5, 6), where the master (1, 1) is not among the
        // copied cells.
        const TExchangeTable expected = GridRangeToTable(g, r);
        EXPECT_EQ(items[1].Produce(), WriteTsv(expected));
        EXPECT_EQ(items[2].Produce(), WriteHtml(expected));
    }
}

// Our HTML holds each distinct format once, as a class the cells name, and reads
// back with every format field, plain ones included.
TEST_F(ClipboardExchange, HtmlSharesOneClassPerFormatAndPastesBackEveryField) {
    TTavoGrid source(nullptr);
    source.SetColCount(6);
    source.SetRowCount(40);
    source.SetExternalClipboard(true);
    // Columns 1, 4 and 5 keep the default format, and columns 2 and 3 have one each: three formats
    // for 5 * 39 = 195 cells.
    for (int32_t r = 1; r < 40; ++r)
        for (int32_t c = 1; c < 6; ++c) {
            TCellInfo& i = source.GetCellInfo(c, r);
            i.ForeText = std::to_string(c * 100 + r);
            if (c == 2) i.FontStyle = FontStyleBit(fsBold) | FontStyleBit(fsItalic);
            if (c == 3) {
                i.FontName = "Noto Serif";
                i.FontSize = 13;
                i.AlignMode = taCenter;
                i.DrawBottom = false;
            }
        }
    source.CopyCells({1, 1, 5, 39});
    const std::string html = Mime("text/html");
    size_t classes = 0;
    for (size_t p = html.find("td.c"); p != std::string::npos; p = html.find("td.c", p + 1)) ++classes;
    EXPECT_EQ(classes, 3u) << "three distinct formats";
    EXPECT_EQ(html.find("style=\"font"), std::string::npos) << "no inline styles per cell";

    // Onto cells formatted otherwise: what the HTML says replaces it, plain included.
    for (int32_t r = 1; r < 8; ++r)
        for (int32_t c = 1; c < 8; ++c) {
            TCellInfo& i = Grid().GetCellInfo(c, r);
            i.FontStyle = FontStyleBit(fsBold) | FontStyleBit(fsUnderline);
            i.AlignMode = taBottomRight;
        }
    // The 39 copied rows do not fit the fixture's 8, and a paste beyond the edge is refused.
    Grid().SetRowCount(50);
    PutMime("text/html", html);
    Grid().PasteCells({1, 1});
    ASSERT_EQ(pastes_, 1);
    // Samples rows 1, 14 and 27. Row 1 was bold, underlined and aligned otherwise before the
    // paste, so it shows that plain values overwrite; the other two are rows added since.
    for (int32_t r = 1; r < 40; r += 13)
        for (int32_t c = 1; c < 6; ++c) {
            SCOPED_TRACE(::testing::PrintToString(TCellCoord{c, r}));
            const TCellInfo& want = source.CellAt(c, r);
            const TCellInfo& got = Grid().CellAt(c, r);
            EXPECT_EQ(got.ForeText.str(), want.ForeText.str());
            EXPECT_EQ(got.FontName.str(), want.FontName.str());
            EXPECT_EQ(got.FontSize, want.FontSize);
            EXPECT_EQ(got.FontStyle, want.FontStyle);
            EXPECT_EQ(got.FontColor, want.FontColor);
            EXPECT_EQ(got.Color, want.Color);
            EXPECT_EQ(got.AlignMode, want.AlignMode);
            EXPECT_EQ(got.DrawTop, want.DrawTop);
            EXPECT_EQ(got.DrawBottom, want.DrawBottom);
            EXPECT_EQ(got.LineWidth, want.LineWidth);
        }
}

// Pasted cells of one face share one font name text, as the grid's own cells do.
TEST_F(ClipboardExchange, PastedCellsOfOneFaceShareTheirFontName) {
    PutMime("text/html",
            "<table><tr><td><font face=\"Noto Serif\">a</font></td><td><font face=\"Noto Serif\">b</font></td>"
            "<td><font face=Arial>c</font></td></tr></table>");
    Grid().PasteCells({1, 1});
    // The two equal names come from separate font tags, so equal text proves little here. The data
    // pointers are compared to show that both cells use the same characters in memory.
    const TCellInfo &a = Grid().CellAt(1, 1), &b = Grid().CellAt(2, 1), &c = Grid().CellAt(3, 1);
    EXPECT_EQ(a.FontName.str(), "Noto Serif");
    EXPECT_EQ(c.FontName.str(), "Arial");
    EXPECT_EQ(a.FontName.data(), b.FontName.data()) << "one buffer";
    EXPECT_NE(a.FontName.data(), c.FontName.data());
}

TEST_F(ClipboardExchange, TextRoundTripKeepsTextsAndLeavesFormatsAndMerges) {
    Grid().GetCellInfo(1, 1).ForeText = "x \"y\"";
    Grid().GetCellInfo(2, 1).ForeText = "l1\nl2";
    Grid().CopyCells({1, 1, 2, 1});
    // The inner call returns its own string before PutMime runs, so emptying the clipboard cannot
    // take the text away. After this neither the block nor the HTML is left to paste.
    PutMime("text/plain", Mime("text/plain"));
    Grid().GetCellInfo(4, 4).Color = 0x123456;
    Grid().PasteCells({4, 4});
    EXPECT_EQ(Fore(4, 4), "x \"y\"");
    EXPECT_EQ(Fore(5, 4), "l1\nl2");
    EXPECT_EQ(Grid().CellAt(4, 4).Color, 0x123456) << "text carries no formats";
}

TEST_F(ClipboardExchange, TextPasteLeavesTheCoveredCellsOfMergedAreasEmpty) {
    // (2, 2, 3, 3) is merged in the destination; the text holds a text for each place.
    MergeForTest(Grid(), {2, 2, 3, 3});
    PutMime("text/plain", "a\tb\tc\nd\te\tf\n");
    // The text is 3 x 2 and lands on (1, 2, 3, 3), which holds the merged area whole, so the paste
    // is allowed. "b" goes to the master (2, 2); "c", "e" and "f" fall on covered cells and are
    // dropped.
    Grid().PasteCells({1, 2});
    ASSERT_EQ(pastes_, 1);
    EXPECT_EQ(Platform().Messages.size(), 0u);
    EXPECT_EQ(Fore(1, 2), "a");
    EXPECT_EQ(Fore(2, 2), "b") << "the master takes its text";
    EXPECT_EQ(Fore(1, 3), "d");
    for (TCellCoord covered : {TCellCoord{3, 2}, TCellCoord{2, 3}, TCellCoord{3, 3}})
        EXPECT_EQ(Fore(covered.X, covered.Y), "") << covered.X << "," << covered.Y;
    // Nothing comes back when the area is split.
    Grid().SplitCells({2, 2, 3, 3});
    EXPECT_EQ(Fore(3, 2), "");
    EXPECT_EQ(Fore(2, 3), "");
    EXPECT_EQ(Fore(3, 3), "");
}

TEST_F(ClipboardExchange, TextsTheCellsRefuseAreCountedInOneMessage) {
    // A refused text does not stop the others: "12.5" goes in, "abc" and "zz" stay out, and the
    // message gives the count 2 and the first cell, (1, 2). The paste still counts as done, so
    // OnPasteCells fires once.
    for (int32_t c = 1; c <= 3; ++c) Grid().GetCellInfo(c, 2).DataStyle = dsNumber;
    PutMime("text/plain", "abc\t12.5\tzz\n");
    Grid().PasteCells({1, 2});
    EXPECT_EQ(Fore(1, 2), "");
    EXPECT_EQ(Fore(2, 2), "12.5");
    EXPECT_EQ(Fore(3, 2), "");
    ASSERT_EQ(Platform().Messages.size(), 1u);
    EXPECT_EQ(Platform().Messages[0].Text, PasteRefusedMessage(2, {1, 2}));
    // Compared as written text too, since the line above would pass whatever PasteRefusedMessage
    // returned.
    EXPECT_EQ(Platform().Messages[0].Text, "有2个单元格的内容不合法,未能粘贴,第一个是单元格[1,2]。");
    EXPECT_EQ(pastes_, 1);
}

TEST_F(ClipboardExchange, PasteGoesThroughTheBlockChecks) {
    // The text is two columns by one row. At (7, 7) it needs column 8 where 7 is the last; at (2,
    // 3) its second cell meets the read-only (3, 3); at (2, 4) it takes (3, 4) of the merged area
    // and leaves (4, 4); at (1, 1) it meets a fixed row.
    struct TCase {
        const char* Name;
        std::function<void(TTavoGrid&)> Prepare;
        TCellCoord At;
    };
    const std::vector<TCase> cases = {
        {"beyond the grid's edge", [](TTavoGrid&) {}, {7, 7}},
        {"onto a read-only cell", [](TTavoGrid& g) { g.GetCellInfo(3, 3).ReadOnly = true; }, {2, 3}},
        {"cutting a merged area", [](TTavoGrid& g) { MergeForTest(g, {3, 4, 4, 4}); }, {2, 4}},
        {"onto fixed cells", [](TTavoGrid& g) { g.SetFixedRows(2); }, {1, 1}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts each case with a new grid and no messages, which the count of exactly one relies
        // on. pastes_ carries over and must stay 0 through the whole loop.
        SetUp();
        c.Prepare(Grid());
        PutMime("text/plain", "a\tb\n");
        Grid().PasteCells(c.At);
        ASSERT_EQ(Platform().Messages.size(), 1u);
        EXPECT_EQ(Platform().Messages[0].Text, SCannotPaste);
        EXPECT_EQ(pastes_, 0);
        EXPECT_EQ(Fore(c.At.X, c.At.Y), "");
    }
}

TEST_F(ClipboardExchange, HtmlIsPreferredAndTextIsTheFallback) {
    Platform().EmptyClipboard();
    // HTML is tried first, but without a table it has nothing to paste, so the text beside it is
    // used.
    Platform().SetClipboardMime("text/html", "<p>no table here</p>");
    Platform().SetClipboardMime("text/plain", "plain");
    Grid().PasteCells({1, 1});
    EXPECT_EQ(Fore(1, 1), "plain");
    Platform().SetClipboardMime("text/html", "<table><tr><td>html</td></tr></table>");
    Grid().PasteCells({1, 1});
    EXPECT_EQ(Fore(1, 1), "html");
    // An empty HTML beside a text: the text is there to paste.
    Platform().SetClipboardMime("text/html", "");
    Platform().SetClipboardMime("text/plain", "beside");
    EXPECT_TRUE(Grid().CanPasteCells());
    Grid().PasteCells({1, 1});
    EXPECT_EQ(Fore(1, 1), "beside");
}

TEST_F(ClipboardExchange, HtmlBeyondWhatTheReaderTakesIsRefusedWithTheMessage) {
    // One cell whose tag has more attributes than the parser is given.
    std::string html = "<table><tr><td";
    // This HTML does hold a table but is more than the reader takes. That refuses the whole paste,
    // unlike HTML without a table, which lets the text in.
    for (int i = 0; i < 100; ++i) html += " a" + std::to_string(i);
    html += ">x</td></tr></table>";
    Platform().EmptyClipboard();
    Platform().SetClipboardMime("text/html", html);
    Platform().SetClipboardMime("text/plain", "x");
    Grid().PasteCells({1, 1});
    ASSERT_EQ(Platform().Messages.size(), 1u);
    EXPECT_EQ(Platform().Messages[0].Text, SCannotPaste);
    EXPECT_EQ(Fore(1, 1), "") << "not the text beside it either";
    EXPECT_EQ(pastes_, 0);
}

TEST_F(ClipboardExchange, HugeOrGarbageClipboardsNeverWriteOutsideTheGrid) {
    std::string huge;
    // 2000 rows against the 7 data rows of this grid: the paste is refused as a whole, not cut
    // down to what fits, so even (1, 1) stays empty.
    for (int i = 0; i < 2000; ++i) huge += "1\t2\t3\n";
    PutMime("text/plain", huge);
    Grid().PasteCells({1, 1});
    EXPECT_EQ(Platform().Messages.size(), 1u) << "refused: beyond the grid";
    EXPECT_EQ(Fore(1, 1), "");
    // The length is given because the bytes hold a zero, at which a plain C string would end. The
    // literal is split so that the a and b of "able" are not read as further hex digits of the
    // escape before them.
    PutMime("text/html", std::string("\xff\xfe<\0t\x01" "able>", 10));
    Platform().SetClipboardMime("text/plain", std::string("\x01\x02\x80\xff", 4));
    Grid().PasteCells({1, 1});
    EXPECT_EQ(Grid().RowCount(), 8);
    EXPECT_EQ(Grid().ColCount(), 8);
}

}  // namespace
}  // namespace tavo
