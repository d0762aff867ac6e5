// Values of the sheet formula dialect: what a cell holds as seen by a formula
// (empty, a number, a Boolean, a text or an error), and the error values with
// the texts a cell shows for them.
//
// A TSheetValue is trivially copyable: its text is a view. The owner of the text
// is whoever handed the value out (the cell source for a constant cell, the
// calculation for a formula's result, the evaluator for an intermediate text);
// a view stays valid while that owner leaves the cell alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavo {

enum class TSheetError : uint8_t {
    None = 0,
    Div0,      // "#DIV/0!"  division by zero
    Value,     // "#VALUE!"  an operand of the wrong kind (a text where a number is needed)
    Ref,       // "#REF!"    a reference to deleted cells or cells outside the sheet
    Name,      // "#NAME?"   a function or name nobody defines
    Num,       // "#NUM!"    a result that is no finite number (SQRT(-1), 1E308*10)
    NA,        // "#N/A"     nothing found (VLOOKUP)
    Circular,  // "#CIRCULAR!" the cell takes part in a circular reference
    Syntax,    // "#ERROR!"  the formula does not parse, or is too long or too deeply nested
};

// The text a cell shows for an error ("" for None).
std::string_view SheetErrorText(TSheetError Error);
// The error whose text is Text (upper-case as shown), or None.
TSheetError SheetErrorFromText(std::string_view Text);

enum class TSheetValueKind : uint8_t { Empty, Number, Boolean, Text, Error };

struct TSheetValue {
    TSheetValueKind Kind = TSheetValueKind::Empty;
    TSheetError Error = TSheetError::None;  // with Kind Error
    bool Boolean = false;                   // with Kind Boolean
    double Number = 0;                      // with Kind Number
    std::string_view Text;                  // with Kind Text

    static TSheetValue Empty() { return {}; }
    static TSheetValue Of(double N) {
        TSheetValue v;
        v.Kind = TSheetValueKind::Number;
        v.Number = N;
        return v;
    }
    static TSheetValue OfBoolean(bool B) {
        TSheetValue v;
        v.Kind = TSheetValueKind::Boolean;
        v.Boolean = B;
        return v;
    }
    static TSheetValue OfText(std::string_view T) {
        TSheetValue v;
        v.Kind = TSheetValueKind::Text;
        v.Text = T;
        return v;
    }
    static TSheetValue OfError(TSheetError E) {
        TSheetValue v;
        v.Kind = TSheetValueKind::Error;
        v.Error = E;
        return v;
    }
    bool IsError() const { return Kind == TSheetValueKind::Error; }
};

// The value as a cell shows it when no number rules apply: numbers by FloatToStr,
// Booleans "TRUE" / "FALSE", errors by their text.
std::string SheetValueText(const TSheetValue& Value);

}  // namespace tavo
