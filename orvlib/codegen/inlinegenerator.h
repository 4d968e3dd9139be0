#pragma once

#include "codegen/bindings.h"
#include "codegen/bodytemplatecache.h"
#include "codegen/derivatives.h"
#include "codegen/floatliteral.h"
#include "codegen/modulegenerator.h"
#include "model/signalvalue.h"
#include "optional.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace orv {

class Assignment;
class Declaration;
class DiagnosticSink;
class FunctionCall;
class InputLink;
class Module;
class ModuleType;
class OutputLink;
class SignalType;
class TypeFunctions;
class Variable;

/// The language-neutral emitter: turns a module graph into one block of
/// straight-line code in which every module, composite ones included, is
/// written out in place and values travel through uniquely named variables.
/// A target language supplies the type keywords and the bodies of its built-in
/// module types; everything else is fixed here. One generator makes one text.
class InlineGenerator {
public:
    explicit InlineGenerator(std::string idPrefix,
                             FloatLiteral::Style literalStyle = FloatLiteral::Style::Shortest);
    InlineGenerator(const InlineGenerator&) = delete;
    InlineGenerator& operator=(const InlineGenerator&) = delete;

    /// The module generator for one emission of `module`: for a composite
    /// type, a call of its function when callTypeFunctions gave it one, else a
    /// composite inliner; for any other type an error ("ERROR: No policy for
    /// module of type: NAME\n") to the sink of reportTo, if any, and a
    /// generator with the body "//empty body\n".
    virtual std::unique_ptr<ModuleGenerator> getModuleGenerator(const Module& module);
    virtual void genTypeKeyword(const SignalType& type, std::ostream& os) = 0;
    virtual void genDeclaration(const Declaration& declaration, std::ostream& os);
    virtual void genAssignment(const Assignment& assignment, std::ostream& os);
    virtual void genVariable(const Variable& variable, std::ostream& os);
    /// A scalar as its bare component, a vector as keyword(c0, c1, ...), each
    /// component a FloatLiteral in the generator's style.
    virtual void genValue(const SignalValue& value, std::ostream& os);
    virtual void genFunctionCall(const FunctionCall& call, std::ostream& os);

    /// Where the generator reports what it cannot write; null (the start) for
    /// nowhere. `diagnostics` must outlive its use by the generator.
    void reportTo(DiagnosticSink* diagnostics) { m_diagnostics = diagnostics; }

    /// The prefix followed by the number of identifiers made before: unique
    /// within this generator.
    std::string getUniqueId();

    /// The unlinked value of `link`, held by the generator until its next call:
    /// one value per width is refilled in place, so that writing the defaults
    /// of a large graph allocates nothing per input.
    const SignalValue& readUnlinkedValue(const InputLink& link);

    /// From now on, a module of a type that `functions` has a function for is
    /// written as a call of that function. `functions` must outlive the
    /// generator's use.
    void callTypeFunctions(const TypeFunctions& functions) { m_typeFunctions = &functions; }

    /// Writes, in dependency order, one code block per module that the output
    /// links of `outputBindings` depend on, not looking past the input links of
    /// `inputBindings`. The caller declares and sets every variable of
    /// `inputBindings`; the variables of `outputBindings` are declared here, at
    /// the level of the written code.
    void genModules(const InputBindings& inputBindings, const OutputBindings& outputBindings, std::ostream& os);

    /// The order that genModules would sort for exactly one output binding of
    /// `output` and one input binding of `input`, known to the caller: the
    /// first such call takes it instead of sorting again.
    void useWalkOrder(const OutputLink& output, const InputLink& input, std::vector<const Module*> order);

    /// Writes what `genBody(os)` writes, the inlined body of a module of the
    /// composite `type`: the same text for every module of the type but for
    /// the identifiers it draws from this generator, so that after a few it is
    /// copied from a template of the type's body (BodyTemplateCache).
    void genCompositeBody(const ModuleType& type, std::ostream& os, const std::function<void(std::ostream&)>& genBody)
    {
        if (m_derivatives)
            genBody(os);
        else
            m_bodyTemplates.write(type, m_idCounter, m_idPrefix, os, genBody);
    }

    /// From now on, every value that depends on the position carries its
    /// derivatives along both axes of the position in variables of their own
    /// (getDerivativeName), written beside the value: the blocks' ports, the
    /// bindings between them, the boundaries of composite types. Which do is
    /// followed in `getDerivativeCarriers`; the caller marks the variables it
    /// binds. Composite bodies are then written out each time, not copied from
    /// the templates of bodies without derivatives.
    void carryDerivatives() { m_derivatives.emplace(); }
    bool carriesDerivatives() const { return bool(m_derivatives); }
    /// Null unless carryDerivatives was called.
    DerivativeCarriers* getDerivativeCarriers() { return m_derivatives ? &*m_derivatives : nullptr; }
    /// Whether `variable` carries derivatives (never without carryDerivatives).
    bool carriesDerivatives(const std::string& variable) const
    {
        return m_derivatives && m_derivatives->carries(variable);
    }

    /// Declares `name` of `type` and, when `carries` (and derivatives are
    /// carried), its two derivative variables, marking it either way.
    void genCarrierDeclaration(const SignalType& type, const std::string& name, bool carries, std::ostream& os);
    /// `lhs = rhs;` and, when derivatives are carried and `lhs` was declared
    /// with them, its derivatives: those of `rhs`, or zero when it carries
    /// none.
    void genCarrierCopy(const SignalType& type, const std::string& lhs, const std::string& rhs, std::ostream& os);
    /// The zero value of `type` in the generator's spelling: 0.0, or the
    /// keyword and (0.0).
    virtual void genZero(const SignalType& type, std::ostream& os);

    /// Bounds the templates of composite bodies; zero limits keep none.
    void limitBodyTemplates(BodyTemplateCache::Limits limits) { m_bodyTemplates.setLimits(limits); }

protected:
    // Never destroyed through a pointer to the base.
    ~InlineGenerator() = default;

private:
    void genModule(const Module& module, const InputBindings& inputBindings, const OutputBindings& outputBindings,
                   std::ostream& os);
    void genOutputDeclarations(const OutputBindings& outputBindings, const InputBindings& inputBindings,
                               std::ostream& os);
    void genInputDeclarations(const Module& module, const InputBindings& inputBindings, std::ostream& os);
    void genInputAssignments(const InputBindings& inputBindings, std::ostream& os);
    void genOutputAssignments(const OutputBindings& outputBindings, std::ostream& os);

    std::string m_idPrefix;
    std::int64_t m_idCounter = 0;
    // By width.
    std::vector<SignalValue> m_unlinkedValues;
    FloatLiteral::Style m_literalStyle;
    const TypeFunctions* m_typeFunctions = nullptr;
    DiagnosticSink* m_diagnostics = nullptr;
    struct KnownWalk {
        const OutputLink* output;
        const InputLink* input;
        std::vector<const Module*> order;
    };
    optional<KnownWalk> m_knownWalk;
    BodyTemplateCache m_bodyTemplates;
    optional<DerivativeCarriers> m_derivatives;
};

} // namespace orv
