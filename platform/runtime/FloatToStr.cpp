// FloatToStr of the run-time library: the general format with 15 significant
// digits that formulas and hosts show numbers in.
#include "platform/runtime/RunTime.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tavo {

std::string FloatToStr(double Value) {
    if (std::isnan(Value)) return "NAN";
    if (std::isinf(Value)) return Value > 0 ? "INF" : "-INF";
    if (Value == 0) return "0";  // also negative zero

    // "d.dddddddddddddde±x": the value rounded to 15 significant digits; the
    // exponent is the one after rounding (9.9999999999999999E14 is 1E15).
    char sci[32];
    auto end = std::to_chars(sci, sci + sizeof sci, Value, std::chars_format::scientific, 14).ptr;
    const char* p = sci;
    bool negative = *p == '-';
    if (negative) ++p;
    char digits[15];
    int count = 0;
    for (; *p != 'e'; ++p)
        if (*p != '.') digits[count++] = *p;
    int exponent = 0;
    std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);
    while (count > 1 && digits[count - 1] == '0') --count;

    std::string out;
    out.reserve(24);
    if (negative) out += '-';
    if (exponent < -5 || exponent >= 15) {
        out += digits[0];
        if (count > 1) {
            out += '.';
            out.append(digits + 1, count - 1);
        }
        out += 'E';
        out += std::to_string(exponent);
    } else if (exponent >= 0) {
        for (int i = 0; i <= exponent; ++i) out += i < count ? digits[i] : '0';
        if (count > exponent + 1) {
            out += '.';
            out.append(digits + exponent + 1, count - exponent - 1);
        }
    } else {
        out += "0.";
        out.append(-exponent - 1, '0');
        out.append(digits, count);
    }
    return out;
}

}  // namespace tavo
