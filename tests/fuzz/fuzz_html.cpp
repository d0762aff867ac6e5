// libFuzzer target for the HTML table reader (./dev fuzz): malformed or hostile
// documents (unclosed tags, enormous spans, deep nesting, odd encodings). Any
// input may be refused, but nothing may crash or hang; a table that is read has
// Cols x Rows cells within the limits, every span stays inside it, and every
// cell is covered by at most one span.
//
// The reader's own scanner of plain documents is held against libxml2: the
// events it passes on are the beginning of what libxml2 reports for the same
// document, and the table read with it is the table read through libxml2 alone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grid/structure/HtmlEvents_p.h"
#include "grid/structure/TextExchange.h"

namespace {

// The events as one list of tokens; texts run together, blanks where the scanner
// skips them (outside any element, directly in html or head) left out.
class TRecorder final : public tavo::html::TSink {
public:
    std::vector<std::string> Tokens;
    bool Start(std::string_view Name, std::span<const tavo::html::TAttr> Attrs) override {
        std::string t = "<" + std::string(Name);
        for (const auto& a : Attrs) t += " " + std::string(a.Name) + "=[" + std::string(a.Value) + "]";
        Tokens.push_back(t);
        open_.emplace_back(Name);
        lastText_ = false;
        return true;
    }
    bool End(std::string_view Name) override {
        Tokens.push_back("</" + std::string(Name));
        if (!open_.empty()) open_.pop_back();
        lastText_ = false;
        return true;
    }
    bool Text(std::string_view T) override {
        if (open_.empty() || open_.back() == "html" || open_.back() == "head") return true;
        if (!lastText_) Tokens.emplace_back("#");
        Tokens.back().append(T);
        lastText_ = true;
        return true;
    }

private:
    std::vector<std::string> open_;
    bool lastText_ = false;
};

bool SameTable(const tavo::TExchangeTable& A, const tavo::TExchangeTable& B) {
    if (A.Cols != B.Cols || A.Rows != B.Rows || A.Cells.size() != B.Cells.size()) return false;
    for (size_t i = 0; i < A.Cells.size(); ++i) {
        const auto &a = A.Cells[i], &b = B.Cells[i];
        if (a.Text != b.Text || a.ColSpan != b.ColSpan || a.RowSpan != b.RowSpan || a.Covered != b.Covered ||
            !(a.Format == b.Format))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string_view html(reinterpret_cast<const char*>(Data), Size);
    tavo::TExchangeLimits limits;
    limits.MaxCols = 1100;
    limits.MaxRows = 512;
    limits.MaxCells = 100000;

    TRecorder scanned, parsed;
    tavo::html::ScanPlainHtml(html, scanned);
    tavo::html::ParseWithLibxml(html, parsed);
    if (scanned.Tokens.size() > parsed.Tokens.size()) __builtin_trap();
    for (size_t i = 0; i < scanned.Tokens.size(); ++i) {
        const std::string &s = scanned.Tokens[i], &p = parsed.Tokens[i];
        // The scanner may have given up inside a text libxml2 reads on.
        const bool lastText = i + 1 == scanned.Tokens.size() && s[0] == '#';
        if (lastText ? p.compare(0, s.size(), s) != 0 : s != p) __builtin_trap();
    }

    const auto table = tavo::ReadHtml(html, limits);
    const auto reference = tavo::html::ReadHtmlThroughLibxml(html, limits);
    if (table.has_value() != reference.has_value() || (table && !SameTable(*table, *reference))) __builtin_trap();
    if (!table) return 0;
    const int64_t cols = table->Cols, rows = table->Rows;
    if (cols < 0 || rows < 0 || cols > limits.MaxCols || rows > limits.MaxRows ||
        table->Cells.size() != static_cast<size_t>(cols * rows))
        __builtin_trap();
    std::vector<uint8_t> owned(table->Cells.size(), 0);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            const tavo::TExchangeCell& cell = table->At(c, r);
            if (cell.Covered) continue;
            if (cell.ColSpan < 1 || cell.RowSpan < 1 || c + cell.ColSpan > cols || r + cell.RowSpan > rows)
                __builtin_trap();
            for (int32_t ar = r; ar < r + cell.RowSpan; ++ar)
                for (int32_t ac = c; ac < c + cell.ColSpan; ++ac)
                    if (owned[static_cast<size_t>(ar) * cols + ac]++) __builtin_trap();
        }
    // What the writer makes of it reads back to the same shape.
    const auto again = tavo::ReadHtml(tavo::WriteHtml(*table), limits);
    if (cols > 0 && (!again || again->Cols > cols || again->Rows != rows)) __builtin_trap();
    return 0;
}
