// Generated inputs: random well-formed formulas against their known values,
// and bad input of every kind (random bytes, NUL characters, long lines, deep
// nesting, random fragments of the language) that must end in a result, a
// rejection or one of the library's exceptions: never a crash or a hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "expr/Expr.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/RunTime.h"

namespace tavo {
namespace {

// Builds a random formula from an expression tree and computes its value
// from the tree, independently of the parser. Every operator is written in
// parentheses, so the value does not depend on binding; what is checked is that
// the parser builds the tree the text describes and evaluates every rule on
// the right operands.
class FormulaGenerator {
public:
    explicit FormulaGenerator(unsigned Seed) : rng_(Seed) {}

    // Tokens of a statement and its value.
    double Statement(std::vector<std::string>& Tokens) {
        double v = Num(Tokens, 0);
        Tokens.push_back(";");
        return v;
    }

    int Pick(int N) { return std::uniform_int_distribution<int>(0, N - 1)(rng_); }

private:
    std::string Keyword(std::string K) {
        // Keywords are found in any letter case.
        for (char& c : K)
            if (Pick(3) == 0) c = static_cast<char>(c - 'A' + 'a');
        return K;
    }

    double Num(std::vector<std::string>& T, int Depth) {
        int choice = Depth >= 5 ? 0 : Pick(9);
        auto wrap = [&](auto body) {
            T.push_back("(");
            double v = body();
            T.push_back(")");
            return v;
        };
        switch (choice) {
            case 0: {
                int n = Pick(21);
                T.push_back(std::to_string(n));
                return n;
            }
            case 1: return wrap([&] { double a = Num(T, Depth + 1); T.push_back("+"); return a + Num(T, Depth + 1); });
            case 2: return wrap([&] { double a = Num(T, Depth + 1); T.push_back("-"); return a - Num(T, Depth + 1); });
            case 3: return wrap([&] { double a = Num(T, Depth + 1); T.push_back("*"); return a * Num(T, Depth + 1); });
            case 4: return wrap([&] { T.push_back("-"); return -Num(T, Depth + 1); });
            case 5:
                return wrap([&] {
                    T.push_back("(");
                    bool c = Cond(T, Depth + 1);
                    T.push_back(")");
                    T.push_back("?");
                    double a = Num(T, Depth + 1);
                    T.push_back(":");
                    double b = Num(T, Depth + 1);
                    return c ? a : b;
                });
            case 6: {
                T.push_back(Keyword("ABS"));
                return wrap([&] { return std::fabs(Num(T, Depth + 1)); });
            }
            case 7: {
                // The host function G returns the number of its arguments.
                T.push_back("g");
                T.push_back("(");
                int args = 1 + Pick(3);
                for (int i = 0; i < args; ++i) {
                    if (i) T.push_back(",");
                    if (Pick(2)) T.push_back("name" + std::to_string(i)); else Num(T, Depth + 1);
                }
                T.push_back(")");
                return args;
            }
            default: {
                T.push_back(Keyword("SQR"));
                return wrap([&] { double a = Num(T, Depth + 1); return a * a; });
            }
        }
    }

    bool Cond(std::vector<std::string>& T, int Depth) {
        int choice = Depth >= 5 ? 0 : Pick(4);
        if (choice == 0) {
            static const char* ops[] = {">", ">=", "=", "<", "<=", "<>"};
            int op = Pick(6);
            double a = Num(T, Depth + 1);
            T.push_back(ops[op]);
            double b = Num(T, Depth + 1);
            switch (op) {
                case 0: return a > b;
                case 1: return a >= b;
                case 2: return a == b;
                case 3: return a < b;
                case 4: return a <= b;
                default: return a != b;
            }
        }
        T.push_back("(");
        bool v;
        if (choice == 3) {
            T.push_back(Keyword("NOT"));
            v = !Cond(T, Depth + 1);
        } else {
            bool a = Cond(T, Depth + 1);
            T.push_back(Keyword(choice == 1 ? "AND" : "OR"));
            bool b = Cond(T, Depth + 1);
            v = choice == 1 ? a && b : a || b;
        }
        T.push_back(")");
        return v;
    }

