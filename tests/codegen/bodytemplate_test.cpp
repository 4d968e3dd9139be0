/*
 * Checks that a composite body recorded once and copied with new identifier numbers reads exactly
 * like one generated afresh. The first tests feed hand-made recordings to BodyTemplate, covering
 * renumbering and the markers it must refuse. The NestedTypes fixture then builds composites
 * within composites, and generate() writes a chain of them under given template limits. Running
 * the same chain with limits of zero gives the reference text and reports that the runs with
 * templates must match.
 */
#include "codegen/bodytemplate.h"
#include "codegen/bodytemplatecache.h"
#include "model/graph.h"
#include "model/inputlink.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "model/outputlink.h"
#include "reporttext.h"
#include "stderrcapture.h"
#include "testgenerator.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace orv;

// The recording uses identifiers 40 to 42, so writing from 8 turns 40 into 8, 41 into 9 and 42
// into 10. The comment text "orv_id_3 \\x01" holds a printed backslash rather than the marker
// byte, and must come through unchanged.
TEST(BodyTemplate, WritesEachHoleFromTheFirstIdentifierItIsGiven)
{
    const std::string recorded = "float " + markIdentifier(40) + ";\n" + markIdentifier(41) + " = " +
                                 markIdentifier(40) + ";\n// orv_id_3 \\x01" + markIdentifier(42);
    const optional<BodyTemplate> made = BodyTemplate::fromRecording(recorded, 40, 3);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getIdCount(), 3);

    struct Case {
        std::int64_t firstId;
        IdSpelling spelling;
        std::string expected;
    };
    // Starting at 999 makes the numbers grow from three digits to four inside one body, so the
    // written text can be longer than the recording. The last case writes markers again instead of
    // prefixed names; its "v_" is then not used, which lets a copied body be part of an outer
    // recording.
    const Case cases[] = {
        {0, {"v_", false}, "float v_0;\nv_1 = v_0;\n// orv_id_3 \\x01v_2"},
        {8, {"orv_id_", false}, "float orv_id_8;\norv_id_9 = orv_id_8;\n// orv_id_3 \\x01orv_id_10"},
        {999, {"", false}, "float 999;\n1000 = 999;\n// orv_id_3 \\x011001"},
        {7, {"v_", true}, "float " + markIdentifier(7) + ";\n" + markIdentifier(8) + " = " + markIdentifier(7) +
                              ";\n// orv_id_3 \\x01" + markIdentifier(9)},
    };
    for (const Case& c : cases) {
        std::ostringstream os;
        made->write(os, c.firstId, c.spelling);
        EXPECT_EQ(os.str(), c.expected) << "from " << c.firstId;
    }
}

TEST(BodyTemplate, RefusesMarkersThatTheBodyDidNotDraw)
{
    // With first identifier 5 and a count of 2, only 5 and 6 are in range. That makes 4 and 7 the
    // nearest numbers outside it on either side.
    const std::string marked = markIdentifier(5);
    const std::string refused[] = {
        markIdentifier(4),              // before the first
        markIdentifier(7),              // past the last
        marked.substr(0, 10),           // cut short
        "\x01" "00000000000000000x5",   // not a number
        "a" + marked + "\x01",          // a lone marker byte
    };
    for (const std::string& recorded : refused)
        EXPECT_FALSE(BodyTemplate::fromRecording(recorded, 5, 2)) << recorded.size();
    // The accepted counterpart: both markers are in range, stand directly next to each other and
    // have plain text around them.
    EXPECT_TRUE(BodyTemplate::fromRecording("a" + marked + markIdentifier(6) + "b", 5, 2));
}

// Ports and names that look like identifiers, markers or escapes: a copied
// body must keep them as they are and renumber only what was drawn.
const std::string kForgedMarker = std::string("\x01") + "0000000000000000003";

// The input and the output port through which a chain passes a module.
struct Ports {
    std::string in, out;
};

// Composite types nested three deep, built up as documents would make them.
class NestedTypes : public ::testing::Test {
protected:
    // Builds leaf, mid and top in that order, which tests later reach as type(0), type(1) and
    // type(2). A leaf holds 3 adders, a mid three leaves and one adder, so 10, and a top two mids
    // and a leaf, so 23. The inner types must exist before the outer ones that use them.
    NestedTypes()
    {
        m_add1.addInput("lhs", SignalType(1));
        m_add1.addInput("rhs", SignalType(1));
        m_add1.addOutput("result", SignalType(1));
        const Ports add{"lhs", "result"};
        const Ports leafPorts{"orv_id_3", "orv_id_12"};
        const ModuleType& leaf = chain("orv_id_7", leafPorts, {{&m_add1, add, "orv_id_0"}, {&m_add1, add, kForgedMarker},
                                                               {&m_add1, add, "\\x01" "0000000000000000001"}});
        const ModuleType& mid = chain(kForgedMarker, {"p", "q"},
                                      {{&leaf, leafPorts, "a"}, {&m_add1, add, "s"}, {&leaf, leafPorts, "b"},
                                       {&leaf, leafPorts, "orv_id_2"}});
        chain("top", {"x", "y"}, {{&mid, {"p", "q"}, "m0"}, {&leaf, leafPorts, "l"}, {&mid, {"p", "q"}, "m1"}});
    }

    struct Child {
        const ModuleType* type;
        Ports ports;
        std::string name;
    };

