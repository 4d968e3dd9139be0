/*
 * Builds a Vulkan compute shader around a height function and converts the compiled module to and
 * from bytes. composeComputeShader appends the buffers, the push constants and main to the
 * function's text, compileComputeShader takes such GLSL through glslang's parse, link and
 * translation to SPIR-V words, and toBytes and fromBytes handle the .spv form. The shader text and
 * describeInterface read the same constants from the interface namespace, so that the description
 * cannot drift from the bindings and offsets in the shader.
 */
#include "computeshader.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <mutex>
#include <sstream>

namespace orv::spirv {

namespace {

constexpr std::uint32_t kMagicNumber = 0x07230203;

// glslang's tables are built once per process and kept: finalizing them
// while another thread compiles would pull them from under it.
void initializeGlslang()
{
    static std::once_flag once;
    // Threads that arrive during the first call wait here until the tables are complete.
    std::call_once(once, [] { glslang::InitializeProcess(); });
}

void reportLog(const char* stage, const char* log, DiagnosticSink& diagnostics)
{
    // The stage is a verb that completes the sentence, as in "glslang could not link the compute
    // shader". A null or empty log leaves that sentence alone, and the text ends with a newline
    // either way.
    std::string text = std::string("Error: glslang could not ") + stage + " the compute shader";
    const std::string details = log ? log : "";
    text += details.empty() ? std::string("\n") : ":\n" + details;
    if (text.back() != '\n')
        text += '\n';
    diagnostics.error(std::move(text));
}

} // namespace

const std::vector<std::string_view>& listEntryPointNames(Outputs outputs)
{
    // These repeat the global names spelled out in composeComputeShader's text; a name added or
    // changed there has to be changed here too.
    static const std::vector<std::string_view> kNames{"main", "orv_Grid", "orv_grid", "orv_Heights", "orv_heights"};
    // Only a shader with the gradients' buffer takes its names, so that a
    // function named as it still makes the shader of heights alone.
    static const std::vector<std::string_view> kGradientNames{
        "main", "orv_Grid", "orv_grid", "orv_Heights", "orv_heights", "orv_Gradients", "orv_gradients"};
    return outputs == Outputs::HeightsAndGradients ? kGradientNames : kNames;
}

std::string composeComputeShader(std::string_view functionText, std::string_view functionName, Outputs outputs)
{
    const bool gradients = outputs == Outputs::HeightsAndGradients;
    std::ostringstream text;
    // The function comes first because GLSL wants it declared before main calls it. The newline
    // after it keeps a last line without one, perhaps a comment, from swallowing what follows.
    text << functionText;
    text << "\n// The compute entry point: one invocation per sample of the grid.\n"
         << "layout(local_size_x = " << interface::kLocalSizeX << ", local_size_y = " << interface::kLocalSizeY
         << ", local_size_z = 1) in;\n"
         << "layout(push_constant, std430) uniform orv_Grid {\n"
         << "    layout(offset = " << interface::kOriginOffset << ") vec2 origin;\n"
         << "    layout(offset = " << interface::kSpacingOffset << ") vec2 spacing;\n"
         << "    layout(offset = " << interface::kSizeOffset << ") uvec2 size;\n"
         << "} orv_grid;\n"
         << "layout(std430, set = " << interface::kHeightSet << ", binding = " << interface::kHeightBinding
         << ") writeonly buffer orv_Heights {\n"
         << "    float height[];\n"
         << "} orv_heights;\n";
    if (gradients)
        text << "layout(std430, set = " << interface::kGradientSet << ", binding = " << interface::kGradientBinding
             << ") writeonly buffer orv_Gradients {\n"
             << "    vec2 gradient[];\n"
             << "} orv_gradients;\n";
    // Work groups are whole, so a dispatch may run past the grid: 100 columns take 13 groups of 8,
    // which is 104 invocations, and the last 4 of each row must return before they write into the
    // next row's samples.
    text << "void main()\n{\n"
         << "    uvec2 sampleIndex = gl_GlobalInvocationID.xy;\n"
         << "    if (sampleIndex.x >= orv_grid.size.x || sampleIndex.y >= orv_grid.size.y)\n"
         << "        return;\n"
         // Not fused into one rounding, as a host computing the same
         // positions in float would not.
         << "    precise vec2 position = orv_grid.origin + orv_grid.spacing * vec2(sampleIndex);\n"
         << "    float height;\n";
    if (gradients)
        text << "    vec2 gradient;\n"
             << "    " << functionName << "(position, height, gradient);\n";
    else
        text << "    " << functionName << "(position, height);\n";
    // Row after row: with 100 columns, sample (2, 3) is element 302. The gradient uses the same
    // index.
    text << "    orv_heights.height[sampleIndex.y * orv_grid.size.x + sampleIndex.x] = height;\n";
    if (gradients)
        text << "    orv_gradients.gradient[sampleIndex.y * orv_grid.size.x + sampleIndex.x] = gradient;\n";
    text << "}\n";
    return text.str();
}

optional<std::vector<std::uint32_t>> compileComputeShader(const std::string& glsl, DiagnosticSink& diagnostics)
{
    initializeGlslang();
    const EShMessages messages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules);
    // Declared before the program that refers to it, and so destroyed after it.
    glslang::TShader shader(EShLangCompute);
    const char* text = glsl.c_str();
    const int length = static_cast<int>(glsl.size());
    // The shader keeps these pointers rather than a copy, so the text and its length must stay
    // alive until parse has run.
    shader.setStringsWithLengths(&text, &length, 1);
    shader.setEnvInput(glslang::EShSourceGlsl, EShLangCompute, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    if (!shader.parse(GetDefaultResources(), 450, false, messages)) {
        reportLog("compile", shader.getInfoLog(), diagnostics);
        return nullopt;
    }
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(messages)) {
        reportLog("link", program.getInfoLog(), diagnostics);
        return nullopt;
    }
    std::vector<std::uint32_t> words;
    glslang::SpvOptions options;
    options.disableOptimizer = true;
    spv::SpvBuildLogger logger;
    glslang::GlslangToSpv(*program.getIntermediate(EShLangCompute), words, &logger, &options);
    // The translation returns no status; an empty module is the sign that it failed.
    if (words.empty()) {
        reportLog("translate", logger.getAllMessages().c_str(), diagnostics);
        return nullopt;
    }
    return words;
}

