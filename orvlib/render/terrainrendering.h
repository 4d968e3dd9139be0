#pragma once

#include "codegen/emission.h"
#include "diagnostics.h"
#include "glsl/functionsignature.h"
#include "glsl/target.h"
#include "render/heightfieldformat.h"
#include "render/rendercommand.h"
#include "render/rendergrid.h"

#include <string>
#include <utility>
#include <vector>

namespace orv {
class Terrain;
} // namespace orv

namespace orv::render {

/// What computes the heights.
enum class Device {
    /// The GPU through OpenGL, whatever the driver (a software one too); the
    /// CPU back end, with a note, when no OpenGL implementation can be had. A
    /// shader beyond the driver's limits (see findDriverLimitProblem) is an
    /// error.
    Gpu,
    /// The CPU back end.
    Cpu,
    /// The GPU when the shader is within the driver's limits and EGL offers a
    /// hardware renderer (noted as "Device: GPU ..."); else the CPU back end,
    /// with a note that says why: a software renderer (see isSoftwareRenderer)
    /// is slower than the CPU back end. A type beyond the CPU back end's own
    /// limits is an error with its message, at once.
    Auto,
};

/// Whether a GL_RENDERER string names a renderer that runs on the CPU:
/// Mesa's llvmpipe, softpipe and swrast, SwiftShader, and any that calls
/// itself software.
bool isSoftwareRenderer(const std::string& rendererName);

/// The name of each device ("gpu", "cpu", "auto"), and the device of a name.
const char* getDeviceName(Device device);
optional<Device> findDevice(const std::string& name);

struct RenderOptions {
    /// The grid; for a set of tiles, its region is the set's and its size
    /// each tile's (see RenderOutput).
    RenderGrid grid;
    OutputOptions format;
    /// The record, the normal map and the set of tiles (see RenderOutput and
    /// writeRender); its path, format and type are renderTerrain's.
    RenderOutput output;
    Device device = Device::Auto;
    /// The shader the GPU runs: its dialect and how its types are written.
    glsl::Target target = glsl::Target::Glsl;
    Emission emit = Emission::Inline;
    /// The function's parameters; the full signature whenever `parameters`
    /// or `port` are given.
    glsl::Signature signature = glsl::Signature::Height;
    /// Values for inputs of the type beyond the position, by name, one float
    /// per component; the others keep their defaults.
    std::vector<std::pair<std::string, std::vector<float>>> parameters;
    /// The output rendered, one of one component; empty for the height (the
    /// first output).
    std::string port;
    /// The CPU back end's threads: 0 for one per CPU that the process may run on.
    unsigned threads = 0;
    /// Instead of the heights, the slope in degrees, atan(|gradient| *
    /// exaggeration) from the exact gradient, computed on the CPU whatever
    /// the device: 8-bit grey in a PNG, 0 to 90 degrees over 0 to 255 unless
    /// the format's range says otherwise; degrees in the float formats. With
    /// the parameters' values; not with a port.
    bool slope = false;
};

/// Computes the heights of the terrain's type on the grid on the device that
/// `options` choose and writes them to `outputPath` in the format that its
/// extension and the options choose (see renderToFile). Every message goes to
/// `diagnostics`: the shader's and the CPU back end's errors with the type's
/// JSON pointer, the renderer's errors and warnings without a place, and what
/// it did as notes ("Renderer: ..." or "Evaluator: CPU (INSTRUCTIONS, N
/// threads)" with the threads it runs on, the heights' statistics, "Wrote
/// ..."). A parameter that is no input of the type beyond the position, or a
/// value of another number of components, and a port that is no output of one
/// component, are errors with the type's JSON pointer, before anything is
/// computed. Both devices compute the same numbers for the parameters as for
/// the type with each such input replaced by its constant value. False after
/// an error, with no file written.
bool renderTerrain(const Terrain& terrain, const RenderOptions& options, const std::string& outputPath,
                   DiagnosticSink& diagnostics);

} // namespace orv::render
