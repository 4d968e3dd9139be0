#include "compilationrun.h"
#include "cpu/evaluator.h"
#include "orv.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Swallows everything but counts it: the fuzzer looks for crashes, hangs,
// leaks and broken promises of the status, and keeping the messages and
// shaders would only slow it down. Whether a shader compiles is checked by
// replaying the corpus afterwards (scripts/fuzz).
class CountingBuffer : public std::streambuf {
public:
    std::size_t take()
    {
        const std::size_t count = m_count;
        m_count = 0;
        return count;
    }

protected:
    int overflow(int c) override
    {
        ++m_count;
        return c;
    }
    std::streamsize xsputn(const char*, std::streamsize count) override
    {
        m_count += static_cast<std::size_t>(count);
        return count;
    }

private:
    std::size_t m_count = 0;
};

/// Drops every message: only the statuses are checked.
class NoSink : public orv::DiagnosticSink {
public:
    void report(orv::Diagnostic) override {}
};

void require(bool promise)
{
    if (!promise)
        __builtin_trap();
}

/// The names of a list such as "glsl, glsl330, es300", so that a target or
/// an emission added later is fuzzed too.
std::vector<std::string_view> splitNames(std::string_view list)
{
    std::vector<std::string_view> names;
    while (!list.empty()) {
        const std::size_t end = list.find(", ");
        names.push_back(list.substr(0, end));
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 2);
    }
    return names;
}

std::vector<orv::glsl::Target> allTargets()
{
    std::vector<orv::glsl::Target> targets;
    const std::string names = orv::glsl::listTargetNames();
    for (const std::string_view name : splitNames(names))
        targets.push_back(*orv::glsl::findTarget(name));
    return targets;
}

std::vector<orv::Emission> allEmissions()
{
    std::vector<orv::Emission> emissions;
    const std::string names = orv::listEmissionNames();
    for (const std::string_view name : splitNames(names))
        emissions.push_back(*orv::findEmission(name));
    return emissions;
}

bool sameBits(float a, float b)
{
    std::uint32_t bitsA;
    std::uint32_t bitsB;
    std::memcpy(&bitsA, &a, sizeof a);
    std::memcpy(&bitsB, &b, sizeof b);
    return bitsA == bitsB;
}

// Programs longer than this are not evaluated: a fractal operation may loop
// 1,024 times per point, and the fuzzer runs a minute in the test command.
constexpr std::size_t kLongestEvaluatedProgram = 64;

/// The heights of a small grid, one full block of points and part of a
/// second, are the same bit for bit on one thread, on two, and point by point.
void checkEvaluator(const orv::Terrain& terrain)
{
    NoSink diagnostics;
    const std::unique_ptr<orv::cpu::Evaluator> evaluator = terrain.createEvaluator(diagnostics);
    if (!evaluator || evaluator->getOperationCount() > kLongestEvaluatedProgram)
        return;
    orv::cpu::Grid grid;
    grid.originX = -1.75f;
    grid.originY = -0.5f;
    grid.spacingX = 0.37f;
    grid.spacingY = 0.61f;
    grid.columns = 16;
    grid.rows = 17;
    const std::size_t count = grid.columns * grid.rows;
    std::vector<float> oneThread(count);
    std::vector<float> twoThreads(count);
    evaluator->heightGrid(grid, oneThread.data(), 1);
    evaluator->heightGrid(grid, twoThreads.data(), 2);
    for (std::size_t index = 0; index < count; ++index)
        require(sameBits(oneThread[index], twoThreads[index]));
    // The first row and the last, which lies in the second block.
    for (const std::size_t row : {std::size_t(0), grid.rows - 1}) {
        for (std::size_t column = 0; column < grid.columns; ++column) {
            const float x = grid.originX + float(column) * grid.spacingX;
            const float y = grid.originY + float(row) * grid.spacingY;
            require(sameBits(evaluator->height(x, y), oneThread[row * grid.columns + column]));
        }
    }
}

/// Every target gives a shader or none alike within an emission, and the
/// defaults give compile()'s shader.
void checkLibrary(const std::string& content, bool compiled)
{
    const orv::CompileResult result = orv::compile(content);
    require(result.shader.has_value() == compiled);
    NoSink diagnostics;
    const std::unique_ptr<orv::Terrain> terrain = orv::Terrain::read(content, {}, diagnostics);
    if (!terrain) {
        require(!compiled);
        return;
    }
    terrain->checkParity(diagnostics);
    bool anyShader = false;
    for (const orv::Emission emission : allEmissions()) {
        orv::optional<bool> emissionCompiles;
        for (const orv::glsl::Target target : allTargets()) {
            const orv::optional<std::string> shader = terrain->generateGlsl(target, diagnostics, emission);
            if (emission == orv::Emission::Inline && target == orv::glsl::Target::Glsl)
                require(shader == result.shader);
            if (!emissionCompiles)
                emissionCompiles = shader.has_value();
            require(*emissionCompiles == shader.has_value());
            anyShader = anyShader || shader.has_value();
        }
    }
    if (anyShader)
        checkEvaluator(*terrain);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CountingBuffer outBuffer;
    static CountingBuffer errBuffer;
    std::streambuf* const out = std::cout.rdbuf(&outBuffer);
    std::streambuf* const err = std::cerr.rdbuf(&errBuffer);
    const std::string content(reinterpret_cast<const char*>(data), size);
    const int status = orv::compileDocument("fuzz.orv.json", content);
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
    const std::size_t written = outBuffer.take();
    errBuffer.take();
    // Status 0 promises a shader on standard output, status 1 nothing there.
    require(!((status == 0 && written == 0) || (status == 1 && written != 0) || (status != 0 && status != 1)));
    checkLibrary(content, status == 0);
    return 0;
}
