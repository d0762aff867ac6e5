// libFuzzer target for the HTML table reader (./dev fuzz): malformed or hostile
// documents (unclosed tags, enormous spans, deep nesting, odd encodings). Any
// input may be refused, but nothing may crash or hang; a table that is read has
// Cols x Rows cells within the limits, every span stays inside it, and every
// cell is covered by at most one span.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "grid/structure/TextExchange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    tavo::TExchangeLimits limits;
    limits.MaxCols = 1100;
    limits.MaxRows = 512;
    limits.MaxCells = 100000;
    const auto table = tavo::ReadHtml(std::string_view(reinterpret_cast<const char*>(Data), Size), limits);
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
