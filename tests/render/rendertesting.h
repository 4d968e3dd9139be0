#pragma once

#include "diagnostics.h"
#include "render/gpusource.h"
#include "support/runorv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orvtest {

/// The messages of a render, kept in order: all of their text, and checks of
/// their severities.
class RenderMessages : public orv::DiagnosticList {
public:
    /// Every text, one after another, as the command line writes them.
    std::string str() const
    {
        std::string text;
        for (const orv::Diagnostic& diagnostic : get())
            text += diagnostic.text;
        return text;
    }

    /// The messages of `severity`, their texts one after another.
    std::string of(orv::Severity severity) const
    {
        std::string text;
        for (const orv::Diagnostic& diagnostic : get())
            text += diagnostic.severity == severity ? diagnostic.text : "";
        return text;
    }

    /// Whether each message is one whole line whose start matches its
    /// severity: "Error: " for errors, "Warning: " for warnings, neither for
    /// notes but a note's own "Note: ".
    bool severitiesMatchTheirText() const
    {
        for (const orv::Diagnostic& diagnostic : get()) {
            const std::string& text = diagnostic.text;
            if (text.empty() || text.back() != '\n')
                return false;
            const bool error = text.rfind("Error: ", 0) == 0;
            const bool warning = text.rfind("Warning: ", 0) == 0;
            if (error != (diagnostic.severity == orv::Severity::Error) ||
                warning != (diagnostic.severity == orv::Severity::Warning))
                return false;
        }
        return true;
    }
};

/// A shader as `orv` writes it, and the name of its height function.
struct GeneratedShader {
    std::string text;
    std::string functionName;
};

/// The shader `orv` makes of the document at `path`, without its progress line;
/// empty when `orv` fails.
inline GeneratedShader generateWithOrv(const std::string& path)
{
    const RunResult run = runOrv({path});
    if (run.status != 0) {
        return {};
    }
    GeneratedShader shader;
    shader.text = run.out.substr(run.out.find('\n') + 1);
    // The height function is the last one defined: "void NAME(in vec2 ...".
    const std::size_t parameters = shader.text.rfind("(in vec2 ");
    const std::size_t start = shader.text.rfind("void ", parameters);
    if (parameters != std::string::npos && start != std::string::npos) {
        shader.functionName = shader.text.substr(start + 5, parameters - start - 5);
    }
    return shader;
}

/// The paths of every document in examples/, sorted.
inline std::vector<std::string> getExamplePaths()
{
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(ORV_EXAMPLES)) {
        const std::string path = entry.path().string();
        if (path.size() > 9 && path.compare(path.size() - 9, 9, ".orv.json") == 0) {
            paths.push_back(path);
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

/// Tests that need a GL driver. They are skipped on a machine without EGL,
/// unless ORV_RENDER_REQUIRED is set in the environment (as scripts/test does,
/// having installed Mesa), where the missing driver is a failure; and in a
/// build without the GPU renderer.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        if (orv::render::findGpuRenderer(orv::render::GlApi::Desktop, error)) {
            return;
        }
        if (std::getenv("ORV_RENDER_REQUIRED") != nullptr && orv::render::isGpuRendererBuilt()) {
            FAIL() << "No GL context: " << error;
        }
        GTEST_SKIP() << "No GL context: " << error;
    }
};

} // namespace orvtest