    std::mt19937 rng_;
};

// Joins tokens with blanks, starting a new line (CR LF) before a line would
// reach the 255-byte limit.
std::u16string Join(const std::vector<std::string>& Tokens) {
    std::string text, line;
    for (const auto& t : Tokens) {
        if (line.size() + t.size() + 1 > 200) {
            text += line + "\r\n";
            line.clear();
        }
        line += t + " ";
    }
    return Utf8ToUtf16(text + line);
}

double CountArguments(std::string_view, std::string_view Args) {
    return 1 + static_cast<double>(std::count(Args.begin(), Args.end(), ','));
}

TEST(Robustness, RandomWellFormedFormulasEvaluateToTheirTreeValue) {
    FormulaGenerator gen(20240601);
    for (int i = 0; i < 3000; ++i) {
        std::vector<std::string> tokens;
        double expected = gen.Statement(tokens);
        TLex lex;
        TYacc yacc;
        yacc.Lexer = &lex;
        yacc.FunctionHandler = CountArguments;
        lex.SetInputText(Join(tokens));
        ASSERT_EQ(yacc.Parse(), 0) << Utf16ToUtf8(Join(tokens));
        ASSERT_EQ(Utf16ToUtf8(lex.OutputText()), FloatToStr(expected)) << Utf16ToUtf8(Join(tokens));
    }
}

// Runs one input; any exception other than the library's fails the test.
void Survives(const std::u16string& Input) {
    TLex lex;
    TYacc yacc;
    yacc.Lexer = &lex;
    yacc.FunctionHandler = [](std::string_view Name, std::string_view Args) {
        if (Name == "N") return std::numeric_limits<double>::quiet_NaN();
        if (Name == "I") return std::numeric_limits<double>::infinity();
        return static_cast<double>(Args.size()) - 3;
    };
    lex.SetInputText(Input);
    try {
        if (yacc.Parse() == 0) {
            std::string out = Utf16ToUtf8(lex.OutputText());
            double v;
            bool number = std::from_chars(out.data(), out.data() + out.size(), v).ptr == out.data() + out.size();
            ASSERT_TRUE(!out.empty() && (number || out == "NAN" || out == "INF" || out == "-INF")) << out;
        }
    } catch (const Exception&) {
        // EConvertError, EZeroDivide, EInvalidOp, EOverflow, EScanError
    }
}

TEST(Robustness, RandomBytesAndCodeUnits) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(0, 255), unit(0, 0xFFFF), length(0, 700);
    for (int i = 0; i < 3000; ++i) {
        int n = length(rng);
        std::string bytes;
        std::u16string units;
        for (int k = 0; k < n; ++k) {
            bytes += static_cast<char>(byte(rng));
            units += static_cast<char16_t>(k % 3 == 0 ? unit(rng) : byte(rng));
        }
        Survives(Utf8ToUtf16(bytes));
        Survives(units);
    }
}

TEST(Robustness, RandomFragmentsOfTheLanguage) {
    const std::vector<std::string> fragments = {
        "(", ")", "((", "))", "1", "2.5", "0", ".", "..", "1.", ".5", "e", "E", "1e5", "e+5", ".e5", "1e308", "1E-320",
        "9e18", "+", "-", "*", "/", ">", ">=", "<", "<=", "=", "<>", "?", ":", ",", ";", " ", "\t", "\r", "\n",
        "\r\n", "OR", "and", "Not", "PI", "SQRT(", "sqr(", "ROUND(", "trunc(", "COTAN(", "ARCCOTAN(", "arcsin(",
        "ARCCOS(", "SIN(", "COS(", "TAN(", "ABS(", "ARCTAN(", "IIF(", "F(", "N(", "I(", "x", "_", "$", "公",
        std::string(1, '\0'), std::string(120, 'a'), std::string(90, '9'),
    };
    std::mt19937 rng(11);
    std::uniform_int_distribution<size_t> pick(0, fragments.size() - 1);
    std::uniform_int_distribution<int> length(1, 80);
    for (int i = 0; i < 6000; ++i) {
        std::string text;
        int n = length(rng);
        for (int k = 0; k < n; ++k) text += fragments[pick(rng)];
        Survives(Utf8ToUtf16(text));
    }
}

TEST(Robustness, LongLinesAndDeepNesting) {
    const std::u16string lines[] = {
        std::u16string(100000, u'('),
        std::u16string(100000, u'-') + u"1;",
        std::u16string(100000, u'1'),
        std::u16string(100000, u'a'),
        std::u16string(100000, u' ') + u"1;",
        std::u16string(100000, u'\0'),
    };
    for (const auto& line : lines) Survives(line);
    // The same, broken into lines of 200 characters.
    for (char16_t c : {u'(', u'-', u'x', u',', u'?'}) {
        std::u16string text;
        for (int i = 0; i < 500; ++i) text += std::u16string(200, c) + u"\r\n";
        Survives(text + u"1;");
    }
}

}  // namespace
}  // namespace tavo
