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
};

constexpr std::size_t kMaxArguments = 8;

/// The number of arguments of an operation with that code.
unsigned getArity(OpCode code);

/// The operation on single values: what each lane of a block computes, bit
/// for bit. Used to fold operations whose arguments are all constants.
float evaluateOperation(OpCode code, const float* arguments);

/// A scalar that an operation reads: a constant of the program, or a slot that
/// holds one value per point of a block.
struct Operand {
    std::uint32_t index = 0;
    bool isConstant = true;

    bool operator==(const Operand& other) const { return index == other.index && isConstant == other.isConstant; }
};

/// One step of a program: `result` (a slot) = code(arguments).
struct Operation {
    OpCode code;
    std::uint8_t argumentCount;
    std::array<Operand, kMaxArguments> arguments;
    std::uint32_t result;
};

} // namespace orv::cpu
