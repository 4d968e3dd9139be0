// The spirv target's modules pass spirv-val, and the msl target's kernels are
// made from them: every example and test document, a document per built-in
// and generated documents, in both emissions, with and without the gradient;
// what a compute shader takes no part of is refused; the command writes the
// binary to a file or a pipe only.

#include "model/builtintype.h"
#include "msl/crosscompiler.h"
#include "orv.h"
#include "spirv/computeshader.h"
#include "support/builtindocument.h"
#include "support/documentcases.h"
#include "support/documentgenerator.h"
#include "support/runorv.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace orv;
using orvtest::RunResult;
using orvtest::runOrv;

// The parameters default to a plain inline compile. A test that needs another signature, library
// placement or function name sets it on the returned object, so the rest stays at the defaults of
// CompileOptions. GeneratedDocuments also passes a glsl::Target, which converts to a ShaderTarget
// here.
CompileOptions optionsFor(ShaderTarget target, Emission emission = Emission::Inline, const std::string& prefix = "",
                          bool gradient = false)
{
    CompileOptions options;
    options.target = target;
    options.emit = emission;
    options.prefix = prefix;
    options.gradient = gradient;
    return options;
}

// Tests call add() for each document and then expectAllValid() once at the end. Until that last
// call nothing has gone through spirv-val, since add() checks the compile results and the Metal
// text but merely stores the SPIR-V.
class SpirvModules : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shell's `command -v` exits with a nonzero status when the program is not found. A
        // skip in SetUp keeps the test body from running, so the Metal checks in add() are skipped
        // along with the validation.
        if (orvtest::runShell("command -v spirv-val").status != 0)
            GTEST_SKIP() << "spirv-val is missing (scripts/install-deps)";
    }

    /// Adds the module of `text` for each emission, and checks that its
    /// Metal kernel is made, the same twice, with the gradients' buffer if
    /// `gradient` asks for it; whether it compiled.
    bool add(const std::string& label, const std::string& text, const std::string& prefix = "",
             bool gradient = false)
    {
        // One failing emission makes the result false, but the loop goes on, so the module of the
        // other emission is still stored and validated.
        bool compiled = true;
        for (const Emission emission : {Emission::Inline, Emission::Functions}) {
            const std::string name =
                label + (emission == Emission::Inline ? " inline" : " functions") + (gradient ? " gradient" : "");
            // A document that does not compile is no test failure in here: the Metal half is
            // passed over and the caller decides what the returned false means.
            // GeneratedDocuments, for one, compares it with the outcome for GLSL.
            const CompileResult result = compile(text, optionsFor(ShaderTarget::spirv(), emission, prefix, gradient));
            if (!result.shader) {
                compiled = false;
                continue;
            }
            // The module and its label are pushed together, which keeps index n of both vectors on
            // the same compile.
            m_modules.push_back(*result.shader);
            m_labels.push_back(name);
            // The emission, prefix and gradient are those of the SPIR-V compile that just
            // succeeded, so a failure for Metal is a difference between the two targets and not a
            // bad document.
            const CompileOptions metalOptions = optionsFor(ShaderTarget::msl(), emission, prefix, gradient);
            const CompileResult metal = compile(text, metalOptions);
            EXPECT_TRUE(metal.shader) << name;
            if (metal.shader) {
                EXPECT_NE(metal.shader->find("kernel void main0("), std::string::npos) << name;
                // Comparing the two booleans checks both directions: with the gradient the buffer
                // must be declared, and without it the text must not mention it.
                EXPECT_EQ(metal.shader->find("orv_gradients [[buffer(2)]]") != std::string::npos, gradient) << name;
                // Compiles the same text again and compares the whole output, which catches text
                // that depends on something other than the input, such as the iteration order of a
                // container keyed by addresses.
                EXPECT_EQ(metal.shader, compile(text, metalOptions).shader) << name;
            }
        }
        return compiled;
    }

    void expectAllValid()
    {
        const orvtest::TempDirectory directory;
        std::vector<std::string> names;
        for (std::size_t index = 0; index < m_modules.size(); ++index) {
            // Files are named by index because labels hold spaces and '#'. A result for
            // module7.spv is reported with m_labels[7].
            names.push_back("module" + std::to_string(index) + ".spv");
            // The stream is a temporary, so it is closed and its bytes are written out at the end
            // of this statement, before spirv-val opens the file.
            std::ofstream(directory.path() + "/" + names.back(), std::ios::binary) << m_modules[index];
        }
        // The names are relative to the directory passed last. The loop below relies on the
        // results coming back in the order of the names.
        const std::vector<RunResult> runs =
            orvtest::runForEach("spirv-val --target-env vulkan1.0", names, directory.path());
        // This is an ASSERT because the loop uses one index for the runs and the labels; with
        // differing counts it would pair results with the wrong modules or read past the end.
        ASSERT_EQ(runs.size(), m_modules.size());
        // An EXPECT lets one run report each invalid module together with what spirv-val printed
        // about it.
        for (std::size_t index = 0; index < runs.size(); ++index)
            EXPECT_EQ(runs[index].status, 0) << m_labels[index] << "\n" << runs[index].out << runs[index].err;
    }

    // Each string holds the raw bytes of a SPIR-V binary, zero bytes included, so it must be
    // handled by its size and not as a C string.
    std::vector<std::string> m_modules;
    std::vector<std::string> m_labels;
};

