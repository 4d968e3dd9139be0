#include "compilationrun.h"

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <streambuf>
#include <string>

namespace {

// Swallows everything: the fuzzer looks for crashes, hangs and leaks, and the
// messages and shaders would only slow it down.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static NullBuffer nullBuffer;
    std::streambuf* const out = std::cout.rdbuf(&nullBuffer);
    std::streambuf* const err = std::cerr.rdbuf(&nullBuffer);
    const std::string content(reinterpret_cast<const char*>(data), size);
    const int status = orv::compileDocument("fuzz.orv.json", content);
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
    if (status != 0 && status != 1) {
        __builtin_trap();
    }
    return 0;
}
