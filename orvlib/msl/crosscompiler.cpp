/*
 * Turns SPIR-V words into Metal or GLSL source through SPIRV-Cross's C API. Each call of translate
 * creates one context, parses the words into it, makes a compiler for the chosen back end, sets
 * its options and compiles. After the context exists, the steps are chained so that the first
 * failure skips the rest and ends in one report.
 */
#include "crosscompiler.h"

#include "spirv/computeshader.h"

#include <spirv_cross/spirv_cross_c.h>

#include <memory>

namespace orv::msl {

namespace {

// Lets a unique_ptr own the context. Destroying it also frees what was allocated from it: the
// parsed module, the compiler, the options and the source text.
struct ContextDeleter {
    void operator()(spvc_context_s* context) const { spvc_context_destroy(context); }
};

// A null context means that creating one failed, so there is no last error to read and the general
// sentence stands alone.
void reportError(spvc_context context, DiagnosticSink& diagnostics)
{
    std::string text = "Error: SPIRV-Cross could not translate the SPIR-V module";
    const char* details = context ? spvc_context_get_last_error_string(context) : nullptr;
    text += details && *details ? std::string(": ") + details + "\n" : std::string("\n");
    diagnostics.error(std::move(text));
}

bool bindBuffer(spvc_compiler compiler, unsigned set, unsigned binding, unsigned index)
{
    spvc_msl_resource_binding resource;
    // Gives the fields not set below their defaults.
    spvc_msl_resource_binding_init(&resource);
    resource.stage = SpvExecutionModelGLCompute;
    resource.desc_set = set;
    resource.binding = binding;
    resource.msl_buffer = index;
    // Takes effect only if called before the module is compiled.
    return spvc_compiler_msl_add_resource_binding(compiler, &resource) == SPVC_SUCCESS;
}

} // namespace

optional<std::string> translate(const std::vector<std::uint32_t>& words, Language language,
                                DiagnosticSink& diagnostics)
{
    spvc_context rawContext = nullptr;
    if (spvc_context_create(&rawContext) != SPVC_SUCCESS) {
        reportError(nullptr, diagnostics);
        return nullopt;
    }
    const std::unique_ptr<spvc_context_s, ContextDeleter> context(rawContext);
    spvc_parsed_ir ir = nullptr;
    spvc_compiler compiler = nullptr;
    spvc_compiler_options options = nullptr;
    const spvc_backend backend = language == Language::Msl ? SPVC_BACKEND_MSL : SPVC_BACKEND_GLSL;
    // The compiler takes the parsed module over, so `ir` is not to be used after this.
    bool ready = spvc_context_parse_spirv(rawContext, words.data(), words.size(), &ir) == SPVC_SUCCESS &&
                 spvc_context_create_compiler(rawContext, backend, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP,
                                              &compiler) == SPVC_SUCCESS &&
                 spvc_compiler_create_compiler_options(compiler, &options) == SPVC_SUCCESS;
    if (ready && language == Language::Msl)
        ready = spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_MSL_VERSION,
                                               SPVC_MAKE_MSL_VERSION(2, 0, 0)) == SPVC_SUCCESS &&
                bindBuffer(compiler, SPVC_MSL_PUSH_CONSTANT_DESC_SET, SPVC_MSL_PUSH_CONSTANT_BINDING,
                           kGridBufferIndex) &&
                bindBuffer(compiler, spirv::interface::kHeightSet, spirv::interface::kHeightBinding,
                           kHeightBufferIndex) &&
                // A binding that the module does not have is never looked up.
                bindBuffer(compiler, spirv::interface::kGradientSet, spirv::interface::kGradientBinding,
                           kGradientBufferIndex);
    if (ready && language == Language::Glsl450)
        ready = spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 450) == SPVC_SUCCESS &&
                spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_VULKAN_SEMANTICS, SPVC_TRUE) ==
                    SPVC_SUCCESS;
    const char* source = nullptr;
    // With `ready` false nothing further is called, as `compiler` and `options` may still be null.
    if (!ready || spvc_compiler_install_compiler_options(compiler, options) != SPVC_SUCCESS ||
        spvc_compiler_compile(compiler, &source) != SPVC_SUCCESS || !source) {
        reportError(rawContext, diagnostics);
        return nullopt;
    }
    // Copied, because `source` points into memory of the context, which goes when this function
    // returns.
    return std::string(source);
}

} // namespace orv::msl
