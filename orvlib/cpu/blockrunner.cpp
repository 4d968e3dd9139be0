// Built once per instruction set, with ORV_CPU_ISA naming the namespace of
// that build: see orvlib/cpu/CMakeLists.txt. Every loop here runs over the
// points of a block and is meant to vectorise; everything it calls is inlined.

#include "cpu/blockrunner.h"
#include "cpu/noise.h"
#include "cpu/pointwise.h"
#include "cpu/program.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace orv::cpu::ORV_CPU_ISA {

namespace {

/// The arguments of one operation over a block: a constant is uniform, read
/// from data[0] for every point.
struct Arguments {
    // A varying argument points at its row of the scratch memory, a constant at its single value.
    // Entries past the operation's argument count are left unset, so a function may read only as
    // many as its operation has.
    const float* data[kMaxArguments];
    bool uniform[kMaxArguments];
};

// The flag is a template parameter, so the choice is settled when the loop is compiled and no test
// per point stands in the way of vectorising.
template <bool uniform>
ORV_CPU_INLINE float load(const float* values, std::size_t j)
{
    return uniform ? values[0] : values[j];
}

// The two packs run in step: flag i belongs to argument i. With the flags false, true, true a
// three-argument operation is called as apply(data[0][j], data[1][0], data[2][0]). The restrict on
// `out` is a promise by the caller that the result row overlaps none of the argument rows read
// here.
template <OpCode code, bool... uniform, std::size_t... index>
void runPointwise(const Arguments& arguments, float* __restrict out, std::size_t count,
                  std::index_sequence<index...>)
{
    const float* const data[] = {arguments.data[index]...};
    for (std::size_t j = 0; j < count; ++j)
        out[j] = Pointwise<code>::apply(load<uniform>(data[index], j)...);
}

// One loop per combination of uniform arguments, chosen here once per block.
template <OpCode code, std::size_t arity, bool... uniform>
void dispatchPointwise(const Arguments& arguments, float* out, std::size_t count)
{
    // The flags decided so far are counted to find the next argument to look at. For arity 2 with
    // a varying and then a constant argument the calls go from no flags to false, then to false,
    // true, where the count equals the arity and the loop runs. Arity 3 thus instantiates eight
    // loops.
    constexpr std::size_t next = sizeof...(uniform);
    // This must be a compile-time test: with a plain `if` the branches below would be instantiated
    // at full arity too, and the recursion over the flags would have no end.
    if constexpr (next == arity) {
        runPointwise<code, uniform...>(arguments, out, count, std::make_index_sequence<arity>());
    } else if (arguments.uniform[next]) {
        dispatchPointwise<code, arity, uniform..., true>(arguments, out, count);
    } else {
        dispatchPointwise<code, arity, uniform..., false>(arguments, out, count);
    }
}

/// One value per point of an argument: a constant is spread over a buffer of
/// its own, so that the noise loops read every argument alike.
class Lanes {
public:
    // A varying argument is borrowed, not copied: the buffer then stays unset and the row must
    // outlive this object. Only a constant pays for filling `count` floats, which may be at most
    // kBlockSize.
    Lanes(const Arguments& arguments, std::size_t index, std::size_t count)
    {
        if (!arguments.uniform[index]) {
            m_values = arguments.data[index];
            return;
        }
        const float value = arguments.data[index][0];
        for (std::size_t j = 0; j < count; ++j)
            m_buffer[j] = value;
        m_values = m_buffer;
    }
    // Copying is ruled out because m_values may point into the object's own buffer; a copied
    // pointer would still refer to the source's buffer and dangle once that is gone.
    Lanes(const Lanes&) = delete;
    Lanes& operator=(const Lanes&) = delete;

    const float* get() const { return m_values; }

private:
    float m_buffer[kBlockSize];
    const float* m_values;
};

// The loops over the points take their arrays as restrict parameters, and
// stay functions of their own: the vectoriser trusts no restrict local, nor a
// restrict parameter once the function is inlined.
#define ORV_LOOP_FUNCTION __attribute__((noinline))

// The simplex cells of a block's points, one array per part, and with the
// derivatives of the gradient functions each cell's first corner.
struct SimplexCells {
    // The three stages of SimplexBlock::compute share these arrays. The first fills them, the
    // second replaces only the hashes, and the third reads the result, so the hashes mean
    // something different before and after seeding.
    float x0x[kBlockSize];
    float x0y[kBlockSize];
    float i1x[kBlockSize];
    float hashX[kBlockSize];
    float hashY[kBlockSize];
    float hashZ[kBlockSize];
    // Written only when findSimplexCells runs with `corners`; otherwise unset and not to be read.
    float cornerX[kBlockSize];
    float cornerY[kBlockSize];
};

template <bool scaled>
ORV_CPU_INLINE float scale(float coordinate, float frequency)
{
    // Unscaled, the frequency is ignored altogether, so the plain noise carries no multiplication
    // in its loop.
    return scaled ? coordinate * frequency : coordinate;
}

template <bool scaled, bool integers, bool corners>
ORV_LOOP_FUNCTION void findSimplexCells(const float* __restrict px, const float* __restrict py, float frequency,
                                        SimplexCells* __restrict cells, std::size_t count)
{
    // First stage: everything that depends on the position alone, without the seed. `integers`
    // selects the integer form of the hash arithmetic, which is valid only while the scaled
    // coordinates stay within the limit that SimplexBlock::compute checks beforehand.
    for (std::size_t j = 0; j < count; ++j) {
        detail::SimplexLattice lattice;
        const detail::SimplexCell cell = detail::simplex2dCell<integers>(
            scale<scaled>(px[j], frequency), scale<scaled>(py[j], frequency), corners ? &lattice : nullptr);
        cells->x0x[j] = cell.x0x;
        cells->x0y[j] = cell.x0y;
        cells->i1x[j] = cell.i1x;
        cells->hashX[j] = cell.hashX;
        cells->hashY[j] = cell.hashY;
        cells->hashZ[j] = cell.hashZ;
        // `corners` is a template parameter, so this test costs nothing per point, and lattice is
        // read only in the instantiations that passed its address above.
        if (corners) {
            cells->cornerX[j] = lattice.ix;
            cells->cornerY[j] = lattice.iy;
        }
    }
}

template <bool integers>
ORV_LOOP_FUNCTION void seedSimplexCells(const float* __restrict pseed, SimplexCells* __restrict cells,
                                        std::size_t count)
{
    // Second stage: mixes each point's seed into the hashes of its cell, in place. The offsets and
    // i1x are passed along because the cell type holds them, but they are not written back.
    // Running this twice on the same cells would seed them twice.
    for (std::size_t j = 0; j < count; ++j) {
        const detail::SimplexCell cell{cells->x0x[j],   cells->x0y[j],   cells->i1x[j],
                                       cells->hashX[j], cells->hashY[j], cells->hashZ[j]};
        const detail::SimplexCell seeded = detail::seedSimplexCell<integers>(cell, pseed[j]);
        cells->hashX[j] = seeded.hashX;
        cells->hashY[j] = seeded.hashY;
        cells->hashZ[j] = seeded.hashZ;
    }
}

ORV_LOOP_FUNCTION void sumSimplexCorners(const SimplexCells* __restrict cells, float* __restrict noise,
                                         std::size_t count)
{
    // Third stage when only the value is wanted: it must see seeded hashes, so it comes after
    // seedSimplexCells.
    for (std::size_t j = 0; j < count; ++j) {
        const detail::SimplexCell cell{cells->x0x[j],   cells->x0y[j],   cells->i1x[j],
                                       cells->hashX[j], cells->hashY[j], cells->hashZ[j]};
        noise[j] = detail::simplex2dCellValue(cell);
    }
}

// What a block's snoise computes beside its value, as flags: the slope of
// erodedfbm2d's height (snoiseSlope), the derivative of the gradient
// functions (snoiseGradient), its second derivatives (snoiseHessian) and the
// portable noise that their derivative rules weigh.
constexpr unsigned kSlope = 1;
// Each part is a bit of its own so that they can be joined: the fractal gradients ask for 2 | 8 =
// 10, the eroded gradient for 1 | 2 | 4 | 8 = 15. A new part needs the next free bit, arrays in
// NoiseParts and a block in sumSimplexCornerParts.
constexpr unsigned kDerivative = 2;
constexpr unsigned kHessian = 4;
constexpr unsigned kPortable = 8;

// A block's snoise with the parts of its derivatives that `parts` names.
struct NoiseParts {
    // The value is filled on each call; the other arrays only when their flag is among the parts,
    // and they otherwise keep whatever they held. Fractal loops reuse one object for all octaves,
    // so its contents last until the next compute call.
    float value[kBlockSize];
    float slopeX[kBlockSize];
    float slopeY[kBlockSize];
    float dx[kBlockSize];
    float dy[kBlockSize];
    float dxx[kBlockSize];
    float dxy[kBlockSize];
    float dyy[kBlockSize];
    float portable[kBlockSize];
};

// The slope by itself does without corners: 1 & (2 | 4 | 8) is 0. The octaves of the eroded value,
// which ask for the slope only, therefore skip storing them in the first stage.
constexpr bool needsCorners(unsigned parts) { return (parts & (kDerivative | kHessian | kPortable)) != 0; }

template <bool scaled, unsigned parts>
ORV_LOOP_FUNCTION void sumSimplexCornerParts(const float* __restrict px, const float* __restrict py, float frequency,
                                             const SimplexCells* __restrict cells, NoiseParts* __restrict out,
                                             std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) {
        const detail::SimplexCell cell{cells->x0x[j],   cells->x0y[j],   cells->i1x[j],
                                       cells->hashX[j], cells->hashY[j], cells->hashZ[j]};
        // The scaled position is computed again by the same multiplication as in the first stage
        // instead of being stored in the cells. Corners that were not stored are replaced by
        // zeros, so that unset memory is not read.
        const detail::SimplexLattice lattice{scale<scaled>(px[j], frequency), scale<scaled>(py[j], frequency),
                                             needsCorners(parts) ? cells->cornerX[j] : 0.0f,
                                             needsCorners(parts) ? cells->cornerY[j] : 0.0f};
        // These stay unset for parts not asked for: a null pointer goes to simplex2dCellValue in
        // their place, and the blocks below that read them are guarded by the same flags. The flag
        // tests here and there must match.
        float slope[2];
        float derivative[2];
        float hessian[3];
        float portable;
        out->value[j] = detail::simplex2dCellValue(cell, &lattice, (parts & kSlope) ? slope : nullptr,
                                                   (parts & kDerivative) ? derivative : nullptr,
                                                   (parts & kHessian) ? hessian : nullptr,
                                                   (parts & kPortable) ? &portable : nullptr);
        if (parts & kSlope) {
            out->slopeX[j] = slope[0];
            out->slopeY[j] = slope[1];
        }
        if (parts & kDerivative) {
            out->dx[j] = derivative[0];
            out->dy[j] = derivative[1];
        }
        if (parts & kHessian) {
            out->dxx[j] = hessian[0];
            out->dxy[j] = hessian[1];
            out->dyy[j] = hessian[2];
        }
        if (parts & kPortable)
            out->portable[j] = portable;
    }
}

