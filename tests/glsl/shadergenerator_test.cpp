/*
 * Builds small module graphs inside one terrain type, generates GLSL from them and compares the
 * text character by character, or has it compiled as a fragment shader. Each expected text runs
 * from the noise library through the function header and one block per module, producers before
 * consumers, to the final copy into the out parameter. The generated identifiers are part of the
 * comparison, so a change in numbering, block order or number formatting fails here even where the
 * shader would mean the same.
 */
#include "glsl/shadergenerator.h"

#include "codegen/expectedblock.h"
#include "codegen/reporttext.h"
#include "codegen/stderrcapture.h"
#include "glsl/noiselibrary.h"
#include "model/builtintypes.h"
#include "model/graph.h"
#include "model/inputlink.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "model/outputlink.h"
#include "support/glslcheck.h"

#include <gtest/gtest.h>

#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace orv;
using orvtest::ExpectedBlock;

// The text expected before the function, with nothing put before the library's names. The order of
// the parts counts, because the tests compare whole shaders.
std::string library()
{
    std::string text;
    for (const std::string_view part : {glsl::kSimplexNoiseTemplate, glsl::kFbm2dTemplate,
                                        glsl::kRidgedMultifractalTemplate, glsl::kHybridMultifractalTemplate})
        text += glsl::fillNameHoles(part, "");
    return text;
}

// Passes the type's inner ends: what its input module takes in and its output module gives out.
// Index 0 picks the ports that the fixture adds first, pos and height, whatever a test adds later.
std::string shaderOf(const ModuleType& type)
{
    return glsl::generateShader(*type.getInputModule()->getInput(0u), *type.getOutputModule()->getOutput(0u),
                                type.getName());
}

// GoogleTest constructs a new fixture for each test, so the ports and modules one test adds to the
// terrain are not there in the next.
class Terrain : public ::testing::Test {
protected:
    Terrain()
    {
        m_terrain.addInput("pos", SignalType(2));
        m_terrain.addOutput("height", SignalType(1));
    }

    ModuleType m_terrain{"terrain", ""};
};

// Identifiers are numbered from 0: the parameter pos takes 0, height 1, then module outputs follow
// in block order, so the inputs module's pos is 2 and the noise result 3.
TEST_F(Terrain, NoiseOfThePosition)
{
    ModuleType noise2("noise2", BuiltinType::Noise2, "");
    noise2.addInput("pos", SignalType(2));
    noise2.addInput("seed", SignalType(1));
    noise2.addOutput("result", SignalType(1));
    Graph& graph = *m_terrain.getGraph();
    Module& n = *graph.createModule(noise2, "n");
    // A link is made from the consuming input to the producing output. A refused link ends the
    // test here, before it could show up as a confusing text difference.
    ASSERT_TRUE(n.getInput("pos")->link(*graph.getModule("inputs")->getOutput("pos")));
    ASSERT_TRUE(graph.getModule("outputs")->getInput("height")->link(*n.getOutput("result")));

    // The strings after the two names follow the block's order: outer variables for the outputs,
    // local ports, unlinked values, linked values, the body, and the copies to the outer
    // variables.
    const ExpectedBlock inputs{"inputs", "inputs", "vec2 orv_id_2;\n", "vec2 pos;\n", "pos = vec2(0, 0);\n",
                               "pos = pos_orv_id_0;\n", "", "orv_id_2 = pos;\n"};
    const ExpectedBlock noise{"n", "noise2", "float orv_id_3;\n", "vec2 pos;\nfloat seed;\n",
                              "pos = vec2(0, 0);\nseed = 0;\n", "pos = orv_id_2;\n",
                              "float result = snoise(pos, seed);\n", "orv_id_3 = result;\n"};
    const ExpectedBlock outputs{"outputs", "outputs", "float height_orv_id_1;\n", "float height;\n",
                                "height = 0;\n", "height = orv_id_3;\n", "", "height_orv_id_1 = height;\n"};
    const std::string shader = shaderOf(m_terrain);
    EXPECT_EQ(shader, library() + "void terrain(in vec2 pos_orv_id_0, out float height){\n" + inputs.text() +
                          noise.text() + outputs.text() + "height = height_orv_id_1;\n}\n");
    // A second run over the same graph must start numbering afresh and leave nothing behind that
    // alters the text.
    EXPECT_EQ(shaderOf(m_terrain), shader);

    std::string log;
    EXPECT_TRUE(orvtest::compilesAsFragmentShader(shader, "terrain", &log)) << log;
}

