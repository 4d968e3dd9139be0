#include "codegen/inlinegenerator.h"

#include "codegen/compositecallgenerator.h"
#include "codegen/compositemodulegenerator.h"
#include "codegen/concretemodulegenerator.h"
#include "codegen/floatliteral.h"
#include "codegen/functioncall.h"
#include "codegen/graphwalk.h"
#include "codegen/simplebodygenerator.h"
#include "codegen/statements.h"
#include "codegen/syntaxnodes.h"
#include "codegen/textwriter.h"
#include "codegen/typefunctions.h"
#include "codegen/unlinkedvaluedefaultsgenerator.h"
#include "diagnostics.h"
#include "model/inputlink.h"
#include "model/module.h"
#include "model/moduleinput.h"
#include "model/moduleoutput.h"
#include "model/moduletype.h"
#include "model/outputlink.h"
#include "printablename.h"

#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

namespace orv {

namespace {

// A macro rather than a constant, so that it joins the neighbouring literals at compile time and
// ModuleLines::write receives a single array of known size.
#define ORV_BAR "//////////////////////////////////////////\n"

// The names of a module and of its type, as its three comment lines quote
// them: checked for bytes to escape once per module, not once per line.
class ModuleLines {
public:
    explicit ModuleLines(const Module& module)
        : m_name(module.getName()), m_type(module.getType().getName()),
          m_plain(isPrintableAsIs(m_name) && isPrintableAsIs(m_type))
    {
    }

