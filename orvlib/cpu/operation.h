#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace orv::cpu {

/// What a program operation computes, over scalars. Arguments come in the
/// order of the GLSL function that it stands for, a position as x then y:
/// Step(edge, x), Smoothstep(edge0, edge1, x), Mix(x, y, a), Clamp(x, lo, hi),
/// Noise(x, y, seed), Fbm(x, y, octaves, lacunarity, gain, seed),
/// RidgedMultifractal(x, y, octaves, lacunarity, h, offset, gain, seed),
/// HybridMultifractal(x, y, octaves, lacunarity, h, offset, seed); those that
/// follow a GLSL text instead (cpu::defined): Div(lhs, rhs), Pow(base,
/// exponent), UnitComponent(component, lengthSquared), Terrace(value, steps,
/// smoothness), Bias(value, bias), Gain(value, gain); the later noises:
/// Noise3(x, y, z, seed), CellularF1 and CellularF2(x, y, jitter, seed) (the
/// components of one cellular2d call), Billow and Turbulence(x, y, octaves,
/// lacunarity, gain, seed), WarpX and WarpY(x, y, octaves, lacunarity, gain,
/// amount, seed) (the components of one warp2d call).
///
/// The gradient operations give, beside the value of the operation they are
/// named after (bit for bit), its partial derivatives with respect to its
/// position arguments, one result each: NoiseGradient (value, d/dx, d/dy),
/// Noise3Gradient (value, d/dx, d/dy, d/dz), CellularF1Gradient and
/// CellularF2Gradient (value, d/dx, d/dy, d/djitter), FbmGradient,
/// BillowGradient, TurbulenceGradient, RidgedMultifractalGradient and
/// HybridMultifractalGradient (value, d/dx, d/dy). The pointwise selections
/// that carry derivatives through the branches of the GLSL functions, each
/// taking the derivative of the operand whose value is returned, by the same
/// comparison: MinDerivative(a, b, da, db), MaxDerivative(a, b, da, db),
/// AbsDerivative(x, dx), and SmoothstepSlope(edge0, edge1, x): the derivative
/// of smoothstep with respect to x where 0 < t < 1, else 0; TerraceSlope(value,
/// steps, smoothness), BiasSlope(value, bias), GainSlope(value, gain): the
/// derivative with respect to the value. Appended later: Eroded(x, y, octaves,
/// lacunarity, gain, strength, seed), erodedfbm2d, and ErodedGradient (value,
/// d/dx, d/dy).
enum class OpCode : std::uint8_t {
    Add,
    Sub,
    Mul,
    Mod,
    Abs,
    Min,
    Max,
    Clamp,
    Step,
    Smoothstep,
    Mix,
    Noise,
    Fbm,
    RidgedMultifractal,
    HybridMultifractal,
    Div,
    Pow,
    Sqrt,
    Exp,
    Log,
    Sin,
    Cos,
    Floor,
    Ceil,
    Sign,
    UnitComponent,
    Terrace,
    Bias,
    Gain,
    Noise3,
    CellularF1,
    CellularF2,
    Billow,
    Turbulence,
    WarpX,
    WarpY,
    NoiseGradient,
    Noise3Gradient,
    CellularF1Gradient,
    CellularF2Gradient,
    FbmGradient,
    BillowGradient,
    TurbulenceGradient,
    RidgedMultifractalGradient,
    HybridMultifractalGradient,
    MinDerivative,
    MaxDerivative,
    AbsDerivative,
    SmoothstepSlope,
    TerraceSlope,
    BiasSlope,
    GainSlope,
    Eroded,
    ErodedGradient,
};

constexpr std::size_t kMaxArguments = 8;
constexpr std::size_t kMaxResults = 4;

/// The number of arguments of an operation with that code.
unsigned getArity(OpCode code);
/// The number of results: 1 but for the gradient operations.
unsigned getResultCount(OpCode code);

/// The operation on single values: what each lane of a block computes, bit
/// for bit. Used to fold operations whose arguments are all constants.
float evaluateOperation(OpCode code, const float* arguments);
/// The same for an operation of any number of results, into results[0 ...].
void evaluateOperation(OpCode code, const float* arguments, float* results);

/// A scalar that an operation reads: a constant of the program, or a slot that
/// holds one value per point of a block.
struct Operand {
    std::uint32_t index = 0;
    bool isConstant = true;

    bool operator==(const Operand& other) const { return index == other.index && isConstant == other.isConstant; }
};

/// One step of a program: `result` (a slot) = code(arguments); an operation
/// of several results writes the others to `moreResults`, in order.
struct Operation {
    OpCode code;
    std::uint8_t argumentCount;
    std::array<Operand, kMaxArguments> arguments;
    std::uint32_t result;
    std::uint8_t resultCount = 1;
    std::array<std::uint32_t, kMaxResults - 1> moreResults{};

    std::uint32_t getResult(std::size_t index) const { return index == 0 ? result : moreResults[index - 1]; }
    void setResult(std::size_t index, std::uint32_t slot)
    {
        if (index == 0)
            result = slot;
        else
            moreResults[index - 1] = slot;
    }
};

} // namespace orv::cpu
