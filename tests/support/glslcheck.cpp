#include "support/glslcheck.h"

#include "support/runorv.h"

#include <cstdio>
#include <cstdlib>

#include <sys/wait.h>

namespace orvtest {

namespace {

std::string fragmentShader(const std::string& shaderText, const std::string& functionName)
{
    return "#version 330 core\n" + shaderText + "\nout vec4 orv_fragColor;\n"
        + "void main() { float height; " + functionName
        + "(gl_FragCoord.xy, height); orv_fragColor = vec4(height); }\n";
}

} // namespace

bool compilesAsFragmentShader(const std::string& shaderText, const std::string& functionName,
                              std::string* log)
{
    // The validator picks the shader stage from the file suffix.
    const std::string shaderPath = writeTempFile(fragmentShader(shaderText, functionName), ".frag");
    const std::string logPath = writeTempFile("", ".log");
    const std::string command
        = "glslangValidator " + shellQuoted(shaderPath) + " >" + shellQuoted(logPath) + " 2>&1";
    const int raw = std::system(command.c_str());
    const bool compiled = raw != -1 && WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
    if (log != nullptr) {
        *log = readText(logPath);
        if (raw == -1 || !WIFEXITED(raw) || WEXITSTATUS(raw) == 127) {
            *log += "could not run: " + command + "\n";
        }
    }
    std::remove(shaderPath.c_str());
    std::remove(logPath.c_str());
    return compiled;
}

} // namespace orvtest
