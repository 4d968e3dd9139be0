#pragma once

#include "optional.h"

#include <string>
#include <vector>

namespace orv {

/// The paths from `path` to the file it names as the symbolic links of the
/// last component are followed (a chain too): `path` itself first, and last
/// the path of that file, whether a file is there or not (a dangling link
/// ends with the path it names). A link's relative target is taken from the
/// link's folder. Nothing, with the reason in `error`, for a loop or a link
/// that cannot be read.
optional<std::vector<std::string>> listSymbolicLinkChain(std::string path, std::string& error);

/// The last path of listSymbolicLinkChain.
optional<std::string> followSymbolicLinks(std::string path, std::string& error);

/// The descriptor N of this process that `path` names as /proc/self/fd/N or
/// /dev/fd/N (as /dev/stdout leads to); nothing for any other path.
optional<int> getDescriptorNamed(const std::string& path);

/// The folder part of `path` with its final slash ("" for a bare name).
std::string getFolderOf(const std::string& path);

} // namespace orv
