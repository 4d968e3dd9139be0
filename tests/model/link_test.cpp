/*
 * Checks the two ends of a connection. An InputLink has at most one source and keeps its own value
 * for when it has none; an OutputLink keeps a list of its inputs in order of linking. Both ends
 * must agree after linking, relinking and unlinking from either side, and a call that changes
 * nothing must fire nothing. The recorded sequences fix the order of signals: modules downstream
 * hear of a change first, the input's own signal comes last. One test links 100000 consumers to a
 * single output to exercise long lists.
 */
#include "modeltesting.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using modeltest::connect;
using modeltest::EventLog;
using modeltest::makePrimitive;

// Scalar sources P and O, and a consumer B with input i, output r and a
// vector input v; C takes B's result.
class LinkTest : public ::testing::Test {
protected:
    LinkTest()
        : m_type(makePrimitive("t", {"i"}, {"r"}))
    {
        // Ports of one, two and three dimensions let the tests try links that don't fit. The four
        // modules share this type.
        m_type->addInput("v", SignalType(3));
        m_type->addOutput("w", SignalType(2));
        p = m_graph.createModule(*m_type, "P");
        o = m_graph.createModule(*m_type, "O");
        b = m_graph.createModule(*m_type, "B");
        c = m_graph.createModule(*m_type, "C");
    }

    // Without a name these helpers take the scalar ports i and r, which most of the links here
    // use.
    InputLink& input(Module* module, const char* name = "i") { return *module->getInput(name); }
    OutputLink& output(Module* module, const char* name = "r") { return *module->getOutput(name); }

    std::unique_ptr<ModuleType> m_type;
    Graph m_graph;
    // These pointers don't own anything; the modules belong to m_graph.
    Module* p;
    Module* o;
    Module* b;
    Module* c;
    EventLog log;
};

TEST_F(LinkTest, RefusedLinksChangeNothingAndFireNothing)
{
    log.on(input(b).linkChanged, "linkChanged");
    log.on(input(b, "v").linkChanged, "linkChanged");
    log.on(output(p).linksChanged, "linksChanged");
    log.on(output(p, "w").linksChanged, "linksChanged");
    log.on(b->changed, "changed");

    // Dimensions must match exactly. A scalar isn't spread over the three components of v, and the
    // 2D output w isn't cut down to one for i.
    EXPECT_FALSE(input(b, "v").link(output(p)));
    EXPECT_FALSE(input(b).link(output(p, "w")));
    ASSERT_TRUE(input(b).link(output(p)));
    log.take();
    // Linking to the present source again counts as refused and returns false, without the unlink
    // and link signals of a real change.
    EXPECT_FALSE(input(b).link(output(p)));
    input(b, "v").unlink();
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(input(b).getOutputLink(), &output(p));
    EXPECT_EQ(output(p).getLinkCount(), 1u);
    EXPECT_EQ(input(b, "v").getOutputLink(), nullptr);
}

TEST_F(LinkTest, RelinkingShowsTheUnlinkFirst)
{
    // B's link is not P's last, so it has to leave from within the list.
    ASSERT_TRUE(connect(*p, "r", *b, "i"));
    // Put behind B's link in P's list, where it must remain after B has moved to O.
    ASSERT_TRUE(connect(*p, "r", *o, "i"));
    log.on(output(p).linksChanged, "p.linksChanged");
    log.on(output(o).linksChanged, "o.linksChanged");
    log.on(input(b).linkChanged, "i.linkChanged");
    log.on(b->changed, "B.changed");
    log.on(c->changed, "C.changed");
    ASSERT_TRUE(connect(*b, "r", *c, "i"));
    // Drops the signals from linking B to C, so the log below holds the relinking alone.
    log.take();

    EXPECT_TRUE(input(b).link(output(o)));
    // Relinking is an unlink followed by a link, each with its full set of signals: the output
    // concerned, then C and B, then the input. Subscribers therefore see the input without a
    // source for a moment.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"p.linksChanged", "C.changed", "B.changed", "i.linkChanged",
                                                    "o.linksChanged", "C.changed", "B.changed", "i.linkChanged"}));
    ASSERT_EQ(output(p).getLinkCount(), 1u);
    EXPECT_EQ(output(p).getLink(0), &input(o));
    ASSERT_EQ(output(o).getLinkCount(), 1u);
    EXPECT_EQ(output(o).getLink(0), &input(b));
    EXPECT_EQ(output(o).getLink(1), nullptr);
}

