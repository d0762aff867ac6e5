// Reads the first table of an HTML document into a TExchangeTable. The document
// comes as a stream of element starts, ends and texts (HtmlEvents_p.h) from
// libxml2's HTML parser (recovering from bad markup, never touching the network,
// honouring a declared charset). The table is gathered as the stream passes, without a tree,
// and the reading stops where the table ends.
//
// A cell's format is gathered from the outside in: <style> class rules (as office
// programs write them), the row's and the cell's legacy attributes, the cell's
// inline CSS, then the formatting markup inside the cell (<b>, <font>, styled
// <span>...), each later source overriding the one before. Each of these sources
// only ever sets fields, so what one start tag sets is worked out once per
// distinct tag and laid over the format (large tables repeat the same few tags).
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <unordered_map>

#include "grid/structure/HtmlEvents_p.h"
#include "grid/structure/TextExchange.h"

namespace tavo {

namespace {

using html::TAttr;

// Spans beyond these are cut, as browsers cut them.
constexpr int32_t MaxColSpan = 1000;
constexpr int32_t MaxRowSpan = 65534;

// Folds A to Z and nothing else: bytes above 0x7F pass unchanged, so UTF-8 text stays intact and
// the result is as long as S.
std::string Lower(std::string_view S) {
    std::string out(S);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

// The result is a view into the caller's bytes, so it is valid for as long as they are.
std::string_view Trim(std::string_view S) {
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; };
    while (!S.empty() && ws(S.front())) S.remove_prefix(1);
    while (!S.empty() && ws(S.back())) S.remove_suffix(1);
    return S;
}

// A length as points: "11pt", "11.0pt", "15px", "1.2em" (of 12pt), a bare number as pixels.
std::optional<double> LengthPoints(std::string_view V) {
    V = Trim(V);
    size_t i = 0;
    double n = 0, scale = 1;
    bool digits = false, point = false;
    // Takes digits and one point. A sign or a letter in front leaves no digits, and a second point
    // ends the number: "1.2.3" stops at 1.2 and then fails on the unit ".3".
    while (i < V.size() && ((V[i] >= '0' && V[i] <= '9') || (V[i] == '.' && !point))) {
        if (V[i] == '.') {
            point = true;
        } else {
            digits = true;
            if (point) {
                // Each further decimal counts a tenth of the one before: "1.25" goes 1, 1.2, 1.25.
                scale /= 10;
                n += (V[i] - '0') * scale;
            } else if (n < 1e6) {
                // Integer digits are dropped once n reaches a million, so a long run of digits
                // keeps n below ten million.
                n = n * 10 + (V[i] - '0');
            }
        }
        ++i;
    }
    if (!digits) return std::nullopt;
    const std::string unit = Lower(Trim(V.substr(i)));
    if (unit == "pt") return n;
    // CSS counts 96 pixels and 72 points to the inch, hence 0.75: "15px" gives 11.25.
    if (unit == "px" || unit.empty()) return n * 0.75;
    // Relative units are taken against a fixed 12 points, not the size of the enclosing element:
    // "150%" gives 18.
    if (unit == "em" || unit == "rem") return n * 12;
    if (unit == "%") return n * 12 / 100;
    return std::nullopt;
}

// Side is the index into F.Border: 0 top, 1 left, 2 bottom, 3 right, as ApplyCss passes it. An
// empty value changes nothing.
void ApplyBorder(TExchangeFormat& F, int Side, std::string_view V) {
    const std::string v = Lower(Trim(V));
    if (v.empty()) return;
    if (v.find("none") != std::string::npos || v.find("hidden") != std::string::npos) {
        F.Border[Side] = false;
        return;
    }
    // The width is looked for in the first word alone. "2.0pt solid black" gives 2 points; "solid
    // 2px" gives no width, so the border is switched on and BorderWidth keeps what it had.
    const auto w = LengthPoints(v.substr(0, v.find(' ')));
    if (w && *w <= 0) {
        F.Border[Side] = false;
        return;
    }
    F.Border[Side] = true;
    // Points back to whole pixels, at least 1: 2pt is 2.67 and becomes 3, .5pt is 0.67 and becomes
    // 1. One width serves all four sides, so the last one set holds.
    if (w) F.BorderWidth = std::max(1, static_cast<int32_t>(std::lround(*w * 4 / 3)));
}

// Walks the declarations from left to right, a later one replacing what an earlier one set. Names
// it does not know and most values it cannot read leave the field unset, which is what lets
// Overlay keep the format below.
void ApplyCss(TExchangeFormat& F, std::string_view Css) {
    size_t pos = 0;
    while (pos < Css.size()) {
        size_t end = Css.find(';', pos);
        if (end == std::string_view::npos) end = Css.size();
        const std::string_view decl = Css.substr(pos, end - pos);
        // When no semicolon was left, end is the size, so pos passes it and the loop ends.
        pos = end + 1;
        const size_t colon = decl.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string name = Lower(Trim(decl.substr(0, colon)));
        std::string_view value = Trim(decl.substr(colon + 1));
        // The mark is cut off so that the value can be read; it gives no precedence, the order of
        // the declarations decides.
        if (const size_t imp = value.find("!important"); imp != std::string_view::npos) value = Trim(value.substr(0, imp));
        const std::string low = Lower(value);
        if (name == "font-family") {
            std::string_view first = value.substr(0, value.find(','));
            first = Trim(first);
            // Drops the quotes around a name: 'Times New Roman' is kept without them. The size
            // test guards against a lone quote.
            if (first.size() >= 2 && (first.front() == '\'' || first.front() == '"')) first = first.substr(1, first.size() - 2);
            if (!first.empty()) F.FontName = std::string(first);
        } else if (name == "font-size") {
            // Sizes outside 1 to 1638 points, and words such as "larger", leave the size alone.
            // Halves round up: 10.5pt becomes 11.
            if (auto p = LengthPoints(value); p && *p >= 1 && *p <= 1638) F.FontSize = static_cast<int32_t>(std::lround(*p));
        } else if (name == "font-weight") {
            // Keywords first, then numbers, where 600 and above is bold: "700" sets true, "500"
            // sets false. Other words, such as "inherit", leave Bold unset.
            if (low == "bold" || low == "bolder") F.Bold = true;
            else if (low == "normal" || low == "lighter") F.Bold = false;
            else if (!low.empty() && low[0] >= '1' && low[0] <= '9') F.Bold = std::atoi(low.c_str()) >= 600;
        } else if (name == "font-style") {
            // Any other value sets false rather than leaving the field unset, so "normal" undoes
            // an italic from an outer source.
            F.Italic = low == "italic" || low == "oblique";
        } else if (name == "text-decoration" || name == "text-decoration-line") {
            F.Underline = low.find("underline") != std::string::npos;
        } else if (name == "color") {
            if (auto c = ParseCssColor(value)) F.FontColor = c;
        } else if (name == "background-color" || name == "background") {
            // The first word alone is tried as a colour, since the shorthand may go on with an
            // image or a position.
            if (auto c = ParseCssColor(value.substr(0, value.find(' ')))) F.Background = c;
        } else if (name == "text-align") {
            // HAlign counts 0 left, 1 centre, 2 right, and VAlign below 0 top, 1 middle, 2 bottom.
            // ApplyAlignAttrs uses the same numbers.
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


// The first attribute of that name (in lower case, as attribute names come), as
// libxml2 keeps only the first of repeated ones.
std::optional<std::string_view> Attr(std::span<const TAttr> Attrs, std::string_view Name) {
    // An attribute present without a value comes back as an empty view, which differs from nullopt
    // for one that is absent.
    for (const TAttr& a : Attrs)
        if (a.Name == Name) return a.Value;
    return std::nullopt;
}

void ApplyAlignAttrs(TExchangeFormat& F, std::span<const TAttr> Attrs) {
    if (auto bg = Attr(Attrs, "bgcolor"))
        if (auto c = ParseCssColor(*bg)) F.Background = c;
    if (auto a = Attr(Attrs, "align")) {
        const std::string v = Lower(Trim(*a));
        if (v == "left" || v == "justify") F.HAlign = 0;
        else if (v == "center" || v == "middle") F.HAlign = 1;
        else if (v == "right") F.HAlign = 2;
    }
    if (auto a = Attr(Attrs, "valign")) {
        const std::string v = Lower(Trim(*a));
        if (v == "top") F.VAlign = 0;
        else if (v == "middle" || v == "center") F.VAlign = 1;
        else if (v == "bottom") F.VAlign = 2;
    }
}

// The rules of <style> elements: ".class" and "td"/"th" selectors only.
using TStyleRules = std::map<std::string, std::string>;

// Fills Rules with the declarations as text, keyed by ".class", "td" or "th" in lower case;
// ApplyCss reads them later. Calls add up, so several <style> elements share one set of rules.
// Text is taken by value because it is rewritten here.
void ReadStyleSheet(std::string Text, TStyleRules& Rules) {
    // Comments, and the "<!--" "-->" office programs wrap style sheets in, dropped in one pass.
    {
        std::string kept;
        kept.reserve(Text.size());
        for (size_t i = 0; i < Text.size();) {
            if (Text.compare(i, 2, "/*") == 0) {
                // A comment that is not closed takes the rest of the sheet with it.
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
        // A rule without its closing brace runs to the end of the text and is the last one read.
        const std::string decls = Text.substr(open + 1, (close == std::string::npos ? Text.size() : close) - open - 1);
        size_t s = 0;
        // The test is <= because s becomes size + 1 after the last selector; that ends the loop,
        // also for an empty list.
        while (s <= selectors.size()) {
            size_t comma = selectors.find(',', s);
            if (comma == std::string_view::npos) comma = selectors.size();
            std::string sel = Lower(Trim(selectors.substr(s, comma - s)));
            // "td.xl65" is stored as ".xl65", so the element is forgotten and the rule meets that
            // class on rows and inline tags too.
            if (sel.rfind("td.", 0) == 0 || sel.rfind("th.", 0) == 0) sel = sel.substr(2);
            // Descendant, child, pseudo-class and attribute selectors are left out, as nothing
            // here could match them. The added semicolon keeps a last declaration without one
            // apart from the next rule's first, and rules for the same selector are appended so
            // that the later one wins in ApplyCss. A rule that has reached 65536 bytes takes no
            // more.
            if (sel == "td" || sel == "th" || (sel.size() > 1 && sel[0] == '.' && sel.find_first_of(" >:[") == std::string::npos))
                if (std::string& rule = Rules[sel]; rule.size() < 65536) rule += decls + ";";  // every cell reads it
            s = comma + 1;
        }
        if (close == std::string::npos) break;
        pos = close + 1;
    }
}

// Applies the classes in the order the attribute names them, not the order of the style sheet:
// with class="a b", what .b sets replaces what .a set. Names are lowered here as ReadStyleSheet
// lowered the selectors, otherwise they would not meet.
void ApplyClasses(TExchangeFormat& F, std::span<const TAttr> Attrs, const TStyleRules& Rules) {
    auto cls = Attr(Attrs, "class");
    if (!cls) return;
    const std::string list = Lower(*cls);
    size_t p = 0;
    while (p < list.size()) {
        const size_t e = std::min(list.find(' ', p), list.size());
        // Two spaces in a row give an empty name, which is passed over.
        if (e > p) {
            std::string key(".");
            key.append(list, p, e - p);
            if (auto it = Rules.find(key); it != Rules.end()) ApplyCss(F, it->second);
        }
        p = e + 1;
    }
}

// The formatting markup inside a cell.
void ApplyInline(TExchangeFormat& F, std::string_view Name, std::span<const TAttr> Attrs, const TStyleRules& Rules) {
    // The tag's own meaning goes first, and the classes and inline CSS at the end go over it: <b
    // style="font-weight:normal"> ends up not bold.
    if (Name == "b" || Name == "strong") F.Bold = true;
    else if (Name == "i" || Name == "em") F.Italic = true;
    else if (Name == "u" || Name == "ins") F.Underline = true;
    if (Name == "font") {
        if (auto face = Attr(Attrs, "face")) {
            std::string_view first = Trim(face->substr(0, face->find(',')));
            if (!first.empty()) F.FontName = std::string(first);
        }
        if (auto color = Attr(Attrs, "color"))
            if (auto c = ParseCssColor(*color)) F.FontColor = c;
        if (auto size = Attr(Attrs, "size")) {
            // Points for the legacy sizes 1 to 7.
            static constexpr int points[] = {8, 10, 12, 14, 18, 24, 36};
            const std::string_view s = Trim(*size);
            int v = 0;
            bool ok = !s.empty();
            size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
            // Stops at the first character that is not a digit or once v reaches 100, so v cannot
            // overflow; either way the size is ignored.
            for (; ok && i < s.size(); ++i) ok = s[i] >= '0' && s[i] <= '9' && (v = v * 10 + (s[i] - '0')) < 100;
            if (ok && i > 0) {
                // A signed size counts from 3: "+2" is 5, so 18 points; "-4" is -1, which the
                // clamp lifts to 1, so 8 points.
                if (s[0] == '+') v = 3 + v;
                else if (s[0] == '-') v = 3 - v;
                F.FontSize = points[std::clamp(v, 1, 7) - 1];
            }
        }
    }
    ApplyClasses(F, Attrs, Rules);
    if (auto style = Attr(Attrs, "style")) ApplyCss(F, *style);
}

// A row's or a cell's own attributes: classes, legacy attributes, inline CSS.
void ApplyBoxAttrs(TExchangeFormat& F, std::span<const TAttr> Attrs, const TStyleRules& Rules) {
    ApplyClasses(F, Attrs, Rules);
    // Comes after the classes and before the inline CSS, so bgcolor beats a class's background and
    // style beats both.
    ApplyAlignAttrs(F, Attrs);
    if (auto s = Attr(Attrs, "style")) ApplyCss(F, *s);
}

// Lays what a source set over F.
void Overlay(TExchangeFormat& F, const TExchangeFormat& Set) {
    // Tests whether the field is set, not what it holds: a Bold set to false still replaces true,
    // while an unset one leaves F as it was.
    auto put = [](auto& to, const auto& from) {
        if (from) to = from;
    };
    put(F.FontName, Set.FontName);
    put(F.FontSize, Set.FontSize);
    put(F.Bold, Set.Bold);
    put(F.Italic, Set.Italic);
    put(F.Underline, Set.Underline);
    put(F.FontColor, Set.FontColor);
    put(F.Background, Set.Background);
    put(F.HAlign, Set.HAlign);
    put(F.VAlign, Set.VAlign);
    for (int s = 0; s < 4; ++s) put(F.Border[s], Set.Border[s]);
    put(F.BorderWidth, Set.BorderWidth);
}

// p, div, li, tr, h1 to h6, table, ul, ol, pre.
bool IsBlock(std::string_view N) {
    // Switching on the length settles most names without comparing strings and makes the indexing
    // below stay within the name. Names are expected in lower case.
    switch (N.size()) {
        case 1: return N[0] == 'p';
        case 2: return N == "li" || N == "tr" || N == "ul" || N == "ol" || (N[0] == 'h' && N[1] >= '1' && N[1] <= '6');
        case 3: return N == "div" || N == "pre";
        case 5: return N == "table";
        default: return false;
    }
}

// Reads the leading digits: "3x" gives 3. A missing, zero, negative or unreadable span counts as
// 1, so callers can rely on 1 to Max.
int32_t SpanAttr(std::span<const TAttr> Attrs, std::string_view Name, int32_t Max) {
    auto v = Attr(Attrs, Name);
    if (!v) return 1;
    const std::string_view s = Trim(*v);
    int64_t n = 0;
    size_t i = 0;
    // Capped at each digit, so a long number cannot overflow: with Max 1000, "99999" goes 9, 99,
    // 999, 1000, 1000.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = std::min<int64_t>(n * 10 + (s[i] - '0'), Max);
    return n < 1 ? 1 : static_cast<int32_t>(n);
}

// What the start tags of one kind set, by the attributes that matter to them.
class TFormatCache {
public:
    // The values index last_ and spare_ and start the key, so a further kind needs both arrays
    // enlarged.
    enum TKind { kBox, kInline };
    // Looks at the tag before, then in the map, and works the format out if neither has it. Rules
    // are not part of the key, so they must not change once formats are cached; TTableBuilder
    // meets this by reading style sheets before the table and calling here from inside it. Use the
    // reference at once: one to spare_ is overwritten by a later miss.
    const TExchangeFormat& Get(TKind Kind, std::string_view Name, std::span<const TAttr> Attrs, const TStyleRules& Rules) {
        // Large tables repeat the same tag cell after cell: first the tag before.
        TLast& last = last_[Kind];
        if (last.Format && last.Same(Name, Attrs)) return *last.Format;
        // These lists must name each attribute that ApplyBoxAttrs and ApplyInline read. One read
        // there but absent here would give tags that differ in it the same format.
        static constexpr std::string_view boxAttrs[] = {"class", "bgcolor", "align", "valign", "style"};
        static constexpr std::string_view inlineAttrs[] = {"class", "style", "face", "color", "size"};
        key_.clear();
        key_ += static_cast<char>(Kind);
        // Box tags go without their name, so a td and a th with equal attributes share an entry;
        // what sets them apart, tdRule_ and thRule_, is laid on outside the cache.
        if (Kind == kInline) AppendSized(Name);
        for (std::string_view a : Kind == kBox ? std::span(boxAttrs) : std::span(inlineAttrs)) {
            if (auto v = Attr(Attrs, a)) {
                // The mark and the length keep values from running together: class "ab" with style
                // "c" differs from class "a" with style "bc", and an empty value from a missing
                // one.
                key_ += '+';
                AppendSized(*v);
            } else {
                key_ += '-';
            }
        }
        const TExchangeFormat* found;
        if (auto it = map_.find(key_); it != map_.end()) {
            found = &it->second;
        } else {
            TExchangeFormat f;
            if (Kind == kBox) ApplyBoxAttrs(f, Attrs, Rules);
            else ApplyInline(f, Name, Attrs, Rules);
            // A document of ever different tags is read without keeping them all.
            if (map_.size() >= 4096) {
                // With the map full, entries already in it are still found, and a new format goes
                // into the spare of its kind. It is not remembered in last_, because the next such
                // miss overwrites it.
                spare_[Kind] = std::move(f);
                last.Format = nullptr;
                return spare_[Kind];
            }
            // Elements of an unordered_map stay where they are when it grows, so the pointer kept
            // in last_ remains good.
            found = &map_.emplace(key_, std::move(f)).first->second;
        }
        last.Remember(Name, Attrs, found);
        return *found;
    }

private:
    // Keeps copies of the name and attributes, as the views handed in need not outlive the call
    // that brought them.
    struct TLast {
        std::string Name;
        std::vector<std::pair<std::string, std::string>> Attrs;
        const TExchangeFormat* Format = nullptr;
        // Compares all attributes in order, also those the format ignores. A width that differs
        // merely sends the tag on to the map lookup.
        bool Same(std::string_view N, std::span<const TAttr> A) const {
            if (N != Name || A.size() != Attrs.size()) return false;
            for (size_t i = 0; i < A.size(); ++i)
                if (A[i].Name != Attrs[i].first || A[i].Value != Attrs[i].second) return false;
            return true;
        }
        void Remember(std::string_view N, std::span<const TAttr> A, const TExchangeFormat* F) {
            Name.assign(N);
            Attrs.resize(A.size());
            for (size_t i = 0; i < A.size(); ++i) Attrs[i] = {std::string(A[i].Name), std::string(A[i].Value)};
            Format = F;
        }
    };
    void AppendSized(std::string_view S) {
        // The length goes in as raw bytes; the key stays in memory, so byte order does not matter.
        const auto n = static_cast<uint32_t>(S.size());
        key_.append(reinterpret_cast<const char*>(&n), sizeof n);
        key_.append(S);
    }
    std::string key_;
    std::unordered_map<std::string, TExchangeFormat> map_;
    TLast last_[2];
    TExchangeFormat spare_[2];
};

// Gathers the first table from the stream: the <style> rules before it, its rows
// (the tr elements outside nested tables and outside other rows), their cells (td
// and th children), each cell's text as a browser shows it (whitespace collapsed,
// <br> and block boundaries as "\n") and format.
class TTableBuilder final : public html::TSink {
public:
    // Limits is kept by reference and must outlive the builder.
    explicit TTableBuilder(const TExchangeLimits& Limits) : limits_(Limits) {}

    // Returns false to end the reading. What a tag means depends on which depth fields are set,
    // tested from the inside out: skipped element, cell, row, nested table, table.
    bool Start(std::string_view Name, std::span<const TAttr> Attrs) override {
        if (phase_ == TPhase::Done) return false;
        // Counted before any of the returns below, because End subtracts one for each element
        // whether or not it meant anything. A return ahead of this would shift all later depths.
        ++depth_;
        if (phase_ == TPhase::Before) {
            if (styleDepth_ >= 0) return true;
            if (Name == "style") {
                styleDepth_ = depth_;
                styleText_.clear();
            } else if (Name == "table") {
                BeginTable(Attrs);
            }
            return true;
        }
        // Everything inside a skipped element is passed over until End meets the depth kept here.
        if (skipDepth_ >= 0) return true;
        if (cellDepth_ >= 0) {
            // A cell that is full takes neither text nor format any more.
            if (cells_.back().Text.size() >= maxCellBytes_) return true;
            if (Name == "style" || Name == "script" || Name == "head" || Name == "title") {
                skipDepth_ = depth_;
            } else if (Name == "br") {
                NewLine();
                // A br holds nothing, so it is skipped until its end and must not set a format.
                skipDepth_ = depth_;
            } else {
                std::string& out = cells_.back().Text;
                // No break at the start of a cell or right after another break, so "<div><p>a"
                // gives "a" without empty lines before it.
                if (IsBlock(Name) && !out.empty() && out.back() != '\n') NewLine();
                // A cell has one format, so markup around part of the text counts for all of it
                // and is not undone at the end tag: "<b>a</b> c" makes the whole cell bold.
                Overlay(cells_.back().Format, cache_.Get(TFormatCache::kInline, Name, Attrs, rules_));
            }
            return true;
        }
        if (rowDepth_ >= 0) {
            // A td deeper in the row, inside some other element, does not start a cell.
            if (depth_ == rowDepth_ + 1 && (Name == "td" || Name == "th")) return BeginCell(Name, Attrs);
            return true;
        }
        if (nestedDepth_ >= 0) return true;
        if (Name == "table") {
            // A table standing in this one but outside any cell: its rows are passed over until it
            // closes. One inside a cell is handled above and adds its text to that cell.
            nestedDepth_ = depth_;
        } else if (Name == "tr") {
            // Also numbers the rows: the current one is rows_ - 1, which BeginCell records. Rows
            // without cells count too.
            if (static_cast<int64_t>(++rows_) > limits_.MaxRows) return Refuse();
            rowDepth_ = depth_;
            rowFormat_ = TExchangeFormat{};
            ApplyBoxAttrs(rowFormat_, Attrs, rules_);
        }
        return true;
    }

    // Goes by depth and ignores the name, so each Start must be matched by one End.
    bool End(std::string_view) override {
        if (phase_ == TPhase::Done) return false;
        // The depth of the element being closed. Open elements count from 1, so a field at -1
        // matches none.
        const int d = depth_--;
        if (phase_ == TPhase::Before) {
            if (d == styleDepth_) {
                // The text may have come in several pieces, so it is read once the element is
                // complete. Start clears styleText_ before the next use.
                ReadStyleSheet(std::move(styleText_), rules_);
                styleDepth_ = -1;
            }
            return true;
        }
        if (d == skipDepth_) skipDepth_ = -1;
        else if (d == cellDepth_) EndCell();
        else if (d == rowDepth_) rowDepth_ = -1;
        else if (d == nestedDepth_) nestedDepth_ = -1;
        else if (d == tableDepth_) {
            phase_ = TPhase::Done;
            return false;
        }
        return true;
    }

    // One text may arrive in several calls, so the state of the whitespace is kept in
    // pendingSpace_ between them: "a " and then " b" gives "a b".
    bool Text(std::string_view T) override {
        if (phase_ == TPhase::Before) {
            if (styleDepth_ >= 0) styleText_.append(T);
            return true;
        }
        if (phase_ != TPhase::Table || cellDepth_ < 0 || skipDepth_ >= 0) return true;
        std::string& out = cells_.back().Text;
        // Tested once a call, so a text may pass the limit by the piece that reaches it.
        if (out.size() >= maxCellBytes_) return true;
        for (size_t i = 0; i < T.size(); ++i) {
            const auto c = static_cast<unsigned char>(T[i]);
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
                pendingSpace_ = true;
                continue;
            }
            // A run of whitespace is written as one space, and not before the next visible
            // character comes. At the start of a cell or a line it vanishes.
            if (pendingSpace_ && !out.empty() && out.back() != '\n') out += ' ';
            pendingSpace_ = false;
            if (c == 0xC2 && i + 1 < T.size() && static_cast<unsigned char>(T[i + 1]) == 0xA0) {  // no-break space
                // Written at once and not collapsed: two of them between letters give two spaces.
                out += ' ';
                // Steps over the second byte of the pair.
                ++i;
            } else if (c >= 0x20) {
                // Control characters are dropped; bytes of longer UTF-8 sequences are above 0x20
                // and pass through.
                out += static_cast<char>(c);
            }
        }
        return true;
    }

    // To be called once, after the parse, as it moves the cells out. Gives nullopt when there was
    // no table or a limit was passed, and an empty table when the table had no cells.
    std::optional<TExchangeTable> Finish();

private:
    enum class TPhase { Before, Table, Done };
    // Where a cell goes: its row and the spans it asks for.
    struct TPending {
        // Entry i belongs to cells_[i]. The column is not known yet, as it depends on spans from
        // the rows above; Finish works it out.
        int32_t Row, ColSpan, RowSpan;
    };

    // Ends the reading, and Finish then gives nullopt instead of a table cut short.
    bool Refuse() {
        refused_ = true;
        phase_ = TPhase::Done;
        return false;
    }

    void BeginTable(std::span<const TAttr> Attrs) {
        phase_ = TPhase::Table;
        tableDepth_ = depth_;
        ApplyClasses(tableFormat_, Attrs, rules_);
        if (auto s = Attr(Attrs, "style")) {
            // Only what a table passes on to its cells' text.
            TExchangeFormat t;
            ApplyCss(t, *s);
            tableFormat_.FontName = t.FontName;
            tableFormat_.FontSize = t.FontSize;
            tableFormat_.FontColor = t.FontColor;
            tableFormat_.Bold = t.Bold;
            tableFormat_.Italic = t.Italic;
            tableFormat_.Underline = t.Underline;
        }
        // Worked out once for all cells. Style sheets inside the table come too late for this and
        // are not read.
        if (auto it = rules_.find("td"); it != rules_.end()) ApplyCss(tdRule_, it->second);
        if (auto it = rules_.find("th"); it != rules_.end()) ApplyCss(thRule_, it->second);
    }

    bool BeginCell(std::string_view Name, std::span<const TAttr> Attrs) {
        // Every cell takes at least one place, so past the limit the table is refused anyway.
        if (static_cast<int64_t>(cells_.size()) >= limits_.MaxCells) return Refuse();
        cellDepth_ = depth_;
        TExchangeCell& cell = cells_.emplace_back();
        // From the weakest to the strongest source: the table, the td or th rule, the row, the
        // cell. Changing the order changes which one wins.
        cell.Format = tableFormat_;
        Overlay(cell.Format, Name == "th" ? thRule_ : tdRule_);
        Overlay(cell.Format, rowFormat_);
        Overlay(cell.Format, cache_.Get(TFormatCache::kBox, Name, Attrs, rules_));
        // Added together with the cell, which keeps both lists in step.
        pending_.push_back(
            {rows_ - 1, SpanAttr(Attrs, "colspan", MaxColSpan), SpanAttr(Attrs, "rowspan", MaxRowSpan)});
        pendingSpace_ = false;
        return true;
    }

    void NewLine() {
        // Spaces that would end the line are removed first; no-break spaces written by Text can
        // stand there.
        std::string& out = cells_.back().Text;
        while (!out.empty() && out.back() == ' ') out.pop_back();
        out += '\n';
        pendingSpace_ = false;
    }

    // Removes breaks and spaces at the end, so "a<br>" gives "a". It also resets skipDepth_, for
    // when Finish closes a cell still open.
    void EndCell() {
        std::string& out = cells_.back().Text;
        while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
        cellDepth_ = -1;
        skipDepth_ = -1;
    }

    // Must stay ahead of maxCellBytes_, whose initialiser reads it: members are initialised in the
    // order they are declared.
    const TExchangeLimits& limits_;
    // Texts are shorter than the document, so in practice this never cuts.
    const size_t maxCellBytes_ = limits_.MaxTextBytes;
    TPhase phase_ = TPhase::Before;
    bool refused_ = false;
    int depth_ = 0;  // elements open
    // The value of depth_ at which such an element was opened, or -1 while none is open.
    int styleDepth_ = -1, tableDepth_ = -1, nestedDepth_ = -1, rowDepth_ = -1, cellDepth_ = -1, skipDepth_ = -1;
    std::string styleText_;
    TStyleRules rules_;
    TFormatCache cache_;
    TExchangeFormat tableFormat_, tdRule_, thRule_, rowFormat_;
    int32_t rows_ = 0;
    bool pendingSpace_ = false;
    std::vector<TPending> pending_;
    std::deque<TExchangeCell> cells_;  // grows without moving the cells gathered
};

std::optional<TExchangeTable> TTableBuilder::Finish() {
    if (refused_ || tableDepth_ < 0) return std::nullopt;
    if (cellDepth_ >= 0) EndCell();
    const int32_t nRows = rows_;
    // Place the cells: each takes the first free column of its row; its span is cut
    // at the table's last row and where it would run into a cell already placed.
    struct TPlaced {
        int32_t Col, ColSpan, RowSpan;
    };
    std::vector<TPlaced> placed;
    placed.reserve(pending_.size());
    // One line of flags per row, grown as cells are placed; a column past its end is free.
    std::vector<std::vector<uint8_t>> taken(static_cast<size_t>(nRows));
    int32_t width = 0;
    int64_t takenCells = 0;
    auto isTaken = [&](int32_t c, int32_t r) { return c < static_cast<int32_t>(taken[r].size()) && taken[r][c]; };
    int32_t col = 0;
    for (size_t i = 0; i < pending_.size(); ++i) {
        const TPending& p = pending_[i];
        const int32_t r = p.Row;
        // Entries come in row order, so a change of row shows that a new one has begun. The loop
        // below then steps over columns held by spans from above.
        if (i == 0 || pending_[i - 1].Row != r) col = 0;
        while (isTaken(col, r)) ++col;
        int32_t cs = p.ColSpan, rs = std::min(p.RowSpan, nRows - r);
        // Example: row 0 holds A and B with rowspan 2; C in row 1 asks for colspan 3. C lands in
        // column 0, column 1 belongs to B, so C is cut to 1 and the next cell goes to column 2.
        for (int32_t k = 1; k < cs; ++k)
            if (isTaken(col + k, r)) {
                cs = k;
                break;
            }
        if (int64_t{col} + cs > limits_.MaxCols) return std::nullopt;
        for (int32_t k = 1; k < rs; ++k) {
            bool clash = false;
            for (int32_t j = 0; j < cs && !clash; ++j) clash = isTaken(col + j, r + k);
            if (clash) {
                rs = k;
                break;
            }
        }
        width = std::max(width, col + cs);
        // Counted and checked before the flags are written, so large spans are refused before they
        // cost memory or time. The second test bounds the full grid, which also holds the empty
        // places; 64-bit products keep it from overflowing.
        takenCells += int64_t{cs} * rs;
        if (takenCells > limits_.MaxCells || int64_t{width} * nRows > limits_.MaxCells) return std::nullopt;
        for (int32_t k = 0; k < rs; ++k) {
            auto& line = taken[r + k];
            if (static_cast<int32_t>(line.size()) < col + cs) line.resize(col + cs, 0);
            std::fill(line.begin() + col, line.begin() + col + cs, uint8_t{1});
        }
        placed.push_back({col, cs, rs});
        col += cs;
    }
    TExchangeTable out;
    if (width == 0 || nRows == 0) return out;
    out.Cols = width;
    out.Rows = nRows;
    // Row by row, as the cells were placed: each placed cell is moved in where it
    // stands, the places between them are empty cells.
    out.Cells.reserve(static_cast<size_t>(width) * nRows);
    // Moves on together with next. Columns rise within a row, so going through the grid row by row
    // meets the cells in the order they were gathered.
    auto cell = cells_.begin();
    size_t next = 0;
    for (int32_t r = 0; r < nRows; ++r)
        for (int32_t c = 0; c < width; ++c) {
            if (next < placed.size() && pending_[next].Row == r && placed[next].Col == c) {
                TExchangeCell& moved = out.Cells.emplace_back(std::move(*cell++));
                // The spans after cutting, not those the tag asked for.
                moved.ColSpan = placed[next].ColSpan;
                moved.RowSpan = placed[next].RowSpan;
                ++next;
            } else {
                out.Cells.emplace_back();
            }
        }
    cells_.clear();
    for (size_t i = 0; i < placed.size(); ++i) {
        const TPlaced& p = placed[i];
        if (p.ColSpan == 1 && p.RowSpan == 1) continue;
        const int32_t row = pending_[i].Row;
        // Marks the places under a span except its top left one: a 2 by 2 cell covers three. This
        // has to wait until all cells exist, as it reaches rows below.
        for (int32_t r = row; r < row + p.RowSpan; ++r)
            for (int32_t c = p.Col; c < p.Col + p.ColSpan; ++c)
                if (r != row || c != p.Col) out.At(c, r).Covered = true;
    }
    return out;
}

// ---------------------------------------------------------------- libxml2

struct TLibxmlRun {
    // What the callbacks share through libxml2's user pointer.
    html::TSink& Sink;
    xmlParserCtxtPtr Ctxt;
    bool Stopped = false;
    // Kept between tags to reuse its memory; its views point into libxml2's strings and serve for
    // one callback.
    std::vector<TAttr> Attrs;

    void Stop() {
        // libxml2 still closes the open elements after a stop; those are not passed on.
        Stopped = true;
        xmlStopParser(Ctxt);
    }
};

// An attribute without a value comes as a null pointer and is turned into an empty view.
std::string_view View(const xmlChar* S) {
    return S ? std::string_view(reinterpret_cast<const char*>(S)) : std::string_view();
}

void OnStart(void* User, const xmlChar* Name, const xmlChar** Atts) {
    auto& run = *static_cast<TLibxmlRun*>(User);
    if (run.Stopped) return;
    run.Attrs.clear();
    // Atts is null for a tag without attributes, otherwise names and values in turn, ended by a
    // null name.
    for (size_t i = 0; Atts && Atts[i]; i += 2) run.Attrs.push_back({View(Atts[i]), View(Atts[i + 1])});
    if (!run.Sink.Start(View(Name), run.Attrs)) run.Stop();
}

void OnEnd(void* User, const xmlChar* Name) {
    auto& run = *static_cast<TLibxmlRun*>(User);
    if (!run.Stopped && !run.Sink.End(View(Name))) run.Stop();
}

// Text is not null-terminated, so Len has to go with it.
void OnText(void* User, const xmlChar* Text, int Len) {
    auto& run = *static_cast<TLibxmlRun*>(User);
    if (!run.Stopped && Len > 0 &&
        !run.Sink.Text(std::string_view(reinterpret_cast<const char*>(Text), static_cast<size_t>(Len))))
        run.Stop();
}

}  // namespace

void html::ParseWithLibxml(std::string_view Html, TSink& Sink) {
    // libxml2 takes the size as an int. Past that the sink receives no events.
    if (Html.size() > static_cast<size_t>(INT32_MAX)) return;
    // As htmlReadMemory sets a parser up, with handlers of our own in place of the tree builder's.
    xmlInitParser();
    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(Html.data(), static_cast<int>(Html.size()));
    if (!ctxt) return;
    TLibxmlRun run{Sink, ctxt, false, {}};
    if (ctxt->sax) {
        // The zeroed fields switch the other events off, the ones that would build a tree
        // included.
        xmlSAXHandlerV1 handler{};
        handler.startElement = OnStart;
        handler.endElement = OnEnd;
        handler.characters = OnText;
        handler.cdataBlock = OnText;  // the content of <style> and <script>
        handler.initialized = 1;
        std::memcpy(ctxt->sax, &handler, sizeof handler);
    }
    // The callbacks cast this pointer to TLibxmlRun, so it must be set before parsing. run lives
    // on this stack frame, which outlasts the parse.
    ctxt->userData = &run;
    htmlCtxtUseOptions(ctxt, HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                                 HTML_PARSE_NODEFDTD | HTML_PARSE_COMPACT);
    ctxt->html = 1;
    htmlParseDocument(ctxt);
    // xmlFreeParserCtxt does not free a document, so one that was made after all is released here
    // first.
    if (ctxt->myDoc) xmlFreeDoc(ctxt->myDoc);
    ctxt->myDoc = nullptr;
    xmlFreeParserCtxt(ctxt);
}

std::optional<TExchangeTable> ReadHtml(std::string_view Html, const TExchangeLimits& Limits) {
    // Refused by size before any parsing. The caller gets the same nullopt as for a document
    // without a table or a table beyond the limits.
    if (Html.size() > Limits.MaxTextBytes || Html.size() > static_cast<size_t>(INT32_MAX)) return std::nullopt;
    TTableBuilder builder(Limits);
    html::ParseWithLibxml(Html, builder);
    return builder.Finish();
}

}  // namespace tavo
