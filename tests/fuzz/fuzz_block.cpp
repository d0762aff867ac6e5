// libFuzzer target for the block decoder (./dev fuzz): the bytes another
// process may leave on the clipboard under the grid's format.
//
// Any input may be refused, but nothing may read past it, crash, hang or raise
// anything but the library's own exceptions. A block that CheckBlock accepts
// must read to its end without an exception, and writing the cells read from
// it gives a block that reads back to the same cells. Every input is also
// pasted into a small grid (headless clipboard): afterwards every merged area
// of the grid must still be whole.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "grid/TavoGrid.h"
#include "grid/structure/BlockFormat.h"
#include "platform/Application.h"
#include "platform/headless/HeadlessPlatform.h"

namespace {

using tavo::TCellInfo;

bool Same(const TCellInfo& A, const TCellInfo& B) {
    tavo::TCellImage a, b;
    tavo::EncodeCellImage(A, a);
    tavo::EncodeCellImage(B, b);
    return a == b && A.FontName == B.FontName && A.ForeText == B.ForeText && A.BackText == B.BackText;
}

// Pastes Bytes at (2, 2) of a 12 x 12 grid that has one merged area.
void Paste(const uint8_t* Data, size_t Size) {
    tavo::TTavoGrid grid(nullptr);
    grid.SetColCount(12);
    grid.SetRowCount(12);
    for (int32_t c = 9; c <= 10; ++c) grid.GetMergeArea(c, 9) = {9, 9, 10, 9};
    if (!tavo::OpenClipboard()) __builtin_trap();
    tavo::EmptyClipboard();
    tavo::SetClipboardData(tavo::GridClipboardFormat, std::vector<uint8_t>(Data, Data + Size));
    tavo::CloseClipboard();
    try {
        grid.PasteCells({2, 2});
    } catch (const tavo::Exception&) {
        __builtin_trap();  // a checked block loads without an error
    }
    for (int32_t c = 0; c < 12; ++c)
        for (int32_t r = 0; r < 12; ++r) {
            const tavo::TCellRange a = grid.GetMergeArea(c, r);
            if (a == tavo::TCellRange{c, r, c, r}) continue;
            if (a.Left < 1 || a.Top < 1 || a.Right > 11 || a.Bottom > 11 || !tavo::CellInRange(c, r, a)) __builtin_trap();
            for (int32_t ac = a.Left; ac <= a.Right; ++ac)
                for (int32_t ar = a.Top; ar <= a.Bottom; ++ar)
                    if (!(grid.GetMergeArea(ac, ar) == a)) __builtin_trap();
        }
    tavo::headless::Instance().Messages.clear();  // refusals are recorded; keep memory flat
}

std::vector<TCellInfo> ReadAll(std::span<const char> Block) {
    tavo::TBlockReader reader(Block);
    const tavo::TBlockHeader h = reader.Header();
    std::vector<TCellInfo> cells(static_cast<size_t>(h.BlockCols) * static_cast<size_t>(h.BlockRows));
    for (TCellInfo& cell : cells) reader.Next(cell);
    return cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::span<const char> bytes(reinterpret_cast<const char*>(Data), Size);
    Paste(Data, Size);
    const tavo::TBlockCheck check = tavo::CheckBlock(bytes);
    if (!check) {
        // The reader is not meant for unchecked bytes, but it must still stay inside them.
        try {
            tavo::TBlockReader reader(bytes);
            TCellInfo cell;
            for (int i = 0; i < 64; ++i) reader.Next(cell);
        } catch (const tavo::Exception&) {
        }
        return 0;
    }
    if (check.Length > Size) __builtin_trap();
    std::vector<TCellInfo> cells = ReadAll(bytes);
    const tavo::TBlockHeader h = tavo::ReadBlockHeader(bytes);
    // A single-cell area means not merged whatever its coordinates; the writer
    // saves it as the cell's own, so the cells are compared that way.
    for (size_t i = 0; i < cells.size(); ++i) {
        tavo::TCellRange& a = cells[i].MergeArea;
        const int32_t c = h.SrcCol + static_cast<int32_t>(i / static_cast<size_t>(h.BlockRows));
        const int32_t r = h.SrcRow + static_cast<int32_t>(i % static_cast<size_t>(h.BlockRows));
        if (a.Left == a.Right && a.Top == a.Bottom) a = {c, r, c, r};
    }
    tavo::TCharArray again;
    tavo::WriteBlock(
        h,
        [&](int32_t c, int32_t r) -> const TCellInfo& {
            return cells[static_cast<size_t>(c - h.SrcCol) * static_cast<size_t>(h.BlockRows) +
                         static_cast<size_t>(r - h.SrcRow)];
        },
        again);
    if (!tavo::CheckBlock(again)) __builtin_trap();
    const std::vector<TCellInfo> back = ReadAll(again);
    for (size_t i = 0; i < cells.size(); ++i)
        if (!Same(cells[i], back[i])) __builtin_trap();
    return 0;
}
