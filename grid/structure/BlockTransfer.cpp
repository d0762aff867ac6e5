// Block transfer and the clipboard: SaveBlock and LoadBlock between the cells
// and BlockBuffer, the range predicates the structural checks share, and cut,
// copy and paste through the clipboard format "Caldervon TavoGrid".
//
//   copy:  SaveBlock -> empty the clipboard -> put BlockBuffer -> ClearBlock
//   cut:   read-only check -> copy -> ResetCellRange -> OnCutCells
//   paste: clipboard bytes -> BlockBuffer -> CheckBlock -> CanPasteTo (either refusal: SCannotPaste)
//          -> LoadBlock (areas kept only inside the block) -> select -> OnPasteCells
//
// The byte format itself is in BlockFormat.*. Records are written through the cell
// model only (one WriteCells over the loaded cells), which keeps the merged-area
// index current and announces the change.
#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "grid/TavoGrid.h"
#include "grid/formulas/FormulaCells_p.h"
#include "grid/history/UndoRecorder_p.h"
#include "grid/structure/BlockFormat.h"
#include "grid/structure/ClipboardExchange.h"
#include "grid/model/CellText.h"
#include "platform/Application.h"
#include "grid/GridInternals_p.h"
#include "grid/model/CellModelWrites_p.h"

