/*
 * Base whose deleted copy operations also leave derived classes no implicit move.
 */
#pragma once

namespace orv {

class NonCopyable {
public:
    NonCopyable() = default;
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;
    virtual ~NonCopyable() = default;
};

} // namespace orv
