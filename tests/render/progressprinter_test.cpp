/*
 * Drives ProgressPrinter with a clock moved by hand and compares the notes it leaves in a
 * DiagnosticList, so no test has to wait.
 */
#include "render/progressprinter.h"

#include <gtest/gtest.h>

#include <string>

namespace orv::render {
namespace {

using namespace std::chrono_literals;

/// The texts of the notes reported, one after another.
std::string notesOf(const DiagnosticList& diagnostics)
{
    std::string text;
    for (const Diagnostic& diagnostic : diagnostics.get()) {
        EXPECT_EQ(diagnostic.severity, Severity::Note) << diagnostic.text;
        text += diagnostic.text;
    }
    return text;
}

/// A clock the test moves by hand.
struct ManualClock {
    std::chrono::steady_clock::time_point now;
    ProgressPrinter::Clock get()
    {
        // The lambda keeps a pointer to this object, so the clock must outlive the printer and
        // stay where it is.
        return [this] { return now; };
    }
};

TEST(ProgressPrinterTest, QuickRendersPrintNothing)
{
    ManualClock clock;
    DiagnosticList stream;
    ProgressPrinter print(stream, clock.get());
    for (std::size_t done = 1; done <= 4; ++done) {
        clock.now += 200ms;
        print(done, 4);
    }
    // Only 800 ms pass in all, so even the last tile goes unreported.
    EXPECT_EQ(notesOf(stream), "");
}

TEST(ProgressPrinterTest, SlowRendersPrintAboutOnceASecondAndAtTheEnd)
{
    ManualClock clock;
    DiagnosticList stream;
    ProgressPrinter print(stream, clock.get());
    for (std::size_t done = 1; done <= 10; ++done) {
        clock.now += 400ms;
        print(done, 10);
    }
    // The notes fall at 1.2, 2.4, 3.6 and 4.0 s, shown cut to whole seconds. Tile 5, at 2.0 s,
    // comes 0.8 s after the first note and prints nothing; tile 10 comes just 0.4 s after the
    // third but prints as the last.
    EXPECT_EQ(notesOf(stream), "Rendered 3 of 10 tiles (30%) in 1 s\n"
                            "Rendered 6 of 10 tiles (60%) in 2 s\n"
                            "Rendered 9 of 10 tiles (90%) in 3 s\n"
                            "Rendered 10 of 10 tiles (100%) in 4 s\n");
}

} // namespace
} // namespace orv::render
