// The run-time conversions: numbers, fixed and number formats, dates and times.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/RunTime.h"

namespace tavo {
namespace {

// Checks the conversions between text and numbers, dates and times, mainly through tables of
// inputs with the result or refusal expected. The conversions read their separators and date order
// from the shared FormatSettings, so the fixture restores the defaults before and after each test.
// A date is a double whose whole part counts days from 30 December 1899 and whose fraction is the
// time of day. Texts that cannot be converted raise EConvertError, with a message that quotes the
// text.
class RunTimeTest : public ::testing::Test {
protected:
    void SetUp() override { FormatSettings() = TFormatSettings{}; }
    void TearDown() override { FormatSettings() = TFormatSettings{}; }
};

// Reads the machine's clock in local time. tm_year counts from 1900, hence the addition.
int ThisYear() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

TEST_F(RunTimeTest, StrToFloatAcceptsDecimalNumbersWithBlanksAndExponents) {
    struct Case {
        const char* Text;
        double Value;
    };
    // A value too small for a double, such as 1e-400, is accepted as zero, while the refusal test
    // below shows that one too large is not.
    const Case cases[] = {
        {"0", 0},       {"42", 42},        {"  -5 ", -5},     {"+3.25", 3.25},   {"1.", 1},
        {".5", 0.5},    {"-.5", -0.5},     {"1e3", 1000},     {"2.5E-2", 0.025}, {"\t7\r\n", 7},
        {"1e-400", 0},  {"123456789012345678", 123456789012345678.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Text);
        EXPECT_DOUBLE_EQ(StrToFloat(k.Text), k.Value);
        // No case expects -1, so a call that returned true without storing a value would fail the
        // next check.
        double v = -1;
        EXPECT_TRUE(TryStrToFloat(k.Text, v));
        EXPECT_DOUBLE_EQ(v, k.Value);
    }
}

TEST_F(RunTimeTest, StrToFloatRefusesEverythingElseWithTheConversionMessage) {
    // The list includes forms accepted elsewhere: hexadecimal, which StrToInt reads, the thousands
    // separator that FormatNumber writes, and the names of the special values. Digits of other
    // scripts are refused too.
    for (const char* text : {"", " ", "-", ".", "12a", "1,234", "1 2", "0x10", "1e", "1e+", "--1", "INF", "nan",
                             "1e400", "١٢", "$10"}) {
        SCOPED_TRACE(text);
        double v = 99;
        EXPECT_FALSE(TryStrToFloat(text, v));
        EXPECT_EQ(v, 99) << "a refused text leaves the value alone";
        try {
            StrToFloat(text);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "'" + std::string(text) + "' is not a valid floating point value");
        }
    }
}

TEST_F(RunTimeTest, StrToFloatUsesTheLocaleDecimalSeparatorOnly) {
    // The comma replaces the point as separator and is not an addition to it, so "3.5" no longer
    // converts.
    FormatSettings().DecimalSeparator = ',';
    EXPECT_DOUBLE_EQ(StrToFloat("3,5"), 3.5);
    EXPECT_THROW(StrToFloat("3.5"), EConvertError);
}

TEST_F(RunTimeTest, StrToIntReadsDecimalAndHexadecimalInto32Bits) {
    struct Case {
        const char* Text;
        int32_t Value;
    };
    // Decimal numbers must fit the signed range, but hexadecimal ones may fill all 32 bits and are
    // taken as a bit pattern: $FFFFFFFF gives -1, while $100000000 needs a 33rd bit and is
    // refused. A sign goes before the $ prefix.
    const Case cases[] = {{"0", 0},           {" 12 ", 12},     {"-7", -7},          {"+7", 7},
                          {"2147483647", 2147483647}, {"-2147483648", std::numeric_limits<int32_t>::min()},
                          {"$FF", 255},       {"0x10", 16},     {"$FFFFFFFF", -1},   {"-$10", -16}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Text);
        EXPECT_EQ(StrToInt(k.Text), k.Value);
    }
    for (const char* text : {"", "-", "2147483648", "-2147483649", "1.0", "12a", "$", "$100000000", "0x"}) {
        SCOPED_TRACE(text);
        try {
            StrToInt(text);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

TEST_F(RunTimeTest, FixedAndNumberFormatsRoundHalvesAwayFromZeroOnTheExactValue) {
    struct Case {
        double Value;
        int Width, Decimals;
        const char* Fixed;
        const char* Number;
    };
    // Width is a minimum that never cuts: "1234.50" has 7 characters, so width 3 adds nothing,
    // width 10 puts three blanks in front, and -10 puts them behind. Thousands separators count
    // towards the width, so "1,234.50" gets only two. Rounding works on the value the double
    // really holds: 0.125 is exact and goes up to 0.13, but the double nearest 1.005 lies just
    // below it and gives 1.00.
    const Case cases[] = {
        {1234.5, 3, 2, "1234.50", "1,234.50"},
        {1234.5, 10, 2, "   1234.50", "  1,234.50"},
        {1234.5, -10, 2, "1234.50   ", "1,234.50  "},
        {-1234567.891, 0, 2, "-1234567.89", "-1,234,567.89"},
        {0.125, 0, 2, "0.13", "0.13"},           // an exact binary half
        {-0.125, 0, 2, "-0.13", "-0.13"},
        {1.005, 0, 2, "1.00", "1.00"},           // stored below the half
        {2.5, 0, 0, "3", "3"},
        {-2.5, 0, 0, "-3", "-3"},
        {9.995, 0, 2, "9.99", "9.99"},           // stored below the half
        {99.5, 0, 0, "100", "100"},
        {0.001, 3, 2, "0.00", "0.00"},
        {-0.001, 0, 2, "0.00", "0.00"},          // rounds to zero: no sign
        {-0.0, 0, 1, "0.0", "0.0"},
        {7, 3, 0, "  7", "  7"},
        {123, 0, -4, "123", "123"},              // decimals below 0 count as 0
        {1, 0, 40, "1.000000000000000000", "1.000000000000000000"},  // above 18 as 18
        {999, 0, 0, "999", "999"},
        {1000, 0, 0, "1000", "1,000"},
        {1e20, 0, 0, "100000000000000000000", "100,000,000,000,000,000,000"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.Value << " %" << k.Width << "." << k.Decimals);
        EXPECT_EQ(FormatFixed(k.Value, k.Width, k.Decimals), k.Fixed);
        EXPECT_EQ(FormatNumber(k.Value, k.Width, k.Decimals), k.Number);
    }
}

TEST_F(RunTimeTest, FormatsFollowTheLocaleSeparatorsAndNameTheSpecialValues) {
    // The two separators trade places, which would show up a conversion that had either one built
    // in.
    FormatSettings().DecimalSeparator = ',';
    FormatSettings().ThousandSeparator = '.';
    EXPECT_EQ(FormatFixed(1234.5, 0, 2), "1234,50");
    EXPECT_EQ(FormatNumber(1234.5, 0, 2), "1.234,50");
    // Special values ignore the decimals but are still padded to the width.
    EXPECT_EQ(FormatFixed(std::nan(""), 5, 2), "  NAN");
    EXPECT_EQ(FormatFixed(-INFINITY, 0, 2), "-INF");
    EXPECT_EQ(FormatNumber(INFINITY, 0, 2), "INF");
    // The largest double in fixed notation: 309 digits, all printed.
    EXPECT_EQ(FormatFixed(std::numeric_limits<double>::max(), 0, 0).size(), 309u);
}

TEST_F(RunTimeTest, EncodeAndDecodeDatesAcrossTheWholeCalendar) {
    struct Case {
        int Y, M, D;
        double Serial;
    };
    // The day numbers go on below zero for earlier dates, down to the first day of year 1.
    const Case cases[] = {{1899, 12, 30, 0},  {1899, 12, 31, 1},     {1900, 1, 1, 2},        {1899, 12, 29, -1},
                          {2000, 2, 29, 36585}, {2024, 1, 5, 45296}, {1, 1, 1, -693593},     {9999, 12, 31, 2958465}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.Y << "-" << k.M << "-" << k.D);
        // Whole day numbers are exact in a double, so they can be compared without a tolerance.
        EXPECT_EQ(EncodeDate(k.Y, k.M, k.D), k.Serial);
        int y, m, d;
        DecodeDate(k.Serial, y, m, d);
        EXPECT_EQ(y, k.Y);
        EXPECT_EQ(m, k.M);
        EXPECT_EQ(d, k.D);
    }
    // Every day of a span that crosses century and leap-year rules reads back.
    for (double serial = -500; serial < 80000; serial += 1) {
        int y, m, d;
        DecodeDate(serial, y, m, d);
        // An assertion stops at the first bad day, where an expectation could report tens of
        // thousands. The span runs from 1898 into 2119 and so takes in 1900 and 2100, which are no
        // leap years, and 2000, which is one.
        ASSERT_EQ(EncodeDate(y, m, d), serial);
    }
}

TEST_F(RunTimeTest, EncodingRefusesDatesAndTimesOutsideTheirRanges) {
    // A century year is a leap year only when 400 divides it, so 29 February exists in 2000 but
    // not in 1900.
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(1900, 2, 29), EConvertError);
    EXPECT_NO_THROW(EncodeDate(2000, 2, 29));
    // Years run from 1 to 9999.
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(EncodeDate(10000, 1, 1), EConvertError);
    EXPECT_THROW(EncodeDate(2024, 13, 1), EConvertError);
    EXPECT_THROW(EncodeDate(2024, 4, 31), EConvertError);
    // Midnight at the end of a day is no time of its own, so an encoded time stays below one whole
    // day.
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 60, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
    EXPECT_THROW(EncodeTime(-1, 0, 0, 0), EConvertError);
    int y, m, d;
    // Neither value can be held by an integer day count, and C++ leaves such a conversion
    // undefined, so they have to be refused before it.
    EXPECT_THROW(DecodeDate(1e300, y, m, d), EConvertError);
    EXPECT_THROW(DecodeDate(std::nan(""), y, m, d), EConvertError);
}

TEST_F(RunTimeTest, StrToDateReadsTheLocaleOrderAndTheStoredForm) {
    struct Case {
        const char* Order;
        const char* Text;
        const char* Stored;  // nullptr: refused
    };
    // A date may be refused for its form, such as an empty last part or a fourth one, or for its
    // value, such as 29 February 2023. The last case tells the orders apart: 31/4 read day first
    // is 31 April, which does not exist.
    const Case cases[] = {
        {"ymd", "2024/1/5", "2024-01-05"},
        {"ymd", "2024-01-05", "2024-01-05"},     // the stored form reads back
        {"ymd", " 2024 / 1 /5 ", "2024-01-05"},  // blanks a masked edit leaves
        {"ymd", "2024/02/29", "2024-02-29"},
        {"ymd", "2023/02/29", nullptr},
        {"ymd", "2024/13/01", nullptr},
        {"ymd", "2024/0/1", nullptr},
        {"ymd", "2024/1/", nullptr},
        {"ymd", "2024.1.5", nullptr},
        {"ymd", "2024/1/5/6", nullptr},
        {"ymd", "abc", nullptr},
        {"ymd", "    /  /  ", nullptr},
        {"ymd", "10000/1/1", nullptr},
        {"mdy", "1/5/2024", "2024-01-05"},
        {"mdy", "2024-01-05", "2024-01-05"},     // a long first number is a year
        {"dmy", "5/1/2024", "2024-01-05"},
        {"dmy", "31/4/2024", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.Order << " " << k.Text);
        // The order stays set until it is changed, so each case sets its own.
        FormatSettings().ShortDateOrder = k.Order;
        if (k.Stored) {
            // The fixed pattern makes the result independent of the order under test.
            EXPECT_EQ(FormatDateTime("yyyy-mm-dd", StrToDate(k.Text)), k.Stored);
        } else {
            try {
                StrToDate(k.Text);
                ADD_FAILURE() << "no exception";
            } catch (const EConvertError& e) {
                EXPECT_EQ(e.Message(), "'" + std::string(k.Text) + "' is not a valid date");
            }
        }
    }
}

TEST_F(RunTimeTest, StrToDateFillsTheCurrentYearAndPlacesTwoDigitYears) {
    const int year = ThisYear();
    int y, m, d;
    // Two numbers are read as month and day with the year left out; the default order puts the
    // month first, and "dmy" below swaps them.
    DecodeDate(StrToDate("3/4"), y, m, d);
    EXPECT_EQ(y, year);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(d, 4);
    FormatSettings().ShortDateOrder = "dmy";
    DecodeDate(StrToDate("3/4"), y, m, d);
    EXPECT_EQ(m, 4);
    EXPECT_EQ(d, 3);
    // The century window: the 100 years starting 50 years ago.
    FormatSettings().ShortDateOrder = "ymd";
    // In 2024, for example, the window runs from 1974 to 2073, so 99 becomes 1999 and 49 becomes
    // 2049.
    const int base = year - 50;
    for (int yy : {0, 49, 50, 99}) {
        char text[16];
        // The padding matters for 0, which has to be written "00" to be a two-digit year.
        std::snprintf(text, sizeof text, "%02d/6/1", yy);
        DecodeDate(StrToDate(text), y, m, d);
        // Only one year in any 100 in a row ends in the given two digits, so this check and the
        // two range checks together settle the year.
        EXPECT_EQ(y % 100, yy);
        EXPECT_GE(y, base);
        EXPECT_LT(y, base + 100);
    }
}

TEST_F(RunTimeTest, StrToDateTakesTheLocaleSeparator) {
    // The dash of the stored form is accepted beside the locale's separator, but the slash is not
    // once the locale uses something else.
    FormatSettings().DateSeparator = '.';
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", StrToDate("2024.1.5")), "2024-01-05");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", StrToDate("2024-1-5")), "2024-01-05");
    EXPECT_THROW(StrToDate("2024/1/5"), EConvertError);
}