// The largest magnitude among the coordinates, NaN where one is NaN: the
// bits of magnitudes order as their values do, a NaN's above infinity's.
ORV_LOOP_FUNCTION float findLargestMagnitude(const float* __restrict px, const float* __restrict py,
                                             std::size_t count)
{
    // Starting from zero bits, an empty range would give 0.0f. The comparison is made on integers
    // because a floating-point maximum may drop a NaN, depending on the order of its operands.
    std::uint32_t largest = 0;
    for (std::size_t j = 0; j < count; ++j) {
        std::uint32_t x;
        std::uint32_t y;
        std::memcpy(&x, &px[j], sizeof x);
        std::memcpy(&y, &py[j], sizeof y);
        // The mask clears the sign bit. For -3.0f the bits 0xC0400000 become 0x40400000, which is
        // 3.0f and larger than the 0x40000000 of 2.0f, so the pair (-3, 2) gives 3.
        largest = std::max(largest, std::max(x & 0x7fffffffu, y & 0x7fffffffu));
    }
    float magnitude;
    std::memcpy(&magnitude, &largest, sizeof magnitude);
    // A NaN returned here makes the caller's `<=` against the coordinate limit false, so one NaN
    // in the block sends the whole block to the floating-point hashes.
    return magnitude;
}

// Whether every seed is an integer no larger than kIntegerHashSeedLimit.
ORV_LOOP_FUNCTION bool areSmallIntegers(const float* __restrict seeds, std::size_t count)
{
    // Failures are gathered by OR instead of leaving the loop at the first one, since an early
    // exit would keep it from vectorising.
    std::int32_t other = 0;
    for (std::size_t j = 0; j < count; ++j) {
        const float seed = seeds[j];
        // A seed of 2.5 fails the first test, as its floor is 2. An infinity equals its own floor,
        // so only the magnitude test can reject it. The second test is written as a negated `<=`
        // so that a NaN, for which the comparison is false, counts as a failure.
        other |= static_cast<std::int32_t>(glsl::floor(seed) != seed) |
                 static_cast<std::int32_t>(!(std::fabs(seed) <= detail::kIntegerHashSeedLimit));
    }
    return other == 0;
}

// snoise over the points of a block, in three loops of one stage of the
// noise each: one loop of the whole noise is one long chain of dependent
// operations per point, three permutations deep, and the core overlaps too
// few of them to keep its units busy; the short loops' iterations it
// overlaps well. The hashes take the fused integer arithmetic where the
// block's coordinates (at the frequency) and seeds allow it. The gradients
// and erodedfbm2d take their derivatives' parts from the last loop, in the
// same passes.
class SimplexBlock {
public:
    // Only the pointers are kept, so the three arrays must outlive the object. They are examined
    // once here, because the octaves of a fractal reuse the same coordinates and seeds and differ
    // only in frequency.
    SimplexBlock(const float* px, const float* py, const float* pseed, std::size_t count)
        : m_px(px), m_py(py), m_pseed(pseed), m_count(count)
    {
        // The scans would be wasted without fused integer hashes. The members then keep their
        // initial values, which lead to the floating-point variants.
        if (!detail::kFusedIntegerHashes)
            return;
        m_largestCoordinate = findLargestMagnitude(px, py, count);
        m_integerSeeds = areSmallIntegers(pseed, count);
    }

    /// snoise at (px, py) * frequency into noise[0 ... count - 1].
    void computeScaled(float frequency, float* noise) const
    {
        // Scaling by the frequency scales the largest magnitude alike, so the block need not be
        // scanned again per octave: with a largest coordinate of 12.5 a frequency of 2 or -2 gives
        // 25. If the product is NaN, as for infinity times 0, the limit test fails and the
        // floating-point hashes are used.
        compute<true, 0>(m_largestCoordinate * std::fabs(frequency), frequency, noise, nullptr);
    }
    /// snoise at (px, py).
    void compute(float* noise) const { compute<false, 0>(m_largestCoordinate, 1.0f, noise, nullptr); }

    /// snoise at (px, py) * frequency with the derivatives' `parts`.
    template <unsigned parts>
    void computeScaled(float frequency, NoiseParts* noise) const
    {
        // The value goes into the NoiseParts with the rest, so the separate noise pointer is null
        // here. It is not touched, since `parts` is not 0.
        compute<true, parts>(m_largestCoordinate * std::fabs(frequency), frequency, nullptr, noise);
    }
    /// snoise at (px, py) with the derivatives' `parts`.
    template <unsigned parts>
    void compute(NoiseParts* noise) const
    {
        compute<false, parts>(m_largestCoordinate, 1.0f, nullptr, noise);
    }

private:
    // The value alone into `noise` without parts, else everything into `withParts`.
    template <bool scaled, unsigned parts>
    void compute(float largestCoordinate, float frequency, float* noise, NoiseParts* withParts) const
    {
        constexpr bool corners = needsCorners(parts);
        // Left uninitialised on purpose: the first stage writes the first m_count entries that the
        // later stages read.
        SimplexCells cells;
        // The seeded hashes are integers within permuteOfInteger's limit only
        // when the cells' are, whatever the seeds.
        const bool integerCells = largestCoordinate <= detail::kIntegerHashCoordinateLimit;
        // The variants differ in a template argument, which a run-time flag cannot supply, hence
        // the branches. Early octaves of a fractal can take the integer variant and later ones, at
        // a higher frequency, the other.
        if (integerCells)
            findSimplexCells<scaled, true, corners>(m_px, m_py, frequency, &cells, m_count);
        else
            findSimplexCells<scaled, false, corners>(m_px, m_py, frequency, &cells, m_count);
        // Both conditions are needed: integer cells with a seed of 0.5 must still be seeded by the
        // floating-point variant, and so must cells with small whole seeds whose coordinates
        // exceed the limit.
        if (integerCells && m_integerSeeds)
            seedSimplexCells<true>(m_pseed, &cells, m_count);
        else
            seedSimplexCells<false>(m_pseed, &cells, m_count);
        if constexpr (parts == 0)
            sumSimplexCorners(&cells, noise, m_count);
        else
            sumSimplexCornerParts<scaled, parts>(m_px, m_py, frequency, &cells, withParts, m_count);
    }

