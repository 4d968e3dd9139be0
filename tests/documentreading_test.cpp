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

// Put in front of a document's text, these bytes must change neither the shader nor the positions
// in messages.
const std::string kByteOrderMark = "\xEF\xBB\xBF";

/// A document of one type "t" from the position to the height "h", taken from
/// the module "sum", with `modules` as its modules.
std::string typeDocument(const std::string& modules)
{
    // The text of `modules` is inserted as it stands, so it has to be a comma-separated list of
    // JSON objects. The output is linked to "sum.result", so a document that is to compile needs a
    // module "sum" among them.
    return R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "h", "source": "sum.result"}],
        "modules": [)" +
           modules + "]}]}";
}

// Each module is listed after the ones it links to. kReversedModules holds the same four modules
// in the opposite order, and the two have to be changed together, since their shaders and heights
// are compared for equality.
const std::string kOrderedModules = R"(
    {"name": "hills", "type": "fbm2", "inputs": {"pos": "inputs.pos", "octaves": 4}},
    {"name": "ridges", "type": "ridgedmultifractal", "inputs": {"pos": "inputs.pos", "seed": 3}},
    {"name": "scaled", "type": "mul1", "inputs": {"lhs": "ridges.result", "rhs": 0.25}},
    {"name": "sum", "type": "add1", "inputs": {"lhs": "hills.result", "rhs": "scaled.result"}})";

/// The text of every message, one after another.
std::string allText(const std::vector<Diagnostic>& diagnostics)
{
    // No separator is added, because the messages end with their own line breaks. The result can
    // thus be compared directly with what the command writes to its error output.
    std::string text;
    for (const Diagnostic& diagnostic : diagnostics)
        text += diagnostic.text;
    return text;
}

/// The shader without the line the one-argument form writes first.
std::string shaderOf(const orvtest::RunResult& oneArgumentRun)
{
    // If the output has no line break, find() returns npos, and npos + 1 wraps to 0: the whole
    // output is returned and the comparison fails with the text visible, instead of substr()
    // throwing.
    return oneArgumentRun.out.substr(oneArgumentRun.out.find('\n') + 1);
}

