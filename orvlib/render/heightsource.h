#pragma once

#include "diagnostics.h"
#include "optional.h"
#include "render/heightfield.h"
#include "render/rendergrid.h"

#include <cstddef>
#include <functional>

namespace orv::render {

/// Called after each part of a render (a tile on the GPU, a band of rows on
/// the CPU) with the number of parts done and their total.
using RenderProgress = std::function<void(std::size_t tilesDone, std::size_t tileCount)>;

/// What computes the heights of a grid for writeHeightsToFile: the GPU
/// renderer, or another back end. Nothing, after reporting the error to the
/// sink, when it cannot.
using HeightSource = std::function<optional<Heightfield>(const RenderGrid&, DiagnosticSink&, const RenderProgress&)>;

/// What computes the exact gradient of the heights of a grid, d/dx and d/dy,
/// into `gradients`: 2 floats per sample in a heightfield's order.
using GradientSource = std::function<void(const RenderGrid&, float* gradients)>;

} // namespace orv::render
