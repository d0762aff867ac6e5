// A grid's printed document: pagination input from the grid and its page
// settings, and the drawing of one page.
//
// DrawPage: header band -> titles -> top conjunction -> table (per region: lines,
// then cells through the grid's own PaintCell) -> bottom conjunction -> tails ->
// footer band, with OnBeforePrintPage first and OnAfterPrintPage last.
#include "print/PrintDocument.h"

#include <algorithm>
#include <ctime>
#include <functional>

#include "platform/runtime/RunTime.h"
#include "print/PrintCanvas.h"

namespace tavo {

namespace {

// The conjunctions and the title captions print in the grid's title font.
TFont CaptionFont() { return TFont{"宋体", 9, clBlack, 0}; }

// Both overloads pass the stored size through BoundFontSize. The constructor measures a title with
// the font built here and DrawTitles draws with the same one, so the height reserved and the
// height used come from one size and style.
TFont FontOf(const THeader& H) { return TFont{H.FontName, BoundFontSize(H.FontSize), H.FontColor, H.FontStyle}; }
TFont FontOf(const TTitle& T) { return TFont{T.FontName, BoundFontSize(T.FontSize), T.FontColor, T.FontStyle}; }

// DT_CALCRECT makes DrawText lay the text out without drawing it, and its return value is the
// block's height. The wrapping flags must stay those DrawTitles uses, or a title could take more
// lines on paper than were reserved. A width below 1 is raised to 1, and Canvas keeps Font
// afterwards.
int32_t TextBlockHeight(TCanvas& Canvas, const TFont& Font, std::string_view Text, int32_t Width) {
    Canvas.Font = Font;
    TRect r{0, 0, std::max(Width, 1), 0};
    return Canvas.DrawText(Text, r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
}

// Width and height in millimetres, upright. Rows are read with PaperSize - 1, so they must keep
// the order of the paper-size constants from psA4 to psLegal.
const double PaperMM[][2] = {{210, 297}, {297, 420}, {176, 250}, {215.9, 279.4}, {215.9, 355.6}};

}  // namespace

void PaperOf(int32_t PaperSize, bool Landscape, int32_t PrinterWidth, int32_t PrinterHeight, int32_t& Width,
             int32_t& Height) {
    Width = PrinterWidth;
    Height = PrinterHeight;
    // Sizes outside this range keep the printer's own dimensions. Inside it, millimetres become
    // pixels: at 96 pixels per inch, for example, a 210 x 297 sheet gives 793.7 x 1122.5, rounded
    // to 794 x 1123.
    if (PaperSize >= psA4 && PaperSize <= psLegal) {
        Width = RoundHalfEven(PaperMM[PaperSize - 1][0] * ScreenPixelsPerInchX / 25.4);
        Height = RoundHalfEven(PaperMM[PaperSize - 1][1] * ScreenPixelsPerInchY / 25.4);
    }
    // The swap also applies to the printer's own size, so PrinterWidth and PrinterHeight have to
    // be passed in upright.
    if (Landscape) std::swap(Width, Height);
}

void PaperOf(const TCommonPageInfo& Page, int32_t& Width, int32_t& Height) {
    PaperOf(Page.PaperSize, Page.Landscape, Page.PageWidth, Page.PageHeight, Width, Height);
}

// Width and height stay unswapped here even for landscape, since the turn travels separately in
// job.Landscape. PaperOf, which feeds the pagination, swaps them instead.
TPrintJob PrintJobOf(const TCustomTavoGrid& Grid) {
    const TCommonPageInfo& page = *Grid.PageInfo().CommonPageInfo;
    TPrintJob job;
    job.Title = "TavoGrid";
    job.Copies = std::clamp(page.Copies, 1, 999);
    job.Landscape = page.Landscape;
    job.UnitsPerInch = ScreenPixelsPerInchY;
    if (page.PaperSize >= psA4 && page.PaperSize <= psLegal) {
        job.PaperWidthMM = PaperMM[page.PaperSize - 1][0];
        job.PaperHeightMM = PaperMM[page.PaperSize - 1][1];
    } else {
        // The reverse of the conversion in PaperOf, from pixels back to millimetres. A stored size
        // of zero or less counts as one pixel, so the job never gets an empty sheet.
        job.PaperWidthMM = std::max(page.PageWidth, 1) * 25.4 / ScreenPixelsPerInchX;
        job.PaperHeightMM = std::max(page.PageHeight, 1) * 25.4 / ScreenPixelsPerInchY;
    }
    return job;
}

void PrintPages(TPrintDocument& Doc, TPrinter& Printer) {
    try {
        for (size_t i = 0; i < Doc.PageCount(); ++i) {
            // The printer has already begun its document, so the first page needs no call: three
            // pages make two NewPage calls.
            if (i > 0) Printer.NewPage();
            const TPageDrawInfo r = Doc.Record(i);
            // DrawPage works in unscaled content units, so the scale and margin offsets must be in
            // place before it runs. They are set again for every page, after NewPage.
            Printer.SetPageTransform(r.Scale, r.OffsetX, r.OffsetY);
            Doc.DrawPage(i, Printer.Canvas());
        }
    } catch (...) {
        Printer.Abort();
        throw;
    }
    Printer.EndDoc();
}

namespace {

std::string NowFormatted(const char* Format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts years from 1900 and months from 0, hence the two corrections. tm_sec
    // can be 60 in a leap second, so it is capped at 59 before it is encoded.
    const TDateTime value = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
                            EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), 0);
    return FormatDateTime(Format, value);
}

// One axis of a table region: the lines it shows and where they lie.
struct TRegionAxis {
    // Grid indices in ascending order, which the binary searches in Span depend on. They need not
    // be consecutive.
    const std::vector<int32_t>* Lines = nullptr;
    // Holds one entry more than Lines, so Starts[k + 1] is the end of line k, its grid line
    // included.
    const std::vector<int64_t>* Starts = nullptr;  // Starts[k] relative to Origin
    int64_t Origin = 0;
    size_t First = 0, Last = 0;  // the positions shown, inclusive; First > Last: none
    // The pixels this region may paint on. Lines at its edges can reach beyond them when a strip
    // cuts through a cell or a merged area.
    int64_t ClipFrom = 0, ClipTo = 0;
    bool Empty() const { return First > Last; }
    // The pixels [From, To) of the lines Lo .. Hi that this region holds, its last line excluded.
    bool Span(int32_t Lo, int32_t Hi, int32_t LineWidth, int64_t& From, int64_t& To) const {
        // With Lines {1, 2, 3, 5}, Starts {0, 21, 42, 63, 84}, Origin 0 and a line width of 1,
        // asking for 2 .. 4 finds a = 1 and b = 3, so From is 21 and To is 63 - 1 = 62. The search
        // covers all of Lines, not just First .. Last, so the result may extend past the clip
        // range.
        const auto a = std::lower_bound(Lines->begin(), Lines->end(), Lo) - Lines->begin();
        const auto b = std::upper_bound(Lines->begin(), Lines->end(), Hi) - Lines->begin();
        // None of the lines asked for is in this region. From and To are left unset, so callers
        // must test the result first.
        if (a >= b) return false;
        From = Origin + (*Starts)[a];
        To = Origin + (*Starts)[b] - LineWidth;
        return true;
    }
};

// Limiting coordinates to half the 32-bit range keeps the difference of two of them within
// int32_t: the widest possible rectangle is exactly INT32_MAX across.
int32_t Px(int64_t V) { return static_cast<int32_t>(std::clamp<int64_t>(V, INT32_MIN / 2, INT32_MAX / 2)); }

}  // namespace

