/*
 * Exercises modules against the types they are built from and the graphs that hold them. A module
 * subscribes to its type, so port changes made on the type reach its links, and the expected event
 * lists fix the order in which both sides report them. The later cases link modules output to
 * input and walk those links in both directions, checking visiting order, depth and height, and
 * that cycles, dense sharing and very long chains still finish. Types are created before the
 * modules and graphs that refer to them, so they are destroyed after them.
 */
#include "modeltesting.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using modeltest::connect;
using modeltest::EventLog;
using modeltest::makePrimitive;

TEST(Module, HasOneLinkPerPortInPortOrder)
{
    auto type = makePrimitive("t", {"a", "b"}, {"r"});
    int inputsAdded = 0;
    int outputsAdded = 0;
    // Construction fires before anyone can subscribe.
    Module module(*type, "m", "d");
    module.inputAdded.connect([&inputsAdded](Module&, InputLink&) { ++inputsAdded; });
    module.outputAdded.connect([&outputsAdded](Module&, OutputLink&) { ++outputsAdded; });

    EXPECT_EQ(&module.getType(), type.get());
    EXPECT_EQ(module.getDescription(), "d");
    ASSERT_EQ(module.getInputCount(), 2u);
    // Lookup by position and by name must give the same link object, which shows that links follow
    // the order of the type's ports.
    EXPECT_EQ(module.getInput(0u), module.getInput("a"));
    EXPECT_EQ(module.getInput(1u), module.getInput("b"));
    EXPECT_EQ(&module.getInput("b")->getModuleInput(), type->getInput("b"));
    EXPECT_EQ(&module.getInput("a")->getOwner(), &module);
    // The module has two inputs, so index 2 is one past the end. That and an unknown name both
    // give null instead of failing.
    EXPECT_EQ(module.getInput(2u), nullptr);
    EXPECT_EQ(module.getInput("c"), nullptr);
    EXPECT_EQ(module.getOutput("r"), module.getOutput(0u));
    EXPECT_EQ(module.getOutput(1u), nullptr);
    EXPECT_EQ(module.getOutputs(), (std::vector<OutputLink*>{module.getOutput(0u)}));
    EXPECT_EQ(module.getInputs(), (std::vector<InputLink*>{module.getInput(0u), module.getInput(1u)}));
    // Both counters are still zero after all the lookups above, so a lookup does not add a link as
    // a side effect.
    EXPECT_EQ(inputsAdded + outputsAdded, 0);
    EXPECT_EQ(module.m_userData, nullptr);
}

TEST(Module, FollowsPortsAddedToItsType)
{
    auto type = makePrimitive("t", {"a", "b"}, {"r"});
    Module module(*type, "m");
    EventLog log;
    log.on(module.inputAdded, "inputAdded");
    log.on(module.outputAdded, "outputAdded");
    // The module is not touched here: it hears of the new port through its type and appends a
    // link, so index 2 becomes valid on the module too.
    type->addInput("c", SignalValue(4.0f));
    type->addOutput("s", SignalType(2));

    EXPECT_EQ(log.take(), (std::vector<std::string>{"inputAdded", "outputAdded"}));
    ASSERT_EQ(module.getInputCount(), 3u);
    const InputLink& c = *module.getInput(2u);
    EXPECT_EQ(module.getInput("c"), &c);
    EXPECT_EQ(c.getOutputLink(), nullptr);
    // A link made for a late port starts from that port's default, here 4.0, and not from zero.
    EXPECT_EQ(c.getUnlinkedValue()[0], 4.0f);
    EXPECT_EQ(module.getOutput("s"), module.getOutput(1u));
}

TEST(Module, SettersAlwaysNotify)
{
    auto type = makePrimitive("t", {}, {});
    Module module(*type, "m");
    std::vector<std::string> names;
    module.nameChanged.connect([&names](Module&, const std::string& name) { names.push_back(name); });
    EventLog log;
    log.on(module.descriptionChanged, "descriptionChanged");
    // The module is already called "m", yet this call is heard as well, which is why names ends up
    // with both "m" and "n". Setters of a type differ: they stay silent when nothing changes.
    module.setName("m");
    module.setName("n");
    module.setDescription("");
    EXPECT_EQ(names, (std::vector<std::string>{"m", "n"}));
    EXPECT_EQ(module.getName(), "n");
    EXPECT_EQ(log.take(), std::vector<std::string>{"descriptionChanged"});
}