// The three-argument form exists with exactly that signature, and gives the
// text of the default options; a module type without a body goes to the sink
// of the options, never to standard error, in every form.
TEST_F(Terrain, ThreeArgumentFormAndReportsThroughTheOptions)
{
    // This initialisation compiles only if an overload takes exactly these three parameters; a
    // default argument on a longer form would not satisfy it.
    std::string (*const threeArguments)(const InputLink&, const OutputLink&, std::string) = &glsl::generateShader;
    ModuleType mystery("mystery", ModuleType::Kind::Primitive);
    mystery.addInput("pos", SignalType(2));
    mystery.addOutput("result", SignalType(1));
    Graph& graph = *m_terrain.getGraph();
    Module& m = *graph.createModule(mystery, "m");
    ASSERT_TRUE(m.getInput("pos")->link(*graph.getModule("inputs")->getOutput("pos")));
    ASSERT_TRUE(graph.getModule("outputs")->getInput("height")->link(*m.getOutput("result")));
    const InputLink& position = *m_terrain.getInputModule()->getInput(0u);
    const OutputLink& height = *m_terrain.getOutputModule()->getOutput(0u);

    // Capturing starts before the three-argument call, which has no options through which to name
    // a sink.
    orvtest::StderrCapture capture;
    const std::string plain = threeArguments(position, height, "terrain");
    orvtest::ReportText reports;
    glsl::ShaderOptions options;
    options.diagnostics = &reports;
    EXPECT_EQ(glsl::generateShader(position, height, "terrain", options), plain);
    std::ostringstream written;
    EXPECT_TRUE(glsl::writeShader(position, height, "terrain", written, options));
    EXPECT_EQ(written.str(), plain);
    EXPECT_NE(plain.find("//empty body\n"), std::string::npos);
    // One line comes from generateShader with options and one from writeShader; the plain call was
    // not given this sink and adds none.
    EXPECT_EQ(reports.text(), "ERROR: No policy for module of type: mystery\n"
                              "ERROR: No policy for module of type: mystery\n");
    EXPECT_EQ(capture.text(), "");
}

// Blocks are reached backwards from the output, so with nothing linked the inputs module is left
// out. The parameter pos stays in the header and still uses up identifier 0, and height keeps its
// 0.
TEST_F(Terrain, UnlinkedHeightNeedsOnlyTheOutputsModule)
{
    const ExpectedBlock outputs{"outputs", "outputs", "float height_orv_id_1;\n", "float height;\n",
                                "height = 0;\n", "", "", "height_orv_id_1 = height;\n"};
    EXPECT_EQ(shaderOf(m_terrain), library() + "void terrain(in vec2 pos_orv_id_0, out float height){\n" +
                                       outputs.text() + "height = height_orv_id_1;\n}\n");
}

TEST_F(Terrain, LaterInputsAreNoParametersAndKeepTheirUnlinkedValues)
{
    m_terrain.addInput("amp", SignalValue(0.5f));
    ModuleType mul1("mul1", BuiltinType::Mul1, "");
    mul1.addInput("lhs", SignalType(1));
    mul1.addInput("rhs", SignalValue(2.0f));
    mul1.addOutput("result", SignalType(1));
    Graph& graph = *m_terrain.getGraph();
    Module& scaled = *graph.createModule(mul1, "s");
    ASSERT_TRUE(scaled.getInput("lhs")->link(*graph.getModule("inputs")->getOutput("amp")));
    ASSERT_TRUE(graph.getModule("outputs")->getInput("height")->link(*scaled.getOutput("result")));

    // Both outputs are declared although only amp is read, so pos takes 2, amp 3 and the product
    // 4.
    const ExpectedBlock inputs{"inputs", "inputs", "vec2 orv_id_2;\nfloat orv_id_3;\n", "vec2 pos;\nfloat amp;\n",
                               "pos = vec2(0, 0);\namp = 0.5;\n", "pos = pos_orv_id_0;\n", "",
                               "orv_id_2 = pos;\norv_id_3 = amp;\n"};
    const ExpectedBlock product{"s", "mul1", "float orv_id_4;\n", "float lhs;\nfloat rhs;\n", "lhs = 0;\nrhs = 2;\n",
                                "lhs = orv_id_3;\n", "float result = lhs * rhs;\n", "orv_id_4 = result;\n"};
    const ExpectedBlock outputs{"outputs", "outputs", "float height_orv_id_1;\n", "float height;\n",
                                "height = 0;\n", "height = orv_id_4;\n", "", "height_orv_id_1 = height;\n"};
    EXPECT_EQ(shaderOf(m_terrain), library() + "void terrain(in vec2 pos_orv_id_0, out float height){\n" +
                                       inputs.text() + product.text() + outputs.text() +
                                       "height = height_orv_id_1;\n}\n");
}