// One pass from left to right; inserted text is not scanned again. "&P/&N" on page 3 of 12 gives
// "3/12", and "&&P" gives "&P" because the pair is consumed before the P is reached.
std::string ExpandHeaderFields(std::string_view Text, int32_t Page, int32_t Count, std::string_view Date,
                               std::string_view Time) {
    std::string out;
    for (size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        // A lone "&" at the very end has no code after it and is copied like an ordinary
        // character.
        if (c != '&' || i + 1 == Text.size()) {
            out += c;
            continue;
        }
        switch (Text[i + 1]) {
            case 'P': case 'p': out += std::to_string(Page); break;
            case 'N': case 'n': out += std::to_string(Count); break;
            case 'D': case 'd': out += Date; break;
            case 'T': case 't': out += Time; break;
            case '&': out += '&'; break;
            // This continue belongs to the for loop and skips the ++i below, so the character
            // after an unknown "&" is handled on its own next: "&x" comes out as "&x".
            default: out += c; continue;
        }
        ++i;
    }
    return out;
}

TPaginationInput PaginationInputOf(const TCustomTavoGrid& Grid) {
    const TTavoGridPageInfo& info = Grid.PageInfo();
    const TCommonPageInfo& page = *info.CommonPageInfo;
    const auto& opt = info.PrintOptions;
    TPaginationInput in;
    in.Cols.Extents.resize(static_cast<size_t>(std::max(Grid.ColCount(), 0)));
    for (int32_t i = 0; i < Grid.ColCount(); ++i) in.Cols.Extents[i] = Grid.GetColWidth(i);
    in.Rows.Extents.resize(static_cast<size_t>(std::max(Grid.RowCount(), 0)));
    for (int32_t i = 0; i < Grid.RowCount(); ++i) in.Rows.Extents[i] = Grid.GetRowHeight(i);
    in.Cols.FixedCount = Grid.FixedCols();
    in.Rows.FixedCount = Grid.FixedRows();
    in.Cols.RepeatFixed = opt[poRepeatFixedCols];
    in.Rows.RepeatFixed = opt[poRepeatFixedRows];
    in.Cols.PrintTitle = opt[poPrintTitleCol];
    in.Rows.PrintTitle = opt[poPrintTitleRow];
    // Column 0 and row 0 hold the column letters and row numbers and are governed by PrintTitle,
    // so the printed range starts at 1.
    in.Cols.First = in.Rows.First = 1;
    in.Cols.Last = Grid.ColCount() - 1;
    in.Rows.Last = Grid.RowCount() - 1;
    // Only the selected range is printed; its bounds replace the whole-grid bounds set just above.
    if (page.PrintWhat == 1) {
        const TCellRange s = Grid.SelectedRange();
        in.Cols.First = s.Left;
        in.Cols.Last = s.Right;
        in.Rows.First = s.Top;
        in.Rows.Last = s.Bottom;
    }
    in.LineWidth = Grid.GridLineWidth();
    // A grid with nothing beyond its title row or column would give an inverted range here, so it
    // is not queried for merged areas.
    if (Grid.ColCount() > 1 && Grid.RowCount() > 1)
        in.MergedAreas = Grid.MergedAreasIn({1, 1, Grid.ColCount() - 1, Grid.RowCount() - 1});
    PaperOf(page, in.PageWidth, in.PageHeight);
    in.LeftMargin = page.LeftMargin;
    in.TopMargin = page.TopMargin;
    in.RightMargin = page.RightMargin;
    in.BottomMargin = page.BottomMargin;
    // A hidden header or footer reserves no height, and DrawPage draws these bands only when they
    // have some.
    in.HeaderSize = page.ShowHeaders ? page.HeaderSize : 0;
    in.FooterSize = page.ShowFooters ? page.FooterSize : 0;
    in.Scale = page.Scale;
    in.FitPagesWide = page.FitPagesWide;
    in.FitPagesTall = page.FitPagesTall;
    in.CenterHorizontally = page.CenterHorizontally;
    in.CenterVertically = page.CenterVertically;
    in.AcrossThenDown = opt[poAcrossThenDown];
    in.TitlesOnEveryPage = opt[poTitlesOnEveryPage];
    in.TailsOnEveryPage = opt[poTailsOnEveryPage];
    in.AllPages = page.AllPages;
    in.FirstPage = page.FirstPage;
    in.LastPage = page.LastPage;
    return in;
}

