// Helpers shared by the formula evaluator tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "expr/Expr.h"
#include "platform/runtime/Encoding.h"

namespace tavo::test {

// A formula's outcome as tavoexpr prints it: the result text, "rejected", or
// "error: <ExceptionClass>" (the message is checked where it matters).
inline std::string Outcome(const std::u16string& Formula, TExprFunction Handler = nullptr) {
    TLex lex;
    TYacc yacc;
    yacc.Lexer = &lex;
    yacc.FunctionHandler = Handler ? std::move(Handler) : [](std::string_view, std::string_view) { return 0.0; };
    lex.SetInputText(Formula);
    try {
        return yacc.Parse() == 0 ? Utf16ToUtf8(lex.OutputText()) : "rejected";
    } catch (const Exception& e) {
        return std::string("error: ") + e.ClassName();
    }
}

inline std::string Outcome(std::string_view Formula, TExprFunction Handler = nullptr) {
    return Outcome(Utf8ToUtf16(Formula), std::move(Handler));
}

}  // namespace tavo::test
