#pragma once

// Relative to this file, so that the installed header finds it too.
#include "../api.h"
#include "../diagnostics.h"
#include "../optional.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv {
class InputLink;
class OutputLink;
} // namespace orv

namespace orv::cpu {

class PointProgram;
class Program;
struct BlockRunnerVariant;

struct Position {
    float x;
    float y;
};

/// Which row of a grid comes first in the buffer.
enum class RowOrder {
    /// Row 0 is the lowest y (originY), as in a GL framebuffer.
    BottomUp,
    /// Row 0 is the highest y, as in most image files.
    TopDown,
};

/// A regular grid of positions: column c, row r (counted from the lowest y)
/// is at x = originX + c * spacingX, y = originY + r * spacingY, computed in
/// float as written (a product, then a sum). The buffer holds the rows one
/// after another, `columns` heights each. A region whose positions are
/// computed in double, as `orv --render` samples it, is a RegionGrid.
struct Grid {
    float originX = 0.0f;
    float originY = 0.0f;
    float spacingX = 1.0f;
    float spacingY = 1.0f;
    std::size_t columns = 0;
    std::size_t rows = 0;
    RowOrder rowOrder = RowOrder::BottomUp;
};

/// Where the samples of a region lie along each of its axes.
enum class Sampling {
    /// The centres of equal cells: sample i of N at origin + extent * (i + 0.5) / N.
    Centers,
    /// The first and last samples on the region's edges: sample i of N at
    /// origin + extent * i / (N - 1), so that a region and its neighbour share
    /// the samples of their common edge. A single sample lies at the origin.
    Corners,
};

/// The float position of sample `index` of `count` along an axis of a region
/// that starts at `origin` and is `extent` long: computed in double and rounded
/// once to float. The one rule of every device's positions, so that the CPU
/// and the GPU compute at the same floats.
inline float getSamplePosition(double origin, double extent, std::size_t index, std::size_t count,
                               Sampling sampling)
{
    const double i = static_cast<double>(index);
    if (sampling == Sampling::Centers)
        return static_cast<float>(origin + extent * ((i + 0.5) / static_cast<double>(count)));
    if (count < 2)
        return static_cast<float>(origin);
    return static_cast<float>(origin + extent * (i / static_cast<double>(count - 1)));
}

/// A part of a grid: `columns` x `rows` samples from column `firstColumn` and
/// row `firstRow` (counted from the lowest y) on. A count of 0 takes every
/// column or row from the first on.
struct GridWindow {
    std::size_t firstColumn = 0;
    std::size_t firstRow = 0;
    std::size_t columns = 0;
    std::size_t rows = 0;
};

/// A rectangle of the plane, from (originX, originY) to (originX + extentX,
/// originY + extentY), sampled on `columns` x `rows` positions as `sampling`
/// says (see getSamplePosition). A call computes the samples of `window`: a
/// tile of a larger set computes the positions of the set's grid, so that the
/// tiles join exactly as they would in one grid. The buffer holds the
/// window's rows one after another in `rowOrder`, its columns each.
struct RegionGrid {
    double originX = 0.0;
    double originY = 0.0;
    double extentX = 1.0;
    double extentY = 1.0;
    std::size_t columns = 0;
    std::size_t rows = 0;
    Sampling sampling = Sampling::Centers;
    RowOrder rowOrder = RowOrder::BottomUp;
    GridWindow window;

