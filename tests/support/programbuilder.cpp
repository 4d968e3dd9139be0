#include "support/programbuilder.h"

namespace orvtest {

ProgramBuilder::ProgramBuilder(std::string versionLine)
    : m_text(versionLine.empty() ? std::string() : versionLine + "\n")
{
}

ProgramBuilder& ProgramBuilder::add(const std::string& text)
{
    m_text += text;
    if (!text.empty() && text.back() != '\n')
        m_text += '\n';
    return *this;
}

ProgramBuilder& ProgramBuilder::addShader(const std::string& text, const std::string& functionName)
{
    return addShaderCalledBy(text, functionName + "(gl_FragCoord.xy, orv_id_height);");
}

ProgramBuilder& ProgramBuilder::addShaderCalledBy(const std::string& text, const std::string& call)
{
    m_calls.push_back(call);
    return add(text);
}

// The wrapper's own names start with the prefix that the generator keeps for
// itself and refuses in documents, so no name of a document can shadow them.
std::string ProgramBuilder::build() const
{
    std::string main = "\nlayout(location = 0) out vec4 orv_id_fragColor;\n"
                       "void main() { float orv_id_sum = 0.0; float orv_id_height;";
    for (const std::string& call : m_calls)
        main += " " + call + " orv_id_sum += orv_id_height;";
    return m_text + main + " orv_id_fragColor = vec4(orv_id_sum); }\n";
}

} // namespace orvtest
