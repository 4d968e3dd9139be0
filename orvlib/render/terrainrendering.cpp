#include "render/terrainrendering.h"

#include "cpu/evaluator.h"
#include "codegen/floatliteral.h"
#include "glsl/target.h"
#include "model/moduletype.h"
#include "printablename.h"
#include "orv.h"
#include "render/driverlimits.h"
#include "render/gpusource.h"
#include "render/rendercommand.h"
#include "render/shadersource.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <functional>
#include <new>
#include <vector>

namespace orv::render {

namespace {

// Points evaluated together: a call of the evaluator ends on its slowest
// thread, so that fewer, larger bands keep the threads busier (4096 x 4096 in
// one); progress still moves about ten times a second.
constexpr std::size_t kPointsPerBand = std::size_t(1) << 24;

/// What a render passes to the function beyond the position and which output
/// it reads, by the indices of the full signature's parameters.
struct ResolvedCall {
    /// Per input after the position: its value.
    std::vector<std::vector<float>> inputs;
    // Per output, in signature order: its number of components.
    std::vector<unsigned> outputs;
    // Only the values that the options set, for the CPU evaluator; `inputs` also holds the
    // defaults, for the GPU's literals.
    cpu::Parameters parameters;
    // Index among the outputs alone, not among all parameters.
    std::size_t port = 0;
};

// Joins the names of the parameters of one direction for an error message, after passing over the
// first `skip` of them. Inputs pos, a, b with skip 1 give "a, b"; nothing left gives "(none)".
std::string listNames(const std::vector<glsl::FunctionParameter>& parameters, glsl::FunctionParameter::Direction direction,
                      std::size_t skip)
{
    std::string names;
    for (const glsl::FunctionParameter& parameter : parameters) {
        if (parameter.direction != direction)
            continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        names += composeText(names.empty() ? "" : ", ", PrintableName{parameter.name});
    }
    return names.empty() ? "(none)" : names;
}

/// The call that `options` ask for, checked against the type's ports; nothing
/// after the error.
optional<ResolvedCall> resolveCall(const Terrain& terrain, const RenderOptions& options, DiagnosticSink& diagnostics)
{
    using Direction = glsl::FunctionParameter::Direction;
    const std::vector<glsl::FunctionParameter> all = terrain.getFunctionParameters(glsl::Signature::Full);
    const ModuleType& type = terrain.getType();
    const auto fail = [&](const std::string& text) {
        diagnostics.error(text, terrain.getPointerOf(type));
        return nullopt;
    };
    if (all.empty())
        return ResolvedCall{};  // the shader's or the evaluator's checks say why
    std::vector<const glsl::FunctionParameter*> inputs;
    std::vector<const glsl::FunctionParameter*> outputs;
    // The pointers refer into `all`, which must stay unchanged while they are used.
    for (const glsl::FunctionParameter& parameter : all)
        (parameter.direction == Direction::In ? inputs : outputs).push_back(&parameter);
    ResolvedCall call;
    // Input 0 is the position, which the grid supplies, so input i of the signature is stored at i
    // - 1.
    for (std::size_t index = 1; index < inputs.size(); ++index)
        call.inputs.push_back(inputs[index]->defaultValue);
    for (const glsl::FunctionParameter* output : outputs)
        call.outputs.push_back(output->components);
    const PrintableName typeName{type.getName()};
    // The search starts at 1, so the position's own name is reported as unknown. A name given
    // twice leaves its last value in call.inputs.
    for (const auto& [name, value] : options.parameters) {
        std::size_t index = 1;
        while (index < inputs.size() && inputs[index]->name != name)
            ++index;
        if (index == inputs.size())
            return fail(composeText("Error: Module type \"", typeName, "\" has no input \"", PrintableName{name},
                                    "\" to set with --param; its inputs after the position are: ",
                                    listNames(all, Direction::In, 1), "\n"));
        // A wrong count would make makeHeightCall write a vector of the wrong type, since it takes
        // the width from the value.
        if (value.size() != inputs[index]->components)
            return fail(composeText("Error: Input \"", PrintableName{name}, "\" of module type \"", typeName,
                                    "\" has ", inputs[index]->components, inputs[index]->components == 1 ? " component" : " components",
                                    ", not the ", value.size(), " that --param gives it\n"));
        // Both copies change together: the GPU's wrapper reads `inputs`, the CPU evaluator reads
        // `parameters`.
        call.inputs[index - 1] = value;
        call.parameters.set(index - 1, value);
    }
    // Without a port, call.port stays 0, the first output.
    if (!options.port.empty()) {
        std::size_t index = 0;
        while (index < outputs.size() && outputs[index]->name != options.port)
            ++index;
        if (index == outputs.size())
            return fail(composeText("Error: Module type \"", typeName, "\" has no output \"",
                                    PrintableName{options.port}, "\" to render with --port; its outputs are: ",
                                    listNames(all, Direction::Out, 0), "\n"));
        // The shader's main assigns the output to one float, and the CPU path has room for one
        // float per position.
        if (outputs[index]->components != 1)
            return fail(composeText("Error: Output \"", PrintableName{options.port}, "\" of module type \"",
                                    typeName, "\" has ", outputs[index]->components,
                                    " components; --port renders an output of 1\n"));
        call.port = index;
    }
    return call;
}

/// The values of `call` as the GPU's wrapper passes them: literals that read
/// back as the same floats.
HeightCall makeHeightCall(const ResolvedCall& call, glsl::Target target)
{
    const FloatLiteral::Style style =
        glsl::getTraits(target).needsFloatSpelling ? FloatLiteral::Style::AlwaysFloat : FloatLiteral::Style::Shortest;
    HeightCall wrapper;
    for (const std::vector<float>& value : call.inputs) {
        // {0.5} gives "0.5"; {1, 2} gives "vec2(1.0, 2.0)" in the always-float style.
        std::string text = value.size() == 1 ? "" : composeText("vec", value.size(), "(");
        for (std::size_t k = 0; k < value.size(); ++k)
            text += composeText(k == 0 ? "" : ", ", FloatLiteral(value[k], style).getText());
        wrapper.inputs.push_back(value.size() == 1 ? text : text + ")");
    }
    wrapper.outputs = call.outputs;
    wrapper.renderedOutput = call.port;
    return wrapper;
}

bool isPlainRender(const RenderOptions& options) { return options.parameters.empty() && options.port.empty(); }

/// Computes the values at the positions of the window of `band` into `out`.
using BandEvaluation = std::function<void(const cpu::RegionGrid& band, float* out)>;

/// The rows of a band of the grid's columns.
std::uint32_t getRowsPerBand(const RenderGrid& grid)
{
    return static_cast<std::uint32_t>(std::max<std::size_t>(1, kPointsPerBand / grid.getColumns()));
}

/// Fills `out`, `valuesPerPoint` floats per point of the grid in a
/// heightfield's order, band by band.
void evaluateBands(const RenderGrid& grid, const BandEvaluation& evaluate, float* out, std::size_t valuesPerPoint,
                   const RenderProgress& progress)
{
    const std::uint32_t rows = grid.getRows();
    const std::uint32_t rowsPerBand = getRowsPerBand(grid);
    const std::uint32_t bands = (rows + rowsPerBand - 1) / rowsPerBand;
    // The heightfield's rows run from the top.
    cpu::RegionGrid band = grid.toRegionGrid(cpu::RowOrder::TopDown);
    band.window.columns = grid.getColumns();
    for (std::uint32_t index = 0; index < bands; ++index) {
        const std::uint32_t firstRow = index * rowsPerBand;
        band.window.rows = std::min(rowsPerBand, rows - firstRow);
        band.window.firstRow = grid.window.firstRow + (rows - firstRow - band.window.rows);
        evaluate(band, out + valuesPerPoint * firstRow * grid.getColumns());
        if (progress)
            progress(index + 1, bands);
    }
}

/// The values that `evaluate` gives at the renderer's positions, band by band.
HeightSource bandedSource(BandEvaluation evaluate)
{
    return [evaluate = std::move(evaluate)](const RenderGrid& grid, DiagnosticSink& diagnostics,
                                            const RenderProgress& progress) -> optional<Heightfield> {
        const std::uint32_t columns = grid.getColumns();
        const std::uint32_t rows = grid.getRows();
        try {
            Heightfield heights(columns, rows, Heightfield::Unwritten{});
            evaluateBands(grid, evaluate, heights.getRow(0), 1, progress);
            return heights;
        } catch (const std::bad_alloc&) {
            diagnostics.error(composeText("Error: Not enough memory for ", columns, " x ", rows, " heights\n"));
            return nullopt;
        }
    };
}

/// The rendered output of `evaluator` with the call's parameters.
HeightSource cpuCallSource(const cpu::Evaluator& evaluator, const ResolvedCall& call, unsigned threads)
{
    return bandedSource([&evaluator, &call, threads](const cpu::RegionGrid& band, float* out) {
        evaluator.evaluateGrid(band, call.parameters, {{call.port, out}}, threads);
    });
}

/// The heights of `evaluator`.
HeightSource cpuSource(const cpu::Evaluator& evaluator, unsigned threads)
{
    return bandedSource([&evaluator, threads](const cpu::RegionGrid& band, float* out) {
        evaluator.heightGrid(band, out, threads);
    });
}

/// The slope in degrees of `evaluator`'s heights with `parameters`, from their
/// exact gradient: atan(|gradient| * exaggeration).
HeightSource slopeSource(const cpu::Evaluator& evaluator, const cpu::Parameters& parameters, double exaggeration,
                         unsigned threads)
{
    return bandedSource([&evaluator, parameters, exaggeration, threads](const cpu::RegionGrid& band, float* out) {
        const std::size_t count = band.getWindowColumns() * band.getWindowRows();
        std::vector<float> gradients(2 * count);
        evaluator.heightGradientGrid(band, parameters, nullptr, gradients.data(), threads);
        constexpr double kDegrees = 57.29577951308232;
        for (std::size_t j = 0; j < count; ++j) {
            const double steepness = std::hypot(double(gradients[2 * j]), double(gradients[2 * j + 1]));
            out[j] = static_cast<float>(std::atan(steepness * exaggeration) * kDegrees);
        }
    });
}

/// The exact gradient of `evaluator`'s heights with `parameters`.
GradientSource cpuGradientSource(const cpu::Evaluator& evaluator, const cpu::Parameters& parameters, unsigned threads)
{
    return [&evaluator, parameters, threads](const RenderGrid& grid, float* gradients) {
        const BandEvaluation evaluate = [&evaluator, &parameters, threads](const cpu::RegionGrid& band, float* out) {
            evaluator.heightGradientGrid(band, parameters, nullptr, out, threads);
        };
        evaluateBands(grid, evaluate, gradients, 2, {});
    };
}

/// Everything the render writes, to `outputPath`.
RenderOutput makeOutput(const Terrain& terrain, const RenderOptions& options, const std::string& outputPath)
{
    RenderOutput output = options.output;
    output.path = outputPath;
    output.format = options.format;
    output.type = terrain.getType().getName();
    return output;
}

/// The evaluator of the height's exact gradient, which takes the values of
/// --param when there are any.
std::unique_ptr<cpu::Evaluator> createGradientEvaluator(const Terrain& terrain, const RenderOptions& options,
                                                        DiagnosticSink& diagnostics)
{
    return options.parameters.empty() ? terrain.createGradientEvaluator(diagnostics)
                                      : terrain.createFullGradientEvaluator(diagnostics);
}

/// The CPU's evaluator of the exact gradient for the normal map of a render
/// of the height on any device, with its parameters: it computes the numbers
/// of the GPU's gradient function, so that one path serves both. Null, for
/// central differences of the heights, without a normal map, for a render of
/// a port (the gradient is the height's), or when the CPU cannot evaluate the
/// type: the heights' renderer reports what it must.
std::unique_ptr<cpu::Evaluator> makeNormalsEvaluator(const Terrain& terrain, const RenderOptions& options,
                                                     DiagnosticSink& diagnostics)
{
    if (options.output.normalsPath.empty() || !options.port.empty())
        return nullptr;
    DiagnosticList refusal;
    std::unique_ptr<cpu::Evaluator> evaluator = createGradientEvaluator(terrain, options, refusal);
    if (!evaluator)
        return nullptr;
    for (const std::string& held : evaluator->getHeldGradientInputs())
        diagnostics.warning("Warning: The normal map holds " + held +
                            " constant, though it varies with the position: its derivative is not carried\n");
    return evaluator;
}

/// makeOutput with the normal map drawn from `normalsEvaluator`'s gradient
/// with the call's parameters if there is one.
RenderOutput makeOutput(const Terrain& terrain, const RenderOptions& options, const std::string& outputPath,
                        const cpu::Evaluator* normalsEvaluator, const ResolvedCall& call)
{
    RenderOutput output = makeOutput(terrain, options, outputPath);
    if (normalsEvaluator != nullptr)
        output.normalsGradient = cpuGradientSource(*normalsEvaluator, call.parameters, options.threads);
    return output;
}

/// A slope's picture is grey over 0 to 90 degrees, unless asked otherwise.
OutputOptions slopeFormat(OutputOptions format, const std::string& outputPath)
{
    const bool png = outputPath.size() >= 4 && outputPath.compare(outputPath.size() - 4, 4, ".png") == 0;
    if (png && !format.heightmap)
        format.gray = true;
    if (!format.range)
        format.range = HeightRange{0.0, 90.0};
    return format;
}

bool renderSlopeOnCpu(const Terrain& terrain, RenderOptions options, const ResolvedCall& call,
                      const std::string& outputPath, DiagnosticSink& diagnostics)
{
    const double exaggeration = options.format.exaggeration.value_or(1.0);
    options.format = slopeFormat(options.format, outputPath);
    options.format.exaggeration = nullopt;
    const std::unique_ptr<cpu::Evaluator> evaluator = createGradientEvaluator(terrain, options, diagnostics);
    if (!evaluator)
        return false;
    for (const std::string& held : evaluator->getHeldGradientInputs())
        diagnostics.warning("Warning: The slope holds " + held +
                            " constant, though it varies with the position: its derivative is not carried\n");
    const std::size_t bandPoints = std::size_t(std::min(getRowsPerBand(options.grid), options.grid.getRows()))
        * options.grid.getColumns();
    const unsigned threads = cpu::Evaluator::getThreadCount(bandPoints, options.threads);
    diagnostics.note(composeText("Evaluator: CPU (", evaluator->getInstructionSet(), ", ", threads,
                                 threads == 1 ? " thread), the slope from the exact gradient\n"
                                              : " threads), the slope from the exact gradient\n"));
    return writeRender(slopeSource(*evaluator, call.parameters, exaggeration, options.threads), options.grid,
                       makeOutput(terrain, options, outputPath), diagnostics, options.threads);
}

bool renderOnCpu(const Terrain& terrain, const RenderOptions& options, const ResolvedCall& call,
                 const std::string& outputPath, DiagnosticSink& diagnostics)
{
    const bool plain = isPlainRender(options);
    const std::unique_ptr<cpu::Evaluator> evaluator =
        plain ? terrain.createEvaluator(diagnostics) : terrain.createFullEvaluator(diagnostics);
    if (!evaluator)
        return false;
    // The threads of the widest call: a band of the grid.
    const std::size_t bandPoints = std::size_t(std::min(getRowsPerBand(options.grid), options.grid.getRows()))
        * options.grid.getColumns();
    const unsigned threads = cpu::Evaluator::getThreadCount(bandPoints, options.threads);
    diagnostics.note(composeText("Evaluator: CPU (", evaluator->getInstructionSet(), ", ", threads,
                                 threads == 1 ? " thread)\n" : " threads)\n"));
    const HeightSource source =
        plain ? cpuSource(*evaluator, options.threads) : cpuCallSource(*evaluator, call, options.threads);
    const std::unique_ptr<cpu::Evaluator> normals = makeNormalsEvaluator(terrain, options, diagnostics);
    return writeRender(source, options.grid, makeOutput(terrain, options, outputPath, normals.get(), call),
                       diagnostics, options.threads);
}

} // namespace

const char* getDeviceName(Device device)
{
    switch (device) {
    case Device::Gpu:
        return "gpu";
    case Device::Cpu:
        return "cpu";
    case Device::Auto:
        return "auto";
    }
    return "gpu";
}

optional<Device> findDevice(const std::string& name)
{
    // Compares with getDeviceName, so the names exist in one place; a new device must be added to
    // this list to be found.
    for (const Device device : {Device::Gpu, Device::Cpu, Device::Auto}) {
        if (name == getDeviceName(device))
            return device;
    }
    return nullopt;
}

bool isSoftwareRenderer(const std::string& rendererName)
{
    std::string name;
    for (const char c : rendererName)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "swiftshader", "software"}) {
        if (name.find(software) != std::string::npos)
            return true;
    }
    return false;
}

