/*
 * Checks how the objects in a document's moduleTypes array become module types with inputs,
 * outputs and a graph of linked modules. Parsed puts the given objects into a document, reads it
 * and keeps the manager and the captured messages; valueOf() and sourceOf() then show whether an
 * input holds a constant or a link. A graph starts with the boundary modules "inputs" and
 * "outputs" at positions 0 and 1, and the document's own modules follow from 2 on. The failure
 * table compares whole message texts, so wording, order and line breaks are part of what is
 * tested.
 */
#include "model/graph.h"
#include "model/inputlink.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "model/outputlink.h"
#include "parser/documentparser.h"
#include "parser/sourcestring.h"

#include "codegen/stderrcapture.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace orv {
namespace {

using orvtest::StderrCapture;

/// Reads a document holding the given module type objects.
struct Parsed {
    // `types` is the inside of the array: one object, or several separated by commas, in the order
    // that gives them their positions in messages.
    explicit Parsed(const std::string& types)
    {
        StderrCapture capture;
        // The result is dereferenced without a check, so the document as a whole has to be
        // acceptable. A type may fail in its own right, but broken JSON, a module type name
        // unknown to the whole document or a ring of types would leave no manager to move out.
        manager = std::move(*DocumentParser(stderrSink()).parseDocument(R"({"moduleTypes":[)" + types + "]}"));
        err = capture.text();
    }

    // Gives null for a name that was not registered, so tests assert the pointer before they use
    // it.
    ModuleType* type(const std::string& name) const { return manager->getUserType(name); }

