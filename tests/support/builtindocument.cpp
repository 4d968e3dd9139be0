/*
 * Builds the JSON text of a small document around one built-in module, picking each input's link
 * by its width and adding a demux module only when the built-in's first output is a vector.
 */
#include "support/builtindocument.h"

namespace orvtest {

namespace {

// A value of each width from the position: d.x, the position, and muxes of
// its components.
std::string sourceOfWidth(unsigned width)
{
    // Indexed by width - 1, so width must be 1 to 4: width 3 gives "v3.m", the position with 0.5
    // as its z.
    static const char* const sources[] = {"d.x", "inputs.pos", "v3.m", "v4.m"};
    return sources[width - 1];
}

} // namespace

std::string documentUsing(const orv::BuiltinDefinition& builtin)
{
    std::string inputs;
    for (const orv::BuiltinInput& input : builtin.inputs)
        inputs += std::string(inputs.empty() ? "" : ", ") + "\"" + input.name + "\": \"" + sourceOfWidth(input.width) +
                  "\"";
    // Only the first output is used, so the built-in must have at least one.
    const orv::BuiltinOutput& output = builtin.outputs[0];
    static const char* const demuxes[] = {"", "demux2", "demux3", "demux4"};
    // Width 3 adds a demux3 named "r" fed from "m"; width 1 adds nothing, so the empty first entry
    // of demuxes is never picked.
    const std::string reduction =
        output.width == 1 ? ""
                          : std::string(R"(, {"name": "r", "type": ")") + demuxes[output.width - 1] +
                                R"(", "inputs": {"m": "m.)" + output.name + "\"}}";
    // The height's source tests the same width as the reduction, since "r.x" resolves only when
    // module "r" was added. Names go in unescaped, so they must need no JSON escaping.
    return std::string(R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": ")") +
           (output.width == 1 ? std::string("m.") + output.name : "r.x") + R"("}], "modules": [
        {"name": "d", "type": "demux2", "inputs": {"m": "inputs.pos"}},
        {"name": "v3", "type": "mux3", "inputs": {"x": "d.x", "y": "d.y", "z": 0.5}},
        {"name": "v4", "type": "mux4", "inputs": {"x": "d.x", "y": "d.y", "z": 0.5, "w": 0.25}},
        {"name": "m", "type": ")" +
           builtin.name + R"(", "inputs": {)" + inputs + "}}" + reduction + "]}]}";
}

} // namespace orvtest
