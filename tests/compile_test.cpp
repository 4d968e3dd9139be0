// The library's entry point: the same shader and the same messages as the
// command, handed back instead of written.

#include "orv.h"

#include "cpu/evaluator.h"

#include "support/documentcases.h"
#include "support/runorv.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <iostream>
#include <sstream>
#include <string>

namespace {

using namespace orv;

// Joins the texts with nothing between them, because the messages compared here bring their own
// line end. The result can therefore be held against a whole recorded .stderr file, and an empty
// list gives "".
std::string joinedTexts(const std::vector<Diagnostic>& diagnostics)
{
    std::string text;
    for (const Diagnostic& diagnostic : diagnostics)
        text += diagnostic.text;
    return text;
}

CompileResult compileText(const std::string& text, CompileOptions options = {})
{
    return compile(text, options);
}

// Runs compile() over the recorded document cases and compares each result with the .stdout and
// .stderr files kept for that case. The stream buffers are swapped for the whole loop, so the last
// two checks cover all the documents at once.
TEST(Compile, GivesTheCommandsShaderAndMessagesWritingNothing)
{
    // Whatever reached the standard streams would show here.
    std::ostringstream caughtErr;
    std::ostringstream caughtOut;
    // rdbuf installs the new buffer and returns the one it replaced. Both old buffers are kept so
    // that they can be put back after the loop.
    std::streambuf* const err = std::cerr.rdbuf(caughtErr.rdbuf());
    std::streambuf* const out = std::cout.rdbuf(caughtOut.rdbuf());
    for (const orvtest::DocumentCase& document : orvtest::allDocumentCases()) {
        SCOPED_TRACE(document.name);
        CompileOptions options;
        options.documentName = document.name + ".orv.json";
        // The one-argument form's texts, without the hints and notes of the
        // others.
        options.hints = false;
        const std::string text = orvtest::readText(document.documentPath());
        CompileResult result = compile(text, options);
        const std::string expectedOut = orvtest::readText(document.expected(".stdout"));
        // The one difference: compile() adds the parity warnings and those of
        // the ports the height signature leaves out, after the messages of the
        // reading.
        DiagnosticList parity;
        // A second, separate reading of the same text. It puts the reading's messages in the list
        // first, then the two checks append theirs, so readMessages marks where the extra warnings
        // begin. With 2 messages from reading and 3 from the checks, indexes 2 to 4 are the ones
        // to take out of the result.
        if (const std::unique_ptr<Terrain> terrain = Terrain::read(text, options, parity)) {
            const std::size_t readMessages = parity.get().size();
            terrain->checkParity(parity);
            terrain->checkSignature(glsl::Signature::Height, parity);
            const std::vector<Diagnostic>& warnings = parity.get();
            // The min keeps the iterator inside the result when compile() gave fewer messages than
            // the reading did. The assertion in the loop then reports the missing warning instead
            // of the loop reading past the end.
            auto first = result.diagnostics.begin() + std::ptrdiff_t(std::min(readMessages, result.diagnostics.size()));
            for (auto warning = warnings.begin() + std::ptrdiff_t(readMessages); warning != warnings.end(); ++warning) {
                ASSERT_TRUE(first != result.diagnostics.end());
                EXPECT_EQ(first->text, warning->text);
                // erase returns the position after the removed element, so first stays at the same
                // index while the list shrinks. After the loop only the messages that the command
                // prints as well are left.
                first = result.diagnostics.erase(first);
            }
        }
        // This comparison depends on the loop above having removed the extra warnings, since the
        // recorded file has none of them.
        EXPECT_EQ(joinedTexts(result.diagnostics), orvtest::readText(document.expected(".stderr")));
        ASSERT_EQ(result.shader.has_value(), document.compiles());
        // The command writes its progress line, the shader and a line end.
        if (result.shader) {
            // The progress line is taken from the recording itself, so only the shader and the
            // final line end are really compared. If the recording had no line end, find would
            // give npos, npos + 1 would wrap to 0 and the prefix would be empty; the comparison
            // would then fail, because the right side ends in a line end.
            EXPECT_EQ(expectedOut, expectedOut.substr(0, expectedOut.find('\n') + 1) + *result.shader + "\n");
        }
    }
    // The old buffers go back while the string streams still exist, as std::cerr and std::cout
    // must not keep pointing into locals that are about to be destroyed.
    std::cerr.rdbuf(err);
    std::cout.rdbuf(out);
    EXPECT_EQ(caughtErr.str(), "");
    EXPECT_EQ(caughtOut.str(), "");
}

// A document's own types named like later built-ins mean what their graphs
// say, as they did before those built-ins came: the same shader, and a note
// at each such type unless the caller asks for none.
TEST(Compile, NotesTheDocumentTypesThatHideBuiltins)
{
    const orvtest::DocumentCase document{"user_type_named_sub3", ORV_TEST_DATA "/documents",
                                         ORV_TEST_DATA "/documents"};
    const std::string text = orvtest::readText(document.documentPath());
    const std::string expectedOut = orvtest::readText(document.expected(".stdout"));
    // The command's standard output: its progress line, the shader, a line end.
    const std::size_t shaderStart = expectedOut.find('\n') + 1;
    // The length leaves out the progress line and the last line end. For "ok\nABC\n", 7 characters
    // long, shaderStart is 3 and the length is 7 - 3 - 1 = 3, which gives "ABC".
    const std::string shader = expectedOut.substr(shaderStart, expectedOut.size() - shaderStart - 1);

    // Default options leave the hints on, and that is what lets the notes appear here.
    const CompileResult noted = compile(text);
    ASSERT_TRUE(noted.shader);
    EXPECT_EQ(*noted.shader, shader);
    ASSERT_EQ(noted.diagnostics.size(), 2u) << joinedTexts(noted.diagnostics);
    const char* const names[] = {"sub3", "add3"};
    for (std::size_t index = 0; index < 2; ++index) {
        const Diagnostic& note = noted.diagnostics[index];
        EXPECT_EQ(note.severity, Severity::Note);
        EXPECT_EQ(note.text, std::string("Note: Module type \"") + names[index] +
                                 "\" of the document hides the built-in type of that name\n");
        // JSON pointers count array entries from 0. The two hiding types are entries 1 and 2 of
        // moduleTypes, hence index + 1, and entry 0 gets no note.
        EXPECT_EQ(note.jsonPointer, "/moduleTypes/" + std::to_string(index + 1));
    }

    CompileOptions quiet;
    quiet.hints = false;
    const CompileResult unnoted = compile(text, quiet);
    ASSERT_TRUE(unnoted.shader);
    EXPECT_EQ(*unnoted.shader, shader);
    EXPECT_EQ(joinedTexts(unnoted.diagnostics), "");
}

// What the process writes to a standard stream's file descriptor while it
// lives: catches stdio and direct writes too, not only std::cerr.
class DescriptorCapture {
public:
    // The initialiser list duplicates the descriptor before the body redirects it, so m_saved
    // keeps the stream's earlier destination open.
    DescriptorCapture(int descriptor, const std::string& path)
        : m_descriptor(descriptor), m_path(path), m_saved(dup(descriptor))
    {
        // Text still buffered from before must leave through the old destination. Flushed after
        // dup2, it would land in the capture file and look like output of the code under test.
        std::fflush(nullptr);
        std::cout.flush();
        std::cerr.flush();
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // dup2 makes the standard descriptor refer to the file, after which the number that open
        // returned is no longer needed. Closing it leaves the file open through the standard
        // descriptor.
        dup2(file, descriptor);
        close(file);
    }
    // Does nothing more if take() has already restored the stream.
    ~DescriptorCapture() { restore(); }
    // A copy would hold the same saved descriptor and close it a second time.
    DescriptorCapture(const DescriptorCapture&) = delete;
    DescriptorCapture& operator=(const DescriptorCapture&) = delete;

