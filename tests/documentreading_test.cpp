// How documents are read, through the library's compile() and both forms of
// the command: a byte-order mark, links to modules listed later, cycles, and
// the hints that the option forms and the library add to the reader's
// messages (the one-argument form keeps its texts).

#include "orv.h"

#include "cpu/evaluator.h"

#include "support/runorv.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orv;

const std::string kByteOrderMark = "\xEF\xBB\xBF";

/// A document of one type "t" from the position to the height "h", taken from
/// the module "sum", with `modules` as its modules.
std::string typeDocument(const std::string& modules)
{
    return R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "h", "source": "sum.result"}],
        "modules": [)" +
           modules + "]}]}";
}

const std::string kOrderedModules = R"(
    {"name": "hills", "type": "fbm2", "inputs": {"pos": "inputs.pos", "octaves": 4}},
    {"name": "ridges", "type": "ridgedmultifractal", "inputs": {"pos": "inputs.pos", "seed": 3}},
    {"name": "scaled", "type": "mul1", "inputs": {"lhs": "ridges.result", "rhs": 0.25}},
    {"name": "sum", "type": "add1", "inputs": {"lhs": "hills.result", "rhs": "scaled.result"}})";

/// The text of every message, one after another.
std::string allText(const std::vector<Diagnostic>& diagnostics)
{
    std::string text;
    for (const Diagnostic& diagnostic : diagnostics)
        text += diagnostic.text;
    return text;
}

/// The shader without the line the one-argument form writes first.
std::string shaderOf(const orvtest::RunResult& oneArgumentRun)
{
    return oneArgumentRun.out.substr(oneArgumentRun.out.find('\n') + 1);
}

TEST(DocumentReading, ByteOrderMarkIsSkippedByTheLibraryAndBothForms)
{
    const std::string plain = typeDocument(kOrderedModules);
    const CompileResult expected = compile(plain);
    ASSERT_TRUE(expected.shader);
    const CompileResult marked = compile(kByteOrderMark + plain);
    ASSERT_TRUE(marked.shader) << allText(marked.diagnostics);
    EXPECT_EQ(*marked.shader, *expected.shader);
    EXPECT_TRUE(marked.diagnostics.empty());

    // A syntax error after the mark is where it is without it.
    const std::string broken = "{\"moduleTypes\": [,]}";
    const std::vector<orvtest::DocumentRun> options =
        orvtest::runOrvOnDocuments({kByteOrderMark + plain, kByteOrderMark + broken}, {"--target", "glsl"});
    const std::vector<orvtest::DocumentRun> oneArgument =
        orvtest::runOrvOnDocuments({kByteOrderMark + plain, kByteOrderMark + broken});
    ASSERT_EQ(options.size(), 2u);
    ASSERT_EQ(oneArgument.size(), 2u);
    EXPECT_EQ(options[0].result.status, 0);
    EXPECT_EQ(options[0].result.err, "");
    EXPECT_EQ(options[0].result.out, *expected.shader);
    EXPECT_EQ(oneArgument[0].result.status, 0);
    EXPECT_EQ(oneArgument[0].result.err, "");
    EXPECT_EQ(shaderOf(oneArgument[0].result), *expected.shader + "\n");
    const std::string path = options[1].path;
    EXPECT_EQ(options[1].result.status, 1);
    EXPECT_EQ(options[1].result.err,
              path + ":1:18: Couldn't parse json document\nError: Couldn't parse document: " + path + "\n");
    EXPECT_EQ(oneArgument[1].result.status, 1);
    EXPECT_EQ(oneArgument[1].result.err, "Couldn't parse json document\nError: Couldn't parse document: " +
                                             oneArgument[1].path + "\n");
}

// The same modules, each listed before the modules it links to.
const std::string kReversedModules = R"(
    {"name": "sum", "type": "add1", "inputs": {"lhs": "hills.result", "rhs": "scaled.result"}},
    {"name": "scaled", "type": "mul1", "inputs": {"lhs": "ridges.result", "rhs": 0.25}},
    {"name": "ridges", "type": "ridgedmultifractal", "inputs": {"pos": "inputs.pos", "seed": 3}},
    {"name": "hills", "type": "fbm2", "inputs": {"pos": "inputs.pos", "octaves": 4}})";