// The order matters: text heights depend on the paper width and scale taken from the grid, and the
// pagination needs every height before it can divide the pages. The grid is kept by reference and
// must outlive the document.
TPrintDocument::TPrintDocument(TCustomTavoGrid& Grid, TCanvas& Measure) : grid_(Grid), info_(Grid.PageInfo()) {
    TPaginationInput in = PaginationInputOf(Grid);
    const TCommonPageInfo& page = *info_.CommonPageInfo;
    // Texts wrap in the width inside the margins at the scale asked for.
    const int64_t width = int64_t{in.PageWidth} - std::max(in.LeftMargin, 0) - std::max(in.RightMargin, 0);
    const int32_t scale = std::clamp(in.Scale, MinPrintScale, MaxPrintScale);
    // The width is divided by the scale because text is measured in content units: 700 pixels at
    // 50 percent hold 1400 units, at 200 percent 350. Margins wider than the paper would make it
    // negative, so it is held at 1 or more.
    const int32_t textWidth = static_cast<int32_t>(std::clamp<int64_t>(width * 100 / scale, 1, 1000000));
    if (page.PrintTitles) {
        // Entries 0 to 6 are the titles above the table and 7 to 12 the tails below it, the same
        // split DrawPage passes to DrawTitles.
        for (size_t i = 0; i < 13; ++i) {
            const TTitle& t = *page.Titles[i];
            if (t.Text.empty()) continue;
            titleTextHeights_[i] = TextBlockHeight(Measure, FontOf(t), t.Text.view(), textWidth);
            // The gap before a title counts towards its height. DrawTitles advances by the same
            // clamped distance plus text height, so both sums must change together or the texts
            // will no longer fit their band.
            const int64_t h = titleTextHeights_[i] + int64_t{std::clamp(t.Distance, 0, 1000)} * ScreenPixelsPerMMY;
            (i < 7 ? in.TitleHeights[i] : in.TailHeights[i - 7]) = static_cast<int32_t>(std::min<int64_t>(h, INT32_MAX));
        }
    }
    // Must be the font the conjunctions are drawn with in DrawPage, as the measured height becomes
    // the height of their band.
    Measure.Font = CaptionFont();
    const int32_t captionHeight = Measure.TextHeight("承");
    if (info_.PrintOptions[poTopConjunction] && !info_.TopConjunction.empty()) in.TopConjunctionHeight = captionHeight;
    if (info_.PrintOptions[poBottomConjunction] && !info_.BottomConjunction.empty())
        in.BottomConjunctionHeight = captionHeight;
    pagination_ = std::make_unique<TPagination>(in);
    Date = NowFormatted("yyyy/mm/dd");
    Time = NowFormatted("hh:nn:ss");
}

