// Sheet files by their extension.
#include "files/SheetFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "files/ReplaceFile.h"
#include "grid/TavoGrid.h"

namespace tavo {

// Chooses a reader or writer by the path's extension and moves a whole sheet between a file and a
// grid. For XLSX and the text formats the bytes are held complete in memory between the disk and
// the converter, while native files go straight through the grid's own methods. Errors of the
// in-memory readers get the path put in front on their way out.
TSheetFormat SheetFormatOf(const std::string& Path) {
    std::string ext = std::filesystem::path(Path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".tavogrid") return TSheetFormat::Native;
    if (ext == ".xlsx") return TSheetFormat::Xlsx;
    if (ext == ".csv") return TSheetFormat::Csv;
    if (ext == ".tsv" || ext == ".tab") return TSheetFormat::Tsv;
    throw ESheetFileError(Path + ": unknown kind of file \"" + ext + "\" (.tavogrid, .xlsx, .csv or .tsv)");
}

std::string TSheetLoadReport::Message() const {
    if (Dropped.empty()) return {};
    std::string m = "Not read from the file: ";
    // The first entry gets no separator: two entries give "Not read from the file: 2 more sheets;
    // 1 image."
    for (size_t k = 0; k < Dropped.size(); ++k) m += (k ? "; " : "") + Dropped[k];
    return m + ".";
}

namespace {

// Errors of the readers name the place in the file; the path goes in front.
template <typename F>
auto NamingPath(const std::string& Path, F&& Run) {
    try {
        return Run();
    } catch (const ESheetFileError& e) {
        // A message that already starts with the path is rethrown unchanged, so the path is not
        // named twice.
        if (e.Message().rfind(Path, 0) == 0) throw;
        throw ESheetFileError(Path + ": " + e.Message());
    }
}

}  // namespace

TSheetLoadReport LoadSheetFile(TCustomTavoGrid& Grid, const std::string& Path) {
    const TSheetFormat format = SheetFormatOf(Path);
    if (format == TSheetFormat::Native) {
        Grid.LoadFromFile(Path);
        return {};
    }
    const std::string bytes = ReadFileContents(Path);
    return NamingPath(Path, [&]() -> TSheetLoadReport {
        switch (format) {
            case TSheetFormat::Xlsx: return ReadXlsx(Grid, bytes);
            case TSheetFormat::Tsv: ReadCsv(Grid, bytes, TCsvOptions{'\t'}); return {};
            // Only Csv arrives here, since Native has returned above and SheetFormatOf raises for
            // other extensions.
            default: ReadCsv(Grid, bytes); return {};
        }
    });
}

void SaveSheetFile(TCustomTavoGrid& Grid, const std::string& Path) {
    switch (SheetFormatOf(Path)) {
        case TSheetFormat::Native: Grid.SaveToFile(Path); return;
        // The argument is complete before ReplaceFileContents begins, so a failing WriteXlsx
        // leaves the old file untouched.
        case TSheetFormat::Xlsx: ReplaceFileContents(Path, NamingPath(Path, [&] { return WriteXlsx(Grid); })); return;
        case TSheetFormat::Tsv: ReplaceFileContents(Path, WriteCsv(Grid, TCsvOptions{'\t'})); return;
        case TSheetFormat::Csv: ReplaceFileContents(Path, WriteCsv(Grid)); return;
    }
}

}  // namespace tavo
