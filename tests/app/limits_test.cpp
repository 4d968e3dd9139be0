// Documents that ask for more than orv will do: each is refused with one clear
// line and status 1, quickly and in bounded memory.

#include "support/documentcases.h"
#include "support/glslcheck.h"
#include "support/runorv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {


orvtest::RunResult compile(const std::string& document, std::vector<std::string> options = {})
{
    const std::string path = orvtest::writeTempFile(document);
    options.push_back(path);
    orvtest::RunResult result = orvtest::runOrv(options);
    std::remove(path.c_str());
    return result;
}

const std::vector<std::string> kFunctions = {"--emit", "functions"};

TEST(Limits, ExponentialInliningIsRefusedBeforeGenerating)
{
    const orvtest::RunResult result = compile(orvtest::typeChainDocument(41, 2));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Error: The shader would exceed 256 MiB: the module types inline too many modules\n");
}

// One function per type: the text grows with the types, not with the uses.
TEST(Limits, ExponentialUseIsLinearWithFunctions)
{
    const orvtest::RunResult result = compile(orvtest::typeChainDocument(41, 2), kFunctions);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_LT(result.out.size(), 200000u);
    for (const orvtest::GlslTarget* target : {&orvtest::glsl330Core(), &orvtest::glsl450Vulkan()}) {
        std::string log;
        EXPECT_TRUE(orvtest::compilesAsFragmentShader(result.out, "t0", &log, *target))
            << target->versionLine << ":\n" << log;
    }
}

TEST(Limits, NestingIsBoundedAtOneThousandLevels)
{
    const orvtest::RunResult deepest = compile(orvtest::typeChainDocument(1001, 1));
    EXPECT_EQ(deepest.status, 0) << deepest.err;
    EXPECT_EQ(deepest.err, "");

    const orvtest::RunResult tooDeep = compile(orvtest::typeChainDocument(1002, 1));
    EXPECT_EQ(tooDeep.status, 1);
    EXPECT_EQ(tooDeep.err, "Error: Module types nest deeper than 1000 levels\n");
}

TEST(Limits, LongTypeChainIsRefusedWithoutOverflowingTheStack)
{
    const orvtest::RunResult result = compile(orvtest::typeChainDocument(20000, 1));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Error: Module types nest deeper than 1000 levels\n");
}

// Emitting functions recurses at no level, so no nesting is too deep for it;
// the size limit still holds.
TEST(Limits, LongTypeChainCompilesToFunctions)
{
    const orvtest::RunResult deeper = compile(orvtest::typeChainDocument(1002, 1), kFunctions);
    ASSERT_EQ(deeper.status, 0) << deeper.err;
    std::string log;
    EXPECT_TRUE(orvtest::compilesAsFragmentShader(deeper.out, "t0", &log)) << log;

    const orvtest::RunResult longest = compile(orvtest::typeChainDocument(20000, 1), kFunctions);
    EXPECT_EQ(longest.status, 0) << longest.err;
    EXPECT_EQ(orvtest::functionNameOf(longest.out), "t0");
    EXPECT_NE(longest.out.find("//Function of module type \"t19999\"\nvoid orv_id_fn0(in vec2 "), std::string::npos);
    EXPECT_NE(longest.out.find("//Function of module type \"t1\"\nvoid orv_id_fn19998(in vec2 "), std::string::npos);
}

// 6,000 modules of a type with 3,000 inputs: 18 million links from a document
// of a third of a megabyte.
std::string wideDocument(const std::string& wideTypeName)
{
    std::string inputs;
    for (int index = 0; index < 3000; ++index)
        inputs += std::string(index ? ", " : "") + R"({"name": "i)" + std::to_string(index) + R"(", "type": "1f"})";
    std::string modules;
    for (int index = 0; index < 6000; ++index)
        modules += std::string(index ? ", " : "") + R"({"name": "m)" + std::to_string(index) + R"(", "type": ")" +
                   wideTypeName + R"("})";
    return R"({"moduleTypes": [{"name": "t", "modules": [)" + modules + R"(]}, {"name": ")" + wideTypeName +
           R"(", "inputs": [)" + inputs + "]}]}";
}

TEST(Limits, ModulesWithTooManyLinksAreRefusedBeforeBuildingThem)
{
    // The boundary modules' names are names like any other for a document type.
    for (const char* name : {"wide", "inputs", "outputs"}) {
        const orvtest::RunResult result = compile(wideDocument(name));
        EXPECT_EQ(result.status, 1) << name;
        EXPECT_EQ(result.err.rfind("Document too large: its modules would have more than 16777216 inputs and "
                                   "outputs\nError: Couldn't parse document: ",
                                   0),
                  0u)
            << name << ": " << result.err;
    }
}

