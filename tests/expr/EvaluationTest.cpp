// The parser: which statements it accepts, how operators bind, the values of
// the rules, floating-point faults, host calls and the stack limit.
#include <gtest/gtest.h>
#include <pthread.h>

#include <limits>
#include <stdexcept>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "ExprTestSupport.h"
#include "expr/DemoFunctions.h"
#include "expr/Expr.h"
#include "platform/runtime/Exceptions.h"

namespace tavo {
namespace {

using test::Outcome;

struct EvalCase {
    const char* Formula;
    const char* Expected;  // result text, "rejected" or "error: <class>"
};

void PrintTo(const EvalCase& c, std::ostream* os) { *os << c.Formula; }

class Evaluates : public ::testing::TestWithParam<EvalCase> {};

TEST_P(Evaluates, ToTheExpectedOutcome) { EXPECT_EQ(Outcome(GetParam().Formula), GetParam().Expected); }

INSTANTIATE_TEST_SUITE_P(Statements, Evaluates, ::testing::Values(
    EvalCase{"1;", "1"},
    EvalCase{"1", "rejected"},           // no ";": end of input where ";" was expected
    EvalCase{"1;;", "rejected"},         // after ";" only the end may follow
    EvalCase{"1; 2;", "rejected"},
    EvalCase{";", "rejected"},
    EvalCase{"", "rejected"},
    EvalCase{"x + 1;", "rejected"},      // an identifier needs "(" outside an argument list
    EvalCase{"x;", "rejected"},
    EvalCase{"1 > 2;", "rejected"},      // a statement is a numeric expression
    EvalCase{"IIF(1 > 0, 1, 2);", "rejected"},
    EvalCase{"1 + ;", "rejected"},
    EvalCase{"(1;", "rejected"},
    EvalCase{"1 $ 2;", "rejected"},
    EvalCase{"1 +\r\n 2;", "3"}));

// Each row is a place where the binding decides; the value shows which way.
INSTANTIATE_TEST_SUITE_P(Binding, Evaluates, ::testing::Values(
    EvalCase{"1 + 2 * 3;", "7"},
    EvalCase{"2 * 3 + 1;", "7"},
    EvalCase{"1 - 2 - 3;", "-4"},
    EvalCase{"8 / 2 / 2;", "2"},
    EvalCase{"2 - 3 + 4;", "3"},
    EvalCase{"-2 + 3;", "1"},
    EvalCase{"-2 * 3 + 10;", "4"},
    EvalCase{"- - 2;", "2"},
    EvalCase{"-1 > -2 ? 1 : 0;", "1"},
    EvalCase{"1 + 2 > 2 ? 10 : 20;", "10"},    // (1 + 2) > 2
    EvalCase{"2 > 1 + 5 ? 10 : 20;", "20"},    // 2 > (1 + 5)
    EvalCase{"2 * 1 > 0 ? 3 : 4;", "3"},
    EvalCase{"1 > 0 ? 5 : 2 + 1;", "6"},       // the "+ 1" applies to the whole conditional
    EvalCase{"1 > 0 ? 5 : 2 * 3;", "15"},
    EvalCase{"0 > 1 ? 5 : 2 - 1;", "1"},
    EvalCase{"1 > 0 ? 2 + 3 : 4;", "5"},       // the middle operand is whole
    EvalCase{"1 + (1 > 0 ? 5 : 2);", "6"},
    EvalCase{"1 > 0 ? 0 > 1 ? 7 : 8 : 9;", "8"},
    EvalCase{"1 > 2 > 3 ? 1 : 0 ? 4 : 5;", "4"},  // 1 > ((2 > 3) ? 1 : 0), then "? 4 : 5"
    EvalCase{"(1 > 0) ? 1 : 2;", "1"},
    EvalCase{"((1 > 0)) ? 1 : 2;", "1"},
    EvalCase{"(1 + 2) > 2 ? 1 : 0;", "1"},
    EvalCase{"NOT 1 > 2 ? 1 : 2;", "rejected"},
    EvalCase{"(NOT 1 > 2) ? 1 : 2;", "1"},
    EvalCase{"2 > 1 AND 3 > 2 ? 1 : 0;", "rejected"},
    EvalCase{"(2 > 1 AND 3 > 2) ? 1 : 0;", "1"},
    EvalCase{"1 > 0 OR 2 > 3 ? 1 : 0;", "rejected"},
    EvalCase{"(1 > 0 OR 2 > 3) ? 1 : 0;", "1"},
    EvalCase{"(2 > 1 OR 1 > 2 AND 3 > 4) ? 1 : 0;", "1"},  // AND binds tighter than OR
    EvalCase{"(1 > 2 AND 1 > 2 OR 2 > 1) ? 1 : 0;", "1"},
    EvalCase{"(NOT 1 > 2 AND 1 > 2) ? 1 : 0;", "0"},       // NOT binds tighter than AND
    EvalCase{"(NOT 2 > 1 OR 2 > 1) ? 1 : 0;", "1"},
    EvalCase{"(NOT NOT 2 > 1) ? 1 : 0;", "1"},
    EvalCase{"((1 > 0) AND (2 > 1)) ? 7 : 8;", "7"},
    EvalCase{"(1 = 1) ? 1 : 0;", "1"},
    EvalCase{"(1 <> 1) ? 1 : 0;", "0"},
    EvalCase{"(2 >= 2) ? 1 : 0;", "1"},
    EvalCase{"(2 <= 1) ? 1 : 0;", "0"},
    EvalCase{"(1 < 2) ? 1 : 0;", "1"},
    EvalCase{"(1 + 2 > 3 ? 2 : 3) * 2;", "6"}));

INSTANTIATE_TEST_SUITE_P(Functions, Evaluates, ::testing::Values(
    EvalCase{"SQRT(16) + PI;", "7.14159265358979"},
    EvalCase{"sqrt(16) + pi;", "7.14159265358979"},
    EvalCase{"ABS(-3.5);", "3.5"},
    EvalCase{"SQR(-3);", "9"},
    EvalCase{"SQRT(2);", "1.4142135623731"},
    EvalCase{"SIN(0) + COS(0) + TAN(0);", "1"},
    EvalCase{"SIN(PI / 6);", "0.5"},
    EvalCase{"COTAN(PI / 4);", "1"},
    EvalCase{"ARCSIN(1);", "1.5707963267949"},
    EvalCase{"ARCCOS(1);", "0"},
    EvalCase{"ARCTAN(1) * 4;", "3.14159265358979"},
    EvalCase{"ARCCOTAN(1);", "0.785398163397448"},
    EvalCase{"ARCCOTAN(-1);", "-0.785398163397448"},
    EvalCase{"ROUND(5/2);", "2"},
    EvalCase{"ROUND(7/2);", "4"},
    EvalCase{"ROUND(-2.5);", "-2"},
    EvalCase{"ROUND(-3.5);", "-4"},
    EvalCase{"ROUND(0.5);", "0"},
    EvalCase{"ROUND(2.4999);", "2"},
    EvalCase{"ROUND(-0.4);", "0"},
    EvalCase{"ROUND(1E18 + 0.5);", "1E18"},
    EvalCase{"ROUND(-9223372036854775808);", "-9.22337203685478E18"},
    EvalCase{"TRUNC(-27/10);", "-2"},
    EvalCase{"TRUNC(2.9);", "2"},
    EvalCase{"1.5 * 2;", "3"},
    EvalCase{".5 + 2.;", "2.5"},
    EvalCase{"12345678901234567890;", "1.23456789012346E19"},
    EvalCase{"-0;", "0"},
    EvalCase{"0 * -1;", "0"},
    EvalCase{"SQRT(-0);", "0"},
    EvalCase{"1e-400 * 5;", "0"}));

// Floating-point faults raise the run-time library's exceptions.
INSTANTIATE_TEST_SUITE_P(Faults, Evaluates, ::testing::Values(
    EvalCase{"1 / 0;", "error: EZeroDivide"},
    EvalCase{"-1 / (2 - 2);", "error: EZeroDivide"},
    EvalCase{"1 / -0;", "error: EZeroDivide"},
    EvalCase{"0 / 0;", "error: EInvalidOp"},
    EvalCase{"COTAN(0);", "error: EZeroDivide"},
    EvalCase{"ARCCOTAN(0);", "error: EZeroDivide"},
    EvalCase{"SQRT(-1);", "error: EInvalidOp"},
    EvalCase{"ARCSIN(1.5);", "error: EInvalidOp"},
    EvalCase{"ARCCOS(-1.01);", "error: EInvalidOp"},
    EvalCase{"ROUND(9.3E18);", "error: EInvalidOp"},
    EvalCase{"ROUND(9223372036854775808);", "error: EInvalidOp"},
    EvalCase{"TRUNC(-1E19);", "error: EInvalidOp"},
    EvalCase{"1E308 * 10;", "error: EOverflow"},
    EvalCase{"1E308 + 1E308;", "error: EOverflow"},
    EvalCase{"-1E308 - 1E308;", "error: EOverflow"},
    EvalCase{"1 / 1E-320;", "error: EOverflow"},
    EvalCase{"SQR(1E200);", "error: EOverflow"},
    EvalCase{"COTAN(1E-320);", "error: EOverflow"},
    EvalCase{"ARCCOTAN(1E-320);", "1.5707963267949"},  // 1 / x is infinite, its arctangent is not
    EvalCase{"1 + e+5;", "error: EConvertError"},
    EvalCase{"1E999;", "error: EConvertError"},
    // Both branches are evaluated, so a fault in the branch not taken counts.
    EvalCase{"(1 > 0) ? 1 : (1 / 0);", "error: EZeroDivide"}));

TEST(Evaluation, FaultsCarryTheRunTimeLibraryMessages) {
    auto message = [](const char* Formula) {
        TLex lex;
        TYacc yacc;
        yacc.Lexer = &lex;
        lex.SetInputText(Utf8ToUtf16(Formula));
        try {
            yacc.Parse();
        } catch (const Exception& e) {
            return e.Message();
        }
        return std::string("no exception");
    };
    EXPECT_EQ(message("1/0;"), "Floating point division by zero");
    EXPECT_EQ(message("0/0;"), "Invalid floating point operation");
    EXPECT_EQ(message("SQR(1E300);"), "Floating point overflow");
}

// A handler that records its calls and returns a fixed value per name.
struct Recorder {
    std::vector<std::pair<std::string, std::string>> Calls;
    TExprFunction Handler() {
        return [this](std::string_view Name, std::string_view Args) {
            Calls.emplace_back(Name, Args);
            return Name == "TESTFUNC" ? 9.0 : 1.0;
        };
    }
};

using Call = std::pair<std::string, std::string>;

struct CallCase {
    const char* Formula;
    std::vector<Call> Calls;
};

TEST(HostCalls, HandlerReceivesUpperCasedNameAndArgumentText) {
    const CallCase cases[] = {
        {"TESTFUNC(1 + 2 > 3 ? 2 : 3);", {{"TESTFUNC", "3"}}},
        {"F();", {{"F", ""}}},
        {"f(1, x, 2*3);", {{"F", "1,x,6"}}},
        {"f(,);", {{"F", ","}}},
        {"f(1,,2);", {{"F", "1,,2"}}},
        {"tEsTfUnc(MixedCase);", {{"TESTFUNC", "MixedCase"}}},
        {"f(1/3, -0, 1E20, 0.00001);", {{"F", "0.333333333333333,0,1E20,0.00001"}}},
        {"f(x, (1 > 0) ? 2 : 3);", {{"F", "x,2"}}},
        {"f(g(2) + 1);", {{"G", "2"}, {"F", "2"}}},
        {"f(pi);", {{"F", "3.14159265358979"}}},
        // Both branches of a conditional and both operands of OR and AND are evaluated.
        {"(1 > 0) ? A(1) : B(2);", {{"A", "1"}, {"B", "2"}}},
        {"(C(1) > 0 OR D(2) > 0) ? 1 : 0;", {{"C", "1"}, {"D", "2"}}},
        {"(C(1) > 5 AND D(2) > 0) ? 1 : 0;", {{"C", "1"}, {"D", "2"}}},
    };
    for (const auto& c : cases) {
        Recorder rec;
        Outcome(c.Formula, rec.Handler());
        EXPECT_EQ(rec.Calls, c.Calls) << c.Formula;
    }
}

TEST(HostCalls, HandlerResultIsTheCallsValue) {
    Recorder rec;
    EXPECT_EQ(Outcome("TESTFUNC(1 + 2 > 3 ? 2 : 3);", rec.Handler()), "9");
    EXPECT_EQ(Outcome("TESTFUNC(0) + OTHER(0) * 2;", rec.Handler()), "11");
}

TEST(HostCalls, ArgumentTextIsCutTo255Bytes) {
    // Two long identifiers, on lines of their own to stay within 255 bytes a line.
    std::string a(200, 'a'), b(100, 'b');
    Recorder rec;
    Outcome(Utf8ToUtf16("f(" + a + "\r," + b + "\r);"), rec.Handler());
    ASSERT_EQ(rec.Calls.size(), 1u);
    EXPECT_EQ(rec.Calls[0].second, a + "," + b.substr(0, 54));
}

// A handler's result enters the formula under the evaluator's own rules: an
// infinity is an overflow, NaN an invalid operation, wherever the call stands.
TEST(HostCalls, NonFiniteHandlerResultRaisesLikeTheEvaluatorsOwnOperations) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double Result;
        const char* Formula;
        const char* Expected;
    } cases[] = {
        {inf, "F();", "error: EOverflow"},
        {-inf, "-1E-5 * F();", "error: EOverflow"},
        {inf, "TAN(F());", "error: EOverflow"},
        {inf, "1 > 0 ? 1 : F();", "error: EOverflow"},  // both branches are evaluated
        {inf, "G(F());", "error: EOverflow"},            // never reaches G as the text "INF"
        {nan, "F();", "error: EInvalidOp"},
        {-nan, "F() * 0;", "error: EInvalidOp"},
        {nan, "F() > 1 ? 1 : 2;", "error: EInvalidOp"},
        {1E308, "F();", "1E308"},
        {-4.9E-324, "F();", "-4.94065645841247E-324"},
    };
    for (const auto& c : cases) {
        auto handler = [&c](std::string_view Name, std::string_view) { return Name == "F" ? c.Result : 0.0; };
        EXPECT_EQ(Outcome(c.Formula, handler), c.Expected) << c.Formula << " with " << c.Result;
    }
}

