// The HTML element stream from libxml2 (HtmlEvents_p.h): the parser's HTML
// context with SAX handlers of our own in place of the tree builder's, and the
// bounds on what it is given.
//
// libxml2 2.9's HTML parser is linear in most documents, but not in all: a start
// tag's attributes are checked for duplicates pairwise, an end tag is looked for
// among all the elements open (and every element it passes is looked up in a
// table), and each error it recovers from is formatted and copied as a message
// even when no one reads it. A hostile document of a few hundred kilobytes then
// takes seconds. So the attributes per tag are counted before libxml2 starts (a
// pass over the bytes), and the elements open and the errors met are counted
// while it runs, the parser stopped as soon as either passes its bound.
#include <cctype>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cstdarg>
#include <vector>

#include "grid/structure/HtmlEvents_p.h"

namespace tavo::html {

namespace {

// Errors a document is allowed: some for any document and one for every 64
// bytes, which markup written by programs stays far below (an office program's
// or a web page's unknown tags cost one each) while a document made of errors
// reaches it soon. An error costs about a microsecond, an end tag of nothing open
// a few more at the deepest nesting allowed.
constexpr size_t FreeErrors = 50000;
constexpr size_t BytesPerError = 64;

struct TLibxmlRun {
    TSink& Sink;
    xmlParserCtxtPtr Ctxt;
    TParseBounds Bounds;
    size_t ErrorBudget = 0;
    int32_t Depth = 0;
    bool Stopped = false;
    bool Refused = false;
    std::vector<TAttr> Attrs;

