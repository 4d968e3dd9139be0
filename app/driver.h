#pragma once

#include "optional.h"

#include <string>

namespace orv {

/// The whole content of the file at `path`, or nothing when it cannot be read
/// (missing, unreadable, a directory, or a read error).
optional<std::string> readFile(std::string path);

/// The run of `orv` with its arguments; returns the exit status.
int runDriver(int argc, const char* const argv[]);

} // namespace orv