namespace tavo {

namespace {

// ---------------------------------------------------------------- helpers

int32_t Saturate(int64_t V) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(V, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The clipboard open for one access, closed again whatever happens.
class TClipboardSession {
public:
    TClipboardSession() { TCustomTavoGrid::OpenGridClipboard(); }
    ~TClipboardSession() { TCustomTavoGrid::CloseGridClipboard(); }
    TClipboardSession(const TClipboardSession&) = delete;
    TClipboardSession& operator=(const TClipboardSession&) = delete;
};

// After a load that kept only areas lying inside Dest, the cells it wrote (so every
// area held in Dest lies inside Dest): an area survives only when every one of its
// cells holds it. A block from outside may claim areas its other cells know nothing
// of; those cells arrive unmerged instead. Each cell is looked at once by the walk
// of at most one area (the cells of different whole areas are disjoint, and a walk
// stops at its first stranger), so this is linear in Dest.
void DropPartialAreas(TCustomTavoGrid& Grid, const TCellRange& Dest) {
    const int64_t rows = int64_t{Dest.Bottom} - Dest.Top + 1;
    auto index = [&](int32_t c, int32_t r) { return static_cast<size_t>((c - Dest.Left) * rows + (r - Dest.Top)); };
    auto isOwn = [](const TCellRange& A, int32_t c, int32_t r) { return A == TCellRange{c, r, c, r}; };
    std::vector<uint8_t> whole(static_cast<size_t>((int64_t{Dest.Right} - Dest.Left + 1) * rows), 0);
    for (int32_t c = Dest.Left; c <= Dest.Right; ++c)
        for (int32_t r = Dest.Top; r <= Dest.Bottom; ++r) {
            const TCellRange a = Grid.CellSpan(c, r);
            if (isOwn(a, c, r) || a.Left != c || a.Top != r) continue;
            bool ok = true;
            for (int32_t ac = a.Left; ok && ac <= a.Right; ++ac)
                for (int32_t ar = a.Top; ok && ar <= a.Bottom; ++ar) ok = Grid.CellSpan(ac, ar) == a;
            whole[index(c, r)] = ok;
        }
    std::vector<uint8_t> drop(whole.size(), 0);
    bool any = false;
    for (int32_t c = Dest.Left; c <= Dest.Right; ++c)
        for (int32_t r = Dest.Top; r <= Dest.Bottom; ++r) {
            const TCellRange a = Grid.CellSpan(c, r);
            if (isOwn(a, c, r)) continue;
            // The area's master must hold this very area, and the area must be whole.
            if (!whole[index(a.Left, a.Top)] || !(Grid.CellSpan(a.Left, a.Top) == a)) {
                drop[index(c, r)] = 1;
                any = true;
            }
        }
    if (!any) return;
    TGridInternals::Model(Grid).WriteCells(Dest, [&](TCellInfo& Info, int32_t c, int32_t r) {
        if (drop[index(c, r)]) Info.MergeArea = {c, r, c, r};
    });
}

}  // namespace

// ---------------------------------------------------------------- block transfer

void TCustomTavoGrid::SaveBlock(TCellRange Range) {
    const TCellRange r = ClampPastTitles(Range, colCount_, rowCount_);
    const TBlockHeader header{r.Left, r.Top, r.Right - r.Left + 1, r.Bottom - r.Top + 1};
    WriteBlock(
        header, [this](int32_t c, int32_t row) -> const TCellInfo& { return CellAt(c, row); }, blockBuffer_);
}

void TCustomTavoGrid::LoadBlock(TCellRange Dest, TLoadMerges Merges) {
    // The editor never stays bound across a load: the load may rewrite its cell.
    CloseEditorForChange();
    const TCellRange d = ClampPastTitles(Dest, colCount_, rowCount_);
    TBlockReader reader(blockBuffer_);
    const TBlockHeader h = reader.Header();
    if (h.BlockCols <= 0 || h.BlockRows <= 0) return;
    // 64-bit throughout: the header and the saved areas are only bytes here.
    const int64_t dc = int64_t{d.Left} - h.SrcCol, dr = int64_t{d.Top} - h.SrcRow;
    // The cells this load writes: the block placed at Dest's top-left, cut to Dest.
    const TCellRange loadedCells{d.Left, d.Top, Saturate(std::min<int64_t>(d.Right, int64_t{d.Left} + h.BlockCols - 1)),
                                 Saturate(std::min<int64_t>(d.Bottom, int64_t{d.Top} + h.BlockRows - 1))};
    auto inside = [&](int64_t c, int64_t r) {
        return c >= loadedCells.Left && c <= loadedCells.Right && r >= loadedCells.Top && r <= loadedCells.Bottom;
    };
    if (loadedCells.Left > loadedCells.Right || loadedCells.Top > loadedCells.Bottom) return;
    // The model visits the loaded cells column by column, top to bottom: the order of
    // the images. Images of cells that land outside Dest are skipped on the way.
    TCellInfo loaded;
    bool anyArea = false;
    int64_t nextCol = h.SrcCol, nextRow = h.SrcRow;  // the source cell of the reader's next image
    auto advance = [&]() {
        if (++nextRow == int64_t{h.SrcRow} + h.BlockRows) {
            nextRow = h.SrcRow;
            ++nextCol;
        }
    };
    cellModel_->WriteCells(loadedCells, [&](TCellInfo& Info, int32_t col, int32_t row) {
        const int64_t sc = col - dc, sr = row - dr;
        while (nextCol != sc || nextRow != sr) {
            reader.Skip();
            advance();
        }
        reader.Next(loaded);
        advance();
        const TCellRange& a = loaded.MergeArea;
        const int64_t left = a.Left + dc, top = a.Top + dr, right = a.Right + dc, bottom = a.Bottom + dr;
        TCellRange area{Saturate(left), Saturate(top), Saturate(right), Saturate(bottom)};
        if (Merges == lmInsideBlock) {
            const bool keep = inside(left, top) && inside(right, bottom) && left <= col && col <= right &&
                              top <= row && row <= bottom;
            if (!keep) area = {col, row, col, row};
            anyArea = anyArea || !(area == TCellRange{col, row, col, row});
        }
        CopyCellInfo(loaded, Info);
        Info.MergeArea = area;
    });
    if (anyArea) DropPartialAreas(*this, loadedCells);
}

void TCustomTavoGrid::ClearBlock() { TCharArray().swap(blockBuffer_); }

// ---------------------------------------------------------------- clipboard

void TCustomTavoGrid::OpenGridClipboard() {
    if (!OpenClipboard()) throw EClipboardException("Cannot open clipboard");
}

void TCustomTavoGrid::CloseGridClipboard() { CloseClipboard(); }

void TCustomTavoGrid::EmptyGridClipboard() {
    TClipboardSession open;
    EmptyClipboard();
}

void TCustomTavoGrid::CopyCells(TCellRange Range) {
    SaveBlock(Range);
    if (externalClipboard_) {
        // The block first, then text and HTML for other programs, offered together
        // and made only when a program asks for them.
        struct TClearOnExit {
            TCustomTavoGrid& Grid;
            ~TClearOnExit() { Grid.ClearBlock(); }
        } clear{*this};
        std::vector<TClipboardItem> items = ExchangeClipboardItems(*this, blockBuffer_);
        TClipboardSession open;
        SetClipboardItems(std::move(items));
        return;
    }
    EmptyGridClipboard();
    {
        TClipboardSession open;
        SetClipboardData(GridClipboardFormat, std::span<const char>(blockBuffer_));
    }
    ClearBlock();
}

void TCustomTavoGrid::CutCells(TCellRange Range) {
    TUndoGuard undo(*this);
    // Only the data cells are cut, so only they can refuse it (title records
    // carry the ReadOnly default too).
    if (RangeHasReadOnlyCells(ClampPastTitles(Range, colCount_, rowCount_))) {
        ShowErrorBox(SCutReadOnlyCells);
        return;
    }
    CopyCells(Range);
    ResetCellRange(Range);
    if (OnCutCells) OnCutCells(this, Range);
}

bool TCustomTavoGrid::CanPasteCells() const {
    // Asked when a menu pops up: a clipboard another program holds open means
    // nothing can be pasted now, not an error.
    if (!OpenClipboard()) return false;
    // Only whether there is something: the formats are asked, the data (which
    // another program would have to send) is not.
    const bool some = HasClipboardData(GridClipboardFormat) ||
                      (externalClipboard_ && (HasClipboardMime("text/html") || HasClipboardMime("text/plain")));
    CloseClipboard();
    return some;
}

bool TCustomTavoGrid::CanPasteTo(TCellRange Dest) const {
    return Dest.Left > fixedCols_ && Dest.Top > fixedRows_ && Dest.Right < colCount_ && Dest.Bottom < rowCount_ &&
           !RangeCutsMerges(Dest) && !RangeHasReadOnlyCells(Dest);
}

void TCustomTavoGrid::ReadClipboardHeader(TPoint& SrcTopLeft, TPoint& SrcSize) const {
    SrcTopLeft = {0, 0};
    SrcSize = {0, 0};
    std::optional<std::vector<uint8_t>> data;
    {
        TClipboardSession open;
        data = GetClipboardData(GridClipboardFormat);
    }
    if (!data || data->size() < BlockHeaderSize) return;
    const TBlockHeader h = ReadBlockHeader({reinterpret_cast<const char*>(data->data()), data->size()});
    SrcTopLeft = {h.SrcCol, h.SrcRow};
    SrcSize = {h.BlockCols, h.BlockRows};
}

void TCustomTavoGrid::PasteCells(TCellCoord DestCell) {
    TUndoGuard undo(*this);
    if (!CanPasteCells()) return;
    // BlockBuffer is emptied on every way out, refusals included.
    struct TClearOnExit {
        TCustomTavoGrid& Grid;
        ~TClearOnExit() { Grid.ClearBlock(); }
    } clear{*this};
    bool block = false;
    {
        TClipboardSession open;
        block = GetClipboardData(GridClipboardFormat, blockBuffer_);
    }
    if (!block) {
        if (externalClipboard_) PasteExternal(DestCell);
        return;
    }
    // The header is taken from the bytes that will be loaded, not read from the
    // clipboard a second time: another program may have replaced it meanwhile.
    // Bytes under the grid's format that are not a well-formed block are refused
    // as any other paste that cannot be done, before anything changes.
    if (!CheckBlock(blockBuffer_)) {
        ShowErrorBox(SCannotPaste);
        return;
    }
    const TBlockHeader h = ReadBlockHeader(blockBuffer_);
    const TPoint srcTopLeft{h.SrcCol, h.SrcRow}, srcSize{h.BlockCols, h.BlockRows};
    const TCellRange dest{DestCell.X, DestCell.Y, Saturate(int64_t{DestCell.X} + h.BlockCols - 1),
                          Saturate(int64_t{DestCell.Y} + h.BlockRows - 1)};
    if (!CanPasteTo(dest)) {
        ShowErrorBox(SCannotPaste);
        return;
    }
    LoadBlock(dest, lmInsideBlock);
    // Pasted formulas' relative references move by the distance from where they were copied.
    formulas_->CellsCopied(dest, dest.Left - srcTopLeft.X, dest.Top - srcTopLeft.Y);
    ClearBlock();
    SetSelectedRange(dest);
    RepaintRange(SelectedRange());
    if (OnPasteCells) OnPasteCells(this, srcTopLeft, srcSize, dest);
}

void TCustomTavoGrid::PasteExternal(TCellCoord DestCell) {
    // HTML keeps merges and formats; text only the texts. A reader refuses what is
    // beyond its limits, and a table beyond the grid is refused by CanPasteTo.
    // Read where the clipboard holds them: a large text is not copied first.
    // An HTML document beyond what the reader takes is refused with the message,
    // not passed over for the text beside it: the user asked for this paste.
    std::optional<TExchangeTable> table;
    std::optional<TTextTable> texts;
    bool html = false, refused = false;
    {
        TClipboardSession open;
        ReadClipboardMime("text/html", [&](std::string_view Html) {
            THtmlReading reading = ReadHtmlDocument(Html);
            refused = reading.Refused;
            table = std::move(reading.Table);
            html = table && table->Cols > 0;
        });
        if (!html && !refused &&
            !ReadClipboardMime("text/plain", [&](std::string_view Text) { texts = ReadTsvTexts(Text); }))
            return;
    }
    if (refused) {
        ShowErrorBox(SCannotPaste);
        return;
    }
    const int32_t cols = html ? table->Cols : texts ? texts->Cols : 0;
    const int32_t rows = html ? table->Rows : texts ? texts->Rows : 0;
    if (cols <= 0 || rows <= 0) return;
    const TTablePasteResult r = html ? PasteTable(*this, *table, DestCell, true) : PasteTexts(*this, *texts, DestCell);
    if (!r.Pasted) {
        ShowErrorBox(SCannotPaste);
        return;
    }
    SetSelectedRange(r.Dest);
    RepaintRange(SelectedRange());
    if (r.Refused > 0) ShowErrorBox(PasteRefusedMessage(r.Refused, r.FirstRefused));
    if (OnPasteCells) OnPasteCells(this, TPoint{0, 0}, TPoint{cols, rows}, r.Dest);
}

}  // namespace tavo
