// The native sheet file: every field comes back, default cells cost almost
// nothing, and a file that is damaged, newer or too large changes nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "files/NativeFormat.h"
#include "grid/model/CellModelWrites_p.h"
#include "grid/model/CellStoreTestSupport.h"
#include "printsettings/PageInfo.h"
#include "SheetPicture.h"

namespace tavo {
namespace {

using testing::GridFixture;
using testing::SheetPicture;
using testing::StoreInvariantHolds;

// Keeps the file as bytes in memory, so the tests can patch, cut and compare it without a disk.
std::string Save(TCustomTavoGrid& Grid) {
    std::ostringstream out;
    Grid.SaveToStream(out);
    return out.str();
}

// Errors pass through to the caller, which the tests for damaged files depend on.
void Load(TCustomTavoGrid& Grid, const std::string& Bytes) {
    std::istringstream in(Bytes);
    Grid.LoadFromStream(in);
}

// A sheet with every kind of state away from its default.
void FillSheet(TTavoGrid& G) {
    G.SetCellColor(clYellow);        // a cell default, also written into the cells
    G.SetCellDecLength(4);
    // The size comes before texts and areas, which need their cells to exist: "last" goes to
    // column 6, row 8, the last cell of a 7 x 9 grid counted from 0.
    G.SetColCount(7);
    G.SetRowCount(9);
    G.SetFixedCols(1);
    G.SetFixedRows(2);
    G.SetTitleColor(clAqua);
    G.SetOptions(G.Options() | goEditing | goTabs);
    G.SetDefaultColWidth(66);
    G.SetColWidth(3, 120);
    G.SetColWidth(5, -1);  // hidden
    G.SetRowHeight(4, -1);
    G.SetRowHeight(7, 55);
    G.SetForeText(2, 3, "宋体 text\r\nline two");
    G.SetBackText(2, 3, "back 'quoted' \"data\"");
    G.SetForeText(6, 8, "last");
    // Areas are given as left, top, right, bottom: columns 3 to 5 and rows 4 to 6. The next one
    // spans two columns of a single row.
    G.MergeCells({3, 4, 5, 6}, false);
    G.MergeCells({1, 8, 2, 8}, false);
    // Column 3, row 4 is the top left cell of the first area.
    G.SetForeText(3, 4, "merged master");
    // Every field of one record through the model's writer.
    TGridInternals::Model(G).UpdateFields({4, 2, 4, 2}, [](TCellInfo& I, int32_t, int32_t) {
        // A field added to TCellInfo belongs in this list too: left at its default, it would come
        // back equal even if the file dropped it.
        I.DataStyle = dsTime;
        I.AlignMode = taBottomRight;
        I.ReadOnly = true;
        I.AutoWordBreak = false;
        I.ShowForeText = false;
        I.DrawTop = I.DrawLeft = I.DrawBottom = I.DrawRight = true;
        I.AllowNegative = false;
        I.TrailingZero = I.ZeroNull = I.ThousandSep = true;
        I.MaxLength = 12;
        I.IntLength = 7;
        I.DecLength = 3;
        I.LineWidth = 3;
        I.PenStyle = psDashDotDot;
        // A negative number, so that a lost sign would show.
        I.Reserved = -77;
        I.Color = SystemColor(15);
        I.FontSize = 14;
        I.FontColor = clRed;
        I.FontStyle = 15;
        I.FontName = "Noto Sans CJK SC";
        I.ForeText = "12:30:00";
        I.BackText = "0.5208333";
    });
    // A reference, so the writes below reach the page settings of the grid itself.
    TTavoGridPageInfo& p = G.PageInfo();
    p.PrintOptions[2] = true;
    p.TopConjunction = "承前";
    p.Reserved[7] = 9;
    p.CommonPageInfo->Landscape = true;
    p.CommonPageInfo->LeftMargin = 37;
    p.CommonPageInfo->Titles[0]->Text = "月报表";
    p.CommonPageInfo->Headers[5]->FontStyle = 3;
    p.CommonPageInfo->Reserved[255] = 1;
}

class NativeFileTest : public GridFixture {};

TEST_F(NativeFileTest, EveryFieldComesBackIntoAFreshGridAndIntoOneThatHeldAnotherSheet) {
    TTavoGrid a(nullptr);
    FillSheet(a);
    // Picture and bytes are taken from the same state, and both loads below are measured against
    // them.
    const std::string picture = SheetPicture(a);
    const std::string bytes = Save(a);

    TTavoGrid fresh(nullptr);
    Load(fresh, bytes);
    EXPECT_EQ(SheetPicture(fresh), picture);
    EXPECT_TRUE(StoreInvariantHolds(fresh));

    // A grid that was bigger, merged where the sheet is not, with its own widths.
    TTavoGrid busy(nullptr);
    // With 40 rows and 12 columns this grid is larger than the saved 7 x 9 sheet, so loading has
    // to remove cells as well as fill them.
    busy.SetRowCount(40);
    busy.SetColCount(12);
    // Lies wholly outside the saved sheet, so nothing of it may remain after the load.
    busy.MergeCells({8, 20, 11, 39}, false);
    busy.SetRowHeight(30, 99);
    busy.SetCellFontSize(20);
    busy.PageInfo().CommonPageInfo->Copies = 4;
    Load(busy, bytes);
    EXPECT_EQ(SheetPicture(busy), picture);
    EXPECT_TRUE(StoreInvariantHolds(busy));
    // Spot checks that do not go through the picture's own encoding.
    EXPECT_EQ(busy.FixedCols(), 1);
    EXPECT_EQ(busy.FixedRows(), 2);
    EXPECT_EQ(busy.GetColWidth(5), -1);
    EXPECT_EQ(busy.GetRowHeight(7), 55);
    EXPECT_EQ(busy.CellDecLength(), 4);
    // Asking for a cell in the middle of the area returns the whole area, so every cell knows its
    // span, not just the top left one.
    EXPECT_EQ(busy.CellSpan(4, 5), (TCellRange{3, 4, 5, 6}));
    EXPECT_EQ(busy.ForeText(2, 3), "宋体 text\r\nline two");
    EXPECT_EQ(busy.CellAt(4, 2).Reserved, -77);
    EXPECT_EQ(busy.PageInfo().CommonPageInfo->Titles[0]->Text, "月报表");
    // FillSheet never sets Copies. The 4 set above has to give way to the default, so a load must
    // also bring back values that were not changed.
    EXPECT_EQ(busy.PageInfo().CommonPageInfo->Copies, 1);
    EXPECT_EQ(busy.PageInfo().CommonPageInfo->Reserved[255], 1);
    // Saving what was loaded gives the same bytes.
    EXPECT_EQ(Save(busy), bytes);
}

TEST_F(NativeFileTest, PlacementAndHostSwitchesStayWithTheForm) {
    TTavoGrid a(nullptr), b(nullptr);
    // Bounds and undo limit differ from those of the other grid, so values carried over by the
    // file would show.
    a.SetBounds(5, 6, 300, 100);
    a.SetUndoLimit(3);
    b.Name = "Keeper";
    b.SetBounds(50, 60, 700, 500);
    b.SetUndoLimit(10);
    b.SetForeText(1, 1, "typed");
    // Without a history at this point, the check after the load would prove nothing.
    ASSERT_TRUE(b.CanUndo());
    Load(b, Save(a));
    EXPECT_EQ(b.Name.str(), "Keeper");
    EXPECT_EQ(b.Left(), 50);
    EXPECT_EQ(b.Width(), 700);
    EXPECT_EQ(b.UndoLimit(), 10);
    // The history belonged to the sheet that was there.
    EXPECT_FALSE(b.CanUndo());
    EXPECT_EQ(b.ForeText(1, 1), "");
}

TEST_F(NativeFileTest, ASheetOfDefaultCellsCostsLessThanAKilobyte) {
    TTavoGrid g(nullptr);
    // 26 x 2000 makes 52000 cells. Fewer than 1024 bytes is about one byte for 50 cells, which is
    // only possible if equal cells share their storage.
    g.SetColCount(26);
    g.SetRowCount(2000);
    const std::string bytes = Save(g);
    EXPECT_LT(bytes.size(), 1024u);
    TTavoGrid back(nullptr);
    Load(back, bytes);
    EXPECT_EQ(back.RowCount(), 2000);
    EXPECT_EQ(SheetPicture(back), SheetPicture(g));
}

TEST_F(NativeFileTest, AFileOfANewerVersionIsRefusedByName) {
    TTavoGrid a(nullptr);
    std::string bytes = Save(a);
    // Byte 8 of the file carries the version, so the error has to speak of version 2.
    bytes[8] = 2;
    TTavoGrid b(nullptr);
    b.SetForeText(1, 1, "kept");
    try {
        Load(b, bytes);
        FAIL() << "loaded";
    } catch (const ESheetFileError& e) {
        EXPECT_NE(e.Message().find("version 2"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("newer"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(b.ForeText(1, 1), "kept");
}

// Bytes of a file patched by a case, and the words its error must hold.
struct TDamage {
    const char* name;
    // Changes the bytes in place; it gets a copy of the good file.
    std::function<void(std::string&)> patch;
    // A part of the message, not the whole, so the wording around it may change.
    const char* words;
};

// Bytes with the payload of one section replaced.
std::string WithSection(std::string Bytes, const char* Tag, const std::string& Payload) {
    // A section is a 4-byte tag, an 8-byte length with the low byte first, and the payload. The
    // first occurrence of the tag is taken, so the same letters must not appear earlier in the
    // file.
    const size_t at = Bytes.find(Tag);
    uint64_t length = 0;
    // The cast to unsigned char matters: a negative char would extend its sign and set all the
    // higher bits of the length.
    for (int i = 0; i < 8; ++i) length |= uint64_t(static_cast<unsigned char>(Bytes[at + 4 + i])) << (8 * i);
    std::string head = Bytes.substr(0, at + 4);
    // Writes the new length, low byte first, so the section stays well formed and the reader gets
    // as far as the payload. A payload of 300 bytes starts with 2c 01.
    for (int i = 0; i < 8; ++i) head += static_cast<char>(uint64_t(Payload.size()) >> (8 * i));
    // Skips the 12 bytes of tag and length and the old payload; the sections behind it follow
    // unchanged.
    return head + Payload + Bytes.substr(at + 12 + length);
}

// The offset of a section's payload.
size_t SectionAt(const std::string& Bytes, const char* Tag) {
    const size_t at = Bytes.find(Tag);
    EXPECT_NE(at, std::string::npos) << Tag;
    // 4 bytes of tag and 8 bytes of length come before the payload.
    return at + 12;
}

TEST_F(NativeFileTest, DamagedFilesAreRefusedNamingThePlaceAndChangeNothing) {
    TTavoGrid a(nullptr);
    FillSheet(a);
    const std::string good = Save(a);
    // Each case breaks one layer: the file header, the chain of sections, the properties, or the
    // runs of widths and cells. In "PAGE" + 10 the tag takes 4 bytes, so byte 6 of the length is
    // set, which adds 2^48 to it.
    const TDamage cases[] = {
        {"not a sheet", [](std::string& b) { b = "ColCount = 5\n"; }, "byte 0: not a TavoGrid sheet file"},
        {"empty", [](std::string& b) { b.clear(); }, "byte 0"},
        {"section missing",
         [](std::string& b) { b.replace(b.find("COLS"), 4, "XXXX"); }, "section COLS expected"},
        {"section longer than the file",
         [](std::string& b) { b[b.find("PAGE") + 10] = 1; }, "runs past the end of the file"},
        {"bytes after the end", [](std::string& b) { b += "x"; }, "bytes after the end section"},
        {"unknown property",
         [](std::string& b) { b = WithSection(b, "PROP", "ColCount = 7\nRowCount = 9\nBogus = 1\n"); }, "Bogus is not a sheet property"},
        {"placement is not a sheet property",
         [](std::string& b) { b = WithSection(b, "PROP", "ColCount = 7\nRowCount = 9\nLeft = 1\n"); }, "Left is not a sheet property"},
        {"row count beyond the limit",
         [](std::string& b) { b = WithSection(b, "PROP", "ColCount = 7\nRowCount = 2000000000\n"); },
         "larger than this program opens"},
        {"malformed properties",
         [](std::string& b) { b = WithSection(b, "PROP", "ColCount = (\n"); }, "sheet properties: Line"},
        {"extent out of range",
         [](std::string& b) {
             const size_t at = SectionAt(b, "COLS");
             // present, count 7, one run of 7 with a huge zigzag value
             const std::string run = std::string("\x01\x07\x07\xff\xff\xff\x7f", 7);
             // Seven bytes replace seven, so the section length stays right and only the value is
             // wrong. As a varint, ff ff ff 7f is 28 one bits, 268435455, which zigzag decoding
             // turns into -134217728.
             b.replace(at, 7, run);
         },
         "extent"},
        {"cells of another size",
         [](std::string& b) { b[SectionAt(b, "CELL")] = 6; }, "the cells are 6 x 9"},
        {"format byte out of range",
         [](std::string& b) {
             // The first run: count, ref 0, then the fixed image whose byte 1 is AlignMode.
             const size_t at = SectionAt(b, "CELL") + 2;
             // Guards the offsets: the column and row counts take one byte each, then come the
             // run's count and its reference. If the layout changes, this fails instead of
             // patching some other byte.
             ASSERT_EQ(b[at + 1], 0);
             // Offset 2 is byte 0 of the image, so offset 3 is byte 1, the alignment.
             b[at + 3] = 9;
         },
         "out of range"},
        {"truncated", [](std::string& b) { b.resize(b.size() - 20); }, "byte"},
    };
    for (const TDamage& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the good file, so damages do not add up.
        std::string bytes = good;
        c.patch(bytes);
        TTavoGrid b(nullptr);
        // Gives the grid contents of its own, so a load that stops halfway would be seen in the
        // picture.
        b.SetForeText(2, 2, "before");
        b.SetColWidth(1, 33);
        const std::string before = SheetPicture(b);
        try {
            Load(b, bytes);
            ADD_FAILURE() << "loaded";
        } catch (const ESheetFileError& e) {
            EXPECT_NE(e.Message().find(c.words), std::string::npos) << e.Message();
        }
        EXPECT_EQ(SheetPicture(b), before);
    }
}

TEST_F(NativeFileTest, HalfAMergedAreaIsRefused) {
    // Two cells of a column that claim a 1 x 3 area: the third cell never holds it.
    TTavoGrid a(nullptr);
    a.MergeCells({1, 1, 1, 3}, false);
    std::string bytes = Save(a);
    TTavoGrid b(nullptr);
    Load(b, bytes);  // the whole area is fine
    EXPECT_EQ(b.CellSpan(1, 2), (TCellRange{1, 1, 1, 3}));
    // Column 1 is: a title run, the area's run of 3, a run of one default cell.
    // Grow the area's claimed Bottom to 4 in its format: 3 cells then hold a 4-cell area.
    const std::string area = std::string("\x01\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x03\x00\x00\x00", 16);
    // Four 32-bit numbers, low byte first: left 1, top 1, right 1, bottom 3.
    const size_t at = bytes.find(area);
    ASSERT_NE(at, std::string::npos);
    // Offset 12 is the low byte of the fourth number, the bottom row.
    bytes[at + 12] = 4;
    TTavoGrid c(nullptr);
    EXPECT_THROW(Load(c, bytes), ESheetFileError);
    EXPECT_FALSE(c.IsCellMerged(1, 2));
}

TEST_F(NativeFileTest, EveryTruncationAndRandomDamageIsAnErrorOrASheet) {
    TTavoGrid a(nullptr);
    FillSheet(a);
    const std::string good = Save(a);
    // Covers every shorter length, from the empty file to the one that lacks just its last byte.
    for (size_t n = 0; n < good.size(); ++n) {
        TTavoGrid b(nullptr);
        EXPECT_THROW(Load(b, good.substr(0, n)), ESheetFileError) << n;
    }
    // A fixed seed gives the same damage in every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int k = 0; k < 300; ++k) {
        std::string bytes = good;
        // Flips up to three single bits. Some hits, such as one inside a text, can still leave a
        // readable sheet, so both outcomes below are accepted.
        for (int f = 0; f < 3; ++f) bytes[rng() % bytes.size()] ^= static_cast<char>(1u << (rng() % 8));
        TTavoGrid b(nullptr);
        const std::string before = SheetPicture(b);
        try {
            Load(b, bytes);
            // A load that succeeds has to leave a consistent cell store, one that fails the old
            // sheet. An exception of another type escapes and fails the test.
            EXPECT_TRUE(StoreInvariantHolds(b));
        } catch (const ESheetFileError&) {
            EXPECT_EQ(SheetPicture(b), before);
        }
    }
}

TEST_F(NativeFileTest, LoadingClosesTheEditor) {
    TTavoGrid a(nullptr), b(nullptr);
    a.SetForeText(1, 1, "from file");
    b.SetOptions(b.Options() | goEditing);
    b.ShowInplaceEditor();
    // Makes sure that the editor is really open; otherwise the check after the load would pass
    // without testing anything.
    ASSERT_TRUE(b.EditorActive());
    Load(b, Save(a));
    EXPECT_FALSE(b.EditorActive());
    EXPECT_EQ(b.ForeText(1, 1), "from file");
}

TEST_F(NativeFileTest, SavingOverAFileReplacesItWholeAndAFailedSaveLeavesIt) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("tavo-native-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "sheet.tavogrid").string();
    TTavoGrid a(nullptr);
    a.SetForeText(1, 1, "first");
    a.SaveToFile(path);
    ::chmod(path.c_str(), 0640);
    a.SetForeText(1, 1, "second");
    // The file exists by now and has mode 0640, so this save has to replace the contents and keep
    // the permissions.
    a.SaveToFile(path);
    struct stat st {};
    ::stat(path.c_str(), &st);
    // The mask drops the file type bits and leaves the nine permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    TTavoGrid b(nullptr);
    b.LoadFromFile(path);
    EXPECT_EQ(b.ForeText(1, 1), "second");
    // A directory cannot take the file: the error names the path, no temporary is left.
    const std::string blocked = (dir / "no" / "such.tavogrid").string();
    // The directory "no" was never created, so the save cannot place a file there.
    try {
        a.SaveToFile(blocked);
        ADD_FAILURE() << "saved";
    } catch (const ESheetFileError& e) {
        EXPECT_NE(e.Message().find(blocked), std::string::npos) << e.Message();
    }
    // One entry, sheet.tavogrid, is all that may be left: neither a temporary file nor a newly
    // made "no" directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    try {
        b.LoadFromFile((dir / "missing.tavogrid").string());
        ADD_FAILURE() << "loaded";
    } catch (const ESheetFileError& e) {
        EXPECT_NE(e.Message().find("missing.tavogrid"), std::string::npos) << e.Message();
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tavo