TEST(HostCalls, DemoFunctionSquaresWithTheOverflowCheckOfSqr) {
    EXPECT_EQ(Outcome("TESTFUNC(1e200);", DemoFunction), "error: EOverflow");
    EXPECT_EQ(Outcome("-1e-5 * TESTFUNC(1.1e246);", DemoFunction), "error: EOverflow");
    EXPECT_EQ(Outcome("TAN(TESTFUNC(9.2e298));", DemoFunction), "error: EOverflow");
    EXPECT_EQ(Outcome("TESTFUNC(1e154);", DemoFunction), "1E308");
    EXPECT_EQ(Outcome("TESTFUNC(-3);", DemoFunction), "9");
    EXPECT_THROW(DemoFunction("TESTFUNC", "1E200"), EOverflow);
}

TEST(HostCalls, HandlerExceptionsPassThroughUnchanged) {
    auto convertError = [](std::string_view, std::string_view Args) -> double {
        throw EConvertError("'" + std::string(Args) + "' is not a valid floating point value");
    };
    TLex lex;
    TYacc yacc;
    yacc.Lexer = &lex;
    yacc.FunctionHandler = convertError;
    lex.SetInputText(u"TESTFUNC(1, 2);");
    try {
        yacc.Parse();
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'1,2' is not a valid floating point value");
    }

    yacc.FunctionHandler = [](std::string_view, std::string_view) -> double { throw std::runtime_error("host"); };
    lex.SetInputText(u"F();");
    EXPECT_THROW(yacc.Parse(), std::runtime_error);
}

