// orv --describe: what a host binds the shader's function by, against the
// function the shader's text declares.

#include "support/runorv.h"

#include "orv.h"

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace {

using orvtest::RunResult;
using orvtest::runOrv;

// A type of two inputs and two outputs, using a type of its own.
const char* const kTwoPortsDocument = R"({"moduleTypes": [
  {"name": "terrain", "inputs": [{"name": "pos", "type": "2f"}, {"name": "gain", "type": "1f"}],
   "outputs": [{"name": "height", "source": "s.result"}, {"name": "slope", "source": "h.h"}],
   "modules": [{"name": "h", "type": "hill", "inputs": {"p": "inputs.pos"}},
               {"name": "s", "type": "mul1", "inputs": {"lhs": "h.h", "rhs": "inputs.gain"}}]},
  {"name": "hill", "inputs": [{"name": "p", "type": "2f"}], "outputs": [{"name": "h", "source": "n.result"}],
   "modules": [{"name": "n", "type": "noise2", "inputs": {"pos": "inputs.p"}}]}]})";

// Gives the GLSL type for a component count, which must be 1 to 4: the count less one is the index
// into the table, so 2 reads entry 1, "vec2". Nothing checks the range here.
const char* glslType(unsigned components)
{
    static const char* const kTypes[] = {"float", "vec2", "vec3", "vec4"};
    return kTypes[components - 1];
}

// The first line of the function as the description says it reads.
std::string declarationOf(const rapidjson::Document& description)
{
    // Built from the JSON alone, never from the shader, so a match in the shader's text shows the
    // two agree. For the full signature of the document above it gives "void terrain(in vec2 pos,
    // in float gain, out float height, out float slope){" and a newline.
    std::string line = std::string("void ") + description["name"].GetString() + "(";
    // Empty for the first parameter and ", " from then on, so no comma comes before the first or
    // after the last.
    const char* separator = "";
    for (const auto& parameter : description["parameters"].GetArray()) {
        line += separator + std::string(parameter["direction"].GetString()) + " " +
                glslType(parameter["components"].GetUint()) + " " + parameter["name"].GetString();
        // The line above spells the type from the component count, so the description's own type
        // string needs this separate check that both say the same.
        EXPECT_STREQ(parameter["type"].GetString(), glslType(parameter["components"].GetUint()));
        separator = ", ";
    }
    // The gradient test inserts a parameter just before these last three characters, so its offset
    // must change if this ending does.
    return line + "){\n";
}

// Runs orv twice for each option set, once with --describe --json and once to compile, then looks
// in the shader for the declaration rebuilt from the description. Both runs share the same
// options, as the signature, prefix and name all change what the function looks like.
TEST(Describe, TheJsonDescribesTheFunctionTheShaderDeclares)
{
    const std::string document = orvtest::writeTempFile(kTwoPortsDocument);
    const std::vector<std::vector<std::string>> optionSets = {
        {},
        {"--signature", "full"},
        {"--signature", "full", "--emit", "functions", "--prefix", "t_", "--name", "ground"},
        {"--emit", "functions", "--library", "omit"},
    };
    for (const std::vector<std::string>& options : optionSets) {
        // The first set is empty and has no options[0] to read; the others hold at least two
        // entries.
        SCOPED_TRACE(options.empty() ? "defaults" : options[0] + " " + options[1]);
        std::vector<std::string> describe = options;
        describe.insert(describe.end(), {"--describe", "--json", document});
        const RunResult described = runOrv(describe);
        ASSERT_EQ(described.status, 0) << described.err;
        rapidjson::Document description;
        description.Parse(described.out.c_str(), described.out.size());
        ASSERT_FALSE(description.HasParseError()) << described.out;

        std::vector<std::string> compile = options;
        compile.push_back(document);
        const RunResult shader = runOrv(compile);
        ASSERT_EQ(shader.status, 0) << shader.err;
        // The newline in front and the "{" with its newline at the end make this match a whole
        // line, so a missing, extra or reordered parameter fails.
        EXPECT_NE(shader.out.find("\n" + declarationOf(description)), std::string::npos) << described.out;
        // The space before and the parenthesis after keep a name from matching inside a longer
        // one: " snoise(" is not found in " t_snoise(".
        for (const auto& name : description["definedNames"].GetArray())
            EXPECT_NE(shader.out.find(" " + std::string(name.GetString()) + "("), std::string::npos)
                << name.GetString();
    }
    // The full signature's inputs carry the type's defaults: a document's
    // type inputs start at zero.
    const RunResult full = runOrv({"--signature", "full", "--describe", "--json", document});
    EXPECT_NE(full.out.find(R"({"name": "gain", "direction": "in", "type": "float", "components": 1, "default": [0]})"),
              std::string::npos)
        << full.out;
    std::remove(document.c_str());
}