TEST(DocumentReading, ByteOrderMarkIsSkippedByTheLibraryAndBothForms)
{
    const std::string plain = typeDocument(kOrderedModules);
    const CompileResult expected = compile(plain);
    // The shader is optional, so it's asserted before it is dereferenced below.
    ASSERT_TRUE(expected.shader);
    const CompileResult marked = compile(kByteOrderMark + plain);
    ASSERT_TRUE(marked.shader) << allText(marked.diagnostics);
    EXPECT_EQ(*marked.shader, *expected.shader);
    EXPECT_TRUE(marked.diagnostics.empty());

    // A syntax error after the mark is where it is without it.
    const std::string broken = "{\"moduleTypes\": [,]}";
    // Both forms get the same two documents in the same order: index 0 is the one that compiles
    // and index 1 the one with the syntax error. Each run carries the path its document was
    // written to, which the expected messages need.
    const std::vector<orvtest::DocumentRun> options =
        orvtest::runOrvOnDocuments({kByteOrderMark + plain, kByteOrderMark + broken}, {"--target", "glsl"});
    const std::vector<orvtest::DocumentRun> oneArgument =
        orvtest::runOrvOnDocuments({kByteOrderMark + plain, kByteOrderMark + broken});
    ASSERT_EQ(options.size(), 2u);
    ASSERT_EQ(oneArgument.size(), 2u);
    EXPECT_EQ(options[0].result.status, 0);
    EXPECT_EQ(options[0].result.err, "");
    // The option form writes the shader and nothing else, so its output equals that of the library
    // to the byte. The one-argument form adds a line before it, which shaderOf() removes, and a
    // line break after it.
    EXPECT_EQ(options[0].result.out, *expected.shader);
    EXPECT_EQ(oneArgument[0].result.status, 0);
    EXPECT_EQ(oneArgument[0].result.err, "");
    EXPECT_EQ(shaderOf(oneArgument[0].result), *expected.shader + "\n");
    const std::string path = options[1].path;
    EXPECT_EQ(options[1].result.status, 1);
    // The stray comma is the 18th character of the text without the mark: the brace is 1, the
    // quoted key 2 to 14, the colon 15, the space 16 and the bracket 17. Were the three bytes of
    // the mark counted, the column would be 21.
    EXPECT_EQ(options[1].result.err,
              path + ":1:18: Couldn't parse json document\nError: Couldn't parse document: " + path + "\n");
    EXPECT_EQ(oneArgument[1].result.status, 1);
    // The one-argument form gives no position before the first message; the path appears only in
    // the second.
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
    // A document that can't be read or evaluated gives an empty list. Two failures would therefore
    // compare equal, so a caller has to check the size before it compares the heights of two
    // documents.
    DiagnosticList diagnostics;
    const std::unique_ptr<Terrain> terrain = Terrain::read(document, CompileOptions(), diagnostics);
    if (!terrain)
        return {};
    const std::unique_ptr<cpu::Evaluator> evaluator = terrain->createEvaluator(diagnostics);
    if (!evaluator)
        return {};
    std::vector<float> heights;
    // The points lie on the line y = 2x + 1: (-3.5, -6), (0, 1), (0.25, 1.5) and (17, 35). They
    // cover negative, zero, fractional and larger coordinates, and x and y differ at each, so
    // swapped coordinates would show.
    for (const float x : {-3.5f, 0.0f, 0.25f, 17.0f})
        heights.push_back(evaluator->height(x, 2.0f * x + 1.0f));
    return heights;
}

TEST(DocumentReading, ModulesMayLinkToModulesListedLater)
{
    const std::string ordered = typeDocument(kOrderedModules);
    const std::string reversed = typeDocument(kReversedModules);
    // Both ways of emitting a shader are tried, because the text of either could follow the order
    // in which the modules are listed.
    for (const Emission emission : {Emission::Inline, Emission::Functions}) {
        CompileOptions options;
        options.emit = emission;
        const CompileResult expected = compile(ordered, options);
        const CompileResult result = compile(reversed, options);
        ASSERT_TRUE(expected.shader);
        ASSERT_TRUE(result.shader) << allText(result.diagnostics);
        // The shaders have to be the same text, not merely equivalent: the order of the list must
        // leave no trace in the names or the order of the statements.
        EXPECT_EQ(*result.shader, *expected.shader);
        EXPECT_TRUE(result.diagnostics.empty()) << allText(result.diagnostics);
    }
    const std::vector<float> heights = heightsOf(ordered);
    // Guards the comparison below, which two empty lists would pass.
    ASSERT_EQ(heights.size(), 4u);
    EXPECT_EQ(heightsOf(reversed), heights);

    const std::vector<orvtest::DocumentRun> options = orvtest::runOrvOnDocuments({ordered, reversed}, {"-o", "-"});
    const std::vector<orvtest::DocumentRun> oneArgument = orvtest::runOrvOnDocuments({ordered, reversed});
    ASSERT_EQ(options.size(), 2u);
    ASSERT_EQ(oneArgument.size(), 2u);
    EXPECT_EQ(options[1].result.status, 0);
    EXPECT_EQ(options[1].result.err, "");
    // The two runs of one form are compared with each other, so this holds whatever that form
    // writes around the shader. For the one-argument form the first line is left out on both
    // sides.
    EXPECT_EQ(options[1].result.out, options[0].result.out);
    EXPECT_EQ(oneArgument[1].result.status, 0);
    EXPECT_EQ(oneArgument[1].result.err, "");
    EXPECT_EQ(shaderOf(oneArgument[1].result), shaderOf(oneArgument[0].result));
}

