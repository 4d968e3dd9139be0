// The HLSL shader's gradient function: the text before it is the shader
// without it (but for the library's gradient parts), derivatives not carried
// are zeros HLSL accepts wherever a rule puts them, the names it adds are
// checked, and the whole library serves gradient shaders written without it.

#include "orv.h"
#include "support/hlslcheck.h"
#include "support/runorv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace orv;

CompileOptions hlslOptions()
{
    CompileOptions options;
    options.target = ShaderTarget::hlsl();
    return options;
}

std::string readExample(const std::string& name)
{
    return orvtest::readText(std::string(ORV_EXAMPLES) + "/" + name + ".orv.json");
}

// The first error of a result, or "" when it has none.
std::string firstError(const CompileResult& result)
{
    for (const Diagnostic& diagnostic : result.diagnostics) {
        if (diagnostic.severity == Severity::Error)
            return diagnostic.text;
    }
    return "";
}

// (Not eroded: its height part comes after the gradients' in the library,
// as in GLSL's.)
TEST(HlslGradient, KeepsTheShaderWithoutItBeforeIt)
{
    for (const char* example : {"craters", "hills", "warp", "terraces", "ridges"}) {
        for (const Emission emission : {Emission::Inline, Emission::Functions}) {
            SCOPED_TRACE(std::string(example) + (emission == Emission::Inline ? " inline" : " functions"));
            CompileOptions options = hlslOptions();
            options.emit = emission;
            options.prefix = "p_";
            options.functionName = "ground";
            const CompileResult without = compile(readExample(example), options);
            options.gradient = true;
            const CompileResult with = compile(readExample(example), options);
            ASSERT_TRUE(without.shader && with.shader);
            // The library, then the type functions and the height function.
            const std::size_t functions =
                std::min(without.shader->find("//Function of module type"), without.shader->find("void ground("));
            ASSERT_NE(functions, std::string::npos);
            const std::string library = without.shader->substr(0, functions);
            const std::string code = without.shader->substr(functions);
            EXPECT_EQ(with.shader->substr(0, library.size()), library);
            const std::size_t codeAt = with.shader->find(code, library.size());
            ASSERT_NE(codeAt, std::string::npos);
            // Only gradient parts of the library between the two.
            const std::string added = with.shader->substr(library.size(), codeAt - library.size());
            for (std::size_t at = added.find("\nfloat"); at != std::string::npos; at = added.find("\nfloat", at + 1)) {
                const std::string head = added.substr(at + 1, added.find('(', at) - at - 1);
                EXPECT_TRUE(head.find(" p_orv_id_gradient_") != std::string::npos ||
                            head.find(" p_orv_id_hessian_") != std::string::npos)
                    << head;
            }
            const std::string after = with.shader->substr(codeAt + code.size());
            EXPECT_NE(after.find("void ground_gradient(in float2 pos_orv_id_0, out float height, "
                                 "out float2 gradient){\n"),
                      std::string::npos);
            EXPECT_EQ(after.find("void ground("), std::string::npos);
            ASSERT_TRUE(with.function);
            EXPECT_EQ(with.function->gradientName, "ground_gradient");
            EXPECT_EQ(with.function->definedNames.back(), "ground_gradient");
        }
    }
}

// Where an input carries no derivative, a rule reads a zero in its place,
// also where it takes a component of it or scales a row of a matrix.
TEST(HlslGradient, ZerosStandForDerivativesNotCarried)
{
    if (!orvtest::haveHlslTools())
        GTEST_SKIP() << "glslangValidator, spirv-val or spirv-cross is missing (scripts/install-deps)";
    const std::string document = R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": "sum.result"}], "modules": [
        {"name": "d", "type": "demux2", "inputs": {"m": "inputs.pos"}},
        {"name": "quotient", "type": "div2", "inputs": {"lhs": [1, 2], "rhs": "inputs.pos"}},
        {"name": "w", "type": "warp2", "inputs": {"pos": [0.5, 0.25], "amount": "d.x"}},
        {"name": "product", "type": "dot2", "inputs": {"a": "quotient.result", "b": "w.result"}},
        {"name": "sum", "type": "add1", "inputs": {"lhs": "product.result", "rhs": 3}}]}]})";
    CompileOptions options = hlslOptions();
    options.gradient = true;
    options.functionName = "t";
    const CompileResult result = compile(document, options);
    ASSERT_TRUE(result.shader) << firstError(result);
    const std::string gradient = result.shader->substr(result.shader->find("void t_gradient("));
    for (const char* zero : {"(float2(0.0, 0.0).x - result.x * orv_id_dx_rhs.x)",
                             "warpJacobian[0] * float2(0.0, 0.0).x", "orv_id_dx_lhs + 0.0;"})
        EXPECT_NE(gradient.find(zero), std::string::npos) << zero;
    const std::vector<orvtest::ShaderVerdict> verdicts =
        orvtest::validateHlslShaders({{*result.shader, "t", orvtest::callGradientOf("t")}});
    EXPECT_TRUE(verdicts.at(0).accepted) << verdicts.at(0).log;
}

