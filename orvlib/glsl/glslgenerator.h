#pragma once

#include "codegen/inlinegenerator.h"
#include "glsl/target.h"
#include "model/pointertable.h"

#include <string_view>

namespace orv {
class ModuleType;
}

namespace orv::glsl {

/// The inline generator for GLSL: its type keywords, and a fixed GLSL body for
/// each built-in module type. Identifiers are "orv_id_" and a number.
class GlslGenerator : public InlineGenerator {
public:
    explicit GlslGenerator(Target target = Target::Glsl);

    /// A body from the table for a built-in type named in it; an empty body for
    /// the internal "inputs" and "outputs" types; otherwise (a document's own
    /// type, whatever its name) the base's choice.
    std::unique_ptr<ModuleGenerator> getModuleGenerator(const Module& module) override;
    /// "float", "vec2" to "vec4", or "UNKNOWN_TYPE".
    void genTypeKeyword(const SignalType& type, std::ostream& os) override;

private:
    /// The table's body of a built-in type, or null: searched once per type.
    const std::string_view* findBody(const ModuleType& type);

    struct FoundBody {
        bool searched = false;
        const std::string_view* text = nullptr;
    };
    PointerTable<ModuleType, FoundBody> m_bodies;
};

} // namespace orv::glsl
