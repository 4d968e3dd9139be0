// The processor's peak of the arithmetic that the evaluator's block loops do:
// separate float multiplies and adds (the loops never fuse them), at each
// instruction set's vector width, on one thread and on all at once. Each
// kernel keeps six chains of multiplies and six of adds in flight, which no
// core's latency and ports stall (two multiply and two add pipes of three
// cycles' latency need twelve). scripts/benchmark-cpu divides the evaluator's
// floating-point operations per second by these.
//
//   orv_vector_peak THREADS
//     prints "LEVEL THREADS GOPS CORES" for each level this processor runs:
//     lane operations (one float multiplied or added) per second, in
//     billions, and the cores the run had (processor time over wall time).

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double processSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

struct Speed {
    double operationsPerSecond = 0.0;
    double cores = 0.0;
};

// The factor and the step come from the caller, so that the compiler cannot
// fold the chains; they keep every value a normal float for any count here.
#define ORV_PEAK_KERNEL(name, isa, bytes)                                                                       \
    __attribute__((target(isa), noinline)) float name(long iterations, float factor, float step)               \
    {                                                                                                          \
        typedef float Vector __attribute__((vector_size(bytes)));                                              \
        const Vector f = Vector{} + factor;                                                                    \
        const Vector s = Vector{} + step;                                                                      \
        Vector m0 = Vector{} + 1.0f, m1 = m0 + s, m2 = m1 + s, m3 = m2 + s, m4 = m3 + s, m5 = m4 + s;          \
        Vector a0 = Vector{}, a1 = a0 + s, a2 = a1 + s, a3 = a2 + s, a4 = a3 + s, a5 = a4 + s;                 \
        for (long i = 0; i < iterations; ++i) {                                                                \
            m0 = m0 * f;                                                                                       \
            a0 = a0 + s;                                                                                       \
            m1 = m1 * f;                                                                                       \
            a1 = a1 + s;                                                                                       \
            m2 = m2 * f;                                                                                       \
            a2 = a2 + s;                                                                                       \
            m3 = m3 * f;                                                                                       \
            a3 = a3 + s;                                                                                       \
            m4 = m4 * f;                                                                                       \
            a4 = a4 + s;                                                                                       \
            m5 = m5 * f;                                                                                       \
            a5 = a5 + s;                                                                                       \
        }                                                                                                      \
        const Vector sum = m0 + m1 + m2 + m3 + m4 + m5 + a0 + a1 + a2 + a3 + a4 + a5;                          \
        float total = 0.0f;                                                                                    \
        for (unsigned k = 0; k < bytes / sizeof(float); ++k)                                                   \
            total += sum[k];                                                                                   \
        return total;                                                                                          \
    }

ORV_PEAK_KERNEL(peakBaseline, "sse2", 16)
ORV_PEAK_KERNEL(peakAvx2, "avx2", 32)
ORV_PEAK_KERNEL(peakAvx512, "avx512f", 64)

#undef ORV_PEAK_KERNEL

struct Level {
    const char* name;
    unsigned lanes;
    float (*kernel)(long, float, float);
    bool available;
};

// Lane operations per second of `threads` threads running `level`'s kernel at
// once, the fastest of three runs.
Speed measure(const Level& level, unsigned threads, float factor, float step)
{
    constexpr long kIterations = 100'000'000;
    constexpr double kOperationsPerIteration = 12.0;
    Speed best;
    for (int run = 0; run < 3; ++run) {
        std::atomic<unsigned> ready{0};
        std::atomic<bool> go{false};
        std::atomic<float> sink{0.0f};
        std::vector<std::thread> workers;
        for (unsigned k = 0; k < threads; ++k) {
            workers.emplace_back([&] {
                ++ready;
                while (!go)
                    std::this_thread::yield();
                sink = sink + level.kernel(kIterations, factor, step);
            });
        }
        while (ready < threads)
            std::this_thread::yield();
        const double processBefore = processSeconds();
        const Clock::time_point start = Clock::now();
        go = true;
        for (std::thread& worker : workers)
            worker.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (sink.load() == 12345.0f) // never: keeps the results alive
            std::printf(" ");
        const double operations = kIterations * kOperationsPerIteration * level.lanes * threads;
        if (operations / seconds > best.operationsPerSecond)
            best = {operations / seconds, (processSeconds() - processBefore) / seconds};
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    char* end = nullptr;
    const unsigned long threads = argc == 2 ? std::strtoul(argv[1], &end, 10) : 0;
    if (argc != 2 || *end != '\0' || threads < 1 || threads > 1024) {
        std::fprintf(stderr, "usage: %s THREADS\n", argv[0]);
        return 1;
    }
    __builtin_cpu_init();
    const Level levels[] = {
        {"baseline", 4, peakBaseline, true},
        {"avx2", 8, peakAvx2, __builtin_cpu_supports("avx2") != 0},
        {"avx512", 16, peakAvx512, __builtin_cpu_supports("avx512f") != 0},
    };
    // 1 + 2^-23 and 2^-20: 100 million multiplies stay below 2e5, the adds
    // below 100. Read back from volatiles, so that no constant reaches the kernels.
    volatile float factorHere = 1.00000012f;
    volatile float stepHere = 9.5367431640625e-7f;
    const float factor = factorHere;
    const float step = stepHere;
    for (const Level& level : levels) {
        if (level.available) {
            const Speed speed = measure(level, static_cast<unsigned>(threads), factor, step);
            std::printf("%s %lu %.3f %.2f\n", level.name, threads, speed.operationsPerSecond / 1e9, speed.cores);
        }
    }
    return 0;
}