    // Borrowed from the caller, usually from Lanes objects or local arrays that live in the same
    // function.
    const float* m_px;
    const float* m_py;
    const float* m_pseed;
    std::size_t m_count;
    // Infinity without fused hashes.
    float m_largestCoordinate = std::numeric_limits<float>::infinity();
    // False until the constructor has checked the seeds, so that the integer seeding is used only
    // after a successful check.
    bool m_integerSeeds = false;
};

void runNoise(const Arguments& arguments, float* __restrict out, std::size_t count)
{
    const Lanes x(arguments, 0, count), y(arguments, 1, count), seed(arguments, 2, count);
    SimplexBlock(x.get(), y.get(), seed.get(), count).compute(out);
}

// The fractals vectorise over the points when the arguments that drive their
// loops (octave count, lacunarity, and gain or h: arguments 2 to 4) are the
// same for the whole block: each iteration then runs over all points, and the
// octave's exponent is computed once. Otherwise each point runs its own loop.
bool drivesLoopsAlike(const Arguments& arguments)
{
    // Only the flags are consulted: an argument that varies but happens to hold equal values still
    // takes the point-by-point path. When this is true, data[2], data[3] and data[4] each hold a
    // single value, and callers read only their element 0.
    return arguments.uniform[2] && arguments.uniform[3] && arguments.uniform[4];
}

void runPointByPoint(OpCode code, std::size_t arity, const Arguments& arguments, float* __restrict out,
                     std::size_t count)
{
    float values[kMaxArguments];
    // Each point's arguments are gathered in the operation's own order, element 0 standing in for
    // a constant at each point. `arity` must be the operation's argument count: a larger one would
    // read unset pointers, a smaller one would leave unset values for evaluateOperation.
    for (std::size_t j = 0; j < count; ++j) {
        for (std::size_t a = 0; a < arity; ++a)
            values[a] = arguments.data[a][arguments.uniform[a] ? 0 : j];
        out[j] = evaluateOperation(code, values);
    }
}

// The loop of fbm2d, billow2d and turbulence2d over the points, for an octave
// count, lacunarity and gain that the whole block shares.
template <OctaveShape shape>
void sumOctaves(const float* px, const float* py, const float* pseed, float octaves, float lacunarity, float gain,
                float* __restrict out, std::size_t count)
{
    // The sum has to start from zero here, since the octaves only add to it. With an octave count
    // of 0 or less, or a NaN, the loop below does not run and zero is the result.
    for (std::size_t j = 0; j < count; ++j)
        out[j] = 0.0f;
    float amplitude = 1.0f;
    float frequency = 1.0f;
    float noise[kBlockSize];
    const SimplexBlock simplex(px, py, pseed, count);
    // The octave count stays a float, so a fraction adds a whole octave: 2.5 runs i = 0, 1 and 2.
    // The fixed limit comes first and bounds the loop for a huge or infinite count.
    for (int i = 0; i < kMaxFractalIterations && static_cast<float>(i) < octaves; ++i) {
        simplex.computeScaled(frequency, noise);
        for (std::size_t j = 0; j < count; ++j)
            out[j] += shapeOctave<shape>(noise[j]) * amplitude;
        // Updated after use, so the first octave has amplitude and frequency 1. With gain 0.5 and
        // lacunarity 2 the amplitudes run 1, 0.5, 0.25 and the frequencies 1, 2, 4.
        amplitude *= gain;
        frequency *= lacunarity;
    }
}

template <OctaveShape shape, OpCode code>
void runFractalSum(const Arguments& arguments, float* __restrict out, std::size_t count)
{
    // `code` is needed only for this way out, where the operation is evaluated as a whole per
    // point; the loop over the block is determined by `shape`. The two must name the same fractal.
    if (!drivesLoopsAlike(arguments))
        return runPointByPoint(code, 6, arguments, out, count);
    const Lanes x(arguments, 0, count), y(arguments, 1, count), seed(arguments, 5, count);
    // sumOctaves clears `out` before it reads the coordinates. A result row that was also an
    // argument row would lose its input there.
    sumOctaves<shape>(x.get(), y.get(), seed.get(), arguments.data[2][0], arguments.data[3][0], arguments.data[4][0],
                      out, count);
}

// One component of warp2d: the position's plus amount times an fbm, the y
// one's sampled at an offset with the next seed.
template <bool yComponent>
void runWarp(const Arguments& arguments, float* __restrict out, std::size_t count)
{
    // Selects the operation for the point-by-point path; both paths must compute the same
    // component.
    constexpr OpCode code = yComponent ? OpCode::WarpY : OpCode::WarpX;
    if (!drivesLoopsAlike(arguments))
        return runPointByPoint(code, 7, arguments, out, count);
    const Lanes x(arguments, 0, count), y(arguments, 1, count), amount(arguments, 5, count),
        seed(arguments, 6, count);
    const float* px = x.get();
    const float* py = y.get();
    const float* pamount = amount.get();
    const float* pseed = seed.get();
    float sampleX[kBlockSize];
    float sampleY[kBlockSize];
    float sampleSeed[kBlockSize];
    // The sampled position and seed are built as arrays of their own, so the seed check in
    // SimplexBlock applies to the values really used. With seed 3 the x component samples seed 3
    // and the y component seed 4, which makes the two displacements differ.
    for (std::size_t j = 0; j < count; ++j) {
        sampleX[j] = yComponent ? px[j] + kWarpOffsetX : px[j];
        sampleY[j] = yComponent ? py[j] + kWarpOffsetY : py[j];
        sampleSeed[j] = yComponent ? pseed[j] + 1.0f : pseed[j];
    }
    float sum[kBlockSize];
    sumOctaves<OctaveShape::Plain>(sampleX, sampleY, sampleSeed, arguments.data[2][0], arguments.data[3][0],
                                   arguments.data[4][0], sum, count);
    // The displacement is added to the position as given, not to the offset one that was sampled.
    // With y = 2, amount 0.5 and a sum of 0.4 the y component is 2.2.
    const float* base = yComponent ? py : px;
    for (std::size_t j = 0; j < count; ++j)
        out[j] = base[j] + pamount[j] * sum[j];
}

void runNoise3(const Arguments& arguments, float* __restrict out, std::size_t count)
{
    // The third coordinate takes index 2, which moves the seed to index 3, unlike in runNoise. No
    // argument drives a loop here, so no point-by-point path is needed.
    const Lanes x(arguments, 0, count), y(arguments, 1, count), z(arguments, 2, count), seed(arguments, 3, count);
    const float* px = x.get();
    const float* py = y.get();
    const float* pz = z.get();
    const float* pseed = seed.get();
    for (std::size_t j = 0; j < count; ++j)
        out[j] = snoise3d(px[j], py[j], pz[j], pseed[j]);
}

// One of the two distances of cellular2d: each operation computes both and
// keeps its own.
template <bool second>
void runCellular(const Arguments& arguments, float* __restrict out, std::size_t count)
{
    const Lanes x(arguments, 0, count), y(arguments, 1, count), jitter(arguments, 2, count),
        seed(arguments, 3, count);
    const float* px = x.get();
    const float* py = y.get();
    const float* pjitter = jitter.get();
    const float* pseed = seed.get();
    for (std::size_t j = 0; j < count; ++j) {
        const CellularDistances distances = cellular2d(px[j], py[j], pjitter[j], pseed[j]);
        // `second` is a template parameter, so each instantiation stores its one distance without
        // a branch per point.
        out[j] = second ? distances.f2 : distances.f1;
    }
}

