// The option forms of the command line: only the shader on standard output or
// in the output file, messages with their places, and status 2 for a command
// line that cannot be understood.

#include "support/documentcases.h"
#include "support/glslcheck.h"
#include "support/runorv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orvtest::RunResult;
using orvtest::runOrv;

// The macro has to be a string literal, because the compiler joins the rest of the path to it. The
// cases below use this document as one that compiles, so a refusal there comes from the options
// and not from the document.
const std::string kTerrain = ORV_EXAMPLES "/terrain.orv.json";

// The shader of the one-argument form: its standard output without the
// progress line and the line end after the shader.
std::string legacyShader(const std::string& document)
{
    // The path alone, without any option, selects the form that prints the progress line first.
    const std::string out = runOrv({document}).out;
    // For "P\nSHADER\n", nine characters, the line end is at 1: the text starts at 2 and is 9 - 1
    // - 2 = 6 long, "SHADER". Without any line end, npos + 1 wraps to 0 and nothing throws, so a
    // failed run shows up as a mismatch in the caller.
    return out.substr(out.find('\n') + 1, out.size() - out.find('\n') - 2);
}

// A fresh folder of the temporary directory.
std::string freshFolder()
{
    // The file serves only to obtain an unused name. It has to be removed before the folder is
    // created, since the folder takes over the very same path. The caller owns the folder and
    // deletes it with remove_all.
    const std::string folder = orvtest::writeTempFile("", ".d");
    std::remove(folder.c_str());
    fs::create_directory(folder);
    return folder;
}

