#include "support/glslcheck.h"

#include "support/programbuilder.h"
#include "support/runorv.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <unordered_map>

#include <sys/wait.h>

namespace orvtest {

namespace {

std::string fragmentShader(const ShaderUnderTest& shader, const GlslTarget& target)
{
    ProgramBuilder program(target.versionLine);
    if (shader.call.empty())
        program.addShader(shader.text, shader.functionName);
    else
        program.addShaderCalledBy(shader.text, shader.call);
    return program.build();
}

// The validator picks the shader stage from the file suffix. Under Vulkan
// rules it writes SPIR-V, into a file beside the shader (each run of
// runForEach has its file as "$1"), which only the verdict is wanted of.
std::string validatorCommand(const GlslTarget& target)
{
    return target.vulkan ? "glslangValidator -V -o \"$1.spv\"" : "glslangValidator";
}

std::string shaderFileName(std::size_t index)
{
    return "shader" + std::to_string(index) + ".frag";
}

std::vector<ShaderVerdict> verdictsOf(const std::vector<RunResult>& runs)
{
    std::vector<ShaderVerdict> verdicts;
    for (const RunResult& run : runs) {
        verdicts.push_back({run.status == 0, run.status == 0 ? "" : run.out + run.err});
        if (run.status == 127 || run.status < 0) {
            verdicts.back().log += "could not run glslangValidator (status " + std::to_string(run.status) + ")\n";
        }
    }
    return verdicts;
}

// Without Vulkan rules the validator compiles every file it is given on its
// own and writes each file's name before that file's messages. Returns the
// files whose messages hold an error; all of them when the output cannot be
// told apart.
std::vector<bool> suspectsInJointLog(const std::string& log, const std::vector<std::string>& names)
{
    const std::vector<bool> everyone(names.size(), true);
    std::unordered_map<std::string, std::size_t> indexOf;
    for (std::size_t i = 0; i < names.size(); ++i) {
        indexOf[names[i]] = i;
    }
    std::vector<bool> suspect(names.size(), false);
    bool anyError = false;
    std::optional<std::size_t> current;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        if (const auto found = indexOf.find(line); found != indexOf.end()) {
            current = found->second;
        } else if (line.rfind("ERROR", 0) == 0) {
            if (!current) {
                return everyone;
            }
            suspect[*current] = true;
            anyError = true;
        }
    }
    return anyError ? suspect : everyone;
}


} // namespace

const GlslTarget& ownVersion()
{
    static const GlslTarget target{"", false};
    return target;
}

const GlslTarget& glsl330Core()
{
    static const GlslTarget target{"#version 330 core", false};
    return target;
}

const GlslTarget& glsl450Vulkan()
{
    static const GlslTarget target{"#version 450", true};
    return target;
}

std::vector<ShaderVerdict> validateFragmentShaders(const std::vector<ShaderUnderTest>& shaders,
                                                   const GlslTarget& target)
{
    std::vector<std::string> programs;
    for (const ShaderUnderTest& shader : shaders)
        programs.push_back(fragmentShader(shader, target));
    return validateFragmentPrograms(programs, target.vulkan);
}

std::vector<ShaderVerdict> validateFragmentPrograms(const std::vector<std::string>& programs, bool vulkan)
{
    const GlslTarget target{"", vulkan};
    const TempDirectory directory;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < programs.size(); ++i) {
        names.push_back(shaderFileName(i));
        std::ofstream(directory.path() + "/" + names.back(), std::ios::binary) << programs[i];
    }
    if (programs.empty() || target.vulkan) {
        // Vulkan rules link all files of one call into one program: a call per file.
        return verdictsOf(runForEach(validatorCommand(target), names, directory.path()));
    }
    std::string command = "cd " + shellQuoted(directory.path()) + " && " + validatorCommand(target);
    for (const std::string& name : names) {
        command += " " + name;
    }
    command += " >joint.log 2>&1";
    const int raw = std::system(command.c_str());
    std::vector<ShaderVerdict> verdicts(programs.size(), ShaderVerdict{true, ""});
    if (raw != -1 && WIFEXITED(raw) && WEXITSTATUS(raw) == 0) {
        return verdicts;
    }
    // The joint log only points at the suspects; each verdict against a
    // shader comes from a call of its own.
    const std::vector<bool> suspect = suspectsInJointLog(readText(directory.path() + "/joint.log"), names);
    std::vector<std::string> suspectNames;
    std::vector<std::size_t> suspectIndices;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (suspect[i]) {
            suspectNames.push_back(names[i]);
            suspectIndices.push_back(i);
        }
    }
    const std::vector<ShaderVerdict> retried
        = verdictsOf(runForEach(validatorCommand(target), suspectNames, directory.path()));
    for (std::size_t k = 0; k < retried.size(); ++k) {
        verdicts[suspectIndices[k]] = retried[k];
    }
    return verdicts;
}

bool compilesAsFragmentShader(const std::string& shaderText, const std::string& functionName, std::string* log,
                              const GlslTarget& target)
{
    const ShaderVerdict verdict = validateFragmentShaders({{shaderText, functionName}}, target).front();
    if (log != nullptr) {
        *log = verdict.log;
    }
    return verdict.accepted;
}


} // namespace orvtest
