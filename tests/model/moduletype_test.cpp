/*
 * Exercises a module type as the owner of its ports: adding, finding and removing them, and the
 * notifications around each step. Ports are kept in the order they were added and looked up by
 * name, and the cases check that both views agree after removals. A refused call reports it
 * through a null or false result, raises no event and leaves the ports as they were. The final
 * case also uses a graph and a composite type to check refusals there.
 */
#include "modeltesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

using modeltest::EventLog;
using modeltest::makePrimitive;

std::vector<std::string> inputNames(const ModuleType& type)
{
    std::vector<std::string> names;
    type.forEachInput([&names](const ModuleInput& input) { names.push_back(input.getName()); });
    return names;
}

TEST(ModuleType, NewPrimitiveHasNoPortsAndNoGraph)
{
    ModuleType type("add", ModuleType::Kind::Primitive, "sum");
    EXPECT_EQ(type.getName(), "add");
    EXPECT_EQ(type.getDescription(), "sum");
    EXPECT_EQ(type.getKind(), ModuleType::Kind::Primitive);
    EXPECT_FALSE(type.isComposite());
    EXPECT_EQ(type.getGraph(), nullptr);
    EXPECT_TRUE(type.getInputs().empty());
    EXPECT_TRUE(type.getOutputs().empty());
    EXPECT_EQ(type.m_userData, nullptr);
}

TEST(ModuleType, PortNamesAreUniquePerDirection)
{
    ModuleType type("t", ModuleType::Kind::Primitive);
    EventLog log;
    log.on(type.inputAdded, "inputAdded");
    log.on(type.outputAdded, "outputAdded");

    // Given a value, the port takes its signal type from it and keeps it as the default: the
    // scalar 2.5 gives dimensionality 1.
    ModuleInput* a = type.addInput("a", SignalValue(2.5f));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getSignalType(), SignalType(1));
    EXPECT_EQ(a->getDefaultValue()[0], 2.5f);
    EXPECT_EQ(&a->getModuleType(), &type);
    EXPECT_EQ(type.addInput("a", SignalType(3)), nullptr);
    // The name "a" is already an input, yet an output may use it too, since each direction has its
    // own set of names.
    ASSERT_NE(type.addOutput("a", SignalType(2)), nullptr);
    EXPECT_EQ(type.addOutput("a", SignalType(2)), nullptr);
    // Four attempts leave two events, so a refused duplicate is not announced.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"inputAdded", "outputAdded"}));

    ModuleInput* v = type.addInput("v", SignalType(3));
    // Given only a signal type, the port gets a default of zeros, one for each of its three
    // dimensions.
    EXPECT_EQ(v->getDefaultValue().getComponents(), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(type.getInput("a"), a);
    EXPECT_EQ(type.getInput("A"), nullptr);
    EXPECT_EQ(type.getOutput("a")->getSignalType(), SignalType(2));
    EXPECT_EQ(type.getOutput("v"), nullptr);
}

TEST(ModuleType, SettersNotifyOnlyOnChange)
{
    ModuleType type("t", ModuleType::Kind::Primitive, "d");
    std::vector<std::string> names;
    type.nameChanged.connect([&names](ModuleType&, const std::string& name) { names.push_back(name); });
    EventLog log;
    log.on(type.descriptionChanged, "descriptionChanged");

    // Setting the name it already has is not announced, so only "u" is recorded.
    type.setName("t");
    type.setName("u");
    type.setDescription("d");
    type.setDescription("e");
    EXPECT_EQ(names, std::vector<std::string>{"u"});
    EXPECT_EQ(type.getName(), "u");
    EXPECT_EQ(log.take(), std::vector<std::string>{"descriptionChanged"});
}

TEST(ModuleType, RemovingAPortNotifiesAroundItsDestructionAndKeepsOrder)
{
    auto type = makePrimitive("t", {"a", "b", "c"}, {"r", "s"});
    EventLog log;
    log.on(type->removingInput, "removingInput");
    log.on(type->inputRemoved, "inputRemoved");
    log.on(type->removingOutput, "removingOutput");
    log.on(type->outputRemoved, "outputRemoved");
    ModuleInput& b = *type->getInput("b");
    bool listedWhileRemoving = false;
    // At this point the port can still be found by name, so a listener can look it up before it
    // goes. By the time inputRemoved fires, the port has been destroyed.
    type->removingInput.connect([&](ModuleInput& input) { listedWhileRemoving = type->getInput("b") == &input; });
    log.on(b.destroying, "b destroying");
    ModuleOutput& r = *type->getOutput("r");
    log.on(r.destroying, "r destroying");

    EXPECT_TRUE(type->removeInput(b));
    EXPECT_TRUE(listedWhileRemoving);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"removingInput", "b destroying", "inputRemoved"}));
    EXPECT_EQ(inputNames(*type), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(type->getInput("b"), nullptr);
    // Removing b closes the gap: c moves from index 2 to 1, and the lookup by name has to follow.
    EXPECT_EQ(type->getInput("c"), type->getInputs()[1].get());

    EXPECT_TRUE(type->removeOutput(r));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"removingOutput", "r destroying", "outputRemoved"}));
    EXPECT_EQ(type->getOutput("s"), type->getOutputs()[0].get());
    // The name is free again.
    EXPECT_NE(type->addInput("b", SignalType(1)), nullptr);
    // The new b goes to the end and does not return to its old place.
    EXPECT_EQ(inputNames(*type), (std::vector<std::string>{"a", "c", "b"}));
}

