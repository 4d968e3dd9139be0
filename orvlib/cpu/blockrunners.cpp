#include "cpu/blockrunner.h"

namespace orv::cpu {

// One definition per build of blockrunner.cpp, each in the namespace of its
// instruction set.
namespace baseline {
void runBlock(const Program& program, float* scratch, std::size_t pitch, std::size_t count);
}
#ifdef ORV_CPU_AVX2
namespace avx2 {
void runBlock(const Program& program, float* scratch, std::size_t pitch, std::size_t count);
}
#endif

const std::vector<BlockRunnerVariant>& getBlockRunners()
{
    static const std::vector<BlockRunnerVariant> variants = [] {
        std::vector<BlockRunnerVariant> found;
#ifdef ORV_CPU_AVX2
        if (__builtin_cpu_supports("avx2"))
            found.push_back({"avx2", &avx2::runBlock});
#endif
        found.push_back({"baseline", &baseline::runBlock});
        return found;
    }();
    return variants;
}

} // namespace orv::cpu
