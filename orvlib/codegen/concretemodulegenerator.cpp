/*
 * Forwards the two halves of a module's text, body and defaults, to two separately owned objects.
 */
#include "codegen/concretemodulegenerator.h"

#include <utility>

namespace orv {

// Takes ownership of both; neither may be null, as the methods call through them directly.
ConcreteModuleGenerator::ConcreteModuleGenerator(std::unique_ptr<BodyGenerator> body,
                                                 std::unique_ptr<DefaultsGenerator> defaults)
    : m_body(std::move(body)), m_defaults(std::move(defaults))
{
}

void ConcreteModuleGenerator::generateBody(InlineGenerator& generator, std::ostream& os)
{
    m_body->generateBody(generator, os);
}

void ConcreteModuleGenerator::generateDefaults(InlineGenerator& generator, std::ostream& os)
{
    m_defaults->generateDefaults(generator, os);
}

} // namespace orv
