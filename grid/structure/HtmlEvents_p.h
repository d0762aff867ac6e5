// The HTML table reader's inside: a document read as a stream of element starts,
// element ends and texts, in the order and with the recovery of libxml2's HTML
// parser. Two sources give that stream: libxml2 itself (any document), and a
// scanner of its own for documents written plainly (what office programs,
// browsers and this grid put on the clipboard), several times faster, which gives
// up where it could read differently from libxml2.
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

enum class TScanResult {
    Stopped,  // the sink ended the reading
    GaveUp,   // the document needs libxml2; the sink has seen only a beginning of the stream
};
// The scanner of plainly written documents. It gives up at the first thing it
// does not read exactly as libxml2 would, and at the end of the document; up to
// there it passes on the events libxml2 gives, in the same order.
TScanResult ScanPlainHtml(std::string_view Html, TSink& Sink);

// ReadHtml with libxml2 alone, the scanner left out (to hold the scanner against).
std::optional<TExchangeTable> ReadHtmlThroughLibxml(std::string_view Html, const TExchangeLimits& Limits);

}  // namespace tavo::html