void runRidgedMultifractal(const Arguments& arguments, float* __restrict out, std::size_t count)
{
    if (!drivesLoopsAlike(arguments))
        return runPointByPoint(OpCode::RidgedMultifractal, 8, arguments, out, count);
    const Lanes x(arguments, 0, count), y(arguments, 1, count), offset(arguments, 5, count),
        gain(arguments, 6, count), seed(arguments, 7, count);
    const float* px = x.get();
    const float* py = y.get();
    const float* poffset = offset.get();
    const float* pgain = gain.get();
    const float* pseed = seed.get();
    const float octaves = arguments.data[2][0];
    const float lacunarity = arguments.data[3][0];
    const float h = arguments.data[4][0];

    // The signal is the previous octave's squared ridge after weighting; it decides how strongly
    // the next octave counts. The weight serves only the test for leaving the loop.
    float signal[kBlockSize];
    float weight[kBlockSize];
    // Whether a point is still in its loop: a point's loop ends for good the
    // first time its weight is 0.001 or less.
    std::int32_t running[kBlockSize];
    float noise[kBlockSize];
    const SimplexBlock simplex(px, py, pseed, count);
    simplex.compute(noise);
    // The first octave is computed outside the loop and so counts even for an octave count of 0.
    // With offset 1 and noise -0.25 the ridge is 1 - 0.25 = 0.75 and the signal 0.5625. A weight
    // of 1 lets each point enter the second octave.
    for (std::size_t j = 0; j < count; ++j) {
        float s = noise[j];
        s = std::fabs(s);
        s = poffset[j] - s;
        s *= s;
        signal[j] = s;
        out[j] = s;
        weight[j] = 1.0f;
        running[j] = 1;
    }
    // The first octave was sampled at frequency 1, so the loop, which begins at i = 1, starts at
    // the lacunarity.
    float frequency = lacunarity;
    for (int i = 1; i < kMaxFractalIterations && static_cast<float>(i) < octaves; ++i) {
        std::int32_t anyRunning = 0;
        for (std::size_t j = 0; j < count; ++j) {
            // The AND makes stopping permanent: once a point's flag is 0, a later weight cannot
            // set it again. A NaN weight fails the comparison and stops its point too.
            running[j] = running[j] & static_cast<std::int32_t>(weight[j] > 0.001f);
            anyRunning |= running[j];
        }
        // Leaving early saves the noise of the remaining octaves, but only when the whole block
        // has stopped; a single running point keeps the loop going.
        if (!anyRunning)
            break;
        // The octave's contribution falls with its frequency: lacunarity 2, h 1 and i = 2 give 4
        // to the power -1, which is 0.25. It depends on no point, so two pow calls serve the whole
        // octave.
        const float exponent = glsl::pow(glsl::pow(lacunarity, static_cast<float>(i)), -h);
        simplex.computeScaled(frequency, noise);
        for (std::size_t j = 0; j < count; ++j) {
            // The previous signal times the gain, limited to 0 ... 1, weighs this octave: a signal
            // of 0.5625 with gain 2 gives 1.125 and is cut to 1. A small signal, far from a ridge,
            // thus suppresses the finer detail.
            float w = glsl::clamp(signal[j] * pgain[j], 0.0f, 1.0f);
            float s = noise[j];
            s = std::fabs(s);
            s = poffset[j] - s;
            s *= s;
            s *= w;
            const float r = out[j] + s * exponent;
            w *= s;
            // The new values are computed for stopped points as well and then discarded by
            // selection, which keeps the loop free of branches. The three arrays must be held back
            // together, or a stopped point would change its result.
            const bool update = running[j] != 0;
            out[j] = update ? r : out[j];
            signal[j] = update ? s : signal[j];
            weight[j] = update ? w : weight[j];
        }
        frequency *= lacunarity;
    }
}

void runHybridMultifractal(const Arguments& arguments, float* __restrict out, std::size_t count)
{
    if (!drivesLoopsAlike(arguments))
        return runPointByPoint(OpCode::HybridMultifractal, 7, arguments, out, count);
    const Lanes x(arguments, 0, count), y(arguments, 1, count), offset(arguments, 5, count),
        seed(arguments, 6, count);
    const float* px = x.get();
    const float* py = y.get();
    const float* poffset = offset.get();
    const float* pseed = seed.get();
    const float octaves = arguments.data[2][0];
    const float lacunarity = arguments.data[3][0];
    const float h = arguments.data[4][0];

    float weight[kBlockSize];
    float noise[kBlockSize];
    const SimplexBlock simplex(px, py, pseed, count);
    simplex.compute(noise);
    // The first result, noise plus offset, is also the first weight. As in the ridged variant this
    // octave is computed whatever the octave count.
    for (std::size_t j = 0; j < count; ++j) {
        const float r = noise[j] + poffset[j];
        out[j] = r;
        weight[j] = r;
    }
    float frequency = lacunarity;
    for (int i = 1; i < kMaxFractalIterations && static_cast<float>(i) < octaves; ++i) {
        const float exponent = glsl::pow(glsl::pow(lacunarity, static_cast<float>(i)), -h);
        simplex.computeScaled(frequency, noise);
        for (std::size_t j = 0; j < count; ++j) {
            // Only the upper side is limited, so a negative weight passes through and can turn the
            // sign of later octaves. With weight 1.5, noise 0.2, offset 0.7 and exponent 0.5, w is
            // 1 and s is 0.45; both the increment and the next weight are then 0.45. No point
            // leaves this loop early.
            const float w = glsl::min(weight[j], 1.0f);
            const float s = (noise[j] + poffset[j]) * exponent;
            out[j] += w * s;
            weight[j] = w * s;
        }
        frequency *= lacunarity;
    }
}

// Where an operation of several results writes them: outs[0] the value.
struct Outputs {
    // Entries beyond the operation's result count are null, as runBlock clears the struct before
    // filling it.
    float* outs[kMaxResults];
};

void runMultiPointByPoint(OpCode code, std::size_t arity, const Arguments& arguments, const Outputs& outputs,
                          std::size_t count)
{
    // The number of rows written comes from the operation code, while `arity` is passed in by the
    // caller; both must fit the operation that evaluateOperation runs.
    const unsigned resultCount = getResultCount(code);
    float values[kMaxArguments];
    float results[kMaxResults];
    for (std::size_t j = 0; j < count; ++j) {
        for (std::size_t a = 0; a < arity; ++a)
            values[a] = arguments.data[a][arguments.uniform[a] ? 0 : j];
        // This form fills an array with the point's results, which are then spread over the rows,
        // since each result has a row of its own.
        evaluateOperation(code, values, results);
        for (unsigned r = 0; r < resultCount; ++r)
            outputs.outs[r][j] = results[r];
    }
}

ORV_LOOP_FUNCTION void noise3GradientLoop(const float* __restrict px, const float* __restrict py,
                                          const float* __restrict pz, const float* __restrict pseed,
                                          float* __restrict value, float* __restrict dx, float* __restrict dy,
                                          float* __restrict dz, std::size_t count)
{
    // The derivatives arrive together in a small array and are spread over three rows. All eight
    // pointers are restrict, so the four result rows must be distinct and must not be argument
    // rows.
    for (std::size_t j = 0; j < count; ++j) {
        float d[3];
        value[j] = snoise3dGradient(px[j], py[j], pz[j], pseed[j], d);
        dx[j] = d[0];
        dy[j] = d[1];
        dz[j] = d[2];
    }
}

template <bool second>
ORV_LOOP_FUNCTION void cellularGradientLoop(const float* __restrict px, const float* __restrict py,
                                            const float* __restrict pjitter, const float* __restrict pseed,
                                            float* __restrict value, float* __restrict dx, float* __restrict dy,
                                            float* __restrict dj, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) {
        const CellularGradients c = cellular2dGradient(px[j], py[j], pjitter[j], pseed[j]);
        value[j] = second ? c.f2 : c.f1;
        // The pointer refers into c, which lives for this iteration only, so the three values are
        // copied out at once.
        const float* d = second ? c.f2Derivative : c.f1Derivative;
        dx[j] = d[0];
        dy[j] = d[1];
        dj[j] = d[2];
    }
}

// snoiseGradient's parts with its portable noise, for the fractals' gradients.
constexpr unsigned kGradientParts = kDerivative | kPortable;

