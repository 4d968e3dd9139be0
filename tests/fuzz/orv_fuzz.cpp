#include "compilationrun.h"

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <streambuf>
#include <string>

namespace {

// Swallows everything but counts it: the fuzzer looks for crashes, hangs,
// leaks and broken promises of the status, and keeping the messages and
// shaders would only slow it down. Whether a shader compiles is checked by
// replaying the corpus afterwards (scripts/fuzz).
class CountingBuffer : public std::streambuf {
public:
    std::size_t take()
    {
        const std::size_t count = m_count;
        m_count = 0;
        return count;
    }

protected:
    int overflow(int c) override
    {
        ++m_count;
        return c;
    }
    std::streamsize xsputn(const char*, std::streamsize count) override
    {
        m_count += static_cast<std::size_t>(count);
        return count;
    }

private:
    std::size_t m_count = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CountingBuffer outBuffer;
    static CountingBuffer errBuffer;
    std::streambuf* const out = std::cout.rdbuf(&outBuffer);
    std::streambuf* const err = std::cerr.rdbuf(&errBuffer);
    const std::string content(reinterpret_cast<const char*>(data), size);
    const int status = orv::compileDocument("fuzz.orv.json", content);
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
    const std::size_t written = outBuffer.take();
    errBuffer.take();
    // Status 0 promises a shader on standard output, status 1 nothing there.
    if ((status == 0 && written == 0) || (status == 1 && written != 0) || (status != 0 && status != 1)) {
        __builtin_trap();
    }
    return 0;
}
