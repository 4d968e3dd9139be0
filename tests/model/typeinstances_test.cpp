#include "modeltesting.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orv {
namespace {

using modeltest::connect;
using modeltest::EventLog;
using modeltest::makePrimitive;

// A change of the type's ports reaches its subscribers and its modules in
// the order they subscribed, a module when it was made: each subscriber sees
// the modules made before it already changed and the later ones not yet, and
// a removal is heard while the port still exists.
struct OrderCase {
    const char* name;
    // Subscribes `heard` to the notification of the case.
    std::function<boost::signals2::connection(ModuleType&, std::function<void()>)> subscribe;
    // Subscribes `heard` to the notification a module fires when it follows.
    std::function<boost::signals2::connection(Module&, std::function<void()>)> subscribeModule;
    std::function<void(ModuleType&)> change;
    // The ports of each module, and of the type, before and after the change.
    std::function<std::size_t(const Module&)> modulePorts;
    std::function<std::size_t(const ModuleType&)> typePorts;
    std::size_t before;
    std::size_t after;
};

TEST(TypeInstances, ModulesAndSubscribersHearChangesInOrderOfSubscription)
{
    const auto inputs = [](const Module& module) { return module.getInputCount(); };
    const auto outputs = [](const Module& module) { return module.getOutputCount(); };
    const auto typeInputs = [](const ModuleType& type) { return type.getInputs().size(); };
    const auto typeOutputs = [](const ModuleType& type) { return type.getOutputs().size(); };
    const OrderCase cases[] = {
        {"inputAdded", [](ModuleType& t, std::function<void()> f) { return t.inputAdded.connect([f](ModuleInput&) { f(); }); },
         [](Module& m, std::function<void()> f) { return m.inputAdded.connect([f](Module&, InputLink&) { f(); }); },
         [](ModuleType& t) { t.addInput("c", SignalType(1)); }, inputs, typeInputs, 2, 3},
        {"removingInput", [](ModuleType& t, std::function<void()> f) { return t.removingInput.connect([f](ModuleInput&) { f(); }); },
         [](Module& m, std::function<void()> f) { return m.inputRemoved.connect([f](Module&, const ModuleInput&) { f(); }); },
         [](ModuleType& t) { t.removeInput(*t.getInput("a")); }, inputs, typeInputs, 2, 1},
        {"outputAdded", [](ModuleType& t, std::function<void()> f) { return t.outputAdded.connect([f](ModuleOutput&) { f(); }); },
         [](Module& m, std::function<void()> f) { return m.outputAdded.connect([f](Module&, OutputLink&) { f(); }); },
         [](ModuleType& t) { t.addOutput("t", SignalType(1)); }, outputs, typeOutputs, 2, 3},
        {"removingOutput", [](ModuleType& t, std::function<void()> f) { return t.removingOutput.connect([f](ModuleOutput&) { f(); }); },
         [](Module& m, std::function<void()> f) { return m.outputRemoved.connect([f](Module&, const ModuleOutput&) { f(); }); },
         [](ModuleType& t) { t.removeOutput(*t.getOutput("r")); }, outputs, typeOutputs, 2, 1},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto type = makePrimitive("t", {"a", "b"}, {"r", "s"});
        Graph graph;
        std::vector<std::string> heard;
        // What a subscriber sees: the ports of each module, then of the type.
        const auto subscriber = [&](std::string name) {
            return [&heard, &graph, &type, &c, name] {
                std::string seen = name + ":";
                for (unsigned i = 0; i < graph.getModuleCount(); ++i)
                    seen += " " + std::to_string(c.modulePorts(*graph.getModule(i)));
                heard.push_back(seen + " type " + std::to_string(c.typePorts(*type)));
            };
        };
        std::deque<boost::signals2::scoped_connection> connections;
        connections.emplace_back(c.subscribe(*type, subscriber("before")));
        Module& first = *graph.createModule(*type, "first");
        connections.emplace_back(c.subscribe(*type, subscriber("between")));
        // Subscribers that came and went between the modules are not heard.
        for (int i = 0; i < 3; ++i) {
            c.subscribe(*type, [&heard] { heard.push_back("gone"); }).disconnect();
            graph.createModule(*type, "temporary");
            graph.removeModule(*graph.getModule("temporary")).reset();
        }
        Module& second = *graph.createModule(*type, "second");
        connections.emplace_back(c.subscribe(*type, subscriber("after")));
        connections.emplace_back(c.subscribeModule(first, [&heard] { heard.push_back("first"); }));
        connections.emplace_back(c.subscribeModule(second, [&heard] { heard.push_back("second"); }));
        connections.emplace_back(c.subscribe(*type, subscriber("last")));

        c.change(*type);
        const std::string before = std::to_string(c.before);
        const std::string after = std::to_string(c.after);
        // A removal is heard while the type still has the port.
        const std::string typeCount = c.after < c.before ? before : after;
        EXPECT_EQ(heard, (std::vector<std::string>{"before: " + before + " " + before + " type " + typeCount, "first",
                                                   "between: " + after + " " + before + " type " + typeCount, "second",
                                                   "after: " + after + " " + after + " type " + typeCount,
                                                   "last: " + after + " " + after + " type " + typeCount}));
        EXPECT_EQ(c.typePorts(*type), c.after);
    }
}

// Subscribers of a type without modules hear it in the order they connected,
// and those that come and go leave nothing behind.
TEST(TypeInstances, SubscribersOfATypeWithoutModules)
{
    auto type = makePrimitive("t", {}, {});
    EventLog log;
    log.on(type->inputAdded, "one");
    EXPECT_EQ(type->inputAdded.num_slots(), 1u);
    for (int i = 0; i < 100; ++i) {
        boost::signals2::scoped_connection passing = type->inputAdded.connect([](ModuleInput&) {});
        Graph graph;
        graph.createModule(*type, "m");
    }
    log.on(type->inputAdded, "two");
    EXPECT_EQ(type->inputAdded.num_slots(), 2u);
    EXPECT_FALSE(type->inputAdded.empty());
    type->addInput("a", SignalType(1));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"one", "two"}));
    type->inputAdded.disconnect_all_slots();
    EXPECT_TRUE(type->inputAdded.empty());
    type->addInput("b", SignalType(1));
    EXPECT_EQ(log.take(), std::vector<std::string>{});
}

// A subscriber that connects while the type tells of a change came after it:
// it hears the next change, not that one, whether a module's subscriber or
// one of the type's connects it.
TEST(TypeInstances, SubscribersConnectingWhileTheTypeTellsHearTheNextChange)
{
    auto type = makePrimitive("t", {}, {});
    Graph graph;
    Module& first = *graph.createModule(*type, "first");
    EventLog log;
    bool connectedByModule = false;
    bool connectedByType = false;
    boost::signals2::scoped_connection reaction = first.inputAdded.connect([&](Module&, InputLink&) {
        if (!std::exchange(connectedByModule, true))
            log.on(type->inputAdded, "connected by the module's subscriber");
    });
    boost::signals2::scoped_connection early = type->inputAdded.connect([&](ModuleInput&) {
        if (!std::exchange(connectedByType, true))
            log.on(type->inputAdded, "connected by the type's subscriber");
    });

    type->addInput("a", SignalType(1));
    EXPECT_EQ(log.take(), std::vector<std::string>{});
    type->addInput("b", SignalType(1));
    EXPECT_EQ(log.take(),
              (std::vector<std::string>{"connected by the module's subscriber", "connected by the type's subscriber"}));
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
