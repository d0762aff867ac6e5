// CSS as the HTML table reader needs it: declarations ("font-weight: bold;
// color: red") read into the fields of a TExchangeFormat, and the rules of
// <style> elements, each parsed once into what it sets. Class names then cost a
// lookup each, however long the rule they name or however often they are named.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "grid/structure/TextExchange.h"

namespace tavo::html {

// ASCII lower case, as CSS names and HTML attribute values compare.
std::string Lower(std::string_view S);
// Without the HTML whitespace at either end.
std::string_view Trim(std::string_view S);

// A length as points: "11pt", "11.0pt", "15px", "1.2em" (of 12pt), a bare number as pixels.
std::optional<double> LengthPoints(std::string_view V);

// Sets the fields the declarations name, later ones over earlier ones. Only ever
// sets fields, never reads them, so reading declarations into an empty format and
// laying that over F (Overlay) gives what reading them into F gives.
void ApplyCss(TExchangeFormat& F, std::string_view Css);

// Lays the fields Set holds over F.
void Overlay(TExchangeFormat& F, const TExchangeFormat& Set);

// The rules of a document's <style> elements that reach table cells: ".class",
// "td.class" / "th.class" (as ".class") and "td" / "th" selectors; others are
// passed over. Linear in the style text.
class TStyleRules {
public:
    // Reads one style element's text (comments and the "<!--" "-->" office programs
    // wrap style sheets in are passed over). Rules for a selector seen before are
    // laid over what it set.
    void Read(std::string_view Text);
    // What the rules of Selector ("td", "th", ".name", in lower case) set; null for none.
    const TExchangeFormat* Find(std::string_view Selector) const;
    // Lays the rules of the classes a class attribute names over F, in the order named.
    void ApplyClasses(TExchangeFormat& F, std::string_view ClassList) const;
    bool Empty() const { return rules_.empty(); }

private:
    std::unordered_map<std::string, TExchangeFormat> rules_;
    mutable std::string key_;  // reused for lookups
};

}  // namespace tavo::html
