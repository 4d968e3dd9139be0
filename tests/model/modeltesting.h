#pragma once

#include "model/graph.h"
#include "model/inputlink.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "model/outputlink.h"

#include <boost/signals2/connection.hpp>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orv {
namespace modeltest {

/// A primitive type with scalar inputs and outputs of the given names.
inline std::unique_ptr<ModuleType> makePrimitive(const std::string& name, const std::vector<std::string>& inputs,
                                                 const std::vector<std::string>& outputs)
{
    auto type = std::make_unique<ModuleType>(name, ModuleType::Kind::Primitive);
    for (const auto& input : inputs)
        type->addInput(input, SignalType(1));
    for (const auto& output : outputs)
        type->addOutput(output, SignalType(1));
    return type;
}

/// Links input `input` of `to` to output `output` of `from`.
inline bool connect(Module& from, const std::string& output, Module& to, const std::string& input)
{
    return to.getInput(input)->link(*from.getOutput(output));
}

inline std::vector<std::string> namesOf(const std::vector<const Module*>& modules)
{
    std::vector<std::string> names;
    for (const Module* module : modules)
        names.push_back(module->getName());
    return names;
}

/// Records notifications as labels, in the order they fire.
class EventLog {
public:
    /// Records `label` whenever `signal` fires, whatever its payload.
    template <class Signal>
    void on(Signal& signal, std::string label)
    {
        m_connections.emplace_back(signal.connect([this, label](auto&&...) { m_events.push_back(label); }));
    }

    /// The events recorded since the last call.
    std::vector<std::string> take() { return std::exchange(m_events, {}); }

private:
    std::vector<std::string> m_events;
    std::deque<boost::signals2::scoped_connection> m_connections;
};

} // namespace modeltest
} // namespace orv
