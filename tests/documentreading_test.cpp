// How documents are read, through the library's compile() and both forms of
// the command: a byte-order mark, links to modules listed later, cycles, and
// the hints that the option forms and the library add to the reader's
// messages (the one-argument form keeps its texts).

#include "orv.h"

#include "support/runorv.h"

#include <gtest/gtest.h>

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

} // namespace