    std::unique_ptr<TypeManager> manager;
    std::string err;
};

// The constant of an input, one float per component: the default of the module's type unless the
// document set another. The input has to exist, since the result of getInput() is dereferenced.
std::vector<float> valueOf(const Module& module, const std::string& input)
{
    return module.getInput(input)->getUnlinkedValue().getComponents();
}

// Null when the input has no link. Tests compare the pointer with getOutput() of the expected
// module, which also tells modules of the same name apart.
const OutputLink* sourceOf(const Module& module, const std::string& input)
{
    return module.getInput(input)->getOutputLink();
}

TEST(ParseSourceString, SplitsAtTheFirstDot)
{
    using Split = std::pair<std::string_view, std::string_view>;
    EXPECT_EQ(parseSourceString("hills.result"), Split("hills", "result"));
    // Everything behind the first dot belongs to the output, so an output name may contain dots,
    // while a module whose name has one cannot be reached by a link.
    EXPECT_EQ(parseSourceString("a.b.c"), Split("a", "b.c"));
    // Empty halves are accepted at this step; a name that matches nothing is left for the later
    // lookup to report.
    EXPECT_EQ(parseSourceString(".b"), Split("", "b"));
    EXPECT_EQ(parseSourceString("a."), Split("a", ""));
    EXPECT_EQ(parseSourceString("."), Split("", ""));
    // Without a dot there is no split at all, which is a different answer from a split with an
    // empty half.
    EXPECT_FALSE(parseSourceString("result"));
    EXPECT_FALSE(parseSourceString(""));
}

TEST(ModuleTypeParser, WorkedExample)
{
    // The example mixes the ways to feed an input: a link to the type's own input, a link to
    // another module, a constant as an array of one number and a constant as a plain number.
    const Parsed parsed(R"({
        "name": "terrain", "description": "rolling hills with ridges",
        "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": "sum.result"}],
        "modules": [
            {"name": "hills", "type": "fbm2", "inputs": {"pos": "inputs.pos", "octaves": [6], "gain": 0.45}},
            {"name": "ridges", "type": "ridgedmultifractal", "inputs": {"pos": "inputs.pos", "seed": 3}},
            {"name": "scaled", "type": "mul1", "inputs": {"lhs": "ridges.result", "rhs": 0.25}},
            {"name": "sum", "type": "add1", "inputs": {"lhs": "hills.result", "rhs": "scaled.result"}}
        ]})");
    EXPECT_EQ(parsed.err, "");
    ModuleType* terrain = parsed.type("terrain");
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->getDescription(), "rolling hills with ridges");
    ASSERT_EQ(terrain->getInputs().size(), 1u);
    EXPECT_EQ(terrain->getInputs()[0]->getName(), "pos");
    EXPECT_EQ(terrain->getInputs()[0]->getSignalType(), SignalType(2));
    // The document gives no default for the input, so it gets zeros, one for each of its two
    // components.
    EXPECT_EQ(terrain->getInputs()[0]->getDefaultValue().getComponents(), std::vector<float>(2, 0.0f));
    ASSERT_EQ(terrain->getOutputs().size(), 1u);
    EXPECT_EQ(terrain->getOutputs()[0]->getName(), "height");
    // The document does not state the type of an output. It comes from the linked source:
    // sum.result has one component, and so has height.
    EXPECT_EQ(terrain->getOutputs()[0]->getSignalType(), SignalType(1));

    Graph& graph = *terrain->getGraph();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < graph.getModuleCount(); ++i) {
        names.push_back(graph.getModule(static_cast<unsigned>(i))->getName());
        EXPECT_EQ(graph.getModule(static_cast<unsigned>(i))->getDescription(), "");
    }
    // These modules link only to modules listed before them, so the document's order is kept
    // behind the two boundary modules.
    EXPECT_EQ(names, (std::vector<std::string>{"inputs", "outputs", "hills", "ridges", "scaled", "sum"}));

    const Module& inputs = *graph.getModule("inputs");
    const Module& hills = *graph.getModule("hills");
    const Module& ridges = *graph.getModule("ridges");
    const Module& scaled = *graph.getModule("scaled");
    const Module& sum = *graph.getModule("sum");
    // Seen from inside the graph, the type's inputs are outputs of the module "inputs", and its
    // outputs are inputs of the module "outputs".
    EXPECT_EQ(sourceOf(hills, "pos"), inputs.getOutput("pos"));
    EXPECT_EQ(sourceOf(ridges, "pos"), inputs.getOutput("pos"));
    EXPECT_EQ(sourceOf(scaled, "lhs"), ridges.getOutput("result"));
    EXPECT_EQ(sourceOf(sum, "lhs"), hills.getOutput("result"));
    EXPECT_EQ(sourceOf(sum, "rhs"), scaled.getOutput("result"));
    EXPECT_EQ(sourceOf(*graph.getModule("outputs"), "height"), sum.getOutput("result"));

    EXPECT_EQ(valueOf(hills, "octaves"), std::vector<float>{6.0f});
    EXPECT_EQ(valueOf(hills, "gain"), std::vector<float>{0.45f});
    // The document does not mention lacunarity, so this is the default of fbm2. In the same way
    // the gain of ridges below stays at 2, untouched by the 0.45 set for hills.
    EXPECT_EQ(valueOf(hills, "lacunarity"), std::vector<float>{2.0f});
    EXPECT_EQ(valueOf(ridges, "seed"), std::vector<float>{3.0f});
    EXPECT_EQ(valueOf(ridges, "gain"), std::vector<float>{2.0f});
    EXPECT_EQ(valueOf(scaled, "rhs"), std::vector<float>{0.25f});
    EXPECT_EQ(sourceOf(hills, "seed"), nullptr);
}

