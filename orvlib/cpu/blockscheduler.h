#pragma once

#include <cstddef>
#include <functional>

namespace orv::cpu {

/// Hands the blocks of `pointCount` points (kBlockSize each, the last one
/// shorter) out to `threads` threads (0: one per CPU that the process may run
/// on), the calling thread among them, each block once, as threads become
/// free. The other threads are oneTBB's, kept between calls and shared by
/// every caller, and run on the CPUs of the process. Each thread has a scratch
/// of `scratchFloats` floats of its own, passed to every call
/// `run(scratch, begin, count)` that it makes. Returns when every block is
/// done; an exception of `run` comes out here once no block runs any more.
/// Fewer threads do the work when oneTBB's are busy with other callers, and
/// never more than the process had CPUs when oneTBB started.
void forEachBlock(std::size_t pointCount, unsigned threads, std::size_t scratchFloats,
                  const std::function<void(float* scratch, std::size_t begin, std::size_t count)>& run);

/// Runs `run(first, last)` on ranges that cover the indices 0 ... count - 1,
/// each index once, on `threads` threads as forEachBlock hands out its
/// blocks: for the work around an evaluation that is split by something other
/// than points, such as a heightfield's rows. Returns when every range is
/// done; an exception of `run` comes out here once no range runs any more.
void forEachRange(std::size_t count, unsigned threads, const std::function<void(std::size_t first, std::size_t last)>& run);

/// The threads that forEachBlock with `threads` gives the blocks of
/// `pointCount` points to: `threads` (0: one per CPU that the process may run
/// on), no more than there are blocks, and within oneTBB's limit.
unsigned countBlockThreads(std::size_t pointCount, unsigned threads);

} // namespace orv::cpu
