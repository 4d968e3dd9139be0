/*
 * Holds each run of `orv` to what its exit status promises and collects the runs that break it. A
 * first pass judges status and text alone and sets aside the shaders worth validating, each with
 * the index of its run. A second pass gives that whole batch to the validator once per target and
 * maps refusals back to their runs. Breaches found in the text therefore come before those found
 * by the validator, whatever the order of the runs.
 */
#include "support/statusproperty.h"

#include "support/documentcases.h"
#include "support/glslcheck.h"

namespace orvtest {

namespace {

std::string progressLine(const std::string& path)
{
    return "Generating code for terrain file: " + path + "\n";
}

// The text to quote in a reason, cut short: a shader can run to megabytes.
std::string excerpt(const std::string& text)
{
    // A text of 2500 bytes keeps its first 2000 and ends with a note of 500 more.
    constexpr std::size_t kLongest = 2000;
    return text.size() <= kLongest ? text : text.substr(0, kLongest) + "\n[... " + std::to_string(text.size() - kLongest) + " more bytes]";
}

} // namespace

std::vector<StatusBreach> findStatusBreaches(const std::vector<DocumentRun>& runs, std::size_t maxValidatedBytes,
                                             std::size_t* unvalidated)
{
    std::vector<StatusBreach> breaches;
    std::vector<ShaderUnderTest> shaders;
    // shaderRuns[k] is the run that shaders[k] came from, so both must grow together. If runs 0, 2
    // and 3 pass the text checks, a refusal of shader 1 is reported for run 2.
    std::vector<std::size_t> shaderRuns;
    if (unvalidated != nullptr) {
        *unvalidated = 0;
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const RunResult& result = runs[i].result;
        const std::string progress = progressLine(runs[i].path);
        const std::string streams = "\n--- standard error:\n" + excerpt(result.err) + "\n--- standard output:\n"
            + excerpt(result.out);
        if (result.status == 1) {
            if (result.out != progress) {
                breaches.push_back({i, "status 1, but standard output is more than the progress line" + streams});
            }
        } else if (result.status != 0) {
            // This also takes in runs that were stopped (124), ended by a signal or left no status
            // (-1).
            breaches.push_back({i, "status " + std::to_string(result.status) + streams});
        } else if (result.out.size() <= progress.size() || result.out.compare(0, progress.size(), progress) != 0
                   || result.out.back() != '\n') {
            breaches.push_back({i, "status 0, but standard output is not the progress line and a line" + streams});
        } else {
            // The checks above ensure at least one byte after the progress line and a newline at
            // the end, so the length cannot wrap below zero. 100 bytes of output with a 40-byte
            // progress line leave a shader of 59.
            std::string shader = result.out.substr(progress.size(), result.out.size() - progress.size() - 1);
            const std::string function = functionNameOf(shader);
            if (function.empty()) {
                breaches.push_back({i, "status 0, but the shader has no function void NAME(in vec2 ..." + streams});
            } else if (shader.size() > maxValidatedBytes) {
                // Too long a shader is no breach; it is only counted.
                if (unvalidated != nullptr) {
                    ++*unvalidated;
                }
            } else {
                shaders.push_back({std::move(shader), function});
                shaderRuns.push_back(i);
            }
        }
    }
    // A shader refused under both targets yields two breaches for its run.
    for (const GlslTarget* target : {&glsl330Core(), &glsl450Vulkan()}) {
        const std::vector<ShaderVerdict> verdicts = validateFragmentShaders(shaders, *target);
        for (std::size_t k = 0; k < verdicts.size(); ++k) {
            if (!verdicts[k].accepted) {
                breaches.push_back({shaderRuns[k], "status 0, but glslangValidator refuses the shader as \""
                                                       + target->versionLine + "\""
                                                       + (target->vulkan ? " (Vulkan)" : "") + ":\n"
                                                       + excerpt(verdicts[k].log) + "\n--- standard error:\n"
                                                       + excerpt(runs[shaderRuns[k]].result.err)});
            }
        }
    }
    return breaches;
}

} // namespace orvtest
