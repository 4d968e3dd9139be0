#include "codegen/inlinegenerator.h"

#include "codegen/compositemodulegenerator.h"
#include "codegen/concretemodulegenerator.h"
#include "codegen/floatliteral.h"
#include "codegen/functioncall.h"
#include "codegen/graphwalk.h"
#include "codegen/simplebodygenerator.h"
#include "codegen/statements.h"
#include "codegen/syntaxnodes.h"
#include "codegen/unlinkedvaluedefaultsgenerator.h"
#include "model/inputlink.h"
#include "model/module.h"
#include "model/moduleinput.h"
#include "model/moduleoutput.h"
#include "model/moduletype.h"
#include "model/outputlink.h"
#include "printablename.h"

#include <iostream>
#include <utility>
#include <vector>

namespace orv {

namespace {

constexpr const char* kBar = "//////////////////////////////////////////\n";

// `prefix`, then the quoted module name and type name, and a line end.
void writeModuleLine(const char* prefix, const Module& module, std::ostream& os)
{
    // Escaped: a control byte would end the comment line or garble it.
    os << prefix << '"' << PrintableName{module.getName()} << "\" of type \""
       << PrintableName{module.getType().getName()} << "\"\n";
}

} // namespace

InlineGenerator::InlineGenerator(std::string idPrefix, FloatLiteral::Style literalStyle)
    : m_idPrefix(std::move(idPrefix)), m_literalStyle(literalStyle)
{
}

std::unique_ptr<ModuleGenerator> InlineGenerator::getModuleGenerator(const Module& module)
{
    if (module.getType().isComposite())
        return std::make_unique<CompositeModuleGenerator>(module);
    std::cerr << "ERROR: No policy for module of type: " << module.getType().getName() << "\n";
    return std::make_unique<ConcreteModuleGenerator>(std::make_unique<SimpleBodyGenerator>("//empty body\n"),
                                                     std::make_unique<UnlinkedValueDefaultsGenerator>(module));
}

void InlineGenerator::genDeclaration(const Declaration& declaration, std::ostream& os)
{
    genTypeKeyword(declaration.getType(), os);
    os << " ";
    declaration.getVariable().gen(*this, os);
    os << ";\n";
}

void InlineGenerator::genAssignment(const Assignment& assignment, std::ostream& os)
{
    assignment.getLhs().gen(*this, os);
    os << " = ";
    assignment.getRhs().gen(*this, os);
    os << ";\n";
}

void InlineGenerator::genVariable(const Variable& variable, std::ostream& os)
{
    os << variable.getName();
}

void InlineGenerator::genValue(const SignalValue& value, std::ostream& os)
{
    const std::vector<float>& components = value.getComponents();
    if (value.getSignalType().getDimensionality() == 1) {
        os << FloatLiteral(components[0], m_literalStyle).getText();
        return;
    }
    genTypeKeyword(value.getSignalType(), os);
    os << "(";
    const char* separator = "";
    for (const float component : components) {
        os << separator << FloatLiteral(component, m_literalStyle).getText();
        separator = ", ";
    }
    os << ")";
}

void InlineGenerator::genFunctionCall(const FunctionCall& call, std::ostream& os)
{
    os << call.getName() << "(";
    // Separators go between arguments only, so that a call without outputs
    // does not end its argument list in a comma.
    const char* separator = "";
    for (const Variable& input : call.getInputs()) {
        os << separator;
        genVariable(input, os);
        separator = ", ";
    }
    for (const Variable& output : call.getOutputs()) {
        os << separator;
        output.gen(*this, os);
        separator = ", ";
    }
    os << ");\n";
}

std::string InlineGenerator::getUniqueId()
{
    return m_idPrefix + std::to_string(m_idCounter++);
}

void InlineGenerator::genModules(const InputBindings& inputBindings, const OutputBindings& outputBindings,
                                 std::ostream& os)
{
    walkGraph(
        inputBindings, outputBindings, [this] { return getUniqueId(); },
        [this, &os](const Module& module, const InputBindings& moduleInputs, const OutputBindings& moduleOutputs) {
            genModule(module, moduleInputs, moduleOutputs, os);
        });
}

void InlineGenerator::genModule(const Module& module, const InputBindings& inputBindings,
                                const OutputBindings& outputBindings, std::ostream& os)
{
    os << kBar;
    writeModuleLine("//Generating code for module ", module, os);
    os << kBar;
    const std::unique_ptr<ModuleGenerator> moduleGenerator = getModuleGenerator(module);
    genOutputDeclarations(outputBindings, os);
    os << "{\n";
    genInputDeclarations(module, os);
    os << "\n//assign unlinked values for inputs\n";
    moduleGenerator->generateDefaults(*this, os);
    os << "\n//reassign any connected inputs\n";
    genInputAssignments(inputBindings, os);
    os << "\n";
    writeModuleLine("//funtion body for module ", module, os);
    moduleGenerator->generateBody(*this, os);
    os << "//end function body\n";
    genOutputAssignments(outputBindings, os);
    os << "}\n";
    os << kBar;
    writeModuleLine("//end of module ", module, os);
    os << kBar;
}

void InlineGenerator::genOutputDeclarations(const OutputBindings& outputBindings, std::ostream& os)
{
    os << "\n//output declarations\n";
    for (const auto& [variable, output] : outputBindings)
        genVariableDeclaration(*this, output->getModuleOutput().getSignalType(), variable, os);
}

void InlineGenerator::genInputDeclarations(const Module& module, std::ostream& os)
{
    os << "\n//input declarations\n";
    for (unsigned index = 0; index < module.getInputCount(); ++index) {
        const ModuleInput& port = module.getInput(index)->getModuleInput();
        genVariableDeclaration(*this, port.getSignalType(), port.getName(), os);
    }
}

void InlineGenerator::genInputAssignments(const InputBindings& inputBindings, std::ostream& os)
{
    for (const auto& [variable, input] : inputBindings)
        genVariableCopy(*this, input->getModuleInput().getName(), variable, os);
}

void InlineGenerator::genOutputAssignments(const OutputBindings& outputBindings, std::ostream& os)
{
    os << "\n//output assignments\n";
    for (const auto& [variable, output] : outputBindings)
        genVariableCopy(*this, variable, output->getModuleOutput().getName(), os);
}

} // namespace orv
