// The arithmetic, scalar, vector and shaping built-ins through the CPU
// evaluator, against their mathematical values and the values their texts
// define where GLSL leaves them undefined.

#include "cputestdocuments.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cfloat>
#include <cmath>
#include <string>

namespace {

// One module "m" of the type under test, fed from the position's components
// d.x and d.y or from constants; `source` is the height, read through the
// demux "r" for a vector result. Exact where `tolerance` is 0.
struct MathCase {
    // Also names the test through caseName, so two labels must still differ once their spaces and
    // punctuation have become underscores.
    const char* label;
    // JSON text of one module object, or of several separated by commas, with no brackets around
    // them. It is a std::string because most rows join it from pieces through unary, binary and
    // withDemux.
    std::string modules;
    const char* source;
    // Rows fill the fields by position, so swapping x and y here would still compile and would
    // silently feed div1 with 3 / 6 instead of 6 / 3. Rows whose inputs are all constants leave
    // both at 0.
    float x;
    float y;
    // Kept in double so that a row can give a value such as std::exp(1.0) more precisely than the
    // float result it is compared with.
    double expected;
    // Rows that leave this out get the exact comparison. A row needs a tolerance where its input
    // or its result is rounded on the way.
    double tolerance = 0;
};

// Holds no state: each row of kCases becomes a test of its own, so a failing row doesn't stop the
// others.
class MathBuiltins : public testing::TestWithParam<MathCase> {};

// Builds the row's document, compiles it and evaluates the height at one position. Compiling anew
// for each row keeps the rows independent of one another.
TEST_P(MathBuiltins, ComputeTheirValue)
{
    const MathCase& c = GetParam();
    const orvtest::CompiledDocument document =
        orvtest::compileDocumentText(orvtest::singleTypeDocument(c.modules, c.source));
    // Must be an ASSERT: it leaves the test before the evaluator is dereferenced below, and prints
    // the compile error as the reason.
    ASSERT_TRUE(document.evaluator) << document.error;
    const float height = document.evaluator->height(c.x, c.y);
    // The exact branch narrows the expected value to float first, since a double 0.3 equals no
    // float. It compares with ==, so a result of -0 passes for 0, while a NaN fails in either
    // branch.
    if (c.tolerance == 0)
        EXPECT_EQ(height, static_cast<float>(c.expected));
    else
        EXPECT_NEAR(height, c.expected, c.tolerance);
}

// Puts the quotes around the source itself, so it takes a reference such as d.x and not a numeric
// or array constant.
std::string unary(const char* type, const char* source = "d.x")
{
    return std::string(R"({"name": "m", "type": ")") + type + R"(", "inputs": {"source": ")" + source + "\"}}";
}

// Inserts lhs and rhs as raw JSON: callers write the quotes of a reference themselves and pass
// numbers and arrays bare. The last argument gives the two port names, for types whose inputs
// aren't called lhs and rhs.
std::string binary(const char* type, const char* lhs, const char* rhs, const char* names = "lhs rhs")
{
    const std::string ports(names);
    // The names must be separated by exactly one space. For "base exponent" the space is at 4,
    // giving "base" and, from 5 on, "exponent".
    const std::size_t space = ports.find(' ');
    return std::string(R"({"name": "m", "type": ")") + type + R"(", "inputs": {")" + ports.substr(0, space) +
           "\": " + lhs + ", \"" + ports.substr(space + 1) + "\": " + rhs + "}}";
}

// The height is a scalar, so a vector result is split and a row checks one component. The module
// passed in must be named "m", and the width must be that of its result, as it only completes the
// type name: 4 gives demux4.
std::string withDemux(const std::string& module, int width)
{
    return module + R"(, {"name": "r", "type": "demux)" + std::to_string(width) +
           R"(", "inputs": {"m": "m.result"}})";
}