// A document that compiles adds four modules: two emissions, each with and without the gradient. A
// document from the examples directory adds eight, since it is compiled again with a name prefix.
TEST_F(SpirvModules, ExamplesAndTestDocuments)
{
    std::size_t documents = 0;
    for (const orvtest::DocumentCase& document : orvtest::allDocumentCases()) {
        if (!document.compiles())
            continue;
        const std::string text = orvtest::readText(document.documentPath());
        // Counts a document when both of its plain emissions compiled; the gradient and prefix
        // variants do not add to the count.
        documents += add(document.name, text) ? 1 : 0;
        EXPECT_TRUE(add(document.name, text, "", true)) << document.name;
        if (document.directory == ORV_EXAMPLES) {
            EXPECT_TRUE(add(document.name + " prefixed", text, "terrain_")) << document.name;
            EXPECT_TRUE(add(document.name + " prefixed", text, "terrain_", true)) << document.name;
        }
    }
    // With an empty document list the loop would check nothing and the test would pass, so a
    // minimum count is required.
    EXPECT_GE(documents, 10u);
    expectAllValid();
}

// Gives each built-in a document of its own, so a failure names the built-in. Both calls pass the
// same label, and add() tells them apart by appending " gradient" to the second.
TEST_F(SpirvModules, EveryBuiltin)
{
    for (const BuiltinDefinition& builtin : getBuiltinDefinitions()) {
        EXPECT_TRUE(add(builtin.name, orvtest::documentUsing(builtin))) << builtin.name;
        EXPECT_TRUE(add(builtin.name, orvtest::documentUsing(builtin), "", true)) << builtin.name;
    }
    expectAllValid();
}

// Runs 300 generated documents, 150 for each seed. Some may fail to compile; what is checked is
// that GLSL and SPIR-V agree on which ones do.
TEST_F(SpirvModules, GeneratedDocuments)
{
    std::size_t compiled = 0;
    for (const std::uint32_t seed : {31u, 32u}) {
        // One generator serves all documents of a seed, so a document depends on the calls before
        // it. To get "seed 31 #7" again, start from seed 31 and take the eighth result.
        orvtest::DocumentGenerator generator(seed);
        for (int index = 0; index < 150; ++index) {
            const std::string text = generator.generate();
            const std::string label = "seed " + std::to_string(seed) + " #" + std::to_string(index);
            // This compiles the inline emission alone, while add() returns true when both
            // emissions compile. The comparison below therefore holds the functions emission to
            // the same outcome too.
            const bool glsl = bool(compile(text, optionsFor(glsl::Target::Glsl450)).shader);
            // Whatever GLSL 4.50 compiles, the compute shader compiles too.
            const bool spirv = add(label, text);
            EXPECT_EQ(spirv, glsl) << text;
            compiled += spirv ? 1 : 0;
            const bool glslGradient =
                bool(compile(text, optionsFor(glsl::Target::Glsl450, Emission::Inline, "", true)).shader);
            // The gradient is compared with GLSL's own gradient compile, as a document may compile
            // without a gradient and fail with one.
            EXPECT_EQ(add(label, text, "", true), glslGradient) << text;
        }
    }
    // Agreement would also hold if each document failed for both targets, so at least 50 of the
    // 300 must compile.
    EXPECT_GE(compiled, 50u);
    expectAllValid();
}

