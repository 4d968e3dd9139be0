#pragma once

#include "cpu/glslmath.h"

// The noise library of the generated shaders, transcribed for float32
// operation for operation: the same constants rounded to float, the same
// order of every sum and product, the same loops and comparisons. Nothing may
// be reassociated or fused into FMA, which is why the library is compiled with
// -ffp-contract=off and never with -ffast-math.

namespace orv::cpu {

/// The fractal loops stop after this many iterations, wherever the octave
/// count lies. A shader's int counter never ends a loop whose count reaches
/// 2^31; long before that every octave's frequency has overflowed.
constexpr int kMaxFractalIterations = 1024;

namespace detail {

ORV_CPU_INLINE float mod289(float x) { return x - glsl::floor(x * (1.0f / 289.0f)) * 289.0f; }

ORV_CPU_INLINE float permute(float x) { return mod289(((x * 34.0f) + 1.0f) * x); }

// mod289 of an integer below 2^23 in magnitude and permute of one below 703,
// as snoise's hashes are for coordinates below 2^22 and integer seeds up to
// 400: each product and sum is then exact, so a fused multiply-add gives the
// same bits (the tests try every such integer) with one instruction for two.
// twiceLess1(x) is 2 x - 1 for a fraction x (0 to 1, or NaN): 2 x is exact,
// so fused or not, the subtraction's is the one rounding.
#ifdef __FMA__
constexpr bool kFusedIntegerHashes = true;
ORV_CPU_INLINE float mod289OfInteger(float x) { return __builtin_fmaf(-glsl::floor(x * (1.0f / 289.0f)), 289.0f, x); }
ORV_CPU_INLINE float permuteOfInteger(float x) { return mod289OfInteger(__builtin_fmaf(x, 34.0f, 1.0f) * x); }
ORV_CPU_INLINE float twiceLess1(float x) { return __builtin_fmaf(x, 2.0f, -1.0f); }
#else
constexpr bool kFusedIntegerHashes = false;
ORV_CPU_INLINE float mod289OfInteger(float x) { return mod289(x); }
ORV_CPU_INLINE float permuteOfInteger(float x) { return permute(x); }
ORV_CPU_INLINE float twiceLess1(float x) { return 2.0f * x - 1.0f; }
#endif
/// The limits of the coordinates and seeds for mod289OfInteger and permuteOfInteger.
constexpr float kIntegerHashCoordinateLimit = 4194304.0f; // 2^22
constexpr float kIntegerHashSeedLimit = 400.0f;

// mod289 and permute, with `integers` of integers within those limits.
template <bool integers>
ORV_CPU_INLINE float mod289Of(float x)
{
    return integers ? mod289OfInteger(x) : mod289(x);
}
template <bool integers>
ORV_CPU_INLINE float permuteOf(float x)
{
    return integers ? permuteOfInteger(x) : permute(x);
}

// The hash of the corner at offset (cx, cy, cz) from the cell (ix, iy, iz)
// of snoise3d, the seed added once the corner's hash is known.
ORV_CPU_INLINE float simplex3dHash(float ix, float iy, float iz, float cx, float cy, float cz, float seed)
{
    return permute(permute(permute(permute(iz + cz) + iy + cy) + ix + cx) + seed);
}

// The gradient of a corner of snoise3d from the corner's hash `p`: 7x7
// points over a square, in sevenths, folded onto an octahedron, normalised.
struct Simplex3dGradient {
    float x, y, z;
};

ORV_CPU_INLINE Simplex3dGradient simplex3dGradient(float p)
{
    constexpr float n_ = 0.142857142857f; // 1.0/7.0
    const float j = p - 49.0f * glsl::floor(p * n_ * n_);
    const float xs = glsl::floor(j * n_);
    const float ys = glsl::floor(j - 7.0f * xs);
    const float x = xs * 2.0f - 6.5f;
    const float y = ys * 2.0f - 6.5f;
    const float h = 7.0f - std::fabs(x) - std::fabs(y);
    // b = (x, y), s = step(0, b) * 2 - 1, sh = -step(h, 0): a = b + 7 * s * sh.
    const float sh = -glsl::step(h, 0.0f);
    const float ax = (x + 7.0f * (glsl::step(0.0f, x) * 2.0f - 1.0f) * sh) * n_;
    const float ay = (y + 7.0f * (glsl::step(0.0f, y) * 2.0f - 1.0f) * sh) * n_;
    const float az = h * n_;
    const float norm = 1.79284291400159f - 0.85373472095314f * ((ax * ax + ay * ay) + az * az);
    return {ax * norm, ay * norm, az * norm};
}

// One corner's term of snoise3d: its gradient g times the falloff m^4 at
// the offset (dx, dy, dz) from the corner, which is 0 from a squared
// distance of 0.5 on, so that the noise is continuous across the faces of
// the simplices. With `derivative`, the parts of the term's derivative with
// respect to the offset (that of the position: the corner is constant) into
// derivative[0 ... 4]: w and s of w d + s g, and g.
ORV_CPU_INLINE float simplex3dCorner(const Simplex3dGradient& g, float dx, float dy, float dz,
                                     float* derivative = nullptr)
{
    const float falloff = glsl::max(0.5f - ((dx * dx + dy * dy) + dz * dz), 0.0f);
    const float m = falloff * falloff;
    const float dotted = (g.x * dx + g.y * dy) + g.z * dz;
    if (derivative) {
        // d(m^2 g.d) = m^2 g - 8 falloff^3 (g.d) d: the corner's w and s of
        // w d + s g, 0 beyond the falloff, and its g.
        derivative[0] = ((-8.0f * m) * falloff) * dotted;
        derivative[1] = m * m;
        derivative[2] = g.x;
        derivative[3] = g.y;
        derivative[4] = g.z;
    }
    return (m * m) * dotted;
}

// What the rows of cellular2d's search share: the columns' hashes and x
// offsets (west, centre, east) and the position's cell.
struct CellularRow {
    float columnW, columnC, columnE;
    float dxW, dxC, dxE;
    float cellY, inCellY, jitter, seed;
};

// Keeps the two smallest squared distances of cellular2d, nearest first:
// f2 = min(f2, max(f1, d)), f1 = min(f1, d), as one compare each (the
// vectoriser takes no mixed masks of the NaN-aware min and max; what min and
// max give for NaN, GLSL leaves undefined).
ORV_CPU_INLINE void keepNearest(float d, float& f1, float& f2)
{
    const float farther = d < f1 ? f1 : d;
    f2 = farther < f2 ? farther : f2;
    f1 = d < f1 ? d : f1;
}

// The distances alone.
struct NearestDistances {
    float f1 = 1e38f;
    float f2 = 1e38f;