std::vector<float> heightsOf(const std::string& document)
{
    DiagnosticList diagnostics;
    const std::unique_ptr<Terrain> terrain = Terrain::read(document, CompileOptions(), diagnostics);
    if (!terrain)
        return {};
    const std::unique_ptr<cpu::Evaluator> evaluator = terrain->createEvaluator(diagnostics);
    if (!evaluator)
        return {};
    std::vector<float> heights;
    for (const float x : {-3.5f, 0.0f, 0.25f, 17.0f})
        heights.push_back(evaluator->height(x, 2.0f * x + 1.0f));
    return heights;
}

TEST(DocumentReading, ModulesMayLinkToModulesListedLater)
{
    const std::string ordered = typeDocument(kOrderedModules);
    const std::string reversed = typeDocument(kReversedModules);
    for (const Emission emission : {Emission::Inline, Emission::Functions}) {
        CompileOptions options;
        options.emit = emission;
        const CompileResult expected = compile(ordered, options);
        const CompileResult result = compile(reversed, options);
        ASSERT_TRUE(expected.shader);
        ASSERT_TRUE(result.shader) << allText(result.diagnostics);
        EXPECT_EQ(*result.shader, *expected.shader);
        EXPECT_TRUE(result.diagnostics.empty()) << allText(result.diagnostics);
    }
    const std::vector<float> heights = heightsOf(ordered);
    ASSERT_EQ(heights.size(), 4u);
    EXPECT_EQ(heightsOf(reversed), heights);

    const std::vector<orvtest::DocumentRun> options = orvtest::runOrvOnDocuments({ordered, reversed}, {"-o", "-"});
    const std::vector<orvtest::DocumentRun> oneArgument = orvtest::runOrvOnDocuments({ordered, reversed});
    ASSERT_EQ(options.size(), 2u);
    ASSERT_EQ(oneArgument.size(), 2u);
    EXPECT_EQ(options[1].result.status, 0);
    EXPECT_EQ(options[1].result.err, "");
    EXPECT_EQ(options[1].result.out, options[0].result.out);
    EXPECT_EQ(oneArgument[1].result.status, 0);
    EXPECT_EQ(oneArgument[1].result.err, "");
    EXPECT_EQ(shaderOf(oneArgument[1].result), shaderOf(oneArgument[0].result));
}