TEST(ModuleTypeParser, WorkedExampleVariations)
{
    // Leaves the modules array open; each case adds its modules and closes the array and the
    // object.
    const std::string head = R"({"name":"terrain","inputs":[{"name":"pos","type":"2f"}],"modules":[)";
    {
        // A module may link to one listed after it: the graph holds each
        // module after those it links to.
        const Parsed swapped(head + R"({"name":"ridges","type":"ridgedmultifractal"},
            {"name":"sum","type":"add1","inputs":{"rhs":"scaled.result"}},
            {"name":"scaled","type":"mul1","inputs":{"lhs":"ridges.result"}}]})");
        EXPECT_EQ(swapped.err, "");
        ASSERT_NE(swapped.type("terrain"), nullptr);
        const Graph& graph = *swapped.type("terrain")->getGraph();
        ASSERT_EQ(graph.getModuleCount(), 5u);
        // The document lists sum before scaled, but sum links to scaled and so has to follow it.
        // With the two boundary modules in front, the three modules take positions 2, 3 and 4.
        EXPECT_EQ(graph.getModule(2u)->getName(), "ridges");
        EXPECT_EQ(graph.getModule(3u)->getName(), "scaled");
        EXPECT_EQ(graph.getModule(4u)->getName(), "sum");
        EXPECT_EQ(sourceOf(*graph.getModule("sum"), "rhs"), graph.getModule("scaled")->getOutput("result"));
        EXPECT_EQ(sourceOf(*graph.getModule("scaled"), "lhs"), graph.getModule("ridges")->getOutput("result"));
    }
    {
        // A plain 6 and the array [6] mean the same for an input with one component, while pos
        // with its two components needs an array.
        const Parsed number(head + R"({"name":"hills","type":"fbm2","inputs":{"octaves":6,"pos":[0,0.5]}}]})");
        EXPECT_EQ(number.err, "");
        const Module& hills = *number.type("terrain")->getGraph()->getModule("hills");
        EXPECT_EQ(valueOf(hills, "octaves"), std::vector<float>{6.0f});
        EXPECT_EQ(valueOf(hills, "pos"), (std::vector<float>{0.0f, 0.5f}));
        EXPECT_EQ(sourceOf(hills, "pos"), nullptr);
    }
    {
        // One number is not spread over two components: a plain number is accepted just where the
        // input has one component, even when it is 0.
        const Parsed scalarPos(head + R"({"name":"hills","type":"fbm2","inputs":{"pos":0}}]})");
        EXPECT_EQ(scalarPos.err,
                  "Unexpected type value for input value pos\nCouldn't parse Module\nError parsing module type 0\n");
    }
    {
        // The text closes the first type and opens a second one, so this document has two types,
        // and the user stands before the type it uses.
        const Parsed withHill(head + R"({"name":"h","type":"hill"}]},{"name":"hill"})");
        EXPECT_EQ(withHill.err, "");
        ASSERT_EQ(withHill.manager->getUserTypes().size(), 2u);
        EXPECT_EQ(withHill.manager->getUserTypes()[0]->getName(), "hill");
        EXPECT_EQ(&withHill.type("terrain")->getGraph()->getModule("h")->getType(), withHill.type("hill"));
    }
}

TEST(ModuleTypeParser, ModulesAreBuiltAfterTheModulesTheyLinkTo)
{
    // The input pos has two components, which makes the link from it to the one-component rhs of x
    // fail with a warning while the type is still built.
    const std::string head = R"({"name":"t","inputs":[{"name":"pos","type":"2f"}],"modules":[)";
    // Of two modules of one name, a link reaches the first listed, even
    // when both come after it; "inputs" is the boundary module's.
    const Parsed parsed(head + R"({"name":"x","type":"add1","inputs":{"lhs":"a.result","rhs":"inputs.pos"}},
        {"name":"a","type":"mul1","inputs":{"lhs":"b.result"}},
        {"name":"inputs","type":"add1"},
        {"name":"a","type":"add1"},
        {"name":"b","type":"add1"}]})");
    EXPECT_EQ(parsed.err, "Warning: Input \"rhs\" of module \"x\" is not linked to \"inputs.pos\": their numbers "
                          "of components differ\n");
    ASSERT_NE(parsed.type("t"), nullptr);
    const Graph& graph = *parsed.type("t")->getGraph();
    std::vector<std::string> names;
    std::vector<std::string> types;
    // Starts at 2 to leave out the two boundary modules. They are skipped by position because one
    // of the listed modules is itself named "inputs".
    for (unsigned index = 2; index < graph.getModuleCount(); ++index) {
        names.push_back(graph.getModule(index)->getName());
        types.push_back(graph.getModule(index)->getType().getName());
    }
    // Depth first from each module in the array's order.
    EXPECT_EQ(names, (std::vector<std::string>{"b", "a", "x", "inputs", "a"}));
    // The types tell the two modules named a apart: the mul1 at position 3 is the one listed
    // first, the add1 at position 6 the other.
    EXPECT_EQ(types, (std::vector<std::string>{"add1", "mul1", "add1", "add1", "add1"}));
    // Modules are fetched by position here, since the name a fits two of them.
    const Module& x = *graph.getModule(4u);
    EXPECT_EQ(sourceOf(x, "lhs"), graph.getModule(3u)->getOutput("result"));
    EXPECT_EQ(sourceOf(*graph.getModule(3u), "lhs"), graph.getModule(2u)->getOutput("result"));
}

