// Reading an XLSX workbook into a grid, all or nothing.
//
// Flow: package (zip, capped) -> xl/workbook.xml (sheet names, the sheet asked
// for) -> xl/_rels/workbook.xml.rels (where its parts are) -> shared strings ->
// styles (number formats, fonts, fills, borders, cell formats) -> the sheet
// (panes, default sizes, columns, rows and cells, merged areas; what a grid
// cannot hold is counted for the report) -> TSheetData checked whole ->
// ApplySheetData. Sheet row r and column c (from 1) are grid row r and column c.
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "files/SheetData.h"
#include "files/SheetFiles.h"
#include "files/XlsxPackage.h"
#include "files/XlsxStyles.h"
#include "grid/TavoGrid.h"
#include "grid/model/CellText.h"
#include "platform/runtime/RunTime.h"

namespace tavo {

namespace {

// Builds one TSheetData from the workbook's parts, in an order the data dictates: cells refer to
// strings and formats by position, and formats refer to fonts, fills and borders the same way.
// Each table therefore has to be complete, with one entry per element in file order, before the
// next reader uses it. TXmlPart is a forward-only cursor shared by a reader and its helpers, so a
// nested loop has to stop exactly on the end tag of the element it entered. The grid receives data
// only in the last call, and an error in any part is thrown before that.
struct TFont {
    // Bits set by ReadStyles: 1 for b, 2 for i, 4 for u and 8 for strike.
    TFontStyles Style = 0;
    int32_t Size = 11;
    // Empty when the font names no colour that ColorOf can resolve; the format then keeps the font
    // colour of the base cell.
    std::optional<TColor> Color;
    std::string Name;
};
// Kept per side only until the xf is read: a cell format stores which sides are drawn, but a
// single pen for all of them.
struct TBorderSides {
    xlsx::TBorder Left = xlsx::bNone, Right = xlsx::bNone, Top = xlsx::bNone, Bottom = xlsx::bNone;
};
struct TStyles {
    // Only codes written in the file are here. The few built-in ids whose code matters are
    // supplied where the xf is read.
    std::map<int, std::string> NumFmts;
    std::vector<TFont> Fonts;
    // An empty entry is a fill that is not solid or has no usable colour. It still takes its
    // place, since fillId is a position in this table.
    std::vector<std::optional<TColor>> Fills;
    std::vector<TBorderSides> Borders;
    std::vector<TCellInfo> Formats;             // one per cellXfs entry
    // Grows in step with Formats, so one style index serves both.
    std::vector<xlsx::TValueKind> Kinds;        // what each shows numbers as
};

// The 64 colours of the legacy indexed palette that sheets still name (the first 16 and the system ones).
std::optional<TColor> IndexedColor(int Index) {
    static constexpr uint32_t rgb[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
                                       0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
                                       0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080};
    // An index outside the table gives no colour, which leaves the base cell's colour in place.
    if (Index < 0 || Index >= static_cast<int>(std::size(rgb))) return std::nullopt;
    const uint32_t v = rgb[Index];
    // The table is written as RRGGBB while TColor keeps red in the low byte, so the outer bytes
    // swap: 0x800000 becomes 0x000080.
    return static_cast<TColor>(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
}

// An rgb attribute wins over an indexed one, even when its text is malformed and yields no colour.
std::optional<TColor> ColorOf(TXmlPart& X) {
    if (auto rgb = X.Attr("rgb")) return xlsx::RgbTextToColor(*rgb);
    if (auto idx = X.Attr("indexed")) return IndexedColor(std::atoi(idx->c_str()));
    return std::nullopt;  // theme colours keep the grid's default
}

// Gives Default only when the attribute is absent. Text that is present must be a whole number
// from Min to Max inclusive, so "", "12px" and an out-of-range value all end in Fail, which does
// not return. Callers can use the result as an index or loop bound without checking the range
// again.
int IntAttr(TXmlPart& X, std::string_view Name, int Default, int Min, int Max) {
    auto a = X.Attr(Name);
    if (!a) return Default;
    char* end = nullptr;
    const long v = std::strtol(a->c_str(), &end, 10);
    if (end == a->c_str() || *end || v < Min || v > Max) X.Fail(std::string(Name) + "=\"" + *a + "\" is out of range");
    return static_cast<int>(v);
}

double NumberAttr(TXmlPart& X, std::string_view Name, double Default) {
    auto a = X.Attr(Name);
    if (!a) return Default;
    char* end = nullptr;
    const double v = std::strtod(a->c_str(), &end);
    // The finite test is needed because strtod accepts "inf" and "nan" and turns "1e999" into
    // infinity. No range is checked here; the callers clamp or convert.
    if (end == a->c_str() || *end || !std::isfinite(v)) X.Fail(std::string(Name) + "=\"" + *a + "\" is not a number");
    return v;
}

// An absent attribute reads as false, as does any text other than "1" or "true".
bool BoolAttr(TXmlPart& X, std::string_view Name) {
    auto a = X.Attr(Name);
    return a && (*a == "1" || *a == "true");
}

// Workbook: the sheets in order, by name and relationship id.
struct TSheetEntry {
    std::string Name, RelId;
};

// File order is kept because ReadXlsx uses the position both as the default choice and to build a
// fallback part name. Attr matches local names, so "id" finds r:id and is not confused with
// sheetId.
std::vector<TSheetEntry> ReadWorkbook(TXlsxPackage& P) {
    std::vector<TSheetEntry> sheets;
    TXmlPart x(P, "xl/workbook.xml");
    while (x.Next())
        if (x.IsStart() && x.Name() == "sheet") sheets.push_back({x.Attr("name").value_or(""), x.Attr("id").value_or("")});
    // ReadXlsx takes entry 0 when no sheet is asked for, which relies on the list not being empty.
    if (sheets.empty()) throw ESheetFileError("xl/workbook.xml: the workbook has no sheet");
    return sheets;
}

// Relationship targets of the workbook, as part names.
std::map<std::string, std::string> ReadRels(TXlsxPackage& P, std::string& Strings, std::string& Styles) {
    std::map<std::string, std::string> targets;
    // The usual names stand unless a relationship says otherwise, so a workbook without a
    // relationship part can still be read.
    Strings = "xl/sharedStrings.xml";
    Styles = "xl/styles.xml";
    if (!P.Has("xl/_rels/workbook.xml.rels")) return targets;
    TXmlPart x(P, "xl/_rels/workbook.xml.rels");
    while (x.Next()) {
        if (!x.IsStart() || x.Name() != "Relationship") continue;
        std::string target = x.Attr("Target").value_or("");
        // A target with a leading slash counts from the package root, any other from the folder of
        // the workbook: "/xl/styles.xml" gives "xl/styles.xml", and "worksheets/sheet1.xml" gives
        // "xl/worksheets/sheet1.xml".
        target = target.starts_with("/") ? target.substr(1) : "xl/" + target;
        const std::string type = x.Attr("Type").value_or("");
        // Only the end of the type is compared, since the namespace in front of it differs between
        // the transitional and strict forms of the format.
        if (type.ends_with("/sharedStrings")) Strings = target;
        if (type.ends_with("/styles")) Styles = target;
        targets[x.Attr("Id").value_or("")] = target;
    }
    return targets;
}

// Cells name a string by its position, so every si element has to add exactly one entry, empty
// ones included. Leaving one out would shift the text of all later cells.
std::vector<TText> ReadSharedStrings(TXlsxPackage& P, const std::string& Part) {
    std::vector<TText> strings;
    // A workbook with only numbers may have no string part. A cell that still asks for a shared
    // string then fails against the empty table.
    if (!P.Has(Part)) return strings;
    TXmlPart x(P, Part);
    std::string current;
    bool inSi = false;
    int skipDepth = -1;  // inside <rPh> (phonetic hints), whose text is not the string's
    while (x.Next()) {
        if (x.IsStart()) {
            if (x.Name() == "si") {
                // A self-closing si produces no end node, so its empty string is added at once
                // instead of at the end tag.
                inSi = !x.IsEmptyElement();
                current.clear();
                if (!inSi) strings.emplace_back();
            } else if (x.Name() == "rPh" && skipDepth < 0 && !x.IsEmptyElement()) {
                skipDepth = x.Depth();
            }
        } else if (x.IsEnd()) {
            // An end tag reports the same depth as its start tag, which is how the end of the
            // skipped element is recognised.
            if (x.Name() == "rPh" && x.Depth() == skipDepth) skipDepth = -1;
            else if (x.Name() == "si" && inSi) {
                strings.emplace_back(current);
                inSi = false;
            }
        } else if (x.IsText() && inSi && skipDepth < 0) {
            // A formatted string arrives as several runs with a text node each; "ab" and "cd" are
            // joined into "abcd" and the formatting of the runs is not kept.
            current += x.Value();
        }
    }
    return strings;
}

// Walks the part once and depends on fonts, fills and borders standing before cellXfs, because
// each xf is resolved to a finished TCellInfo as soon as it is met.
TStyles ReadStyles(TXlsxPackage& P, const std::string& Part, const TCellInfo& Base) {
    TStyles s;
    // Without a styles part the tables stay empty, and ReadSheet rejects any cell that names a
    // style above 0.
    if (!P.Has(Part)) return s;
    TXmlPart x(P, Part);
    // The list being read. Element names such as color occur in more than one list, so a name
    // alone does not tell where its value belongs.
    enum { None, Fonts, Fills, Borders, Xfs } section = None;
    TFont font;
    TBorderSides border;
    std::optional<TColor> fill;
    std::string borderSide;
    std::string fillPattern;
    while (x.Next()) {
        const std::string_view n = x.Name();
        if (x.IsEnd()) {
            // The closing tag of a list ends its section; the closing tag of an entry stores what
            // its children have gathered.
            if (n == "fonts" || n == "fills" || n == "borders" || n == "cellXfs") section = None;
            else if (section == Fonts && n == "font") s.Fonts.push_back(font);
            else if (section == Fills && n == "fill") s.Fills.push_back(fill);
            else if (section == Borders && n == "border") s.Borders.push_back(border);
            continue;
        }
        if (!x.IsStart()) continue;
        // This test is not tied to a section, so the numFmt elements inside dxfs would land here
        // too if that block were not skipped whole below.
        if (n == "numFmt") s.NumFmts[IntAttr(x, "numFmtId", 0, 0, 100000)] = x.Attr("formatCode").value_or("");
        else if (n == "fonts") section = Fonts;
        else if (n == "fills") section = Fills;
        else if (n == "borders") section = Borders;
        else if (n == "cellXfs") section = Xfs;
        else if (n == "cellStyleXfs" || n == "dxfs") x.Skip();
        else if (section == Fonts) {
            if (n == "font") {
                // Starts from defaults so that nothing carries over from the font before it. A
                // flag element without val counts as on: <b/> sets bit 1, while <b val="0"/>
                // leaves it clear.
                font = TFont{};
                // A self-closing entry has no end tag to store it. Without this line, and its
                // twins for fills and borders, later ids would point one entry too far.
                if (x.IsEmptyElement()) s.Fonts.push_back(font);
            } else if (n == "b" && x.Attr("val").value_or("1") != "0") font.Style |= 1;
            else if (n == "i" && x.Attr("val").value_or("1") != "0") font.Style |= 2;
            else if (n == "u" && x.Attr("val").value_or("single") != "none") font.Style |= 4;
            else if (n == "strike" && x.Attr("val").value_or("1") != "0") font.Style |= 8;
            else if (n == "sz") font.Size = static_cast<int32_t>(std::lround(std::clamp(NumberAttr(x, "val", 11), 1.0, 409.0)));
            else if (n == "color") font.Color = ColorOf(x);
            else if (n == "name") font.Name = x.Attr("val").value_or("");
        } else if (section == Fills) {
            if (n == "fill") {
                fill.reset();
                // Cleared for each fill, as otherwise a fill without a pattern could take its
                // colour under the "solid" of the fill before it.
                fillPattern.clear();
                if (x.IsEmptyElement()) s.Fills.push_back(fill);
            } else if (n == "patternFill") fillPattern = x.Attr("patternType").value_or("none");
            else if (n == "fgColor" && fillPattern == "solid") fill = ColorOf(x);
        } else if (section == Borders) {
            if (n == "border") {
                border = TBorderSides{};
                if (x.IsEmptyElement()) s.Borders.push_back(border);
            } else if (n == "left" || n == "right" || n == "top" || n == "bottom" || n == "start" || n == "end") {
                // A side without a style is not drawn. "start" and "end" are the direction-neutral
                // names some files use for left and right.
                const xlsx::TBorder b = xlsx::BorderNamed(x.Attr("style").value_or("none"));
                if (n == "left" || n == "start") border.Left = b;
                else if (n == "right" || n == "end") border.Right = b;
                else if (n == "top") border.Top = b;
                else border.Bottom = b;
            }
        } else if (section == Xfs && n == "xf") {
            // Begins as a copy of the base cell, so whatever the workbook leaves out keeps the
            // grid's own setting.
            TCellInfo f = Base;
            const int numFmt = IntAttr(x, "numFmtId", 0, 0, 100000);
            const int fontId = IntAttr(x, "fontId", 0, 0, INT32_MAX);
            const int fillId = IntAttr(x, "fillId", 0, 0, INT32_MAX);
            const int borderId = IntAttr(x, "borderId", 0, 0, INT32_MAX);
            // Id 0 for fonts and borders, and ids 0 and 1 for fills, are let through even when the
            // table is too short for them. The size tests below then skip the lookup and the base
            // values remain.
            if (fontId > 0 && static_cast<size_t>(fontId) >= s.Fonts.size()) x.Fail("font " + std::to_string(fontId) + " is past the font table");
            if (fillId > 1 && static_cast<size_t>(fillId) >= s.Fills.size()) x.Fail("fill " + std::to_string(fillId) + " is past the fill table");
            if (borderId > 0 && static_cast<size_t>(borderId) >= s.Borders.size()) x.Fail("border " + std::to_string(borderId) + " is past the border table");
            if (static_cast<size_t>(fontId) < s.Fonts.size()) {
                const TFont& ft = s.Fonts[static_cast<size_t>(fontId)];
                f.FontStyle = ft.Style;
                f.FontSize = ft.Size;
                if (ft.Color) f.FontColor = *ft.Color;
                if (!ft.Name.empty()) f.FontName = ft.Name;
            }
            if (static_cast<size_t>(fillId) < s.Fills.size() && s.Fills[static_cast<size_t>(fillId)])
                f.Color = *s.Fills[static_cast<size_t>(fillId)];
            if (static_cast<size_t>(borderId) < s.Borders.size()) {
                const TBorderSides& b = s.Borders[static_cast<size_t>(borderId)];
                f.DrawLeft = b.Left != xlsx::bNone;
                f.DrawRight = b.Right != xlsx::bNone;
                f.DrawTop = b.Top != xlsx::bNone;
                f.DrawBottom = b.Bottom != xlsx::bNone;
                // One pen per cell: the heaviest side that is drawn decides.
                xlsx::TBorder pen = std::max({b.Left, b.Right, b.Top, b.Bottom}, [](xlsx::TBorder a, xlsx::TBorder c) {
                    return (a == xlsx::bNone ? 0 : a) < (c == xlsx::bNone ? 0 : c);
                });
                // With no side drawn the pen of the base cell is left alone.
                if (pen != xlsx::bNone) xlsx::PenFor(pen, f.PenStyle, f.LineWidth);
            }
            // A code from the file takes precedence over the built-in one. The count test comes
            // first because operator[] on its own would insert an empty code for every id looked
            // up.
            const std::string code = s.NumFmts.count(numFmt) ? s.NumFmts[numFmt]
                                     : numFmt == 1 ? "0" : numFmt == 2 ? "0.00" : numFmt == 3 ? "#,##0"
                                     : numFmt == 4 ? "#,##0.00" : "";
            // Id 0 is the general format, stored as text. Id 9 has no code here, so KindOfFormat
            // calls it Number and the empty-code test turns it into Text; a custom "0.0%" ends the
            // same way through its percent sign. "#,##0.00" passes both tests and stays Number.
            xlsx::TValueKind kind = numFmt == 0 ? xlsx::TValueKind::Text : xlsx::KindOfFormat(numFmt, code);
            // Only plain number formats make number cells; percentages, scientific
            // and currency formats are shown as text.
            if (kind == xlsx::TValueKind::Number && (code.empty() || code.find_first_not_of("#0,.") != std::string::npos))
                kind = xlsx::TValueKind::Text;
            // Text and DateTime have no data style of their own here and keep the one of the base
            // cell.
            f.DataStyle = kind == xlsx::TValueKind::Number ? dsNumber
                          : kind == xlsx::TValueKind::Date ? dsDate
                          : kind == xlsx::TValueKind::Time ? dsTime : f.DataStyle;
            if (kind == xlsx::TValueKind::Number) xlsx::NumberRulesOf(code, f.DecLength, f.TrailingZero, f.ThousandSep);
            // Set before the children are read, because an xf without an alignment element means
            // left, bottom and no wrapping, whatever the base cell has.
            f.AlignMode = xlsx::AlignFrom("", "");
            f.AutoWordBreak = false;
            if (!x.IsEmptyElement()) {
                // Reads up to this xf's own end tag, found by its depth, so that the outer loop
                // goes on with the next xf.
                const int depth = x.Depth();
                while (x.Next() && !(x.IsEnd() && x.Depth() == depth))
                    if (x.IsStart() && x.Name() == "alignment") {
                        f.AlignMode = xlsx::AlignFrom(x.Attr("horizontal").value_or(""), x.Attr("vertical").value_or(""));
                        f.AutoWordBreak = BoolAttr(x, "wrapText");
                    }
            }
            s.Formats.push_back(f);
            s.Kinds.push_back(kind);
        }
    }
    return s;
}

// The text a cell's value is stored as, by what its format shows.
TText ValueText(const std::string& V, xlsx::TValueKind Kind, const TCellInfo& Format, TXmlPart& X) {
    // The text is parsed here and never copied through as it stands. A value that is not entirely
    // a finite number fails the load, outside the try block, so the handler below cannot swallow
    // that error.
    char* end = nullptr;
    const double d = std::strtod(V.c_str(), &end);
    if (end == V.c_str() || *end || !std::isfinite(d)) X.Fail("value \"" + V + "\" is not a number");
    try {
        // A date keeps the whole days and a time the fraction: 45000.75 is stored as day 45000
        // under a date format and as 0.75 of a day, 18:00, under a time format. Values outside the
        // tested ranges leave the switch.
        switch (Kind) {
            case xlsx::TValueKind::Date: if (d >= 1 && d < 2958466) return FormatDateTime(SDateStoreFormat, std::floor(d)); break;
            case xlsx::TValueKind::Time: if (d >= 0) return FormatDateTime(STimeStoreFormat, d - std::floor(d)); break;
            case xlsx::TValueKind::DateTime: if (d >= 1 && d < 2958466) return FormatDateTime("yyyy-mm-dd hh:nn:ss", d); break;
            case xlsx::TValueKind::Number: {
                std::string out;
                const char* rejection = nullptr;
                // When the format's own rules reject the number, it falls through to the plain
                // text below.
                if (NormaliseForeText(Format, FloatToStr(d), out, rejection)) return out;
                break;
            }
            default: break;
        }
    } catch (const Exception&) {
        // A value the format cannot show is kept as the number it is.
    }
    // Reached by general and text formats, and by values their format cannot hold, such as -5
    // under a date format.
    return FloatToStr(d);
}

// Makes one pass over the sheet. Column widths and row heights are kept aside at first, because
// the size of the grid is known only after the last cell and merged area.
TSheetData ReadSheet(TXlsxPackage& P, const std::string& Part, const std::vector<TText>& Strings, const TStyles& Styles,
                     TSheetLoadReport& Report) {
    TSheetData d;
    d.Formats.reserve(Styles.Formats.size() + 1);
    d.Formats.insert(d.Formats.end(), Styles.Formats.begin(), Styles.Formats.end());
    // Row 0 is the grid's heading row and takes no cells from the file, so its range starts at 0.
    d.RowStart.push_back(0);
    TXmlPart x(P, Part);
    std::vector<std::pair<int32_t, double>> colWidths;  // from <cols>: column and pixels (negative: hidden)
    std::map<int32_t, int32_t> rowHeights;               // rows with a height of their own
    double defaultRowPoints = 15;
    int32_t defaultColPixels = 64;
    // row and col are the last position seen, used to check order and to place cells without a
    // reference. lastRow and lastCol are the furthest position that needs room in the grid.
    int32_t lastRow = 0, lastCol = 0, row = 0, col = 0;
    size_t formulas = 0, dropped = 0;
    std::map<std::string, size_t> unsupported;
    while (x.Next()) {
        if (!x.IsStart()) continue;
        const std::string_view n = x.Name();
        if (n == "pane") {
            const std::string state = x.Attr("state").value_or("split");
            // Only frozen panes become fixed rows and columns. In a plain split, xSplit and ySplit
            // are distances on the screen, not counts.
            if (state == "frozen" || state == "frozenSplit") {
                d.FixedCols = static_cast<int32_t>(std::lround(NumberAttr(x, "xSplit", 0)));
                d.FixedRows = static_cast<int32_t>(std::lround(NumberAttr(x, "ySplit", 0)));
            }
        } else if (n == "sheetFormatPr") {
            // Has to be read before the col elements, which fall back on defaultColPixels. With
            // neither width given, 8 + 0.43 characters make 59 pixels, and the padding brings that
            // to 64.
            defaultRowPoints = NumberAttr(x, "defaultRowHeight", 15);
            // baseColWidth counts characters without the padding of 5 pixels.
            defaultColPixels = x.Attr("defaultColWidth")
                                   ? xlsx::ColumnPixels(NumberAttr(x, "defaultColWidth", 9.14))
                                   : xlsx::ColumnPixels(NumberAttr(x, "baseColWidth", 8) + 0.43) + 5;
        } else if (n == "col") {
            const int lo = IntAttr(x, "min", 1, 1, 16384), hi = IntAttr(x, "max", lo, lo, 16384);
            const int32_t px = x.Attr("width") ? xlsx::ColumnPixels(NumberAttr(x, "width", 0)) : defaultColPixels;
            const bool hidden = BoolAttr(x, "hidden");
            // One element may span all 16384 columns, so the loop stops at the last column a grid
            // can have.
            for (int c = lo; c <= std::min(hi, 255); ++c) colWidths.emplace_back(c, hidden ? -1 : px);
        } else if (n == "row") {
            const int32_t r = IntAttr(x, "r", row + 1, 1, 1048576);
            // Rows must strictly ascend, so a repeated number fails as well. Cells are appended in
            // reading order and rely on this.
            if (r <= row) x.Fail("row " + std::to_string(r) + " comes after row " + std::to_string(row));
            row = r;
            col = 0;
            // A height without customHeight was fitted automatically and is ignored; the row gets
            // the default.
            if (x.Attr("ht") && BoolAttr(x, "customHeight")) rowHeights[r] = xlsx::RowPixels(NumberAttr(x, "ht", 15));
            // Comes after the height so that hidden wins when a row has both.
            if (BoolAttr(x, "hidden")) rowHeights[r] = -1;
            // An empty row with its own height or hidden state still has to exist in the grid.
            if (rowHeights.count(r)) lastRow = std::max(lastRow, r);
        } else if (n == "c") {
            // A cell without a reference sits right after the previous one in the current row.
            int32_t c = col + 1, r = row;
            if (auto ref = x.Attr("r")) {
                if (!xlsx::ParseCellRef(*ref, c, r)) x.Fail("cell reference \"" + *ref + "\" is not a cell of a sheet");
                if (r != row) x.Fail("cell " + *ref + " lies outside its row " + std::to_string(row));
            }
            if (row == 0) x.Fail("a cell outside a row");
            if (c <= col) x.Fail("cells out of order in row " + std::to_string(row));
            // Set before any of the exits below, so that a dropped cell still counts when the next
            // one has no reference.
            col = c;
            const int s = IntAttr(x, "s", 0, 0, INT32_MAX);
            if (s > 0 && static_cast<size_t>(s) >= Styles.Formats.size())
                x.Fail("style " + std::to_string(s) + " is past the style table (" + std::to_string(Styles.Formats.size()) + ")");
            const std::string t = x.Attr("t").value_or("n");
            std::string value;
            bool hasValue = false, isInline = false;
            if (!x.IsEmptyElement()) {
                const int depth = x.Depth();
                // Text and Skip each consume their own element, so the loop only has to look for
                // the end tag of the cell itself. A formula is counted and passed over, and the
                // result saved beside it in v is what gets read.
                while (x.Next() && !(x.IsEnd() && x.Depth() == depth)) {
                    if (!x.IsStart()) continue;
                    if (x.Name() == "v") { value = x.Text(); hasValue = true; }
                    else if (x.Name() == "f") { ++formulas; x.Skip(); }
                    else if (x.Name() == "is") { value = x.Text(); hasValue = isInline = true; }
                }
            }
            // Style 0 counts as unstyled, so an empty cell that has it is passed over and does not
            // enlarge the grid.
            const bool styled = s > 0 && static_cast<size_t>(s) < Styles.Formats.size();
            if (!hasValue && !styled) continue;
            if (c > 255) {
                // Losing a value would break the all-or-nothing rule, so it stops the load. Losing
                // only the format of an empty cell is counted and reported.
                if (hasValue) x.Fail("column " + std::to_string(c) + " is past the grid's last column (IU, 255)");
                ++dropped;
                continue;
            }
            TText text;
            if (hasValue) {
                if (t == "s") {
                    char* end = nullptr;
                    const unsigned long k = std::strtoul(value.c_str(), &end, 10);
                    // Positions start at 0, so "3" needs at least four strings. An empty value
                    // fails too, because strtoul then consumes nothing.
                    if (end == value.c_str() || *end || k >= Strings.size())
                        x.Fail("shared string " + value + " is past the string table (" + std::to_string(Strings.size()) + ")");
                    text = Strings[k];
                } else if (t == "b") text = value == "1" ? "TRUE" : "FALSE";
                else if (t == "str" || t == "e" || isInline || t == "inlineStr") text = value;
                else text = ValueText(value, styled ? Styles.Kinds[static_cast<size_t>(s)] : xlsx::TValueKind::Text,
                                      styled ? Styles.Formats[static_cast<size_t>(s)] : d.Formats[0], x);
            }
            // A row is begun by its first kept cell, not by its row element, so rows with nothing
            // to keep never get here.
            d.BeginRow(r);
            d.Cells.push_back(TSheetCell{c, styled ? static_cast<uint32_t>(s + 1) : 0, text});
            lastRow = std::max(lastRow, r);
            lastCol = std::max(lastCol, c);
        } else if (n == "mergeCell") {
            const std::string ref = x.Attr("ref").value_or("");
            TCellRange a;
            if (!xlsx::ParseRangeRef(ref, a.Left, a.Top, a.Right, a.Bottom))
                x.Fail("merged area \"" + ref + "\" is not a range of cells");
            if (a.Right > 255) x.Fail("merged area " + ref + " reaches past the grid's last column");
            // A merged area of one cell merges nothing and is not stored, though it still counts
            // towards the size below.
            if (a.Left != a.Right || a.Top != a.Bottom) d.Merges.push_back(a);
            // An area can reach past the last cell with content, and the grid has to be large
            // enough to hold it.
            lastRow = std::max(lastRow, a.Bottom);
            lastCol = std::max(lastCol, a.Right);
        } else if (n == "drawing") ++unsupported["images or charts"];
        else if (n == "legacyDrawing") ++unsupported["comments"];
        else if (n == "conditionalFormatting") ++unsupported["conditional formats"];
        else if (n == "dataValidation") ++unsupported["data validations"];
        else if (n == "hyperlink") ++unsupported["hyperlinks"];
    }
    d.EndRows();
    // The extra one is for heading row and column 0, and the minimum of 2 leaves one ordinary cell
    // in an empty sheet. If the last cell is C5, the grid has 6 rows and 4 columns.
    d.RowCount = std::max(2, lastRow + 1);
    d.ColCount = std::max(2, lastCol + 1);
    // Tested before the width and height arrays are allocated, so an oversized sheet is refused
    // first.
    if (static_cast<uint64_t>(d.RowCount) * static_cast<uint64_t>(d.ColCount) > MaxSheetCells)
        throw ESheetFileError(Part + ": a sheet of " + std::to_string(lastCol) + " columns and " + std::to_string(lastRow) +
                              " rows is larger than this program opens");
    // Rows after the last one with cells start and end at the end of Cells, which makes them
    // empty. The one extra entry closes the last row.
    d.RowStart.resize(static_cast<size_t>(d.RowCount) + 1, d.Cells.size());
    // Areas must not overlap: each cell may belong to one.
    std::sort(d.Merges.begin(), d.Merges.end(), [](const TCellRange& a, const TCellRange& b) { return a.Top < b.Top; });
    for (size_t i = 0; i < d.Merges.size(); ++i)
        for (size_t k = i + 1; k < d.Merges.size() && d.Merges[k].Top <= d.Merges[i].Bottom; ++k)
            if (RangesOverlap(d.Merges[i], d.Merges[k]))
                throw ESheetFileError(Part + ": merged areas overlap at column " + std::to_string(d.Merges[k].Left) +
                                      ", row " + std::to_string(d.Merges[k].Top));
    d.ColWidths.assign(static_cast<size_t>(d.ColCount), defaultColPixels);
    d.ColWidths[0] = GridDefaultExtent;
    // Widths are often given for columns far beyond the content; those outside the grid are left
    // out.
    for (const auto& [c, px] : colWidths)
        if (c < d.ColCount) d.ColWidths[static_cast<size_t>(c)] = px;
    d.RowHeights.assign(static_cast<size_t>(d.RowCount), xlsx::RowPixels(defaultRowPoints));
    d.RowHeights[0] = GridDefaultExtent;
    // Each row in this map has already raised lastRow, so it lies inside the grid.
    for (const auto& [r, px] : rowHeights)
        if (r < d.RowCount) d.RowHeights[static_cast<size_t>(r)] = px;
    // Both counts are at least 2, so the upper bound is never negative. With 4 columns, a request
    // for 5 fixed ones becomes 2.
    d.FixedCols = std::clamp(d.FixedCols, 0, d.ColCount - 2);
    d.FixedRows = std::clamp(d.FixedRows, 0, d.RowCount - 2);
    if (d.FixedCols == d.ColCount - 1) d.FixedCols = 0;
    if (formulas) Report.Dropped.push_back(std::to_string(formulas) + " formulas (their last values were read)");
    if (dropped) Report.Dropped.push_back(std::to_string(dropped) + " formatted cells past column 255");
    for (const auto& [what, count] : unsupported) Report.Dropped.push_back(std::to_string(count) + " " + what);
    return d;
}

}  // namespace

// Runs the readers in the order their tables are needed. Errors are not caught here, so the caller
// gets the exception instead of a report.
TSheetLoadReport ReadXlsx(TCustomTavoGrid& Grid, std::string_view Bytes, const TXlsxReadOptions& Options) {
    TSheetLoadReport report;
    TXlsxPackage package(Bytes, Options.MaxUnpackedBytes);
    const std::vector<TSheetEntry> sheets = ReadWorkbook(package);
    std::string stringsPart, stylesPart;
    const std::map<std::string, std::string> targets = ReadRels(package, stringsPart, stylesPart);
    // The first sheet is taken when no name is given; a given name must match exactly, including
    // case.
    size_t chosen = 0;
    if (!Options.SheetName.empty()) {
        while (chosen < sheets.size() && sheets[chosen].Name != Options.SheetName) ++chosen;
        if (chosen == sheets.size()) throw ESheetFileError("the workbook has no sheet named \"" + Options.SheetName + "\"");
    }
    // Without a matching relationship the part is guessed from the position: the second sheet is
    // looked for as xl/worksheets/sheet2.xml.
    auto target = targets.find(sheets[chosen].RelId);
    const std::string part = target != targets.end() ? target->second
                                                     : "xl/worksheets/sheet" + std::to_string(chosen + 1) + ".xml";
    const std::vector<TText> strings = ReadSharedStrings(package, stringsPart);
    TCellInfo base;
    // The settings of cell 1, 1 are the base every format in the workbook is built on.
    InitCellInfo(Grid, base, 1, 1);
    // Each format is a copy of base, so a merged area left in it would spread to all of them.
    base.MergeArea = {};
    const TStyles styles = ReadStyles(package, stylesPart, base);
    TSheetData data = ReadSheet(package, part, strings, styles, report);
    data.SheetName = report.SheetName = sheets[chosen].Name;
    if (sheets.size() > 1) {
        std::string others;
        for (size_t k = 0; k < sheets.size(); ++k)
            if (k != chosen) others += (others.empty() ? "" : ", ") + sheets[k].Name;
        // Placed in front so that the report opens with the sheets that were not read, for example
        // "2 other sheets (B, C)".
        report.Dropped.insert(report.Dropped.begin(),
                              std::to_string(sheets.size() - 1) + (sheets.size() == 2 ? " other sheet (" : " other sheets (") +
                                  others + ")");
    }
    ApplySheetData(Grid, data);
    return report;
}

}  // namespace tavo