TEST(ModuleType, RemovingAPortOfAnotherTypeIsRefused)
{
    // Both types use the same port names on purpose, so a removal that compared names instead of
    // the port itself would wrongly succeed.
    auto type = makePrimitive("t", {"a"}, {"r"});
    auto other = makePrimitive("o", {"a"}, {"r"});
    EventLog log;
    log.on(type->removingInput, "removingInput");
    log.on(type->removingOutput, "removingOutput");

    EXPECT_FALSE(type->removeInput(*other->getInput("a")));
    EXPECT_FALSE(type->removeOutput(*other->getOutput("r")));
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(type->getInputs().size(), 1u);
    EXPECT_EQ(other->getInputs().size(), 1u);
}

TEST(ModuleType, LookupsStayRightThroughManyRemovals)
{
    ModuleType type("wide", ModuleType::Kind::Primitive);
    for (int i = 0; i < 200; ++i)
        type.addInput("in" + std::to_string(i), SignalType(1));
    // Removes 0, 3, 6 up to 198, which is 67 of the 200 ports, so the survivors shift by different
    // amounts.
    for (int i = 0; i < 200; i += 3)
        type.removeInput(*type.getInput("in" + std::to_string(i)));
    for (int i = 0; i < 200; ++i) {
        const ModuleInput* input = type.getInput("in" + std::to_string(i));
        if (i % 3 == 0)
            EXPECT_EQ(input, nullptr) << i;
        else
            ASSERT_NE(input, nullptr) << i;
    }
    // Checks the other direction: each port still listed must be the one its own name finds.
    for (const auto& input : type.getInputs())
        EXPECT_EQ(type.getInput(input->getName()), input.get());
}

TEST(ModuleType, DestructionNotifiesFirstThenDestroysOutputsThenInputs)
{
    EventLog log;
    auto type = makePrimitive("t", {"a", "b"}, {"r", "s"});
    log.on(type->destroying, "type destroying");
    type->forEachInput([&log](ModuleInput& input) { log.on(input.destroying, input.getName()); });
    type->forEachOutput([&log](ModuleOutput& output) { log.on(output.destroying, output.getName()); });
    // The log was declared before the type, so it is still there to record what the destruction
    // reports.
    type.reset();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"type destroying", "r", "s", "a", "b"}));
}

// What a caller can get wrong is refused with a result, never an abort, and
// leaves the model as it was.
TEST(ModuleType, CallerMistakesAreRefusedWithoutChange)
{
    // Declared first so that it outlives the graph and the composite, whose modules are built from
    // it.
    auto primitive = makePrimitive("p", {"a"}, {"r"});
    Graph graph;
    Module& module = *graph.createModule(*primitive, "m");
    EXPECT_FALSE(graph.addModule(nullptr));
    EXPECT_EQ(graph.getModuleCount(), 1u);

    SignalValue wide(std::vector<float>{1, 2, 3, 4, 5, 6});
    // The input is scalar and the target has six components, so the copy is refused and the target
    // keeps its contents.
    EXPECT_FALSE(module.getInput("a")->copyUnlinkedValueTo(wide));
    EXPECT_EQ(wide.getComponents(), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    SignalValue scalar(2.0f);
    EXPECT_TRUE(module.getInput("a")->copyUnlinkedValueTo(scalar));
    // The port was made without a default value, so the link holds 0, which replaces the 2.0.
    EXPECT_EQ(scalar.getComponents(), std::vector<float>{0});

    // The boundary module is found by its kind, whatever its name now.
    ModuleType composite("c", "");
    Module& inner = *composite.getGraph()->createModule(*primitive, "inner");
    composite.getGraph()->getModule("outputs")->setName("renamed");
    // Exporting creates the port x and links it to the inner output in one step, and it has to
    // work although the boundary module was renamed just before.
    ASSERT_NE(composite.exportInternalOutput(*inner.getOutput("r"), "x"), nullptr);
    EXPECT_EQ(composite.getOutputModule()->getInput("x")->getOutputLink(), inner.getOutput("r"));
}

} // namespace
} // namespace orv
