#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace orv {

/// The two axes of the position that a derivative is taken along.
enum class Axis { X, Y };

/// The name of the variable that holds the derivative of `variable` along
/// `axis`: "orv_id_dx_" or "orv_id_dy_" and the name. A document's names never
/// start with "orv_id_", and the generator's own identifiers continue it
/// with digits, so nothing else takes it.
std::string getDerivativeName(std::string_view variable, Axis axis);

/// The name of the function that computes the value of the function `name`
/// with its gradient: the name and "_gradient".
std::string getGradientFunctionName(std::string_view name);

/// The name of the gradient function's last parameter.
constexpr const char* kGradientParameter = "gradient";

/// Which variables of generated text depend on the position and so carry a
/// derivative variable per axis, of their own width. Text is straight-line,
/// so a name's latest assignment decides: a port's name is marked at each
/// block that declares it.
class DerivativeCarriers {
public:
    /// Marks `variable` as carrying derivatives, or as carrying none (a value
    /// known at generation time not to depend on the position, whose
    /// derivatives are zero and never written).
    void set(const std::string& variable, bool carries);
    bool carries(const std::string& variable) const;

private:
    std::unordered_map<std::string, bool> m_carries;
};

} // namespace orv
