// The HLSL target's shaders pass glslang's HLSL front end and spirv-val:
// every example and test document, a document per built-in and generated
// documents, in both emissions; and the names HLSL reserves are refused for
// it alone.

#include "model/builtintype.h"
#include "orv.h"
#include "support/builtindocument.h"
#include "support/documentcases.h"
#include "support/documentgenerator.h"
#include "support/hlslcheck.h"
#include "support/runorv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace orv;

// Collects shaders during a test so that they are all checked in one go at its end: add() fills
// m_shaders and m_labels in step, and expectAllAccepted() reads both. A test has to call the
// latter last, since a shader added afterwards would never reach the validators.
class HlslShaders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so a machine without the tools reports
        // these tests as skipped. The tests declared with TEST further down do not use this
        // fixture.
        if (!orvtest::haveHlslTools())
            GTEST_SKIP() << "glslangValidator, spirv-val or spirv-cross is missing (scripts/install-deps)";
    }

    /// Adds the shader of `text` for each emission, with `gradient` its
    /// gradient function called instead of the height function; whether it
    /// compiled.
    bool add(const std::string& label, const std::string& text, const std::string& prefix = "",
             bool gradient = false)
    {
        // Both emissions are tried even when the first fails, and the answer is true only when
        // both compiled. After false the list may still hold the shader of the one emission that
        // did compile, and it is validated with the rest.
        bool compiled = true;
        for (const Emission emission : {Emission::Inline, Emission::Functions}) {
            CompileOptions options;
            options.target = ShaderTarget::hlsl();
            options.emit = emission;
            options.prefix = prefix;
            options.functionName = "terrainHeight";
            options.gradient = gradient;
            const CompileResult result = compile(text, options);
            if (!result.shader) {
                compiled = false;
                continue;
            }
            m_shaders.push_back(
                {*result.shader, "terrainHeight", gradient ? orvtest::callGradientOf("terrainHeight") : ""});
            // Pushed right after the shader, so that both vectors have the same index for it. A
            // label reads like "cellular2 p_ functions gradient".
            m_labels.push_back(label + (emission == Emission::Inline ? " inline" : " functions") +
                               (gradient ? " gradient" : ""));
        }
        return compiled;
    }

    static bool compilesForHlsl(const std::string& text)
    {
        CompileOptions options;
        options.target = ShaderTarget::hlsl();
        return bool(compile(text, options).shader);
    }

    void expectAllAccepted()
    {
        const std::vector<orvtest::ShaderVerdict> verdicts = orvtest::validateHlslShaders(m_shaders);
        // Must hold before the loop, which uses the index of a verdict for m_labels as well; an
        // ASSERT leaves this function at once when the counts differ.
        ASSERT_EQ(verdicts.size(), m_shaders.size());
        for (std::size_t index = 0; index < verdicts.size(); ++index)
            EXPECT_TRUE(verdicts[index].accepted) << m_labels[index] << "\n" << verdicts[index].log;
    }

    std::vector<orvtest::ShaderUnderTest> m_shaders;
    std::vector<std::string> m_labels;
};

TEST_F(HlslShaders, ExamplesAndTestDocuments)
{
    std::size_t documents = 0;
    for (const orvtest::DocumentCase& document : orvtest::allDocumentCases()) {
        if (!document.compiles())
            continue;
        const std::string text = orvtest::readText(document.documentPath());
        // A document refused here is not a failure, it is just not counted. The examples are held
        // to more: their prefixed shaders have to compile in both emissions.
        documents += add(document.name, text) ? 1 : 0;
        if (document.directory == ORV_EXAMPLES) {
            EXPECT_TRUE(add(document.name + " prefixed", text, "terrain_")) << document.name;
        }
    }
    EXPECT_GE(documents, 10u);
    expectAllAccepted();
}

// Every document whose height shader compiles has a gradient function too.
TEST_F(HlslShaders, GradientFunctionsOfExamplesAndTestDocuments)
{
    for (const orvtest::DocumentCase& document : orvtest::allDocumentCases()) {
        if (!document.compiles())
            continue;
        const std::string text = orvtest::readText(document.documentPath());
        // The height shader is compiled first to decide what to demand: where it compiles, the
        // gradient function must compile too, in both emissions; where it does not, this check is
        // passed over.
        if (compilesForHlsl(text)) {
            EXPECT_TRUE(add(document.name, text, "", true)) << document.name;
        }
        if (document.directory == ORV_EXAMPLES) {
            EXPECT_TRUE(add(document.name + " prefixed", text, "terrain_", true)) << document.name;
        }
    }
    expectAllAccepted();
}

