// The command line's numbers: decimal, whole or not, and nothing else.

#include "decimalnumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using orv::readDecimalInteger;
using orv::readDecimalReal;

TEST(DecimalNumber, WholeNumbersAreDigitsInBaseTen)
{
    EXPECT_EQ(readDecimalInteger("16"), 16u);
    // Leading zeros don't switch to octal: 010 below is ten, not eight.
    EXPECT_EQ(readDecimalInteger("00016"), 16u);
    EXPECT_EQ(readDecimalInteger("010"), 10u);
    EXPECT_EQ(readDecimalInteger("0"), 0u);
    // The largest 64-bit value, 2^64 - 1. The list below holds the number one above it, which must
    // be refused rather than wrap to 0.
    EXPECT_EQ(readDecimalInteger("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
    for (const char* text : {"", "0x10", "0X10", "0b11", "0o17", "1e3", "16.0", "16abc", " 16", "16 ", "+16", "-3",
                             "18446744073709551616", "99999999999999999999999"})
        EXPECT_FALSE(readDecimalInteger(text).has_value()) << text;
}

TEST(DecimalNumber, RealNumbersAreDecimalWithPointAndExponent)
{
    EXPECT_EQ(readDecimalReal("2.5"), 2.5);
    EXPECT_EQ(readDecimalReal("-50"), -50.0);
    EXPECT_EQ(readDecimalReal("+50"), 50.0);
    EXPECT_EQ(readDecimalReal(".5"), 0.5);
    EXPECT_EQ(readDecimalReal("5."), 5.0);
    EXPECT_EQ(readDecimalReal("007.25"), 7.25);
    EXPECT_EQ(readDecimalReal("1E2"), 100.0);
    EXPECT_EQ(readDecimalReal("-2.5e-3"), -0.0025);
    EXPECT_EQ(readDecimalReal("1e+39"), 1e39);
    // Correctly rounded: the nearest double, not that of a long double.
    EXPECT_EQ(readDecimalReal("0.1"), 0.1);
    // 2^53 + 1 lies halfway between two doubles, and the tie goes to the even one, 2^53.
    EXPECT_EQ(readDecimalReal("9007199254740993"), 9007199254740992.0);
    // An equality check would pass for either zero, as -0.0 == 0.0, so the sign bit is tested.
    EXPECT_TRUE(std::signbit(*readDecimalReal("-0")));
    // The last three are well formed but outside a double's range: too large gives no infinity,
    // and too small gives no silent zero.
    for (const char* text : {"", "-", "+", ".", "-.", "e3", ".e3", "1e", "1e+", "1e3.5", "1.2.3", "0x10", "0x1p3",
                             "inf", "-inf", "infinity", "nan", "NaN", "1,5", " 1", "1 ", "--1", "+-1", "1f", "1e400",
                             "-1e400", "1e-400"})
        EXPECT_FALSE(readDecimalReal(text).has_value()) << text;
}

} // namespace