TEST_F(RunTimeTest, StrToTimeReadsHoursMinutesSecondsAndTheDesignators) {
    struct Case {
        const char* Text;
        const char* Stored;  // nullptr: refused
    };
    // A designator limits the hour to 1 to 12, so "13:00 PM" and "0 AM" are refused, and 12 am is
    // hour 0 while 12 PM stays 12. It also lets an hour stand alone: "8 PM" is a time, but "8" is
    // not.
    const Case cases[] = {
        {"8:30", "08:30:00"},      {"08:30:15", "08:30:15"}, {" 23 : 59 : 59 ", "23:59:59"},
        {"0:0", "00:00:00"},       {"8:30 PM", "20:30:00"},  {"12:00 am", "00:00:00"},
        {"12:05PM", "12:05:00"},   {"8 PM", "20:00:00"},     {"1:02:03.5", "01:02:03"},
        {"8", nullptr},            {"24:00", nullptr},       {"8:60", nullptr},
        {"8:30:60", nullptr},      {"13:00 PM", nullptr},    {"0 AM", nullptr},
        {"8:", nullptr},           {"8:30:", nullptr},       {"8:30 XM", nullptr},
        {"1:02:03.1234", nullptr}, {"", nullptr},            {"-1:00", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Text);
        if (k.Stored) {
            EXPECT_EQ(FormatDateTime("hh:nn:ss", StrToTime(k.Text)), k.Stored);
        } else {
            try {
                StrToTime(k.Text);
                ADD_FAILURE() << "no exception";
            } catch (const EConvertError& e) {
                EXPECT_EQ(e.Message(), "'" + std::string(k.Text) + "' is not a valid time");
            }
        }
    }
    int h, n, s, ms;
    // The format used above leaves out milliseconds, so they are checked here. The digits are a
    // decimal fraction of a second: ".5" is 500 milliseconds, not 5.
    DecodeTime(StrToTime("1:02:03.5"), h, n, s, ms);
    EXPECT_EQ(ms, 500);
}

