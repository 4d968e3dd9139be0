#pragma once

#include "codegen/inlinegenerator.h"
#include "wgsl/noiselibrary.h"
#include "model/builtintype.h"

#include <string>
#include <string_view>
#include <vector>

namespace orv {
class Module;
class ModuleType;
}

namespace orv::wgsl {

/// The inline generator for WGSL: its type keywords and declarations, calls
/// that pass outputs as pointers, float literals always with a point, and a fixed WGSL body for
/// each built-in module type, followed by its derivative rule when it carries
/// derivatives. Identifiers are "orv_id_" and a number, as in
/// every text back end.
class WgslGenerator : public InlineGenerator {
public:
    /// The bodies call the noise library's functions with `libraryPrefix` in
    /// front of their names.
    explicit WgslGenerator(std::string_view libraryPrefix = {});
    WgslGenerator(const WgslGenerator&) = delete;
    WgslGenerator& operator=(const WgslGenerator&) = delete;

    /// A body from the table for a built-in type (by its identity); an empty
    /// body for the internal "inputs" and "outputs" types; otherwise (a
    /// document's own type, whatever its name) the base's choice.
    std::unique_ptr<ModuleGenerator> getModuleGenerator(const Module& module) override;
    /// "f32", "vec2<f32>" to "vec4<f32>", or "UNKNOWN_TYPE".
    void genTypeKeyword(const SignalType& type, std::ostream& os) override;
    /// The base's literals, always with a point, and FLT_MAX in hexadecimal.
    void genValue(const SignalValue& value, std::ostream& os) override;
    /// "var NAME: TYPE;".
    void genDeclaration(const Declaration& declaration, std::ostream& os) override;
    /// "NAME(in, ..., &out, ...);": the outputs through pointers.
    void genFunctionCall(const FunctionCall& call, std::ostream& os) override;

private:
    /// The table's bodies by built-in index: its own texts, or those of
    /// m_prefixedTexts, which are never moved.
    std::vector<std::string_view> m_bodyTexts;
    /// The `once` texts of the derivative rules, prefixed like the bodies.
    std::vector<std::string_view> m_derivativeOnces;
    std::vector<std::string> m_prefixedTexts;
};

/// Whether the WGSL back end has a body for the built-in: every one has.
bool hasBody(BuiltinType type);

/// The functions (WGSL built-ins and the library's, unprefixed) that any
/// body of the table or the library calls: a name of the shader's could hide one.
const std::vector<std::string_view>& listCalledFunctions();

/// The functions that the derivative rules and the library's gradient parts
/// call, unprefixed: what a gradient function calls beside listCalledFunctions.
const std::vector<std::string_view>& listGradientCalledFunctions();

/// The library parts beyond the fixed ones that the bodies of `modules` call,
/// and those of the modules of every composite type they use.
LibraryParts findCalledLibraryParts(const std::vector<const Module*>& modules);

/// The gradient parts (with the parts they need) that the derivative rules of
/// the same modules call: what a shader's gradient function adds to it.
LibraryParts findCalledGradientParts(const std::vector<const Module*>& modules);

} // namespace orv::wgsl