    // Ends the capture before reading, so that restore() flushes what is still buffered into the
    // file first. Output after this call goes to the real stream again.
    std::string take()
    {
        restore();
        return orvtest::readText(m_path);
    }

private:
    void restore()
    {
        // A saved descriptor of -1 means the stream has already been put back, which makes a
        // second call harmless, such as the destructor's after take().
        if (m_saved < 0)
            return;
        // Here the flush has to come before dup2 for the opposite reason to the constructor's:
        // what was written during the capture belongs in the file, not in the restored stream.
        std::fflush(nullptr);
        std::cout.flush();
        std::cerr.flush();
        dup2(m_saved, m_descriptor);
        close(m_saved);
        m_saved = -1;
    }

    int m_descriptor;
    std::string m_path;
    int m_saved;
};

// Documents whose messages come from every part of the library (the reader,
// the type manager's refusal of a taken name, links, the checks before the
// shader), in every target and emission: all of it comes back in the result,
// nothing reaches the process's standard streams.
TEST(Compile, WritesNothingToTheStandardStreamsWhateverTheDocument)
{
    // In turn: a type name used twice, a two-number link and an undefined module type, a type
    // named after a GLSL keyword whose output reads an undeclared input, JSON that breaks off, and
    // an empty text.
    const std::vector<std::string> documents = {
        R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
            "outputs": [{"name": "h", "source": "n.result"}],
            "modules": [{"name": "n", "type": "noise2", "inputs": {"pos": "inputs.pos"}}]},
            {"name": "t", "outputs": []}, {"name": "mix", "outputs": []}]})",
        R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
            "outputs": [{"name": "h", "source": "s.result"}],
            "modules": [{"name": "s", "type": "add1", "inputs": {"lhs": "inputs.pos", "rhs": [1, 2]}},
                        {"name": "u", "type": "nothing"}]}]})",
        R"({"moduleTypes": [{"name": "void", "outputs": [{"name": "h", "source": "inputs.x"}]}]})",
        "{\"moduleTypes\": [", "",
    };
    // Declared before the captures so that it is destroyed after them. Both streams are restored
    // before the directory that holds their files goes away.
    const orvtest::TempDirectory scratch;
    DescriptorCapture err(2, scratch.path() + "/stderr");
    DescriptorCapture out(1, scratch.path() + "/stdout");
    // Counts the messages so that silence on the streams means something. A library that reported
    // nothing at all would pass the stream check but not this one.
    std::size_t messages = 0;
    for (const std::string& document : documents) {
        for (const glsl::Target target : {glsl::Target::Glsl, glsl::Target::Es300}) {
            for (const Emission emission : {Emission::Inline, Emission::Functions}) {
                CompileOptions options;
                options.target = target;
                options.emit = emission;
                messages += compile(document, options).diagnostics.size();
            }
        }
    }
    // Both takes run before the first check, so the text of a failing check goes to the real
    // standard output and not into a capture file.
    const std::string written = out.take() + err.take();
    EXPECT_EQ(written, "");
    // 5 documents in 2 targets and 2 emissions make 20 compilations, so at least 20 messages are
    // expected, one for each compilation on average.
    EXPECT_GE(messages, documents.size() * 4);
}

