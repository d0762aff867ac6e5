// The grid's side of the exchange with other programs (ExternalClipboard): a
// range of cells as an exchange table, and an exchange table pasted at a cell
// through the checks of a block paste and the cells' front-text rules.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <vector>

#include "grid/GridTypes.h"
#include "grid/structure/TextExchange.h"
#include "platform/Application.h"

namespace tavo {

class TCustomTavoGrid;

// The shown texts (front or back by each cell's ShowForeText; a merged area's
// text is its master's), merged areas as spans and the formats of Range (clamped
// to the data cells).
TExchangeTable GridRangeToTable(const TCustomTavoGrid& Grid, TCellRange Range);

// What a copy with ExternalClipboard puts on the clipboard: the block (Block's
// bytes, taken: a block SaveBlock saved from Grid), then text/plain and
// text/html of the same cells, offered and made from a copy of the block only when
// a program reads them. The copied cells are the block's, so what is pasted
// elsewhere is the range as it was copied, whatever the grid does meanwhile.
std::vector<TClipboardItem> ExchangeClipboardItems(const TCustomTavoGrid& Grid, TCharArray& Block);

// The table of a block saved from Range of Grid, as GridRangeToTable gives it for
// the cells the block holds. Texts of the masters of merged areas the range cuts
// lie outside the block: OutsideMasters gives them by the master's cell.
struct TOutsideMaster {
    TCellCoord At;
    std::string Fore, Back;
};
TExchangeTable BlockToTable(std::span<const char> Block, const std::vector<TOutsideMaster>& OutsideMasters);

// What a paste of a table did.
struct TTablePasteResult {
    bool Pasted = false;        // false: refused by CanPasteTo (nothing written)
    TCellRange Dest{};          // the cells written
    int64_t Refused = 0;        // texts the cells' rules refused (not stored)
    TCellCoord FirstRefused{};  // the first of them, column by column
};

// Writes Table at DestCell when CanPasteTo allows the whole destination. Each text
// goes to the text the cell shows: the front text through its data style's rules
// (refused texts are counted, not stored), the back text as given. WithFormats:
// the table's spans replace the merged areas of the destination and its formats
// are written; otherwise only texts change.
TTablePasteResult PasteTable(TCustomTavoGrid& Grid, const TExchangeTable& Table, TCellCoord DestCell,
                             bool WithFormats);

// PasteTable for texts alone (tab-separated text): texts change, nothing else.
TTablePasteResult PasteTexts(TCustomTavoGrid& Grid, const TTextTable& Table, TCellCoord DestCell);

// The one message after a paste that refused some texts.
std::string PasteRefusedMessage(int64_t Count, TCellCoord First);

}  // namespace tavo
