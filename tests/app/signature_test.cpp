// --signature: the function's first line, the text around it, what glslang
// says of it, the warnings of the height signature, and the errors of the
// options that go with it.

#include "support/documentcases.h"
#include "support/glslcheck.h"
#include "support/runorv.h"
#include "support/signaturedocument.h"

#include "orv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using orvtest::RunResult;
using orvtest::runOrv;

// Inputs come first and then outputs, each group in port order. The text runs through the newline,
// so a test can append the lines that must follow it directly.
const std::string kFullFrame = "void terrain(in vec2 pos, in float gain, in vec2 offset, out float height, "
                               "out float slope, out vec2 warp){\n";

// Returns the line from `start` through its newline, or an empty string if `start` does not occur.
// With a match at 10 and the newline at 40, the length is 40 + 1 - 10 = 31 characters.
std::string firstLineOf(const std::string& shader, const std::string& start)
{
    const std::size_t begin = shader.find(start);
    if (begin == std::string::npos)
        return "";
    return shader.substr(begin, shader.find('\n', begin) + 1 - begin);
}

TEST(Signature, FullNamesEveryPortAndCopiesTheInputsBeforeTheBody)
{
    const std::string document = orvtest::writeTempFile(orvtest::signatureDocument());
    // The same lines are expected from both emissions: how the modules are written must not change
    // the frame of the function.
    for (const std::string emit : {"inline", "functions"}) {
        SCOPED_TRACE(emit);
        const RunResult full = runOrv({"--signature", "full", "--emit", emit, document});
        ASSERT_EQ(full.status, 0) << full.err;
        EXPECT_EQ(full.err, "");
        // The parameters are copied first: a port "gain" declared inside a
        // module's block would hide a parameter read there.
        EXPECT_NE(full.out.find(kFullFrame + "vec2 pos_orv_id_0;\npos_orv_id_0 = pos;\nfloat orv_id_2;\n"
                                             "orv_id_2 = gain;\nvec2 orv_id_3;\norv_id_3 = offset;\n"),
                  std::string::npos)
            << full.out;
        // The outputs are assigned in one block directly before the closing brace, after all of
        // the body.
        EXPECT_NE(full.out.find("height = height_orv_id_1;\nslope = orv_id_4;\nwarp = orv_id_5;\n}\n"),
                  std::string::npos);
    }
    // The helper type is used by the second output alone: its function is
    // written all the same.
    EXPECT_NE(runOrv({"--signature", "full", "--emit", "functions", document}).out.find("void orv_id_fn0("),
              std::string::npos);
}

TEST(Signature, HeightIsTheTextWithoutTheOption)
{
    for (const orvtest::DocumentCase& document : orvtest::allDocumentCases()) {
        // A document that does not compile has no text to compare.
        if (!document.compiles())
            continue;
        SCOPED_TRACE(document.name);
        // The reference run passes --target glsl and so is not the one-argument form, which has
        // messages of its own. Only standard output is compared; warnings do not matter here.
        EXPECT_EQ(runOrv({"--signature", "height", document.documentPath()}).out,
                  runOrv({"--target", "glsl", document.documentPath()}).out);
    }
}