// One octave of a fractal sum with its derivatives, added to the sums.
template <OctaveShape shape>
ORV_LOOP_FUNCTION void octaveGradientLoop(const NoiseParts* __restrict noise, float frequency, float amplitude,
                                          float* __restrict sum, float* __restrict sumX, float* __restrict sumY,
                                          std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) {
        const float portable = noise->portable[j];
        // The value is summed from the same noise as in sumOctaves, while the derivative rule is
        // given the portable noise. The derivative also takes the frequency: the noise is sampled
        // at position times frequency, so by the chain rule its derivative by position gains that
        // factor.
        sum[j] += shapeOctave<shape>(noise->value[j]) * amplitude;
        sumX[j] += shapeOctaveDerivative<shape>(portable, noise->dx[j], amplitude, frequency);
        sumY[j] += shapeOctaveDerivative<shape>(portable, noise->dy[j], amplitude, frequency);
    }
}

void runNoiseGradient(const Arguments& arguments, const Outputs& o, std::size_t count)
{
    const Lanes x(arguments, 0, count), y(arguments, 1, count), seed(arguments, 2, count);
    NoiseParts noise;
    // The derivative alone suffices here. The portable noise is wanted only where an outer
    // function, such as an absolute value, has to be differentiated along with it.
    SimplexBlock(x.get(), y.get(), seed.get(), count).compute<kDerivative>(&noise);
    // The loops fill the arrays of NoiseParts, so the results are copied to their rows afterwards:
    // the value first, then the derivatives by x and y. Only the first `count` entries are set.
    std::copy(noise.value, noise.value + count, o.outs[0]);
    std::copy(noise.dx, noise.dx + count, o.outs[1]);
    std::copy(noise.dy, noise.dy + count, o.outs[2]);
}

void runNoise3Gradient(const Arguments& arguments, const Outputs& o, std::size_t count)
{
    const Lanes x(arguments, 0, count), y(arguments, 1, count), z(arguments, 2, count), seed(arguments, 3, count);
    const float* px = x.get();
    const float* py = y.get();
    const float* pz = z.get();
    const float* pseed = seed.get();
    // Four results, the value and three derivatives, must match the result count of the operation,
    // since rows beyond it would be null pointers.
    noise3GradientLoop(px, py, pz, pseed, o.outs[0], o.outs[1], o.outs[2], o.outs[3], count);
}

template <bool second>
void runCellularGradient(const Arguments& arguments, const Outputs& o, std::size_t count)
{
    const Lanes x(arguments, 0, count), y(arguments, 1, count), jitter(arguments, 2, count),
        seed(arguments, 3, count);
    const float* px = x.get();
    const float* py = y.get();
    const float* pjitter = jitter.get();
    const float* pseed = seed.get();
    cellularGradientLoop<second>(px, py, pjitter, pseed, o.outs[0], o.outs[1], o.outs[2], o.outs[3], count);
}

// One octave of erodedfbm2d over the points: the slope so far, this octave's
// noise gradient added, damps what the octave adds.
ORV_LOOP_FUNCTION void erodedOctaveLoop(const NoiseParts* __restrict noise, const float* __restrict pdamping,
                                        float amplitude, float* __restrict sum, float* __restrict slopeX,
                                        float* __restrict slopeY, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) {
        // The slope must be updated before the damping is worked out, since an octave is damped by
        // its own slope too. The noise slopes are added without an amplitude or frequency factor.
        slopeX[j] += noise->slopeX[j];
        slopeY[j] += noise->slopeY[j];
        sum[j] = addOctave(sum[j], erodedOctave(noise->value[j], amplitude, pdamping[j], slopeX[j], slopeY[j]));
    }
}

void runEroded(const Arguments& arguments, float* __restrict out, std::size_t count)
{
    if (!drivesLoopsAlike(arguments))
        return runPointByPoint(OpCode::Eroded, 7, arguments, out, count);
    const Lanes x(arguments, 0, count), y(arguments, 1, count), strength(arguments, 5, count),
        seed(arguments, 6, count);
    const float* pstrength = strength.get();
    float damping[kBlockSize];
    float slopeX[kBlockSize];
    float slopeY[kBlockSize];
    for (std::size_t j = 0; j < count; ++j) {
        // The damping depends only on the strength, not on the octave, so it is computed once per
        // point ahead of the loop.
        damping[j] = erosionDamping(pstrength[j]);
        slopeX[j] = 0.0f;
        slopeY[j] = 0.0f;
        out[j] = 0.0f;
    }
    const float octaves = arguments.data[2][0];
    const float lacunarity = arguments.data[3][0];
    const float gain = arguments.data[4][0];
    float amplitude = 1.0f;
    float frequency = 1.0f;
    const SimplexBlock simplex(x.get(), y.get(), seed.get(), count);
    NoiseParts noise;
    for (int i = 0; i < kMaxFractalIterations && static_cast<float>(i) < octaves; ++i) {
        // Only the slope is requested besides the value, which spares the corners and the other
        // derivatives in each octave.
        simplex.computeScaled<kSlope>(frequency, &noise);
        erodedOctaveLoop(&noise, damping, amplitude, out, slopeX, slopeY, count);
        amplitude *= gain;
        frequency *= lacunarity;
    }
}

// One octave of erodedfbm2d's gradient over the points, as
// erodedFbm2dGradient computes it: the slope and its Jacobian so far carried
// per point beside the value and the gradient, and the height's own slope.
struct ErodedLanes {
    // Two slopes are kept because they have different sources: heightSlope adds up the slope part
    // and damps the value, exactly as runEroded does, while slope adds up the derivative part and
    // enters the gradient. Mixing them would make the value differ from that of the plain
    // operation.
    float heightSlopeX[kBlockSize];
    float heightSlopeY[kBlockSize];
    float slopeX[kBlockSize];
    float slopeY[kBlockSize];
    // The Jacobian of the slope is symmetric, since its mixed second derivatives are equal, so
    // three entries describe the 2 by 2 matrix.
    float jacobianXX[kBlockSize];
    float jacobianXY[kBlockSize];
    float jacobianYY[kBlockSize];
};

// snoiseHessian's parts.
constexpr unsigned kErodedGradientParts = kSlope | kDerivative | kHessian | kPortable;

ORV_LOOP_FUNCTION void erodedOctaveGradientLoop(const NoiseParts* __restrict noise, const float* __restrict pdamping,
                                                float frequency, float amplitude, float* __restrict value,
                                                float* __restrict gradientX, float* __restrict gradientY,
                                                ErodedLanes* __restrict lanes, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) {
        const float n = noise->value[j];
        const float d[2] = {noise->dx[j], noise->dy[j]};
        const float portable = noise->portable[j];
        const float heightSlopeX = lanes->heightSlopeX[j] + noise->slopeX[j];
        const float heightSlopeY = lanes->heightSlopeY[j] + noise->slopeY[j];
        const float slopeX = lanes->slopeX[j] + d[0];
        const float slopeY = lanes->slopeY[j] + d[1];
        // The slope is a sum of noise derivatives at position times frequency, so differentiating
        // it by position brings in one factor of the frequency. At frequency 4 a second derivative
        // of 0.5 adds 2 to its entry. The slopes above take no such factor.
        const float jacobian[3] = {lanes->jacobianXX[j] + noise->dxx[j] * frequency,
                                   lanes->jacobianXY[j] + noise->dxy[j] * frequency,
                                   lanes->jacobianYY[j] + noise->dyy[j] * frequency};
        lanes->heightSlopeX[j] = heightSlopeX;
        lanes->heightSlopeY[j] = heightSlopeY;
        lanes->slopeX[j] = slopeX;
        lanes->slopeY[j] = slopeY;
        lanes->jacobianXX[j] = jacobian[0];
        lanes->jacobianXY[j] = jacobian[1];
        lanes->jacobianYY[j] = jacobian[2];
        // Uses the updated height slopes, in the same order and with the same two helpers as
        // erodedOctaveLoop.
        value[j] = addOctave(value[j], erodedOctave(n, amplitude, pdamping[j], heightSlopeX, heightSlopeY));
        // The sums so far go in through this array and are read back after the call, which takes
        // the updated slope and Jacobian.
        float gradient[2] = {gradientX[j], gradientY[j]};
        addErodedOctaveDerivative(portable, d, frequency, amplitude, pdamping[j], slopeX, slopeY, jacobian, gradient);
        gradientX[j] = gradient[0];
        gradientY[j] = gradient[1];
    }
}