// Gives bare names, without the folder, in whatever order the directory yields them. Comparing
// with a list of one name is therefore sound, but a test that expects several files would have to
// sort first. Subfolders count as entries too.
std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(Options, HelpAndVersion)
{
    const RunResult help = runOrv({"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match only at the very start, so this is a test for a prefix: 0
    // when the text starts that way, npos otherwise. The same idiom serves all through these
    // tests.
    EXPECT_EQ(help.out.rfind("orv compiles a procedural terrain document", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    // The page that the help sends its reader to is there.
    EXPECT_NE(help.out.find(" docs/format.md "), std::string::npos) << help.out;
    // The docs folder is looked up beside the examples folder, so moving either one breaks this
    // check.
    EXPECT_TRUE(std::filesystem::exists(ORV_EXAMPLES "/../docs/format.md"));
    const RunResult version = runOrv({"--version"});
    EXPECT_EQ(version.status, 0);
    // The whole output is compared, so a new version number has to be entered here as well.
    EXPECT_EQ(version.out, "orv 0.2.0\n");
}

// The help reads as the command's own: every option with the name of its
// value, none of the option library's notation, lines that fit a terminal.
TEST(Options, HelpListsEveryOptionInItsOwnWords)
{
    const std::string help = runOrv({"--help"}).out;
    // The line end in front ties the usage to the start of a line, and also means that some text
    // has to come before it.
    EXPECT_NE(help.find("\nUsage: orv [OPTIONS] DOCUMENT\n"), std::string::npos) << help;
    // Each entry has the indentation before the option and a blank after its value's name. With
    // the line end added in front, it matches only a line that begins with exactly this option: "
    // --gray " would not be found in a line for "--grayscale".
    for (const std::string option :
         {"  -o,--output FILE ", "  --type NAME ", "  --target TARGET ", "  --emit MODE ", "  --render FILE ",
          "  --device DEVICE ", "  --size N ", "  --origin X Y ", "  --extent E ", "  --gray ", "  --heightmap ",
          "  --sampling MODE ", "  --range LO HI ", "  --tiles COLUMNS ROWS ", "  --metadata FILE ", "  --no-metadata ",
          "  --normals FILE ", "  --exaggeration K ",
          "  --list-types ", "  --json ", "  -h,--help ", "  --version ", "  DOCUMENT "})
        EXPECT_NE(help.find("\n" + option), std::string::npos) << option << "\n" << help;
    // These are sought in the whole page, descriptions included, so a description that uses TEXT
    // or REQUIRED in capitals fails here too.
    for (const std::string artefact : {" x 2", "Needs:", "Excludes:", "TEXT", "REQUIRED", ":{", "[DOCUMENT]"})
        EXPECT_EQ(help.find(artefact), std::string::npos) << artefact << "\n" << help;
    // Lines are measured in bytes without their line end: 80 pass, 81 fail. A character outside
    // ASCII counts as several, and text after the last line end is not measured.
    std::size_t lineStart = 0;
    for (std::size_t lineEnd; (lineEnd = help.find('\n', lineStart)) != std::string::npos; lineStart = lineEnd + 1)
        EXPECT_LE(lineEnd - lineStart, 80u) << help.substr(lineStart, lineEnd - lineStart);
}

TEST(Options, CommandLinesThatCannotBeUnderstoodGiveStatusTwo)
{
    // The cases cover an unknown option, options that lack their value, unknown values, a second
    // document, and --json without --list-types. {"--target", "es300"} names a valid target and
    // fails only because no document follows.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus", kTerrain}, {"--type"}, {kTerrain, "--type"}, {"--target", "es2", kTerrain},
        {"--target", "es300"}, {"-o", "x.glsl", kTerrain, kTerrain}, {"--json", kTerrain},
        {"--emit", "function", kTerrain}, {kTerrain, "--emit"},
    };
    for (const auto& arguments : cases) {
        const RunResult result = runOrv(arguments);
        // Only the first argument is traced, so the two cases that start with the document look
        // alike here; the message printed with a failure tells them apart.
        SCOPED_TRACE(arguments.front());
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.rfind("orv: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find("Usage: orv [OPTIONS] DOCUMENT\n"), std::string::npos) << result.err;
    }
}

// Values the command cannot use are refused as it reads the command line,
// before anything is compiled or written: a line that names the option and
// the value, the usage, status 2.
TEST(Options, OptionValuesThatCannotBeUsedGiveStatusTwo)
{
    // One folder serves all the cases, and it has to stay empty: the loop looks into it after each
    // run.
    const orvtest::TempDirectory folder;
    // The extension decides which rules apply. Here .png gives a shaded relief, which takes no
    // --metadata, .r16 a scaled heightmap, which accepts --range, and .f32 raw heights, which
    // refuse it.
    const std::string png = folder.path() + "/terrain.png";
    const std::string f32 = folder.path() + "/terrain.f32";
    const std::string r16 = folder.path() + "/terrain.r16";
    // The braces are meant for the command, which needs both placeholders to give each tile a name
    // of its own.
    const std::string tiles = folder.path() + "/tile_{x}_{y}.r16";
    // The message need only occur somewhere in the first line of standard error. The first case of
    // an option can thus spell out the full wording, while later ones stop after "is not".
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // Apart from the fault it tests, a case should be acceptable, or another refusal may come
    // first. Two need a closer look. An origin of 3e38 and an extent of 1e38 each fit a float,
    // whose largest value is about 3.4e38, but their sum of 4e38 does not. With --size 8 8 8, the
    // option takes two values, the third 8 becomes the document, and the path is the argument that
    // was not expected.
    const std::vector<Case> cases = {
        // Whole numbers in decimal digits alone, within what the renderer takes.
        {{"--render", png, "--size", "0", kTerrain}, "--size: 0 is not a whole decimal number from 1 to 16384"},
        {{"--render", png, "--size", "16385", kTerrain}, "--size: 16385 is not"},
        {{"--render", png, "--size", "-3", kTerrain}, "--size: -3 is not"},
        {{"--render", png, "--size", "99999999999", kTerrain}, "--size: 99999999999 is not"},
        {{"--render", png, "--size", "99999999999999999999999", kTerrain}, "--size: 99999999999999999999999 is not"},
        {{"--render", png, "--size", "0x10", kTerrain}, "--size: 0x10 is not"},
        {{"--render", png, "--size", "0b11", kTerrain}, "--size: 0b11 is not"},
        {{"--render", png, "--size", "1e3", kTerrain}, "--size: 1e3 is not"},
        {{"--render", png, "--size", "16abc", kTerrain}, "--size: 16abc is not"},
        {{"--render", png, "--size", "16.0", kTerrain}, "--size: 16.0 is not"},
        {{"--render", png, "--size", "", kTerrain}, "--size:  is not"},
        // Decimal numbers that stay finite in float; an extent above 0.
        {{"--render", png, "--origin", "1e39", "0", kTerrain},
         "--origin: 1e39 is not a decimal number in the range of float"},
        {{"--render", png, "--origin", "0", "-1e39", kTerrain}, "--origin: -1e39 is not"},
        {{"--render", png, "--origin", "inf", "0", kTerrain}, "--origin: inf is not"},
        {{"--render", png, "--origin", "0", "nan", kTerrain}, "--origin: nan is not"},
        {{"--render", png, "--origin", "0x1p3", "0", kTerrain}, "--origin: 0x1p3 is not"},
        {{"--render", png, "--origin", "1e", "0", kTerrain}, "--origin: 1e is not"},
        {{"--render", png, "--origin", "1,5", "0", kTerrain}, "--origin: 1,5 is not"},
        {{"--render", png, "--origin", "1e400", "0", kTerrain}, "--origin: 1e400 is not"},
        // Exactly two numbers: the document after one is not the second.
        {{"--render", png, "--origin", "1", kTerrain}, "--origin: " + kTerrain + " is not"},
        {{"--render", png, "--origin", "1", "2", "3", kTerrain},
         "The following argument was not expected: " + kTerrain},
        {{"--render", png, "--extent", "0", kTerrain},
         "--extent: 0 is not a positive decimal number in the range of float"},
        {{"--render", png, "--extent", "-2", kTerrain}, "--extent: -2 is not"},
        {{"--render", png, "--extent", "1e39", kTerrain}, "--extent: 1e39 is not"},
        {{"--render", png, "--extent", "inf", kTerrain}, "--extent: inf is not"},
        {{"--render", png, "--extent", "nan", kTerrain}, "--extent: nan is not"},
        {{"--render", png, "--origin", "3e38", "0", "--extent", "1e38", kTerrain},
         "--extent: the grid reaches 4e+38 from the origin, beyond the range of float"},
        {{"--render", png, "--device", "tpu", kTerrain}, "--device: unknown device tpu; the devices are gpu, cpu"},
        // One or two sides; a rectangle's are checked each.
        {{"--render", png, "--size", "8", "0", kTerrain}, "--size: 0 is not a whole decimal number from 1 to 16384"},
        {{"--render", png, "--size", "16385", "8", kTerrain}, "--size: 16385 is not"},
        {{"--render", png, "--size", "8", "x", kTerrain}, "--size: x is not"},
        {{"--render", png, "--size", "8", "8", "8", kTerrain}, "The following argument was not expected: " + kTerrain},
        {{"--render", png, "--extent", "1", "-2", kTerrain}, "--extent: -2 is not a positive decimal number"},
        {{"--render", png, "--extent", "1", "0", kTerrain}, "--extent: 0 is not"},
        {{"--render", png, "--extent", "1", "2", "3", kTerrain}, "The following argument was not expected: " + kTerrain},
        {{"--render", png, "--origin", "0", "3e38", "--extent", "1", "1e38", kTerrain},
         "--extent: the grid reaches 4e+38 from the origin"},
        {{"--render", f32, "--sampling", "edges", kTerrain},
         "--sampling: unknown sampling edges; the samplings are centers, corners"},
        // A fixed range: two numbers, low below high, for a format that scales.
        {{"--render", r16, "--range", "1", kTerrain}, "--range: " + kTerrain + " is not a decimal number"},
        {{"--render", r16, "--range", "2", "1", kTerrain}, "--range: LO must lie below HI"},
        {{"--render", r16, "--range", "1", "1", kTerrain}, "--range: LO must lie below HI"},
        {{"--render", r16, "--range", "0", "1e39", kTerrain}, "--range: 1e39 is not a decimal number"},
        {{"--render", f32, "--range", "0", "1", kTerrain},
         "--range: a raw 32-bit float file holds the heights as they are"},
        // The record is a heightmap's; the exaggeration a picture's.
        {{"--render", png, "--metadata", folder.path() + "/r.json", kTerrain},
         "--metadata: a shaded relief is a picture, not a heightmap"},
        {{"--render", r16, "--metadata", "", kTerrain}, "--metadata: the file name is empty"},
        {{"--render", r16, "--metadata", folder.path() + "/r.json", "--no-metadata", kTerrain},
         "--metadata excludes --no-metadata"},
        {{"--render", r16, "--exaggeration", "2", kTerrain},
         "--exaggeration: applies to the shaded relief and to --normals"},
        {{"--render", png, "--exaggeration", "0", kTerrain}, "--exaggeration: 0 is not a positive decimal number"},
        {{"--render", png, "--normals", folder.path() + "/n.tif", kTerrain}, "--normals: the normal map is a PNG"},
        // A set of tiles: a name for each, shared edges, no normal map.
        {{"--render", r16, "--tiles", "2", "2", kTerrain}, "--tiles: the file name " + r16 + " must hold {x} and {y}"},
        {{"--render", folder.path() + "/tile_{x}.r16", "--tiles", "2", "2", kTerrain}, "must hold {x} and {y}"},
        {{"--render", tiles, "--tiles", "0", "2", kTerrain}, "--tiles: 0 is not a whole decimal number from 1 to 1024"},
        {{"--render", tiles, "--tiles", "2", "1025", kTerrain}, "--tiles: 1025 is not"},
        {{"--render", tiles, "--tiles", "2", kTerrain}, "--tiles: " + kTerrain + " is not"},
        {{"--render", tiles, "--tiles", "2", "2", "--sampling", "centers", kTerrain},
         "--sampling: tiles share their edges' samples, so --tiles samples at corners"},
        {{"--render", tiles, "--tiles", "2", "2", "--size", "1", "8", kTerrain},
         "--size: tiles that share their edges have at least 2 x 2 samples each"},
        {{"--render", tiles, "--tiles", "2", "2", "--normals", folder.path() + "/n.png", kTerrain},
         "--normals: a set of tiles has no normal map"},
        // Render options need --render.
        {{"--gray", kTerrain}, "--gray requires --render"},
        {{"--heightmap", kTerrain}, "--heightmap requires --render"},
        {{"--size", "16", kTerrain}, "--size requires --render"},
        {{"--origin", "-50", "-50", kTerrain}, "--origin requires --render"},
        {{"--extent", "2", kTerrain}, "--extent requires --render"},
        {{"--device", "cpu", kTerrain}, "--device requires --render"},
        {{"--tiles", "2", "2", kTerrain}, "--tiles requires --render"},
        {{"--range", "0", "1", kTerrain}, "--range requires --render"},
        {{"--sampling", "corners", kTerrain}, "--sampling requires --render"},
        {{"--metadata", "r.json", kTerrain}, "--metadata requires --render"},
        {{"--normals", "n.png", kTerrain}, "--normals requires --render"},
        {{"-o", folder.path() + "/terrain.glsl", "--size", "16", kTerrain}, "--size requires --render"},
        {{"--render", png, "--gray", "--heightmap", kTerrain}, "--gray excludes --heightmap"},
        // Names the shader is written with: GLSL names that no other global
        // name of the shader takes.
        {{"--prefix", "9a", kTerrain}, "--prefix: \"9a\" cannot start GLSL names"},
        {{"--prefix", "", kTerrain}, "--prefix: \"\" cannot start GLSL names"},
        {{"--prefix", "gl_", kTerrain}, "--prefix: \"gl_\" cannot start"},
        {{"--prefix", "GL_x", kTerrain}, "--prefix: \"GL_x\" cannot start"},
        {{"--prefix", "a__b", kTerrain}, "--prefix: \"a__b\" cannot start"},
        {{"--prefix", "a-b", kTerrain}, "--prefix: \"a-b\" cannot start"},
        {{"--prefix", "\xc3\xa9", kTerrain}, "--prefix: \"\xc3\xa9\" cannot start"},
        {{"--prefix", "a\x1b", kTerrain}, "--prefix: \"a\\x1b\" cannot start"},
        {{"--prefix", std::string(1010, 'p'), kTerrain}, "cannot start GLSL names"},
        {{"--name", "snoise", kTerrain}, "--name: \"snoise\" cannot be a GLSL name of the shader"},
        {{"--name", "main", kTerrain}, "--name: \"main\" cannot be"},
        {{"--name", "float", kTerrain}, "--name: \"float\" cannot be"},
        {{"--name", "orv_id_fn0", kTerrain}, "--name: \"orv_id_fn0\" cannot be"},
        {{"--name", "2d", kTerrain}, "--name: \"2d\" cannot be"},
        {{"--name", "", kTerrain}, "--name: \"\" cannot be"},
        {{"--prefix", "t_", "--name", "t_fbm2d", kTerrain},
         "--name: \"t_fbm2d\" is a name that the shader defines with --prefix t_"},
        {{"--name", "t_orv_id_fn3", "--prefix", "t_", kTerrain}, "--name: \"t_orv_id_fn3\" is a name that"},
        {{"--library", "twice", kTerrain}, "--library: unknown placement twice; the placements are include, omit, only"},
        // The library alone is made of no document.
        {{"--library", "only", kTerrain}, "--library: only takes no DOCUMENT"},
        {{"--library", "only", "--type", "hill"}, "--library: only takes no --type"},
        {{"--library", "only", "--emit", "functions"}, "--library: only takes no --emit"},
        {{"--library", "only", "--name", "terrain"}, "--library: only takes no --name"},
        {{"--library", "only", "--render", png}, "--library: only takes no --render"},
        {{"--library", "only", "--max-document-size", "10"}, "--library: only takes no --max-document-size"},
        {{"--library", "omit"}, "DOCUMENT is required"},
        // An output needs a name: an empty one is not standard output.
        {{"-o", "", kTerrain}, "--output: the file name is empty"},
        {{"--output", "", kTerrain}, "--output: the file name is empty"},
        {{"--render", "", kTerrain}, "--render: the file name is empty"},
#ifdef ORV_HAS_RENDER
        // The renderer's formats, chosen by the extension and the flags.
        {{"--render", folder.path() + "/terrain.bmp", kTerrain}, "--render: Unknown output format \".bmp\" of "},
        {{"--render", folder.path() + "/terrain", kTerrain}, "--render: Unknown output format \"\" of "},
        {{"--render", f32, "--gray", kTerrain}, "--gray: The gray choice applies to .png only, not to .f32"},
        {{"--render", f32, "--heightmap", kTerrain}, "--heightmap: The heightmap choice applies to .png and .tif only"},
#endif
    };
    // The cases outside the ORV_HAS_RENDER block run in builds without the renderer as well, so
    // they may only expect messages that the command gives in both kinds of build.
    for (const Case& testCase : cases) {
        std::string commandLine;
        // The quotes are for the reader of a failure, and make an empty argument visible as ''.
        // The command itself receives the list of arguments, not this text.
        for (const std::string& argument : testCase.arguments)
            commandLine += " '" + argument + "'";
        SCOPED_TRACE(commandLine);
        const RunResult result = runOrv(testCase.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        // If there is no line end, lineEnd is npos: the first line is then the whole text, and
        // lineEnd + 1 wraps to 0, so the comparison of the usage fails without an exception.
        const std::size_t lineEnd = result.err.find('\n');
        EXPECT_EQ(result.err.rfind("orv: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.substr(0, lineEnd).find(testCase.message), std::string::npos) << result.err;
        // What follows the first line has to be exactly these two lines, so a command line with
        // several faults still gets a single message.
        EXPECT_EQ(result.err.substr(lineEnd + 1), "Usage: orv [OPTIONS] DOCUMENT\nRun 'orv --help' for the options.\n");
        // A file left by one case stays for the ones after it and fails them too, so the first
        // failure in the list is the one to look into.
        EXPECT_TRUE(filesIn(folder.path()).empty());
    }
}

// A count of bytes in decimal digits only, from 1 to the largest size.
TEST(Options, MaxDocumentSizeIsADecimalByteCount)
{
    // A sign, a leading blank and trailing letters are forms that the C library's number functions
    // let pass or stop at without an error; here the whole value must be digits. The last value is
    // 2^64, one more than 64 bits hold, and must not wrap to 0.
    for (const char* value : {"0", "-1", "+5", "0x10", "1e9", "12a", " 12", "", "18446744073709551616"}) {
        const RunResult result = runOrv({"--max-document-size", value, kTerrain});
        SCOPED_TRACE(value);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        // The value is repeated as it was given, so the empty one leaves two blanks before "is".
        EXPECT_EQ(result.err, "orv: --max-document-size: " + std::string(value) +
                                  " is not a number of bytes from 1 to 18446744073709551615\n"
                                  "Usage: orv [OPTIONS] DOCUMENT\nRun 'orv --help' for the options.\n");
    }
    // 2^64 - 1 is the largest value accepted. That the run succeeds also shows that the limit is
    // not memory to be reserved.
    EXPECT_EQ(runOrv({"--max-document-size", "18446744073709551615", kTerrain}).status, 0);
    // Leading zeros are decimal too: 0010 is ten bytes.
    const RunResult ten = runOrv({"--max-document-size", "0010", kTerrain});
    // The status is 1 and not 2: the value was understood, and it is the document that is refused.
    // Read as octal, 0010 would be 8, and the message below would say so.
    EXPECT_EQ(ten.status, 1);
    EXPECT_EQ(ten.err.rfind("Document too large: its text is longer than 10 bytes\n", 0), 0u) << ten.err;
}

TEST(Options, OutputFileGetsOnlyTheShader)
{
    const std::string folder = freshFolder();
    const std::string output = folder + "/terrain.glsl";
    const RunResult result = runOrv({"-o", output, kTerrain});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    // The file ends where the shader does. The line end that the one-argument form prints after it
    // is cut off by legacyShader, so an extra one in the file would fail here.
    EXPECT_EQ(orvtest::readText(output), legacyShader(kTerrain));
    // A temporary file left beside the output would appear in this list.
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"terrain.glsl"});
    fs::remove_all(folder);
}

TEST(Options, FailedRunLeavesTheOutputFileAsItWas)
{
    const std::string folder = freshFolder();
    const std::string output = folder + "/terrain.glsl";
    const std::string before = "// the shader of an earlier run\n";
    // With '%s' the shell writes the text as it is, without reading escapes in it or adding a line
    // end, so that it can be compared exactly afterwards.
    orvtest::runShell("printf '%s' " + orvtest::shellQuoted(before) + " > " + orvtest::shellQuoted(output));
    // This is valid JSON with a module type that can be read but has no input. The run therefore
    // fails only after parsing, later than a syntax error would stop it.
    const std::string broken = orvtest::writeTempFile(R"({"moduleTypes": [{"name": "t"}]})");
    const RunResult result = runOrv({"--output", output, broken});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, broken + ": at /moduleTypes/0: Error: Module type \"t\" has no input to bind the position to\n");
    // The old text has to survive whole, so the command may not open or empty the output file
    // before it has a shader to put there.
    EXPECT_EQ(orvtest::readText(output), before);
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"terrain.glsl"});
    // A folder that cannot take the file: a message, and still no leftovers.
    const RunResult unwritable = runOrv({"-o", folder + "/missing/terrain.glsl", kTerrain});
    // The command does not create the missing folder. The command line itself was understood,
    // which makes this status 1 rather than 2.
    EXPECT_EQ(unwritable.status, 1);
    // Only the start is compared; the reason after the last colon is left open.
    EXPECT_EQ(unwritable.err.rfind("Error: Couldn't write the shader to " + folder + "/missing/terrain.glsl: ", 0),
              0u)
        << unwritable.err;
    std::remove(broken.c_str());
    fs::remove_all(folder);
}

TEST(Options, DocumentFromStandardInput)
{
    const std::string quotedOrv = orvtest::shellQuoted(orvtest::orvBinary());
    // The redirection needs a shell, so the binary and the path are quoted for it. The --target
    // option selects the option form, whose output has no progress line to cut off.
    const RunResult result = orvtest::runShell(quotedOrv + " --target glsl - < " + orvtest::shellQuoted(kTerrain));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, legacyShader(kTerrain));
    const RunResult broken = orvtest::runShell("printf '{\\n  [' | " + quotedOrv + " --target glsl -");
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.err, "<stdin>:2:3: Couldn't parse json document\nError: Couldn't parse document: -\n");
}