// A warning about a module names its place in the document, wherever the
// graph holds the module.
TEST(DocumentReading, WarningsOfModulesListedBeforeTheirSourcesKeepTheirPlaces)
{
    // The modules are listed against their links: "sum" needs "early" and "late", and "early"
    // needs "late". A reader that numbered them by the order of their links would report other
    // indices than 1 and 2.
    const CompileResult result = compile(typeDocument(R"(
        {"name": "sum", "type": "add1", "inputs": {"lhs": "early.result", "rhs": "late.result"}},
        {"name": "early", "type": "mod", "inputs": {"dividend": "late.result", "divisor": 0}},
        {"name": "late", "type": "mod", "inputs": {"divisor": 0}})"));
    ASSERT_TRUE(result.shader) << allText(result.diagnostics);
    // Each of the two zero divisors gives one warning, and the warnings come in the order of the
    // document, although "early" takes its dividend from "late".
    ASSERT_EQ(result.diagnostics.size(), 2u);
    EXPECT_EQ(result.diagnostics[0].jsonPointer, "/moduleTypes/0/modules/1/inputs/divisor");
    EXPECT_NE(result.diagnostics[0].text.find("\"early\""), std::string::npos);
    EXPECT_EQ(result.diagnostics[1].jsonPointer, "/moduleTypes/0/modules/2/inputs/divisor");
}

TEST(DocumentReading, ACycleOfLinksIsRefusedWithItsModulesInOrder)
{
    // The expected message is the first one; the pointer names the module from which the cycle is
    // told.
    struct Case {
        std::string modules;
        std::string message;
        std::string pointer;
    };
    // The cycle is told from its member listed first, not from where the links enter it. In the
    // second case "sum" leads to "b", yet the message starts with "a", which is listed before it;
    // in the third "sum" leads to "c" and the message again starts with "a". "sum" itself is named
    // only in the first case, since it's outside the other two cycles. That is also why their
    // pointers end in 1 and not in 0.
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
        // After the cycle, the type that holds it is reported and then the document, which is left
        // without a type. Comparing the whole text makes sure that the refused links cause no
        // further messages.
        EXPECT_EQ(allText(result.diagnostics), c.message +
                                                   "Error parsing module type 0\n"
                                                   "Error: The document's only module type could not be read\n");
    }
    // Both forms of the command refuse it alike.
    const std::string cycle = typeDocument(cases[1].modules);
    // The second case is used, in which the module that leads into the cycle isn't part of it.
    const std::vector<orvtest::DocumentRun> options = orvtest::runOrvOnDocuments({cycle}, {"-o", "-"});
    const std::vector<orvtest::DocumentRun> oneArgument = orvtest::runOrvOnDocuments({cycle});
    ASSERT_EQ(options.size(), 1u);
    ASSERT_EQ(oneArgument.size(), 1u);
    const std::string path = options[0].path;
    EXPECT_EQ(options[0].result.status, 1);
    // The option form puts the path and the place before each message, and the places widen from
    // the module to its type to the list of types.
    EXPECT_EQ(options[0].result.err, path + ": at /moduleTypes/0/modules/1: " + cases[1].message + path +
                                         ": at /moduleTypes/0: Error parsing module type 0\n" + path +
                                         ": at /moduleTypes: Error: The document's only module type could not be "
                                         "read\n");
    EXPECT_EQ(oneArgument[0].result.status, 1);
    // The one-argument form has neither path nor place, and its last message differs from that of
    // the library.
    EXPECT_EQ(oneArgument[0].result.err, cases[1].message + "Error parsing module type 0\nError: Empty document\n");
}

