// CSV and TSV between a grid and text: the texts of the used range, nothing else.
#include <algorithm>

#include "files/SheetFiles.h"
#include "grid/TavoGrid.h"

namespace tavo {

void ReadCsv(TCustomTavoGrid& Grid, std::string_view Bytes, const TCsvOptions& Options) {
    const TSheetData data = ParseCsv(Bytes, Options);
    ApplySheetData(Grid, data);
}

std::string WriteCsv(const TCustomTavoGrid& Grid, const TCsvOptions& Options) {
    int32_t lastCol = 0, lastRow = 0;
    UsedRange(Grid, lastCol, lastRow);
    TCsvWriter out(Options);
    for (int32_t r = 1; r <= lastRow; ++r) {
        for (int32_t c = 1; c <= lastCol; ++c) out.Field(ShownText(Grid.CellAt(c, r)).view());
        out.EndRecord();
    }
    return out.Finish();
}

}  // namespace tavo
