/*
 * Compiles a module graph into programs and evaluates heights, further outputs and gradients over
 * positions or grids. The create functions turn compile errors into diagnostics and an empty
 * optional. Calls over many points supply a fill functor that writes the coordinates of a block of
 * points; a program then runs block by block on scratch slots and its results are copied out.
 * Single points take the separate PointProgram path. Height and gradient calls without parameters
 * use programs compiled from the position alone; other calls fill one slot per parameter component
 * in the full programs.
 */
#include "cpu/evaluator.h"

#include "cpu/blockrunner.h"
#include "cpu/blockscheduler.h"
#include "cpu/pointprogram.h"
#include "cpu/program.h"
#include "cpu/programcompiler.h"
#include "model/inputlink.h"
#include "model/moduleinput.h"
#include "model/moduleoutput.h"
#include "model/outputlink.h"
#include "printablename.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

namespace orv::cpu {

// Both members share the one compiled Program. m_program must take its copy before the pointer is
// moved into m_point, and members initialise in the order the class declares them, not in the
// order written here.
Evaluator::Evaluator(std::shared_ptr<const Program> program)
    : m_program(program), m_point(std::make_shared<const PointProgram>(std::move(program)))
    , m_runner(&getDefaultBlockRunner())
{
}

optional<Evaluator> Evaluator::create(const InputLink& position, const OutputLink& height,
                                      DiagnosticSink& diagnostics)
{
    try {
        Evaluator evaluator(std::make_shared<const Program>(compileProgram(position, height)));
        // The one output is the height, a single component at offset 0, so lookup by name and the
        // output check work as in the longer form. m_full stays null, which dispatch tests.
        evaluator.m_outputs.push_back({height.getModuleOutput().getName(), 1, {}});
        evaluator.m_outputOffsets.push_back(0);
        return evaluator;
    } catch (const CompileError& failure) {
        diagnostics.error(composeText("Error: ", PrintableName{failure.what()}, "\n"));
        return nullopt;
    }
}

optional<Evaluator> Evaluator::create(const std::vector<const InputLink*>& inputs,
                                      const std::vector<const OutputLink*>& outputs, DiagnosticSink& diagnostics)
{
    // Index 0 of each list is read below, as the position and the height, so neither list may be
    // empty.
    if (inputs.empty() || outputs.empty()) {
        diagnostics.error("Error: An evaluator needs an input for the position and an output for the height\n");
        return nullopt;
    }
    try {
        // The first pair is compiled on its own as well, for height calls without parameters;
        // m_full holds all inputs and outputs.
        Evaluator evaluator(std::make_shared<const Program>(compileProgram(*inputs[0], *outputs[0])));
        evaluator.m_full = std::make_shared<const Program>(compileProgram(inputs, outputs));
        // Inputs from 1 on are the parameters, so parameter i is input i + 1. The input's unlinked
        // value becomes the default.
        for (std::size_t index = 1; index < inputs.size(); ++index) {
            const ModuleInput& port = inputs[index]->getModuleInput();
            evaluator.m_parameters.push_back({port.getName(), port.getSignalType().getDimensionality(),
                                              inputs[index]->getUnlinkedValue().getComponents()});
        }
        // Offsets count components, since the program's results lie one after another: outputs of
        // 1, 3 and 2 components start at 0, 1 and 4.
        std::size_t offset = 0;
        for (const OutputLink* output : outputs) {
            const ModuleOutput& port = output->getModuleOutput();
            evaluator.m_outputs.push_back({port.getName(), port.getSignalType().getDimensionality(), {}});
            evaluator.m_outputOffsets.push_back(offset);
            offset += port.getSignalType().getDimensionality();
        }
        return evaluator;
    } catch (const CompileError& failure) {
        diagnostics.error(composeText("Error: ", PrintableName{failure.what()}, "\n"));
        return nullopt;
    }
}

optional<Evaluator> Evaluator::createWithGradients(const InputLink& position, const OutputLink& height,
                                                   DiagnosticSink& diagnostics)
{
    optional<Evaluator> evaluator = create(position, height, diagnostics);
    // create has already reported the failure, so no second message is added.
    if (!evaluator)
        return nullopt;
    try {
        // A separate program with three results, the height, d/dx and d/dy; compiling it also
        // fills the list of held inputs.
        evaluator->m_gradient = std::make_shared<const Program>(
            compileGradientProgram(position, height, &evaluator->m_heldGradientInputs));
        evaluator->m_gradientPoint = std::make_shared<const PointProgram>(evaluator->m_gradient);
    } catch (const CompileError& failure) {
        diagnostics.error(composeText("Error: ", PrintableName{failure.what()}, "\n"));
        return nullopt;
    }
    return evaluator;
}

optional<Evaluator> Evaluator::createWithGradients(const std::vector<const InputLink*>& inputs,
                                                   const std::vector<const OutputLink*>& outputs,
                                                   DiagnosticSink& diagnostics)
{
    // Reading inputs[0] and outputs[0] below relies on this call, which rejects empty lists.
    optional<Evaluator> evaluator = create(inputs, outputs, diagnostics);
    if (!evaluator)
        return nullopt;
    try {
        evaluator->m_gradient = std::make_shared<const Program>(
            compileGradientProgram(*inputs[0], *outputs[0], &evaluator->m_heldGradientInputs));
        evaluator->m_gradientPoint = std::make_shared<const PointProgram>(evaluator->m_gradient);
        // Parameters vary with nothing: the inputs held are the same as above.
        evaluator->m_fullGradient = std::make_shared<const Program>(compileGradientProgram(inputs, *outputs[0]));
    } catch (const CompileError& failure) {
        diagnostics.error(composeText("Error: ", PrintableName{failure.what()}, "\n"));
        return nullopt;
    }
    return evaluator;
}

namespace {

// A linear search by exact name; among equal names the lowest index wins.
optional<std::size_t> findPort(const std::vector<Port>& ports, std::string_view name)
{
    for (std::size_t index = 0; index < ports.size(); ++index) {
        if (ports[index].name == name)
            return index;
    }
    return nullopt;
}

} // namespace

optional<std::size_t> Evaluator::findParameter(std::string_view name) const { return findPort(m_parameters, name); }

optional<std::size_t> Evaluator::findOutput(std::string_view name) const { return findPort(m_outputs, name); }

std::vector<float> Evaluator::resolveParameters(const Parameters& parameters,
                                                const std::vector<OutputTarget>& targets) const
{
    // Targets are checked before the parameters and before any evaluation, so a bad index throws
    // even when there are no points.
    for (const OutputTarget& target : targets) {
        if (target.output >= m_outputs.size())
            throw std::invalid_argument(composeText("The evaluator has no output ", target.output));
    }
    return resolveParameters(parameters);
}

// Flattens the parameters into one float per component: the defaults first, then the given values
// copied over them. With parameters of 1 and 3 components the offsets are 0 and 1 and the result
// has 4 floats; giving only the second replaces floats 1 to 3.
std::vector<float> Evaluator::resolveParameters(const Parameters& parameters) const
{
    std::vector<std::size_t> offsets;
    std::vector<float> values;
    for (const Port& parameter : m_parameters) {
        offsets.push_back(values.size());
        values.insert(values.end(), parameter.defaultValue.begin(), parameter.defaultValue.end());
    }
    // An evaluator made without parameters rejects any given value here, since its list is empty.
    // evaluateGradients relies on that before it reads m_fullGradient.
    for (const auto& [index, value] : parameters.getValues()) {
        if (index >= m_parameters.size())
            throw std::invalid_argument(composeText("The evaluator has no parameter ", index));
        // The size must match exactly, or the copy would run into the next parameter's floats or
        // leave part of the default behind.
        if (value.size() != m_parameters[index].components)
            throw std::invalid_argument(composeText("Parameter \"", PrintableName{m_parameters[index].name},
                                                    "\" has ", m_parameters[index].components, " components, not ",
                                                    value.size()));
        std::copy(value.begin(), value.end(), values.begin() + static_cast<std::ptrdiff_t>(offsets[index]));
    }
    return values;
}

// Chooses the program for a call and passes the fill on to it. Outputs and parameters are checked
// first, so an invalid one throws even when there is nothing to evaluate.
template <typename Fill>
void Evaluator::dispatch(std::size_t count, const Parameters& parameters, const std::vector<OutputTarget>& targets,
                         unsigned threads, const Fill& fill) const
{
    const std::vector<float> inputs = resolveParameters(parameters, targets);
    // A count of 0 stops here, before any fill runs; for a grid of 0 columns that avoids a
    // division by 0.
    if (targets.empty() || count == 0)
        return;
    // The height alone at the defaults: the program the other calls run.
    if (parameters.isEmpty() && targets.size() == 1 && targets[0].output == 0) {
        evaluateHeights(count, targets[0].values, threads, fill);
        return;
    }
    // Without m_full there is one output and no parameter can have passed the check, so each
    // target is output 0.
    if (!m_full) {
        // Only the height, asked for more than once.
        for (const OutputTarget& target : targets)
            evaluateHeights(count, target.values, threads, fill);
        return;
    }
    evaluateFull(count, inputs, targets, threads, fill);
}

// Runs m_full in blocks and writes each target with its components interleaved. A slot is a run of
// kBlockSize floats in the scratch, so slot s starts at s * kBlockSize whatever n is.
template <typename Fill>
void Evaluator::evaluateFull(std::size_t count, const std::vector<float>& inputs,
                             const std::vector<OutputTarget>& targets, unsigned threads, const Fill& fill) const
{
    const Program& program = *m_full;
    const std::vector<std::uint32_t>& slots = program.getInputSlots();
    const BlockRunner runner = m_runner->runner;
    forEachBlock(count, threads, program.getSlotCount() * kBlockSize,
                 [&](float* scratch, std::size_t begin, std::size_t n) {
                     // Entries 0 and 1 of the input slots are x and y; the parameters' components
                     // follow from entry 2, in the order of resolveParameters. A parameter is the
                     // same at every point, so its slot is filled with one value.
                     fill(begin, n, scratch + slots[0] * kBlockSize, scratch + slots[1] * kBlockSize);
                     for (std::size_t k = 0; k < inputs.size(); ++k) {
                         float* slot = scratch + slots[2 + k] * kBlockSize;
                         std::fill(slot, slot + n, inputs[k]);
                     }
                     runner(program, scratch, kBlockSize, n);
                     for (const OutputTarget& target : targets) {
                         const std::size_t components = m_outputs[target.output].components;
                         for (std::size_t c = 0; c < components; ++c) {
                             const Operand result = program.getResults()[m_outputOffsets[target.output] + c];
                             // Component c of point p goes to p * components + c. With 3
                             // components, begin = 256 and c = 1, the first write is at 256 * 3 +
                             // 1 = 769 and the next at 772.
                             float* out = target.values + begin * components + c;
                             // A constant result has no slot: its index refers to the program's
                             // constants and must not be used to address the scratch.
                             if (result.isConstant) {
                                 const float value = program.getConstants()[result.index];
                                 for (std::size_t j = 0; j < n; ++j)
                                     out[j * components] = value;
                                 continue;
                             }
                             const float* values = scratch + result.index * kBlockSize;
                             for (std::size_t j = 0; j < n; ++j)
                                 out[j * components] = values[j];
                         }
                     }
                 });
}

namespace {

// Runs `point` for the one position (x, y), its slots on the stack up to a
// size (a program of more slots has at least as many operations, whose time
// outweighs an allocation), and gives them to `read`.
template <typename Read>
void runOnePoint(const PointProgram& point, PointRunner runner, float x, float y, const Read& read)
{
    constexpr std::size_t kLocalSlots = 256;
    float local[kLocalSlots];
    std::vector<float> allocated;
    float* slots = local;
    // Exactly 256 slots still fit the local array; from 257 on the vector is used.
    if (point.getSlotCount() > kLocalSlots) {
        allocated.resize(point.getSlotCount());
        slots = allocated.data();
    }
    // Here a slot is a single float, with no block stride. The position must be set before the
    // runner, and `read` may look at the slots only after it.
    slots[point.getPositionXSlot()] = x;
    slots[point.getPositionYSlot()] = y;
    runner(point, slots);
    read(static_cast<const float*>(slots));
}

} // namespace

float Evaluator::height(float x, float y) const
{
    const PointProgram& point = *m_point;
    const Operand result = point.getResults()[0];
    // A graph that comes out constant needs no run, and its index would not be a slot.
    if (result.isConstant)
        return point.getConstants()[result.index];
    float height = 0.0f;
    // The height is copied out inside the callback, since the slots are gone once runOnePoint
    // returns.
    runOnePoint(point, m_runner->pointRunner, x, y, [&](const float* slots) { height = slots[result.index]; });
    return height;
}

template <typename Fill>
void Evaluator::evaluateHeights(std::size_t count, float* out, unsigned threads, const Fill& fill) const
{
    const Program& program = *m_program;
    const Operand result = program.getHeight();
    // The constant is written straight to the output; no position is computed and the thread count
    // plays no part.
    if (result.isConstant) {
        std::fill(out, out + count, program.getConstants()[result.index]);
        return;
    }
    const BlockRunner runner = m_runner->runner;
    // The scratch must hold every slot of the program for a full block: 20 slots need 20 *
    // kBlockSize floats.
    forEachBlock(count, threads, program.getSlotCount() * kBlockSize,
                 [&](float* scratch, std::size_t begin, std::size_t n) {
                     fill(begin, n, scratch + program.getPositionXSlot() * kBlockSize,
                          scratch + program.getPositionYSlot() * kBlockSize);
                     runner(program, scratch, kBlockSize, n);
                     const float* heights = scratch + result.index * kBlockSize;
                     // Each block writes only its own stretch of the output, begin to begin + n -
                     // 1.
                     std::copy(heights, heights + n, out + begin);
                 });
}

// Guards the gradient calls: m_gradient is set only by createWithGradients, and an evaluator
// without it throws std::logic_error instead of dereferencing null.
const Program& Evaluator::requireGradients() const
{
    if (!m_gradient)
        throw std::logic_error("The evaluator computes no gradients: it was not made by createWithGradients");
    return *m_gradient;
}

template <typename Fill>
void Evaluator::evaluateGradients(std::size_t count, const Parameters& parameters, float* heights,
                                  float* gradients, unsigned threads, const Fill& fill) const
{
    // Checked even for a count of 0, as the parameters are on the next line.
    requireGradients();
    const std::vector<float> inputs = resolveParameters(parameters);
    if (count == 0)
        return;
    // Without parameters, the program of the position alone: the bits of the
    // calls that take none.
    const Program& program = parameters.isEmpty() ? *m_gradient : *m_fullGradient;
    // Entries from 2 on belong to the parameters. They are read only when parameters are given,
    // since the program of the position alone was compiled without them.
    const std::vector<std::uint32_t>& slots = program.getInputSlots();
    const std::vector<Operand>& results = program.getResults();
    const BlockRunner runner = m_runner->runner;
    forEachBlock(count, threads, program.getSlotCount() * kBlockSize,
                 [&](float* scratch, std::size_t begin, std::size_t n) {
                     fill(begin, n, scratch + program.getPositionXSlot() * kBlockSize,
                          scratch + program.getPositionYSlot() * kBlockSize);
                     if (!parameters.isEmpty()) {
                         for (std::size_t k = 0; k < inputs.size(); ++k) {
                             float* slot = scratch + slots[2 + k] * kBlockSize;
                             std::fill(slot, slot + n, inputs[k]);
                         }
                     }
                     runner(program, scratch, kBlockSize, n);
                     // Results 0, 1, 2: the height, d/dx, d/dy; each a slot or a constant.
                     const auto read = [&](std::size_t result, std::size_t j) {
                         const Operand operand = results[result];
                         return operand.isConstant ? program.getConstants()[operand.index]
                                                   : scratch[operand.index * kBlockSize + j];
                     };
                     for (std::size_t j = 0; j < n; ++j) {
                         // heights may be null when only the gradients are wanted; gradients must
                         // have room for 2 * count floats.
                         if (heights)
                             heights[begin + j] = read(0, j);
                         // The pairs are interleaved by point: point 7 has d/dx at 14 and d/dy at
                         // 15.
                         gradients[2 * (begin + j)] = read(1, j);
                         gradients[2 * (begin + j) + 1] = read(2, j);
                     }
                 });
}

// Handles one point on the PointProgram path, as height does, and takes no parameters. It returns
// the height and writes two floats, d/dx and d/dy, so gradient must not be null.
float Evaluator::heightGradient(float x, float y, float* gradient) const
{
    requireGradients();
    const PointProgram& point = *m_gradientPoint;
    const std::vector<Operand>& results = point.getResults();
    float values[3];
    runOnePoint(point, m_runner->pointRunner, x, y, [&](const float* slots) {
        // Results 0, 1, 2: the height, d/dx, d/dy; each a slot or a constant.
        for (std::size_t k = 0; k < 3; ++k)
            values[k] = results[k].isConstant ? point.getConstants()[results[k].index] : slots[results[k].index];
    });
    gradient[0] = values[1];
    gradient[1] = values[2];
    return values[0];
}

void Evaluator::heightGradients(const Position* positions, std::size_t count, float* heights, float* gradients,
                                unsigned threads) const
{
    // The empty Parameters selects the program of the position alone.
    heightGradients(positions, count, Parameters(), heights, gradients, threads);
}

void Evaluator::heightGradients(const Position* positions, std::size_t count, const Parameters& parameters,
                                float* heights, float* gradients, unsigned threads) const
{
    evaluateGradients(count, parameters, heights, gradients, threads,
                      [positions](std::size_t begin, std::size_t n, float* xs, float* ys) {
                          // j counts within the block and begin + j within the whole list, so
                          // blocks can be filled in any order.
                          for (std::size_t j = 0; j < n; ++j) {
                              xs[j] = positions[begin + j].x;
                              ys[j] = positions[begin + j].y;
                          }
                      });
}

void Evaluator::heights(const Position* positions, std::size_t count, float* out, unsigned threads) const
{
    // The lambda keeps only the pointer, so the positions must stay alive and unchanged until the
    // call returns.
    evaluateHeights(count, out, threads, [positions](std::size_t begin, std::size_t n, float* xs, float* ys) {
        for (std::size_t j = 0; j < n; ++j) {
            xs[j] = positions[begin + j].x;
            ys[j] = positions[begin + j].y;
        }
    });
}

namespace {

// The positions of points begin ... begin + n - 1 of `grid`.
class GridFill {
public:
    // Keeps a reference, so the grid must outlive the functor; the callers pass their own argument
    // and finish before they return.
    explicit GridFill(const Grid& grid) : m_grid(grid) {}