TEST(HlslGradient, TheNamesItAddsAreChecked)
{
    // A type with an output named `port` beside the height, which comes from
    // the `modules` of a type of its own (an fbm2 by default) fed by the position.
    const auto oneNoise = [](const std::string& port,
                             const std::string& modules = R"({"name": "m", "type": "fbm2", "inputs": {"pos": "inputs.p"}})") {
        return R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
            "outputs": [{"name": "height", "source": "i.h"}, {"name": ")" + port + R"(", "source": "i.h"}],
            "modules": [{"name": "i", "type": "inner", "inputs": {"p": "inputs.pos"}}]},
            {"name": "inner", "inputs": [{"name": "p", "type": "2f"}], "outputs": [{"name": "h", "source": "m.result"}],
             "modules": [)" + modules + "]}]}";
    };
    const std::string viaMin = R"({"name": "d", "type": "demux2", "inputs": {"m": "inputs.p"}},
        {"name": "m", "type": "min", "inputs": {"a": "d.x", "b": "d.y"}})";
    // HLSL's longest names, 1024 characters, less the derivative's "orv_id_dx_"
    // or the "_gradient" after the function's name.
    const std::string longPort = "a" + std::string(1014, 'b');
    const std::string longName = "c" + std::string(1015, 'd');
    struct Case {
        const char* label;
        std::string document;
        glsl::Signature signature;
        std::string functionName;
        std::string error; // with --gradient; the shader without compiles
    };
    const Case cases[] = {
        {"a port named like a function a rule calls", oneNoise("isnan", viaMin), glsl::Signature::Height, "",
         "Error: Port name \"isnan\" of module type \"t\" cannot be used as an HLSL name\n"},
        {"a port named like a gradient part of the library", oneNoise("p_orv_id_gradient_fbm2d"),
         glsl::Signature::Height, "", "Error: Port name \"p_orv_id_gradient_fbm2d\" of module type \"t\" cannot be "
                                      "used as an HLSL name\n"},
        {"a port named like the last parameter", oneNoise("gradient"), glsl::Signature::Full, "",
         "Error: Port name \"gradient\" of module type \"t\" is the gradient function's own parameter\n"},
        {"the same port with the height signature", oneNoise("gradient"), glsl::Signature::Height, "", ""},
        {"a port whose derivative is too long", oneNoise(longPort), glsl::Signature::Height, "",
         "Error: Port name \"" + longPort + "\" of module type \"t\" cannot be used as an HLSL name\n"},
        {"a function whose gradient function's name is too long", oneNoise("slope"), glsl::Signature::Height,
         longName, "Error: The gradient function's name cannot be used as an HLSL name: " + longName + "_gradient\n"},
        // glslang takes the "__" of orv_id_dx__, though a document's name may not have it.
        {"a port whose derivative has a double underscore", oneNoise("_"), glsl::Signature::Height, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CompileOptions options = hlslOptions();
        options.signature = c.signature;
        options.functionName = c.functionName;
        options.prefix = "p_";
        const CompileResult without = compile(c.document, options);
        EXPECT_TRUE(without.shader) << firstError(without);
        options.gradient = true;
        const CompileResult with = compile(c.document, options);
        EXPECT_EQ(with.shader.has_value(), c.error.empty());
        EXPECT_EQ(firstError(with), c.error);
    }
}

// A program that holds the library once: --library only with --gradient has
// the gradient parts that a gradient shader without its library calls, and
// lists their names.
TEST(HlslGradient, TheWholeLibraryServesGradientShadersWithout)
{
    CompileOptions options = hlslOptions();
    options.library = glsl::LibraryPlacement::Only;
    options.prefix = "p_";
    const CompileResult heights = compile("", options);
    options.gradient = true;
    const CompileResult gradients = compile("", options);
    ASSERT_TRUE(heights.shader && gradients.shader);
    EXPECT_EQ(heights.shader->find("p_orv_id_gradient_fbm2d"), std::string::npos);
    EXPECT_NE(heights.shader->find("float p_erodedfbm2d("), std::string::npos);
    for (const char* name : {"float2 p_orv_id_gradient_fbm2d(", "float3x2 p_orv_id_gradient_cellular2d(",
                             "float3 p_orv_id_hessian_snoise(", "float2 p_orv_id_gradient_erodedfbm2d("})
        EXPECT_NE(gradients.shader->find(name), std::string::npos) << name;
    DiagnosticList messages;
    const std::unique_ptr<Terrain> terrain = Terrain::read(readExample("hills"), options, messages);
    ASSERT_NE(terrain, nullptr);
    const std::vector<std::string> names = terrain->describeFunction(options).definedNames;
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()),
              (std::vector<std::string>{"p_orv_id_gradient_warp2d", "p_erodedfbm2d", "p_orv_id_hessian_snoise",
                                        "p_orv_id_gradient_erodedfbm2d"}));

    if (!orvtest::haveHlslTools())
        GTEST_SKIP() << "glslangValidator, spirv-val or spirv-cross is missing (scripts/install-deps)";
    std::vector<orvtest::ShaderUnderTest> programs;
    for (const char* example : {"craters", "warp", "eroded", "cracks"}) {
        CompileOptions shader = hlslOptions();
        shader.library = glsl::LibraryPlacement::Omit;
        shader.prefix = "p_";
        shader.gradient = true;
        shader.functionName = "ground";
        const CompileResult result = compile(readExample(example), shader);
        ASSERT_TRUE(result.shader) << example << ": " << firstError(result);
        programs.push_back({*gradients.shader + *result.shader, "ground", orvtest::callGradientOf("ground")});
    }
    const std::vector<orvtest::ShaderVerdict> verdicts = orvtest::validateHlslShaders(programs);
    for (const orvtest::ShaderVerdict& verdict : verdicts)
        EXPECT_TRUE(verdict.accepted) << verdict.log;
}

} // namespace
