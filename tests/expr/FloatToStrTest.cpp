// FloatToStr: the general number format of formula results.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/runtime/RunTime.h"

namespace tavo {
namespace {

struct FormatCase {
    double Value;
    const char* Text;
};

TEST(FloatToStr, WritesAtMost15SignificantDigitsWithoutTrailingZeros) {
    const double inf = std::numeric_limits<double>::infinity();
    const FormatCase cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-1.5, "-1.5"},
        {100, "100"},
        {1234.5, "1234.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {-2.0 / 3, "-0.666666666666667"},
        {12345678.9, "12345678.9"},
        {123456789012345.6, "123456789012346"},
        // Fixed notation up to 15 digits before the point ...
        {999999999999999, "999999999999999"},
        {1e14, "100000000000000"},
        // ... scientific from 1E15, also when rounding carries into it.
        {1e15, "1E15"},
        {999999999999999.9, "1E15"},
        {1.5e15, "1.5E15"},
        {-2.5e20, "-2.5E20"},
        {1e100, "1E100"},
        {1.7976931348623157e308, "1.79769313486232E308"},
        // Fixed down to 1E-5, scientific below.
        {0.00001, "0.00001"},
        {0.000015, "0.000015"},
        {0.000123, "0.000123"},
        {1e-6, "1E-6"},
        {-2.5e-7, "-2.5E-7"},
        {5e-324, "4.94065645841247E-324"},
        {std::nan(""), "NAN"},
        {inf, "INF"},
        {-inf, "-INF"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.Value), c.Text) << c.Text;
}

}  // namespace
}  // namespace tavo