void runErodedGradient(const Arguments& arguments, float* __restrict value, float* __restrict gradientX,
                       float* __restrict gradientY, std::size_t count)
{
    // Precondition: arguments 2 to 4 are uniform. This function does not test it, since it has no
    // operation code or Outputs to fall back with; runBlock decides before calling. With varying
    // arguments it would apply the first point's values to the whole block.
    const Lanes x(arguments, 0, count), y(arguments, 1, count), strength(arguments, 5, count),
        seed(arguments, 6, count);
    const float* pstrength = strength.get();
    float damping[kBlockSize];
    ErodedLanes lanes;
    for (std::size_t j = 0; j < count; ++j) {
        damping[j] = erosionDamping(pstrength[j]);
        // The loop only adds to these sums, so all of them start at zero, the three result rows
        // included.
        lanes.heightSlopeX[j] = lanes.heightSlopeY[j] = 0.0f;
        lanes.slopeX[j] = lanes.slopeY[j] = 0.0f;
        lanes.jacobianXX[j] = lanes.jacobianXY[j] = lanes.jacobianYY[j] = 0.0f;
        value[j] = gradientX[j] = gradientY[j] = 0.0f;
    }
    const float octaves = arguments.data[2][0];
    const float lacunarity = arguments.data[3][0];
    const float gain = arguments.data[4][0];
    float amplitude = 1.0f;
    float frequency = 1.0f;
    const SimplexBlock simplex(x.get(), y.get(), seed.get(), count);
    NoiseParts noise;
    for (int i = 0; i < kMaxFractalIterations && static_cast<float>(i) < octaves; ++i) {
        simplex.computeScaled<kErodedGradientParts>(frequency, &noise);
        // The frequency passed must be the one the noise was just computed at, so both are updated
        // only after this call.
        erodedOctaveGradientLoop(&noise, damping, frequency, amplitude, value, gradientX, gradientY, &lanes, count);
        amplitude *= gain;
        frequency *= lacunarity;
    }
}

template <OctaveShape shape, OpCode code>
void runFractalSumGradient(const Arguments& arguments, const Outputs& o, std::size_t count)
{
    if (!drivesLoopsAlike(arguments))
        return runMultiPointByPoint(code, 6, arguments, o, count);
    const Lanes x(arguments, 0, count), y(arguments, 1, count), seed(arguments, 5, count);
    const float* px = x.get();
    const float* py = y.get();
    const float* pseed = seed.get();
    const float octaves = arguments.data[2][0];
    const float lacunarity = arguments.data[3][0];
    const float gain = arguments.data[4][0];
    // The value and both derivatives are built up by addition. If no octave runs, all three
    // results are zero.
    for (int r = 0; r < 3; ++r)
        std::fill(o.outs[r], o.outs[r] + count, 0.0f);
    float amplitude = 1.0f;
    float frequency = 1.0f;
    const SimplexBlock simplex(px, py, pseed, count);
    NoiseParts noise;
    for (int i = 0; i < kMaxFractalIterations && static_cast<float>(i) < octaves; ++i) {
        // Value, first derivatives and portable noise come from one pass over the cells, so the
        // noise is not evaluated separately for each result.
        simplex.computeScaled<kGradientParts>(frequency, &noise);
        octaveGradientLoop<shape>(&noise, frequency, amplitude, o.outs[0], o.outs[1], o.outs[2], count);
        amplitude *= gain;
        frequency *= lacunarity;
    }
}

// What ridgedmultifractal's and hybridmultifractal's gradients carry per
// point: the height's chain, of snoise, and the derivatives' own, of the
// portable noise that the shader's gradient functions weigh (see
// ridgedMultifractalGradient), each with its weight.
struct MultifractalLanes {
    // The signals are used by the ridged variant alone, and weightX and weightY by the hybrid
    // alone; each leaves the other's arrays unset. The suffix 1 marks the chain of the
    // derivatives, X and Y its derivatives by position.
    float signal[kBlockSize];
    float weight[kBlockSize];
    float signal1[kBlockSize];
    float signalX[kBlockSize];
    float signalY[kBlockSize];
    float weight1[kBlockSize];
    float weightX[kBlockSize];
    float weightY[kBlockSize];
};

// The first octave of ridgedmultifractal with its derivatives: the result and the signals.
ORV_LOOP_FUNCTION void ridgedFirstOctaveGradientLoop(const NoiseParts* __restrict noise,
                                                     const float* __restrict poffset, float* __restrict out,
                                                     float* __restrict outX, float* __restrict outY,
                                                     MultifractalLanes* __restrict lanes, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) {
        const float d[2] = {noise->dx[j], noise->dy[j]};
        const float n1 = noise->portable[j];
        const float n = noise->value[j];
        // The value's chain uses the plain noise, just as runRidgedMultifractal does; everything
        // below with a 1, X or Y uses the portable noise.
        const float ridge = poffset[j] - std::fabs(n);
        const float s = ridge * ridge;
        const float ridge1 = poffset[j] - std::fabs(n1);
        // The derivative of a squared ridge is twice the ridge times the ridge's derivative, which
        // is minus that of the absolute noise. A ridge of 0.75 gives the factor 1.5. No frequency
        // appears, since the first octave is sampled at frequency 1.
        const float sX = 2.0f * ridge1 * -absDerivative(n1, d[0]);
        const float sY = 2.0f * ridge1 * -absDerivative(n1, d[1]);
        // The weights are not set here; the caller starts them at 1.
        lanes->signal[j] = s;
        lanes->signal1[j] = ridge1 * ridge1;
        lanes->signalX[j] = sX;
        lanes->signalY[j] = sY;
        out[j] = s;
        outX[j] = sX;
        outY[j] = sY;
    }
}

// The first octave of hybridmultifractal with its derivatives: the result and the weights.
ORV_LOOP_FUNCTION void hybridFirstOctaveGradientLoop(const NoiseParts* __restrict noise,
                                                     const float* __restrict poffset, float* __restrict out,
                                                     float* __restrict outX, float* __restrict outY,
                                                     MultifractalLanes* __restrict lanes, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) {
        const float d[2] = {noise->dx[j], noise->dy[j]};
        const float n1 = noise->portable[j];
        // The first result doubles as the first weight, so its derivatives are stored twice as
        // well. The offset is added and does not depend on the position, so the noise derivatives
        // pass through unchanged.
        const float r = noise->value[j] + poffset[j];
        out[j] = r;
        lanes->weight[j] = r;
        lanes->weight1[j] = n1 + poffset[j];
        outX[j] = d[0];
        lanes->weightX[j] = d[0];
        outY[j] = d[1];
        lanes->weightY[j] = d[1];
    }
}

// One octave after the first of ridgedmultifractal with its derivatives, for
// the points whose chains are still in their loops (`running` for the
// height's, `running1` for the derivatives').
ORV_LOOP_FUNCTION void ridgedOctaveGradientLoop(const NoiseParts* __restrict noise, const float* __restrict poffset,
                                                const float* __restrict pgain, float frequency, float exponent,
                                                const std::int32_t* __restrict running,
                                                const std::int32_t* __restrict running1, float* __restrict out,
                                                float* __restrict outX, float* __restrict outY,
                                                MultifractalLanes* __restrict lanes, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) {
        const float d[2] = {noise->dx[j], noise->dy[j]};
        const float n1 = noise->portable[j];
        const float n = noise->value[j];
        float w = glsl::clamp(lanes->signal[j] * pgain[j], 0.0f, 1.0f);
        const float ridge = poffset[j] - std::fabs(n);
        const float s = (ridge * ridge) * w;
        const float r = out[j] + s * exponent;
        w *= s;
        // The product is kept unclamped because unitClampDerivative needs to know whether the
        // clamp took hold; the clamped w1 no longer tells.
        const float scaled = lanes->signal1[j] * pgain[j];
        float w1 = glsl::clamp(scaled, 0.0f, 1.0f);
        const float wX = unitClampDerivative(scaled, lanes->signalX[j] * pgain[j]);
        const float wY = unitClampDerivative(scaled, lanes->signalY[j] * pgain[j]);
        const float ridge1 = poffset[j] - std::fabs(n1);
        const float squared = ridge1 * ridge1;
        // Here the noise derivative is multiplied by the frequency, which the first octave did not
        // need.
        const float squaredX = 2.0f * ridge1 * -absDerivative(n1, d[0] * frequency);
        const float squaredY = 2.0f * ridge1 * -absDerivative(n1, d[1] * frequency);
        const float s1 = squared * w1;
        // Product rule for the squared ridge times its weight. With squared 0.5, squaredX 0.2, w1
        // 0.8 and wX 0.3 the result is 0.16 + 0.15 = 0.31.
        const float sX = squaredX * w1 + squared * wX;
        const float sY = squaredY * w1 + squared * wY;
        const float rX = outX[j] + sX * exponent;
        const float rY = outY[j] + sY * exponent;
        // Must follow the product rule above, which needs w1 before it is turned into the weight
        // for the next loop test.
        w1 *= s1;
        // Each chain has its own flag, because the two noises can bring their weights below the
        // threshold in different octaves. The value must stop exactly where the plain operation
        // stops, even if the derivatives go on.
        const bool update = running[j] != 0;
        out[j] = update ? r : out[j];
        lanes->signal[j] = update ? s : lanes->signal[j];
        lanes->weight[j] = update ? w : lanes->weight[j];
        const bool update1 = running1[j] != 0;
        outX[j] = update1 ? rX : outX[j];
        outY[j] = update1 ? rY : outY[j];
        lanes->signal1[j] = update1 ? s1 : lanes->signal1[j];
        lanes->signalX[j] = update1 ? sX : lanes->signalX[j];
        lanes->signalY[j] = update1 ? sY : lanes->signalY[j];
        lanes->weight1[j] = update1 ? w1 : lanes->weight1[j];
    }
}