// One bad constant produces a chain of messages that climbs outwards: the input rhs, then its
// module, then the type, then the list of types. The warning comes first because it belongs to
// module 1, where the two numbers of pos feed lhs, while the error is in module 2.
TEST(Compile, DiagnosticsCarryTheirSeverityAndPlace)
{
    const CompileResult result = compileText(R"({"moduleTypes": [{"name": "t",
        "inputs": [{"name": "pos", "type": "2f"}], "outputs": [{"name": "h", "source": "s.result"}],
        "modules": [{"name": "n", "type": "noise2", "inputs": {"pos": "inputs.pos"}},
                    {"name": "s", "type": "add1", "inputs": {"lhs": "inputs.pos", "rhs": "n.result"}},
                    {"name": "bad", "type": "add1", "inputs": {"rhs": [1, 2]}}]}]})");
    ASSERT_EQ(result.diagnostics.size(), 5u);
    const Diagnostic& warning = result.diagnostics[0];
    EXPECT_EQ(warning.severity, Severity::Warning);
    EXPECT_EQ(warning.jsonPointer, "/moduleTypes/0/modules/1/inputs/lhs");
    const Diagnostic& error = result.diagnostics[1];
    EXPECT_EQ(error.severity, Severity::Error);
    EXPECT_EQ(error.text, "Wrong dimensionality for input rhs: it takes 1 number, not 2\n");
    EXPECT_EQ(error.jsonPointer, "/moduleTypes/0/modules/2/inputs/rhs");
    EXPECT_EQ(result.diagnostics[2].jsonPointer, "/moduleTypes/0/modules/2");
    EXPECT_EQ(result.diagnostics[3].jsonPointer, "/moduleTypes/0");
    EXPECT_EQ(result.diagnostics[4].text, "Error: The document's only module type could not be read\n");
    EXPECT_EQ(result.diagnostics[4].jsonPointer, "/moduleTypes");
}

