/* The grammar of the formula language. Bison turns it into LALR(1) tables and
   a parser that evaluates every rule as it reduces it; values travel on the
   value stack as TExprValue (a number, a condition or a text).

   The parser is pure (no globals): the TYacc object is passed to the parser and
   to the scanner callback by reference. Both stacks hold at most
   TYaccLib::MaxDepth entries: a formula nested deeper is rejected. A value is
   256 bytes, so only the first few entries live on the machine stack; a deeper
   run moves on to stacks of the full depth that the TYacc object owns (see
   MoveToDeepStacks), and a parse needs a few kilobytes of machine stack
   however deep the formula. */

%require "3.8"
%define api.pure full
%define api.prefix {tavoexpr_}
%define api.token.prefix {TOK_}
%define api.value.type {tavo::TExprValue}
%define parse.error simple
%parse-param {tavo::TYacc& Parser}
%lex-param {tavo::TYacc& Parser}
%expect 0

%code requires {
#include "expr/Expr.h"
}

%code {
#include "expr/ExprRules.h"
#include "platform/runtime/RunTime.h"

#include <cstring>

// The entries kept on the machine stack (16 values: 4 KB), and the full depth:
// one more than the entries a run may hold, since the parser reports an
// overflow as soon as its last entry is filled.
#define YYINITDEPTH 16
#define YYMAXDEPTH (tavo::TYaccLib::MaxDepth + 1)
static_assert(tavo::TYacc::DeepStackEntries == YYMAXDEPTH);

// Called by the parser when its stacks are full. The first time in a run it
// moves them to the parser object's stacks of the full depth; when those are
// full too it reports the overflow (YYNOMEM: "memory exhausted", which
// TYaccLib reports as "yyparse stack overflow") and the parse ends with 1. The
// deep stacks are owned by the TYacc object, not allocated here, so an
// exception from an action leaks nothing.
#define yyoverflow(Message, States, StateBytes, Values, ValueBytes, Size) \
    do {                                                                  \
        static_cast<void>(Message);                                       \
        if (*(Size) >= YYMAXDEPTH) YYNOMEM;                               \
        MoveToDeepStacks(Parser, States, StateBytes, Values, ValueBytes); \
        *(Size) = YYMAXDEPTH;                                             \
    } while (0)

namespace {

template <typename State, typename Count>
void MoveToDeepStacks(tavo::TYacc& Parser, State** States, Count StateBytes, tavo::TExprValue** Values,
                      Count ValueBytes) {
    static_assert(sizeof(State) <= sizeof(tavo::TYacc::TDeepState));
    // The storage is at least as wide as a state entry; the parser's own
    // (narrower) type is laid over it.
    State* states = static_cast<State*>(static_cast<void*>(Parser.DeepStateStack()));
    tavo::TExprValue* values = Parser.DeepValueStack();
    std::memcpy(states, *States, static_cast<size_t>(StateBytes));
    std::memcpy(values, *Values, static_cast<size_t>(ValueBytes));
    *States = states;
    *Values = values;
}

int tavoexpr_lex(tavo::TExprValue* Value, tavo::TYacc& Parser) { return Parser.ReadToken(*Value); }

void tavoexpr_error(tavo::TYacc& Parser, const char* Message) { Parser.YaccLib().ReportError(Message); }

namespace R = tavo::ExprRules;

}  // namespace
}

/* Token codes are the scanner's (TExprToken); the single characters
   ( ) * + , - . / : ; ? are their own codes. */
%token ID 257 INTNUM 258 REALNUM 259
%token OR 260 AND 261 NOT 262
%token EQ 263 GT 264 GE 265 LT 266 LE 267 NE 268
%token ILLEGAL 270
%token IIF 271 ARCCOS 272 ARCCOTAN 273 ARCSIN 274 ARCTAN 275 COS 276 COTAN 277
%token ABS 278 ROUND 279 TRUNC 280 SIN 281 TAN 282 PI 283 SQR 284 SQRT 285

/* Binding, loosest first. An operator of higher precedence than the rule just
   completed continues its right operand; one of lower or equal precedence
   (left associative) ends it.
   - A condition joined with OR, AND or NOT ends before "?", so "?" binds to the
     last comparison: such a condition needs parentheses.
   - Comparisons yield conditions, not numbers, so a comparison never becomes
     the left operand of another: after one, a comparison operator can only
     continue the right operand, which is grouping to the right.
   - The ":" of a conditional binds tightest: its last operand is as short as
     possible, and "c ? a : b + 1" adds 1 to the whole conditional.
   - The comma of an argument list groups to the left; the text is the same
     either way. */
%left ','
%left OR
%left AND
%precedence NOT
%precedence '?'
%precedence EQ GT GE LT LE NE
%left '+' '-'
%precedence UMINUS
%left '*' '/'
%precedence ':'

%%

Statement
  : NumExpr ';'                        { Parser.SetResult($1.Number); }
  ;

