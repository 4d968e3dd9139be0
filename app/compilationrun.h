#pragma once

#include <string>

namespace orv {

/// The one-argument run after the file is read: compiles the document's first
/// module type, writes the messages to standard error and the shader and a
/// line end to standard output. Returns the exit status.
int compileDocument(const std::string& path, std::string content);

} // namespace orv
