// Constants with which the GPU's heights are undefined or may differ from the
// CPU's: warned of by the library's compile() and the command's option forms,
// at the input's JSON pointer, and not by its one-argument form. The shader
// stays the same.

#include "orv.h"

#include "support/runorv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace orv;

/// A document of one type "t" whose height is the module "x", listed after
/// `modules`, and then the types `types`.
std::string typeDocument(const std::string& x, const std::string& modules = "", const std::string& types = "")
{
    // The argument for "x" is the inside of a JSON object without its braces, starting at "type".
    // Module "x" is written last, so its index equals the number of modules passed before it;
    // extra types follow "t" and start at index 1.
    return R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "h", "source": "x.result"}],
        "modules": [)" +
           (modules.empty() ? "" : modules + ", ") + R"({"name": "x", )" + x + "}]}" +
           (types.empty() ? "" : ", " + types) + "]}";
}

// One document together with the single warning it must cause, or none.
struct ParityCase {
    // Shown through SCOPED_TRACE to identify the failing case.
    const char* label;
    std::string document;
    /// The warning's text without "Warning: " and its line end; empty for none.
    std::string warning;
    // JSON pointer to the input the warning is attached to; empty when no warning is expected.
    std::string pointer;
};

// The common ending of the seed warnings; each case puts the input, module and value in front of
// it.
const char* const kSeedWarning = ", not an integer: the GPU's noise may give other heights than the CPU's";

