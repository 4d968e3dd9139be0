#pragma once

#include <string>
#include <vector>

namespace orvtest {

/// What one run of the `orv` executable wrote and returned.
struct RunResult {
    std::string out;
    std::string err;
    int status = -1;
};

/// `text` quoted for the shell, as one word.
std::string shellQuoted(const std::string& text);

/// The path of the built `orv`.
std::string orvBinary();

/// Runs the built `orv` with `arguments` and no standard input, in
/// `workingDirectory` when one is given.
RunResult runOrv(const std::vector<std::string>& arguments, const std::string& workingDirectory = "");

/// Runs a shell command with no standard input and collects what it wrote.
RunResult runShell(const std::string& command);

/// The whole content of a file; empty when it cannot be read.
std::string readText(const std::string& path);

/// Writes `content` to a fresh file in the temporary directory and returns its path.
std::string writeTempFile(const std::string& content, const std::string& suffix = ".orv.json");

} // namespace orvtest