TEST(Module, RemovingALinkedPortUnlinksBeforeDestroying)
{
    auto type = makePrimitive("t", {"a", "b"}, {"r"});
    Graph graph;
    Module& source = *graph.createModule(*type, "S");
    Module& module = *graph.createModule(*type, "M");
    ASSERT_TRUE(connect(source, "r", module, "a"));
    ASSERT_TRUE(connect(source, "r", module, "b"));
    // Both references point at links owned by the module. The link a is destroyed by the removal
    // below and must not be used after it, while b has to stay valid.
    InputLink& a = *module.getInput("a");
    InputLink& b = *module.getInput("b");
    EventLog log;
    log.on(type->removingInput, "type removingInput");
    log.on(source.getOutput("r")->linksChanged, "S.r linksChanged");
    log.on(module.changed, "M changed");
    log.on(a.linkChanged, "a linkChanged");
    log.on(a.destroying, "a destroying");
    // Subscribing to the port from inside inputRemoved proves that the port is still alive at that
    // moment: "port destroying" can only be logged if it is destroyed later. The cast is needed
    // because the signal hands out a const port.
    module.inputRemoved.connect(
        [&log](Module&, const ModuleInput& port) { log.on(const_cast<ModuleInput&>(port).destroying, "port destroying"); });
    log.on(module.inputRemoved, "M inputRemoved");
    log.on(type->inputRemoved, "type inputRemoved");

    // The modules subscribed to the type before this test did.
    EXPECT_TRUE(type->removeInput(*type->getInput("a")));
    // The whole module side, from unlinking to "M inputRemoved", comes ahead of "type
    // removingInput" because slots run in the order they were connected. The source's output is
    // told first, and the link is already unlinked when its own destruction is announced.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"S.r linksChanged", "M changed", "a linkChanged",
                                                    "a destroying", "M inputRemoved", "type removingInput",
                                                    "port destroying", "type inputRemoved"}));
    ASSERT_EQ(source.getOutput("r")->getLinkCount(), 1u);
    EXPECT_EQ(source.getOutput("r")->getLink(0), &b);
    // With a gone, b moves from index 1 to index 0. It is still the same object, so only positions
    // shift.
    EXPECT_EQ(module.getInput(0u), &b);
    EXPECT_EQ(module.getInput("b"), &b);

    log.on(source.getOutput("r")->destroying, "S.r destroying");
    log.on(b.linkChanged, "b linkChanged");
    log.on(source.outputRemoved, "S outputRemoved");
    // The earlier subscriptions to S.r and M are still active, so their events appear again. This
    // time the link loses its source while the input itself survives, unlinked.
    EXPECT_TRUE(type->removeOutput(*type->getOutput("r")));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"S.r linksChanged", "M changed", "b linkChanged",
                                                    "S.r destroying", "S outputRemoved"}));
    EXPECT_EQ(b.getOutputLink(), nullptr);
    EXPECT_EQ(source.getOutputCount(), 0u);
}

TEST(Module, NameLookupsStayRightWhileTheTypeRemovesAPort)
{
    // While the type removes a, a module that already dropped its link has
    // its links shifted against the type's ports.
    auto type = makePrimitive("t", {"a", "b", "c"}, {});
    Module first(*type, "first");
    Module second(*type, "second");
    std::vector<bool> found;
    // When first reports the removal, the type still lists a, b, c at 0, 1, 2, but first holds
    // only b and c at 0 and 1. A name lookup that used the type's position as it stands would
    // return c for "b".
    auto check = [&found](Module& module, const ModuleInput&) {
        found.push_back(module.getInput("b") == module.getInput(0u));
        found.push_back(module.getInput("c") == module.getInput(1u));
        found.push_back(module.getInput("a") == nullptr);
    };
    first.inputRemoved.connect(check);
    second.inputRemoved.connect(check);
    type->removeInput(*type->getInput("a"));
    // Three checks for each of two modules make six entries. Comparing whole vectors also fails if
    // a handler did not run.
    EXPECT_EQ(found, std::vector<bool>(6, true));
}