TEST(HostCalls, MissingHandlerOrLexerRaisesInsteadOfCrashing) {
    TLex lex;
    TYacc yacc;
    EXPECT_THROW(yacc.Parse(), Exception);
    yacc.Lexer = &lex;
    lex.SetInputText(u"F();");
    EXPECT_THROW(yacc.Parse(), Exception);
    lex.SetInputText(u"1 + 1;");
    EXPECT_EQ(yacc.Parse(), 0);  // no call, no handler needed
    EXPECT_EQ(lex.OutputText(), u"2");
}

TEST(Parse, RejectedFormulaLeavesOutputTextAndCountsTheError) {
    TLex lex;
    TYacc yacc;
    yacc.Lexer = &lex;
    lex.SetOutputText(u"before");
    lex.SetInputText(u"1; 2;");
    EXPECT_EQ(yacc.Parse(), 1);
    EXPECT_EQ(lex.OutputText(), u"before");
    EXPECT_EQ(yacc.YaccLib().ErrorCount, 1);
    EXPECT_EQ(yacc.YaccLib().LastError, "syntax error");

    // The same objects evaluate the next formula from a clean start.
    lex.SetInputText(u"2 * 21;");
    EXPECT_EQ(yacc.Parse(), 0);
    EXPECT_EQ(lex.OutputText(), u"42");
    EXPECT_EQ(yacc.YaccLib().ErrorCount, 0);
}

