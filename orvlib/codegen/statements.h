#pragma once

#include <iosfwd>
#include <string_view>

namespace orv {

class InlineGenerator;
class SignalType;

// The two statements that the emission builds most: each builds its syntax
// nodes on the stack and prints them through the generator.

/// Prints the declaration of a variable `name` of `type`.
void genVariableDeclaration(InlineGenerator& generator, const SignalType& type, std::string_view name,
                            std::ostream& os);

/// Prints the assignment of the variable `rhs` to the variable `lhs`.
void genVariableCopy(InlineGenerator& generator, std::string_view lhs, std::string_view rhs, std::ostream& os);

} // namespace orv
