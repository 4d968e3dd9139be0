/*
 * Checks the text written for modules of composite type, whose graph is inlined as the body of the
 * module's block. The fixture builds a small composite "inner", and its helpers assemble the
 * expected text from the number of the first identifier the body draws. Numbers are handed out in
 * one running sequence: a body's ports come first, inputs before outputs, then the variables of
 * the modules in its graph. Since the expected texts spell those numbers out, changing the order
 * in which identifiers are drawn changes nearly every expectation here.
 */
#include "codegen/compositemodulegenerator.h"
#include "codegen/inlinegenerator.h"
#include "expectedblock.h"
#include "model/graph.h"
#include "model/inputlink.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "model/outputlink.h"
#include "stderrcapture.h"
#include "testgenerator.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace orv;
using orvtest::compositeBanner;
using orvtest::ExpectedBlock;

std::string id(int number)
{
    return "orv_id_" + std::to_string(number);
}

// The composite "inner": y = x + 1, through an adder "sum".
class CompositeModules : public ::testing::Test {
protected:
    // The adder's ports must be added before "sum" is created and linked through them. The
    // unlinked value 1 on "rhs" is what later appears as "rhs = 1;" in the expected text.
    CompositeModules()
    {
        m_add1.addInput("lhs", SignalType(1));
        m_add1.addInput("rhs", SignalType(1));
        m_add1.addOutput("result", SignalType(1));

        m_inner.addInput("x", SignalType(1));
        Module& sum = *m_inner.getGraph()->createModule(m_add1, "sum");
        sum.getInput("lhs")->link(*m_inner.getGraph()->getModule("inputs")->getOutput("x"));
        sum.getInput("rhs")->setUnlinkedValue(SignalValue(1.0f));
        m_inner.exportInternalOutput(*sum.getOutput("result"), "y");
    }

    // Successive calls within one test would go on numbering where the last one stopped, as they
    // share m_generator; a new test gets a new fixture and starts at 0 again.
    std::string generate(const InputBindings& inputs, const OutputBindings& outputs)
    {
        std::ostringstream os;
        m_generator.genModules(inputs, outputs, os);
        return os.str();
    }

    // The body of a module of "inner", whose identifiers start at `first`.
    static std::string innerBody(int first)
    {
        // A body takes four numbers. With first = 0, x is 0, y is 1, the variable after "inputs"
        // is 2 and the one after "sum" is 3. The output y is drawn early although it is assigned
        // last.
        const std::string x = id(first), y = id(first + 1), fromInputs = id(first + 2), fromSum = id(first + 3);
        const ExpectedBlock inputs{"inputs", "inputs", "float " + fromInputs + ";\n", "float x;\n", "x = 0;\n",
                                   "x = " + x + ";\n", "", fromInputs + " = x;\n"};
        const ExpectedBlock sum{"sum", "add1", "float " + fromSum + ";\n", "float lhs;\nfloat rhs;\n",
                                "lhs = 0;\nrhs = 1;\n", "lhs = " + fromInputs + ";\n", "float result = lhs + rhs;\n",
                                fromSum + " = result;\n"};
        const ExpectedBlock outputs{"outputs", "outputs", "float " + y + ";\n", "float y;\n", "y = 0;\n",
                                    "y = " + fromSum + ";\n", "", y + " = y;\n"};
        // The outer x is copied to a numbered variable before the nested blocks open, because the
        // "inputs" block declares its own x that hides it. In the same way y leaves the "outputs"
        // block through a numbered variable and is declared again after it.
        return compositeBanner() + "float " + x + ";\n" + x + " = x;\n" + inputs.text() + sum.text() +
               outputs.text() + "float y;\ny = " + y + ";\n";
    }

    // `output` is the variable that receives y outside the block, `reassignment` the line that
    // feeds x, or empty when x keeps its default. `first` must be the number following the one
    // drawn for `output`, if that was drawn at all.
    static ExpectedBlock innerBlock(std::string name, std::string output, std::string reassignment, int first)
    {
        return {name, "inner", "float " + output + ";\n", "float x;\n", "x = 0;\n", reassignment, innerBody(first),
                output + " = y;\n"};
    }

    orvtest::TestGenerator m_generator;
    // The adder type is declared before m_inner, so it outlives the graph that holds a module of
    // it.
    ModuleType m_add1{"add1", ModuleType::Kind::Primitive};
    ModuleType m_inner{"inner", ""};
};

