/*
 * Holds, for each built-in, the rule that appends operations computing its outputs together with
 * their derivatives. Inputs and outputs are dual values: per component an operand for the value, a
 * flag telling whether it varies, and dx and dy where it does. A rule works out the value, then
 * the partials by the inputs it follows, and the builder's chain joins those to the inputs' own
 * derivatives. Where nothing varies, the noise rules fall back to the plain operation, which
 * spares the gradient. The rules sit in a table indexed by built-in, checked at compile time,
 * beside a mask of the inputs whose derivatives are not carried.
 */
#include "cpu/builtinderivatives.h"

#include "cpu/glslmath.h"
#include "cpu/noise.h"

#include <array>
#include <cstddef>

namespace orv::cpu {

namespace {

using D = DerivativeBuilder;
using Inputs = const std::vector<DualValue>&;
using Outputs = std::vector<DualValue>&;
using Dual = DualOperand;

// Each rule computes its values with the operations of the plain table's row,
// in the same arrangement, so that the values are the same bits.

template <typename Rule>
DualValue perComponent(const DualValue& lhs, const DualValue& rhs, Rule rule)
{
    // The width comes from lhs alone, so rhs needs at least as many components; one function thus
    // serves the rows of one to four components.
    DualValue result;
    for (std::size_t k = 0; k < lhs.size(); ++k)
        result.push_back(rule(lhs[k], rhs[k]));
    return result;
}

// Expands to a lambda without captures, which a constexpr table can hold as a plain function. It
// assigns to out[0] by index, as the other rows do to their outputs, so the caller must have sized
// `out` to the built-in's output count beforehand.
#define ORV_PER_COMPONENT(method) \
    [](D& b, Inputs in, Outputs out) { \
        out[0] = perComponent(in[0], in[1], [&b](const Dual& x, const Dual& y) { return b.method(x, y); }); \
    }

// The scalar is the left factor of each product and may itself vary; Negate passes a fixed -1
// here.
DualValue scaled(D& b, const Dual& scalar, const DualValue& v)
{
    DualValue result;
    for (const Dual& component : v)
        result.push_back(b.mul(scalar, component));
    return result;
}

// Starts from the first product, not from 0, and adds from left to right: three components give (x
// x' + y y') + z z'. Another grouping could round differently and so change the value's bits.
// Needs at least one component.
Dual dotProduct(D& b, const DualValue& lhs, const DualValue& rhs)
{
    Dual sum = b.mul(lhs[0], rhs[0]);
    for (std::size_t k = 1; k < lhs.size(); ++k)
        sum = b.add(sum, b.mul(lhs[k], rhs[k]));
    return sum;
}

// For (3, 4) the sum is 9 + 16 = 25 and the length 5. The derivative needs no code here, since
// mul, add and sqrt each carry their own.
DualValue length(D& b, const DualValue& v) { return {b.sqrt(dotProduct(b, v, v))}; }

// d u_k = (d v_k - u_k (u . d v)) / |v|, by the guard of the unit vector's:
// 0 where the squared length is below the smallest normal.
DualValue normalized(D& b, const DualValue& v)
{
    // Kept as a dual: its value feeds the units and the inverse length, and its flag decides
    // whether partials are needed at all.
    const Dual lengthSquared = dotProduct(b, v, v);
    std::vector<Operand> units;
    for (const Dual& component : v)
        units.push_back(b.op(OpCode::UnitComponent, {component.value, lengthSquared.value}));
    // With a constant length the units go out as constants, and none of the partials below are
    // appended.
    if (!lengthSquared.varies) {
        DualValue result;
        for (const Operand& unit : units)
            result.push_back(D::fixed(unit));
        return result;
    }
    // The same operation applied to 1 gives 1 / |v| under the same guard as the units, so the
    // partials vanish exactly where the units do. A plain division would not be 0 for a zero
    // vector.
    const Operand inverseLength = b.op(OpCode::UnitComponent, {b.constant(1.0f), lengthSquared.value});
    DualValue result;
    for (std::size_t k = 0; k < v.size(); ++k) {
        // The partials of u_k by each v_j: (delta_kj - u_k u_j) / |v|.
        Dual component = D::fixed(units[k]);
        // For v = (3, 4), u = (0.6, 0.8) and the inverse length is 0.2: the partials of u_0 are (1
        // - 0.36) 0.2 = 0.128 by v_0 and (0 - 0.48) 0.2 = -0.096 by v_1.
        for (std::size_t j = 0; j < v.size(); ++j) {
            const Operand product = b.op(OpCode::Mul, {units[k], units[j]});
            const Operand delta = b.constant(j == k ? 1.0f : 0.0f);
            const Operand partial = b.op(OpCode::Mul, {b.op(OpCode::Sub, {delta, product}), inverseLength});
            // Each term carries the unit as its value, so the terms must not be summed with the
            // dual add, which would add the units up too. Only dx and dy are added; a term that
            // does not vary is passed over, and the first varying one is taken as it is.
            const Dual term = b.chain(units[k], {{partial, &v[j]}});
            component = component.varies && term.varies
                            ? D::varying(units[k], b.op(OpCode::Add, {component.dx, term.dx}),
                                         b.op(OpCode::Add, {component.dy, term.dy}))
                            : (term.varies ? term : component);
        }
        result.push_back(component);
    }
    return result;
}

// The sine and cosine are built once and shared by both components. With c = 0 and s = 1, (1, 0)
// turns into (0, 1). A varying angle needs no case of its own: its derivative comes through c and
// s by the product rule.
DualValue rotated(D& b, const DualValue& v, const Dual& angle)
{
    const Dual c = b.cos(angle);
    const Dual s = b.sin(angle);
    return {b.sub(b.mul(v[0], c), b.mul(v[1], s)), b.add(b.mul(v[0], s), b.mul(v[1], c))};
}

// The inputs are the value, the source range's two ends and the target range's two ends. 5 from 0
// ... 10 to 20 ... 40 gives t = 0.5, span = 20 and 30. The ratio t is not clamped: 15 gives t =
// 1.5 and 50. All five inputs may vary.
DualValue remapped(D& b, Inputs in)
{
    const Dual t = b.div(b.sub(in[0][0], in[1][0]), b.sub(in[2][0], in[1][0]));
    const Dual span = b.sub(in[4][0], in[3][0]);
    return {b.add(in[3][0], b.mul(t, span))};
}

Dual power(D& b, const Dual& base, const Dual& exponent)
{
    // The value is built once and used again in both partials, which spares a second Pow. Base 2
    // and exponent 3 give 8, the partial 3 * 8 / 2 = 12 by the base and 8 ln 2, about 5.55, by the
    // exponent.
    const Operand value = b.op(OpCode::Pow, {base.value, exponent.value});
    // By the base: e |base|^(e - 1), as e p / base, 0 where the base counts as
    // 0; by the exponent: p ln|base|, the logarithm guarded as log's is.
    const Operand byBase = b.op(OpCode::Div, {b.op(OpCode::Mul, {exponent.value, value}), base.value});
    // Keeps the logarithm's argument above 0, so that a base of 0 or below still gives a finite
    // logarithm.
    const Operand magnitude =
        b.op(OpCode::Max, {b.op(OpCode::Abs, {base.value}), b.constant(defined::kSmallestNormal)});
    const Operand byExponent = b.op(OpCode::Mul, {value, b.op(OpCode::Log, {magnitude})});
    return b.chain(value, {{byBase, &base}, {byExponent, &exponent}});
}

// The partials are those of x - y floor(x / y) with the floor held constant: 1 by x and -floor(x /
// y) by y. For 7 and 3 the floor is 2, so the partial by y is -2: raising y to 3.1 lowers the
// result from 1 to 0.8. The jumps where the floor changes give no derivative.
Dual modulo(D& b, const Dual& x, const Dual& y)
{
    const Operand value = b.op(OpCode::Mod, {x.value, y.value});
    const Operand quotient = b.op(OpCode::Floor, {b.op(OpCode::Div, {x.value, y.value})});
    const Operand byDivisor = b.op(OpCode::Mul, {b.constant(-1.0f), quotient});
    return b.chain(value, {{b.constant(1.0f), &x}, {byDivisor, &y}});
}

// The edges come first here, as in the operation, while the built-in's first input is x; the
// table's row reorders them.
Dual smoothstep(D& b, const Dual& edge0, const Dual& edge1, const Dual& x)
{
    const Operand value = b.op(OpCode::Smoothstep, {edge0.value, edge1.value, x.value});
    const Operand slope = b.op(OpCode::SmoothstepSlope, {edge0.value, edge1.value, x.value});
    // With both edges constant the slope by x is enough, and the operations for the ratio are not
    // appended.
    if (!edge0.varies && !edge1.varies)
        return b.chain(value, {{slope, &x}});
    // By the edges: slope (r - 1) and -slope r, r the unclamped ratio.
    const Operand ratio = b.op(OpCode::Div, {b.op(OpCode::Sub, {x.value, edge0.value}),
                                             b.op(OpCode::Sub, {edge1.value, edge0.value})});
    // For edges 0 and 2 and x = 0.5, r = 0.25 and the slope is 6 * 0.25 * 0.75 / 2 = 0.5625. The
    // partials by the edges are then 0.5625 * -0.75 = -0.421875 and -0.5625 * 0.25 = -0.140625.
    // The three add up to 0, as they must: shifting x and both edges together leaves the result
    // unchanged.
    const Operand byEdge0 = b.op(OpCode::Mul, {slope, b.op(OpCode::Sub, {ratio, b.constant(1.0f)})});
    const Operand byEdge1 = b.op(OpCode::Mul, {b.constant(-1.0f), b.op(OpCode::Mul, {slope, ratio})});
    return b.chain(value, {{slope, &x}, {byEdge0, &edge0}, {byEdge1, &edge1}});
}

Dual mixed(D& b, const Dual& x, const Dual& y, const Dual& a)
{
    // For x = 2, y = 10 and a = 0.25 the value is 4 and the partials are 0.75 by x, 0.25 by y and
    // 8 by a. The partial by y is a itself, so its operand is used directly.
    const Operand value = b.op(OpCode::Mix, {x.value, y.value, a.value});
    const Operand byX = b.op(OpCode::Sub, {b.constant(1.0f), a.value});
    const Operand byA = b.op(OpCode::Sub, {y.value, x.value});
    return b.chain(value, {{byX, &x}, {a.value, &y}, {byA, &a}});
}

// Lets the noise rules choose between the plain operation and the dearer gradient one.
bool anyVaries(std::initializer_list<const Dual*> values)
{
    for (const Dual* value : values) {
        if (value->varies)
            return true;
    }
    return false;
}

// A noise of the position (x, y): its value alone where the position is
// constant, else its gradient operation, chained to the position's.
Dual noiseOfPosition(D& b, OpCode plain, OpCode gradient, const Dual& x, const Dual& y,
                     std::initializer_list<Operand> rest)
{
    // The operation's arguments are the position, then `rest` in the order given, so each caller
    // must list `rest` in the operation's own order. Only values go in: a derivative of `rest` is
    // dropped here, which is why the rows that call this directly hold every input but the
    // position.
    std::vector<Operand> arguments{x.value, y.value};
    arguments.insert(arguments.end(), rest.begin(), rest.end());
    ProgramBuilder& values = b.getValues();
    // The builder takes brace lists: at most eight arguments, as the fractals have.
    const auto call = [&](OpCode code) {
        // Counts in use: 3 for a plain noise, 6 for Fbm, Billow and Turbulence, 7 for
        // HybridMultifractal and Eroded, 8 for RidgedMultifractal. The default case reads
        // arguments[7], so an operation with any other count needs a case of its own.
        switch (arguments.size()) {
        case 3:
            return values.addOperations(code, {arguments[0], arguments[1], arguments[2]});
        case 6:
            return values.addOperations(code, {arguments[0], arguments[1], arguments[2], arguments[3], arguments[4],
                                               arguments[5]});
        case 7:
            return values.addOperations(code, {arguments[0], arguments[1], arguments[2], arguments[3], arguments[4],
                                               arguments[5], arguments[6]});
        default:
            return values.addOperations(code, {arguments[0], arguments[1], arguments[2], arguments[3], arguments[4],
                                               arguments[5], arguments[6], arguments[7]});
        }
    };
    if (!anyVaries({&x, &y}))
        return D::fixed(call(plain)[0]);
    // Result 0 is the value, 1 and 2 the partials by x and y; one operation yields all three, so
    // no separate plain call is made for the value.
    const std::array<Operand, kMaxResults> results = call(gradient);
    return b.chain(results[0], {{results[1], &x}, {results[2], &y}});
}

// Unlike the other noises, this one follows its jitter as well as the position, so a varying
// jitter alone is enough to ask for the gradient. The operation takes x, y, jitter, seed, while
// the built-in's inputs are position, seed, jitter.
Dual cellular(D& b, bool second, Inputs in)
{
    const Dual &x = in[0][0], &y = in[0][1], &jitter = in[2][0];
    const Operand seed = in[1][0].value;
    ProgramBuilder& values = b.getValues();
    if (!anyVaries({&x, &y, &jitter}))
        return D::fixed(values.addOperation(second ? OpCode::CellularF2 : OpCode::CellularF1,
                                            {x.value, y.value, jitter.value, seed}));
    // Result 0 is the value; 1, 2 and 3 are the partials by x, y and jitter.
    const std::array<Operand, kMaxResults> r = values.addOperations(
        second ? OpCode::CellularF2Gradient : OpCode::CellularF1Gradient, {x.value, y.value, jitter.value, seed});
    return b.chain(r[0], {{r[1], &x}, {r[2], &y}, {r[3], &jitter}});
}

// Takes position and seed apart from `in`, of which only inputs 2 to 4 are read, so that warped
// can sample at another position and seed with the same loop arguments. The seed is the
// operation's last argument.
Dual fbm(D& b, const Dual& x, const Dual& y, Inputs in, const Dual& seed)
{
    return noiseOfPosition(b, OpCode::Fbm, OpCode::FbmGradient, x, y,
                           {in[2][0].value, in[3][0].value, in[4][0].value, seed.value});
}

// warp2d's components: the position's plus amount times an fbm, the y one's
// sampled at an offset with the next seed, as the operations WarpX and WarpY
// compute them.
DualValue warped(D& b, Inputs in)
{
    const Dual &x = in[0][0], &y = in[0][1], &seed = in[1][0], &amount = in[2][0];
    // The fbm's loop arguments are the warp's octaves, lacunarity and gain.
    const std::vector<DualValue> loop{in[0], in[1], in[3], in[4], in[5]};
    // The offset is fixed, so the sample position keeps the derivative of x unchanged.
    const Dual sampleX = b.add(x, D::fixed(b.constant(kWarpOffsetX)));
    const Dual sampleY = b.add(y, D::fixed(b.constant(kWarpOffsetY)));
    // The fbm reads only the value of this sum: a seed of 7 samples the second component with 8,
    // and any derivative of the seed is dropped there.
    const Dual nextSeed = b.add(seed, D::fixed(b.constant(1.0f)));
    // The amount is a dual, so the product rule carries it: d = dx + amount d(fbm) + fbm
    // d(amount). With a constant amount of 2 and an fbm whose partial by x is 0.5, this
    // component's partial by x is 1 + 2 * 0.5 = 2.
    const Dual along = b.add(x, b.mul(amount, fbm(b, x, y, loop, seed)));
    const Dual across = b.add(y, b.mul(amount, fbm(b, sampleX, sampleY, loop, nextSeed)));
    return {along, across};
}

using B = BuiltinType;

// Held inputs: every one but the position (bit 0); cellular2's seed; warp2's
// seed and loop arguments (its amount's derivative is carried).
constexpr std::uint16_t kAllButFirst = 0xfffe;
// Bit i stands for input i, so input 1 gives the mask 2. Cellular2's jitter, input 2, stays out
// because its partial is chained.
constexpr std::uint16_t kSeed = 1u << 1;
// Inputs 1, 3, 4 and 5: 2 + 8 + 16 + 32 = 58. Bit 2, the amount, must stay clear, since warped
// differentiates by it.
constexpr std::uint16_t kWarpLoop = (1u << 1) | (1u << 3) | (1u << 4) | (1u << 5);

// One row per built-in, at the built-in's index, as the plain table's.
constexpr std::array<BuiltinDerivative, kBuiltinTypeCount> kDerivatives = {{
    // Scalar types.
    {B::Constant1, [](D&, Inputs in, Outputs out) { out[0] = in[0]; }},
    {B::Add1, ORV_PER_COMPONENT(add)},
    {B::Sub1, ORV_PER_COMPONENT(sub)},
    {B::Mul1, ORV_PER_COMPONENT(mul)},
    {B::Mod, [](D& b, Inputs in, Outputs out) { out[0] = {modulo(b, in[0][0], in[1][0])}; }},
    {B::Abs, [](D& b, Inputs in, Outputs out) { out[0] = {b.abs(in[0][0])}; }},
    {B::Min, ORV_PER_COMPONENT(min)},
    {B::Max, ORV_PER_COMPONENT(max)},
    // clamp(x, lo, hi) is min(max(x, lo), hi), bit for bit, and so its derivative.
    {B::Clamp, [](D& b, Inputs in, Outputs out) { out[0] = {b.min(b.max(in[0][0], in[1][0]), in[2][0])}; }},
    {B::Step,
     [](D& b, Inputs in, Outputs out) { out[0] = {D::fixed(b.op(OpCode::Step, {in[1][0].value, in[0][0].value}))}; }},
    {B::Smoothstep, [](D& b, Inputs in, Outputs out) { out[0] = {smoothstep(b, in[1][0], in[2][0], in[0][0])}; }},
    {B::Mix, [](D& b, Inputs in, Outputs out) { out[0] = {mixed(b, in[0][0], in[1][0], in[2][0])}; }},

    // Two-dimensional types and the noise generators.
    {B::Constant2, [](D&, Inputs in, Outputs out) { out[0] = in[0]; }},
    {B::Add2, ORV_PER_COMPONENT(add)},
    {B::Sub2, ORV_PER_COMPONENT(sub)},
    {B::Mul2, ORV_PER_COMPONENT(mul)},
    {B::Scale2, [](D& b, Inputs in, Outputs out) { out[0] = scaled(b, in[1][0], in[0]); }},
    {B::Demux2,
     [](D&, Inputs in, Outputs out) {
         // Splitting and joining only move duals, derivatives included, and append no operations.
         out[0] = {in[0][0]};
         out[1] = {in[0][1]};
     }},
    {B::Mux2, [](D&, Inputs in, Outputs out) { out[0] = {in[0][0], in[1][0]}; }},
    {B::Noise2,
     [](D& b, Inputs in, Outputs out) {
         out[0] = {noiseOfPosition(b, OpCode::Noise, OpCode::NoiseGradient, in[0][0], in[0][1], {in[1][0].value})};
     },
     kAllButFirst},
    {B::Fbm2, [](D& b, Inputs in, Outputs out) { out[0] = {fbm(b, in[0][0], in[0][1], in, in[1][0])}; },
     kAllButFirst},
    {B::RidgedMultifractal,
     [](D& b, Inputs in, Outputs out) {
         // The seed is the built-in's input 1 but the operation's last argument, as in the other
         // fractals; with the position this makes eight arguments.
         out[0] = {noiseOfPosition(b, OpCode::RidgedMultifractal, OpCode::RidgedMultifractalGradient, in[0][0],
                                   in[0][1],
                                   {in[2][0].value, in[3][0].value, in[4][0].value, in[5][0].value, in[6][0].value,
                                    in[1][0].value})};
     },
     kAllButFirst},
    {B::HybridMultifractal,
     [](D& b, Inputs in, Outputs out) {
         // One loop input fewer than the ridged one, hence seven arguments.
         out[0] = {noiseOfPosition(b, OpCode::HybridMultifractal, OpCode::HybridMultifractalGradient, in[0][0],
                                   in[0][1],
                                   {in[2][0].value, in[3][0].value, in[4][0].value, in[5][0].value,
                                    in[1][0].value})};
     },
     kAllButFirst},

    // Three- and four-dimensional types.
    {B::Constant3, [](D&, Inputs in, Outputs out) { out[0] = in[0]; }},
    {B::Demux3,
     [](D&, Inputs in, Outputs out) {
         for (std::size_t k = 0; k < 3; ++k)
             out[k] = {in[0][k]};
     }},
    {B::Mux3, [](D&, Inputs in, Outputs out) { out[0] = {in[0][0], in[1][0], in[2][0]}; }},
    {B::Scale3, [](D& b, Inputs in, Outputs out) { out[0] = scaled(b, in[1][0], in[0]); }},
    {B::Constant4, [](D&, Inputs in, Outputs out) { out[0] = in[0]; }},
    {B::Demux4,
     [](D&, Inputs in, Outputs out) {
         for (std::size_t k = 0; k < 4; ++k)
             out[k] = {in[0][k]};
     }},
    {B::Mux4, [](D&, Inputs in, Outputs out) { out[0] = {in[0][0], in[1][0], in[2][0], in[3][0]}; }},
    {B::Scale4, [](D& b, Inputs in, Outputs out) { out[0] = scaled(b, in[1][0], in[0]); }},

    // Later built-ins.
    {B::Add3, ORV_PER_COMPONENT(add)},
    {B::Sub3, ORV_PER_COMPONENT(sub)},
    {B::Mul3, ORV_PER_COMPONENT(mul)},
    {B::Add4, ORV_PER_COMPONENT(add)},
    {B::Sub4, ORV_PER_COMPONENT(sub)},
    {B::Mul4, ORV_PER_COMPONENT(mul)},
    {B::Div1, ORV_PER_COMPONENT(div)},
    {B::Div2, ORV_PER_COMPONENT(div)},
    {B::Div3, ORV_PER_COMPONENT(div)},
    {B::Div4, ORV_PER_COMPONENT(div)},
    {B::Pow, [](D& b, Inputs in, Outputs out) { out[0] = {power(b, in[0][0], in[1][0])}; }},
    {B::Sqrt, [](D& b, Inputs in, Outputs out) { out[0] = {b.sqrt(b.max(in[0][0], D::fixed(b.constant(0.0f))))}; }},
    {B::Exp,
     [](D& b, Inputs in, Outputs out) {
         // The exponential is its own derivative, so the value's operand serves as the partial
         // too.
         const Operand value = b.op(OpCode::Exp, {in[0][0].value});
         out[0] = {b.chain(value, {{value, &in[0][0]}})};
     }},
    {B::Log,
     [](D& b, Inputs in, Outputs out) {
         // The guard is a dual max, and the partial is chained to the guarded input, not to the
         // raw one: what the derivative is below the guard follows from max's rule, and 1 /
         // guarded never divides by 0. An input of 4 gives the partial 0.25.
         const Dual guarded = b.max(in[0][0], D::fixed(b.constant(defined::kSmallestNormal)));
         const Operand value = b.op(OpCode::Log, {guarded.value});
         out[0] = {b.chain(value, {{b.op(OpCode::Div, {b.constant(1.0f), guarded.value}), &guarded}})};
     }},
    // The turn reduction's derivative is 1.
    {B::Sin, [](D& b, Inputs in, Outputs out) { out[0] = {b.sin(in[0][0])}; }},
    {B::Cos, [](D& b, Inputs in, Outputs out) { out[0] = {b.cos(in[0][0])}; }},
    {B::Floor, [](D& b, Inputs in, Outputs out) { out[0] = {D::fixed(b.op(OpCode::Floor, {in[0][0].value}))}; }},
    {B::Ceil, [](D& b, Inputs in, Outputs out) { out[0] = {D::fixed(b.op(OpCode::Ceil, {in[0][0].value}))}; }},
    {B::Fract,
     [](D& b, Inputs in, Outputs out) {
         // The floor counts as constant, so the input's derivative passes through unchanged: 2.75
         // gives 0.75 with the slope of the input.
         out[0] = {b.sub(in[0][0], D::fixed(b.op(OpCode::Floor, {in[0][0].value})))};
     }},
    {B::Sign, [](D& b, Inputs in, Outputs out) { out[0] = {D::fixed(b.op(OpCode::Sign, {in[0][0].value}))}; }},
    {B::Negate, [](D& b, Inputs in, Outputs out) { out[0] = scaled(b, D::fixed(b.constant(-1.0f)), in[0]); }},
    {B::Length2, [](D& b, Inputs in, Outputs out) { out[0] = length(b, in[0]); }},
    {B::Distance2,
     [](D& b, Inputs in, Outputs out) {
         // Both points may vary: the differences carry both derivatives into the length.
         out[0] = length(b, perComponent(in[0], in[1], [&b](const Dual& x, const Dual& y) { return b.sub(x, y); }));
     }},
    {B::Dot2, [](D& b, Inputs in, Outputs out) { out[0] = {dotProduct(b, in[0], in[1])}; }},
    {B::Normalize2, [](D& b, Inputs in, Outputs out) { out[0] = normalized(b, in[0]); }},
    {B::Rotate2, [](D& b, Inputs in, Outputs out) { out[0] = rotated(b, in[0], in[1][0]); }},
    {B::Length3, [](D& b, Inputs in, Outputs out) { out[0] = length(b, in[0]); }},
    {B::Dot3, [](D& b, Inputs in, Outputs out) { out[0] = {dotProduct(b, in[0], in[1])}; }},
    // The shaping functions' steps, smoothness, bias and gain count as constants.
    {B::Terrace,
     [](D& b, Inputs in, Outputs out) {
         // Only the first input goes in as a dual; steps and smoothness enter as values alone, in
         // keeping with the row's mask. The slope is an operation of its own. Bias and Gain below
         // follow the same pattern.
         out[0] = {b.withSlope(OpCode::Terrace, {in[0][0].value, in[1][0].value, in[2][0].value}, in[0][0],
                               OpCode::TerraceSlope)};
     },
     kAllButFirst},
    {B::Remap, [](D& b, Inputs in, Outputs out) { out[0] = remapped(b, in); }},
    {B::Bias,
     [](D& b, Inputs in, Outputs out) {
         out[0] = {b.withSlope(OpCode::Bias, {in[0][0].value, in[1][0].value}, in[0][0], OpCode::BiasSlope)};
     },
     kAllButFirst},
    {B::Gain,
     [](D& b, Inputs in, Outputs out) {
         out[0] = {b.withSlope(OpCode::Gain, {in[0][0].value, in[1][0].value}, in[0][0], OpCode::GainSlope)};
     },
     kAllButFirst},
    {B::Cellular2,
     [](D& b, Inputs in, Outputs out) {
         // The two distances are built apart, each with its own operation, so that each output has
         // its own partials.
         out[0] = {cellular(b, false, in)};
         out[1] = {cellular(b, true, in)};
     },
     kSeed},
    {B::Noise3,
     [](D& b, Inputs in, Outputs out) {
         // Written out instead of using noiseOfPosition, which handles a position of two
         // components only. The seed enters by value.
         const Dual &x = in[0][0], &y = in[0][1], &z = in[0][2];
         const Operand seed = in[1][0].value;
         if (!anyVaries({&x, &y, &z})) {
             out[0] = {D::fixed(b.op(OpCode::Noise3, {x.value, y.value, z.value, seed}))};
             return;
         }
         // Four results: the value, then the partials by x, y and z.
         const std::array<Operand, kMaxResults> r =
             b.getValues().addOperations(OpCode::Noise3Gradient, {x.value, y.value, z.value, seed});
         out[0] = {b.chain(r[0], {{r[1], &x}, {r[2], &y}, {r[3], &z}})};
     },
     kAllButFirst},
    {B::Billow2,
     [](D& b, Inputs in, Outputs out) {
         // The three loop inputs come first and the seed last, as for Fbm; with the position that
         // makes six arguments.
         out[0] = {noiseOfPosition(b, OpCode::Billow, OpCode::BillowGradient, in[0][0], in[0][1],
                                   {in[2][0].value, in[3][0].value, in[4][0].value, in[1][0].value})};
     },
     kAllButFirst},
    {B::Turbulence2,
     [](D& b, Inputs in, Outputs out) {
         out[0] = {noiseOfPosition(b, OpCode::Turbulence, OpCode::TurbulenceGradient, in[0][0], in[0][1],
                                   {in[2][0].value, in[3][0].value, in[4][0].value, in[1][0].value})};
     },
     kAllButFirst},
    {B::Warp2, [](D& b, Inputs in, Outputs out) { out[0] = warped(b, in); },
     kWarpLoop},
    {B::ErodedFbm2,
     [](D& b, Inputs in, Outputs out) {
         // Four inputs after the seed, then the seed itself: seven arguments with the position.
         out[0] = {noiseOfPosition(b, OpCode::Eroded, OpCode::ErodedGradient, in[0][0], in[0][1],
                                   {in[2][0].value, in[3][0].value, in[4][0].value, in[5][0].value, in[1][0].value})};
     },
     kAllButFirst},
}};

#undef ORV_PER_COMPONENT

// Runs at compile time only. Two rows in swapped places fail on the identity, and a row without a
// rule fails on the null check, so a new built-in needs its row at exactly its index before this
// compiles.
constexpr bool hasEveryBuiltinAtItsIndex()
{
    for (std::size_t index = 0; index < kDerivatives.size(); ++index) {
        if (builtinIndex(kDerivatives[index].identity) != index || kDerivatives[index].build == nullptr)
            return false;
    }
    return true;
}

static_assert(hasEveryBuiltinAtItsIndex(), "every built-in has its derivative rule, row i for the built-in of index i");

} // namespace

// The table is constexpr data at namespace scope, so the references given out here and below stay
// valid for the whole program.
const std::array<BuiltinDerivative, kBuiltinTypeCount>& getBuiltinDerivatives() { return kDerivatives; }

// Indexes directly, without a search or a range check: it relies on the assertion above for the
// row's place and on `type` being one of the table's built-ins.
const BuiltinDerivative& getBuiltinDerivative(BuiltinType type) { return kDerivatives[builtinIndex(type)]; }

} // namespace orv::cpu