TEST(Module, TraversalsAndChainLengthsOnAChain)
{
    auto type = makePrimitive("t", {"i"}, {"r"});
    Graph graph;
    Module& a = *graph.createModule(*type, "A");
    Module& b = *graph.createModule(*type, "B");
    Module& c = *graph.createModule(*type, "C");
    ASSERT_TRUE(connect(a, "r", b, "i"));
    ASSERT_TRUE(connect(b, "r", c, "i"));

    // Depth counts links up to the farthest source and height counts links down to the farthest
    // consumer. With A feeding B feeding C, C has depth 2 and A has height 2.
    EXPECT_EQ(c.getDepth(), 2);
    EXPECT_EQ(a.getHeight(), 2);
    EXPECT_EQ(a.getDepth(), 0);
    EXPECT_EQ(c.getHeight(), 0);
    EXPECT_EQ(b.getDepth(), 1);
    std::vector<std::string> visited;
    // Ancestors come sources first, and the module the walk starts from is left out.
    c.traverseAncestors([&visited](const Module& module) { visited.push_back(module.getName()); });
    EXPECT_EQ(visited, (std::vector<std::string>{"A", "B"}));
    visited.clear();
    // Descendants come farthest first, and here the starting module is included, as the last one
    // visited.
    a.traverseDescendants([&visited](Module& module) { visited.push_back(module.getName()); });
    EXPECT_EQ(visited, (std::vector<std::string>{"C", "B", "A"}));
    visited.clear();
    static_cast<const Module&>(c).traverseDescendants(
        [&visited](const Module& module) { visited.push_back(module.getName()); });
    EXPECT_EQ(visited, std::vector<std::string>{"C"});
}

TEST(Module, TraversalsVisitSharedModulesOnce)
{
    // Diamond: X takes A and B, both take C; C feeds A through two inputs.
    auto type = makePrimitive("t", {"x1", "x2"}, {"r"});
    Graph graph;
    Module& c = *graph.createModule(*type, "C");
    Module& a = *graph.createModule(*type, "A");
    Module& b = *graph.createModule(*type, "B");
    Module& x = *graph.createModule(*type, "X");
    connect(c, "r", a, "x1");
    connect(c, "r", a, "x2");
    connect(c, "r", b, "x1");
    connect(a, "r", x, "x1");
    connect(b, "r", x, "x2");

    std::vector<std::string> visited;
    x.traverseAncestors([&visited](const Module& module) { visited.push_back(module.getName()); });
    // Inputs are followed in port order and a module is reported once its own sources are done: x1
    // leads to A and on to C, giving C, A, and then x2 adds only B.
    EXPECT_EQ(visited, (std::vector<std::string>{"C", "A", "B"}));
    visited.clear();
    c.traverseDescendants([&visited](const Module& module) { visited.push_back(module.getName()); });
    EXPECT_EQ(visited, (std::vector<std::string>{"X", "A", "B", "C"}));
    EXPECT_EQ(x.getDepth(), 2);
    EXPECT_EQ(c.getHeight(), 2);
}

// Builds the modules of one dependency-order case and runs the const version.
class DependencyOrder : public ::testing::Test {
protected:
    DependencyOrder() : m_type(makePrimitive("t", {"x1", "x2"}, {"r"})) {}

    Module& add(const std::string& name) { return *m_graph.createModule(*m_type, name); }
    // Starts from the module's first output, so its type must have one. Links in ignored are not
    // followed. Names are returned so that a failed comparison can be read.
    std::vector<std::string> sorted(const Module& module, const std::set<const InputLink*>& ignored = {})
    {
        return modeltest::namesOf(Module::getDependenciesSorted({module.getOutput(0u)}, ignored));
    }

    // Declared before the graph, so it is destroyed after it: the graph's modules hold on to this
    // type.
    std::unique_ptr<ModuleType> m_type;
    Graph m_graph;
};

TEST_F(DependencyOrder, ChainDiamondAndIgnoredInputs)
{
    Module& a = add("A");
    Module& b = add("B");
    Module& c = add("C");
    connect(a, "r", b, "x1");
    connect(b, "r", c, "x2");
    EXPECT_EQ(sorted(c), (std::vector<std::string>{"A", "B", "C"}));

    Module& d = add("D");
    Module& e = add("E");
    Module& x = add("X");
    connect(d, "r", e, "x1");
    connect(d, "r", c, "x1");
    connect(c, "r", x, "x1");
    connect(e, "r", x, "x2");
    // Inputs are worked through from last to first. X takes x2 first, giving D, E. Then C on x1
    // takes its own x2 first, giving A, B, and finds D already listed.
    EXPECT_EQ(sorted(x), (std::vector<std::string>{"D", "E", "A", "B", "C", "X"}));
    // Without E, D is reached only through C's x1, which comes after x2, so it now follows A and
    // B.
    EXPECT_EQ(sorted(x, {x.getInput("x2")}), (std::vector<std::string>{"A", "B", "D", "C", "X"}));
    EXPECT_EQ(sorted(x, {x.getInput("x1"), x.getInput("x2")}), std::vector<std::string>{"X"});
}

