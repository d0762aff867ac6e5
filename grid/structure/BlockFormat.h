// The block format: the byte image of a rectangle of cells. Block transfer
// writes it to shift cells inside a grid (insert, delete, fill, copy-move) and
// the clipboard carries it between grids, also of other processes.
//
//   block  = header (16 bytes) + one cell image per cell, column by column
//   header = SrcCol, SrcRow, BlockCols, BlockRows (signed 32-bit, little-endian)
//   image  = ImageSize, the 72-byte fixed image of the record (CellInfo.h),
//            then FontName, ForeText, BackText, each a 32-bit length and that
//            many GB18030 bytes; ImageSize = 88 + the three lengths
//
// Pure functions over plain values: no grid, no clipboard. A block from the
// clipboard is input from another process; CheckBlock looks at every byte of
// it before anything reads it as cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "grid/model/CellInfo.h"

namespace tavo {

// A block or image that breaks the format (only reachable with bytes that did
// not pass CheckBlock).
TAVO_DECLARE_EXCEPTION(EBlockFormatError, Exception);

inline constexpr size_t BlockHeaderSize = 16;
// The image of a record with three empty texts: ImageSize, the fixed image and three lengths.
inline constexpr int32_t MinCellImageSize = 88;
// Offsets inside one cell image.
namespace blockimage {
inline constexpr size_t ImageSize = 0, Fixed = 4, FontNameLength = 76;
}

struct TBlockHeader {
    int32_t SrcCol = 0;     // column of the block's top-left cell in the grid it was saved from
    int32_t SrcRow = 0;     // row of that cell
    int32_t BlockCols = 0;  // columns; 0 or negative for a range whose clamped corners crossed (no images)
    int32_t BlockRows = 0;  // rows, likewise
    friend bool operator==(const TBlockHeader&, const TBlockHeader&) = default;
};

// Writes the 16 header bytes at Out.
void WriteBlockHeader(const TBlockHeader& Header, char* Out);
// The header at the start of Block; all zero when Block is shorter than 16 bytes.
TBlockHeader ReadBlockHeader(std::span<const char> Block);

// 88 + the GB18030 byte lengths of FontName, ForeText and BackText. A text that
// is not valid UTF-8 counts each invalid byte as U+FFFD (4 bytes). Raises
// EBlockFormatError for an image past 2 GiB.
int32_t CellImageSize(const TCellInfo& Info);
// Sets Bytes to CellImageSize(Info) bytes holding the image of Info.
void WriteCellImage(const TCellInfo& Info, TCharArray& Bytes);
// The inverse: Bytes is exactly one image. Overwrites every field of Info, the
// MergeArea included. Raises EBlockFormatError when the sizes or lengths do not
// fit Bytes and EConvertError for text that is not GB18030; Info is then
// unspecified.
void ReadCellImage(std::span<const char> Bytes, TCellInfo& Info);

// Turns records into images. Keeps the GB18030 form of the last non-ASCII text
// of each field, so a block of cells that share one font face converts it once.
class TCellImageEncoder {
public:
    int32_t Size(const TCellInfo& Info);
    // Writes the image of Info at Out, which holds Size(Info) bytes; returns the end.
    char* Write(const TCellInfo& Info, char* Out) { return Write(Info, Info.MergeArea, Out); }
    // The same with Area as the image's merged area.
    char* Write(const TCellInfo& Info, const TCellRange& Area, char* Out);

private:
    struct TSlot {
        TText Source;       // held, so its buffer identifies the text
        std::string Bytes;  // its GB18030 form
        bool Holds(const TText& Text) const;
    };
    std::string_view Encode(const TText& Text, TSlot& Slot);
    static size_t Length(const TText& Text, const TSlot& Slot);
    TSlot slots_[3];
};

// Writes the block of Header into Block: the header, then the image of
// CellAt(Col, Row) for every cell of the header's rectangle, columns left to
// right and within each column rows top to bottom. A record whose MergeArea is a
// single cell, or an area that does not hold the cell itself (a host may write
// anything there), is not merged and is saved with its own coordinates (Col, Row).
// Block is sized once, from a first pass over the images' sizes. Counts of 0 or
// less write the header only.
template <typename CellAt>
void WriteBlock(const TBlockHeader& Header, CellAt&& Cell, TCharArray& Block) {
    TCellImageEncoder encoder;
    const bool any = Header.BlockCols > 0 && Header.BlockRows > 0;
    const int32_t lastCol = Header.SrcCol + (any ? Header.BlockCols - 1 : 0);
    const int32_t lastRow = Header.SrcRow + (any ? Header.BlockRows - 1 : 0);
    size_t total = BlockHeaderSize;
    if (any)
        for (int32_t c = Header.SrcCol; c <= lastCol; ++c)
            for (int32_t r = Header.SrcRow; r <= lastRow; ++r)
                total += static_cast<size_t>(encoder.Size(static_cast<const TCellInfo&>(Cell(c, r))));
    Block.resize(total);
    char* out = Block.data();
    WriteBlockHeader(Header, out);
    out += BlockHeaderSize;
    if (any)
        for (int32_t c = Header.SrcCol; c <= lastCol; ++c)
            for (int32_t r = Header.SrcRow; r <= lastRow; ++r) {
                const TCellInfo& info = Cell(c, r);
                const TCellRange& m = info.MergeArea;
                const bool merged = (m.Left != m.Right || m.Top != m.Bottom) && CellInRange(c, r, m);
                out = encoder.Write(info, merged ? m : TCellRange{c, r, c, r}, out);
            }
}

// What CheckBlock found wrong, in the order it looks.
enum class TBlockFault : uint8_t {
    None,
    ShortHeader,     // fewer than 16 bytes
    BadCounts,       // BlockCols or BlockRows is 0 or negative
    OutsideGrid,     // the saved rectangle is not inside the data cells of the largest grid
    Truncated,       // the images run past the end of the data
    BadImageSize,    // an ImageSize below 88 or other than 88 + L1 + L2 + L3
    BadLength,       // a text length that is negative or runs past its image
    BadEnumeration,  // an enumeration, Boolean or font-style byte outside its values
    BadArea,         // a merged (multi-cell) area that does not hold the image's own cell
    BadText,         // text bytes that are not GB18030
};
const char* BlockFaultName(TBlockFault Fault);

// The largest column and row index any grid can have: a saved rectangle lies
// within columns 1 .. LastCol and rows 1 .. LastRow.
struct TBlockLimits {
    int32_t LastCol = 255;
    int32_t LastRow = std::numeric_limits<int32_t>::max() - 1;
};

struct TBlockCheck {
    TBlockFault Fault = TBlockFault::None;
    size_t Offset = 0;  // where the fault lies (the image or field)
    size_t Length = 0;  // a good block's length: 16 + its images
    explicit operator bool() const { return Fault == TBlockFault::None; }
};

// Checks every byte of Data as a block: the header's counts are positive and its
// rectangle lies in the data cells within Limits, every image fits the data and
// its sizes and lengths agree, every enumeration byte is in range, every
// merged area holds the cell of its image and every text is GB18030. Reads nothing past Data, whatever the header says. Bytes
// after the last image are not part of the block and are ignored: a clipboard
// may hand back more bytes than were stored (Windows rounds its memory blocks
// up), so the images, not the data's size, fix where the block ends.
TBlockCheck CheckBlock(std::span<const char> Data, const TBlockLimits& Limits = {});

// Reads the images of a block one after the other. The block should have passed
// CheckBlock; still, no read goes past it (EBlockFormatError instead). Keeps the
// text of the last distinct font name and texts, so cells sharing one face share
// one text in memory as they do in a store.
class TBlockReader {
public:
    explicit TBlockReader(std::span<const char> Block);
    const TBlockHeader& Header() const { return header_; }
    // Decodes the next image into Info, every field and the MergeArea included.
    void Next(TCellInfo& Info);
    // Steps over the next image without decoding it.
    void Skip();
    size_t Offset() const { return offset_; }

private:
    struct TSlot {
        std::string Bytes;  // GB18030 bytes
        TText Text;         // their text
    };
    const TText& Decode(std::string_view Bytes, TSlot& Slot);
    std::span<const char> block_;
    TBlockHeader header_;
    size_t offset_ = BlockHeaderSize;
    TSlot slots_[3];
    std::string utf8_;  // conversion buffer, reused
};

}  // namespace tavo
