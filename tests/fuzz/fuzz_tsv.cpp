// libFuzzer target for the tab-separated text reader (./dev fuzz): whatever text
// another program leaves on the clipboard. Any input may be refused, but nothing
// may crash, hang or read past it; a table that is read has Cols x Rows cells
// within the limits, and writing it and reading that back gives the same texts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "grid/structure/TextExchange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    tavo::TExchangeLimits limits;
    limits.MaxCols = 64;
    limits.MaxRows = 256;
    limits.MaxCells = 4096;
    const auto table = tavo::ReadTsv(std::string_view(reinterpret_cast<const char*>(Data), Size), limits);
    if (!table) return 0;
    if (table->Cols < 0 || table->Rows < 0 || table->Cols > limits.MaxCols || table->Rows > limits.MaxRows ||
        table->Cells.size() != static_cast<size_t>(table->Cols) * static_cast<size_t>(table->Rows))
        __builtin_trap();
    const auto again = tavo::ReadTsv(tavo::WriteTsv(*table), limits);
    if (!again || again->Cells.size() != table->Cells.size()) __builtin_trap();
    for (size_t i = 0; i < table->Cells.size(); ++i) {
        // "\r\n" inside a quoted text is kept, so texts come back exactly.
        if (again->Cells[i].Text != table->Cells[i].Text) __builtin_trap();
    }
    return 0;
}
