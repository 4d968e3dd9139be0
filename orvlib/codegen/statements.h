#pragma once

#include <iosfwd>
#include <string>

namespace orv {

class InlineGenerator;
class SignalType;

// The two statements that the emission builds most: each builds its syntax
// nodes on the stack, referring to the names given, and prints them through
// the generator.

/// Prints the declaration of a variable `name` of `type`.
void genVariableDeclaration(InlineGenerator& generator, const SignalType& type, const std::string& name,
                            std::ostream& os);

/// Prints the assignment of the variable `rhs` to the variable `lhs`.
void genVariableCopy(InlineGenerator& generator, const std::string& lhs, const std::string& rhs, std::ostream& os);

} // namespace orv
