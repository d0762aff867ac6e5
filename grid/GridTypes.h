// Types the grid unit declares: cell coordinates and ranges, data styles,
// alignment, options, draw states, the event types and the grid's exception.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Control.h"
#include "platform/Types.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Text.h"

namespace tavo {

// One cell: X is the column, Y the row.
struct TCellCoord {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TCellCoord&, const TCellCoord&) = default;
};

// A range of cells, inclusive on all four sides.
struct TCellRange {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    friend bool operator==(const TCellRange&, const TCellRange&) = default;
};

enum TDataStyle : uint8_t { dsText = 0, dsNumber = 1, dsDate = 2, dsTime = 3, dsFormula = 4 };

// 3 x vertical (0 top, 1 middle, 2 bottom) + horizontal (0 left, 1 centre, 2 right).
enum TAlignMode : uint8_t {
    taTopLeft = 0, taTop, taTopRight, taLeft, taCenter, taRight, taBottomLeft, taBottom, taBottomRight
};

enum TTavoGridOption : uint8_t {
    goFixedVertLine = 0, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected,
    goRowSizing, goColSizing, goEditing, goTabs, goRowSelect, goAlwaysShowEditor, goThumbTracking,
    // Every cell, not only dsFormula cells, takes a text beginning with "=" as a formula.
    goFormulas
};
// A set of TTavoGridOption: bit n = ordinal n.
using TTavoGridOptions = uint16_t;
constexpr TTavoGridOptions OptionBit(TTavoGridOption o) { return static_cast<TTavoGridOptions>(1u << o); }
constexpr bool HasOption(TTavoGridOptions set, TTavoGridOption o) { return (set & OptionBit(o)) != 0; }
// Building option sets: goEditing | goTabs, Options() | goRowSelect, Options() - goEditing.
// (Without these, goEditing | goTabs would OR the ordinals.)
constexpr TTavoGridOptions operator|(TTavoGridOption A, TTavoGridOption B) { return OptionBit(A) | OptionBit(B); }
constexpr TTavoGridOptions operator|(TTavoGridOptions Set, TTavoGridOption O) {
    return static_cast<TTavoGridOptions>(Set | OptionBit(O));
}
constexpr TTavoGridOptions operator-(TTavoGridOptions Set, TTavoGridOption O) {
    return static_cast<TTavoGridOptions>(Set & ~OptionBit(O));
}
constexpr TTavoGridOptions& operator|=(TTavoGridOptions& Set, TTavoGridOption O) { return Set = Set | O; }
constexpr TTavoGridOptions& operator-=(TTavoGridOptions& Set, TTavoGridOption O) { return Set = Set - O; }

enum TTavoGridDrawStateFlag : uint8_t { gdSelected = 0, gdFocused, gdFixed, gdTitled };
// A set of TTavoGridDrawStateFlag: gdSelected = 1, gdFocused = 2, gdFixed = 4, gdTitled = 8.
using TTavoGridDrawState = uint8_t;
constexpr TTavoGridDrawState DrawStateBit(TTavoGridDrawStateFlag f) { return static_cast<TTavoGridDrawState>(1u << f); }

// The byte buffer of block transfer.
using TCharArray = std::vector<char>;

// Raised for invalid grid operations: "Grid index out of range",
// "Too many rows or columns deleted", "Grid too large for operation".
TAVO_DECLARE_EXCEPTION(EInvalidGridOperation, Exception);
inline constexpr const char* SIndexOutOfRange = "Grid index out of range";
inline constexpr const char* STooManyDeleted = "Too many rows or columns deleted";
inline constexpr const char* SGridTooLarge = "Grid too large for operation";

// Event types. Ranges of cells travel as TCellRange; Rect of TDrawCellEvent is in pixels.
using TSelectCellEvent = std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, bool& CanSelect)>;
using TDrawCellEvent = std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, TRect Rect, TTavoGridDrawState State)>;
using TGetEditEvent = std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, std::string& Value)>;
using TSetEditEvent = std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, const std::string& Value)>;
using TSetCellTextEvent = std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, TText& Value)>;
using TBeforeSetCellPropEvent = std::function<void(TObject* Sender, TCellRange Range, bool& CanSetCellProp)>;
using TAfterSetCellPropEvent = std::function<void(TObject* Sender, TCellRange Range)>;
using TInsertColEvent = std::function<void(TObject* Sender, TCellRange InsertRect)>;
using TInsertRowEvent = TInsertColEvent;
using TInsertCellRightEvent = TInsertColEvent;
using TInsertCellDownEvent = TInsertColEvent;
using TDeleteColEvent = std::function<void(TObject* Sender, TCellRange DeleteRect)>;
using TDeleteRowEvent = TDeleteColEvent;
using TDeleteCellRightEvent = TDeleteColEvent;
using TDeleteCellDownEvent = TDeleteColEvent;
using TPasteCellsEvent = std::function<void(TObject* Sender, TPoint SrcTopLeft, TPoint SrcSize, TCellRange DestRect)>;
using TCutCellsEvent = std::function<void(TObject* Sender, TCellRange DestRect)>;
using TCopyMoveCellsEvent = std::function<void(TObject* Sender, TCellRange SrcRect, TCellRange DestRect)>;
using TFillCellsEvent = std::function<void(TObject* Sender, TCellRange SrcRect, TCellRange DestRect)>;

// "(X, Y)" and "(Left, Top, Right, Bottom)", for diagnostics and test output.
std::ostream& operator<<(std::ostream& Out, const TCellCoord& C);
std::ostream& operator<<(std::ostream& Out, const TCellRange& R);

// Small helpers over plain values.
// Left/Right = min/max of the X values, Top/Bottom = min/max of the Y values.
TCellRange NormalizeRange(TCellCoord A, TCellCoord B);
bool CellInRange(int32_t ACol, int32_t ARow, const TCellRange& Range);
// X := MaxX when X > MaxX, otherwise MinX when X < MinX; the same for Y.
void ClampCell(TCellCoord& Cell, int32_t MinX, int32_t MinY, int32_t MaxX, int32_t MaxY);
// Some cell of A lies in B.
bool RangesOverlap(const TCellRange& A, const TCellRange& B);
// Every cell of Inner lies in Outer (Inner's corners do; Inner not empty).
bool RangeContains(const TCellRange& Outer, const TCellRange& Inner);
// The smallest range holding A and B: the smaller Left and Top, the larger Right
// and Bottom. For rectangles that are not empty, as the merged areas and changed
// ranges that are joined with it are.
TCellRange RangeHull(const TCellRange& A, const TCellRange& B);
// Range with each corner clamped (ClampCell) into the cells that are not titles:
// columns 1 .. ColCount - 1, rows 1 .. RowCount - 1. Corners are clamped one by
// one, so a range that lies wholly beyond one side comes back one cell wide on
// that side, and a range given crossed (Left > Right) stays crossed.
TCellRange ClampPastTitles(const TCellRange& Range, int32_t ColCount, int32_t RowCount);

}  // namespace tavo