TEST(DocumentReading, LongCyclesAndChainsOfLinks)
{
    // A long cycle is named by its first links.
    std::string cycle = R"({"name": "sum", "type": "add1", "inputs": {"lhs": "m0.result"}})";
    // Module m0 links to m1 and so on; the remainder by 10 makes m9 link back to m0. "sum" leads
    // into the cycle but isn't counted among its 10 modules.
    for (int index = 0; index < 10; ++index)
        cycle += R"(, {"name": "m)" + std::to_string(index) + R"(", "type": "abs", "inputs": {"source": "m)" +
                 std::to_string((index + 1) % 10) + R"(.result"}})";
    const CompileResult refused = compile(typeDocument(cycle));
    ASSERT_FALSE(refused.diagnostics.empty());
    // Here the modules are counted instead of listed, and only the first eight links are spelled
    // out, m0 to m8. The two left, m8 to m9 and m9 to m0, are covered by the closing words.
    EXPECT_EQ(refused.diagnostics[0].text,
              "Error: 10 modules form a cycle: m0 links to m1, m1 links to m2, m2 links to m3, m3 links to m4, "
              "m4 links to m5, m5 links to m6, m6 links to m7, m7 links to m8 and so on, until one links back "
              "to m0\n");

    // A chain listed from its end is read without recursion.
    const int length = 20000;
    // Every module is listed before its source: "sum" takes m0, m0 takes m1, up to m19999.
    // Following the links from "sum" one call deeper per link would need about 20000 nested calls
    // and could exhaust the stack.
    std::string chain = R"({"name": "sum", "type": "abs", "inputs": {"source": "m0.result"}})";
    for (int index = 0; index < length; ++index) {
        // Only the last module, m19999, takes a number, which ends the chain. It's written without
        // quotes, as a number in quotes would be read as a link and refused.
        const std::string source = index + 1 == length ? "1" : "\"m" + std::to_string(index + 1) + ".result\"";
        chain += R"(, {"name": "m)" + std::to_string(index) + R"(", "type": "abs", "inputs": {"source": )" + source +
                 "}}";
    }
    DiagnosticList diagnostics;
    // The test stops at reading: it asks for neither a shader nor an evaluator for so deep a
    // graph.
    const std::unique_ptr<Terrain> terrain = Terrain::read(typeDocument(chain), CompileOptions(), diagnostics);
    ASSERT_TRUE(terrain) << allText(diagnostics.get());
    EXPECT_TRUE(diagnostics.get().empty());
}

/// A document of one type "t", as typeDocument, with the height from
/// `heightSource` and `members` added to the type object.
std::string typeDocumentWith(const std::string& modules, const std::string& heightSource,
                             const std::string& members = "")
{
    // `members` is placed directly before the "modules" key, so text that isn't empty has to end
    // with its own comma, as in "descripton": "hills", in the cases below. `heightSource` is the
    // full link, so a case can misspell the module, the port or leave the port out.
    return R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "h", "source": ")" +
           heightSource + R"("}],)" + members + R"( "modules": [)" + modules + "]}]}";
}

// As the first module of withSum() it has index 0. The case of a name used twice appends it once
// more, which gives the copy index 2.
const std::string kHills = R"({"name": "hills", "type": "fbm2", "inputs": {"pos": "inputs.pos"}})";

/// The modules of kOrderedModules but "sum", which takes `sumInputs`.
std::string withSum(const std::string& sumInputs)
{
    // "hills" comes first and "sum" second, which the pointers of the cases rely on. With empty
    // `sumInputs` the module has an empty "inputs" object and still compiles.
    return kHills + R"(, {"name": "sum", "type": "add1", "inputs": {)" + sumInputs + "}}";
}

// One mistake in a document and the first message it has to cause. An error means that no shader
// is made; a warning means that the shader is made all the same.
struct HintCase {
    const char* label;
    std::string document;
    Severity severity;
    /// The message of the option forms and the library.
    std::string message;
    // The place in the document as a JSON pointer, down to the key at fault where there is one,
    // such as the misspelled input port.
    std::string pointer;
};

