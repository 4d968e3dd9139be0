/*
 * Moves the name and both variable lists into the call, keeping their order.
 */
#include "codegen/functioncall.h"

#include <utility>

namespace orv {

FunctionCall::FunctionCall(std::string name, std::vector<Variable> inputs, std::vector<Variable> outputs)
    : m_name(std::move(name)), m_inputs(std::move(inputs)), m_outputs(std::move(outputs))
{
}

} // namespace orv
