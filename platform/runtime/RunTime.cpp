// Text conversions and formats of the run-time library.
#include "platform/runtime/RunTime.h"

#include <cmath>
#include <cstdio>

#include "platform/runtime/Exceptions.h"

namespace tavo {

TFormatSettings& FormatSettings() {
    static TFormatSettings settings;
    return settings;
}

std::string IntToStr(int64_t Value) { return std::to_string(Value); }

std::string Trim(std::string_view S) {
    size_t b = 0, e = S.size();
    while (b < e && static_cast<unsigned char>(S[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(S[e - 1]) <= ' ') --e;
    return std::string(S.substr(b, e - b));
}

std::string UpperCase(std::string_view S) {
    std::string r(S);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

std::string LowerCase(std::string_view S) {
    std::string r(S);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// FIXME: the remaining conversions come with the cell text rules.
bool TryStrToFloat(std::string_view, double& Value) { Value = 0; return false; }
double StrToFloat(std::string_view S) { throw EConvertError("'" + std::string(S) + "' is not a valid floating point value"); }
int32_t StrToInt(std::string_view S) { throw EConvertError("'" + std::string(S) + "' is not a valid integer value"); }
std::string FormatFixed(double, int, int) { return {}; }
std::string FormatNumber(double, int, int) { return {}; }
TDateTime StrToDate(std::string_view S) { throw EConvertError("'" + std::string(S) + "' is not a valid date"); }
TDateTime StrToTime(std::string_view S) { throw EConvertError("'" + std::string(S) + "' is not a valid time"); }
std::string FormatDateTime(std::string_view, TDateTime) { return {}; }
TDateTime EncodeDate(int, int, int) { return 0; }
TDateTime EncodeTime(int, int, int, int) { return 0; }

}  // namespace tavo
