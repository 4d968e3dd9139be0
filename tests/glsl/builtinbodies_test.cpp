// Every built-in's GLSL body, in a shader of one module of its type fed from
// the position, passes glslangValidator for every target and both emissions;
// and a port named like a GLSL function that a body calls is refused only
// where such a body is written.

#include "model/builtintype.h"
#include "orv.h"
#include "support/glslcheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace orv;

// A value of each width from the position: d.x, the position, and muxes of
// its components.
std::string sourceOfWidth(unsigned width)
{
    // The width is 1 to 4 and picks entry width - 1: width 2 gives "inputs.pos", width 3 "v3.m".
    // Apart from the position itself the entries name the modules d, v3 and v4, so they are valid
    // only in a document that declares these, as documentUsing does.
    static const char* const sources[] = {"d.x", "inputs.pos", "v3.m", "v4.m"};
    return sources[width - 1];
}

// Builds a document whose module "m" has the built-in's type, with each input linked to a source
// of its own width, so that none is left to its default. The helpers d, v3 and v4 are declared
// whether or not an input uses them, so only m and what follows it differ between built-ins.
std::string documentUsing(const BuiltinDefinition& builtin)
{
    std::string inputs;
    // The separator is written only after a first entry: inputs a of width 1 and b of width 2
    // become "a": "d.x", "b": "inputs.pos". A built-in without inputs leaves the string empty,
    // which still gives a valid empty object below.
    for (const BuiltinInput& input : builtin.inputs)
        inputs += std::string(inputs.empty() ? "" : ", ") + "\"" + input.name + "\": \"" + sourceOfWidth(input.width) +
                  "\"";
    // Only the first output reaches the height, so a definition must have at least one.
    const BuiltinOutput& output = builtin.outputs[0];
    const std::string result = std::string("m.") + output.name;
    // The height has one component, so a wider output goes through a demux named "r" and its x is
    // taken: width 3 adds a demux3 and the height reads r.x. The empty first entry only keeps the
    // index at width - 1.
    static const char* const demuxes[] = {"", "demux2", "demux3", "demux4"};
    // The text begins with a comma because it follows module "m" in the list. For width 1 it is
    // empty and the list ends with m.
    const std::string reduction =
        output.width == 1 ? ""
                          : std::string(R"(, {"name": "r", "type": ")") + demuxes[output.width - 1] +
                                R"(", "inputs": {"m": ")" + result + "\"}}";
    return std::string(R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": ")") +
           (output.width == 1 ? result : "r.x") + R"("}], "modules": [
        {"name": "d", "type": "demux2", "inputs": {"m": "inputs.pos"}},
        {"name": "v3", "type": "mux3", "inputs": {"x": "d.x", "y": "d.y", "z": 0.5}},
        {"name": "v4", "type": "mux4", "inputs": {"x": "d.x", "y": "d.y", "z": 0.5, "w": 0.25}},
        {"name": "m", "type": ")" +
           builtin.name + R"(", "inputs": {)" + inputs + "}}" + reduction + "]}]}";
}

// Pairs a target with one way of validating its text, so a target can stand in a table twice. The
// pointer refers to an object that the support function returns by reference; nothing is owned
// here.
struct TargetCheck {
    glsl::Target target;
    const orvtest::GlslTarget* validation;
};

// Generates one shader for each built-in, then validates them together, for each row of the table
// and both emissions.
TEST(BuiltinBodies, CompileForEveryTargetAndEmission)
{
    // The default target has no version line: it is checked as 3.30 and under Vulkan's 4.50.
    const TargetCheck checks[] = {
        {glsl::Target::Glsl, &orvtest::glsl330Core()},    {glsl::Target::Glsl, &orvtest::glsl450Vulkan()},
        {glsl::Target::Glsl330, &orvtest::ownVersion()}, {glsl::Target::Glsl450, &orvtest::ownVersion()},
        {glsl::Target::Es300, &orvtest::ownVersion()},
    };
    for (const TargetCheck& check : checks) {
        for (const Emission emission : {Emission::Inline, Emission::Functions}) {
            // The two lists grow together, so that verdicts[index] belongs to names[index] below.
            std::vector<orvtest::ShaderUnderTest> shaders;
            std::vector<const char*> names;
            for (const BuiltinDefinition& builtin : getBuiltinDefinitions()) {
                DiagnosticList messages;
                const std::unique_ptr<Terrain> terrain = Terrain::read(documentUsing(builtin), {}, messages);
                // A document that cannot be read, or a shader that is not generated, ends the
                // whole test. Shaders that the validator refuses are reported one by one instead,
                // so a single run shows them all.
                ASSERT_NE(terrain, nullptr) << builtin.name;
                const optional<std::string> shader = terrain->generateGlsl(check.target, messages, emission);
                ASSERT_TRUE(shader) << builtin.name;
                shaders.push_back({*shader, "t"});
                names.push_back(builtin.name);
            }
            const std::vector<orvtest::ShaderVerdict> verdicts =
                orvtest::validateFragmentShaders(shaders, *check.validation);
            for (std::size_t index = 0; index < verdicts.size(); ++index)
                EXPECT_TRUE(verdicts[index].accepted)
                    << names[index] << " for " << glsl::getTraits(check.target).name << ", checked as "
                    << check.validation->versionLine << ":\n"
                    << verdicts[index].log;
        }
    }
}

