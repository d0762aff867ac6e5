// One-shot formula evaluation, as a host does for a formula typed once: a new
// scanner and parser, the formula text put in, Parse, the result text read.
// muparser does the same work for the same formulas (SetExpr, then Eval once),
// measured in the same run.
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "expr/DemoFunctions.h"
#include "expr/Expr.h"
#include "platform/runtime/Encoding.h"

namespace {

struct Formula {
    const char* Tavo;
    const char* MuParser;  // the same computation in muparser's syntax
};

// Arithmetic, conditional, trigonometric and host calls.
const Formula kFormulas[] = {
    {"1 + 2 * 3;", "1 + 2 * 3"},
    {"(1 + 2) * (3 - 4) / 5;", "(1 + 2) * (3 - 4) / 5"},
    {"-2 * 3 + 4 / 8 - 1.5;", "-2 * 3 + 4 / 8 - 1.5"},
    {"1 - 2 - 3 - 4 - 5 - 6 - 7 - 8;", "1 - 2 - 3 - 4 - 5 - 6 - 7 - 8"},
    {"12345.678 * 0.001 + 42 / 7;", "12345.678 * 0.001 + 42 / 7"},
    {"2.5E3 * 4E-2;", "2.5e3 * 4e-2"},
    {"1 > 0 ? 5 : 2 + 1;", "(1 > 0 ? 5 : 2) + 1"},
    {"(1 > 0 OR 2 > 3) ? 1 : 0;", "(1 > 0 || 2 > 3) ? 1 : 0"},
    {"(2 > 1 AND 3 >= 2) ? 10 * 2 : 30;", "(2 > 1 && 3 >= 2) ? 10 * 2 : 30"},
    {"(NOT 1 > 2) ? 1 : 2;", "(1 <= 2) ? 1 : 2"},
    {"(1 <> 2) ? ((3 = 3) ? 4 : 5) : 6;", "(1 != 2) ? ((3 == 3) ? 4 : 5) : 6"},
    {"SIN(PI / 6) + COS(PI / 3);", "sin(_pi / 6) + cos(_pi / 3)"},
    {"TAN(0.5) * COTAN(0.5);", "tan(0.5) * (1 / tan(0.5))"},
    {"ARCSIN(0.5) + ARCCOS(0.5) + ARCTAN(1);", "asin(0.5) + acos(0.5) + atan(1)"},
    {"ARCCOTAN(2) * 2 + SIN(1) * SIN(1) + COS(1) * COS(1);", "atan(1 / 2) * 2 + sin(1) * sin(1) + cos(1) * cos(1)"},
    {"SQRT(16) + PI;", "sqrt(16) + _pi"},
    {"ABS(-3.5) + SQR(1.5);", "abs(-3.5) + 1.5^2"},
    {"ROUND(7 / 2) + TRUNC(-27 / 10);", "rint(7 / 2) + rint(-27 / 10)"},
    {"TESTFUNC(1 + 2 > 3 ? 2 : 3);", "TESTFUNC((1 + 2 > 3) ? 2 : 3)"},
    {"TESTFUNC(4) + TESTFUNC(0.5) * 2;", "TESTFUNC(4) + TESTFUNC(0.5) * 2"},
    {"SQRT(TESTFUNC(3) + TESTFUNC(4));", "sqrt(TESTFUNC(3) + TESTFUNC(4))"},
};
constexpr int kCount = sizeof kFormulas / sizeof kFormulas[0];

mu::value_type TestFunc(mu::value_type X) { return X * X; }

// Evaluates Formula once as the demonstration program does; false when rejected.
bool EvaluateOnce(const char* Formula, std::u16string& Result) {
    tavo::TLex lex;
    tavo::TYacc yacc;
    yacc.Lexer = &lex;
    yacc.FunctionHandler = tavo::DemoFunction;
    lex.SetInputText(tavo::Utf8ToUtf16(Formula));
    if (yacc.Parse() != 0) return false;
    Result = lex.OutputText();
    return true;
}

// A benchmark of formulas that fail would measure nothing: check them first.
void CheckFormulas() {
    for (const auto& f : kFormulas) {
        std::u16string result;
        if (!EvaluateOnce(f.Tavo, result)) {
            std::fprintf(stderr, "bench_expr: rejected: %s\n", f.Tavo);
            std::exit(1);
        }
        mu::Parser p;
        p.DefineFun("TESTFUNC", TestFunc);
        p.SetExpr(f.MuParser);
        p.Eval();
    }
}

void BM_OneShot_TavoGrid(benchmark::State& State) {
    std::u16string result;
    for (auto _ : State) {
        for (const auto& f : kFormulas) {
            EvaluateOnce(f.Tavo, result);
            benchmark::DoNotOptimize(result.data());
        }
    }
    State.SetItemsProcessed(State.iterations() * kCount);
}
BENCHMARK(BM_OneShot_TavoGrid);

// muparser with one parser object kept across formulas (its cheapest use).
void BM_OneShot_MuParser(benchmark::State& State) {
    mu::Parser p;
    p.DefineFun("TESTFUNC", TestFunc);
    for (auto _ : State) {
        for (const auto& f : kFormulas) {
            p.SetExpr(f.MuParser);
            benchmark::DoNotOptimize(p.Eval());
        }
    }
    State.SetItemsProcessed(State.iterations() * kCount);
}
BENCHMARK(BM_OneShot_MuParser);

// muparser with a new parser per formula, like the new TYacc and TLex above.
void BM_OneShot_MuParserNewParser(benchmark::State& State) {
    for (auto _ : State) {
        for (const auto& f : kFormulas) {
            mu::Parser p;
            p.DefineFun("TESTFUNC", TestFunc);
            p.SetExpr(f.MuParser);
            benchmark::DoNotOptimize(p.Eval());
        }
    }
    State.SetItemsProcessed(State.iterations() * kCount);
}
BENCHMARK(BM_OneShot_MuParserNewParser);

// The scanner alone over a long formula: the cost per token.
void BM_Scanner_Tokens(benchmark::State& State) {
    std::u16string text;
    for (int i = 0; i < 20; ++i) text += u"ARCTAN(x1) + 12.5E-3 * (y <= 2) - \r\n";
    int64_t tokens = 0;
    for (auto _ : State) {
        tavo::TLex lex;
        lex.SetInputText(text);
        tavo::TExprValue v;
        while (lex.NextToken(v) != tavo::tkEnd) ++tokens;
    }
    State.SetItemsProcessed(tokens);
}
BENCHMARK(BM_Scanner_Tokens);

}  // namespace

int main(int argc, char** argv) {
    CheckFormulas();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