// Nesting over several lines (a line holds at most 255 bytes).
std::u16string Nested(int Depth, char16_t Open, const std::u16string& Inner, char16_t Close) {
    std::u16string s;
    for (int i = 0; i < Depth; ++i) {
        s += Open;
        if (i % 100 == 99) s += u'\r';
    }
    s += Inner;
    for (int i = 0; Close && i < Depth; ++i) {
        s += Close;
        if (i % 100 == 99) s += u'\r';
    }
    return s + u";";
}

TEST(Parse, StacksHold1024EntriesAndDeeperNestingIsRejected) {
    // "(" x N, "1", ")": state 0, N parentheses, the number and the closing
    // parenthesis are N + 3 entries.
    EXPECT_EQ(Outcome(Nested(1021, u'(', u"1", u')')), "1");
    EXPECT_EQ(Outcome(Nested(1022, u'(', u"1", u')')), "rejected");
    // "-" x N, "1": N + 2 entries.
    EXPECT_EQ(Outcome(Nested(1022, u'-', u"1", 0)), "1");
    EXPECT_EQ(Outcome(Nested(1023, u'-', u"1", 0)), "rejected");
    EXPECT_EQ(Outcome(Nested(100000, u'(', u"1", u')')), "rejected");

    TLex lex;
    TYacc yacc;
    yacc.Lexer = &lex;
    lex.SetInputText(Nested(5000, u'(', u"1", u')'));
    EXPECT_EQ(yacc.Parse(), 1);
    EXPECT_EQ(yacc.YaccLib().LastError, "yyparse stack overflow");
}

