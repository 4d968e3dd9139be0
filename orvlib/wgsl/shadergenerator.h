#pragma once

#include "codegen/emission.h"
#include "optional.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace orv {
class DiagnosticSink;
class Module;
class ModuleType;
} // namespace orv

namespace orv::wgsl {

/// The name of the gradient function's last parameter.
constexpr const char* kGradientParameter = "gradient";

/// How generateShader and writeShader write the shader.
struct ShaderOptions {
    Emission emission = Emission::Inline;
    /// Whether the noise library is written in front of the function; without
    /// it, the program that takes several shaders holds it once.
    bool withLibrary = true;
    /// In front of every global name the shader defines but the function's;
    /// isUsableNamePrefix when not empty.
    std::string prefix;
    /// Every input of the type in and every output out, named after the
    /// ports; otherwise the position in and the height out.
    bool fullSignature = false;
    /// When given, the order findShaderProblem handed out for the same
    /// signature, so that it is not sorted again.
    optional<std::vector<const Module*>> walkOrder;
    /// Whether the shader also has the gradient function, after the height
    /// function: `fn NAME_gradient(<the height function's parameters>,
    /// gradient: ptr<function, vec2<f32>>)`, the height and its derivatives
    /// along pos.x and pos.y; with Emission::Functions each type function has
    /// a gradient twin.
    bool gradient = false;
    /// Where a module type without a body is reported; with none, nowhere.
    DiagnosticSink* diagnostics = nullptr;
};

/// The WGSL shader of the composite `type`: the noise library, then with
/// Emission::Functions a function per composite type it uses (each before its
/// callers), then `fn functionName(pos: vec2<f32>, height: ptr<function, f32>)`
/// or the full signature's function. Precondition: findShaderProblem passes.
std::string generateShader(const ModuleType& type, std::string functionName, ShaderOptions options);

/// The same text, written to `out` in parts as it is generated. Whether every
/// part was written.
bool writeShader(const ModuleType& type, std::string functionName, std::ostream& out, ShaderOptions options);

/// The whole noise library, with `prefix` in front of its names; with
/// `gradient` its gradient parts too (for shaders with gradient functions and
/// the library left out).
std::string generateNoiseLibrary(const std::string& prefix, bool gradient = false);

/// Every global name that generateShader of `type` with these arguments
/// defines, in the order of the text: the library's functions (unless left
/// out), the type functions, the height function, then with the gradient the
/// type functions' gradient twins and the gradient function.
std::vector<std::string> listDefinedNames(const ModuleType& type, const std::string& functionName,
                                          const ShaderOptions& options);

} // namespace orv::wgsl
