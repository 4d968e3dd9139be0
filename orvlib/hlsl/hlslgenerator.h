#pragma once

#include "codegen/inlinegenerator.h"
#include "hlsl/noiselibrary.h"
#include "model/builtintype.h"

#include <string>
#include <string_view>
#include <vector>

namespace orv {
class Module;
class ModuleType;
}

namespace orv::hlsl {

/// The inline generator for HLSL: its type keywords, and a fixed HLSL body for
/// each built-in module type. Identifiers are "orv_id_" and a number, as in
/// every text back end.
class HlslGenerator : public InlineGenerator {
public:
    /// The bodies call the noise library's functions with `libraryPrefix` in
    /// front of their names.
    explicit HlslGenerator(std::string_view libraryPrefix = {});
    HlslGenerator(const HlslGenerator&) = delete;
    HlslGenerator& operator=(const HlslGenerator&) = delete;

    /// A body from the table for a built-in type (by its identity), followed
    /// by its derivative rule when derivatives are carried; an empty body for
    /// the internal "inputs" and "outputs" types; otherwise (a document's own
    /// type, whatever its name) the base's choice.
    std::unique_ptr<ModuleGenerator> getModuleGenerator(const Module& module) override;
    /// "float", "float2" to "float4", or "UNKNOWN_TYPE".
    void genTypeKeyword(const SignalType& type, std::ostream& os) override;
    /// 0.0, or a vector of as many zeros ("float2(0.0, 0.0)"): HLSL makes no
    /// vector of one scalar, and a cast would bind looser than a swizzle
    /// after it.
    void genZero(const SignalType& type, std::ostream& os) override;

private:
    /// The table's bodies by built-in index: its own texts, or those of
    /// m_prefixedTexts, which are never moved.
    std::vector<std::string_view> m_bodyTexts;
    /// The `once` texts of the derivative rules, prefixed like the bodies.
    std::vector<std::string_view> m_derivativeOnces;
    std::vector<std::string> m_prefixedTexts;
};

/// Whether the HLSL back end has a body for the built-in: every one has.
bool hasBody(BuiltinType type);

/// The functions (HLSL intrinsics and the library's, unprefixed) that any
/// body of the table calls: a variable of such a name could hide one.
const std::vector<std::string_view>& listCalledFunctions();

/// The functions that any derivative rule calls, in a gradient function.
const std::vector<std::string_view>& listGradientCalledFunctions();

/// The library parts beyond the fixed ones that the bodies of `modules` call,
/// and those of the modules of every composite type they use.
LibraryParts findCalledLibraryParts(const std::vector<const Module*>& modules);

/// The gradient parts (with the parts they need) that the derivative rules of
/// the same modules call: what a shader's gradient function adds to it.
LibraryParts findCalledGradientParts(const std::vector<const Module*>& modules);

} // namespace orv::hlsl