// A minimal document for the tests that need no file: one noise2 module reads the input "pos" and
// feeds the output "height". The input "gain" is declared but connected to nothing.
const char* const kDocument = R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"},
    {"name": "gain", "type": "1f"}], "outputs": [{"name": "height", "source": "n.result"}],
    "modules": [{"name": "n", "type": "noise2", "inputs": {"pos": "inputs.pos"}}]}]})";

// Each case starts from options that the target accepts and changes one of them, so the refusal
// can come from that change alone.
TEST(ComputeShaderTargets, RefuseWhatTheComputeShaderHasNoPartOf)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(CompileOptions&);
        // The message from just after the target's name; the loop puts "Error: The " and the name
        // in front, so one text serves both targets.
        const char* error;
    };
    const Case cases[] = {
        {"full signature", [](CompileOptions& options) { options.signature = glsl::Signature::Full; },
         " target's compute shader bakes heights: it takes the height signature, not the full one\n"},
        {"library left out", [](CompileOptions& options) { options.library = glsl::LibraryPlacement::Omit; },
         " target's compute shader holds its noise library, which cannot be left out\n"},
        {"function named as the heights", [](CompileOptions& options) { options.functionName = "orv_heights"; },
         " target's compute entry point defines \"orv_heights\", which the shader defines too; choose another "
         "name\n"},
        {"function named as the grid", [](CompileOptions& options) { options.functionName = "orv_grid"; },
         " target's compute entry point defines \"orv_grid\", which the shader defines too; choose another "
         "name\n"},
    };
    for (const ShaderTarget target : {ShaderTarget::spirv(), ShaderTarget::msl()}) {
        for (const Case& refused : cases) {
            CompileOptions options = optionsFor(target);
            refused.change(options);
            const CompileResult result = compile(kDocument, options);
            EXPECT_FALSE(result.shader) << refused.what;
            // Calling back() on an empty vector is undefined, so the test must stop here when
            // there is no diagnostic.
            ASSERT_FALSE(result.diagnostics.empty()) << refused.what;
            // The last diagnostic is compared, which leaves room for warnings about the document
            // before it.
            EXPECT_EQ(result.diagnostics.back().text,
                      "Error: The " + std::string(target.getName()) + refused.error);
        }
        CompileOptions library = optionsFor(target);
        library.library = glsl::LibraryPlacement::Only;
        // The text is empty because a library alone needs no document. Exactly one diagnostic is
        // expected, so the empty text must not add an error of its own.
        const CompileResult alone = compile("", library);
        EXPECT_FALSE(alone.shader);
        ASSERT_EQ(alone.diagnostics.size(), 1u);
        EXPECT_EQ(alone.diagnostics[0].text, "Error: The " + std::string(target.getName()) +
                                                 " target has no noise library of its own: its compute shader "
                                                 "holds it\n");
    }
}

// A name is reserved just when the shader declares it. The same options compile first without the
// gradient and are then refused with it, so the flag is the sole difference between the two
// results.
TEST(ComputeShaderTargets, TheGradientsBufferTakesItsNamesOnlyWithTheGradient)
{
    for (const ShaderTarget target : {ShaderTarget::spirv(), ShaderTarget::msl()}) {
        for (const char* name : {"orv_gradients", "orv_Gradients"}) {
            CompileOptions options = optionsFor(target);
            options.functionName = name;
            EXPECT_TRUE(compile(kDocument, options).shader) << name;
            options.gradient = true;
            const CompileResult result = compile(kDocument, options);
            EXPECT_FALSE(result.shader) << name;
            ASSERT_FALSE(result.diagnostics.empty()) << name;
            EXPECT_EQ(result.diagnostics.back().text,
                      "Error: The " + std::string(target.getName()) + " target's compute entry point defines \"" +
                          name + "\", which the shader defines too; choose another name\n");
        }
    }
}

