// Writing a grid as XLSX with libxlsxwriter.
//
// Flow: the used range (and every cell with a format other than a fresh one) ->
// one libxlsxwriter format per distinct cell format -> numbers, dates and times as
// values with their number formats, other texts as strings -> merged areas ->
// column widths and row heights in pixels, hidden ones hidden -> frozen panes for
// the fixed lines -> the workbook to a temporary file, read back whole.
// Grid row r and column c (data cells from 1) are the sheet's row r - 1 and
// column c - 1.
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include <unistd.h>

#include "files/ReplaceFile.h"
#include "files/SheetData.h"
#include "files/SheetFiles.h"
#include "files/XlsxStyles.h"
#include "grid/TavoGrid.h"
#include "grid/model/CellText.h"
#include "platform/runtime/RunTime.h"

namespace tavo {

namespace {

struct TWorkbookCloser {
    void operator()(lxw_workbook* W) const { if (W) workbook_close(W); }
};

// A cell's format without its area and texts, as a map key.
std::string FormatKey(const TCellInfo& I) {
    TCellInfo f = I;
    f.MergeArea = {};
    TCellImage image{};
    EncodeCellImage(f, image);
    return std::string(image.begin(), image.end()) + I.FontName.str();
}

void Check(lxw_error E, const char* What) {
    if (E != LXW_NO_ERROR) throw ESheetFileError(std::string("XLSX: ") + What + ": " + lxw_strerror(E));
}

class TXlsxWriter {
public:
    TXlsxWriter(TCustomTavoGrid& Grid, lxw_workbook* Book, lxw_worksheet* Sheet)
        : grid_(Grid), book_(Book), sheet_(Sheet) {
        TCellInfo fresh;
        InitCellInfo(Grid, fresh, 1, 1);
        freshKey_ = FormatKey(fresh);
    }

    lxw_format* FormatOf(const TCellInfo& I) {
        std::string key = FormatKey(I);
        auto it = formats_.find(key);
        if (it != formats_.end()) return it->second;
        lxw_format* f = workbook_add_format(book_);
        if (!f) throw ESheetFileError("XLSX: out of memory for a format");
        format_set_font_name(f, I.FontName.c_str());
        format_set_font_size(f, I.FontSize);
        format_set_font_color(f, xlsx::ColorToRgb(I.FontColor));
        if (I.FontStyle & 1) format_set_bold(f);
        if (I.FontStyle & 2) format_set_italic(f);
        if (I.FontStyle & 4) format_set_underline(f, LXW_UNDERLINE_SINGLE);
        if (I.FontStyle & 8) format_set_font_strikeout(f);
        // White is the sheet's own background; another colour is a fill.
        const uint32_t fill = xlsx::ColorToRgb(I.Color);
        if (fill != 0xFFFFFF) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, fill);
        }
        const uint8_t border = xlsx::BorderFor(I.PenStyle, I.LineWidth);
        if (I.DrawTop) format_set_top(f, border);
        if (I.DrawLeft) format_set_left(f, border);
        if (I.DrawBottom) format_set_bottom(f, border);
        if (I.DrawRight) format_set_right(f, border);
        static constexpr uint8_t h[] = {LXW_ALIGN_LEFT, LXW_ALIGN_CENTER, LXW_ALIGN_RIGHT};
        static constexpr uint8_t v[] = {LXW_ALIGN_VERTICAL_TOP, LXW_ALIGN_VERTICAL_CENTER, LXW_ALIGN_VERTICAL_BOTTOM};
        format_set_align(f, h[xlsx::Horizontal(I.AlignMode)]);
        format_set_align(f, v[xlsx::Vertical(I.AlignMode)]);
        if (I.AutoWordBreak) format_set_text_wrap(f);
        const std::string numbers = xlsx::NumberFormatFor(I);
        if (!numbers.empty()) format_set_num_format(f, numbers.c_str());
        formats_.emplace(std::move(key), f);
        return f;
    }

    void Cell(int32_t c, int32_t r, const TCellInfo& I, bool Fresh) {
        const lxw_row_t row = static_cast<lxw_row_t>(r - 1);
        const lxw_col_t col = static_cast<lxw_col_t>(c - 1);
        // A fresh cell with a text takes its format too: the workbook's own default
        // (Calibri 11) is not the grid's.
        const TText& text = ShownText(I);
        lxw_format* f = Fresh && text.empty() ? nullptr : FormatOf(I);
        if (text.empty()) {
            if (f) Check(worksheet_write_blank(sheet_, row, col, f), "cell");
            return;
        }
        double value = 0;
        if (ValueOf(I, text.view(), value)) {
            Check(worksheet_write_number(sheet_, row, col, value, f), "cell");
            return;
        }
        Check(worksheet_write_string(sheet_, row, col, text.c_str(), f), "cell");
    }

    bool IsFresh(const TCellInfo& I) { return FormatKey(I) == freshKey_; }

private:
    // Number, date and time cells whose text is one become values.
    static bool ValueOf(const TCellInfo& I, std::string_view Text, double& Value) {
        switch (I.DataStyle) {
            case dsNumber: return TryStrToFloat(StripThousandSeparators(Text), Value);
            case dsDate: {
                int y, m, d;
                if (std::sscanf(std::string(Text).c_str(), "%d-%d-%d", &y, &m, &d) != 3) return false;
                try {
                    Value = EncodeDate(y, m, d);
                } catch (const Exception&) {
                    return false;
                }
                return Value >= 61;  // the sheet's serial days agree from 1900-03-01 on
            }
            case dsTime: {
                int h, mi, s;
                if (std::sscanf(std::string(Text).c_str(), "%d:%d:%d", &h, &mi, &s) != 3) return false;
                try {
                    Value = EncodeTime(h, mi, s, 0);
                } catch (const Exception&) {
                    return false;
                }
                return true;
            }
            default: return false;
        }
    }

