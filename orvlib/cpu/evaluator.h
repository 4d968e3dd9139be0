#pragma once

// Relative to this file, so that the installed header finds it too.
#include "../api.h"
#include "../diagnostics.h"
#include "../optional.h"

#include <cstddef>
#include <memory>
#include <string>

namespace orv {
class InputLink;
class OutputLink;
} // namespace orv

namespace orv::cpu {

class Program;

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
/// after another, `columns` heights each.
struct Grid {
    float originX = 0.0f;
    float originY = 0.0f;
    float spacingX = 1.0f;
    float spacingY = 1.0f;
    std::size_t columns = 0;
    std::size_t rows = 0;
    RowOrder rowOrder = RowOrder::BottomUp;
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

    /// The height at one point.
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

    /// The number of threads that a call of heights() or heightGrid() with
    /// `threads` runs on for `count` points, at most: `threads`, or for 0 the
    /// CPUs the process may run on, no more than there are blocks of points,
    /// and within the helpers' limit. Fewer run when the helpers are busy
    /// with other callers.
    static unsigned getThreadCount(std::size_t count, unsigned threads);

    /// The number of operations that each point runs through, after folding.
    std::size_t getOperationCount() const;
    /// The instruction set whose block loops this evaluator runs.
    const std::string& getInstructionSet() const;

private:
    explicit Evaluator(std::shared_ptr<const Program> program);

    /// Runs `fill` and then the program on each block of `count` points, and
    /// puts the block's heights at out[begin ...].
    template <typename Fill>
    void evaluate(std::size_t count, float* out, unsigned threads, const Fill& fill) const;

    std::shared_ptr<const Program> m_program;
};

} // namespace orv::cpu
