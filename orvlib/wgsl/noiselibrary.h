#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv::wgsl {

/// Marks, in the library's texts, the place of a prefix: in front of every
/// name of a library function, at its definitions and at every call. No WGSL
/// text contains the character.
constexpr char kNameHole = '$';

/// The parts of the WGSL noise library. The first four are in every shader
/// that has the library; the others only in one whose function calls them,
/// after the four and in this order: the GLSL library's layout and values,
/// and a last part of its own that the GLSL bodies leave to the device.
enum class LibraryPart : std::uint8_t {
    /// mod289_2, mod289_3 and permute3 (WGSL has no overloads), and snoise.
    Simplex2d,
    Fbm2d,
    RidgedMultifractal,
    HybridMultifractal,
    /// snoise3d, mod289_4 and permute4.
    Simplex3d,
    Cellular2d,
    Billow2d,
    Turbulence2d,
    Warp2d,
    /// sine, cosine and cosinesine: WGSL's sin and cos promise only an
    /// absolute error of 2^-11, which SwiftShader's reaches.
    Trigonometry,
    /// The gradient of snoise, as erodedfbm2d's height takes it.
    SimplexGradient,
    /// erodedfbm2d (needs SimplexGradient).
    ErodedFbm2d,
    // The gradients of the noise functions with respect to their position,
    // written only into a shader with a gradient function that calls them,
    // each with the parts it names.
    /// Of snoise, as the gradient functions take it: the same derivative
    /// computed in a form that every GPU computes alike.
    SimplexPortableGradient,
    /// Of fbm2d (needs SimplexPortableGradient).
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
    /// The second derivatives of snoise (xx, xy, yy).
    SimplexHessian,
    /// Of erodedfbm2d (needs ErodedFbm2d, SimplexPortableGradient and
    /// SimplexHessian).
    ErodedFbm2dGradient,
};

/// The parts of the height functions' library, before the gradients'.
constexpr std::size_t kLibraryPartCount = static_cast<std::size_t>(LibraryPart::ErodedFbm2d) + 1;
/// Every part, the gradients' included.
constexpr std::size_t kLibraryPartCountWithGradients = static_cast<std::size_t>(LibraryPart::ErodedFbm2dGradient) + 1;
/// The parts every shader with the library has.
constexpr std::size_t kFixedLibraryPartCount = 4;

/// A set of library parts beyond the fixed ones.
class LibraryParts {
public:
    /// Every part of the height functions' library (what `--library only`
    /// writes); the gradients' parts are written only where they are called.
    static LibraryParts all() { return LibraryParts((1u << kLibraryPartCount) - 1); }
    /// Every part, the gradients' too.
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
/// their definitions.
std::vector<std::string_view> listNoiseLibraryNames(LibraryParts parts);

/// Every name the whole library defines, unprefixed, with `gradient` its
/// gradient parts' too: without them, what no document name may be whatever
/// the shader calls (the gradient parts add only names that start with
/// "orv_id_").
std::vector<std::string_view> listAllNoiseLibraryNames(bool gradient = false);

/// The fixed parts, then those of `parts`, with `prefix` in front of the
/// library's names.
std::string getNoiseLibrary(std::string_view prefix, LibraryParts parts);

} // namespace orv::wgsl