// A warning about a module names its place in the document, wherever the
// graph holds the module.
TEST(DocumentReading, WarningsOfModulesListedBeforeTheirSourcesKeepTheirPlaces)
{
    const CompileResult result = compile(typeDocument(R"(
        {"name": "sum", "type": "add1", "inputs": {"lhs": "early.result", "rhs": "late.result"}},
        {"name": "early", "type": "mod", "inputs": {"dividend": "late.result", "divisor": 0}},
        {"name": "late", "type": "mod", "inputs": {"divisor": 0}})"));
    ASSERT_TRUE(result.shader) << allText(result.diagnostics);
    ASSERT_EQ(result.diagnostics.size(), 2u);
    EXPECT_EQ(result.diagnostics[0].jsonPointer, "/moduleTypes/0/modules/1/inputs/divisor");
    EXPECT_NE(result.diagnostics[0].text.find("\"early\""), std::string::npos);
    EXPECT_EQ(result.diagnostics[1].jsonPointer, "/moduleTypes/0/modules/2/inputs/divisor");
}

TEST(DocumentReading, ACycleOfLinksIsRefusedWithItsModulesInOrder)
{
    struct Case {
        std::string modules;
        std::string message;
        std::string pointer;
    };
    const std::vector<Case> cases = {
        {R"({"name": "sum", "type": "add1", "inputs": {"lhs": "sum.result"}})",
         "Error: Module \"sum\" forms a cycle: it links to itself\n", "/moduleTypes/0/modules/0"},
        {R"({"name": "sum", "type": "add1", "inputs": {"rhs": "b.result"}},
            {"name": "a", "type": "add1", "inputs": {"lhs": 1, "rhs": "b.result"}},
            {"name": "b", "type": "mul1", "inputs": {"lhs": "a.result"}})",
         "Error: Modules \"a\" and \"b\" form a cycle: a links to b and b links to a\n", "/moduleTypes/0/modules/1"},
        {R"({"name": "sum", "type": "add1", "inputs": {"lhs": "c.result"}},
            {"name": "a", "type": "fbm2", "inputs": {"pos": "inputs.pos", "seed": "b.result"}},
            {"name": "b", "type": "abs", "inputs": {"source": "c.result"}},
            {"name": "c", "type": "abs", "inputs": {"source": "a.result"}})",
         "Error: Modules \"a\", \"b\" and \"c\" form a cycle: a links to b, b links to c and c links to a\n",
         "/moduleTypes/0/modules/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modules);
        const CompileResult result = compile(typeDocument(c.modules));
        EXPECT_FALSE(result.shader);
        ASSERT_FALSE(result.diagnostics.empty());
        EXPECT_EQ(result.diagnostics[0].text, c.message);
        EXPECT_EQ(result.diagnostics[0].jsonPointer, c.pointer);
        EXPECT_EQ(allText(result.diagnostics), c.message +
                                                   "Error parsing module type 0\n"
                                                   "Error: The document's only module type could not be read\n");
    }
    // Both forms of the command refuse it alike.
    const std::string cycle = typeDocument(cases[1].modules);
    const std::vector<orvtest::DocumentRun> options = orvtest::runOrvOnDocuments({cycle}, {"-o", "-"});
    const std::vector<orvtest::DocumentRun> oneArgument = orvtest::runOrvOnDocuments({cycle});
    ASSERT_EQ(options.size(), 1u);
    ASSERT_EQ(oneArgument.size(), 1u);
    const std::string path = options[0].path;
    EXPECT_EQ(options[0].result.status, 1);
    EXPECT_EQ(options[0].result.err, path + ": at /moduleTypes/0/modules/1: " + cases[1].message + path +
                                         ": at /moduleTypes/0: Error parsing module type 0\n" + path +
                                         ": at /moduleTypes: Error: The document's only module type could not be "
                                         "read\n");
    EXPECT_EQ(oneArgument[0].result.status, 1);
    EXPECT_EQ(oneArgument[0].result.err, cases[1].message + "Error parsing module type 0\nError: Empty document\n");
}

TEST(DocumentReading, LongCyclesAndChainsOfLinks)
{
    // A long cycle is named by its first links.
    std::string cycle = R"({"name": "sum", "type": "add1", "inputs": {"lhs": "m0.result"}})";
    for (int index = 0; index < 10; ++index)
        cycle += R"(, {"name": "m)" + std::to_string(index) + R"(", "type": "abs", "inputs": {"source": "m)" +
                 std::to_string((index + 1) % 10) + R"(.result"}})";
    const CompileResult refused = compile(typeDocument(cycle));
    ASSERT_FALSE(refused.diagnostics.empty());
    EXPECT_EQ(refused.diagnostics[0].text,
              "Error: 10 modules form a cycle: m0 links to m1, m1 links to m2, m2 links to m3, m3 links to m4, "
              "m4 links to m5, m5 links to m6, m6 links to m7, m7 links to m8 and so on, until one links back "
              "to m0\n");

    // A chain listed from its end is read without recursion.
    const int length = 20000;
    std::string chain = R"({"name": "sum", "type": "abs", "inputs": {"source": "m0.result"}})";
    for (int index = 0; index < length; ++index) {
        const std::string source = index + 1 == length ? "1" : "\"m" + std::to_string(index + 1) + ".result\"";
        chain += R"(, {"name": "m)" + std::to_string(index) + R"(", "type": "abs", "inputs": {"source": )" + source +
                 "}}";
    }
    DiagnosticList diagnostics;
    const std::unique_ptr<Terrain> terrain = Terrain::read(typeDocument(chain), CompileOptions(), diagnostics);
    ASSERT_TRUE(terrain) << allText(diagnostics.get());
    EXPECT_TRUE(diagnostics.get().empty());
}

} // namespace
