// Cells to an exchange table and back (see ClipboardExchange.h), and the copy
// and paste of tables through the clipboard's text/plain and text/html.
#include "grid/structure/ClipboardExchange.h"

#include <algorithm>
#include <limits>

#include <memory>
#include <set>

#include "grid/TavoGrid.h"
#include "grid/model/CellText.h"
#include "grid/structure/BlockFormat.h"
#include "grid/GridInternals_p.h"
#include "grid/model/CellModelWrites_p.h"

namespace tavo {

namespace {

uint32_t ToRgb(TColor C) {
    const uint32_t bgr = ColorToRGB(C);
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

TColor FromRgb(uint32_t Rgb) {
    return static_cast<TColor>(((Rgb & 0xFF) << 16) | (Rgb & 0xFF00) | ((Rgb >> 16) & 0xFF));
}

TExchangeFormat FormatOf(const TCellInfo& I) {
    TExchangeFormat f;
    if (!I.FontName.empty()) f.FontName = I.FontName.str();
    if (I.FontSize > 0) f.FontSize = I.FontSize;
    f.Bold = (I.FontStyle & FontStyleBit(fsBold)) != 0;
    f.Italic = (I.FontStyle & FontStyleBit(fsItalic)) != 0;
    f.Underline = (I.FontStyle & FontStyleBit(fsUnderline)) != 0;
    if (I.FontColor != clNone) f.FontColor = ToRgb(I.FontColor);
    if (I.Color != clNone) f.Background = ToRgb(I.Color);
    f.HAlign = I.AlignMode % 3;
    f.VAlign = I.AlignMode / 3;
    f.Border[0] = I.DrawTop;
    f.Border[1] = I.DrawLeft;
    f.Border[2] = I.DrawBottom;
    f.Border[3] = I.DrawRight;
    if (I.LineWidth > 0) f.BorderWidth = I.LineWidth;
    return f;
}

// Font names are shared text (one buffer for all the cells of a face); Face keeps
// the last one made, as a pasted table's cells mostly share their face.
void ApplyFormat(const TExchangeFormat& f, TCellInfo& I, TText& Face) {
    if (f.FontName && I.FontName.view() != *f.FontName) {
        if (Face.view() != *f.FontName) Face = TText(*f.FontName);
        I.FontName = Face;
    }
    if (f.FontSize) I.FontSize = std::clamp(*f.FontSize, 1, 1638);
    auto bit = [&](const std::optional<bool>& on, TFontStyle s) {
        if (!on) return;
        if (*on) I.FontStyle = static_cast<TFontStyles>(I.FontStyle | FontStyleBit(s));
        else I.FontStyle = static_cast<TFontStyles>(I.FontStyle & ~FontStyleBit(s));
    };
    bit(f.Bold, fsBold);
    bit(f.Italic, fsItalic);
    bit(f.Underline, fsUnderline);
    if (f.FontColor) I.FontColor = FromRgb(*f.FontColor);
    if (f.Background) I.Color = FromRgb(*f.Background);
    if (f.HAlign || f.VAlign) {
        const int h = std::clamp(f.HAlign.value_or(I.AlignMode % 3), 0, 2);
        const int v = std::clamp(f.VAlign.value_or(I.AlignMode / 3), 0, 2);
        I.AlignMode = static_cast<TAlignMode>(v * 3 + h);
    }
    if (f.Border[0]) I.DrawTop = *f.Border[0];
    if (f.Border[1]) I.DrawLeft = *f.Border[1];
    if (f.Border[2]) I.DrawBottom = *f.Border[2];
    if (f.Border[3]) I.DrawRight = *f.Border[3];
    if (f.BorderWidth) I.LineWidth = std::clamp(*f.BorderWidth, 1, 100);
}

}  // namespace

TExchangeTable GridRangeToTable(const TCustomTavoGrid& Grid, TCellRange Range) {
    const TCellRange cells = ClampPastTitles(Range, Grid.ColCount(), Grid.RowCount());
    const TCellCoord tl{cells.Left, cells.Top}, br{cells.Right, cells.Bottom};
    TExchangeTable t;
    if (tl.X > br.X || tl.Y > br.Y) return t;
    t.Cols = br.X - tl.X + 1;
    t.Rows = br.Y - tl.Y + 1;
    t.Cells.resize(static_cast<size_t>(t.Cols) * t.Rows);
    for (int32_t r = 0; r < t.Rows; ++r)
        for (int32_t c = 0; c < t.Cols; ++c) {
            const int32_t gc = tl.X + c, gr = tl.Y + r;
            const TCellInfo& info = Grid.CellAt(gc, gr);
            TExchangeCell& cell = t.At(c, r);
            const TCellRange a = Grid.CellSpan(gc, gr);
            if (a.Left != gc || a.Top != gr) {
                // Inside an area whose master is in the range: covered; otherwise the
                // range cuts the area and this cell stands alone with the master's text.
                if (a.Left >= tl.X && a.Top >= tl.Y) {
                    cell.Covered = true;
                    continue;
                }
            } else {
                cell.ColSpan = std::max(1, std::min(a.Right, br.X) - gc + 1);
                cell.RowSpan = std::max(1, std::min(a.Bottom, br.Y) - gr + 1);
            }
            const TCellInfo& master = Grid.CellAt(a.Left, a.Top);
            cell.Text = info.ShowForeText ? master.ForeText.str() : master.BackText.str();
            cell.Format = FormatOf(info);
        }
    return t;
}

TExchangeTable BlockToTable(std::span<const char> Block, const std::vector<TOutsideMaster>& OutsideMasters) {
    TBlockReader reader(Block);
    const TBlockHeader h = reader.Header();
    TExchangeTable t;
    if (h.BlockCols <= 0 || h.BlockRows <= 0) return t;
    t.Cols = h.BlockCols;
    t.Rows = h.BlockRows;
    t.Cells.resize(static_cast<size_t>(t.Cols) * t.Rows);
    const int64_t left = h.SrcCol, top = h.SrcRow, right = left + h.BlockCols - 1, bottom = top + h.BlockRows - 1;
    TCellInfo info;
    // The images come column by column, the table is row by row.
    for (int32_t c = 0; c < t.Cols; ++c)
        for (int32_t r = 0; r < t.Rows; ++r) {
            reader.Next(info);
            const int64_t gc = left + c, gr = top + r;
            TExchangeCell& cell = t.At(c, r);
            const TCellRange& a = info.MergeArea;
            const std::string* fore = nullptr;
            const std::string* back = nullptr;
            std::string ownFore, ownBack;
            if (a.Left != gc || a.Top != gr) {
                // Inside an area whose master is in the range: covered (its text is the
                // master's); otherwise the range cuts the area and the cell stands alone
                // with the master's text.
                if (a.Left >= left && a.Top >= top) {
                    cell.Covered = true;
                    continue;
                }
                for (const TOutsideMaster& m : OutsideMasters)
                    if (m.At.X == a.Left && m.At.Y == a.Top) {
                        fore = &m.Fore;
                        back = &m.Back;
                        break;
                    }
            } else {
                cell.ColSpan = static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(a.Right, right) - gc + 1));
                cell.RowSpan = static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(a.Bottom, bottom) - gr + 1));
                ownFore = info.ForeText.str();
                ownBack = info.BackText.str();
                fore = &ownFore;
                back = &ownBack;
            }
            if (fore) cell.Text = info.ShowForeText ? *fore : *back;
            cell.Format = FormatOf(info);
        }
    return t;
}