bool renderTerrain(const Terrain& terrain, const RenderOptions& options, const std::string& outputPath,
                   DiagnosticSink& diagnostics)
{
    // Before anything is compiled: a mistyped extension costs nothing.
    if (!checkOutput(options.grid, makeOutput(terrain, options, outputPath), diagnostics))
        return false;
    if (options.slope && !options.port.empty()) {
        diagnostics.error("Error: The slope is the height's: it takes no port\n");
        return false;
    }
    optional<ResolvedCall> call = ResolvedCall{};
    if (!isPlainRender(options)) {
        call = resolveCall(terrain, options, diagnostics);
        if (!call)
            return false;
    }
    if (options.slope)
        return renderSlopeOnCpu(terrain, options, *call, outputPath, diagnostics);
    if (options.device == Device::Cpu)
        return renderOnCpu(terrain, options, *call, outputPath, diagnostics);
    const ModuleType& type = terrain.getType();
    const auto refuse = [&](const DriverLimitProblem& problem) {
        diagnostics.error("Error: " + problem.reason + "\n", terrain.getPointerOf(type));
        return false;
    };
    if (options.device == Device::Auto) {
        // Checked before the shader is made: a shader the driver must not get
        // need not be made at all. What the CPU refuses too is refused at
        // once, with the CPU's message, rather than after the CPU's compiler
        // has expanded a million modules.
        if (const optional<DriverLimitProblem> problem = findDriverLimitProblem(type)) {
            if (problem->refusedByCpu)
                return refuse(*problem);
            diagnostics.note("Note: The shader is not given to the GPU driver (" + problem->reason +
                             "); the heights are computed on the CPU\n");
            return renderOnCpu(terrain, options, *call, outputPath, diagnostics);
        }
    }
    const glsl::Signature signature = isPlainRender(options) ? options.signature : glsl::Signature::Full;
    const optional<std::string> shader = terrain.generateGlsl(options.target, diagnostics, options.emit, signature);
    if (!shader)
        return false;
    if (options.device == Device::Gpu) {
        if (const optional<DriverLimitProblem> problem = findDriverLimitProblem(type))
            return refuse(*problem);
    }
    std::string why;
    const optional<std::string> renderer = findGpuRenderer(getTargetApi(options.target), why);
    if (!renderer) {
        diagnostics.note("Note: No OpenGL implementation could be used (" + why +
                         "); the heights are computed on the CPU\n");
        return renderOnCpu(terrain, options, *call, outputPath, diagnostics);
    }
    if (options.device == Device::Auto) {
        // A software renderer computes the same heights several times slower
        // than the CPU evaluator.
        if (isSoftwareRenderer(*renderer)) {
            diagnostics.note("Note: The GL renderer is " + *renderer +
                             ", a software one; the heights are computed on the CPU (--device gpu renders there)\n");
            return renderOnCpu(terrain, options, *call, outputPath, diagnostics);
        }
        diagnostics.note("Device: GPU, a hardware renderer (--device auto)\n");
    }
    HeightCall wrapper;
    if (signature == glsl::Signature::Full) {
        if (isPlainRender(options))
            call = resolveCall(terrain, options, diagnostics);
        wrapper = makeHeightCall(*call, options.target);
    }
    const std::unique_ptr<cpu::Evaluator> normals = makeNormalsEvaluator(terrain, options, diagnostics);
    return renderToFile(*shader, getTargetVersion(options.target), type.getName(), options.grid,
                        makeOutput(terrain, options, outputPath, normals.get(), *call), diagnostics, wrapper);
}

} // namespace orv::render
