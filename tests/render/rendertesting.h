#pragma once

#include "render/headlesscontext.h"
#include "render/heightrenderer.h"
#include "support/runorv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orvtest {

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
/// having installed Mesa), where the missing driver is a failure.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        if (orv::render::HeadlessContext::create(orv::render::GlApi::Desktop, error) != nullptr) {
            return;
        }
        if (std::getenv("ORV_RENDER_REQUIRED") != nullptr) {
            FAIL() << "No GL context: " << error;
        }
        GTEST_SKIP() << "No GL context: " << error;
    }

    /// A renderer of `text`; fails the test when there is none.
    static std::unique_ptr<orv::render::HeightRenderer> makeRenderer(const std::string& text,
                                                                     const std::string& functionName)
    {
        std::string error;
        auto renderer = orv::render::HeightRenderer::create(text, functionName, error);
        EXPECT_NE(renderer, nullptr) << error;
        return renderer;
    }
};

} // namespace orvtest
