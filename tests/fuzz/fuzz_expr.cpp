// libFuzzer target for the formula scanner and parser (./dev fuzz).
//
// The input is used twice: as UTF-8 text (what tavoexpr and hosts pass) and as
// raw UTF-16 code units (unpaired surrogates, NULs, any carriage return layout).
// Any outcome is fine but a crash, a hang, a sanitizer report or an exception
// that is not the library's own.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "expr/Expr.h"
#include "platform/runtime/Encoding.h"

namespace {

double Handler(std::string_view Name, std::string_view Args) {
    if (Name == "N") return std::numeric_limits<double>::quiet_NaN();
    if (Name == "I") return -std::numeric_limits<double>::infinity();
    return static_cast<double>(Args.size());
}

void Evaluate(std::u16string Text) {
    tavo::TLex lex;
    tavo::TYacc yacc;
    yacc.Lexer = &lex;
    yacc.FunctionHandler = Handler;
    lex.SetInputText(std::move(Text));
    try {
        if (yacc.Parse() == 0 && lex.OutputText().empty()) __builtin_trap();
    } catch (const tavo::Exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    Evaluate(tavo::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(Data), Size)));
    std::u16string units(Size / 2, u'\0');
    std::memcpy(units.data(), Data, units.size() * 2);
    Evaluate(std::move(units));
    return 0;
}