// The list is built anew on each call and in the same order, so a caller may match the results of
// one call with the cases of another by index.
std::vector<HintCase> hintCases()
{
    const Severity error = Severity::Error;
    const Severity warning = Severity::Warning;
    // Fits only documents built with withSum(), where "sum" is module 1. Cases that list "sum"
    // first spell out their pointer with module 0.
    const std::string atSum = "/moduleTypes/0/modules/1/inputs/";
    const auto document = [](const std::string& modules) { return typeDocumentWith(modules, "sum.result"); };
    // A name is suggested only if a known one is close: "fbm" leads to "fbm2", "quux" to nothing.
    // Candidates come from the document too, such as its own type "hill", or "hills" listed after
    // the link. The quoted numbers take different paths: "0.5" splits at its dot into module "0"
    // and port "5", so a module is missing, while "5" has no dot and fails as a link. The errors
    // come first and the warnings after them, and a new case is picked up by both tests below.
    return {
        {"unknown type", document(R"({"name": "sum", "type": "fbm", "inputs": {"pos": "inputs.pos"}})"), error,
         "Unknown module type: fbm (did you mean \"fbm2\"?)\n", "/moduleTypes/0/modules/0/type"},
        {"type in other case", document(R"({"name": "sum", "type": "Add1"})"), error,
         "Unknown module type: Add1 (did you mean \"add1\"?)\n", "/moduleTypes/0/modules/0/type"},
        {"type of the document",
         R"({"moduleTypes": [{"name": "t", "modules": [{"name": "m", "type": "hil"}]}, {"name": "hill"}]})", error,
         "Unknown module type: hil (did you mean \"hill\"?)\n", "/moduleTypes/0/modules/0/type"},
        {"type like none", document(R"({"name": "sum", "type": "quux"})"), error, "Unknown module type: quux\n",
         "/moduleTypes/0/modules/0/type"},
        {"input port", document(R"({"name": "sum", "type": "fbm2", "inputs": {"octave": 3}})"), error,
         "ModuleType \"sum\" has no input named \"octave\" (did you mean \"octaves\"?)\n",
         "/moduleTypes/0/modules/0/inputs/octave"},
        {"module of a link", document(withSum(R"("lhs": "hils.result")")), error,
         "No module named \"hils\" in graph (did you mean \"hills\"?)\n", atSum + "lhs"},
        {"module listed later",
         document(R"({"name": "sum", "type": "add1", "inputs": {"lhs": "hill.result"}}, )" + kHills), error,
         "No module named \"hill\" in graph (did you mean \"hills\"?)\n", "/moduleTypes/0/modules/0/inputs/lhs"},
        {"boundary module", document(R"({"name": "sum", "type": "fbm2", "inputs": {"pos": "input.pos"}})"), error,
         "No module named \"input\" in graph (did you mean \"inputs\"?)\n", "/moduleTypes/0/modules/0/inputs/pos"},
        {"output port of a link", document(withSum(R"("lhs": "hills.reslt")")), error,
         "No output named \"reslt\" in module \"hills\" (did you mean \"result\"?)\n", atSum + "lhs"},
        {"boundary port", document(R"({"name": "sum", "type": "fbm2", "inputs": {"pos": "inputs.poss"}})"), error,
         "No output named \"poss\" in module \"inputs\" (did you mean \"pos\"?)\n",
         "/moduleTypes/0/modules/0/inputs/pos"},
        {"link without its port", document(withSum(R"("lhs": "hills")")), error,
         "Couldn't parse input string \"hills\": expected \"MODULE.PORT\" or a number\n", atSum + "lhs"},
        {"number in quotes", document(withSum(R"("lhs": "0.5")")), error,
         "No module named \"0\" in graph: a number is written without quotes\n", atSum + "lhs"},
        {"integer in quotes", document(withSum(R"("lhs": "5")")), error,
         "Couldn't parse input string \"5\": a number is written without quotes\n", atSum + "lhs"},
        {"array too long", document(R"({"name": "sum", "type": "fbm2", "inputs": {"pos": [1, 2, 3]}})"), error,
         "Wrong dimensionality for input pos: it takes 2 numbers, not 3\n", "/moduleTypes/0/modules/0/inputs/pos"},
        {"array for one number", document(withSum(R"("lhs": [1, 2])")), error,
         "Wrong dimensionality for input lhs: it takes 1 number, not 2\n", atSum + "lhs"},
        {"number for a vector", document(R"({"name": "sum", "type": "fbm2", "inputs": {"pos": 0.5}})"), error,
         "Unexpected type value for input value pos: it takes an array of 2 numbers or a link \"MODULE.PORT\"\n",
         "/moduleTypes/0/modules/0/inputs/pos"},
        {"true for a number", document(withSum(R"("lhs": true)")), error,
         "Unexpected type value for input value lhs: it takes a number or a link \"MODULE.PORT\"\n", atSum + "lhs"},
        {"exported module", typeDocumentWith(withSum(""), "sun.result"), error,
         "Couldn't find the output node for: sun.result (did you mean \"sum\"?)\n", "/moduleTypes/0/outputs/0/source"},
        {"exported port", typeDocumentWith(withSum(""), "sum.reslt"), error,
         "Couldn't find an output named: reslt (did you mean \"result\"?)\n", "/moduleTypes/0/outputs/0/source"},
        {"exported without its port", typeDocumentWith(withSum(""), "sum"), error,
         "Couldn't parse source string: sum: expected \"MODULE.PORT\"\n", "/moduleTypes/0/outputs/0/source"},
        {"key of a type", typeDocumentWith(withSum(""), "sum.result", R"( "descripton": "hills",)"), warning,
         "Warning: Unknown key \"descripton\" in module type \"t\", which is not read (did you mean "
         "\"description\"?)\n",
         "/moduleTypes/0/descripton"},
        {"key of a module", document(R"({"name": "sum", "type": "fbm2", "input": {"pos": "inputs.pos"}})"), warning,
         "Warning: Unknown key \"input\" in module \"sum\", which is not read (did you mean \"inputs\"?)\n",
         "/moduleTypes/0/modules/0/input"},
        {"key of an input",
         R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f", "defualt": [0, 0]}],
             "outputs": [{"name": "h", "source": "sum.result"}], "modules": [)" +
             withSum("") + "]}]}",
         warning, "Warning: Unknown key \"defualt\" in input \"pos\" of module type \"t\", which is not read\n",
         "/moduleTypes/0/inputs/0/defualt"},
        {"key of an output",
         R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
             "outputs": [{"name": "h", "source": "sum.result", "sources": []}], "modules": [)" +
             withSum("") + "]}]}",
         warning,
         "Warning: Unknown key \"sources\" in output \"h\" of module type \"t\", which is not read (did you mean "
         "\"source\"?)\n",
         "/moduleTypes/0/outputs/0/sources"},
        {"module name used twice", document(withSum(R"("lhs": "hills.result")") + ", " + kHills), warning,
         "Warning: Module name \"hills\" is used twice in module type \"t\": links reach the first module of that "
         "name\n",
         "/moduleTypes/0/modules/2/name"},
        {"module named like a boundary module", document(withSum("") + R"(, {"name": "inputs", "type": "add1"})"),
         warning,
         "Warning: Module name \"inputs\" of module type \"t\" is taken by its boundary module: links to "
         "\"inputs.PORT\" reach that one\n",
         "/moduleTypes/0/modules/2/name"},
    };
}

