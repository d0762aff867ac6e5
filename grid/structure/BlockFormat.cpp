// The block format: cell images, the block header, the block writer, the
// checker of blocks from outside and the reader. Texts are UTF-8 in memory and
// GB18030 in the image (platform/runtime/Encoding.h).
#include "grid/structure/BlockFormat.h"

#include <cstring>

#include "platform/runtime/Encoding.h"

namespace tavo {

namespace {

void Put32(char* Out, int32_t Value) {
    auto v = static_cast<uint32_t>(Value);
    for (int i = 0; i < 4; ++i) Out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

int32_t Get32(const char* In) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(In[i])) << (8 * i);
    return static_cast<int32_t>(v);
}

bool IsAscii(std::string_view S) {
    unsigned char any = 0;
    for (unsigned char c : S) any |= c;
    return any < 0x80;
}

// The three text fields of an image, where they start and how long they are.
struct TImageTexts {
    std::string_view Field[3];
};

// Checks the lengths of the image of Size bytes at Image (Size >= 88 and inside
// the data) and finds its texts. Returns the fault, or None.
TBlockFault LocateTexts(const char* Image, int64_t Size, TImageTexts& Texts, size_t& FaultOffset) {
    int64_t pos = blockimage::FontNameLength;
    for (int k = 0; k < 3; ++k) {
        // Bytes left for this text: up to the next length field (or the image's end).
        const int64_t room = Size - pos - 4 - 4 * (2 - k);
        const int32_t len = Get32(Image + pos);
        if (len < 0 || len > room) {
            FaultOffset = static_cast<size_t>(pos);
            return TBlockFault::BadLength;
        }
        if (k == 2 && len != room) {
            FaultOffset = 0;
            return TBlockFault::BadImageSize;
        }
        Texts.Field[k] = std::string_view(Image + pos + 4, static_cast<size_t>(len));
        pos += 4 + len;
    }
    return TBlockFault::None;
}

// The enumeration, Boolean and set bytes of a fixed image: the offset of the
// first that is outside its values, or -1.
int BadEnumerationOffset(const char* Fixed) {
    using namespace cellimage;
    auto byte = [&](size_t off) { return static_cast<unsigned char>(Fixed[off]); };
    if (byte(DataStyle) > dsFormula) return DataStyle;
    if (byte(AlignMode) > taBottomRight) return AlignMode;
    for (size_t off = ReadOnly; off <= ThousandSep; ++off)
        if (byte(off) > 1) return static_cast<int>(off);
    if (byte(PenStyle) > psInsideFrame) return PenStyle;
    if (byte(FontStyle) > 0x0F) return FontStyle;
    return -1;
}

// True when the merged area of a fixed image is a single cell (not merged,
// whatever its coordinates) or holds cell (Col, Row). A writer gives every merged
// image an area holding its own cell; one that does not is no area a grid can
// have there, and a load would have nothing to make of it. Whether the area's
// other cells hold it too is left to the load, which keeps only whole areas (a
// copied range may cut an area).
bool AreaHoldsCell(const char* Fixed, int64_t Col, int64_t Row) {
    const int32_t left = Get32(Fixed + cellimage::MergeLeft), top = Get32(Fixed + cellimage::MergeTop);
    const int32_t right = Get32(Fixed + cellimage::MergeRight), bottom = Get32(Fixed + cellimage::MergeBottom);
    if (left == right && top == bottom) return true;
    return left <= Col && Col <= right && top <= Row && Row <= bottom;
}

void DecodeFixed(const char* Fixed, TCellInfo& Info) {
    TCellImage image;
    std::memcpy(image.data(), Fixed, FixedCellImageSize);
    DecodeCellImage(image, Info);
}

}  // namespace

// ---------------------------------------------------------------- header

void WriteBlockHeader(const TBlockHeader& Header, char* Out) {
    Put32(Out, Header.SrcCol);
    Put32(Out + 4, Header.SrcRow);
    Put32(Out + 8, Header.BlockCols);
    Put32(Out + 12, Header.BlockRows);
}

TBlockHeader ReadBlockHeader(std::span<const char> Block) {
    if (Block.size() < BlockHeaderSize) return {};
    const char* p = Block.data();
    return {Get32(p), Get32(p + 4), Get32(p + 8), Get32(p + 12)};
}

// ---------------------------------------------------------------- images

// Texts are immutable and a slot holds its source, so an equal buffer address is the same text.
bool TCellImageEncoder::TSlot::Holds(const TText& Text) const {
    return Source.data() == Text.data() && Source.size() == Text.size() && !Source.empty();
}

