// Reads the first table of an HTML document into a TExchangeTable. The document
// comes as a stream of element starts, ends and texts (HtmlEvents_p.h) from
// libxml2's HTML parser (HtmlLibxml.cpp), bounded before it gets there; the table
// is gathered as the stream passes, without a tree, and the reading stops where
// the table ends.
//
// A cell's format is gathered from the outside in: <style> class rules (as office
// programs write them; HtmlCss.cpp reads each rule once), the row's and the cell's
// legacy attributes, the cell's inline CSS, then the formatting markup inside the
// cell (<b>, <font>, styled <span>...), each later source overriding the one
// before. Each of these sources only ever sets fields, so what one start tag sets
// is worked out once per distinct tag and laid over the format (large tables
// repeat the same few tags, rows as much as cells).
#include <algorithm>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "grid/structure/HtmlCss_p.h"
#include "grid/structure/HtmlEvents_p.h"
#include "grid/structure/TextExchange.h"

namespace tavo {

namespace {

using html::Lower;
using html::Overlay;
using html::TAttr;
using html::Trim;
using html::TStyleRules;

// Spans beyond these are cut, as browsers cut them.
constexpr int32_t MaxColSpan = 1000;
constexpr int32_t MaxRowSpan = 65534;

// The first attribute of that name (in lower case, as attribute names come), as
// libxml2 keeps only the first of repeated ones.
std::optional<std::string_view> Attr(std::span<const TAttr> Attrs, std::string_view Name) {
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

// The formatting markup inside a cell.
void ApplyInline(TExchangeFormat& F, std::string_view Name, std::span<const TAttr> Attrs, const TStyleRules& Rules) {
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
    if (auto cls = Attr(Attrs, "class")) Rules.ApplyClasses(F, *cls);
    if (auto style = Attr(Attrs, "style")) html::ApplyCss(F, *style);
}

// A row's or a cell's own attributes: classes, legacy attributes, inline CSS.
void ApplyBoxAttrs(TExchangeFormat& F, std::span<const TAttr> Attrs, const TStyleRules& Rules) {
    if (auto cls = Attr(Attrs, "class")) Rules.ApplyClasses(F, *cls);
    ApplyAlignAttrs(F, Attrs);
    if (auto s = Attr(Attrs, "style")) html::ApplyCss(F, *s);
}

// p, div, li, tr, h1 to h6, table, ul, ol, pre.
bool IsBlock(std::string_view N) {
    switch (N.size()) {
        case 1: return N[0] == 'p';
        case 2: return N == "li" || N == "tr" || N == "ul" || N == "ol" || (N[0] == 'h' && N[1] >= '1' && N[1] <= '6');
        case 3: return N == "div" || N == "pre";
        case 5: return N == "table";
        default: return false;
    }
}

int32_t SpanAttr(std::span<const TAttr> Attrs, std::string_view Name, int32_t Max) {
    auto v = Attr(Attrs, Name);
    if (!v) return 1;
    const std::string_view s = Trim(*v);
    int64_t n = 0;
    size_t i = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = std::min<int64_t>(n * 10 + (s[i] - '0'), Max);
    return n < 1 ? 1 : static_cast<int32_t>(n);
}

// What the start tags of one kind set, by the attributes that matter to them.
class TFormatCache {
public:
    // Rows and cells read the same attributes; each kind keeps its own last tag.
    enum TKind { kBox, kRow, kInline };
    const TExchangeFormat& Get(TKind Kind, std::string_view Name, std::span<const TAttr> Attrs, const TStyleRules& Rules) {
        // Large tables repeat the same tag cell after cell: first the tag before.
        TLast& last = last_[Kind];
        if (last.Format && last.Same(Name, Attrs)) return *last.Format;
        static constexpr std::string_view boxAttrs[] = {"class", "bgcolor", "align", "valign", "style"};
        static constexpr std::string_view inlineAttrs[] = {"class", "style", "face", "color", "size"};
        key_.clear();
        key_ += static_cast<char>(Kind == kInline ? kInline : kBox);  // a row's tag sets what a cell's does
        if (Kind == kInline) AppendSized(Name);
        for (std::string_view a : Kind != kInline ? std::span(boxAttrs) : std::span(inlineAttrs)) {
            if (auto v = Attr(Attrs, a)) {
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
            if (Kind != kInline) ApplyBoxAttrs(f, Attrs, Rules);
            else ApplyInline(f, Name, Attrs, Rules);
            // A document of ever different tags is read without keeping them all.
            if (map_.size() >= 4096) {
                spare_[Kind] = std::move(f);
                last.Format = nullptr;
                return spare_[Kind];
            }
            found = &map_.emplace(key_, std::move(f)).first->second;
        }
        last.Remember(Name, Attrs, found);
        return *found;
    }

private:
    struct TLast {
        std::string Name;
        std::vector<std::pair<std::string, std::string>> Attrs;
        const TExchangeFormat* Format = nullptr;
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
        const auto n = static_cast<uint32_t>(S.size());
        key_.append(reinterpret_cast<const char*>(&n), sizeof n);
        key_.append(S);
    }
    std::string key_;
    std::unordered_map<std::string, TExchangeFormat> map_;
    TLast last_[3];
    TExchangeFormat spare_[3];
};

// Gathers the first table from the stream: the <style> rules before it, its rows
// (the tr elements outside nested tables and outside other rows), their cells (td
// and th children), each cell's text as a browser shows it (whitespace collapsed,
// <br> and block boundaries as "\n") and format.
class TTableBuilder final : public html::TSink {
public:
    explicit TTableBuilder(const TExchangeLimits& Limits) : limits_(Limits) {}

    bool Start(std::string_view Name, std::span<const TAttr> Attrs) override {
        if (phase_ == TPhase::Done) return false;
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
        if (skipDepth_ >= 0) return true;
        if (cellDepth_ >= 0) {
            if (cells_.back().Text.size() >= maxCellBytes_) return true;
            if (Name == "style" || Name == "script" || Name == "head" || Name == "title") {
                skipDepth_ = depth_;
            } else if (Name == "br") {
                NewLine();
                skipDepth_ = depth_;
            } else {
                std::string& out = cells_.back().Text;
                if (IsBlock(Name) && !out.empty() && out.back() != '\n') NewLine();
                Overlay(cells_.back().Format, cache_.Get(TFormatCache::kInline, Name, Attrs, rules_));
            }
            return true;
        }
        if (rowDepth_ >= 0) {
            if (depth_ == rowDepth_ + 1 && (Name == "td" || Name == "th")) return BeginCell(Name, Attrs);
            return true;
        }
        if (nestedDepth_ >= 0) return true;
        if (Name == "table") {
            nestedDepth_ = depth_;
        } else if (Name == "tr") {
            if (static_cast<int64_t>(++rows_) > limits_.MaxRows) return Refuse();
            rowDepth_ = depth_;
            rowFormat_ = cache_.Get(TFormatCache::kRow, Name, Attrs, rules_);
        }
        return true;
    }

    bool End(std::string_view) override {
        if (phase_ == TPhase::Done) return false;
        const int d = depth_--;
        if (phase_ == TPhase::Before) {
            if (d == styleDepth_) {
                rules_.Read(styleText_);
                styleText_.clear();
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

    bool Text(std::string_view T) override {
        if (phase_ == TPhase::Before) {
            if (styleDepth_ >= 0) styleText_.append(T);
            return true;
        }
        if (phase_ != TPhase::Table || cellDepth_ < 0 || skipDepth_ >= 0) return true;
        std::string& out = cells_.back().Text;
        if (out.size() >= maxCellBytes_) return true;
        for (size_t i = 0; i < T.size(); ++i) {
            const auto c = static_cast<unsigned char>(T[i]);
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
                pendingSpace_ = true;
                continue;
            }
            if (pendingSpace_ && !out.empty() && out.back() != '\n') out += ' ';
            pendingSpace_ = false;
            if (c == 0xC2 && i + 1 < T.size() && static_cast<unsigned char>(T[i + 1]) == 0xA0) {  // no-break space
                out += ' ';
                ++i;
            } else if (c >= 0x20) {
                out += static_cast<char>(c);
            }
        }
        return true;
    }

    // The table gathered; nullopt when there is none or it is refused.
    std::optional<TExchangeTable> Finish();
    // True when the table was found beyond the limits (refused whole).
    bool Refused() const { return refused_; }

private:
    enum class TPhase { Before, Table, Done };
    // Where a cell goes: its row and the spans it asks for.
    struct TPending {
        int32_t Row, ColSpan, RowSpan;
    };

    bool Refuse() {
        refused_ = true;
        phase_ = TPhase::Done;
        return false;
    }

    void BeginTable(std::span<const TAttr> Attrs) {
        phase_ = TPhase::Table;
        tableDepth_ = depth_;
        if (auto cls = Attr(Attrs, "class")) rules_.ApplyClasses(tableFormat_, *cls);
        if (auto s = Attr(Attrs, "style")) {
            // Only what a table passes on to its cells' text.
            TExchangeFormat t;
            html::ApplyCss(t, *s);
            tableFormat_.FontName = t.FontName;
            tableFormat_.FontSize = t.FontSize;
            tableFormat_.FontColor = t.FontColor;
            tableFormat_.Bold = t.Bold;
            tableFormat_.Italic = t.Italic;
            tableFormat_.Underline = t.Underline;
        }
        if (const TExchangeFormat* td = rules_.Find("td")) tdRule_ = *td;
        if (const TExchangeFormat* th = rules_.Find("th")) thRule_ = *th;
    }

    bool BeginCell(std::string_view Name, std::span<const TAttr> Attrs) {
        // Every cell takes at least one place, so past the limit the table is refused anyway.
        if (static_cast<int64_t>(cells_.size()) >= limits_.MaxCells) return Refuse();
        cellDepth_ = depth_;
        TExchangeCell& cell = cells_.emplace_back();
        cell.Format = tableFormat_;
        Overlay(cell.Format, Name == "th" ? thRule_ : tdRule_);
        Overlay(cell.Format, rowFormat_);
        Overlay(cell.Format, cache_.Get(TFormatCache::kBox, Name, Attrs, rules_));
        pending_.push_back(
            {rows_ - 1, SpanAttr(Attrs, "colspan", MaxColSpan), SpanAttr(Attrs, "rowspan", MaxRowSpan)});
        pendingSpace_ = false;
        return true;
    }

    void NewLine() {
        std::string& out = cells_.back().Text;
        while (!out.empty() && out.back() == ' ') out.pop_back();
        out += '\n';
        pendingSpace_ = false;
    }

    void EndCell() {
        std::string& out = cells_.back().Text;
        while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
        cellDepth_ = -1;
        skipDepth_ = -1;
    }

    const TExchangeLimits& limits_;
    // Texts are shorter than the document, so in practice this never cuts.
    const size_t maxCellBytes_ = limits_.MaxTextBytes;
    TPhase phase_ = TPhase::Before;
    bool refused_ = false;
    int depth_ = 0;  // elements open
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
    std::vector<std::vector<uint8_t>> taken(static_cast<size_t>(nRows));
    int32_t width = 0;
    int64_t takenCells = 0;
    auto isTaken = [&](int32_t c, int32_t r) { return c < static_cast<int32_t>(taken[r].size()) && taken[r][c]; };
    int32_t col = 0;
    for (size_t i = 0; i < pending_.size(); ++i) {
        const TPending& p = pending_[i];
        const int32_t r = p.Row;
        if (i == 0 || pending_[i - 1].Row != r) col = 0;
        while (isTaken(col, r)) ++col;
        int32_t cs = p.ColSpan, rs = std::min(p.RowSpan, nRows - r);
        for (int32_t k = 1; k < cs; ++k)
            if (isTaken(col + k, r)) {
                cs = k;
                break;
            }
        if (int64_t{col} + cs > limits_.MaxCols) {
            Refuse();
            return std::nullopt;
        }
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
        if (takenCells > limits_.MaxCells || int64_t{width} * nRows > limits_.MaxCells) {
            Refuse();
            return std::nullopt;
        }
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
    auto cell = cells_.begin();
    size_t next = 0;
    for (int32_t r = 0; r < nRows; ++r)
        for (int32_t c = 0; c < width; ++c) {
            if (next < placed.size() && pending_[next].Row == r && placed[next].Col == c) {
                TExchangeCell& moved = out.Cells.emplace_back(std::move(*cell++));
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
        for (int32_t r = row; r < row + p.RowSpan; ++r)
            for (int32_t c = p.Col; c < p.Col + p.ColSpan; ++c)
                if (r != row || c != p.Col) out.At(c, r).Covered = true;
    }
    return out;
}

}  // namespace

THtmlReading ReadHtmlDocument(std::string_view Html, const TExchangeLimits& Limits) {
    THtmlReading out;
    TTableBuilder builder(Limits);
    const html::TParseBounds bounds{std::min<size_t>(Limits.MaxTextBytes, INT32_MAX), Limits.MaxHtmlAttributes,
                                    Limits.MaxHtmlDepth};
    if (!html::ParseWithLibxml(Html, builder, bounds)) {
        out.Refused = true;
        return out;
    }
    out.Table = builder.Finish();
    out.Refused = builder.Refused();
    return out;
}

std::optional<TExchangeTable> ReadHtml(std::string_view Html, const TExchangeLimits& Limits) {
    return ReadHtmlDocument(Html, Limits).Table;
}

}  // namespace tavo