// The first error ends the reading of a type. Its message comes first, followed by the lines of
// the enclosing steps from the inside out, and the type is not registered.
TEST(ModuleTypeParser, FailuresWriteTheirMessagesAndDropTheType)
{
    struct Case {
        std::string type;
        std::string err;
    };
    const std::string closing = "Error parsing module type 0\n";
    // There is no line break between the two parts, because the message about the signal type ends
    // without one.
    const std::string signal = "Error parsing signal type" + closing;
    const std::string module = "Couldn't parse Module\n" + closing;
    // This fragment and the next three are openings that each case completes. The type has one
    // input p with two components, and its modules array is still open.
    const std::string in = R"({"name":"t","inputs":[{"name":"p","type":"2f"}],"modules":[)";
    const std::string add = in + R"({"name":"m","type":"add1","inputs":)";
    // The inputs of add2 have two components, which the cases need for arrays of several numbers
    // and for a plain number in the wrong place.
    const std::string add2 = in + R"({"name":"m","type":"add2","inputs":)";
    const std::string out = in + R"(],"outputs":[)";
    // A link from a module to itself is found before modules are built, so that case lacks the
    // "Couldn't parse Module" line. The number 1e39 is a valid double but too large for a float,
    // and the check covers each member of an array and long integers as well. A constant output
    // takes its number of components from the length of its array, so lengths 0 and 5 fail like a
    // signal type outside 1 to 4. Type names "inputs" and "outputs" are unknown to modules, since
    // boundary modules cannot be created by a document.
    const std::vector<Case> cases = {
        {R"({"inputs":[]})", "Module missing required field \"name\"\n" + closing},
        {R"({"name":5})", "Module missing required field \"name\"\n" + closing},
        {R"([{"name":"t"}])", "Module missing required field \"name\"\n" + closing},
        {R"({"name":"t","inputs":{}})", "inputs is not an array\n" + closing},
        {R"({"name":"t","inputs":[3]})", "Input missing required field \"name\"\n" + closing},
        {R"({"name":"t","inputs":[{"type":"2f"}]})", "Input missing required field \"name\"\n" + closing},
        {R"({"name":"t","inputs":[{"name":1}]})", "Input missing required field \"name\"\n" + closing},
        {R"({"name":"t","inputs":[{"name":"p"}]})", "Signal type is not a string\n" + signal},
        {R"({"name":"t","inputs":[{"name":"p","type":2}]})", "Signal type is not a string\n" + signal},
        {R"({"name":"t","inputs":[{"name":"p","type":"x"}]})", "Couldn't parse signal type\n" + signal},
        {R"({"name":"t","inputs":[{"name":"p","type":"2f"},{"name":"q","type":"5f"}]})",
         "Couldn't parse signal type\n" + signal},
        {R"({"name":"t","modules":{}})", "modules is not an array\n" + closing},
        {R"({"name":"t","modules":[5]})", module},
        {R"({"name":"t","modules":[{"type":"add1"}]})", module},
        {R"({"name":"t","modules":[{"name":"m"}]})", module},
        {R"({"name":"t","modules":[{"name":"m","type":3}]})", module},
        {R"({"name":"t","modules":[{"name":"m","type":"inputs"}]})", "Unknown type: inputs\n" + module},
        {R"({"name":"t","modules":[{"name":"m","type":"outputs"}]})", "Unknown type: outputs\n" + module},
        {add + "[1]}]}", "Invalid input\n" + module},
        {add + R"("x"}]})", "Invalid input\n" + module},
        {add + R"({"x":1}}]})", "ModuleType \"m\" has no input named \"x\"\n" + module},
        {add + R"({"lhs":1,"result":1}}]})", "ModuleType \"m\" has no input named \"result\"\n" + module},
        {add + R"({"lhs":"inputs"}}]})", "Couldn't parse input string\n" + module},
        {add + R"({"lhs":"m.result"}}]})", "Error: Module \"m\" forms a cycle: it links to itself\n" + closing},
        {add + R"({"lhs":"later.result"}}]})", "No module named \"later\" in graph\n" + module},
        {add + R"({"lhs":"inputs.q"}}]})", "No output named \"q\" in module \"inputs\"\n" + module},
        {add + R"({"lhs":[1,2]}}]})", "Wrong dimensionality for input lhs\n" + module},
        {add + R"({"lhs":[]}}]})", "Wrong dimensionality for input lhs\n" + module},
        {add2 + R"({"lhs":[0.1,"a"]}}]})", "Array member is not a number" + module},
        {add + R"({"lhs":true}}]})", "Unexpected type value for input value lhs\n" + module},
        {add + R"({"lhs":null}}]})", "Unexpected type value for input value lhs\n" + module},
        {add + R"({"lhs":{}}}]})", "Unexpected type value for input value lhs\n" + module},
        {add2 + R"({"lhs":0.5}}]})", "Unexpected type value for input value lhs\n" + module},
        {add + R"({"lhs":1e39}}]})", "Value out of range for input lhs\n" + module},
        {add + R"({"rhs":-3.4028236e38}}]})", "Value out of range for input rhs\n" + module},
        {add + R"({"lhs":1000000000000000000000000000000000000000}}]})", "Value out of range for input lhs\n" + module},
        {add2 + R"({"lhs":[1,1e39]}}]})", "Value out of range for input lhs\n" + module},
        {R"({"name":"t","outputs":{}})", "outputs is not an array\n" + closing},
        {out + "5]}", "Missing required field name or source\n" + closing},
        {out + R"({"source":"inputs.p"}]})", "Missing required field name or source\n" + closing},
        {out + R"({"name":"h"}]})", "Missing required field name or source\n" + closing},
        {out + R"({"name":"h","source":3}]})", "Missing required field name or source\n" + closing},
        {out + R"({"name":"h","source":"nodot"}]})", "Couldn't parse source string: nodot\n" + closing},
        {out + R"({"name":"h","source":"none.result"}]})", "Couldn't find the output node for: none.result\n" + closing},
        {out + R"({"name":"h","source":"inputs.q"}]})", "Couldn't find an output named: q\n" + closing},
        {in + R"({"name":"m","type":"demux2","inputs":{"m":"inputs.p"}}],
             "outputs":[{"name":"h","source":"inputs.p"},{"name":"h","source":"m.y"}]})",
         "Error exporting output: y\n" + closing},
        // The boundary module "outputs" may not feed itself.
        {out + R"({"name":"a","source":"inputs.p"},{"name":"b","source":"outputs.a"}]})",
         "Error exporting output: a\n" + closing},
        {out + R"({"name":"a","source":[]}]})",
         "TODO: implement parsing of constant outputs of module types.\nCouldn't parse signal type\n" + signal},
        {out + R"({"name":"a","source":[1,2,3,4,5]}]})",
         "TODO: implement parsing of constant outputs of module types.\nCouldn't parse signal type\n" + signal},
        {R"({"name":"mix"})", "Type already exists\nCouldn't add type to typeManager.\n"},
        // Control bytes and DEL of quoted names are escaped, other bytes kept.
        {out + R"({"name":"h","source":"\u001b[31mred"}]})", "Couldn't parse source string: \\x1b[31mred\n" + closing},
        {add + R"({"\u0007\u007f\u00e9":1}}]})", "ModuleType \"m\" has no input named \"\\x07\\x7f\xc3\xa9\"\n" + module},
        {add + R"({"lhs":"inputs.\r"}}]})", "No output named \"\\x0d\" in module \"inputs\"\n" + module},
        {out + R"({"name":"h","source":"\n.x"}]})", "Couldn't find the output node for: \\x0a.x\n" + closing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const Parsed parsed(c.type);
        EXPECT_EQ(parsed.err, c.err);
        // Each case holds a single type, so an empty list shows that nothing of the failed type
        // was registered.
        EXPECT_TRUE(parsed.manager->getUserTypes().empty());
    }
}

