#pragma once

#include <iostream>
#include <sstream>
#include <string>

namespace orvtest {

/// Collects what is written to std::cerr while it lives.
class StderrCapture {
public:
    StderrCapture() : m_previous(std::cerr.rdbuf(m_captured.rdbuf())) {}
    ~StderrCapture() { std::cerr.rdbuf(m_previous); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string text() const { return m_captured.str(); }

private:
    std::ostringstream m_captured;
    std::streambuf* m_previous;
};

} // namespace orvtest
