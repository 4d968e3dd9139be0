#include "codegen/floatliteral.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace orv;

// The literal's definition, through printf: %g when that reads back as the
// float, otherwise the first of %.7g, %.8g and %.9g that does.
std::string printfLiteral(float value)
{
    char text[64];
    for (const int precision : {6, 7, 8, 9}) {
        std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(value));
        if (!std::isfinite(value) || std::strtof(text, nullptr) == value)
            break;
    }
    return text;
}

float withBits(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void expectAsPrintfWrites(float value)
{
    EXPECT_EQ(FloatLiteral(value).getText(), printfLiteral(value)) << "bits " << std::hex << [&] {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }();
}

// Where six digits are decided by rounding, and where the layout of %g
// changes: ties of the sixth digit, decades and their edges, the ends of the
// exponent range and of the normal floats.
TEST(FloatLiteral, EdgesOfRoundingAndLayoutAreWhatPrintfWrites)
{
    const float cases[] = {
        123456.5f,   123457.5f,    999999.5f,    0.5f,        0.125f,      0.0001f,     0.00001f,
        9.99999e-5f, 1.00001e-4f,  9.999995f,    99999.95f,   999999.94f,  1e6f,        1.5e6f,
        1234567.5f,  0.001f,       0.1f,         1e-10f,      3.0517578e-5f, 1e38f,     9.9e37f,
        FLT_MAX,     FLT_MIN,      -FLT_MIN,     FLT_MIN * 3, 1e-38f,      1.1754944e-38f, -0.3f,
        -123456.5f,  7.0e-5f,      1.2345e-5f,   65504.0f,    16777217.0f, 33554436.0f, 4.2949673e9f,
    };
    for (const float value : cases) {
        expectAsPrintfWrites(value);
        expectAsPrintfWrites(std::nextafter(value, 0.0f));
        expectAsPrintfWrites(std::nextafter(value, 2 * value));
    }
}

TEST(FloatLiteral, SpreadOfFloatsIsWhatPrintfWrites)
{
    // Every magnitude and many mantissas, and the decimal steps that documents use.
    std::uint32_t bits = 12345;
    for (int i = 0; i < 100000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        const float value = withBits(bits);
        if (!std::isnan(value))
            expectAsPrintfWrites(value);
    }
    for (int step = 1; step < 20000; ++step) {
        expectAsPrintfWrites(0.001f * static_cast<float>(step));
        expectAsPrintfWrites(static_cast<float>(step / 1000.0));
    }
}

} // namespace