#ifndef ORV_SANITIZED
// The sanitizers reserve far more address space than any limit would leave.
TEST(Limits, RunningOutOfMemoryEndsWithAMessage)
{
    // 100,000 modules need more than 100 MB of address space with the text
    // they are read from, before the first byte of their 64 MB shader. Each
    // limit runs out in another place: while parsing the text, while building
    // the model, while indexing its names. The limits count the 8 MB that the
    // command maps for glslang and SPIRV-Cross as it starts.
    const std::string path = orvtest::writeTempFile(orvtest::chainDocument(100000));
    for (const char* kilobytes : {"58000", "78000", "98000", "108000"}) {
        const orvtest::RunResult result =
            orvtest::runShell(std::string("ulimit -v ") + kilobytes + "; " +
                              orvtest::shellQuoted(orvtest::orvBinary()) + " " + orvtest::shellQuoted(path));
        EXPECT_EQ(result.status, 1) << kilobytes;
        // Not shown when it fails: it would be the whole shader.
        EXPECT_TRUE(result.out == "Generating code for terrain file: " + path + "\n")
            << kilobytes << ": " << result.out.size() << " bytes";
        EXPECT_EQ(result.err, "Error: Out of memory\n") << kilobytes;
    }
    std::remove(path.c_str());
}

// Under a limit smaller than the allocator's first reservation: the command
// used to abort as it started (a library's constructor found no memory).
// Below about 24 MB (16 MB before glslang and SPIRV-Cross were linked) the
// dynamic loader cannot map the command at all.
TEST(Limits, TooLittleAddressSpaceToStartEndsWithAMessage)
{
    for (const char* kilobytes : {"28000", "38000", "48000"}) {
        for (const char* form : {"", "--target glsl "}) {
            const orvtest::RunResult result =
                orvtest::runShell(std::string("ulimit -v ") + kilobytes + "; " +
                                  orvtest::shellQuoted(orvtest::orvBinary()) + " " + form +
                                  orvtest::shellQuoted(ORV_EXAMPLES "/terrain.orv.json"));
#ifdef ORV_WITH_MIMALLOC
            EXPECT_EQ(result.status, 1) << kilobytes << " " << form;
            EXPECT_EQ(result.out, "") << kilobytes << " " << form;
            EXPECT_EQ(result.err, "Error: Out of memory\n") << kilobytes << " " << form;
#else
            // The C library's allocator reserves as it goes: this document may fit.
            EXPECT_TRUE(result.status == 0 || (result.status == 1 && result.err == "Error: Out of memory\n"))
                << kilobytes << " " << form << ": " << result.status << " " << result.err;
#endif
        }
    }
}
#endif

// The limit holds wherever the text comes from, and reading stops at it: a
// source without end ends the run as soon as the limit is passed.
TEST(Limits, DocumentLongerThanTheLimitIsRefusedAsItIsRead)
{
    const std::string document = orvtest::readText(ORV_EXAMPLES "/terrain.orv.json");
    const std::string path = orvtest::writeTempFile(document);
    const std::string quotedOrv = orvtest::shellQuoted(orvtest::orvBinary());
    const std::string size = std::to_string(document.size());
    const std::string smaller = std::to_string(document.size() - 1);
    const auto refusal = [](const std::string& limit, const std::string& name) {
        return "Document too large: its text is longer than " + limit + " bytes\nError: Couldn't parse document: " +
               name + "\n";
    };
    struct Case {
        std::string command;
        int status;
        std::string err;
    };
    const std::vector<Case> cases = {
        {quotedOrv + " --max-document-size " + size + " " + orvtest::shellQuoted(path), 0, ""},
        {quotedOrv + " --max-document-size " + smaller + " " + orvtest::shellQuoted(path), 1, refusal(smaller, path)},
        {quotedOrv + " --max-document-size " + size + " - < " + orvtest::shellQuoted(path), 0, ""},
        {quotedOrv + " --max-document-size " + smaller + " - < " + orvtest::shellQuoted(path), 1,
         refusal(smaller, "-")},
        {"cat /dev/zero | " + quotedOrv + " --max-document-size 1000 -", 1, refusal("1000", "-")},
        {quotedOrv + " --max-document-size 1000 /dev/zero", 1, refusal("1000", "/dev/zero")},
        // The default, 512 MiB, in the one-argument form.
        {quotedOrv + " /dev/zero", 1, refusal("536870912", "/dev/zero")},
    };
    for (const Case& c : cases) {
        const orvtest::RunResult result = orvtest::runShell(c.command);
        EXPECT_EQ(result.status, c.status) << c.command;
        EXPECT_EQ(result.err, c.err) << c.command;
    }
    std::remove(path.c_str());
}

TEST(Limits, MillionDeepJsonIsReadWithoutOverflowingTheStack)
{
    const std::string deep = std::string(1000000, '[') + std::string(1000000, ']');
    const orvtest::RunResult result =
        compile(R"({"moduleTypes": [{"name": "t", "description": )" + deep + R"(, "inputs": [{"name": "p", "type": "2f"}]}]})");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Error: Module type \"t\" has no output to take the height from\n");
}

} // namespace
