// Sheet files by kind: the native file (.tavogrid), XLSX (.xlsx), CSV (.csv) and
// TSV (.tsv), read into and written from a grid. What each keeps is listed in the
// README. Every load is all or nothing: on any error (ESheetFileError, naming the
// file and the place in it) the grid is exactly as it was. Every save writes a new
// file and renames it over the old one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/CsvText.h"
#include "files/SheetFileError.h"

namespace tavo {

class TCustomTavoGrid;

enum class TSheetFormat : uint8_t { Native, Xlsx, Csv, Tsv };
// By the extension, letter case ignored; raises ESheetFileError for another one.
TSheetFormat SheetFormatOf(const std::string& Path);

struct TSheetLoadReport {
    std::string SheetName;              // XLSX: the sheet that was read
    std::vector<std::string> Dropped;   // what the file held that the grid cannot
    // One message for all of Dropped ("" when nothing was left out).
    std::string Message() const;
};

// CSV and TSV.
void ReadCsv(TCustomTavoGrid& Grid, std::string_view Bytes, const TCsvOptions& Options = {});
// The used range of the data cells (up to the last column and row with a text),
// each cell as it shows its text.
std::string WriteCsv(const TCustomTavoGrid& Grid, const TCsvOptions& Options = {});

// XLSX (files/Xlsx*.cpp). SheetName empty: the first sheet.
struct TXlsxReadOptions {
    std::string SheetName;
    uint64_t MaxUnpackedBytes = uint64_t{1} << 30;  // all parts together, inflated
};
TSheetLoadReport ReadXlsx(TCustomTavoGrid& Grid, std::string_view Bytes, const TXlsxReadOptions& Options = {});
// Raises ESheetFileError when libxlsxwriter fails.
std::string WriteXlsx(TCustomTavoGrid& Grid, const std::string& SheetName = "Sheet1");

// By the path's extension.
TSheetLoadReport LoadSheetFile(TCustomTavoGrid& Grid, const std::string& Path);
void SaveSheetFile(TCustomTavoGrid& Grid, const std::string& Path);

}  // namespace tavo
