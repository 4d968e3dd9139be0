#include "driver.h"

#include "compilationrun.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>
#include <utility>

namespace orv {

optional<std::string> readFile(std::string path)
{
    std::ifstream file(path);
    if (!file.good()) {
        return nullopt;
    }
    // A directory opens like a file on Linux and only fails on the first read.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return nullopt;
    }
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) {
        return nullopt;
    }
    return content.str();
}

namespace {

int runCommand(int argc, const char* const argv[])
{
    if (argc != 2) {
        std::cout << "Example usage:\n\torv terrain.orv.json\n"
                  << "\nThis will generate a GLSL shader for the terrain function in the file \"terrain.orv.json\"\n";
        return 0;
    }
    const std::string path = argv[1];
    std::cout << "Generating code for terrain file: " << path << "\n";
    optional<std::string> content = readFile(path);
    if (!content) {
        std::cerr << "Error: Couldn't open file: " << path << "\n";
        return 1;
    }
    return compileDocument(path, std::move(*content));
}

} // namespace

int runDriver(int argc, const char* const argv[])
{
    // Whatever ran out, the run ends with a message, not an abort; the shader
    // is written in one piece at the end, so standard output holds no part of
    // one.
    try {
        return runCommand(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << "Error: Out of memory\n";
        return 1;
    }
}

} // namespace orv
