/*
 * Checks the text the inline generator writes: number and vector literals, identifiers, and the
 * defaults and body chosen for a module without a named body. The literal tests write one value at
 * a time and compare the exact string or parse it back. The module tests build a type, make a
 * module of it, run the base's choice and compare the captured errors, defaults and body
 * separately. Each test makes its own generators, so identifier counts do not carry over between
 * tests.
 */
#include "codegen/inlinegenerator.h"
#include "expectedblock.h"
#include "generatedmodule.h"
#include "model/inputlink.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "stderrcapture.h"
#include "testgenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <sstream>
#include <vector>

namespace {

using namespace orv;

// Formats through a new generator each time, so no state passes from one value to the next.
std::string literal(const SignalValue& value)
{
    orvtest::TestGenerator generator;
    std::ostringstream os;
    generator.genValue(value, os);
    return os.str();
}

TEST(InlineGenerator, ScalarLiteralsAreShortestExactOfSixToNineDigits)
{
    const float inf = std::numeric_limits<float>::infinity();
    // 16777216 shows the rule: six digits give 1.67772e+07, which reads back as 16777200, so eight
    // digits are expected. The sum 0.1f + 0.2f rounds to the same float as 0.3f, so one digit is
    // enough there.
    const struct {
        float value;
        const char* expected;
    } cases[] = {
        // Six digits keep these exact: written as %g writes them.
        {1.0f, "1"},           {0.5f, "0.5"},        {0.1f, "0.1"},        {1e6f, "1e+06"},
        {100000.0f, "100000"}, {1e-5f, "1e-05"},     {-2.0f, "-2"},        {0.01f, "0.01"},
        {0.0f, "0"},           {-0.0f, "-0"},        {0.45f, "0.45"},      {0.1f + 0.2f, "0.3"},
        // Whole numbers on either side of a million, where %g turns to exponents.
        {999999.0f, "999999"}, {-999999.0f, "-999999"}, {-1e6f, "-1e+06"},  {2e6f, "2e+06"},
        // Six digits would change these: as many as it takes, at most nine.
        {1234567.0f, "1234567"},           {0.0123456789f, "0.012345679"},
        {16777216.0f, "16777216"},         {123456.7f, "123456.7"},
        {999999.5f, "999999.5"},           {1000001.0f, "1000001"},
        {3.4028235e38f, "3.4028235e+38"},  {1.17549435e-38f, "1.1754944e-38"},
        {1e-45f, "1.4013e-45"},
        {inf, "inf"},                      {-inf, "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(literal(SignalValue(c.value)), c.expected) << "for " << c.value;
}

TEST(InlineGenerator, EveryLiteralReadsBackAsItsFloat)
{
    // A spread of magnitudes and mantissas, each written and read back.
    std::uint32_t bits = 0x3f800001u;
    for (int i = 0; i < 20000; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, so every run tries the same patterns. The seed is
        // stepped before its first use.
        bits = bits * 1664525u + 1013904223u;
        float value;
        std::memcpy(&value, &bits, sizeof value);
        // Skips NaN, which does not compare equal to itself, and the infinities, whose spelling
        // the table above pins down.
        if (!std::isfinite(value))
            continue;
        const std::string text = literal(SignalValue(value));
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
    }
}

TEST(InlineGenerator, VectorLiteralsAreKeywordAndComponents)
{
    EXPECT_EQ(literal(SignalValue({0.5f, 1.0f})), "vec2(0.5, 1)");
    EXPECT_EQ(literal(SignalValue({1.0f, 0.25f, -4.0f})), "vec3(1, 0.25, -4)");
    EXPECT_EQ(literal(SignalValue(SignalType(4))), "vec4(0, 0, 0, 0)");
}

TEST(InlineGenerator, IdentifiersArePrefixAndCount)
{
    orvtest::TestGenerator first({}, "v");
    orvtest::TestGenerator second({}, "v");
    std::vector<std::string> fromFirst;
    // Twelve draws take the count into two digits. `second` must still begin at v0, which shows
    // that the count belongs to each generator.
    for (int i = 0; i < 12; ++i)
        fromFirst.push_back(first.getUniqueId());
    EXPECT_EQ(fromFirst[0], "v0");
    EXPECT_EQ(fromFirst[1], "v1");
    EXPECT_EQ(fromFirst[11], "v11");
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(second.getUniqueId(), fromFirst[i]);
}

// What the base's default choice makes of `module`.
orvtest::GeneratedModule generateWithDefaultChoice(const Module& module)
{
    // The empty map replaces the default argument, which holds a body for add1. Without entries,
    // only the graph input and output types bypass the base's choice.
    orvtest::TestGenerator generator(std::map<std::string, std::string>{});
    return orvtest::generateModule(generator, module);
}

TEST(InlineGenerator, PrimitiveWithoutPolicyIsReportedAndGetsAnEmptyBody)
{
    ModuleType type("mystery", ModuleType::Kind::Primitive);
    type.addInput("gain", SignalValue(0.5f));
    type.addInput("pos", SignalType(2));
    const Module module(type, "m");

    const orvtest::GeneratedModule generated = generateWithDefaultChoice(module);
    // The whole string is compared, so a second report would fail too. Defaults are expected even
    // though no policy was found.
    EXPECT_EQ(generated.errors, "ERROR: No policy for module of type: mystery\n");
    EXPECT_EQ(generated.defaults, "gain = 0.5;\npos = vec2(0, 0);\n");
    EXPECT_EQ(generated.body, "//empty body\n");
}

TEST(InlineGenerator, CompositeIsInlinedWithoutReport)
{
    ModuleType type("inner", "");
    type.addInput("x", SignalValue(3.0f));
    const Module module(type, "m");

    const orvtest::GeneratedModule generated = generateWithDefaultChoice(module);
    EXPECT_EQ(generated.errors, "");
    EXPECT_EQ(generated.defaults, "x = 3;\n");
    // Only the inner "inputs" module would be reachable, and nothing asks for it.
    EXPECT_EQ(generated.body, orvtest::compositeBanner() + "float orv_id_0;\norv_id_0 = x;\n");
}

} // namespace
