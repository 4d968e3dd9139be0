#pragma once

#include <string>
#include <string_view>

namespace orv {

/// Replaces the file at `path` with `content` in one step: the text goes to a
/// temporary file in the same folder, which is then renamed over `path`, so a
/// reader never sees half of it and a failure leaves the old file as it was.
/// False, with the reason in `error`, when that fails; no temporary is left.
bool writeFileAtomically(const std::string& path, std::string_view content, std::string& error);

} // namespace orv