NumExpr
  : NumExpr '+' NumExpr                { $$.Number = R::Add($1.Number, $3.Number); }
  | NumExpr '-' NumExpr                { $$.Number = R::Subtract($1.Number, $3.Number); }
  | NumExpr '*' NumExpr                { $$.Number = R::Multiply($1.Number, $3.Number); }
  | NumExpr '/' NumExpr                { $$.Number = R::Divide($1.Number, $3.Number); }
  | '(' NumExpr ')'                    { $$.Number = $2.Number; }
  | '-' NumExpr %prec UMINUS           { $$.Number = -$2.Number; }
  | ABS '(' NumExpr ')'                { $$.Number = R::Abs($3.Number); }
  | ROUND '(' NumExpr ')'              { $$.Number = R::Round($3.Number); }
  | TRUNC '(' NumExpr ')'              { $$.Number = R::Trunc($3.Number); }
  | SIN '(' NumExpr ')'                { $$.Number = R::Sin($3.Number); }
  | COS '(' NumExpr ')'                { $$.Number = R::Cos($3.Number); }
  | TAN '(' NumExpr ')'                { $$.Number = R::Tan($3.Number); }
  | COTAN '(' NumExpr ')'              { $$.Number = R::Cotan($3.Number); }
  | ARCSIN '(' NumExpr ')'             { $$.Number = R::ArcSin($3.Number); }
  | ARCCOS '(' NumExpr ')'             { $$.Number = R::ArcCos($3.Number); }
  | ARCTAN '(' NumExpr ')'             { $$.Number = R::ArcTan($3.Number); }
  | ARCCOTAN '(' NumExpr ')'           { $$.Number = R::ArcCotan($3.Number); }
  | SQR '(' NumExpr ')'                { $$.Number = R::Sqr($3.Number); }
  | SQRT '(' NumExpr ')'               { $$.Number = R::Sqrt($3.Number); }
  | ID '(' ArgList ')'                 { $$.Number = Parser.CallFunction($1.Text, $3.Text); }
  | Cond '?' NumExpr ':' NumExpr       { $$.Number = $1.Boolean ? $3.Number : $5.Number; }
  | PI                                 { $$.Number = R::Pi; }
  | INTNUM                             { $$.Number = $1.Number; }
  | REALNUM                            { $$.Number = $1.Number; }
  ;

ArgList
  : %empty                             { $$.Text.Length = 0; }
  | ArgList ',' ArgList                {
                                         $$.Text = $1.Text;
                                         $$.Text.Append(",");
                                         $$.Text.Append($3.Text.View());
                                       }
  | ID                                 { $$.Text = $1.Text; }
  | NumExpr                            { $$.Text.Assign(tavo::FloatToStr($1.Number)); }
  ;

Cond
  : Cond OR Cond                       { $$.Boolean = $1.Boolean || $3.Boolean; }
  | Cond AND Cond                      { $$.Boolean = $1.Boolean && $3.Boolean; }
  | NOT Cond                           { $$.Boolean = !$2.Boolean; }
  | '(' Cond ')'                       { $$.Boolean = $2.Boolean; }
  | NumExpr GT NumExpr                 { $$.Boolean = $1.Number > $3.Number; }
  | NumExpr GE NumExpr                 { $$.Boolean = $1.Number >= $3.Number; }
  | NumExpr EQ NumExpr                 { $$.Boolean = $1.Number == $3.Number; }
  | NumExpr LT NumExpr                 { $$.Boolean = $1.Number < $3.Number; }
  | NumExpr LE NumExpr                 { $$.Boolean = $1.Number <= $3.Number; }
  | NumExpr NE NumExpr                 { $$.Boolean = $1.Number != $3.Number; }
  ;

%%

// The grammar's token numbers are the scanner's codes.
static_assert(+TOK_ID == +tavo::tkIdentifier && +TOK_INTNUM == +tavo::tkIntNum && +TOK_REALNUM == +tavo::tkRealNum);
static_assert(+TOK_OR == +tavo::tkOr && +TOK_AND == +tavo::tkAnd && +TOK_NOT == +tavo::tkNot);
static_assert(+TOK_EQ == +tavo::tkEqual && +TOK_GT == +tavo::tkGreater && +TOK_GE == +tavo::tkGreaterEqual &&
              +TOK_LT == +tavo::tkLess && +TOK_LE == +tavo::tkLessEqual && +TOK_NE == +tavo::tkNotEqual);
static_assert(+TOK_ILLEGAL == +tavo::tkIllegal && +TOK_IIF == +tavo::tkIif && +TOK_ARCCOS == +tavo::tkArcCos &&
              +TOK_ARCCOTAN == +tavo::tkArcCotan && +TOK_ARCSIN == +tavo::tkArcSin && +TOK_ARCTAN == +tavo::tkArcTan &&
              +TOK_COS == +tavo::tkCos && +TOK_COTAN == +tavo::tkCotan && +TOK_ABS == +tavo::tkAbs &&
              +TOK_ROUND == +tavo::tkRound && +TOK_TRUNC == +tavo::tkTrunc && +TOK_SIN == +tavo::tkSin &&
              +TOK_TAN == +tavo::tkTan && +TOK_PI == +tavo::tkPi && +TOK_SQR == +tavo::tkSqr && +TOK_SQRT == +tavo::tkSqrt);
