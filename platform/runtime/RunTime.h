// The run-time library: text conversions and formats with one format-settings
// object. Conversions raise EConvertError with the run-time library's messages
// ("'12a' is not a valid floating point value").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavo {

struct TFormatSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    // Order of the parts of a short date: "ymd", "mdy" or "dmy".
    std::string ShortDateOrder = "ymd";
};

// The process-wide format settings; tests set them where they matter.
TFormatSettings& FormatSettings();

// Days since 1899-12-30, fraction = time of day.
using TDateTime = double;

double StrToFloat(std::string_view S);             // locale decimal separator; surrounding blanks allowed
bool TryStrToFloat(std::string_view S, double& Value);
int32_t StrToInt(std::string_view S);
std::string IntToStr(int64_t Value);
// Format("%<Width>.<Decimals>f") and Format("%<Width>.<Decimals>n"): fixed notation,
// exactly Decimals decimals, padded on the left with spaces to Width; "n" adds
// thousand separators. Rounding is to nearest, halves away from zero.
std::string FormatFixed(double Value, int Width, int Decimals);
std::string FormatNumber(double Value, int Width, int Decimals);
// Dates and times follow FormatSettings (separators, short date order).
TDateTime StrToDate(std::string_view S);
TDateTime StrToTime(std::string_view S);
// Format codes: yyyy yy mm m dd d hh h nn n ss s and literal text.
std::string FormatDateTime(std::string_view Format, TDateTime Value);
TDateTime EncodeDate(int Year, int Month, int Day);
TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec);
// At most 15 significant digits, no trailing zeros, "." as decimal separator;
// scientific notation (1E15, 1E-6, -2.5E20) when the decimal exponent is below
// -5 or at least 15. Negative zero is written "0".
std::string FloatToStr(double Value);
std::string UpperCase(std::string_view S);  // ASCII letters only
std::string LowerCase(std::string_view S);
std::string Trim(std::string_view S);       // removes leading and trailing characters <= ' '

}  // namespace tavo
