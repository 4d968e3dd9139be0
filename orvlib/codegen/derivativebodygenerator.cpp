/*
 * Writes a built-in's value body and, when an input carries derivatives, its derivative rule after
 * it in the same block. The marks of the input ports decide, and the result is recorded on the
 * outputs for the blocks that read them. The per-axis text is expanded by replacing each `NAME@`
 * with a derivative's name or a zero.
 */
#include "codegen/librarycalls.h"
#include "codegen/derivativebodygenerator.h"

#include "codegen/derivatives.h"
#include "codegen/inlinegenerator.h"
#include "codegen/textwriter.h"
#include "model/module.h"
#include "model/moduleinput.h"
#include "model/moduleoutput.h"
#include "model/moduletype.h"

#include <ostream>

namespace orv {

namespace {

using codegen::isIdentifierCharacter;

const ModuleInput* findInputPort(const ModuleType& type, std::string_view name)
{
    for (const auto& input : type.getInputs()) {
        if (input->getName() == name)
            return input.get();
    }
    return nullptr;
}

} // namespace

void DerivativeBodyGenerator::generateBody(InlineGenerator& generator, std::ostream& os)
{
    TextWriter(os) << m_body;
    DerivativeCarriers* carriers = generator.getDerivativeCarriers();
    if (!carriers)
        return;
    const ModuleType& type = m_module.getType();
    bool carries = false;
    for (const auto& input : type.getInputs())
        carries = carries || carriers->carries(input->getName());
    // All outputs share one mark, set even when it is false, so that a mark left by an earlier
    // block doesn't survive.
    for (const auto& output : type.getOutputs())
        carriers->set(output->getName(), carries);
    if (!carries)
        return;
    TextWriter(os) << m_rule.once;
    // Both expansions land in the same block, so a variable that perAxis declares without `@`
    // would be declared twice.
    genPerAxis(generator, true, os);
    genPerAxis(generator, false, os);
}

void DerivativeBodyGenerator::genPerAxis(InlineGenerator& generator, bool axisX, std::ostream& os) const
{
    const Axis axis = axisX ? Axis::X : Axis::Y;
    const std::string_view text = m_rule.perAxis;
    TextWriter out(os);
    std::size_t written = 0;
    // Along x, `float result@ = p@ * 2.0;` becomes `float orv_id_dx_result = orv_id_dx_p * 2.0;`
    // when `p` carries.
    for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) {
        std::size_t start = at;
        while (start > 0 && isIdentifierCharacter(text[start - 1]))
            --start;
        out << text.substr(written, start - written);
        const std::string name(text.substr(start, at - start));
        // A name that is no input port, such as an output or a local of the rule, gets its
        // derivative name without a look at the marks.
        const ModuleInput* input = findInputPort(m_module.getType(), name);
        if (input && !generator.carriesDerivatives(name))
            generator.genZero(input->getSignalType(), os);
        else
            out << getDerivativeName(name, axis);
        written = at + 1;
    }
    out << text.substr(written);
}

} // namespace orv
