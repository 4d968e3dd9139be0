#pragma once

#include <string>
#include <vector>

namespace orvtest {

/// A fragment shader made of several texts, as an engine puts its program
/// together: orv's shaders and its library, the host's own functions, and a
/// `main` that calls every height function `void NAME(in vec2, out float)`
/// with the fragment position and writes the sum of the heights.
class ProgramBuilder {
public:
    /// `versionLine` comes first ("#version 330 core"); none when the first
    /// text brings its own.
    explicit ProgramBuilder(std::string versionLine = "");

    /// A text at file scope, after those added before.
    ProgramBuilder& add(const std::string& text);
    /// A shader whose height function `functionName` main calls.
    ProgramBuilder& addShader(const std::string& text, const std::string& functionName);
    /// A shader whose function main calls with the statements `call`, which
    /// set `float orv_id_height` (declared before them): for a function of
    /// other parameters.
    ProgramBuilder& addShaderCalledBy(const std::string& text, const std::string& call);

    /// The whole fragment shader.
    std::string build() const;

private:
    std::string m_text;
    std::vector<std::string> m_calls;
};

} // namespace orvtest
