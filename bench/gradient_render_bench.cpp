// The GPU's height with its exact gradient against the height alone and
// against the five heights of central differences, on every example: each
// shader is compiled with the gradient function and rendered three ways on
// the machine's GL driver, each way one pass whose one output depends on
// everything it computes, so that the shader compiler drops nothing:
//   height     NAME itself;
//   gradient   NAME_gradient, its height plus 1e-30 times the sum of the
//              gradient's components (a weight no compiler may fold away);
//   five       NAME at the point and its four neighbours at the sample
//              spacing, the centre plus 1e-30 times the differences' sum.
// Each time is the best of several renders, the three taken in turns, after
// one that is not counted (llvmpipe finishes compiling a shader at its first
// draw), reading the heights back included, as a render from the command
// line pays it; a trivial function's render shows that part. Run by
// scripts/benchmark-render; a machine without GL prints why and succeeds.
//
// Usage: orv_gradient_render_bench EXAMPLES_DIRECTORY [SIZE] [RUNS]

#include "diagnostics.h"
#include "orv.h"
#include "render/gpusource.h"
#include "render/heightrenderer.h"
#include "render/rendergrid.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kGradientWrapper = "orv_bench_height_and_gradient";
constexpr const char* kDifferencesWrapper = "orv_bench_five_heights";

// The renderer's one-output form of the gradient function and of the five
// heights, after the shader whose height function is `name`.
std::string wrappers(const std::string& name, double spacing)
{
    char step[32];
    std::snprintf(step, sizeof step, "%.9e", spacing);
    return "\nvoid " + std::string(kGradientWrapper) +
           "(in vec2 pos, out float value)\n"
           "{\n"
           "    float h;\n"
           "    vec2 g;\n    " +
           name +
           "_gradient(pos, h, g);\n"
           "    value = h + 1e-30 * (g.x + g.y);\n"
           "}\n"
           "void " +
           kDifferencesWrapper +
           "(in vec2 pos, out float value)\n"
           "{\n"
           "    const float d = " +
           step +
           ";\n"
           "    float c, e, w, n, s;\n    " +
           name + "(pos, c);\n    " + name + "(pos + vec2(d, 0.0), e);\n    " + name +
           "(pos - vec2(d, 0.0), w);\n    " + name + "(pos + vec2(0.0, d), n);\n    " + name +
           "(pos - vec2(0.0, d), s);\n"
           "    vec2 g = vec2(e - w, n - s) / (2.0 * d);\n"
           "    value = c + 1e-30 * (g.x + g.y);\n"
           "}\n";
}

// The best times of rendering each of `functions` of `shader` on `grid`, in
// seconds: one render of each not counted, then `runs` rounds that render
// each in turn, so that a change in the machine's load falls on all alike.
// Nothing, with the reason in `error`, when the shader does not compile or a
// render fails; `renderer` names the driver.
orv::optional<std::vector<double>> timeInTurns(const std::string& shader, const std::vector<std::string>& functions,
                                               const orv::render::RenderGrid& grid, int runs, std::string& renderer,
                                               std::string& error)
{
    std::vector<std::unique_ptr<orv::render::HeightRenderer>> renderers;
    for (const std::string& function : functions) {
        renderers.push_back(orv::render::HeightRenderer::create(shader, function, error));
        if (!renderers.back() || !renderers.back()->render(grid, error))
            return orv::nullopt;
    }
    renderer = renderers.front()->getRendererName();
    std::vector<double> best(functions.size(), 1e30);
    for (int run = 0; run < runs; ++run) {
        for (std::size_t way = 0; way < renderers.size(); ++way) {
            const Clock::time_point start = Clock::now();
            if (!renderers[way]->render(grid, error))
                return orv::nullopt;
            best[way] = std::min(best[way], std::chrono::duration<double>(Clock::now() - start).count());
        }
    }
    return best;
}

