#pragma once

#include "diagnostics.h"

#include <chrono>
#include <cstddef>
#include <functional>

namespace orv::render {

/// Reports the progress of a render as notes, once it has taken a second and
/// then at most once a second, plus a last line at the end when it printed any.
/// Quick renders print nothing. Fits HeightRenderer::render's progress.
class ProgressPrinter {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit ProgressPrinter(DiagnosticSink& diagnostics, Clock clock = std::chrono::steady_clock::now);

    void operator()(std::size_t tilesDone, std::size_t tileCount);

private:
    DiagnosticSink& m_diagnostics;
    Clock m_clock;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastPrint;
    bool m_printed = false;
};

} // namespace orv::render
