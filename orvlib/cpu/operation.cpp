/*
 * Maps each operation code to how many floats it reads, how many it produces, and the function
 * that computes it. The argument count, the result count and the two evaluators are separate
 * switches over the same codes, so they have to agree case by case. A caller supplies an argument
 * array sized by the first and a result array sized by the second. The two evaluators call each
 * other: the array form hands single-result codes to the scalar form, and the scalar form hands
 * the gradient codes back to the array form and keeps the first float. No state is kept between
 * calls.
 */
#include "cpu/operation.h"

#include "cpu/noise.h"
#include "cpu/pointwise.h"

namespace orv::cpu {

// Gives the number of leading entries of the argument array that evaluateOperation reads for the
// code. The largest is 8, for the ridged multifractal pair, which reads a[0] to a[7]. The switch
// has no default, so a compiler that warns about unhandled enumerators can point out a code added
// without an arity.
unsigned getArity(OpCode code)
{
    switch (code) {
    case OpCode::Abs:
    case OpCode::Sqrt:
    case OpCode::Exp:
    case OpCode::Log:
    case OpCode::Sin:
    case OpCode::Cos:
    case OpCode::Floor:
    case OpCode::Ceil:
    case OpCode::Sign:
        return 1;
    // The derivative forms of abs, min and max take twice the operands of the plain forms: Abs
    // reads 1 and AbsDerivative 2, Min reads 2 and MinDerivative 4. The slope and gradient codes
    // instead keep the arity of the operation they belong to.
    case OpCode::AbsDerivative:
    case OpCode::BiasSlope:
    case OpCode::GainSlope:
        return 2;
    case OpCode::NoiseGradient:
    case OpCode::SmoothstepSlope:
    case OpCode::TerraceSlope:
        return 3;
    case OpCode::Noise3Gradient:
    case OpCode::CellularF1Gradient:
    case OpCode::CellularF2Gradient:
    case OpCode::MinDerivative:
    case OpCode::MaxDerivative:
        return 4;
    case OpCode::FbmGradient:
    case OpCode::BillowGradient:
    case OpCode::TurbulenceGradient:
        return 6;
    case OpCode::HybridMultifractalGradient:
    case OpCode::ErodedGradient:
        return 7;
    case OpCode::RidgedMultifractalGradient:
        return 8;
    case OpCode::Add:
    case OpCode::Sub:
    case OpCode::Mul:
    case OpCode::Mod:
    case OpCode::Min:
    case OpCode::Max:
    case OpCode::Step:
    case OpCode::Div:
    case OpCode::Pow:
    case OpCode::UnitComponent:
    case OpCode::Bias:
    case OpCode::Gain:
        return 2;
    case OpCode::Clamp:
    case OpCode::Smoothstep:
    case OpCode::Mix:
    case OpCode::Noise:
    case OpCode::Terrace:
        return 3;
    case OpCode::Noise3:
    case OpCode::CellularF1:
    case OpCode::CellularF2:
        return 4;
    case OpCode::Fbm:
    case OpCode::Billow:
    case OpCode::Turbulence:
        return 6;
    case OpCode::HybridMultifractal:
    case OpCode::WarpX:
    case OpCode::WarpY:
    case OpCode::Eroded:
        return 7;
    case OpCode::RidgedMultifractal:
        return 8;
    }
    // Reached only by a value that matches no case above.
    return 0;
}

// Counts the floats the array form of evaluateOperation fills: the value plus its derivatives.
// FbmGradient gives 1 + 2 = 3, while Noise3Gradient and the cellular gradients give 1 + 3 = 4.
unsigned getResultCount(OpCode code)
{
    switch (code) {
    case OpCode::NoiseGradient:
    case OpCode::FbmGradient:
    case OpCode::BillowGradient:
    case OpCode::TurbulenceGradient:
    case OpCode::RidgedMultifractalGradient:
    case OpCode::HybridMultifractalGradient:
    case OpCode::ErodedGradient:
        return 3;
    case OpCode::Noise3Gradient:
    case OpCode::CellularF1Gradient:
    case OpCode::CellularF2Gradient:
        return 4;
    // Unlike in getArity, a new code with several results falls in here unnoticed and is reported
    // as having one, so a caller that sizes its buffer by this count would make it too short. Add
    // such codes above.
    default:
        return 1;
    }
}

// Writes the value to results[0] and any derivatives from results[1] on. The results array needs
// room for getResultCount(code) floats and the argument array must hold getArity(code) of them;
// neither length is checked here.
void evaluateOperation(OpCode code, const float* a, float* results)
{
    switch (code) {
    case OpCode::NoiseGradient:
        // Passing results + 1 lets the noise function write its derivatives straight into place
        // behind the value, with no copy. The other gradient calls below use the same layout.
        results[0] = snoiseGradient(a[0], a[1], a[2], results + 1);
        return;
    case OpCode::Noise3Gradient:
        results[0] = snoise3dGradient(a[0], a[1], a[2], a[3], results + 1);
        return;
    case OpCode::CellularF1Gradient:
    case OpCode::CellularF2Gradient: {
        // One call yields both the F1 and the F2 data, and the code only selects which half is
        // kept. Evaluating both codes at the same point therefore does the cellular work twice.
        const CellularGradients cellular = cellular2dGradient(a[0], a[1], a[2], a[3]);
        const bool second = code == OpCode::CellularF2Gradient;
        results[0] = second ? cellular.f2 : cellular.f1;
        // The derivatives come back inside a struct, so they are copied here: for
        // CellularF2Gradient, f2Derivative[0] to [2] land in results[1] to [3], which fills the 4
        // floats getResultCount promises.
        for (int k = 0; k < 3; ++k)
            results[1 + k] = second ? cellular.f2Derivative[k] : cellular.f1Derivative[k];
        return;
    }
    case OpCode::FbmGradient:
        results[0] = fbm2dGradient(a[0], a[1], a[2], a[3], a[4], a[5], results + 1);
        return;
    case OpCode::BillowGradient:
        results[0] = billow2dGradient(a[0], a[1], a[2], a[3], a[4], a[5], results + 1);
        return;
    case OpCode::TurbulenceGradient:
        results[0] = turbulence2dGradient(a[0], a[1], a[2], a[3], a[4], a[5], results + 1);
        return;
    case OpCode::RidgedMultifractalGradient:
        results[0] = ridgedMultifractalGradient(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], results + 1);
        return;
    case OpCode::HybridMultifractalGradient:
        results[0] = hybridMultifractalGradient(a[0], a[1], a[2], a[3], a[4], a[5], a[6], results + 1);
        return;
    case OpCode::ErodedGradient:
        results[0] = erodedFbm2dGradient(a[0], a[1], a[2], a[3], a[4], a[5], a[6], results + 1);
        return;
    default:
        // The two-argument overload covers the single-result codes. It sends the gradient codes
        // back to this function, so a code listed in its gradient group but given no case here
        // would recurse without end.
        results[0] = evaluateOperation(code, a);
        return;
    }
}

