// Tab-separated text both ways, the HTML table writer and CSS colours. The HTML
// reader is in HtmlTableBuilder.cpp (with HtmlCss.cpp and HtmlLibxml.cpp).
#include "grid/structure/TextExchange.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>

namespace tavo {

namespace {

// Walks the text one sequence at a time: the lead byte gives the length and the bytes after it
// must be continuation bytes. Empty text passes. ReadTsvTexts uses the answer to decide whether to
// convert.
bool IsUtf8(std::string_view S) {
    size_t i = 0;
    const size_t n = S.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(S[i]);
        // The top bits of the lead byte give the length: 0xE4 >> 4 is 14, so three bytes. A stray
        // continuation byte such as 0x80 matches no pattern and gets 0, which the next line
        // refuses.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The test of i + len against n must come before the loop below, which reads S[i + k]
        // without a bounds check; a sequence cut off at the end of the text fails here.
        if (len == 0 || (len == 2 && c < 0xC2) || (len == 4 && c > 0xF4) || i + len > n) return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(S[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

// Cannot fail, since every byte value has a Latin-1 character. A byte from 0x80 up becomes two, so
// twice the input size is enough for the reserve.
std::string Latin1ToUtf8(std::string_view S) {
    std::string out;
    out.reserve(S.size() * 2);
    for (char ch : S) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            // The upper two bits go into the lead byte and the lower six into the continuation
            // byte: 0xE9 becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The mask keeps the number to six digits, so "#", the digits and the terminating null fill the
// eight bytes exactly. 0x80 gives "#000080".
std::string Hex(uint32_t Rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06x", Rgb & 0xFFFFFFu);
    return buf;
}

// Escapes both kinds of quote, so the result also fits inside a quoted attribute. Breaks chooses
// what a line break becomes: <br> in cell text, a space in an attribute value, where a tag would
// be wrong.
void AppendEscaped(std::string& Out, std::string_view S, bool Breaks) {
    for (size_t i = 0; i < S.size(); ++i) {
        const char c = S[i];
        switch (c) {
            case '&': Out += "&amp;"; break;
            case '<': Out += "&lt;"; break;
            case '>': Out += "&gt;"; break;
            case '"': Out += "&quot;"; break;
            case '\'': Out += "&#39;"; break;
            case '\r':
                if (Breaks) {
                    // Skips the line feed of a CR LF pair, so that the pair gives one <br> and not
                    // two.
                    if (i + 1 < S.size() && S[i + 1] == '\n') ++i;
                    Out += "<br>";
                } else {
                    Out += ' ';
                }
                break;
            case '\n': Out += Breaks ? "<br>" : " "; break;
            // Null characters are dropped.
            case '\0': break;
            default: Out += c;
        }
    }
}

// The legacy <font size> steps and the points each stands for.
constexpr std::array<int, 7> LegacySizePoints{8, 10, 12, 14, 18, 24, 36};

// Takes the first step that is not smaller than Points, so sizes between two steps round up: 11
// points gives step 3 (12 points). Anything above 36 gives 7.
int LegacyFontSize(int Points) {
    for (size_t i = 0; i < LegacySizePoints.size(); ++i)
        if (Points <= LegacySizePoints[i]) return static_cast<int>(i) + 1;
    return 7;
}

// Indexed by the format's HAlign and VAlign, 0 to 2. The users of both tables test that range
// first and leave the property out when the value lies outside it.
constexpr const char* HAlignNames[] = {"left", "center", "right"};
constexpr const char* VAlignNames[] = {"top", "middle", "bottom"};
// In the order of the format's Border array, which FormatCss walks with the same index.
constexpr const char* BorderSides[] = {"top", "left", "bottom", "right"};

}  // namespace

// ---------------------------------------------------------------- TSV

std::string WriteTsv(const TExchangeTable& Table) {
    std::string out;
    for (int32_t r = 0; r < Table.Rows; ++r) {
        for (int32_t c = 0; c < Table.Cols; ++c) {
            if (c > 0) out += '\t';
            const TExchangeCell& cell = Table.At(c, r);
            // The tab is already written at this point, so a covered cell still takes up an empty
            // field and the cells after it keep their columns.
            if (cell.Covered) continue;
            const std::string& t = cell.Text;
            // Only text holding a tab, a line break or a quote is quoted, with its quotes doubled:
            // a"b is written as "a""b". ReadTsvTexts undoes exactly this.
            if (t.find_first_of("\t\r\n\"") == std::string::npos) {
                out += t;
                continue;
            }
            out += '"';
            for (char ch : t) {
                if (ch == '"') out += '"';
                out += ch;
            }
            out += '"';
        }
        // The last row gets its line break too; the reader does not count an extra row after it.
        out += '\n';
    }
    return out;
}

// Splits the text into one flat list of fields plus a length for each row, then turns that into a
// rectangular table. Returns nullopt when a limit is exceeded, but an empty table for empty text,
// so callers can tell the two apart.
std::optional<TTextTable> ReadTsvTexts(std::string_view Text, const TExchangeLimits& Limits) {
    if (Text.size() > Limits.MaxTextBytes) return std::nullopt;
    std::string converted;
    if (!IsUtf8(Text)) {
        converted = Latin1ToUtf8(Text);
        // Text now views converted, which is why that string is declared outside this block: it
        // must live as long as the parsing does.
        Text = converted;
    }
    // The fields one after another, and how many each row has. A field ends at a tab
    // or a line break, so their count bounds the fields: the list is sized once.
    std::vector<std::string> fields;
    std::vector<int32_t> rowLengths;
    {
        // Starts at 1 because n separators part n + 1 fields: "a\tb\nc" has two separators and
        // three fields.
        size_t breaks = 1;
        for (const char c : Text) breaks += (c == '\t' || c == '\n' || c == '\r');
        // The cap keeps a text made up of separators from reserving more than the limit allows.
        // The one extra place is for the field that exceeds the limit, which endField stores
        // before it notices.
        fields.reserve(std::min<size_t>(breaks, static_cast<size_t>(Limits.MaxCells) + 1));
    }
    std::string field;
    int64_t cells = 0;
    int32_t rowLength = 0;
    size_t width = 0;
    bool overflow = false;
    auto endField = [&] {
        fields.push_back(std::move(field));
        // A moved-from string has an unspecified value, so it is cleared before the next field is
        // collected in it.
        field.clear();
        if (++rowLength > Limits.MaxCols || ++cells > Limits.MaxCells) overflow = true;
    };
    // Ends the open field first, so a row has at least one field: a blank line between two others
    // becomes a row with one empty cell.
    auto endRow = [&] {
        endField();
        width = std::max(width, static_cast<size_t>(rowLength));
        rowLengths.push_back(rowLength);
        rowLength = 0;
        if (rowLengths.size() > static_cast<size_t>(Limits.MaxRows)) overflow = true;
    };
    const size_t n = Text.size();
    size_t i = 0;
    bool atFieldStart = true;
    while (i < n && !overflow) {
        const char c = Text[i];
        // A quote opens a quoted field only as the first character of the field. Further in it is
        // ordinary text, so 5" stays as it is.
        if (atFieldStart && c == '"') {
            // A quoted field: up to the quote that is not doubled, or the end.
            ++i;
            while (i < n) {
                if (Text[i] == '"') {
                    // A doubled quote stands for one quote and the field goes on. Tabs and line
                    // breaks in here are plain text, which is how a cell with several lines
                    // survives.
                    if (i + 1 < n && Text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (Text[i] != '\0') field += Text[i];
                ++i;
            }
            // Cleared even when the quotes held nothing, so that a final "" still counts as a
            // field. Characters between the closing quote and the next separator are added to the
            // same field.
            atFieldStart = false;
            continue;
        }
        atFieldStart = false;
        if (c == '\t') {
            endField();
            atFieldStart = true;
            ++i;
        } else if (c == '\r' || c == '\n') {
            // CR LF is stepped over as one break; a lone CR or LF ends the row as well.
            i += (c == '\r' && i + 1 < n && Text[i + 1] == '\n') ? 2 : 1;
            endRow();
            atFieldStart = true;
        } else {
            if (c != '\0') field += c;
            ++i;
        }
    }
    if (overflow) return std::nullopt;
    // A last row without its line break; text ending in one has no extra row.
    if (!atFieldStart || rowLength > 0 || !field.empty()) endRow();
    // Tested again because the endRow above can itself exceed a limit.
    if (overflow) return std::nullopt;
    if (n > 0 && rowLengths.empty()) endRow();  // a single empty quoted field, for example
    TTextTable table;
    if (rowLengths.empty() || width == 0) return table;
    // Padding can make the table far larger than its list of fields: one row of 100 fields and 99
    // rows of one are 199 fields but 10,000 cells. The product is taken in 64 bits so that it
    // cannot wrap before the comparison.
    if (static_cast<int64_t>(width) * static_cast<int64_t>(rowLengths.size()) > Limits.MaxCells) return std::nullopt;
    table.Cols = static_cast<int32_t>(width);
    table.Rows = static_cast<int32_t>(rowLengths.size());
    // No row is longer than width, so the counts can only agree when every row has exactly that
    // length.
    if (fields.size() == static_cast<size_t>(table.Cols) * static_cast<size_t>(table.Rows)) {
        table.Texts = std::move(fields);  // no ragged rows: the fields are the table
        return table;
    }
    // Ragged rows are padded with empty cells.
    table.Texts.resize(static_cast<size_t>(table.Cols) * static_cast<size_t>(table.Rows));
    // Runs through the fields in reading order while the target index jumps to each row's start.
    // With rows of two fields and one, fields 0, 1 and 2 go to places 0, 1 and 2, and place 3
    // stays empty.
    size_t next = 0;
    for (int32_t r = 0; r < table.Rows; ++r)
        for (int32_t c = 0; c < rowLengths[static_cast<size_t>(r)]; ++c)
            table.Texts[static_cast<size_t>(r) * table.Cols + c] = std::move(fields[next++]);
    return table;
}

// ReadTsvTexts does the parsing and applies the limits; the texts are then moved into cells whose
// other members keep their defaults.
std::optional<TExchangeTable> ReadTsv(std::string_view Text, const TExchangeLimits& Limits) {
    std::optional<TTextTable> texts = ReadTsvTexts(Text, Limits);
    if (!texts) return std::nullopt;
    TExchangeTable table;
    table.Cols = texts->Cols;
    table.Rows = texts->Rows;
    table.Cells.resize(texts->Texts.size());
    for (size_t i = 0; i < texts->Texts.size(); ++i) table.Cells[i].Text = std::move(texts->Texts[i]);
    return table;
}

// ---------------------------------------------------------------- HTML writer

namespace {

// The CSS of one format: only what the format says, a plain weight, style or
// decoration included (so a paste puts it back over a bold cell, say).
std::string FormatCss(const TExchangeFormat& f) {
    std::string css;
    if (f.FontName) {
        css += "font-family:'";
        AppendEscaped(css, *f.FontName, false);
        css += "';";
    }
    if (f.FontSize) css += "font-size:" + std::to_string(*f.FontSize) + "pt;";
    if (f.Bold) css += *f.Bold ? "font-weight:bold;" : "font-weight:normal;";
    if (f.Italic) css += *f.Italic ? "font-style:italic;" : "font-style:normal;";
    if (f.Underline) css += *f.Underline ? "text-decoration:underline;" : "text-decoration:none;";
    if (f.FontColor) css += "color:" + Hex(*f.FontColor) + ";";
    if (f.Background) css += "background-color:" + Hex(*f.Background) + ";";
    if (f.HAlign && *f.HAlign >= 0 && *f.HAlign <= 2) css += std::string("text-align:") + HAlignNames[*f.HAlign] + ";";
    if (f.VAlign && *f.VAlign >= 0 && *f.VAlign <= 2) css += std::string("vertical-align:") + VAlignNames[*f.VAlign] + ";";
    // A missing width counts as 1, and a width below 1 is raised to 1.
    const std::string line = std::to_string(std::max(1, f.BorderWidth.value_or(1))) + "px solid #000000;";
    // The short form needs all four sides set and equal. The first test matters, since four unset
    // sides are equal too and must write nothing.
    if (f.Border[0] && f.Border[0] == f.Border[1] && f.Border[0] == f.Border[2] && f.Border[0] == f.Border[3]) {
        css += *f.Border[0] ? "border:" + line : std::string("border:none;");
    } else {
        for (int s = 0; s < 4; ++s) {
            // An unset side is left out, while a side set to false is written as none: top on and
            // left off gives "border-top:1px solid #000000;border-left:none;".
            if (!f.Border[s]) continue;
            css += std::string("border-") + BorderSides[s] + ":";
            css += *f.Border[s] ? line : "none;";
        }
    }
    return css;
}

// What every cell of one format is written with: the start of its <td> up to the
// spans, and the markup around its text.
struct TCellMarkup {
    std::string TdOpen;     // "<td class=..." and the legacy attributes, without ">"
    std::string TextOpen;   // after the ">": <font ...><b><i><u>
    std::string TextClose;  // the closing tags and "</td>"
};

// Builds the parts of a cell that depend on its format alone, so WriteHtml can reuse them and add
// only spans and text. With an empty Class and an empty format the result is a bare "<td" and
// "</td>".
TCellMarkup MarkupOf(const TExchangeFormat& f, const std::string& Class) {
    TCellMarkup m;
    m.TdOpen = "<td";
    if (!Class.empty()) m.TdOpen += " class=\"" + Class + "\"";
    if (f.Background) m.TdOpen += " bgcolor=\"" + Hex(*f.Background) + "\"";
    if (f.HAlign && *f.HAlign >= 0 && *f.HAlign <= 2) m.TdOpen += std::string(" align=\"") + HAlignNames[*f.HAlign] + "\"";
    if (f.VAlign && *f.VAlign >= 0 && *f.VAlign <= 2) m.TdOpen += std::string(" valign=\"") + VAlignNames[*f.VAlign] + "\"";
    // Grows at the front as tags are opened, so they close in reverse order: bold and italic
    // inside a font end as "</i></b></font></td>".
    std::string close = "</td>";
    if (f.FontName || f.FontColor || f.FontSize) {
        // The class again on <font>: its legacy size is one of seven steps, and the
        // class's rule ("font.cN" for browsers, ".cN" for readers that key rules by
        // class alone) gives the exact points back.
        m.TextOpen += "<font";
        if (!Class.empty()) m.TextOpen += " class=\"" + Class + "\"";
        if (f.FontName) {
            m.TextOpen += " face=\"";
            AppendEscaped(m.TextOpen, *f.FontName, false);
            m.TextOpen += "\"";
        }
        if (f.FontColor) m.TextOpen += " color=\"" + Hex(*f.FontColor) + "\"";
        if (f.FontSize) m.TextOpen += " size=\"" + std::to_string(LegacyFontSize(*f.FontSize)) + "\"";
        m.TextOpen += ">";
        close = "</font>" + close;
    }
    // Unset and false both give no tag here; the difference between them is kept by the class's
    // CSS.
    if (f.Bold.value_or(false)) m.TextOpen += "<b>", close = "</b>" + close;
    if (f.Italic.value_or(false)) m.TextOpen += "<i>", close = "</i>" + close;
    if (f.Underline.value_or(false)) m.TextOpen += "<u>", close = "</u>" + close;
    m.TextClose = close;
    return m;
}

}  // namespace

// Works in two passes, because the style sheet stands before the table: the first finds each
// cell's class and fills the sheet, the second writes the cells. Cells must hold Rows * Cols
// entries, row by row.
std::string WriteHtml(const TExchangeTable& Table) {
    // Each distinct format becomes one class of the style sheet, worked out once;
    // a cell names its class. Cells mostly share the format of the cell before
    // them or above them, so those are compared first and the sheet is looked up
    // only for the rest.
    std::vector<TCellMarkup> markups;
    std::string sheet;
    std::map<std::string, uint32_t> classOfCss;
    const size_t cellCount = Table.Cells.size();
    std::vector<uint32_t> classOf(cellCount, 0);
    constexpr uint32_t NoFormat = UINT32_MAX;
    // The CSS text is the key, so formats that produce the same CSS share a class. The value
    // returned is an index into markups, or NoFormat when the format says nothing.
    auto classFor = [&](const TExchangeFormat& f) -> uint32_t {
        std::string css = FormatCss(f);
        if (css.empty()) return NoFormat;
        // The index is taken before push_back, so it is the place where the new markup will land,
        // and the class name uses the same number. The text is read back from it->first because
        // css has been moved from.
        auto [it, added] = classOfCss.emplace(std::move(css), static_cast<uint32_t>(markups.size()));
        if (added) {
            // Appended, not "c" + ...: GCC 12 warns wrongly about a literal plus a temporary.
            std::string name("c");
            name.append(std::to_string(markups.size()));
            markups.push_back(MarkupOf(f, name));
            sheet.append("td.").append(name).append("{").append(it->first).append("}\n");
            if (f.FontSize)
                sheet.append("font.").append(name).append("{font-size:").append(std::to_string(*f.FontSize)).append("pt}\n");
        }
        return it->second;
    };
    for (int32_t r = 0; r < Table.Rows; ++r)
        for (int32_t c = 0; c < Table.Cols; ++c) {
            const size_t i = static_cast<size_t>(r) * Table.Cols + c;
            const TExchangeCell& cell = Table.Cells[i];
            if (cell.Covered) continue;
            const TExchangeFormat& f = cell.Format;
            // A covered neighbour must not be copied from: its classOf entry is just the initial
            // 0, not a class worked out for it.
            if (c > 0 && !Table.Cells[i - 1].Covered && Table.Cells[i - 1].Format == f) classOf[i] = classOf[i - 1];
            else if (r > 0 && !Table.Cells[i - Table.Cols].Covered && Table.Cells[i - Table.Cols].Format == f)
                classOf[i] = classOf[i - Table.Cols];
            else classOf[i] = classFor(f);
        }
    const TCellMarkup plain = MarkupOf(TExchangeFormat{}, "");

    std::string out =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
        "<meta charset=\"utf-8\">\n<style>\n";
    out += sheet;
    out += "</style></head><body>\n"
           "<table border=\"0\" cellspacing=\"0\" cellpadding=\"2\" style=\"border-collapse:collapse\">\n";
    for (int32_t r = 0; r < Table.Rows; ++r) {
        out += "<tr>";
        for (int32_t c = 0; c < Table.Cols; ++c) {
            const size_t i = static_cast<size_t>(r) * Table.Cols + c;
            const TExchangeCell& cell = Table.Cells[i];
            // A covered cell gets no <td> at all; the colspan and rowspan of the cell that covers
            // it fill its place in the row.
            if (cell.Covered) continue;
            const TCellMarkup& m = classOf[i] == NoFormat ? plain : markups[classOf[i]];
            out += m.TdOpen;
            if (cell.ColSpan > 1) out += " colspan=\"" + std::to_string(cell.ColSpan) + "\"";
            if (cell.RowSpan > 1) out += " rowspan=\"" + std::to_string(cell.RowSpan) + "\"";
            out += '>';
            out += m.TextOpen;
            AppendEscaped(out, cell.Text, true);
            out += m.TextClose;
        }
        out += "</tr>\n";
    }
    out += "</table>\n</body></html>\n";
    return out;
}

// ---------------------------------------------------------------- colours

std::optional<uint32_t> ParseCssColor(std::string_view S) {
    while (!S.empty() && (S.front() == ' ' || S.front() == '\t')) S.remove_prefix(1);
    while (!S.empty() && (S.back() == ' ' || S.back() == '\t' || S.back() == ';')) S.remove_suffix(1);
    // Returns the colour as 0xRRGGBB, or nullopt for text that is not understood. Hex digits are
    // tried first, then rgb(...), then the names.
    if (S.empty()) return std::nullopt;
    std::string low(S);
    std::transform(low.begin(), low.end(), low.begin(), [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    auto hexDigit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    // Legacy attributes often leave the "#" out.
    std::string_view h = low;
    if (!h.empty() && h.front() == '#') h.remove_prefix(1);
    if (h.size() == 6 || h.size() == 3) {
        bool ok = true;
        for (char c : h) ok = ok && hexDigit(c) >= 0;
        // A word of three or six letters that is not all hex digits, such as "red" or "yellow",
        // falls through to the tests below.
        if (ok) {
            if (h.size() == 3) {
                uint32_t v = 0;
                // Multiplying by 17 doubles the digit: f becomes 0xFF and 8 becomes 0x88, so "f80"
                // gives 0xFF8800.
                for (char c : h) v = (v << 8) | static_cast<uint32_t>(hexDigit(c) * 17);
                return v;
            }
            uint32_t v = 0;
            for (char c : h) v = (v << 4) | static_cast<uint32_t>(hexDigit(c));
            return v;
        }
    }
    // The prefix also matches "rgba"; the loop stops after three parts, so a fourth value is
    // ignored.
    if (low.rfind("rgb", 0) == 0) {
        const size_t open = low.find('('), close = low.find(')');
        if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
        uint32_t v = 0;
        int parts = 0;
        size_t p = open + 1;
        while (parts < 3 && p < close) {
            while (p < close && (low[p] == ' ' || low[p] == ',')) ++p;
            // The n < 1000 test stops the number from growing without limit; the digits left over
            // are skipped further down and the value is clamped to 255.
            long n = 0;
            size_t start = p;
            while (p < close && low[p] >= '0' && low[p] <= '9' && n < 1000) n = n * 10 + (low[p++] - '0');
            // No digit where a number is due, as with a minus sign or a missing part, refuses the
            // whole colour.
            if (p == start) return std::nullopt;
            while (p < close && low[p] >= '0' && low[p] <= '9') ++p;
            if (p < close && low[p] == '%') {
                // Percentages are scaled with integer division: 50% gives 12750 / 100 = 127.
                n = n * 255 / 100;
                ++p;
            }
            v = (v << 8) | static_cast<uint32_t>(std::clamp<long>(n, 0, 255));
            ++parts;
        }
        if (parts != 3) return std::nullopt;
        return v;
    }
    // Lower case, because the comparison is made with the lowered copy.
    static constexpr std::pair<const char*, uint32_t> names[] = {
        {"black", 0x000000}, {"white", 0xFFFFFF}, {"red", 0xFF0000},    {"lime", 0x00FF00},  {"green", 0x008000},
        {"blue", 0x0000FF},  {"yellow", 0xFFFF00}, {"aqua", 0x00FFFF},  {"cyan", 0x00FFFF},  {"fuchsia", 0xFF00FF},
        {"magenta", 0xFF00FF}, {"silver", 0xC0C0C0}, {"gray", 0x808080}, {"grey", 0x808080}, {"maroon", 0x800000},
        {"olive", 0x808000}, {"navy", 0x000080},  {"purple", 0x800080}, {"teal", 0x008080},  {"orange", 0xFFA500},
        {"windowtext", 0x000000}};
    for (const auto& [name, rgb] : names)
        if (low == name) return rgb;
    return std::nullopt;
}

}  // namespace tavo
