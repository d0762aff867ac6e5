// Pagination: which rows and columns each printed page shows and where every band
// of the page lies. Pure arithmetic over plain values: the grid's extents, fixed
// counts and merged areas, the page geometry and the heights of the texts printed
// around the table (measured by the caller on the device that prints).
//
// Units. The page is measured in page units, the screen pixels the page settings
// keep their lengths in. Everything inside the margins is drawn in content units:
// grid pixels at 100 %, mapped to page units by
//     page = Margin (+ centring) + Scale * content,
// so the scale shrinks or enlarges the table, the titles, the texts of the header
// and the footer alike; the margins and the band sizes of the header and footer
// stay their physical size.
//
// Rows are laid out as one long body: the printed rows one after the other, each
// taking its height plus one grid line, hidden rows (negative heights) left out.
// A page shows a pixel range of the body; the rows a range starts or ends inside
// are cut there (only a row or merged area taller than the page is cut; a merged
// area that fits on a page moves to the next one). Columns work the same way.
// Row breaks are the same for every column strip, so a row is on the same page
// row whatever columns a page shows.
//
// Cost: O(rows + columns + areas) to build the bodies, then O(log rows) per page.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "grid/GridTypes.h"
#include "platform/Types.h"
#include "platform/runtime/Exceptions.h"

namespace tavo {

// A request the pagination cannot carry out: nothing to print, no room on the page.
TAVO_DECLARE_EXCEPTION(EPrintError, Exception);

// The refusals, shown to the user as they stand.
inline constexpr const char* SPrintNothing = "没有可打印的单元格。";
inline constexpr const char* SPrintBadPaper = "纸张大小不合法。";
inline constexpr const char* SPrintNoRoom = "页边距太大,页面上没有打印表格的空间。";
inline constexpr const char* SPrintTooManyPages = "要打印的页数太多,请缩小打印范围或调整页面设置。";
inline constexpr const char* SPrintNoPageInRange = "打印范围内没有页。";

// The limits values are clamped to.
constexpr int32_t MinPrintScale = 10, MaxPrintScale = 200;  // percent
constexpr int32_t MinContentSize = 16;                      // page units left inside the margins
constexpr int64_t MaxPrintPages = 1000000;

// One axis of the grid as printing sees it. Extents[i] is the width of column i
// (the height of row i); negative extents are hidden and never print.
struct TPrintAxis {
    std::vector<int32_t> Extents;
    int32_t FixedCount = 0;  // lines 1 .. FixedCount are fixed
    int32_t First = 1;       // the lines to print, inclusive (the whole grid or the selection)
    int32_t Last = 0;
    bool RepeatFixed = false;  // fixed lines repeat on every page instead of printing once
    bool PrintTitle = false;   // line 0 (column letters, row numbers) prints on every page
};

// Everything pagination reads, in plain values.
struct TPaginationInput {
    TPrintAxis Cols, Rows;
    int32_t LineWidth = 1;  // the grid lines: every cell takes its extent plus this
    // Merged areas (data cells only); areas partly outside the printed lines count as far as they reach.
    std::vector<TCellRange> MergedAreas;

    // Page units.
    int32_t PageWidth = 0, PageHeight = 0;
    int32_t LeftMargin = 0, TopMargin = 0, RightMargin = 0, BottomMargin = 0;
    int32_t HeaderSize = 0, FooterSize = 0;  // 0: no header (footer) band
    int32_t Scale = 100;                     // percent, clamped to 10 .. 200
    int32_t FitPagesWide = 0, FitPagesTall = 0;  // > 0: the scale is computed (10 .. 100 %)
    bool CenterHorizontally = false, CenterVertically = false;
    bool AcrossThenDown = false;  // page order: across then down; else down then across

    // Content units: the height each title item takes (its distance plus its text
    // height; 0 for an empty item), the tails likewise, and the conjunction lines
    // (0: not printed).
    std::array<int32_t, 7> TitleHeights{};
    std::array<int32_t, 6> TailHeights{};
    int32_t TopConjunctionHeight = 0, BottomConjunctionHeight = 0;
    bool TitlesOnEveryPage = false, TailsOnEveryPage = false;