    TCustomTavoGrid& grid_;
    lxw_workbook* book_;
    lxw_worksheet* sheet_;
    std::string freshKey_;
    std::map<std::string, lxw_format*> formats_;
};

}  // namespace

std::string WriteXlsx(TCustomTavoGrid& Grid, const std::string& SheetName) {
    std::string path = (std::filesystem::temp_directory_path() / "tavogrid-xlsx-XXXXXX").string();
    const int fd = ::mkstemp(path.data());
    if (fd < 0) throw ESheetFileError(std::string("XLSX: cannot create a temporary file: ") + std::strerror(errno));
    ::close(fd);
    struct TRemove {
        std::string Path;
        ~TRemove() { std::remove(Path.c_str()); }
    } remove{path};
    {
        lxw_workbook_options options{};
        options.use_zip64 = LXW_TRUE;
        std::unique_ptr<lxw_workbook, TWorkbookCloser> book(workbook_new_opt(path.c_str(), &options));
        if (!book) throw ESheetFileError("XLSX: cannot start a workbook");
        lxw_worksheet* sheet = workbook_add_worksheet(book.get(), SheetName.c_str());
        if (!sheet) throw ESheetFileError("XLSX: invalid sheet name \"" + SheetName + "\"");
        TXlsxWriter w(Grid, book.get(), sheet);
        const TCellModel& model = Grid.CellModel();
        int32_t lastCol = 0, lastRow = 0;
        UsedRange(Grid, lastCol, lastRow);
        // Cells with a format of their own are written also outside the used range,
        // rows in order (libxlsxwriter keeps rows sorted either way).
        for (int32_t r = 1; r < Grid.RowCount(); ++r)
            for (int32_t c = 1; c < Grid.ColCount(); ++c) {
                const TCellInfo& info = model.Cell(c, r);
                const bool fresh = w.IsFresh(info);
                if (fresh && (r > lastRow || c > lastCol || ShownText(info).empty())) continue;
                if (Grid.IsCellMerged(c, r)) continue;
                w.Cell(c, r, info, fresh);
            }
        for (const TCellRange& a : Grid.MergedAreasIn({1, 1, Grid.ColCount() - 1, Grid.RowCount() - 1})) {
            const TCellInfo& master = model.Cell(a.Left, a.Top);
            lxw_format* f = w.FormatOf(master);
            Check(worksheet_merge_range(sheet, static_cast<lxw_row_t>(a.Top - 1), static_cast<lxw_col_t>(a.Left - 1),
                                        static_cast<lxw_row_t>(a.Bottom - 1), static_cast<lxw_col_t>(a.Right - 1), "", f),
                  "merged area");
            w.Cell(a.Left, a.Top, master, false);
            // The other cells keep their own formats (their border sides draw the area's edge).
            for (int32_t c = a.Left; c <= a.Right; ++c)
                for (int32_t r = a.Top; r <= a.Bottom; ++r)
                    if (c != a.Left || r != a.Top)
                        Check(worksheet_write_blank(sheet, static_cast<lxw_row_t>(r - 1), static_cast<lxw_col_t>(c - 1),
                                                    w.FormatOf(model.Cell(c, r))),
                              "merged area");
        }
        for (int32_t c = 1; c < Grid.ColCount(); ++c) {
            const int32_t width = Grid.GetColWidth(c);
            lxw_row_col_options hidden{};
            hidden.hidden = width < 0;
            Check(worksheet_set_column_pixels_opt(sheet, static_cast<lxw_col_t>(c - 1), static_cast<lxw_col_t>(c - 1),
                                                  static_cast<uint32_t>(width < 0 ? Grid.DefaultColWidth() : width),
                                                  nullptr, &hidden),
                  "column width");
        }
        worksheet_set_default_row(sheet, Grid.DefaultRowHeight() * 0.75, LXW_FALSE);
        if (Grid.RowHeights().Exists())
            for (int32_t r = 1; r < Grid.RowCount(); ++r) {
                const int32_t height = Grid.GetRowHeight(r);
                if (height == Grid.DefaultRowHeight()) continue;
                lxw_row_col_options hidden{};
                hidden.hidden = height < 0;
                Check(worksheet_set_row_pixels_opt(sheet, static_cast<lxw_row_t>(r - 1),
                                                   static_cast<uint32_t>(height < 0 ? Grid.DefaultRowHeight() : height),
                                                   nullptr, &hidden),
                      "row height");
            }
        if (Grid.FixedRows() > 0 || Grid.FixedCols() > 0)
            worksheet_freeze_panes(sheet, static_cast<lxw_row_t>(Grid.FixedRows()),
                                   static_cast<lxw_col_t>(Grid.FixedCols()));
        const lxw_error closed = workbook_close(book.release());
        Check(closed, "writing the workbook");
    }
    return ReadFileContents(path);
}

}  // namespace tavo