// Runs Body on a thread with a machine stack of StackBytes.
void RunOnThreadWithStack(size_t StackBytes, const std::function<void()>& Body) {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, StackBytes), 0);
    pthread_t thread;
    auto run = [](void* Arg) -> void* {
        (*static_cast<const std::function<void()>*>(Arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&Body)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

// The value stack holds 256-byte values; a parse must not keep 1,025 of them on
// the machine stack. A 64 KiB thread stack holds any parse, at full depth too.
TEST(Parse, RunsOnAThreadWith64KiBOfStackAtAnyDepth) {
    std::vector<std::string> outcomes;
    std::string deepError, thrown;
    RunOnThreadWithStack(64 * 1024, [&] {
        outcomes.push_back(Outcome("1 + 2;"));
        outcomes.push_back(Outcome(Nested(1021, u'(', u"1", u')')));
        outcomes.push_back(Outcome(Nested(1022, u'(', u"1", u')')));
        outcomes.push_back(Outcome(Nested(1000, u'-', u"F()", 0), [](std::string_view, std::string_view) { return 2.0; }));
        // A handler that throws from deep inside: the stacks the parser moved
        // to belong to the TYacc object, so nothing leaks (checked under ASan).
        try {
            Outcome(Nested(900, u'(', u"F()", u')'),
                    [](std::string_view, std::string_view) -> double { throw std::runtime_error("host"); });
        } catch (const std::runtime_error& e) {
            thrown = e.what();
        }
        // One object parses deep and shallow formulas in turn.
        TLex lex;
        TYacc yacc;
        yacc.Lexer = &lex;
        lex.SetInputText(Nested(5000, u'(', u"1", u')'));
        if (yacc.Parse() == 1) deepError = yacc.YaccLib().LastError;
        lex.SetInputText(Nested(1000, u'(', u"6 * 7", u')'));
        if (yacc.Parse() == 0) outcomes.push_back(Utf16ToUtf8(lex.OutputText()));
        lex.SetInputText(u"2 + 2;");
        if (yacc.Parse() == 0) outcomes.push_back(Utf16ToUtf8(lex.OutputText()));
    });
    EXPECT_EQ(outcomes, (std::vector<std::string>{"3", "1", "rejected", "2", "42", "4"}));
    EXPECT_EQ(deepError, "yyparse stack overflow");
    EXPECT_EQ(thrown, "host");
}

}  // namespace
}  // namespace tavo