    // Pages to keep, numbered from 1 in document order; AllPages ignores the range.
    bool AllPages = true;
    int32_t FirstPage = 1, LastPage = 9999;
};

// The printed lines of one axis laid end to end.
struct TPrintBody {
    std::vector<int32_t> Lines;   // the grid indices printed in the body, in order
    std::vector<int64_t> Starts;  // Starts[k] = content pixel where Lines[k] begins; Starts.back() = total
    std::vector<int32_t> Repeat;  // lines repeated at the start of every strip (title line, fixed lines)
    int32_t RepeatSize = 0;       // their total size, lines included
    struct TStrip {
        int64_t From = 0, To = 0;  // body pixels shown, [From, To)
    };
    std::vector<TStrip> Strips;
    int64_t Total() const { return Starts.empty() ? 0 : Starts.back(); }
    // The position in Lines of the line holding body pixel P (P < Total()).
    size_t LineAt(int64_t P) const;
};

// Where the bands of a table strip are placed on a page.
struct TPageBands {
    TRect Header, Titles, TopConjunction, Table, BottomConjunction, Tails, Footer;  // content units
};

class TPagination {
public:
    // Lays out the pages; raises EPrintError with one of the messages above when
    // there is nothing to print or no room for it.
    explicit TPagination(const TPaginationInput& Input);

    double Scale() const { return scale_; }  // content to page units (0.1 .. 2)
    int32_t ContentWidth() const { return contentWidth_; }   // the box inside the margins, content units
    int32_t ContentHeight() const { return contentHeight_; }
    const TPrintBody& Cols() const { return cols_; }
    const TPrintBody& Rows() const { return rows_; }
    int32_t LineWidth() const { return lineWidth_; }
    int32_t ColStripCount() const { return static_cast<int32_t>(cols_.Strips.size()); }
    int32_t RowStripCount() const { return static_cast<int32_t>(rows_.Strips.size()); }
    // Pages in document order after the page range: each names its strips.
    struct TPageRef {
        int32_t ColStrip = 0, RowStrip = 0;
        int32_t Number = 1;  // its number among all pages of the document (before the range)
    };
    const std::vector<TPageRef>& Pages() const { return pages_; }
    int32_t DocumentPageCount() const { return documentPages_; }
    // The bands of page Index (of Pages()).
    TPageBands Bands(size_t Index) const;
    // Whether the page carries the titles / tails / conjunctions.
    bool HasTitles(size_t Index) const;
    bool HasTails(size_t Index) const;
    bool HasTopConjunction(size_t Index) const;
    bool HasBottomConjunction(size_t Index) const;

private:
    TPaginationInput in_;
    double scale_ = 1;
    int32_t contentWidth_ = 0, contentHeight_ = 0;
    int32_t headerHeight_ = 0, footerHeight_ = 0;
    int32_t titlesHeight_ = 0, tailsHeight_ = 0, topConjHeight_ = 0, bottomConjHeight_ = 0;
    int32_t lineWidth_ = 0;
    TPrintBody cols_, rows_;
    std::vector<TPageRef> pages_;
    int32_t documentPages_ = 0;

    void ClampBands();
    void BuildBodies();
    void BuildBody(const TPrintAxis& A, TPrintBody& Body) const;
    void BreakColumns();
    void BreakRows();
    void ComputeFitScale();
    void OrderPages();
};

// The values of PrintOptions in the page settings, by position.
enum TPrintOption : uint8_t {
    poRepeatFixedRows = 0,    // fixed rows repeat at the top of every page
    poRepeatFixedCols = 1,    // fixed columns repeat at the left of every page
    poPrintTitleRow = 2,      // the title row (column letters) prints above every page's table
    poTopConjunction = 3,     // TopConjunction heads every page the table continues onto
    poBottomConjunction = 4,  // BottomConjunction closes every page the table continues from
    poPrintTitleCol = 5,      // the title column (row numbers) prints left of every page's table
    poTitlesOnEveryPage = 6,  // the main title and sub-titles head every page, not just the first
    poTailsOnEveryPage = 7,   // the tail items close every page, not just the last
    poPrintColors = 8,        // colours as they are; off: black and white
    poAcrossThenDown = 9      // page order across then down; off: down then across
};

}  // namespace tavo
