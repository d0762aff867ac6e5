// How a cell's formats map to the styles of an XLSX file and back: colours, border
// pens, alignments, number formats, column and row sizes, cell references. Pure
// functions over plain values, shared by the writer and the reader.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "grid/model/CellInfo.h"

namespace tavo::xlsx {

// TColor (0x00BBGGRR, or a negative system colour) to 0xRRGGBB; system colours take
// the usual Windows values.
uint32_t ColorToRgb(TColor Color);
// "FFRRGGBB" or "RRGGBB" (ARGB hex as in styles.xml) to a TColor; nullopt for another text.
std::optional<TColor> RgbTextToColor(std::string_view Text);

// Border styles, numbered as in libxlsxwriter and as their names in styles.xml.
enum TBorder : uint8_t {
    bNone = 0, bThin, bMedium, bDashed, bDotted, bThick, bDouble, bHair, bMediumDashed, bDashDot,
    bMediumDashDot, bDashDotDot, bMediumDashDotDot, bSlantDashDot
};
TBorder BorderFor(TPenStyle Pen, int32_t Width);
// The border's name in styles.xml ("thin", ...) and back (bNone for an unknown one).
const char* BorderName(TBorder B);
TBorder BorderNamed(std::string_view Name);
// The pen and width that draw a border style.
void PenFor(TBorder B, TPenStyle& Pen, int32_t& Width);

// Alignment: horizontal 0 left, 1 centre, 2 right; vertical 0 top, 1 middle, 2 bottom.
inline int Horizontal(TAlignMode A) { return A % 3; }
inline int Vertical(TAlignMode A) { return A / 3; }
// From styles.xml's names; unknown and "general" horizontal give left, and an
// absent vertical gives bottom (the XLSX default).
TAlignMode AlignFrom(std::string_view HorizontalName, std::string_view VerticalName);

// The number format written for a number, date or time cell ("" for text).
std::string NumberFormatFor(const TCellInfo& Info);
enum class TValueKind : uint8_t { Number, Date, Time, DateTime, Text };
// What a number format shows: built-in ids 14 .. 22 and 45 .. 47 and codes with date
// or time parts are dates and times; "@" is text.
TValueKind KindOfFormat(int Id, std::string_view Code);
// The number rules a format code implies: decimals, trailing zeros, thousands.
void NumberRulesOf(std::string_view Code, int32_t& DecLength, bool& TrailingZero, bool& ThousandSep);

// Column widths as stored (characters of the default font, 7 pixels wide, the
// cell's padding included) and row heights in points (at 96 pixels per inch).
int32_t ColumnPixels(double Width);
int32_t RowPixels(double Points);

// "B12" to column 2, row 12 (both from 1); false for a malformed reference or one
// past column XFD or row 1,048,576.
bool ParseCellRef(std::string_view Ref, int32_t& Col, int32_t& Row);
// "A1:C3" to a range (columns and rows from 1).
bool ParseRangeRef(std::string_view Ref, int32_t& Left, int32_t& Top, int32_t& Right, int32_t& Bottom);

}  // namespace tavo::xlsx
