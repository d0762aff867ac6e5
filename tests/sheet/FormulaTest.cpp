// The sheet dialect: formulas and the texts of their values over a small sheet,
// refusals, the formula language's own results, and hostile input.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "expr/DemoFunctions.h"
#include "expr/Expr.h"
#include "platform/runtime/Exceptions.h"
#include "sheet/Formula.h"
#include "sheet/SheetTestSupport.h"

namespace tavo {
namespace {

using test::TMapCells;

// A1..A6: 1, 2, 3, "abc", empty, TRUE      B1..B4: 10, 20, 30, "7"
// C1..C3: apple, banana, cherry            D1..D3: 1.5, 2.5, 3.5
// E1..E3: 1, 5, 10                         F1..F3: low, mid, high
// G5: #DIV/0!
// 26 columns (A..Z) and 100 rows.
class FormulaTest : public ::testing::Test {
protected:
    // A5 gets no value, and the cases on empty cells rely on that: A5+1 gives 1, and A5 equals
    // both 0 and the empty text.
    FormulaTest() {
        for (int r = 1; r <= 3; ++r) {
            cells.Number(1, r, r);
            cells.Number(2, r, 10.0 * r);
        }
        cells.Text(1, 4, "abc");
        cells.Value(1, 6, TSheetValue::OfBoolean(true));
        cells.Text(2, 4, "7");
        cells.Text(3, 1, "apple");
        cells.Text(3, 2, "banana");
        cells.Text(3, 3, "cherry");
        cells.Number(4, 1, 1.5);
        cells.Number(4, 2, 2.5);
        cells.Number(4, 3, 3.5);
        cells.Number(5, 1, 1);
        cells.Number(5, 2, 5);
        cells.Number(5, 3, 10);
        cells.Text(6, 1, "low");
        cells.Text(6, 2, "mid");
        cells.Text(6, 3, "high");
        cells.Value(7, 5, TSheetValue::OfError(TSheetError::Div0));
    }
    // Returns the text of the result and drops the returned value, so errors are compared by their
    // texts too. The formula is placed at 8, 10, a cell the fixture leaves unset.
    std::string Eval(std::string_view Formula, const TSheetFunction& Host = {}) {
        std::string out;
        EvaluateFormulaText(Formula, 8, 10, cells, Host, out);
        return out;
    }
    // The default counts of 27 and 101 include an index 0 that no reference names, so Z and row
    // 100 are the last valid ones: A100 reads as empty, A101 gives #REF!.
    TMapCells cells;
};

struct Case {
    const char* Formula;
    const char* Expected;
};

TEST_F(FormulaTest, FormulasGiveTheirValues) {
    // The ":" of a conditional binds tighter than arithmetic: 1 > 0 ? 5 : 2 + 1 is (1 > 0 ? 5 : 2)
    // + 1, so 6. Texts and booleans count in SUM only when written as arguments: SUM(1, "7", TRUE)
    // is 9, but SUM(A1, B4, TRUE) is 2 because the text in B4 is skipped. ROUND with one argument
    // takes a half to the even neighbour, 2.5 to 2; with two it goes away from zero, to 3. SUMIF
    // stretches a single sum cell to the size of the criteria range, so D1 stands for D1:D3 and
    // gives 1.5 + 3.5.
    const Case cases[] = {
        // The formula language's operators and binding.
        {"1+2*3", "7"},
        {"1 - 2 - 3", "-4"},
        {"-2*3", "-6"},
        {"-2+3", "1"},
        {"8/2/2", "2"},
        {"1 > 0 ? 5 : 2 + 1", "6"},
        {"1 > 0 ? 5 : 2 * 3", "15"},
        {"0 > 1 ? 5 : -2 * 3", "-6"},
        {"(1 > 0 OR 2 > 3) ? 1 : 0", "1"},
        {"(2 > 1 AND 3 > 2) ? 1 : 0", "1"},
        {"(NOT 1 > 2) ? 1 : 2", "1"},
        {"1 > 0 ? 2 > 1 ? 3 : 4 : 5", "3"},
        {"SQRT(16) + PI", "7.14159265358979"},
        {"ROUND(5/2) + ROUND(7/2)", "6"},
        {"TRUNC(-27/10)", "-2"},
        {"sqr(3)", "9"},
        {"2^10", "1024"},
        {"-2^2", "-4"},
        {"TRUE+1", "2"},
        // References in every form, and letter case.
        {"A1+A2*A3", "7"},
        {"$A$1+A$2+$A3", "6"},
        {"a1+b1", "11"},
        {"A5+1", "1"},
        {"B4*2", "14"},
        // Ranges, whole columns and rows.
        {"SUM(A1:A3)", "6"},
        {"SUM(A3:A1)", "6"},
        {"SUM(A1:A6)", "6"},
        {"SUM(A1:B3)", "66"},
        {"SUM(A:A)", "6"},
        {"SUM($A:$B)", "66"},
        {"SUM(1:1)", "13.5"},
        {"SUM(A1, B4, TRUE)", "2"},
        {"SUM(1, \"7\", TRUE)", "9"},
        {"SUM(A4)", "0"},
        {"SUM(1,,2)", "3"},
        {"AVERAGE(A1:A3)", "2"},
        {"AVERAGE(A1:A3, 10)", "4"},
        {"MIN(A1:B3)", "1"},
        {"MAX(A1:B3)", "30"},
        {"MIN(A4:A5)", "0"},
        {"COUNT(A1:B4)", "6"},
        {"COUNT(A4, 2, \"3\", \"x\")", "2"},
        {"COUNTA(A1:A6)", "5"},
        // Rounding: one argument as the formula language, two as spreadsheets.
        {"ROUND(2.5)", "2"},
        {"ROUND(2.5, 0)", "3"},
        {"ROUND(-2.5, 0)", "-3"},
        {"ROUND(1.005, 2)", "1.01"},
        {"ROUND(1234.5, -2)", "1200"},
        {"ABS(-3)", "3"},
        {"INT(-2.5)", "-3"},
        {"MOD(7, 3)", "1"},
        {"MOD(-7, 3)", "2"},
        // Logic.
        {"IF(A1>0, \"pos\", \"neg\")", "pos"},
        {"IF(A1<0, 1)", "FALSE"},
        {"IIF(A1<0, 1, 2)", "2"},
        {"AND(TRUE, A1>0)", "TRUE"},
        {"AND(A1:A3)", "TRUE"},
        {"OR(FALSE, 0)", "FALSE"},
        {"NOT(A1)", "FALSE"},
        {"NOT A1 > 5", "TRUE"},
        {"A1 > 0 AND A2 > 0", "TRUE"},
        // Criteria.
        {"SUMIF(A1:A3, \">1\")", "5"},
        {"SUMIF(C1:C3, \"b*\", D1:D3)", "2.5"},
        {"SUMIF(C1:C3, \"<>banana\", D1)", "5"},
        {"COUNTIF(A1:B3, \">=3\")", "4"},
        {"COUNTIF(C1:C3, \"APPLE\")", "1"},
        {"COUNTIF(C1:C3, \"?????\")", "1"},
        {"COUNTIF(A1:A3, 2)", "1"},
        {"COUNTIF(A1:A6, \"\")", "1"},
        // Lookups.
        {"VLOOKUP(\"banana\", C1:D3, 2, FALSE)", "2.5"},
        {"VLOOKUP(\"Cherry\", C1:D3, 2, 0)", "3.5"},
        {"VLOOKUP(7, E1:F3, 2)", "mid"},
        {"VLOOKUP(10, E1:F3, 2, TRUE)", "high"},
        // Texts.
        {"CONCAT(\"a\", A1, \"-\", C1:C2)", "a1-applebanana"},
        {"\"x\" & A1 & TRUE", "x1TRUE"},
        {"\"say \"\"hi\"\"\"", "say \"hi\""},
        {"1 & 2 + 3", "15"},
        {"\"abc\" = \"ABC\"", "TRUE"},
        {"1 < \"a\"", "TRUE"},
        {"A5 = 0", "TRUE"},
        {"A5 = \"\"", "TRUE"},
        {"C1 < C2", "TRUE"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.Formula), c.Expected) << c.Formula;
}

TEST_F(FormulaTest, ErrorsAreValuesWithTheirTexts) {
    // Errors pass through operators and comparisons, so an overflowing condition gives #NUM!
    // instead of choosing a branch. IF ignores an error in the branch it does not take, and COUNT
    // skips error cells where SUM returns them. A range partly outside the sheet is cut to it, as
    // Z99:AB200 is, while one wholly outside gives #REF!. An empty cell chosen by a conditional
    // stays empty and does not turn into 0.
    const Case cases[] = {
        {"1/0", "#DIV/0!"},
        {"MOD(1, 0)", "#DIV/0!"},
        {"AVERAGE(A4)", "#DIV/0!"},
        {"COTAN(0)", "#DIV/0!"},
        {"SQRT(-1)", "#NUM!"},
        {"1E308*10", "#NUM!"},
        {"1E308*10 > 0 ? 1 : 2", "#NUM!"},
        {"1 > 0 ? 1 : 1/0", "#DIV/0!"},  // the ":" binds tightest
        {"1 > 0 ? 1 : (1/0)", "1"},
        {"-(1E308*10) < 0 ? 1 : 2", "#NUM!"},
        {"A5 + 1 > 0 ? A5 : 2", ""},
        {"A6 * 2", "2"},
        {"ROUND(1E19)", "#NUM!"},
        {"G5 + 1", "#DIV/0!"},
        {"SUM(A1:G5)", "#DIV/0!"},
        {"COUNT(G5, A1)", "1"},
        {"IF(G5, 1, 2)", "#DIV/0!"},
        {"IF(A1, 1, G5)", "1"},
        {"NOSUCH(1)", "#NAME?"},
        {"foo", "#NAME?"},
        {"foo + 1", "#NAME?"},
        {"A4 * 2", "#VALUE!"},
        {"IF(A4, 1, 2)", "#VALUE!"},
        {"A1:B2", "#VALUE!"},
        {"A1:B2 + 1", "#VALUE!"},
        {"SUMIF(A1, 1)", "1"},
        {"SUMIF(1, 1)", "#VALUE!"},
        {"Z1", ""},
        {"IV1000", "#REF!"},
        {"A100", ""},
        {"A101", "#REF!"},
        {"SUM(AA1:AB2)", "#REF!"},
        {"SUM(Z99:AB200)", "0"},
        {"#REF! + 1", "#REF!"},
        {"#n/a", "#N/A"},
        {"VLOOKUP(\"kiwi\", C1:D3, 2, FALSE)", "#N/A"},
        {"VLOOKUP(0, E1:F3, 2)", "#N/A"},
        {"VLOOKUP(5, E1:F3, 3)", "#REF!"},
        {"VLOOKUP(5, E1:F3, 0)", "#VALUE!"},
        {"\"a\" & G5", "#DIV/0!"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.Formula), c.Expected) << c.Formula;
}

TEST_F(FormulaTest, HostFunctionsGetTheFormulaLanguagesArgumentText) {
    std::vector<std::pair<std::string, std::string>> calls;
    // Both arguments are views, so the strings built here keep the calls for the comparison after
    // evaluation has ended.
    TSheetFunction record = [&](std::string_view Name, std::string_view Args) {
        calls.emplace_back(Name, Args);
        return 2.0;
    };
    // The unknown name x reaches the host as its own text, whereas 2*3 is computed first. Function
    // names arrive in upper case, and each call returns 2, so the sum is 4.
    EXPECT_EQ(Eval("f(1, x, 2*3) + F()", record), "4");
    EXPECT_EQ(Eval("g(,)", record), "2");
    EXPECT_EQ(Eval("h(A1, C1, 1 > 0)", record), "2");
    // Four calls from three formulas, in order of evaluation. F() passes an empty text, while g(,)
    // passes the bare comma between its two empty arguments.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"F", "1,x,6"}, {"F", ""}, {"G", ","}, {"H", "1,apple,TRUE"}};
    EXPECT_EQ(calls, expected);

    // The condition 3 > 3 is false, so the handler gets 3 and its answer is 9.
    EXPECT_EQ(Eval("TESTFUNC(1 + 2 > 3 ? 2 : 3)", DemoFunction), "9");
    // A handler's failures and non-finite results become error values.
    EXPECT_EQ(Eval("TESTFUNC(1E200)", DemoFunction), "#NUM!");
    EXPECT_EQ(Eval("TESTFUNC(\"x\")", DemoFunction), "#VALUE!");
    EXPECT_EQ(Eval("f(1)", [](std::string_view, std::string_view) -> double { throw EZeroDivide("z"); }), "#DIV/0!");
    // Not a number gives #NUM! when it comes from a handler, unlike 0 / 0 written in a formula,
    // which is #DIV/0!.
    EXPECT_EQ(Eval("f(1)", [](std::string_view, std::string_view) { return 0.0 / 0.0; }), "#NUM!");
    // A range has no single argument text, so the call gives an error value.
    EXPECT_EQ(Eval("f(A1:A2)", record), "#VALUE!");
    EXPECT_EQ(Eval("f(G5)", record), "#DIV/0!");
}

TEST_F(FormulaTest, RefusedFormulasSayWhy) {
    // Wrong argument counts are refused at compile time, as in ROUND(1,2,3) or PI(1), but an
    // unknown function is not: NOSUCH(1) evaluates to #NAME?. Likewise the literal 1e999 is
    // refused, while the product 1E308*10 evaluates to #NUM!.
    const char* refused[] = {
        "", "1+", "(1", "1)", "()", "1 ? 2", "1 : 2", "SUM(1", "SUM()", "ROUND(1,2,3)", "1 2", "\"abc", "$", "$A",
        "#FOO", "A1 B1", "1,2", "AND 1", "1 OR", "@", "中", ".", "1e999", "IF(1)", "PI(1)",
    };
    for (const char* f : refused) {
        TFormulaCompileResult r = CompileFormula(f, 1, 1);
        EXPECT_FALSE(r.Ok()) << f;
        EXPECT_FALSE(r.Message.empty()) << f;
        EXPECT_EQ(Eval(f), "#ERROR!") << f;
    }
    TFormulaCompileResult r = CompileFormula("1 + (2 * )", 1, 1);
    // Offsets count from 0, so 9 is the closing bracket, found where an operand is needed.
    EXPECT_EQ(r.ErrorOffset, 9u);
}

// Every formula of the formula language's golden file that it accepts gives the
// same text in the dialect, its exceptions the matching error values.
TEST_F(FormulaTest, TheFormulaLanguagesResultsStand) {
    std::ifstream in(std::string(TAVOEXPR_GOLDEN_DIR) + "/formulas.txt");
    ASSERT_TRUE(in);
    std::string line;
    int compared = 0;
    while (std::getline(in, line)) {
        // Takes only lines with exactly one semicolon, at the very end, so each line holds one
        // complete formula.
        if (line.empty() || line.back() != ';' || line.find(';') != line.size() - 1) continue;
        TLex lex;
        TYacc yacc;
        yacc.Lexer = &lex;
        yacc.FunctionHandler = DemoFunction;
        // Widens char by char, which gives the right text for ASCII lines.
        lex.SetInputText(std::u16string(line.begin(), line.end()));
        std::string expected;
        try {
            // A nonzero result means the formula language itself refuses the line, so there is
            // nothing to compare.
            if (yacc.Parse() != 0) continue;
            expected.assign(lex.OutputText().begin(), lex.OutputText().end());
        } catch (const EZeroDivide&) {
            // Handlers are tried in order, so the specific exceptions have to stand before the
            // general one, which skips the line.
            expected = "#DIV/0!";
        } catch (const EInvalidOp&) {
            expected = "#NUM!";
        } catch (const EOverflow&) {
            expected = "#NUM!";
        } catch (const Exception&) {
            continue;  // numbers and lines the dialect reads by its own rules
        }
        // Decided otherwise on purpose: 0 / 0 is a division by zero in a sheet.
        if (line == "0 / 0;") expected = "#DIV/0!";
        // The semicolon ends a formula in the golden file only, so it is cut off for the dialect.
        // Both sides use the same host function, which leaves the two evaluators as the
        // difference.
        EXPECT_EQ(Eval(std::string_view(line).substr(0, line.size() - 1), DemoFunction), expected) << line;
        ++compared;
    }
    // Guards against a run that passes because nearly every line was skipped.
    EXPECT_GT(compared, 20);
}

TEST_F(FormulaTest, RelativeReferencesCompileToSharedCode) {
    // Seen from C1, A1 is two columns to the left in the same row, just as A7 is seen from C7. The
    // code is therefore equal for a and b, while $B$7 in c differs from $B$1.
    TFormulaCompileResult a = CompileFormula("A1*2+$B$1", 3, 1);
    TFormulaCompileResult b = CompileFormula("a7*2+$B$1", 3, 7);
    TFormulaCompileResult c = CompileFormula("A7*2+$B$7", 3, 7);
    ASSERT_TRUE(a.Ok() && b.Ok() && c.Ok());
    EXPECT_EQ(*a.Code, *b.Code);
    EXPECT_FALSE(*a.Code == *c.Code);
    std::vector<TFormulaArea> areas;
    // The code holds relative positions, so the cell has to be given again to get real ones: from
    // row 7 the first area is A7, while $B$1 stays in row 1.
    FormulaAreas(*b.Code, 3, 7, areas);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].Left, 1);
    EXPECT_EQ(areas[0].Top, 7);
    EXPECT_EQ(areas[1].Left, 2);
    EXPECT_EQ(areas[1].Top, 1);
    areas.clear();
    // The corners of B5:A1 are put in order, giving right column 2 and bottom row 5. Compiling
    // knows no sheet size, so a whole column runs down to MaxRefRow.
    FormulaAreas(*CompileFormula("SUM(B5:A1) + SUM(C:C)", 1, 1).Code, 1, 1, areas);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].Right, 2);
    EXPECT_EQ(areas[0].Bottom, 5);
    EXPECT_EQ(areas[1].Bottom, MaxRefRow);
}

