// Runs `orv` on every document under tests/data/documents and examples/ and
// compares standard output, standard error and exit status with the expected
// files (NAME.stdout, NAME.stderr, NAME.status). scripts/refresh-expected
// rewrites them after an intended change. Every shader produced is also
// compiled with glslangValidator, for GLSL 3.30 core and for 4.50 Vulkan.

#include "support/documentcases.h"
#include "support/glslcheck.h"
#include "support/runorv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

using orvtest::DocumentCase;

class Documents : public testing::TestWithParam<DocumentCase> {};

TEST_P(Documents, MatchExpectedOutput)
{
    const DocumentCase& document = GetParam();
    const orvtest::RunResult result = orvtest::runOrv({document.name + ".orv.json"}, document.directory);

    EXPECT_EQ(std::to_string(result.status) + "\n", orvtest::readText(document.expected(".status")));
    EXPECT_EQ(result.err, orvtest::readText(document.expected(".stderr")));
    EXPECT_EQ(result.out, orvtest::readText(document.expected(".stdout")));

    if (result.status == 0) {
        const std::string shader = result.out.substr(result.out.find('\n') + 1);
        for (const orvtest::GlslTarget* target : {&orvtest::glsl330Core(), &orvtest::glsl450Vulkan()}) {
            std::string log;
            EXPECT_TRUE(orvtest::compilesAsFragmentShader(shader, orvtest::functionNameOf(shader), &log, *target))
                << target->versionLine << ":\n" << log;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Orv, Documents, testing::ValuesIn(orvtest::allDocumentCases()),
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
