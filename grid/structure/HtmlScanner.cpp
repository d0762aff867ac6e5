// The scanner of plainly written HTML (see HtmlEvents_p.h). It keeps the open
// elements as libxml2's HTML parser keeps them and repeats the parser's own
// decisions where a plain document meets them: the implied html, head and body,
// the elements a start tag closes (asked of libxml2: htmlAutoCloseTag, and for a
// tag meeting its own kind a one-off parse of "<x><x>"), void elements
// (htmlTagLookup), the raw text of <style> and <script>, references
// (htmlEntityLookup). Anything else libxml2 would have to repair or guess (an end
// tag that does not close the innermost element, a stray "<" or "&", bytes that
// are not UTF-8, a declared charset other than UTF-8, text where libxml2 implies a
// paragraph, a tag it would drop, a processing instruction...) makes it give up.
#include <libxml/HTMLparser.h>

#include <array>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "grid/structure/HtmlEvents_p.h"

namespace tavo::html {

namespace {

// Deeper documents are left to libxml2 and its own limits.
constexpr size_t MaxDepth = 256;
// libxml2 reads names of up to 100 characters whole.
constexpr size_t MaxName = 99;
// Tags with more attributes are left to libxml2 (repeated ones are looked for
// among those before).
constexpr size_t MaxAttrs = 256;

bool IsBlank(char C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r'; }
bool IsLetter(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); }
constexpr std::array<bool, 256> NameChars = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '-' ||
               c == '_' || c == '.';
    return t;
}();
bool IsNameChar(char C) { return NameChars[static_cast<unsigned char>(C)]; }
char LowerAscii(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C + 32) : C; }

bool IEquals(std::string_view A, std::string_view B) {
    if (A.size() != B.size()) return false;
    for (size_t i = 0; i < A.size(); ++i)
        if (LowerAscii(A[i]) != LowerAscii(B[i])) return false;
    return true;
}

void AppendUtf8(std::string& Out, uint32_t C) {
    if (C < 0x80) {
        Out += static_cast<char>(C);
    } else if (C < 0x800) {
        Out += static_cast<char>(0xC0 | (C >> 6));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        Out += static_cast<char>(0xE0 | (C >> 12));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (C >> 18));
        Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    }
}

// Characters libxml2 takes as they stand: UTF-8 without NUL, the C0 controls
// other than tab, line feed and carriage return, U+FFFE, U+FFFF, or U+FEFF (which
// it skips after a charset declaration).
bool PlainChars(std::string_view S) {
    const auto* p = reinterpret_cast<const unsigned char*>(S.data());
    const auto* end = p + S.size();
    while (p < end) {
        // Eight ASCII bytes at a time while none of them is below 0x20.
        while (end - p >= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            constexpr uint64_t high = 0x8080808080808080ull, low = 0x2020202020202020ull;
            if (((w | (w - low)) & high) != 0) break;
            p += 8;
        }
        if (p >= end) break;
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
            ++p;
            continue;
        }
        size_t len;
        uint32_t v;
        if ((c >> 5) == 6) len = 2, v = c & 0x1F;
        else if ((c >> 4) == 14) len = 3, v = c & 0x0F;
        else if ((c >> 3) == 30) len = 4, v = c & 0x07;
        else return false;
        if (static_cast<size_t>(end - p) < len) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((p[k] & 0xC0) != 0x80) return false;
            v = (v << 6) | (p[k] & 0x3F);
        }
        static constexpr uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (v < least[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF) || v == 0xFFFE || v == 0xFFFF ||
            v == 0xFEFF)
            return false;
        p += len;
    }
    return true;
}

bool IsXmlChar(uint32_t C) {
    return C == 0x9 || C == 0xA || C == 0xD || (C >= 0x20 && C <= 0xD7FF) || (C >= 0xE000 && C <= 0xFFFD) ||
           (C >= 0x10000 && C <= 0x10FFFF);
}

