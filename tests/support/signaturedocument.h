#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orvtest {

/// A type with inputs and outputs beyond the position and the height: "gain"
/// feeds ports of the same name inside (fbm2's, and the helper type's, whose
/// function only the second output uses), "offset" is a vector, "warp" a
/// vector output. `gain`, `offset` and `swapFirstOutputs` make the same
/// document with those inputs replaced by constants (JSON number texts) and
/// with "slope" as the first output.
inline std::string signatureDocument(const std::string& gain = "", const std::string& offset = "",
                                     bool swapFirstOutputs = false)
{
    const std::string gainSource = gain.empty() ? "\"inputs.gain\"" : gain;
    const std::string offsetSource = offset.empty() ? "\"inputs.offset\"" : offset;
    const std::string height = R"({"name": "height", "source": "n.result"})";
    const std::string slope = R"({"name": "slope", "source": "d.result"})";
    return R"({"moduleTypes": [
  {"name": "terrain",
   "inputs": [{"name": "pos", "type": "2f"}, {"name": "gain", "type": "1f"}, {"name": "offset", "type": "2f"}],
   "outputs": [)" + (swapFirstOutputs ? slope + ", " + height : height + ", " + slope) +
           R"(, {"name": "warp", "source": "moved.result"}],
   "modules": [
     {"name": "moved", "type": "add2", "inputs": {"lhs": "inputs.pos", "rhs": )" + offsetSource + R"(}},
     {"name": "n", "type": "fbm2", "inputs": {"pos": "moved.result", "octaves": 4, "gain": )" + gainSource + R"(}},
     {"name": "d", "type": "detail", "inputs": {"pos": "moved.result", "gain": )" + gainSource + R"(}}
   ]},
  {"name": "detail",
   "inputs": [{"name": "pos", "type": "2f"}, {"name": "gain", "type": "1f"}],
   "outputs": [{"name": "result", "source": "m.result"}],
   "modules": [
     {"name": "k", "type": "noise2", "inputs": {"pos": "inputs.pos"}},
     {"name": "m", "type": "mul1", "inputs": {"lhs": "k.result", "rhs": "inputs.gain"}}
   ]}
]}
)";
}

// A type whose parameters feed the inputs that the gradient's rules hold (a
// fractal's seed and octaves, terrace's steps) and shift the position, which
// passes through a ridged fractal and a terrace. `values` replace
// the inputs seed, octaves, steps and shift, in that order, by constants
// (JSON texts); an empty one or none keeps the input.
inline std::string parameterDocument(const std::vector<std::string>& values = {})
{
    const auto source = [&](std::size_t index, const char* input) {
        return index < values.size() && !values[index].empty() ? values[index] : std::string("\"inputs.") + input + "\"";
    };
    return R"({"moduleTypes": [{"name": "shaped",
        "inputs": [{"name": "pos", "type": "2f"}, {"name": "seed", "type": "1f"}, {"name": "octaves", "type": "1f"},
                   {"name": "steps", "type": "1f"}, {"name": "shift", "type": "2f"}],
        "outputs": [{"name": "height", "source": "t.result"}],
        "modules": [
          {"name": "moved", "type": "add2", "inputs": {"lhs": "inputs.pos", "rhs": )" + source(3, "shift") + R"(}},
          {"name": "r", "type": "ridgedmultifractal", "inputs": {"pos": "moved.result", "seed": )" + source(0, "seed") +
           R"(, "octaves": )" + source(1, "octaves") + R"(}},
          {"name": "t", "type": "terrace", "inputs": {"value": "r.result", "steps": )" + source(2, "steps") +
           R"(, "smoothness": 0.5}}]}]})";
}

} // namespace orvtest