// The parameter list that the library hands out is the one the text declares.
TEST(Signature, TheListedParametersAreTheFirstLine)
{
    const std::string text = orvtest::signatureDocument();
    for (const orv::glsl::Signature signature : {orv::glsl::Signature::Height, orv::glsl::Signature::Full}) {
        orv::DiagnosticList messages;
        orv::CompileOptions options;
        // Set before reading, and the same value is passed to both calls on the terrain below, so
        // the list and the text describe one signature.
        options.signature = signature;
        const std::unique_ptr<orv::Terrain> terrain = orv::Terrain::read(text, options, messages);
        ASSERT_NE(terrain, nullptr);
        // Rebuilds the declaration from the list alone. Any difference in order, direction, type
        // or name then shows as a different string.
        std::string frame = "void terrain(";
        for (const orv::glsl::FunctionParameter& parameter : terrain->getFunctionParameters(signature)) {
            const bool in = parameter.direction == orv::glsl::FunctionParameter::Direction::In;
            // The first parameter follows the bracket directly, later ones a comma. An input
            // "gain" of 1 component adds "in float gain", and an input "offset" of 2 adds "in vec2
            // offset".
            frame += std::string(frame.back() == '(' ? "" : ", ") + (in ? "in " : "out ") +
                     (parameter.components == 1 ? "float" : "vec" + std::to_string(parameter.components)) + " " +
                     parameter.name;
            // An input has one default value for each component, so "offset" has 2; an output has
            // none.
            EXPECT_EQ(parameter.defaultValue.size(), in ? parameter.components : 0u) << parameter.name;
        }
        frame += "){\n";
        const orv::optional<std::string> shader =
            terrain->generateGlsl(orv::glsl::Target::Glsl, messages, orv::Emission::Inline, signature);
        ASSERT_TRUE(shader);
        // firstLineOf() keeps the newline, which is why the rebuilt frame ends in one.
        EXPECT_EQ(firstLineOf(*shader, "void terrain("), frame);
    }
}

// Whole fragment shaders: a main that passes every input and takes every output.
TEST(Signature, FullShadersCompileForEveryTargetAndEmission)
{
    const std::string document = orvtest::writeTempFile(orvtest::signatureDocument());
    // Passes a value for each input and a variable for each output. The variable orv_id_height is
    // not declared here, so the main around the call has to provide it. Adding the slope and the
    // first warp component to it makes use of the other two outputs.
    const std::string call = "vec2 orv_id_warp; float orv_id_slope; terrain(gl_FragCoord.xy, 0.5, vec2(1.0, -2.0), "
                             "orv_id_height, orv_id_slope, orv_id_warp); orv_id_height += orv_id_slope + orv_id_warp.x;";
    for (const std::string target : {"glsl", "glsl330", "glsl450", "es300"}) {
        for (const std::string emit : {"inline", "functions"}) {
            SCOPED_TRACE(target + " " + emit);
            const RunResult result = runOrv({"--signature", "full", "--target", target, "--emit", emit, document});
            ASSERT_EQ(result.status, 0) << result.err;
            // Only the text for target glsl is checked against a version picked here, 330 core;
            // the other targets go through ownVersion().
            const orvtest::GlslTarget& version = target == "glsl" ? orvtest::glsl330Core() : orvtest::ownVersion();
            const std::vector<orvtest::ShaderVerdict> verdicts =
                orvtest::validateFragmentShaders({{result.out, "terrain", call}}, version);
            EXPECT_TRUE(verdicts.front().accepted) << verdicts.front().log;
        }
    }
    // The documents of one input and one output have the height signature's
    // parameters under their port names.
    std::vector<orvtest::ShaderUnderTest> shaders;
    for (const orvtest::DocumentCase& document : orvtest::allDocumentCases()) {
        if (!document.compiles())
            continue;
        const RunResult result = runOrv({"--signature", "full", "--emit", "functions", document.documentPath()});
        ASSERT_EQ(result.status, 0) << document.name << result.err;
        const std::string name = orvtest::functionNameOf(result.out);
        // The function's name depends on the document, so it is read from the text before its
        // first line is looked up.
        const std::string frame = firstLineOf(result.out, "void " + name + "(");
        // One comma means exactly two parameters, as in "void f(in vec2 p, out float v){". Such a
        // function can be called like one with the height signature, so these shaders need no call
        // of their own.
        if (std::count(frame.begin(), frame.end(), ',') == 1)
            shaders.push_back({result.out, name});
    }
    // Without this, a filter that let nothing through would leave the loop below empty and the
    // test would pass unseen.
    ASSERT_FALSE(shaders.empty());
    for (const orvtest::ShaderVerdict& verdict : orvtest::validateFragmentShaders(shaders, orvtest::glsl330Core()))
        EXPECT_TRUE(verdict.accepted) << verdict.log;
}

