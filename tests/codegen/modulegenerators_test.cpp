/*
 * Checks how a module's defaults and body are written, alone and combined. The fixture builds one
 * type with a single output and one with three inputs; the tests make modules of them, write
 * through m_generator into string streams and compare the exact text. Defaults come from the
 * module's inputs and the body from stored text, and the concrete generator takes ownership of one
 * generator for each.
 */
#include "codegen/concretemodulegenerator.h"
#include "codegen/simplebodygenerator.h"
#include "codegen/unlinkedvaluedefaultsgenerator.h"
#include "model/inputlink.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "model/outputlink.h"
#include "testgenerator.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>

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

    // The fixture's members outlive the modules, which are locals of the test bodies, so the types
    // still exist when a module is destroyed.
    orvtest::TestGenerator m_generator;
    ModuleType m_source{"source", ModuleType::Kind::Primitive};
    ModuleType m_sink{"sink", ModuleType::Kind::Primitive};
};

TEST_F(ModuleGenerators, DefaultsAssignEveryInputItsUnlinkedValueInOrder)
{
    Module source(m_source, "s");
    Module sink(m_sink, "k");
    ASSERT_TRUE(sink.getInput("gain")->link(*source.getOutput("out")));
    // Replaces the zeros pos gets from its type, so vec2(1.5, -2) is expected instead of vec2(0,
    // 0).
    ASSERT_TRUE(sink.getInput("pos")->setUnlinkedValue(SignalValue({1.5f, -2.0f})));

    // The linked input gets its fallback too; the graph emission overwrites it.
    EXPECT_EQ(defaultsOf(sink), "gain = 0.5;\npos = vec2(1.5, -2);\nseed = 7;\n");
    EXPECT_EQ(defaultsOf(source), "");
}

TEST_F(ModuleGenerators, ConcreteGeneratorCombinesBodyAndDefaults)
{
    const Module sink(m_sink, "k");
    for (const char* text : {"", "float result = lhs + rhs;\n", "float x = m.x;\nfloat y = m.y;\n"}) {
        // Both parts are handed over by unique_ptr, so each text needs a new pair.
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

// The generator keeps its own text: one made from a temporary string, long
// enough to live on the heap, still writes it after the string is gone.
TEST_F(ModuleGenerators, SimpleBodyKeepsTextMadeFromATemporary)
{
    const std::string expected = "float result = " + std::string(200, 'x') + ";\n";
    // The inner copy of `expected` dies when the lambda returns, before generateBody below reads
    // the text.
    const auto makeBody = [&expected] { return std::make_unique<SimpleBodyGenerator>(std::string(expected)); };
    std::unique_ptr<SimpleBodyGenerator> body = makeBody();
    // Another allocation of that size would reuse the freed block.
    const std::string other(expected.size(), '#');
    std::ostringstream os;
    body->generateBody(m_generator, os);
    EXPECT_EQ(os.str(), expected);

    // The literal behind this view exists for the whole run, so the constructor tagged StaticText
    // gets text that cannot expire before it is written.
    static const std::string_view kStatic = "float x = m.x;\n";
    std::ostringstream statically;
    SimpleBodyGenerator(kStatic, SimpleBodyGenerator::StaticText{}).generateBody(m_generator, statically);
    EXPECT_EQ(statically.str(), kStatic);
}

} // namespace