// A start tag of this name closing an open element of the same name, as libxml2
// decides it: read "<x><x>" and see whether the first x ends before the second.
class TSameNameProbe final : public TSink {
public:
    explicit TSameNameProbe(std::string_view Name) : name_(Name) {}
    bool Start(std::string_view Name, std::span<const TAttr>) override {
        if (Name == name_ && ++starts_ == 2) return false;
        return true;
    }
    bool End(std::string_view Name) override {
        if (Name == name_ && starts_ == 1) closed_ = true;
        return true;
    }
    bool Text(std::string_view) override { return true; }
    // Only an end before the second start counts (libxml2 closes everything at the
    // end of the document, and drops a second html, head or body).
    bool Closed() const { return closed_ && starts_ == 2; }

private:
    std::string_view name_;
    int starts_ = 0;
    bool closed_ = false;
};

bool ClosesItsOwnKind(const std::string& Name) {
    static std::mutex mutex;
    static std::unordered_map<std::string, bool> known;
    {
        std::lock_guard lock(mutex);
        if (auto it = known.find(Name); it != known.end()) return it->second;
    }
    TSameNameProbe probe(Name);
    ParseWithLibxml("<" + Name + "><" + Name + ">", probe);
    std::lock_guard lock(mutex);
    if (known.size() < 1024) known.emplace(Name, probe.Closed());
    return probe.Closed();
}

bool StartCloses(const std::string& NewTag, const std::string& Open) {
    if (NewTag == Open) return ClosesItsOwnKind(NewTag);
    xmlNode probe{};
    probe.type = XML_ELEMENT_NODE;
    probe.name = reinterpret_cast<const xmlChar*>(NewTag.c_str());
    return htmlAutoCloseTag(nullptr, reinterpret_cast<const xmlChar*>(Open.c_str()), &probe) == 1;
}

bool IsVoid(const std::string& Name) {
    const htmlElemDesc* d = htmlTagLookup(reinterpret_cast<const xmlChar*>(Name.c_str()));
    return d && d->empty;
}

class TScanner {
public:
    TScanner(std::string_view Html, TSink& Sink) : in_(Html), sink_(Sink) {}

    TScanResult Run() {
        while (pos_ < in_.size() && IsBlank(in_[pos_])) ++pos_;
        while (pos_ < in_.size()) {
            const char c = in_[pos_];
            TStep step;
            if (c == '<') {
                const char next = pos_ + 1 < in_.size() ? in_[pos_ + 1] : '\0';
                if (IsLetter(next)) {
                    prolog_ = false;
                    step = StartTag();
                } else if (next == '/') {
                    step = EndTag();
                } else if (in_.compare(pos_, 4, "<!--") == 0) {
                    step = Comment();
                } else if (prolog_ && IEquals(in_.substr(pos_, 9), "<!DOCTYPE")) {
                    step = Doctype();
                } else {
                    step = TStep::GiveUp;
                }
            } else if (c == '&') {
                step = Reference();
            } else {
                step = TextRun();
            }
            if (step == TStep::Stop) return TScanResult::Stopped;
            if (step == TStep::GiveUp) return TScanResult::GaveUp;
        }
        // libxml2 would close what is open; the reader has not stopped, so leave the rest to it.
        return TScanResult::GaveUp;
    }

private:
    enum class TStep { Go, Stop, GiveUp };

    // Names as libxml2 reads them: lower case, a view into the document when it is already.
    std::string_view Name(size_t& P, std::string& Own) {
        const size_t start = P;
        bool upper = false;
        while (P < in_.size() && IsNameChar(in_[P])) {
            upper = upper || (in_[P] >= 'A' && in_[P] <= 'Z');
            ++P;
        }
        if (P - start > MaxName) return {};
        std::string_view n = in_.substr(start, P - start);
        if (!upper) return n;
        Own.assign(n);
        for (char& ch : Own) ch = LowerAscii(ch);
        return Own;
    }