    /// The window's columns and rows: none where it lies outside the grid.
    std::size_t getWindowColumns() const { return clampWindow(columns, window.firstColumn, window.columns); }
    std::size_t getWindowRows() const { return clampWindow(rows, window.firstRow, window.rows); }
    /// The position of column `column` and row `rowFromBottom` of the window.
    float getX(std::size_t column) const
    {
        return getSamplePosition(originX, extentX, window.firstColumn + column, columns, sampling);
    }
    float getY(std::size_t rowFromBottom) const
    {
        return getSamplePosition(originY, extentY, window.firstRow + rowFromBottom, rows, sampling);
    }

private:
    static std::size_t clampWindow(std::size_t size, std::size_t first, std::size_t count)
    {
        if (first >= size)
            return 0;
        return count == 0 || count > size - first ? size - first : count;
    }
};

/// A port of the compiled type that an evaluator takes a value for or gives.
struct Port {
    std::string name;
    /// 1 to 4.
    unsigned components = 1;
    /// For a parameter, the value it has when a call does not set it; empty
    /// for an output.
    std::vector<float> defaultValue;
};

/// The values that one call of Evaluator::evaluate gives parameters: by their
/// index in Evaluator::getParameters(); a parameter not set keeps its default.
class Parameters {
public:
    /// Sets parameter `index` to `value`, one float per component; a second
    /// call for the same index replaces the first.
    Parameters& set(std::size_t index, std::vector<float> value)
    {
        m_values.emplace_back(index, std::move(value));
        return *this;
    }

    bool isEmpty() const { return m_values.empty(); }
    const std::vector<std::pair<std::size_t, std::vector<float>>>& getValues() const { return m_values; }

private:
    std::vector<std::pair<std::size_t, std::vector<float>>> m_values;
};

/// Where Evaluator::evaluate puts the values of one output: its index in
/// Evaluator::getOutputs(), and room for `components` floats per point, each
/// point's components one after another.
struct OutputTarget {
    std::size_t output = 0;
    float* values = nullptr;
};

/// Computes heights of a compiled type on the CPU, with the numbers of the
/// generated shader: the type is compiled once into a flat program, which then
/// runs over blocks of points. Every point's height is independent of how the
/// points are grouped, ordered or shared between threads, bit for bit.
///
/// Evaluation is const: any number of threads may use one evaluator at once;
/// each call keeps its working memory to itself. An evaluator keeps no
/// reference to the model it was compiled from, and copies share the program.
class ORV_API Evaluator {
public:
    /// Compiles the graph that computes `height` (an output link of dimension
    /// 1) from a position fed into `position` (an input link of dimension 2),
    /// as the shader generation is given them. Empty, after reporting the
    /// reason to `diagnostics` as an error ("Error: ..." with its line end),
    /// when the graph cannot be compiled: the dimensions are wrong, a module
    /// has a type without CPU implementation, or the graph expands beyond the
    /// compiler's limits.
    static optional<Evaluator> create(const InputLink& position, const OutputLink& height,
                                      DiagnosticSink& diagnostics);
    /// The evaluator of the full signature: `inputs` are the input links of
    /// the type's "inputs" module in order (the first the position), the ones
    /// after the first its parameters; `outputs` those of its "outputs" module
    /// (the first the height). Compiles the graph twice: once as create above
    /// does, for the calls that set no parameter and ask for the height alone,
    /// and once with every parameter an input and every output a result.
    static optional<Evaluator> create(const std::vector<const InputLink*>& inputs,
                                      const std::vector<const OutputLink*>& outputs, DiagnosticSink& diagnostics);

    /// The evaluator of create(position, height) that also computes the
    /// height's gradient, d/dpos.x and d/dpos.y, exactly: the derivatives are
    /// carried through the whole graph beside the values (forward mode), each
    /// built-in by its rule. Compiles the graph twice, once as create does.
    static optional<Evaluator> createWithGradients(const InputLink& position, const OutputLink& height,
                                                   DiagnosticSink& diagnostics);
    /// The evaluator of create(inputs, outputs) that also computes the
    /// height's gradient with the parameters' values: the gradient calls below
    /// take Parameters as evaluate does. The parameters are constant over the
    /// plane, so the gradient is along the position alone, as the full
    /// signature's NAME_gradient gives it. Compiles the graph four times: as
    /// the two above do, for the calls that set no parameter, and the height
    /// and its derivatives with every parameter an input.
    static optional<Evaluator> createWithGradients(const std::vector<const InputLink*>& inputs,
                                                   const std::vector<const OutputLink*>& outputs,
                                                   DiagnosticSink& diagnostics);

