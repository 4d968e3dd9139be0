#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv::glsl {

/// Marks, in the library's texts, the place of a prefix: in front of every
/// name of a library function, at its definitions and at every call (one in a
/// commented-out line too, so that it stays right if restored). No GLSL text
/// contains the character.
constexpr char kNameHole = '$';

// The fixed noise library written ahead of every generated function, in this
// order, with holes for the prefix. Each text begins with two empty lines and
// ends with the closing brace of its last function, a line end and one empty
// line.
extern const std::string_view kSimplexNoiseTemplate;
extern const std::string_view kFbm2dTemplate;
extern const std::string_view kRidgedMultifractalTemplate;
extern const std::string_view kHybridMultifractalTemplate;

/// The global names the library defines, unprefixed, in the order of their
/// first definitions (mod289 has two overloads).
extern const std::string_view kNoiseLibraryFunctionNames[6];

/// The parts of the library written only into a shader that calls them,
/// after the four texts above and in this order. Every other shader's text
/// stays what it has always been.
enum class LibraryPart : std::uint8_t {
    /// snoise3d, and the vec4 overloads of mod289 and permute.
    Simplex3d,
    Cellular2d,
    Billow2d,
    Turbulence2d,
    Warp2d,
    // The gradients of the noise functions with respect to their position,
    // written only into a shader with a gradient function that calls them.
    // Each needs the parts before it that it names.
    /// Of snoise, as erodedfbm2d's height takes it.
    SimplexGradient,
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
    // Later parts, after the gradients' because they call them.
    /// erodedfbm2d, whose height needs the gradient of snoise (SimplexGradient).
    ErodedFbm2d,
    /// The second derivatives of snoise (xx, xy, yy).
    SimplexHessian,
    /// Of erodedfbm2d (needs ErodedFbm2d's prerequisites and SimplexHessian).
    ErodedFbm2dGradient,
};

/// The parts of the height functions' library, before the gradients'.
constexpr std::size_t kLibraryPartCount = static_cast<std::size_t>(LibraryPart::Warp2d) + 1;
/// Every part, the gradients' included.
constexpr std::size_t kLibraryPartCountWithGradients = static_cast<std::size_t>(LibraryPart::ErodedFbm2dGradient) + 1;

/// A set of library parts.
class LibraryParts {
public:
    /// Every part of the height functions' library (what `--library only`
    /// writes); the gradients' parts are written only where they are called.
    static LibraryParts all() { return LibraryParts((1u << kLibraryPartCount) - 1); }
    /// What `--library only` writes without gradients: all() and the later
    /// height function erodedfbm2d with the gradient of snoise it calls, so
    /// that a shader without the library (`--library omit`) finds every
    /// function its height needs.
    static LibraryParts ofHeightFunctions()
    {
        LibraryParts parts = all();
        parts.add(LibraryPart::SimplexGradient);
        parts.add(LibraryPart::ErodedFbm2d);
        return parts;
    }
    /// Every part, the gradients' too.
    static LibraryParts allWithGradients() { return LibraryParts((1u << kLibraryPartCountWithGradients) - 1); }

    LibraryParts() = default;

    void add(LibraryPart part) { m_bits |= bit(part); }
    void add(LibraryParts parts) { m_bits |= parts.m_bits; }
    bool contains(LibraryPart part) const { return (m_bits & bit(part)) != 0; }
    bool empty() const { return m_bits == 0; }
    bool operator==(LibraryParts other) const { return m_bits == other.m_bits; }
    bool operator!=(LibraryParts other) const { return m_bits != other.m_bits; }

    /// The parts of the set, in library order.
    std::vector<LibraryPart> list() const;

private:
    explicit LibraryParts(std::uint32_t bits) : m_bits(bits) {}
    static std::uint32_t bit(LibraryPart part) { return 1u << static_cast<unsigned>(part); }

    std::uint32_t m_bits = 0;
};

/// `parts` with the parts that they call.
LibraryParts withPrerequisites(LibraryParts parts);

/// A part's text, with holes for the prefix like the four above.
std::string_view getLibraryPartTemplate(LibraryPart part);

/// The one global name that a part adds, unprefixed (snoise3d's part also
/// overloads mod289 and permute, which the four texts define already).
std::string_view getLibraryPartName(LibraryPart part);

/// The global names of the library with `parts`, unprefixed, in the order of
/// their first definitions: kNoiseLibraryFunctionNames, then each part's.
std::vector<std::string_view> listNoiseLibraryNames(LibraryParts parts);

/// `part` with `prefix` in each of its holes.
std::string fillNameHoles(std::string_view part, std::string_view prefix);

/// The four texts in order, then those of `parts`, with `prefix` in front of
/// the library's names (none, and no parts: the text every shader has always
/// started with). With `floatSpelling`, for dialects that convert no integer
/// to float, every integer of the four texts that meets a float is spelt as a
/// float and their loops count in float; the values computed are the same.
/// The parts are spelt so for every dialect.
std::string getNoiseLibrary(bool floatSpelling, std::string_view prefix = {}, LibraryParts parts = {});

} // namespace orv::glsl
