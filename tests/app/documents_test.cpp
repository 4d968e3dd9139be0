// Runs `orv` on every document under tests/data/documents and examples/ and
// compares standard output, standard error and exit status with the expected
// files (NAME.stdout, NAME.stderr, NAME.status). scripts/refresh-expected
// rewrites them after an intended change. Every shader produced is also
// compiled with glslangValidator, for GLSL 3.30 core and for 4.50 Vulkan.

#include "support/glslcheck.h"
#include "support/runorv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kDocumentSuffix = ".orv.json";

struct DocumentCase {
    std::string name;        // file name without ".orv.json"
    std::string directory;   // where the document is, and where orv runs
    std::string expectedDir; // where NAME.stdout, NAME.stderr and NAME.status are
};

std::vector<DocumentCase> collectCases(const std::string& directory, const std::string& expectedDir)
{
    std::vector<DocumentCase> cases;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        const std::string file = entry.path().filename().string();
        if (file.size() > kDocumentSuffix.size() &&
            file.compare(file.size() - kDocumentSuffix.size(), kDocumentSuffix.size(), kDocumentSuffix) == 0) {
            cases.push_back({file.substr(0, file.size() - kDocumentSuffix.size()), directory, expectedDir});
        }
    }
    std::sort(cases.begin(), cases.end(), [](const DocumentCase& a, const DocumentCase& b) { return a.name < b.name; });
    return cases;
}

std::vector<DocumentCase> allCases()
{
    std::vector<DocumentCase> cases = collectCases(ORV_TEST_DATA "/documents", ORV_TEST_DATA "/documents");
    const std::vector<DocumentCase> examples = collectCases(ORV_EXAMPLES, ORV_TEST_DATA "/examples");
    cases.insert(cases.end(), examples.begin(), examples.end());
    return cases;
}

class Documents : public testing::TestWithParam<DocumentCase> {};

TEST_P(Documents, MatchExpectedOutput)
{
    const DocumentCase& document = GetParam();
    const std::string base = document.expectedDir + "/" + document.name;
    const orvtest::RunResult result = orvtest::runOrv({document.name + kDocumentSuffix}, document.directory);

    EXPECT_EQ(std::to_string(result.status) + "\n", orvtest::readText(base + ".status"));
    EXPECT_EQ(result.err, orvtest::readText(base + ".stderr"));
    EXPECT_EQ(result.out, orvtest::readText(base + ".stdout"));

    if (result.status == 0) {
        const std::string shader = result.out.substr(result.out.find('\n') + 1);
        for (const orvtest::GlslTarget* target : {&orvtest::glsl330Core(), &orvtest::glsl450Vulkan()}) {
            std::string log;
            EXPECT_TRUE(orvtest::compilesAsFragmentShader(shader, orvtest::functionNameOf(shader), &log, *target))
                << target->versionLine << ":\n" << log;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Orv, Documents, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<DocumentCase>& info) {
                             std::string name = info.param.name;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return (info.param.directory == ORV_EXAMPLES ? "example_" : "") + name;
                         });

TEST(Documents, CompilingTwiceGivesIdenticalText)
{
    const orvtest::RunResult first = orvtest::runOrv({"terrain.orv.json"}, ORV_EXAMPLES);
    const orvtest::RunResult second = orvtest::runOrv({"terrain.orv.json"}, ORV_EXAMPLES);
    ASSERT_EQ(first.status, 0);
    EXPECT_EQ(first.out, second.out);
}

} // namespace
