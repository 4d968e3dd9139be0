#pragma once

#include "optional.h"
#include "orv.h"

#include <cstddef>
#include <string>

namespace orv {

/// The whole content of the file at `path`, or nothing when it cannot be read
/// (missing, unreadable, a directory, or a read error). Reads no more than
/// one byte past `maxDocumentSize`, which is enough for Terrain::read to
/// refuse the text for its size.
optional<std::string> readFile(const std::string& path,
                               std::size_t maxDocumentSize = CompileOptions().maxDocumentSize);

/// The run of `orv` with its arguments; returns the exit status.
int runDriver(int argc, const char* const argv[]);

} // namespace orv