// With --gradient the description names the second function, which takes the
// same parameters and `out vec2 gradient`; the shader defines every name it
// lists, the gradient functions' included.
TEST(Describe, TheGradientFunctionAfterTheHeightFunction)
{
    const std::string document = orvtest::writeTempFile(kTwoPortsDocument);
    const std::vector<std::vector<std::string>> optionSets = {
        {"--gradient"},
        {"--gradient", "--signature", "full", "--emit", "functions", "--prefix", "t_", "--name", "ground"},
        {"--gradient", "--target", "es300", "--emit", "functions", "--library", "omit"},
    };
    for (const std::vector<std::string>& options : optionSets) {
        // Every set starts with --gradient, so the trace shows the two entries after it, which the
        // first set lacks.
        SCOPED_TRACE(options.size() > 1 ? options[1] + " " + options[2] : "defaults");
        std::vector<std::string> describe = options;
        describe.insert(describe.end(), {"--describe", "--json", document});
        const RunResult described = runOrv(describe);
        ASSERT_EQ(described.status, 0) << described.err;
        rapidjson::Document description;
        description.Parse(described.out.c_str(), described.out.size());
        ASSERT_FALSE(description.HasParseError()) << described.out;
        // Stops the test here if the member is absent, because rapidjson's operator[] must not be
        // used to read a missing member.
        ASSERT_TRUE(description.HasMember("gradientName")) << described.out;
        const std::string gradientName = description["gradientName"].GetString();
        EXPECT_EQ(gradientName, std::string(description["name"].GetString()) + "_gradient");

        std::vector<std::string> compile = options;
        compile.push_back(document);
        const RunResult shader = runOrv(compile);
        ASSERT_EQ(shader.status, 0) << shader.err;
        const std::string declaration = declarationOf(description);
        const std::size_t height = shader.out.find("\n" + declaration);
        std::string gradientDeclaration = declaration;
        // 5 is the length of "void ", where the name starts: "void terrain(" becomes "void
        // terrain_gradient(".
        gradientDeclaration.replace(5, std::string(description["name"].GetString()).size(), gradientName);
        // Steps back over "){" and the newline, so the new parameter lands after the last one and
        // inside the parentheses.
        gradientDeclaration.insert(gradientDeclaration.size() - 3, ", out vec2 gradient");
        const std::size_t gradient = shader.out.find("\n" + gradientDeclaration);
        EXPECT_NE(height, std::string::npos) << described.out;
        EXPECT_NE(gradient, std::string::npos) << gradientDeclaration;
        // This alone would pass with the gradient function missing, since npos is the largest
        // size_t; the two checks above rule that out.
        EXPECT_LT(height, gradient);
        for (const auto& name : description["definedNames"].GetArray())
            EXPECT_NE(shader.out.find(" " + std::string(name.GetString()) + "("), std::string::npos)
                << name.GetString();
        // The gradient function comes last in the list, as it does in the shader.
        EXPECT_EQ(description["definedNames"].GetArray()[description["definedNames"].Size() - 1].GetString(),
                  gradientName);
    }
    const RunResult text = runOrv({"--gradient", "--describe", document});
    EXPECT_EQ(text.status, 0) << text.err;
    // Without --signature full the function has only the input pos, under a suffixed name, and the
    // output height; gain and slope do not appear.
    EXPECT_NE(text.out.find("void terrain(in vec2 pos_orv_id_0, out float height)\n"
                            "void terrain_gradient(in vec2 pos_orv_id_0, out float height, out vec2 gradient)\n"),
              std::string::npos)
        << text.out;
    std::remove(document.c_str());
}

