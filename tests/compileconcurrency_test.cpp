// compile() from several threads at once, on different documents and on one:
// what ThreadSanitizer runs (scripts/test-threads). Each call gives the text
// and the messages of a serial call.

#include "orv.h"

#include "support/documentcases.h"
#include "support/runorv.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace orv;

// A compile's outcome as text, messages included, to compare at once.
std::string outcomeOf(const std::string& text, const CompileOptions& options)
{
    const CompileResult result = compile(text, options);
    std::string outcome = result.shader ? "shader " + result.functionName + "\n" + *result.shader : "no shader";
    for (const Diagnostic& diagnostic : result.diagnostics)
        outcome += "\n" + diagnostic.text + diagnostic.jsonPointer.value_or("");
    return outcome;
}

struct Job {
    std::string text;
    CompileOptions options;
};

// Every job in turn, then each on a thread of its own (all at once): the same
// outcome each time.
void expectSerialOutcomesFromConcurrentCalls(const std::vector<Job>& jobs)
{
    std::vector<std::string> serial;
    for (const Job& job : jobs)
        serial.push_back(outcomeOf(job.text, job.options));
    std::vector<std::string> concurrent(jobs.size());
    std::vector<std::thread> running;
    for (std::size_t k = 0; k < jobs.size(); ++k)
        running.emplace_back([&, k] { concurrent[k] = outcomeOf(jobs[k].text, jobs[k].options); });
    for (std::thread& caller : running)
        caller.join();
    for (std::size_t k = 0; k < jobs.size(); ++k)
        EXPECT_EQ(concurrent[k], serial[k]) << "job " << k;
}

CompileOptions optionsFor(std::size_t k)
{
    CompileOptions options;
    options.target = k % 3 == 0 ? glsl::Target::Es300 : glsl::Target::Glsl;
    options.emit = k % 2 ? Emission::Functions : Emission::Inline;
    return options;
}

TEST(CompileConcurrency, DifferentDocumentsAtOnce)
{
    // Accepted and refused ones: the messages' paths run concurrently too.
    std::vector<Job> jobs;
    for (const orvtest::DocumentCase& document : orvtest::allDocumentCases())
        jobs.push_back({orvtest::readText(document.documentPath()), optionsFor(jobs.size())});
    expectSerialOutcomesFromConcurrentCalls(jobs);
}

TEST(CompileConcurrency, OneDocumentAtOnce)
{
    const std::string text = orvtest::readText(std::string(ORV_EXAMPLES) + "/hills.orv.json");
    std::vector<Job> jobs;
    for (std::size_t k = 0; k < 8; ++k)
        jobs.push_back({text, optionsFor(k / 2)});
    expectSerialOutcomesFromConcurrentCalls(jobs);
}

TEST(CompileConcurrency, ComputeShadersAtOnce)
{
    // glslang and SPIRV-Cross compile on every thread at once.
    std::vector<Job> jobs;
    for (const orvtest::DocumentCase& document : orvtest::allDocumentCases()) {
        if (document.directory != ORV_EXAMPLES)
            continue;
        CompileOptions options;
        options.target = jobs.size() % 2 ? ShaderTarget::msl() : ShaderTarget::spirv();
        options.emit = jobs.size() % 4 < 2 ? Emission::Inline : Emission::Functions;
        jobs.push_back({orvtest::readText(document.documentPath()), options});
    }
    expectSerialOutcomesFromConcurrentCalls(jobs);
}

} // namespace