// Returns the single result of a code, or just the value of a gradient code. The switch turns the
// runtime code into a compile-time Pointwise specialisation for the simple arithmetic and calls
// the noise functions directly for the rest. The indices used in each case must stay below
// getArity(code).
float evaluateOperation(OpCode code, const float* a)
{
    switch (code) {
    case OpCode::Add:
        return Pointwise<OpCode::Add>::apply(a[0], a[1]);
    case OpCode::Sub:
        return Pointwise<OpCode::Sub>::apply(a[0], a[1]);
    case OpCode::Mul:
        return Pointwise<OpCode::Mul>::apply(a[0], a[1]);
    case OpCode::Mod:
        return Pointwise<OpCode::Mod>::apply(a[0], a[1]);
    case OpCode::Abs:
        return Pointwise<OpCode::Abs>::apply(a[0]);
    case OpCode::Min:
        return Pointwise<OpCode::Min>::apply(a[0], a[1]);
    case OpCode::Max:
        return Pointwise<OpCode::Max>::apply(a[0], a[1]);
    case OpCode::Clamp:
        return Pointwise<OpCode::Clamp>::apply(a[0], a[1], a[2]);
    case OpCode::Step:
        return Pointwise<OpCode::Step>::apply(a[0], a[1]);
    case OpCode::Smoothstep:
        return Pointwise<OpCode::Smoothstep>::apply(a[0], a[1], a[2]);
    case OpCode::Mix:
        return Pointwise<OpCode::Mix>::apply(a[0], a[1], a[2]);
    case OpCode::Noise:
        return snoise(a[0], a[1], a[2]);
    case OpCode::Fbm:
        return fbm2d(a[0], a[1], a[2], a[3], a[4], a[5]);
    case OpCode::RidgedMultifractal:
        return ridgedMultifractal(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    case OpCode::HybridMultifractal:
        return hybridMultifractal(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    case OpCode::Div:
        return Pointwise<OpCode::Div>::apply(a[0], a[1]);
    case OpCode::Pow:
        return Pointwise<OpCode::Pow>::apply(a[0], a[1]);
    case OpCode::Sqrt:
        return Pointwise<OpCode::Sqrt>::apply(a[0]);
    case OpCode::Exp:
        return Pointwise<OpCode::Exp>::apply(a[0]);
    case OpCode::Log:
        return Pointwise<OpCode::Log>::apply(a[0]);
    case OpCode::Sin:
        return Pointwise<OpCode::Sin>::apply(a[0]);
    case OpCode::Cos:
        return Pointwise<OpCode::Cos>::apply(a[0]);
    case OpCode::Floor:
        return Pointwise<OpCode::Floor>::apply(a[0]);
    case OpCode::Ceil:
        return Pointwise<OpCode::Ceil>::apply(a[0]);
    case OpCode::Sign:
        return Pointwise<OpCode::Sign>::apply(a[0]);
    case OpCode::UnitComponent:
        return Pointwise<OpCode::UnitComponent>::apply(a[0], a[1]);
    case OpCode::Terrace:
        return Pointwise<OpCode::Terrace>::apply(a[0], a[1], a[2]);
    case OpCode::Bias:
        return Pointwise<OpCode::Bias>::apply(a[0], a[1]);
    case OpCode::Gain:
        return Pointwise<OpCode::Gain>::apply(a[0], a[1]);
    case OpCode::Noise3:
        return snoise3d(a[0], a[1], a[2], a[3]);
    case OpCode::CellularF1:
        // Computes the cellular result as a whole and takes one field; CellularF2 repeats the same
        // call for the other.
        return cellular2d(a[0], a[1], a[2], a[3]).f1;
    case OpCode::CellularF2:
        return cellular2d(a[0], a[1], a[2], a[3]).f2;
    case OpCode::Billow:
        return billow2d(a[0], a[1], a[2], a[3], a[4], a[5]);
    case OpCode::Turbulence:
        return turbulence2d(a[0], a[1], a[2], a[3], a[4], a[5]);
    // The two warp codes take the same seven arguments and return one float each, so a caller
    // wanting both evaluates two operations.
    case OpCode::WarpX:
        return warp2dX(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    case OpCode::WarpY:
        return warp2dY(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    case OpCode::MinDerivative:
        return Pointwise<OpCode::MinDerivative>::apply(a[0], a[1], a[2], a[3]);
    case OpCode::MaxDerivative:
        return Pointwise<OpCode::MaxDerivative>::apply(a[0], a[1], a[2], a[3]);
    case OpCode::AbsDerivative:
        return Pointwise<OpCode::AbsDerivative>::apply(a[0], a[1]);
    case OpCode::SmoothstepSlope:
        return Pointwise<OpCode::SmoothstepSlope>::apply(a[0], a[1], a[2]);
    case OpCode::TerraceSlope:
        return Pointwise<OpCode::TerraceSlope>::apply(a[0], a[1], a[2]);
    case OpCode::BiasSlope:
        return Pointwise<OpCode::BiasSlope>::apply(a[0], a[1]);
    case OpCode::GainSlope:
        return Pointwise<OpCode::GainSlope>::apply(a[0], a[1]);
    case OpCode::Eroded:
        return erodedFbm2d(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    // This list has to match the codes with their own case in the array overload. A gradient code
    // missing here would instead drop through to the final return and yield 0.
    case OpCode::NoiseGradient:
    case OpCode::Noise3Gradient:
    case OpCode::CellularF1Gradient:
    case OpCode::CellularF2Gradient:
    case OpCode::FbmGradient:
    case OpCode::BillowGradient:
    case OpCode::TurbulenceGradient:
    case OpCode::RidgedMultifractalGradient:
    case OpCode::HybridMultifractalGradient:
    case OpCode::ErodedGradient: {
        // Their first result, the value.
        float results[kMaxResults];
        // The derivatives are computed too and then dropped, so the plain code is the more direct
        // choice when only the value is needed. The local buffer must hold the largest result
        // count, which is 4.
        evaluateOperation(code, a, results);
        return results[0];
    }
    }
    // A value that matches no case evaluates to zero without reading the arguments, in line with
    // the arity of 0 that getArity reports for it.
    return 0.0f;
}

} // namespace orv::cpu