    bool Open(std::string_view Name, std::span<const TAttr> Attrs, bool& Go) {
        if (open_.size() >= MaxDepth) return false;
        if (Name == "head" && seen_ < 3) seen_ = 3;
        if (Name == "body" && seen_ < 10) seen_ = 10;
        open_.emplace_back(Name);
        Go = sink_.Start(Name, Attrs);
        return true;
    }

    bool Close(bool& Go) {
        Go = sink_.End(open_.back());
        open_.pop_back();
        return true;
    }

    // What libxml2 does before a start tag: the open elements it closes, then the
    // html, head or body it implies.
    TStep BeforeStart(const std::string& Tag) {
        bool go = true;
        while (!open_.empty() && StartClosesCached(Tag, open_.back())) {
            Close(go);
            if (!go) return TStep::Stop;
        }
        if (Tag == "html") return open_.empty() ? TStep::Go : TStep::GiveUp;
        if (open_.empty()) {
            if (!Open("html", {}, go)) return TStep::GiveUp;
            if (!go) return TStep::Stop;
        }
        if (Tag == "head") return open_.size() == 1 ? TStep::Go : TStep::GiveUp;
        if (Tag == "body") {
            for (const std::string& o : open_)
                if (o == "body") return TStep::GiveUp;
            return TStep::Go;
        }
        if (open_.size() <= 1 && (Tag == "script" || Tag == "style" || Tag == "meta" || Tag == "link" ||
                                  Tag == "title" || Tag == "base")) {
            if (seen_ >= 3) return TStep::Go;
            if (!Open("head", {}, go)) return TStep::GiveUp;
        } else if (Tag != "noframes" && Tag != "frame" && Tag != "frameset") {
            if (seen_ >= 10) return TStep::Go;
            for (const std::string& o : open_)
                if (o == "body" || o == "head") return TStep::Go;
            if (!Open("body", {}, go)) return TStep::GiveUp;
        }
        return go ? TStep::Go : TStep::Stop;
    }

    // A reference at P ("&name;", "&#n;", "&#xh;"), decoded as libxml2 decodes the
    // ones it knows; false for any other.
    bool Decode(size_t& P, std::string& Out) {
        size_t p = P + 1;
        if (p < in_.size() && in_[p] == '#') {
            ++p;
            const bool hex = p < in_.size() && (in_[p] == 'x' || in_[p] == 'X');
            if (hex) ++p;
            uint32_t v = 0;
            size_t digits = 0;
            for (; p < in_.size() && digits <= 8; ++p, ++digits) {
                const char d = in_[p];
                if (d >= '0' && d <= '9') v = v * (hex ? 16 : 10) + static_cast<uint32_t>(d - '0');
                else if (hex && d >= 'a' && d <= 'f') v = v * 16 + static_cast<uint32_t>(d - 'a' + 10);
                else if (hex && d >= 'A' && d <= 'F') v = v * 16 + static_cast<uint32_t>(d - 'A' + 10);
                else break;
            }
            if (digits == 0 || digits > 8 || p >= in_.size() || in_[p] != ';' || !IsXmlChar(v)) return false;
            AppendUtf8(Out, v);
            P = p + 1;
            return true;
        }
        const size_t start = p;
        while (p < in_.size() && (IsLetter(in_[p]) || (p > start && in_[p] >= '0' && in_[p] <= '9'))) ++p;
        if (p == start || p - start > 31 || p >= in_.size() || in_[p] != ';') return false;
        const std::string_view name = in_.substr(start, p - start);
        static constexpr std::pair<std::string_view, uint32_t> common[] = {
            {"amp", 38}, {"lt", 60}, {"gt", 62}, {"quot", 34}, {"nbsp", 160}, {"apos", 39}};
        uint32_t v = 0;
        for (const auto& [n, c] : common)
            if (name == n) v = c;
        if (v == 0) {
            char buf[32];
            std::memcpy(buf, name.data(), name.size());
            buf[name.size()] = '\0';
            const htmlEntityDesc* e = htmlEntityLookup(reinterpret_cast<const xmlChar*>(buf));
            if (!e || e->value == 0) return false;
            v = e->value;
        }
        AppendUtf8(Out, v);
        P = p + 1;
        return true;
    }

