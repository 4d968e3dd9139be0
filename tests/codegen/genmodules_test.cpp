/*
 * Checks genModules, which starts from the bound outputs, follows links back to the modules they
 * need and writes one block per module, sources first. The first test spells out the complete
 * block layout; the others build it with ExpectedBlock and look at order, naming and bindings. A
 * bound port uses the caller's name, while other outputs of a written module draw numbered
 * variables. The fixture's generator knows bodies for "add1" and "source" only, so a module of
 * another type gets an empty body and a report.
 */
#include "codegen/inlinegenerator.h"
#include "expectedblock.h"
#include "model/inputlink.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "model/outputlink.h"
#include "reporttext.h"
#include "stderrcapture.h"
#include "testgenerator.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace orv;
using orvtest::ExpectedBlock;

// The generator starts at 5, so the link between the two modules becomes orv_id_5, declared
// outside the braces of the first block where the second can read it. The names a and b come from
// the caller and draw no number.
TEST(GenModules, BoundaryModulesOfAGraph)
{
    ModuleType inputsType("inputs", ModuleType::Kind::GraphInputs);
    inputsType.addInput("x", SignalType(1));
    inputsType.addOutput("x", SignalType(1));
    ModuleType outputsType("outputs", ModuleType::Kind::GraphOutputs);
    outputsType.addInput("y", SignalType(1));
    outputsType.addOutput("y", SignalType(1));
    Module inputs(inputsType, "inputs");
    Module outputs(outputsType, "outputs");
    ASSERT_TRUE(outputs.getInput("y")->link(*inputs.getOutput("x")));

    orvtest::TestGenerator generator;
    generator.skipIds(5);
    std::ostringstream os;
    generator.genModules({{"a", inputs.getInput("x")}}, {{"b", outputs.getOutput("y")}}, os);

    // The comparison is exact, down to blank lines and the wording of the comments, so any change
    // to the block layout must be repeated here.
    EXPECT_EQ(os.str(), R"(//////////////////////////////////////////
//Generating code for module "inputs" of type "inputs"
//////////////////////////////////////////

//output declarations
float orv_id_5;
{

//input declarations
float x;

//assign unlinked values for inputs
x = 0;

//reassign any connected inputs
x = a;

//funtion body for module "inputs" of type "inputs"
//end function body

//output assignments
orv_id_5 = x;
}
//////////////////////////////////////////
//end of module "inputs" of type "inputs"
//////////////////////////////////////////
//////////////////////////////////////////
//Generating code for module "outputs" of type "outputs"
//////////////////////////////////////////

//output declarations
float b;
{

//input declarations
float y;

//assign unlinked values for inputs
y = 0;

//reassign any connected inputs
y = orv_id_5;

//funtion body for module "outputs" of type "outputs"
//end function body

//output assignments
b = y;
}
//////////////////////////////////////////
//end of module "outputs" of type "outputs"
//////////////////////////////////////////
)");
}

// A source of three values and adders; modules are made by the tests.
class GenModulesGraph : public ::testing::Test {
protected:
    GenModulesGraph()
    {
        // "spare" and "more" are there to show that a block declares outputs nobody links to, the
        // latter also with another component count.
        m_sourceType.addOutput("value", SignalType(1));
        m_sourceType.addOutput("spare", SignalType(1));
        m_sourceType.addOutput("more", SignalType(2));
        m_add1.addInput("lhs", SignalType(1));
        m_add1.addInput("rhs", SignalType(1));
        m_add1.addOutput("result", SignalType(1));
    }

    std::string generate(const InputBindings& inputs, const OutputBindings& outputs)
    {
        std::ostringstream os;
        m_generator.genModules(inputs, outputs, os);
        return os.str();
    }

    orvtest::TestGenerator m_generator{{{"add1", "float result = lhs + rhs;\n"}, {"source", "float value = 1;\n"}}};
    ModuleType m_sourceType{"source", ModuleType::Kind::Primitive};
    ModuleType m_add1{"add1", ModuleType::Kind::Primitive};
};

// Expected block of an "add1" module. Only the default of rhs can be chosen, since lhs keeps 0 in
// these tests; an empty `reassignments` means that neither input is linked or bound.
ExpectedBlock adder(std::string name, std::string outputDeclarations, std::string reassignments,
                    std::string outputAssignments, std::string rhsDefault = "0")
{
    return {name,
            "add1",
            outputDeclarations,
            "float lhs;\nfloat rhs;\n",
            "lhs = 0;\nrhs = " + rhsDefault + ";\n",
            reassignments,
            "float result = lhs + rhs;\n",
            outputAssignments};
}

