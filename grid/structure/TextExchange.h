// Exchange of cell tables with other spreadsheets and text programs: a plain
// table of cells (text, span, format) written as tab-separated text or as an
// HTML table, and read back from either. Pure functions over plain values; the
// grid side (which cells, which checks) is in ClipboardExchange.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo {

// The formats a cell carries through HTML. Each is optional: what a document does
// not say is left as the target cell has it. Colours are 0xRRGGBB.
struct TExchangeFormat {
    std::optional<std::string> FontName;
    std::optional<int32_t> FontSize;  // points
    std::optional<bool> Bold, Italic, Underline;
    std::optional<uint32_t> FontColor, Background;
    std::optional<int> HAlign;  // 0 left, 1 centre, 2 right
    std::optional<int> VAlign;  // 0 top, 1 middle, 2 bottom
    // Borders: top, left, bottom, right; present = drawn or not.
    std::optional<bool> Border[4];
    std::optional<int32_t> BorderWidth;  // pixels
    bool operator==(const TExchangeFormat&) const = default;
};

struct TExchangeCell {
    std::string Text;       // UTF-8; "\n" between lines
    int32_t ColSpan = 1;    // on the top-left cell of a merged area
    int32_t RowSpan = 1;
    bool Covered = false;   // inside another cell's span: not written
    TExchangeFormat Format;
};

// Row-major; Cells.size() == Cols * Rows.
struct TExchangeTable {
    int32_t Cols = 0, Rows = 0;
    std::vector<TExchangeCell> Cells;
    TExchangeCell& At(int32_t Col, int32_t Row) { return Cells[static_cast<size_t>(Row) * Cols + Col]; }
    const TExchangeCell& At(int32_t Col, int32_t Row) const { return Cells[static_cast<size_t>(Row) * Cols + Col]; }
};

// Texts only, row-major (Texts.size() == Cols * Rows): what tab-separated text carries.
struct TTextTable {
    int32_t Cols = 0, Rows = 0;
    std::vector<std::string> Texts;
};

// How much a reader takes: a table larger than this (or a text longer than
// MaxTextBytes) is refused as a whole (nullopt), never cut silently.
struct TExchangeLimits {
    int64_t MaxCols = 1 << 14;
    int64_t MaxRows = 1 << 20;
    int64_t MaxCells = 4'000'000;
    size_t MaxTextBytes = size_t{1} << 30;
    // HTML only, bounds on what the parser is given (its costs grow faster than
    // the document past them): attributes in one start tag, elements open at once.
    // Documents that programs write stay far below both.
    int32_t MaxHtmlAttributes = 64;
    int32_t MaxHtmlDepth = 256;
};

// Tab-separated text: a tab between cells, "\n" after each row (the last row
// too). A text holding a tab, a line break or a double quote is written in
// double quotes with its quotes doubled.
std::string WriteTsv(const TExchangeTable& Table);
// Reads tab-separated text as spreadsheet programs write it: "\r\n", "\n" or
// "\r" between rows, quoted fields over several lines, a final line break
// optional. Ragged rows are padded with empty cells; a quote inside an unquoted
// field is kept as it stands, a quoted field never closed runs to the end.
// Bytes that are not UTF-8 are read as Latin-1. Empty text gives an empty table.
std::optional<TExchangeTable> ReadTsv(std::string_view Text, const TExchangeLimits& Limits = {});
// The same texts without the cells around them: a paste of plain text needs no
// more, and a large one then holds a fraction of the memory.
std::optional<TTextTable> ReadTsvTexts(std::string_view Text, const TExchangeLimits& Limits = {});

// An HTML document (UTF-8, with a meta charset) holding one table: spans as
// colspan/rowspan with covered cells left out; each distinct format is one class
// of a <style> sheet ("td.cN", and "font.cN" for the exact points), and cells
// name their class. Beside it each cell keeps the legacy markup of its format
// (<font face color size>, <b>, <i>, <u>, bgcolor, align, valign): office suites
// such as LibreOffice read a pasted table by that markup and ignore style sheets.
std::string WriteHtml(const TExchangeTable& Table);
// What reading an HTML document gave.
struct THtmlReading {
    std::optional<TExchangeTable> Table;  // the document's first table, when it has one
    // The document is beyond Limits (its size, a start tag's attributes, its
    // nesting, its markup errors) or its first table is: refused whole.
    bool Refused = false;
};
// Reads the first table of an HTML document (libxml2's HTML parser with
// recovery, no network); a declared charset is honoured. Spans are cut to
// Limits and to each other (a cell a span already covers stays covered). Linear
// in the document: what would make the parser slower is refused before.
THtmlReading ReadHtmlDocument(std::string_view Html, const TExchangeLimits& Limits = {});
// The table alone: nullopt when there is none or the document is refused.
std::optional<TExchangeTable> ReadHtml(std::string_view Html, const TExchangeLimits& Limits = {});

// "#rrggbb", "rgb(r,g,b)" or one of the common colour names; nullopt otherwise.
std::optional<uint32_t> ParseCssColor(std::string_view S);

}  // namespace tavo
