// Random documents, valid and nearly valid, through the built `orv`: whatever
// a document holds, status 0 must mean a shader that compiles and status 1 a
// standard output with nothing but the progress line.

#include "support/documentcases.h"
#include "support/documentgenerator.h"
#include "support/glslcheck.h"
#include "support/runorv.h"
#include "support/statusproperty.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr unsigned kDocumentsPerSeed = 50;

class GeneratedDocuments : public testing::TestWithParam<std::uint32_t> {};

TEST_P(GeneratedDocuments, KeepWhatTheirStatusPromises)
{
    orvtest::DocumentGenerator generator(GetParam());
    std::vector<std::string> documents;
    for (unsigned i = 0; i < kDocumentsPerSeed; ++i) {
        documents.push_back(generator.generate());
    }
    const std::vector<orvtest::DocumentRun> runs = orvtest::runOrvOnDocuments(documents);
    // The share that compiles shows whether the documents still reach the generator.
    unsigned compiled = 0;
    for (const orvtest::DocumentRun& run : runs) {
        compiled += run.result.status == 0 ? 1 : 0;
    }
    std::cout << "seed " << GetParam() << ": " << compiled << " of " << runs.size() << " documents compiled\n";
    for (const orvtest::StatusBreach& breach : orvtest::findStatusBreaches(runs)) {
        ADD_FAILURE() << "document " << breach.index << " of seed " << GetParam() << ": " << breach.reason
                      << "\n--- document:\n" << documents[breach.index];
    }

    // With one function per type, documents this small have the same status,
    // and every shader compiles too.
    const std::vector<orvtest::DocumentRun> functionRuns =
        orvtest::runOrvOnDocuments(documents, {"--emit", "functions"});
    std::vector<orvtest::ShaderUnderTest> shaders;
    std::vector<std::size_t> shaderDocuments;
    for (std::size_t index = 0; index < runs.size(); ++index) {
        const orvtest::RunResult& result = functionRuns[index].result;
        EXPECT_EQ(result.status, runs[index].result.status)
            << "document " << index << " of seed " << GetParam() << " with --emit functions: " << result.err
            << "\n--- document:\n" << documents[index];
        if (result.status == 0) {
            shaders.push_back({result.out, orvtest::functionNameOf(result.out)});
            shaderDocuments.push_back(index);
        }
    }
    for (const orvtest::GlslTarget* target : {&orvtest::glsl330Core(), &orvtest::glsl450Vulkan()}) {
        const std::vector<orvtest::ShaderVerdict> verdicts = orvtest::validateFragmentShaders(shaders, *target);
        for (std::size_t index = 0; index < verdicts.size(); ++index) {
            EXPECT_TRUE(verdicts[index].accepted)
                << "document " << shaderDocuments[index] << " of seed " << GetParam() << " with --emit functions, "
                << target->versionLine << ":\n" << verdicts[index].log << "\n--- document:\n"
                << documents[shaderDocuments[index]];
        }
    }
}

// With --gradient, in both emissions, a document has the status it has
// without (or 1 for a port name too long for its derivatives' names), never
// another, and each shader's gradient function compiles.
TEST_P(GeneratedDocuments, WithTheGradientKeepTheirStatus)
{
    orvtest::DocumentGenerator generator(GetParam());
    std::vector<std::string> documents;
    for (unsigned i = 0; i < kDocumentsPerSeed; ++i) {
        documents.push_back(generator.generate());
    }
    const std::vector<orvtest::DocumentRun> runs = orvtest::runOrvOnDocuments(documents);
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--gradient"}, std::vector<std::string>{"--gradient", "--emit", "functions"}}) {
        const std::vector<orvtest::DocumentRun> gradientRuns = orvtest::runOrvOnDocuments(documents, options);
        std::vector<orvtest::ShaderUnderTest> shaders;
        std::vector<std::size_t> shaderDocuments;
        for (std::size_t index = 0; index < runs.size(); ++index) {
            const orvtest::RunResult& result = gradientRuns[index].result;
            const bool nameTooLong = result.status == 1 &&
                                     result.err.find("cannot be used as a GLSL name") != std::string::npos;
            EXPECT_TRUE(result.status == runs[index].result.status || (runs[index].result.status == 0 && nameTooLong))
                << "document " << index << " of seed " << GetParam() << " with " << options.back() << ": "
                << result.err << "\n--- document:\n" << documents[index];
            if (result.status != 0)
                continue;
            // The last function is NAME_gradient.
            const std::string gradient = orvtest::functionNameOf(result.out);
            shaders.push_back({result.out, gradient,
                               "vec2 orv_id_slope; " + gradient +
                                   "(gl_FragCoord.xy, orv_id_height, orv_id_slope); orv_id_height += "
                                   "orv_id_slope.x;"});
            shaderDocuments.push_back(index);
        }
        const std::vector<orvtest::ShaderVerdict> verdicts =
            orvtest::validateFragmentShaders(shaders, orvtest::glsl330Core());
        for (std::size_t index = 0; index < verdicts.size(); ++index) {
            EXPECT_TRUE(verdicts[index].accepted)
                << "document " << shaderDocuments[index] << " of seed " << GetParam() << " with " << options.back()
                << ":\n" << verdicts[index].log << "\n--- document:\n" << documents[shaderDocuments[index]];
        }
    }
}

// Fixed, so that every run draws the same documents and a failure comes back.
INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedDocuments, testing::Values(1u, 2u, 3u, 1009u, 65537u, 4000000007u));

} // namespace
