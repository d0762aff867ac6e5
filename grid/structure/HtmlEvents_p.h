// The HTML table reader's inside: a document read as a stream of element starts,
// element ends and texts, in the order and with the recovery of libxml2's HTML
// parser.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "grid/structure/TextExchange.h"

namespace tavo::html {

// An attribute as libxml2 reports it: the name in lower case, the value with its
// references replaced (empty for an attribute written without a value).
struct TAttr {
    std::string_view Name;
    std::string_view Value;
};

// Receives the stream; any call returning false ends the reading there.
class TSink {
public:
    virtual ~TSink() = default;
    virtual bool Start(std::string_view Name, std::span<const TAttr> Attrs) = 0;
    virtual bool End(std::string_view Name) = 0;
    virtual bool Text(std::string_view Text) = 0;
};

// What libxml2 is given at most. Its costs grow faster than the document past
// these: it compares every attribute of a start tag with those before it, an
// end tag with the elements open, and every markup error it recovers from costs
// a formatted message.
struct TParseBounds {
    size_t MaxBytes = 0;
    int32_t MaxAttributes = 0;  // in one start tag
    int32_t MaxDepth = 0;       // elements open at once
};

// libxml2's HTML parser with recovery, no network, a declared charset honoured.
// False when the document is beyond Bounds: larger, a start tag with more
// attributes (both seen before libxml2 starts), more elements open at once, or
// more markup errors than a document of its size has (both stop the parser where
// they are seen). The sink may have been given part of the document then.
bool ParseWithLibxml(std::string_view Html, TSink& Sink, const TParseBounds& Bounds);

// The most attributes any start tag of Html has, counted as an HTML tokenizer
// counts them (quoted values, comments, and the raw text of <script> and <style>
// passed over); it stops counting past Limit. NUL bytes are passed over, so the
// markup of a UTF-16 document is counted too.
int32_t MostAttributes(std::string_view Html, int32_t Limit);

}  // namespace tavo::html
