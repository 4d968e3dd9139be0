// Where a compile's time goes: reads a document and times each phase of the
// one-argument command on it, the shader written to a stream that drops it.
//
// Usage: orv_phases DOCUMENT [RUNS]

#include "glsl/shadergenerator.h"
#include "glsl/shadervalidation.h"
#include "model/moduletype.h"
#include "orv.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Seconds as a double; the steady clock keeps a change of the system time out of the figures.
double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: orv_phases DOCUMENT [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    // A stream without a buffer: what is written is dropped, and nothing is
    // opened to drop it.
    std::ostream sink(nullptr);
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        std::ifstream file(argv[1], std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        std::string text = content.str();
        const double readSeconds = since(start);

        start = Clock::now();
        orv::CompileOptions options;
        std::unique_ptr<orv::Terrain> terrain = orv::Terrain::read(std::move(text), options, orv::stderrSink());
        const double modelSeconds = since(start);
        if (!terrain)
            return 1;

        start = Clock::now();
        orv::optional<std::vector<const orv::Module*>> order;
        if (orv::glsl::findShaderProblem(terrain->getType(), orv::Emission::Inline, order))
            return 1;
        const double checkSeconds = since(start);

        start = Clock::now();
        const orv::glsl::ShaderEnds ends = orv::glsl::getShaderEnds(terrain->getType());
        orv::glsl::ShaderOptions shaderOptions;
        shaderOptions.walkOrder = std::move(order);
        orv::glsl::writeShader(*ends.position, *ends.height, terrain->getType().getName(), sink,
                               std::move(shaderOptions));
        const double writeSeconds = since(start);

        start = Clock::now();
        terrain.reset();
        const double freeSeconds = since(start);
        std::printf("read %.3f  model %.3f  checks %.3f  generate+write %.3f  free %.3f\n", readSeconds,
                    modelSeconds, checkSeconds, writeSeconds, freeSeconds);
    }
    return 0;
}