TEST(Compile, JsonSyntaxErrorsCarryTheirPositionInTheText)
{
    const CompileResult result = compileText("{\n  \"moduleTypes\": [\n    {\"name\": }\n  ]\n}");
    ASSERT_FALSE(result.diagnostics.empty());
    const Diagnostic& syntax = result.diagnostics.front();
    EXPECT_EQ(syntax.text, "Couldn't parse json document\n");
    ASSERT_TRUE(syntax.position);
    EXPECT_EQ(syntax.position->offset, 34u);
    EXPECT_EQ(syntax.position->line, 3u);
    EXPECT_EQ(syntax.position->column, 14u);
}

TEST(Compile, BytesAfterTheDocumentAreASyntaxError)
{
    const std::string terrain = orvtest::readText(ORV_EXAMPLES "/terrain.orv.json");
    ASSERT_TRUE(compileText(terrain).shader);
    // The zero byte is added as a counted string because a plain literal would end at it. The
    // reported offset, terrain.size(), is the index of that byte, so the text is read by its
    // length and does not end at the first zero.
    const CompileResult result = compileText(terrain + std::string(1, '\0') + "garbage");
    EXPECT_FALSE(result.shader);
    ASSERT_EQ(result.diagnostics.size(), 2u);
    EXPECT_EQ(result.diagnostics[0].text, "Couldn't parse json document\n");
    ASSERT_TRUE(result.diagnostics[0].position);
    EXPECT_EQ(result.diagnostics[0].position->offset, terrain.size());
    // With no documentName in the options, the message calls the text "document".
    EXPECT_EQ(result.diagnostics[1].text, "Error: Couldn't parse document: document\n");
}

TEST(Compile, TextLongerThanTheLimitIsRefusedUnread)
{
    const std::string terrain = orvtest::readText(ORV_EXAMPLES "/terrain.orv.json");
    CompileOptions options;
    options.documentName = "terrain.orv.json";
    // The limit is inclusive: a text of exactly this size compiles, and one byte more is refused.
    options.maxDocumentSize = terrain.size();
    EXPECT_TRUE(compileText(terrain, options).shader);
    // Not even parsed: the JSON error the text would give does not show.
    const std::string refusal = "Document too large: its text is longer than " + std::to_string(terrain.size()) +
                                " bytes\nError: Couldn't parse document: terrain.orv.json\n";
    const CompileResult result = compileText(terrain + "!", options);
    EXPECT_FALSE(result.shader);
    EXPECT_EQ(joinedTexts(result.diagnostics), refusal);
    DiagnosticList diagnostics;
    // A trailing space is still valid JSON, so here the length alone is the reason for the
    // refusal. Terrain::read applies the limit with the same two messages as compile().
    EXPECT_FALSE(Terrain::read(terrain + " ", options, diagnostics));
    EXPECT_EQ(joinedTexts(diagnostics.get()), refusal);
}

// A JSON pointer separates its steps with a slash, so a slash inside a name is written ~1 and a
// tilde ~0. The input name a/b~c becomes a~1b~0c and stays a single step.
TEST(Compile, PointersEscapeTheirNames)
{
    const CompileResult result = compileText(R"({"moduleTypes": [{"name": "t", "modules": [
        {"name": "m", "type": "add1", "inputs": {"a/b~c": 1}}]}]})");
    ASSERT_FALSE(result.diagnostics.empty());
    EXPECT_EQ(result.diagnostics.front().jsonPointer, "/moduleTypes/0/modules/0/inputs/a~1b~0c");
}

