// The cell record, its fixed image and the cell store.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>

#include "grid/model/CellStoreTestSupport.h"
#include "grid/GridInternals_p.h"

namespace tavo {
namespace {

using testing::GridFixture;
using testing::MergeForTest;
using testing::StoreInvariantHolds;

// Checks the cell store through a grid: which values a new record gets, what happens to records as
// the row and column counts change, and how areas, resets and copies treat them. Most tests build
// a default 5 by 5 grid, change it through its setters or through a record reference, and then
// read the records, the pool's counts or StoreInvariantHolds. Further tests drive the fixed byte
// image and the record pool without a grid. The last ones make a resize fail part of the way and
// require that the counts and the store still agree. Column 0 and row 0 are title cells, so tests
// of data cells use indices from 1.
class CellStoreTest : public GridFixture {};

// The pool's live count is checked beside the column count because it counts records: 5 columns of
// 5 rows must give exactly 25, with none left over from building the grid.
TEST_F(CellStoreTest, NewGridHasTwentyFiveRecordsWithTitleColoursAndOwnAreas) {
    TTavoGrid grid(nullptr);
    EXPECT_EQ(TGridInternals::Store(grid).Count(), 5);
    EXPECT_EQ(TGridInternals::Store(grid).Pool().LiveCount(), 25u);
    EXPECT_EQ(grid.GetCellColor(0, 0), clBtnFace);
    EXPECT_EQ(grid.GetCellColor(3, 0), clBtnFace);
    EXPECT_EQ(grid.GetCellColor(0, 3), clBtnFace);
    EXPECT_EQ(grid.GetCellColor(1, 1), clWhite);
    for (int32_t c = 0; c < 5; ++c)
        for (int32_t r = 0; r < 5; ++r) {
            // A cell that belongs to no merged area holds an area of just itself, so cell 2,3
            // holds {2,3,2,3}. IsCellMerged must answer false for that value.
            EXPECT_EQ(grid.GetMergeArea(c, r), (TCellRange{c, r, c, r}));
            EXPECT_FALSE(grid.IsCellMerged(c, r));
        }
    EXPECT_TRUE(StoreInvariantHolds(grid));
}

// Cell 2,3 lies outside the title row and column, so it shows the defaults of a data cell.
TEST_F(CellStoreTest, NewRecordHoldsTheConstructedDefaults) {
    TTavoGrid grid(nullptr);
    const TCellInfo& info = grid.GetCellInfo(2, 3);
    EXPECT_EQ(info.DataStyle, dsText);
    EXPECT_EQ(info.AlignMode, taTopLeft);
    EXPECT_FALSE(info.ReadOnly);
    EXPECT_TRUE(info.AutoWordBreak);
    EXPECT_TRUE(info.ShowForeText);
    // The four flags are joined with "or" so that a single border that is on fails the check.
    EXPECT_FALSE(info.DrawTop || info.DrawLeft || info.DrawBottom || info.DrawRight);
    EXPECT_TRUE(info.AllowNegative);
    EXPECT_FALSE(info.TrailingZero || info.ZeroNull);
    EXPECT_FALSE(info.ThousandSep) << "a constant, not the grid's CellThousandSep (True)";
    EXPECT_EQ(info.MaxLength, 255);
    EXPECT_EQ(info.IntLength, 3);
    EXPECT_EQ(info.DecLength, 2);
    EXPECT_EQ(info.LineWidth, 1);
    EXPECT_EQ(info.PenStyle, psSolid);
    EXPECT_EQ(info.Reserved, 0);
    EXPECT_EQ(info.FontSize, 9);
    EXPECT_EQ(info.FontColor, clBlack);
    EXPECT_EQ(info.FontStyle, 0);
    EXPECT_EQ(info.FontName, "宋体");
    EXPECT_TRUE(info.ForeText.empty());
    EXPECT_TRUE(info.BackText.empty());
}

// InitCellInfo reads the grid's defaults at the moment a record is made: a
// changed default reaches the rows added afterwards (13 of the Cell* values), or
// never reaches them (the 5 that only their setters write).
TEST_F(CellStoreTest, RecordsAddedLaterTakeTheDefaultsInForceThen) {
    struct Case {
        const char* Name;
        std::function<void(TTavoGrid&)> Change;
        // Tells whether a record made after the change is as expected. For the "not copied" cases
        // that means the record still has its constructed value although the grid's default has
        // changed.
        std::function<bool(const TCellInfo&)> NewRecordMatches;
    };
    const Case cases[] = {
        {"CellDataStyle", [](TTavoGrid& g) { g.SetCellDataStyle(dsDate); }, [](const TCellInfo& i) { return i.DataStyle == dsDate; }},
        {"CellAlignMode", [](TTavoGrid& g) { g.SetCellAlignMode(taCenter); }, [](const TCellInfo& i) { return i.AlignMode == taCenter; }},
        {"CellShowForeText", [](TTavoGrid& g) { g.SetCellShowForeText(false); }, [](const TCellInfo& i) { return !i.ShowForeText; }},
        {"CellReadOnly", [](TTavoGrid& g) { g.SetCellReadOnly(true); }, [](const TCellInfo& i) { return i.ReadOnly; }},
        {"CellAutoWordBreak", [](TTavoGrid& g) { g.SetCellAutoWordBreak(false); }, [](const TCellInfo& i) { return !i.AutoWordBreak; }},
        {"CellLineWidth", [](TTavoGrid& g) { g.SetCellLineWidth(3); }, [](const TCellInfo& i) { return i.LineWidth == 3; }},
        {"CellPenStyle", [](TTavoGrid& g) { g.SetCellPenStyle(psDot); }, [](const TCellInfo& i) { return i.PenStyle == psDot; }},
        {"CellMaxLength", [](TTavoGrid& g) { g.SetCellMaxLength(12); }, [](const TCellInfo& i) { return i.MaxLength == 12; }},
        {"CellIntLength", [](TTavoGrid& g) { g.SetCellIntLength(7); }, [](const TCellInfo& i) { return i.IntLength == 7; }},
        {"CellDecLength", [](TTavoGrid& g) { g.SetCellDecLength(4); }, [](const TCellInfo& i) { return i.DecLength == 4; }},
        {"CellColor", [](TTavoGrid& g) { g.SetCellColor(clRed); }, [](const TCellInfo& i) { return i.Color == clRed; }},
        {"CellFontSize", [](TTavoGrid& g) { g.SetCellFontSize(14); }, [](const TCellInfo& i) { return i.FontSize == 14; }},
        {"CellFontColor", [](TTavoGrid& g) { g.SetCellFontColor(clBlue); }, [](const TCellInfo& i) { return i.FontColor == clBlue; }},
        {"CellAllowNegative not copied", [](TTavoGrid& g) { g.SetCellAllowNegative(false); }, [](const TCellInfo& i) { return i.AllowNegative; }},
        {"CellTrailingZero not copied", [](TTavoGrid& g) { g.SetCellTrailingZero(true); }, [](const TCellInfo& i) { return !i.TrailingZero; }},
        {"CellZeroNull not copied", [](TTavoGrid& g) { g.SetCellZeroNull(true); }, [](const TCellInfo& i) { return !i.ZeroNull; }},
        {"CellThousandSep not copied", [](TTavoGrid& g) { g.SetCellThousandSep(true); }, [](const TCellInfo& i) { return !i.ThousandSep; }},
        {"CellFontStyle not copied", [](TTavoGrid& g) { g.SetCellFontStyle(FontStyleBit(fsBold)); }, [](const TCellInfo& i) { return i.FontStyle == 0; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        // Each case starts from a new grid, so one changed default cannot hide or cause the result
        // of the next case.
        TTavoGrid grid(nullptr);
        k.Change(grid);
        // The two growths reach records by different ways. Going from 5 to 6 rows makes cell 2,5
        // at the end of an existing column, and going from 5 to 6 columns then makes cell 5,2
        // within a whole new column. Neither is a title cell, so CellColor applies to both.
        grid.SetRowCount(6);
        grid.SetColCount(6);
        EXPECT_TRUE(k.NewRecordMatches(grid.GetCellInfo(2, 5))) << "new row";
        EXPECT_TRUE(k.NewRecordMatches(grid.GetCellInfo(5, 2))) << "new column";
    }
}

// Both colour defaults are changed before the rows are added, because a record takes its colour
// when it is made. Rows 5 and 6 therefore get red data cells and a grey title cell, while the
// records that were there keep what they had.
TEST_F(CellStoreTest, GrowingKeepsExistingRecordsAndColoursNewRowsWithTheCurrentDefaults) {
    TTavoGrid grid(nullptr);
    grid.SetCellColor(clRed);
    // Written straight into the record, so this yellow differs from the old default and from the
    // new red one. If growing initialised existing records again, it would be lost.
    grid.GetCellInfo(2, 2).Color = clYellow;
    grid.SetTitleColor(clGray);
    grid.SetRowCount(7);
    EXPECT_EQ(grid.GetCellColor(2, 2), clYellow);
    for (int32_t r : {5, 6}) {
        EXPECT_EQ(grid.GetCellColor(2, r), clRed);
        EXPECT_EQ(grid.GetCellColor(0, r), clGray) << "title column";
        EXPECT_EQ(grid.GetMergeArea(3, r), (TCellRange{3, r, 3, r}));
    }
    EXPECT_EQ(grid.GetCellColor(2, 0), clBtnFace) << "an existing title record keeps its colour";
    EXPECT_TRUE(StoreInvariantHolds(grid));
}

// Callers may hold a TCellInfo reference across a resize as long as its cell stays inside the
// grid. The columns list pointers to records, so a list can move in memory while the records stay
// where they are.
TEST_F(CellStoreTest, ARecordReferenceStaysValidWhileTheStoreGrowsAndShrinks) {
    TTavoGrid grid(nullptr);
    TCellInfo& kept = grid.GetCellInfo(3, 3);
    kept.ForeText = "kept";
    grid.SetRowCount(3000);
    grid.SetColCount(60);
    // Shrinking to 4 rows and 4 columns makes 3,3 the last cell that survives, so an error of one
    // in the disposal would hit exactly this record.
    grid.SetRowCount(4);
    grid.SetColCount(4);
    // The addresses are compared, not just the contents: a record moved with its text intact would
    // still leave the held reference dangling.
    EXPECT_EQ(&grid.GetCellInfo(3, 3), &kept);
    EXPECT_EQ(kept.ForeText, "kept");
    EXPECT_TRUE(StoreInvariantHolds(grid));
}

// A grid that grows by one row at a time must not copy every column's reference
// list on every row: the lists grow their capacity geometrically, so 2,000 appends
// move a list a few times, not 2,000 times.
TEST_F(CellStoreTest, AppendingRowsOneByOneMovesTheColumnListsRarely) {
    TTavoGrid grid(nullptr);
    grid.SetRowCount(1000);
    // This is the column's own vector, not a copy, so data() below shows its current buffer. The
    // column count must stay fixed during the loop, as the reference is into column 3.
    std::vector<TCellInfo*>& column = TGridInternals::Model(grid).Store().Items(3).Records();
    int moves = 0;
    const TCellInfo* const* data = column.data();
    for (int k = 0; k < 2000; ++k) {
        grid.SetRowCount(grid.RowCount() + 1);
        // A new data() address means the vector has reallocated and moved all its pointers.
        if (column.data() != data) ++moves, data = column.data();
    }
    EXPECT_EQ(grid.RowCount(), 3000);
    // Growing by half each time, a capacity of 1000 becomes 1500, 2250 and 3375, which is 3 moves
    // for 3000 rows. The limit of 10 accepts other growth factors but not a reallocation for each
    // row.
    EXPECT_LE(moves, 10);
    EXPECT_TRUE(StoreInvariantHolds(grid));
}

// Texts are placed in two columns that are about to go. After growing back, those positions must
// be empty, which shows that a reused slot does not bring its former contents along.
TEST_F(CellStoreTest, ShrinkingDisposesTheRecordsAndGrowingBackMakesFreshOnes) {
    TTavoGrid grid(nullptr);
    grid.GetCellInfo(4, 2).ForeText = "gone";
    grid.GetCellInfo(3, 2).BackText = "gone too";
    grid.SetColCount(3);
    EXPECT_EQ(TGridInternals::Store(grid).Count(), 3);
    // Three columns of 5 rows remain, so the 10 records of columns 3 and 4 must have been returned
    // to the pool.
    EXPECT_EQ(TGridInternals::Store(grid).Pool().LiveCount(), 15u);
    EXPECT_THROW(grid.GetCellInfo(3, 2), EListError);
    grid.SetColCount(5);
    EXPECT_TRUE(grid.GetCellInfo(4, 2).ForeText.empty());
    EXPECT_TRUE(grid.GetCellInfo(3, 2).BackText.empty());
    EXPECT_TRUE(StoreInvariantHolds(grid));
}

// The message carries the index that failed, whether it is the column or the row. For cell 2,5 the
// column is valid, so the error names the row, 5.
TEST_F(CellStoreTest, GetCellInfoOutsideTheStoreRaisesTheListErrorWithTheIndex) {
    TTavoGrid grid(nullptr);
    struct Case {
        int32_t Col, Row;
        const char* Message;
    };
    const Case cases[] = {
        {-1, 0, "List index out of bounds (-1)"},
        {5, 0, "List index out of bounds (5)"},
        {0, -2, "List index out of bounds (-2)"},
        {2, 5, "List index out of bounds (5)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Message);
        try {
            grid.GetCellInfo(k.Col, k.Row);
            // Reached only when the call did not raise; without it a missing exception would let
            // the case pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), k.Message);
        }
        // The other readers of a record must refuse the same positions instead of returning a
        // default area, flag or colour.
        EXPECT_THROW(grid.GetMergeArea(k.Col, k.Row), EListError);
        EXPECT_THROW(grid.IsCellMerged(k.Col, k.Row), EListError);
        EXPECT_THROW(grid.GetCellColor(k.Col, k.Row), EListError);
    }
}

// The area is given as left, top, right, bottom, so {1,2,3,2} covers columns 1 to 3 of row 2. Each
// of the three cells must hold the full area, not just the first, and cell 4,2 right beside it
// must stay unmerged.
TEST_F(CellStoreTest, MergedCellsHoldTheWholeAreaAndTheirNeighbourDoesNot) {
    TTavoGrid grid(nullptr);
    MergeForTest(grid, {1, 2, 3, 2});
    for (int32_t c = 1; c <= 3; ++c) {
        EXPECT_EQ(grid.GetMergeArea(c, 2), (TCellRange{1, 2, 3, 2}));
        EXPECT_TRUE(grid.IsCellMerged(c, 2));
    }
    EXPECT_FALSE(grid.IsCellMerged(4, 2));
    EXPECT_TRUE(StoreInvariantHolds(grid));
}

TEST_F(CellStoreTest, ResetCellRangeReinitialisesOnlyTheClampedDataCells) {
    TTavoGrid grid(nullptr);
    for (int32_t c = 0; c < 5; ++c)
        for (int32_t r = 0; r < 5; ++r) {
            // Title cells are marked in the same way as data cells, so the check afterwards can
            // tell a record that was left alone from one that was initialised again.
            TCellInfo& info = grid.GetCellInfo(c, r);
            info.ForeText = "x";
            info.Color = clYellow;
            info.DrawTop = true;
        }
    // All cells carry a text at this point, while only the master cell of an area may hold one.
    // The invariant is therefore checked after the reset, which empties the data cells and
    // dissolves the area.
    MergeForTest(grid, {1, 1, 2, 2});
    grid.SetTitleColor(clGray);  // the reset takes the defaults in force now
    // The range goes beyond the grid on the right and at the bottom and includes the titles. It
    // has to be cut to columns 1 to 4 and rows 1 to 4 without raising a list error.
    grid.ResetCellRange({0, 0, 10, 10});
    for (int32_t c = 0; c < 5; ++c)
        for (int32_t r = 0; r < 5; ++r) {
            const TCellInfo& info = grid.GetCellInfo(c, r);
            SCOPED_TRACE(::testing::Message() << "cell " << c << "," << r);
            // The titles keep yellow even though the title colour has just become grey, so the
            // reset has not touched them at all.
            if (c == 0 || r == 0) {
                EXPECT_EQ(info.ForeText, "x");
                EXPECT_EQ(info.Color, clYellow);
            } else {
                EXPECT_TRUE(info.ForeText.empty());
                EXPECT_EQ(info.Color, clWhite);
                EXPECT_FALSE(info.DrawTop);
                EXPECT_EQ(info.MergeArea, (TCellRange{c, r, c, r}));
            }
        }
    EXPECT_TRUE(StoreInvariantHolds(grid));
}

TEST_F(CellStoreTest, ResetCellRangeRepaintsTheClampedRange) {
    TTavoGrid grid(nullptr);
    // Window creates the window and clears what it has recorded, so an entry in Invalidated can
    // only come from the reset that follows.
    auto& window = Window(grid);
    grid.ResetCellRange({3, 3, 3, 3});
    EXPECT_FALSE(window.Invalidated.empty());
}

// The merged area belongs to a cell's position and not to its content. If it were copied, cell 4,4
// would claim to lie in {1,1,3,3}, which does not even contain it.
TEST_F(CellStoreTest, CopyCellInfoCopiesEverythingButTheMergedArea) {
    TTavoGrid grid(nullptr);
    TCellInfo source;
    source.DataStyle = dsTime;
    source.AlignMode = taBottomRight;
    source.MergeArea = {1, 1, 3, 3};
    source.ReadOnly = source.AutoWordBreak = source.ShowForeText = true;
    source.DrawTop = source.DrawLeft = source.DrawBottom = source.DrawRight = true;
    source.AllowNegative = source.TrailingZero = source.ZeroNull = source.ThousandSep = true;
    // The numbers 11 to 16 are all different, so a copy that mixes up two numeric fields shows in
    // the comparison.
    source.MaxLength = 11;
    source.IntLength = 12;
    source.DecLength = 13;
    source.LineWidth = 14;
    source.PenStyle = psDashDotDot;
    source.Reserved = 15;
    source.Color = clAqua;
    source.FontSize = 16;
    source.FontColor = clPurple;
    source.FontStyle = 0x0F;
    source.FontName = "黑体";
    source.ForeText = "front";
    source.BackText = "back";
    TCellInfo& dest = grid.GetCellInfo(4, 4);
    CopyCellInfo(source, dest);
    TCellInfo expected = source;
    // The expected record is the source with the destination's own area put back, which is the one
    // field the copy must leave out.
    expected.MergeArea = {4, 4, 4, 4};
    TCellImage a, b;
    // Comparing the encoded images checks all fixed fields in one step. The font name and the two
    // texts are compared separately below, because a matching image says nothing about them.
    EncodeCellImage(expected, a);
    EncodeCellImage(dest, b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(dest.FontName, "黑体");
    EXPECT_EQ(dest.ForeText, "front");
    EXPECT_EQ(dest.BackText, "back");
    // Source and destination may be the same record; the copy must not empty a text before it has
    // read it.
    CopyCellInfo(dest, dest);
    EXPECT_EQ(dest.ForeText, "front");
}

// ---------------------------------------------------------------- the fixed image

TEST(CellImage, FieldsStandAtTheirWireOffsetsLittleEndian) {
    TCellInfo info;
    info.DataStyle = dsFormula;
    info.AlignMode = taBottom;
    // The values make byte order and sign visible: 0x01020304 must appear as 04 03 02 01, -2 as FE
    // FF FF FF, and 258, which is 0x0102, as 02 01 00 00.
    info.MergeArea = {0x01020304, -2, 0x7FFFFFFF, 258};
    // Every second one of the eleven booleans is set, in their order in the image, so a flag
    // written one place too early or too late breaks the pattern 1, 0, 1, 0.
    info.ReadOnly = true;
    info.ShowForeText = true;
    info.DrawLeft = true;
    info.DrawRight = true;
    info.TrailingZero = true;
    info.ThousandSep = true;
    info.MaxLength = 255;
    info.IntLength = 3;
    info.DecLength = 2;
    info.LineWidth = 0x0A0B0C0D;
    info.PenStyle = psInsideFrame;
    info.Reserved = -1;
    info.Color = clBtnFace;
    info.FontSize = 9;
    info.FontColor = 0x00123456;
    // Italic and strike-out are bits 1 and 3, so together they give 0x0A.
    info.FontStyle = FontStyleBit(fsItalic) | FontStyleBit(fsStrikeOut);
    TCellImage image;
    // Filled with a value other than zero first, so padding that the encoder fails to write stays
    // 0xAA and fails the checks for zero.
    image.fill(0xAA);
    EncodeCellImage(info, image);

    struct Field {
        const char* Name;
        size_t Offset;
        std::vector<uint8_t> Bytes;
    };
    // The entries follow each other without a gap from byte 0 to byte 71. The four area numbers
    // begin at offset 2, straight after two single bytes, so they are not aligned. The booleans
    // take bytes 18 to 28, and three bytes of padding bring MaxLength to 32. Moving an entry would
    // change the stored format.
    const Field fields[] = {
        {"DataStyle", 0, {4}},
        {"AlignMode", 1, {7}},
        {"MergeArea.Left", 2, {0x04, 0x03, 0x02, 0x01}},
        {"MergeArea.Top", 6, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"MergeArea.Right", 10, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"MergeArea.Bottom", 14, {0x02, 0x01, 0x00, 0x00}},
        {"Booleans ReadOnly .. ThousandSep", 18, {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},
        {"padding", 29, {0, 0, 0}},
        {"MaxLength", 32, {255, 0, 0, 0}},
        {"IntLength", 36, {3, 0, 0, 0}},
        {"DecLength", 40, {2, 0, 0, 0}},
        {"LineWidth", 44, {0x0D, 0x0C, 0x0B, 0x0A}},
        {"PenStyle and padding", 48, {6, 0, 0, 0}},
        {"Reserved", 52, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"Color", 56, {0x0F, 0x00, 0x00, 0xFF}},
        {"FontSize", 60, {9, 0, 0, 0}},
        {"FontColor", 64, {0x56, 0x34, 0x12, 0x00}},
        {"FontStyle and padding", 68, {0x0A, 0, 0, 0}},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.Name);
        std::vector<uint8_t> got(image.begin() + static_cast<long>(f.Offset),
                                 image.begin() + static_cast<long>(f.Offset + f.Bytes.size()));
        EXPECT_EQ(got, f.Bytes);
    }

    // The way back is checked by encoding the decoded record again: if decoding dropped or changed
    // a field, the second image would differ from the first.
    TCellInfo back;
    back.ForeText = "untouched";
    DecodeCellImage(image, back);
    TCellImage again;
    EncodeCellImage(back, again);
    EXPECT_EQ(again, image);
    EXPECT_EQ(back.MergeArea, info.MergeArea);
    EXPECT_EQ(back.ForeText, "untouched") << "decoding leaves the texts alone";
}

// Image bytes can hold values that their types do not have. An enumeration byte out of range
// becomes the first value, such as 200 giving taTopLeft. A boolean of 2 reads as true, and a font
// style keeps its four defined bits, so 0xFF becomes 0x0F.
TEST(CellImage, DecodingKeepsOutOfRangeBytesInsideTheirTypes) {
    TCellImage image{};
    image[cellimage::DataStyle] = 9;
    image[cellimage::AlignMode] = 200;
    // One past the last pen style, as psInsideFrame is stored as 6.
    image[cellimage::PenStyle] = 7;
    image[cellimage::ReadOnly] = 2;
    image[cellimage::FontStyle] = 0xFF;
    TCellInfo info;
    DecodeCellImage(image, info);
    EXPECT_EQ(info.DataStyle, dsText);
    EXPECT_EQ(info.AlignMode, taTopLeft);
    EXPECT_EQ(info.PenStyle, psSolid);
    EXPECT_TRUE(info.ReadOnly);
    EXPECT_EQ(info.FontStyle, 0x0F);
}

// ---------------------------------------------------------------- the record pool

TEST(CellPool, DisposedSlotsAreReusedAndEmptySlabsGoBack) {
    TCellPool pool;
    std::vector<TCellInfo*> records;
    // Enough records to spread over several slabs, which the reuse checks below depend on.
    for (int i = 0; i < 100000; ++i) records.push_back(pool.Allocate());
    const size_t slabs = pool.SlabCount();
    EXPECT_GT(slabs, 3u);
    EXPECT_EQ(pool.LiveCount(), 100000u);
    // Records never share memory.
    std::vector<TCellInfo*> sorted = records;
    std::sort(sorted.begin(), sorted.end());
    // Once sorted by address, only neighbours need comparing: if each record starts at least
    // sizeof(TCellInfo) bytes after the one before, no two overlap. The assertion stops at the
    // first overlap instead of reporting thousands.
    for (size_t i = 1; i < sorted.size(); ++i)
        ASSERT_GE(reinterpret_cast<char*>(sorted[i]) - reinterpret_cast<char*>(sorted[i - 1]),
                  static_cast<ptrdiff_t>(sizeof(TCellInfo)));

    // Disposing every other record frees more than any one slab holds; taking as
    // many again must fill those holes instead of mapping new slabs.
    for (size_t i = 0; i < records.size(); i += 2) pool.Dispose(records[i]);
    EXPECT_EQ(pool.SlabCount(), slabs) << "no slab is empty yet";
    // The new pointers replace the disposed ones in the same positions, so the list again names
    // each live record once and the loop at the end disposes none of them twice.
    for (size_t i = 0; i < records.size(); i += 2) records[i] = pool.Allocate();
    EXPECT_EQ(pool.SlabCount(), slabs);
    EXPECT_EQ(pool.LiveCount(), 100000u);

    for (TCellInfo* r : records) pool.Dispose(r);
    EXPECT_EQ(pool.LiveCount(), 0u);
    EXPECT_LE(pool.SlabCount(), 2u) << "the current slab and one spare stay, the rest is unmapped";
}

// Copying a record shares the text storage and counts the owners: the prototype and two copies
// make 3. Disposing the copies must bring the count back to 1, otherwise the text would never be
// released.
TEST(CellPool, CopiedRecordsShareTheirTexts) {
    TCellPool pool;
    TCellInfo proto;
    proto.FontName = "宋体";
    proto.Color = clRed;
    TCellInfo* a = pool.Allocate(proto);
    TCellInfo* b = pool.Allocate(proto);
    EXPECT_EQ(a->Color, clRed);
    EXPECT_EQ(proto.FontName.ShareCount(), 3u);
    pool.Dispose(a);
    pool.Dispose(b);
    EXPECT_EQ(proto.FontName.ShareCount(), 1u) << "disposing releases the texts";
}

#if defined(__SANITIZE_ADDRESS__)
// A reference kept past its record's life must not read the next record quietly.
TEST(CellPoolDeathTest, TheSanitizerReportsADisposedRecordAtItsFirstUse) {
    // The statement runs in a child process, which has to die with the sanitizer's message. The
    // read goes into a volatile variable so that the compiler cannot drop it as unused.
    EXPECT_DEATH(
        {
            TCellPool pool;
            TCellInfo* record = pool.Allocate();
            pool.Dispose(record);
            volatile TColor c = record->Color;
            (void)c;
        },
        "use-after-poison");
}

// Records inside slabs are invisible to the leak checker; the pool counts them.
TEST(CellPoolDeathTest, APoolDestroyedWithLiveRecordsReportsThem) {
    // The record is left live on purpose. The pool's destructor runs at the end of the inner block
    // and must end the process with the number of records still out.
    EXPECT_DEATH(
        {
            TCellPool pool;
            pool.Allocate();
        },
        "1 cell records were never disposed");
}
#endif

// 100,000 rows in 5 columns need 500,000 records, of which 25 remain after shrinking.
TEST_F(CellStoreTest, AGridThatShrinksGivesItsSlabsBack) {
    TTavoGrid grid(nullptr);
    grid.SetRowCount(100000);
    EXPECT_GT(TGridInternals::Store(grid).Pool().SlabCount(), 10u);
    grid.SetRowCount(5);
    EXPECT_EQ(TGridInternals::Store(grid).Pool().LiveCount(), 25u);
    // The pool may keep its current slab and one spare in addition to the memory of the 25
    // surviving records, hence 3 here and not the 2 of an empty pool.
    EXPECT_LE(TGridInternals::Store(grid).Pool().SlabCount(), 3u);
    EXPECT_TRUE(StoreInvariantHolds(grid));
}

// ---------------------------------------------------------------- resizing that fails half-way

TEST_F(CellStoreTest, RowCountBeyondTheRowHeightLimitFailsBeforeTouchingTheStore) {
    TTavoGrid grid(nullptr);
    grid.SetRowHeight(1, 50);  // the row-height array exists from now on
    // One row above the limit has to be refused before any record is made. The unchanged row count
    // and the 25 live records show that there was nothing to undo.
    EXPECT_THROW(grid.SetRowCount(MaxExtentCount + 1), EInvalidGridOperation);
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(TGridInternals::Store(grid).Pool().LiveCount(), 25u);
    EXPECT_TRUE(StoreInvariantHolds(grid));
}

// Row 4 is current, so shrinking to 3 rows has to move the current cell, and the exception from
// the handler leaves SetRowCount in the middle of its work. The test does not say which row count
// results, only that the store matches it.
TEST_F(CellStoreTest, StoreFollowsTheCountsWhenTheResizeFailsAfterTheStoreChanged) {
    TTavoGrid grid(nullptr);
    grid.SetCurrentRow(4);
    // Pulling the current cell back into the shrunk grid asks OnSelectCell, which fails.
    grid.OnSelectCell = [](TObject*, int32_t, int32_t, bool&) { throw std::runtime_error("refused"); };
    EXPECT_THROW(grid.SetRowCount(3), std::runtime_error);
    // Removed so that later calls on this grid cannot raise from the handler again.
    grid.OnSelectCell = nullptr;
    EXPECT_TRUE(StoreInvariantHolds(grid)) << "RowCount " << grid.RowCount();
    // Writes to the last cell by the reported counts; if the store were smaller than they say,
    // this would raise a list error.
    grid.GetCellInfo(grid.ColCount() - 1, grid.RowCount() - 1).ForeText = "usable";
}

}  // namespace
}  // namespace tavo

namespace tavo {
namespace {

// A grid asked for more rows than the process may have memory for raises a clear
// error and keeps every record; from a stream the error is a reading error. Run in
// a child process under an address-space limit (the sanitizers reserve far more
// address space than any such limit allows, so they skip it).
TEST(CellStoreMemory, AGrowthBeyondTheMemoryAtHandRaisesAndLeavesTheGridAsItWas) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "address-space limits do not mix with the sanitizers";
#else
    // The address-space limit stays in force for the process that sets it, so it is set in a child
    // and the remaining tests run without it.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        TTavoGrid grid(nullptr);
        grid.SetColCount(26);
        grid.SetRowCount(6);
        grid.SetForeText(2, 4, "kept");
        // The written component serves as a snapshot, so a change to any property it contains is
        // noticed after the failed growth.
        const std::string before = grid.WriteComponent();
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = rlim_t{1} << 30;  // 1 GiB: far below 26 x 50,000,000 records
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(10);
        // The child reports through its exit code: 0 means that all steps passed, and 1 to 8 name
        // the first step that failed. Each later step runs only while the code is still 0. The 10
        // above means that the limit could not be set.
        int code = 0;
        try {
            grid.SetRowCount(50000000);
            code = 1;
        } catch (const EOutOfMemory& e) {
            if (std::string(e.what()).find("Out of memory") == std::string::npos) code = 2;
        } catch (...) {
            code = 3;
        }
        if (code == 0 && (grid.RowCount() != 6 || grid.ForeText(2, 4) != "kept" || grid.WriteComponent() != before))
            code = 4;
        if (code == 0) {
            try {
                // The same growth requested from a stream must surface as EReadError, not as the
                // memory error itself.
                grid.ReadComponent("RowCount = 50000000\n");
                code = 5;
            } catch (const EReadError&) {
            } catch (...) {
                code = 6;
            }
        }
        if (code == 0 && (grid.RowCount() != 6 || grid.ForeText(2, 4) != "kept")) code = 7;
        if (code == 0) {
            grid.SetRowCount(8);  // still usable
            if (grid.RowCount() != 8) code = 8;
        }
        // Leaves without running exit handlers or destructors, so the copy of the test program in
        // the child does not go on to run or report tests.
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // An exit code exists only if the child ended by itself, so this must hold before the code is
    // read.
    ASSERT_TRUE(WIFEXITED(status)) << "the child was killed";
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

}  // namespace
}  // namespace tavo
