// The run-time library: text conversions and formats with one format-settings
// object. Conversions raise EConvertError with the run-time library's messages
// ("'12a' is not a valid floating point value").
//
// Accepted forms (blanks are characters <= ' '; they may surround every text):
//   StrToFloat  [sign] digits [DecimalSeparator [digits]] [E|e [sign] digits], or
//               [sign] DecimalSeparator digits [exponent]. No thousand separators,
//               no hexadecimal, no INF or NAN; a value beyond the range of a double
//               is an error, one too small for it reads as 0.
//   StrToInt    [sign] decimal digits, or [sign] "$" / "0x" hexadecimal digits
//               (hexadecimal up to FFFFFFFF, wrapping into the negative half); the
//               value must fit 32 bits.
//   StrToDate   three numbers in ShortDateOrder, or two (month and day, in that
//               order for "ymd" and "mdy", day and month for "dmy") in the current
//               year. The numbers are separated by DateSeparator or "-", with blanks
//               allowed around numbers and separators (as a masked edit leaves them:
//               "2024/1 /5 "). A first number of three or more digits makes the date
//               year-month-day whatever the order, so the stored form "yyyy-mm-dd"
//               always reads back. A year of one or two digits is placed in the
//               century window: the 100 years starting TwoDigitYearCenturyWindow
//               years before the current year. Years 1 .. 9999.
//   StrToTime   hour TimeSeparator minute [TimeSeparator second [. milliseconds]],
//               ":" accepted as the separator as well, with an optional AM/PM
//               designator (TimeAMString / TimePMString, ASCII case ignored) after it;
//               with a designator the hour may stand alone ("8 PM"). Hours 0 .. 23,
//               or 1 .. 12 with a designator; minutes and seconds 0 .. 59;
//               milliseconds of one to three digits.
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
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    int TwoDigitYearCenturyWindow = 50;
};

// The process-wide format settings; tests set them where they matter. Set them
// at start-up, before other threads use the run-time library or grids; from
// then on any thread may read them (they are created once, thread-safely, on
// first use). Changing them while another thread converts is a data race.
TFormatSettings& FormatSettings();

// Days since 1899-12-30, fraction = time of day. A negative value counts days
// backwards and keeps the time of day as the absolute value of its fraction.
using TDateTime = double;

double StrToFloat(std::string_view S);             // locale decimal separator; surrounding blanks allowed
bool TryStrToFloat(std::string_view S, double& Value);
int32_t StrToInt(std::string_view S);
std::string IntToStr(int64_t Value);
// Format("%<Width>.<Decimals>f") and Format("%<Width>.<Decimals>n"): fixed notation,
// exactly Decimals decimals (below 0 counts as 0, above 18 as 18), padded with spaces
// to |Width| characters, on the left, or on the right when Width is negative (the
// "-" flag of a format). "n" adds thousand separators. The decimal separator is the
// locale's. Rounding is to nearest, exact halves away from zero, decided on the
// exact binary value (0.125 gives 0.13, 1.005, stored as 1.00499..., gives 1.00).
// A value that rounds to zero is written without a sign. NaN and infinities are
// written "NAN", "INF" and "-INF".
std::string FormatFixed(double Value, int Width, int Decimals);
std::string FormatNumber(double Value, int Width, int Decimals);
// Dates and times follow FormatSettings (see above for the accepted forms).
TDateTime StrToDate(std::string_view S);
TDateTime StrToTime(std::string_view S);
// Format codes, letter case ignored: yyyy (four-digit year) and yy (two digits),
// mm / m (month), dd / d (day), hh / h (hour), nn / n (minute), ss / s (second),
// zzz / z (milliseconds), am/pm (AM or PM; the hours then count 1 .. 12).
// "m" or "mm" right after an hour code means minutes. Text in double or single
// quotes and every other character are copied as they stand; "/" and ":" are
// plain characters too, so the stored forms "yyyy-mm-dd" and "hh:nn:ss" never
// depend on the locale.
std::string FormatDateTime(std::string_view Format, TDateTime Value);
// Raise EConvertError for a date outside 1-01-01 .. 9999-12-31 or a time outside the day.
TDateTime EncodeDate(int Year, int Month, int Day);
TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec);
// The parts of a date-time, rounded to the millisecond.
void DecodeDate(TDateTime Value, int& Year, int& Month, int& Day);
void DecodeTime(TDateTime Value, int& Hour, int& Min, int& Sec, int& MSec);
bool IsLeapYear(int Year);
int DaysInMonth(int Year, int Month);  // 0 for a month outside 1 .. 12
// At most 15 significant digits, no trailing zeros, "." as decimal separator;
// scientific notation (1E15, 1E-6, -2.5E20) when the decimal exponent is below
// -5 or at least 15. Negative zero is written "0".
std::string FloatToStr(double Value);
std::string UpperCase(std::string_view S);  // ASCII letters only
std::string LowerCase(std::string_view S);
std::string Trim(std::string_view S);       // removes leading and trailing characters <= ' '

}  // namespace tavo
