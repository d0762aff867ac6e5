// The dialect's functions and the coercions its operators share.
//
// Ranges are read a column at a time in runs of ReadRun cells through the cell
// reader, so a SUM over a million cells makes a few thousand calls, not a million.
// In ranges, aggregates look at numbers only (texts, Booleans and empty cells are
// passed over) and stop at the first error; values given directly are converted
// (TRUE is 1, "3" is 3, other texts are "#VALUE!"), as spreadsheets do.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "expr/ExprRules.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/RunTime.h"
#include "sheet/SheetFunctions_p.h"

namespace tavo::sheet_detail {

namespace {

// Each row holds a name, its id and the least and greatest number of arguments. CONCAT and
// CONCATENATE share an id, as do IF and IIF. A lookup by id therefore meets the upper row: fnIf
// gives IF with 2 to 3 arguments, while IIF found by name takes exactly 3. Names must be in
// capitals, since FindFunction compares them exactly.
constexpr TFunctionInfo kFunctions[] = {
    {"ABS", fnAbs, 1, 1},          {"AND", fnAnd, 1, 255},         {"ARCCOS", fnArcCos, 1, 1},
    {"ARCCOTAN", fnArcCotan, 1, 1}, {"ARCSIN", fnArcSin, 1, 1},    {"ARCTAN", fnArcTan, 1, 1},
    {"AVERAGE", fnAverage, 1, 255}, {"CONCAT", fnConcat, 1, 255},  {"CONCATENATE", fnConcat, 1, 255},
    {"COS", fnCos, 1, 1},          {"COTAN", fnCotan, 1, 1},       {"COUNT", fnCount, 1, 255},
    {"COUNTA", fnCountA, 1, 255},  {"COUNTIF", fnCountIf, 2, 2},   {"FALSE", fnFalse, 0, 0},
    {"IF", fnIf, 2, 3},            {"IIF", fnIf, 3, 3},            {"INT", fnInt, 1, 1},
    {"MAX", fnMax, 1, 255},        {"MIN", fnMin, 1, 255},         {"MOD", fnMod, 2, 2},
    {"NOT", fnNot, 1, 1},          {"OR", fnOr, 1, 255},           {"PI", fnPi, 0, 0},
    {"ROUND", fnRound, 1, 2},      {"SIN", fnSin, 1, 1},           {"SQR", fnSqr, 1, 1},
    {"SQRT", fnSqrt, 1, 1},        {"SUM", fnSum, 1, 255},         {"SUMIF", fnSumIf, 2, 3},
    {"TAN", fnTan, 1, 1},          {"TRUE", fnTrue, 0, 0},         {"TRUNC", fnTrunc, 1, 1},
    {"VLOOKUP", fnVLookup, 3, 4},
};

// Only the ASCII letters change; bytes above 127 pass through, so accented letters in a multi-byte
// encoding stay distinct by case.
char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Orders by bytes after raising ASCII letters; when one text is the beginning of the other, the
// shorter comes first, so "ab" is below "ABC".
int CompareTextsNoCase(std::string_view A, std::string_view B) {
    size_t n = std::min(A.size(), B.size());
    for (size_t i = 0; i < n; ++i) {
        // The unsigned bytes make characters above 127 sort after ASCII whether or not plain char
        // is signed on the platform.
        unsigned char a = static_cast<unsigned char>(UpperChar(A[i])), b = static_cast<unsigned char>(UpperChar(B[i]));
        if (a != b) return a < b ? -1 : 1;
    }
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

// Calls Visit(value) for every cell of the range X, row by row within each column,
// until it returns false.
template <typename F>
void ForEachCell(TContext& Ctx, const TItem& X, F&& Visit) {
    // The run lives in the context's one Values buffer, which must hold at least ReadRun values.
    // Visit must not start another ForEachCell on the same context, as that would overwrite the
    // cells still to be visited.
    TSheetValue* run = Ctx.Values.data();
    for (int32_t c = X.Left; c <= X.Right; ++c) {
        // The 64-bit row lets the last step go past Bottom without overflow, even when Bottom is
        // near the 32-bit limit.
        for (int64_t r = X.Top; r <= X.Bottom; r += ReadRun) {
            int32_t count = static_cast<int32_t>(std::min<int64_t>(ReadRun, X.Bottom - r + 1));
            Ctx.Cells.ColumnValues(c, static_cast<int32_t>(r), count, run);
            for (int32_t i = 0; i < count; ++i)
                if (!Visit(run[i])) return;
        }
    }
}

// The numbers of the arguments: cells of ranges that hold numbers, values given
// directly converted. Visit(number) for each, or Many(numbers, count) for the
// numbers of a run of range cells, in order; the first error stops it.
template <typename F>
TSheetError ForEachNumber(TContext& Ctx, const TItem* Args, int Argc, F&& Visit) {
    // Adapts a visitor that wants single numbers, as MIN and MAX have, to the run form below by
    // unpacking each run.
    return ForEachNumber(Ctx, Args, Argc, Visit, [&Visit](const double* N, int32_t Count) {
        for (int32_t i = 0; i < Count; ++i) Visit(N[i]);
    });
}

// A reference to one cell follows the rule for ranges, not the one for direct values: a text "3"
// in the cell is passed over. An argument left out counts as 0. With 1, "x" and 2 in a range, then
// an omitted argument, then a direct "3", the numbers are 1, 2, 0 and 3: SUM gives 6 and AVERAGE
// 1.5.
template <typename F, typename FMany>
TSheetError ForEachNumber(TContext& Ctx, const TItem* Args, int Argc, F&& Visit, FMany&& Many) {
    TSheetError error = TSheetError::None;
    for (int a = 0; a < Argc && error == TSheetError::None; ++a) {
        const TItem& x = Args[a];
        if (x.IsRange) {
            double* numbers = Ctx.Numbers.data();
            TSheetValueKind* kinds = Ctx.Kinds.data();
            for (int32_t c = x.Left; c <= x.Right && error == TSheetError::None; ++c)
                for (int64_t r = x.Top; r <= x.Bottom && error == TSheetError::None; r += ReadRun) {
                    const int32_t count = static_cast<int32_t>(std::min<int64_t>(ReadRun, x.Bottom - r + 1));
                    Ctx.Cells.ColumnNumbers(c, static_cast<int32_t>(r), count, numbers, kinds);
                    // The run's numbers closed up in place, then handed over at once.
                    int32_t n = 0;
                    // n never runs ahead of i, so closing up in place overwrites only entries
                    // already read. A run of 5, a text and 7 becomes 5, 7 with n = 2.
                    for (int32_t i = 0; i < count; ++i) {
                        if (kinds[i] == TSheetValueKind::Number) {
                            numbers[n++] = numbers[i];
                        } else if (kinds[i] == TSheetValueKind::Error) {
                            // The kinds say that a cell holds an error but not which one, so the
                            // cell is read again for its code.
                            error = Ctx.Cells.CellValue(c, static_cast<int32_t>(r) + i).Error;
                            break;
                        }
                    }
                    // A run that holds an error is not handed over, but earlier runs already were;
                    // callers must check the returned error before using what they gathered.
                    if (error == TSheetError::None) Many(numbers, n);
                }
        } else if (x.IsRef) {
            if (x.V.Kind == TSheetValueKind::Number) Visit(x.V.Number);
            else if (x.V.IsError()) error = x.V.Error;
        } else if (!x.Missing) {
            double d = 0;
            // A name item also ends up here, and Scalar inside ToNumber turns it into the Name
            // error.
            error = ToNumber(Ctx, x, d);
            if (error == TSheetError::None) Visit(d);
        } else {
            Visit(0.0);
        }
    }
    return error;
}

TSheetValue Error(TSheetError E) { return TSheetValue::OfError(E); }

// Calls a function of the formula language's arithmetic, its exceptions made errors.
template <typename F>
TSheetValue Guarded(TContext& Ctx, const TItem& X, F&& Rule) {
    double v = 0;
    if (TSheetError e = ToNumber(Ctx, X, v); e != TSheetError::None) return Error(e);
    try {
        // A rule can fail in two ways: by throwing, handled below, or by returning infinity or
        // NaN, which NumberResult turns into the Num error.
        return NumberResult(Rule(v));
    } catch (const EZeroDivide&) {
        // Handlers are tried in order, so this one has to stay ahead of the general one for a
        // division by zero to keep its own error.
        return Error(TSheetError::Div0);
    } catch (const Exception&) {
        return Error(TSheetError::Num);
    }
}

// Half away from zero at Digits decimals, as spreadsheets round. The product is
// first cut to 15 significant digits, so that 1.005 (stored as 1.00499...) gives 1.01.
double RoundDigits(double X, double Digits) {
    // Digits loses its fraction, and the limit of 308 keeps the power of ten finite in a double.
    // Negative digits round to the left of the point: 1250 at -2 becomes 12.5, then 13, then 1300.
    int d = static_cast<int>(std::clamp(std::trunc(Digits), -308.0, 308.0));
    double scale = std::pow(10.0, std::abs(d));
    double y = d >= 0 ? X * scale : X / scale;
    // When scaling overflows, as for 1e300 at 20 digits, X is far too large to have decimals
    // there, so it is returned as it is.
    if (!std::isfinite(y)) return X;
    char buf[40];
    // For 1.005 at 2 digits the product is about 100.49999999999999; printed with 15 digits it
    // reads 100.5, which rounds to 101 and gives 1.01. Printing and reading back both follow the C
    // locale, so they agree on the decimal point.
    std::snprintf(buf, sizeof buf, "%.15g", y);
    y = std::round(std::strtod(buf, nullptr));
    return d >= 0 ? y / scale : y * scale;
}

// A criterion of SUMIF and COUNTIF: an operator ("=" when none is written) and a
// value; texts compare without regard to letter case, "*" and "?" are wildcards
// of "=" and "<>".
struct TCriterion {
    enum { Eq, Ne, Lt, Le, Gt, Ge } Op = Eq;
    TSheetValue Value;
    std::string Text;
};

// Splits a text into operator and operand; a value of another kind is compared with "=" as it
// stands. ">=10" becomes Ge with the number 10, "ab*" becomes Eq with a text, and a bare "<>"
// becomes Ne with an empty text, which selects the cells that are not blank.
TCriterion MakeCriterion(const TSheetValue& V) {
    TCriterion c;
    if (V.Kind != TSheetValueKind::Text) {
        c.Value = V;
        return c;
    }
    std::string_view t = V.Text;
    // The two-character operators must be tried first, or "<=5" would be taken as "<" followed by
    // the text "=5".
    if (t.starts_with("<=")) c.Op = TCriterion::Le, t.remove_prefix(2);
    else if (t.starts_with(">=")) c.Op = TCriterion::Ge, t.remove_prefix(2);
    else if (t.starts_with("<>")) c.Op = TCriterion::Ne, t.remove_prefix(2);
    else if (t.starts_with("<")) c.Op = TCriterion::Lt, t.remove_prefix(1);
    else if (t.starts_with(">")) c.Op = TCriterion::Gt, t.remove_prefix(1);
    else if (t.starts_with("=")) c.Op = TCriterion::Eq, t.remove_prefix(1);
    double d = 0;
    // An operand that reads as a number is compared as a number only, so "=3" matches a cell
    // holding 3 but not one holding the text "3". Other operands stay texts: "TRUE" does not match
    // a Boolean cell.
    if (!t.empty() && TryStrToFloat(t, d)) {
        c.Value = TSheetValue::Of(d);
    } else {
        c.Text = std::string(t);
        c.Value = TSheetValue::OfText(c.Text);
    }
    return c;
}

// Text matching with "*" (any run) and "?" (one character), letter case ignored;
// iterative, linear backtracking on the last "*".
bool WildcardMatch(std::string_view Pattern, std::string_view Text) {
    // star is the place of the last "*" passed and mark the text position where its run currently
    // ends.
    size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < Text.size()) {
        if (p < Pattern.size() && (Pattern[p] == '?' || UpperChar(Pattern[p]) == UpperChar(Text[t]))) {
            ++p, ++t;
        } else if (p < Pattern.size() && Pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            // On a mismatch the last "*" takes one more character and matching resumes just after
            // it. For "a*bc" on "abbc", the first try fails at the second b; mark moves from 1 to
            // 2, and "bc" then matches to the end.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < Pattern.size() && Pattern[p] == '*') ++p;
    // Once the text is used up, only trailing "*" may remain: "ab*" matches "ab", "ab?" does not.
    return p == Pattern.size();
}

// For a text criterion "<>" is the plain opposite of "=", so a cell holding a number satisfies
// "<>abc".
bool Matches(const TCriterion& C, const TSheetValue& V) {
    if (C.Value.Kind == TSheetValueKind::Text && (C.Op == TCriterion::Eq || C.Op == TCriterion::Ne)) {
        bool eq;
        // An empty criterion text matches both an empty cell and a cell holding an empty text.
        if (C.Text.empty()) eq = V.Kind == TSheetValueKind::Empty || (V.Kind == TSheetValueKind::Text && V.Text.empty());
        else eq = V.Kind == TSheetValueKind::Text && WildcardMatch(C.Text, V.Text);
        return C.Op == TCriterion::Eq ? eq : !eq;
    }
    // Ordered comparisons only between values of one kind.
    bool sameKind = V.Kind == C.Value.Kind;
    // Without this check CompareValues would treat an empty cell as 0, and blanks would satisfy
    // "<5" or ">=0". Between different kinds only "<>" holds.
    if (!sameKind) return C.Op == TCriterion::Ne;
    int c = CompareValues(V, C.Value);
    switch (C.Op) {
        case TCriterion::Eq: return c == 0;
        case TCriterion::Ne: return c != 0;
        case TCriterion::Lt: return c < 0;
        case TCriterion::Le: return c <= 0;
        case TCriterion::Gt: return c > 0;
        default: return c >= 0;
    }
}

// The cells of column Col from Top to Bottom, as a range item.
TItem ColumnItem(int32_t Col, int32_t Top, int32_t Bottom) {
    TItem x;
    x.IsRange = true;
    x.Left = x.Right = Col;
    x.Top = Top;
    x.Bottom = Bottom;
    return x;
}

// A range, or a reference to one cell.
bool IsArea(const TItem& X) { return X.IsRange || X.IsRef; }

// Shared by SUMIF and COUNTIF. The criteria and sum arguments must be references, and a one-cell
// reference must carry its coordinates just as a range does, since they are read from both alike.
TSheetValue SumOrCountIf(TContext& Ctx, const TItem* Args, int Argc, bool Sum) {
    if (!IsArea(Args[0])) return Error(TSheetError::Value);
    TSheetValue crit = Scalar(Ctx, Args[1]);
    if (crit.IsError()) return crit;
    TCriterion c = MakeCriterion(crit);
    const TItem& range = Args[0];
    TItem sumRange = range;
    if (Sum && Argc == 3) {
        if (!IsArea(Args[2])) return Error(TSheetError::Value);
        // The sum range has the shape of the criteria range, from its own top-left cell.
        sumRange.Left = Args[2].Left;
        sumRange.Top = Args[2].Top;
    }
    double total = 0;
    int64_t count = 0;
    TSheetError error = TSheetError::None;
    const int64_t colCount = Ctx.Cells.ColCount(), rowCount = Ctx.Cells.RowCount();
    for (int32_t col = range.Left; col <= range.Right && error == TSheetError::None; ++col) {
        // ForEachCell passes values without positions, so each column is walked separately and r
        // counts the rows along; it must advance for every cell, matched or not.
        int64_t r = range.Top;
        ForEachCell(Ctx, ColumnItem(col, range.Top, range.Bottom), [&](const TSheetValue& v) {
            int64_t row = r++;
            if (!Matches(c, v)) return true;
            ++count;
            if (!Sum) return true;
            // The cell to add has the same offset in the sum range as the tested cell in the
            // criteria range. With criteria from column 0, row 0 and sums from column 2, row 5, a
            // match at row 3 adds column 2, row 8.
            int64_t sc = sumRange.Left + (col - range.Left), sr = sumRange.Top + (row - range.Top);
            // The sum range takes its size from the criteria range, so it can reach past the
            // sheet's edge; such cells still count as matches but add nothing.
            if (sc >= colCount || sr >= rowCount) return true;
            TSheetValue s = Ctx.Cells.CellValue(static_cast<int32_t>(sc), static_cast<int32_t>(sr));
            if (s.Kind == TSheetValueKind::Number) total += s.Number;
            else if (s.IsError()) error = s.Error;
            // Returning false ends only this column's walk; the condition of the outer loop then
            // skips the remaining columns. Errors in the sum cells matter only where the criterion
            // matched.
            return error == TSheetError::None;
        });
    }
    if (error != TSheetError::None) return Error(error);
    return Sum ? NumberResult(total) : TSheetValue::Of(static_cast<double>(count));
}

TSheetValue VLookup(TContext& Ctx, const TItem* Args, int Argc) {
    TSheetValue key = Scalar(Ctx, Args[0]);
    if (key.IsError()) return key;
    if (!IsArea(Args[1])) return Error(TSheetError::Value);
    const TItem& table = Args[1];
    double index = 0;
    if (TSheetError e = ToNumber(Ctx, Args[2], index); e != TSheetError::None) return Error(e);
    // The approximate search applies when the fourth argument is absent or left blank between
    // separators.
    bool approximate = true;
    if (Argc == 4 && !Args[3].Missing)
        if (TSheetError e = ToBoolean(Ctx, Args[3], approximate); e != TSheetError::None) return Error(e);
    // The column number counts from 1 within the table and loses its fraction: 2.9 means the
    // second column. Below 1 gives the Value error, beyond the table's width the Ref error.
    int64_t col = static_cast<int64_t>(std::trunc(index));
    if (col < 1) return Error(TSheetError::Value);
    if (col > static_cast<int64_t>(table.Right) - table.Left + 1) return Error(TSheetError::Ref);
    int64_t found = -1, r = table.Top;
    ForEachCell(Ctx, ColumnItem(table.Left, table.Top, table.Bottom),
                [&](const TSheetValue& v) {
                    int64_t row = r++;
                    if (approximate) {
                        // The last row not above the key, before the first one above it
                        // (the first column is meant to be sorted).
                        if (v.Kind != key.Kind) return true;
                        // With 10, 20, 30 in the first column and key 25, the walk notes 20 and
                        // stops at 30, so the row of 20 is used. Key 5 stops at once with nothing
                        // found. Among equal entries the last one wins here.
                        int c = CompareValues(v, key);
                        if (c > 0) return false;
                        found = row;
                        return true;
                    }
                    // The exact search takes the first equal row. Comparing kinds first keeps an
                    // empty cell from passing as 0, and texts match regardless of ASCII letter
                    // case, without wildcards.
                    if (v.Kind == key.Kind && CompareValues(v, key) == 0) {
                        found = row;
                        return false;
                    }
                    return true;
                });
    if (found < 0) return Error(TSheetError::NA);
    return Ctx.Cells.CellValue(static_cast<int32_t>(table.Left + col - 1), static_cast<int32_t>(found));
}

}  // namespace

// Gives null for an unknown name; a result points into the constant table and so stays valid.
const TFunctionInfo* FindFunction(std::string_view UpperName) {
    for (const TFunctionInfo& f : kFunctions)
        if (f.Name == UpperName) return &f;
    return nullptr;
}

// Where two names share an id this yields the upper row, so the name in it may not be the one
// written in the formula.
const TFunctionInfo& FunctionInfo(TFunctionId Id) {
    for (const TFunctionInfo& f : kFunctions)
        if (f.Id == Id) return f;
    return kFunctions[0];
}

// Turns overflow and undefined results into the Num error, so that infinity and NaN do not travel
// on as cell values.
TSheetValue NumberResult(double R) {
    if (!std::isfinite(R)) return TSheetValue::OfError(TSheetError::Num);
    return TSheetValue::Of(R);
}

// Reduces an item to one value: a range of exactly one cell is read, a larger one is the Value
// error, and a name is the Name error.
TSheetValue Scalar(TContext& Ctx, const TItem& X) {
    if (X.IsRange) {
        if (X.Left == X.Right && X.Top == X.Bottom) return Ctx.Cells.CellValue(X.Left, X.Top);
        return TSheetValue::OfError(TSheetError::Value);
    }
    if (X.IsName) return TSheetValue::OfError(TSheetError::Name);
    return X.V;
}

// Out is meaningful only when None is returned; a refused text may already have changed it.
TSheetError ToNumber(TContext& Ctx, const TItem& X, double& Out) {
    TSheetValue v = Scalar(Ctx, X);
    switch (v.Kind) {
        case TSheetValueKind::Empty: Out = 0; return TSheetError::None;
        case TSheetValueKind::Number: Out = v.Number; return TSheetError::None;
        case TSheetValueKind::Boolean: Out = v.Boolean ? 1 : 0; return TSheetError::None;
        case TSheetValueKind::Text: {
            // Blanks around a number are ignored, but an empty text is the Value error, whereas an
            // empty cell is 0.
            std::string t = Trim(v.Text);
            if (!t.empty() && TryStrToFloat(t, Out) && std::isfinite(Out)) return TSheetError::None;
            return TSheetError::Value;
        }
        case TSheetValueKind::Error: return v.Error;
    }
    return TSheetError::Value;
}

// Of the texts only TRUE and FALSE are accepted, in any letter case but without trimming; "1" is
// the Value error although the number 1 is true.
TSheetError ToBoolean(TContext& Ctx, const TItem& X, bool& Out) {
    TSheetValue v = Scalar(Ctx, X);
    switch (v.Kind) {
        case TSheetValueKind::Empty: Out = false; return TSheetError::None;
        case TSheetValueKind::Number: Out = v.Number != 0; return TSheetError::None;
        case TSheetValueKind::Boolean: Out = v.Boolean; return TSheetError::None;
        case TSheetValueKind::Text:
            if (CompareTextsNoCase(v.Text, "TRUE") == 0) return Out = true, TSheetError::None;
            if (CompareTextsNoCase(v.Text, "FALSE") == 0) return Out = false, TSheetError::None;
            return TSheetError::Value;
        case TSheetValueKind::Error: return v.Error;
    }
    return TSheetError::Value;
}

TSheetError ToText(TContext& Ctx, const TItem& X, std::string& Out) {
    TSheetValue v = Scalar(Ctx, X);
    if (v.IsError()) return v.Error;
    Out = SheetValueText(v);
    return TSheetError::None;
}

// Across kinds every number is below every text and every text below the Booleans, so 5 is less
// than "1". An error would rank with the Booleans, so callers have to deal with errors before
// comparing.
int CompareValues(const TSheetValue& A, const TSheetValue& B) {
    auto rank = [](TSheetValueKind K) { return K == TSheetValueKind::Number ? 0 : K == TSheetValueKind::Text ? 1 : 2; };
    TSheetValue a = A, b = B;
    // An empty cell is 0, "" or FALSE beside the other kind.
    if (a.Kind == TSheetValueKind::Empty && b.Kind == TSheetValueKind::Empty) return 0;
    auto fill = [](TSheetValue& E, TSheetValueKind Other) {
        if (E.Kind != TSheetValueKind::Empty) return;
        if (Other == TSheetValueKind::Text) E = TSheetValue::OfText("");
        else if (Other == TSheetValueKind::Boolean) E = TSheetValue::OfBoolean(false);
        else E = TSheetValue::Of(0);
    };
    // At most one of these two calls changes anything, as the case of two empty values has already
    // returned.
    fill(a, b.Kind);
    fill(b, a.Kind);
    if (rank(a.Kind) != rank(b.Kind)) return rank(a.Kind) < rank(b.Kind) ? -1 : 1;
    switch (a.Kind) {
        case TSheetValueKind::Number: return a.Number < b.Number ? -1 : a.Number > b.Number ? 1 : 0;
        case TSheetValueKind::Text: return CompareTextsNoCase(a.Text, b.Text);
        default: return a.Boolean == b.Boolean ? 0 : (a.Boolean ? 1 : -1);
    }
}

// Expects Argc to lie within the limits of the function's row in kFunctions: the cases index Args
// up to the required count without checking.
TSheetValue CallFunction(TContext& Ctx, TFunctionId Id, const TItem* Args, int Argc) {
    switch (Id) {
        case fnSum:
        case fnAverage: {
            double total = 0;
            int64_t count = 0;
            // Runs of range cells are added in four lanes (a long column adds at the
            // speed of memory, not of one addition after another).
            TSheetError e = ForEachNumber(
                Ctx, Args, Argc, [&](double d) { total += d, ++count; },
                [&](const double* N, int32_t Count) {
                    // For a run of 1 to 6 the lanes start as 1, 2, 3, 4; the leftover 5 and 6 go
                    // to the first, and 12 + 2 + 3 + 4 gives 21. The changed order of additions
                    // can alter the last digits compared with adding one by one.
                    double lane[4] = {0, 0, 0, 0};
                    int32_t i = 0;
                    for (; i + 4 <= Count; i += 4)
                        for (int k = 0; k < 4; ++k) lane[k] += N[i + k];
                    for (; i < Count; ++i) lane[0] += N[i];
                    total += (lane[0] + lane[1]) + (lane[2] + lane[3]);
                    count += Count;
                });
            if (e != TSheetError::None) return Error(e);
            if (Id == fnSum) return NumberResult(total);
            // Ranges without a number leave count at 0: AVERAGE is then a division by zero, while
            // SUM has already returned 0.
            if (count == 0) return Error(TSheetError::Div0);
            return NumberResult(total / static_cast<double>(count));
        }
        case fnMin:
        case fnMax: {
            bool any = false;
            double best = 0;
            TSheetError e = ForEachNumber(Ctx, Args, Argc, [&](double d) {
                // The first number is taken whatever its value, so MAX of -3 and -1 is -1 and not
                // the starting 0. Without any number the result is 0.
                if (!any || (Id == fnMin ? d < best : d > best)) best = d;
                any = true;
            });
            if (e != TSheetError::None) return Error(e);
            return TSheetValue::Of(any ? best : 0);
        }
        case fnCount:
        case fnCountA: {
            int64_t count = 0;
            // Counting does not go through ForEachNumber, because an error must not end it: COUNT
            // passes over error cells and COUNTA counts them.
            for (int a = 0; a < Argc; ++a) {
                const TItem& x = Args[a];
                if (x.IsRange) {
                    ForEachCell(Ctx, x, [&](const TSheetValue& v) {
                        if (Id == fnCount ? v.Kind == TSheetValueKind::Number : v.Kind != TSheetValueKind::Empty)
                            ++count;
                        return true;
                    });
                } else if (x.IsRef) {
                    if (Id == fnCount ? x.V.Kind == TSheetValueKind::Number : x.V.Kind != TSheetValueKind::Empty)
                        ++count;
                } else if (Id == fnCountA) {
                    if (!x.Missing) ++count;
                } else {
                    double d = 0;
                    // A direct value counts if it converts, so COUNT("3", "x") is 1; the failed
                    // conversion is dropped, not reported.
                    if (!x.Missing && x.V.Kind != TSheetValueKind::Empty && ToNumber(Ctx, x, d) == TSheetError::None)
                        ++count;
                }
            }
            return TSheetValue::Of(static_cast<double>(count));
        }
        case fnRound:
            // ROUND with one argument uses the formula language's own rule and does not pass
            // through RoundDigits, so a change to one form does not reach the other.
            if (Argc == 1) return Guarded(Ctx, Args[0], ExprRules::Round);
            {
                double digits = 0;
                if (TSheetError e = ToNumber(Ctx, Args[1], digits); e != TSheetError::None) return Error(e);
                return Guarded(Ctx, Args[0], [digits](double x) { return RoundDigits(x, digits); });
            }
        case fnAbs: return Guarded(Ctx, Args[0], ExprRules::Abs);
        // Rounds downward, not toward zero: INT(-2.5) is -3.
        case fnInt: return Guarded(Ctx, Args[0], [](double x) { return std::floor(x); });
        case fnMod: {
            double a = 0, b = 0;
            if (TSheetError e = ToNumber(Ctx, Args[0], a); e != TSheetError::None) return Error(e);
            if (TSheetError e = ToNumber(Ctx, Args[1], b); e != TSheetError::None) return Error(e);
            if (b == 0) return Error(TSheetError::Div0);
            // The result takes the sign of the divisor: MOD(-7, 3) is -7 + 9 = 2, and MOD(7, -3)
            // is 7 - 9 = -2.
            return NumberResult(a - b * std::floor(a / b));
        }
        case fnIf: {
            bool c = false;
            if (TSheetError e = ToBoolean(Ctx, Args[0], c); e != TSheetError::None) return Error(e);
            // Only the chosen branch is looked at, so an error in the other one does not show. A
            // branch left blank gives 0, while a missing third argument gives FALSE.
            if (c) return Args[1].Missing ? TSheetValue::Of(0) : Scalar(Ctx, Args[1]);
            if (Argc < 3) return TSheetValue::OfBoolean(false);
            return Args[2].Missing ? TSheetValue::Of(0) : Scalar(Ctx, Args[2]);
        }
        case fnAnd:
        case fnOr: {
            // The start value is the neutral one: TRUE for AND, FALSE for OR. The loops do not
            // stop once the outcome is settled, so an error further on still becomes the result.
            bool any = false, result = Id == fnAnd;
            TSheetError error = TSheetError::None;
            for (int a = 0; a < Argc && error == TSheetError::None; ++a) {
                const TItem& x = Args[a];
                if (x.IsRange) {
                    ForEachCell(Ctx, x, [&](const TSheetValue& v) {
                        if (v.IsError()) return error = v.Error, false;
                        // In a range, texts and empty cells are passed over. A single-cell
                        // reference goes through ToBoolean below instead, where an empty cell
                        // counts as FALSE and a text such as "x" is the Value error.
                        if (v.Kind != TSheetValueKind::Number && v.Kind != TSheetValueKind::Boolean) return true;
                        bool b = v.Kind == TSheetValueKind::Number ? v.Number != 0 : v.Boolean;
                        result = Id == fnAnd ? result && b : result || b;
                        any = true;
                        return true;
                    });
                } else if (!x.Missing) {
                    bool b = false;
                    error = ToBoolean(Ctx, x, b);
                    result = Id == fnAnd ? result && b : result || b;
                    any = true;
                }
            }
            if (error != TSheetError::None) return Error(error);
            // Reached when the ranges held neither numbers nor Booleans, so there was nothing to
            // combine.
            if (!any) return Error(TSheetError::Value);
            return TSheetValue::OfBoolean(result);
        }
        case fnNot: {
            bool b = false;
            if (TSheetError e = ToBoolean(Ctx, Args[0], b); e != TSheetError::None) return Error(e);
            return TSheetValue::OfBoolean(!b);
        }
        case fnSumIf: return SumOrCountIf(Ctx, Args, Argc, true);
        case fnCountIf: return SumOrCountIf(Ctx, Args, Argc, false);
        case fnVLookup: return VLookup(Ctx, Args, Argc);
        case fnConcat: {
            std::string out;
            TSheetError error = TSheetError::None;
            for (int a = 0; a < Argc && error == TSheetError::None; ++a) {
                const TItem& x = Args[a];
                if (x.IsRange) {
                    // Cells are joined column by column: a block of two by two gives A1, A2, B1,
                    // B2.
                    ForEachCell(Ctx, x, [&](const TSheetValue& v) {
                        if (v.IsError()) return error = v.Error, false;
                        out += SheetValueText(v);
                        return true;
                    });
                } else if (!x.Missing) {
                    std::string t;
                    error = ToText(Ctx, x, t);
                    out += t;
                }
            }
            if (error != TSheetError::None) return Error(error);
            // out ends with this call, so the text is handed to the context and the result refers
            // to the kept string.
            return TSheetValue::OfText(Ctx.Keep(std::move(out)));
        }
        case fnTrunc: return Guarded(Ctx, Args[0], ExprRules::Trunc);
        case fnSin: return Guarded(Ctx, Args[0], ExprRules::Sin);
        case fnCos: return Guarded(Ctx, Args[0], ExprRules::Cos);
        case fnTan: return Guarded(Ctx, Args[0], ExprRules::Tan);
        case fnCotan: return Guarded(Ctx, Args[0], ExprRules::Cotan);
        case fnArcSin: return Guarded(Ctx, Args[0], ExprRules::ArcSin);
        case fnArcCos: return Guarded(Ctx, Args[0], ExprRules::ArcCos);
        case fnArcTan: return Guarded(Ctx, Args[0], ExprRules::ArcTan);
        case fnArcCotan: return Guarded(Ctx, Args[0], ExprRules::ArcCotan);
        case fnSqr: return Guarded(Ctx, Args[0], ExprRules::Sqr);
        case fnSqrt: return Guarded(Ctx, Args[0], ExprRules::Sqrt);
        case fnPi: return TSheetValue::Of(ExprRules::Pi);
        case fnTrue: return TSheetValue::OfBoolean(true);
        case fnFalse: return TSheetValue::OfBoolean(false);
        // An id without a case here is reported as an unknown name, so a new row in kFunctions
        // also needs its case in this switch.
        default: return Error(TSheetError::Name);
    }
}

}  // namespace tavo::sheet_detail
