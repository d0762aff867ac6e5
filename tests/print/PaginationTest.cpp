// Pagination as tables of cases: row and column breaks, hidden and repeated lines,
// merged areas, bands, fitting, page order and range, and the refusals.
#include "print/Pagination.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace tavo {
namespace {

// A grid of Cols x Rows cells, every extent 20 (21 with its line), printed on a
// page whose content box is 200 x 100 page units at 100 %, no header or footer.
TPaginationInput Input(int32_t Cols, int32_t Rows) {
    TPaginationInput in;
    // One entry more than the count, because index 0 is the title column or row; it prints only
    // when PrintTitle is set. Last is inclusive.
    in.Cols.Extents.assign(Cols + 1, 20);
    in.Rows.Extents.assign(Rows + 1, 20);
    in.Cols.Last = Cols;
    in.Rows.Last = Rows;
    in.PageWidth = 240;
    in.PageHeight = 140;
    in.LeftMargin = in.RightMargin = in.TopMargin = in.BottomMargin = 20;
    return in;
}

// Writes the strips as "0-84 84-168". tellp is 0 while nothing has been written, which leaves out
// the separator before the first one.
std::string Strips(const TPrintBody& Body) {
    std::ostringstream out;
    for (const auto& s : Body.Strips) out << (out.tellp() ? " " : "") << s.From << "-" << s.To;
    return out.str();
}

std::string Lines(const std::vector<int32_t>& L) {
    std::ostringstream out;
    for (int32_t i : L) out << (out.tellp() ? "," : "") << i;
    return out.str();
}

// One way of changing the standard input of 3 columns and 10 rows, with the breaks it must lead
// to. Setup runs before the pagination is built.
struct RowCase {
    const char* Name;
    std::function<void(TPaginationInput&)> Setup;
    // Offsets start at 0 with the first row that is not repeated, and the end of one strip is the
    // start of the next: four rows of 21 give 0-84.
    const char* RowStrips;   // body pixels of each row strip
    const char* RowRepeat;   // rows repeated on every page
};

class RowBreaks : public ::testing::TestWithParam<RowCase> {};

// Content height 100: one leading line, so 99 for rows of 21 (four per page) unless
// bands or repeated rows take some.
const RowCase RowCases[] = {
    {"FitsOnOnePage", [](TPaginationInput& in) { in.Rows.Extents.resize(5); in.Rows.Last = 4; }, "0-84", ""},
    {"FourRowsAPage", [](TPaginationInput&) {}, "0-84 84-168 168-210", ""},
    {"HiddenRowsNeverPrint",
     [](TPaginationInput& in) { in.Rows.Extents[2] = -1; in.Rows.Extents[3] = -20; }, "0-84 84-168", ""},
    {"MergedAreaMovesToTheNextPage",
     [](TPaginationInput& in) { in.MergedAreas.push_back({1, 4, 2, 5}); }, "0-63 63-147 147-210", ""},
    {"ChainedAreasMoveTogether",
     [](TPaginationInput& in) {
         // The page would end after row 4, at 84, inside this area, so the break moves up before
         // row 4, to 63. That cuts the second area, rows 3 and 4, and moves the break again, to
         // 42.
         in.MergedAreas.push_back({1, 4, 1, 5});
         in.MergedAreas.push_back({2, 3, 2, 4});
     },
     "0-42 42-126 126-210", ""},
    {"AreasThatCannotAllMoveAreCutAtTheFirstBreak",
     [](TPaginationInput& in) {
         // Moving the break from 84 to 63 for this area would cut the next one, which begins at
         // row 1. Moving on to 0 would leave the page empty, so the break returns to 84 and both
         // areas are cut.
         in.MergedAreas.push_back({1, 4, 1, 5});
         in.MergedAreas.push_back({2, 1, 2, 4});  // starts the page: the chain cannot end before it
     },
     "0-84 84-168 168-210", ""},
    {"AreaStartingThePageIsCutWhereItMustBe",
     [](TPaginationInput& in) { in.MergedAreas.push_back({1, 1, 1, 6}); }, "0-84 84-168 168-210", ""},
    {"AreaTallerThanAPageIsCutBetweenItsRows",
     [](TPaginationInput& in) { in.MergedAreas.push_back({1, 3, 1, 9}); }, "0-84 84-168 168-210", ""},
    {"RowTallerThanAPageIsCut",
     [](TPaginationInput& in) { in.Rows.Extents.assign(3, 20); in.Rows.Extents[2] = 229; in.Rows.Last = 2; },
     "0-21 21-120 120-219 219-251", ""},
    {"FixedRowsRepeat",
     [](TPaginationInput& in) { in.Rows.FixedCount = 2; in.Rows.RepeatFixed = true; }, "0-42 42-84 84-126 126-168", "1,2"},
    {"FixedRowsPrintOnceWithoutTheOption", [](TPaginationInput& in) { in.Rows.FixedCount = 2; },
     "0-84 84-168 168-210", ""},
    {"TitleRowRepeats", [](TPaginationInput& in) { in.Rows.PrintTitle = true; }, "0-63 63-126 126-189 189-210", "0"},
    {"HiddenTitleRowDoesNotPrint",
     [](TPaginationInput& in) { in.Rows.PrintTitle = true; in.Rows.Extents[0] = -1; }, "0-84 84-168 168-210", ""},
    {"RepeatedRowsTooTallPrintOnce",
     [](TPaginationInput& in) { in.Rows.FixedCount = 3; in.Rows.RepeatFixed = true; }, "0-84 84-168 168-210", ""},
    {"SelectionPrintsItsRowsOnly", [](TPaginationInput& in) { in.Rows.First = 3; in.Rows.Last = 5; }, "0-63", ""},
    {"TitlesTakeRoomOnTheFirstPage",
     [](TPaginationInput& in) { in.TitleHeights = {20, 0, 5}; }, "0-63 63-147 147-210", ""},
    {"TitlesOnEveryPage",
     [](TPaginationInput& in) { in.TitleHeights = {20}; in.TitlesOnEveryPage = true; },
     "0-63 63-126 126-189 189-210", ""},
    {"TailsGoWithTheLastRow",
     [](TPaginationInput& in) { in.Rows.Extents.assign(5, 22); in.Rows.Last = 4; in.TailHeights = {12}; },
     "0-69 69-92", ""},
    {"ConjunctionsTakeRoomWhereTheTableBreaks",
     [](TPaginationInput& in) {
         // Rows are 23 with their line. Page one has 100 - 1 - 6 = 93, room for four rows (92).
         // Page two carries both conjunctions and has 87, three rows, ending at 161. The last
         // three rows need 69 and fit on page three.
         in.Rows.Extents.assign(11, 22);
         in.TopConjunctionHeight = 6;
         in.BottomConjunctionHeight = 6;
     },
     "0-92 92-161 161-230", ""},
    {"HeaderAndFooterTakeRoom",
     [](TPaginationInput& in) { in.HeaderSize = 10; in.FooterSize = 12; }, "0-63 63-126 126-189 189-210", ""},
    {"HalfScaleDoublesTheRoom", [](TPaginationInput& in) { in.Scale = 50; }, "0-189 189-210", ""},
    {"ScaleZeroCountsAsTenPercent", [](TPaginationInput& in) { in.Scale = 0; }, "0-210", ""},
    {"NegativeMarginsCountAsZero",
     [](TPaginationInput& in) { in.TopMargin = -50; in.BottomMargin = 60; in.PageHeight = 160; }, "0-84 84-168 168-210",
     ""},
    {"HugeBandsAreClamped",
     [](TPaginationInput& in) { in.HeaderSize = 1000000; in.FooterSize = 1000000; in.TitleHeights = {1000000}; },
     "0-42 42-105 105-168 168-210", ""},
};

TEST_P(RowBreaks, StripsAndRepeatedRows) {
    // Three columns take 64 of the 200 units, so the width never adds a break and the cases test
    // rows alone.
    TPaginationInput in = Input(3, 10);
    GetParam().Setup(in);
    TPagination p(in);
    // Two cases worked out: in TailsGoWithTheLastRow four rows of 23 make 92 and would fit in 99,
    // but not with a tail of 12, so the last row moves on with it, 69-92. In
    // RowTallerThanAPageIsCut the second row is 230 high and is cut into pieces of 99, 99 and 32.
    EXPECT_EQ(Strips(p.Rows()), GetParam().RowStrips);
    // Repeated rows are listed here and left out of the strips: with two fixed rows repeated the
    // body is eight rows, 168, and a page has 99 - 42 = 57 left, room for two of them.
    EXPECT_EQ(Lines(p.Rows().Repeat), GetParam().RowRepeat);
}

INSTANTIATE_TEST_SUITE_P(Pagination, RowBreaks, ::testing::ValuesIn(RowCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(Pagination, ColumnsBreakLikeRowsAndRepeatFixedColumns) {
    TPaginationInput in = Input(20, 2);
    in.Cols.FixedCount = 1;
    in.Cols.RepeatFixed = true;
    in.Cols.Extents[5] = -1;                 // hidden
    in.MergedAreas.push_back({10, 1, 11, 2});  // crosses the break after column 10
    TPagination p(in);
    // 199 wide minus the repeated column: 178, eight columns of 21 (2 .. 10 without 5),
    // but the area over 10 and 11 moves to the second page.
    EXPECT_EQ(Lines(p.Cols().Repeat), "1");
    EXPECT_EQ(p.Cols().Lines.front(), 2);
    // Seven columns (2 to 9 without 5) make 147. The second page starts with column 10 and takes
    // eight, up to 315, and the last three columns end at 378.
    EXPECT_EQ(Strips(p.Cols()), "0-147 147-315 315-378");
}

TEST(Pagination, BandsStackFromHeaderToTails) {
    TPaginationInput in = Input(3, 10);
    in.HeaderSize = 8;
    in.FooterSize = 8;
    in.TitleHeights = {10};
    // Heights are added up, so the empty first tail takes no room and the band is 6 high.
    in.TailHeights = {0, 6};
    in.TopConjunctionHeight = 4;
    in.BottomConjunctionHeight = 4;
    TPagination p(in);
    ASSERT_EQ(p.Pages().size(), 4u);
    // First page: titles, no top conjunction; the table continues.
    TPageBands first = p.Bands(0);
    EXPECT_EQ(first.Header, (TRect{0, 0, 200, 8}));
    EXPECT_EQ(first.Titles, (TRect{0, 8, 200, 18}));
    // The table begins below header and titles, 8 + 10, and is as wide as its columns, 3 * 21 and
    // the leading line, not as wide as the page.
    EXPECT_EQ(first.Table, (TRect{0, 18, 64, 18 + 1 + 63}));
    EXPECT_EQ(first.BottomConjunction.Height(), 4);
    EXPECT_TRUE(p.HasTitles(0) && !p.HasTopConjunction(0) && p.HasBottomConjunction(0) && !p.HasTails(0));
    // Last page: top conjunction, tails, no bottom conjunction.
    const size_t last = p.Pages().size() - 1;
    TPageBands end = p.Bands(last);
    EXPECT_FALSE(p.HasTitles(last));
    EXPECT_TRUE(p.HasTopConjunction(last) && !p.HasBottomConjunction(last) && p.HasTails(last));
    EXPECT_EQ(end.TopConjunction.Top, 8);
    // Tails follow the table directly, however much of the page is left, while the footer keeps
    // its place at the bottom edge, 100 - 8 = 92.
    EXPECT_EQ(end.Tails.Top, end.Table.Bottom);
    EXPECT_EQ(end.Tails.Height(), 6);
    EXPECT_EQ(end.Footer, (TRect{0, 92, 200, 100}));
}

TEST(Pagination, CentringPlacesTheTableInTheMiddle) {
    TPaginationInput in = Input(3, 2);
    in.CenterHorizontally = in.CenterVertically = true;
    TPagination p(in);
    // The margins around it are (200 - 64) / 2 = 68 and (100 - 43) / 2 = 28.5, which is rounded
    // down to 28.
    const TRect t = p.Bands(0).Table;  // 64 x 43 in a 200 x 100 box
    EXPECT_EQ(t, (TRect{68, 28, 132, 71}));
}

TEST(Pagination, FitToPagesComputesTheScale) {
    // A 0 for Wide or Tall leaves that direction free. In the last case the scale stops at 0.1,
    // where the page is 1000 high: 999 / 21 gives 47 rows a page, and 2000 rows need 43 pages in
    // spite of the wish for one.
    struct Case {
        const char* Name;
        int32_t Wide, Tall;
        int32_t Cols, Rows;
        int32_t ColStrips, RowStrips;
    } cases[] = {
        {"one page tall", 0, 1, 3, 40, 1, 1},
        {"two pages wide", 2, 0, 40, 2, 2, 1},
        {"both", 1, 1, 40, 40, 1, 1},
        {"never enlarges", 5, 5, 2, 2, 1, 1},
        {"stops at ten percent", 1, 1, 3, 2000, 1, 43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TPaginationInput in = Input(c.Cols, c.Rows);
        in.FitPagesWide = c.Wide;
        in.FitPagesTall = c.Tall;
        TPagination p(in);
        EXPECT_EQ(p.ColStripCount(), c.ColStrips);
        EXPECT_EQ(p.RowStripCount(), c.RowStrips);
        EXPECT_GE(p.Scale(), 0.1);
        // Fitting may shrink but not enlarge: two columns and two rows asked to fill 5 x 5 pages
        // stay at 1.
        EXPECT_LE(p.Scale(), 1.0);
    }
}

TEST(Pagination, PageOrderAndRange) {
    struct Case {
        const char* Name;
        bool Across;
        bool All;
        int32_t First, Last;
        const char* Pages;  // number:colstrip/rowstrip
    } cases[] = {
        {"down then across", false, true, 0, 0, "1:0/0 2:0/1 3:1/0 4:1/1"},
        {"across then down", true, true, 0, 0, "1:0/0 2:1/0 3:0/1 4:1/1"},
        {"range", false, false, 2, 3, "2:0/1 3:1/0"},
        {"range clamped", false, false, -5, 99, "1:0/0 2:0/1 3:1/0 4:1/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Nine columns of 21 fit in 199 and four rows in 99, so 15 columns and 6 rows give two
        // strips each way, four pages.
        TPaginationInput in = Input(15, 6);  // two strips each way
        in.AcrossThenDown = c.Across;
        in.AllPages = c.All;
        in.FirstPage = c.First;
        in.LastPage = c.Last;
        TPagination p(in);
        std::ostringstream out;
        for (const auto& page : p.Pages())
            out << (out.tellp() ? " " : "") << page.Number << ":" << page.ColStrip << "/" << page.RowStrip;
        // Pages keep their numbers from the whole document when a range is chosen, so the range 2
        // to 3 starts with number 2. Bounds outside the document, -5 and 99, are pulled in to its
        // ends.
        EXPECT_EQ(out.str(), c.Pages);
        // The count covers the whole document, also when the range prints just two pages of it.
        EXPECT_EQ(p.DocumentPageCount(), 4);
    }
}

TEST(Pagination, RefusesWhatCannotPrint) {
    // Margins of 115 leave 10 units of the width of 240, which is refused. With all rows hidden
    // the title row keeps its height, but it does not count as content. The standard input makes
    // three pages, so a range starting at 4 holds none.
    struct Case {
        const char* Name;
        std::function<void(TPaginationInput&)> Setup;
        const char* Message;
    } cases[] = {
        {"no paper", [](TPaginationInput& in) { in.PageWidth = 0; }, SPrintBadPaper},
        {"negative paper", [](TPaginationInput& in) { in.PageHeight = -5; }, SPrintBadPaper},
        {"margins fill the page", [](TPaginationInput& in) { in.LeftMargin = in.RightMargin = 115; }, SPrintNoRoom},
        {"every row hidden", [](TPaginationInput& in) { in.Rows.Extents.assign(11, -1); in.Rows.Extents[0] = 20; },
         SPrintNothing},
        {"empty selection", [](TPaginationInput& in) { in.Cols.First = 3; in.Cols.Last = 2; }, SPrintNothing},
        {"range beyond the last page", [](TPaginationInput& in) { in.AllPages = false; in.FirstPage = 4; },
         SPrintNoPageInRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TPaginationInput in = Input(3, 10);
        c.Setup(in);
        try {
            TPagination p(in);
            ADD_FAILURE() << "no refusal";
        } catch (const EPrintError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

TEST(Pagination, TinyPageStillProgresses) {
    // A content box of 16 x 16 and rows of 500: every row is cut into pieces, none is lost.
    TPaginationInput in = Input(1, 3);
    in.Rows.Extents.assign(4, 500);
    in.PageWidth = in.PageHeight = 56;
    // Without lines the three rows measure exactly 1500, which the last strip has to reach.
    in.LineWidth = 0;
    TPagination p(in);
    const auto& strips = p.Rows().Strips;
    ASSERT_FALSE(strips.empty());
    EXPECT_EQ(strips.front().From, 0);
    EXPECT_EQ(strips.back().To, 1500);
    // Each piece starts where the one before ended. Together with the two ends checked above, this
    // shows that the strips cover the body without a gap or an overlap.
    for (size_t i = 1; i < strips.size(); ++i) EXPECT_EQ(strips[i].From, strips[i - 1].To);
}

}  // namespace
}  // namespace tavo