std::vector<TClipboardItem> ExchangeClipboardItems(const TCustomTavoGrid& Grid, TCharArray& Block) {
    // What the texts need beyond the block: the masters outside the range of areas
    // the range cuts. Such an area reaches into the range's first column or first
    // row, so those cells find them all.
    struct TCopied {
        TCharArray Block;
        std::vector<TOutsideMaster> Masters;
    };
    auto copied = std::make_shared<TCopied>();
    const TBlockHeader h = ReadBlockHeader(Block);
    if (h.BlockCols > 0 && h.BlockRows > 0) {
        const int32_t left = h.SrcCol, top = h.SrcRow;
        const int32_t right = left + h.BlockCols - 1, bottom = top + h.BlockRows - 1;
        std::set<std::pair<int32_t, int32_t>> seen;
        auto look = [&](int32_t c, int32_t r) {
            const TCellRange a = Grid.CellSpan(c, r);
            if ((a.Left >= left && a.Top >= top) || !seen.insert({a.Left, a.Top}).second) return;
            const TCellInfo& m = Grid.CellAt(a.Left, a.Top);
            copied->Masters.push_back({{a.Left, a.Top}, m.ForeText.str(), m.BackText.str()});
        };
        for (int32_t r = top; r <= bottom; ++r) look(left, r);
        for (int32_t c = left + 1; c <= right; ++c) look(c, top);
    }
    copied->Block = Block;
    std::vector<TClipboardItem> items(3);
    items[0] = {GridClipboardFormatName, false, {}, {}};
    items[0].Bytes.swap(Block);
    items[1] = {"text/plain", true, {}, [copied] { return WriteTsv(BlockToTable(copied->Block, copied->Masters)); }};
    items[2] = {"text/html", true, {}, [copied] { return WriteHtml(BlockToTable(copied->Block, copied->Masters)); }};
    return items;
}