// Positions count each member of the array, failed or not: the good type at 1 lies between the
// failures reported as 0 and 2.
TEST(ModuleTypeParser, ClosingLineNamesThePositionInTheArray)
{
    const Parsed parsed(R"({"name":5},{"name":"ok"},{"name":"t","inputs":3})");
    EXPECT_EQ(parsed.err, "Module missing required field \"name\"\nError parsing module type 0\n"
                          "inputs is not an array\nError parsing module type 2\n");
    ASSERT_EQ(parsed.manager->getUserTypes().size(), 1u);
}

TEST(ModuleTypeParser, SignalTypeIsTheLeadingIntegerFromOneToFour)
{
    // Leading white space, a plus sign and leading zeros are allowed, and whatever follows the
    // digits is ignored, so "2x" reads as 2. The doubled backslashes leave \t and \n in the JSON
    // text, which its parser then turns into a tab and a line break.
    const std::vector<std::pair<std::string, unsigned>> accepted = {
        {"1f", 1}, {"2", 2}, {"2f", 2}, {"2x", 2}, {"3 f", 3}, {" 2f", 2}, {"\\t\\n4f", 4}, {"+4", 4}, {"04f", 4}};
    for (const auto& [text, dimensionality] : accepted) {
        SCOPED_TRACE(text);
        const Parsed parsed(R"({"name":"t","inputs":[{"name":"p","type":")" + text + R"("}]})");
        EXPECT_EQ(parsed.err, "");
        ASSERT_NE(parsed.type("t"), nullptr);
        EXPECT_EQ(parsed.type("t")->getInput("p")->getSignalType(), SignalType(dimensionality));
    }
    // The digits are read as one number, so "10" is ten and out of range, not 1 with a rest. The
    // value 4294967298 is 2 to the power of 32 plus 2 and would pass as 2 if it were cut to 32
    // bits; the last text does not fit 64 bits either. A sign has to stand directly before its
    // digit.
    for (const char* text : {"", " ", "f2", "x", "+", "- 2", "0", "0f", "-0", "-1", "5f", "10",
                             "4294967298", "99999999999999999999999f"}) {
        SCOPED_TRACE(text);
        const Parsed parsed(R"({"name":"t","inputs":[{"name":"p","type":")" + std::string(text) + R"("}]})");
        EXPECT_EQ(parsed.err, "Couldn't parse signal type\nError parsing signal typeError parsing module type 0\n");
    }
}

