#include "hlsl/shadervalidation.h"

#include "hlsl/hlslnames.h"

namespace orv::hlsl {

const LanguageNames& getHlslNames()
{
    static const LanguageNames names{"an HLSL name", &isUsableHlslName, &isUsableNamePrefix, &describeUnusablePrefix};
    return names;
}

const LanguageNames& getHlslGradientNames()
{
    static const LanguageNames names{"an HLSL name", &isUsableHlslGradientName, &isUsableGradientNamePrefix,
                                     &describeUnusablePrefix, &isUnreservedHlslIdentifier};
    return names;
}

} // namespace orv::hlsl
