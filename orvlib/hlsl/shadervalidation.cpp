#include "hlsl/shadervalidation.h"

#include "hlsl/hlslnames.h"

namespace orv::hlsl {

const LanguageNames& getHlslNames()
{
    static const LanguageNames names{"an HLSL name", &isUsableHlslName, &isUsableNamePrefix, &describeUnusablePrefix};
    return names;
}

// The names the generator makes for the gradient function begin with
// "orv_id_dx_" or end with "_gradient", so no keyword or type is among them;
// they may hold a "__" (a port "_" makes "orv_id_dx__"), which HLSL compilers
// take, though a document's own name may not. Only their length can make them
// unusable.
const LanguageNames& getHlslGradientNames()
{
    static const LanguageNames names{"an HLSL name", &isUsableHlslGradientName, &isUsableGradientNamePrefix,
                                     &describeUnusablePrefix, &isHlslIdentifier};
    return names;
}

} // namespace orv::hlsl