std::string_view TCellImageEncoder::Encode(const TText& Text, TSlot& Slot) {
    if (IsAscii(Text.view())) return Text.view();
    if (!Slot.Holds(Text)) {
        Utf8ToGB18030Replacing(Text.view(), Slot.Bytes);
        Slot.Source = Text;
    }
    return Slot.Bytes;
}

size_t TCellImageEncoder::Length(const TText& Text, const TSlot& Slot) {
    if (IsAscii(Text.view())) return Text.size();
    return Slot.Holds(Text) ? Slot.Bytes.size() : GB18030LengthReplacing(Text.view());
}

int32_t TCellImageEncoder::Size(const TCellInfo& Info) {
    const int64_t size = int64_t{MinCellImageSize} + static_cast<int64_t>(Length(Info.FontName, slots_[0])) +
                         static_cast<int64_t>(Length(Info.ForeText, slots_[1])) +
                         static_cast<int64_t>(Length(Info.BackText, slots_[2]));
    if (size > std::numeric_limits<int32_t>::max()) throw EBlockFormatError("Cell image too large");
    return static_cast<int32_t>(size);
}

char* TCellImageEncoder::Write(const TCellInfo& Info, const TCellRange& Area, char* Out) {
    const std::string_view texts[3] = {Encode(Info.FontName, slots_[0]), Encode(Info.ForeText, slots_[1]),
                                       Encode(Info.BackText, slots_[2])};
    size_t size = MinCellImageSize;
    for (std::string_view t : texts) size += t.size();
    Put32(Out, static_cast<int32_t>(size));
    TCellImage image;
    EncodeCellImage(Info, image);
    std::memcpy(Out + blockimage::Fixed, image.data(), FixedCellImageSize);
    Put32(Out + blockimage::Fixed + cellimage::MergeLeft, Area.Left);
    Put32(Out + blockimage::Fixed + cellimage::MergeTop, Area.Top);
    Put32(Out + blockimage::Fixed + cellimage::MergeRight, Area.Right);
    Put32(Out + blockimage::Fixed + cellimage::MergeBottom, Area.Bottom);
    char* p = Out + blockimage::FontNameLength;
    for (std::string_view t : texts) {
        Put32(p, static_cast<int32_t>(t.size()));
        if (!t.empty()) std::memcpy(p + 4, t.data(), t.size());
        p += 4 + t.size();
    }
    return p;
}

int32_t CellImageSize(const TCellInfo& Info) {
    TCellImageEncoder encoder;
    return encoder.Size(Info);
}

void WriteCellImage(const TCellInfo& Info, TCharArray& Bytes) {
    TCellImageEncoder encoder;
    Bytes.resize(static_cast<size_t>(encoder.Size(Info)));
    encoder.Write(Info, Bytes.data());
}

void ReadCellImage(std::span<const char> Bytes, TCellInfo& Info) {
    if (Bytes.size() < static_cast<size_t>(MinCellImageSize) ||
        Get32(Bytes.data()) != static_cast<int64_t>(Bytes.size()))
        throw EBlockFormatError("Cell image size does not match its bytes");
    TImageTexts texts;
    size_t at = 0;
    if (LocateTexts(Bytes.data(), static_cast<int64_t>(Bytes.size()), texts, at) != TBlockFault::None)
        throw EBlockFormatError("Cell image lengths do not match its size");
    DecodeFixed(Bytes.data() + blockimage::Fixed, Info);
    TText* fields[3] = {&Info.FontName, &Info.ForeText, &Info.BackText};
    for (int k = 0; k < 3; ++k) *fields[k] = TText(GB18030ToUtf8(texts.Field[k]));
}

// ---------------------------------------------------------------- checking

const char* BlockFaultName(TBlockFault Fault) {
    switch (Fault) {
        case TBlockFault::None: return "None";
        case TBlockFault::ShortHeader: return "ShortHeader";
        case TBlockFault::BadCounts: return "BadCounts";
        case TBlockFault::OutsideGrid: return "OutsideGrid";
        case TBlockFault::Truncated: return "Truncated";
        case TBlockFault::BadImageSize: return "BadImageSize";
        case TBlockFault::BadLength: return "BadLength";
        case TBlockFault::BadEnumeration: return "BadEnumeration";
        case TBlockFault::BadArea: return "BadArea";
        case TBlockFault::BadText: return "BadText";
    }
    return "?";
}