// The gradient function of the same shaders, called beside the height
// function: every built-in's derivative rule and the library's gradient parts
// it calls, for every target and both emissions.
TEST(BuiltinBodies, GradientFunctionsCompileForEveryTargetAndEmission)
{
    const TargetCheck checks[] = {
        {glsl::Target::Glsl, &orvtest::glsl330Core()},    {glsl::Target::Glsl, &orvtest::glsl450Vulkan()},
        {glsl::Target::Glsl330, &orvtest::ownVersion()}, {glsl::Target::Glsl450, &orvtest::ownVersion()},
        {glsl::Target::Es300, &orvtest::ownVersion()},
    };
    for (const TargetCheck& check : checks) {
        for (const Emission emission : {Emission::Inline, Emission::Functions}) {
            std::vector<orvtest::ShaderUnderTest> shaders;
            std::vector<const char*> names;
            for (const BuiltinDefinition& builtin : getBuiltinDefinitions()) {
                DiagnosticList messages;
                // The same options go to the reading and to the generating, so both work with one
                // target, emission and prefix.
                CompileOptions options;
                options.target = check.target;
                options.emit = emission;
                options.gradient = true;
                // With a prefix the shader compiles only if the library's definitions and the
                // calls to them agree on the prefixed names. The type's own function keeps its
                // name, as the call to t_gradient below relies on.
                options.prefix = "q_";
                const std::unique_ptr<Terrain> terrain = Terrain::read(documentUsing(builtin), options, messages);
                ASSERT_NE(terrain, nullptr) << builtin.name;
                const optional<std::string> shader = terrain->generateGlsl(options, messages);
                ASSERT_TRUE(shader) << builtin.name;
                // The third member is GLSL that calls the gradient function with the height
                // variable and a vec2 of its own. Adding both components to the height makes the
                // result depend on them.
                shaders.push_back({*shader, "t",
                                   "vec2 orv_id_gradient; t_gradient(gl_FragCoord.xy, orv_id_height, orv_id_gradient);"
                                   " orv_id_height += orv_id_gradient.x + orv_id_gradient.y;"});
                names.push_back(builtin.name);
            }
            const std::vector<orvtest::ShaderVerdict> verdicts =
                orvtest::validateFragmentShaders(shaders, *check.validation);
            for (std::size_t index = 0; index < verdicts.size(); ++index)
                EXPECT_TRUE(verdicts[index].accepted)
                    << names[index] << " for " << glsl::getTraits(check.target).name << ", checked as "
                    << check.validation->versionLine << ":\n"
                    << verdicts[index].log;
        }
    }
}

// A composite type "inner" with an input named `port` that feeds a module of
// type `used`.
std::string documentWithPort(const std::string& port, const std::string& used)
{
    // The port name goes in three places that must agree: the link in "t", the declaration in
    // "inner" and the source of "m". The type in `used` needs an input "source" and an output
    // "result".
    return R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": "i.h"}], "modules": [
        {"name": "d", "type": "demux2", "inputs": {"m": "inputs.pos"}},
        {"name": "i", "type": "inner", "inputs": {")" +
           port + R"(": "d.x"}}]},
        {"name": "inner", "inputs": [{"name": ")" +
           port + R"(", "type": "1f"}], "outputs": [{"name": "h", "source": "m.result"}],
         "modules": [{"name": "m", "type": ")" +
           used + R"(", "inputs": {"source": "inputs.)" + port + R"("}}]}]})";
}

// A port becomes a variable in the generated code, where it would hide a function of the same
// name. The test pairs port names with module types that do and do not call that function.
TEST(BuiltinBodies, APortNamedLikeACalledFunctionIsRefusedWhereTheBodyIsWritten)
{
    struct Case {
        const char* port;
        const char* used;
        const char* error; // empty: the shader compiles
    };
    // The same port "sin" is accepted before abs and refused before sin, so the module type
    // decides. "floor" gets a different message, which does not mention a called function.
    const Case cases[] = {
        // Documents written before these built-ins keep their port names.
        {"sin", "abs", ""},
        {"sqrt", "negate", ""},
        {"sin", "sin", "Error: Port name \"sin\" of module type \"inner\" hides the GLSL function that module type "
                       "\"sin\" calls\n"},
        // The reduction of the angle calls floor, which no document may take anyway.
        {"floor", "sin", "Error: Port name \"floor\" of module type \"inner\" cannot be used as a GLSL name\n"},
        {"sqrt", "sqrt", "Error: Port name \"sqrt\" of module type \"inner\" hides the GLSL function that module type "
                         "\"sqrt\" calls\n"},
        {"log", "log", "Error: Port name \"log\" of module type \"inner\" hides the GLSL function that module type "
                       "\"log\" calls\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.port) + " into " + c.used);
        DiagnosticList messages;
        const std::unique_ptr<Terrain> terrain = Terrain::read(documentWithPort(c.port, c.used), {}, messages);
        // The refusal comes from the generating, not from the reading: a terrain is expected even
        // where an error is.
        ASSERT_NE(terrain, nullptr);
        const optional<std::string> shader = terrain->generateGlsl(glsl::Target::Glsl330, messages);
        // The texts of all diagnostics are joined, so the comparison below also fails on an extra
        // message or on one after the expected error.
        std::string texts;
        for (const Diagnostic& diagnostic : messages.get())
            texts += diagnostic.text;
        EXPECT_EQ(texts, c.error);
        EXPECT_EQ(shader.has_value(), std::string(c.error).empty());
        // An accepted port must also give GLSL that compiles, which shows that the hidden name
        // does no harm to the body written there.
        if (shader) {
            std::string log;
            EXPECT_TRUE(orvtest::compilesAsFragmentShader(*shader, "t", &log, orvtest::ownVersion())) << log;
        }
    }
}

} // namespace