// One module of every built-in type, each output of it an output of the
// terrain: the bodies must read and write the catalogue's port names.
TEST_F(Terrain, EveryBuiltinBodyCompiles)
{
    // This vector owns the types and must outlive the generation below, which works on modules
    // created from them.
    const std::vector<std::unique_ptr<ModuleType>> builtins = createBuiltinTypes();
    Graph& graph = *m_terrain.getGraph();
    for (const auto& type : builtins) {
        Module& module = *graph.createModule(*type, "m_" + type->getName());
        for (unsigned index = 0; index < module.getOutputCount(); ++index) {
            OutputLink& output = *module.getOutput(index);
            // Without the export nothing would lead from the outputs module to this one, and its
            // body would be missing from the shader. The module's name in front keeps ports apart
            // that share a name, as in m_mul1_result.
            ASSERT_NE(m_terrain.exportInternalOutput(output, module.getName() + "_" +
                                                                 output.getModuleOutput().getName()),
                      nullptr);
        }
    }

    std::string log;
    EXPECT_TRUE(orvtest::compilesAsFragmentShader(shaderOf(m_terrain), "terrain", &log)) << log;
}

// A decimal comma and digit groups, as a program that embeds the library
// might set for its own user interface.
class CommaDecimals : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The character with value 3, not the digit, asks for groups of three: a stream with this
    // facet writes 1234567 as 1.234.567 and 0.25 as 0,25.
    std::string do_grouping() const override { return "\3"; }
};

TEST_F(Terrain, GlobalLocaleDoesNotReachTheText)
{
    ModuleType mul2("mul2", BuiltinType::Mul2, "");
    mul2.addInput("lhs", SignalType(2));
    // A fraction shows a wrong decimal point and a seven-digit number shows grouping; a float
    // holds both values exactly.
    mul2.addInput("rhs", SignalValue({1234567.0f, 0.25f}));
    mul2.addOutput("result", SignalType(2));
    ModuleType demux2("demux2", BuiltinType::Demux2, "");
    demux2.addInput("m", SignalType(2));
    demux2.addOutput("x", SignalType(1));
    Graph& graph = *m_terrain.getGraph();
    Module& product = *graph.createModule(mul2, "p");
    Module& split = *graph.createModule(demux2, "d");
    ASSERT_TRUE(product.getInput("lhs")->link(*graph.getModule("inputs")->getOutput("pos")));
    ASSERT_TRUE(split.getInput("m")->link(*product.getOutput("result")));
    ASSERT_TRUE(graph.getModule("outputs")->getInput("height")->link(*split.getOutput("x")));
    graph.getModule("inputs")->getInput("pos")->setUnlinkedValue(SignalValue({0.5f, 0.25f}));
    const std::string classic = shaderOf(m_terrain);
    // These checks make sure the numbers really are in the text, as otherwise the comparison at
    // the end could pass without testing any formatting.
    ASSERT_NE(classic.find("pos = vec2(0.5, 0.25);\n"), std::string::npos);
    ASSERT_NE(classic.find("rhs = vec2(1234567, 0.25);\n"), std::string::npos);

    // The locale takes ownership of the facet. Streams created from here on start with it, until
    // the previous locale is put back before the check, so that later tests do not inherit it.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    const std::string underComma = shaderOf(m_terrain);
    std::locale::global(previous);
    EXPECT_EQ(underComma, classic);
}

} // namespace