// Type b uses type a, so both are needed, but the height function takes the name of the chosen
// one. For an unknown name the message lists the types in document order.
TEST(Compile, ChoosesTheTypeByName)
{
    const std::string document = R"({"moduleTypes": [
        {"name": "a", "inputs": [{"name": "pos", "type": "2f"}], "outputs": [{"name": "h", "source": "n.result"}],
         "modules": [{"name": "n", "type": "noise2", "inputs": {"pos": "inputs.pos"}}]},
        {"name": "b", "inputs": [{"name": "pos", "type": "2f"}], "outputs": [{"name": "h", "source": "u.h"}],
         "modules": [{"name": "u", "type": "a", "inputs": {"pos": "inputs.pos"}}]}]})";
    CompileOptions options;
    options.typeName = "b";
    const CompileResult chosen = compileText(document, options);
    ASSERT_TRUE(chosen.shader);
    EXPECT_EQ(orvtest::functionNameOf(*chosen.shader), "b");

    options.typeName = "c";
    const CompileResult missing = compileText(document, options);
    EXPECT_FALSE(missing.shader);
    EXPECT_EQ(joinedTexts(missing.diagnostics),
              "Error: The document has no module type named \"c\"; its module types are: a, b\n");
}

TEST(Compile, TargetsStartWithTheirVersion)
{
    const std::string document = orvtest::readText(ORV_EXAMPLES "/terrain.orv.json");
    const struct {
        glsl::Target target;
        std::string start;
    } cases[] = {
        {glsl::Target::Glsl, "\n\n//modified 2014"},
        {glsl::Target::Glsl330, "#version 330 core\n\n\n//modified 2014"},
        {glsl::Target::Glsl450, "#version 450\n\n\n//modified 2014"},
        {glsl::Target::Es300, "#version 300 es\nprecision highp float;\n\n\n//modified 2014"},
    };
    for (const auto& c : cases) {
        CompileOptions options;
        options.target = c.target;
        const CompileResult result = compileText(document, options);
        ASSERT_TRUE(result.shader);
        // Compares only the first c.start.size() characters. The common tail of the four cases
        // shows that the version lines go in front of a text that otherwise starts the same; the
        // plain Glsl target has no version line.
        EXPECT_EQ(result.shader->substr(0, c.start.size()), c.start);
    }
}

// The emission decides the shader's text, nothing else: the same messages, a
// shader for the same documents, the same height function, and for a
// document that uses none of its own types, the same text.
TEST(Compile, EmissionChangesOnlyTheText)
{
    for (const orvtest::DocumentCase& document : orvtest::allDocumentCases()) {
        SCOPED_TRACE(document.name);
        const std::string text = orvtest::readText(document.documentPath());
        CompileOptions options;
        // Pins the default, since the next call relies on it to give the inline form.
        EXPECT_EQ(options.emit, Emission::Inline);
        const CompileResult inlined = compileText(text, options);
        options.emit = Emission::Functions;
        const CompileResult functions = compileText(text, options);
        EXPECT_EQ(joinedTexts(functions.diagnostics), joinedTexts(inlined.diagnostics));
        ASSERT_EQ(functions.shader.has_value(), inlined.shader.has_value());
        if (!inlined.shader)
            continue;
        EXPECT_EQ(functions.functionName, inlined.functionName);
        EXPECT_EQ(orvtest::functionNameOf(*functions.shader), inlined.functionName);
        // The line end and "void" in the pattern make it match a definition at the start of a line
        // and not a call of that function.
        const bool usesOwnTypes = functions.shader->find("\nvoid orv_id_fn0(") != std::string::npos;
        // The inline form leaves a generator comment where it expands a composite type. The two
        // forms must agree on whether the document uses types of its own: one has a function
        // exactly when the other has such an expansion.
        EXPECT_EQ(usesOwnTypes, inlined.shader->find("Code generated by CompositeModuleGenerator") != std::string::npos);
        if (!usesOwnTypes) {
            EXPECT_EQ(*functions.shader, *inlined.shader);
        }
    }
}

