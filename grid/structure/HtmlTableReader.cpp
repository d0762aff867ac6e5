// Reads the first table of an HTML document into a TExchangeTable. libxml2's
// HTML parser builds the tree (recovering from bad markup, never touching the
// network, honouring a declared charset); everything here walks that tree with
// explicit stacks, so deep nesting costs memory in proportion to the input and
// never the call stack.
//
// A cell's format is gathered from the outside in: <style> class rules (as office
// programs write them), the row's and the cell's legacy attributes, the cell's
// inline CSS, then the formatting markup inside the cell (<b>, <font>, styled
// <span>...), each later source overriding the one before.
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "grid/structure/TextExchange.h"

namespace tavo {

namespace {

// Spans beyond these are cut, as browsers cut them.
constexpr int32_t MaxColSpan = 1000;
constexpr int32_t MaxRowSpan = 65534;

std::string Lower(std::string_view S) {
    std::string out(S);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

std::string_view Trim(std::string_view S) {
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; };
    while (!S.empty() && ws(S.front())) S.remove_prefix(1);
    while (!S.empty() && ws(S.back())) S.remove_suffix(1);
    return S;
}

bool Is(const xmlNode* N, const char* Name) {
    return N && N->type == XML_ELEMENT_NODE && N->name && std::strcmp(reinterpret_cast<const char*>(N->name), Name) == 0;
}

std::optional<std::string> Attr(const xmlNode* N, const char* Name) {
    // Without libxml2's copying (the allocations dominate on large tables): the
    // value's text children appended; short values stay in the string itself.
    for (const xmlAttr* a = N->properties; a; a = a->next) {
        if (!a->name || xmlStrcasecmp(a->name, reinterpret_cast<const xmlChar*>(Name)) != 0) continue;
        std::string value;
        for (const xmlNode* c = a->children; c; c = c->next)
            if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
                value += reinterpret_cast<const char*>(c->content);
        return value;
    }
    return std::nullopt;
}

// A length as points: "11pt", "11.0pt", "15px", "1.2em" (of 12pt), a bare number as pixels.
std::optional<double> LengthPoints(std::string_view V) {
    V = Trim(V);
    size_t i = 0;
    double n = 0, scale = 1;
    bool digits = false, point = false;
    while (i < V.size() && ((V[i] >= '0' && V[i] <= '9') || (V[i] == '.' && !point))) {
        if (V[i] == '.') {
            point = true;
        } else {
            digits = true;
            if (point) {
                scale /= 10;
                n += (V[i] - '0') * scale;
            } else if (n < 1e6) {
                n = n * 10 + (V[i] - '0');
            }
        }
        ++i;
    }
    if (!digits) return std::nullopt;
    const std::string unit = Lower(Trim(V.substr(i)));
    if (unit == "pt") return n;
    if (unit == "px" || unit.empty()) return n * 0.75;
    if (unit == "em" || unit == "rem") return n * 12;
    if (unit == "%") return n * 12 / 100;
    return std::nullopt;
}

void ApplyBorder(TExchangeFormat& F, int Side, std::string_view V) {
    const std::string v = Lower(Trim(V));
    if (v.empty()) return;
    if (v.find("none") != std::string::npos || v.find("hidden") != std::string::npos) {
        F.Border[Side] = false;
        return;
    }
    const auto w = LengthPoints(v.substr(0, v.find(' ')));
    if (w && *w <= 0) {
        F.Border[Side] = false;
        return;
    }
    F.Border[Side] = true;
    if (w) F.BorderWidth = std::max(1, static_cast<int32_t>(std::lround(*w * 4 / 3)));
}

void ApplyCss(TExchangeFormat& F, std::string_view Css) {
    size_t pos = 0;
    while (pos < Css.size()) {
        size_t end = Css.find(';', pos);
        if (end == std::string_view::npos) end = Css.size();
        const std::string_view decl = Css.substr(pos, end - pos);
        pos = end + 1;
        const size_t colon = decl.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string name = Lower(Trim(decl.substr(0, colon)));
        std::string_view value = Trim(decl.substr(colon + 1));
        if (const size_t imp = value.find("!important"); imp != std::string_view::npos) value = Trim(value.substr(0, imp));
        const std::string low = Lower(value);
        if (name == "font-family") {
            std::string_view first = value.substr(0, value.find(','));
            first = Trim(first);
            if (first.size() >= 2 && (first.front() == '\'' || first.front() == '"')) first = first.substr(1, first.size() - 2);
            if (!first.empty()) F.FontName = std::string(first);
        } else if (name == "font-size") {
            if (auto p = LengthPoints(value); p && *p >= 1 && *p <= 1638) F.FontSize = static_cast<int32_t>(std::lround(*p));
        } else if (name == "font-weight") {
            if (low == "bold" || low == "bolder") F.Bold = true;
            else if (low == "normal" || low == "lighter") F.Bold = false;
            else if (!low.empty() && low[0] >= '1' && low[0] <= '9') F.Bold = std::atoi(low.c_str()) >= 600;
        } else if (name == "font-style") {
            F.Italic = low == "italic" || low == "oblique";
        } else if (name == "text-decoration" || name == "text-decoration-line") {
            F.Underline = low.find("underline") != std::string::npos;
        } else if (name == "color") {
            if (auto c = ParseCssColor(value)) F.FontColor = c;
        } else if (name == "background-color" || name == "background") {
            if (auto c = ParseCssColor(value.substr(0, value.find(' ')))) F.Background = c;
        } else if (name == "text-align") {
            if (low == "left" || low == "start" || low == "justify") F.HAlign = 0;
            else if (low == "center") F.HAlign = 1;
            else if (low == "right" || low == "end") F.HAlign = 2;
        } else if (name == "vertical-align") {
            if (low == "top") F.VAlign = 0;
            else if (low == "middle") F.VAlign = 1;
            else if (low == "bottom") F.VAlign = 2;
        } else if (name == "border") {
            for (int s = 0; s < 4; ++s) ApplyBorder(F, s, value);
        } else if (name == "border-top") {
            ApplyBorder(F, 0, value);
        } else if (name == "border-left") {
            ApplyBorder(F, 1, value);
        } else if (name == "border-bottom") {
            ApplyBorder(F, 2, value);
        } else if (name == "border-right") {
            ApplyBorder(F, 3, value);
        }
    }
}

void ApplyAlignAttrs(TExchangeFormat& F, const xmlNode* N) {
    if (auto bg = Attr(N, "bgcolor"))
        if (auto c = ParseCssColor(*bg)) F.Background = c;
    if (auto a = Attr(N, "align")) {
        const std::string v = Lower(Trim(*a));
        if (v == "left" || v == "justify") F.HAlign = 0;
        else if (v == "center" || v == "middle") F.HAlign = 1;
        else if (v == "right") F.HAlign = 2;
    }
    if (auto a = Attr(N, "valign")) {
        const std::string v = Lower(Trim(*a));
        if (v == "top") F.VAlign = 0;
        else if (v == "middle" || v == "center") F.VAlign = 1;
        else if (v == "bottom") F.VAlign = 2;
    }
}

// The rules of <style> elements: ".class" and "td"/"th" selectors only.
using TStyleRules = std::map<std::string, std::string>;

void ReadStyleSheet(std::string Text, TStyleRules& Rules) {
    // Comments, and the "<!--" "-->" office programs wrap style sheets in, dropped in one pass.
    {
        std::string kept;
        kept.reserve(Text.size());
        for (size_t i = 0; i < Text.size();) {
            if (Text.compare(i, 2, "/*") == 0) {
                const size_t e = Text.find("*/", i + 2);
                i = e == std::string::npos ? Text.size() : e + 2;
            } else if (Text.compare(i, 4, "<!--") == 0) {
                i += 4;
            } else if (Text.compare(i, 3, "-->") == 0) {
                i += 3;
            } else {
                kept += Text[i++];
            }
        }
        Text.swap(kept);
    }
    size_t pos = 0;
    while (pos < Text.size()) {
        const size_t open = Text.find('{', pos);
        if (open == std::string::npos) break;
        const size_t close = Text.find('}', open);
        const std::string_view selectors = std::string_view(Text).substr(pos, open - pos);
        const std::string decls = Text.substr(open + 1, (close == std::string::npos ? Text.size() : close) - open - 1);
        size_t s = 0;
        while (s <= selectors.size()) {
            size_t comma = selectors.find(',', s);
            if (comma == std::string_view::npos) comma = selectors.size();
            std::string sel = Lower(Trim(selectors.substr(s, comma - s)));
            if (sel.rfind("td.", 0) == 0 || sel.rfind("th.", 0) == 0) sel = sel.substr(2);
            if (sel == "td" || sel == "th" || (sel.size() > 1 && sel[0] == '.' && sel.find_first_of(" >:[") == std::string::npos))
                if (std::string& rule = Rules[sel]; rule.size() < 65536) rule += decls + ";";  // every cell reads it
            s = comma + 1;
        }
        if (close == std::string::npos) break;
        pos = close + 1;
    }
}

void ApplyClasses(TExchangeFormat& F, const xmlNode* N, const TStyleRules& Rules) {
    auto cls = Attr(N, "class");
    if (!cls) return;
    const std::string list = Lower(*cls);
    size_t p = 0;
    while (p < list.size()) {
        const size_t e = std::min(list.find(' ', p), list.size());
        if (e > p) {
            std::string key(".");
            key.append(list, p, e - p);
            if (auto it = Rules.find(key); it != Rules.end()) ApplyCss(F, it->second);
        }
        p = e + 1;
    }
}

// The formatting markup inside a cell.
void ApplyInline(TExchangeFormat& F, const xmlNode* N, const TStyleRules& Rules) {
    if (Is(N, "b") || Is(N, "strong")) F.Bold = true;
    else if (Is(N, "i") || Is(N, "em")) F.Italic = true;
    else if (Is(N, "u") || Is(N, "ins")) F.Underline = true;
    if (Is(N, "font")) {
        if (auto face = Attr(N, "face")) {
            std::string_view first = Trim(std::string_view(*face).substr(0, face->find(',')));
            if (!first.empty()) F.FontName = std::string(first);
        }
        if (auto color = Attr(N, "color"))
            if (auto c = ParseCssColor(*color)) F.FontColor = c;
        if (auto size = Attr(N, "size")) {
            static constexpr int points[] = {8, 10, 12, 14, 18, 24, 36};
            const std::string_view s = Trim(*size);
            int v = 0;
            bool ok = !s.empty();
            size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
            for (; ok && i < s.size(); ++i) ok = s[i] >= '0' && s[i] <= '9' && (v = v * 10 + (s[i] - '0')) < 100;
            if (ok && i > 0) {
                if (s[0] == '+') v = 3 + v;
                else if (s[0] == '-') v = 3 - v;
                F.FontSize = points[std::clamp(v, 1, 7) - 1];
            }
        }
    }
    ApplyClasses(F, N, Rules);
    if (auto style = Attr(N, "style")) ApplyCss(F, *style);
}

bool IsBlock(const xmlNode* N) {
    for (const char* b : {"p", "div", "li", "tr", "h1", "h2", "h3", "h4", "h5", "h6", "table", "ul", "ol", "pre"})
        if (Is(N, b)) return true;
    return false;
}

// Text of a cell, whitespace collapsed as a browser shows it, <br> and block
// boundaries as "\n"; the format from the markup inside it.
void ReadCell(const xmlNode* Td, const TStyleRules& Rules, TExchangeCell& Cell, size_t MaxBytes) {
    std::string out;
    bool pendingSpace = false;
    auto newline = [&] {
        while (!out.empty() && out.back() == ' ') out.pop_back();
        out += '\n';
        pendingSpace = false;
    };
    std::vector<const xmlNode*> stack;
    for (const xmlNode* c = Td->last; c; c = c->prev) stack.push_back(c);
    while (!stack.empty() && out.size() < MaxBytes) {
        const xmlNode* n = stack.back();
        stack.pop_back();
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            const char* t = reinterpret_cast<const char*>(n->content);
            for (size_t i = 0; t && t[i]; ++i) {
                const auto c = static_cast<unsigned char>(t[i]);
                if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
                    pendingSpace = true;
                    continue;
                }
                if (pendingSpace && !out.empty() && out.back() != '\n') out += ' ';
                pendingSpace = false;
                if (c == 0xC2 && static_cast<unsigned char>(t[i + 1]) == 0xA0) {  // no-break space
                    out += ' ';
                    ++i;
                } else if (c >= 0x20 || c == 0) {
                    out += static_cast<char>(c);
                }
            }
            continue;
        }
        if (n->type != XML_ELEMENT_NODE) continue;
        if (Is(n, "style") || Is(n, "script") || Is(n, "head") || Is(n, "title")) continue;
        if (Is(n, "br")) {
            newline();
            continue;
        }
        if (IsBlock(n) && !out.empty() && out.back() != '\n') newline();
        ApplyInline(Cell.Format, n, Rules);
        for (const xmlNode* c = n->last; c; c = c->prev) stack.push_back(c);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    Cell.Text = std::move(out);
}

int32_t SpanAttr(const xmlNode* N, const char* Name, int32_t Max) {
    auto v = Attr(N, Name);
    if (!v) return 1;
    const std::string_view s = Trim(*v);
    int64_t n = 0;
    size_t i = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = std::min<int64_t>(n * 10 + (s[i] - '0'), Max);
    return n < 1 ? 1 : static_cast<int32_t>(n);
}

struct TDocFree {
    void operator()(xmlDoc* D) const { xmlFreeDoc(D); }
};

}  // namespace

