#include "glsl/shadergenerator.h"

#include "codegen/inliningestimate.h"
#include "codegen/statements.h"
#include "codegen/textbuffer.h"
#include "glsl/glslgenerator.h"
#include "glsl/noiselibrary.h"

#include <algorithm>
#include <cstdint>
#include <locale>
#include <ostream>

namespace orv::glsl {

namespace {

// A caller that did not check the estimate still gets a text, just without
// more room than this reserved.
constexpr std::uint64_t kMaxReserve = std::uint64_t(512) << 20;

} // namespace

std::string generateShader(const InputLink& positionInput, const OutputLink& heightOutput, std::string functionName,
                           Target target)
{
    const TargetTraits& traits = getTraits(target);
    const std::string library = getNoiseLibrary(traits.needsFloatSpelling);
    // Room for the whole text up front: the estimate errs on the large side,
    // and pages of the reserve that are never written cost no memory.
    const InliningEstimate estimate = InliningEstimate::of(positionInput, heightOutput);
    TextBuffer text(traits.preamble.size() + library.size() + functionName.size() + 256 +
                    static_cast<std::size_t>(std::min(estimate.textSize, kMaxReserve)));
    // The classic locale whatever the process chose: a global locale with a
    // decimal comma or digit grouping must not reach the shader text.
    std::ostream os(&text);
    os.imbue(std::locale::classic());
    GlslGenerator generator(target);
    os << traits.preamble << library;

    // Drawn first, so that they are always numbered 0 and 1.
    const std::string position = "pos_" + generator.getUniqueId();
    const std::string height = "height_" + generator.getUniqueId();

    os << "void " << functionName << "(in vec2 " << position << ", out float height){\n";
    generator.genModules({{position, &positionInput}}, {{height, &heightOutput}}, os);
    genVariableCopy(generator, "height", height, os);
    os << "}\n";
    return text.take();
}

} // namespace orv::glsl