    // A composite whose output is its input through each child in turn.
    const ModuleType& chain(const std::string& name, const Ports& ports, const std::vector<Child>& children)
    {
        // The type is created in place in a deque, since references to earlier types are still in
        // use and a deque's emplace_back leaves them valid.
        ModuleType& type = m_types.emplace_back(name, "");
        type.addInput(ports.in, SignalType(1));
        // The graph's "inputs" module offers this output only because addInput was called on the
        // type first.
        OutputLink* previous = type.getGraph()->getModule("inputs")->getOutput(ports.in);
        float value = 0.5f;
        for (const Child& child : children) {
            Module& module = *type.getGraph()->createModule(*child.type, child.name);
            // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns
            // void.
            EXPECT_TRUE(module.getInput(child.ports.in)->link(*previous));
            if (child.type == &m_add1) {
                // Only adders advance the value, so a leaf's three get 1.5, 2.5 and 3.5. Different
                // constants make a body copied from the wrong place show up in the text.
                EXPECT_TRUE(module.getInput("rhs")->setUnlinkedValue(SignalValue(value += 1.0f)));
            }
            previous = module.getOutput(child.ports.out);
        }
        EXPECT_NE(type.exportInternalOutput(*previous, ports.out), nullptr);
        return type;
    }

    const ModuleType& type(std::size_t index) const { return m_types.at(index); }

    // Declared before m_types, so it is destroyed after the types whose graphs contain modules of
    // it.
    ModuleType m_add1{"add1", ModuleType::Kind::Primitive};
    std::deque<ModuleType> m_types;
};

struct Generated {
    std::string text;
    std::string errors;
};

// The text of `modules` in order, each fed by the one before, as a generator
// limited by `limits` writes it after drawing `skipped` identifiers.
Generated generate(const std::vector<std::pair<const ModuleType*, Ports>>& modules,
                   BodyTemplateCache::Limits limits, int skipped, std::map<std::string, std::string> bodies)
{
    // Held by pointer so that the modules stay where they are while the vector grows, as the links
    // between them refer to their ports. The list must not be empty, or a null output would be
    // bound to "h".
    std::vector<std::unique_ptr<Module>> made;
    OutputLink* previous = nullptr;
    for (const auto& [type, ports] : modules) {
        made.push_back(std::make_unique<Module>(*type, "use" + std::to_string(made.size())));
        if (previous) {
            EXPECT_TRUE(made.back()->getInput(ports.in)->link(*previous));
        }
        previous = made.back()->getOutput(ports.out);
    }
    orvtest::TestGenerator generator(std::move(bodies));
    generator.limitBodyTemplates(limits);
    generator.skipIds(skipped);
    std::ostringstream os;
    orvtest::ReportText reports;
    generator.reportTo(&reports);
    orvtest::StderrCapture capture;
    generator.genModules({}, {{"h", previous}}, os);
    EXPECT_EQ(capture.text(), "");
    return {os.str(), reports.text()};
}

constexpr BodyTemplateCache::Limits kNoTemplates{0, 0};

TEST_F(NestedTypes, CopiedBodiesReadAsGeneratedOnes)
{
    const Ports leafPorts{"orv_id_3", "orv_id_12"};
    const std::vector<std::pair<const ModuleType*, Ports>> uses[] = {
        {{&type(2), {"x", "y"}}, {&type(2), {"x", "y"}}, {&type(1), {"p", "q"}}, {&type(2), {"x", "y"}}},
        {{&type(0), leafPorts}, {&type(0), leafPorts}, {&type(0), leafPorts}, {&type(0), leafPorts}},
        {{&type(1), {"p", "q"}}, {&type(2), {"x", "y"}}, {&type(0), leafPorts}, {&type(2), {"x", "y"}}},
    };
    const BodyTemplateCache::Limits limits[] = {
        {},
        {4096, 1 << 20}, // the leaf only
        {1 << 20, 5000}, // until the total is spent
    };
    for (std::size_t use = 0; use < std::size(uses); ++use) {
        // The starting points put a change of digit count in different places: from 7 the fourth
        // identifier is the first with two digits, from 95 the sixth is the first with three.
        for (const int skipped : {0, 7, 95}) {
            const Generated plain = generate(uses[use], kNoTemplates, skipped, {{"add1", "r = lhs + rhs;\n"}});
            ASSERT_EQ(plain.errors, "");
            for (const BodyTemplateCache::Limits& limit : limits) {
                const Generated copied = generate(uses[use], limit, skipped, {{"add1", "r = lhs + rhs;\n"}});
                EXPECT_EQ(copied.text, plain.text) << "uses " << use << ", skipped " << skipped << ", limit "
                                                   << limit.perTemplate << "/" << limit.total;
            }
        }
    }
    // The module name that begins with a real marker byte must appear escaped in the output. No
    // raw byte 1 may remain, or it could be taken for a drawn identifier in a recording.
    const Generated plain = generate(uses[0], kNoTemplates, 0, {{"add1", "r = lhs + rhs;\n"}});
    EXPECT_EQ(plain.text.find('\x01'), std::string::npos);
    EXPECT_NE(plain.text.find("\\x010000000000000000003"), std::string::npos);
}

TEST_F(NestedTypes, EveryReportIsMadeAgain)
{
    // No body for add1: each of its modules is reported, in every copy.
    const std::vector<std::pair<const ModuleType*, Ports>> uses{
        {&type(2), {"x", "y"}}, {&type(2), {"x", "y"}}, {&type(1), {"p", "q"}}, {&type(2), {"x", "y"}}};
    // Three tops with 23 adders and one mid with 10 make 79 adder blocks that have no body to
    // write.
    const Generated plain = generate(uses, kNoTemplates, 0, {});
    const Generated copied = generate(uses, {}, 0, {});
    EXPECT_EQ(copied.text, plain.text);
    EXPECT_EQ(copied.errors, plain.errors);
    // Without this, two empty report texts would pass the comparison above.
    EXPECT_NE(plain.errors, "");
}

} // namespace
