#pragma once

#include "codegen/inlinegenerator.h"
#include "glsl/noiselibrary.h"
#include "glsl/target.h"
#include "model/builtintype.h"

#include <string>
#include <string_view>
#include <vector>

namespace orv {
class Module;
class ModuleType;
}

namespace orv::glsl {

/// The functions that the body of a built-in calls, in any target's text (GLSL
/// built-ins such as sin, and the noise library's): a variable of one of these
/// names hides the function wherever the body is written inside its scope.
const std::vector<std::string_view>& getCalledFunctions(BuiltinType type);

/// The functions that the derivative rule of a built-in calls, in a gradient
/// function.
const std::vector<std::string_view>& getGradientCalledFunctions(BuiltinType type);

/// The inline generator for GLSL: its type keywords, and a fixed GLSL body for
/// each built-in module type. Identifiers are "orv_id_" and a number.
class GlslGenerator : public InlineGenerator {
public:
    /// The bodies call the noise library's functions with `libraryPrefix` in
    /// front of their names.
    explicit GlslGenerator(Target target = Target::Glsl, std::string_view libraryPrefix = {});
    GlslGenerator(const GlslGenerator&) = delete;
    GlslGenerator& operator=(const GlslGenerator&) = delete;

    /// A body from the table for a built-in type (by its identity); an empty body for
    /// the internal "inputs" and "outputs" types; otherwise (a document's own
    /// type, whatever its name) the base's choice.
    std::unique_ptr<ModuleGenerator> getModuleGenerator(const Module& module) override;
    /// "float", "vec2" to "vec4", or "UNKNOWN_TYPE".
    void genTypeKeyword(const SignalType& type, std::ostream& os) override;

private:
    /// The table's body of a built-in type, or null.
    const std::string_view* findBody(const ModuleType& type) const;

    /// The table's bodies for the target, by built-in index: its own texts, or those of
    /// m_prefixedTexts, which are never moved.
    std::vector<std::string_view> m_bodyTexts;
    /// The `once` texts of the derivative rules, prefixed like the bodies.
    std::vector<std::string_view> m_derivativeOnces;
    std::vector<std::string> m_prefixedTexts;
};

/// The library parts that the bodies of `modules` call, and those of the
/// modules written for every composite type they use, directly or through
/// others: what a shader of these modules needs beside the four texts that
/// every shader has.
LibraryParts findCalledLibraryParts(const std::vector<const Module*>& modules);

/// The gradient parts (with the parts they need) that the derivative rules of
/// the same modules call: what a shader's gradient function adds to it.
LibraryParts findCalledGradientParts(const std::vector<const Module*>& modules);

} // namespace orv::glsl