    /// Whether the gradient calls below may be made: an evaluator of
    /// createWithGradients.
    bool hasGradients() const { return m_gradient != nullptr; }
    /// The module inputs that vary with the position but whose derivatives
    /// the gradient holds constant (a noise's seed, a fractal's octaves,
    /// lacunarity, gain, h and offset, the parameters of terrace, bias and
    /// gain), each as "module "M" of type "T", input "I"": where there are
    /// any, the gradient is that of the function with them fixed.
    const std::vector<std::string>& getHeldGradientInputs() const { return m_heldGradientInputs; }

    /// The height at one point, and its gradient into gradient[0] (d/dx) and
    /// gradient[1] (d/dy): heightGradients' numbers, bit for bit, computed as
    /// height(x, y) computes the height. Throws std::logic_error without
    /// hasGradients().
    float heightGradient(float x, float y, float* gradient) const;
    /// The heights of `count` positions into `heights` (null for none) and
    /// their gradients into `gradients`, 2 floats per point, x then y. The
    /// heights are those of heights(), bit for bit. Threads as heights()
    /// takes them; throws std::logic_error without hasGradients().
    void heightGradients(const Position* positions, std::size_t count, float* heights, float* gradients,
                         unsigned threads = 1) const;
    /// The same at every point of `grid`, in heightGrid's order; throws as
    /// heightGrid does for a grid too large.
    void heightGradientGrid(const Grid& grid, float* heights, float* gradients, unsigned threads = 1) const;
    void heightGradientGrid(const RegionGrid& grid, float* heights, float* gradients, unsigned threads = 1) const;
    /// The same with `parameters`: a call that sets none computes what the
    /// calls above do, bit for bit; any other the heights of evaluate() with
    /// them, bit for bit, and their gradients. Throws std::invalid_argument as
    /// evaluate does (every parameter is beyond an evaluator of two links),
    /// std::logic_error without hasGradients().
    void heightGradients(const Position* positions, std::size_t count, const Parameters& parameters,
                         float* heights, float* gradients, unsigned threads = 1) const;
    void heightGradientGrid(const Grid& grid, const Parameters& parameters, float* heights, float* gradients,
                            unsigned threads = 1) const;
    void heightGradientGrid(const RegionGrid& grid, const Parameters& parameters, float* heights,
                            float* gradients, unsigned threads = 1) const;

    /// The inputs beyond the position (none for an evaluator of two links)
    /// and the outputs, the height first.
    const std::vector<Port>& getParameters() const { return m_parameters; }
    const std::vector<Port>& getOutputs() const { return m_outputs; }
    optional<std::size_t> findParameter(std::string_view name) const;
    optional<std::size_t> findOutput(std::string_view name) const;

    /// The outputs of `targets` at `count` positions with `parameters`. A
    /// call that sets no parameter and asks for the height alone computes
    /// what heights() does, bit for bit; any other computes the same numbers
    /// as the type with each parameter's input replaced by the constant
    /// value. Throws std::invalid_argument, before anything is written, for a
    /// parameter or output index beyond the evaluator's or a parameter value
    /// of another number of components.
    void evaluate(const Position* positions, std::size_t count, const Parameters& parameters,
                  const std::vector<OutputTarget>& targets, unsigned threads = 1) const;
    /// The same at every point of `grid`, in heightGrid's order; throws as
    /// heightGrid does for a grid too large.
    void evaluateGrid(const Grid& grid, const Parameters& parameters, const std::vector<OutputTarget>& targets,
                      unsigned threads = 1) const;

    /// The height at one point: that of heights() and heightGrid() at the
    /// same position, bit for bit. Made for many single calls (a collision
    /// query): nothing is set up or allocated per call, the fractals' octaves
    /// run side by side in the lanes of a vector, and the program's per-octave
    /// constants are computed once, when the evaluator is made.
    float height(float x, float y) const;

    /// The heights of `count` positions into `out`. `threads` 0 takes one
    /// thread per CPU that the process may run on (its affinity), 1 only the
    /// calling one.
    void heights(const Position* positions, std::size_t count, float* out, unsigned threads = 1) const;