    ORV_CPU_INLINE void keep(float d, float, float, float, float) { keepNearest(d, f1, f2); }
};

// The distances and, for each, the offset (fx, fy) from the position to its
// feature point and the feature point's jitter direction (hx, hy), chosen by
// the same compares as the distances.
struct NearestFeatures {
    float f1 = 1e38f;
    float f2 = 1e38f;
    float first[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float second[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    ORV_CPU_INLINE void keep(float d, float fx, float fy, float hx, float hy)
    {
        const float candidate[4] = {fx, fy, hx, hy};
        const bool nearer = d < f1;
        const float farther = nearer ? f1 : d;
        const bool secondNearer = farther < f2;
        for (int k = 0; k < 4; ++k) {
            const float fartherPart = nearer ? first[k] : candidate[k];
            second[k] = secondNearer ? fartherPart : second[k];
            first[k] = nearer ? candidate[k] : first[k];
        }
        keepNearest(d, f1, f2);
    }
};

template <typename Nearest>
ORV_CPU_INLINE void searchCellularCell(const CellularRow& row, float column, float dx, float j, float dy,
                                       Nearest& nearest)
{
    const float p = permute(permute(column + row.cellY + j) + row.seed);
    const float hx = p * (1.0f / 289.0f) - 0.5f;
    const float hy = permute(p) * (1.0f / 289.0f) - 0.5f;
    const float fx = dx + row.jitter * hx;
    const float fy = dy + row.jitter * hy;
    nearest.keep(fx * fx + fy * fy, fx, fy, hx, hy);
}

// The row of cells at `j` from the position's, west to east.
template <typename Nearest>
ORV_CPU_INLINE void searchCellularRow(const CellularRow& row, float j, Nearest& nearest)
{
    const float dy = j + 0.5f - row.inCellY;
    searchCellularCell(row, row.columnW, row.dxW, j, dy, nearest);
    searchCellularCell(row, row.columnC, row.dxC, j, dy, nearest);
    searchCellularCell(row, row.columnE, row.dxE, j, dy, nearest);
}

// The 3x3 cells around the position.
template <typename Nearest>
ORV_CPU_INLINE void searchCellular(float posX, float posY, float jitter, float seed, Nearest& nearest)
{
    float cellX = glsl::floor(posX);
    float cellY = glsl::floor(posY);
    const float inCellX = posX - cellX;
    const float inCellY = posY - cellY;
    cellX = mod289(cellX);
    cellY = mod289(cellY);
    // The columns' hashes and x offsets, for the cells at -1, 0 and 1.
    const float columnW = permute(cellX + -1.0f);
    const float columnC = permute(cellX + 0.0f);
    const float columnE = permute(cellX + 1.0f);
    const float dxW = -1.0f + 0.5f - inCellX;
    const float dxC = 0.0f + 0.5f - inCellX;
    const float dxE = 1.0f + 0.5f - inCellX;
    const CellularRow row{columnW, columnC, columnE, dxW, dxC, dxE, cellY, inCellY, jitter, seed};
    searchCellularRow(row, -1.0f, nearest);
    searchCellularRow(row, 0.0f, nearest);
    searchCellularRow(row, 1.0f, nearest);
}

// The derivatives of a distance `f` to a feature point at offset (fx, fy),
// jittered along (hx, hy): -(fx, fy) / f with respect to the position, (fx hx +
// fy hy) / f with respect to the jitter; 0 at distance 0.
ORV_CPU_INLINE void featureDistanceDerivative(float f, const float* feature, float* derivative)
{
    const bool away = f > 0.0f;
    const float divisor = away ? f : 1.0f;
    derivative[0] = away ? -feature[0] / divisor : 0.0f;
    derivative[1] = away ? -feature[1] / divisor : 0.0f;
    derivative[2] = away ? (feature[0] * feature[2] + feature[1] * feature[3]) / divisor : 0.0f;
}

} // namespace detail

namespace detail {

// The upper 12 bits of snoise's C.x and the rest: simplex2dDerivative's
// products of an integer corner sum with the upper part are exact while the
// sum stays below 4096 in magnitude (noise positions up to about 2000).
constexpr float kSimplexSkewUpper = 0.2113037109375f;
constexpr float kSimplexSkewLower = 2.11596489e-05f;

// The derivatives of snoise's value m^2 g.d with the corners, cells and
// gradient vectors of the height's (ix, iy the cell, i1 the middle
// corner's step), but each corner's offset taken from the corner itself as
// the shader's orv_id_gradient_snoise_portable does, v - c + (c.x + c.y) * C.x
// with C.x split in two: every GPU computes them alike, where the height's
// dot products and x0 + C.x - i1 may be regrouped, by a rounding of the
// position's size that the gradient of a high octave multiplies by its
// frequency. A corner's offset is the same from either cell beside it and
// the corner one cell does not share lies at the falloff's edge, so that a
// GPU may pick the neighbouring cell or diagonal where they meet.
struct SimplexCorners {
    float ix, iy, i1x, i1y;
    float a0[3], h[3], norm[3];
};

ORV_CPU_INLINE void simplex2dDerivative(float vx, float vy, const SimplexCorners& c, float* derivative,
                                        float* hessian, float* value)
{
    constexpr float Gh = kSimplexSkewUpper;
    constexpr float Gl = kSimplexSkewLower;
    const float s0 = c.ix + c.iy;
    const float s1 = s0 + 1.0f;
    const float s2 = s0 + 2.0f;
    const float dx[3] = {((vx - c.ix) + s0 * Gh) + s0 * Gl, ((vx - (c.ix + c.i1x)) + s1 * Gh) + s1 * Gl,
                         ((vx - (c.ix + 1.0f)) + s2 * Gh) + s2 * Gl};
    const float dy[3] = {((vy - c.iy) + s0 * Gh) + s0 * Gl, ((vy - (c.iy + c.i1y)) + s1 * Gh) + s1 * Gl,
                         ((vy - (c.iy + 1.0f)) + s2 * Gh) + s2 * Gl};
    float t[3], t2[3], g[3];
    for (int k = 0; k < 3; ++k) {
        t[k] = glsl::max(0.5f - (dx[k] * dx[k] + dy[k] * dy[k]), 0.0f);
        t2[k] = t[k] * t[k];
        g[k] = c.a0[k] * dx[k] + c.h[k] * dy[k];
    }
    float q[3];
    for (int k = 0; k < 3; ++k)
        q[k] = (c.norm[k] * t2[k]) * t2[k];
    if (value)
        *value = 130.0f * ((q[0] * g[0] + q[1] * g[1]) + q[2] * g[2]);
    if (derivative) {
        // d(norm t^4 g) = norm (t^4 (a0, h) - 8 t^3 g d), t 0 beyond the
        // falloff; summed in the order of the shader's function.
        float w[3];
        for (int k = 0; k < 3; ++k)
            w[k] = c.norm[k] * (((-8.0f * t2[k]) * t[k]) * g[k]);
        derivative[0] = 130.0f * (((((w[0] * dx[0] + w[1] * dx[1]) + w[2] * dx[2]) + q[0] * c.a0[0]) + q[1] * c.a0[1]) +
                                  q[2] * c.a0[2]);
        derivative[1] = 130.0f * (((((w[0] * dy[0] + w[1] * dy[1]) + w[2] * dy[2]) + q[0] * c.h[0]) + q[1] * c.h[1]) +
                                  q[2] * c.h[2]);
    }
    if (hessian) {
        // Each corner's norm (48 t^2 g d d' - 8 t^3 ((a0, h) d' + d (a0, h)' +
        // g I)), in the order of the shader's orv_id_hessian_snoise.
        float curve[3], bend[3];
        for (int k = 0; k < 3; ++k) {
            curve[k] = c.norm[k] * (48.0f * t2[k] * g[k]);
            bend[k] = c.norm[k] * ((-8.0f * t2[k]) * t[k]);
        }
        const float curveXX = (curve[0] * (dx[0] * dx[0]) + curve[1] * (dx[1] * dx[1])) + curve[2] * (dx[2] * dx[2]);
        const float curveXY = (curve[0] * (dx[0] * dy[0]) + curve[1] * (dx[1] * dy[1])) + curve[2] * (dx[2] * dy[2]);
        const float curveYY = (curve[0] * (dy[0] * dy[0]) + curve[1] * (dy[1] * dy[1])) + curve[2] * (dy[2] * dy[2]);
        float termXX[3], termXY[3], termYY[3];
        for (int k = 0; k < 3; ++k) {
            termXX[k] = bend[k] * ((2.0f * c.a0[k]) * dx[k] + g[k]);
            termXY[k] = bend[k] * (c.a0[k] * dy[k] + c.h[k] * dx[k]);
            termYY[k] = bend[k] * ((2.0f * c.h[k]) * dy[k] + g[k]);
        }
        const float bendXX = (termXX[0] + termXX[1]) + termXX[2];
        const float bendXY = (termXY[0] + termXY[1]) + termXY[2];
        const float bendYY = (termYY[0] + termYY[1]) + termYY[2];
        hessian[0] = 130.0f * (curveXX + bendXX);
        hessian[1] = 130.0f * (curveXY + bendXY);
        hessian[2] = 130.0f * (curveYY + bendYY);
    }
}

// snoise in three stages: the position's simplex cell, the seed added to the
// cell's hashes, and the sum of the corners' terms. simplex2d runs them one
// after the other for a point; the block loops run each as a loop of its own
// over a block's points, so that both compute the same operations in the same
// order. A cell holds the offset from the first corner, whether the middle
// corner is a step along x (1) or along y (0), and the three corners' hashes,
// permuted with the seed once seedSimplexCell ran.
struct SimplexCell {
    float x0x, x0y;
    float i1x;
    float hashX, hashY, hashZ;
};

// The position and its cell's first corner (before mod289), from which the
// derivative of the gradient functions takes the corners' offsets.
struct SimplexLattice {
    float vx, vy;
    float ix, iy;
};

// With `integers`, the coordinates are below kIntegerHashCoordinateLimit in
// magnitude.
template <bool integers = false>
ORV_CPU_INLINE SimplexCell simplex2dCell(float vx, float vy, SimplexLattice* lattice = nullptr)
{
    constexpr float Cx = 0.211324865405187f; // (3.0-sqrt(3.0))/6.0
    constexpr float Cy = 0.366025403784439f; // 0.5*(sqrt(3.0)-1.0)

    // First corner
    const float vDotC = vx * Cy + vy * Cy;
    float ix = glsl::floor(vx + vDotC);
    float iy = glsl::floor(vy + vDotC);
    const float iDotC = ix * Cx + iy * Cx;
    const float x0x = vx - ix + iDotC;
    const float x0y = vy - iy + iDotC;
    if (lattice)
        *lattice = {vx, vy, ix, iy};

    // Other corners
    const bool xFirst = x0x > x0y;
    const float i1x = xFirst ? 1.0f : 0.0f;

    // Permutations. The shader's `+ 0.0` terms are left out: adding +0.0
    // changes -0.0 alone, which neither mod289 nor a sum of its results gives
    // (x - y is -0.0 only for x = -0.0, y = +0.0; mod289(-0.0) is -0.0 - -0.0).
    // With `integers`, mod289 gives integers from -1 to 289 and permute from 0
    // to 288, which keeps every next permutation's argument below 703.
    ix = mod289Of<integers>(ix);
    iy = mod289Of<integers>(iy);
    const float rowHash = permuteOf<integers>(iy);
    const float nextRowHash = permuteOf<integers>(iy + 1.0f);
    // i1y is 0 or 1, so permute(iy + i1y) is one of the two above.
    const float middleRowHash = xFirst ? rowHash : nextRowHash;
    return {x0x,
            x0y,
            i1x,
            permuteOf<integers>(rowHash + ix),
            permuteOf<integers>(middleRowHash + ix + i1x),
            permuteOf<integers>(nextRowHash + ix + 1.0f)};
}

// With `integers`, the seed is an integer no larger than
// kIntegerHashSeedLimit in magnitude.
template <bool integers = false>
ORV_CPU_INLINE SimplexCell seedSimplexCell(SimplexCell cell, float seed)
{
    cell.hashX = permuteOf<integers>(cell.hashX + seed);
    cell.hashY = permuteOf<integers>(cell.hashY + seed);
    cell.hashZ = permuteOf<integers>(cell.hashZ + seed);
    return cell;
}

// A corner's gradient (a0, h) from its seeded hash, and the norm that
// normalises it implicitly by scaling the corner's term: 41 points uniformly
// over a line, mapped onto a diamond.
struct SimplexGradient {
    float a0, h, norm;
};

ORV_CPU_INLINE SimplexGradient simplex2dGradient(float hash)
{
    constexpr float Cw = 0.024390243902439f; // 1.0 / 41.0
    constexpr float kNormBase = 1.79284291400159f;
    constexpr float kNormScale = 0.85373472095314f;
    const float x = twiceLess1(glsl::fract(hash * Cw));
    const float h = std::fabs(x) - 0.5f;
    const float a0 = x - glsl::floor(x + 0.5f);
    return {a0, h, kNormBase - kNormScale * (a0 * a0 + h * h)};
}

// snoise from its seeded cell; with `slope` its derivative with respect to v
// as erodedfbm2d's height takes it (the shader's orv_id_gradient_snoise: the
// height's offsets) into slope[0] and [1], and, given the `lattice`, with
// `derivative` the same as the gradient functions take it
// (simplex2dDerivative), with `hessian` their second derivatives and with
// `portable` the noise at simplex2dDerivative's offsets, what the derivative
// rules of the gradient functions weigh. The corners and their gradients are
// constant, the offsets from them move with v.
ORV_CPU_INLINE float simplex2dCellValue(const SimplexCell& cell, const SimplexLattice* lattice = nullptr,
                                        float* slope = nullptr, float* derivative = nullptr, float* hessian = nullptr,
                                        float* portable = nullptr)
{
    constexpr float Cx = 0.211324865405187f;
    constexpr float Cz = -0.577350269189626f; // -1.0 + 2.0 * C.x
    const float x0x = cell.x0x;
    const float x0y = cell.x0y;
    const float i1y = 1.0f - cell.i1x; // exactly: i1x is 0 or 1
    const float offsetX[3] = {x0x, (x0x + Cx) - cell.i1x, x0x + Cz};
    const float offsetY[3] = {x0y, (x0y + Cx) - i1y, x0y + Cz};
    const float hashes[3] = {cell.hashX, cell.hashY, cell.hashZ};
    SimplexGradient gradients[3];
    float falloff[3], squared[3], g[3], terms[3];
    for (int k = 0; k < 3; ++k) {
        falloff[k] = glsl::max(0.5f - (offsetX[k] * offsetX[k] + offsetY[k] * offsetY[k]), 0.0f);
        squared[k] = falloff[k] * falloff[k];
        gradients[k] = simplex2dGradient(hashes[k]);
        g[k] = gradients[k].a0 * offsetX[k] + gradients[k].h * offsetY[k];
        terms[k] = ((squared[k] * squared[k]) * gradients[k].norm) * g[k];
    }
    if (slope) {
        // d(norm f^4 g) = norm (f^4 (a0, h) - 8 f^3 g x), f 0 beyond the
        // falloff; summed in the order of the shader's gradient of snoise.
        float w[3], q[3];
        for (int k = 0; k < 3; ++k) {
            w[k] = gradients[k].norm * (((-8.0f * squared[k]) * falloff[k]) * g[k]);
            q[k] = (gradients[k].norm * squared[k]) * squared[k];
        }
        slope[0] = 130.0f * (((((w[0] * offsetX[0] + w[1] * offsetX[1]) + w[2] * offsetX[2]) + q[0] * gradients[0].a0) +
                              q[1] * gradients[1].a0) +
                             q[2] * gradients[2].a0);
        slope[1] = 130.0f * (((((w[0] * offsetY[0] + w[1] * offsetY[1]) + w[2] * offsetY[2]) + q[0] * gradients[0].h) +
                              q[1] * gradients[1].h) +
                             q[2] * gradients[2].h);
    }
    if (lattice && (derivative || hessian || portable)) {
        SimplexCorners corners{lattice->ix, lattice->iy, cell.i1x, i1y, {}, {}, {}};
        for (int k = 0; k < 3; ++k) {
            corners.a0[k] = gradients[k].a0;
            corners.h[k] = gradients[k].h;
            corners.norm[k] = gradients[k].norm;
        }
        simplex2dDerivative(lattice->vx, lattice->vy, corners, derivative, hessian, portable);
    }
    return 130.0f * ((terms[0] + terms[1]) + terms[2]);
}

// snoise and what simplex2dCellValue computes beside it, at v.
ORV_CPU_INLINE float simplex2d(float vx, float vy, float seed, float* slope, float* derivative = nullptr,
                               float* hessian = nullptr, float* portable = nullptr)
{
    SimplexLattice lattice;
    const SimplexCell cell = seedSimplexCell(simplex2dCell(vx, vy, &lattice), seed);
    return simplex2dCellValue(cell, &lattice, slope, derivative, hessian, portable);
}

} // namespace detail

/// snoise(v, seed): 2D simplex noise with the seed added to the permuted
/// corner hashes and permuted once more.
ORV_CPU_INLINE float snoise(float vx, float vy, float seed) { return detail::simplex2d(vx, vy, seed, nullptr); }

/// snoise with its derivative with respect to v into slope[0] and [1] as
/// erodedfbm2d's height takes it.
ORV_CPU_INLINE float snoiseSlope(float vx, float vy, float seed, float* slope)
{
    return detail::simplex2d(vx, vy, seed, slope);
}

/// snoise with its derivative with respect to v into derivative[0] and [1]
/// as the gradient functions take it, and with `portable` the noise that
/// their derivative rules weigh (the shader's
/// orv_id_gradient_snoise_portable, which the same GPU may compute otherwise
/// than snoise by a rounding).
ORV_CPU_INLINE float snoiseGradient(float vx, float vy, float seed, float* derivative, float* portable = nullptr)
{
    return detail::simplex2d(vx, vy, seed, nullptr, derivative, nullptr, portable);
}

/// snoise with its slope as erodedfbm2d's height takes it, and its derivative,
/// second derivatives (xx, xy, yy) with respect to v and portable noise as the
/// gradient functions take them.
ORV_CPU_INLINE float snoiseHessian(float vx, float vy, float seed, float* slope, float* derivative, float* hessian,
                                   float* portable)
{
    return detail::simplex2d(vx, vy, seed, slope, derivative, hessian, portable);
}


namespace detail {

// snoise3d, and with `derivative` its derivative with respect to v into
// derivative[0 ... 2].
ORV_CPU_INLINE float simplex3d(float vx, float vy, float vz, float seed, float* derivative)
{
    using detail::mod289;
    using detail::permute;
    constexpr float Cx = 1.0f / 6.0f;
    constexpr float Cy = 1.0f / 3.0f;

    // First corner
    const float vDotC = (vx * Cy + vy * Cy) + vz * Cy;
    float ix = glsl::floor(vx + vDotC);
    float iy = glsl::floor(vy + vDotC);
    float iz = glsl::floor(vz + vDotC);
    const float iDotC = (ix * Cx + iy * Cx) + iz * Cx;
    const float x0x = vx - ix + iDotC;
    const float x0y = vy - iy + iDotC;
    const float x0z = vz - iz + iDotC;

    // Other corners: g = (step(x0.yz, x0.xy), 1 - step(x0.z, x0.x)), l = 1 - g,
    // i1 = min(g, l.zxy), i2 = max(g, l.zxy). Equal components rank x, y, z.
    const float gx = glsl::step(x0y, x0x);
    const float gy = glsl::step(x0z, x0y);
    const float gz = 1.0f - glsl::step(x0z, x0x);
    const float lx = 1.0f - gx;
    const float ly = 1.0f - gy;
    const float lz = 1.0f - gz;
    // Every one of them is 0 or 1: min is the product and max the sum less
    // it, exactly, in float arithmetic that the loops vectorise (mixed masks
    // of compares do not).
    const float i1x = gx * lz;
    const float i1y = gy * lx;
    const float i1z = gz * ly;
    const float i2x = (gx + lz) - i1x;
    const float i2y = (gy + lx) - i1y;
    const float i2z = (gz + ly) - i1z;
    const float x1x = x0x - i1x + Cx;
    const float x1y = x0y - i1y + Cx;
    const float x1z = x0z - i1z + Cx;
    const float x2x = x0x - i2x + Cy;
    const float x2y = x0y - i2y + Cy;
    const float x2z = x0z - i2z + Cy;
    const float x3x = x0x - 0.5f;
    const float x3y = x0y - 0.5f;
    const float x3z = x0z - 0.5f;

    const float cellX = ix;
    const float cellY = iy;
    const float cellZ = iz;

    // Permutations
    ix = mod289(ix);
    iy = mod289(iy);
    iz = mod289(iz);
    using detail::Simplex3dGradient;
    using detail::simplex3dCorner;
    using detail::simplex3dGradient;
    using detail::simplex3dHash;
    const Simplex3dGradient g0 = simplex3dGradient(simplex3dHash(ix, iy, iz, 0.0f, 0.0f, 0.0f, seed));
    const Simplex3dGradient g1 = simplex3dGradient(simplex3dHash(ix, iy, iz, i1x, i1y, i1z, seed));
    const Simplex3dGradient g2 = simplex3dGradient(simplex3dHash(ix, iy, iz, i2x, i2y, i2z, seed));
    const Simplex3dGradient g3 = simplex3dGradient(simplex3dHash(ix, iy, iz, 1.0f, 1.0f, 1.0f, seed));
    const float c0 = simplex3dCorner(g0, x0x, x0y, x0z);
    const float c1 = simplex3dCorner(g1, x1x, x1y, x1z);
    const float c2 = simplex3dCorner(g2, x2x, x2y, x2z);
    const float c3 = simplex3dCorner(g3, x3x, x3y, x3z);
    if (derivative) {
        // Each corner's offset from the corner itself, as the shader's
        // gradient of snoise3d takes it (see simplex2dDerivative), with the
        // height's corners: v - c + (c.x + c.y + c.z) * C.x, C.x in two parts.
        constexpr float Gh = 0.16668701171875f;
        constexpr float Gl = -2.0340085e-05f;
        const float k0 = (cellX + cellY) + cellZ;
        const float k1 = k0 + 1.0f;
        const float k2 = k0 + 2.0f;
        const float k3 = k0 + 3.0f;
        const float offsets[4][3] = {
            {((vx - cellX) + k0 * Gh) + k0 * Gl, ((vy - cellY) + k0 * Gh) + k0 * Gl,
             ((vz - cellZ) + k0 * Gh) + k0 * Gl},
            {((vx - (cellX + i1x)) + k1 * Gh) + k1 * Gl, ((vy - (cellY + i1y)) + k1 * Gh) + k1 * Gl,
             ((vz - (cellZ + i1z)) + k1 * Gh) + k1 * Gl},
            {((vx - (cellX + i2x)) + k2 * Gh) + k2 * Gl, ((vy - (cellY + i2y)) + k2 * Gh) + k2 * Gl,
             ((vz - (cellZ + i2z)) + k2 * Gh) + k2 * Gl},
            {((vx - (cellX + 1.0f)) + k3 * Gh) + k3 * Gl, ((vy - (cellY + 1.0f)) + k3 * Gh) + k3 * Gl,
             ((vz - (cellZ + 1.0f)) + k3 * Gh) + k3 * Gl}};
        float parts[4][5];
        simplex3dCorner(g0, offsets[0][0], offsets[0][1], offsets[0][2], parts[0]);
        simplex3dCorner(g1, offsets[1][0], offsets[1][1], offsets[1][2], parts[1]);
        simplex3dCorner(g2, offsets[2][0], offsets[2][1], offsets[2][2], parts[2]);
        simplex3dCorner(g3, offsets[3][0], offsets[3][1], offsets[3][2], parts[3]);
        // In the order of the shader's gradient function: the w terms, then the s terms.
        for (int k = 0; k < 3; ++k) {
            float sum = parts[0][0] * offsets[0][k];
            for (int c = 1; c < 4; ++c)
                sum = sum + parts[c][0] * offsets[c][k];
            for (int c = 0; c < 4; ++c)
                sum = sum + parts[c][1] * parts[c][2 + k];
            derivative[k] = 112.0f * sum;
        }
    }
    // dot(m*m, gradients), summed in order.
    const float sum = ((c0 + c1) + c2) + c3;
    return 112.0f * sum;
}

} // namespace detail

/// snoise3d(v, seed): 3D simplex noise, its seed added like the 2D noise's.
ORV_CPU_INLINE float snoise3d(float vx, float vy, float vz, float seed)
{
    return detail::simplex3d(vx, vy, vz, seed, nullptr);
}

/// snoise3d with its derivative with respect to v into derivative[0 ... 2].
ORV_CPU_INLINE float snoise3dGradient(float vx, float vy, float vz, float seed, float* derivative)
{
    return detail::simplex3d(vx, vy, vz, seed, derivative);
}

/// cellular2d(pos, jitter, seed): the distances to the nearest feature point
/// and to the second nearest, of the 3x3 cells around the position.
struct CellularDistances {
    float f1;
    float f2;
};

ORV_CPU_INLINE CellularDistances cellular2d(float posX, float posY, float jitter, float seed)
{
    detail::NearestDistances nearest;
    detail::searchCellular(posX, posY, jitter, seed, nearest);
    return {glsl::sqrt(nearest.f1), glsl::sqrt(nearest.f2)};
}

/// cellular2d's distances with the derivatives of each with respect to the
/// position (x, y) and the jitter, in that order: the derivative of the
/// distance to the feature point chosen, (pos - feature) / distance.
struct CellularGradients {
    float f1;
    float f2;
    float f1Derivative[3];
    float f2Derivative[3];
};

ORV_CPU_INLINE CellularGradients cellular2dGradient(float posX, float posY, float jitter, float seed)
{
    detail::NearestFeatures nearest;
    detail::searchCellular(posX, posY, jitter, seed, nearest);
    CellularGradients result{glsl::sqrt(nearest.f1), glsl::sqrt(nearest.f2), {}, {}};
    detail::featureDistanceDerivative(result.f1, nearest.first, result.f1Derivative);
    detail::featureDistanceDerivative(result.f2, nearest.second, result.f2Derivative);
    return result;
}

/// What each octave of a fractal sum adds, before its amplitude: the noise
/// itself (fbm2d), 2|n| - 1 (billow2d) or |n| (turbulence2d).
enum class OctaveShape { Plain, Billow, Turbulence };

template <OctaveShape shape>
ORV_CPU_INLINE float shapeOctave(float noise)
{
    if constexpr (shape == OctaveShape::Billow)
        return 2.0f * std::fabs(noise) - 1.0f;
    else if constexpr (shape == OctaveShape::Turbulence)
        return std::fabs(noise);
    else
        return noise;
}

/// Where warp2d samples the fbm that moves the y component.
constexpr float kWarpOffsetX = 5.2f;
constexpr float kWarpOffsetY = 1.3f;

/// fbm2d(pos, octaves, lacunarity, gain, seed): the int counter is compared
/// with the float count, so 2.5 octaves run three and 0 or less run none.
float fbm2d(float x, float y, float octaves, float lacunarity, float gain, float seed);

/// billow2d and turbulence2d(pos, octaves, lacunarity, gain, seed): counted
/// as fbm2d's octaves, and never more than kMaxFractalIterations, as the
/// shader's float counter stops there too.
float billow2d(float x, float y, float octaves, float lacunarity, float gain, float seed);
float turbulence2d(float x, float y, float octaves, float lacunarity, float gain, float seed);

/// The components of warp2d(pos, octaves, lacunarity, gain, amount, seed):
/// pos.x + amount * fbm2d(pos, seed) and pos.y + amount * fbm2d(pos + (5.2,
/// 1.3), seed + 1).
float warp2dX(float x, float y, float octaves, float lacunarity, float gain, float amount, float seed);
float warp2dY(float x, float y, float octaves, float lacunarity, float gain, float amount, float seed);

/// The damping of erodedfbm2d's octaves: a negative strength counts as 0.
ORV_CPU_INLINE float erosionDamping(float strength) { return glsl::max(strength, 0.0f); }

/// What an octave of erodedfbm2d adds, given the slope so far (its own
/// noise gradient included): noise * amplitude / (1 + damping |slope|^2).
ORV_CPU_INLINE float erodedOctave(float noise, float amplitude, float damping, float slopeX, float slopeY)
{
    return (noise * amplitude) / (1.0f + damping * (slopeX * slopeX + slopeY * slopeY));
}

/// sum + term, where a NaN comes out as one NaN: the block loops and the
/// single values may add in either order, and x86 keeps the first operand's
/// NaN, so two NaNs of opposite signs (an overflowing amplitude against a
/// damping of NaN) would give either sign.
ORV_CPU_INLINE float addOctave(float sum, float term)
{
    const float added = sum + term;
    return added != added ? __builtin_nanf("") : added;
}

/// erodedfbm2d(pos, octaves, lacunarity, gain, strength, seed): fbm2d's
/// octaves (counted as billow2d's) each damped by the sum of the noise
/// gradients of the octaves so far, at their own scale.
float erodedFbm2d(float x, float y, float octaves, float lacunarity, float gain, float strength, float seed);

/// ridgedmultifractal(pos, octaves, lacunarity, h, offset, gain, seed).
float ridgedMultifractal(float x, float y, float octaves, float lacunarity, float h, float offset, float gain,
                         float seed);

/// hybridmultifractal(pos, octaves, lacunarity, h, offset, seed).
float hybridMultifractal(float x, float y, float octaves, float lacunarity, float h, float offset, float seed);

/// The fractals with their derivatives with respect to the position into
/// derivative[0] and [1], through their loops: each octave's noise at the
/// position times its frequency, billow's and turbulence's |n| and ridged's
/// offset - |n| by the sign of n (0 counting as positive), and the weights
/// that earlier octaves give later ones, clamp and min included, by the
/// operand that they return. The octave count, lacunarity, gain, h, offset
/// and seed count as constants.
float fbm2dGradient(float x, float y, float octaves, float lacunarity, float gain, float seed, float* derivative);
float billow2dGradient(float x, float y, float octaves, float lacunarity, float gain, float seed, float* derivative);
float turbulence2dGradient(float x, float y, float octaves, float lacunarity, float gain, float seed,
                           float* derivative);
float ridgedMultifractalGradient(float x, float y, float octaves, float lacunarity, float h, float offset, float gain,
                                 float seed, float* derivative);
float hybridMultifractalGradient(float x, float y, float octaves, float lacunarity, float h, float offset, float seed,
                                 float* derivative);

/// erodedfbm2d with its derivatives: through the damping too, whose slope
/// moves with the position by each octave's second derivatives times its
/// frequency. The strength counts as a constant.
float erodedFbm2dGradient(float x, float y, float octaves, float lacunarity, float gain, float strength, float seed,
                          float* derivative);

/// One octave of erodedFbm2dGradient: adds its derivatives to gradient[0,1],
/// given the octave's noise n, its gradient d at the octave's scale, the
/// slope and the slope's Jacobian (xx, xy, yy) so far, both with this octave.
ORV_CPU_INLINE void addErodedOctaveDerivative(float n, const float* d, float frequency, float amplitude, float damping,
                                              float slopeX, float slopeY, const float* jacobian, float* gradient)
{
    const float divisor = 1.0f + damping * (slopeX * slopeX + slopeY * slopeY);
    const float steepX = 2.0f * (jacobian[0] * slopeX + jacobian[1] * slopeY);
    const float steepY = 2.0f * (jacobian[1] * slopeX + jacobian[2] * slopeY);
    const float weight = (n * damping) / divisor;
    const float scale = amplitude / divisor;
    gradient[0] += (d[0] * frequency - weight * steepX) * scale;
    gradient[1] += (d[1] * frequency - weight * steepY) * scale;
}

/// The derivative of |n| given n's: by the sign of n, 0 counting as positive.
ORV_CPU_INLINE float absDerivative(float n, float dn) { return n < 0.0f ? -dn : dn; }

/// An octave's derivative as the fractal sums add it: the noise's derivative
/// times amplitude * frequency (twice that for billow), by the sign of the
/// noise for billow's and turbulence's |n|.
template <OctaveShape shape>
ORV_CPU_INLINE float shapeOctaveDerivative(float noise, float derivative, float amplitude, float frequency)
{
    if constexpr (shape == OctaveShape::Billow) {
        const float octave = derivative * ((2.0f * amplitude) * frequency);
        return noise < 0.0f ? -octave : octave;
    } else if constexpr (shape == OctaveShape::Turbulence) {
        const float octave = derivative * (amplitude * frequency);
        return noise < 0.0f ? -octave : octave;
    } else {
        return derivative * (amplitude * frequency);
    }
}

/// The derivative of glsl::clamp(v, 0, 1) given v's: v's where max(v, 0)
/// returns v and min(that, 1) returns it, else 0.
ORV_CPU_INLINE float unitClampDerivative(float v, float dv)
{
    const float raised = glsl::max(v, 0.0f);
    return ((v > 0.0f) & (raised < 1.0f)) ? dv : 0.0f;
}

} // namespace orv::cpu
