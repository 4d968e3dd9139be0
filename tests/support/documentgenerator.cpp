#include "support/documentgenerator.h"

#include "model/builtintype.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace orvtest {

namespace {

using TypeShape = DocumentGenerator::TypeShape;

std::vector<TypeShape> builtinShapes()
{
    std::vector<TypeShape> shapes;
    for (const orv::BuiltinDefinition& definition : orv::getBuiltinDefinitions()) {
        TypeShape shape{definition.name, {}, {}};
        for (const orv::BuiltinInput& input : definition.inputs) {
            shape.inputs.push_back({input.name, input.width});
        }
        for (const orv::BuiltinOutput& output : definition.outputs) {
            shape.outputs.push_back({output.name, output.width});
        }
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

const std::vector<TypeShape>& catalogue()
{
    static const std::vector<TypeShape> shapes = builtinShapes();
    return shapes;
}

// Names that some rule of the reader, the name check or GLSL itself is
// about: keywords, reserved prefixes and macros, the generator's own
// identifiers and bodies, the boundary modules, and bytes no identifier holds.
const std::vector<std::string>& trickyNames()
{
    static const std::vector<std::string> names = {
        "add3", "sub3", "mul3", "inputs", "outputs", "float", "in", "out", "main", "return", "gl_x",
        "gl_FragCoord", "GL_core_profile", "GL_ARB_texture_rectangle", "GL_", "VULKAN", "VULKAN_1", "a__b",
        "__x", "x__", "_", "_9", "9a", "orv_id_3", "orv_id_", "orv_id", "pos_orv_id_0", "height_orv_id_1",
        "orv_idx", "height", "pos", "snoise", "fbm2d", "permute", "mix", "add1", "constant3", "result",
        "value", "lhs", "rhs", "x", "m", "vec2", "mat2", "sampler", "texture", "dot", "h\xc3\xb6he",
        "esc\x1b[31m", "tab\tname", "del\x7f", "line\nfeed", "\xff", "", "with space", "a.b",
        std::string(1024, 'n'), std::string(1025, 'n'), "L" + std::string(1023, '_'),
    };
    return names;
}

// Macros that the preprocessor defines (or may, with an extension or under
// Vulkan rules): a name of theirs turns into a number.
const std::vector<std::string>& macroNames()
{
    static const std::vector<std::string> names = {"GL_core_profile", "GL_ARB_texture_rectangle", "GL_ES",
                                                   "GL_compatibility_profile", "GL_SPIRV", "VULKAN"};
    return names;
}

const std::vector<std::string>& plainPortNames()
{
    static const std::vector<std::string> names = {"pos", "p", "a", "b", "lhs", "rhs", "x", "y", "seed",
                                                   "level", "result", "out1", "value", "k2", "Height"};
    return names;
}

// Long precision, extreme magnitudes and the spellings of zero.
const std::vector<std::string>& specialNumbers()
{
    static const std::vector<std::string> numbers = {
        "0", "1", "-1", "0.5", "2", "10", "0.7", "1234567", "0.0123456789", "3.4e38", "-3.4e38", "1e-45",
        "-1e-45", "1.4e-45", "-0.0", "-0", "0.0", "1e+06", "1e6", "0.01", "16777217", "16777216",
        "3.4028234663852886e38", "3.4028235e38", "1.17549435e-38", "1.1754942e-38", "0.1", "2.5e-8",
        "123456.789", "4294967295", "-2147483648", "1e38", "0.333333333333", "100000000", "9.99999e-5",
    };
    return numbers;
}

// The text as a JSON string: quotes, backslashes and control bytes escaped,
// every other byte (0x7f and non-ASCII ones too) written unchanged.
std::string jsonString(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string member(const std::string& name, const std::string& value)
{
    return jsonString(name) + ": " + value;
}

std::string joined(const std::vector<std::string>& items, const char* open, const char* close)
{
    std::string text = open;
    for (std::size_t i = 0; i < items.size(); ++i) {
        text += (i == 0 ? "" : ", ") + items[i];
    }
    return text + close;
}

bool isReachableModuleName(const std::string& name, const std::vector<std::string>& earlier)
{
    // The boundary modules and the first of a name hide the others; a dot
    // ends the module part of a link string.
    if (name == "inputs" || name == "outputs" || name.find('.') != std::string::npos) {
        return false;
    }
    for (const std::string& other : earlier) {
        if (other == name) {
            return false;
        }
    }
    return true;
}

} // namespace

DocumentGenerator::DocumentGenerator(std::uint32_t seed) : m_engine(seed) {}

// Not std::uniform_int_distribution: its draws differ between standard
// libraries, and a failing seed must fail everywhere.
unsigned DocumentGenerator::below(unsigned count)
{
    return count == 0 ? 0 : static_cast<unsigned>(m_engine() % count);
}

bool DocumentGenerator::percent(unsigned chance)
{
    return below(100) < chance;
}

// Faults of the format are drawn in some documents only: spread over all of
// them, they would leave few that reach the generator.
bool DocumentGenerator::fault(unsigned chance)
{
    return m_nearlyValid && percent(chance);
}

std::string DocumentGenerator::genTypeName(unsigned position)
{
    // The later built-ins, which a document's own type of their name hides,
    // and the boundary modules' types stand out: a name of theirs once chose
    // the wrong body or escaped a limit.
    static const std::vector<std::string> special = {"add3", "sub3", "mul3", "inputs", "outputs"};
    if (percent(12)) {
        return pick(special);
    }
    if (percent(3)) {
        return pick(macroNames());
    }
    if (percent(20)) {
        return pick(trickyNames());
    }
    static const std::vector<std::string> stems = {"terrain", "hill", "ridge", "Land", "t", "mountains_"};
    // Each draw a statement of its own: the operands of + come in no set
    // order, and gcc and clang take them in opposite ones (this is gcc's).
    const std::string suffix = percent(20) ? "_" + std::to_string(m_documents) : "";
    return pick(stems) + std::to_string(position) + suffix;
}

std::string DocumentGenerator::genPortName(unsigned position)
{
    if (percent(2)) {
        return pick(macroNames());
    }
    if (percent(6)) {
        return pick(trickyNames());
    }
    const std::string suffix = percent(50) ? std::to_string(position) : "";
    return pick(plainPortNames()) + suffix;
}

std::string DocumentGenerator::genModuleName(unsigned position, const std::vector<std::string>& earlier)
{
    if (percent(6)) {
        return pick(trickyNames());
    }
    if (percent(3) && !earlier.empty()) {
        return pick(earlier);
    }
    return "m" + std::to_string(position);
}

std::string DocumentGenerator::genNumber()
{
    if (fault(3)) {
        return "1e39"; // beyond float: not finite once narrowed
    }
    if (percent(60)) {
        return pick(specialNumbers());
    }
    // Any finite float, written with the digits that keep it exact.
    float value;
    do {
        const std::uint32_t bits = m_engine();
        std::memcpy(&value, &bits, sizeof value);
    } while (!std::isfinite(value));
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

std::string DocumentGenerator::genSignalType(unsigned width)
{
    if (fault(4)) {
        static const std::vector<std::string> wrong = {"5f", "0f", "-1f", "x", "", " ", "f2", "99999999999f"};
        return jsonString(pick(wrong));
    }
    static const std::vector<std::string> spellings = {"%uf", "%uf", "%uf", "%u", " %uf", "%u f", "%ux"};
    char text[16];
    std::snprintf(text, sizeof text, pick(spellings).c_str(), width);
    return jsonString(text);
}

std::string DocumentGenerator::genLink(unsigned width, const std::vector<Source>& sources, unsigned matching)
{
    if (fault(3)) {
        return jsonString(percent(50) ? "later.result" : "nodot");
    }
    std::vector<Source> ofWidth;
    for (const Source& source : sources) {
        if (source.width == width) {
            ofWidth.push_back(source);
        }
    }
    const std::vector<Source>& from = !ofWidth.empty() && percent(matching) ? ofWidth : sources;
    return jsonString(pick(from).link);
}

std::string DocumentGenerator::genInputValue(const Port& input, const std::vector<Source>& sources)
{
    if (!sources.empty() && percent(55)) {
        // Mostly links that the reader makes, some of another width.
        return genLink(input.width, sources, 80);
    }
    if (fault(3)) {
        static const std::vector<std::string> wrong = {"true", "null", "{}", "[1, 2, 3, 4, 5]", "[\"a\"]", "0.5"};
        return pick(wrong);
    }
    if (input.width == 1 && percent(70)) {
        return genNumber();
    }
    std::vector<std::string> numbers;
    const unsigned count = fault(3) ? input.width + 1 : input.width;
    for (unsigned i = 0; i < count; ++i) {
        numbers.push_back(genNumber());
    }
    return joined(numbers, "[", "]");
}

std::string DocumentGenerator::genModuleType(unsigned position, const std::vector<TypeShape>& usable,
                                             TypeShape& shape)
{
    shape.name = genTypeName(position);
    std::vector<std::string> members{member("name", jsonString(shape.name))};
    if (percent(20)) {
        members.push_back(member("description", jsonString("generated type " + std::to_string(position))));
    }

    // A type named like a later built-in gets the built-in's ports half the
    // time, so that the built-in's text would compile.
    const bool tableShaped = (shape.name == "add3" || shape.name == "sub3" || shape.name == "mul3") && percent(70);
    std::vector<Port> declared;
    if (tableShaped) {
        const unsigned width = percent(50) ? 3 : 2;
        declared = {{percent(50) ? "lhs" : "a", width}, {percent(50) ? "rhs" : "b", width}};
    } else {
        const unsigned count = percent(3) ? 0 : 1 + below(3);
        for (unsigned i = 0; i < count; ++i) {
            const unsigned width = i == 0 && percent(85) ? 2 : 1 + below(4);
            declared.push_back({genPortName(i), width});
        }
    }
    std::vector<std::string> inputs;
    std::vector<Source> sources;
    for (const Port& port : declared) {
        inputs.push_back(joined({member("name", jsonString(port.name)), member("type", genSignalType(port.width))},
                                "{", "}"));
        bool seen = false;
        for (const Port& earlier : shape.inputs) {
            seen = seen || earlier.name == port.name;
        }
        if (!seen) {
            shape.inputs.push_back(port);
            sources.push_back({"inputs." + port.name, port.width});
        }
    }
    if (!inputs.empty() || percent(50)) {
        members.push_back(member("inputs", joined(inputs, "[", "]")));
    }

    std::vector<std::string> modules;
    std::vector<std::string> moduleNames;
    const unsigned moduleCount = below(9);
    for (unsigned k = 0; k < moduleCount; ++k) {
        const TypeShape* type = &pick(catalogue());
        std::string typeName = type->name;
        if (!usable.empty() && percent(35)) {
            type = &pick(usable);
            typeName = type->name;
        } else if (fault(2)) {
            typeName = percent(50) ? "inputs" : "fbm3"; // not a type a module may use
        }
        const std::string name = genModuleName(k, moduleNames);
        std::vector<std::string> values;
        for (const Port& input : type->inputs) {
            if (percent(65)) {
                values.push_back(member(input.name, genInputValue(input, sources)));
            }
        }
        if (fault(2)) {
            values.push_back(member("nosuchinput", "1"));
        }
        std::vector<std::string> moduleMembers{member("name", jsonString(name)), member("type", jsonString(typeName))};
        if (!values.empty() || percent(30)) {
            moduleMembers.push_back(member("inputs", joined(values, "{", "}")));
        }
        modules.push_back(joined(moduleMembers, "{", "}"));
        if (isReachableModuleName(name, moduleNames)) {
            for (const Port& output : type->outputs) {
                sources.push_back({name + "." + output.name, output.width});
            }
        }
        moduleNames.push_back(name);
    }
    if (!modules.empty() || percent(50)) {
        members.push_back(member("modules", joined(modules, "[", "]")));
    }

    std::vector<std::string> outputs;
    unsigned outputCount = 1;
    if (!tableShaped) {
        if (percent(3)) {
            outputCount = 0;
        } else {
            outputCount += below(2);
            outputCount += percent(10) ? 1 : 0;
        }
    }
    for (unsigned i = 0; i < outputCount; ++i) {
        const std::string name = tableShaped ? "result" : genPortName(i + 7);
        std::string source;
        unsigned width = 1;
        if (sources.empty() || percent(3)) {
            width = 1 + below(4);
            source = joined(std::vector<std::string>(width, "0"), "[", "]");
        } else {
            // The first output carries the height: mostly one component.
            const bool first = i == 0;
            source = first ? genLink(1, sources, 92) : genLink(1 + below(4), sources, 50);
            for (const Source& candidate : sources) {
                if (jsonString(candidate.link) == source) {
                    width = candidate.width;
                }
            }
        }
        outputs.push_back(joined({member("name", jsonString(name)), member("source", source)}, "{", "}"));
        shape.outputs.push_back({name, width});
    }
    if (!outputs.empty() || percent(50)) {
        members.push_back(member("outputs", joined(outputs, "[", "]")));
    }
    return joined(members, "{", "}");
}

std::string DocumentGenerator::generate()
{
    ++m_documents;
    m_nearlyValid = percent(25);
    const unsigned typeCount = 1 + below(percent(30) ? 6 : 3);
    // Types are drawn last first, so that each may use the types after it in
    // the array: nesting and reuse without cycles.
    std::vector<std::string> types(typeCount);
    std::vector<TypeShape> usable;
    for (unsigned i = typeCount; i-- > 0;) {
        TypeShape shape;
        types[i] = genModuleType(i, usable, shape);
        usable.push_back(std::move(shape));
    }
    return joined({member("moduleTypes", joined(types, "[\n", "\n]"))}, "{", "}\n");
}

} // namespace orvtest
