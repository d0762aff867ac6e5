// The sheet dialect's parser: an operator-precedence (shunting-yard) parser that
// writes postfix code as it reads. Open parentheses, calls and conditionals are
// levels on an explicit stack, bounded by MaxFormulaNesting; nothing recurses.
//
// The precedences below reproduce how the formula language's LALR(1) tables
// settle its ambiguities: an incoming binary operator first emits the pending
// operators that bind tighter (or as tight, for left-grouping ones); prefix
// operators carry the precedence of their rule. The conditional's "?" is a level
// of its own until its ":", after which the conditional waits on the operator
// stack with the highest precedence, so that its last operand is as short as
// possible.
#include <algorithm>
#include <cmath>

#include "expr/ExprRules.h"
#include "sheet/Formula.h"
#include "sheet/SheetFunctions_p.h"

namespace tavo {

using namespace sheet_detail;

namespace {

// Turns formula text into postfix instruction words and lists the areas such code reads. Run
// fetches one token at a time and hands it to Operand or Operator, depending on whether a value is
// expected next; values go straight to Out, while operators wait in Ops until a looser one or the
// end of their level releases them. Levels records which pending operators belong to which open
// bracket, call or conditional. CompileFormula drives this, then lets IsNumericOnly decide whether
// the evaluator may try its fast path. FormulaAreas decodes the finished words again.
enum Prec : uint8_t {
    pOr = 1, pAnd, pNot, pQuestion, pCompare, pConcat, pAdditive, pNegate, pMultiplicative, pPower, pCondElse
};

struct TPendingOp {
    TFormulaOp Op;
    uint8_t Prec;
};

enum class TLevelKind : uint8_t { Root, Paren, Call, Question };

// An open construct. Operators below OpBase belong to outer levels and must stay untouched until
// this one closes; Offset lets an unclosed construct be reported at its opening.
struct TLevel {
    TLevelKind Kind;
    size_t OpBase;        // the operator stack's size when the level opened
    int ElseMarks = 0;    // conditionals of this level waiting for their last operand
    int Argc = 0;         // with Call
    const TFunctionInfo* Function = nullptr;  // with Call; null for a host function
    uint32_t HostName = 0;                    // with Call to a host function
    uint32_t Offset = 0;
};

// Levels is never empty during Run: Root goes in first, and a level is removed only after its kind
// has been checked to be Paren, Call or Question.
struct TCompiler {
    TFormulaLexer Lexer;
    int32_t Col, Row;
    TFormulaCode Out;
    std::vector<TPendingOp> Ops;
    std::vector<TLevel> Levels;
    std::string Message;
    uint32_t ErrorOffset = 0;

    TCompiler(std::string_view Text, int32_t C, int32_t R) : Lexer(Text), Col(C), Row(R) {}

    bool Fail(const TFormulaToken& T, std::string M) {
        Message = std::move(M);
        ErrorOffset = T.Offset;
        return false;
    }
    // The low 8 bits hold the operation, the upper 24 its operand. Words written by EmitWord carry
    // no operation, so a loop over the code has to step over them by the number that belongs to
    // the instruction before.
    void Emit(TFormulaOp Op, uint32_t Operand = 0) { Out.Code.push_back(Op | (Operand << 8)); }
    void EmitWord(int32_t W) { Out.Code.push_back(static_cast<uint32_t>(W)); }
    uint32_t AddText(std::string_view S) {
        Out.Texts.emplace_back(S);
        return static_cast<uint32_t>(Out.Texts.size() - 1);
    }

    // A relative coordinate is stored as its distance from the formula's cell, an absolute one as
    // the index itself. In cell C5 the reference A7 gives -2 and 2, which at D6 names B8.
    void EmitRefCorner(const TSheetRef& R) {
        EmitWord(R.AbsCol ? R.Col : R.Col - Col);
        EmitWord(R.AbsRow ? R.Row : R.Row - Row);
    }