// Angles made from this are rounded to float: pi / 2 becomes about 4.4e-8 too large, so its cosine
// is about -4.4e-8 and not 0, which the 1e-7 of the "rotate2 x" row allows for.
constexpr double kPi = 3.14159265358979323846;
// About -87.34, the finite value expected for the logarithm of 0 and of negative inputs alike. It
// has to stand before kCases, which reads it while being initialized at run time in order of
// definition.
const double kLogOfSmallestNormal = std::log(static_cast<double>(FLT_MIN));

// Vector operands differ in each component, so a mixed-up component shows: add4 gives 11, 22, 33,
// 44 and r.w must be 44. Division by 0 or by a subnormal gives 0, and an omitted divisor counts as
// 1. A negative base of pow keeps its sign: -2 to the power 2 is -4. remap doesn't clamp: 2 in the
// range -1 to 1 is 1.5 of the way, so 150 of 100. gain halves a bias: 0.25 with gain 0.8 gives
// bias(0.5, 0.2) / 2 = 0.1.
const MathCase kCases[] = {
    {"add4", withDemux(binary("add4", "[1, 2, 3, 4]", "[10, 20, 30, 40]"), 4), "r.w", 0, 0, 44},
    {"sub4", withDemux(binary("sub4", "[1, 2, 3, 4]", "[10, 20, 30, 40]"), 4), "r.z", 0, 0, -27},
    {"mul4", withDemux(binary("mul4", "[1, 2, 3, 4]", "[10, 20, 30, 40]"), 4), "r.y", 0, 0, 40},
    {"div1", binary("div1", "\"d.x\"", "\"d.y\""), "m.result", 6, 3, 2},
    {"div1 by 0", binary("div1", "\"d.x\"", "\"d.y\""), "m.result", 6, 0, 0},
    {"div1 by a subnormal", binary("div1", "\"d.x\"", "\"d.y\""), "m.result", 6, 1e-40f, 0},
    {"div1 by default", R"({"name": "m", "type": "div1", "inputs": {"lhs": "d.x"}})", "m.result", 6, 0, 6},
    {"div2 by 0", withDemux(binary("div2", "[6, 1]", "\"inputs.pos\""), 2), "r.y", 3, 0, 0},
    {"div2", withDemux(binary("div2", "[6, 1]", "\"inputs.pos\""), 2), "r.x", 3, 0, 2},
    {"div3 by default", withDemux(R"({"name": "m", "type": "div3", "inputs": {"lhs": [1, 2, 3]}})", 3), "r.z", 0, 0,
     3},
    {"div4", withDemux(binary("div4", "[1, 2, 3, 4]", "[4, 0, 2, 8]"), 4), "r.w", 0, 0, 0.5},
    {"pow", binary("pow", "\"d.x\"", "\"d.y\"", "base exponent"), "m.result", 2, 10, 1024},
    {"pow of a fraction", binary("pow", "\"d.x\"", "\"d.y\"", "base exponent"), "m.result", 4, 0.5f, 2, 1e-6},
    {"pow of a negative base", binary("pow", "\"d.x\"", "\"d.y\"", "base exponent"), "m.result", -2, 2, -4, 1e-6},
    {"cube root of a negative", binary("pow", "\"d.x\"", "0.33333334", "base exponent"), "m.result", -8, 0, -2,
     1e-6},
    {"pow of 0 by a negative", binary("pow", "\"d.x\"", "\"d.y\"", "base exponent"), "m.result", 0, -1, 0},
    {"pow of 0 by 0", binary("pow", "\"d.x\"", "\"d.y\"", "base exponent"), "m.result", 0, 0, 0},
    {"sqrt", unary("sqrt"), "m.result", 9, 0, 3},
    {"sqrt of a negative", unary("sqrt"), "m.result", -4, 0, 0},
    {"exp", unary("exp"), "m.result", 1, 0, std::exp(1.0), 1e-6},
    {"exp of 0", unary("exp"), "m.result", 0, 0, 1},
    {"log", unary("log"), "m.result", 1, 0, 0},
    {"log of e", unary("log"), "m.result", 2.7182817f, 0, 1, 1e-6},
    {"log of 0", unary("log"), "m.result", 0, 0, kLogOfSmallestNormal, 1e-5},
    {"log of a negative", unary("log"), "m.result", -3, 0, kLogOfSmallestNormal, 1e-5},
    {"sin", unary("sin"), "m.result", static_cast<float>(kPi / 2), 0, 1, 1e-7},
    {"sin of a negative angle", unary("sin"), "m.result", static_cast<float>(-kPi / 6), 0, -0.5, 1e-7},
    // A turn is taken off in two parts: large angles keep their sine.
    {"sin of a large angle", unary("sin"), "m.result", 10000, 0, std::sin(10000.0), 1e-6},
    {"cos", unary("cos"), "m.result", static_cast<float>(kPi), 0, -1, 1e-7},
    {"cos of a large angle", unary("cos"), "m.result", -25000, 0, std::cos(-25000.0), 2e-6},
    {"floor", unary("floor"), "m.result", -1.5f, 0, -2},
    {"ceil", unary("ceil"), "m.result", -1.5f, 0, -1},
    {"ceil of an integer", unary("ceil"), "m.result", 3, 0, 3},
    {"fract", unary("fract"), "m.result", -1.25f, 0, 0.75},
    {"sign", unary("sign"), "m.result", -0.2f, 0, -1},
    {"sign of 0", unary("sign"), "m.result", 0, 0, 0},
    {"negate", unary("negate"), "m.result", 2, 0, -2},
    {"length2", R"({"name": "m", "type": "length2", "inputs": {"v": [3, 4]}})", "m.result", 0, 0, 5},
    {"distance2", binary("distance2", "\"inputs.pos\"", "[4, 5]", "a b"), "m.result", 1, 1, 5},
    {"dot2", binary("dot2", "\"inputs.pos\"", "[3, 4]", "a b"), "m.result", 1, 2, 11},
    {"normalize2", withDemux(R"({"name": "m", "type": "normalize2", "inputs": {"v": "inputs.pos"}})", 2), "r.x", 3, 4,
     0.6, 1e-7},
    {"normalize2 of the zero vector", withDemux(R"({"name": "m", "type": "normalize2", "inputs": {"v": "inputs.pos"}})", 2),
     "r.y", 0, 0, 0},
    // Counter-clockwise: (1, 0) by a quarter turn is (0, 1).
    {"rotate2 x", withDemux(binary("rotate2", "[1, 0]", "\"d.x\"", "v angle"), 2), "r.x", static_cast<float>(kPi / 2),
     0, 0, 1e-7},
    {"rotate2 y", withDemux(binary("rotate2", "[1, 0]", "\"d.x\"", "v angle"), 2), "r.y", static_cast<float>(kPi / 2),
     0, 1, 1e-7},
    {"length3", R"({"name": "m", "type": "length3", "inputs": {"v": [2, 3, 6]}})", "m.result", 0, 0, 7},
    {"dot3", binary("dot3", "[1, 2, 3]", "[4, 5, 6]", "a b"), "m.result", 0, 0, 32},
    // Levels 1/4 apart: flat where smoothness is 0, rising over the last half of a level with 0.5.
    {"terrace", R"({"name": "m", "type": "terrace", "inputs": {"value": "d.x"}})", "m.result", 0.3f, 0, 0.25},
    {"terrace at a level", R"({"name": "m", "type": "terrace", "inputs": {"value": "d.x", "smoothness": 0.5}})",
     "m.result", 0.5f, 0, 0.5},
    {"terrace in the flat part", R"({"name": "m", "type": "terrace", "inputs": {"value": "d.x", "smoothness": 0.5}})",
     "m.result", 0.3f, 0, 0.25},
    // 0.45 * 4 = 1.8: 0.6 of the way up the rise, smoothstep 0.648.
    {"terrace rising", R"({"name": "m", "type": "terrace", "inputs": {"value": "d.x", "smoothness": 0.5}})",
     "m.result", 0.45f, 0, (1 + 0.648) / 4, 1e-6},
    {"terrace smoothed whole", R"({"name": "m", "type": "terrace", "inputs": {"value": "d.x", "smoothness": 1}})",
     "m.result", 0.49f, 0, (1 + 0.96 * 0.96 * (3 - 2 * 0.96)) / 4, 1e-6},
    {"terrace without steps", R"({"name": "m", "type": "terrace", "inputs": {"value": "d.x", "steps": "d.y"}})",
     "m.result", 0.7f, 0, 0.7f},
    {"terrace of negative steps", R"({"name": "m", "type": "terrace", "inputs": {"value": "d.x", "steps": "d.y"}})",
     "m.result", 0.7f, -2, 0.7f},
    {"remap", R"({"name": "m", "type": "remap", "inputs": {"value": "d.x", "inmin": -1, "inmax": 1, "outmax": 100}})",
     "m.result", 0.5f, 0, 75},
    {"remap beyond", R"({"name": "m", "type": "remap", "inputs": {"value": "d.x", "inmin": -1, "inmax": 1,
     "outmax": 100}})", "m.result", 2, 0, 150},
    {"remap of an empty range", R"({"name": "m", "type": "remap", "inputs": {"value": "d.x", "inmin": 2, "inmax": 2,
     "outmin": 7}})", "m.result", 2, 0, 7},
    // Schlick: bias(0.5) is the bias, bias 0.5 changes nothing.
    {"bias at a half", binary("bias", "\"d.x\"", "\"d.y\"", "value bias"), "m.result", 0.5f, 0.8f, 0.8, 1e-6},
    {"bias", binary("bias", "\"d.x\"", "\"d.y\"", "value bias"), "m.result", 0.25f, 0.8f, 0.2 / 0.35, 1e-6},
    {"bias by default", R"({"name": "m", "type": "bias", "inputs": {"value": "d.x"}})", "m.result", 0.3f, 0, 0.3f},
    {"bias of 0 at 1", binary("bias", "\"d.x\"", "\"d.y\"", "value bias"), "m.result", 1, 0, 1},
    {"bias of 1 at 0", binary("bias", "\"d.x\"", "\"d.y\"", "value bias"), "m.result", 0, 1, 0},
    {"bias clamps", binary("bias", "\"d.x\"", "\"d.y\"", "value bias"), "m.result", 3, 0.2f, 1},
    {"gain below a half", binary("gain", "\"d.x\"", "\"d.y\"", "value gain"), "m.result", 0.25f, 0.8f, 0.1, 1e-6},
    {"gain above a half", binary("gain", "\"d.x\"", "\"d.y\"", "value gain"), "m.result", 0.75f, 0.8f, 0.9, 1e-6},
    {"gain at a half", binary("gain", "\"d.x\"", "\"d.y\"", "value gain"), "m.result", 0.5f, 1, 0.5},
    {"gain by default", R"({"name": "m", "type": "gain", "inputs": {"value": "d.x"}})", "m.result", 0.3f, 0, 0.3,
     1e-7},
};

// GoogleTest accepts only letters, digits and underscores in these names and requires them to be
// unique: "div1 by 0" becomes "div1_by_0".
std::string caseName(const testing::TestParamInfo<MathCase>& info)
{
    std::string name;
    // std::isalnum is undefined for negative values, which a plain char can hold, hence the cast
    // to unsigned char.
    for (const char c : std::string(info.param.label))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// A new row in kCases is picked up here without further registration and runs under a name such as
// Table/MathBuiltins.ComputeTheirValue/div1_by_0.
INSTANTIATE_TEST_SUITE_P(Table, MathBuiltins, testing::ValuesIn(kCases), caseName);

} // namespace