    void operator()(std::size_t begin, std::size_t n, float* xs, float* ys) const
    {
        const Grid& grid = m_grid;
        // Points are numbered along a row before the next row starts. With 4 columns, point 10 is
        // column 10 % 4 = 2 of row 10 / 4 = 2. The grid must have at least one column.
        std::size_t column = begin % grid.columns;
        std::size_t row = begin / grid.columns;
        for (std::size_t j = 0; j < n; ++j) {
            // The y origin belongs to the bottom row. With 3 rows stored from the top down, row 0
            // takes step 3 - 1 - 0 = 2 and row 2 takes step 0.
            const std::size_t fromBottom = grid.rowOrder == RowOrder::BottomUp ? row : grid.rows - 1 - row;
            // Each coordinate comes from its index, not from adding the spacing repeatedly, so
            // rounding errors do not build up and a point gets the same position whichever block
            // it falls in.
            xs[j] = grid.originX + static_cast<float>(column) * grid.spacingX;
            ys[j] = grid.originY + static_cast<float>(fromBottom) * grid.spacingY;
            // A block may start or end in the middle of a row and span several, so the column
            // wraps here without a new division.
            if (++column == grid.columns) {
                column = 0;
                ++row;
            }
        }
    }

private:
    const Grid& m_grid;
};

// The positions of points begin ... begin + n - 1 of the window of `grid`,
// a row's stretch at a time.
class RegionFill {
public:
    // Reads the window's size once. The functor divides by m_columns, so it must not be called for
    // an empty window.
    explicit RegionFill(const RegionGrid& grid)
        : m_grid(grid)
        , m_columns(grid.getWindowColumns())
        , m_rows(grid.getWindowRows())
    {
    }