TEST_F(DependencyOrder, DiamondCompletesTheLastUnfinishedInputFirst)
{
    Module& c = add("C");
    Module& a = add("A");
    Module& b = add("B");
    Module& x = add("X");
    connect(c, "r", a, "x1");
    connect(c, "r", b, "x1");
    connect(a, "r", x, "x1");
    connect(b, "r", x, "x2");
    EXPECT_EQ(sorted(x), (std::vector<std::string>{"C", "B", "A", "X"}));
    EXPECT_EQ(sorted(x, {x.getInput("x2")}), (std::vector<std::string>{"C", "A", "X"}));

    // Several outputs: the owner of the last is completed first; each module once.
    std::vector<OutputLink*> outputs{x.getOutput(0u), a.getOutput(0u), c.getOutput(0u)};
    std::vector<Module*> modules = Module::getDependenciesSorted(outputs, {});
    // The outputs are x, a, c, so C is completed first, then A. X then needs only B, since both of
    // its other ancestors are already listed.
    EXPECT_EQ(modules, (std::vector<Module*>{&c, &a, &b, &x}));
}

// A walk keeps the modules of the outputs' graph by their place in its list;
// removing modules moves the places of the later ones, and the walk may reach
// modules of another graph or of none.
TEST_F(DependencyOrder, ModulesRemovedOrOutsideTheGraphAreEachListedOnce)
{
    Module& gone = add("Gone");
    Module& a = add("A");
    Module& b = add("B");
    Module& x = add("X");
    connect(a, "r", b, "x1");
    connect(b, "r", x, "x1");
    connect(a, "r", x, "x2");
    // The caller now owns the removed module. It is kept alive because it serves below as a module
    // that belongs to no graph.
    const std::unique_ptr<Module> removed = m_graph.removeModule(gone);
    ASSERT_TRUE(removed);
    EXPECT_EQ(sorted(x), (std::vector<std::string>{"A", "B", "X"}));
    // Added last, it takes the place that X had before the removal.
    Module& last = add("Last");
    connect(x, "r", last, "x1");
    EXPECT_EQ(sorted(last), (std::vector<std::string>{"A", "B", "X", "Last"}));

    Graph other;
    Module& elsewhere = *other.createModule(*m_type, "Elsewhere");
    Module loose(*m_type, "Loose");
    connect(elsewhere, "r", a, "x1");
    connect(loose, "r", elsewhere, "x1");
    connect(*removed, "r", b, "x2");
    // X takes A first, which leads through the other graph to Loose. B then brings in Gone through
    // x2, so one walk covers two graphs and two modules outside either.
    EXPECT_EQ(sorted(x), (std::vector<std::string>{"Loose", "Elsewhere", "A", "Gone", "B", "X"}));
    // From a module of no graph, every module is kept by address.
    connect(x, "r", loose, "x2");
    // The new link closes a loop from Loose through Elsewhere, A, B and X back to Loose. Elsewhere
    // can be listed first because Loose has already been started and is not waited for.
    EXPECT_EQ(sorted(loose), (std::vector<std::string>{"Elsewhere", "A", "Gone", "B", "X", "Loose"}));
    // Both modules end with this test body, before the fixture's graph, whose modules are still
    // linked to them. Their links are dropped first.
    loose.disconnect();
    removed->disconnect();
}

TEST_F(DependencyOrder, ASourceFeedingTwoInputsIsListedOnce)
{
    Module& a = add("A");
    Module& x = add("X");
    connect(a, "r", x, "x1");
    connect(a, "r", x, "x2");
    EXPECT_EQ(sorted(x), (std::vector<std::string>{"A", "X"}));
    EXPECT_EQ(sorted(a), std::vector<std::string>{"A"});
}