TEST(Options, MessagesShowTheirPlaces)
{
    // "x" is no signal type. The failure passes from the input to its module type and on to the
    // document, and each level adds its message. The places are paths within the JSON, so the line
    // break in this text does not affect them.
    const std::string document = orvtest::writeTempFile(R"({"moduleTypes": [{"name": "t",
        "inputs": [{"name": "pos", "type": "x"}]}]})");
    const RunResult result = runOrv({"--target", "glsl", document});
    EXPECT_EQ(result.status, 1);
    // A message without a line end runs on: the next one gets no place.
    EXPECT_EQ(result.err, document + ": at /moduleTypes/0/inputs/0/type: Couldn't parse signal type\n" + document +
                              ": at /moduleTypes/0/inputs/0/type: Error parsing signal typeError parsing module type 0\n" +
                              document + ": at /moduleTypes: Error: The document's only module type could not be read\n");
    std::remove(document.c_str());
}

TEST(Options, TypeByName)
{
    // Without --type this document compiles its type "landscape", so the name "hill" shows that
    // the option made the choice.
    const RunResult chosen = runOrv({"--type", "hill", ORV_EXAMPLES "/hills.orv.json"});
    EXPECT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(orvtest::functionNameOf(chosen.out), "hill");
    const RunResult missing = runOrv({"--type", "valley", ORV_EXAMPLES "/hills.orv.json"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "Error: The document has no module type named \"valley\"; its module types are: hill, "
                           "landscape\n");
}

TEST(Options, EmissionOfTheDocumentsTypes)
{
    const std::string hills = ORV_EXAMPLES "/hills.orv.json";
    const RunResult inlined = runOrv({"--emit", "inline", hills});
    EXPECT_EQ(inlined.status, 0) << inlined.err;
    // Inline is also what the one-argument form does, hence the same text.
    EXPECT_EQ(inlined.out, legacyShader(hills));
    const RunResult functions = runOrv({"--emit", "functions", "--target", "es300", hills});
    EXPECT_EQ(functions.status, 0) << functions.err;
    EXPECT_EQ(functions.err, "");
    EXPECT_EQ(functions.out.rfind("#version 300 es\n", 0), 0u);
    // The numbers in the names are part of the expectation: a generator that hands out its ids in
    // another order fails here, even if its shader is equally valid.
    EXPECT_NE(functions.out.find("\nvoid orv_id_fn0(in vec2 orv_id_2, in float orv_id_3, out float orv_id_4){\n"),
              std::string::npos);
    // The function of the compiled type comes after those it calls, as GLSL wants a function
    // declared before its use.
    EXPECT_EQ(orvtest::functionNameOf(functions.out), "landscape");
    // Without types of the document's own to call, both are the same text.
    EXPECT_EQ(runOrv({"--emit", "functions", kTerrain}).out, legacyShader(kTerrain));
}

// The option form tells where a document's own type hides a later built-in
// of its name; the one-argument form keeps its messages (its expected
// standard error is empty) and both write the same shader.
TEST(Options, NoteTheDocumentTypesThatHideBuiltins)
{
    const std::string document = ORV_TEST_DATA "/documents/user_type_named_sub3.orv.json";
    const RunResult result = runOrv({"--target", "glsl", document});
    // A note is no error: the status stays 0 and the shader goes to standard output as usual.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, legacyShader(document));
    EXPECT_EQ(result.err, document + ": at /moduleTypes/1: Note: Module type \"sub3\" of the document hides the "
                                     "built-in type of that name\n" +
                              document + ": at /moduleTypes/2: Note: Module type \"add3\" of the document hides "
                                         "the built-in type of that name\n");
    EXPECT_EQ(runOrv({document}).err, "");
}

TEST(Options, ListTypes)
{
    const RunResult text = runOrv({"--list-types"});
    EXPECT_EQ(text.status, 0);
    // The blanks that align the columns are compared too, so a change of layout has to be made
    // here as well. A default has one number per component, two for 2f.
    EXPECT_NE(text.out.find("fbm2: fractional brownian motion\n    input  pos         2f  default [0, 0]\n"),
              std::string::npos)
        << text.out;
    const RunResult json = runOrv({"--list-types", "--json"});
    EXPECT_EQ(json.status, 0);
    EXPECT_NE(json.out.find(R"({"name": "gain", "components": 1, "default": [0.5]})"), std::string::npos) << json.out;
    // The later built-ins are listed after the original ones.
    EXPECT_NE(text.out.find("scale4: "), std::string::npos);
    const std::size_t add3 = text.out.find("add3: result = lhs + rhs\n    input  lhs     3f  default [0, 0, 0]\n");
    // This has to hold for the comparison of positions below to mean anything: a missing entry
    // gives npos, which is greater than any position and would pass as "later".
    EXPECT_NE(add3, std::string::npos) << text.out;
    EXPECT_GT(add3, text.out.find("scale4: ")) << text.out;
}

// Every target's text passes glslang for the version it declares itself, in
// both emissions.
TEST(Options, EveryTargetCompilesForItsOwnVersion)
{
    for (const std::string target : {"glsl330", "glsl450", "es300"}) {
        for (const std::string emit : {"inline", "functions"}) {
            for (const orvtest::DocumentCase& document : orvtest::allDocumentCases()) {
                // Documents that are expected to be refused have no shader to check. The others
                // each run six times, for three targets in two emissions.
                if (!document.compiles())
                    continue;
                SCOPED_TRACE(target + " " + emit + " " + document.name);
                const RunResult result = runOrv({"--target", target, "--emit", emit, document.documentPath()});
                // Without a shader there is nothing to compile, so the first failure ends the
                // whole test and the remaining combinations do not run.
                ASSERT_EQ(result.status, 0) << result.err;
                std::string log;
                // The function's name is read from the shader itself, so no list of names has to
                // be kept for the documents. The log is filled during the call and printed only if
                // the check fails.
                EXPECT_TRUE(orvtest::compilesAsFragmentShader(result.out, orvtest::functionNameOf(result.out), &log,
                                                              orvtest::ownVersion()))
                    << log;
            }
        }
    }
}

} // namespace
