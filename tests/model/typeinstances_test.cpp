#include "modeltesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orv {
namespace {

using modeltest::connect;
using modeltest::EventLog;
using modeltest::makePrimitive;

// A type tells its modules of port changes itself, before any subscriber:
// even one that subscribed before the modules existed.
TEST(TypeInstances, ModulesFollowBeforeEverySubscriberOfTheType)
{
    auto type = makePrimitive("t", {"a"}, {"r"});
    EventLog log;
    Graph graph;
    std::vector<std::size_t> inputCountsHeard;
    boost::signals2::scoped_connection early = type->inputAdded.connect([&](ModuleInput& port) {
        EXPECT_EQ(&port, type->getInput("b"));
        for (unsigned i = 0; i < graph.getModuleCount(); ++i)
            inputCountsHeard.push_back(graph.getModule(i)->getInputCount());
    });
    Module& first = *graph.createModule(*type, "first");
    Module& second = *graph.createModule(*type, "second");
    log.on(first.inputAdded, "first inputAdded");
    log.on(type->inputAdded, "type inputAdded");
    log.on(second.inputAdded, "second inputAdded");
    log.on(first.outputRemoved, "first outputRemoved");
    log.on(type->removingOutput, "type removingOutput");
    log.on(second.outputRemoved, "second outputRemoved");
    log.on(type->outputRemoved, "type outputRemoved");

    type->addInput("b", SignalType(1));
    EXPECT_EQ(inputCountsHeard, (std::vector<std::size_t>{2, 2}));
    type->removeOutput(*type->getOutput("r"));
    EXPECT_EQ(log.take(),
              (std::vector<std::string>{"first inputAdded", "second inputAdded", "type inputAdded",
                                        "first outputRemoved", "second outputRemoved", "type removingOutput",
                                        "type outputRemoved"}));
}

// While a type tells its modules, subscribers of the modules may create and
// destroy modules of the type: a new one already has the port and is not
// told again, a destroyed one is not visited.
TEST(TypeInstances, ModulesComingAndGoingWhileTheTypeTellsThem)
{
    auto type = makePrimitive("t", {"a"}, {});
    Graph graph;
    Module& first = *graph.createModule(*type, "first");
    Module& doomed = *graph.createModule(*type, "doomed");
    Module& last = *graph.createModule(*type, "last");
    std::unique_ptr<Module> taken;
    Module* created = nullptr;
    boost::signals2::scoped_connection reaction = first.inputAdded.connect([&](Module&, InputLink&) {
        taken = graph.removeModule(doomed);
        taken.reset();
        created = graph.createModule(*type, "created");
    });
    EventLog log;
    log.on(last.inputAdded, "last inputAdded");

    type->addInput("b", SignalType(1));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"last inputAdded"}));
    ASSERT_NE(created, nullptr);
    for (const Module* module : std::vector<const Module*>{&first, &last, created}) {
        ASSERT_EQ(module->getInputCount(), 2u) << module->getName();
        EXPECT_EQ(&module->getInput(1u)->getModuleInput(), type->getInput("b"));
    }
    reaction.disconnect();

    // The list stays whole: every survivor follows the next change once.
    type->addInput("c", SignalType(1));
    for (const Module* module : std::vector<const Module*>{&first, &last, created})
        EXPECT_EQ(module->getInputCount(), 3u) << module->getName();
}

// The last module of the list may go while a change is told to an earlier
// one, and a change may be told again from within a change.
TEST(TypeInstances, LastModuleGoesAndChangesNest)
{
    auto type = makePrimitive("t", {}, {});
    Graph graph;
    Module& first = *graph.createModule(*type, "first");
    graph.createModule(*type, "last");
    bool nested = false;
    boost::signals2::scoped_connection reaction = first.inputAdded.connect([&](Module&, InputLink&) {
        if (!nested) {
            nested = true;
            type->addInput("inner", SignalType(1));
            graph.removeModule(*graph.getModule("last")).reset();
        }
    });
    type->addInput("outer", SignalType(1));
    ASSERT_EQ(graph.getModuleCount(), 1u);
    EXPECT_EQ(first.getInputCount(), 2u);
    EXPECT_EQ(&first.getInput(0u)->getModuleInput(), type->getInput("outer"));
    EXPECT_EQ(&first.getInput(1u)->getModuleInput(), type->getInput("inner"));
}

// Links are made when first asked for, so a link asked for only after its
// type changed must stand for the right port with the port's default, and
// notify like any other.
TEST(TypeInstances, LinksAskedForLateStandForTheirPorts)
{
    auto type = makePrimitive("t", {"a", "b", "c"}, {"r", "s"});
    Graph graph;
    Module& module = *graph.createModule(*type, "m");
    Module& source = *graph.createModule(*type, "source");
    EXPECT_EQ(module.getInputSource(1u), nullptr);
    EXPECT_EQ(module.getInputSource(7u), nullptr);

    type->removeInput(*type->getInput("a"));
    type->addInput("d", SignalValue(std::vector<float>{1, 2}));
    type->removeOutput(*type->getOutput("r"));
    ASSERT_EQ(module.getInputCount(), 3u);
    EXPECT_EQ(module.getInput(0u)->getModuleInput().getName(), "b");
    EXPECT_EQ(module.getInput(1u)->getModuleInput().getName(), "c");
    EXPECT_EQ(module.getInput("d"), module.getInput(2u));
    EXPECT_EQ(module.getInput(2u)->getUnlinkedValue().getComponents(), (std::vector<float>{1, 2}));
    EXPECT_EQ(module.getOutput(0u), module.getOutput("s"));

    EventLog log;
    log.on(module.changed, "changed");
    log.on(module.getInput("c")->linkChanged, "linkChanged");
    ASSERT_TRUE(connect(source, "s", module, "c"));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"changed", "linkChanged"}));
    EXPECT_EQ(module.getInputSource(1u), source.getOutput("s"));
    EXPECT_EQ(source.getDownstreamLinkCount(), 1u);
}

// Types may die before the modules of them (the type manager destroys the
// built-in types first); the modules leave them alone, and the survivors of
// another type still follow it.
TEST(TypeInstances, ModulesOutliveTheirType)
{
    auto kept = makePrimitive("kept", {"a"}, {});
    auto graph = std::make_unique<Graph>();
    {
        auto doomed = makePrimitive("doomed", {"a"}, {"r"});
        Module& orphan = *graph->createModule(*doomed, "orphan");
        Module& user = *graph->createModule(*kept, "user");
        ASSERT_TRUE(connect(orphan, "r", user, "a"));
    }
    graph->createModule(*kept, "second");
    kept->addInput("b", SignalType(1));
    EXPECT_EQ(graph->getModule("user")->getInputCount(), 2u);
    EXPECT_EQ(graph->getModule("second")->getInputCount(), 2u);
    graph.reset();
    kept->addInput("c", SignalType(1));
}

} // namespace
} // namespace orv