    // Taking a finished conditional off the stack also ends its wait for a last operand. The mark
    // was set on this same level, so the operator must be popped before the level is removed.
    void PopOp() {
        TPendingOp op = Ops.back();
        Ops.pop_back();
        Emit(op.Op);
        if (op.Prec == pCondElse) --Levels.back().ElseMarks;
    }
    // Emits the pending operators of this level that bind at least as tight as an
    // incoming binary operator of precedence P.
    void Reduce(uint8_t P, bool RightGrouping) {
        // In 1-2-3 the second minus emits the first, giving 1 2 - 3 -. With RightGrouping an equal
        // precedence stays pending, so a=b=c gives a b c = =. The walk stops at OpBase, since an
        // operator outside an open bracket must wait for the whole bracket.
        while (Ops.size() > Levels.back().OpBase) {
            uint8_t top = Ops.back().Prec;
            if (top > P || (top == P && !RightGrouping)) PopOp();
            else break;
        }
    }
    void ReduceLevel() {
        while (Ops.size() > Levels.back().OpBase) PopOp();
    }
    // Decides how the lexer reads the next colon. In A1?B1:C1 the colon separates the branches and
    // must not make a range of B1:C1; a bracket or call inside a branch opens a level of its own,
    // where ranges are allowed again.
    bool AllowRanges() const {
        const TLevel& l = Levels.back();
        return l.Kind != TLevelKind::Question && l.ElseMarks == 0;
    }
    bool Open(TLevel L, const TFormulaToken& T) {
        // Root counts as one entry, so the test leaves room for exactly MaxFormulaNesting open
        // levels above it.
        if (static_cast<int>(Levels.size()) > MaxFormulaNesting)
            return Fail(T, "nested deeper than " + std::to_string(MaxFormulaNesting) + " levels");
        L.OpBase = Ops.size();
        L.Offset = T.Offset;
        Levels.push_back(L);
        return true;
    }
    bool EndCall(const TFormulaToken& T) {
        TLevel l = Levels.back();
        Levels.pop_back();
        if (l.Argc > 255) return Fail(T, "more than 255 arguments");
        if (l.Function) {
            if (l.Argc < l.Function->MinArgs || l.Argc > l.Function->MaxArgs) {
                std::string n(l.Function->Name);
                if (l.Function->MinArgs == l.Function->MaxArgs)
                    return Fail(T, n + " takes " + std::to_string(l.Function->MinArgs) + " argument(s)");
                return Fail(T, n + " takes " + std::to_string(l.Function->MinArgs) + " to " +
                                   std::to_string(l.Function->MaxArgs) + " arguments");
            }
            // The operand packs the id in its low 8 bits and the argument count above them;
            // IsNumericOnly and the evaluator unpack it the same way.
            Emit(opCall, l.Function->Id | (static_cast<uint32_t>(l.Argc) << 8));
        } else {
            Emit(opHostCall, static_cast<uint32_t>(l.Argc));
            EmitWord(static_cast<int32_t>(l.HostName));
        }
        return true;
    }

