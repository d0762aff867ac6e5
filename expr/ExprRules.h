// The arithmetic of the formula language, as the grammar's actions use it.
//
// Every operation checks its result the way a floating-point unit with its
// exceptions enabled would, so no infinity or NaN comes out of finite input:
// EZeroDivide for x / 0 with x <> 0 (also COTAN(0), ARCCOTAN(0)), EInvalidOp
// for 0 / 0, a NaN made from non-NaN operands (SQRT(-1), ARCSIN(2), inf - inf)
// and ROUND or TRUNC of NaN or outside the signed 64-bit range, EOverflow for
// an infinity made from finite operands. The host's function handler is held
// to the same rule: its result passes FunctionResult, so no infinity or NaN
// enters a formula at all.
#pragma once

#include <string_view>

namespace tavo::ExprRules {

inline constexpr double Pi = 3.141592653589793;

double Add(double A, double B);
double Subtract(double A, double B);
double Multiply(double A, double B);
double Divide(double A, double B);
double Abs(double X);
double Round(double X);  // ties to even, through a 64-bit integer
double Trunc(double X);  // toward zero, through a 64-bit integer
double Sin(double X);
double Cos(double X);
double Tan(double X);
double Cotan(double X);
double ArcSin(double X);
double ArcCos(double X);
double ArcTan(double X);
double ArcCotan(double X);
double Sqr(double X);
double Sqrt(double X);
// A number text of the scanner's number rules (digits with at most one decimal
// point, optionally an exponent) as a double, "." being the decimal point whatever
// the format settings say. A text without a mantissa digit ("e+5", ".e5") and a
// number too large for a double raise EConvertError; one too small becomes 0.
// The sheet dialect reads its numbers with it too.
double ConvertNumber(std::string_view Text);
// A function handler's result: EOverflow for an infinity, EInvalidOp for NaN.
double FunctionResult(double R);

}  // namespace tavo::ExprRules
