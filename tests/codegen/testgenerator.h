#pragma once

#include "codegen/concretemodulegenerator.h"
#include "codegen/inlinegenerator.h"
#include "codegen/simplebodygenerator.h"
#include "codegen/unlinkedvaluedefaultsgenerator.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "model/signaltype.h"

#include <map>
#include <ostream>
#include <string>
#include <string_view>

namespace orvtest {

/// A small target language: "float" and "vecN" keywords, an empty body for the
/// internal boundary types, a body of its own for each named primitive type,
/// and the base's choice for every other module.
class TestGenerator : public orv::InlineGenerator {
public:
    explicit TestGenerator(std::map<std::string, std::string> bodies = {{"add1", "float result = lhs + rhs;\n"}},
                           std::string idPrefix = "orv_id_")
        : InlineGenerator(std::move(idPrefix)), m_bodies(std::move(bodies))
    {
    }

    std::unique_ptr<orv::ModuleGenerator> getModuleGenerator(const orv::Module& module) override
    {
        const orv::ModuleType& type = module.getType();
        std::string body;
        if (auto it = m_bodies.find(type.getName()); it != m_bodies.end())
            body = it->second;
        else if (type.getKind() != orv::ModuleType::Kind::GraphInputs &&
                 type.getKind() != orv::ModuleType::Kind::GraphOutputs)
            return InlineGenerator::getModuleGenerator(module);
        return std::make_unique<orv::ConcreteModuleGenerator>(
            std::make_unique<orv::SimpleBodyGenerator>(body),
            std::make_unique<orv::UnlinkedValueDefaultsGenerator>(module));
    }

    void genTypeKeyword(const orv::SignalType& type, std::ostream& os) override
    {
        if (type.getDimensionality() == 1)
            os << "float";
        else
            os << "vec" << type.getDimensionality();
    }

    /// Draws `count` identifiers, as if that much had been emitted before.
    void skipIds(int count)
    {
        for (int i = 0; i < count; ++i)
            getUniqueId();
    }

private:
    std::map<std::string, std::string> m_bodies;
};

} // namespace orvtest