TEST_F(RunTimeTest, FormatDateTimeWritesEveryCode) {
    // Date and time add up because one fills the whole part and the other the fraction. The
    // single-digit parts make padded and unpadded codes give different text.
    const TDateTime when = EncodeDate(2024, 3, 7) + EncodeTime(8, 5, 9, 42);
    struct Case {
        const char* Format;
        const char* Text;
    };
    // Quoted text, in either kind of quotes, is copied without its quotes and not read as codes.
    // An am/pm code switches the hour to the 12-hour clock.
    const Case cases[] = {
        {"yyyy-mm-dd", "2024-03-07"},   {"hh:nn:ss", "08:05:09"},      {"yy/m/d", "24/3/7"},
        {"h:n:s", "8:5:9"},             {"hh:mm", "08:05"},            // m after an hour is minutes
        {"YYYY-MM-DD", "2024-03-07"},   {"zzz z", "042 42"},           {"h am/pm", "8 AM"},
        {"'yyyy' = yyyy", "yyyy = 2024"}, {"\"mm\"=mm", "mm=03"},    {"dd.mm.yyyy", "07.03.2024"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Format);
        EXPECT_EQ(FormatDateTime(k.Format, when), k.Text);
    }
    // 8:30 is 510/1440 of a day, which a double cannot hold exactly, so plain truncation could
    // lose a second.
    EXPECT_EQ(FormatDateTime("hh:nn:ss", StrToTime("8:30")), "08:30:00") << "no rounding down to 08:29:59";
    EXPECT_EQ(FormatDateTime("hh:nn am/pm", EncodeTime(20, 30, 0, 0)), "08:30 PM");
    // Before day 0 the fraction still counts forward from midnight: -1.25 is day -1, 29 December,
    // plus a quarter of a day, and not 18:00 on the 28th.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", -1.25), "1899-12-29 06:00");
}

TEST_F(RunTimeTest, TrimAndCaseHelpers) {
    EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
    // Text made only of blanks trims to nothing.
    EXPECT_EQ(Trim("   "), "");
    // Only the ASCII letters change; the bytes of the Chinese characters must come through
    // untouched or the UTF-8 text would break.
    EXPECT_EQ(UpperCase("abc宋体Z"), "ABC宋体Z");
    EXPECT_EQ(LowerCase("ABC宋体z"), "abc宋体z");
    EXPECT_EQ(IntToStr(-42), "-42");
}

}  // namespace
}  // namespace tavo