TEST(DocumentReading, LibraryMessagesTellWhatWasMeant)
{
    for (const HintCase& c : hintCases()) {
        SCOPED_TRACE(c.label);
        const CompileResult result = compile(c.document);
        // A warning must not cost the shader, and an error must not leave one.
        EXPECT_EQ(result.shader.has_value(), c.severity == Severity::Warning) << allText(result.diagnostics);
        ASSERT_FALSE(result.diagnostics.empty());
        const Diagnostic& first = result.diagnostics.front();
        EXPECT_EQ(first.severity, c.severity);
        EXPECT_EQ(first.text, c.message);
        EXPECT_EQ(first.jsonPointer, c.pointer);
        // A warning comes alone; an error leads the messages it always had.
        CompileOptions plain;
        // The same document is compiled once more without hints, to compare the two sets of
        // messages.
        plain.hints = false;
        const CompileResult withoutHints = compile(c.document, plain);
        if (c.severity == Severity::Warning) {
            EXPECT_EQ(result.diagnostics.size(), 1u) << allText(result.diagnostics);
            // These warnings belong to the hints: without them the document is accepted in
            // silence.
            EXPECT_TRUE(withoutHints.diagnostics.empty()) << allText(withoutHints.diagnostics);
            // There is no message without hints to compare with, and front() on the empty list
            // below would be undefined.
            continue;
        }
        // Hints may lengthen a message but neither add nor drop one when the document is refused.
        ASSERT_EQ(result.diagnostics.size(), withoutHints.diagnostics.size());
        const Diagnostic& legacy = withoutHints.diagnostics.front();
        // A test for a common beginning: rfind() from position 0 can only match there. The line
        // break at the end is cut off first, because the hint is inserted before it: "Unknown
        // module type: fbm" has to begin the text that goes on with " (did you mean".
        EXPECT_EQ(first.text.rfind(legacy.text.substr(0, legacy.text.size() - 1), 0), 0u) << legacy.text;
        EXPECT_EQ(first.jsonPointer, legacy.jsonPointer);
    }
}

