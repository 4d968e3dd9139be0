/*
 * Offers the builds of the block and point runners, one pair per instruction set, and chooses
 * among them at run time. The list of usable pairs is made once, by asking the processor; the
 * lookup by name and the default choice both hand out entries of that one list, so nothing is
 * copied.
 */
#include "cpu/blockrunner.h"

#include <cstdlib>

namespace orv::cpu {

// One definition per build of blockrunner.cpp and pointrunner.cpp, each in
// the namespace of its instruction set.
namespace baseline {
void runBlock(const Program& program, float* scratch, std::size_t pitch, std::size_t count);
void runPoint(const PointProgram& program, float* slots);
}
#ifdef ORV_CPU_AVX2
namespace avx2 {
void runBlock(const Program& program, float* scratch, std::size_t pitch, std::size_t count);
void runPoint(const PointProgram& program, float* slots);
}
#endif
#ifdef ORV_CPU_AVX512
namespace avx512 {
void runBlock(const Program& program, float* scratch, std::size_t pitch, std::size_t count);
void runPoint(const PointProgram& program, float* slots);
}
#endif

const std::vector<BlockRunnerVariant>& getBlockRunners()
{
    // Made on the first call, thread-safe as a function's static, and const afterwards: pointers
    // and references to its entries stay valid.
    static const std::vector<BlockRunnerVariant> variants = [] {
        std::vector<BlockRunnerVariant> found;
#ifdef ORV_CPU_AVX512
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
            __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("fma"))
            found.push_back({"avx512", &avx512::runBlock, &avx512::runPoint});
#endif
#ifdef ORV_CPU_AVX2
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
            found.push_back({"avx2", &avx2::runBlock, &avx2::runPoint});
#endif
        // Pushed without a check, so the list is never empty and front() below has an entry.
        found.push_back({"baseline", &baseline::runBlock, &baseline::runPoint});
        return found;
    }();
    return variants;
}

const BlockRunnerVariant* findBlockRunner(std::string_view instructionSet)
{
    for (const BlockRunnerVariant& variant : getBlockRunners()) {
        if (variant.instructionSet == instructionSet)
            return &variant;
    }
    return nullptr;
}

const BlockRunnerVariant& getDefaultBlockRunner()
{
    static const BlockRunnerVariant& chosen = []() -> const BlockRunnerVariant& {
        const char* requested = std::getenv("ORV_CPU_LEVEL");
        // An unset variable and a name not in the list both give null: "avx512" on a processor
        // with AVX2 alone falls back to "avx2", if built.
        const BlockRunnerVariant* variant = requested ? findBlockRunner(requested) : nullptr;
        return variant ? *variant : getBlockRunners().front();
    }();
    return chosen;
}

} // namespace orv::cpu