// src feeds both adders but is written once, before them. "unused" reads src too, yet no bound
// output depends on it, so it is left out.
TEST_F(GenModulesGraph, WritesWhatTheOutputsNeedInDependencyOrder)
{
    Module src(m_sourceType, "src");
    Module a(m_add1, "a");
    Module b(m_add1, "b");
    Module unused(m_add1, "unused");
    ASSERT_TRUE(a.getInput("lhs")->link(*src.getOutput("value")));
    ASSERT_TRUE(a.getInput("rhs")->setUnlinkedValue(SignalValue(2.5f)));
    ASSERT_TRUE(b.getInput("lhs")->link(*a.getOutput("result")));
    ASSERT_TRUE(b.getInput("rhs")->link(*src.getOutput("value")));
    ASSERT_TRUE(unused.getInput("lhs")->link(*src.getOutput("value")));

    // src draws 0 for value and 1 for more, with the bound "extra" in between, and a draws 2. That
    // "extra" is listed after "out" does not matter: the block of src still comes first.
    const std::string text = generate({}, {{"out", b.getOutput("result")}, {"extra", src.getOutput("spare")}});

    // Every output of a written module gets a variable, in output order; the
    // caller's bound one draws none.
    const ExpectedBlock source{"src",
                               "source",
                               "float orv_id_0;\nfloat extra;\nvec2 orv_id_1;\n",
                               "",
                               "",
                               "",
                               "float value = 1;\n",
                               "orv_id_0 = value;\nextra = spare;\norv_id_1 = more;\n"};
    EXPECT_EQ(text, source.text() +
                        adder("a", "float orv_id_2;\n", "lhs = orv_id_0;\n", "orv_id_2 = result;\n", "2.5").text() +
                        adder("b", "float out;\n", "lhs = orv_id_2;\nrhs = orv_id_0;\n", "out = result;\n").text());
}

TEST_F(GenModulesGraph, NothingIsWrittenWithoutOutputBindings)
{
    Module a(m_add1, "a");
    EXPECT_EQ(generate({{"given", a.getInput("lhs")}}, {}), "");
}

// b's lhs is linked to a but also bound to "given". The binding is used, and since the link is
// then not followed, a gets no block at all.
TEST_F(GenModulesGraph, BoundInputWinsOverItsLinkAndStopsTheWalk)
{
    Module a(m_add1, "a");
    Module b(m_add1, "b");
    ASSERT_TRUE(b.getInput("lhs")->link(*a.getOutput("result")));

    EXPECT_EQ(generate({{"given", b.getInput("lhs")}}, {{"out", b.getOutput("result")}}),
              adder("b", "float out;\n", "lhs = given;\n", "out = result;\n").text());
}

TEST_F(GenModulesGraph, FirstBindingOfALinkCounts)
{
    Module a(m_add1, "a");
    Module b(m_add1, "b");
    ASSERT_TRUE(b.getInput("rhs")->link(*a.getOutput("result")));

    // Both a's lhs and its result are bound twice. The input reads x rather than y, the output is
    // called first, and b reads its link through that same name; no variable "second" is declared.
    const std::string text = generate({{"x", a.getInput("lhs")}, {"y", a.getInput("lhs")}},
                                      {{"first", a.getOutput("result")},
                                       {"out", b.getOutput("result")},
                                       {"second", a.getOutput("result")}});
    EXPECT_EQ(text, adder("a", "float first;\n", "lhs = x;\n", "first = result;\n").text() +
                        adder("b", "float out;\n", "rhs = first;\n", "out = result;\n").text());
}

// The two modules share one type and still cause two reports, one for each block. The blocks stay
// complete around the empty body, including the line that assigns the output.
TEST_F(GenModulesGraph, ModuleWithoutPolicyIsReportedOncePerBlock)
{
    ModuleType mystery("mystery", ModuleType::Kind::Primitive);
    mystery.addInput("in", SignalType(1));
    mystery.addOutput("out", SignalType(1));
    Module first(mystery, "first");
    Module second(mystery, "second");
    ASSERT_TRUE(second.getInput("in")->link(*first.getOutput("out")));

    orvtest::ReportText reports;
    m_generator.reportTo(&reports);
    orvtest::StderrCapture capture;
    const std::string text = generate({}, {{"h", second.getOutput("out")}});
    // m_generator belongs to the fixture and outlives `reports`, so the pointer to it is taken
    // back before the test ends.
    m_generator.reportTo(nullptr);
    EXPECT_EQ(reports.text(), "ERROR: No policy for module of type: mystery\n"
                              "ERROR: No policy for module of type: mystery\n");
    EXPECT_EQ(capture.text(), "");
    const ExpectedBlock firstBlock{
        "first", "mystery", "float orv_id_0;\n", "float in;\n", "in = 0;\n", "", "//empty body\n",
        "orv_id_0 = out;\n"};
    const ExpectedBlock secondBlock{
        "second", "mystery", "float h;\n", "float in;\n", "in = 0;\n", "in = orv_id_0;\n", "//empty body\n",
        "h = out;\n"};
    EXPECT_EQ(text, firstBlock.text() + secondBlock.text());
}

// A raw line break in a name would end the generated comment early and leave the rest of the name
// as code.
TEST_F(GenModulesGraph, ControlBytesInNamesAreEscapedInComments)
{
    // The explicit length 7 counts three letters and four bytes. Of those, 0x7f and 0x01 are
    // escaped, while the last two, a UTF-8 sequence, pass unchanged.
    ModuleType odd(std::string("odd\x7f\x01\xc3\xa9", 7), ModuleType::Kind::Primitive);
    odd.addOutput("out", SignalType(1));
    Module module(odd, "line\nbreak\ttab \\x");

    // A backslash already in the name is not doubled: the name's own "\\x" stays as it is, next to
    // the escapes written for the line break and the tab.
    const ExpectedBlock expected{"line\\x0abreak\\x09tab \\x", "odd\\x7f\\x01\xc3\xa9", "float out_;\n", "", "", "",
                                 "//empty body\n", "out_ = out;\n"};
    // No sink is set here, so the capture takes in what goes to stderr; its text is not compared.
    orvtest::StderrCapture capture;
    EXPECT_EQ(generate({}, {{"out_", module.getOutput("out")}}), expected.text());
}

} // namespace