TEST(Compile, TerrainGivesTheCpuEvaluatorOfItsType)
{
    DiagnosticList diagnostics;
    const std::unique_ptr<Terrain> terrain =
        Terrain::read(orvtest::readText(ORV_EXAMPLES "/terrain.orv.json"), {}, diagnostics);
    ASSERT_TRUE(terrain);
    const std::unique_ptr<cpu::Evaluator> evaluator = terrain->createEvaluator(diagnostics);
    ASSERT_TRUE(evaluator);
    EXPECT_TRUE(std::isfinite(evaluator->height(0.25f, 0.5f)));
    // The list is shared with the second half of the test. Being empty here, it proves that the
    // single error found below comes from the type without ports.
    EXPECT_TRUE(diagnostics.get().empty());

    // A type without ports reads without a message. It is refused only when an evaluator is asked
    // for, because there is no input to carry the position.
    const std::unique_ptr<Terrain> bare = Terrain::read(R"({"moduleTypes": [{"name": "t"}]})", {}, diagnostics);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->createEvaluator(diagnostics));
    ASSERT_EQ(diagnostics.get().size(), 1u);
    EXPECT_EQ(diagnostics.get()[0].text, "Error: Module type \"t\" has no input to bind the position to\n");
    EXPECT_EQ(diagnostics.get()[0].jsonPointer, "/moduleTypes/0");
}

// Both back ends expand types in place and stop at one limit: types nested
// exactly at it compile to a shader and to an evaluator, one level more is
// refused by both, with the same message at the same place.
TEST(Compile, BothBackEndsNestTypesToTheSameLimit)
{
    struct Case {
        int types;
        const char* error;
    };
    // 1001 types in a chain reach 1000 levels, the deepest allowed nesting, and 1002 go one level
    // over.
    const Case cases[] = {{1001, nullptr}, {1002, "Error: Module types nest deeper than 1000 levels\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.types);
        DiagnosticList read;
        const std::unique_ptr<Terrain> terrain = Terrain::read(orvtest::typeChainDocument(c.types, 1), {}, read);
        // Reading succeeds for both lengths, so the limit belongs to the back ends. Each of them
        // gets a list of its own below, to let the messages be compared.
        ASSERT_TRUE(terrain);
        DiagnosticList gpu;
        DiagnosticList cpu;
        const bool shader = terrain->generateGlsl(glsl::Target::Glsl, gpu).has_value();
        const bool evaluator = terrain->createEvaluator(cpu) != nullptr;
        EXPECT_EQ(shader, c.error == nullptr) << joinedTexts(gpu.get());
        EXPECT_EQ(evaluator, c.error == nullptr) << joinedTexts(cpu.get());
        if (c.error == nullptr)
            continue;
        ASSERT_EQ(gpu.get().size(), 1u);
        ASSERT_EQ(cpu.get().size(), 1u);
        EXPECT_EQ(gpu.get()[0].text, c.error);
        EXPECT_EQ(cpu.get()[0].text, c.error);
        EXPECT_EQ(gpu.get()[0].jsonPointer, cpu.get()[0].jsonPointer);
    }
}

} // namespace