TPageDrawInfo TPrintDocument::Record(size_t Index) const {
    const TPagination& p = *pagination_;
    // An index past the last page raises std::out_of_range.
    const auto& ref = p.Pages().at(Index);
    TPageDrawInfo r;
    r.PageNumber = ref.Number;
    r.ColStrip = ref.ColStrip;
    r.RowStrip = ref.RowStrip;
    const auto& cs = p.Cols().Strips[ref.ColStrip];
    const auto& rs = p.Rows().Strips[ref.RowStrip];
    r.ColFrom = cs.From;
    r.ColTo = cs.To;
    r.RowFrom = rs.From;
    r.RowTo = rs.To;
    // Strips are pixel ranges with an exclusive end, so the last line is looked up at To - 1: a
    // strip from 0 to 500 ends with the line that holds pixel 499.
    r.FirstCol = p.Cols().Lines[p.Cols().LineAt(cs.From)];
    r.LastCol = p.Cols().Lines[p.Cols().LineAt(cs.To - 1)];
    r.FirstRow = p.Rows().Lines[p.Rows().LineAt(rs.From)];
    r.LastRow = p.Rows().Lines[p.Rows().LineAt(rs.To - 1)];
    r.Flags = (p.HasTitles(Index) ? PageHasTitles : 0) | (p.HasTails(Index) ? PageHasTails : 0) |
              (p.HasTopConjunction(Index) ? PageHasTopConjunction : 0) |
              (p.HasBottomConjunction(Index) ? PageHasBottomConjunction : 0);
    const TPageBands b = p.Bands(Index);
    r.Header = b.Header;
    r.Titles = b.Titles;
    r.TopConjunction = b.TopConjunction;
    r.Table = b.Table;
    r.BottomConjunction = b.BottomConjunction;
    r.Tails = b.Tails;
    r.Footer = b.Footer;
    r.Scale = p.Scale();
    const TCommonPageInfo& page = *info_.CommonPageInfo;
    // Negative margins count as zero, matching the text width worked out in the constructor.
    r.OffsetX = std::max(page.LeftMargin, 0);
    r.OffsetY = std::max(page.TopMargin, 0);
    return r;
}

