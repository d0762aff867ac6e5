// Text conversions and formats of the run-time library. Parsing is written out
// by hand so that the accepted forms are exactly the documented ones and never
// depend on the C library's locale.
#include "platform/runtime/RunTime.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <locale.h>
#include <vector>

#include "platform/runtime/Exceptions.h"

namespace tavo {

// The one set of separators, orders and markers that parsing and formatting here share. It is
// built on the first call and returned by mutable reference, so a change shows in the next
// conversion.
TFormatSettings& FormatSettings() {
    static TFormatSettings settings;
    return settings;
}

std::string IntToStr(int64_t Value) { return std::to_string(Value); }

// Strips control characters as well as spaces. The unsigned comparison keeps UTF-8 bytes from 0x80
// up, which a signed char would make negative and so strip. Text of blanks alone gives an empty
// string.
std::string Trim(std::string_view S) {
    size_t b = 0, e = S.size();
    while (b < e && static_cast<unsigned char>(S[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(S[e - 1]) <= ' ') --e;
    return std::string(S.substr(b, e - b));
}

// Changes a to z only, byte by byte, so multi-byte UTF-8 characters and the length stay as they
// were.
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

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Returns -1 for a character that is no hexadecimal digit; StrToInt relies on that to reject it.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

[[noreturn]] void InvalidFloat(std::string_view S) {
    throw EConvertError("'" + std::string(S) + "' is not a valid floating point value");
}

// strtod in the "C" locale, whatever the process locale says.
double CStrToD(const char* s, char** end) {
    // Created once, on the first call, and kept for the life of the process.
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(s, end, c);
}

// Rewrites S into the form strtod reads ("." as the point), or returns false.
bool NormalizeFloat(std::string_view S, std::string& Out) {
    const char dec = FormatSettings().DecimalSeparator;
    size_t i = 0, n = S.size();
    while (i < n && IsBlank(S[i])) ++i;
    while (n > i && IsBlank(S[n - 1])) --n;
    Out.clear();
    if (i < n && (S[i] == '+' || S[i] == '-')) Out += S[i++];
    size_t digits = 0;
    while (i < n && IsDigit(S[i])) Out += S[i++], ++digits;
    if (i < n && S[i] == dec) {
        Out += '.';
        ++i;
        while (i < n && IsDigit(S[i])) Out += S[i++], ++digits;
    }
    // Digits on either side of the point are enough: "5." and ".5" pass, a lone point or sign does
    // not.
    if (digits == 0) return false;
    if (i < n && (S[i] == 'e' || S[i] == 'E')) {
        Out += 'e';
        ++i;
        if (i < n && (S[i] == '+' || S[i] == '-')) Out += S[i++];
        size_t expDigits = 0;
        while (i < n && IsDigit(S[i])) Out += S[i++], ++expDigits;
        if (expDigits == 0) return false;
    }
    // Anything left over, such as a second point or a blank inside the number, makes the text
    // invalid.
    return i == n;
}

}  // namespace

// Leaves Value untouched when it returns false, so a caller's default survives a failed parse.
bool TryStrToFloat(std::string_view S, double& Value) {
    std::string t;
    if (!NormalizeFloat(S, t)) return false;
    char* end = nullptr;
    double v = CStrToD(t.c_str(), &end);
    // An overflow such as "1e400" comes back from strtod as infinity and counts as invalid, not as
    // a number.
    if (end != t.c_str() + t.size() || std::isinf(v)) return false;
    Value = v;  // an underflow reads as 0 or a subnormal, which is fine
    return true;
}

double StrToFloat(std::string_view S) {
    double v;
    if (!TryStrToFloat(S, v)) InvalidFloat(S);
    return v;
}

// Reads a signed decimal, or a hexadecimal number after "$" or "0x", with blanks allowed around it
// but not inside. The lambda is declared to return int32_t only so that "return fail()" fits each
// exit; it throws every time.
int32_t StrToInt(std::string_view S) {
    auto fail = [&]() -> int32_t { throw EConvertError("'" + std::string(S) + "' is not a valid integer value"); };
    size_t i = 0, n = S.size();
    while (i < n && IsBlank(S[i])) ++i;
    while (n > i && IsBlank(S[n - 1])) --n;
    bool negative = false;
    if (i < n && (S[i] == '+' || S[i] == '-')) negative = S[i++] == '-';
    if (i == n) return fail();
    bool hex = false;
    if (S[i] == '$') {
        hex = true;
        // More than two characters must remain, so a bare "0x" is read as decimal and fails at the
        // "x".
        ++i;
    } else if (n - i > 2 && S[i] == '0' && (S[i + 1] == 'x' || S[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Catches a "$" with no digits after it, which would otherwise read as 0.
    if (i == n) return fail();
    uint64_t v = 0;
    for (; i < n; ++i) {
        int d = hex ? HexValue(S[i]) : (IsDigit(S[i]) ? S[i] - '0' : -1);
        if (d < 0) return fail();
        v = v * (hex ? 16 : 10) + static_cast<uint64_t>(d);
        // Checked after each digit, so v is at most 32 bits wide before the next multiplication
        // and the 64-bit sum cannot wrap, however long the text is.
        if (v > 0xFFFFFFFFull) return fail();
    }
    if (hex) {
        // Hexadecimal gives the 32-bit pattern itself ($FFFFFFFF is -1).
        auto bits = static_cast<uint32_t>(v);
        auto value = static_cast<int32_t>(bits);
        // "-$10" is -16. The pattern $80000000 is already the lowest value and has no positive
        // counterpart, so negating it is refused before it can overflow.
        if (negative) {
            if (value == std::numeric_limits<int32_t>::min()) return fail();
            value = -value;
        }
        return value;
    }
    if (negative) {
        // The negative side reaches one further than the positive: "-2147483648" is valid,
        // "2147483648" is not. Negating in 64 bits keeps that last value from overflowing.
        if (v > 2147483648ull) return fail();
        return static_cast<int32_t>(-static_cast<int64_t>(v));
    }
    if (v > 2147483647ull) return fail();
    return static_cast<int32_t>(v);
}

// ---------------------------------------------------------------- fixed and number formats

namespace {

// The digits of |Value| rounded to Decimals places, "." as the point.
std::string FixedDigits(double Value, int Decimals) {
    double a = std::fabs(Value);
    char buf[512];
    // A tie at the last place is possible only when the exact binary value has at
    // most Decimals + 1 fractional bits; then Decimals + 1 digits print it exactly.
    double t = std::ldexp(a, Decimals + 1);
    // A whole t means that no more than Decimals + 1 binary places are in use. For 0.125 and two
    // decimals t is 1, the text "0.125" ends in 5, and the result is "0.13". 1.005 is not exact in
    // binary, so it fails the test and is rounded by printf from its true value.
    if (t == std::floor(t) && t < 9.0e15) {
        std::vector<char> big(static_cast<size_t>(std::snprintf(nullptr, 0, "%.*f", Decimals + 1, a)) + 1);
        std::snprintf(big.data(), big.size(), "%.*f", Decimals + 1, a);
        std::string s(big.data());
        if (s.back() == '5') {
            // An exact half: drop the digit and round the magnitude up.
            s.pop_back();
            if (Decimals == 0) s.pop_back();  // the point
            // Carries from the right: a 9 becomes 0 and passes the carry on, any other digit takes
            // it and ends the loop.
            int i = static_cast<int>(s.size()) - 1;
            for (; i >= 0; --i) {
                if (s[static_cast<size_t>(i)] == '.') continue;
                if (s[static_cast<size_t>(i)] == '9') {
                    s[static_cast<size_t>(i)] = '0';
                } else {
                    ++s[static_cast<size_t>(i)];
                    break;
                }
            }
            // The carry ran off the front because every digit was 9: 9.5 with no decimals goes
            // from "9" to "0" and then to "10".
            if (i < 0) s.insert(s.begin(), '1');
            return s;
        }
    }
    // Reached when there is no tie, where printf's rounding to the nearest value is the wanted
    // one.
    int len = std::snprintf(buf, sizeof buf, "%.*f", Decimals, a);
    if (len >= 0 && static_cast<size_t>(len) < sizeof buf) return std::string(buf, static_cast<size_t>(len));
    std::vector<char> big(static_cast<size_t>(len) + 1);
    std::snprintf(big.data(), big.size(), "%.*f", Decimals, a);
    return std::string(big.data());
}

// Builds the unsigned text first, then adds the sign, then pads, so that grouping never counts the
// sign as a digit and the width includes it.
std::string FormatFloat(double Value, int Width, int Decimals, bool Thousands) {
    const TFormatSettings& fs = FormatSettings();
    Decimals = Decimals < 0 ? 0 : Decimals > 18 ? 18 : Decimals;
    std::string body;
    bool negative = false;
    if (std::isnan(Value)) {
        body = "NAN";
    } else if (std::isinf(Value)) {
        body = "INF";
        negative = Value < 0;
    } else {
        std::string digits = FixedDigits(Value, Decimals);
        bool allZero = digits.find_first_not_of("0.") == std::string::npos;
        // A value that rounds to nothing loses its sign: -0.001 with two decimals gives "0.00".
        negative = std::signbit(Value) && !allZero;
        size_t point = digits.find('.');
        std::string intPart = digits.substr(0, point);
        std::string fracPart = point == std::string::npos ? std::string() : digits.substr(point + 1);
        if (Thousands && fs.ThousandSeparator != '\0') {
            std::string grouped;
            size_t n = intPart.size();
            for (size_t k = 0; k < n; ++k) {
                // A separator goes in wherever a multiple of three digits remains. For "1234567"
                // that is before indexes 1 and 4, giving groups of 1, 3 and 3; k > 0 keeps one
                // from leading "123".
                if (k > 0 && (n - k) % 3 == 0) grouped += fs.ThousandSeparator;
                grouped += intPart[k];
            }
            intPart = std::move(grouped);
        }
        body = intPart;
        if (Decimals > 0) {
            body += fs.DecimalSeparator;
            body += fracPart;
        }
    }
    if (negative) body.insert(body.begin(), '-');
    // A positive width aligns right and a negative one left. Widening before the negation keeps
    // the lowest int from overflowing. Text already wider than the field is never cut.
    size_t width = Width < 0 ? static_cast<size_t>(-static_cast<int64_t>(Width)) : static_cast<size_t>(Width);
    if (body.size() < width) {
        if (Width < 0)
            body.append(width - body.size(), ' ');
        else
            body.insert(0, width - body.size(), ' ');
    }
    return body;
}

}  // namespace

std::string FormatFixed(double Value, int Width, int Decimals) { return FormatFloat(Value, Width, Decimals, false); }
std::string FormatNumber(double Value, int Width, int Decimals) { return FormatFloat(Value, Width, Decimals, true); }

// ---------------------------------------------------------------- dates and times

namespace {

constexpr int64_t MSecsPerDay = 86400000;
// Days from 0001-01-01 to 1899-12-30 in the proleptic Gregorian calendar.
constexpr int64_t DateDelta = 693594;

// The month must be 1 to 12, since it indexes the table; callers check it first. 1899-12-30 gives
// 693594, the value of DateDelta, and so becomes day 0 of a TDateTime.
int64_t DaysFromCivil(int y, int m, int d) {
    // Days since 0001-01-01 (day 1) of the proleptic Gregorian calendar.
    int64_t yy = y - 1;
    static const int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // The table holds the days before each month of a common year; a leap year adds its extra day
    // only after February.
    int64_t days = yy * 365 + yy / 4 - yy / 100 + yy / 400 + before[m - 1] + d;
    if (m > 2 && IsLeapYear(y)) ++days;
    return days;
}

// The inverse of DaysFromCivil: peels off 400-year, 100-year, 4-year and single-year blocks, then
// months. DecodeDate keeps the days within years 1 to 9999.
void CivilFromDays(int64_t days, int& y, int& m, int& d) {
    // days: 1 = 0001-01-01.
    int64_t n = days - 1;
    int64_t y400 = n / 146097;
    n %= 146097;
    // The last century of a 400-year block is a day longer, so its final day would divide to 4;
    // the limit keeps it in century 3.
    int64_t y100 = std::min<int64_t>(n / 36524, 3);
    n -= y100 * 36524;
    int64_t y4 = n / 1461;
    n %= 1461;
    // The same limit for the last day of a leap year: day 1461 leaves n at 1460, which divides to
    // 4. Held at 3, it leaves 365 and comes out as 0004-12-31.
    int64_t y1 = std::min<int64_t>(n / 365, 3);
    n -= y1 * 365;
    y = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    m = 1;
    while (n >= DaysInMonth(y, m)) n -= DaysInMonth(y, m++);
    d = static_cast<int>(n + 1);
}

int CurrentYear() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

// Splits a date-time into whole days (1 = 0001-01-01) and milliseconds of the day.
void SplitDateTime(TDateTime Value, int64_t& Days, int64_t& MSec) {
    // The bound also refuses NaN and infinity, and keeps the integer conversions below in range.
    if (!std::isfinite(Value) || std::fabs(Value) > 3.0e6) throw EConvertError("Invalid date-time value");
    double day = std::trunc(Value);
    // The time is the size of the fraction even before day 0: -1.25 is day -1 at 06:00, not day -2
    // at 18:00.
    int64_t ms = std::llround(std::fabs(Value - day) * static_cast<double>(MSecsPerDay));
    int64_t whole = static_cast<int64_t>(day);
    // Rounding can reach a full day, as 0.9999999999 does. The carry moves away from zero, in the
    // direction the day count runs, and leaves midnight.
    if (ms >= MSecsPerDay) {
        ms -= MSecsPerDay;
        whole += Value < 0 ? -1 : 1;
    }
    Days = whole + DateDelta;
    MSec = ms;
}

// A cursor over the text that StrToDate and StrToTime share. Each step skips blanks first, and
// those stay skipped even if the step then fails to match.
struct TScanner {
    std::string_view s;
    size_t i = 0;
    void SkipBlanks() {
        while (i < s.size() && IsBlank(s[i])) ++i;
    }
    // A run of digits after optional blanks; Digits is its length.
    bool Number(int& Value, int& Digits) {
        SkipBlanks();
        size_t start = i;
        int64_t v = 0;
        while (i < s.size() && IsDigit(s[i])) {
            v = v * 10 + (s[i] - '0');
            // Stops before the value can outgrow an int. The outputs are not set on this exit, so
            // callers give up at once.
            if (v > 99999) return false;
            ++i;
        }
        Digits = static_cast<int>(i - start);
        Value = static_cast<int>(v);
        return Digits > 0;
    }
    bool Char(char a, char b) {
        SkipBlanks();
        if (i < s.size() && (s[i] == a || s[i] == b)) {
            ++i;
            return true;
        }
        return false;
    }
    // Matches without regard to ASCII case and moves the cursor only when the whole word fits. It
    // does not ask what follows; the AtEnd check of the caller does.
    bool Word(std::string_view w) {
        SkipBlanks();
        if (w.empty() || s.size() - i < w.size()) return false;
        for (size_t k = 0; k < w.size(); ++k) {
            char a = s[i + k], b = w[k];
            if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
            if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
            if (a != b) return false;
        }
        i += w.size();
        return true;
    }
    bool AtEnd() {
        SkipBlanks();
        return i == s.size();
    }
};

}  // namespace

bool IsLeapYear(int Year) { return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0; }

int DaysInMonth(int Year, int Month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A zero length makes every day number invalid for a month that does not exist.
    if (Month < 1 || Month > 12) return 0;
    return days[Month - 1] + (Month == 2 && IsLeapYear(Year) ? 1 : 0);
}

// Returns a whole number of days from 1899-12-30, so 1900-01-01 is 2 and earlier dates are
// negative.
TDateTime EncodeDate(int Year, int Month, int Day) {
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInMonth(Year, Month))
        throw EConvertError("Invalid argument to date encode");
    return static_cast<double>(DaysFromCivil(Year, Month, Day) - DateDelta);
}

// Returns a fraction of a day: 12:00 is 0.5. The largest total, 86399999 ms, fits an int.
TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec) {
    if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 || MSec > 999)
        throw EConvertError("Invalid argument to time encode");
    return static_cast<double>(((Hour * 60 + Min) * 60 + Sec) * 1000 + MSec) / static_cast<double>(MSecsPerDay);
}

void DecodeDate(TDateTime Value, int& Year, int& Month, int& Day) {
    int64_t days, ms;
    SplitDateTime(Value, days, ms);
    // SplitDateTime accepts a wider span than the calendar, so the year limits are applied here.
    if (days < 1 || days > DaysFromCivil(9999, 12, 31)) throw EConvertError("Invalid date-time value");
    CivilFromDays(days, Year, Month, Day);
}

// Uses only the time part, so it also works for values whose day lies outside years 1 to 9999.
void DecodeTime(TDateTime Value, int& Hour, int& Min, int& Sec, int& MSec) {
    int64_t days, ms;
    SplitDateTime(Value, days, ms);
    Hour = static_cast<int>(ms / 3600000);
    Min = static_cast<int>(ms / 60000 % 60);
    Sec = static_cast<int>(ms / 1000 % 60);
    MSec = static_cast<int>(ms % 1000);
}

TDateTime StrToDate(std::string_view S) {
    auto fail = [&]() -> TDateTime { throw EConvertError("'" + std::string(S) + "' is not a valid date"); };
    const TFormatSettings& fs = FormatSettings();
    TScanner sc{S};
    int n[3] = {0, 0, 0}, len[3] = {0, 0, 0};
    int count = 0;
    // Reads two or three numbers. A separator promises another number, so "5-3-" fails, while a
    // missing one ends the loop and leaves any remaining text to the AtEnd check.
    while (count < 3) {
        if (!sc.Number(n[count], len[count])) return fail();
        ++count;
        if (count == 3 || !sc.Char(fs.DateSeparator, '-')) break;
    }
    if (!sc.AtEnd() || count < 2) return fail();
    int y, m, d, yearDigits;
    const std::string& order = fs.ShortDateOrder;
    // Two numbers are a day and month of the current year; every order but "dmy" takes the month
    // first.
    if (count == 2) {
        y = CurrentYear();
        yearDigits = 4;
        if (order == "dmy") {
            d = n[0];
            m = n[1];
        } else {
            m = n[0];
            d = n[1];
        }
    } else if (len[0] > 2 || order == "ymd") {
        y = n[0], m = n[1], d = n[2], yearDigits = len[0];
    } else if (order == "dmy") {
        d = n[0], m = n[1], y = n[2], yearDigits = len[2];
    } else {
        m = n[0], d = n[1], y = n[2], yearDigits = len[2];
    }
    if (yearDigits <= 2) {
        // Places a short year in the hundred years that start at base. If the current year were
        // 2024 and the window 50, base would be 1974: 80 becomes 1980, while 30 becomes 1930,
        // falls below base and moves to 2030. A window of 0 keeps the current century.
        int base = CurrentYear() - fs.TwoDigitYearCenturyWindow;
        y += base / 100 * 100;
        if (fs.TwoDigitYearCenturyWindow > 0 && y < base) y += 100;
    }
    // Tested before EncodeDate so that the error quotes the text that was entered.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return fail();
    return EncodeDate(y, m, d);
}

TDateTime StrToTime(std::string_view S) {
    auto fail = [&]() -> TDateTime { throw EConvertError("'" + std::string(S) + "' is not a valid time"); };
    const TFormatSettings& fs = FormatSettings();
    TScanner sc{S};
    int h = 0, n = 0, s = 0, ms = 0, digits = 0;
    if (!sc.Number(h, digits)) return fail();
    bool hasMinutes = false;
    if (sc.Char(fs.TimeSeparator, ':')) {
        if (!sc.Number(n, digits)) return fail();
        hasMinutes = true;
        if (sc.Char(fs.TimeSeparator, ':')) {
            if (!sc.Number(s, digits)) return fail();
            // Looks at the cursor without skipping blanks, so the point must directly follow the
            // seconds.
            if (sc.i < S.size() && S[sc.i] == '.') {
                ++sc.i;
                if (!sc.Number(ms, digits) || digits > 3) return fail();
                // Scales the fraction by its digit count: ".5" is 500 ms and ".05" is 50 ms.
                for (; digits < 3; ++digits) ms *= 10;
            }
        }
    }
    int designator = 0;  // 1 AM, 2 PM
    if (!fs.TimeAMString.empty() && sc.Word(fs.TimeAMString)) designator = 1;
    else if (!fs.TimePMString.empty() && sc.Word(fs.TimePMString)) designator = 2;
    if (!sc.AtEnd()) return fail();
    // A lone hour needs a marker: "5" is refused, while "5" with the PM marker is 17:00.
    if (!hasMinutes && designator == 0) return fail();
    if (designator != 0) {
        if (h < 1 || h > 12) return fail();
        // Twelve counts as hour 0 of its half day, so 12 AM gives 0 and 12 PM gives 12.
        if (h == 12) h = 0;
        if (designator == 2) h += 12;
    }
    if (h > 23 || n > 59 || s > 59) return fail();
    return EncodeTime(h, n, s, ms);
}

std::string FormatDateTime(std::string_view Format, TDateTime Value) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeTime(Value, h, mi, s, ms);
    // Only a format that shows the date needs a date inside the calendar.
    bool needsDate = false;
    for (char c : Format) {
        char u = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        if (u == 'Y' || u == 'D' || u == 'M') needsDate = true;
    }
    // Without such a letter the date fields stay 0, and no code in the format prints them.
    if (needsDate) DecodeDate(Value, y, mo, d);
    auto two = [](int v) {
        char b[16];
        std::snprintf(b, sizeof b, "%02d", v);
        return std::string(b);
    };
    std::string out;
    bool lastWasHour = false;
    bool twelveHour = false;
    {
        // AM/PM anywhere in the format turns the hours to 1 .. 12.
        std::string upper = UpperCase(Format);
        twelveHour = upper.find("AM/PM") != std::string::npos;
    }
    size_t i = 0;
    while (i < Format.size()) {
        char c = Format[i];
        char u = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        if (c == '"' || c == '\'') {
            size_t close = Format.find(c, i + 1);
            // A quote without its partner runs to the end of the format. Quoted text leaves
            // lastWasHour alone, so an "m" after it can still mean minutes.
            if (close == std::string_view::npos) close = Format.size();
            out.append(Format.substr(i + 1, close - i - 1));
            i = close < Format.size() ? close + 1 : close;
            continue;
        }
        if (u == 'A' && UpperCase(Format.substr(i, 5)) == "AM/PM") {
            out += h < 12 ? "AM" : "PM";
            i += 5;
            continue;
        }
        // Equal letters in either case form one code whose length picks the form; any other
        // character stands alone.
        size_t run = 1;
        if (u == 'Y' || u == 'M' || u == 'D' || u == 'H' || u == 'N' || u == 'S' || u == 'Z') {
            while (i + run < Format.size()) {
                char v = Format[i + run];
                char vu = static_cast<char>(v >= 'a' && v <= 'z' ? v - 'a' + 'A' : v);
                if (vu != u) break;
                ++run;
            }
        }
        bool isHour = false;
        switch (u) {
            case 'Y':
                // One or two letters give "24" for 2024, three or more give all four digits.
                if (run <= 2) out += two(y % 100);
                else {
                    char b[16];
                    std::snprintf(b, sizeof b, "%04d", y);
                    out += b;
                }
                break;
            case 'M':
                // In "hh:mm" this is the minutes; in "yyyy-mm-dd", or after an earlier "m" has
                // used up the hour, it is the month.
                if (lastWasHour) out += run == 1 ? std::to_string(mi) : two(mi);
                else out += run == 1 ? std::to_string(mo) : two(mo);
                break;
            case 'D': out += run == 1 ? std::to_string(d) : two(d); break;
            case 'H': {
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                int hh = twelveHour ? (h % 12 == 0 ? 12 : h % 12) : h;
                out += run == 1 ? std::to_string(hh) : two(hh);
                isHour = true;
                break;
            }
            case 'N': out += run == 1 ? std::to_string(mi) : two(mi); break;
            case 'S': out += run == 1 ? std::to_string(s) : two(s); break;
            case 'Z': {
                char b[16];
                // Seven milliseconds print as "7", or as "007" from three letters on.
                std::snprintf(b, sizeof b, run >= 3 ? "%03d" : "%d", ms);
                out += b;
                break;
            }
            // Separators are copied as written in the format, not replaced by those in
            // FormatSettings.
            default: out.append(Format.substr(i, run)); break;
        }
        // "m" after an hour code means minutes; anything but blanks and separators in
        // between ends that reading, as a date code does.
        if (isHour) lastWasHour = true;
        else if (u == 'Y' || u == 'M' || u == 'D' || u == 'N' || u == 'S' || u == 'Z') lastWasHour = false;
        i += run;
    }
    return out;
}

}  // namespace tavo
