// The function handler of the demonstration program, shared with tavoexpr:
// "TESTFUNC" returns the square of its argument converted with StrToFloat
// (so "1,2" raises EConvertError, and a square beyond the range of a double
// EOverflow, as SQR does); every other name returns 0.
#pragma once

#include <string_view>

namespace tavo {

double DemoFunction(std::string_view Name, std::string_view Args);

}  // namespace tavo
