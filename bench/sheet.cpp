// Formula cells: full recalculation of a million formulas, one input changed at
// both ends of a million rows, a SUM over a million cells after one change,
// compiled evaluation beside TYacc parsing each time, and loading a million
// formula cells (with the memory they take).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "expr/DemoFunctions.h"
#include "expr/Expr.h"
#include "sheet/SheetCalc.h"

namespace {

using namespace tavo;

// TColumnsSource holds the input numbers, and a TSheetCalc built on it holds the formulas and
// reads the inputs back through the ISheetSource methods. An input change takes two steps in a
// fixed order: SetA stores the number, then CellChanged names the cell. The compiled and TYacc
// benchmarks use no sheet at all; they evaluate the same two formula texts.
constexpr int32_t Rows = 1000000;

// Columns A and B hold numbers; everything else is empty.
class TColumnsSource : public ISheetSource {
public:
    // Rows are counted from 1, so the vectors have one element more and element 0 stays unused.
    // Row 9 holds A = 9 and B = 9 % 7 = 2, which makes its product formula 20.
    TColumnsSource() : a_(Rows + 1), b_(Rows + 1) {
        for (int32_t r = 1; r <= Rows; ++r) {
            a_[r] = r;
            b_[r] = r % 7;
        }
    }
    int32_t ColCount() const override { return 27; }
    int32_t RowCount() const override { return Rows + 1; }
    TSheetValue ConstantValue(int32_t Col, int32_t Row) override {
        if (Col == 1) return TSheetValue::Of(a_[Row]);
        if (Col == 2) return TSheetValue::Of(b_[Row]);
        return TSheetValue::Empty();
    }
    // Top + Count must not exceed Rows + 1, as the range is not checked here.
    void ConstantValues(int32_t Col, int32_t Top, int32_t Count, TSheetValue* Out) override {
        if (Col != 1 && Col != 2) {
            std::fill_n(Out, Count, TSheetValue::Empty());
            return;
        }
        const std::vector<double>& v = Col == 1 ? a_ : b_;
        for (int32_t i = 0; i < Count; ++i) Out[i] = TSheetValue::Of(v[Top + i]);
    }
    // For a column other than A and B only Kinds is filled and Numbers is left as it was, so a
    // caller must look at the kind before using a number.
    void ConstantNumbers(int32_t Col, int32_t Top, int32_t Count, double* Numbers, TSheetValueKind* Kinds) override {
        if (Col != 1 && Col != 2) {
            std::fill_n(Kinds, Count, TSheetValueKind::Empty);
            return;
        }
        const std::vector<double>& v = Col == 1 ? a_ : b_;
        std::copy_n(v.data() + Top, Count, Numbers);
        std::fill_n(Kinds, Count, TSheetValueKind::Number);
    }
    // Changes the stored number only; the calc learns of it through CellChanged.
    void SetA(int32_t Row, double V) { a_[Row] = V; }

private:
    std::vector<double> a_, b_;
};

// Column C: =A{n}*2+B{n} in every row.
std::unique_ptr<TSheetCalc> LoadProducts(TColumnsSource& Source) {
    auto calc = std::make_unique<TSheetCalc>(Source);
    // Automatic calculation is off while the million formulas go in and is switched on again
    // before the calc is handed out.
    calc->SetAutoCalculate(false);
    for (int32_t r = 1; r <= Rows; ++r) {
        std::string n = std::to_string(r);
        // The text goes in without the leading equals sign: row 5 gets A5*2+B5.
        calc->SetFormula(3, r, "A" + n + "*2+B" + n);
    }
    calc->SetAutoCalculate(true);
    return calc;
}

void BM_FullRecalculation(benchmark::State& State) {
    TColumnsSource source;
    auto calc = LoadProducts(source);
    for (auto _ : State) calc->Recalculate();
    State.SetItemsProcessed(State.iterations() * Rows);
    State.counters["formulas_per_s"] = benchmark::Counter(static_cast<double>(State.iterations()) * Rows,
                                                          benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullRecalculation)->Unit(benchmark::kMillisecond);

// One input cell read by its row's product and by ten more formulas.
void BM_OneInputChange(benchmark::State& State) {
    const int32_t row = static_cast<int32_t>(State.range(0));
    TColumnsSource source;
    auto calc = LoadProducts(source);
    // The ten formulas go into column D from the input's own row down. For 999990 the last one is
    // in row 999999, still inside the sheet; a start above 999991 would run past the last row.
    for (int32_t k = 0; k < 10; ++k)
        calc->SetFormula(4, row + k, "A$" + std::to_string(row) + "+" + std::to_string(k));
    double v = 0;
    for (auto _ : State) {
        // The number must be stored first, since CellChanged passes only the position. Counting v
        // up makes every call follow a real change.
        source.SetA(row, ++v);
        calc->CellChanged(1, row);
    }
    State.counters["row"] = row;
}
BENCHMARK(BM_OneInputChange)->Arg(10)->Arg(999990)->Unit(benchmark::kMicrosecond);

void BM_SumOfAMillionAfterOneChange(benchmark::State& State) {
    TColumnsSource source;
    TSheetCalc calc(source);
    // E1 lies outside the range it sums, so the formula does not depend on itself. It is the only
    // formula here, as LoadProducts is not used.
    calc.SetFormula(5, 1, "SUM(A1:A1000000)");
    double v = 0;
    for (auto _ : State) {
        source.SetA(500000, ++v);
        calc.CellChanged(1, 500000);
    }
    benchmark::DoNotOptimize(calc.Value(5, 1));
}
BENCHMARK(BM_SumOfAMillionAfterOneChange)->Unit(benchmark::kMillisecond);

// 1 + 2 * 3 is 7, so both comparisons hold and the first branch gives 4 + 2 * PI, about 10.28; the
// ROUND branch is not the result.
constexpr const char* SideBySideFormula = "(1 + 2 * 3 > 4 AND 2 > 1) ? SQRT(16) + PI * 2 : ROUND(7 / 2)";

// Stands in for a sheet where the evaluator requires a reader; neither formula text refers to a
// cell.
class TNoCells : public ISheetCellReader {
public:
    int32_t ColCount() const override { return 2; }
    int32_t RowCount() const override { return 2; }
    TSheetValue CellValue(int32_t, int32_t) override { return {}; }
};

constexpr const char* ShortFormula = "2 * 3 + 1";

const char* SideBySide(int64_t Which) { return Which == 0 ? ShortFormula : SideBySideFormula; }

void BM_CompiledEvaluation(benchmark::State& State) {
    // Compiled once before the loop, so only Evaluate is timed.
    TFormulaCompileResult compiled = CompileFormula(SideBySide(State.range(0)), 1, 1);
    TFormulaEvaluator evaluator;
    TNoCells cells;
    for (auto _ : State) benchmark::DoNotOptimize(evaluator.Evaluate(*compiled.Code, 1, 1, cells).Number);
}
BENCHMARK(BM_CompiledEvaluation)->Arg(0)->Arg(1);

void BM_TYaccParseEachTime(benchmark::State& State) {
    const std::u16string text = [&] {
        std::string s = std::string(SideBySide(State.range(0))) + ";";
        // Widens byte by byte, which is right only while the formulas are plain ASCII; a
        // multi-byte UTF-8 character would be split into several units.
        return std::u16string(s.begin(), s.end());
    }();
    for (auto _ : State) {
        // A new lexer and parser in each pass, so their construction is part of the measured cost.
        TLex lex;
        TYacc yacc;
        yacc.Lexer = &lex;
        yacc.FunctionHandler = DemoFunction;
        lex.SetInputText(text);
        benchmark::DoNotOptimize(yacc.Parse());
    }
}
BENCHMARK(BM_TYaccParseEachTime)->Arg(0)->Arg(1);

// Entering a million formula cells and building their dependency graph (the first
// full recalculation orders them); bytes per formula above the cells themselves.
void BM_LoadAMillionFormulas(benchmark::State& State) {
    TColumnsSource source;
    double bytes = 0;
    size_t codes = 0;
    for (auto _ : State) {
        auto calc = LoadProducts(source);
        // Reading the counters and freeing the calc stay out of the time. Without the reset here,
        // the destructor would run at the end of the pass with the clock going again.
        State.PauseTiming();
        bytes = static_cast<double>(calc->MemoryUsage()) / Rows;
        codes = calc->CodeCount();
        calc.reset();
        State.ResumeTiming();
    }
    State.counters["bytes_per_formula"] = bytes;
    State.counters["shared_codes"] = static_cast<double>(codes);
}
BENCHMARK(BM_LoadAMillionFormulas)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Defines main, so this file cannot be linked into one program with bench/print.cpp, which defines
// it too.
BENCHMARK_MAIN();
