#pragma once

#include <memory>
#include <string>

namespace orv {

class Terrain;

/// The one-argument run after the file is read: compiles the document's first
/// module type, writes the messages to standard error and the shader and a
/// line end to standard output. Returns the exit status.
int compileDocument(const std::string& path, std::string content);

/// Ends the life of a run's model: at the process's exit, except in the
/// sanitizers' build, which frees it now.
void keepUntilExit(std::unique_ptr<Terrain> terrain);

} // namespace orv