TEST(Describe, TheTextFormAndTheLibrarysResult)
{
    const std::string document = orvtest::writeTempFile(kTwoPortsDocument);
    const RunResult text = runOrv({"--signature", "full", "--prefix", "t_", "--describe", document});
    EXPECT_EQ(text.status, 0) << text.err;
    // The whole output is compared, so order and spacing count. pos has two components and so two
    // zeros, and the prefix goes on the library's names but not on terrain.
    EXPECT_EQ(text.out, "void terrain(in vec2 pos, in float gain, out float height, out float slope)\n"
                        "  pos defaults to 0, 0\n  gain defaults to 0\n"
                        "defines: t_mod289 t_permute t_snoise t_fbm2d t_ridgedmultifractal t_hybridmultifractal "
                        "terrain\n");
    std::remove(document.c_str());

    // The same document through the library, in this process: compile takes the JSON text itself,
    // where the command line takes a path.
    orv::CompileOptions options;
    options.signature = orv::glsl::Signature::Full;
    const orv::CompileResult result = orv::compile(kTwoPortsDocument, options);
    // Both must hold before going on, as the lines below read through function.
    ASSERT_TRUE(result.shader);
    ASSERT_TRUE(result.function);
    EXPECT_EQ(result.function->name, "terrain");
    ASSERT_EQ(result.function->inputs.size(), 2u);
    EXPECT_EQ(result.function->inputs[1].name, "gain");
    EXPECT_EQ(result.function->inputs[1].defaultValue, std::vector<float>{0.0f});
    ASSERT_EQ(result.function->outputs.size(), 2u);
    EXPECT_EQ(result.function->outputs[1].name, "slope");
    EXPECT_EQ(result.function->definedNames.back(), "terrain");
    // A document that declares no types yields no function description.
    EXPECT_FALSE(orv::compile("{}").function);
}

// Each language's declaration, as its shader writes the function.
TEST(Describe, TheDeclarationIsInTheTargetsLanguage)
{
    const std::string document = orvtest::writeTempFile(kTwoPortsDocument);
    const struct {
        const char* target;
        const char* declaration;
    } cases[] = {
        {"glsl", "void terrain(in vec2 pos, in float gain, out float height, out float slope)"},
        {"hlsl", "void terrain(in float2 pos, in float gain, out float height, out float slope)"},
        {"wgsl", "fn terrain(pos: vec2<f32>, gain: f32, height: ptr<function, f32>, slope: ptr<function, f32>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const RunResult text = runOrv({"--target", c.target, "--signature", "full", "--describe", document});
        EXPECT_EQ(text.status, 0) << text.err;
        // The declaration is the first line of the text form; the defaults and defined names after
        // it are not compared here.
        EXPECT_EQ(text.out.substr(0, text.out.find('\n')), c.declaration);
        const RunResult shader = runOrv({"--target", c.target, "--signature", "full", document});
        // The shader must hold the described declaration followed directly by its opening brace,
        // in WGSL too, where outputs are pointer parameters.
        EXPECT_NE(shader.out.find(std::string(c.declaration) + "{\n"), std::string::npos) << shader.out;
    }
    std::remove(document.c_str());
}

TEST(Describe, WhatItCannotGoWithIsAUsageError)
{
    const std::string document = orvtest::writeTempFile(kTwoPortsDocument);
    const orvtest::TempDirectory folder;
    // In order: --json without --describe, an output file, the library alone with no document, and
    // a render.
    const std::vector<std::vector<std::string>> cases = {
        {"--json", document},
        {"--describe", "-o", folder.path() + "/terrain.glsl", document},
        {"--describe", "--library", "only"},
        {"--describe", "--render", folder.path() + "/terrain.png", document},
    };
    for (const auto& arguments : cases) {
        const RunResult result = runOrv(arguments);
        SCOPED_TRACE(arguments[1]);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        // rfind with position 0 can match only at the start, so this checks that the message
        // begins with "orv: ".
        EXPECT_EQ(result.err.rfind("orv: ", 0), 0u) << result.err;
    }
    // A type that cannot become a function is not described.
    const RunResult refused = runOrv({"--describe", "--name", "vec2", document});
    // vec2 is a GLSL type name, so no function can be called that. Any nonzero status will do
    // here, unlike the 2 required for the usage errors above.
    EXPECT_NE(refused.status, 0);
    EXPECT_EQ(refused.out, "");
    std::remove(document.c_str());
}

} // namespace