std::vector<ParityCase> parityCases()
{
    // Left open after "seed": so that a case appends the value and the closing brace, as in
    // "0.5}".
    const std::string seedNoise = R"("type": "noise2", "inputs": {"pos": "inputs.pos", "seed": )";
    // The input of "x" when it is the first module, or the second.
    const std::string atX = "/moduleTypes/0/modules/0/inputs/";
    const std::string atSecondX = "/moduleTypes/0/modules/1/inputs/";
    // For "x" behind two other modules, as in the chain of two constants.
    const std::string atThirdX = "/moduleTypes/0/modules/2/inputs/";
    // A value that arrives through constant modules is traced to its origin: the text names module
    // "d", while the pointer stays at the seed of "x". With three octaves the highest frequency is
    // the lacunarity squared: 1e20 gives 1e40, above the single-precision limit of about 3.4e38,
    // while 1e18 gives 1e36 and passes. The power's exponent is the negated "h", so lacunarity 0
    // is reported for h 0 but not for h -1. For equal smoothstep edges the pointer is at "minedge"
    // when that alone is set, and at "maxedge" when both are.
    return {
        {"fractional seed", typeDocument(seedNoise + "0.5}"),
         std::string("Input \"seed\" of module \"x\" is 0.5") + kSeedWarning, atX + "seed"},
        {"seed just above an integer", typeDocument(seedNoise + "7.0000005}"),
         std::string("Input \"seed\" of module \"x\" is 7.0000005") + kSeedWarning, atX + "seed"},
        {"integer seeds", typeDocument(seedNoise + "-3}"), "", ""},
        {"large integer seed", typeDocument(seedNoise + "1e10}"), "", ""},
        {"seed from a constant module",
         typeDocument(R"("type": "fbm2", "inputs": {"pos": "inputs.pos", "seed": "c.value"})",
                      R"({"name": "c", "type": "constant1", "inputs": {"value": 2.5}})"),
         std::string("Input \"seed\" of module \"x\" gets 2.5 from module \"c\"") + kSeedWarning, atSecondX + "seed"},
        {"seed through two constant modules",
         typeDocument(R"("type": "hybridmultifractal", "inputs": {"pos": "inputs.pos", "seed": "c.value"})",
                      R"({"name": "d", "type": "constant1", "inputs": {"value": 0.25}},
                         {"name": "c", "type": "constant1", "inputs": {"value": "d.value"}})"),
         std::string("Input \"seed\" of module \"x\" gets 0.25 from module \"d\"") + kSeedWarning, atThirdX + "seed"},
        {"seed computed from the position",
         typeDocument(R"("type": "ridgedmultifractal", "inputs": {"pos": "inputs.pos", "seed": "d.x"})",
                      R"({"name": "d", "type": "demux2", "inputs": {"m": "inputs.pos"}})"),
         "", ""},
        {"seed of a used type's module, which its caller cannot change",
         typeDocument(R"("type": "hill", "inputs": {"p": "inputs.pos"})", "",
                      R"({"name": "hill", "inputs": [{"name": "p", "type": "2f"}],
                          "outputs": [{"name": "result", "source": "n.result"}],
                          "modules": [{"name": "n", "type": "noise2", "inputs": {"pos": "inputs.p", "seed": 1.5}}]})"),
         std::string("Input \"seed\" of module \"n\" is 1.5") + kSeedWarning, "/moduleTypes/1/modules/0/inputs/seed"},
        {"seed given by the caller of a type",
         typeDocument(R"("type": "hill", "inputs": {"p": "inputs.pos", "s": 1.5})", "",
                      R"({"name": "hill", "inputs": [{"name": "p", "type": "2f"}, {"name": "s", "type": "1f"}],
                          "outputs": [{"name": "result", "source": "n.result"}],
                          "modules": [{"name": "n", "type": "noise2", "inputs": {"pos": "inputs.p", "seed": "inputs.s"}}]})"),
         "", ""},
        {"module that does not reach the height",
         typeDocument(R"("type": "noise2", "inputs": {"pos": "inputs.pos"})",
                      R"({"name": "unused", "type": "noise2", "inputs": {"pos": "inputs.pos", "seed": 0.5}})"),
         "", ""},
        {"mod by 0", typeDocument(R"("type": "mod", "inputs": {"dividend": 3, "divisor": 0})"),
         "Input \"divisor\" of module \"x\" is 0: mod by 0 is undefined on the GPU", atX + "divisor"},
        {"mod by -0", typeDocument(R"("type": "mod", "inputs": {"divisor": -0.0})"),
         "Input \"divisor\" of module \"x\" is -0: mod by 0 is undefined on the GPU", atX + "divisor"},
        {"mod by a small number", typeDocument(R"("type": "mod", "inputs": {"divisor": 1e-30})"), "", ""},
        {"smoothstep with the lower edge at the upper default",
         typeDocument(R"("type": "smoothstep", "inputs": {"minedge": 1})"),
         "Inputs \"minedge\" and \"maxedge\" of module \"x\" are both 1: smoothstep with equal edges is undefined "
         "on the GPU",
         atX + "minedge"},
        {"smoothstep with both edges set",
         typeDocument(R"("type": "smoothstep", "inputs": {"minedge": 0.5, "maxedge": 0.5})"),
         "Inputs \"minedge\" and \"maxedge\" of module \"x\" are both 0.5: smoothstep with equal edges is "
         "undefined on the GPU",
         atX + "maxedge"},
        {"smoothstep with distinct edges", typeDocument(R"("type": "smoothstep", "inputs": {"minedge": 0.5})"), "",
         ""},
        {"multifractal of a negative lacunarity",
         typeDocument(R"("type": "ridgedmultifractal", "inputs": {"pos": "inputs.pos", "lacunarity": -2})"),
         "Input \"lacunarity\" of module \"x\" is -2: pow of a negative base is undefined on the GPU",
         atX + "lacunarity"},
        {"multifractal of lacunarity 0",
         typeDocument(R"("type": "hybridmultifractal", "inputs": {"pos": "inputs.pos", "lacunarity": 0, "h": 0})"),
         "Input \"lacunarity\" of module \"x\" is 0 and \"h\" is 0: pow of 0 by an exponent of 0 or less is "
         "undefined on the GPU",
         atX + "lacunarity"},
        {"lacunarity 0 with a negative h, a positive exponent",
         typeDocument(R"("type": "ridgedmultifractal", "inputs": {"pos": "inputs.pos", "lacunarity": 0, "h": -1})"),
         "", ""},
        {"one octave, which takes no power",
         typeDocument(R"("type": "ridgedmultifractal", "inputs": {"pos": "inputs.pos", "lacunarity": -2, "octaves": 1})"),
         "", ""},
        {"fbm2, which takes no power",
         typeDocument(R"("type": "fbm2", "inputs": {"pos": "inputs.pos", "lacunarity": -2})"), "", ""},
        {"fractional seed of a later noise",
         typeDocument(R"("type": "billow2", "inputs": {"pos": "inputs.pos", "seed": 2.5})"),
         std::string("Input \"seed\" of module \"x\" is 2.5") + kSeedWarning, atX + "seed"},
        {"octaves whose frequency overflows",
         typeDocument(R"("type": "turbulence2", "inputs": {"pos": "inputs.pos", "lacunarity": 1e20, "octaves": 3})"),
         "Input \"lacunarity\" of module \"x\" is 1e+20: the octaves' frequency overflows, which is undefined on "
         "the GPU",
         atX + "lacunarity"},
        {"octaves whose frequency stays finite",
         typeDocument(R"("type": "fbm2", "inputs": {"pos": "inputs.pos", "lacunarity": 1e18, "octaves": 3})"), "",
         ""},
        {"noise far from the origin", typeDocument(R"("type": "noise3", "inputs": {"pos": [70000, 0, 1]})"),
         "Input \"pos\" of module \"x\" is [70000, 0, 1]: the noise reaches positions beyond 65536, where the GPU "
         "may give other heights than the CPU's",
         atX + "pos"},
        {"octaves that reach far from the origin", typeDocument(R"("type": "fbm2", "inputs": {"pos": [1000, 2]})"),
         "Input \"pos\" of module \"x\" is [1000, 2]: the noise reaches positions beyond 65536, where the GPU may "
         "give other heights than the CPU's",
         atX + "pos"},
        {"noise near the origin", typeDocument(R"("type": "noise2", "inputs": {"pos": [100, -3]})"), "", ""},
    };
}

