// The grid's native sheet file: SaveToFile / LoadFromFile and their stream forms.
//
// Save: sheet properties -> extents -> page settings -> cells (runs, column by
// column) -> one buffer -> a new file beside the target, flushed, renamed over it.
// Load: read every byte -> split the sections -> check the properties' counts, the
// extents, the page settings and every cell run and merged area -> only then close
// the editor, keep an image of the grid as it is, and apply; if applying fails
// (memory, a setter), the kept image is applied back, so a load is all or nothing.
// Applying goes through the setters and the cell model's one writer (WriteCells),
// which keeps the merged-area index; the undo history is cleared, since the
// steps it holds belong to the sheet that was there before.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <istream>
#include <iterator>
#include <new>
#include <ostream>

#include "files/NativeFormat.h"
#include "files/ReplaceFile.h"
#include "grid/AutoUpdateOff.h"
#include "grid/GridInternals_p.h"
#include "grid/TavoGrid.h"
#include "grid/model/CellModelWrites_p.h"
#include "printsettings/PageInfo.h"

namespace tavo {

namespace {

// The counts a sheet's properties end at, read without assigning them; the same
// clamps as the setters (ColCount at most 256; both at least 2).
void PropertyCounts(std::string_view Text, size_t At, int32_t& Cols, int32_t& Rows) {
    Cols = 5;
    Rows = 5;
    try {
        TReader reader(Text);
        for (const TReader::Property& p : reader.Properties()) {
            const bool cols = SamePropertyName(p.Name, "ColCount"), rows = SamePropertyName(p.Name, "RowCount");
            if (!cols && !rows) continue;
            const int64_t v = TReader::ToInteger(p);
            if (v < 2 || v > (cols ? nativefile::MaxCols : nativefile::MaxRows))
                throw EReadError("Line " + std::to_string(p.Line) + ": " + p.Name + " " + std::to_string(v) +
                                 " is out of range");
            (cols ? Cols : Rows) = static_cast<int32_t>(v);
        }
    } catch (const EReadError& e) {
        throw ESheetFileError("byte " + std::to_string(At) + ": sheet properties: " + e.Message());
    }
    if (static_cast<uint64_t>(Cols) * static_cast<uint64_t>(Rows) > nativefile::MaxCells)
        throw ESheetFileError("byte " + std::to_string(At) + ": a sheet of " + std::to_string(Cols) + " x " +
                              std::to_string(Rows) + " cells is larger than this program opens (" +
                              std::to_string(nativefile::MaxCells) + " cells)");
}

struct TCheckedFile {
    TNativeSections Sections;
    int32_t Cols = 0, Rows = 0;
    std::vector<int32_t> Widths, Heights;
};

// Every check a file must pass before the grid is touched.
TCheckedFile CheckNativeFile(std::span<const char> Bytes) {
    TCheckedFile f;
    f.Sections = SplitNativeFile(Bytes);
    const TNativeSections& s = f.Sections;
    PropertyCounts(std::string_view(s.Properties.data(), s.Properties.size()), s.PropertiesAt, f.Cols, f.Rows);
    TByteReader cols(s.Cols, s.ColsAt), rows(s.Rows, s.RowsAt), page(s.Page, s.PageAt);
    f.Widths = ReadExtents(cols, f.Cols);
    if (!cols.AtEnd()) cols.Fail("bytes after the column widths");
    f.Heights = ReadExtents(rows, f.Rows);
    if (!rows.AtEnd()) rows.Fail("bytes after the row heights");
    TTavoGridPageInfo scratch;
    ReadPageInfo(page, scratch);
    CheckCells(s.Cells, s.CellsAt, f.Cols, f.Rows);
    return f;
}

std::string ReadWholeStream(std::istream& Stream) {
    std::string bytes{std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
    if (Stream.bad()) throw ESheetFileError("the stream could not be read");
    return bytes;
}

}  // namespace

// The file's bytes of this grid.
static std::string NativeImage(TCustomTavoGrid& Grid);
static void ApplyNative(TCustomTavoGrid& Grid, const TCheckedFile& File);

void TCustomTavoGrid::SaveToStream(std::ostream& Stream) {
    const std::string bytes = NativeImage(*this);
    Stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!Stream) throw ESheetFileError("the sheet could not be written to the stream");
}

void TCustomTavoGrid::LoadFromStream(std::istream& Stream) {
    const std::string bytes = ReadWholeStream(Stream);
    const TCheckedFile file = CheckNativeFile(bytes);
    // The editor's text goes to its cell (or is dropped when invalid) and editor
    // mode ends: the cell it was bound to is about to be replaced.
    CloseEditorForChange();
    HideInplaceEditor();
    // What the grid is now, to go back to when applying fails half way.
    const std::string before = NativeImage(*this);
    const int32_t limit = UndoLimit();
    SetUndoLimit(0);
    try {
        TAutoUpdateOff quiet(*this);
        try {
            ApplyNative(*this, file);
        } catch (const std::exception& e) {
            ApplyNative(*this, CheckNativeFile(before));
            if (dynamic_cast<const ESheetFileError*>(&e)) throw;
            throw ESheetFileError(std::string("the sheet could not be loaded: ") + e.what());
        }
    } catch (...) {
        SetUndoLimit(limit);
        throw;
    }
    SetUndoLimit(limit);
}

void TCustomTavoGrid::SaveToFile(const std::string& Path) { ReplaceFileContents(Path, NativeImage(*this)); }

void TCustomTavoGrid::LoadFromFile(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    if (!in) throw ESheetFileError(Path + ": cannot open: " + std::strerror(errno));
    try {
        LoadFromStream(in);
    } catch (const ESheetFileError& e) {
        throw ESheetFileError(Path + ": " + e.Message());
    }
}

static void ApplyNative(TCustomTavoGrid& Grid, const TCheckedFile& F) {
    TCellModel& model = TGridInternals::Model(Grid);
    // Merged areas would keep the counts from shrinking; the counts go down to the
    // least first, so that the cell defaults are written into four cells and the
    // sheet's records are made once, with the sheet's defaults.
    model.SplitCells({0, 0, Grid.ColCount() - 1, Grid.RowCount() - 1});
    Grid.SetColCount(2);
    Grid.SetRowCount(2);
    const TNativeSections& s = F.Sections;
    try {
        Grid.ReadSheetProperties(std::string_view(s.Properties.data(), s.Properties.size()));
    } catch (const EReadError& e) {
        throw ESheetFileError("byte " + std::to_string(s.PropertiesAt) + ": sheet properties: " + e.Message());
    }
    if (Grid.ColCount() != F.Cols || Grid.RowCount() != F.Rows)
        throw ESheetFileError("the grid refused the sheet's size");
    TGridInternals::SetExtents(Grid, false, F.Widths);
    TGridInternals::SetExtents(Grid, true, F.Heights);
    TByteReader page(s.Page, s.PageAt);
    ReadPageInfo(page, Grid.PageInfo());
    TByteReader in(s.Cells, s.CellsAt);
    TCellRunReader runs(in, F.Cols, F.Rows);
    TCellInfo run;
    uint64_t left = 0;
    model.WriteCells({0, 0, F.Cols - 1, F.Rows - 1}, [&](TCellInfo& Info, int32_t c, int32_t r) {
        if (left == 0) runs.Next(run, left);
        const bool merged = runs.Merged();
        Info = run;
        if (!merged) Info.MergeArea = {c, r, c, r};
        --left;
    });
    Grid.InitCurrentCell();
}

static std::string NativeImage(TCustomTavoGrid& Grid) {
    TByteWriter file;
    BeginNativeFile(file);
    AppendSection(file, "PROP", Grid.WriteSheetProperties());
    TByteWriter cols, rows, page;
    WriteExtents(cols, Grid.ColWidths().Values());
    WriteExtents(rows, Grid.RowHeights().Values());
    AppendSection(file, "COLS", cols.Bytes());
    AppendSection(file, "ROWS", rows.Bytes());
    WritePageInfo(page, Grid.PageInfo());
    AppendSection(file, "PAGE", page.Bytes());
    // The cells section is written in place: its length is patched once it is known.
    std::string& out = file.Bytes();
    out.append("CELL");
    const size_t lengthAt = out.size();
    out.append(8, '\0');
    const size_t start = out.size();
    {
        const int32_t nc = Grid.ColCount(), nr = Grid.RowCount();
        const TCellModel& model = Grid.CellModel();
        TByteWriter cells;
        std::swap(cells.Bytes(), out);
        TCellRunWriter runs(cells, nc, nr);
        for (int32_t c = 0; c < nc; ++c)
            for (int32_t r = 0; r < nr; ++r) {
                const TCellRange span = model.CellSpan(c, r);
                const bool merged = span.Left != span.Right || span.Top != span.Bottom;
                runs.Add(model.Cell(c, r), merged ? &span : nullptr);
            }
        runs.Finish();
        std::swap(cells.Bytes(), out);
    }
    const uint64_t length = out.size() - start;
    for (int i = 0; i < 8; ++i) out[lengthAt + static_cast<size_t>(i)] = static_cast<char>(length >> (8 * i));
    AppendSection(file, "END ", {});
    return std::move(file.Bytes());
}

}  // namespace tavo
