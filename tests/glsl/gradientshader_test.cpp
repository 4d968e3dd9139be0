// The shader's gradient function: the text before it is the shader without
// it (but for the library's gradient parts), values that do not depend on the
// position carry no derivatives, and the names it adds are checked.

#include "orv.h"
#include "support/glslcheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace orv;

// Returns the whole text of an example from the directory that the build passes in ORV_EXAMPLES. A
// file that cannot be opened gives an empty string.
std::string readExample(const std::string& name)
{
    std::ifstream in(std::string(ORV_EXAMPLES) + "/" + name + ".orv.json");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reads and generates with the same options, and gives nullopt when either step fails. The texts
// of all diagnostics, not just errors, are appended to `errors`, so a caller that uses the string
// again must clear it first.
optional<std::string> shaderOf(const std::string& document, CompileOptions options, std::string* errors = nullptr)
{
    DiagnosticList messages;
    const std::unique_ptr<Terrain> terrain = Terrain::read(document, options, messages);
    optional<std::string> shader = terrain ? terrain->generateGlsl(options, messages) : nullopt;
    if (errors) {
        for (const Diagnostic& diagnostic : messages.get())
            *errors += diagnostic.text;
    }
    return shader;
}

// Generates each example twice with options that differ only in the gradient, then cuts the longer
// text at the pieces of the shorter one: the library, what is added to it, the unchanged code and
// the gradient function.
TEST(GradientShader, KeepsTheShaderWithoutItBeforeIt)
{
    for (const char* example : {"craters", "hills", "warp", "terraces"}) {
        for (const Emission emission : {Emission::Inline, Emission::Functions}) {
            for (const glsl::Target target : {glsl::Target::Glsl, glsl::Target::Es300}) {
                SCOPED_TRACE(std::string(example) + (emission == Emission::Inline ? " inline " : " functions ") +
                             std::string(glsl::getTraits(target).name));
                CompileOptions options;
                options.emit = emission;
                options.target = target;
                options.prefix = "p_";
                options.functionName = "ground";
                const optional<std::string> without = shaderOf(readExample(example), options);
                options.gradient = true;
                const optional<std::string> with = shaderOf(readExample(example), options);
                ASSERT_TRUE(without && with);
                // The library, then the type functions and the height function.
                const std::size_t functions = std::min(without->find("//Function of module type"),
                                                       without->find("void ground("));
                // A text that is not found gives npos, the largest size_t, so the minimum takes
                // the one that is there. A shader without type functions thus starts its code at
                // "void ground(", and npos remains only if both are missing.
                ASSERT_NE(functions, std::string::npos);
                const std::string library = without->substr(0, functions);
                const std::string code = without->substr(functions);
                EXPECT_EQ(with->substr(0, library.size()), library);
                // The search starts behind the library, whose length is the same in both shaders
                // as the line above checks. The code must be found there as one unbroken piece.
                const std::size_t codeAt = with->find(code, library.size());
                ASSERT_NE(codeAt, std::string::npos);
                // Only gradient parts of the library between the two.
                const std::string added = with->substr(library.size(), codeAt - library.size());
                // Both sides must agree: with nothing added, no declaration is found and the text
                // is empty, true on both sides. With something added, at least one gradient
                // declaration must be in it, false on both sides. The prefix "p_" stands before
                // these names.
                EXPECT_EQ(added.find("vec2 p_orv_id_gradient_") == std::string::npos &&
                              added.find("mat2 p_orv_id_gradient_") == std::string::npos &&
                              added.find("vec3 p_orv_id_gradient_") == std::string::npos &&
                              added.find("vec4 p_orv_id_gradient_") == std::string::npos,
                          added.empty());
                const std::string after = with->substr(codeAt + code.size());
                // The gradient function takes its name from functionName with "_gradient" behind
                // it and does not get the prefix.
                EXPECT_NE(after.find("void ground_gradient(in vec2 pos_orv_id_0, out float height, "
                                     "out vec2 gradient){\n"),
                          std::string::npos);
                // The height function is not written a second time. The open parenthesis keeps
                // this search from matching "ground_gradient".
                EXPECT_EQ(after.find("void ground("), std::string::npos);
            }
        }
    }
}

// A program that holds the library once: --library only with --gradient has
// the gradient parts that a gradient shader without its library calls.
TEST(GradientShader, TheWholeLibraryServesGradientShadersWithout)
{
    for (const glsl::Target target : {glsl::Target::Glsl330, glsl::Target::Es300}) {
        CompileOptions options;
        options.target = target;
        options.gradient = true;
        options.library = glsl::LibraryPlacement::Only;
        // With the library alone no document is needed, so the text is empty.
        const CompileResult library = compile("", options);
        ASSERT_TRUE(library.shader);
        std::string program = *library.shader;
        // The program already begins with the library's version line, and GLSL allows that line
        // only at the start. The shader appended to it must therefore have neither a version line
        // nor a second library.
        options.library = glsl::LibraryPlacement::Omit;
        options.versionLine = false;
        options.functionName = "ground";
        const optional<std::string> shader = shaderOf(readExample("craters"), options);
        ASSERT_TRUE(shader);
        // es300's text without its version line still has its precision line.
        program += shader->substr(target == glsl::Target::Es300 ? shader->find('\n') + 1 : 0);
        // This first check goes through the height function. The second one below also calls
        // ground_gradient, so the gradient parts must be found in the library too.
        std::string log;
        EXPECT_TRUE(orvtest::compilesAsFragmentShader(program, "ground", &log, orvtest::ownVersion())) << log;
        std::vector<orvtest::ShaderUnderTest> shaders{
            {program, "ground",
             "vec2 orv_id_gradient; ground_gradient(gl_FragCoord.xy, orv_id_height, orv_id_gradient);"}};
        const std::vector<orvtest::ShaderVerdict> verdicts =
            orvtest::validateFragmentShaders(shaders, orvtest::ownVersion());
        EXPECT_TRUE(verdicts.at(0).accepted) << verdicts.at(0).log;
    }
    // Without --gradient the whole library has the height functions' parts
    // alone, erodedfbm2d's with the gradient of snoise it calls: a shader
    // without the library that uses it links with it.
    CompileOptions options;
    // These are new options without a gradient, so nothing carries over from the loop above.
    options.target = glsl::Target::Glsl330;
    options.library = glsl::LibraryPlacement::Only;
    const std::string library = *compile("", options).shader;
    // The first search shows that the text is the library with its later parts; the second that
    // the gradient of fbm2d stays out when no gradient is asked for.
    EXPECT_NE(library.find("erodedfbm2d("), std::string::npos);
    EXPECT_EQ(library.find("orv_id_gradient_fbm2d"), std::string::npos);
    options.library = glsl::LibraryPlacement::Omit;
    options.versionLine = false;
    const optional<std::string> shader = shaderOf(readExample("eroded"), options);
    ASSERT_TRUE(shader);
    std::string log;
    // The library comes first because GLSL needs a function to be declared before it is called.
    EXPECT_TRUE(orvtest::compilesAsFragmentShader(library + *shader, "eroded_range", &log, orvtest::ownVersion())) << log;
}

// The module "fixed" is 2 + 3 = 5 and "scaled" is 5 * 0.5 = 2.5, neither of which depends on the
// position. "n" does through its pos, although its seed is constant, and "sum" adds a varying side
// to a constant one.
TEST(GradientShader, ValuesThatDoNotDependOnThePositionCarryNoDerivatives)
{
    const std::string document = R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": "sum.result"}], "modules": [
        {"name": "fixed", "type": "add1", "inputs": {"lhs": 2, "rhs": 3}},
        {"name": "scaled", "type": "mul1", "inputs": {"lhs": "fixed.result", "rhs": 0.5}},
        {"name": "n", "type": "noise2", "inputs": {"pos": "inputs.pos", "seed": "scaled.result"}},
        {"name": "sum", "type": "add1", "inputs": {"lhs": "n.result", "rhs": "scaled.result"}}]}]})";
    CompileOptions options;
    options.gradient = true;
    const optional<std::string> shader = shaderOf(document, options);
    ASSERT_TRUE(shader);
    // Cutting at the gradient function keeps the searches below from finding a module's code in
    // the height function, which comes earlier in the text.
    const std::string gradient = shader->substr(shader->find("void t_gradient("));
    // Returns the code between a module's opening and closing comment. A module without an opening
    // comment makes substr throw, so a search in an empty block cannot pass unnoticed.
    const auto block = [&](const std::string& module) {
        const std::size_t start = gradient.find("//Generating code for module \"" + module + "\"");
        const std::size_t end = gradient.find("//end of module \"" + module + "\"");
        return gradient.substr(start, end - start);
    };
    // Derivative variables begin with "orv_id_d", as orv_id_dx_result does, so this one search
    // covers them whatever follows.
    EXPECT_EQ(block("fixed").find("orv_id_d"), std::string::npos) << block("fixed");
    EXPECT_EQ(block("scaled").find("orv_id_d"), std::string::npos) << block("scaled");
    EXPECT_NE(block("n").find("orv_id_dx_result"), std::string::npos);
    // The constant side of the sum is a zero, not a variable.
    EXPECT_NE(block("sum").find("float orv_id_dx_result = orv_id_dx_lhs + 0.0;"), std::string::npos) << block("sum");
}