    void Stop() {
        // libxml2 still closes the open elements after a stop; those are not passed on.
        Stopped = true;
        xmlStopParser(Ctxt);
    }
    void Refuse() {
        Refused = true;
        Stop();
    }
};

std::string_view View(const xmlChar* S) {
    return S ? std::string_view(reinterpret_cast<const char*>(S)) : std::string_view();
}

void OnStart(void* User, const xmlChar* Name, const xmlChar** Atts) {
    auto& run = *static_cast<TLibxmlRun*>(User);
    if (run.Stopped) return;
    if (++run.Depth > run.Bounds.MaxDepth) return run.Refuse();
    run.Attrs.clear();
    for (size_t i = 0; Atts && Atts[i]; i += 2) run.Attrs.push_back({View(Atts[i]), View(Atts[i + 1])});
    if (!run.Sink.Start(View(Name), run.Attrs)) run.Stop();
}

void OnEnd(void* User, const xmlChar* Name) {
    auto& run = *static_cast<TLibxmlRun*>(User);
    --run.Depth;
    if (!run.Stopped && !run.Sink.End(View(Name))) run.Stop();
}

void OnText(void* User, const xmlChar* Text, int Len) {
    auto& run = *static_cast<TLibxmlRun*>(User);
    if (!run.Stopped && Len > 0 &&
        !run.Sink.Text(std::string_view(reinterpret_cast<const char*>(Text), static_cast<size_t>(Len))))
        run.Stop();
}

// Errors are only counted: their messages go nowhere.
void OnError(void* User, const char*, ...) {
    auto& run = *static_cast<TLibxmlRun*>(User);
    if (run.ErrorBudget > 0) --run.ErrorBudget;
    else if (!run.Stopped) run.Refuse();
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Html without its NUL bytes when it has any (the markup of a UTF-16 document
// is ASCII with a NUL beside each byte); otherwise Html itself.
std::string_view WithoutNuls(std::string_view Html, std::string& Buffer) {
    if (Html.find('\0') == std::string_view::npos) return Html;
    Buffer.clear();
    Buffer.reserve(Html.size() / 2);
    for (char c : Html)
        if (c != '\0') Buffer += c;
    return Buffer;
}

// Where the raw text of a <script> or <style> element starting at From ends:
// at its end tag, compared without regard to case.
size_t RawTextEnd(std::string_view S, size_t From, std::string_view Name) {
    for (size_t i = S.find("</", From); i != std::string_view::npos; i = S.find("</", i + 2)) {
        if (S.size() - i - 2 < Name.size()) break;
        bool same = true;
        for (size_t k = 0; k < Name.size() && same; ++k) same = (S[i + 2 + k] | 0x20) == Name[k];
        if (same) return i;
    }
    return S.size();
}

}  // namespace

int32_t MostAttributes(std::string_view Html, int32_t Limit) {
    std::string buffer;
    const std::string_view s = WithoutNuls(Html, buffer);
    const size_t n = s.size();
    int32_t most = 0;
    size_t i = 0;
    while (i < n && most <= Limit) {
        const size_t lt = s.find('<', i);
        if (lt == std::string_view::npos || lt + 1 >= n) break;
        i = lt + 1;
        if (s.compare(i, 3, "!--") == 0) {
            const size_t e = s.find("-->", i + 3);
            i = e == std::string_view::npos ? n : e + 3;
            continue;
        }
        if (!IsLetter(s[i])) continue;  // an end tag, a declaration or a lone "<": no attributes
        const size_t nameStart = i;
        while (i < n && !IsSpace(s[i]) && s[i] != '>' && s[i] != '/') ++i;
        const std::string_view name = s.substr(nameStart, i - nameStart);
        int32_t count = 0;
        // The attributes: a name, then optionally "=" and a value, quoted or not.
        while (i < n && s[i] != '>') {
            if (IsSpace(s[i]) || s[i] == '/') {
                ++i;
                continue;
            }
            if (s[i] == '"' || s[i] == '\'') {  // a stray quoted run
                const size_t e = s.find(s[i], i + 1);
                i = e == std::string_view::npos ? n : e + 1;
                continue;
            }
            ++count;
            while (i < n && !IsSpace(s[i]) && s[i] != '>' && s[i] != '=' && s[i] != '/') ++i;
            while (i < n && IsSpace(s[i])) ++i;
            if (i < n && s[i] == '=') {
                ++i;
                while (i < n && IsSpace(s[i])) ++i;
                if (i < n && (s[i] == '"' || s[i] == '\'')) {
                    const size_t e = s.find(s[i], i + 1);
                    i = e == std::string_view::npos ? n : e + 1;
                } else {
                    while (i < n && !IsSpace(s[i]) && s[i] != '>') ++i;
                }
            }
        }
        most = std::max(most, count);
        if (i < n) ++i;  // the '>'
        // The content of script and style is text, whatever it looks like.
        if (name.size() == 6 && (name[0] | 0x20) == 's' && (name[1] | 0x20) == 'c' && (name[2] | 0x20) == 'r' &&
            (name[3] | 0x20) == 'i' && (name[4] | 0x20) == 'p' && (name[5] | 0x20) == 't')
            i = RawTextEnd(s, i, "script");
        else if (name.size() == 5 && (name[0] | 0x20) == 's' && (name[1] | 0x20) == 't' && (name[2] | 0x20) == 'y' &&
                 (name[3] | 0x20) == 'l' && (name[4] | 0x20) == 'e')
            i = RawTextEnd(s, i, "style");
    }
    return most;
}

// A byte order mark, or "charset" among the first 4 KB (a meta tag or an XML declaration's
// encoding is written before any text).
static bool DeclaresEncoding(std::string_view Html) {
    if (Html.size() >= 2 && ((Html[0] == '\xFF' && Html[1] == '\xFE') || (Html[0] == '\xFE' && Html[1] == '\xFF')))
        return true;
    if (Html.size() >= 3 && Html.substr(0, 3) == "\xEF\xBB\xBF") return true;
    std::string head(Html.substr(0, 4096));
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return head.find("charset") != std::string::npos || head.find("encoding=") != std::string::npos;
}

bool ParseWithLibxml(std::string_view Html, TSink& Sink, const TParseBounds& Bounds) {
    if (Html.size() > Bounds.MaxBytes || Html.size() > static_cast<size_t>(INT32_MAX)) return false;
    if (MostAttributes(Html, Bounds.MaxAttributes) > Bounds.MaxAttributes) return false;
    xmlInitParser();
    htmlParserCtxtPtr ctxt = htmlCreateMemoryParserCtxt(Html.data(), static_cast<int>(Html.size()));
    if (!ctxt) return true;  // nothing could be read: no table, not a refusal
    TLibxmlRun run{Sink, ctxt, Bounds, FreeErrors + Html.size() / BytesPerError, 0, false, false, {}};
    if (ctxt->sax) {
        // Only the handlers below: no tree is built, and errors reach OnError alone.
        *ctxt->sax = xmlSAXHandler{};
        ctxt->sax->startElement = OnStart;
        ctxt->sax->endElement = OnEnd;
        ctxt->sax->characters = OnText;
        ctxt->sax->cdataBlock = OnText;  // the content of <style> and <script>
        ctxt->sax->error = OnError;
        ctxt->sax->initialized = 1;
    }
    ctxt->userData = &run;
    // HTML on a clipboard is UTF-8 unless it says otherwise (the HTML parser's own
    // default, ISO-8859-1, would turn every Chinese text into mojibake). A document
    // with a byte order mark or a declared charset is left to libxml2.
    if (!DeclaresEncoding(Html)) xmlSwitchEncoding(ctxt, XML_CHAR_ENCODING_UTF8);
    htmlCtxtUseOptions(ctxt, HTML_PARSE_RECOVER | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_NODEFDTD |
                                 HTML_PARSE_COMPACT);
    htmlParseDocument(ctxt);
    if (ctxt->myDoc) xmlFreeDoc(ctxt->myDoc);
    ctxt->myDoc = nullptr;
    htmlFreeParserCtxt(ctxt);
    return !run.Refused;
}

}  // namespace tavo::html
