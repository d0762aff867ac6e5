// The scanner of the sheet formula dialect: the tokens of a formula text (the text
// after its leading "="), each with its place in the text.
//
// It shares the formula language's rules where the two meet: identifiers are
// [A-Za-z][A-Za-z0-9_]*, numbers are digits with at most one decimal point and an
// optional exponent, read by ExprRules::ConvertNumber, the comparison operators
// are = <> < <= > >=, and OR, AND, NOT are words. Beyond them it knows cell
// references ($A$1, A$1, $A1, A1), ranges (A1:B5, A:C, 1:3) as one token each,
// texts in double quotes ("" stands for one quote), the operators & and ^, and
// the error values written as their texts ("#REF!"). Whitespace is blanks, tabs,
// carriage returns and line feeds.
//
// The structural operations rewrite a formula by its reference tokens, so every
// token keeps its offset and length in the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sheet/SheetValue.h"

namespace tavo {

// One corner of a reference: the column and row as written (A1 is column 1, row 1,
// the grid's own indices) and whether each is absolute ("$").
struct TSheetRef {
    int32_t Col = 0;
    int32_t Row = 0;
    bool AbsCol = false;
    bool AbsRow = false;
    bool operator==(const TSheetRef&) const = default;
};

// The largest column and row a reference may name ("ZZZ" and 999999999).
inline constexpr int32_t MaxRefCol = 18278;
inline constexpr int32_t MaxRefRow = 999999999;

// The column letters of a column index (1 -> "A", 27 -> "AA").
std::string SheetColumnLetters(int32_t Col);
// "A1", "$A$1"... as a formula writes the reference.
std::string SheetRefText(const TSheetRef& Ref);

enum class TFormulaTokenKind : uint8_t {
    End,
    Number,     // Number
    Text,       // Text (the quotes removed, "" made one quote)
    Ref,        // Ref
    Range,      // Ref .. Ref2; WholeCols (A:C) or WholeRows (1:3) for whole lines
    Identifier, // Text: the name as typed (a function name, a bare name, TRUE, PI...)
    Error,      // Error: an error value written in the formula
    Plus, Minus, Star, Slash, Caret, Ampersand,
    Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual,
    LeftParen, RightParen, Comma, Question, Colon,
    Bad,        // a character or text no rule takes; Message says which
};

struct TFormulaToken {
    TFormulaTokenKind Kind = TFormulaTokenKind::End;
    uint32_t Offset = 0;  // in the formula text
    uint32_t Length = 0;
    double Number = 0;
    std::string_view Text;  // a view into the formula text (Identifier), or the lexer's buffer (Text)
    TSheetRef Ref, Ref2;
    bool WholeCols = false, WholeRows = false;
    TSheetError Error = TSheetError::None;
    const char* Message = nullptr;  // with Bad
};

class TFormulaLexer {
public:
    explicit TFormulaLexer(std::string_view Formula) : text_(Formula) {}

    // The next token. AllowRanges false reads "A1:B2" and "1:2" as three tokens
    // (inside a conditional, where ":" is the conditional's own). A Text token's
    // view stays valid until the next call.
    TFormulaToken Next(bool AllowRanges = true);
    // True when the next character, blanks skipped, is "(" (a function call).
    bool NextIsLeftParen() const;
    size_t Position() const { return pos_; }

private:
    // Reads "$"? letters at From: the column index and the end, or 0 when there is none.
    bool ReadColumn(size_t From, int32_t& Col, bool& Abs, size_t& End) const;
    bool ReadRow(size_t From, int32_t& Row, bool& Abs, size_t& End) const;
    // A reference corner at From ("$A$1"); false when the text there is none.
    bool ReadRef(size_t From, TSheetRef& Ref, size_t& End) const;
    bool TryRange(TFormulaToken& T, size_t From);
    // True when the character at I, blanks skipped, is "(".
    bool LeftParenAt(size_t I) const;

    std::string_view text_;
    size_t pos_ = 0;
    std::string buffer_;
};

}  // namespace tavo
