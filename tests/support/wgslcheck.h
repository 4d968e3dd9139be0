#pragma once

#include <string>
#include <vector>

namespace orvtest {

/// A square grid of heights: position (origin + (column + 0.5) * spacing,
/// origin + (row + 0.5) * spacing), `size` by `size`, row after row.
struct WgslGrid {
    std::string shader;
    std::string functionName;
    float originX = 0;
    float originY = 0;
    float spacing = 1;
    unsigned size = 0;
    /// Whether `functionName` is a gradient function, `functionName(vec2<f32>,
    /// ptr<function, f32>, ptr<function, vec2<f32>>)`: each point then has its
    /// height and gradient, three floats.
    bool gradient = false;
};

/// What Chromium made of one shader: its compilation errors, and for a grid
/// the heights it computed (none when it failed), for a gradient grid each
/// followed by its gradient's x and y.
struct WgslOutcome {
    std::vector<std::string> errors;
    std::vector<float> heights;
};

/// What Chromium's WebGPU (Tint on SwiftShader) made of the shaders, each with
/// a compute entry point that calls `functionName(vec2<f32>, ptr<function,
/// f32>)` (none when the name is empty; Tint checks every function anyway): `validated` compiled only, `grids` also run over their grids. One
/// browser session for all; empty, with the reason in `failure`, when the
/// browser or its WebGPU could not be used.
struct WgslBrowserRun {
    std::vector<WgslOutcome> validated;
    std::vector<WgslOutcome> grids;
    std::string failure;
    /// Whether the failure is that Chromium, ChromeDriver or selenium is
    /// missing (scripts/install-deps), rather than a fault.
    bool missing = false;
};

WgslBrowserRun runWgslInBrowser(const std::vector<WgslGrid>& validated, const std::vector<WgslGrid>& grids);

} // namespace orvtest
