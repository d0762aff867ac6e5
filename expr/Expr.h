// The formula evaluator: TLex (the scanner of the formula language) and TYacc
// (an LALR(1) parser that evaluates while it reduces).
//
// A host evaluates a formula once like this:
//
//     tavo::TLex lex;
//     tavo::TYacc yacc;
//     yacc.Lexer = &lex;
//     yacc.FunctionHandler = [](std::string_view Name, std::string_view Args) { ... };
//     lex.SetInputText(u"TESTFUNC(1 + 2 > 3 ? 2 : 3);");
//     if (yacc.Parse() == 0) use(lex.OutputText());   // u"9"
//
// Parse returns 1 for a formula the grammar rejects; numbers that cannot be
// converted, floating-point faults and fatal scanner errors raise exceptions
// (EConvertError, EZeroDivide, EInvalidOp, EOverflow, EScanError), and so do
// the host's own FunctionHandler errors, unchanged. A FunctionHandler result
// that is infinite raises EOverflow, a NaN EInvalidOp, as the evaluator's own
// operations do. A parse needs a few kilobytes of machine stack, so it runs on
// threads with small stacks too.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "expr/LexLib.h"
#include "expr/YaccLib.h"

namespace tavo {

// An 8-bit text of at most 255 bytes, stored in place (no allocation).
struct TShortString {
    static constexpr int MaxLength = 255;
    uint8_t Length;
    char Chars[MaxLength];

    std::string_view View() const { return {Chars, Length}; }
    // Both cut the result to MaxLength bytes.
    void Assign(std::string_view S);
    void Append(std::string_view S);
};

// The value of a token or grammar symbol: a number (numbers and numeric
// expressions), a Boolean (conditions) or a text (identifiers and argument
// lists). 256 bytes, copied whole when pushed.
union TExprValue {
    double Number;
    bool Boolean;
    TShortString Text;
};
static_assert(sizeof(TExprValue) == 256);

// Token codes of the formula language: the parser's terminal symbols. Single
// characters ( ) * + , - . / : ; ? are their own character codes.
enum TExprToken : int {
    tkEnd = 0,
    tkIdentifier = 257,  // not a keyword; value: the text as typed
    tkIntNum = 258,      // number without exponent; value: the number
    tkRealNum = 259,     // number with exponent; value: the number
    tkOr = 260,
    tkAnd = 261,
    tkNot = 262,
    tkEqual = 263,         // =
    tkGreater = 264,       // >
    tkGreaterEqual = 265,  // >=
    tkLess = 266,          // <
    tkLessEqual = 267,     // <=
    tkNotEqual = 268,      // <>
    tkIllegal = 270,       // any other single character
    tkIif = 271,
    tkArcCos = 272,
    tkArcCotan = 273,
    tkArcSin = 274,
    tkArcTan = 275,
    tkCos = 276,
    tkCotan = 277,
    tkAbs = 278,
    tkRound = 279,
    tkTrunc = 280,
    tkSin = 281,
    tkTan = 282,
    tkPi = 283,
    tkSqr = 284,
    tkSqrt = 285,
};

// The scanner of the formula language. Owns its TLexLib.
class TLex {
public:
    // The next token code, 0 at the end of the input. Identifiers and numbers
    // write their value into TokenValue. A number text that is not a number or
    // lies beyond the range of a double raises EConvertError; a token longer
    // than 255 bytes raises EScanError.
    int NextToken(TExprValue& TokenValue);

    // The keyword code of an upper-case text, 0 when it is no keyword.
    static int KeywordCode(std::string_view UpperText);

    std::u16string_view InputText() const { return lib_.InputText(); }
    void SetInputText(std::u16string Text) { lib_.SetInputText(std::move(Text)); }
    const std::u16string& OutputText() const { return lib_.OutputText; }
    void SetOutputText(std::u16string Text) { lib_.OutputText = std::move(Text); }

    TLexLib& LexLib() { return lib_; }
    const TLexLib& LexLib() const { return lib_; }

private:
    TLexLib lib_;
};

// The host routine for calls of functions the formula language does not
// define: the upper-cased name and the argument text ("1,x,6").
using TExprFunction = std::function<double(std::string_view Name, std::string_view Args)>;

// The parser. Owns its TYaccLib; Lexer is the host's.
class TYacc {
public:
    TLex* Lexer = nullptr;
    TExprValue TokenValue{};  // value of the last token, written by NextToken
    TExprFunction FunctionHandler;

    // Parses and evaluates one statement from Lexer. 0: accepted, and the
    // scanner's OutputText holds the result text; 1: rejected (syntax error, or
    // nesting beyond TYaccLib::MaxDepth), OutputText unchanged. Raises
    // Exception when Lexer is not set.
    int Parse();

    TYaccLib& YaccLib() { return lib_; }
    const TYaccLib& YaccLib() const { return lib_; }

    // Used by the generated parser.
    int ReadToken(TExprValue& Value);
    // Calls FunctionHandler; a result that is not a finite number raises like
    // the evaluator's own operations: EOverflow for an infinity, EInvalidOp
    // for NaN.
    double CallFunction(const TShortString& Name, const TShortString& Args);
    void SetResult(double Value) { result_ = Value; }

    // Stacks of the full depth for runs nested deeper than the few entries the
    // parser keeps on the machine stack: allocated on first use, kept for the
    // next runs of this object. A value is 256 bytes, so the full depth on the
    // machine stack would need over 256 KB of it.
    static constexpr int DeepStackEntries = TYaccLib::MaxDepth + 1;
    using TDeepState = int32_t;
    TDeepState* DeepStateStack();
    TExprValue* DeepValueStack();

private:
    TYaccLib lib_;
    double result_ = 0;
    std::unique_ptr<TDeepState[]> deepStates_;
    std::unique_ptr<TExprValue[]> deepValues_;
};

}  // namespace tavo