// Checks the conversion between the byte string that compile() returns and the 32-bit words that a
// Vulkan driver takes.
TEST(ComputeShaderTargets, WordsAndBytes)
{
    const CompileResult result = compile(kDocument, optionsFor(ShaderTarget::spirv()));
    ASSERT_TRUE(result.shader);
    const optional<std::vector<std::uint32_t>> words = spirv::fromBytes(*result.shader);
    ASSERT_TRUE(words);
    // The first word of a SPIR-V module is its magic number, from which a reader can tell the byte
    // order.
    EXPECT_EQ((*words)[0], 0x07230203u);
    EXPECT_EQ(spirv::toBytes(*words), *result.shader);
    std::string swapped = *result.shader;
    // Reverses the bytes of each word by swapping 0 with 3 and 1 with 2, so 03 02 23 07 becomes 07
    // 23 02 03. Reading index + 3 stays in range because a module is a whole number of four-byte
    // words.
    for (std::size_t index = 0; index < swapped.size(); index += 4)
        std::swap(swapped[index], swapped[index + 3]), std::swap(swapped[index + 1], swapped[index + 2]);
    // A module in the opposite byte order must be recognised by its first word and give the same
    // words.
    EXPECT_EQ(spirv::fromBytes(swapped), words);
    // The inputs are empty, three bytes, nine bytes, and eight zero bytes. The last has a whole
    // number of words but no magic number; it is built by count because a literal would end at its
    // first zero.
    for (const std::string& bad : {std::string(), std::string("abc"), std::string("not spirv"), std::string(8, '\0')})
        EXPECT_FALSE(spirv::fromBytes(bad)) << bad;
}