namespace {

// ORV_EXAMPLES is a string literal from the build, which the compiler joins with the file name.
const std::string kHillsDocument = ORV_EXAMPLES "/hills.orv.json";

// The options the command line gives the shader are the library's too, with
// the same text.
TEST(Compile, PlacesTheLibraryAndNamesAsTheCommandDoes)
{
    const std::string text = orvtest::readText(kHillsDocument);
    CompileOptions options;
    options.target = glsl::Target::Es300;
    options.emit = Emission::Functions;
    options.library = glsl::LibraryPlacement::Omit;
    options.prefix = "h_";
    options.functionName = "hillHeight";
    options.versionLine = false;
    const CompileResult result = compile(text, options);
    ASSERT_TRUE(result.shader) << joinedTexts(result.diagnostics);
    EXPECT_EQ(result.functionName, "hillHeight");
    // Each option set above has its flag here, and a new one must be added on both sides. With
    // these flags the command's output equals the shader byte for byte, with no progress line or
    // added line end to strip.
    EXPECT_EQ(*result.shader, orvtest::runOrv({"--target", "es300", "--emit", "functions", "--library", "omit",
                                               "--prefix", "h_", "--name", "hillHeight", "--no-version",
                                               kHillsDocument})
                                  .out);

    // The options still say Omit and carry a function name, yet the result is the whole library,
    // the same text that the command gives for --library only.
    const CompileResult library = compileNoiseLibrary(options);
    ASSERT_TRUE(library.shader);
    EXPECT_TRUE(library.diagnostics.empty());
    EXPECT_EQ(*library.shader,
              orvtest::runOrv({"--target", "es300", "--library", "only", "--prefix", "h_", "--no-version"}).out);
    options.library = glsl::LibraryPlacement::Only;
    // An empty text stands for no document, which is what Only asks for. A text that does hold a
    // document is refused, as the next call shows.
    EXPECT_EQ(compile("", options).shader, library.shader);
    const CompileResult withDocument = compile(text, options);
    EXPECT_FALSE(withDocument.shader);
    EXPECT_EQ(joinedTexts(withDocument.diagnostics), "Error: The noise library alone takes no document\n");
}

TEST(Compile, RefusesNamesThatCannotBeTheShaders)
{
    const std::string text = orvtest::readText(kHillsDocument);
    struct Case {
        std::string prefix;
        std::string functionName;
        std::string message;
    };
    // The names fail for different reasons: a GLSL name cannot start with a digit, double
    // underscores and the gl_ start are reserved, and the last two are names of library functions,
    // p_permute only because of its prefix. The prefix messages lack a line end here because they
    // are compared as beginnings.
    const std::vector<Case> cases = {
        {"9", "", "Error: The prefix \"9\" cannot start GLSL names"},
        {"a__", "", "Error: The prefix \"a__\" cannot start GLSL names"},
        {"", "gl_height", "Error: Function name cannot be used as a GLSL name: gl_height\n"},
        {"", "fbm2d", "Error: Function name cannot be used as a GLSL name: fbm2d\n"},
        {"p_", "p_permute", "Error: Function name cannot be used as a GLSL name: p_permute\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix + " " + c.functionName);
        CompileOptions options;
        options.prefix = c.prefix;
        options.functionName = c.functionName;
        const CompileResult result = compile(text, options);
        EXPECT_FALSE(result.shader);
        ASSERT_FALSE(result.diagnostics.empty());
        EXPECT_EQ(result.diagnostics.back().severity, Severity::Error);
        // rfind with position 0 can match only at the very start, so a result of 0 means that the
        // text begins with the expected message.
        EXPECT_EQ(result.diagnostics.back().text.rfind(c.message, 0), 0u) << result.diagnostics.back().text;
        // Only the prefix cases apply to the library alone, since it has no height function to
        // name.
        if (!c.prefix.empty() && c.functionName.empty()) {
            const CompileResult library = compileNoiseLibrary(options);
            EXPECT_FALSE(library.shader);
            ASSERT_EQ(library.diagnostics.size(), 1u);
            EXPECT_EQ(library.diagnostics.front().text.rfind(c.message, 0), 0u);
        }
    }
    // A type named like a prefixed library function cannot keep its name.
    const std::string clashing = R"({"moduleTypes": [{"name": "p_snoise", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": "split.x"}],
        "modules": [{"name": "split", "type": "demux2", "inputs": {"m": "inputs.pos"}}]}]})";
    CompileOptions options;
    options.prefix = "p_";
    EXPECT_FALSE(compile(clashing, options).shader);
    // Naming the height function explicitly takes the clashing type name out of the shader, so the
    // same document with the same prefix now compiles.
    options.functionName = "terrain";
    EXPECT_TRUE(compile(clashing, options).shader);
}

// What --describe will list: every global name, each defined in the text.
TEST(Compile, ListsTheGlobalNamesTheShaderDefines)
{
    DiagnosticList diagnostics;
    const std::unique_ptr<Terrain> terrain = Terrain::read(orvtest::readText(kHillsDocument), {}, diagnostics);
    ASSERT_TRUE(terrain);
    CompileOptions options;
    options.prefix = "h_";
    options.emit = Emission::Functions;
    const std::vector<std::string> names = terrain->listDefinedNames(options);
    // The prefix goes on the library functions and on the functions made for types, but not on the
    // height function, which ends the list under its own name.
    EXPECT_EQ(names, (std::vector<std::string>{"h_mod289", "h_permute", "h_snoise", "h_fbm2d", "h_ridgedmultifractal",
                                               "h_hybridmultifractal", "h_orv_id_fn0", "landscape"}));
    const optional<std::string> shader = terrain->generateGlsl(options, diagnostics);
    ASSERT_TRUE(shader);
    // The space before and the parenthesis after make the search match a whole name and not part
    // of a longer one.
    for (const std::string& name : names)
        EXPECT_NE(shader->find(" " + name + "("), std::string::npos) << name;
    // Omit takes away the library's names and Inline those of the type functions. What remains is
    // the height function, and the prefix that is still set does not touch it.
    options.library = glsl::LibraryPlacement::Omit;
    options.emit = Emission::Inline;
    options.functionName = "ground";
    EXPECT_EQ(terrain->listDefinedNames(options), std::vector<std::string>{"ground"});
}