// Each document must compile without the gradient, so an error that appears with it comes from
// what the gradient function adds.
TEST(GradientShader, TheNamesItAddsAreChecked)
{
    struct Case {
        const char* label;
        std::string document;
        glsl::Signature signature;
        const char* error; // with --gradient; the shader without compiles
    };
    // The port feeds a module of type "min". The height code does not mind a port named isnan, but
    // the derivative rule of min calls that function.
    const std::string hidingIsnan = R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": "i.h"}], "modules": [
        {"name": "d", "type": "demux2", "inputs": {"m": "inputs.pos"}},
        {"name": "i", "type": "inner", "inputs": {"isnan": "d.x"}}]},
        {"name": "inner", "inputs": [{"name": "isnan", "type": "1f"}], "outputs": [{"name": "h", "source": "m.result"}],
         "modules": [{"name": "m", "type": "min", "inputs": {"a": "inputs.isnan"}}]}]})";
    // The second output is named like the parameter that the gradient function adds at the end.
    // The two meet only under the full signature; with the height signature the same document is
    // accepted.
    const std::string gradientPort = R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": "n.result"}, {"name": "gradient", "source": "n.result"}],
        "modules": [{"name": "n", "type": "noise2", "inputs": {"pos": "inputs.pos"}}]}]})";
    const Case cases[] = {
        {"a port hides a function the rule calls", hidingIsnan, glsl::Signature::Height,
         "Error: Port name \"isnan\" of module type \"inner\" hides the GLSL function that module type \"min\" "
         "calls\n"},
        {"a port named like the last parameter", gradientPort, glsl::Signature::Full,
         "Error: Port name \"gradient\" of module type \"t\" is the gradient function's own parameter\n"},
        {"the same port with the height signature", gradientPort, glsl::Signature::Height, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CompileOptions options;
        options.signature = c.signature;
        std::string errors;
        EXPECT_TRUE(shaderOf(c.document, options, &errors)) << errors;
        options.gradient = true;
        // shaderOf appends, so messages from the first call would otherwise stand before those
        // looked at below.
        errors.clear();
        EXPECT_EQ(shaderOf(c.document, options, &errors).has_value(), std::string(c.error).empty());
        // Falls back to the first line if no line is an error. With no messages at all, npos + 1
        // wraps to 0 and the result is empty.
        std::string firstError = errors.substr(0, errors.find('\n') + 1);
        // Goes from line start to line start and keeps the first line that begins with "Error: ",
        // passing over other messages before it.
        for (std::size_t at = 0; at < errors.size(); at = errors.find('\n', at) + 1) {
            if (errors.compare(at, 7, "Error: ") == 0) {
                firstError = errors.substr(at, errors.find('\n', at) + 1 - at);
                break;
            }
            // A last line without a newline has to end the loop here: npos + 1 is 0, and the
            // search would start again from the beginning.
            if (errors.find('\n', at) == std::string::npos)
                break;
        }
        // Where the shader is expected to compile, other messages are allowed and not compared.
        EXPECT_EQ(std::string(c.error).empty() ? "" : firstError, c.error) << errors;
    }
}

} // namespace
