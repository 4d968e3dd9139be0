#pragma once

// Relative to this file, so that the installed header finds it too.
#include "../api.h"
#include "../optional.h"

#include <string>
#include <string_view>
#include <vector>

namespace orv {
class InputLink;
class ModuleType;
class OutputLink;
} // namespace orv

namespace orv::glsl {

/// Which ports of the compiled type the shader's function takes and gives.
enum class Signature {
    /// `void NAME(in vec2 pos_orv_id_0, out float height)`: the first input
    /// is the position, the first output the height; every other input keeps
    /// its default and every other output is not written.
    Height,
    /// Every input of the type in order as an `in` parameter and every output
    /// in order as an `out` parameter, each named after its port: the first
    /// input is still the position and the first output the height.
    Full,
};

/// The signature of that name ("height", "full").
ORV_API optional<Signature> findSignature(std::string_view name);
ORV_API const char* getSignatureName(Signature signature);

/// Every signature's name, in order, separated by ", ".
ORV_API std::string listSignatureNames();

/// One parameter of the compiled function, in the order of the function's text.
struct FunctionParameter {
    enum class Direction { In, Out };

    std::string name;
    Direction direction = Direction::In;
    /// 1 for float, 2 to 4 for vec2 to vec4.
    unsigned components = 1;
    /// The value an input has when nothing sets it (the type's default); empty
    /// for an output.
    std::vector<float> defaultValue;
    /// The link of the type's graph the parameter feeds (an input) or is set
    /// from (an output); the other is null.
    const InputLink* input = nullptr;
    const OutputLink* output = nullptr;
};

/// The name that the position parameter has with Signature::Height: the
/// generator's first identifier.
constexpr std::string_view kHeightPositionParameter = "pos_orv_id_0";

/// The parameters of the function that a shader of `type` defines with
/// `signature`: what the function's first line is written from. Precondition:
/// `type` has an input for the position and an output for the height
/// (findShaderProblem passes).
std::vector<FunctionParameter> listFunctionParameters(const ModuleType& type, Signature signature);

/// The parameters of the height signature between two links.
std::vector<FunctionParameter> listHeightParameters(const InputLink& position, const OutputLink& height);

} // namespace orv::glsl