TEST_F(DependencyOrder, CyclesEndEveryWalk)
{
    // A and B feed each other, S loops onto itself, C hangs below the loop.
    Module& a = add("A");
    Module& b = add("B");
    Module& s = add("S");
    Module& c = add("C");
    connect(b, "r", a, "x1");
    connect(a, "r", b, "x1");
    connect(s, "r", s, "x1");
    connect(s, "r", b, "x2");
    connect(b, "r", c, "x1");

    // B takes S first, whose loop leads back to itself, and then A, whose only source is B,
    // already in progress. Neither is waited for, so the order is S, A, B.
    EXPECT_EQ(sorted(b), (std::vector<std::string>{"S", "A", "B"}));
    EXPECT_EQ(sorted(c), (std::vector<std::string>{"S", "A", "B", "C"}));
    EXPECT_EQ(sorted(s), std::vector<std::string>{"S"});
    // The path S, B, C gives at least two links. Only a lower bound is checked, because the loop
    // of A and B has no single longest path.
    EXPECT_GE(c.getDepth(), 2);
    EXPECT_GE(s.getHeight(), 2);
    EXPECT_EQ(s.getDepth(), 0);
    int visits = 0;
    a.traverseDescendants([&visits](const Module&) { ++visits; });
    // From A the walk reaches B and C and counts A itself, but not S, which lies upstream. The
    // ancestor walk below also counts three, B, A and S, since it leaves out its start.
    EXPECT_EQ(visits, 3);
    visits = 0;
    c.traverseAncestors([&visits](const Module&) { ++visits; });
    EXPECT_EQ(visits, 3);
    std::vector<const Module*> byDepth;
    m_graph.traverseModulesByDepth([&byDepth](Module& module) { byDepth.push_back(&module); });
    EXPECT_EQ(byDepth.size(), 4u);
    // Propagation walks the loop once per module.
    int changes = 0;
    for (Module* module : {&a, &b, &s, &c})
        module->changed.connect([&changes](Module&) { ++changes; });
    // This input has no link, so its own value counts and S changes. The change passes to B and on
    // to A and C, four notifications in all, and neither loop repeats one.
    s.getInput("x2")->setUnlinkedValue(SignalValue(1.0f));
    EXPECT_EQ(changes, 4);
}

TEST_F(DependencyOrder, LadderIsWalkedOncePerModule)
{
    // Every rung takes both modules of the rung before: 2^60 paths.
    Module* left = &add("L0");
    Module* right = &add("R0");
    for (int rung = 1; rung < 60; ++rung) {
        // Both modules of a rung are created before left and right move on, so each of them links
        // to the complete previous rung.
        Module& l = add("L" + std::to_string(rung));
        Module& r = add("R" + std::to_string(rung));
        connect(*left, "r", l, "x1");
        connect(*right, "r", l, "x2");
        connect(*left, "r", r, "x1");
        connect(*right, "r", r, "x2");
        left = &l;
        right = &r;
    }
    EXPECT_EQ(left->getDepth(), 59);
    EXPECT_EQ(m_graph.getModule("R0")->getHeight(), 59);
    std::vector<std::string> order = sorted(*left);
    // Sixty rungs of two make 120 modules, and only R59, which does not feed L59, is missing.
    ASSERT_EQ(order.size(), 119u);
    // The last input is followed first and x2 comes from the right-hand side, so the walk runs
    // down R58, R57 and so on, and R0 is the first to complete.
    EXPECT_EQ(order.front(), "R0");
    EXPECT_EQ(order.back(), "L59");
    // Starting at -1 lets the first module, at depth 0, pass the check. After that depths may
    // repeat but not fall.
    int previous = -1;
    m_graph.traverseModulesByDepth([&previous](Module& module) {
        EXPECT_GE(module.getDepth(), previous);
        previous = module.getDepth();
    });
    EXPECT_EQ(previous, 59);
}

// A walk that called itself once per module would need about 100000 nested calls here and could
// exhaust the stack. Depth, height, sorting, ancestors and change propagation are each run over
// the full length.
TEST_F(DependencyOrder, LongChainNeedsNoDeepRecursion)
{
    const int length = 100000;
    Module* previous = &add("m0");
    for (int i = 1; i < length; ++i) {
        Module& next = add("m" + std::to_string(i));
        connect(*previous, "r", next, "x1");
        previous = &next;
    }
    Module& first = *m_graph.getModule(0u);
    EXPECT_EQ(previous->getDepth(), length - 1);
    EXPECT_EQ(first.getHeight(), length - 1);
    EXPECT_EQ(sorted(*previous).size(), static_cast<std::size_t>(length));
    int ancestors = 0;
    previous->traverseAncestors([&ancestors](const Module&) { ++ancestors; });
    EXPECT_EQ(ancestors, length - 1);
    int changes = 0;
    previous->changed.connect([&changes](Module&) { ++changes; });
    first.getInput("x2")->setUnlinkedValue(SignalValue(2.0f));
    // The change enters at the head and has to pass through every link to reach the tail, where it
    // is heard exactly once.
    EXPECT_EQ(changes, 1);
    // Teardown of the chain runs with the graph.
}

} // namespace
} // namespace orv
