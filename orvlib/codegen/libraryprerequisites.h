#pragma once

#include <vector>

namespace orv {

/// The parts of a noise library that `part` calls, the same in every
/// language: each back end's enumeration of its library's parts (`Part`)
/// names them alike, in the order of its own text. A part's prerequisites
/// may have prerequisites of their own.
template <typename Part>
std::vector<Part> listLibraryPrerequisites(Part part)
{
    switch (part) {
    case Part::Fbm2dGradient:
    case Part::RidgedMultifractalGradient:
    case Part::HybridMultifractalGradient:
    case Part::Billow2dGradient:
    case Part::Turbulence2dGradient:
        return {Part::SimplexPortableGradient};
    case Part::ErodedFbm2d:
        return {Part::SimplexGradient};
    case Part::Simplex3dGradient:
        return {Part::Simplex3d};
    case Part::Warp2dGradient:
        return {Part::Fbm2dGradient};
    case Part::ErodedFbm2dGradient:
        return {Part::ErodedFbm2d, Part::SimplexHessian, Part::SimplexPortableGradient};
    default:
        return {};
    }
}

} // namespace orv