TEST(Signature, HeightWarnsOfEveryPortItLeavesOutOnce)
{
    const std::string document = orvtest::writeTempFile(orvtest::signatureDocument());
    // Ports are numbered from 0 in the pointers. Input 0, the position, and output 0, the height,
    // belong to the height signature, so the warnings start at index 1 of both lists.
    const std::string place = document + ": at /moduleTypes/0/";
    const std::string warnings =
        place + "inputs/1: Warning: Input \"gain\" of module type \"terrain\" keeps its default 0; "
                "--signature full makes it a parameter\n" +
        place + "inputs/2: Warning: Input \"offset\" of module type \"terrain\" keeps its default [0, 0]; "
                "--signature full makes it a parameter\n" +
        place + "outputs/1: Warning: Output \"slope\" of module type \"terrain\" is not written; "
                "--signature full makes it a parameter\n" +
        place + "outputs/2: Warning: Output \"warp\" of module type \"terrain\" is not written; "
                "--signature full makes it a parameter\n";
    // The output "v" takes its value from the 2-component position, so it cannot be a height. The
    // extra input "x" would be left out of the signature and earn a warning, but only the error is
    // expected.
    const std::string unusable = orvtest::writeTempFile(
        R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}, {"name": "x", "type": "1f"}],
                             "outputs": [{"name": "v", "source": "inputs.pos"}]}]})");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string err;
    };
    // The first two cases expect the same warnings with and without the option and for both
    // emissions. With --type, only the ports of the chosen type are reported, at that type's own
    // index.
    const std::vector<Case> cases{
        {{"--emit", "inline", document}, 0, warnings},
        {{"--signature", "height", "--emit", "functions", document}, 0, warnings},
        {{"--signature", "full", document}, 0, ""},
        {{"--type", "detail", document},
         0,
         document + ": at /moduleTypes/1/inputs/1: Warning: Input \"gain\" of module type \"detail\" keeps its "
                    "default 0; --signature full makes it a parameter\n"},
        // A type that cannot become a function has its error alone.
        {{"--signature", "height", unusable},
         1,
         unusable + ": at /moduleTypes/0: Error: Output \"v\" of module type \"t\" must have 1 component to give "
                    "the height\n"},
    };
    for (const Case& test : cases) {
        // Reads two arguments, so a case needs at least that many.
        SCOPED_TRACE(test.arguments.front() + " " + test.arguments[1]);
        const RunResult result = runOrv(test.arguments);
        EXPECT_EQ(result.status, test.status);
        // The whole error output is compared, so a warning that came twice or in another order
        // would fail.
        EXPECT_EQ(result.err, test.err);
    }
    // The one-argument form keeps its messages as they were.
    EXPECT_EQ(runOrv({document}).err, "");
    // compile() has the same warnings, at the same places.
    orv::CompileOptions options;
    // The options still have their default signature, which behaves as the height signature: the
    // warnings are there without being asked for.
    const orv::CompileResult compiled = orv::compile(orvtest::signatureDocument(), options);
    ASSERT_TRUE(compiled.shader);
    std::vector<std::string> pointers;
    // A diagnostic without a place becomes "?" and so fails the comparison instead of being passed
    // over.
    for (const orv::Diagnostic& message : compiled.diagnostics)
        pointers.push_back(message.jsonPointer.value_or("?"));
    EXPECT_EQ(pointers, (std::vector<std::string>{"/moduleTypes/0/inputs/1", "/moduleTypes/0/inputs/2",
                                                  "/moduleTypes/0/outputs/1", "/moduleTypes/0/outputs/2"}));
    // With each port a parameter nothing is left out, so the same document gives no diagnostics.
    options.signature = orv::glsl::Signature::Full;
    EXPECT_TRUE(orv::compile(orvtest::signatureDocument(), options).diagnostics.empty());
}