// Runs `orv` with its standard output on a pseudo-terminal.
RunResult runOrvOnTerminal(const std::vector<std::string>& arguments)
{
    RunResult result;
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    // grantpt and unlockpt must both succeed before the other end can be opened.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return result;
    // ptsname returns a pointer to storage that a later call may overwrite, so the name is copied
    // at once, before the fork.
    const std::string slaveName = ptsname(master);
    const orvtest::TempDirectory directory;
    // Standard error goes to a file so that the message can be read back afterwards. What the
    // program writes to the terminal is not collected, so result.out is left as it was.
    const std::string errors = directory.path() + "/stderr";
    const pid_t child = fork();
    if (child == 0) {
        const int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
        const int errorFile = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit ends the child without running the exit handlers or flushing the stdio buffers it
        // inherited from the test process. Status 126 means that the setup failed, and 127 below
        // that the program could not be started.
        if (slave < 0 || errorFile < 0)
            _exit(126);
        dup2(slave, STDOUT_FILENO);
        dup2(errorFile, STDERR_FILENO);
        std::vector<std::string> all{orvtest::orvBinary()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of `all`, so that vector must be complete before this
        // loop: adding to it later could move the strings.
        for (std::string& argument : all)
            argv.push_back(argument.data());
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    // A child ended by a signal has no exit status; -1 keeps it apart from real ones, which lie
    // between 0 and 255.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = orvtest::readText(errors);
    return result;
}

// The same command is refused on a terminal and accepted with a file or a pipe, so the decision
// rests on where standard output leads.
TEST(ComputeShaderCommand, TheBinaryGoesToAFileOrAPipeNotATerminal)
{
    const std::string document = std::string(ORV_EXAMPLES) + "/hills.orv.json";
    const RunResult terminal = runOrvOnTerminal({"--target", "spirv", document});
    EXPECT_EQ(terminal.status, 2);
    EXPECT_NE(terminal.err.find("--target: spirv writes a binary module: give -o FILE or redirect standard output, "
                                "which is a terminal"),
              std::string::npos)
        << terminal.err;
    // Text targets and --describe still write to a terminal.
    EXPECT_EQ(runOrvOnTerminal({"--target", "msl", document}).status, 0);
    EXPECT_EQ(runOrvOnTerminal({"--target", "spirv", "--describe", document}).status, 0);

    const orvtest::TempDirectory directory;
    const std::string file = directory.path() + "/hills.spv";
    const RunResult written = runOrv({"--target", "spirv", "-o", file, document});
    ASSERT_EQ(written.status, 0) << written.err;
    const RunResult piped = runOrv({"--target", "spirv", document});
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(orvtest::readText(file), piped.out);
    // The command must write exactly what the library returns for default options. The dereference
    // relies on the document compiling, which the ASSERT on the piped run has established.
    EXPECT_EQ(piped.out, *compile(orvtest::readText(document), optionsFor(ShaderTarget::spirv())).shader);
}

TEST(ComputeShaderCommand, RefusesOptionsOfTextShaders)
{
    const std::string document = std::string(ORV_EXAMPLES) + "/hills.orv.json";
    for (const char* target : {"spirv", "msl"}) {
        // The first list spells out its type, from which the compiler takes the element type for
        // the other two.
        for (const std::vector<std::string>& options :
             {std::vector<std::string>{"--signature", "full"}, {"--library", "omit"}, {"--no-version"}}) {
            std::vector<std::string> arguments{"--target", target};
            arguments.insert(arguments.end(), options.begin(), options.end());
            arguments.push_back(document);
            const RunResult run = runOrv(arguments);
            EXPECT_EQ(run.status, 2) << target << " " << options[0];
            // rfind with position 0 can match just at the start, so this is a test for a prefix.
            // For the second list and msl the message must begin "orv: --library: --target msl";
            // the option's value is not part of it.
            EXPECT_EQ(run.err.rfind("orv: " + options[0] + ": --target " + target, 0), 0u) << run.err;
        }
    }
}

TEST(ComputeShaderCommand, DescribeGivesTheInterface)
{
    const std::string document = std::string(ORV_EXAMPLES) + "/hills.orv.json";
    const RunResult text = runOrv({"--target", "spirv", "--describe", document});
    ASSERT_EQ(text.status, 0) << text.err;
    // The text must start with what describeInterface() returns, so a change of wording there
    // needs no change here.
    EXPECT_EQ(text.out.rfind(spirv::describeInterface(), 0), 0u) << text.out;
    EXPECT_NE(text.out.find("\ncalls:\nvoid landscape(in vec2 pos_orv_id_0, out float height)\n"), std::string::npos)
        << text.out;
    const RunResult json = runOrv({"--target", "msl", "--describe", "--json", document});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find(R"({"name": "size", "type": "uvec2", "offset": 16})"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find(R"("metal": {"kernel": "main0", "gridBuffer": 0, "heightBuffer": 1})"),
              std::string::npos)
        << json.out;
    const RunResult glsl = runOrv({"--describe", document});
    // Two checks for absence: a GLSL description says nothing of a compute shader, and one made
    // without --gradient says nothing of gradients.
    EXPECT_EQ(glsl.out.find("compute shader"), std::string::npos);
    EXPECT_EQ(json.out.find("gradient"), std::string::npos) << json.out;

    // With the gradient: the gradients' buffer, and the one function called.
    const RunResult gradientText = runOrv({"--target", "msl", "--gradient", "--describe", document});
    ASSERT_EQ(gradientText.status, 0) << gradientText.err;
    EXPECT_EQ(gradientText.out.rfind(spirv::describeInterface(spirv::Outputs::HeightsAndGradients), 0), 0u)
        << gradientText.out;
    EXPECT_NE(gradientText.out.find("binding 1: vec2 gradient[]"), std::string::npos) << gradientText.out;
    // The match runs from "calls:" through the signature into the line after it, so no other
    // function, landscape included, can be listed before or right after landscape_gradient.
    EXPECT_NE(gradientText.out.find(", the gradients at [[buffer(2)]]\ncalls:\n"
                                    "void landscape_gradient(in vec2 pos_orv_id_0, out float height, out vec2 "
                                    "gradient)\n  pos_orv_id_0 defaults"),
              std::string::npos)
        << gradientText.out;
    const RunResult gradientJson = runOrv({"--target", "spirv", "--gradient", "--describe", "--json", document});
    ASSERT_EQ(gradientJson.status, 0) << gradientJson.err;
    EXPECT_NE(gradientJson.out.find(R"("gradients": {"set": 0, "binding": 1, "type": "vec2[]")"), std::string::npos)
        << gradientJson.out;
    // The description made for spirv gives Metal's buffer numbers as well. There the grid takes
    // buffer 0 and the heights 1, so the gradients are at 2, though their Vulkan binding is 1.
    EXPECT_NE(gradientJson.out.find(R"("heightBuffer": 1, "gradientBuffer": 2})"), std::string::npos)
        << gradientJson.out;
    EXPECT_NE(gradientJson.out.find(R"("gradientName": "landscape_gradient")"), std::string::npos)
        << gradientJson.out;
}

} // namespace
