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

// libxml2's HTML parser with recovery, no network, a declared charset honoured.
void ParseWithLibxml(std::string_view Html, TSink& Sink);

}  // namespace tavo::html
