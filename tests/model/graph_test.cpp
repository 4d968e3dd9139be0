/*
 * Checks the graph as owner and ordered list of modules: adding, naming, lookup by name, removal,
 * traversal by depth and destruction. Names needn't be unique, and a lookup gives the module that
 * comes first in the list, so the lookup tests follow renames and removals closely and compare the
 * result with a plain scan. Removal hands the module back to the caller and fires moduleRemoved,
 * whereas clear() and destruction end the modules without that signal. The fixture supplies one
 * scalar type with input i and output r for the modules.
 */
#include "modeltesting.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using modeltest::connect;
using modeltest::EventLog;
using modeltest::makePrimitive;

class GraphTest : public ::testing::Test {
protected:
    GraphTest() : m_type(makePrimitive("add1", {"i"}, {"r"})) {}

    // Passes the name on unchanged. Several tests rely on this to put two modules of the same name
    // into the graph.
    Module& add(const std::string& name) { return *m_graph.createModule(*m_type, name); }
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (unsigned i = 0; i < m_graph.getModuleCount(); ++i)
            result.push_back(m_graph.getModule(i)->getName());
        return result;
    }

    // Members are destroyed in reverse order, so the graph goes first, then the type of its
    // modules, and the log last. Signals fired while the graph ends therefore still find the log.
    EventLog log;
    std::unique_ptr<ModuleType> m_type;
    Graph m_graph;
};