TEST_F(LinkTest, RemovingFromEitherSideFiresEachNotificationOnce)
{
    ASSERT_TRUE(connect(*p, "r", *b, "i"));
    log.on(output(p).linksChanged, "linksChanged");
    log.on(input(b).linkChanged, "linkChanged");

    // Removal from the output must give the same two signals in the same order as unlink() on the
    // input, and clear both ends.
    output(p).removeLink(input(b));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"linksChanged", "linkChanged"}));
    EXPECT_EQ(input(b).getOutputLink(), nullptr);
    EXPECT_EQ(output(p).getLinkCount(), 0u);

    ASSERT_TRUE(connect(*p, "r", *b, "i"));
    log.take();
    input(b).unlink();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"linksChanged", "linkChanged"}));
    // Both calls are repeated on a link that no longer exists, which must be silent.
    input(b).unlink();
    output(p).removeLink(input(b));
    EXPECT_TRUE(log.take().empty());
}

TEST_F(LinkTest, UnlinkAllUnlinksEveryInputInOrderOfLinking)
{
    for (Module* module : {b, c, o})
        ASSERT_TRUE(connect(*p, "r", *module, "i"));
    std::vector<std::string> order;
    // Records whether the input still has a source when its signal fires. The expected "-" shows
    // that the link is already gone by then.
    for (Module* module : {b, c, o})
        input(module).linkChanged.connect(
            [&order, module](InputLink& link) { order.push_back(module->getName() + (link.getOutputLink() ? "+" : "-")); });
    log.on(output(p).linksChanged, "linksChanged");

    output(p).unlinkAll();
    EXPECT_EQ(order, (std::vector<std::string>{"B-", "C-", "O-"}));
    // One signal for each input, not a single one for the whole call.
    EXPECT_EQ(log.take(), (std::vector<std::string>(3, "linksChanged")));
    EXPECT_EQ(output(p).getLinkCount(), 0u);
    for (Module* module : {b, c, o})
        EXPECT_EQ(input(module).getOutputLink(), nullptr);
}

TEST_F(LinkTest, OutputListsItsInputsInOrderOfLinkingThroughRemovals)
{
    auto links = [this] {
        std::vector<std::string> names;
        for (unsigned index = 0; index < output(p).getLinkCount(); ++index)
            names.push_back(output(p).getLink(index)->getOwner().getName());
        // The position just past the end must give null. The helper checks this whenever it is
        // called, also on an empty list.
        EXPECT_EQ(output(p).getLink(static_cast<unsigned>(output(p).getLinkCount())), nullptr);
        return names;
    };
    for (Module* module : {b, c, o})
        ASSERT_TRUE(connect(*p, "r", *module, "i"));

    input(b).unlink(); // the first
    EXPECT_EQ(links(), (std::vector<std::string>{"C", "O"}));
    // A link made again goes to the end and doesn't return to its old first place.
    ASSERT_TRUE(connect(*p, "r", *b, "i"));
    EXPECT_EQ(links(), (std::vector<std::string>{"C", "O", "B"}));
    input(o).unlink(); // one in the middle
    EXPECT_EQ(links(), (std::vector<std::string>{"C", "B"}));
    ASSERT_TRUE(connect(*p, "r", *o, "i"));
    input(o).unlink(); // the last
    EXPECT_EQ(links(), (std::vector<std::string>{"C", "B"}));

    // Each unlinking of unlinkAll leaves the list as it says.
    std::vector<std::vector<std::string>> seen;
    output(p).linksChanged.connect([&](OutputLink&) { seen.push_back(links()); });
    output(p).unlinkAll();
    // The list goes from C, B to B and then to nothing. The oldest link leaves first, and the
    // output has already dropped it when the signal fires.
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"B"}, {}}));
}

