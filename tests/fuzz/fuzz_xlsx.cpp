// libFuzzer target for the XLSX reader (./dev fuzz): zip container, XML parts,
// shared strings, styles and the sheet, with a small unpacking limit.
//
// Any input may be refused, but only with ESheetFileError, and the grid must then
// be exactly as it was; a sheet that is read leaves every merged area whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "files/SheetFiles.h"
#include "grid/TavoGrid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    tavo::TTavoGrid grid(nullptr);
    grid.SetForeText(1, 1, "before");
    std::ostringstream before;
    grid.SaveToStream(before);
    tavo::TXlsxReadOptions options;
    options.MaxUnpackedBytes = 8 << 20;
    try {
        tavo::ReadXlsx(grid, std::string_view(reinterpret_cast<const char*>(Data), Size), options);
    } catch (const tavo::ESheetFileError&) {
        std::ostringstream after;
        grid.SaveToStream(after);
        if (after.str() != before.str()) std::abort();
        return 0;
    }
    for (const tavo::TCellRange& a : grid.MergedAreasIn({1, 1, grid.ColCount() - 1, grid.RowCount() - 1}))
        for (int32_t c = a.Left; c <= a.Right; ++c)
            for (int32_t r = a.Top; r <= a.Bottom; ++r)
                if (!(grid.CellSpan(c, r) == a)) std::abort();
    return 0;
}