    /// The heights of every point of `grid` into `out`, which holds
    /// columns * rows floats. Besides `out`, each thread works in a few
    /// kilobytes per slot of the program, whatever the grid's size. Throws
    /// std::length_error, before anything is written, for a grid of more
    /// points than a buffer can hold (columns * rows beyond std::size_t).
    void heightGrid(const Grid& grid, float* out, unsigned threads = 1) const;

    /// The heights of the window of `grid` into `out`, which holds its
    /// columns * rows floats; positions are computed in each block, on every
    /// thread. Throws as heightGrid above does.
    void heightGrid(const RegionGrid& grid, float* out, unsigned threads = 1) const;
    /// evaluateGrid on the window of `grid`.
    void evaluateGrid(const RegionGrid& grid, const Parameters& parameters, const std::vector<OutputTarget>& targets,
                      unsigned threads = 1) const;

    /// The number of threads that a call of heights() or heightGrid() with
    /// `threads` runs on for `count` points, at most: `threads`, or for 0 the
    /// CPUs the process may run on, no more than there are blocks of points,
    /// and within the helpers' limit. Fewer run when the helpers are busy
    /// with other callers.
    static unsigned getThreadCount(std::size_t count, unsigned threads);

    /// The number of operations that each point runs through, after folding.
    std::size_t getOperationCount() const;
    /// The instruction set whose block loops this evaluator runs: at first
    /// the one that the environment variable ORV_CPU_LEVEL names ("baseline",
    /// "avx2" or "avx512") where this processor has it, else the fastest.
    /// Every instruction set computes the same heights, bit for bit.
    const std::string& getInstructionSet() const;
    /// Runs the block loops of `instructionSet` from now on (for this
    /// evaluator, not its earlier copies); false, changing nothing, when this
    /// build or processor has no such loops.
    bool setInstructionSet(std::string_view instructionSet);
    /// The instruction sets that this processor runs, the fastest first,
    /// "baseline" last.
    static std::vector<std::string> getInstructionSets();

private:
    explicit Evaluator(std::shared_ptr<const Program> program);

    /// Runs `fill` and then the program on each block of `count` points, and
    /// puts the block's heights at out[begin ...].
    template <typename Fill>
    void evaluateHeights(std::size_t count, float* out, unsigned threads, const Fill& fill) const;
    /// The same with the full program: the parameter slots filled from
    /// `inputs` (every parameter component), each target's output copied.
    template <typename Fill>
    void evaluateFull(std::size_t count, const std::vector<float>& inputs, const std::vector<OutputTarget>& targets,
                      unsigned threads, const Fill& fill) const;
    /// Checks the call; its parameter components, defaults where not set.
    std::vector<float> resolveParameters(const Parameters& parameters, const std::vector<OutputTarget>& targets) const;
    /// Checks the parameters alone.
    std::vector<float> resolveParameters(const Parameters& parameters) const;
    /// The same with a gradient program: heights (if any) and gradients;
    /// `parameters` picks the program and fills its parameter slots.
    template <typename Fill>
    void evaluateGradients(std::size_t count, const Parameters& parameters, float* heights, float* gradients,
                           unsigned threads, const Fill& fill) const;
    const Program& requireGradients() const;
    template <typename Fill>
    void dispatch(std::size_t count, const Parameters& parameters, const std::vector<OutputTarget>& targets,
                  unsigned threads, const Fill& fill) const;

    std::shared_ptr<const Program> m_program;
    // m_program prepared for height(x, y).
    std::shared_ptr<const PointProgram> m_point;
    // One of getBlockRunners(), which live as long as the process.
    const BlockRunnerVariant* m_runner;
    // Null for an evaluator of two links.
    std::shared_ptr<const Program> m_full;
    // The height and its derivatives; null but for createWithGradients.
    std::shared_ptr<const Program> m_gradient;
    std::shared_ptr<const PointProgram> m_gradientPoint;
    // The same with the parameters inputs; null but for the full signature's createWithGradients.
    std::shared_ptr<const Program> m_fullGradient;
    std::vector<std::string> m_heldGradientInputs;
    std::vector<Port> m_parameters;
    std::vector<Port> m_outputs;
    // Where each output's components start among the full program's results.
    std::vector<std::size_t> m_outputOffsets;
};

} // namespace orv::cpu
