// The block format as bytes: cell images, the header, the writer's order, the
// checker of blocks from outside and the reader. No grid is needed except to
// get a freshly initialised record.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "grid/TavoGrid.h"
#include "grid/structure/BlockFormat.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/runtime/Encoding.h"

namespace tavo {
namespace {

// Bytes are joined lowest first, so 5C 00 00 00 gives 92. Each one passes through unsigned char,
// because a plain char of 0x80 or more could be negative and would then set all the higher bits of
// v. Offset is not checked: four bytes must exist from there on.
int32_t Int32At(const TCharArray& Bytes, size_t Offset) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(static_cast<unsigned char>(Bytes[Offset + i])) << (8 * i);
    return static_cast<int32_t>(v);
}

// The inverse of Int32At. It overwrites four bytes that must already exist and leaves the length
// of the array alone, so a test can break one field without moving the others. Going through
// uint32_t keeps negative values well defined: -2 is stored as FE FF FF FF.
void SetInt32(TCharArray& Bytes, size_t Offset, int32_t Value) {
    for (int i = 0; i < 4; ++i) Bytes[Offset + i] = static_cast<char>((uint32_t(Value) >> (8 * i)) & 0xFF);
}

// The length is given explicitly because a slice may hold zero bytes, which would end a C string
// early.
std::string Slice(const TCharArray& Bytes, size_t Offset, size_t Length) {
    return std::string(Bytes.data() + Offset, Length);
}

// A record with every field away from its default.
TCellInfo FullRecord() {
    TCellInfo info;
    info.DataStyle = dsTime;
    info.AlignMode = taBottomRight;
    info.MergeArea = {2, 3, 4, 5};
    info.ReadOnly = info.DrawTop = info.DrawRight = info.ZeroNull = true;
    info.MaxLength = 12;
    info.IntLength = -7;
    info.DecLength = 4;
    info.LineWidth = 3;
    info.PenStyle = psDashDotDot;
    // Four different bytes, so a swapped or lost byte changes the value.
    info.Reserved = 0x7F00FF01;
    info.Color = clBtnFace;
    info.FontSize = 14;
    info.FontColor = 0x00345678;
    info.FontStyle = 0x05;
    // The texts mix ASCII with multi-byte characters, so their UTF-8 and GB18030 lengths differ.
    // This name has 13 bytes in UTF-8 and 2 + 2 + 7 = 11 in GB18030, which exposes a length field
    // counted in the wrong encoding.
    info.FontName = "楷体_GB2312";
    info.ForeText = "前文 = 1,234.50 €";
    info.BackText = "=SUM(A1:B2) 😀";
    return info;
}

::testing::AssertionResult SameRecord(const TCellInfo& A, const TCellInfo& B) {
    // The fields of fixed size are compared through their encoded images, so a difference counts
    // only if EncodeCellImage writes it. The three texts are not part of that image and are
    // compared one by one below, each with its own message.
    TCellImage a, b;
    EncodeCellImage(A, a);
    EncodeCellImage(B, b);
    if (a != b) return ::testing::AssertionFailure() << "fixed images differ";
    if (!(A.FontName == B.FontName)) return ::testing::AssertionFailure() << "FontName " << B.FontName.str();
    if (!(A.ForeText == B.ForeText)) return ::testing::AssertionFailure() << "ForeText " << B.ForeText.str();
    if (!(A.BackText == B.BackText)) return ::testing::AssertionFailure() << "BackText " << B.BackText.str();
    return ::testing::AssertionSuccess();
}

// A block of Cols x Rows records, column by column; record k has Reserved = k.
TCharArray BlockOf(TBlockHeader Header, const TCellInfo& Base) {
    // WriteBlock asks the callback for each cell by its grid position, not by an index from zero,
    // which is why the source column and row are subtracted below.
    TCharArray block;
    WriteBlock(
        Header,
        [&](int32_t c, int32_t r) {
            TCellInfo info = Base;
            // The column offset counts thousands and the row offset units: with the header {1, 1,
            // 3, 4}, cell (2, 4) gets 1 * 1000 + 3 = 1003. The numbers stay distinct as long as a
            // column has no more than 1000 rows.
            info.Reserved = (c - Header.SrcCol) * 1000 + (r - Header.SrcRow);
            // Each record's area is its own cell, whatever area Base had, so a test can tell from
            // a record which cell it came from.
            info.MergeArea = {c, r, c, r};
            return info;
        },
        block);
    return block;
}

// ---------------------------------------------------------------- cell images

TEST(CellImageBytes, FreshCellIsNinetyTwoBytesWithItsFontNameInGB18030) {
    headless::Reset();
    TTavoGrid grid(nullptr);
    const TCellInfo& fresh = grid.GetCellInfo(2, 3);
    // 4 bytes of size, 72 fixed bytes and three 4-byte text lengths make 88; the font name adds 4.
    EXPECT_EQ(CellImageSize(fresh), 92);
    TCharArray bytes;
    WriteCellImage(fresh, bytes);
    ASSERT_EQ(bytes.size(), 92u);
    EXPECT_EQ(Int32At(bytes, 0), 92);
    TCellImage fixed;
    EncodeCellImage(fresh, fixed);
    EXPECT_EQ(std::memcmp(bytes.data() + 4, fixed.data(), 72), 0) << "the fixed image is copied at offset 4";
    EXPECT_EQ(Int32At(bytes, 76), 4);
    // The expected bytes are spelled out, so this check does not depend on the converter that the
    // writer may share with the test.
    EXPECT_EQ(Slice(bytes, 80, 4), "\xCB\xCE\xCC\xE5");
    // An empty text still has its length field, so the next field follows 4 bytes later: 84, then
    // 88, and the image ends at 92.
    EXPECT_EQ(Int32At(bytes, 84), 0) << "ForeText";
    EXPECT_EQ(Int32At(bytes, 88), 0) << "BackText";
}

TEST(CellImageBytes, TextsFollowAsLengthAndBytesAndReadBack) {
    const TCellInfo info = FullRecord();
    // The expected texts come from the converter itself, so this test is about where lengths and
    // bytes are placed, not about the conversion.
    const std::string font = Utf8ToGB18030(info.FontName.view()), fore = Utf8ToGB18030(info.ForeText.view()),
                      back = Utf8ToGB18030(info.BackText.view());
    TCharArray bytes;
    WriteCellImage(info, bytes);
    const size_t l1 = font.size(), l2 = fore.size(), l3 = back.size();
    // Each text shifts all that follows it. With the 11-byte font name, the ForeText length is at
    // 80 + 11 = 91 and its bytes start at 95.
    ASSERT_EQ(bytes.size(), 88 + l1 + l2 + l3);
    EXPECT_EQ(CellImageSize(info), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(Int32At(bytes, 76), static_cast<int32_t>(l1));
    EXPECT_EQ(Slice(bytes, 80, l1), font);
    EXPECT_EQ(Int32At(bytes, 80 + l1), static_cast<int32_t>(l2));
    EXPECT_EQ(Slice(bytes, 84 + l1, l2), fore);
    EXPECT_EQ(Int32At(bytes, 84 + l1 + l2), static_cast<int32_t>(l3));
    EXPECT_EQ(Slice(bytes, 88 + l1 + l2, l3), back);

    TCellInfo read;
    // The target starts with a text of its own, to show that reading replaces it instead of
    // keeping it or adding to it.
    read.ForeText = "overwritten";
    ReadCellImage(bytes, read);
    EXPECT_TRUE(SameRecord(info, read));
    EXPECT_EQ(read.MergeArea, (TCellRange{2, 3, 4, 5})) << "the image's own area, not shifted";
}

TEST(CellImageBytes, InvalidUtf8BytesTravelAsReplacementCharacters) {
    // A host may put any bytes into a record; each invalid byte becomes U+FFFD
    // (four GB18030 bytes) and the copy goes on.
    struct Case {
        const char* Name;
        std::string Text;
        std::string ReadBack;
    } cases[] = {
        {"LoneContinuation", "a\x80z", "a\uFFFDz"},
        {"TruncatedSequence", "\xE5\xAE", "\uFFFD\uFFFD"},
        {"Overlong", "\xC0\xAF!", "\uFFFD\uFFFD!"},
        {"Surrogate", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
        {"BadAmongChinese", "宋\xFF体", "宋\uFFFD体"},
        {"RealReplacementKept", "\uFFFD", "\uFFFD"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TCellInfo info;
        info.ForeText = k.Text;
        TCharArray bytes;
        ASSERT_NO_THROW(WriteCellImage(info, bytes));
        // The size has to count the converted text, not the bytes in the record: "a\x80z" is 3
        // bytes there but 1 + 4 + 1 = 6 in the image.
        EXPECT_EQ(CellImageSize(info), static_cast<int32_t>(bytes.size()));
        TCellInfo read;
        ReadCellImage(bytes, read);
        EXPECT_EQ(read.ForeText.str(), k.ReadBack);
        EXPECT_TRUE(CheckBlock([&] {
            // WriteBlockHeader writes through a bare pointer, so the 16 bytes must exist before
            // the call. With this header for one cell at (1, 1), the single image becomes a
            // complete block that CheckBlock can judge.
            TCharArray block(16);
            WriteBlockHeader({1, 1, 1, 1}, block.data());
            block.insert(block.end(), bytes.begin(), bytes.end());
            return block;
        }()));
    }
}

TEST(CellImageBytes, MalformedImageIsRefusedWithoutReadingPastIt) {
    TCharArray good;
    WriteCellImage(FullRecord(), good);
    struct Case {
        const char* Name;
        size_t Cut;           // bytes kept (0 = all)
        size_t Offset;        // a 32-bit field to overwrite, or SIZE_MAX
        int32_t Value;
    } cases[] = {
        {"ShorterThanItsSize", good.size() - 1, SIZE_MAX, 0},
        {"SizeBelowMinimum", 0, 0, 87},
        {"FontNameLengthNegative", 0, 76, -1},
        {"FontNameLengthPastImage", 0, 76, 1 << 30},
    };
    // Every case starts from a new copy of the good image and either cuts it or patches one field.
    // 87 is one less than the 88 bytes of an image with three empty texts.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TCharArray bytes = good;
        // The size field keeps its old value, so the image now claims one byte more than the array
        // holds.
        if (k.Cut) bytes.resize(k.Cut);
        if (k.Offset != SIZE_MAX) SetInt32(bytes, k.Offset, k.Value);
        TCellInfo info;
        EXPECT_THROW(ReadCellImage(bytes, info), EBlockFormatError);
    }
}

// ---------------------------------------------------------------- the block writer

TEST(BlockWriter, HeaderThenImagesColumnByColumn) {
    headless::Reset();
    TTavoGrid grid(nullptr);
    // The header holds first column, first row, column count and row count, so this block spans
    // columns 2 to 3 and rows 5 to 7.
    const TCharArray block = BlockOf({2, 5, 2, 3}, grid.GetCellInfo(1, 1));
    ASSERT_EQ(block.size(), 16u + 6 * 92) << "2 x 3 fresh cells";
    // The length 16 is needed because the literal contains zero bytes; without it the string would
    // end after the first byte.
    EXPECT_EQ(Slice(block, 0, 16), std::string("\x02\0\0\0\x05\0\0\0\x02\0\0\0\x03\0\0\0", 16));
    TBlockReader reader(block);
    EXPECT_EQ(reader.Header(), (TBlockHeader{2, 5, 2, 3}));
    // Rows run fastest: all of column 2 comes before column 3. BlockOf made each area the record's
    // own cell, so the areas reveal the order of the images.
    const TCellRange order[] = {{2, 5, 2, 5}, {2, 6, 2, 6}, {2, 7, 2, 7}, {3, 5, 3, 5}, {3, 6, 3, 6}, {3, 7, 3, 7}};
    for (const TCellRange& expected : order) {
        TCellInfo info;
        reader.Next(info);
        EXPECT_EQ(info.MergeArea, expected);
    }
    EXPECT_EQ(reader.Offset(), block.size());
}

TEST(BlockWriter, CrossedRangeWritesTheHeaderOnly) {
    // With a column count of -1 no image is written, but the header keeps the count as given.
    // ReadBlockHeader returns it unjudged; refusing it is the work of CheckBlock.
    const TCharArray block = BlockOf({3, 4, -1, 2}, TCellInfo{});
    ASSERT_EQ(block.size(), 16u);
    EXPECT_EQ(ReadBlockHeader(block), (TBlockHeader{3, 4, -1, 2}));
    EXPECT_EQ(CheckBlock(block).Fault, TBlockFault::BadCounts);
}

TEST(BlockReader, CellsSharingAFontShareOneText) {
    TCellInfo base = FullRecord();
    const TCharArray block = BlockOf({1, 1, 3, 4}, base);
    ASSERT_TRUE(CheckBlock(block));
    TBlockReader reader(block);
    std::vector<TCellInfo> cells(12);
    for (TCellInfo& info : cells) reader.Next(info);
    EXPECT_EQ(cells[11].FontName, "楷体_GB2312");
    // At least 12, because each of the 12 records holds the shared text and other holders may add
    // to the count.
    EXPECT_GE(cells[11].FontName.ShareCount(), 12u);
    // A column has four records, so index 7 is 1 * 4 + 3.
    EXPECT_EQ(cells[7].Reserved, 1 * 1000 + 3) << "second column, fourth row";
    // BlockOf replaced Reserved and MergeArea in every record, here with 1001 and the cell (2, 2).
    // Both are set back to the base values, so that the comparison covers all the other fields.
    EXPECT_TRUE(SameRecord(base, [&] {
        TCellInfo expect = cells[5];
        expect.Reserved = base.Reserved;
        expect.MergeArea = base.MergeArea;
        return expect;
    }()));
    TCellInfo past;
    EXPECT_THROW(reader.Next(past), EBlockFormatError) << "no image is read past the block";
}

// ---------------------------------------------------------------- checking blocks from outside

TEST(BlockCheck, GoodBlockEndsAfterItsLastImageAndTrailingBytesAreIgnored) {
    TCharArray block = BlockOf({4, 9, 2, 2}, FullRecord());
    const size_t length = block.size();
    TBlockCheck check = CheckBlock(block);
    ASSERT_TRUE(check) << BlockFaultName(check.Fault);
    EXPECT_EQ(check.Length, length);
    block.resize(length + 4096, '\x5A');  // a clipboard may hand back a larger memory block
    check = CheckBlock(block);
    ASSERT_TRUE(check) << BlockFaultName(check.Fault);
    // Length is still the end of the last image, not the size of the array, so a caller can tell
    // the block from the bytes behind it.
    EXPECT_EQ(check.Length, length);
}

TEST(BlockCheck, EveryBrokenFieldIsFoundBeforeAnythingIsRead) {
    // Two images: a fresh-like one with an ASCII font, then a full one. Offsets
    // of the second image's fields are found from the first one's size.
    TCellInfo first;
    first.FontName = "Tahoma";
    const TCharArray good = BlockOf({1, 1, 1, 2}, first);
    // Both images are made from the same base with a 6-byte font name and empty texts, 88 + 6 = 94
    // bytes each. The second therefore starts at 16 + 94 = 110 and the block ends at 204.
    const size_t img1 = 16, img2 = 16 + static_cast<size_t>(Int32At(good, 16));
    // The starting block must pass, or a case could report a fault that its own change did not
    // cause.
    ASSERT_TRUE(CheckBlock(good));

    struct Case {
        const char* Name;
        // Changes one copy in place. Image fields are addressed as image start + 4 + field offset,
        // the 4 skipping the size. The second image belongs to cell (1, 2): an area top of 1 is
        // accepted, a top of 3 is refused as it starts below the cell. Adding 4 to an image size
        // fails because the texts must end exactly where the image does.
        std::function<void(TCharArray&)> Break;
        TBlockFault Fault;
    };
    // Offsets 0, 4, 8 and 12 are the header's column, row, column count and row count. The huge
    // counts probe the arithmetic: 200 times 0x7FFFFFF0 does not fit in 32 bits, yet the answer
    // must be Truncated. Column 255 with 2 columns would reach column 256. In the last case, 0x81
    // replaces the final byte of the font name and opens a GB18030 character that has no second
    // byte.
    const Case cases[] = {
        {"Empty", [](TCharArray& b) { b.clear(); }, TBlockFault::ShortHeader},
        {"FifteenBytes", [](TCharArray& b) { b.resize(15); }, TBlockFault::ShortHeader},
        {"ZeroColumns", [](TCharArray& b) { SetInt32(b, 8, 0); }, TBlockFault::BadCounts},
        {"NegativeRows", [](TCharArray& b) { SetInt32(b, 12, -2); }, TBlockFault::BadCounts},
        {"HugeColumns", [](TCharArray& b) { SetInt32(b, 8, 0x7FFFFFFF); }, TBlockFault::OutsideGrid},
        {"HugeRows", [](TCharArray& b) { SetInt32(b, 12, 0x7FFFFFF0); }, TBlockFault::Truncated},
        {"HugeBoth", [](TCharArray& b) { SetInt32(b, 8, 200), SetInt32(b, 12, 0x7FFFFFF0); }, TBlockFault::Truncated},
        {"SourceInTitleColumn", [](TCharArray& b) { SetInt32(b, 0, 0); }, TBlockFault::OutsideGrid},
        {"SourceRowNegative", [](TCharArray& b) { SetInt32(b, 4, -5); }, TBlockFault::OutsideGrid},
        {"FromAWiderGridThanAnyCanBe", [](TCharArray& b) { SetInt32(b, 0, 255), SetInt32(b, 8, 2); },
         TBlockFault::OutsideGrid},
        {"MoreRowsThanImages", [](TCharArray& b) { SetInt32(b, 12, 3); }, TBlockFault::Truncated},
        {"LastByteMissing", [](TCharArray& b) { b.pop_back(); }, TBlockFault::Truncated},
        {"SecondImageCut", [=](TCharArray& b) { b.resize(img2 + 40); }, TBlockFault::Truncated},
        {"ImageSizeBelow88", [=](TCharArray& b) { SetInt32(b, img1, 87); }, TBlockFault::BadImageSize},
        {"ImageSizeNegative", [=](TCharArray& b) { SetInt32(b, img1, -100); }, TBlockFault::BadImageSize},
        {"ImageSizePastTheData", [=](TCharArray& b) { SetInt32(b, img2, 1 << 30); }, TBlockFault::Truncated},
        {"ImageSizeLargerThanItsTexts", [=](TCharArray& b) { SetInt32(b, img1, Int32At(b, img1) + 4); },
         TBlockFault::BadImageSize},
        {"FontLengthNegative", [=](TCharArray& b) { SetInt32(b, img1 + 76, -1); }, TBlockFault::BadLength},
        {"FontLengthPastImage", [=](TCharArray& b) { SetInt32(b, img1 + 76, 0x7FFFFFFF); }, TBlockFault::BadLength},
        {"ForeLengthPastImage", [=](TCharArray& b) { SetInt32(b, img1 + 80 + 6, 3); }, TBlockFault::BadLength},
        {"BackLengthShort", [=](TCharArray& b) { SetInt32(b, img1 + 84 + 6, -1); }, TBlockFault::BadLength},
        {"DataStyle5", [=](TCharArray& b) { b[img2 + 4 + cellimage::DataStyle] = 5; }, TBlockFault::BadEnumeration},
        {"AlignMode9", [=](TCharArray& b) { b[img1 + 4 + cellimage::AlignMode] = 9; }, TBlockFault::BadEnumeration},
        {"BooleanTwo", [=](TCharArray& b) { b[img1 + 4 + cellimage::ZeroNull] = 2; }, TBlockFault::BadEnumeration},
        {"PenStyle7", [=](TCharArray& b) { b[img1 + 4 + cellimage::PenStyle] = 7; }, TBlockFault::BadEnumeration},
        {"FontStyleHighBit", [=](TCharArray& b) { b[img1 + 4 + cellimage::FontStyle] = '\x10'; },
         TBlockFault::BadEnumeration},
        {"AreaReachingAboveItsCellIsLeftToTheLoad", [=](TCharArray& b) { SetInt32(b, img2 + 4 + cellimage::MergeTop, 1); },
         TBlockFault::None},
        {"AreaBelowItsCell", [=](TCharArray& b) { SetInt32(b, img2 + 4 + cellimage::MergeTop, 3),
                                                    SetInt32(b, img2 + 4 + cellimage::MergeBottom, 4); },
         TBlockFault::BadArea},
        {"AreaInsideOut", [=](TCharArray& b) { SetInt32(b, img1 + 4 + cellimage::MergeRight, 0); },
         TBlockFault::BadArea},
        {"FontNameNotGB18030", [=](TCharArray& b) { b[img1 + 80] = '\xFF'; }, TBlockFault::BadText},
        {"HalfACharacter", [=](TCharArray& b) { b[img1 + 80 + 5] = '\x81'; }, TBlockFault::BadText},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TCharArray bytes = good;
        k.Break(bytes);
        const TBlockCheck check = CheckBlock(bytes);
        EXPECT_EQ(check.Fault, k.Fault) << BlockFaultName(check.Fault) << " at " << check.Offset;
    }
}

TEST(BlockCheck, TextsWrittenWithThe2005CodesOfMovedCharactersAreRead) {
    // Another program on the 2005 tables writes U+9FB4 and U+FE10 as four-byte codes.
    TCellInfo base;
    // The eight digits reserve room for two four-byte codes, which can then be written over them
    // without changing any length field.
    base.ForeText = "x12345678y";
    TCharArray block = BlockOf({1, 1, 1, 1}, base);
    const std::string_view bytes(block.data(), block.size());
    // The place is searched for instead of computed, because it depends on the length of the
    // default font name in front of it.
    const size_t at = bytes.find("12345678");
    ASSERT_NE(at, std::string_view::npos);
    std::memcpy(block.data() + at, "\x82\x35\x90\x37\x84\x31\x82\x36", 8);
    const TBlockCheck check = CheckBlock(block);
    ASSERT_TRUE(check) << BlockFaultName(check.Fault) << " at " << check.Offset;
    TBlockReader reader(block);
    TCellInfo info;
    reader.Next(info);
    EXPECT_EQ(info.ForeText, "x\u9FB4\uFE10y");
}

TEST(BlockCheck, PaddingBytesAreNotSignificant) {
    TCharArray block = BlockOf({1, 1, 1, 1}, FullRecord());
    // The pads are offsets in the fixed image, behind 16 bytes of header and 4 of size, so pad 29
    // is byte 49 of the block. Each group of three runs up to the next multiple of 4: 32, 52 and
    // 72.
    for (size_t pad : {29u, 30u, 31u, 49u, 50u, 51u, 69u, 70u, 71u}) block[16 + 4 + pad] = '\x7E';
    ASSERT_TRUE(CheckBlock(block));
    TBlockReader reader(block);
    TCellInfo info;
    reader.Next(info);
    TCellInfo expected = FullRecord();
    // BlockOf gave the only record its own cell as area and Reserved 0, so the expected record
    // must have them too.
    expected.MergeArea = {1, 1, 1, 1};
    expected.Reserved = 0;
    EXPECT_TRUE(SameRecord(expected, info));
}

TEST(BlockCheck, LimitsComeFromTheCaller) {
    // The block covers columns 3 to 4 and rows 1000 to 1009.
    const TCharArray block = BlockOf({3, 1000, 2, 10}, TCellInfo{});
    EXPECT_TRUE(CheckBlock(block));
    // Limits are inclusive: the last column 4 passes a limit of 4 and fails a limit of 3, and the
    // last row 1009 fails a limit of 1008.
    EXPECT_EQ(CheckBlock(block, TBlockLimits{4, 5000}).Fault, TBlockFault::None);
    EXPECT_EQ(CheckBlock(block, TBlockLimits{3, 5000}).Fault, TBlockFault::OutsideGrid);
    EXPECT_EQ(CheckBlock(block, TBlockLimits{255, 1008}).Fault, TBlockFault::OutsideGrid);
}

#ifdef TAVOGRID_BLOCK_CORPUS_DIR
TEST(BlockCheck, FuzzSeedBlocksAreGoodBlocks) {
    size_t seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TAVOGRID_BLOCK_CORPUS_DIR)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first argument keep this from being parsed as the
        // declaration of a function.
        const TCharArray bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const TBlockCheck check = CheckBlock(bytes);
        EXPECT_TRUE(check) << BlockFaultName(check.Fault) << " at " << check.Offset;
        ++seen;
    }
    // Without a minimum, an empty directory would let the test pass with nothing checked.
    EXPECT_GE(seen, 3u);
}
#endif

}  // namespace
}  // namespace tavo
