#pragma once

#include "optional.h"

#include <string>

namespace orv {

/// The path of the file that `path` names once the symbolic links of its last
/// component are followed (a chain too), whether a file is there or not (a
/// dangling link gives the path it names). A link's relative target is taken
/// from the link's folder. Nothing, with the reason in `error`, for a loop or
/// a link that cannot be read.
optional<std::string> followSymbolicLinks(std::string path, std::string& error);

/// The folder part of `path` with its final slash ("" for a bare name).
std::string getFolderOf(const std::string& path);

} // namespace orv
