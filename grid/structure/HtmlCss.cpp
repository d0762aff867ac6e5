// CSS declarations and <style> rules as exchange formats (HtmlCss_p.h).
#include "grid/structure/HtmlCss_p.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tavo::html {

namespace {

// The five characters HTML counts as whitespace. Unlike std::isspace, it leaves out the vertical
// tab and does not depend on the locale.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Reads a border shorthand for one side: 0 top, 1 left, 2 bottom, 3 right, as ApplyCss passes
// them. The on/off state is kept per side, but BorderWidth is one value for the whole format, so
// the last side with a width decides it.
void ApplyBorder(TExchangeFormat& F, int Side, std::string_view V) {
    const std::string v = Lower(Trim(V));
    if (v.empty()) return;
    if (v.find("none") != std::string::npos || v.find("hidden") != std::string::npos) {
        F.Border[Side] = false;
        return;
    }
    // Only the first word is tried as a width. With "solid" there, LengthPoints gives nothing, and
    // the side is switched on with the width left as it was.
    const auto w = LengthPoints(std::string_view(v).substr(0, v.find(' ')));
    if (w && *w <= 0) {
        F.Border[Side] = false;
        return;
    }
    F.Border[Side] = true;
    // Points back to pixels, at least 1 so that a hairline stays visible: ".5pt" gives 0.67 and
    // rounds to 1, "2px" is 1.5pt and gives 2.
    if (w) F.BorderWidth = std::max(1, static_cast<int32_t>(std::lround(*w * 4 / 3)));
}

}  // namespace