TEST(Link, RelinkingTheNewestLinksOfAWideFanOut)
{
    // Each consumer links both inputs to P and then moves its second one to
    // O, as a document does that names an input twice.
    auto type = makePrimitive("t", {"a", "b"}, {"r"});
    Graph graph;
    Module& p = *graph.createModule(*type, "P");
    Module& o = *graph.createModule(*type, "O");
    // If each relink searched P's list from the front for the newest entry, it would pass about i
    // entries for consumer i, some five billion in total. There is no time limit here, so such a
    // search would show as a very slow test.
    const int count = 100000;
    std::vector<Module*> consumers;
    for (int i = 0; i < count; ++i) {
        Module& consumer = *graph.createModule(*type);
        ASSERT_TRUE(connect(p, "r", consumer, "a"));
        ASSERT_TRUE(connect(p, "r", consumer, "b"));
        // The link to leave is the newest in P's list, directly behind the same consumer's link to
        // a.
        ASSERT_TRUE(connect(o, "r", consumer, "b"));
        consumers.push_back(&consumer);
    }
    const OutputLink& fanOut = *p.getOutput("r");
    // Each consumer leaves one link at P, the one from a, since b has moved to O.
    ASSERT_EQ(fanOut.getLinkCount(), static_cast<std::size_t>(count));
    // Samples eleven positions from 0 to 99730 instead of the whole list. Consumer i must be at
    // position i in both outputs.
    for (unsigned i = 0; i < count; i += 9973) {
        EXPECT_EQ(fanOut.getLink(i), consumers[i]->getInput("a"));
        EXPECT_EQ(o.getOutput("r")->getLink(i), consumers[i]->getInput("b"));
    }
}

TEST_F(LinkTest, ModulesCountTheInputsLinkedToTheirOutputs)
{
    ASSERT_TRUE(connect(*p, "r", *b, "i"));
    ASSERT_TRUE(connect(*p, "r", *c, "i"));
    ASSERT_TRUE(connect(*p, "r", *o, "i"));
    EXPECT_EQ(p->getDownstreamLinkCount(), 3u);
    // The relink moves one count from P to O without a separate unlink: P goes from 3 to 2, O from
    // 0 to 1.
    ASSERT_TRUE(connect(*o, "r", *b, "i")); // relinked away from p
    EXPECT_EQ(p->getDownstreamLinkCount(), 2u);
    EXPECT_EQ(o->getDownstreamLinkCount(), 1u);
    input(c).unlink();
    EXPECT_EQ(p->getDownstreamLinkCount(), 1u);
    output(p).unlinkAll();
    // Reaches O's link to B through the module rather than through one of its ports. The count
    // must follow here as well.
    o->disconnect();
    EXPECT_EQ(p->getDownstreamLinkCount(), 0u);
    EXPECT_EQ(o->getDownstreamLinkCount(), 0u);
}

TEST_F(LinkTest, UnlinkedValueIsCheckedAlwaysNotifiesAndSurvivesLinking)
{
    log.on(input(b).unlinkedValueChanged, "unlinkedValueChanged");
    EXPECT_EQ(input(b, "v").getUnlinkedValue().getComponents(), (std::vector<float>{0, 0, 0}));

    EXPECT_TRUE(input(b).setUnlinkedValue(SignalValue(1.0f)));
    // The same value again is accepted and notifies again, so a subscriber can't take the signal
    // as proof of a different value.
    EXPECT_TRUE(input(b).setUnlinkedValue(SignalValue(1.0f)));
    // The dimension must match that of the input: one component doesn't fit v, and two don't fit
    // i. Both refusals leave the value as it was, without a signal.
    EXPECT_FALSE(input(b, "v").setUnlinkedValue(SignalValue(1.0f)));
    EXPECT_FALSE(input(b).setUnlinkedValue(SignalValue(std::vector<float>{1, 2})));
    EXPECT_EQ(log.take(), (std::vector<std::string>(2, "unlinkedValueChanged")));
    EXPECT_EQ(input(b, "v").getUnlinkedValue().getComponents(), (std::vector<float>{0, 0, 0}));

    ASSERT_TRUE(connect(*p, "r", *b, "i"));
    input(b).unlink();
    // The value set before linking is still there afterwards; the source merely takes its place
    // while linked.
    EXPECT_EQ(input(b).getUnlinkedValue()[0], 1.0f);
}

