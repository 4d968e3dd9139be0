#pragma once

#include "codegen/syntaxnodes.h"

#include <string>
#include <vector>

namespace orv {

/// A call of a named function that reads `inputs` and writes `outputs`, for
/// target languages that compute a module through a function of its own.
class FunctionCall {
public:
    FunctionCall(std::string name, std::vector<Variable> inputs, std::vector<Variable> outputs);

    const std::string& getName() const { return m_name; }
    const std::vector<Variable>& getInputs() const { return m_inputs; }
    const std::vector<Variable>& getOutputs() const { return m_outputs; }

private:
    std::string m_name;
    std::vector<Variable> m_inputs;
    std::vector<Variable> m_outputs;
};

} // namespace orv