std::optional<TExchangeTable> ReadHtml(std::string_view Html, const TExchangeLimits& Limits) {
    if (Html.size() > Limits.MaxTextBytes || Html.size() > static_cast<size_t>(INT32_MAX)) return std::nullopt;
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                        HTML_PARSE_NODEFDTD | HTML_PARSE_COMPACT;
    std::unique_ptr<xmlDoc, TDocFree> doc(
        htmlReadMemory(Html.data(), static_cast<int>(Html.size()), nullptr, nullptr, options));
    if (!doc) return std::nullopt;

    // The style sheets and the first table, in document order.
    TStyleRules rules;
    const xmlNode* table = nullptr;
    {
        std::vector<const xmlNode*> stack;
        for (const xmlNode* c = doc->children; c; c = c->next) stack.push_back(c);
        std::reverse(stack.begin(), stack.end());
        while (!stack.empty() && !table) {
            const xmlNode* n = stack.back();
            stack.pop_back();
            if (n->type != XML_ELEMENT_NODE) continue;
            if (Is(n, "style")) {
                std::unique_ptr<xmlChar, void (*)(void*)> t(xmlNodeGetContent(n), xmlFree);
                if (t) ReadStyleSheet(reinterpret_cast<const char*>(t.get()), rules);
                continue;
            }
            if (Is(n, "table")) {
                table = n;
                break;
            }
            for (const xmlNode* c = n->last; c; c = c->prev) stack.push_back(c);
        }
    }
    if (!table) return std::nullopt;

    // The table's rows: its tr elements outside nested tables, in order.
    std::vector<const xmlNode*> rows;
    {
        std::vector<const xmlNode*> stack;
        for (const xmlNode* c = table->last; c; c = c->prev) stack.push_back(c);
        while (!stack.empty()) {
            const xmlNode* n = stack.back();
            stack.pop_back();
            if (n->type != XML_ELEMENT_NODE || Is(n, "table")) continue;
            if (Is(n, "tr")) {
                rows.push_back(n);
                if (static_cast<int64_t>(rows.size()) > Limits.MaxRows) return std::nullopt;
                continue;
            }
            for (const xmlNode* c = n->last; c; c = c->prev) stack.push_back(c);
        }
    }
    const int32_t nRows = static_cast<int32_t>(rows.size());
    TExchangeFormat tableFormat;
    ApplyClasses(tableFormat, table, rules);
    if (auto s = Attr(table, "style")) {
        // Only what a table passes on to its cells' text.
        TExchangeFormat t;
        ApplyCss(t, *s);
        tableFormat.FontName = t.FontName;
        tableFormat.FontSize = t.FontSize;
        tableFormat.FontColor = t.FontColor;
        tableFormat.Bold = t.Bold;
        tableFormat.Italic = t.Italic;
        tableFormat.Underline = t.Underline;
    }

    // Place the cells: each takes the first free column of its row; its span is cut
    // at the table's last row and where it would run into a cell already placed.
    struct TPlaced {
        int32_t Col, Row, ColSpan, RowSpan;
        const xmlNode* Node;
    };
    std::vector<TPlaced> placed;
    std::vector<std::vector<uint8_t>> taken(static_cast<size_t>(nRows));
    int32_t width = 0;
    int64_t takenCells = 0;
    auto isTaken = [&](int32_t c, int32_t r) { return c < static_cast<int32_t>(taken[r].size()) && taken[r][c]; };
    for (int32_t r = 0; r < nRows; ++r) {
        int32_t col = 0;
        for (const xmlNode* td = rows[r]->children; td; td = td->next) {
            if (!Is(td, "td") && !Is(td, "th")) continue;
            while (isTaken(col, r)) ++col;
            int32_t cs = SpanAttr(td, "colspan", MaxColSpan), rs = SpanAttr(td, "rowspan", MaxRowSpan);
            rs = std::min(rs, nRows - r);
            for (int32_t k = 1; k < cs; ++k)
                if (isTaken(col + k, r)) {
                    cs = k;
                    break;
                }
            if (int64_t{col} + cs > Limits.MaxCols) return std::nullopt;
            for (int32_t k = 1; k < rs; ++k) {
                bool clash = false;
                for (int32_t j = 0; j < cs && !clash; ++j) clash = isTaken(col + j, r + k);
                if (clash) {
                    rs = k;
                    break;
                }
            }
            width = std::max(width, col + cs);
            takenCells += int64_t{cs} * rs;
            if (takenCells > Limits.MaxCells || int64_t{width} * nRows > Limits.MaxCells) return std::nullopt;
            for (int32_t k = 0; k < rs; ++k) {
                auto& line = taken[r + k];
                if (static_cast<int32_t>(line.size()) < col + cs) line.resize(col + cs, 0);
                std::fill(line.begin() + col, line.begin() + col + cs, uint8_t{1});
            }
            placed.push_back({col, r, cs, rs, td});
            col += cs;
        }
    }
    TExchangeTable out;
    if (width == 0 || nRows == 0) return out;
    out.Cols = width;
    out.Rows = nRows;
    out.Cells.resize(static_cast<size_t>(width) * nRows);
    const size_t maxCellBytes = Limits.MaxTextBytes;
    for (const TPlaced& p : placed) {
        TExchangeCell& cell = out.At(p.Col, p.Row);
        cell.ColSpan = p.ColSpan;
        cell.RowSpan = p.RowSpan;
        cell.Format = tableFormat;
        if (auto it = rules.find(Is(p.Node, "th") ? "th" : "td"); it != rules.end()) ApplyCss(cell.Format, it->second);
        ApplyClasses(cell.Format, rows[p.Row], rules);
        ApplyAlignAttrs(cell.Format, rows[p.Row]);
        if (auto s = Attr(rows[p.Row], "style")) ApplyCss(cell.Format, *s);
        ApplyClasses(cell.Format, p.Node, rules);
        ApplyAlignAttrs(cell.Format, p.Node);
        if (auto s = Attr(p.Node, "style")) ApplyCss(cell.Format, *s);
        ReadCell(p.Node, rules, cell, maxCellBytes);
        for (int32_t r = p.Row; r < p.Row + p.RowSpan; ++r)
            for (int32_t c = p.Col; c < p.Col + p.ColSpan; ++c)
                if (r != p.Row || c != p.Col) out.At(c, r).Covered = true;
    }
    return out;
}

}  // namespace tavo
