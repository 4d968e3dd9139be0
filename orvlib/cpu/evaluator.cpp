#include "cpu/evaluator.h"

#include "cpu/blockrunner.h"
#include "cpu/blockscheduler.h"
#include "cpu/program.h"
#include "cpu/programcompiler.h"
#include "printablename.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

namespace orv::cpu {

namespace {

BlockRunner getRunner() { return getBlockRunners().front().runner; }

} // namespace

Evaluator::Evaluator(std::shared_ptr<const Program> program) : m_program(std::move(program)) {}

optional<Evaluator> Evaluator::create(const InputLink& position, const OutputLink& height,
                                      DiagnosticSink& diagnostics)
{
    try {
        return Evaluator(std::make_shared<const Program>(compileProgram(position, height)));
    } catch (const CompileError& failure) {
        diagnostics.error(composeText("Error: ", PrintableName{failure.what()}, "\n"));
        return nullopt;
    }
}

float Evaluator::height(float x, float y) const
{
    const Program& program = *m_program;
    const Operand result = program.getHeight();
    if (result.isConstant)
        return program.getConstants()[result.index];
    // One point: every slot one float wide.
    constexpr std::size_t kLocalSlots = 64;
    float local[kLocalSlots];
    std::vector<float> allocated;
    float* scratch = local;
    if (program.getSlotCount() > kLocalSlots) {
        allocated.resize(program.getSlotCount());
        scratch = allocated.data();
    }
    scratch[program.getPositionXSlot()] = x;
    scratch[program.getPositionYSlot()] = y;
    getRunner()(program, scratch, 1, 1);
    return scratch[result.index];
}

template <typename Fill>
void Evaluator::evaluate(std::size_t count, float* out, unsigned threads, const Fill& fill) const
{
    const Program& program = *m_program;
    const Operand result = program.getHeight();
    if (result.isConstant) {
        std::fill(out, out + count, program.getConstants()[result.index]);
        return;
    }
    const BlockRunner runner = getRunner();
    forEachBlock(count, threads, program.getSlotCount() * kBlockSize,
                 [&](float* scratch, std::size_t begin, std::size_t n) {
                     fill(begin, n, scratch + program.getPositionXSlot() * kBlockSize,
                          scratch + program.getPositionYSlot() * kBlockSize);
                     runner(program, scratch, kBlockSize, n);
                     const float* heights = scratch + result.index * kBlockSize;
                     std::copy(heights, heights + n, out + begin);
                 });
}

void Evaluator::heights(const Position* positions, std::size_t count, float* out, unsigned threads) const
{
    evaluate(count, out, threads, [positions](std::size_t begin, std::size_t n, float* xs, float* ys) {
        for (std::size_t j = 0; j < n; ++j) {
            xs[j] = positions[begin + j].x;
            ys[j] = positions[begin + j].y;
        }
    });
}

void Evaluator::heightGrid(const Grid& grid, float* out, unsigned threads) const
{
    if (grid.columns == 0 || grid.rows == 0)
        return;
    if (grid.rows > std::numeric_limits<std::size_t>::max() / grid.columns)
        throw std::length_error(composeText("A grid of ", grid.columns, " x ", grid.rows,
                                            " heights does not fit in memory"));
    const auto fill = [&grid](std::size_t begin, std::size_t n, float* xs, float* ys) {
        std::size_t column = begin % grid.columns;
        std::size_t row = begin / grid.columns;
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t fromBottom = grid.rowOrder == RowOrder::BottomUp ? row : grid.rows - 1 - row;
            xs[j] = grid.originX + static_cast<float>(column) * grid.spacingX;
            ys[j] = grid.originY + static_cast<float>(fromBottom) * grid.spacingY;
            if (++column == grid.columns) {
                column = 0;
                ++row;
            }
        }
    };
    evaluate(grid.columns * grid.rows, out, threads, fill);
}

unsigned Evaluator::getThreadCount(std::size_t count, unsigned threads)
{
    return countBlockThreads(count, threads);
}

std::size_t Evaluator::getOperationCount() const { return m_program->getOperations().size(); }

const std::string& Evaluator::getInstructionSet() const { return getBlockRunners().front().instructionSet; }

} // namespace orv::cpu