// The parts of the library that only the shaders calling them have take
// their names there alone: in the names listed, in the text, and from the
// names that the document and --name may use.
TEST(Compile, LaterLibraryPartsTakeTheirNamesOnlyWhereCalled)
{
    const std::string craters = orvtest::readText(ORV_EXAMPLES "/craters.orv.json");
    DiagnosticList diagnostics;
    const std::unique_ptr<Terrain> terrain = Terrain::read(craters, {}, diagnostics);
    ASSERT_TRUE(terrain);
    CompileOptions options;
    options.prefix = "c_";
    options.emit = Emission::Functions;
    const std::vector<std::string> names = terrain->listDefinedNames(options);
    // The first six names are the ones that the hills document lists too. The five after them,
    // from c_snoise3d to c_warp2d, are there because this document calls those parts.
    EXPECT_EQ(names, (std::vector<std::string>{"c_mod289", "c_permute", "c_snoise", "c_fbm2d", "c_ridgedmultifractal",
                                               "c_hybridmultifractal", "c_snoise3d", "c_cellular2d", "c_billow2d",
                                               "c_turbulence2d", "c_warp2d", "c_orv_id_fn0", "cratered_plains"}));
    const optional<std::string> shader = terrain->generateGlsl(options, diagnostics);
    ASSERT_TRUE(shader);
    for (const std::string& name : names)
        EXPECT_NE(shader->find(" " + name + "("), std::string::npos) << name;

    const std::string hills = orvtest::readText(kHillsDocument);
    for (const std::string name : {"cellular2d", "warp2d"}) {
        SCOPED_TRACE(name);
        CompileOptions named;
        named.functionName = name;
        // The hills shader does not contain these functions, so their names are free for its
        // height function. The craters shader calls both, so there the same name is refused.
        EXPECT_TRUE(compile(hills, named).shader);
        const CompileResult refused = compile(craters, named);
        EXPECT_FALSE(refused.shader);
        ASSERT_FALSE(refused.diagnostics.empty());
        EXPECT_EQ(refused.diagnostics.back().text, "Error: Function name cannot be used as a GLSL name: " + name + "\n");
        // With the prefix the library function is called c_cellular2d, which frees cellular2d. The
        // clash moves to the prefixed name, as the last check of the loop shows.
        named.prefix = "c_";
        EXPECT_TRUE(compile(craters, named).shader);
        named.functionName = "c_" + name;
        EXPECT_FALSE(compile(craters, named).shader);
    }
    // A port of a used type that would hide a called part's function, with
    // the prefix too.
    const std::string port = R"({ "name": "p", "type": "2f" })";
    for (const std::string prefix : {"", "c_"}) {
        SCOPED_TRACE(prefix);
        std::string hiding = craters;
        // Replaces the last port spelled exactly like this with itself and a second port, named
        // cellular2d or c_cellular2d. If the example were spaced differently, rfind would give
        // npos and replace would throw, so the pattern and the example file must change together.
        hiding.replace(hiding.rfind(port), port.size(),
                       std::string(R"({ "name": "p", "type": "2f" }, { "name": ")") + prefix +
                           R"(cellular2d", "type": "1f" })");
        CompileOptions prefixed;
        prefixed.prefix = prefix;
        const CompileResult refused = compile(hiding, prefixed);
        EXPECT_FALSE(refused.shader);
        ASSERT_FALSE(refused.diagnostics.empty());
        // The two names are refused by different messages. Without a prefix the port is said to
        // hide the function that cellular2 calls, while the prefixed port name is refused as a
        // GLSL name in itself.
        EXPECT_EQ(refused.diagnostics.back().text,
                  prefix.empty() ? "Error: Port name \"cellular2d\" of module type \"crater_field\" hides the GLSL "
                                   "function that module type \"cellular2\" calls\n"
                                 : "Error: Port name \"c_cellular2d\" of module type \"crater_field\" cannot be used "
                                   "as a GLSL name\n");
    }
}

} // namespace