std::vector<std::filesystem::path> findExamples(const std::string& directory)
{
    const std::string suffix = ".orv.json";
    std::vector<std::filesystem::path> documents;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string path = entry.path().string();
        if (path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            documents.push_back(entry.path());
    }
    std::sort(documents.begin(), documents.end());
    return documents;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s EXAMPLES_DIRECTORY [SIZE] [RUNS]\n", argv[0]);
        return 1;
    }
    const unsigned long size = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1024;
    const long runs = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 5;
    if (size == 0 || size > orv::render::kMaxGridSize || runs < 1 || runs > 1000) {
        std::fprintf(stderr, "SIZE must be 1 to %u and RUNS 1 to 1000\n", orv::render::kMaxGridSize);
        return 1;
    }
    std::string why;
    if (!orv::render::findGpuRenderer(orv::render::GlApi::Desktop, why)) {
        std::printf("no GPU gradient benchmark: %s\n", why.c_str());
        return 0;
    }
    const orv::render::RenderGrid grid = orv::render::RenderGrid::square(static_cast<std::uint32_t>(size), 0.0, 0.0, 1.0);

    std::printf("GPU: height alone, height with gradient (NAME_gradient) and five heights (central differences)\n"
                "of every example, %lu x %lu, best of %ld, in ms; then the gradient's and the five heights' time\n"
                "over the height's (goal: gradient at most 2x):\n",
                size, size, runs);
    // What every render pays whatever its function: the draw and the read-back.
    std::string error;
    std::string renderer;
    const orv::optional<std::vector<double>> drawing =
        timeInTurns("void orv_bench_floor(in vec2 pos, out float value) { value = pos.x + pos.y; }\n",
                    {"orv_bench_floor"}, grid, static_cast<int>(runs), renderer, error);
    if (!drawing) {
        std::fprintf(stderr, "cannot render the trivial function: %s\n", error.c_str());
        return 1;
    }
    std::printf("%-12s %9s %9s %9s %8s %8s\n", "document", "height", "gradient", "five", "grad/h", "five/h");
    std::printf("%-12s %9.2f (a render of pos.x + pos.y: drawing and reading back)\n", "(none)",
                drawing->front() * 1e3);
    int met = 0;
    int measured = 0;
    double worst = 0.0;
    for (const std::filesystem::path& path : findExamples(argv[1])) {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        orv::DiagnosticList diagnostics;
        orv::CompileOptions options;
        options.gradient = true;
        const std::unique_ptr<orv::Terrain> terrain = orv::Terrain::read(text.str(), options, diagnostics);
        const orv::optional<std::string> shader =
            terrain ? terrain->generateGlsl(options, diagnostics) : orv::nullopt;
        if (!shader) {
            std::fprintf(stderr, "cannot compile %s\n", path.string().c_str());
            return 1;
        }
        const std::string name = terrain->getFunctionName(options);
        const std::string program = *shader + wrappers(name, grid.getSpacingX());
        const orv::optional<std::vector<double>> seconds = timeInTurns(
            program, {name, kGradientWrapper, kDifferencesWrapper}, grid, static_cast<int>(runs), renderer, error);
        if (!seconds) {
            std::fprintf(stderr, "cannot render %s: %s\n", path.string().c_str(), error.c_str());
            return 1;
        }
        const double height = (*seconds)[0];
        const double gradient = (*seconds)[1];
        const double five = (*seconds)[2];
        const double gradientRatio = gradient / height;
        std::string document = path.filename().string();
        document = document.substr(0, document.size() - 9);
        std::printf("%-12s %9.2f %9.2f %9.2f %7.3fx %7.3fx\n", document.c_str(), height * 1e3, gradient * 1e3,
                    five * 1e3, gradientRatio, five / height);
        std::fflush(stdout);
        ++measured;
        met += gradientRatio <= 2.0 ? 1 : 0;
        worst = std::max(worst, gradientRatio);
    }
    std::printf("renderer: %s\n", renderer.c_str());
    std::printf("goal (gradient at most 2x the height alone): met by %d of %d examples, the most %.3fx\n", met,
                measured, worst);
    return 0;
}