TEST(Signature, OptionErrors)
{
    const std::string document = orvtest::writeTempFile(orvtest::signatureDocument());
    const orvtest::TempDirectory directory;
    // No case may create this file; the loop checks that after each run.
    const std::string heights = directory.path() + "/heights.f32";
    struct Case {
        std::vector<std::string> arguments;
        // 2 for mistakes seen in the command line itself, 1 for those that can be told only from
        // the document's ports, such as an unknown input or a wrong number of components.
        int status;
        // Searched for within the error output, so a case may give only the telling part of a
        // message.
        std::string err;
    };
    // The values refused as not NAME=VALUE cover a missing "=", an empty name, a hexadecimal
    // number, a number too large for a float (1e39, where the largest is about 3.4e38), an empty
    // component after a comma, and five components where a vector holds at most four. The position
    // is refused as an unknown input, because --param sets only the inputs after it.
    const std::vector<Case> cases{
        {{"--signature", "wide"}, 2, "orv: --signature: unknown signature wide; the signatures are height, full\n"},
        {{"--signature", "full", "--param", "gain=1"}, 2, "--param requires --render"},
        {{"--render", heights, "--param", "gain=1"}, 2, "orv: --param: needs --signature full\n"},
        {{"--render", heights, "--port", "slope"}, 2, "orv: --port: needs --signature full\n"},
        {{"--signature", "full", "--render", heights, "--param", "gain"}, 2, "gain is not NAME=VALUE"},
        {{"--signature", "full", "--render", heights, "--param", "=1"}, 2, "=1 is not NAME=VALUE"},
        {{"--signature", "full", "--render", heights, "--param", "gain=0x10"}, 2, "gain=0x10 is not NAME=VALUE"},
        {{"--signature", "full", "--render", heights, "--param", "gain=1e39"}, 2, "gain=1e39 is not NAME=VALUE"},
        {{"--signature", "full", "--render", heights, "--param", "gain=1,"}, 2, "gain=1, is not NAME=VALUE"},
        {{"--signature", "full", "--render", heights, "--param", "gain=1,2,3,4,5"}, 2, "is not NAME=VALUE"},
        {{"--signature", "full", "--render", heights, "--param", "gain=1", "--param", "gain=2"}, 2,
         "orv: --param: the input gain is given twice\n"},
        {{"--signature", "full", "--render", heights, "--port", ""}, 2, "the port name is empty"},
        {{"--signature", "full", "--render", heights, "--device", "cpu", "--param", "rough=1"}, 1,
         document + ": at /moduleTypes/0: Error: Module type \"terrain\" has no input \"rough\" to set with "
                    "--param; its inputs after the position are: gain, offset\n"},
        {{"--signature", "full", "--render", heights, "--device", "cpu", "--param", "pos=1,2"}, 1,
         "has no input \"pos\" to set with --param"},
        {{"--signature", "full", "--render", heights, "--device", "cpu", "--param", "offset=1"}, 1,
         document + ": at /moduleTypes/0: Error: Input \"offset\" of module type \"terrain\" has 2 components, not "
                    "the 1 that --param gives it\n"},
        {{"--signature", "full", "--render", heights, "--device", "cpu", "--port", "warp"}, 1,
         document + ": at /moduleTypes/0: Error: Output \"warp\" of module type \"terrain\" has 2 components; "
                    "--port renders an output of 1\n"},
        {{"--signature", "full", "--render", heights, "--device", "gpu", "--port", "roughness"}, 1,
         document + ": at /moduleTypes/0: Error: Module type \"terrain\" has no output \"roughness\" to render "
                    "with --port; its outputs are: height, slope, warp\n"},
    };
    for (const Case& test : cases) {
        std::vector<std::string> arguments = test.arguments;
        // The document is added to each case, so even the command-line mistakes are tested with a
        // document that could be compiled.
        arguments.push_back(document);
        std::string trace;
        for (const std::string& argument : arguments)
            trace += argument + " ";
        SCOPED_TRACE(trace);
        const RunResult result = runOrv(arguments);
        EXPECT_EQ(result.status, test.status);
        EXPECT_NE(result.err.find(test.err), std::string::npos) << result.err;
        // A refused run prints no shader, not even a part of one.
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(std::filesystem::exists(heights));
    }
}

} // namespace
