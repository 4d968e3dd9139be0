#pragma once

#include "codegen/emission.h"
#include "glsl/functionsignature.h"
#include "glsl/target.h"
#include "optional.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace orv {
class DiagnosticSink;
class InputLink;
class Module;
class ModuleType;
class OutputLink;
} // namespace orv

namespace orv::glsl {

/// How generateShader and writeShader write the shader.
struct ShaderOptions {
    Target target = Target::Glsl;
    Emission emission = Emission::Inline;
    /// Whether the noise library is written in front of the function, left
    /// out, or written alone.
    LibraryPlacement library = LibraryPlacement::Include;
    /// In front of every global name the shader defines but the function's:
    /// the noise library's functions, at their definitions and every call,
    /// and the type functions. isUsableNamePrefix when not empty.
    std::string prefix;
    /// Without it, the target's preamble lacks its #version line.
    bool versionLine = true;
    /// Which ports the function takes and gives; the calls given two links
    /// write the height signature whatever this says.
    Signature signature = Signature::Height;
    /// When given, Module::getDependenciesSorted of the function's ports, as
    /// findShaderProblem hands it out for the same signature, so that it is
    /// not sorted again.
    optional<std::vector<const Module*>> walkOrder;
    /// Whether the shader also has the gradient function, after the height
    /// function: `void NAME_gradient(<the height function's parameters>,
    /// out vec2 gradient)`, the height and its derivatives along pos.x and
    /// pos.y; with Emission::Functions each type function has a gradient twin.
    bool gradient = false;
    /// Where a module type that the generator has no body for is reported
    /// ("ERROR: No policy for module of type: NAME\n"); with none, nowhere.
    DiagnosticSink* diagnostics = nullptr;
};

/// The whole shader: the target's preamble, the noise library (as
/// `options.library` places it: with LibraryPlacement::Only, the preamble and
/// the library are the whole text), then the function
/// `void functionName(in vec2 pos, out float height)` whose body is the graph
/// between `positionInput`, fed by the position, and `heightOutput`, whose
/// value becomes the height. With Emission::Functions, each composite type
/// that the graph uses, directly or through others, is a function of its own,
/// written between the library and that function, every one before its
/// callers, and called where a module of the type is; with Emission::Inline,
/// every such module has its type's graph written out in place. Writes nothing
/// itself: a module type without a body is reported to `options.diagnostics`.
std::string generateShader(const InputLink& positionInput, const OutputLink& heightOutput, std::string functionName,
                           ShaderOptions options);
/// The shader of the composite `type`, its function's parameters those of
/// listFunctionParameters for `options.signature`: with Signature::Height the
/// text of the call above with the type's first input and first output.
/// Precondition: findShaderProblem passes for the type and the signature.
std::string generateShader(const ModuleType& type, std::string functionName, ShaderOptions options);
/// With the default options: desktop GLSL, every module inlined.
std::string generateShader(const InputLink& positionInput, const OutputLink& heightOutput, std::string functionName);

/// The same text as generateShader, written to `out` in parts as it is
/// generated, so that the whole text is never held in memory. Whether every
/// part was written; after a failed write nothing more is.
bool writeShader(const InputLink& positionInput, const OutputLink& heightOutput, std::string functionName,
                 std::ostream& out, ShaderOptions options = {});
/// The same text as generateShader of the type, written in parts.
bool writeShader(const ModuleType& type, std::string functionName, std::ostream& out, ShaderOptions options = {});

/// The text of LibraryPlacement::Only, for the target, prefix and version line
/// of `options`: the preamble and the noise library, with `options.gradient`
/// its gradient parts too (for shaders with gradient functions and the
/// library left out).
std::string generateNoiseLibrary(const ShaderOptions& options);

/// A global name that a shader defines.
struct DefinedName {
    enum class Kind {
        /// One of the noise library's functions (mod289 has two overloads).
        NoiseFunction,
        /// The function of a module type, with Emission::Functions.
        TypeFunction,
        /// The function that computes the height.
        HeightFunction,
        /// The function that computes the height with its gradient.
        GradientFunction,
    };
    std::string name;
    Kind kind = Kind::NoiseFunction;
    /// The type of a TypeFunction; otherwise null.
    const ModuleType* type = nullptr;
};

/// Every global name that generateShader of `type` with these arguments
/// defines, in the order of the text: the library's functions (unless left
/// out), the type functions, the height function (unless the library is
/// alone). Precondition: findShaderProblem passes for the type.
std::vector<DefinedName> listDefinedNames(const ModuleType& type, const std::string& functionName,
                                          const ShaderOptions& options);

} // namespace orv::glsl
