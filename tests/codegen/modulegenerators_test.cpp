#include "codegen/concretemodulegenerator.h"
#include "codegen/simplebodygenerator.h"
#include "codegen/unlinkedvaluedefaultsgenerator.h"
#include "model/inputlink.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "model/outputlink.h"
#include "testgenerator.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace orv;

class ModuleGenerators : public ::testing::Test {
protected:
    ModuleGenerators()
    {
        m_source.addOutput("out", SignalType(1));
        m_sink.addInput("gain", SignalValue(0.5f));
        m_sink.addInput("pos", SignalType(2));
        m_sink.addInput("seed", SignalValue(7.0f));
    }

    std::string defaultsOf(const Module& module)
    {
        std::ostringstream os;
        UnlinkedValueDefaultsGenerator(module).generateDefaults(m_generator, os);
        return os.str();
    }

    orvtest::TestGenerator m_generator;
    ModuleType m_source{"source", ModuleType::Kind::Primitive};
    ModuleType m_sink{"sink", ModuleType::Kind::Primitive};
};

TEST_F(ModuleGenerators, DefaultsAssignEveryInputItsUnlinkedValueInOrder)
{
    Module source(m_source, "s");
    Module sink(m_sink, "k");
    ASSERT_TRUE(sink.getInput("gain")->link(*source.getOutput("out")));
    ASSERT_TRUE(sink.getInput("pos")->setUnlinkedValue(SignalValue({1.5f, -2.0f})));

    // The linked input gets its fallback too; the graph emission overwrites it.
    EXPECT_EQ(defaultsOf(sink), "gain = 0.5;\npos = vec2(1.5, -2);\nseed = 7;\n");
    EXPECT_EQ(defaultsOf(source), "");
}

TEST_F(ModuleGenerators, ConcreteGeneratorCombinesBodyAndDefaults)
{
    const Module sink(m_sink, "k");
    for (const char* text : {"", "float result = lhs + rhs;\n", "float x = m.x;\nfloat y = m.y;\n"}) {
        ConcreteModuleGenerator generator(std::make_unique<SimpleBodyGenerator>(text),
                                          std::make_unique<UnlinkedValueDefaultsGenerator>(sink));
        std::ostringstream defaults;
        generator.generateDefaults(m_generator, defaults);
        EXPECT_EQ(defaults.str(), "gain = 0.5;\npos = vec2(0, 0);\nseed = 7;\n");
        std::ostringstream body;
        generator.generateBody(m_generator, body);
        EXPECT_EQ(body.str(), text);
    }
}

} // namespace
