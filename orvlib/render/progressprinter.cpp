/*
 * Decides, each time a tile is done, whether enough time has passed to print a progress note.
 */
#include "render/progressprinter.h"

namespace orv::render {

ProgressPrinter::ProgressPrinter(DiagnosticSink& diagnostics, Clock clock)
    : m_diagnostics(diagnostics)
    , m_clock(std::move(clock))
    , m_start(m_clock())
    , m_lastPrint(m_start)
{
}

void ProgressPrinter::operator()(std::size_t tilesDone, std::size_t tileCount)
{
    const auto now = m_clock();
    const auto second = std::chrono::seconds(1);
    const bool finished = tilesDone >= tileCount;
    const bool due = now - m_start >= second && (!m_printed || now - m_lastPrint >= second);
    // A finished render gets its last line even within a second of the previous one, but only if
    // something was printed.
    if (!due && !(finished && m_printed)) {
        return;
    }
    const double elapsed = std::chrono::duration<double>(now - m_start).count();
    m_diagnostics.note(composeText("Rendered ", tilesDone, " of ", tileCount, " tiles (",
                                   tileCount == 0 ? 100 : tilesDone * 100 / tileCount, "%) in ",
                                   static_cast<long long>(elapsed), " s\n"));
    m_printed = true;
    m_lastPrint = now;
}

} // namespace orv::render