// One octave after the first of hybridmultifractal with its derivatives.
ORV_LOOP_FUNCTION void hybridOctaveGradientLoop(const NoiseParts* __restrict noise, const float* __restrict poffset,
                                                float frequency, float exponent, float* __restrict out,
                                                float* __restrict outX, float* __restrict outY,
                                                MultifractalLanes* __restrict lanes, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j) {
        const float w = glsl::min(lanes->weight[j], 1.0f);
        // Where the weight is 1 or more, min returns the constant 1, whose derivative is 0. A
        // weight of 1.2 with derivative 0.3 thus contributes w1 = 1 and wX = 0.
        const bool below = lanes->weight1[j] < 1.0f;
        const float w1 = glsl::min(lanes->weight1[j], 1.0f);
        const float wX = below ? lanes->weightX[j] : 0.0f;
        const float wY = below ? lanes->weightY[j] : 0.0f;
        const float d[2] = {noise->dx[j], noise->dy[j]};
        const float n1 = noise->portable[j];
        const float s = (noise->value[j] + poffset[j]) * exponent;
        const float s1 = (n1 + poffset[j]) * exponent;
        // The frequency comes from the chain rule, the exponent from the octave's scaling; the
        // offset adds nothing to the derivative.
        const float sX = d[0] * (frequency * exponent);
        const float sY = d[1] * (frequency * exponent);
        out[j] += w * s;
        // Product rule for w1 * s1: with w1 0.5, wX 0.2, s1 0.4 and sX 0.6 the sum grows by 0.08 +
        // 0.3 = 0.38. The same amount becomes the derivative of the next weight below, as the next
        // weight is this octave's contribution.
        outX[j] += wX * s1 + w1 * sX;
        outY[j] += wY * s1 + w1 * sY;
        lanes->weight[j] = w * s;
        lanes->weight1[j] = w1 * s1;
        lanes->weightX[j] = wX * s1 + w1 * sX;
        lanes->weightY[j] = wY * s1 + w1 * sY;
    }
}

void runRidgedMultifractalGradient(const Arguments& arguments, const Outputs& o, std::size_t count)
{
    if (!drivesLoopsAlike(arguments))
        return runMultiPointByPoint(OpCode::RidgedMultifractalGradient, 8, arguments, o, count);
    const Lanes x(arguments, 0, count), y(arguments, 1, count), offset(arguments, 5, count),
        gain(arguments, 6, count), seed(arguments, 7, count);
    const float* px = x.get();
    const float* py = y.get();
    const float* poffset = offset.get();
    const float* pgain = gain.get();
    const float* pseed = seed.get();
    const float octaves = arguments.data[2][0];
    const float lacunarity = arguments.data[3][0];
    const float h = arguments.data[4][0];
    // The restrict pointers carry the promise that the three result rows are distinct.
    float* __restrict out = o.outs[0];
    float* __restrict outX = o.outs[1];
    float* __restrict outY = o.outs[2];

    MultifractalLanes lanes;
    std::int32_t running[kBlockSize];
    std::int32_t running1[kBlockSize];
    const SimplexBlock simplex(px, py, pseed, count);
    NoiseParts noise;
    // The first octave runs unscaled and fills signals and results; the weights and flags set
    // afterwards complete the state that the loop relies on.
    simplex.compute<kGradientParts>(&noise);
    ridgedFirstOctaveGradientLoop(&noise, poffset, out, outX, outY, &lanes, count);
    for (std::size_t j = 0; j < count; ++j) {
        lanes.weight[j] = lanes.weight1[j] = 1.0f;
        running[j] = running1[j] = 1;
    }
    float frequency = lacunarity;
    for (int i = 1; i < kMaxFractalIterations && static_cast<float>(i) < octaves; ++i) {
        std::int32_t anyRunning = 0;
        for (std::size_t j = 0; j < count; ++j) {
            running[j] = running[j] & static_cast<std::int32_t>(lanes.weight[j] > 0.001f);
            running1[j] = running1[j] & static_cast<std::int32_t>(lanes.weight1[j] > 0.001f);
            // The loop must go on while either chain is running at some point: stopping when the
            // values are done would cut off derivatives that still change.
            anyRunning |= running[j] | running1[j];
        }
        if (!anyRunning)
            break;
        const float exponent = glsl::pow(glsl::pow(lacunarity, static_cast<float>(i)), -h);
        simplex.computeScaled<kGradientParts>(frequency, &noise);
        // Receives the flags as just updated, so a point whose weight fell to 0.001 or less in the
        // last octave is already held back in this one.
        ridgedOctaveGradientLoop(&noise, poffset, pgain, frequency, exponent, running, running1, out, outX, outY,
                                 &lanes, count);
        frequency *= lacunarity;
    }
}

void runHybridMultifractalGradient(const Arguments& arguments, const Outputs& o, std::size_t count)
{
    if (!drivesLoopsAlike(arguments))
        return runMultiPointByPoint(OpCode::HybridMultifractalGradient, 7, arguments, o, count);
    const Lanes x(arguments, 0, count), y(arguments, 1, count), offset(arguments, 5, count),
        seed(arguments, 6, count);
    const float* px = x.get();
    const float* py = y.get();
    const float* poffset = offset.get();
    const float* pseed = seed.get();
    const float octaves = arguments.data[2][0];
    const float lacunarity = arguments.data[3][0];
    const float h = arguments.data[4][0];
    float* __restrict out = o.outs[0];
    float* __restrict outX = o.outs[1];
    float* __restrict outY = o.outs[2];

    MultifractalLanes lanes;
    const SimplexBlock simplex(px, py, pseed, count);
    NoiseParts noise;
    simplex.compute<kGradientParts>(&noise);
    // Sets both weights and their derivatives, which is all the state the hybrid loop carries; the
    // signals stay unset.
    hybridFirstOctaveGradientLoop(&noise, poffset, out, outX, outY, &lanes, count);
    float frequency = lacunarity;
    for (int i = 1; i < kMaxFractalIterations && static_cast<float>(i) < octaves; ++i) {
        const float exponent = glsl::pow(glsl::pow(lacunarity, static_cast<float>(i)), -h);
        // The noise is overwritten for each octave. What earlier octaves contribute survives only
        // in the result rows and the weights.
        simplex.computeScaled<kGradientParts>(frequency, &noise);
        hybridOctaveGradientLoop(&noise, poffset, frequency, exponent, out, outX, outY, &lanes, count);
        frequency *= lacunarity;
    }
}

} // namespace

