/*
 * Wraps HLSL shaders in a fragment entry point and hands them to command-line tools, either for a
 * verdict or for a translation to GLSL. Both paths build their source with withEntryPoint and work
 * in a temporary directory that goes away on return, so results are read into strings before that.
 * Validation compiles each shader to SPIR-V and checks it, while translation passes the SPIR-V to
 * spirv-cross and then rewrites the GLSL text by regular expressions, which depend on the exact
 * form of that tool's output.
 */
#include "support/hlslcheck.h"

#include "support/runorv.h"

#include <fstream>
#include <regex>

namespace orvtest {

namespace {

// The position comes in as the fragment's only input, the height goes out as
// the first component of its colour (with the gradient call, the gradient as
// the next two).
std::string withEntryPoint(const ShaderUnderTest& shader)
{
    // A given call replaces the return statement too, so it has to bring its own.
    const std::string call = shader.call.empty()
                                 ? shader.functionName + "(position, height);\n  return float4(height, 0, 0, 1);"
                                 : shader.call;
    return shader.text + "\nfloat4 main(float2 position : TEXCOORD0) : SV_Target {\n  float height;\n  " + call +
           "\n}\n";
}

// runForEach gives the HLSL file as the last argument, "$0" of the script;
// its SPIR-V is written beside it.
constexpr const char* kCompileAndValidate =
    "sh -c 'glslangValidator -D -V -S frag -e main -o \"$0.spv\" \"$0\" && spirv-val \"$0.spv\"'";

} // namespace

bool haveHlslTools()
{
    // Joined by &&, the status is 0 only when all three tools are found.
    return runShell("command -v glslangValidator && command -v spirv-val && command -v spirv-cross").status == 0;
}

std::vector<ShaderVerdict> validateHlslShaders(const std::vector<ShaderUnderTest>& shaders)
{
    const TempDirectory directory;
    std::vector<std::string> names;
    for (std::size_t index = 0; index < shaders.size(); ++index) {
        names.push_back("shader" + std::to_string(index) + ".hlsl");
        std::ofstream(directory.path() + "/" + names.back(), std::ios::binary) << withEntryPoint(shaders[index]);
    }
    std::vector<ShaderVerdict> verdicts;
    // Results come back in the order of the names, so verdict i belongs to shader i. spirv-val
    // runs only after a successful compile, so the log of a failure is that of the step that
    // failed.
    for (const RunResult& run : runForEach(kCompileAndValidate, names, directory.path()))
        verdicts.push_back({run.status == 0, run.status == 0 ? "" : run.out + run.err});
    return verdicts;
}

std::string callGradientOf(const std::string& functionName)
{
    // The gradient takes the second and third components of the colour, where the hlslGradientX
    // and hlslGradientY wrappers read it.
    return "float2 gradient;\n  " + functionName +
           "_gradient(position, height, gradient);\n  return float4(height, gradient, 1);";
}

std::string translateHlslToGlsl(const std::string& shaderText, const std::string& functionName, std::string& log,
                                bool gradient)
{
    const TempDirectory directory;
    const std::string hlsl = directory.path() + "/shader.hlsl";
    std::ofstream(hlsl, std::ios::binary)
        << withEntryPoint({shaderText, functionName, gradient ? callGradientOf(functionName) : ""});
    const RunResult run = runShell("cd " + shellQuoted(directory.path()) +
                                   " && glslangValidator -D -V -S frag -e main -o shader.spv shader.hlsl"
                                   " && spirv-cross --version 330 --no-es --output shader.glsl shader.spv");
    // The log is written only here; on success the caller's string stays unchanged.
    if (run.status != 0) {
        log = run.out + run.err;
        return "";
    }
    std::string glsl = readText(directory.path() + "/shader.glsl");
    // The renderer writes its own version line and main: the entry point
    // becomes a function, its input and output globals that a wrapper sets
    // and reads.
    glsl = std::regex_replace(glsl, std::regex("#version[^\n]*\n"), "");
    glsl = std::regex_replace(glsl, std::regex("#ifdef GL_ARB_shading_language_420pack\n[^\n]*\n#endif\n"), "");
    glsl = std::regex_replace(glsl, std::regex("\nin vec2 ([A-Za-z_0-9]+);"), "\nvec2 hlslPosition;");
    // Without its layout and out qualifiers the variable can be read back by the wrappers, and no
    // longer claims location 0 in the program this text joins.
    glsl = std::regex_replace(glsl, std::regex("layout\\(location = 0\\) out vec4 _entryPointOutput;"),
                              "vec4 _entryPointOutput;");
    std::smatch input;
    // The declaration in glsl has already been renamed, so the input's own name has to come from
    // the unedited file. The uses in the body are then renamed to match.
    const std::string original = readText(directory.path() + "/shader.glsl");
    std::string inputName = "position";
    if (std::regex_search(original, input, std::regex("\nin vec2 ([A-Za-z_0-9]+);")))
        inputName = input[1];
    glsl = std::regex_replace(glsl, std::regex("\\b" + inputName + "\\b"), "hlslPosition");
    glsl = std::regex_replace(glsl, std::regex("void main\\(\\)"), "void hlslMain()");
    // The order matters: hlslMain reads the position global and leaves its result in the output
    // global.
    glsl += "\nvoid hlslHeight(in vec2 pos, out float height) {\n  hlslPosition = pos;\n  hlslMain();\n"
            "  height = _entryPointOutput.x;\n}\n";
    // Each component has its own wrapper, which runs the whole entry point again.
    if (gradient)
        glsl += "void hlslGradientX(in vec2 pos, out float value) {\n  hlslPosition = pos;\n  hlslMain();\n"
                "  value = _entryPointOutput.y;\n}\n"
                "void hlslGradientY(in vec2 pos, out float value) {\n  hlslPosition = pos;\n  hlslMain();\n"
                "  value = _entryPointOutput.z;\n}\n";
    return glsl;
}

} // namespace orvtest
