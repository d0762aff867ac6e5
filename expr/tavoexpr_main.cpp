// tavoexpr: evaluates formulas from standard input or the command line with the
// demonstration program's function handler, one output line per formula.
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "expr/DemoFunctions.h"
#include "expr/Expr.h"
#include "platform/runtime/Encoding.h"

namespace {

// Turns each formula, given with -e or read from standard input, into one output line. main takes
// the texts one by one and hands them to Evaluate, which builds a new scanner and parser for each,
// so nothing carries over from one formula to the next. Evaluation errors end up as text in that
// line, and only the Accepted flag goes back to main, which bases the exit status of an -e run on
// it.
constexpr const char* kHelp =
    "Usage: tavoexpr [-e FORMULA]...\n"
    "       tavoexpr < FILE\n"
    "\n"
    "Evaluates formulas of the TavoGrid formula language and prints one line per formula:\n"
    "  the result text          when the formula is accepted (for example 9)\n"
    "  rejected                 when the grammar rejects it\n"
    "  error: CLASS: MESSAGE    when evaluation raises an exception\n"
    "                           (EConvertError, EZeroDivide, EInvalidOp, EOverflow, EScanError)\n"
    "\n"
    "Without -e, standard input is read line by line. A line ends at a line feed;\n"
    "everything before it, a carriage return included, is one formula text and is\n"
    "given to the scanner as it stands. The statement's closing \";\" is part of the\n"
    "text: write it yourself, as in\n"
    "  echo 'TESTFUNC(1 + 2 > 3 ? 2 : 3);' | tavoexpr\n"
    "\n"
    "  -e FORMULA   evaluate FORMULA (again with its \";\") instead of reading standard input;\n"
    "               may be given more than once\n"
    "  -h, --help   show this text\n"
    "\n"
    "Calls of functions the language does not define go to the demonstration handler:\n"
    "TESTFUNC(x) returns the square of x (its argument text converted with StrToFloat);\n"
    "every other name returns 0.\n"
    "\n"
    "Exit status: 0 when every formula given with -e was accepted (always 0 when reading\n"
    "standard input), 1 when one was rejected or raised an error, 2 for a usage error.\n";

// One output line for one formula; Accepted tells whether it gave a result.
std::string Evaluate(std::string_view Formula, bool& Accepted) {
    tavo::TLex lex;
    tavo::TYacc yacc;
    yacc.Lexer = &lex;
    yacc.FunctionHandler = tavo::DemoFunction;
    lex.SetInputText(tavo::Utf8ToUtf16(Formula));
    std::string out;
    Accepted = false;
    try {
        if (yacc.Parse() == 0) {
            out = tavo::Utf16ToUtf8(lex.OutputText());
            Accepted = true;
        } else {
            out = "rejected";
        }
    } catch (const tavo::Exception& e) {
        // Caught ahead of std::exception because this type can name its own class for the line.
        out = std::string("error: ") + e.ClassName() + ": " + e.Message();
    } catch (const std::exception& e) {
        out = std::string("error: Exception: ") + e.what();
    }
    // Exactly one line per formula, whatever a message holds.
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    bool fromArguments = false;
    bool allAccepted = true;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::cout << kHelp;
            return 0;
        }
        // The bound on i keeps argv[++i] inside the array, so a last -e without a formula falls
        // through to the usage error. The next word is taken as it is: "-e -h" evaluates "-h".
        if (arg == "-e" && i + 1 < argc) {
            fromArguments = true;
            bool accepted = false;
            std::cout << Evaluate(argv[++i], accepted) << '\n';
            allAccepted = allAccepted && accepted;
            continue;
        }
        std::cerr << "tavoexpr: " << (arg == "-e" ? "-e needs a formula" : "unknown argument: " + std::string(arg))
                  << "\nTry 'tavoexpr --help'.\n";
        // Arguments are handled in order, so the results of formulas before the bad argument are
        // already printed.
        return 2;
    }
    if (fromArguments) return allAccepted ? 0 : 1;

    std::string line;
    // getline drops the line feed and still yields a last line that lacks one. An empty line is
    // evaluated too, so output lines stay in step with input lines.
    while (std::getline(std::cin, line)) {
        bool accepted = false;
        std::cout << Evaluate(line, accepted) << '\n';
    }
    std::cout.flush();
    return 0;
}