    // libxml2 puts text met directly in html or head (or outside any element) into
    // a paragraph of its own making; only blanks may stand there.
    bool TextAllowedHere() const {
        return !open_.empty() && open_.back() != "html" && open_.back() != "head";
    }

    TStep TextRun() {
        const size_t start = pos_;
        const char* base = in_.data();
        const void* lt = std::memchr(base + pos_, '<', in_.size() - pos_);
        size_t stop = lt ? static_cast<size_t>(static_cast<const char*>(lt) - base) : in_.size();
        if (const void* amp = std::memchr(base + pos_, '&', stop - pos_))
            stop = static_cast<size_t>(static_cast<const char*>(amp) - base);
        pos_ = stop;
        const std::string_view t = in_.substr(start, pos_ - start);
        if (!PlainChars(t)) return TStep::GiveUp;
        if (!TextAllowedHere()) {
            // libxml2 passes long runs on in pieces, and a piece followed by a blank
            // gets the paragraph too.
            if (t.size() >= 500) return TStep::GiveUp;
            for (char ch : t)
                if (!IsBlank(ch)) return TStep::GiveUp;
            return TStep::Go;
        }
        return sink_.Text(t) ? TStep::Go : TStep::Stop;
    }

    TStep Reference() {
        if (!TextAllowedHere()) return TStep::GiveUp;
        scratch_.clear();
        if (!Decode(pos_, scratch_)) return TStep::GiveUp;
        return sink_.Text(scratch_) ? TStep::Go : TStep::Stop;
    }

    TStep Comment() {
        // Up to the first "-->"; the forms libxml2 ends early ("<!-->", "<!--->", "--!>") are left to it.
        size_t p = pos_ + 4;
        if (in_.compare(p, 1, ">") == 0 || in_.compare(p, 2, "->") == 0) return TStep::GiveUp;
        for (;;) {
            const size_t dash = in_.find("--", p);
            if (dash == std::string_view::npos) return TStep::GiveUp;
            if (in_.compare(dash + 2, 1, ">") == 0) {
                if (!PlainChars(in_.substr(pos_ + 4, dash - pos_ - 4))) return TStep::GiveUp;
                pos_ = dash + 3;
                return TStep::Go;
            }
            if (in_.compare(dash + 2, 2, "!>") == 0) return TStep::GiveUp;
            p = dash + 1;
        }
    }

    TStep Doctype() {
        // "<!DOCTYPE ...>" with its quotes closed and no "<" or ">" inside them.
        char quote = 0;
        for (size_t p = pos_ + 9; p < in_.size(); ++p) {
            const char ch = in_[p];
            if (ch == '<' || (static_cast<unsigned char>(ch) < 0x20 && !IsBlank(ch))) return TStep::GiveUp;
            if (quote) {
                if (ch == quote) quote = 0;
                else if (ch == '>') return TStep::GiveUp;
            } else if (ch == '"' || ch == '\'') {
                quote = ch;
            } else if (ch == '>') {
                if (!PlainChars(in_.substr(pos_, p - pos_))) return TStep::GiveUp;
                pos_ = p + 1;
                prolog_ = false;
                return TStep::Go;
            }
        }
        return TStep::GiveUp;
    }

    // A charset declared by a <meta>: only UTF-8 reads as the scanner reads.
    static bool DeclaresOnlyUtf8(std::span<const TAttr> Attrs) {
        auto utf8 = [](std::string_view V) {
            while (!V.empty() && (V.front() == ' ' || V.front() == '\t')) V.remove_prefix(1);
            return IEquals(V, "utf-8") || IEquals(V, "utf8");
        };
        for (const TAttr& a : Attrs) {
            if (a.Name == "charset" && !utf8(a.Value)) return false;
            if (a.Name == "content") {
                const std::string_view v = a.Value;
                for (size_t i = 0; i + 7 <= v.size(); ++i)
                    if (IEquals(v.substr(i, 7), "charset")) {
                        std::string_view rest = v.substr(i + 7);
                        if (rest.empty() || rest.front() != '=' || !utf8(rest.substr(1))) return false;
                        break;
                    }
            }
        }
        return true;
    }

