/*
 * Builds the GLSL text of the two stages that render a height function: a fragment shader wrapped
 * around a given library, and a vertex shader that covers the viewport. The version comes either
 * from a generation target or from the first meaningful line of the shader text, and travels as a
 * ShaderVersion that also records whether the text already holds that line. Both stages should be
 * made from the same ShaderVersion, since desktop and ES stages do not link together.
 */
#include "render/shadersource.h"

#include <cctype>
#include <sstream>
#include <string_view>

namespace orv::render {

namespace {

bool isBlank(const std::string& line)
{
    for (char c : line) {
        // The cast matters: std::isspace is undefined for a negative char, which a non-ASCII byte
        // can be.
        if (!std::isspace(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

std::string withoutLeadingSpace(const std::string& text)
{
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) {
        ++start;
    }
    return text.substr(start);
}

/// The first line of the text that carries code or a directive; empty when none.
std::string getFirstMeaningfulLine(const std::string& text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        // Text with CRLF line ends would otherwise carry the carriage return into the version line
        // that callers return or emit.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::string trimmed = withoutLeadingSpace(line);
        if (!isBlank(trimmed) && trimmed.compare(0, 2, "//") != 0) {
            return trimmed;
        }
        // For a last line without a newline, end is the text's size, so this passes the size and
        // ends the loop.
        start = end + 1;
    }
    return "";
}

bool isVersionDirective(const std::string& line)
{
    if (line.empty() || line[0] != '#') {
        return false;
    }
    // Space after the hash is allowed, so "#  version 300 es" counts as a directive too.
    const std::string directive = withoutLeadingSpace(line.substr(1));
    // The character after the word must be space, so "#versions" is rejected; index 7 is read only
    // when the directive is longer than the word.
    return directive.compare(0, 7, "version") == 0
        && (directive.size() == 7 || std::isspace(static_cast<unsigned char>(directive[7])));
}

bool hasVersionLine(const std::string& shaderText)
{
    return isVersionDirective(getFirstMeaningfulLine(shaderText));
}

// The variable of output `index`: orv_render_value for the rendered one.
std::string nameOutput(const HeightCall& call, std::size_t index)
{
    return index == call.renderedOutput ? "orv_render_value" : "orv_render_output_" + std::to_string(index);
}

// Outputs {1, 3} with output 0 rendered give "float orv_render_value;" and "vec3
// orv_render_output_1;". The names come from nameOutput, as in listArguments, so that the call
// passes the variables declared here.
std::string declareOutputs(const HeightCall& call)
{
    std::string declarations;
    for (std::size_t index = 0; index < call.outputs.size(); ++index) {
        const unsigned components = call.outputs[index];
        declarations += std::string("    ") + (components == 1 ? "float" : "vec" + std::to_string(components)) + " "
            + nameOutput(call, index) + ";\n";
    }
    return declarations;
}

// ", " before each argument after the position.
std::string listArguments(const HeightCall& call)
{
    std::string arguments;
    for (const std::string& input : call.inputs)
        arguments += ", " + input;
    for (std::size_t index = 0; index < call.outputs.size(); ++index)
        arguments += ", " + nameOutput(call, index);
    return arguments;
}

} // namespace

ShaderVersion getTargetVersion(glsl::Target target)
{
    std::string_view line = glsl::getTraits(target).versionLine;
    // An empty version line leaves inText false, which makes makeHeightFragmentShader put the
    // default line in front.
    if (line.empty())
        return ShaderVersion{kDefaultVersionLine, getTargetApi(target), false};
    // The line end is dropped because both shader builders add their own after the version line.
    if (line.back() == '\n')
        line.remove_suffix(1);
    return ShaderVersion{std::string(line), getTargetApi(target), true};
}

GlApi getTargetApi(glsl::Target target)
{
    // No default: a new target must say which API compiles it.
    switch (target) {
    case glsl::Target::Glsl:
    case glsl::Target::Glsl330:
    case glsl::Target::Glsl450:
        return GlApi::Desktop;
    case glsl::Target::Es300:
        return GlApi::Es3;
    }
    return GlApi::Desktop;
}

ShaderVersion readShaderVersion(const std::string& shaderText)
{
    return ShaderVersion{getVersionLine(shaderText), getShaderApi(shaderText), hasVersionLine(shaderText)};
}

std::string getVersionLine(const std::string& shaderText)
{
    const std::string line = getFirstMeaningfulLine(shaderText);
    return isVersionDirective(line) ? line : kDefaultVersionLine;
}

GlApi getShaderApi(const std::string& shaderText)
{
    // "#", "version", the number, then the profile, up to a comment.
    std::string line = getVersionLine(shaderText);
    // Without a comment, find gives npos and substr keeps the whole line. The line always starts
    // with a hash, so the substr(1) below stays in range.
    line = line.substr(0, line.find("//"));
    line = withoutLeadingSpace(line.substr(1));
    std::istringstream words(line.substr(std::string("version").size()));
    std::string number;
    std::string profile;
    // "#version 300 es" reads as "300" and "es"; "#version 330" leaves the profile empty, which
    // means desktop.
    words >> number >> profile;
    return profile == "es" ? GlApi::Es3 : GlApi::Desktop;
}

std::string makeHeightFragmentShader(const std::string& shaderText, const ShaderVersion& version,
                                     const std::string& functionName, const HeightCall& call)
{
    std::string source;
    // GLSL allows only comments and white space before the version directive, so it must precede
    // the library and must not be repeated.
    if (!version.inText) {
        source += version.versionLine;
        source += "\n";
    }
    source += shaderText;
    // Default precisions set here affect only the declarations below them,
    // never the library above; desktop GLSL needs none.
    const char* precisions = version.api == GlApi::Es3
        ? "precision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
        : "";
    source += "\n\n// Evaluates the height function at this pixel's grid position. The\n"
              "// positions were computed and rounded on the CPU, so no GPU arithmetic\n"
              "// touches them before the call.\n";
    source += precisions;
    // gl_FragCoord lies at pixel centres, so truncation gives the indices: (3.5, 0.5) becomes (3,
    // 0), which fetches x from texel (3, 0) and y from texel (0, 1). texelFetch reads them
    // unfiltered.
    source += std::string("uniform sampler2D ") + kPositionSamplerName + ";\n"
        + "out float orv_render_height;\n"
        + "void main()\n"
        + "{\n"
        + "    ivec2 orv_render_pixel = ivec2(gl_FragCoord.xy);\n"
        + "    vec2 orv_render_position = vec2(texelFetch(" + kPositionSamplerName + ", ivec2(orv_render_pixel.x, 0), 0).r,\n"
        + "                                    texelFetch(" + kPositionSamplerName + ", ivec2(orv_render_pixel.y, 1), 0).r);\n"
        + declareOutputs(call)
        + "    " + functionName + "(orv_render_position" + listArguments(call) + ");\n"
        + "    orv_render_height = orv_render_value;\n"
        + "}\n";
    return source;
}

std::string makeHeightFragmentShader(const std::string& shaderText, const std::string& functionName,
                                     const HeightCall& call)
{
    return makeHeightFragmentShader(shaderText, readShaderVersion(shaderText), functionName, call);
}

// Vertex IDs 0, 1 and 2 give corners (0, 0), (4, 0) and (0, 4); subtracting 1 yields the
// clip-space positions, so no vertex buffer is needed.
std::string makeFullScreenVertexShader(const ShaderVersion& version)
{
    return version.versionLine
        + "\n"
          "void main()\n"
          "{\n"
          "    // (-1,-1), (3,-1), (-1,3): one triangle whose inside covers the viewport.\n"
          "    vec2 corner = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1));\n"
          "    gl_Position = vec4(corner - 1.0, 0.0, 1.0);\n"
          "}\n";
}

std::string makeFullScreenVertexShader(const std::string& shaderText)
{
    return makeFullScreenVertexShader(readShaderVersion(shaderText));
}

} // namespace orv::render