TBlockCheck CheckBlock(std::span<const char> Data, const TBlockLimits& Limits) {
    auto fault = [](TBlockFault F, size_t At) { return TBlockCheck{F, At, 0}; };
    if (Data.size() < BlockHeaderSize) return fault(TBlockFault::ShortHeader, 0);
    const TBlockHeader h = ReadBlockHeader(Data);
    if (h.BlockCols <= 0 || h.BlockRows <= 0) return fault(TBlockFault::BadCounts, 8);
    if (h.SrcCol < 1 || h.SrcRow < 1 || int64_t{h.SrcCol} + h.BlockCols - 1 > Limits.LastCol ||
        int64_t{h.SrcRow} + h.BlockRows - 1 > Limits.LastRow)
        return fault(TBlockFault::OutsideGrid, 0);
    // Every image takes at least 88 bytes: a count the data cannot hold fails
    // before a single image is looked at.
    const uint64_t count = uint64_t(uint32_t(h.BlockCols)) * uint64_t(uint32_t(h.BlockRows));
    const uint64_t room = Data.size() - BlockHeaderSize;
    if (count > room / MinCellImageSize) return fault(TBlockFault::Truncated, BlockHeaderSize);

    const char* base = Data.data();
    size_t offset = BlockHeaderSize;
    // The last text of each field found good: cells that share a font name are checked once.
    std::string_view lastGood[3];
    for (uint64_t i = 0; i < count; ++i) {
        const size_t left = Data.size() - offset;
        if (left < static_cast<size_t>(MinCellImageSize)) return fault(TBlockFault::Truncated, offset);
        const char* image = base + offset;
        const int32_t size = Get32(image);
        if (size < MinCellImageSize) return fault(TBlockFault::BadImageSize, offset);
        if (static_cast<size_t>(size) > left) return fault(TBlockFault::Truncated, offset);
        TImageTexts texts;
        size_t at = 0;
        if (TBlockFault f = LocateTexts(image, size, texts, at); f != TBlockFault::None) return fault(f, offset + at);
        if (int bad = BadEnumerationOffset(image + blockimage::Fixed); bad >= 0)
            return fault(TBlockFault::BadEnumeration, offset + blockimage::Fixed + static_cast<size_t>(bad));
        // The image's own cell, from its place in the block (images go column by column).
        const int64_t col = int64_t{h.SrcCol} + static_cast<int64_t>(i / uint32_t(h.BlockRows));
        const int64_t row = int64_t{h.SrcRow} + static_cast<int64_t>(i % uint32_t(h.BlockRows));
        if (!AreaHoldsCell(image + blockimage::Fixed, col, row))
            return fault(TBlockFault::BadArea, offset + blockimage::Fixed + cellimage::MergeLeft);
        for (int k = 0; k < 3; ++k) {
            const std::string_view t = texts.Field[k];
            if (t == lastGood[k]) continue;
            if (!IsGB18030(t)) return fault(TBlockFault::BadText, static_cast<size_t>(t.data() - base));
            lastGood[k] = t;
        }
        offset += static_cast<size_t>(size);
    }
    return TBlockCheck{TBlockFault::None, 0, offset};
}

// ---------------------------------------------------------------- reading

TBlockReader::TBlockReader(std::span<const char> Block) : block_(Block), header_(ReadBlockHeader(Block)) {
    if (Block.size() < BlockHeaderSize) throw EBlockFormatError("Block shorter than its header");
}

const TText& TBlockReader::Decode(std::string_view Bytes, TSlot& Slot) {
    if (Bytes != Slot.Bytes) {
        if (IsAscii(Bytes)) {
            Slot.Text = TText(Bytes);
        } else {
            GB18030ToUtf8(Bytes, utf8_);
            Slot.Text = TText(utf8_);
        }
        Slot.Bytes.assign(Bytes);
    }
    return Slot.Text;
}

void TBlockReader::Skip() {
    const size_t left = block_.size() - offset_;
    const int32_t size = left >= 4 ? Get32(block_.data() + offset_) : 0;
    if (size < MinCellImageSize || static_cast<size_t>(size) > left)
        throw EBlockFormatError("Cell image size runs past the block");
    offset_ += static_cast<size_t>(size);
}

void TBlockReader::Next(TCellInfo& Info) {
    const size_t left = block_.size() - offset_;
    const char* image = block_.data() + offset_;
    if (left < static_cast<size_t>(MinCellImageSize)) throw EBlockFormatError("Block ends inside a cell image");
    const int32_t size = Get32(image);
    if (size < MinCellImageSize || static_cast<size_t>(size) > left)
        throw EBlockFormatError("Cell image size runs past the block");
    TImageTexts texts;
    size_t at = 0;
    if (LocateTexts(image, size, texts, at) != TBlockFault::None)
        throw EBlockFormatError("Cell image lengths do not match its size");
    DecodeFixed(image + blockimage::Fixed, Info);
    Info.FontName = Decode(texts.Field[0], slots_[0]);
    Info.ForeText = Decode(texts.Field[1], slots_[1]);
    Info.BackText = Decode(texts.Field[2], slots_[2]);
    offset_ += static_cast<size_t>(size);
}

}  // namespace tavo