void runBlock(const Program& program, float* scratch, std::size_t pitch, std::size_t count)
{
    // The fixed-size buffers of the operations hold kBlockSize floats, and a count above the pitch
    // would run one row into the next. The check is absent where NDEBUG is defined, so callers
    // must keep to these limits themselves.
    assert(count >= 1 && count <= kBlockSize && count <= pitch);
    const float* constants = program.getConstants().data();
    // The operations run in program order and leave their results in the scratch rows, so an
    // operation must come after those whose results it reads.
    for (const Operation& operation : program.getOperations()) {
        Arguments arguments;
        for (std::size_t a = 0; a < operation.argumentCount; ++a) {
            const Operand& operand = operation.arguments[a];
            arguments.uniform[a] = operand.isConstant;
            // Row r begins at r * pitch: with a pitch of 64, row 3 begins at float 192. A constant
            // points straight into the program's table and takes no row.
            arguments.data[a] = operand.isConstant ? constants + operand.index : scratch + operand.index * pitch;
        }
        // This row must not be one of the operation's own varying arguments: the loops take it as
        // restrict, and several write to it before they have read all their inputs.
        float* out = scratch + operation.result * pitch;
        // Cleared first, so that the entries without a result are null instead of indeterminate.
        Outputs outputs{};
        for (std::size_t r = 0; r < operation.resultCount; ++r)
            outputs.outs[r] = scratch + operation.getResult(r) * pitch;
        // There is no default: an operation code without a case would leave its result rows as
        // they were. A new code needs its case here, with the arity that its Pointwise
        // specialisation takes.
        switch (operation.code) {
        case OpCode::Add:
            dispatchPointwise<OpCode::Add, 2>(arguments, out, count);
            break;
        case OpCode::Sub:
            dispatchPointwise<OpCode::Sub, 2>(arguments, out, count);
            break;
        case OpCode::Mul:
            dispatchPointwise<OpCode::Mul, 2>(arguments, out, count);
            break;
        case OpCode::Mod:
            dispatchPointwise<OpCode::Mod, 2>(arguments, out, count);
            break;
        case OpCode::Abs:
            dispatchPointwise<OpCode::Abs, 1>(arguments, out, count);
            break;
        case OpCode::Min:
            dispatchPointwise<OpCode::Min, 2>(arguments, out, count);
            break;
        case OpCode::Max:
            dispatchPointwise<OpCode::Max, 2>(arguments, out, count);
            break;
        case OpCode::Clamp:
            dispatchPointwise<OpCode::Clamp, 3>(arguments, out, count);
            break;
        case OpCode::Step:
            dispatchPointwise<OpCode::Step, 2>(arguments, out, count);
            break;
        case OpCode::Smoothstep:
            dispatchPointwise<OpCode::Smoothstep, 3>(arguments, out, count);
            break;
        case OpCode::Mix:
            dispatchPointwise<OpCode::Mix, 3>(arguments, out, count);
            break;
        case OpCode::Noise:
            runNoise(arguments, out, count);
            break;
        case OpCode::Fbm:
            runFractalSum<OctaveShape::Plain, OpCode::Fbm>(arguments, out, count);
            break;
        case OpCode::RidgedMultifractal:
            runRidgedMultifractal(arguments, out, count);
            break;
        case OpCode::HybridMultifractal:
            runHybridMultifractal(arguments, out, count);
            break;
        case OpCode::Div:
            dispatchPointwise<OpCode::Div, 2>(arguments, out, count);
            break;
        case OpCode::Pow:
            dispatchPointwise<OpCode::Pow, 2>(arguments, out, count);
            break;
        case OpCode::Sqrt:
            dispatchPointwise<OpCode::Sqrt, 1>(arguments, out, count);
            break;
        case OpCode::Exp:
            dispatchPointwise<OpCode::Exp, 1>(arguments, out, count);
            break;
        case OpCode::Log:
            dispatchPointwise<OpCode::Log, 1>(arguments, out, count);
            break;
        case OpCode::Sin:
            dispatchPointwise<OpCode::Sin, 1>(arguments, out, count);
            break;
        case OpCode::Cos:
            dispatchPointwise<OpCode::Cos, 1>(arguments, out, count);
            break;
        case OpCode::Floor:
            dispatchPointwise<OpCode::Floor, 1>(arguments, out, count);
            break;
        case OpCode::Ceil:
            dispatchPointwise<OpCode::Ceil, 1>(arguments, out, count);
            break;
        case OpCode::Sign:
            dispatchPointwise<OpCode::Sign, 1>(arguments, out, count);
            break;
        case OpCode::UnitComponent:
            dispatchPointwise<OpCode::UnitComponent, 2>(arguments, out, count);
            break;
        case OpCode::Terrace:
            dispatchPointwise<OpCode::Terrace, 3>(arguments, out, count);
            break;
        case OpCode::Bias:
            dispatchPointwise<OpCode::Bias, 2>(arguments, out, count);
            break;
        case OpCode::Gain:
            dispatchPointwise<OpCode::Gain, 2>(arguments, out, count);
            break;
        case OpCode::Noise3:
            runNoise3(arguments, out, count);
            break;
        case OpCode::CellularF1:
            runCellular<false>(arguments, out, count);
            break;
        case OpCode::CellularF2:
            runCellular<true>(arguments, out, count);
            break;
        case OpCode::Billow:
            runFractalSum<OctaveShape::Billow, OpCode::Billow>(arguments, out, count);
            break;
        case OpCode::Turbulence:
            runFractalSum<OctaveShape::Turbulence, OpCode::Turbulence>(arguments, out, count);
            break;
        case OpCode::WarpX:
            runWarp<false>(arguments, out, count);
            break;
        case OpCode::WarpY:
            runWarp<true>(arguments, out, count);
            break;
        case OpCode::NoiseGradient:
            runNoiseGradient(arguments, outputs, count);
            break;
        case OpCode::Noise3Gradient:
            runNoise3Gradient(arguments, outputs, count);
            break;
        case OpCode::CellularF1Gradient:
            runCellularGradient<false>(arguments, outputs, count);
            break;
        case OpCode::CellularF2Gradient:
            runCellularGradient<true>(arguments, outputs, count);
            break;
        case OpCode::FbmGradient:
            runFractalSumGradient<OctaveShape::Plain, OpCode::FbmGradient>(arguments, outputs, count);
            break;
        case OpCode::BillowGradient:
            runFractalSumGradient<OctaveShape::Billow, OpCode::BillowGradient>(arguments, outputs, count);
            break;
        case OpCode::TurbulenceGradient:
            runFractalSumGradient<OctaveShape::Turbulence, OpCode::TurbulenceGradient>(arguments, outputs, count);
            break;
        case OpCode::RidgedMultifractalGradient:
            runRidgedMultifractalGradient(arguments, outputs, count);
            break;
        case OpCode::HybridMultifractalGradient:
            runHybridMultifractalGradient(arguments, outputs, count);
            break;
        case OpCode::MinDerivative:
            // With four arguments this instantiates sixteen loops, one for each combination of
            // constant and varying.
            dispatchPointwise<OpCode::MinDerivative, 4>(arguments, out, count);
            break;
        case OpCode::MaxDerivative:
            dispatchPointwise<OpCode::MaxDerivative, 4>(arguments, out, count);
            break;
        case OpCode::AbsDerivative:
            dispatchPointwise<OpCode::AbsDerivative, 2>(arguments, out, count);
            break;
        case OpCode::SmoothstepSlope:
            dispatchPointwise<OpCode::SmoothstepSlope, 3>(arguments, out, count);
            break;
        case OpCode::TerraceSlope:
            dispatchPointwise<OpCode::TerraceSlope, 3>(arguments, out, count);
            break;
        case OpCode::BiasSlope:
            dispatchPointwise<OpCode::BiasSlope, 2>(arguments, out, count);
            break;
        case OpCode::GainSlope:
            dispatchPointwise<OpCode::GainSlope, 2>(arguments, out, count);
            break;
        case OpCode::Eroded:
            runEroded(arguments, out, count);
            break;
        case OpCode::ErodedGradient:
            // The choice made inside the other fractal functions is made here, because
            // runErodedGradient takes the three rows directly as restrict parameters and relies on
            // uniform loop arguments.
            if (drivesLoopsAlike(arguments))
                runErodedGradient(arguments, outputs.outs[0], outputs.outs[1], outputs.outs[2], count);
            else
                runMultiPointByPoint(OpCode::ErodedGradient, 7, arguments, outputs, count);
            break;
        }
    }
}

} // namespace orv::cpu::ORV_CPU_ISA
