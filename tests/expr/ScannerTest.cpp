// The scanner: token sequences and values, input lines, and its errors.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "expr/Expr.h"
#include "platform/runtime/Encoding.h"

namespace tavo {
namespace {

// A token as the tests write it: its code, and for identifiers and numbers
// the value it carries.
struct Tok {
    // Holds either a token constant or, for a one-character token, the character itself, so '('
    // and tkSqrt can stand side by side in one list.
    int Code;
    // monostate marks a token without a value. Variants compare the alternative before the
    // content, so a bare code never equals the same code with a value.
    std::variant<std::monostate, std::string, double> Value;
    Tok(int C) : Code(C) {}  // NOLINT: a bare code reads best in the tables
    // The text is copied into a std::string, so a caller may pass the c_str() of a temporary, as
    // Scan does.
    Tok(int C, const char* Text) : Code(C), Value(std::string(Text)) {}
    Tok(int C, double Number) : Code(C), Value(Number) {}
    // Numbers compare exactly, without a tolerance: 2.5E-3 has to give the very double that 0.0025
    // is in C++.
    bool operator==(const Tok&) const = default;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of Tok.
// Without it a failed comparison would show raw bytes.
void PrintTo(const Tok& t, std::ostream* os) {
    *os << t.Code;
    if (auto s = std::get_if<std::string>(&t.Value)) *os << " '" << *s << "'";
    if (auto d = std::get_if<double>(&t.Value)) *os << " (" << *d << ")";
}

// Every token up to and including the end (0).
std::vector<Tok> Scan(const std::u16string& Input) {
    TLex lex;
    lex.SetInputText(Input);
    std::vector<Tok> out;
    // The bound stops a scanner that never reports the end. The list then lacks its closing 0, so
    // the comparison with the expected tokens fails.
    for (int i = 0; i < 10000; ++i) {
        // A new value for each token keeps the text or number of one from showing up in the next.
        TExprValue v{};
        int code = lex.NextToken(v);
        // Only these three kinds read v. What the scanner leaves in v for other tokens is not
        // tested.
        if (code == tkIdentifier)
            out.emplace_back(code, std::string(v.Text.View()).c_str());
        else if (code == tkIntNum || code == tkRealNum)
            out.emplace_back(code, v.Number);
        else
            out.emplace_back(code);
        if (code == tkEnd) break;
    }
    return out;
}

std::u16string U(std::string_view Utf8) { return Utf8ToUtf16(Utf8); }

struct ScanCase {
    // Becomes the suffix of the test's name through the lambda at the end of the table, so it has
    // to be unique and made of characters googletest accepts there: letters, digits and
    // underscores.
    const char* Name;
    // UTF-16 lets a case hold an unpaired surrogate. A text with a NUL inside needs the
    // constructor with a length, as the literal alone would end at the NUL.
    std::u16string Input;
    std::vector<Tok> Tokens;
};

class TokenSequence : public ::testing::TestWithParam<ScanCase> {};

TEST_P(TokenSequence, MatchesTheRules) { EXPECT_EQ(Scan(GetParam().Input), GetParam().Tokens); }

const int I = tkIntNum, R = tkRealNum, Id = tkIdentifier, X = tkIllegal;

// Longest match with fallback decides many rows: in "2e+" no digit follows the sign, so the number
// ends at 2, and "e" and "+" are scanned again as tokens. Other characters count by their UTF-8
// bytes: a lone surrogate becomes U+FFFD, three bytes and so three illegal tokens. In
// LongLineIsCut, 253 blanks plus "1;" fill 255 bytes, which leaves no room for the "2".
INSTANTIATE_TEST_SUITE_P(
    Scanner, TokenSequence,
    ::testing::Values(
        ScanCase{"SampleFormula", u"TESTFUNC(1 + 2 > 3 ? 2 : 3);",
                 {{Id, "TESTFUNC"}, '(', {I, 1.0}, '+', {I, 2.0}, tkGreater, {I, 3.0}, '?', {I, 2.0}, ':', {I, 3.0},
                  ')', ';', 0}},
        ScanCase{"KeywordInAnyCaseIdentifierKeepsItsCase", u"sqrt(x)", {tkSqrt, '(', {Id, "x"}, ')', 0}},
        ScanCase{"LessEqualIsOneToken", u"a<=b", {{Id, "a"}, tkLessEqual, {Id, "b"}, 0}},
        ScanCase{"BlankSplitsLessEqual", u"a< =b", {{Id, "a"}, tkLess, tkEqual, {Id, "b"}, 0}},
        ScanCase{"Comparisons", u"= <> < > <= >= ><", {tkEqual, tkNotEqual, tkLess, tkGreater, tkLessEqual,
                                                       tkGreaterEqual, tkGreater, tkLess, 0}},
        ScanCase{"ExponentNumber", u"3e2", {{R, 300.0}, 0}},
        ScanCase{"ExponentWithSignAndFraction", u"2.5E-3 1e+5 .5e1 1.e2", {{R, 0.0025}, {R, 1e5}, {R, 5.0}, {R, 100.0}, 0}},
        ScanCase{"UnderscoreInsideIdentifier", u"x_1", {{Id, "x_1"}, 0}},
        ScanCase{"LeadingUnderscoreIsIllegal", u"_y", {X, {Id, "y"}, 0}},
        ScanCase{"LineBreakIsSkipped", u"1+\r\n2;", {{I, 1.0}, '+', {I, 2.0}, ';', 0}},
        ScanCase{"LineFeedInsideALineIsBlank", u"1\n+\t2\f", {{I, 1.0}, '+', {I, 2.0}, 0}},
        ScanCase{"EmptyInput", u"", {0}},
        ScanCase{"LetterEThenDigitsIsAnIdentifier", u"e5 E10 e5x", {{Id, "e5"}, {Id, "E10"}, {Id, "e5x"}, 0}},
        ScanCase{"LoneDotIsACharacterToken", u". ..", {'.', '.', '.', 0}},
        ScanCase{"EveryOperatorCharacter", u"()*+,-./:;?", {'(', ')', '*', '+', ',', '-', '.', '/', ':', ';', '?', 0}},
        // Numbers without exponent are decimal numbers.
        ScanCase{"DecimalNumbers", u"1.5 .5 2. 007", {{I, 1.5}, {I, 0.5}, {I, 2.0}, {I, 7.0}, 0}},
        ScanCase{"IntegersBeyond32BitsKeepTheirValue", u"4294967296 12345678901234567890",
                 {{I, 4294967296.0}, {I, 12345678901234567890.0}, 0}},
        ScanCase{"SecondDecimalPointStartsANewNumber", u"1.2.3", {{I, 1.2}, {I, 0.3}, 0}},
        ScanCase{"IncompleteExponentFallsBackToTheMantissa", u"1e 2e+ 3ex .e",
                 {{I, 1.0}, {Id, "e"}, {I, 2.0}, {Id, "e"}, '+', {I, 3.0}, {Id, "ex"}, '.', {Id, "e"}, 0}},
        ScanCase{"NumberFollowedByLetters", u"12abc", {{I, 12.0}, {Id, "abc"}, 0}},
        ScanCase{"IdentifierDoesNotTakeASign", u"abe+5", {{Id, "abe"}, '+', {I, 5.0}, 0}},
        ScanCase{"TooSmallLiteralIsZero", u"1e-400", {{R, 0.0}, 0}},
        ScanCase{"OtherCharacters", u"$ # ' \" [", {X, X, X, X, X, 0}},
        ScanCase{"EveryByteOfAChineseCharacterIsIllegal", u"公", {X, X, X, 0}},
        ScanCase{"UnpairedSurrogateIsOneReplacementCharacter", std::u16string(1, char16_t(0xD800)), {X, X, X, 0}},
        ScanCase{"NulIsAnOrdinaryCharacter", std::u16string(u"1\0 2", 4), {{I, 1.0}, X, {I, 2.0}, 0}},
        // After a carriage return, the rest loses leading and trailing blanks
        // and control characters; the first line keeps them.
        ScanCase{"RestOfInputIsTrimmed", U("\x01" "1\r\x02 2 \x03"), {X, {I, 1.0}, {I, 2.0}, 0}},
        ScanCase{"EmptyLinesBetweenCarriageReturns", u"1\r\r\r2", {{I, 1.0}, {I, 2.0}, 0}},
        // A line is cut to 255 bytes: the "2" is lost.
        ScanCase{"LongLineIsCut", std::u16string(253, u' ') + u"1;2", {{I, 1.0}, ';', 0}},
        ScanCase{"LongestIdentifierFits", std::u16string(254, u'a') + u";",
                 {{Id, std::string(254, 'a').c_str()}, ';', 0}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Scanner, FindsEveryKeywordInAnyLetterCase) {
    // Texts must consist of the letters A to Z alone, because the lowering below shifts every
    // character by the same distance.
    const std::pair<const char*, int> keywords[] = {
        {"ABS", tkAbs},     {"AND", tkAnd},     {"ARCCOS", tkArcCos}, {"ARCCOTAN", tkArcCotan}, {"ARCSIN", tkArcSin},
        {"ARCTAN", tkArcTan}, {"COS", tkCos},   {"COTAN", tkCotan},   {"IIF", tkIif},           {"NOT", tkNot},
        {"OR", tkOr},       {"PI", tkPi},       {"ROUND", tkRound},   {"SIN", tkSin},           {"SQR", tkSqr},
        {"SQRT", tkSqrt},   {"TAN", tkTan},     {"TRUNC", tkTrunc},
    };
    for (auto [text, code] : keywords) {
        std::string lower(text);
        for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
        std::string mixed(text);
        // Only the first letter changes, which gives forms such as "sQRT".
        mixed[0] = lower[0];
        for (const std::string& form : {std::string(text), lower, mixed}) {
            // The braces choose the initializer list: two tokens, the keyword and the end, not a
            // vector of a given size.
            std::vector<Tok> expected{code, 0};
            EXPECT_EQ(Scan(U(form)), expected) << form;
        }
        // One letter more or less is an identifier.
        std::string longer = std::string(text) + "X";
        // The longest match has to win: "SQRTX" is one identifier, not the keyword SQRT followed
        // by "X".
        EXPECT_EQ(Scan(U(longer)), (std::vector<Tok>{{Id, longer.c_str()}, 0}));
    }
    EXPECT_EQ(Scan(u"SQ ARC PIE"), (std::vector<Tok>{{Id, "SQ"}, {Id, "ARC"}, {Id, "PIE"}, 0}));
}

struct ErrorCase {
    std::u16string Input;
    const char* Message;
};

TEST(Scanner, NumberTextsThatAreNoNumbersRaiseConvertError) {
    // The first three have the form of a number with a signed exponent but no mantissa digits, so
    // they are taken as one token and fail on conversion. The last two are well formed but exceed
    // the largest double, about 1.8e308. Too small a number, such as 1e-400, gives 0 instead.
    const ErrorCase cases[] = {
        {u"e+5", "'e+5' is not a valid floating point value"},
        {u"1 + .e5", "'.e5' is not a valid floating point value"},
        {u"E-1", "'E-1' is not a valid floating point value"},
        {u"1e400", "'1e400' is not a valid floating point value"},
        {u"1.5E+309", "'1.5E+309' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        try {
            Scan(c.Input);
            // Records the failure and goes on, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << Utf16ToUtf8(c.Input);
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

// The limit lies between 254 and 255: LongestIdentifierFits accepts 254 letters, and one more
// raises the error here, for letters and digits alike.
TEST(Scanner, TokenThatWouldGrowBeyond255BytesRaisesScanError) {
    // The automaton could still extend these when the token holds 255 bytes.
    for (char16_t c : {u'a', u'7'}) {
        try {
            Scan(std::u16string(255, c));
            ADD_FAILURE() << "no error";
        } catch (const EScanError& e) {
            EXPECT_EQ(e.Message(), "LexLib: yytext overflow");
        }
    }
    // The same length of blanks is 255 separate tokens.
    EXPECT_EQ(Scan(std::u16string(255, u' ')), std::vector<Tok>{0});
}

TEST(Scanner, EndOfInputResetsSoTheScannerCanTakeANewText) {
    TLex lex;
    TExprValue v{};
    lex.SetInputText(u"1\r2");
    EXPECT_EQ(lex.NextToken(v), tkIntNum);
    EXPECT_EQ(lex.NextToken(v), tkIntNum);
    EXPECT_EQ(lex.LexLib().LineNumber(), 2);
    EXPECT_EQ(lex.NextToken(v), tkEnd);
    // Reaching the end sets the line number back to 0. Asking again gives the end again, until a
    // new text is set.
    EXPECT_EQ(lex.LexLib().LineNumber(), 0);
    EXPECT_EQ(lex.NextToken(v), tkEnd);
    lex.SetInputText(u"x");
    EXPECT_EQ(lex.NextToken(v), tkIdentifier);
    EXPECT_EQ(v.Text.View(), "x");
    EXPECT_EQ(lex.NextToken(v), tkEnd);
}

TEST(ScannerRuntime, ReadsLinesInOrderWithALineFeedAfterEach) {
    TLexLib lib;
    lib.SetInputText(u"ab\r\n cd");
    std::string read;
    std::vector<int> lines;
    for (int c; (c = lib.ReadChar()) != TLexLib::EndOfInput;) {
        read += static_cast<char>(c);
        lines.push_back(lib.LineNumber());
    }
    EXPECT_EQ(read, "ab\ncd\n");
    // The line number is read after each character, so the added line feed still counts to the
    // line it ends. The "\n" and the blank before "cd" are trimmed and never read.
    EXPECT_EQ(lines, (std::vector<int>{1, 1, 1, 2, 2, 2}));
    EXPECT_TRUE(lib.InputText().empty());
}

TEST(ScannerRuntime, GivenBackCharactersAreReadFirstLatestFirst) {
    TLexLib lib;
    lib.SetInputText(u"xy");
    EXPECT_EQ(lib.ReadChar(), 'x');
    // Characters given back form a stack: '2' then '1' come out as "12", before the unread "y".
    lib.UnreadChar('2');
    lib.UnreadChar('1');
    std::string read;
    for (int c; (c = lib.ReadChar()) != TLexLib::EndOfInput;) read += static_cast<char>(c);
    EXPECT_EQ(read, "12y\n");
}

TEST(ScannerRuntime, PushbackOverflowRaisesScanError) {
    TLexLib lib;
    // Fills the buffer exactly to its limit. These calls stand outside the try, so an error raised
    // one character too early fails the test.
    for (int i = 0; i < TLexLib::MaxPushback; ++i) lib.UnreadChar('x');
    try {
        lib.UnreadChar('x');
        ADD_FAILURE() << "no error";
    } catch (const EScanError& e) {
        EXPECT_EQ(e.Message(), "LexLib: input buffer overflow");
    }
}

TEST(ScannerRuntime, EchoWritesALineFeedAsCarriageReturnLineFeed) {
    TLexLib lib;
    lib.Echo('a');
    lib.Echo('\n');
    EXPECT_EQ(lib.OutputText, u"a\r\n");
}

TEST(ScannerRuntime, ManyShortLinesAreReadInLinearTime) {
    // 300000 lines: removing each line from the front of the text would move
    // about 10^11 characters.
    std::u16string text;
    // Every "1\r" is a line of its own with one number, so the count at the end shows that no line
    // was lost or read twice.
    for (int i = 0; i < 300000; ++i) text += u"1\r";
    TLex lex;
    lex.SetInputText(text);
    TExprValue v{};
    int numbers = 0;
    while (lex.NextToken(v) == tkIntNum) ++numbers;
    // No time is measured: a scanner with quadratic cost would pass this check, but only after a
    // very long run.
    EXPECT_EQ(numbers, 300000);
}

}  // namespace
}  // namespace tavo
