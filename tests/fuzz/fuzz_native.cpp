// libFuzzer target for the native sheet file reader (./dev fuzz).
//
// Any input may be refused, but only with ESheetFileError, and the grid must
// then be exactly as it was; an input that loads must leave every merged area
// whole, and saving what was loaded must load again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "files/SheetFileError.h"
#include "grid/TavoGrid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    tavo::TTavoGrid grid(nullptr);
    grid.SetForeText(1, 1, "before");
    std::ostringstream before;
    grid.SaveToStream(before);
    std::istringstream in(std::string(reinterpret_cast<const char*>(Data), Size));
    try {
        grid.LoadFromStream(in);
    } catch (const tavo::ESheetFileError&) {
        std::ostringstream after;
        grid.SaveToStream(after);
        if (after.str() != before.str()) std::abort();  // a refused file changed the grid
        return 0;
    }
    for (const tavo::TCellRange& a : grid.MergedAreasIn({1, 1, grid.ColCount() - 1, grid.RowCount() - 1}))
        for (int32_t c = a.Left; c <= a.Right; ++c)
            for (int32_t r = a.Top; r <= a.Bottom; ++r)
                if (!(grid.CellSpan(c, r) == a)) std::abort();
    std::ostringstream saved;
    grid.SaveToStream(saved);
    tavo::TTavoGrid again(nullptr);
    std::istringstream back(saved.str());
    again.LoadFromStream(back);
    std::ostringstream resaved;
    again.SaveToStream(resaved);
    if (resaved.str() != saved.str()) std::abort();
    return 0;
}
