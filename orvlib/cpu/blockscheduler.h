#pragma once

#include <cstddef>
#include <functional>

namespace orv::cpu {

/// Hands the blocks of `pointCount` points (kBlockSize each, the last one
/// shorter) out to `threads` threads (0: one per CPU that the process may run
/// on), the calling thread among them, each block once, as threads become
/// free. The helpers come from the shared WorkerPool and stay for later calls.
/// Each thread has a scratch of `scratchFloats` floats of its own, passed to
/// every call `run(scratch, begin, count)` that it makes. Returns when every
/// block is done. Fewer threads do the work when the pool's threads are busy
/// with other callers, when the system refuses to start more, and beyond the
/// pool's limit.
/// The threads that forEachBlock with `threads` gives the blocks of
/// `pointCount` points to: `threads` (0: one per CPU that the process may run
/// on), no more than there are blocks, and within the pool's limit.
unsigned countBlockThreads(std::size_t pointCount, unsigned threads);

void forEachBlock(std::size_t pointCount, unsigned threads, std::size_t scratchFloats,
                  const std::function<void(float* scratch, std::size_t begin, std::size_t count)>& run);

} // namespace orv::cpu