    bool Run();
    bool Operand(const TFormulaToken& T, bool& ExpectOperand);
    bool Operator(const TFormulaToken& T, bool& ExpectOperand, bool& Done);
};

std::string Upper(std::string_view S) {
    std::string u(S);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return u;
}

// Handles a token where a value is expected. ExpectOperand is cleared first and set again by
// prefix operators, opening brackets and commas, after which a value is still due.
bool TCompiler::Operand(const TFormulaToken& T, bool& ExpectOperand) {
    using K = TFormulaTokenKind;
    ExpectOperand = false;
    switch (T.Kind) {
        case K::Number:
            Out.Numbers.push_back(T.Number);
            Emit(opNumber, static_cast<uint32_t>(Out.Numbers.size() - 1));
            return true;
        case K::Text:
            Emit(opText, AddText(T.Text));
            return true;
        case K::Error:
            Emit(opError, static_cast<uint32_t>(T.Error));
            return true;
        case K::Ref:
            Emit(opRef, (T.Ref.AbsCol ? 1u : 0u) | (T.Ref.AbsRow ? 2u : 0u));
            EmitRefCorner(T.Ref);
            return true;
        case K::Range:
            Emit(opRange, (T.Ref.AbsCol ? 1u : 0u) | (T.Ref.AbsRow ? 2u : 0u) | (T.Ref2.AbsCol ? 4u : 0u) |
                              (T.Ref2.AbsRow ? 8u : 0u) | (T.WholeCols ? 16u : 0u) | (T.WholeRows ? 32u : 0u));
            EmitRefCorner(T.Ref);
            EmitRefCorner(T.Ref2);
            return true;
        case K::Identifier: {
            std::string name = Upper(T.Text);
            // The bracket test precedes the reserved words, so NOT(x) or AND(x,y) is looked up as
            // a function, while a bare NOT is the prefix operator and a bare AND at this point is
            // an error.
            if (Lexer.NextIsLeftParen()) {
                TFormulaToken paren = Lexer.Next(false);
                TLevel l{TLevelKind::Call, 0};
                l.Function = FindFunction(name);
                if (!l.Function) {
                    l.HostName = AddText(name);
                    Out.HostNames.push_back(name);
                }
                ExpectOperand = true;
                return Open(l, paren);
            }
            if (name == "TRUE" || name == "FALSE") {
                Emit(opBoolean, name == "TRUE" ? 1 : 0);
            } else if (name == "PI") {
                Out.Numbers.push_back(ExprRules::Pi);
                Emit(opNumber, static_cast<uint32_t>(Out.Numbers.size() - 1));
            } else if (name == "NOT") {
                // No Reduce before a prefix operator: whatever is pending still lacks its right
                // operand. NOT binds looser than comparison but tighter than AND, so NOT a=b AND c
                // reads as (NOT (a=b)) AND c.
                Ops.push_back({opNot, pNot});
                ExpectOperand = true;
            } else if (name == "AND" || name == "OR") {
                return Fail(T, name + " needs a value before it");
            } else {
                Emit(opName, AddText(T.Text));
            }
            return true;
        }
        case K::LeftParen:
            ExpectOperand = true;
            return Open(TLevel{TLevelKind::Paren, 0}, T);
        case K::Minus:
            // Negation ranks between the additive and the multiplicative operators: -2^2 becomes 2
            // 2 ^ and then the negation, while -2+3 negates before it adds.
            Ops.push_back({opNegate, pNegate});
            ExpectOperand = true;
            return true;
        case K::Plus:
            ExpectOperand = true;
            return true;
        case K::Comma:
        case K::RightParen:
            if (Levels.back().Kind == TLevelKind::Call) {
                TLevel& l = Levels.back();
                if (T.Kind == K::RightParen && l.Argc == 0) return EndCall(T);  // f()
                // An omitted argument still takes a stack slot, so that the count matches the
                // stack: f(1,) has two arguments, f() none.
                Emit(opMissing);
                ++l.Argc;
                if (T.Kind == K::RightParen) return EndCall(T);
                ExpectOperand = true;
                return true;
            }
            return Fail(T, T.Kind == K::Comma ? "a value is missing before \",\"" : "a value is missing before \")\"");
        case K::End:
            return Fail(T, "the formula ends where a value is expected");
        case K::Bad:
            return Fail(T, T.Message);
        default:
            return Fail(T, "a value is expected here");
    }
}

// Handles a token where a value has just ended. Done is set only at the end of the text, once no
// level but Root remains.
bool TCompiler::Operator(const TFormulaToken& T, bool& ExpectOperand, bool& Done) {
    using K = TFormulaTokenKind;
    ExpectOperand = true;
    auto binary = [&](TFormulaOp Op, uint8_t P, bool Right = false) {
        Reduce(P, Right);
        Ops.push_back({Op, P});
        return true;
    };
    switch (T.Kind) {
        case K::Plus: return binary(opAdd, pAdditive);
        case K::Minus: return binary(opSubtract, pAdditive);
        case K::Star: return binary(opMultiply, pMultiplicative);
        case K::Slash: return binary(opDivide, pMultiplicative);
        case K::Caret: return binary(opPower, pPower);
        case K::Ampersand: return binary(opConcat, pConcat);
        case K::Equal: return binary(opEqual, pCompare, true);
        case K::NotEqual: return binary(opNotEqual, pCompare, true);
        case K::Less: return binary(opLess, pCompare, true);
        case K::LessEqual: return binary(opLessEqual, pCompare, true);
        case K::Greater: return binary(opGreater, pCompare, true);
        case K::GreaterEqual: return binary(opGreaterEqual, pCompare, true);
        case K::Identifier: {
            std::string name = Upper(T.Text);
            if (name == "OR") return binary(opOr, pOr);
            if (name == "AND") return binary(opAnd, pAnd);
            return Fail(T, "an operator is missing before \"" + std::string(T.Text) + "\"");
        }
        case K::Question:
            // Leaves OR, AND and NOT pending, so a OR b=c?d:e makes the conditional the right side
            // of OR, with b=c as its condition.
            Reduce(pQuestion, false);
            return Open(TLevel{TLevelKind::Question, 0}, T);
        case K::Colon:
            ReduceLevel();
            if (Levels.back().Kind != TLevelKind::Question) return Fail(T, "a \":\" without its \"?\"");
            Levels.pop_back();
            // From here the conditional is an ordinary pending operator of the enclosing level.
            // Its top precedence lets the next operator complete it: a?b:c+1 is (a?b:c)+1, and
            // a?b:c?d:e is (a?b:c)?d:e.
            Ops.push_back({opConditional, pCondElse});
            ++Levels.back().ElseMarks;
            return true;
        case K::Comma:
            ReduceLevel();
            if (Levels.back().Kind != TLevelKind::Call) return Fail(T, "a \",\" outside the arguments of a function");
            ++Levels.back().Argc;
            return true;
        case K::RightParen: {
            ReduceLevel();
            TLevelKind kind = Levels.back().Kind;
            // A closed bracket is a finished value, so an operator must follow.
            ExpectOperand = false;
            if (kind == TLevelKind::Paren) {
                Levels.pop_back();
                return true;
            }
            if (kind == TLevelKind::Call) {
                ++Levels.back().Argc;
                return EndCall(T);
            }
            return Fail(T, kind == TLevelKind::Question ? "a \"?\" without its \":\"" : "a \")\" without its \"(\"");
        }
        case K::End:
            ReduceLevel();
            if (Levels.size() > 1) {
                TFormulaToken open;
                open.Offset = Levels.back().Offset;
                return Fail(open, Levels.back().Kind == TLevelKind::Question ? "a \"?\" without its \":\""
                                                                             : "a \"(\" without its \")\"");
            }
            Done = true;
            return true;
        case K::Bad:
            return Fail(T, T.Message);
        default:
            return Fail(T, "an operator is missing here");
    }
}

bool TCompiler::Run() {
    Levels.push_back(TLevel{TLevelKind::Root, 0});
    bool expectOperand = true;
    bool done = false;
    while (!done) {
        // Asked afresh for every token, because the one just handled may have opened or closed a
        // level.
        TFormulaToken t = Lexer.Next(AllowRanges());
        if (expectOperand) {
            if (!Operand(t, expectOperand)) return false;
        } else if (!Operator(t, expectOperand, done)) {
            return false;
        }
    }
    return true;
}

// Whether Code may run on the evaluator's stack of doubles: every operation one
// it knows, and the result a number (not a Boolean, which shows as TRUE or FALSE).
bool IsNumericOnly(const TFormulaCode& Code) {
    // Replays the code's effect on the stack without values, tracking only which slots would hold
    // a Boolean.
    std::vector<bool> isBoolean;  // per stack slot
    for (size_t i = 0; i < Code.Code.size(); ++i) {
        const uint8_t op = Code.Code[i] & 0xFF;
        const uint32_t arg = Code.Code[i] >> 8;
        switch (op) {
            case opNumber: isBoolean.push_back(false); break;
            case opRef: isBoolean.push_back(false); i += 2; break;
            case opNegate: isBoolean.back() = false; break;
            case opNot: isBoolean.back() = true; break;
            case opAdd: case opSubtract: case opMultiply: case opDivide: case opPower:
                isBoolean.pop_back();
                isBoolean.back() = false;
                break;
            case opEqual: case opNotEqual: case opLess: case opLessEqual: case opGreater: case opGreaterEqual:
            case opOr: case opAnd:
                isBoolean.pop_back();
                isBoolean.back() = true;
                break;
            case opConditional: {
                bool otherwise = isBoolean.back();
                isBoolean.pop_back();
                bool then = isBoolean.back();
                isBoolean.pop_back();
                // A Boolean branch would have to show as TRUE or FALSE, which a stack of doubles
                // cannot tell from 1 or 0.
                if (then || otherwise) return false;
                isBoolean.back() = false;
                break;
            }
            case opCall: {
                const int argc = static_cast<int>(arg >> 8);
                switch (static_cast<TFunctionId>(arg & 0xFF)) {
                    // The numeric run rounds only the top slot and knows no second argument.
                    case fnRound: if (argc != 1) return false; [[fallthrough]];
                    case fnAbs: case fnInt: case fnTrunc: case fnSin: case fnCos: case fnTan: case fnCotan:
                    case fnArcSin: case fnArcCos: case fnArcTan: case fnArcCotan: case fnSqr: case fnSqrt:
                        isBoolean.back() = false;
                        break;
                    case fnPi: isBoolean.push_back(false); break;
                    default: return false;
                }
                break;
            }
            default: return false;
        }
    }
    return isBoolean.size() == 1 && !isBoolean.back();
}

}  // namespace

TFormulaCompileResult CompileFormula(std::string_view Formula, int32_t Col, int32_t Row) {
    TFormulaCompileResult r;
    if (Formula.size() > MaxFormulaLength) {
        r.Message = "longer than " + std::to_string(MaxFormulaLength) + " characters";
        return r;
    }
    TCompiler c(Formula, Col, Row);
    if (!c.Run()) {
        r.Message = std::move(c.Message);
        r.ErrorOffset = c.ErrorOffset;
        return r;
    }
    // Worked out while the code can still be changed; after the move it is constant and can be
    // shared.
    c.Out.NumericOnly = IsNumericOnly(c.Out);
    r.Code = std::make_shared<const TFormulaCode>(std::move(c.Out));
    return r;
}

// Appends to Out, without clearing it, the cells that the code names when it stands at Col, Row;
// an area may come twice. One that leaves the index range is left out. The sheet's actual size
// plays no part, unlike in the evaluator.
void FormulaAreas(const TFormulaCode& Code, int32_t Col, int32_t Row, std::vector<TFormulaArea>& Out) {
    const std::vector<uint32_t>& code = Code.Code;
    auto corner = [&](size_t At, bool AbsC, bool AbsR, int64_t& C, int64_t& R) {
        // Added in 64 bits, so that a stored distance and a far cell cannot overflow before the
        // bounds test.
        C = static_cast<int32_t>(code[At]) + (AbsC ? 0 : static_cast<int64_t>(Col));
        R = static_cast<int32_t>(code[At + 1]) + (AbsR ? 0 : static_cast<int64_t>(Row));
    };
    for (size_t i = 0; i < code.size(); ++i) {
        uint8_t op = code[i] & 0xFF;
        uint32_t arg = code[i] >> 8;
        if (op == opRef) {
            int64_t c = 0, r = 0;
            corner(i + 1, arg & 1, arg & 2, c, r);
            if (c >= 1 && c <= MaxRefCol && r >= 1 && r <= MaxRefRow)
                Out.push_back({static_cast<int32_t>(c), static_cast<int32_t>(r), static_cast<int32_t>(c),
                               static_cast<int32_t>(r)});
            i += 2;
        } else if (op == opRange) {
            int64_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
            corner(i + 1, arg & 1, arg & 2, c1, r1);
            corner(i + 3, arg & 4, arg & 8, c2, r2);
            if (c1 >= 1 && c2 >= 1 && r1 >= 1 && r2 >= 1 && c1 <= MaxRefCol && c2 <= MaxRefCol && r1 <= MaxRefRow &&
                r2 <= MaxRefRow)
                Out.push_back({static_cast<int32_t>(std::min(c1, c2)), static_cast<int32_t>(std::min(r1, r2)),
                               static_cast<int32_t>(std::max(c1, c2)), static_cast<int32_t>(std::max(r1, r2))});
            i += 4;
        } else if (op == opHostCall) {
            i += 1;
        }
    }
}

}  // namespace tavo