TEST(DocumentReading, OnlyTheOptionFormsTellWhatWasMeant)
{
    // All documents are collected first, so that each form of the command is run over them as one
    // batch.
    std::vector<std::string> documents;
    for (const HintCase& c : hintCases())
        documents.push_back(c.document);
    const std::vector<orvtest::DocumentRun> options = orvtest::runOrvOnDocuments(documents, {"-o", "-"});
    const std::vector<orvtest::DocumentRun> oneArgument = orvtest::runOrvOnDocuments(documents);
    ASSERT_EQ(options.size(), documents.size());
    ASSERT_EQ(oneArgument.size(), documents.size());
    // Result number `index` belongs to case number `index`, as the documents were taken from the
    // same list in the same order.
    const std::vector<HintCase> cases = hintCases();
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const HintCase& c = cases[index];
        SCOPED_TRACE(c.label);
        const orvtest::RunResult& run = options[index].result;
        // A warning leaves the exit status at 0; an error makes it 1.
        EXPECT_EQ(run.status, c.severity == Severity::Warning ? 0 : 1);
        // Only the beginning is compared, since an error is followed by further messages about the
        // type and the document.
        EXPECT_EQ(run.err.find(options[index].path + ": at " + c.pointer + ": " + c.message), 0u) << run.err;
        // The one-argument form writes what compile() without hints lists.
        CompileOptions plain;
        plain.hints = false;
        // The library gets the path under which the command read the document, so that a message
        // that names the document reads the same in both.
        plain.documentName = oneArgument[index].path;
        const orvtest::RunResult& legacy = oneArgument[index].result;
        EXPECT_EQ(legacy.status, run.status);
        // The whole error output has to match, so for the cases that are warnings it has to be
        // empty.
        EXPECT_EQ(legacy.err, allText(compile(c.document, plain).diagnostics));
        // Checked apart from the comparison above, which would still pass if compile() gave hints
        // even with the option turned off.
        EXPECT_EQ(legacy.err.find("did you mean"), std::string::npos);
        EXPECT_EQ(legacy.err.find("Warning: Unknown key"), std::string::npos);
    }
}

} // namespace