TEST_F(GraphTest, AddingAppendsAndReportsThePosition)
{
    std::vector<unsigned> indexes;
    // The signal reports the position for both ways of adding, createModule() and addModule().
    m_graph.moduleAdded.connect([&indexes](Graph&, Module&, unsigned index) { indexes.push_back(index); });
    Module& a = add("a");
    auto owned = std::make_unique<Module>(*m_type, "b");
    // The reference is taken before the move below, after which owned is null.
    Module& b = *owned;
    EXPECT_TRUE(m_graph.addModule(std::move(owned)));

    EXPECT_EQ(indexes, (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(m_graph.getModuleCount(), 2u);
    EXPECT_EQ(m_graph.getModule(0u), &a);
    EXPECT_EQ(m_graph.getModule(1u), &b);
    EXPECT_EQ(m_graph.getModule(2u), nullptr);
    EXPECT_EQ(a.getDescription(), "");
    const Graph& constGraph = m_graph;
    // Calls the const overload, which hands the predicate a const module.
    EXPECT_EQ(constGraph.findModule([](const Module& module) { return module.getName() == "b"; }), &b);
    EXPECT_EQ(m_graph.findModule([](Module& module) { return module.getName() == "c"; }), nullptr);
}

TEST_F(GraphTest, CreateModuleTakesTheFirstFreeNumberedName)
{
    EXPECT_EQ(m_graph.createModule(*m_type)->getName(), "add1_1");
    // Occupies number 3 by hand. The next two automatic names are then 2, the first gap, and 4,
    // which steps over it.
    add("add1_3");
    EXPECT_EQ(m_graph.createModule(*m_type)->getName(), "add1_2");
    EXPECT_EQ(m_graph.createModule(*m_type)->getName(), "add1_4");
    // Only exact names count.
    add("Add1_5");
    add("add1_5x");
    // Neither "Add1_5" nor "add1_5x" occupies number 5, since they differ from "add1_5" in case
    // and length.
    EXPECT_EQ(m_graph.createModule(*m_type)->getName(), "add1_5");
}

TEST_F(GraphTest, CreateModuleReusesNamesThatBecameFree)
{
    for (int i = 0; i < 4; ++i)
        m_graph.createModule(*m_type);
    // Numbering starts at 1, so add1_0 fills no place in it, and removing it further down doesn't
    // make 0 available either.
    add("add1_0");
    m_graph.removeModule(*m_graph.getModule("add1_3"));
    EXPECT_EQ(m_graph.createModule(*m_type)->getName(), "add1_3");
    // A rename frees a name just as a removal does. At this point 1, 3 and 4 are in use, so the
    // next names are 2 and then 5.
    m_graph.getModule("add1_2")->setName("renamed");
    m_graph.removeModule(*m_graph.getModule("add1_0"));
    EXPECT_EQ(m_graph.createModule(*m_type)->getName(), "add1_2");
    EXPECT_EQ(m_graph.createModule(*m_type)->getName(), "add1_5");
    m_graph.clear();
    EXPECT_EQ(m_graph.createModule(*m_type)->getName(), "add1_1");
}

TEST_F(GraphTest, NameLookupsTakeTheFirstMatchThroughEveryChange)
{
    Module& first = add("n");
    Module& second = add("n");
    Module& other = add("o");
    EXPECT_EQ(m_graph.getModule("n"), &first);
    EXPECT_EQ(m_graph.getModule("N"), nullptr);

    first.setName("m");
    EXPECT_EQ(m_graph.getModule("n"), &second);
    EXPECT_EQ(m_graph.getModule("m"), &first);
    // The position in the list decides, not the time of naming: back under its old name, the
    // module at position 0 comes before second again.
    first.setName("n");
    EXPECT_EQ(m_graph.getModule("n"), &first);
    // Setting the name a module already has must not disturb the lookup, for example by placing it
    // behind the others of that name.
    first.setName("n");
    EXPECT_EQ(m_graph.getModule("n"), &first);
    other.setName("n");
    EXPECT_EQ(m_graph.getModule("n"), &first);
    EXPECT_EQ(m_graph.getModule("o"), nullptr);

    // The returned pointer keeps the module alive, so the test can go on renaming it outside the
    // graph.
    std::unique_ptr<Module> removed = m_graph.removeModule(first);
    EXPECT_EQ(m_graph.getModule("n"), &second);
    // A module given away no longer speaks for the graph.
    removed->setName("p");
    EXPECT_EQ(m_graph.getModule("p"), nullptr);
    second.setName("q");
    EXPECT_EQ(m_graph.getModule("n"), &other);
    EXPECT_TRUE(m_graph.addModule(std::move(removed)));
    Module& readded = *m_graph.getModule(2u);
    // After re-adding, the list is second as "q", other as "n" and this module at position 2.
    // Taking the name "n" there leaves other in front of it.
    readded.setName("n");
    EXPECT_EQ(m_graph.getModule("n"), &other);

    const Graph& constGraph = m_graph;
    EXPECT_EQ(constGraph.getModule("q"), &second);
    m_graph.clear();
    EXPECT_EQ(m_graph.getModuleCount(), 0u);
    EXPECT_EQ(m_graph.getModule("n"), nullptr);
    EXPECT_EQ(m_graph.getModule("q"), nullptr);
    Module& fresh = add("q");
    EXPECT_EQ(m_graph.getModule("q"), &fresh);
    EXPECT_EQ(m_graph.createModule(*m_type)->getName(), "add1_1");
}

// The index against a scan of the list, through many additions, renames and
// removals among few names, so that names share chains and probe runs.
TEST_F(GraphTest, NameLookupsAgreeWithAScanThroughManyChanges)
{
    // The plain answer to compare with: the module at the lowest position with exactly this name,
    // or null.
    const auto scan = [this](const std::string& name) -> Module* {
        for (unsigned i = 0; i < m_graph.getModuleCount(); ++i) {
            if (m_graph.getModule(i)->getName() == name)
                return m_graph.getModule(i);
        }
        return nullptr;
    };
    std::vector<std::string> pool;
    for (int i = 0; i < 40; ++i)
        pool.push_back("n" + std::to_string(i));
    // A fixed start value makes the run repeatable, so the step number in a failure message can be
    // reached again.
    unsigned seed = 12345;
    const auto next = [&seed](unsigned bound) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a short period, so the lowest eight are
        // dropped before the remainder is taken.
        return (seed >> 8) % bound;
    };
    for (int step = 0; step < 4000; ++step) {
        const unsigned count = static_cast<unsigned>(m_graph.getModuleCount());
        // Below five modules the step adds one. Renaming and removing thus find at least five to
        // choose from, and next() isn't called with a bound of 0, which would divide by zero.
        const unsigned action = count < 5 ? 0 : next(3);
        if (action == 0) {
            add(pool[next(static_cast<unsigned>(pool.size()))]);
        } else if (action == 1) {
            m_graph.getModule(next(count))->setName(pool[next(static_cast<unsigned>(pool.size()))]);
        } else {
            m_graph.removeModule(*m_graph.getModule(next(count))).reset();
        }
        // Looks up the whole pool after each step, including names that no module has, for which
        // both sides must give null. A wrong entry is thus found at the step that caused it.
        for (const std::string& name : pool)
            ASSERT_EQ(m_graph.getModule(name), scan(name)) << "step " << step << ", name " << name;
    }
}

TEST_F(GraphTest, RemovingDisconnectsFirstAndShiftsLaterModules)
{
    Module& a = add("a");
    Module& b = add("b");
    Module& c = add("c");
    connect(a, "r", b, "i");
    connect(b, "r", c, "i");
    log.on(b.getInput("i")->linkChanged, "b.i linkChanged");
    log.on(b.getOutput("r")->linksChanged, "b.r linksChanged");
    std::vector<unsigned> indexes;
    // At the time of the signal the module has lost its links and its place in the list. The
    // handler empties the log of the link signals that came before, so just "moduleRemoved"
    // remains; for that, it must be connected before the log subscribes to the same signal.
    m_graph.moduleRemoved.connect([&](Graph&, Module& module, unsigned index) {
        indexes.push_back(index);
        EXPECT_EQ(module.getInput("i")->getOutputLink(), nullptr);
        EXPECT_EQ(module.getOutput("r")->getLinkCount(), 0u);
        EXPECT_EQ(m_graph.getModuleCount(), 2u);
        log.take();
    });
    log.on(m_graph.moduleRemoved, "moduleRemoved");

    std::unique_ptr<Module> removed = m_graph.removeModule(b);
    ASSERT_EQ(removed.get(), &b);
    // The index is the position before the removal. Module c then moves from 2 to 1.
    EXPECT_EQ(indexes, std::vector<unsigned>{1});
    EXPECT_EQ(log.take(), std::vector<std::string>{"moduleRemoved"});
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(m_graph.getModule(1u), &c);
    EXPECT_EQ(b.getName(), "b");
    EXPECT_EQ(b.getInputCount(), 1u);
    EXPECT_EQ(a.getOutput("r")->getLinkCount(), 0u);
    EXPECT_EQ(c.getInput("i")->getOutputLink(), nullptr);
}

TEST_F(GraphTest, RemovingAModuleOfAnotherGraphIsRefused)
{
    Graph other;
    Module& stranger = *other.createModule(*m_type, "s");
    Module& local = add("l");
    connect(local, "r", stranger, "i");
    log.on(m_graph.moduleRemoved, "moduleRemoved");
    log.on(stranger.getInput("i")->linkChanged, "linkChanged");

    EXPECT_EQ(m_graph.removeModule(stranger), nullptr);
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(stranger.getInput("i")->getOutputLink(), local.getOutput("r"));
    EXPECT_EQ(other.getModuleCount(), 1u);
    // The link joins modules of two graphs, so it is cut before other goes out of scope at the end
    // of the test.
    stranger.getInput("i")->unlink();
}

TEST_F(GraphTest, TraversesModulesByAscendingDepth)
{
    // Added against the direction of the chain a, b, c, so the list order alone can't give the
    // expected result.
    Module& c = add("c");
    Module& b = add("b");
    Module& a = add("a");
    add("d");
    connect(a, "r", b, "i");
    connect(b, "r", c, "i");
    std::vector<std::string> order;
    m_graph.traverseModulesByDepth([&order](Module& module) { order.push_back(module.getName()); });
    // Modules a and d have no linked input and share the lowest depth, where they keep their list
    // order. Then follow b, one link down, and c, two links down.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "d", "b", "c"}));
}

TEST_F(GraphTest, DestructionNotifiesBeforeAnyModuleGoesAndNotRemoved)
{
    auto graph = std::make_unique<Graph>();
    Module& a = *graph->createModule(*m_type, "a");
    Module& b = *graph->createModule(*m_type, "b");
    connect(a, "r", b, "i");
    log.on(graph->destroying, "graph destroying");
    log.on(graph->moduleRemoved, "moduleRemoved");
    log.on(a.destroying, "a destroying");
    log.on(b.destroying, "b destroying");
    log.on(b.getInput("i")->linkChanged, "b.i linkChanged");
    graph.reset();
    // The graph announces its end while both modules still exist. The link from a to b is cut
    // before a reports its own destruction, and moduleRemoved stays silent.
    EXPECT_EQ(log.take(),
              (std::vector<std::string>{"graph destroying", "b.i linkChanged", "a destroying", "b destroying"}));
}

TEST_F(GraphTest, ClearDestroysInListOrderWithoutRemovedOrChanged)
{
    Module& a = add("a");
    Module& b = add("b");
    connect(b, "r", a, "i");
    log.on(m_graph.moduleRemoved, "moduleRemoved");
    log.on(a.destroying, "a destroying");
    log.on(b.destroying, "b destroying");
    log.on(a.changed, "a changed");
    log.on(a.getInput("i")->linkChanged, "a.i linkChanged");
    m_graph.clear();
    // Module a loses its source on the way, so linkChanged fires, but a.changed doesn't: there is
    // no recalculation to ask for in a module about to go.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"a.i linkChanged", "a destroying", "b destroying"}));
}

} // namespace
} // namespace orv