    void operator()(std::size_t begin, std::size_t n, float* xs, float* ys) const
    {
        std::size_t column = begin % m_columns;
        std::size_t row = begin / m_columns;
        // Each pass covers one stretch, then moves to column 0 of the next row. In a window of 5
        // columns, begin = 8 and n = 9 start at column 3 of row 1 and take stretches of 2, 5 and 2
        // points.
        for (std::size_t done = 0; done < n; ++row, column = 0) {
            const std::size_t stretch = std::min(n - done, m_columns - column);
            const std::size_t fromBottom = m_grid.rowOrder == RowOrder::BottomUp ? row : m_rows - 1 - row;
            // y is the same along a stretch, so getY is called once for it, while getX is called
            // for each point.
            std::fill(ys + done, ys + done + stretch, m_grid.getY(fromBottom));
            for (std::size_t j = 0; j < stretch; ++j)
                xs[done + j] = m_grid.getX(column + j);
            done += stretch;
        }
    }

private:
    const RegionGrid& m_grid;
    std::size_t m_columns;
    std::size_t m_rows;
};

// The number of points of `grid`; throws std::length_error beyond a size.
std::size_t countGridPoints(std::size_t columns, std::size_t rows)
{
    // Dividing the maximum detects an overflow without computing the product, which would wrap
    // around. The test for 0 columns comes first to keep the division valid; such a grid has 0
    // points.
    if (columns != 0 && rows > std::numeric_limits<std::size_t>::max() / columns)
        throw std::length_error(composeText("A grid of ", columns, " x ", rows, " heights does not fit in memory"));
    return columns * rows;
}

} // namespace

void Evaluator::heightGrid(const Grid& grid, float* out, unsigned threads) const
{
    // An empty grid returns before the fill, whose division needs a column.
    if (grid.columns == 0 || grid.rows == 0)
        return;
    evaluateHeights(countGridPoints(grid.columns, grid.rows), out, threads, GridFill(grid));
}

void Evaluator::evaluateGrid(const Grid& grid, const Parameters& parameters, const std::vector<OutputTarget>& targets,
                             unsigned threads) const
{
    // An empty grid needs no test here: dispatch checks the targets and parameters, then returns
    // on a count of 0.
    dispatch(countGridPoints(grid.columns, grid.rows), parameters, targets, threads, GridFill(grid));
}

void Evaluator::heightGrid(const RegionGrid& grid, float* out, unsigned threads) const
{
    // Points are counted in the window, not in the whole grid, so `out` needs room for the window
    // alone.
    const std::size_t count = countGridPoints(grid.getWindowColumns(), grid.getWindowRows());
    if (count == 0)
        return;
    evaluateHeights(count, out, threads, RegionFill(grid));
}

void Evaluator::evaluateGrid(const RegionGrid& grid, const Parameters& parameters,
                             const std::vector<OutputTarget>& targets, unsigned threads) const
{
    dispatch(countGridPoints(grid.getWindowColumns(), grid.getWindowRows()), parameters, targets, threads, RegionFill(grid));
}

void Evaluator::heightGradientGrid(const Grid& grid, float* heights, float* gradients, unsigned threads) const
{
    heightGradientGrid(grid, Parameters(), heights, gradients, threads);
}

void Evaluator::heightGradientGrid(const Grid& grid, const Parameters& parameters, float* heights, float* gradients,
                                   unsigned threads) const
{
    // An empty grid gives a count of 0, on which evaluateGradients returns before the fill runs,
    // though it still throws without a gradient program.
    evaluateGradients(countGridPoints(grid.columns, grid.rows), parameters, heights, gradients, threads,
                      GridFill(grid));
}

void Evaluator::heightGradientGrid(const RegionGrid& grid, float* heights, float* gradients, unsigned threads) const
{
    heightGradientGrid(grid, Parameters(), heights, gradients, threads);
}

void Evaluator::heightGradientGrid(const RegionGrid& grid, const Parameters& parameters, float* heights,
                                   float* gradients, unsigned threads) const
{
    // The outputs are sized by the window: two floats per point in gradients and, if heights is
    // given, one in heights.
    const std::size_t count = countGridPoints(grid.getWindowColumns(), grid.getWindowRows());
    evaluateGradients(count, parameters, heights, gradients, threads, RegionFill(grid));
}

void Evaluator::evaluate(const Position* positions, std::size_t count, const Parameters& parameters,
                         const std::vector<OutputTarget>& targets, unsigned threads) const
{
    // Each target receives count * components floats, in the order of the positions.
    dispatch(count, parameters, targets, threads, [positions](std::size_t begin, std::size_t n, float* xs, float* ys) {
        for (std::size_t j = 0; j < n; ++j) {
            xs[j] = positions[begin + j].x;
            ys[j] = positions[begin + j].y;
        }
    });
}

// Hands the question to the block scheduler with the count and the request alone, so the answer
// does not depend on the program.
unsigned Evaluator::getThreadCount(std::size_t count, unsigned threads)
{
    return countBlockThreads(count, threads);
}

// Counts the operations of the height program alone, not those of the full or the gradient
// programs.
std::size_t Evaluator::getOperationCount() const { return m_program->getOperations().size(); }

const std::string& Evaluator::getInstructionSet() const { return m_runner->instructionSet; }

bool Evaluator::setInstructionSet(std::string_view instructionSet)
{
    // An unknown name gives no variant; the current one then stays in use and the result is false.
    // A variant holds both the block runner and the point runner, so the two change together.
    const BlockRunnerVariant* variant = findBlockRunner(instructionSet);
    if (variant)
        m_runner = variant;
    return variant != nullptr;
}

std::vector<std::string> Evaluator::getInstructionSets()
{
    std::vector<std::string> names;
    // The names come in the order of getBlockRunners, whichever variant this or any evaluator has
    // selected.
    for (const BlockRunnerVariant& variant : getBlockRunners())
        names.push_back(variant.instructionSet);
    return names;
}

} // namespace orv::cpu