namespace {

// The destination of a Cols x Rows table at DestCell, when CanPasteTo allows it.
bool PasteDestination(TCustomTavoGrid& Grid, int32_t Cols, int32_t Rows, TCellCoord DestCell,
                      TTablePasteResult& Result) {
    if (Cols <= 0 || Rows <= 0) return false;
    auto sat = [](int64_t v) {
        return static_cast<int32_t>(std::min<int64_t>(v, std::numeric_limits<int32_t>::max()));
    };
    const TCellRange dest{DestCell.X, DestCell.Y, sat(int64_t{DestCell.X} + Cols - 1), sat(int64_t{DestCell.Y} + Rows - 1)};
    if (!Grid.CanPasteTo(dest)) return false;
    Result.Pasted = true;
    Result.Dest = dest;
    return true;
}

// Stores Text in the text the cell shows: the front text through its data style's
// rules (a refused text is counted, not stored), the back text as given.
void StoreShownText(TCellInfo& Info, std::string_view Text, int32_t ACol, int32_t ARow, std::string& Value,
                    TTablePasteResult& Result) {
    const char* rejection = nullptr;
    if (!Info.ShowForeText) {
        Info.BackText = TText(Text);
    } else if (NormaliseForeText(Info, Text, Value, rejection)) {
        Info.ForeText = TText(Value);
    } else if (Result.Refused++ == 0) {
        Result.FirstRefused = {ACol, ARow};
    }
}

}  // namespace

TTablePasteResult PasteTexts(TCustomTavoGrid& Grid, const TTextTable& Table, TCellCoord DestCell) {
    TTablePasteResult result;
    if (!PasteDestination(Grid, Table.Cols, Table.Rows, DestCell, result)) return result;
    const TCellRange dest = result.Dest;
    std::string value;
    constexpr int32_t Ahead = 8;
    const size_t stride = static_cast<size_t>(Table.Cols);
    TGridInternals::Model(Grid).WriteCells(dest, [&](TCellInfo& Info, int32_t c, int32_t r) {
        const size_t i = static_cast<size_t>(r - dest.Top) * stride + static_cast<size_t>(c - dest.Left);
        // Written column by column from texts stored row by row: fetched ahead.
        if (r + 2 * Ahead <= dest.Bottom) __builtin_prefetch(&Table.Texts[i + 2 * Ahead * stride]);
        if (r + Ahead <= dest.Bottom) __builtin_prefetch(Table.Texts[i + Ahead * stride].data());
        // A cell covered by a merged area of the destination shows its master's
        // text and holds none of its own (as after a block paste): its text is
        // dropped, or a later split would bring it back.
        const TCellRange& a = Info.MergeArea;
        if (a.Left != c || a.Top != r) return;
        StoreShownText(Info, Table.Texts[i], c, r, value, result);
    });
    return result;
}

