// CSV and TSV as text: the encoding and separator of a file found from its bytes,
// the records parsed by libcsv (RFC 4180: quoted fields with separators, quotes
// doubled and line breaks inside), and a table written back. Pure functions over
// plain values; files/CsvFile.cpp joins them to a grid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/SheetData.h"

namespace tavo {

enum class TTextEncoding : uint8_t { Detect, Utf8, Utf8Bom, GB18030 };

struct TCsvOptions {
    // Reading: 0 finds it (comma, semicolon or tab); writing: 0 is a comma.
    char Separator = 0;
    // Reading: Detect takes UTF-8 (with or without a byte-order mark) and else GB18030;
    // writing: Detect is UTF-8 without a mark.
    TTextEncoding Encoding = TTextEncoding::Detect;
    // A record longer than this is refused (a damaged or hostile file).
    size_t MaxRecordBytes = size_t{16} << 20;
};

// The encoding of Bytes: a UTF-8 byte-order mark gives Utf8Bom; valid UTF-8 gives
// Utf8; else valid GB18030 gives GB18030. Raises ESheetFileError "line L, byte B:
// ..." at the first byte that is neither.
TTextEncoding DetectEncoding(std::string_view Bytes);
// The separator of a UTF-8 text: of comma, semicolon and tab, the one found the
// same number of times (outside quotes) on most of the first lines; a comma when none is.
char DetectSeparator(std::string_view Text);
// The first invalid UTF-8 byte of Text, or Text.size().
size_t FirstInvalidUtf8(std::string_view Text);

// Parses Bytes into a sheet of texts: row r of the sheet is record r, column c
// field c (both from 1). Raises ESheetFileError naming the line for unbalanced
// quotes, a record past MaxRecordBytes, more than 255 fields, or text that is not
// in the encoding.
TSheetData ParseCsv(std::string_view Bytes, const TCsvOptions& Options);

// Writes records: CRLF after each; a field is quoted when it holds the separator,
// a quote, a line break or spaces at either end (quotes doubled inside).
class TCsvWriter {
public:
    explicit TCsvWriter(const TCsvOptions& Options);
    void Field(std::string_view Text);
    void EndRecord();
    // The text in the encoding of the options (GB18030 covers all of Unicode, so
    // nothing is lost; bytes that are not UTF-8 become U+FFFD there).
    std::string Finish();

private:
    char sep_;
    TTextEncoding encoding_;
    bool first_ = true;
    std::string out_;
};

}  // namespace tavo
