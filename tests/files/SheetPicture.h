// Everything a sheet file keeps of a grid, as one comparable text: the sheet
// properties, both extent arrays, the page settings and every record with its
// merged area, format and texts. Two grids with equal pictures are the same sheet.
#pragma once

#include <sstream>
#include <string>

#include "files/NativeFormat.h"
#include "grid/TavoGrid.h"
#include "printsettings/PageInfo.h"

namespace tavo::testing {

inline std::string SheetPicture(TCustomTavoGrid& Grid) {
    std::ostringstream out;
    out << Grid.WriteSheetProperties() << "cols " << Grid.ColCount() << " rows " << Grid.RowCount() << "\nwidths";
    for (int32_t v : Grid.ColWidths().Values()) out << ' ' << v;
    out << "\nheights";
    for (int32_t v : Grid.RowHeights().Values()) out << ' ' << v;
    TByteWriter page;
    WritePageInfo(page, Grid.PageInfo());
    out << "\npage " << page.Bytes().size() << ' ' << std::hash<std::string>()(page.Bytes()) << '\n';
    for (int32_t c = 0; c < Grid.ColCount(); ++c)
        for (int32_t r = 0; r < Grid.RowCount(); ++r) {
            const TCellInfo& i = Grid.CellAt(c, r);
            TCellImage image{};
            TCellInfo copy = i;
            copy.MergeArea = Grid.CellSpan(c, r);
            EncodeCellImage(copy, image);
            out << c << ',' << r << ':';
            for (uint8_t b : image) out << int(b) << '.';
            out << '|' << i.FontName << '|' << i.ForeText << '|' << i.BackText << '\n';
        }
    return out.str();
}

}  // namespace tavo::testing
