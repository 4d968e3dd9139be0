#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace orv {

class InlineGenerator;
class TypeFunctions;
struct GraphFunction;

// The functions of a shader in the spelling that GLSL and HLSL share,
// `void NAME(in T a, ..., out T b, ...){`, the body and `}`, every type
// spelt by the generator's keywords.

/// The function `function`, its body through `generator`.
void writeFunction(InlineGenerator& generator, const GraphFunction& function, std::ostream& os);

/// The gradient functions after the height function: with `functions` (of
/// Emission::Functions; null for none) each type function's gradient twin,
/// which takes and gives every port with its derivatives, callee first; then
/// the compiled function's, `makeCompiled(getGradientFunctionName(name))`:
/// its parameters, then `out <vec2> gradient`, the height's derivatives along
/// the position's two components. Every module from then on carries
/// derivatives; `makeCompiled` is called after the twins have drawn their
/// identifiers from the generator.
void writeGradientFunctions(InlineGenerator& generator, const TypeFunctions* functions, const std::string& name,
                            const std::function<GraphFunction(std::string)>& makeCompiled, std::ostream& os);

} // namespace orv