// Hostile input: bounded time, no recursion, a clear refusal.
struct TStress {
    std::string Formula;
    // RunStress overwrites this, so the value given in the list of cases is no expectation; those
    // are checked at the end of the test.
    bool Ok;
    std::string Value;
};

// Makes no test assertions itself; it stores the outcomes in the vector for the caller to check.
void* RunStress(void* P) {
    auto* cases = static_cast<std::vector<TStress>*>(P);
    TMapCells cells;
    for (TStress& s : *cases) {
        TSheetValue v = EvaluateFormulaText(s.Formula, 1, 1, cells, {}, s.Value);
        // Only a syntax error counts as refused; any other error value would mean that the formula
        // compiled.
        s.Ok = !(v.IsError() && v.Error == TSheetError::Syntax);
    }
    return nullptr;
}

TEST(FormulaLimits, HostileFormulasAreRefusedOnASmallStack) {
    std::string sum = "1";
    while (sum.size() + 2 <= MaxFormulaLength) sum += "+1";
    // The checks below go by index, so new cases belong at the end: these are 0 to 5, and the
    // three added later are 6 to 8.
    std::vector<TStress> cases = {
        {std::string(100000, '1'), false, {}},
        {std::string(10000, '(') + "1" + std::string(10000, ')'), false, {}},
        {std::string(MaxFormulaNesting, '(') + "1" + std::string(MaxFormulaNesting, ')'), true, {}},
        {std::string(5000, '-') + "1", true, {}},
        {sum, true, {}},
        {"SUM(" + std::string(9000, '1') + ")", false, {}},
    };
    std::string deepCalls;
    for (int i = 0; i < 10000; ++i) deepCalls += "ABS(";
    cases.push_back({deepCalls, false, {}});
    // On the empty sheet the first three terms are 0 and the comparison of two empty texts is
    // TRUE, which adds as 1.
    cases.push_back({"SUM(A1:Z100) + COUNTIF(A1:Z100, \">0\") + COUNTA(A:A) + (CONCAT(A1:B50) = \"\")", true, {}});
    std::string nestedIf;
    for (int i = 0; i < 200; ++i) nestedIf += "IF(1,";
    nestedIf += "7" + std::string(200, ')');
    cases.push_back({nestedIf, false, {}});

    // Returns after the thread has ended, so the results can be read without a lock.
    test::RunOnSmallStack([&] { RunStress(&cases); });

    EXPECT_FALSE(cases[0].Ok);
    EXPECT_EQ(cases[0].Value, "#ERROR!");
    EXPECT_FALSE(cases[1].Ok);
    EXPECT_TRUE(cases[2].Ok);
    EXPECT_EQ(cases[2].Value, "1");
    EXPECT_TRUE(cases[3].Ok);
    // An even number of minus signs cancels out.
    EXPECT_EQ(cases[3].Value, "1");
    EXPECT_TRUE(cases[4].Ok);
    // With a limit of 8 the text would be 1+1+1+1, seven characters with the value 4, half the
    // limit. This holds for an even limit.
    EXPECT_EQ(cases[4].Value, std::to_string(MaxFormulaLength / 2));
    EXPECT_FALSE(cases[5].Ok);
    EXPECT_FALSE(cases[6].Ok);
    EXPECT_TRUE(cases[7].Ok);
    EXPECT_EQ(cases[7].Value, "1");  // ranges read on the small stack
    // Two hundred nested calls lie within the limit.
    EXPECT_TRUE(cases[8].Ok);
    EXPECT_EQ(cases[8].Value, "7");
}

}  // namespace
}  // namespace tavo