    TStep StartTag() {
        size_t p = pos_ + 1;
        std::string_view name = Name(p, nameOwn_);
        if (name.empty()) return TStep::GiveUp;
        tag_.assign(name);
        // The attributes, read in full before anything is passed on.
        attrs_.clear();
        values_.clear();
        raws_.clear();
        names_.clear();
        bool selfClosing = false;
        for (;;) {
            while (p < in_.size() && IsBlank(in_[p])) ++p;
            if (p >= in_.size()) return TStep::GiveUp;
            if (in_[p] == '>') {
                ++p;
                break;
            }
            if (in_[p] == '/') {
                if (p + 1 < in_.size() && in_[p + 1] == '>') {
                    selfClosing = true;
                    p += 2;
                    break;
                }
                return TStep::GiveUp;
            }
            if (!IsLetter(in_[p]) || raws_.size() >= MaxAttrs) return TStep::GiveUp;
            std::string own;
            std::string_view attr = Name(p, own);
            if (attr.empty()) return TStep::GiveUp;
            TRawAttr raw{attr, 0, {}, 0};
            if (!own.empty()) {
                names_.push_back(std::move(own));
                raw.NameOwn = names_.size();
            }
            size_t q = p;
            while (q < in_.size() && IsBlank(in_[q])) ++q;
            if (q < in_.size() && in_[q] == '=') {
                ++q;
                while (q < in_.size() && IsBlank(in_[q])) ++q;
                if (q >= in_.size()) return TStep::GiveUp;
                const char quote = in_[q];
                size_t vstart, vend;
                if (quote == '"' || quote == '\'') {
                    vstart = q + 1;
                    vend = in_.find(quote, vstart);
                    if (vend == std::string_view::npos) return TStep::GiveUp;
                    p = vend + 1;
                } else {
                    vstart = q;
                    vend = q;
                    while (vend < in_.size() && !IsBlank(in_[vend]) && in_[vend] != '>') {
                        const char ch = in_[vend];
                        if (ch == '"' || ch == '\'' || ch == '<' || ch == '=' || ch == '`') return TStep::GiveUp;
                        ++vend;
                    }
                    if (vend == vstart || vend >= in_.size()) return TStep::GiveUp;
                    p = vend;
                }
                const std::string_view v = in_.substr(vstart, vend - vstart);
                if (!PlainChars(v)) return TStep::GiveUp;
                if (v.find('&') == std::string_view::npos) {
                    raw.Value = v;
                } else {
                    std::string decoded;
                    for (size_t k = vstart; k < vend;) {
                        if (in_[k] != '&') {
                            decoded += in_[k++];
                            continue;
                        }
                        size_t r = k;
                        if (!Decode(r, decoded) || r > vend) return TStep::GiveUp;
                        k = r;
                    }
                    values_.push_back(std::move(decoded));
                    raw.Own = values_.size();
                }
            } else {
                p = q;
            }
            // libxml2 keeps the first of repeated attributes.
            const std::string_view rawName = raw.NameOwn ? std::string_view(names_[raw.NameOwn - 1]) : raw.Name;
            bool repeated = false;
            for (const TRawAttr& r : raws_)
                repeated = repeated || (r.NameOwn ? std::string_view(names_[r.NameOwn - 1]) : r.Name) == rawName;
            if (!repeated) raws_.push_back(raw);
        }
        for (const TRawAttr& r : raws_)
            attrs_.push_back({r.NameOwn ? std::string_view(names_[r.NameOwn - 1]) : r.Name,
                              r.Own ? std::string_view(values_[r.Own - 1]) : r.Value});
        if (tag_ == "meta" && !DeclaresOnlyUtf8(attrs_)) return TStep::GiveUp;

        const TStep before = BeforeStart(tag_);
        if (before != TStep::Go) return before;
        pos_ = p;
        bool go = true;
        if (!Open(tag_, attrs_, go)) return TStep::GiveUp;
        if (!go) return TStep::Stop;
        if (selfClosing || IsVoidCached(tag_)) {
            Close(go);
            return go ? TStep::Go : TStep::Stop;
        }
        if (tag_ == "style" || tag_ == "script") return RawText();
        return TStep::Go;
    }

