/*
 * Builds small JSON documents, parses them and checks which problem findShaderProblem reports
 * first for the primary type, or that it reports none. The helper type writes the JSON of one
 * module type, and problemOf wraps such pieces into a document, reads it and returns the problem's
 * text. A further test checks directly which ports getShaderEnds chooses, and the last one drives
 * a document over the size limit under both emissions.
 */
#include "glsl/shadervalidation.h"

#include "codegen/stderrcapture.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "model/typemanager.h"
#include "parser/documentparser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace orv;

// The problem found in the first type of a document of `types`, or "" for none.
std::string problemOf(const std::string& types, Emission emission = Emission::Inline)
{
    DocumentParser parser(stderrSink());
    // Has to exist before the document is parsed, since the messages it collects explain a parse
    // failure in the expectation below.
    orvtest::StderrCapture readerMessages;
    const auto typeManager = parser.parseDocument(R"({"moduleTypes": [)" + types + "]}");
    EXPECT_TRUE(typeManager && parser.getPrimaryType()) << readerMessages.text();
    // An expectation does not leave the function, so this return prevents the dereference of a
    // null result. Its text equals none of the expected problems, and the caller's comparison
    // fails too.
    if (!typeManager || !parser.getPrimaryType())
        return "(unreadable)";
    const optional<glsl::ShaderProblem> problem = glsl::findShaderProblem(*parser.getPrimaryType(), emission);
    return problem ? problem->text : "";
}

// The arguments are comma-separated JSON fragments that go between the brackets unchanged, and an
// empty string gives an empty list. Nothing is escaped, so a name must not contain quotes or
// backslashes.
std::string type(const std::string& name, const std::string& inputs, const std::string& outputs,
                 const std::string& modules = "")
{
    return R"({"name": ")" + name + R"(", "inputs": [)" + inputs + R"(], "outputs": [)" + outputs +
           R"(], "modules": [)" + modules + "]}";
}

TEST(ShaderValidation, FirstProblemInOrder)
{
    const std::string pos2 = R"({"name": "pos", "type": "2f"})";
    const std::string pos1 = R"({"name": "pos", "type": "1f"})";
    const std::string noise = R"({"name": "n", "type": "noise2", "inputs": {"pos": "inputs.pos"}})";
    const std::string height = R"({"name": "height", "source": "n.result"})";
    const std::string wide = R"({"name": "height", "source": "inputs.pos"})";
    // The document's first type is the one examined; later types matter through the modules that
    // use them. Where several rules are broken, only the first message may come back: "main" with
    // a one-component position and a two-component height violates three. The row without inputs
    // feeds its output from the constant [0], so that nothing but the input is lacking.
    const struct {
        std::string types;
        std::string problem;
    } cases[] = {
        {type("t", pos2, height, noise), ""},
        {type("t", "", R"({"name": "h", "source": [0]})"), "Error: Module type \"t\" has no input to bind the position to\n"},
        {type("t", pos2, ""), "Error: Module type \"t\" has no output to take the height from\n"},
        // The input's width before the output's, both before the names.
        {type("main", pos1, wide),
         "Error: Input \"pos\" of module type \"main\" must have 2 components to take the position\n"},
        {type("main", pos2, wide),
         "Error: Output \"height\" of module type \"main\" must have 1 component to give the height\n"},
        {type("main", pos2, height, noise), "Error: Module type name cannot be used as a GLSL name: main\n"},
        {type("t", R"({"name": "VULKAN", "type": "2f"})", R"({"name": "h", "source": "n.result"})",
              R"({"name": "n", "type": "noise2", "inputs": {"pos": "inputs.VULKAN"}})"),
         "Error: Port name \"VULKAN\" of module type \"t\" cannot be used as a GLSL name\n"},
        // A used type's ports count, its own first ports do not.
        {type("t", pos2, R"({"name": "h", "source": "u.GL_x"})", R"({"name": "u", "type": "u"})") + ", " +
             type("u", pos1, R"({"name": "GL_x", "source": "inputs.pos"})"),
         "Error: Port name \"GL_x\" of module type \"u\" cannot be used as a GLSL name\n"},
        {type("t", pos2, R"({"name": "h", "source": "u.x"})", R"({"name": "u", "type": "u"})") + ", " +
             type("u", pos1, R"({"name": "x", "source": "inputs.pos"})"),
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.types);
        EXPECT_EQ(problemOf(c.types), c.problem);
    }
}

TEST(ShaderValidation, EndsAreTheFirstPortsOfTheBoundaryModules)
{
    ModuleType terrain("terrain", "");
    // A type without ports yields null for both ends, so callers have to test them before use.
    EXPECT_EQ(glsl::getShaderEnds(terrain).position, nullptr);
    EXPECT_EQ(glsl::getShaderEnds(terrain).height, nullptr);
    terrain.addInput("pos", SignalType(2));
    terrain.addInput("amp", SignalType(1));
    terrain.addOutput("height", SignalType(1));
    // The ends are the very link objects of the boundary modules, compared by address, and amp as
    // a second input does not alter the choice.
    EXPECT_EQ(glsl::getShaderEnds(terrain).position, terrain.getInputModule()->getInput(0u));
    EXPECT_EQ(glsl::getShaderEnds(terrain).height, terrain.getOutputModule()->getOutput(0u));
}

// The size limit holds for both emissions; its message says what grew.
TEST(ShaderValidation, TextTooLargeForEitherEmission)
{
    // 300 modules whose names of 80,000 bytes each block repeats.
    std::string modules;
    std::string previous = "inputs.pos";
    for (int index = 0; index < 300; ++index) {
        // The index in front keeps the names distinct. Together the 300 names take 24,000,000
        // bytes, about an eleventh of 256 MiB, so it is their repetition within the blocks that
        // breaks the limit.
        const std::string name = "m" + std::to_string(index) + std::string(80000, 'x');
        modules += std::string(index ? ", " : "") + R"({"name": ")" + name + R"(", "type": "add2", "inputs": {"lhs": ")" +
                   previous + R"("}})";
        // Each module reads the result of the one before, so the whole chain is reachable from the
        // output; modules without such a link would not add to the shader.
        previous = name + ".result";
    }
    const std::string pos = R"({"name": "pos", "type": "2f"})";
    // The chain carries two components but a height must have one, so demux2 picks x; otherwise
    // the width rule would be reported instead of the size.
    const std::string types =
        type("t", pos, R"({"name": "h", "source": "d.x"})",
             modules + R"(, {"name": "d", "type": "demux2", "inputs": {"m": ")" + previous + R"("}})");
    EXPECT_EQ(problemOf(types), "Error: The shader would exceed 256 MiB: the module types inline too many modules\n");
    // The same document again, with only the emission changed: the limit is the same and just the
    // stated cause differs.
    EXPECT_EQ(problemOf(types, Emission::Functions),
              "Error: The shader would exceed 256 MiB: the document has too many modules\n");
}

} // namespace