    // `prefix`, then the quoted module name and type name, and `suffix`.
    // Made for each pair of literals, with their sizes known; out of line,
    // since the blocks of composite types nest as deep as the types, and the
    // lines would only grow each block's frame.
    template <std::size_t PrefixSize, std::size_t SuffixSize>
    [[gnu::noinline]] void write(const char (&prefix)[PrefixSize], const char (&suffix)[SuffixSize],
                                 TextWriter& out) const
    {
        // The array size counts the terminating null, which must not reach the text: "ab" has size
        // 3 and gives a view of 2.
        const std::string_view before(prefix, PrefixSize - 1);
        const std::string_view after(suffix, SuffixSize - 1);
        if (m_plain) {
            out << before << m_name << "\" of type \"" << m_type << after;
            return;
        }
        // Escaped: a control byte would end the comment line or garble it.
        out << before << PrintableName{m_name} << "\" of type \"" << PrintableName{m_type} << after;
    }

private:
    // Both views own nothing, so the module's and the type's names must stay alive and unchanged
    // while this object is in use.
    std::string_view m_name;
    std::string_view m_type;
    bool m_plain;
};

} // namespace

InlineGenerator::InlineGenerator(std::string idPrefix, FloatLiteral::Style literalStyle)
    : m_idPrefix(std::move(idPrefix)), m_literalStyle(literalStyle)
{
}

std::unique_ptr<ModuleGenerator> InlineGenerator::getModuleGenerator(const Module& module)
{
    if (module.getType().isComposite()) {
        // Without callTypeFunctions no lookup is made and each composite type is inlined; with it,
        // a type that has no function still falls through to inlining.
        if (const std::string* function = m_typeFunctions ? m_typeFunctions->findName(module.getType()) : nullptr)
            return std::make_unique<CompositeCallGenerator>(module, *function);
        return std::make_unique<CompositeModuleGenerator>(module);
    }
    if (m_diagnostics)
        m_diagnostics->error("ERROR: No policy for module of type: " + module.getType().getName() + "\n");
    // A body copied from a template does not pass through here and so repeats no error; the cache
    // is therefore told of the report, whether or not a sink is set.
    m_bodyTemplates.noteReport();
    return std::make_unique<ConcreteModuleGenerator>(
        std::make_unique<SimpleBodyGenerator>("//empty body\n", SimpleBodyGenerator::StaticText{}),
        std::make_unique<UnlinkedValueDefaultsGenerator>(module));
}

void InlineGenerator::genDeclaration(const Declaration& declaration, std::ostream& os)
{
    genTypeKeyword(declaration.getType(), os);
    TextWriter out(os);
    out << ' ';
    declaration.getVariable().gen(*this, os);
    out << ";\n";
}

// Text goes alternately straight to `os` and through `out`, which wraps the same stream, so these
// calls must stay in the order of the finished statement.
void InlineGenerator::genAssignment(const Assignment& assignment, std::ostream& os)
{
    assignment.getLhs().gen(*this, os);
    TextWriter out(os);
    out << " = ";
    assignment.getRhs().gen(*this, os);
    out << ";\n";
}

void InlineGenerator::genVariable(const Variable& variable, std::ostream& os)
{
    TextWriter(os) << variable.getName();
}

void InlineGenerator::genValue(const SignalValue& value, std::ostream& os)
{
    // A scalar reads component 0 without a check, so it must have one. Three components a, b, c
    // become keyword(a, b, c), the separator being empty before the first.
    const std::vector<float>& components = value.getComponents();
    if (value.getSignalType().getDimensionality() == 1) {
        TextWriter(os) << FloatLiteral(components[0], m_literalStyle).getText();
        return;
    }
    genTypeKeyword(value.getSignalType(), os);
    TextWriter out(os);
    out << '(';
    std::string_view separator;
    for (const float component : components) {
        out << separator << FloatLiteral(component, m_literalStyle).getText();
        separator = ", ";
    }
    out << ')';
}

void InlineGenerator::genFunctionCall(const FunctionCall& call, std::ostream& os)
{
    TextWriter out(os);
    out << call.getName() << '(';
    // Separators go between arguments only, so that a call without outputs
    // does not end its argument list in a comma.
    std::string_view separator;
    for (const Variable& input : call.getInputs()) {
        out << separator;
        genVariable(input, os);
        separator = ", ";
    }
    // The separator carries over from the inputs: inputs a, b and output c give (a, b, c), while
    // without inputs c comes first and gets no comma.
    for (const Variable& output : call.getOutputs()) {
        out << separator;
        output.gen(*this, os);
        separator = ", ";
    }
    out << ");\n";
}

std::string InlineGenerator::getUniqueId()
{
    // Each draw advances the counter, also while a template is being recorded. genCompositeBody
    // hands the same counter to the template cache, which keeps drawn and copied identifiers in
    // one numbering.
    return IdSpelling{m_idPrefix, m_bodyTemplates.isRecording()}.spell(m_idCounter++);
}

const SignalValue& InlineGenerator::readUnlinkedValue(const InputLink& link)
{
    const unsigned width = link.getModuleInput().getDefaultValue().getSignalType().getDimensionality();
    // The width is the index, so gaps are filled too: a first request for width 4 creates values
    // of widths 0 to 4, and a later one for width 2 adds nothing. Growth may move the elements,
    // which is why a returned reference cannot outlast the next call, even one for another width.
    while (m_unlinkedValues.size() <= width)
        m_unlinkedValues.emplace_back(SignalType(static_cast<unsigned>(m_unlinkedValues.size())));
    SignalValue& value = m_unlinkedValues[width];
    link.copyUnlinkedValueTo(value);
    return value;
}

void InlineGenerator::useWalkOrder(const OutputLink& output, const InputLink& input, std::vector<const Module*> order)
{
    // Replaces an order not yet taken. The links are kept as addresses, only to recognise the
    // matching call.
    m_knownWalk = KnownWalk{&output, &input, std::move(order)};
}

void InlineGenerator::genModules(const InputBindings& inputBindings, const OutputBindings& outputBindings,
                                 std::ostream& os)
{
    const auto drawVariable = [this] { return getUniqueId(); };
    const auto visit = [this, &os](const Module& module, const InputBindings& moduleInputs,
                                   const OutputBindings& moduleOutputs) {
        genModule(module, moduleInputs, moduleOutputs, os);
    };
    // The sizes are tested before element 0 is read. A call with other links or more bindings
    // sorts for itself and leaves the stored order for a later match.
    const bool known = m_knownWalk && outputBindings.size() == 1 && outputBindings[0].second == m_knownWalk->output &&
                       inputBindings.size() == 1 && inputBindings[0].second == m_knownWalk->input;
    if (!known) {
        walkGraph(inputBindings, outputBindings, drawVariable, visit);
        return;
    }
    // Taken out and cleared before the walk starts, because visiting a module can lead back into
    // genModules through its body; the running walk then keeps its own order, and the next
    // matching call sorts afresh.
    const std::vector<const Module*> order = std::move(m_knownWalk->order);
    m_knownWalk.reset();
    walkGraphInOrder(order, inputBindings, outputBindings, drawVariable, visit);
}

void InlineGenerator::genModule(const Module& module, const InputBindings& inputBindings,
                                const OutputBindings& outputBindings, std::ostream& os)
{
    // The fixed lines between two generated parts go out as one piece each.
    TextWriter out(os);
    const ModuleLines lines(module);
    lines.write(ORV_BAR "//Generating code for module \"", "\"\n" ORV_BAR "\n//output declarations\n", out);
    const std::unique_ptr<ModuleGenerator> moduleGenerator = getModuleGenerator(module);
    genOutputDeclarations(outputBindings, inputBindings, os);
    out << "{\n\n//input declarations\n";
    genInputDeclarations(module, inputBindings, os);
    out << "\n//assign unlinked values for inputs\n";
    moduleGenerator->generateDefaults(*this, os);
    out << "\n//reassign any connected inputs\n";
    genInputAssignments(inputBindings, os);
    lines.write("\n//funtion body for module \"", "\"\n", out);
    moduleGenerator->generateBody(*this, os);
    out << "//end function body\n\n//output assignments\n";
    genOutputAssignments(outputBindings, os);
    lines.write("}\n" ORV_BAR "//end of module \"", "\"\n" ORV_BAR, out);
}

// The comment lines above each group of statements are genModule's.
// With derivatives, a module's outputs carry them when any of its bound
// inputs does: a built-in's by its rule, a composite's as its graph gives them
// (zero where an output does not depend on such an input).
void InlineGenerator::genOutputDeclarations(const OutputBindings& outputBindings, const InputBindings& inputBindings,
                                            std::ostream& os)
{
    if (!m_derivatives) {
        for (const auto& [variable, output] : outputBindings)
            genVariableDeclaration(*this, output->getModuleOutput().getSignalType(), variable, os);
        return;
    }
    bool carries = false;
    for (const auto& binding : inputBindings)
        carries = carries || m_derivatives->carries(binding.first);
    for (const auto& [variable, output] : outputBindings)
        genCarrierDeclaration(output->getModuleOutput().getSignalType(), variable, carries, os);
}

void InlineGenerator::genInputDeclarations(const Module& module, const InputBindings& inputBindings, std::ostream& os)
{
    for (unsigned index = 0; index < module.getInputCount(); ++index) {
        const InputLink* link = module.getInput(index);
        const ModuleInput& port = link->getModuleInput();
        if (!m_derivatives) {
            genVariableDeclaration(*this, port.getSignalType(), port.getName(), os);
            continue;
        }
        bool carries = false;
        for (const auto& [variable, input] : inputBindings)
            carries = carries || (input == link && m_derivatives->carries(variable));
        genCarrierDeclaration(port.getSignalType(), port.getName(), carries, os);
    }
}

void InlineGenerator::genInputAssignments(const InputBindings& inputBindings, std::ostream& os)
{
    for (const auto& [variable, input] : inputBindings)
        genCarrierCopy(input->getModuleInput().getSignalType(), input->getModuleInput().getName(), variable, os);
}

void InlineGenerator::genOutputAssignments(const OutputBindings& outputBindings, std::ostream& os)
{
    for (const auto& [variable, output] : outputBindings)
        genCarrierCopy(output->getModuleOutput().getSignalType(), variable, output->getModuleOutput().getName(), os);
}

void InlineGenerator::genCarrierDeclaration(const SignalType& type, const std::string& name, bool carries,
                                            std::ostream& os)
{
    genVariableDeclaration(*this, type, name, os);
    if (!m_derivatives)
        return;
    m_derivatives->set(name, carries);
    if (!carries)
        return;
    for (const Axis axis : {Axis::X, Axis::Y})
        genVariableDeclaration(*this, type, getDerivativeName(name, axis), os);
}

void InlineGenerator::genCarrierCopy(const SignalType& type, const std::string& lhs, const std::string& rhs,
                                     std::ostream& os)
{
    genVariableCopy(*this, lhs, rhs, os);
    if (!m_derivatives)
        return;
    // An lhs declared without derivatives takes none: its value does not
    // depend on the position wherever it is read.
    if (!m_derivatives->carries(lhs))
        return;
    const bool fromCarrier = m_derivatives->carries(rhs);
    TextWriter out(os);
    for (const Axis axis : {Axis::X, Axis::Y}) {
        out << getDerivativeName(lhs, axis) << " = ";
        if (fromCarrier)
            out << getDerivativeName(rhs, axis);
        else
            genZero(type, os);
        out << ";\n";
    }
}

// Spelt as a float whatever the literal style: a zero stands where a
// derivative would, also in conditional expressions, whose two branches must
// have one type.
void InlineGenerator::genZero(const SignalType& type, std::ostream& os)
{
    if (type.getDimensionality() == 1) {
        TextWriter(os) << "0.0";
        return;
    }
    genTypeKeyword(type, os);
    TextWriter(os) << "(0.0)";
}

} // namespace orv