// The gradient functions call every built-in's derivative rule and the
// library's gradient parts.
TEST_F(HlslShaders, EveryBuiltin)
{
    // Each built-in gives eight shaders: the height and the gradient function, each with and
    // without a prefix, each in two emissions.
    for (const BuiltinDefinition& builtin : getBuiltinDefinitions()) {
        EXPECT_TRUE(add(builtin.name, orvtest::documentUsing(builtin))) << builtin.name;
        EXPECT_TRUE(add(std::string(builtin.name) + " prefixed", orvtest::documentUsing(builtin), "p_")) << builtin.name;
        for (const char* prefix : {"", "p_"})
            EXPECT_TRUE(add(std::string(builtin.name) + " " + prefix, orvtest::documentUsing(builtin), prefix, true))
                << builtin.name;
    }
    expectAllAccepted();
}

TEST_F(HlslShaders, GeneratedDocuments)
{
    std::size_t compiled = 0;
    for (const std::uint32_t seed : {21u, 22u}) {
        orvtest::DocumentGenerator generator(seed);
        for (int index = 0; index < 150; ++index) {
            const std::string label = "seed " + std::to_string(seed) + " #" + std::to_string(index);
            const std::string document = generator.generate();
            if (!add(label, document))
                continue;
            ++compiled;
            EXPECT_TRUE(add(label, document, "", true)) << label;
        }
    }
    // Two seeds of 150 documents make 300 candidates, and those that do not compile are skipped
    // above. The bound fails the test when too few are left to mean anything.
    EXPECT_GE(compiled, 50u);
    expectAllAccepted();
}

// A document whose type has an input and an output beyond the height's,
// named `port`, and is named `typeName`.
std::string documentWithNames(const std::string& typeName, const std::string& port)
{
    // Each raw string ends at its )" and keeps the JSON quote before it, so the names go in bare;
    // they are not escaped and must hold no quote or backslash. Module n reads pos alone, which
    // leaves the second input declared but unread.
    return R"({"moduleTypes": [{"name": ")" + typeName + R"(", "inputs": [{"name": "pos", "type": "2f"},
        {"name": ")" + port + R"(", "type": "1f"}], "outputs": [{"name": "height", "source": "n.result"}],
        "modules": [{"name": "n", "type": "noise2", "inputs": {"pos": "inputs.pos"}}]}]})";
}

TEST(HlslNames, KeywordsOfHlslAreRefusedForItAlone)
{
    // Free in GLSL, reserved or called in HLSL.
    for (const std::string name : {"float2", "float4x4", "min16float", "matrix", "row_major", "lerp", "sin",
                                   "groupshared", "SamplerState", "cbuffer", "half3"}) {
        // With the default target both documents compile, which shows that the refusals further
        // down come from the HLSL target and not from the document.
        CompileOptions glsl;
        EXPECT_TRUE(compile(documentWithNames("t", name), glsl).shader) << name;
        EXPECT_TRUE(compile(documentWithNames(name, "a"), glsl).shader) << name;

        CompileOptions hlsl;
        hlsl.target = ShaderTarget::hlsl();
        const CompileResult port = compile(documentWithNames("t", name), hlsl);
        EXPECT_FALSE(port.shader) << name;
        ASSERT_FALSE(port.diagnostics.empty());
        EXPECT_EQ(port.diagnostics.back().text,
                  "Error: Port name \"" + name + "\" of module type \"t\" cannot be used as an HLSL name\n");
        const CompileResult type = compile(documentWithNames(name, "a"), hlsl);
        EXPECT_FALSE(type.shader) << name;
        ASSERT_FALSE(type.diagnostics.empty());
        EXPECT_EQ(type.diagnostics.back().text, "Error: Module type name cannot be used as an HLSL name: " + name + "\n");
        // Set last, because the same options serve the two compiles above, whose messages have to
        // be about the port and the type. The document now has the plain names t and a, which
        // leaves the function name as the only reserved one.
        hlsl.functionName = name;
        EXPECT_FALSE(compile(documentWithNames("t", "a"), hlsl).shader) << name;
    }
}