    // The content of <style> and <script>, up to their end tag.
    TStep RawText() {
        const std::string& tag = open_.back();
        for (size_t p = pos_;;) {
            const size_t lt = in_.find("</", p);
            if (lt == std::string_view::npos) return TStep::GiveUp;
            if (!IEquals(in_.substr(lt + 2, tag.size()), tag)) {
                p = lt + 2;
                continue;
            }
            size_t q = lt + 2 + tag.size();
            while (q < in_.size() && IsBlank(in_[q])) ++q;
            if (q >= in_.size() || in_[q] != '>') return TStep::GiveUp;
            const std::string_view content = in_.substr(pos_, lt - pos_);
            if (!PlainChars(content)) return TStep::GiveUp;
            pos_ = q + 1;
            if (!content.empty() && !sink_.Text(content)) return TStep::Stop;
            bool go = true;
            Close(go);
            return go ? TStep::Go : TStep::Stop;
        }
    }

    TStep EndTag() {
        size_t p = pos_ + 2;
        if (p >= in_.size() || !IsLetter(in_[p])) return TStep::GiveUp;
        std::string_view name = Name(p, nameOwn_);
        if (name.empty()) return TStep::GiveUp;
        while (p < in_.size() && IsBlank(in_[p])) ++p;
        if (p >= in_.size() || in_[p] != '>') return TStep::GiveUp;
        // Only the innermost element closes plainly; anything else libxml2 repairs its own way.
        if (open_.empty() || open_.back() != name) return TStep::GiveUp;
        pos_ = p + 1;
        bool go = true;
        Close(go);
        return go ? TStep::Go : TStep::Stop;
    }

    bool StartClosesCached(const std::string& Tag, const std::string& Open) {
        pairKey_.assign(Tag);
        pairKey_ += '\0';
        pairKey_ += Open;
        if (auto it = closes_.find(pairKey_); it != closes_.end()) return it->second;
        const bool v = StartCloses(Tag, Open);
        if (closes_.size() < 1024) closes_.emplace(pairKey_, v);
        return v;
    }

    bool IsVoidCached(const std::string& Tag) {
        if (auto it = voids_.find(Tag); it != voids_.end()) return it->second;
        const bool v = IsVoid(Tag);
        if (voids_.size() < 256) voids_.emplace(Tag, v);
        return v;
    }

    std::string_view in_;
    TSink& sink_;
    size_t pos_ = 0;
    bool prolog_ = true;  // nothing but comments so far: a doctype may come
    std::vector<std::string> open_;
    int seen_ = 0;  // as libxml2's ctxt->html: 3 once a head was open, 10 once a body was
    std::string tag_, nameOwn_, scratch_;
    std::vector<TAttr> attrs_;
    std::vector<std::string> values_, names_;
    // An attribute as read: names and decoded values of its own are held in
    // names_ and values_ (index + 1; 0 means the document's own text).
    struct TRawAttr {
        std::string_view Name;
        size_t Own;
        std::string_view Value;
        size_t NameOwn;
    };
    std::vector<TRawAttr> raws_;
    std::unordered_map<std::string, bool> voids_, closes_;
    std::string pairKey_;
};

}  // namespace

TScanResult ScanPlainHtml(std::string_view Html, TSink& Sink) { return TScanner(Html, Sink).Run(); }

}  // namespace tavo::html