void TPrintDocument::DrawPage(size_t Index, TCanvas& Target) {
    const TPagination& p = *pagination_;
    const auto& ref = p.Pages().at(Index);
    const TCommonPageInfo& page = *info_.CommonPageInfo;
    // Pen, brush and font set on this wrapper reach Target at the next drawing call, where black
    // and white is also applied. Drawing on Target directly would bypass that.
    TPrintCanvas canvas(Target, info_.PrintOptions[poPrintColors]);
    canvas.SetClipRect(std::nullopt);
    const TPageBands b = p.Bands(Index);
    // The printed number is shifted by the first page number: the third page of a document
    // starting at 5 shows 7. A start below 1 counts as 1. The grid's events receive the unshifted
    // ref.Number.
    const int32_t number = ref.Number + std::max(page.FirstPageNumber, 1) - 1;
    if (grid_.OnBeforePrintPage) grid_.OnBeforePrintPage(&grid_, ref.Number, canvas);
    if (b.Header.Height() > 0) DrawHeaderBand(canvas, b.Header, 0, number);
    if (p.HasTitles(Index)) DrawTitles(canvas, b.Titles, 0, 7);
    // Draws one right-aligned line clipped to its band. DrawText takes its rectangle by reference,
    // so it gets a copy of Band.
    auto conjunction = [&canvas](const std::string& Text, const TRect& Band) {
        canvas.SetClipRect(Band);
        canvas.Font = CaptionFont();
        canvas.Brush.Style = bsClear;
        TRect r = Band;
        canvas.DrawText(Text, r, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
        canvas.SetClipRect(std::nullopt);
    };
    if (p.HasTopConjunction(Index)) conjunction(info_.TopConjunction, b.TopConjunction);
    DrawTable(canvas, Index, b.Table);
    if (p.HasBottomConjunction(Index)) conjunction(info_.BottomConjunction, b.BottomConjunction);
    if (p.HasTails(Index)) DrawTitles(canvas, b.Tails, 7, 6);
    if (b.Footer.Height() > 0) DrawHeaderBand(canvas, b.Footer, 3, number);
    // The event handler may draw anywhere on the page, so no band's clip may remain in force.
    canvas.SetClipRect(std::nullopt);
    if (grid_.OnAfterPrintPage) grid_.OnAfterPrintPage(&grid_, ref.Number, canvas);
}

void TPrintDocument::DrawHeaderBand(TCanvas& Canvas, const TRect& Band, int First, int32_t Page) {
    const TCommonPageInfo& page = *info_.CommonPageInfo;
    // Shifted by the same amount as the page number, so that the two agree: ten pages starting at
    // 5 count as 14, and the last one prints 14 of 14.
    const int32_t count = pagination_->DocumentPageCount() + std::max(page.FirstPageNumber, 1) - 1;
    Canvas.SetClipRect(Band);
    Canvas.Brush.Style = bsClear;
    static constexpr uint32_t align[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
    // The left, centre and right texts each get the full band and differ only in alignment, so
    // long ones can run into each other. First is 0 for the header and 3 for the footer.
    for (int i = 0; i < 3; ++i) {
        const THeader& h = *page.Headers[First + i];
        if (h.Text.empty()) continue;
        Canvas.Font = FontOf(h);
        TRect r = Band;
        Canvas.DrawText(ExpandHeaderFields(h.Text.view(), Page, count, Date, Time), r,
                        DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | align[i]);
    }
    Canvas.SetClipRect(std::nullopt);
}

void TPrintDocument::DrawTitles(TCanvas& Canvas, const TRect& Band, int First, int Count) {
    const TCommonPageInfo& page = *info_.CommonPageInfo;
    Canvas.SetClipRect(Band);
    Canvas.Brush.Style = bsClear;
    // Summed in 64 bits and narrowed by Px only when drawing, so large distances and heights
    // cannot overflow.
    int64_t y = Band.Top;
    for (int i = First; i < First + Count; ++i) {
        const TTitle& t = *page.Titles[i];
        if (t.Text.empty()) continue;
        y += int64_t{std::clamp(t.Distance, 0, 1000)} * ScreenPixelsPerMMY;
        const int32_t h = titleTextHeights_[i];
        Canvas.Font = FontOf(t);
        TRect r{Band.Left, Px(y), Band.Right, Px(y + h)};
        // The main title is centred; sub-titles and tails start at the left.
        Canvas.DrawText(t.Text.view(), r, DT_WORDBREAK | DT_NOPREFIX | (i == 0 ? DT_CENTER : DT_LEFT));
        y += h;
        // Whatever follows would lie wholly below the band and be clipped away.
        if (y >= Band.Bottom) break;
    }
    Canvas.SetClipRect(std::nullopt);
}

// Draws up to four regions: repeated or strip rows crossed with repeated or strip columns. Each
// has its own clip, so a cell cut by the strip cannot paint over the repeated lines beside it.
void TPrintDocument::DrawTable(TCanvas& Canvas, size_t Index, const TRect& Table) {
    const TPagination& p = *pagination_;
    const auto& ref = p.Pages()[Index];
    const int32_t lw = p.LineWidth();
    // Turning grid lines off only stops them being drawn. Their width still counts in every
    // position below, so the layout is the same either way.
    const bool lines = info_.CommonPageInfo->PrintGridLines && lw > 0;

    // Per axis: the repeated lines, then the body strip.
    auto axes = [&](const TPrintBody& Body, const TPrintBody::TStrip& Strip, int32_t Start, std::vector<int64_t>& RepeatStarts,
                    TRegionAxis& Repeat, TRegionAxis& Main, const std::function<int32_t(int32_t)>& Extent) {
        // Builds running offsets with one more entry than there are lines: repeated widths of 30
        // and 80 with a line width of 1 give {0, 31, 112}.
        RepeatStarts.assign(1, 0);
        for (int32_t i : Body.Repeat) RepeatStarts.push_back(RepeatStarts.back() + Extent(i) + lw);
        Repeat.Lines = &Body.Repeat;
        Repeat.Starts = &RepeatStarts;
        Repeat.Origin = int64_t{Start} + lw;
        Repeat.First = 0;
        Repeat.Last = Body.Repeat.size() - 1;  // wraps to SIZE_MAX when empty: First > Last
        if (Body.Repeat.empty()) Repeat.First = 1, Repeat.Last = 0;
        Repeat.ClipFrom = Repeat.Origin;
        Repeat.ClipTo = Repeat.Origin + RepeatStarts.back();
        Main.Lines = &Body.Lines;
        Main.Starts = &Body.Starts;
        // Shifts the body so that the strip's first pixel lands right after the repeated lines. If
        // those end at 112 and the strip starts at 500, the origin is -388 and offset 500 is drawn
        // at 112.
        Main.Origin = Repeat.ClipTo - Strip.From;
        Main.First = Body.LineAt(Strip.From);
        Main.Last = Body.LineAt(Strip.To - 1);
        Main.ClipFrom = Repeat.ClipTo;
        Main.ClipTo = Repeat.ClipTo + (Strip.To - Strip.From);
    };
    std::vector<int64_t> colRepeatStarts, rowRepeatStarts;
    TRegionAxis cols[2], rows[2];
    axes(p.Cols(), p.Cols().Strips[ref.ColStrip], Table.Left, colRepeatStarts, cols[0], cols[1],
         [this](int32_t i) { return grid_.GetColWidth(i); });
    axes(p.Rows(), p.Rows().Strips[ref.RowStrip], Table.Top, rowRepeatStarts, rows[0], rows[1],
         [this](int32_t i) { return grid_.GetRowHeight(i); });

    if (lines) {
        // The table's leading lines, above and left of its first cells.
        Canvas.Brush.Color = clBlack;
        Canvas.Brush.Style = bsSolid;
        Canvas.FillRect({Table.Left, Table.Top, Table.Right, Table.Top + lw});
        Canvas.FillRect({Table.Left, Table.Top, Table.Left + lw, Table.Bottom});
    }

    for (const TRegionAxis& R : rows) {
        if (R.Empty()) continue;
        for (const TRegionAxis& C : cols) {
            if (C.Empty()) continue;
            const TRect clip{Px(C.ClipFrom), Px(R.ClipFrom), Px(C.ClipTo), Px(R.ClipTo)};
            if (clip.IsEmpty()) continue;
            Canvas.SetClipRect(clip);
            if (lines) {
                // Lines first: the fill of a merged area covers the lines inside it.
                Canvas.Brush.Color = clBlack;
                Canvas.Brush.Style = bsSolid;
                for (size_t k = R.First; k <= R.Last; ++k) {
                    // Each line's border is the last lw pixels before the next start: with starts
                    // {0, 21, 42} and a width of 1, the first border lies at 20.
                    const int64_t y = R.Origin + (*R.Starts)[k + 1] - lw;
                    Canvas.FillRect({clip.Left, Px(y), clip.Right, Px(y + lw)});
                }
                for (size_t k = C.First; k <= C.Last; ++k) {
                    const int64_t x = C.Origin + (*C.Starts)[k + 1] - lw;
                    Canvas.FillRect({Px(x), clip.Top, Px(x + lw), clip.Bottom});
                }
            }
            for (size_t rk = R.First; rk <= R.Last; ++rk) {
                const int32_t r = (*R.Lines)[rk];
                for (size_t ck = C.First; ck <= C.Last; ++ck) {
                    const int32_t c = (*C.Lines)[ck];
                    // Cells in column 0 or row 0 stand alone and are not looked up as merged
                    // areas.
                    const TCellRange area = (c == 0 || r == 0) ? TCellRange{c, r, c, r} : grid_.CellSpan(c, r);
                    // An area is drawn once per region, at its first cell shown there.
                    if (ck != C.First && (*C.Lines)[ck - 1] >= area.Left) continue;
                    // For an area over rows 2 to 4 in a region that starts at row 3, row 3 draws
                    // it and row 4 is skipped, because the row shown before it already belongs to
                    // the area.
                    if (rk != R.First && (*R.Lines)[rk - 1] >= area.Top) continue;
                    int64_t x0, x1, y0, y1;
                    if (!C.Span(area.Left, area.Right, lw, x0, x1) || !R.Span(area.Top, area.Bottom, lw, y0, y1)) continue;
                    // This is the area's full rectangle within the axis, which may begin before
                    // the clip or end after it. The comparison for firstPart relies on it being
                    // uncut.
                    TRect cell{Px(x0), Px(y0), Px(x1), Px(y1)};
                    TRect shown;
                    if (!IntersectRect(shown, cell, clip)) continue;
                    Canvas.Brush.Style = bsSolid;
                    // Column and row titles take the title colour. The corner cell at 0, 0 uses
                    // its own colour and goes on to be painted like an ordinary cell.
                    Canvas.Brush.Color = (c == 0 || r == 0) && !(c == 0 && r == 0) ? grid_.TitleColor()
                                                                                  : grid_.GetCellColor(area.Left, area.Top);
                    Canvas.FillRect(cell);
                    if ((c == 0) != (r == 0)) {
                        // Title captions: column letters and row numbers, never the stored texts.
                        Canvas.Brush.Style = bsClear;
                        Canvas.Font = CaptionFont();
                        const std::string caption = r == 0 ? ColumnLetters(c - 1) : std::to_string(r);
                        TRect t = cell;
                        if (!caption.empty()) Canvas.DrawText(caption, t, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
                        continue;
                    }
                    // A cut area shows its text on its first part only: later parts get
                    // its fill and borders.
                    const bool firstPart = cell.Left >= clip.Left && cell.Top >= clip.Top;
                    if (firstPart) {
                        TRect part = cell;
                        // Trimmed at the right and bottom so that the text is laid out in the part
                        // visible on this page, not across the cut.
                        part.Right = std::min(part.Right, clip.Right);
                        part.Bottom = std::min(part.Bottom, clip.Bottom);
                        grid_.PaintWith(Canvas, [&] { grid_.PaintCell(area.Left, area.Top, part, clip, 0); });
                    } else {
                        // Gets the uncut rectangle, so borders on sides that lie on another page
                        // fall outside the clip and do not appear along the cut.
                        DrawCellBorderSides(Canvas, grid_.CellAt(area.Left, area.Top), cell);
                    }
                }
            }
        }
    }
    Canvas.SetClipRect(std::nullopt);
}

}  // namespace tavo