TEST(HlslNames, TheLibraryWithAPrefixTakesItsNames)
{
    CompileOptions options;
    options.target = ShaderTarget::hlsl();
    options.prefix = "p_";
    // The prefix goes in front of the library's own functions, so snoise becomes p_snoise and this
    // function name collides with it. The next name lacks the prefix and is free.
    options.functionName = "p_snoise";
    const CompileResult clash = compile(documentWithNames("t", "a"), options);
    EXPECT_FALSE(clash.shader);
    options.functionName = "snoise2";
    const CompileResult free = compile(documentWithNames("t", "a"), options);
    ASSERT_TRUE(free.shader);
    EXPECT_NE(free.shader->find("float p_snoise(float2 v, float seed)"), std::string::npos);
    // The input a is absent from the expected parameters: no module reads it.
    EXPECT_NE(free.shader->find("void snoise2(in float2 pos_orv_id_0, out float height){"), std::string::npos);
    ASSERT_TRUE(free.function);
    EXPECT_EQ(free.function->definedNames.back(), "snoise2");
    EXPECT_EQ(free.function->definedNames.front(), "p_mod289");
}

TEST(HlslLibrary, PartsOnlyInTheShadersThatCallThem)
{
    CompileOptions options;
    options.target = ShaderTarget::hlsl();
    const CompileResult plain = compile(documentWithNames("t", "a"), options);
    ASSERT_TRUE(plain.shader);
    // The document uses noise2 alone, so the cellular part must be absent; the next one uses
    // cellular2 alone and must in turn lack snoise3d.
    EXPECT_EQ(plain.shader->find("cellular2d"), std::string::npos);
    const std::string cellular = R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": "c.f1"}],
        "modules": [{"name": "c", "type": "cellular2", "inputs": {"pos": "inputs.pos"}}]}]})";
    const CompileResult called = compile(cellular, options);
    ASSERT_TRUE(called.shader);
    EXPECT_NE(called.shader->find("float2 cellular2d(float2 pos, float jitter, float seed) {"), std::string::npos);
    EXPECT_EQ(called.shader->find("snoise3d"), std::string::npos);
    options.library = glsl::LibraryPlacement::Only;
    const CompileResult library = compile("", options);
    ASSERT_TRUE(library.shader);
    for (const char* name : {"snoise3d", "cellular2d", "billow2d", "turbulence2d", "warp2d"})
        EXPECT_NE(library.shader->find(name), std::string::npos) << name;
    // fmod( is on the list although HLSL has it: it truncates where GLSL's mod floors, so -0.25 by
    // 1 gives -0.25 instead of 0.75. A library using it would differ between the targets for
    // negative values.
    for (const char* glslOnly : {"vec2", "vec3", "vec4", "fract(", "mix(", "fmod("})
        EXPECT_EQ(library.shader->find(glslOnly), std::string::npos) << glslOnly;
}

} // namespace

namespace {

TEST(HlslCommandLine, TargetHlslWritesTheFunctionAndRefusesToRender)
{
    const std::string document = std::string(ORV_EXAMPLES) + "/hills.orv.json";
    const orvtest::RunResult shader = orvtest::runOrv({"--target", "hlsl", document});
    EXPECT_EQ(shader.status, 0) << shader.err;
    EXPECT_NE(shader.out.find("(in float2 pos_orv_id_0, out float height){\n"), std::string::npos);
    EXPECT_EQ(shader.out.find("vec2"), std::string::npos);
    const orvtest::RunResult render = orvtest::runOrv({"--target", "hlsl", "--render", "hills.png", document});
    EXPECT_EQ(render.status, 2);
    EXPECT_NE(render.err.find("draws with a GLSL target, not --target hlsl"), std::string::npos) << render.err;
    // The gradient function after the height function, in HLSL's types.
    const orvtest::RunResult gradient = orvtest::runOrv({"--target", "hlsl", "--gradient", document});
    EXPECT_EQ(gradient.status, 0) << gradient.err;
    const std::size_t heightFunction = gradient.out.find("(in float2 pos_orv_id_0, out float height){\n");
    const std::size_t gradientFunction =
        gradient.out.find("_gradient(in float2 pos_orv_id_0, out float height, out float2 gradient){\n");
    EXPECT_NE(gradientFunction, std::string::npos) << gradient.out;
    // npos is the largest std::size_t, so a height function that was not found fails here too.
    EXPECT_LT(heightFunction, gradientFunction);
    EXPECT_EQ(gradient.out.find("vec2"), std::string::npos);
    // Asking for the gradient must leave the height function as it was: no orv_id_dx_ name may
    // stand before the gradient function.
    EXPECT_EQ(gradient.out.substr(0, gradientFunction).find("orv_id_dx_"), std::string::npos);
    const orvtest::RunResult described = orvtest::runOrv({"--target", "hlsl", "--gradient", "--describe", document});
    EXPECT_EQ(described.status, 0) << described.err;
    EXPECT_NE(described.out.find("_gradient(in float2 pos_orv_id_0, out float height, out float2 gradient)\n"),
              std::string::npos)
        << described.out;
}

} // namespace