// Both ports are bound to names of the caller, so neither draws a number and the body starts at 0.
TEST_F(CompositeModules, GraphOfTheTypeIsWrittenInsideTheBlock)
{
    Module module(m_inner, "n");
    orvtest::StderrCapture capture;
    EXPECT_EQ(generate({{"p", module.getInput("x")}}, {{"h", module.getOutput("y")}}),
              innerBlock("n", "h", "x = p;\n", 0).text());
    EXPECT_EQ(capture.text(), "");
}

TEST_F(CompositeModules, EachUseIsInlinedWithFreshIdentifiers)
{
    Module first(m_inner, "first");
    Module second(m_inner, "second");
    ASSERT_TRUE(second.getInput("x")->link(*first.getOutput("y")));

    // The outer variable of "first" is drawn before its body draws its own.
    EXPECT_EQ(generate({}, {{"h", second.getOutput("y")}}),
              innerBlock("first", id(0), "", 1).text() + innerBlock("second", "h", "x = " + id(0) + ";\n", 5).text());
}

TEST_F(CompositeModules, EveryUseIsNumberedFromWhereItStarts)
{
    // From the third use on, a body is copied: its numbers still follow the
    // use's place, also where they grow a digit.
    m_generator.skipIds(90);
    std::vector<std::unique_ptr<Module>> uses;
    for (int use = 0; use < 5; ++use) {
        uses.push_back(std::make_unique<Module>(m_inner, "use" + std::to_string(use)));
        if (use > 0) {
            ASSERT_TRUE(uses[use]->getInput("x")->link(*uses[use - 1]->getOutput("y")));
        }
    }

    std::string expected;
    for (int use = 0; use < 4; ++use) {
        // Each use after the first reads the output variable of the one before, five numbers lower
        // than its own: use 2 has output 100 and reads 95.
        const std::string reassignment = use == 0 ? "" : "x = " + id(90 + 5 * (use - 1)) + ";\n";
        expected += innerBlock("use" + std::to_string(use), id(90 + 5 * use), reassignment, 91 + 5 * use).text();
    }
    // The last output is bound to "h" and draws nothing, so the body starts at 110 where the
    // pattern of the loop would give 111.
    expected += innerBlock("use4", "h", "x = " + id(105) + ";\n", 110).text();
    EXPECT_EQ(generate({}, {{"h", uses[4]->getOutput("y")}}), expected);
}

// The outer body draws 0 for p, 1 for q and 2 after its "inputs" block. Then "i" draws 3 for its
// output and its own body goes on with 4 to 7, so the nested body does not restart the numbering.
TEST_F(CompositeModules, NestedCompositesNumberOneSequence)
{
    ModuleType outer("outer", "");
    outer.addInput("p", SignalType(1));
    Module& i = *outer.getGraph()->createModule(m_inner, "i");
    ASSERT_TRUE(i.getInput("x")->link(*outer.getGraph()->getModule("inputs")->getOutput("p")));
    outer.exportInternalOutput(*i.getOutput("y"), "q");
    Module module(outer, "o");

    const ExpectedBlock inputs{"inputs", "inputs", "float orv_id_2;\n", "float p;\n", "p = 0;\n",
                               "p = orv_id_0;\n", "", "orv_id_2 = p;\n"};
    const ExpectedBlock outputs{"outputs", "outputs", "float orv_id_1;\n", "float q;\n", "q = 0;\n",
                                "q = orv_id_3;\n", "", "orv_id_1 = q;\n"};
    const std::string body = compositeBanner() + "float orv_id_0;\norv_id_0 = p;\n" + inputs.text() +
                             innerBlock("i", id(3), "x = orv_id_2;\n", 4).text() + outputs.text() +
                             "float q;\nq = orv_id_1;\n";
    const ExpectedBlock expected{"o", "outer", "float h;\n", "float p;\n", "p = 0;\n", "p = given;\n", body,
                                 "h = q;\n"};
    EXPECT_EQ(generate({{"given", module.getInput("p")}}, {{"h", module.getOutput("q")}}), expected.text());
}