// Only A to Z change, so the bytes of UTF-8 names pass through untouched.
std::string Lower(std::string_view S) {
    std::string out(S);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

// The result points into S's characters, so it must not outlive them.
std::string_view Trim(std::string_view S) {
    while (!S.empty() && IsSpace(S.front())) S.remove_prefix(1);
    while (!S.empty() && IsSpace(S.back())) S.remove_suffix(1);
    return S;
}

std::optional<double> LengthPoints(std::string_view V) {
    V = Trim(V);
    size_t i = 0;
    double n = 0, scale = 1;
    bool digits = false, point = false;
    // No sign or exponent is read: "-1px" has no leading digit and yields nothing, while "5e3px"
    // leaves the unknown unit "e3px" and yields nothing either.
    while (i < V.size() && ((V[i] >= '0' && V[i] <= '9') || (V[i] == '.' && !point))) {
        if (V[i] == '.') {
            point = true;
        } else {
            digits = true;
            if (point) {
                scale /= 10;
                // Each decimal counts a tenth of the one before: "11.25" goes 11, 11.2, 11.25.
                n += (V[i] - '0') * scale;
            } else if (n < 1e6) {
                // Further whole digits are dropped once n reaches a million, which keeps n below
                // ten million and the callers' rounding to int32_t in range.
                n = n * 10 + (V[i] - '0');
            }
        }
        ++i;
    }
    if (!digits) return std::nullopt;
    const std::string unit = Lower(Trim(V.substr(i)));
    if (unit == "pt") return n;
    // 96 pixels and 72 points make an inch, so 15px is 11.25pt.
    if (unit == "px" || unit.empty()) return n * 0.75;
    if (unit == "em" || unit == "rem") return n * 12;
    if (unit == "%") return n * 12 / 100;
    return std::nullopt;
}

void ApplyCss(TExchangeFormat& F, std::string_view Css) {
    size_t pos = 0;
    while (pos < Css.size()) {
        size_t end = Css.find(';', pos);
        // The last declaration may lack its semicolon; pos then passes the end and the loop stops.
        if (end == std::string_view::npos) end = Css.size();
        const std::string_view decl = Css.substr(pos, end - pos);
        pos = end + 1;
        const size_t colon = decl.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string name = Lower(Trim(decl.substr(0, colon)));
        std::string_view value = Trim(decl.substr(colon + 1));
        // Cut off so that the value matches the plain keywords below: "bold !important" is read as
        // "bold".
        if (const size_t imp = value.find("!important"); imp != std::string_view::npos) value = Trim(value.substr(0, imp));
        const std::string low = Lower(value);
        if (name == "font-family") {
            std::string_view first = value.substr(0, value.find(','));
            first = Trim(first);
            if (first.size() >= 2 && (first.front() == '\'' || first.front() == '"')) first = first.substr(1, first.size() - 2);
            if (!first.empty()) F.FontName = std::string(first);
        } else if (name == "font-size") {
            // A size outside 1 to 1638 points is ignored, so one set earlier stays.
            if (auto p = LengthPoints(value); p && *p >= 1 && *p <= 1638) F.FontSize = static_cast<int32_t>(std::lround(*p));
        } else if (name == "font-weight") {
            // Numeric weights count as bold from 600: "700" sets bold, "400" clears it. An unknown
            // word changes nothing.
            if (low == "bold" || low == "bolder") F.Bold = true;
            else if (low == "normal" || low == "lighter") F.Bold = false;
            else if (!low.empty() && low[0] >= '1' && low[0] <= '9') F.Bold = std::atoi(low.c_str()) >= 600;
        } else if (name == "font-style") {
            // Unlike the weight, any other value clears the field, so "normal" undoes an earlier
            // italic.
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

void Overlay(TExchangeFormat& F, const TExchangeFormat& Set) {
    // Copies a field only when Set holds one; otherwise F keeps its own.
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

// Works in two passes: the first copies the text without comments, so that a brace or comma inside
// one cannot split a rule; the second cuts it into selector lists and declaration blocks.
void TStyleRules::Read(std::string_view Text) {
    // Comments, and the "<!--" "-->" office programs wrap style sheets in, dropped in one pass.
    std::string kept;
    kept.reserve(Text.size());
    for (size_t i = 0; i < Text.size();) {
        if (Text.compare(i, 2, "/*") == 0) {
            const size_t e = Text.find("*/", i + 2);
            i = e == std::string_view::npos ? Text.size() : e + 2;
        } else if (Text.compare(i, 4, "<!--") == 0) {
            i += 4;
        } else if (Text.compare(i, 3, "-->") == 0) {
            i += 3;
        } else {
            kept += Text[i++];
        }
    }
    const std::string_view text = kept;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t open = text.find('{', pos);
        if (open == std::string_view::npos) break;
        const size_t close = text.find('}', open);
        const std::string_view selectors = text.substr(pos, open - pos);
        const std::string_view decls = text.substr(open + 1, (close == std::string_view::npos ? text.size() : close) - open - 1);
        // The declarations are read once, whatever number of selectors share them.
        std::optional<TExchangeFormat> set;
        size_t s = 0;
        // The bound is inclusive so that the part after the last comma is visited too; s then
        // becomes size + 1 and ends the loop. Empty parts match no selector below.
        while (s <= selectors.size()) {
            size_t comma = selectors.find(',', s);
            if (comma == std::string_view::npos) comma = selectors.size();
            std::string sel = Lower(Trim(selectors.substr(s, comma - s)));
            // "td.xl65" and "th.xl65" both become ".xl65" and share one entry with the bare class.
            if (sel.rfind("td.", 0) == 0 || sel.rfind("th.", 0) == 0) sel.erase(0, 2);
            // Combinators, pseudo-classes and attribute tests (".a .b", ".a:hover") are passed
            // over, since a lookup by class name alone could not honour their conditions.
            if (sel == "td" || sel == "th" || (sel.size() > 1 && sel[0] == '.' && sel.find_first_of(" >:[") == std::string::npos)) {
                // Parsed at the first selector that is kept, so a rule reaching no cell costs no
                // parsing.
                if (!set) ApplyCss(set.emplace(), decls);
                Overlay(rules_[sel], *set);
            }
            s = comma + 1;
        }
        // A last rule without its closing brace has been applied by now, up to the end of the
        // text.
        if (close == std::string_view::npos) break;
        pos = close + 1;
    }
}

// Entries are never erased, so the pointer survives a later Read, though that may change what it
// points at.
const TExchangeFormat* TStyleRules::Find(std::string_view Selector) const {
    if (rules_.empty()) return nullptr;
    const auto it = rules_.find(std::string(Selector));
    return it == rules_.end() ? nullptr : &it->second;
}

// Looks up each name as "." plus its lower case, the form Read stores: "A xl65" applies ".a", then
// ".xl65" over it. Although const, it writes the shared key_, so two threads must not call it on
// one object at once.
void TStyleRules::ApplyClasses(TExchangeFormat& F, std::string_view ClassList) const {
    if (rules_.empty()) return;
    size_t p = 0;
    std::string& key = key_;
    while (p < ClassList.size()) {
        size_t e = p;
        while (e < ClassList.size() && !IsSpace(ClassList[e])) ++e;
        if (e > p) {
            key.assign(1, '.');
            key.append(ClassList, p, e - p);
            for (char& c : key)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            if (auto it = rules_.find(key); it != rules_.end()) Overlay(F, it->second);
        }
        p = e + 1;
    }
}

}  // namespace tavo::html
