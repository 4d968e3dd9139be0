#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace orv {

/// The identity of a built-in module type, in catalogue order. Back ends key
/// their implementations by it, never by name: a document's own type may share
/// a built-in's name without picking up its code. New built-ins are appended,
/// never inserted, each with one catalogue row and one row per back end.
enum class BuiltinType : std::uint8_t {
    Constant1,
    Add1,
    Sub1,
    Mul1,
    Mod,
    Abs,
    Min,
    Max,
    Clamp,
    Step,
    Smoothstep,
    Mix,
    Constant2,
    Add2,
    Sub2,
    Mul2,
    Scale2,
    Demux2,
    Mux2,
    Noise2,
    Fbm2,
    RidgedMultifractal,
    HybridMultifractal,
    Constant3,
    Demux3,
    Mux3,
    Scale3,
    Constant4,
    Demux4,
    Mux4,
    Scale4,
    // Later built-ins: a document's own type of the same name hides them.
    Add3,
    Sub3,
    Mul3,
    Add4,
    Sub4,
    Mul4,
    Div1,
    Div2,
    Div3,
    Div4,
    Pow,
    Sqrt,
    Exp,
    Log,
    Sin,
    Cos,
    Floor,
    Ceil,
    Fract,
    Sign,
    Negate,
    Length2,
    Distance2,
    Dot2,
    Normalize2,
    Rotate2,
    Length3,
    Dot3,
    Terrace,
    Remap,
    Bias,
    Gain,
    Cellular2,
    Noise3,
    Billow2,
    Turbulence2,
    Warp2,
    ErodedFbm2,
};

constexpr std::size_t kBuiltinTypeCount = static_cast<std::size_t>(BuiltinType::ErodedFbm2) + 1;

/// The position of a built-in in the catalogue and in every back end's table.
constexpr std::size_t builtinIndex(BuiltinType type)
{
    return static_cast<std::size_t>(type);
}

/// Whether a built-in was in the first catalogue, whose names a document may
/// never take, or came later, when a document's own type of its name takes
/// precedence so that documents written before it keep their meaning.
enum class BuiltinGeneration : std::uint8_t { Original, Later };

/// An input port: declared by width alone (the zero value of that width) when
/// its default is 0, else by its default, the value of every component.
struct BuiltinInput {
    const char* name = "";
    unsigned width = 1;
    float defaultValue = 0.0f;
};

struct BuiltinOutput {
    const char* name = "";
    unsigned width = 1;
};

/// A short fixed list of ports, written as a brace list in a constant table.
template <typename Port>
class BuiltinPorts {
public:
    static constexpr std::size_t kCapacity = 16;

    constexpr BuiltinPorts(std::initializer_list<Port> ports) : m_count(ports.size())
    {
        std::size_t index = 0;
        for (const Port& port : ports) {
            // More ports than kCapacity: the table stops compiling here.
            m_ports[index++] = port;
        }
    }

    constexpr std::size_t size() const { return m_count; }
    constexpr const Port& operator[](std::size_t index) const { return m_ports[index]; }
    constexpr const Port* begin() const { return m_ports.data(); }
    constexpr const Port* end() const { return m_ports.data() + m_count; }

private:
    std::array<Port, kCapacity> m_ports{};
    std::size_t m_count = 0;
};

/// One row of the catalogue: everything the model knows of a built-in. Port
/// names are the identifiers of the back ends' texts, and input order is the
/// order of a module's input links.
struct BuiltinDefinition {
    BuiltinType identity;
    const char* name;
    const char* description;
    BuiltinPorts<BuiltinInput> inputs;
    BuiltinPorts<BuiltinOutput> outputs;
    BuiltinGeneration generation;
    /// A short use of the built-in and what it gives, for the reference page;
    /// empty for none.
    const char* example = "";
};

/// The whole catalogue, row i being the built-in of index i.
const std::array<BuiltinDefinition, kBuiltinTypeCount>& getBuiltinDefinitions();
const BuiltinDefinition& getBuiltinDefinition(BuiltinType type);
/// The built-in of that name, or null.
const BuiltinDefinition* findBuiltinDefinition(std::string_view name);
/// Whether a user type (a document's own) of the built-in's name takes
/// precedence over it: true for the later built-ins.
bool yieldsToUserType(BuiltinType type);

} // namespace orv
