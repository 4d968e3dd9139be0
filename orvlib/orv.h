#pragma once

/// The library's entry point: compile a terrain document to a shader, with
/// every message handed back instead of written anywhere.
///
///     orv::CompileResult result = orv::compile(documentText);
///     for (const orv::Diagnostic& message : result.diagnostics)
///         std::cerr << message.text;
///     if (result.shader)
///         useShader(*result.shader);

#include "api.h"
#include "codegen/emission.h"
#include "diagnostics.h"
#include "glsl/functionsignature.h"
#include "glsl/target.h"
#include "optional.h"
#include "target.h"

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orv {

namespace cpu {
class Evaluator;
} // namespace cpu

class InputLink;
class Module;
class ModuleType;
class OutputLink;
class TypeManager;

/// The version of the library and of the `orv` command, "MAJOR.MINOR.PATCH".
ORV_API std::string_view getVersion();

struct CompileOptions {
    /// The module type to compile; empty for the document's first.
    std::string typeName;
    /// The language and dialect: a glsl::Target, ShaderTarget::hlsl() or
    /// ShaderTarget::wgsl().
    ShaderTarget target = glsl::Target::Glsl;
    /// How the modules of the document's own types are written: their types'
    /// graphs in place (the default), or calls of one function per type.
    Emission emit = Emission::Inline;
    /// Whether the noise library comes with the function (the default), is
    /// left out (for a program that holds it once, from compileNoiseLibrary),
    /// or is the whole text: then compile() takes an empty document text and
    /// gives compileNoiseLibrary's result.
    glsl::LibraryPlacement library = glsl::LibraryPlacement::Include;
    /// In front of every global name the shader defines but the height
    /// function's: the noise library's functions (definitions and calls) and
    /// the functions of Emission::Functions. It must start GLSL names (ASCII
    /// letters, digits and _, not a digit first, no gl_, GL_ or __); empty for
    /// none.
    std::string prefix;
    /// The height function's name, a GLSL name that no other global name of
    /// the shader takes; empty for the compiled type's name.
    std::string functionName;
    /// Without it, the target's #version line is left out (es300 keeps its
    /// precision line), for frameworks that write their own.
    bool versionLine = true;
    /// The function's parameters: the position and the height alone (the
    /// default), or every input and output of the type.
    glsl::Signature signature = glsl::Signature::Height;
    /// How messages call the document ("Error: Couldn't parse document: ...").
    std::string documentName = "document";
    /// The longest text read, in bytes; a longer one is refused before it is
    /// parsed. The default, 512 MiB, is 60 times a flat document of 100,000
    /// modules (8.6 MiB) and above one of 5.6 million (480 MiB), where the
    /// reader's limit of links stops it, while a text without end (a pipe,
    /// /dev/zero) costs no more memory than that before it is refused.
    std::size_t maxDocumentSize = std::size_t(512) << 20;
    /// Whether messages help beyond the texts the command's one-argument
    /// form has always written: the reader's hints (`No module type named
    /// ... (did you mean "fbm2"?)`, the form a value takes), warnings of
    /// members that no document element has and of module names used
    /// twice, and a note for each type of the document that hides a later
    /// built-in type of its name. The one-argument form turns it off.
    bool hints = true;
    /// Whether the shader also has the gradient function after the height
    /// function: `void NAME_gradient(<the height function's parameters>, out
    /// vec2 gradient)`, the same height and its exact derivatives along
    /// pos.x and pos.y. With LibraryPlacement::Only, the library's gradient
    /// parts are written too, for such shaders without their library. The
    /// spirv and msl compute shaders call it and write the gradients into a
    /// second buffer, set 0 binding 1 (Metal's buffer 2).
    bool gradient = false;
};

/// A port of the compiled type, as a program that binds it sees it.
struct PortDescription {
    std::string name;
    /// 1 for a float, 2 to 4 for a vector.
    unsigned components = 1;
    /// An input's default, one number per component; empty for an output.
    std::vector<float> defaultValue;
};

/// The compiled type in plain values, for a program that has the installed
/// headers only.
struct TypeDescription {
    std::string name;
    /// In order; the first takes the position.
    std::vector<PortDescription> inputs;
    /// In order; the first gives the height.
    std::vector<PortDescription> outputs;
};

/// The function a shader defines, as a host binds it: its name, its
/// parameters in the order of its text (every `in` parameter, then every
/// `out` parameter; with the height signature the position, named
/// "pos_orv_id_0", and "height"), and every global name the shader defines,
/// in the order of the text, the function's own last.
struct FunctionDescription {
    std::string name;
    std::vector<PortDescription> inputs;
    std::vector<PortDescription> outputs;
    std::vector<std::string> definedNames;
    /// With CompileOptions::gradient, the gradient function's name (the
    /// function's and "_gradient"; its parameters those above and `out vec2
    /// gradient`); else empty.
    std::string gradientName;
};

/// A document read into the model, with the module type to compile chosen:
/// what every back end starts from.
class ORV_API Terrain {
public:
    /// Reads `text` and chooses the type that `options` names. Null, after its
    /// messages, when the document cannot be read (a text longer than
    /// `options.maxDocumentSize` included) or has no such type.
    static std::unique_ptr<Terrain> read(std::string text, const CompileOptions& options, DiagnosticSink& diagnostics);

    ~Terrain();
    Terrain(const Terrain&) = delete;
    Terrain& operator=(const Terrain&) = delete;

    const ModuleType& getType() const { return *m_type; }
    /// The compiled type's name and ports.
    TypeDescription describe() const;
    const TypeManager& getTypes() const { return *m_types; }
    /// The JSON pointer of the document element a type was read from.
    optional<std::string> getPointerOf(const ModuleType& type) const;

    /// The GLSL shader of the type, after the GLSL back end's checks; nothing,
    /// after their message, when it cannot be made.
    optional<std::string> generateGlsl(glsl::Target target, DiagnosticSink& diagnostics,
                                       Emission emission = Emission::Inline,
                                       glsl::Signature signature = glsl::Signature::Height) const;
    /// The same shader, written to `out` in parts as it is generated, so that
    /// it is never held whole. False, after the message and with nothing
    /// written, when it cannot be made; a failed write shows in `out`'s state.
    bool writeGlsl(std::ostream& out, glsl::Target target, DiagnosticSink& diagnostics,
                   Emission emission = Emission::Inline, glsl::Signature signature = glsl::Signature::Height) const;
    /// The shader as `options` write it: target, emission, signature,
    /// library, prefix, function name and version line (the type is this
    /// terrain's), after the checks of the target's back end; its language is
    /// the target's (the names are older than HLSL).
    optional<std::string> generateGlsl(const CompileOptions& options, DiagnosticSink& diagnostics) const;
    bool writeGlsl(std::ostream& out, const CompileOptions& options, DiagnosticSink& diagnostics) const;
    /// The same as generateGlsl and writeGlsl with `options`, for any target.
    optional<std::string> generateShader(const CompileOptions& options, DiagnosticSink& diagnostics) const;
    bool writeShader(std::ostream& out, const CompileOptions& options, DiagnosticSink& diagnostics) const;
    /// The height function's name with `options`: theirs, or the type's.
    std::string getFunctionName(const CompileOptions& options) const;
    /// Every global name that the shader with `options` defines, in the
    /// order of the text: the noise library's functions (with the prefix;
    /// none when the library is left out), the functions of
    /// Emission::Functions, then the height function.
    std::vector<std::string> listDefinedNames(const CompileOptions& options) const;
    /// The function of the shader with `options`; without parameters when the
    /// type cannot become one (its error comes from generateGlsl).
    FunctionDescription describeFunction(const CompileOptions& options) const;

    /// The parameters of the function that generateGlsl writes with
    /// `signature`, in the order of its text (the list the text is written
    /// from); empty when the type has no input for the position or no output
    /// for the height.
    std::vector<glsl::FunctionParameter> getFunctionParameters(glsl::Signature signature) const;

    /// With the height signature, warns once for each input of the type beyond
    /// the first ("Warning: Input "NAME" of module type "T" keeps its default
    /// VALUE; --signature full makes it a parameter") and each output beyond
    /// the first ("... is not written; ..."), at the JSON pointer of the port;
    /// with the full signature, nothing. compile() and the command line's
    /// option forms report them; its one-argument form does not.
    void checkSignature(glsl::Signature signature, DiagnosticSink& diagnostics) const;

    /// Warns of the constants with which the GPU's heights are undefined or
    /// may differ from the CPU evaluator's: a noise seed that is not an
    /// integer, mod by 0, smoothstep with equal edges, pow of a negative base
    /// or of 0 by an exponent of 0 or less; each at the JSON pointer of the
    /// input. The shader does not change. compile() and the command line's
    /// option forms report them; its one-argument form does not.
    void checkParity(DiagnosticSink& diagnostics) const;

    /// The type's CPU evaluator (cpu/evaluator.h), which computes the shader's
    /// heights on the CPU; null, after its message, when the CPU back end
    /// cannot evaluate the type.
    std::unique_ptr<cpu::Evaluator> createEvaluator(DiagnosticSink& diagnostics) const;
    /// The same evaluator, which also takes values for every input of the type
    /// beyond the position and computes every output (the full signature's
    /// function on the CPU): the type is compiled twice, once as above.
    std::unique_ptr<cpu::Evaluator> createFullEvaluator(DiagnosticSink& diagnostics) const;
    /// The evaluator of createEvaluator that also computes the height's exact
    /// gradient (cpu::Evaluator::heightGradientGrid and the like): the type is
    /// compiled twice, once as above.
    std::unique_ptr<cpu::Evaluator> createGradientEvaluator(DiagnosticSink& diagnostics) const;
    /// The evaluator of createFullEvaluator that also computes the height's
    /// exact gradient with the values of the inputs beyond the position (the
    /// full signature's NAME_gradient on the CPU): the type is compiled four
    /// times.
    std::unique_ptr<cpu::Evaluator> createFullGradientEvaluator(DiagnosticSink& diagnostics) const;

private:
    Terrain() = default;
    /// Whether the GLSL back end's checks pass; their message when not. The
    /// graph's order, when they sorted it, in `walkOrder`.
    bool canGenerateGlsl(const CompileOptions& options, DiagnosticSink& diagnostics,
                         optional<std::vector<const Module*>>& walkOrder) const;
    /// The same for the HLSL back end's checks.
    bool canGenerateHlsl(const CompileOptions& options, DiagnosticSink& diagnostics,
                         optional<std::vector<const Module*>>& walkOrder) const;
    /// The same for the WGSL back end's checks.
    bool canGenerateWgsl(const CompileOptions& options, DiagnosticSink& diagnostics,
                         optional<std::vector<const Module*>>& walkOrder) const;
    /// Whether the checks of the target's back end pass; their message when not.
    bool canGenerate(const CompileOptions& options, DiagnosticSink& diagnostics,
                     optional<std::vector<const Module*>>& walkOrder) const;
    enum class EvaluatorKind { Height, Full, Gradient, FullGradient };
    std::unique_ptr<cpu::Evaluator> makeEvaluator(EvaluatorKind kind, DiagnosticSink& diagnostics) const;

    std::unique_ptr<TypeManager> m_types;
    const ModuleType* m_type = nullptr;
    std::unordered_map<const ModuleType*, int> m_positions;
    /// Per type whose graph does not hold its modules in the document's order,
    /// their positions in "modules" in the graph's order.
    std::unordered_map<const ModuleType*, std::vector<unsigned>> m_moduleOrders;
};

struct CompileResult {
    /// The shader text; nothing when the document could not be compiled.
    optional<std::string> shader;
    /// The name of the shader's height function: the compiled type's.
    std::string functionName;
    /// The function the shader defines, when there is a shader.
    optional<FunctionDescription> function;
    /// Every message, in the order the command line writes them.
    std::vector<Diagnostic> diagnostics;
};

/// Reads the document `text` and compiles the chosen type for the target.
/// Writes nothing to standard output or standard error.
ORV_API CompileResult compile(std::string text, const CompileOptions& options = {});

/// The noise library alone, as `options.target`, `options.prefix` and
/// `options.versionLine` write it, for a program that takes several shaders
/// compiled with glsl::LibraryPlacement::Omit; the other options do not
/// matter. No shader, after its message, for a prefix that cannot start GLSL
/// names.
ORV_API CompileResult compileNoiseLibrary(const CompileOptions& options);

} // namespace orv
