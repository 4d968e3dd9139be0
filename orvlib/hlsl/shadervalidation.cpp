#include "hlsl/shadervalidation.h"

#include "hlsl/hlslnames.h"

namespace orv::hlsl {

const LanguageNames& getHlslNames()
{
    static const LanguageNames names{"an HLSL name", &isUsableHlslName, &isUsableNamePrefix, &describeUnusablePrefix};
    return names;
}

} // namespace orv::hlsl