std::string toBytes(const std::vector<std::uint32_t>& words)
{
    std::string bytes;
    bytes.reserve(words.size() * 4);
    // Shifting gives the low byte first on a host of either byte order: the magic number
    // 0x07230203 becomes 03 02 23 07.
    for (const std::uint32_t word : words)
        for (unsigned shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((word >> shift) & 0xff));
    return bytes;
}

optional<std::vector<std::uint32_t>> fromBytes(std::string_view bytes)
{
    if (bytes.size() < 4 || bytes.size() % 4 != 0)
        return nullopt;
    const auto wordAt = [&bytes](std::size_t index, bool bigEndian) {
        std::uint32_t word = 0;
        for (unsigned byte = 0; byte < 4; ++byte) {
            // Through unsigned char, as a plain char of 0x80 or more may be negative and would set
            // the upper bits of the word.
            const std::uint32_t value = static_cast<unsigned char>(bytes[index * 4 + byte]);
            word |= value << (bigEndian ? 8 * (3 - byte) : 8 * byte);
        }
        return word;
    };
    // Not being the magic number when read as little-endian only suggests the other order, which
    // the next test confirms. The bytes 07 23 02 03 read as 0x03022307 first and as 0x07230203 the
    // other way round; a file that matches neither is refused.
    const bool bigEndian = wordAt(0, false) != kMagicNumber;
    if (wordAt(0, bigEndian) != kMagicNumber)
        return nullopt;
    std::vector<std::uint32_t> words(bytes.size() / 4);
    for (std::size_t index = 0; index < words.size(); ++index)
        words[index] = wordAt(index, bigEndian);
    return words;
}

std::string describeInterface(Outputs outputs)
{
    std::ostringstream text;
    text << "compute shader, entry point main, local size " << interface::kLocalSizeX << " x "
         << interface::kLocalSizeY << " x 1: one invocation per sample\n"
         << "  storage buffer set " << interface::kHeightSet << " binding " << interface::kHeightBinding
         << ": float height[], sample (column, row) at row * columns + column, rows from the lowest y\n";
    if (outputs == Outputs::HeightsAndGradients)
        text << "  storage buffer set " << interface::kGradientSet << " binding " << interface::kGradientBinding
             << ": vec2 gradient[] (d/dx, d/dy of the height), in the heights' order\n";
    text << "  push constants (std430, " << interface::kPushConstantSize << " bytes): vec2 origin at "
         << interface::kOriginOffset << ", vec2 spacing at " << interface::kSpacingOffset
         << ", uvec2 size (columns, rows) at " << interface::kSizeOffset << "\n"
         << "  sample (column, row) is at origin + spacing * vec2(column, row)\n";
    return text.str();
}

} // namespace orv::spirv