TEST(ModuleTypeParser, OptionalMembersMayBeAbsentOrNull)
{
    // Null counts as absent for the three arrays and for a module's inputs. A description that is
    // not a string is read as empty and does not fail the type.
    const Parsed parsed(R"({"name":"bare"},
        {"name":"nulls","description":7,"inputs":null,"modules":null,"outputs":null},
        {"name":"m","modules":[{"name":"a","type":"add1","inputs":null,"description":"x"}]})");
    EXPECT_EQ(parsed.err, "");
    for (const char* name : {"bare", "nulls"}) {
        SCOPED_TRACE(name);
        const ModuleType* type = parsed.type(name);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->getDescription(), "");
        EXPECT_TRUE(type->getInputs().empty());
        EXPECT_TRUE(type->getOutputs().empty());
        // A type without modules still has a graph, holding its two boundary modules.
        EXPECT_EQ(type->getGraph()->getModuleCount(), 2u);
    }
    const Module& a = *parsed.type("m")->getGraph()->getModule("a");
    // The description given for a module in the document is accepted but not kept on the module.
    EXPECT_EQ(a.getDescription(), "");
    EXPECT_EQ(valueOf(a, "lhs"), std::vector<float>{0.0f});
}

TEST(ModuleTypeParser, QuietlyTolerated)
{
    // One type gathers the irregular entries that do not fail it: repeated inputs, a repeated
    // member, a module named like a boundary module, constant outputs and an output name with a
    // dot.
    const Parsed parsed(R"({"name":"t",
        "inputs":[{"name":"pos","type":"2f"},{"name":"pos","type":"1f"},{"name":"s","type":"1f"}],
        "modules":[
            {"name":"a","type":"add1","inputs":{"lhs":"inputs.pos","rhs":1,"rhs":2.5}},
            {"name":"inputs","type":"add1"},
            {"name":"b","type":"add1","inputs":{"lhs":"inputs.s","rhs":3.4028235e38}}],
        "outputs":[{"name":"p","source":"inputs.pos"},{"name":"c","source":[0,0,0]},{"name":"c","source":[0]},
                   {"name":"x.y","source":"a.result"}]})");
    // The warning about a module comes before the lines about outputs, because outputs are read
    // once the modules they may refer to exist. Each constant output writes its line, even the
    // repeated one that is then dropped.
    EXPECT_EQ(parsed.err, "Warning: Input \"lhs\" of module \"a\" is not linked to \"inputs.pos\": their numbers "
                          "of components differ\n"
                          "TODO: implement parsing of constant outputs of module types.\n"
                          "TODO: implement parsing of constant outputs of module types.\n");
    const ModuleType* type = parsed.type("t");
    ASSERT_NE(type, nullptr);
    // A repeated input or constant output is not added again.
    ASSERT_EQ(type->getInputs().size(), 2u);
    // The first of the two inputs named pos counts. Had the second one won, with its single
    // component, the link to lhs of a would have been made without a warning.
    EXPECT_EQ(type->getInput("pos")->getSignalType(), SignalType(2));
    // These are p, c and x.y. For c the first array decides, and its three numbers give three
    // components.
    ASSERT_EQ(type->getOutputs().size(), 3u);
    EXPECT_EQ(type->getOutput("p")->getSignalType(), SignalType(2));
    EXPECT_EQ(type->getOutput("c")->getSignalType(), SignalType(3));

    const Graph& graph = *type->getGraph();
    const Module& a = *graph.getModule("a");
    // Ends of different dimensionality stay unlinked, with a warning; a
    // repeated input is applied twice.
    EXPECT_EQ(sourceOf(a, "lhs"), nullptr);
    // A link that was not made leaves the input with the default of its type.
    EXPECT_EQ(valueOf(a, "lhs"), std::vector<float>{0.0f});
    EXPECT_EQ(valueOf(a, "rhs"), std::vector<float>{2.5f});
    // "inputs.s" still reaches the boundary module, not the module named inputs.
    EXPECT_EQ(sourceOf(*graph.getModule("b"), "lhs"), graph.getModule(0u)->getOutput("s"));
    // Written as a double, 3.4028235e38 lies slightly above the largest float, about
    // 3.40282347e38, but rounds to it and is accepted. The 3.4028236e38 in the failure table is
    // too far above to round back and is refused.
    EXPECT_EQ(valueOf(*graph.getModule("b"), "rhs"), std::vector<float>{3.4028235e38f});
    EXPECT_EQ(sourceOf(*graph.getModule("outputs"), "p"), graph.getModule(0u)->getOutput("pos"));
    // A constant output is declared on the type, but the matching input of "outputs" has no link.
    EXPECT_EQ(sourceOf(*graph.getModule("outputs"), "c"), nullptr);
}

TEST(ModuleTypeParser, NamesAreComparedByteForByte)
{
    const Parsed parsed(R"({"name":"a\u0000b","modules":[{"name":"x","type":"c\u0000d"}]},{"name":"c\u0000d"})");
    EXPECT_EQ(parsed.err, "");
    // The length is given because a string built from the literal alone would stop at the NUL and
    // hold just "a".
    EXPECT_NE(parsed.type(std::string("a\0b", 3)), nullptr);
    // A comparison that ended at the NUL would find the type under this shorter name.
    EXPECT_EQ(parsed.type("a"), nullptr);
    // The type with the NUL in its name is registered first because module x uses it, so the
    // search for dependencies compares whole names too.
    EXPECT_EQ(parsed.manager->getUserTypes().front()->getName(), std::string("c\0d", 3));
}

} // namespace
} // namespace orv
