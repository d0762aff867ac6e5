// Running compiled code: one loop over the instructions with a value stack on the
// heap. Errors are values: an operator given an error passes the first one on, so
// nothing here raises for what a formula or its cells hold.
#include <algorithm>
#include <cmath>
#include <deque>

#include "expr/ExprRules.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/RunTime.h"
#include "sheet/Formula.h"
#include "sheet/SheetFunctions_p.h"

namespace tavo {

using namespace sheet_detail;

// Runs compiled formula code and turns the outcome into a sheet value. Evaluate first tries
// EvaluateNumbers when the code is marked NumericOnly; if that gives up, the same code runs from
// its start on a stack of TItem, where errors, texts and ranges can be told apart. The buffers
// here live as long as the evaluator and are reused from run to run, so a cell reader or host
// function must not run the same evaluator while it is being called. A text result may point into
// Texts and holds only until the next full run.
struct TFormulaEvaluator::TState {
    std::vector<double> Numbers;  // the stack of the numeric run
    std::vector<TItem> Stack;
    std::vector<TSheetValue> RunValues = std::vector<TSheetValue>(ReadRun);
    std::vector<double> RunNumbers = std::vector<double>(ReadRun);
    std::vector<TSheetValueKind> RunKinds = std::vector<TSheetValueKind>(ReadRun);
    // A deque, because adding a text at the end leaves the earlier ones where they are, and stack
    // items may refer to them.
    std::deque<std::string> Texts;
    std::string HostArgs;
};

// Built on ColumnValues, in runs of up to 32 so that the buffer can live on the stack: a Count of
// 70 is read as 32, 32 and 6. Numbers is filled whatever the kind, so look at Kinds before using
// an entry.
void ISheetCellReader::ColumnNumbers(int32_t Col, int32_t Top, int32_t Count, double* Numbers,
                                     TSheetValueKind* Kinds) {
    TSheetValue run[32];
    for (int32_t done = 0; done < Count;) {
        const int32_t n = std::min<int32_t>(32, Count - done);
        ColumnValues(Col, Top + done, n, run);
        for (int32_t i = 0; i < n; ++i) {
            Kinds[done + i] = run[i].Kind;
            Numbers[done + i] = run[i].Number;
        }
        done += n;
    }
}

TFormulaEvaluator::TFormulaEvaluator() : state_(std::make_unique<TState>()) {}
// Defaulted here rather than in the class because unique_ptr needs the complete TState to delete
// it.
TFormulaEvaluator::~TFormulaEvaluator() = default;

namespace {

TItem ErrorItem(TSheetError E) {
    TItem x;
    x.V = TSheetValue::OfError(E);
    return x;
}

TItem ValueItem(const TSheetValue& V) {
    TItem x;
    x.V = V;
    return x;
}

// Sorts what a host function threw into a sheet error; whatever has no closer match is a value
// error.
TSheetError HostError(const std::exception& E) {
    if (dynamic_cast<const EZeroDivide*>(&E)) return TSheetError::Div0;
    if (dynamic_cast<const EInvalidOp*>(&E) || dynamic_cast<const EOverflow*>(&E)) return TSheetError::Num;
    return TSheetError::Value;
}

TSheetValue Arithmetic(TFormulaOp Op, double A, double B) {
    switch (Op) {
        case opAdd: return NumberResult(A + B);
        case opSubtract: return NumberResult(A - B);
        case opMultiply: return NumberResult(A * B);
        case opDivide:
            // Tested before dividing, so that the result is Div0 and not whatever NumberResult
            // makes of an infinity or NaN.
            if (B == 0) return TSheetValue::OfError(TSheetError::Div0);
            return NumberResult(A / B);
        default:  // opPower
            if (A == 0 && B < 0) return TSheetValue::OfError(TSheetError::Div0);
            return NumberResult(std::pow(A, B));
    }
}

// The numeric run of a NumericOnly code (see Formula.h): false at the first value
// that is not a finite number, for the full evaluator to say what it is.
bool EvaluateNumbers(const TFormulaCode& Code, int32_t Col, int32_t Row, ISheetCellReader& Cells,
                     std::vector<double>& Stack, double& Result) {
    // Works without checking slot types, relying on what IsNumericOnly has established. Giving up
    // leaves Result alone, and the caller then starts over, so cells may be read twice.
    const uint32_t* code = Code.Code.data();
    const size_t n = Code.Code.size();
    // No instruction adds more than one slot, so one slot per code word is enough and pushes need
    // no bounds check. The resize has to come before sp is taken, as it may move the buffer.
    if (Stack.size() < n) Stack.resize(n);
    double* sp = Stack.data();  // next free slot
    const int64_t colCount = Cells.ColCount(), rowCount = Cells.RowCount();
    try {
        for (size_t i = 0; i < n; ++i) {
            const uint8_t op = code[i] & 0xFF;
            const uint32_t arg = code[i] >> 8;
            switch (op) {
                case opNumber: *sp++ = Code.Numbers[arg]; break;
                case opRef: {
                    const int64_t c = static_cast<int32_t>(code[i + 1]) + ((arg & 1) ? 0 : static_cast<int64_t>(Col));
                    const int64_t r = static_cast<int32_t>(code[i + 2]) + ((arg & 2) ? 0 : static_cast<int64_t>(Row));
                    i += 2;
                    // Column and row 0 are not accepted as cells; valid indexes run from 1 to the
                    // count less one.
                    if (c < 1 || c >= colCount || r < 1 || r >= rowCount) return false;
                    TSheetValue v = Cells.CellValue(static_cast<int32_t>(c), static_cast<int32_t>(r));
                    if (v.Kind != TSheetValueKind::Number) return false;
                    *sp++ = v.Number;
                    break;
                }
                case opNegate: sp[-1] = -sp[-1]; break;
                case opNot: sp[-1] = sp[-1] == 0 ? 1 : 0; break;
                case opAdd:
                    --sp;
                    // After the decrement sp[0] is the right operand and sp[-1] the left, which
                    // also takes the result: 7 and 2 leave 9 in one slot, with sp just past it.
                    sp[-1] += sp[0];
                    if (!std::isfinite(sp[-1])) return false;
                    break;
                case opSubtract:
                    --sp;
                    sp[-1] -= sp[0];
                    if (!std::isfinite(sp[-1])) return false;
                    break;
                case opMultiply:
                    --sp;
                    sp[-1] *= sp[0];
                    if (!std::isfinite(sp[-1])) return false;
                    break;
                case opDivide:
                    --sp;
                    // Giving up is not yet an error. In A1=0?0:(1/A1) with A1 zero, the division
                    // ends this run, but the full one drops that branch and returns 0.
                    if (sp[0] == 0) return false;
                    sp[-1] /= sp[0];
                    if (!std::isfinite(sp[-1])) return false;
                    break;
                case opPower:
                    --sp;
                    if (sp[-1] == 0 && sp[0] < 0) return false;
                    sp[-1] = std::pow(sp[-1], sp[0]);
                    if (!std::isfinite(sp[-1])) return false;
                    break;
                case opEqual: --sp; sp[-1] = sp[-1] == sp[0]; break;
                case opNotEqual: --sp; sp[-1] = sp[-1] != sp[0]; break;
                case opLess: --sp; sp[-1] = sp[-1] < sp[0]; break;
                case opLessEqual: --sp; sp[-1] = sp[-1] <= sp[0]; break;
                case opGreater: --sp; sp[-1] = sp[-1] > sp[0]; break;
                case opGreaterEqual: --sp; sp[-1] = sp[-1] >= sp[0]; break;
                case opOr: --sp; sp[-1] = (sp[-1] != 0 || sp[0] != 0) ? 1 : 0; break;
                case opAnd: --sp; sp[-1] = (sp[-1] != 0 && sp[0] != 0) ? 1 : 0; break;
                case opConditional:
                    sp -= 2;
                    // The slots hold condition, first branch and second branch; with sp two lower
                    // they are sp[-1], sp[0] and sp[1], and the choice replaces the condition.
                    sp[-1] = sp[-1] != 0 ? sp[0] : sp[1];
                    break;
                case opCall: {
                    double& x = sp[-1];
                    switch (static_cast<TFunctionId>(arg & 0xFF)) {
                        case fnRound: x = ExprRules::Round(x); break;
                        case fnAbs: x = ExprRules::Abs(x); break;
                        case fnInt: x = std::floor(x); break;
                        case fnTrunc: x = ExprRules::Trunc(x); break;
                        case fnSin: x = ExprRules::Sin(x); break;
                        case fnCos: x = ExprRules::Cos(x); break;
                        case fnTan: x = ExprRules::Tan(x); break;
                        case fnCotan: x = ExprRules::Cotan(x); break;
                        case fnArcSin: x = ExprRules::ArcSin(x); break;
                        case fnArcCos: x = ExprRules::ArcCos(x); break;
                        case fnArcTan: x = ExprRules::ArcTan(x); break;
                        case fnArcCotan: x = ExprRules::ArcCotan(x); break;
                        case fnSqr: x = ExprRules::Sqr(x); break;
                        case fnSqrt: x = ExprRules::Sqrt(x); break;
                        case fnPi: *sp++ = ExprRules::Pi; break;
                        default: return false;
                    }
                    break;
                }
                default: return false;
            }
        }
    } catch (const Exception&) {
        // An Exception raised by a function rule or the cell reader only ends this run; the full
        // evaluator then decides the result.
        return false;
    }
    // IsNumericOnly accepts only code that leaves exactly one slot.
    Result = Stack[0];
    return true;
}

}  // namespace

// An instruction takes its operands off the end of the stack and leaves one item in their place.
// Col and Row place the formula, since relative references are stored as distances. Errors travel
// as ordinary items, so the loop goes on after one and a later conditional may still drop it.
TSheetValue TFormulaEvaluator::Evaluate(const TFormulaCode& Code, int32_t Col, int32_t Row, ISheetCellReader& Cells,
                                        const TSheetFunction& Host) {
    TState& s = *state_;
    if (Code.NumericOnly) {
        double r = 0;
        if (EvaluateNumbers(Code, Col, Row, Cells, s.Numbers, r)) return TSheetValue::Of(r);
    }
    s.Stack.clear();
    if (!s.Texts.empty()) s.Texts.clear();
    TContext ctx{Cells, s.Texts, s.RunValues, s.RunNumbers, s.RunKinds};
    const uint32_t* code = Code.Code.data();
    const size_t n = Code.Code.size();
    const int64_t colCount = Cells.ColCount(), rowCount = Cells.RowCount();

    auto corner = [&](size_t At, bool AbsC, bool AbsR, int64_t& C, int64_t& R) {
        C = static_cast<int32_t>(code[At]) + (AbsC ? 0 : static_cast<int64_t>(Col));
        R = static_cast<int32_t>(code[At + 1]) + (AbsR ? 0 : static_cast<int64_t>(Row));
    };
    auto pop = [&s]() {
        TItem x = s.Stack.back();
        s.Stack.pop_back();
        return x;
    };

    for (size_t i = 0; i < n; ++i) {
        const uint8_t op = code[i] & 0xFF;
        const uint32_t arg = code[i] >> 8;
        switch (op) {
            case opNumber: s.Stack.push_back(ValueItem(TSheetValue::Of(Code.Numbers[arg]))); break;
            case opText: s.Stack.push_back(ValueItem(TSheetValue::OfText(Code.Texts[arg]))); break;
            case opBoolean: s.Stack.push_back(ValueItem(TSheetValue::OfBoolean(arg != 0))); break;
            case opError: s.Stack.push_back(ErrorItem(static_cast<TSheetError>(arg))); break;
            case opMissing: {
                TItem x;
                x.Missing = true;
                s.Stack.push_back(x);
                break;
            }
            case opName: {
                // Acts as a name error wherever a value is wanted; the text serves a host call,
                // which takes the bare name as an argument.
                TItem x = ErrorItem(TSheetError::Name);
                x.IsName = true;
                x.V.Text = Code.Texts[arg];
                s.Stack.push_back(x);
                break;
            }
            case opRef: {
                int64_t c = 0, r = 0;
                corner(i + 1, arg & 1, arg & 2, c, r);
                i += 2;
                if (c < 1 || c >= colCount || r < 1 || r >= rowCount)
                    s.Stack.push_back(ErrorItem(TSheetError::Ref));
                else {
                    s.Stack.push_back(ValueItem(Cells.CellValue(static_cast<int32_t>(c), static_cast<int32_t>(r))));
                    // The item carries the cell's position beside its value, so a function
                    // receives the reference as well as the content.
                    TItem& x = s.Stack.back();
                    x.IsRef = true;
                    x.Left = x.Right = static_cast<int32_t>(c);
                    x.Top = x.Bottom = static_cast<int32_t>(r);
                }
                break;
            }
            case opRange: {
                int64_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
                corner(i + 1, arg & 1, arg & 2, c1, r1);
                corner(i + 3, arg & 4, arg & 8, c2, r2);
                i += 4;
                // Sorted after the distances are applied, because a relative corner can pass an
                // absolute one: B1:$C1 compiled for A1 gives columns 5 and 3 when run at D1.
                if (c1 > c2) std::swap(c1, c2);
                if (r1 > r2) std::swap(r1, r2);
                // A range is cut to the sheet; one that lies wholly outside it, or
                // whose relative corners left the index range, is "#REF!".
                if (c1 < 1 || r1 < 1 || c1 >= colCount || r1 >= rowCount) {
                    s.Stack.push_back(ErrorItem(TSheetError::Ref));
                    break;
                }
                TItem x;
                // Only the bounds go on the stack; no cell is read until the item is used. With a
                // column count of 11, B2:Z5 ends at column 10.
                x.IsRange = true;
                x.Left = static_cast<int32_t>(c1);
                x.Top = static_cast<int32_t>(r1);
                x.Right = static_cast<int32_t>(std::min(c2, colCount - 1));
                x.Bottom = static_cast<int32_t>(std::min(r2, rowCount - 1));
                s.Stack.push_back(x);
                break;
            }
            case opNegate: {
                TItem a = pop();
                double v = 0;
                TSheetError e = ToNumber(ctx, a, v);
                s.Stack.push_back(ValueItem(e != TSheetError::None ? TSheetValue::OfError(e) : TSheetValue::Of(-v)));
                break;
            }
            case opNot: {
                TItem a = pop();
                bool v = false;
                TSheetError e = ToBoolean(ctx, a, v);
                s.Stack.push_back(
                    ValueItem(e != TSheetError::None ? TSheetValue::OfError(e) : TSheetValue::OfBoolean(!v)));
                break;
            }
            case opAdd:
            case opSubtract:
            case opMultiply:
            case opDivide:
            case opPower: {
                // References into the stack, valid because nothing is pushed until the result is
                // stored in a's slot.
                const TItem& b = s.Stack.back();
                TItem& a = s.Stack[s.Stack.size() - 2];
                double x = 0, y = 0;
                // The common case first: two numbers.
                if (!a.IsRange && !b.IsRange && a.V.Kind == TSheetValueKind::Number &&
                    b.V.Kind == TSheetValueKind::Number) {
                    a.V = Arithmetic(static_cast<TFormulaOp>(op), a.V.Number, b.V.Number);
                    // The slot now holds a computed value and must not pass for a cell reference
                    // any more.
                    a.IsRef = false;
                    s.Stack.pop_back();
                    break;
                }
                TSheetError e = ToNumber(ctx, a, x);
                // The right operand is converted only if the left one gave no error, so the
                // leftmost error wins.
                if (e == TSheetError::None) e = ToNumber(ctx, b, y);
                a = ValueItem(e != TSheetError::None ? TSheetValue::OfError(e)
                                                     : Arithmetic(static_cast<TFormulaOp>(op), x, y));
                s.Stack.pop_back();
                break;
            }
            case opConcat: {
                TItem b = pop();
                TItem a = pop();
                std::string x, y;
                TSheetError e = ToText(ctx, a, x);
                if (e == TSheetError::None) e = ToText(ctx, b, y);
                // The joined text is handed to Keep because x and y end with this block, while the
                // item lives on.
                s.Stack.push_back(ValueItem(e != TSheetError::None ? TSheetValue::OfError(e)
                                                                   : TSheetValue::OfText(ctx.Keep(x + y))));
                break;
            }
            case opEqual:
            case opNotEqual:
            case opLess:
            case opLessEqual:
            case opGreater:
            case opGreaterEqual: {
                const size_t top = s.Stack.size();
                // Both sides are reduced to single values before either is tested; if both are
                // errors, the left one is passed on.
                TSheetValue b = Scalar(ctx, s.Stack[top - 1]);
                TSheetValue a = Scalar(ctx, s.Stack[top - 2]);
                s.Stack.resize(top - 2);
                if (a.IsError() || b.IsError()) {
                    s.Stack.push_back(ValueItem(a.IsError() ? a : b));
                    break;
                }
                int c = CompareValues(a, b);
                bool r = op == opEqual          ? c == 0
                         : op == opNotEqual     ? c != 0
                         : op == opLess         ? c < 0
                         : op == opLessEqual    ? c <= 0
                         : op == opGreater      ? c > 0
                                                : c >= 0;
                s.Stack.push_back(ValueItem(TSheetValue::OfBoolean(r)));
                break;
            }
            case opOr:
            case opAnd: {
                const size_t top = s.Stack.size();
                bool x = false, y = false;
                // No short cut on the value: FALSE AND an error is the error, because the right
                // side is converted whenever the left one gave none.
                TSheetError e = ToBoolean(ctx, s.Stack[top - 2], x);
                if (e == TSheetError::None) e = ToBoolean(ctx, s.Stack[top - 1], y);
                s.Stack.resize(top - 1);
                s.Stack.back() = ValueItem(e != TSheetError::None ? TSheetValue::OfError(e)
                                                                  : TSheetValue::OfBoolean(op == opOr ? x || y : x && y));
                break;
            }
            case opConditional: {
                // Both branches were evaluated, as in the formula language.
                const size_t top = s.Stack.size();
                bool c = false;
                // From the top down the slots are second branch, first branch, condition. An error
                // in the branch not chosen is dropped with its slot; an error in the condition
                // becomes the result.
                TSheetError e = ToBoolean(ctx, s.Stack[top - 3], c);
                TSheetValue v = e != TSheetError::None ? TSheetValue::OfError(e)
                                                       : Scalar(ctx, s.Stack[c ? top - 2 : top - 1]);
                s.Stack.resize(top - 2);
                s.Stack.back() = ValueItem(v);
                break;
            }
            case opCall: {
                const int argc = static_cast<int>(arg >> 8);
                // Arguments lie side by side in written order, so the function gets a pointer to
                // the first and the count. With no arguments base is the stack's size and nothing
                // is removed.
                const size_t base = s.Stack.size() - static_cast<size_t>(argc);
                TSheetValue r = CallFunction(ctx, static_cast<TFunctionId>(arg & 0xFF), s.Stack.data() + base, argc);
                s.Stack.resize(base);
                s.Stack.push_back(ValueItem(r));
                break;
            }
            case opHostCall: {
                const int argc = static_cast<int>(arg);
                // The word after the instruction indexes the name, and has to be skipped whether
                // or not a host is given.
                const std::string& name = Code.Texts[code[i + 1]];
                i += 1;
                const size_t base = s.Stack.size() - static_cast<size_t>(argc);
                TSheetValue r;
                if (!Host) {
                    r = TSheetValue::OfError(TSheetError::Name);
                } else {
                    // The argument text as the formula language writes it.
                    s.HostArgs.clear();
                    TSheetError e = TSheetError::None;
                    // Joins the arguments with commas: F(rate,,x) passes "rate,,x", as bare names
                    // go in as typed and an omitted argument leaves nothing between its commas.
                    // The first error ends the loop, and Host is then not called.
                    for (int a = 0; a < argc && e == TSheetError::None; ++a) {
                        const TItem& x = s.Stack[base + static_cast<size_t>(a)];
                        if (a > 0) s.HostArgs += ',';
                        if (x.IsName) {
                            s.HostArgs += x.V.Text;
                        } else if (!x.Missing) {
                            std::string t;
                            e = ToText(ctx, x, t);
                            s.HostArgs += t;
                        }
                    }
                    if (e != TSheetError::None) {
                        r = TSheetValue::OfError(e);
                    } else {
                        try {
                            // A standard exception thrown by Host becomes an error value here, so
                            // it does not break off the run.
                            r = NumberResult(Host(name, s.HostArgs));
                        } catch (const std::exception& ex) {
                            r = TSheetValue::OfError(HostError(ex));
                        }
                    }
                }
                s.Stack.resize(base);
                s.Stack.push_back(ValueItem(r));
                break;
            }
            default:
                return TSheetValue::OfError(TSheetError::Syntax);
        }
    }
    if (s.Stack.size() != 1) return TSheetValue::OfError(TSheetError::Syntax);
    TItem result = s.Stack.back();
    // A formula that is just a name gives a plain name error, without the text its item carries.
    if (result.IsName) return TSheetValue::OfError(TSheetError::Name);
    // A formula that is one range of several cells is "#VALUE!".
    return Scalar(ctx, result);
}

TSheetValue EvaluateFormulaText(std::string_view Formula, int32_t Col, int32_t Row, ISheetCellReader& Cells,
                                const TSheetFunction& Host, std::string& Out) {
    // Compiles anew and builds an evaluator for each call; to run one formula often, keep the code
    // and a TFormulaEvaluator instead. Out is set on both paths.
    TFormulaCompileResult c = CompileFormula(Formula, Col, Row);
    if (!c.Ok()) {
        Out = SheetErrorText(TSheetError::Syntax);
        return TSheetValue::OfError(TSheetError::Syntax);
    }
    TFormulaEvaluator e;
    TSheetValue v = e.Evaluate(*c.Code, Col, Row, Cells, Host);
    Out = SheetValueText(v);
    // The text may lie in the code or in e's buffers, which both end with this function; Out
    // already holds a copy.
    if (v.Kind == TSheetValueKind::Text) v.Text = {};
    return v;
}

}  // namespace tavo
