/*
 * Checks the CPU implementations of the built-in module types from two sides. One test walks the
 * catalogue and runs each row's build directly on a program builder, looking at identities, output
 * counts and widths but not at numbers. The other takes a table of small JSON modules, compiles
 * each into a document, evaluates the height at one point and compares it with a number worked out
 * by hand. The table reaches that test through a parameterized fixture, and each row's label
 * becomes part of a test name, so labels must stay distinct once their punctuation is replaced.
 */
#include "cputestdocuments.h"

#include "cpu/builtinimplementations.h"
#include "cpu/programbuilder.h"
#include "model/builtintype.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

using namespace orv;

// The table's completeness is checked where it is written; what only a run
// shows is that each row fills exactly the catalogue's outputs, each with
// the catalogue's width, from values of the catalogue's input widths.
TEST(BuiltinImplementations, EachBuildFillsTheCatalogueOutputs)
{
    for (const BuiltinDefinition& definition : getBuiltinDefinitions()) {
        SCOPED_TRACE(definition.name);
        // Rows are looked up by identity, and the returned row has to carry the same one: a row
        // registered under another type's identity fails here, before its outputs are judged.
        const cpu::BuiltinImplementation& implementation = cpu::getBuiltinImplementation(definition.identity);
        EXPECT_EQ(implementation.identity, definition.identity);
        cpu::ProgramBuilder builder;
        std::vector<cpu::Value> inputs;
        // Each component of each input is the same value, the position's x, because only widths
        // are checked. A two-wide input is thus x twice.
        for (const BuiltinInput& input : definition.inputs)
            inputs.emplace_back(input.width, builder.getPositionX());
        // The outputs are sized up front and filled by index, so an output that a build forgets
        // keeps its default-constructed value and is caught by the width comparison below.
        std::vector<cpu::Value> outputs(definition.outputs.size());
        implementation.build(builder, inputs, outputs);
        for (std::size_t k = 0; k < outputs.size(); ++k)
            EXPECT_EQ(outputs[k].size(), definition.outputs[k].width) << definition.outputs[k].name;
    }
}

// One module of the type under test, fed from the position's components d.x
// and d.y or from constants, its result reduced to the height, at one point.
struct ValueCase {
    // A label for the test name, not a lookup key: the type that is built stands in `modules`.
    // That lets "clamp above", "clamp below" and "clamp inside" all exercise clamp.
    const char* type;
    // Elements of the document's module array, next to the ready-made "d". It may be empty, as in
    // the demux2 row, which reads "d" itself. Inputs a row leaves out take their defaults, so
    // "mul1 defaults" expects 1.5 * 1 and "sub3" expects 2 - 0.
    std::string modules;
    // The port that becomes the height. It has to be one component wide, which is why vector
    // results pass through a demux module "r" first.
    const char* source;
    // The point evaluated; rows made of constants alone leave both coordinates at 0.
    float x;
    float y;
    // Compared without a tolerance, so a new row needs inputs whose result is exact. Smoothstep at
    // 0.25 gives 0.25 * 0.25 * (3 - 2 * 0.25) = 0.15625; the row with edges 2 and 6 and value 3
    // reaches the same t = 1/4. The hybrid row gives 0.5 + 0.5 * 0.5 * 0.5 = 0.625.
    float expected;
};

// Has no state of its own; it exists to hand a table row to the test body through GetParam().
class BuiltinValues : public testing::TestWithParam<ValueCase> {};

TEST_P(BuiltinValues, ComputeTheGlslBody)
{
    const ValueCase& c = GetParam();
    // The row goes the whole way through document reader, compiler and evaluator, so a failure may
    // also come from default values or port wiring and not just from the type's arithmetic.
    const orvtest::CompiledDocument document =
        orvtest::compileDocumentText(orvtest::singleTypeDocument(c.modules, c.source));
    // Must be an ASSERT: the next line dereferences the evaluator, which is empty when compilation
    // was refused.
    ASSERT_TRUE(document.evaluator) << document.error;
    EXPECT_EQ(document.evaluator->height(c.x, c.y), c.expected);
}

