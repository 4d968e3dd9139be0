#include "codegen/sixdigitgeneral.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace orv {

namespace {

// Each correctly rounded, so that a scaled value is off by a few units in the
// last place of a double at most: 1e-10 for six digits, where every decision
// below keeps a margin of 1e-6 and leaves closer cases to the long way.
constexpr int kLowestPower = -33;
constexpr double kPowersOfTen[] = {
    1e-33, 1e-32, 1e-31, 1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22, 1e-21, 1e-20, 1e-19, 1e-18,
    1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,
    1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,
    1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22,  1e23,  1e24,  1e25,  1e26,  1e27,  1e28,  1e29,  1e30,
    1e31,  1e32,  1e33,  1e34,  1e35,  1e36,  1e37,  1e38,  1e39,  1e40,  1e41,  1e42,  1e43,
};
constexpr double kMargin = 1e-6;

double powerOfTen(int exponent)
{
    return kPowersOfTen[exponent - kLowestPower];
}

float withBits(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The six significant digits of `magnitude` and its decimal exponent, with
// the rounding interval of the float in the same scale: [low, high] around
// the float reads back as it.
struct ScaledFloat {
    double digits = 0;
    double low = 0;
    double high = 0;
    int exponent = 0;

    // False where a scale would leave the table: near the ends of the range.
    bool scale(float magnitude)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &magnitude, sizeof bits);
        const int binaryExponent = static_cast<int>(bits >> 23) - 127;
        // floor(log10) is this or one more.
        exponent = static_cast<int>(std::floor(binaryExponent * 0.30102999566398120));
        if (!scaleBy(magnitude, 5 - exponent))
            return false;
        if (digits >= 1e6) {
            ++exponent;
            if (!scaleBy(magnitude, 5 - exponent))
                return false;
        }
        // The neighbours' midpoints: exact in a double, as a float has 24 bits.
        const double lowMid = (double(magnitude) + double(withBits(bits - 1))) / 2;
        const double highMid = (double(magnitude) + double(withBits(bits + 1))) / 2;
        low = lowMid * powerOfTen(5 - exponent);
        high = highMid * powerOfTen(5 - exponent);
        return digits >= 1e5 && digits < 1e6;
    }

    bool scaleBy(float magnitude, int power)
    {
        if (power < kLowestPower || power >= kLowestPower + int(std::size(kPowersOfTen)))
            return false;
        digits = double(magnitude) * powerOfTen(power);
        return true;
    }
};

} // namespace

std::size_t writeSixDigitGeneral(float value, char* text)
{
    if (!std::isnormal(value) || std::fabs(value) >= 1e38f)
        return 0;
    ScaledFloat scaled;
    if (!scaled.scale(std::fabs(value)))
        return 0;
    // Rounded to six digits, far enough from a tie to be sure of the side.
    const double whole = std::floor(scaled.digits);
    const double fraction = scaled.digits - whole;
    if (std::fabs(fraction - 0.5) < kMargin)
        return 0;
    const double rounded = fraction > 0.5 ? whole + 1 : whole;
    if (rounded >= 1e6)
        return 0;
    // Reads back: inside the interval, clear of its ends (where ties decide).
    if (!(rounded > scaled.low + kMargin && rounded < scaled.high - kMargin))
        return 0;

    // %g's layout of the digits d1..d6 (trailing zeros dropped) times
    // 10^(exponent - 5).
    char digits[6];
    auto number = static_cast<std::uint32_t>(rounded);
    for (int index = 5; index >= 0; --index, number /= 10)
        digits[index] = static_cast<char>('0' + number % 10);
    int count = 6;
    while (digits[count - 1] == '0')
        --count;
    const int exponent = scaled.exponent;
    char* out = text;
    if (value < 0)
        *out++ = '-';
    if (exponent < -4 || exponent >= 6) {
        // d[.ddd]e±XX: a sign and at least two digits of exponent.
        *out++ = digits[0];
        if (count > 1) {
            *out++ = '.';
            out = std::copy(digits + 1, digits + count, out);
        }
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10)
            *out++ = '0';
        out = std::to_chars(out, text + 16, magnitude).ptr;
    } else if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, -exponent - 1, '0');
        out = std::copy(digits, digits + count, out);
    } else {
        const int whole = exponent + 1;
        out = std::copy(digits, digits + whole, out);
        if (count > whole) {
            *out++ = '.';
            out = std::copy(digits + whole, digits + count, out);
        }
    }
    return static_cast<std::size_t>(out - text);
}

} // namespace orv
