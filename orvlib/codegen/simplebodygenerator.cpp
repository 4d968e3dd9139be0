#include "codegen/simplebodygenerator.h"

#include "codegen/textwriter.h"

#include <ostream>
#include <utility>

namespace orv {

SimpleBodyGenerator::SimpleBodyGenerator(std::string text) : m_text(std::move(text)) {}

void SimpleBodyGenerator::generateBody(InlineGenerator&, std::ostream& os)
{
    TextWriter(os) << m_text;
}

} // namespace orv