// Runs the command over the whole table; the fixture keeps no state between tests.
class ParityWarnings : public testing::Test {
protected:
    static std::vector<orvtest::DocumentRun> runAll(const std::vector<std::string>& options)
    {
        std::vector<std::string> documents;
        // Documents go in table order, and the callers rely on result i belonging to case i.
        for (const ParityCase& c : parityCases())
            documents.push_back(c.document);
        return orvtest::runOrvOnDocuments(documents, options);
    }
};

TEST_F(ParityWarnings, CompileWarnsAtTheInput)
{
    // Checks the library call by itself, without starting the command.
    for (const ParityCase& c : parityCases()) {
        SCOPED_TRACE(c.label);
        const CompileResult result = compile(c.document);
        // A warning must not stop compilation: a shader is required in every case, warned of or
        // not.
        ASSERT_TRUE(result.shader);
        if (c.warning.empty()) {
            // The streamed front() is evaluated only if the expectation fails, which means the
            // list has an element.
            EXPECT_TRUE(result.diagnostics.empty()) << result.diagnostics.front().text;
            continue;
        }
        // Exactly one is required, so a second message about the same input fails the case;
        // stopping here also guards the front() below.
        ASSERT_EQ(result.diagnostics.size(), 1u);
        const Diagnostic& warning = result.diagnostics.front();
        EXPECT_EQ(warning.severity, Severity::Warning);
        // The table stores the bare text; the library adds the prefix and the line end.
        EXPECT_EQ(warning.text, "Warning: " + c.warning + "\n");
        EXPECT_EQ(warning.jsonPointer, c.pointer);
    }
}

TEST_F(ParityWarnings, OptionFormWarnsAndWritesTheSameShader)
{
    // Kept in a local variable so that its entries can be indexed alongside the two result lists.
    const std::vector<ParityCase> cases = parityCases();
    // The same documents are run twice, with an explicit target and with no options, to compare
    // both the messages and the shaders.
    const std::vector<orvtest::DocumentRun> withOptions = runAll({"--target", "glsl"});
    const std::vector<orvtest::DocumentRun> oneArgument = runAll({});
    // Both sizes are checked before the loop, which indexes all three lists with one counter.
    ASSERT_EQ(withOptions.size(), cases.size());
    ASSERT_EQ(oneArgument.size(), cases.size());
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const ParityCase& c = cases[index];
        SCOPED_TRACE(c.label);
        const orvtest::RunResult& run = withOptions[index].result;
        // Warnings leave the exit status at 0.
        EXPECT_EQ(run.status, 0);
        // The option form puts the document's path and the JSON pointer before the library's text,
        // as in "<path>: at /moduleTypes/0/modules/0/inputs/seed: Warning: ...". Without a
        // warning, standard error must be empty.
        EXPECT_EQ(run.err, c.warning.empty() ? "" : withOptions[index].path + ": at " + c.pointer + ": Warning: " +
                                                         c.warning + "\n");
        const orvtest::RunResult& legacy = oneArgument[index].result;
        EXPECT_EQ(legacy.status, 0);
        // The one-argument form stays silent even for the cases that the option form warns of.
        EXPECT_EQ(legacy.err, "");
        // The one-argument output has an extra first line and one more line end. Cutting after the
        // first newline removes that line, and the newline added on the right makes up for the
        // other difference, so the shader text itself must be identical.
        EXPECT_EQ(legacy.out.substr(legacy.out.find('\n') + 1), run.out + "\n");
    }
}

TEST_F(ParityWarnings, ComeInTheDocumentsOrder)
{
    // The walk meets "late" first; the messages follow the document.
    const CompileResult result = compile(typeDocument(
        R"("type": "add1", "inputs": {"lhs": "early.result", "rhs": "late.result"})",
        R"({"name": "early", "type": "mod", "inputs": {"divisor": 0}},
           {"name": "late", "type": "mod", "inputs": {"divisor": 0}})"));
    // Two separate modules with the same fault give two warnings; the count is asserted first
    // because both entries are indexed next.
    ASSERT_EQ(result.diagnostics.size(), 2u);
    // "early" is module 0 and "late" is module 1, so ascending indices show document order.
    EXPECT_EQ(result.diagnostics[0].jsonPointer, "/moduleTypes/0/modules/0/inputs/divisor");
    EXPECT_EQ(result.diagnostics[1].jsonPointer, "/moduleTypes/0/modules/1/inputs/divisor");
}

} // namespace