// The graph holds no module of its own: both outputs are exported straight from the "inputs"
// module. On the way in, each port is declared and assigned in turn; on the way out, the
// declarations of s and t both come before the first assignment.
TEST_F(CompositeModules, BoundaryIdentifiersComeFirstAndDeclarationsBeforeAssignments)
{
    ModuleType pair("pair", "");
    pair.addInput("a", SignalType(1));
    pair.addInput("b", SignalType(2));
    Module& inputs = *pair.getGraph()->getModule("inputs");
    ASSERT_NE(pair.exportInternalOutput(*inputs.getOutput("a"), "s"), nullptr);
    ASSERT_NE(pair.exportInternalOutput(*inputs.getOutput("b"), "t"), nullptr);
    Module module(pair, "p");

    // Inputs a, b draw 0 and 1, outputs s, t draw 2 and 3, before the graph draws any.
    const ExpectedBlock innerInputs{"inputs", "inputs", "float orv_id_4;\nvec2 orv_id_5;\n", "float a;\nvec2 b;\n",
                                    "a = 0;\nb = vec2(0, 0);\n", "a = orv_id_0;\nb = orv_id_1;\n", "",
                                    "orv_id_4 = a;\norv_id_5 = b;\n"};
    const ExpectedBlock innerOutputs{"outputs", "outputs", "float orv_id_2;\nvec2 orv_id_3;\n", "float s;\nvec2 t;\n",
                                     "s = 0;\nt = vec2(0, 0);\n", "s = orv_id_4;\nt = orv_id_5;\n", "",
                                     "orv_id_2 = s;\norv_id_3 = t;\n"};
    const std::string body = compositeBanner() + "float orv_id_0;\norv_id_0 = a;\nvec2 orv_id_1;\norv_id_1 = b;\n" +
                             innerInputs.text() + innerOutputs.text() +
                             "float s;\nvec2 t;\ns = orv_id_2;\nt = orv_id_3;\n";
    const ExpectedBlock expected{"p", "pair", "float h;\nvec2 k;\n", "float a;\nvec2 b;\n",
                                 "a = 0;\nb = vec2(0, 0);\n", "", body, "h = s;\nk = t;\n"};
    EXPECT_EQ(generate({}, {{"h", module.getOutput("s")}, {"k", module.getOutput("t")}}), expected.text());
}

// No "inputs" block is written, because nothing that y depends on leads there. The output draws 0
// before "sum" draws 1, and the adder's unset inputs both fall back to 0.
TEST_F(CompositeModules, TypeWithoutInputsReachesOnlyWhatItsOutputsNeed)
{
    ModuleType constant("constant", "");
    Module& sum = *constant.getGraph()->createModule(m_add1, "sum");
    constant.exportInternalOutput(*sum.getOutput("result"), "y");
    Module module(constant, "c");

    const ExpectedBlock inner{"sum", "add1", "float orv_id_1;\n", "float lhs;\nfloat rhs;\n",
                              "lhs = 0;\nrhs = 0;\n", "", "float result = lhs + rhs;\n", "orv_id_1 = result;\n"};
    const ExpectedBlock outputs{"outputs", "outputs", "float orv_id_0;\n", "float y;\n", "y = 0;\n",
                                "y = orv_id_1;\n", "", "orv_id_0 = y;\n"};
    const ExpectedBlock expected{"c", "constant", "float h;\n", "", "", "",
                                 compositeBanner() + inner.text() + outputs.text() + "float y;\ny = orv_id_0;\n",
                                 "h = y;\n"};
    EXPECT_EQ(generate({}, {{"h", module.getOutput("y")}}), expected.text());
}

// The output is added without a link inside the graph, so its block assigns only the default 0.
// The input still draws 0 and is copied into that variable although nothing reads it, which is why
// the output gets 1.
TEST_F(CompositeModules, UnlinkedOutputCarriesTheUnlinkedValue)
{
    ModuleType hollow("hollow", "");
    hollow.addInput("x", SignalType(2));
    hollow.addOutput("y", SignalType(1));
    Module module(hollow, "m");

    const ExpectedBlock outputs{"outputs", "outputs", "float orv_id_1;\n", "float y;\n", "y = 0;\n", "", "",
                                "orv_id_1 = y;\n"};
    const ExpectedBlock expected{
        "m", "hollow", "float h;\n", "vec2 x;\n", "x = vec2(0, 0);\n", "",
        compositeBanner() + "vec2 orv_id_0;\norv_id_0 = x;\n" + outputs.text() + "float y;\ny = orv_id_1;\n",
        "h = y;\n"};
    EXPECT_EQ(generate({}, {{"h", module.getOutput("y")}}), expected.text());
}

// Calls the generator directly, since a type without outputs offers nothing to bind and genModules
// would write no text for it. The module in the graph must not appear, as no output needs it.
TEST_F(CompositeModules, TypeWithoutPortsWritesOnlyTheBanner)
{
    ModuleType empty("empty", "");
    empty.getGraph()->createModule(m_add1, "unreached");
    const Module module(empty, "e");

    CompositeModuleGenerator generator(module);
    std::ostringstream defaults;
    generator.generateDefaults(m_generator, defaults);
    std::ostringstream body;
    generator.generateBody(m_generator, body);
    EXPECT_EQ(defaults.str(), "");
    EXPECT_EQ(body.str(), compositeBanner());
}

} // namespace