// Each vector type is read back through a demux of its result; the values are
// exact in float, so that equality is the right test.
const ValueCase kValueCases[] = {
    {"constant1", R"({"name": "m", "type": "constant1", "inputs": {"value": 7.5}})", "m.value", 0, 0, 7.5f},
    {"add1", R"({"name": "m", "type": "add1", "inputs": {"lhs": "d.x", "rhs": "d.y"}})", "m.result", 1.5f, 2, 3.5f},
    {"sub1", R"({"name": "m", "type": "sub1", "inputs": {"lhs": "d.x", "rhs": "d.y"}})", "m.result", 1.5f, 2, -0.5f},
    {"mul1", R"({"name": "m", "type": "mul1", "inputs": {"lhs": "d.x", "rhs": "d.y"}})", "m.result", 1.5f, 2, 3},
    {"mul1 defaults", R"({"name": "m", "type": "mul1", "inputs": {"lhs": "d.x"}})", "m.result", 1.5f, 2, 1.5f},
    // mod(x, y) = x - y * floor(x / y): the sign of the divisor, not of the dividend.
    {"mod", R"({"name": "m", "type": "mod", "inputs": {"dividend": "d.x", "divisor": "d.y"}})", "m.result", -7, 3, 2},
    {"mod negative divisor", R"({"name": "m", "type": "mod", "inputs": {"dividend": "d.x", "divisor": "d.y"}})",
     "m.result", 7.5f, -2, -0.5f},
    {"abs", R"({"name": "m", "type": "abs", "inputs": {"source": "d.x"}})", "m.result", -3.25f, 0, 3.25f},
    {"min", R"({"name": "m", "type": "min", "inputs": {"a": "d.x", "b": "d.y"}})", "m.result", 4, -1, -1},
    {"max", R"({"name": "m", "type": "max", "inputs": {"a": "d.x", "b": "d.y"}})", "m.result", 4, -1, 4},
    {"clamp above", R"({"name": "m", "type": "clamp", "inputs": {"x": "d.x", "min": 0.25, "max": 0.75}})",
     "m.result", 5, 0, 0.75f},
    {"clamp below", R"({"name": "m", "type": "clamp", "inputs": {"x": "d.x", "min": 0.25, "max": 0.75}})",
     "m.result", -5, 0, 0.25f},
    {"clamp inside", R"({"name": "m", "type": "clamp", "inputs": {"x": "d.x"}})", "m.result", 0.5f, 0, 0.5f},
    // step(edge, value): the catalogue's value comes first, GLSL's edge first.
    {"step below edge", R"({"name": "m", "type": "step", "inputs": {"value": "d.x", "edge": "d.y"}})", "m.result",
     0.5f, 0.75f, 0},
    {"step above edge", R"({"name": "m", "type": "step", "inputs": {"value": "d.x", "edge": "d.y"}})", "m.result",
     0.75f, 0.5f, 1},
    {"step at edge", R"({"name": "m", "type": "step", "inputs": {"value": "d.x", "edge": "d.y"}})", "m.result", 0.5f,
     0.5f, 1},
    {"smoothstep", R"({"name": "m", "type": "smoothstep", "inputs": {"value": "d.x", "minedge": 0, "maxedge": 1}})",
     "m.result", 0.25f, 0, 0.15625f},
    {"smoothstep edges", R"({"name": "m", "type": "smoothstep", "inputs": {"value": 3, "minedge": "d.x",
     "maxedge": "d.y"}})", "m.result", 2, 6, 0.15625f},
    {"smoothstep beyond", R"({"name": "m", "type": "smoothstep", "inputs": {"value": "d.x"}})", "m.result", 2, 0, 1},
    {"mix", R"({"name": "m", "type": "mix", "inputs": {"x": "d.x", "y": "d.y", "a": 0.25}})", "m.result", 2, 4, 2.5f},
    {"constant2", R"({"name": "m", "type": "constant2", "inputs": {"value": [1, 2]}},
     {"name": "r", "type": "demux2", "inputs": {"m": "m.value"}})", "r.y", 0, 0, 2},
    {"add2", R"({"name": "m", "type": "add2", "inputs": {"lhs": "inputs.pos", "rhs": [10, 20]}},
     {"name": "r", "type": "demux2", "inputs": {"m": "m.result"}})", "r.y", 1, 2, 22},
    {"sub2", R"({"name": "m", "type": "sub2", "inputs": {"lhs": "inputs.pos", "rhs": [10, 20]}},
     {"name": "r", "type": "demux2", "inputs": {"m": "m.result"}})", "r.x", 1, 2, -9},
    {"mul2", R"({"name": "m", "type": "mul2", "inputs": {"lhs": "inputs.pos", "rhs": [10, 20]}},
     {"name": "r", "type": "demux2", "inputs": {"m": "m.result"}})", "r.y", 1, 2, 40},
    {"scale2", R"({"name": "m", "type": "scale2", "inputs": {"v": "inputs.pos", "scalar": -0.5}},
     {"name": "r", "type": "demux2", "inputs": {"m": "m.result"}})", "r.x", 3, 2, -1.5f},
    {"demux2", "", "d.y", 3, 2, 2},
    {"mux2", R"({"name": "m", "type": "mux2", "inputs": {"x": "d.y", "y": "d.x"}},
     {"name": "r", "type": "demux2", "inputs": {"m": "m.m"}})", "r.x", 3, 2, 2},
    {"constant3", R"({"name": "m", "type": "constant3", "inputs": {"value": [1, 2, 3]}},
     {"name": "r", "type": "demux3", "inputs": {"m": "m.value"}})", "r.z", 0, 0, 3},
    {"demux3 mux3", R"({"name": "m", "type": "mux3", "inputs": {"x": "d.x", "y": "d.y", "z": 5}},
     {"name": "r", "type": "demux3", "inputs": {"m": "m.m"}})", "r.z", 1, 2, 5},
    {"scale3", R"({"name": "m", "type": "mux3", "inputs": {"x": "d.x", "y": "d.y", "z": 5}},
     {"name": "s", "type": "scale3", "inputs": {"v": "m.m", "scalar": 2}},
     {"name": "r", "type": "demux3", "inputs": {"m": "s.result"}})", "r.y", 1, 2, 4},
    {"constant4", R"({"name": "m", "type": "constant4", "inputs": {"value": [1, 2, 3, 4]}},
     {"name": "r", "type": "demux4", "inputs": {"m": "m.value"}})", "r.w", 0, 0, 4},
    {"demux4 mux4", R"({"name": "m", "type": "mux4", "inputs": {"x": "d.x", "y": "d.y", "w": 6}},
     {"name": "r", "type": "demux4", "inputs": {"m": "m.m"}})", "r.w", 1, 2, 6},
    {"scale4", R"({"name": "m", "type": "mux4", "inputs": {"x": "d.x", "y": "d.y", "w": 6}},
     {"name": "s", "type": "scale4", "inputs": {"v": "m.m", "scalar": 3}},
     {"name": "r", "type": "demux4", "inputs": {"m": "s.result"}})", "r.y", 1, 2, 6},
    {"add3", R"({"name": "m", "type": "mux3", "inputs": {"x": "d.x", "y": "d.y", "z": 5}},
     {"name": "s", "type": "add3", "inputs": {"lhs": "m.m", "rhs": "m.m"}},
     {"name": "r", "type": "demux3", "inputs": {"m": "s.result"}})", "r.z", 1, 2, 10},
    {"sub3", R"({"name": "m", "type": "mux3", "inputs": {"x": "d.x", "y": "d.y", "z": 5}},
     {"name": "s", "type": "sub3", "inputs": {"lhs": "m.m"}},
     {"name": "r", "type": "demux3", "inputs": {"m": "s.result"}})", "r.y", 1, 2, 2},
    {"mul3", R"({"name": "m", "type": "mux3", "inputs": {"x": "d.x", "y": "d.y", "z": 5}},
     {"name": "s", "type": "mul3", "inputs": {"lhs": "m.m", "rhs": "m.m"}},
     {"name": "r", "type": "demux3", "inputs": {"m": "s.result"}})", "r.x", 3, 2, 9},
    // The noise types at the origin, where every corner of simplex noise is
    // either at distance 0 (no gradient) or beyond the falloff: exactly 0.
    {"noise2", R"({"name": "m", "type": "noise2", "inputs": {"pos": "inputs.pos", "seed": 17}})", "m.result", 0, 0,
     0},
    {"fbm2", R"({"name": "m", "type": "fbm2", "inputs": {"pos": "inputs.pos"}})", "m.result", 0, 0, 0},
    // First octave (offset - 0)^2 = 1, weight clamp(1 * 2) = 1, so each later
    // octave at the origin adds (offset - 0)^2 * 2^-i: 1 + 1/2 + 1/4.
    {"ridgedmultifractal", R"({"name": "m", "type": "ridgedmultifractal", "inputs": {"pos": "inputs.pos",
     "octaves": 3}})", "m.result", 0, 0, 1.75f},
    // First octave 0 + offset; later ones add min(weight, 1) * offset * 2^(-h i).
    {"hybridmultifractal", R"({"name": "m", "type": "hybridmultifractal", "inputs": {"pos": "inputs.pos",
     "octaves": 2, "h": 1, "offset": 0.5}})", "m.result", 0, 0, 0.625f},
};

// GoogleTest accepts only letters, digits and underscores in these names and rejects duplicates,
// so "clamp above" becomes "clamp_above". Two labels that differ only in punctuation would
// collide.
std::string caseName(const testing::TestParamInfo<ValueCase>& info)
{
    std::string name;
    // The cast inside the loop is needed because std::isalnum is undefined for negative values,
    // which a plain char can hold.
    for (const char c : std::string(info.param.type))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// The full name of a row reads like Table/BuiltinValues.ComputeTheGlslBody/clamp_above, which is
// what a test filter has to match.
INSTANTIATE_TEST_SUITE_P(Table, BuiltinValues, testing::ValuesIn(kValueCases), caseName);

} // namespace
