/*
 * Emits a stored text verbatim; the generator argument plays no part.
 */
#include "codegen/simplebodygenerator.h"

#include "codegen/textwriter.h"

#include <ostream>

namespace orv {

void SimpleBodyGenerator::generateBody(InlineGenerator&, std::ostream& os)
{
    TextWriter(os) << m_text;
}

} // namespace orv