// Values up to four components are kept in the link, wider ones apart; both
// come back whole.
TEST(Link, UnlinkedValuesOfEveryWidthComeBackWhole)
{
    // Covers both kinds of storage and the change between them at 4 and 5, as well as width 0, a
    // value without components.
    for (unsigned width = 0; width <= 6; ++width) {
        ModuleType type("t", ModuleType::Kind::Primitive);
        std::vector<float> defaults(width);
        for (unsigned i = 0; i < width; ++i)
            defaults[i] = 0.5f + static_cast<float>(i);
        type.addInput("v", SignalValue(defaults));
        Module module(type, "m");
        InputLink& input = *module.getInput(0u);
        EXPECT_EQ(input.getUnlinkedValue().getComponents(), defaults) << width;
        EXPECT_EQ(input.getUnlinkedValue().getSignalType().getDimensionality(), width);
        std::vector<float> set(width, -2.0f);
        EXPECT_TRUE(input.setUnlinkedValue(SignalValue(set)));
        EXPECT_EQ(input.getUnlinkedValue().getComponents(), set) << width;
        // One component too many must be refused. At width 4 this offers five, a value that would
        // need the other kind of storage.
        EXPECT_FALSE(input.setUnlinkedValue(SignalValue(std::vector<float>(width + 1, 1.0f))));
        EXPECT_EQ(input.getUnlinkedValue().getComponents(), set) << width;
    }
}

TEST_F(LinkTest, ChangesPropagateDownstreamBeforeClientsHearOfThem)
{
    // Chain P -> B -> C.
    ASSERT_TRUE(connect(*p, "r", *b, "i"));
    ASSERT_TRUE(connect(*b, "r", *c, "i"));
    log.on(p->changed, "P.changed");
    log.on(b->changed, "B.changed");
    log.on(c->changed, "C.changed");
    log.on(input(b).unlinkedValueChanged, "unlinkedValueChanged");
    log.on(input(p).unlinkedValueChanged, "P unlinkedValueChanged");

    input(b).setUnlinkedValue(SignalValue(3.0f));
    // P lies upstream of the changed input and isn't told. C reports before B because the change
    // runs to the end of the chain before B's own subscribers are called.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"C.changed", "B.changed", "unlinkedValueChanged"}));
    // The same change at the head of the chain reaches the whole of it, last module first, and the
    // input's own signal follows at the end.
    input(p).setUnlinkedValue(SignalValue(3.0f));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"C.changed", "B.changed", "P.changed", "P unlinkedValueChanged"}));
}

TEST_F(LinkTest, DestroyingFiresFirstOnBothEnds)
{
    // Built outside the graph so that the test decides when it ends.
    auto module = std::make_unique<Module>(*m_type, "M");
    int destroyed = 0;
    module->getInput("i")->destroying.connect([&destroyed](InputLink& link) {
        // The owner must still be usable while its links announce their end, so a subscriber can
        // ask which module is going.
        EXPECT_EQ(link.getOwner().getName(), "M");
        ++destroyed;
    });
    module->getOutput("r")->destroying.connect([&destroyed](OutputLink& link) {
        EXPECT_EQ(link.getOwner().getName(), "M");
        ++destroyed;
    });
    module.reset();
    // One call for i and one for r; the ports v and w have no subscriber here.
    EXPECT_EQ(destroyed, 2);
}

} // namespace
} // namespace orv
