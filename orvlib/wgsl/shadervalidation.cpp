#include "wgsl/shadervalidation.h"

#include "wgsl/wgslnames.h"

namespace orv::wgsl {

const LanguageNames& getWgslNames()
{
    static const LanguageNames names{"a WGSL name", &isUsableWgslName, &isUsableNamePrefix, &describeUnusablePrefix};
    return names;
}

} // namespace orv::wgsl
