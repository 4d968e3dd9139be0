#include "support/runorv.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

namespace orvtest {

namespace {

std::string tempPath(const std::string& suffix)
{
    std::string pattern = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + std::string("/orvtestXXXXXX");
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        throw std::runtime_error("cannot create a temporary file");
    }
    close(fd);
    unlink(pattern.c_str());
    return pattern + suffix;
}

} // namespace

std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string orvBinary()
{
    return ORV_BINARY;
}

std::string readText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string writeTempFile(const std::string& content, const std::string& suffix)
{
    const std::string path = tempPath(suffix);
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

RunResult runOrv(const std::vector<std::string>& arguments, const std::string& workingDirectory)
{
    std::string command = workingDirectory.empty() ? "" : "cd " + shellQuoted(workingDirectory) + " && ";
    command += shellQuoted(ORV_BINARY);
    for (const std::string& argument : arguments) {
        command += " " + shellQuoted(argument);
    }
    return runShell(command);
}

RunResult runShell(const std::string& command)
{
    const std::string outPath = tempPath(".out");
    const std::string errPath = tempPath(".err");
    const std::string redirected = "(" + command + ") </dev/null >" + shellQuoted(outPath) + " 2>" + shellQuoted(errPath);
    const int raw = std::system(redirected.c_str());
    RunResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = readText(outPath);
    result.err = readText(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return result;
}

} // namespace orvtest
