#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv::hlsl {

/// Marks, in the library's texts, the place of a prefix: in front of every
/// name of a library function, at its definitions and at every call. No HLSL
/// text contains the character.
constexpr char kNameHole = '$';

/// The parts of the HLSL noise library. The first four are in every shader
/// that has the library; the others only in one whose function calls them,
/// after the four and in this order: the same layout as the GLSL library's,
/// computing the same values.
enum class LibraryPart : std::uint8_t {
    /// mod289 and permute of float2 and float3, and snoise.
    Simplex2d,
    Fbm2d,
    RidgedMultifractal,
    HybridMultifractal,
    /// snoise3d, and the float4 overloads of mod289 and permute.
    Simplex3d,
    Cellular2d,
    Billow2d,
    Turbulence2d,
    Warp2d,
    /// The gradient of snoise, which erodedfbm2d's height needs.
    SimplexGradient,
    // The gradients of the noise functions with respect to their position,
    // written only into a shader with a gradient function that calls them.
    /// Of snoise, as the gradient functions take it: the same derivative
    /// computed in a form that every GPU computes alike, and the noise.
    SimplexPortableGradient,
    /// Of fbm2d (needs SimplexPortableGradient, as the next four do).
    Fbm2dGradient,
    RidgedMultifractalGradient,
    HybridMultifractalGradient,
    /// Of snoise3d (needs Simplex3d).
    Simplex3dGradient,
    Cellular2dGradient,
    Billow2dGradient,
    Turbulence2dGradient,
    /// The Jacobian of warp2d (needs Fbm2dGradient).
    Warp2dGradient,
    /// erodedfbm2d (needs SimplexGradient).
    ErodedFbm2d,
    /// The second derivatives of snoise (xx, xy, yy).
    SimplexHessian,
    /// Of erodedfbm2d (needs ErodedFbm2d, SimplexHessian and
    /// SimplexPortableGradient).
    ErodedFbm2dGradient,
};

/// Every part, the gradients' included.
constexpr std::size_t kLibraryPartCountWithGradients =
    static_cast<std::size_t>(LibraryPart::ErodedFbm2dGradient) + 1;
/// The parts every shader with the library has.
constexpr std::size_t kFixedLibraryPartCount = 4;

/// A set of library parts beyond the fixed ones.
class LibraryParts {
public:
    /// Every part of the height functions, erodedfbm2d's with the gradient of
    /// snoise it calls: the whole library that `--library only` writes, so
    /// that a shader without it (`--library omit`) finds every function it
    /// calls.
    static LibraryParts all();
    /// Every part, the gradients' too: what `--library only` writes for
    /// gradient shaders.
    static LibraryParts allWithGradients() { return LibraryParts((1u << kLibraryPartCountWithGradients) - 1); }

    LibraryParts() = default;

    /// Adds the part with those it calls.
    void add(LibraryPart part);
    void add(LibraryParts parts) { m_bits |= parts.m_bits; }
    bool contains(LibraryPart part) const { return (m_bits & bit(part)) != 0; }
    /// The fixed parts and those of the set, in library order.
    std::vector<LibraryPart> listWithFixed() const;

private:
    explicit LibraryParts(std::uint32_t bits) : m_bits(bits) {}
    static std::uint32_t bit(LibraryPart part) { return 1u << static_cast<unsigned>(part); }

    std::uint32_t m_bits = 0;
};

/// The global names of the library with `parts`, unprefixed, in the order of
/// their first definitions (mod289 and permute are overloaded).
std::vector<std::string_view> listNoiseLibraryNames(LibraryParts parts);

/// Every name the whole library defines, unprefixed: what no document name may
/// be whatever the shader calls.
std::vector<std::string_view> listAllNoiseLibraryNames();

/// The same with the gradients' parts: what no document name may be in a
/// shader with a gradient function.
std::vector<std::string_view> listAllNoiseLibraryNamesWithGradients();

/// The fixed parts, then those of `parts`, with `prefix` in front of the
/// library's names.
std::string getNoiseLibrary(std::string_view prefix, LibraryParts parts);

} // namespace orv::hlsl