TTablePasteResult PasteTable(TCustomTavoGrid& Grid, const TExchangeTable& Table, TCellCoord DestCell,
                             bool WithFormats) {
    TTablePasteResult result;
    if (!PasteDestination(Grid, Table.Cols, Table.Rows, DestCell, result)) return result;
    const TCellRange dest = result.Dest;
    // Each table cell's area in the grid: a master's span over the cells it covers.
    std::vector<TCellRange> areas;
    if (WithFormats) {
        areas.resize(Table.Cells.size());
        for (int32_t r = 0; r < Table.Rows; ++r)
            for (int32_t c = 0; c < Table.Cols; ++c) areas[static_cast<size_t>(r) * Table.Cols + c] =
                    {dest.Left + c, dest.Top + r, dest.Left + c, dest.Top + r};
        for (int32_t r = 0; r < Table.Rows; ++r)
            for (int32_t c = 0; c < Table.Cols; ++c) {
                const TExchangeCell& m = Table.At(c, r);
                if (m.Covered || (m.ColSpan <= 1 && m.RowSpan <= 1)) continue;
                const int32_t right = std::min(Table.Cols, c + m.ColSpan), bottom = std::min(Table.Rows, r + m.RowSpan);
                const TCellRange a{dest.Left + c, dest.Top + r, dest.Left + right - 1, dest.Top + bottom - 1};
                for (int32_t ar = r; ar < bottom; ++ar)
                    for (int32_t ac = c; ac < right; ++ac)
                        if ((ar == r && ac == c) || Table.At(ac, ar).Covered) areas[static_cast<size_t>(ar) * Table.Cols + ac] = a;
            }
    }
    std::string value;
    constexpr int32_t Ahead = 8;
    TText face;
    TGridInternals::Model(Grid).WriteCells(dest, [&](TCellInfo& Info, int32_t c, int32_t r) {
        const size_t i = static_cast<size_t>(r - dest.Top) * Table.Cols + (c - dest.Left);
        // The cells are written column by column and the table is stored row by row:
        // each cell is a row's width away from the one before, so it is fetched ahead
        // (the cell a few rows on; the text of a nearer one, whose cell is there by now).
        const size_t stride = static_cast<size_t>(Table.Cols);
        if (r + 2 * Ahead <= dest.Bottom) {
            __builtin_prefetch(&Table.Cells[i + 2 * Ahead * stride]);
            if (WithFormats) __builtin_prefetch(&areas[i + 2 * Ahead * stride]);
        }
        if (r + Ahead <= dest.Bottom) __builtin_prefetch(Table.Cells[i + Ahead * stride].Text.data());
        const TExchangeCell& cell = Table.Cells[i];
        if (WithFormats) {
            ApplyFormat(cell.Format, Info, face);
            Info.MergeArea = areas[i];
            if (cell.Covered) {
                // Covered cells hold no text of their own.
                Info.ForeText = TText();
                Info.BackText = TText();
                return;
            }
        }
        StoreShownText(Info, cell.Text, c, r, value, result);
    });
    return result;
}

std::string PasteRefusedMessage(int64_t Count, TCellCoord First) {
    return "有" + std::to_string(Count) + "个单元格的内容不合法,未能粘贴,第一个是" + CellMessagePrefix(First.X, First.Y) +
           "。";
}

}  // namespace tavo
